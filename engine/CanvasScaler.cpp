#include "engine/CanvasScaler.h"

namespace engine {

Vec2 CanvasScaler::SizeFor(int width, int height) {
    if (width <= 0 || height <= 0) {
        return {kReferenceWidth, kReferenceHeight};
    }
    const double w = width, h = height;
    // Cross-multiplied, so the reference's own shape takes neither branch's rounding.
    if (w * kReferenceHeight >= h * kReferenceWidth) {
        return {static_cast<float>(kReferenceHeight * w / h), kReferenceHeight};
    }
    return {kReferenceWidth, static_cast<float>(kReferenceWidth * h / w)};
}

} // namespace engine
