/*
 * Counts down the time given to Show, sets the image's alpha from what is left and hides the
 * object at zero.
 */
#include "shell/TFlash_Image.h"

#include "engine/GameObject.h"
#include "engine/MissingObjectError.h"
#include "engine/Time.h"

#include <cmath>

void TFlash_Image::Awake() {
    Self_Image = GetComponent<engine::Image>();
    if (!Self_Image)
        throw engine::MissingObjectError(gameObject()->name() + " Child " + gameObject()->name() +
                                         " is null !!!");
}

void TFlash_Image::Show(float time) {
    FFlash_Text_Time = time;
    gameObject()->SetActive(true);
}

void TFlash_Image::Hiden() {
    gameObject()->SetActive(false);
}

void TFlash_Image::Update() {
    if (FFlash_Text_Time <= 0)
        return;
    FFlash_Text_Time -= engine::Time::deltaTime();
    if (FFlash_Text_Time <= 0) {
        Hiden();
        return;
    }
    // p is the hundredths within the current second: 2.125 s left gives 12 and alpha 0.6, 2.5 s
    // gives 50 and full opacity.
    const int p = static_cast<int>(std::floor(FFlash_Text_Time * 100)) % 100;
    Self_Image->color = {1, 1, 1, p < 20 ? static_cast<float>(p) / 20.0f : 1.0f};
}
