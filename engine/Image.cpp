/*
 * Gives the rectangle its sprite's pixel size; without a sprite nothing changes.
 */
#include "engine/Image.h"

#include "engine/RectTransform.h"

namespace engine {

void Image::SetNativeSize() {
    if (sprite) {
        rectTransform()->SetSize({static_cast<float>(sprite->width()), static_cast<float>(sprite->height())});
    }
}

} // namespace engine
