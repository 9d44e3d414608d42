/*
 * Shows one die face by picking its sprite by index, and hides the whole object when the index has
 * no sprite.
 */
#include "table/TDice.h"

#include "engine/GameObject.h"

void TDice::Awake() {
    Self_Image = GetComponent<engine::Image>();
}

void TDice::Show(int value) {
    if (value < 0 || value >= static_cast<int>(Dice_Sprite_ary.size())) {
        Hiden();
        return;
    }
    Self_Image->sprite = Dice_Sprite_ary[static_cast<std::size_t>(value)];
    gameObject()->SetActive(true);
}

void TDice::Hiden() {
    gameObject()->SetActive(false);
}
