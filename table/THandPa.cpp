/*
 * Draws one piece image and hands a tap on it, with the slot last given to Show, to the handler
 * that the pieces share.
 */
#include "table/THandPa.h"

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"

void THandPa::Awake() {
    FSelf_Image = GetComponent<engine::Image>();
    FSelf_Button = GetComponent<engine::Button>();
    if (FSelf_Button) {
        engine::Weak<THandPa> self(this);
        // The slot is read when the tap comes, so this one listener serves each later Show.
        FSelf_Button->onClick.AddListener([self] {
            if (auto* piece = self.get(); piece && On_Click)
                On_Click(piece->FIdx);
        });
    }
}

void THandPa::Show(int pa, int idx) {
    FIdx = idx;
    if (FSelf_Button)
        FSelf_Button->interactable = idx >= 0;
    // A face outside the sprite table leaves the old picture, yet the piece still appears.
    if (pa >= 0 && static_cast<std::size_t>(pa) < Pa_Sprint_ary.size() &&
        FSelf_Image->sprite != Pa_Sprint_ary[pa])
        FSelf_Image->sprite = Pa_Sprint_ary[static_cast<std::size_t>(pa)];
    if (!gameObject()->activeSelf())
        gameObject()->SetActive(true);
}

void THandPa::Hide() {
    if (gameObject()->activeSelf())
        gameObject()->SetActive(false);
}
