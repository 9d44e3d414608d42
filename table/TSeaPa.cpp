/*
 * Shows one piece by swapping the sprite of an image that Awake looks up once through the virtual
 * Face_Image, which lets a subclass choose another object.
 */
#include "table/TSeaPa.h"

#include "engine/GameObject.h"
#include "engine/Image.h"

void TSeaPa::Awake() {
    FSelf_Image = Face_Image();
}

engine::Image* TSeaPa::Face_Image() {
    return GetComponent<engine::Image>();
}

void TSeaPa::Show(int pa) {
    if (pa >= 0 && static_cast<std::size_t>(pa) < Pa_Sprint_ary.size())
        FSelf_Image->sprite = Pa_Sprint_ary[static_cast<std::size_t>(pa)];
    gameObject()->SetActive(true);
}

void TSeaPa::Hide() {
    gameObject()->SetActive(false);
}
