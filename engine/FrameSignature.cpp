#include "engine/FrameSignature.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Toggle.h"

#include <bit>
#include <cmath>
#include <string_view>

namespace engine {

namespace {

// A 64-bit hash of each value (strings byte by byte, as FNV-1a). With a grid, places are
// whole output pixels and colour channels bytes.
class Hash {
public:
    explicit Hash(const PixelGrid* grid = nullptr) : grid_(grid) {}

    void Bytes(const void* data, std::size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            value_ = (value_ ^ p[i]) * 0x100000001b3ull;
        }
    }
    // A whole value at a time (this runs over every item every frame). Each
    // step is one-to-one in the hash so far, so two frames that differ in one
    // value never hash alike.
    void Int(std::int64_t v) {
        value_ = (value_ ^ static_cast<std::uint64_t>(v)) * 0x9e3779b97f4a7c15ull;
        value_ ^= value_ >> 29;
    }
    // Floats by value: 0.0 and -0.0 alike.
    void Float(float v) { Int(v == 0.0f ? 0 : std::bit_cast<std::int32_t>(v)); }
    void Point(Vec2 p) {
        if (grid_) {
            Int(std::lround(grid_->left + p.x * grid_->scale));
            Int(std::lround(grid_->top + (grid_->canvas_height - p.y) * grid_->scale));
            return;
        }
        Float(p.x);
        Float(p.y);
    }
    void Box(const Rect& r) {
        Float(r.x);
        Float(r.y);
        Float(r.width);
        Float(r.height);
    }
    void Paint(const Color& c) {
        if (grid_) {
            for (float v : {c.r, c.g, c.b, c.a}) {
                Int(std::lround(Clamp01(v) * 255));
            }
            return;
        }
        Float(c.r);
        Float(c.g);
        Float(c.b);
        Float(c.a);
    }
    void Pointer(const void* p) { Int(static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(p))); }
    void Chars(std::string_view s) {
        Int(static_cast<std::int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    std::uint64_t value() const { return value_; }

private:
    const PixelGrid* grid_;
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

void AddSprite(Hash& h, const Sprite* sprite) {
    h.Pointer(sprite);
    if (!sprite) {
        return;
    }
    // A new sprite where a freed one was is told apart by its serial.
    h.Int(static_cast<std::int64_t>(sprite->serial()));
    h.Box(sprite->rect());
    h.Float(sprite->pixelsPerUnit());
    const Sprite::Border& b = sprite->border();
    h.Box({b.left, b.bottom, b.right, b.top});
}

void AddImage(Hash& h, const Image& image, const GameObject& object) {
    AddSprite(h, image.sprite.get());
    h.Paint(DrawList::ShownColor(image));
    h.Int(static_cast<int>(image.type));
    h.Int(static_cast<int>(image.fillMethod));
    h.Int(image.fillOrigin);
    h.Int(image.fillClockwise);
    h.Int(image.preserveAspect);
    h.Float(image.fillAmount());
    // The stand-in marks of a slider or toggle drawn over its own image (a
    // slider with parts of its own shows its value by their places).
    if (auto* slider = object.GetComponent<Slider>();
        slider && slider->targetGraphic == &image && !slider->fillRect && !slider->handleRect) {
        h.Int(slider->enabled());
        h.Float(slider->normalizedValue());
    }
    if (auto* toggle = object.GetComponent<Toggle>();
        toggle && toggle->targetGraphic == &image && !toggle->graphic) {
        h.Int(toggle->enabled());
        h.Int(toggle->isOn());
    }
}

void AddText(Hash& h, const Text& text) {
    h.Chars(text.text);
    h.Paint(text.color);
    h.Int(text.fontSize);
    h.Int(static_cast<int>(text.alignment));
    h.Int(text.richText);
    h.Float(text.lineSpacing);
}

std::uint64_t Signature(const std::vector<DrawItem>& items, int output_width, int output_height,
                        const PixelGrid* grid) {
    Hash h(grid);
    h.Int(output_width);
    h.Int(output_height);
    for (const DrawItem& item : items) {
        h.Int(item.image ? 1 : 2);
        for (Vec2 corner : item.corners) {
            h.Point(corner);
        }
        h.Int(item.clip.has_value());
        if (item.clip) {
            h.Point(item.clip->min());
            h.Point(item.clip->max());
        }
        if (item.image) {
            AddImage(h, *item.image, *item.object);
        } else {
            AddText(h, *item.text);
        }
    }
    return h.value();
}

} // namespace

std::uint64_t FrameSignature::Of(const std::vector<DrawItem>& items, int output_width, int output_height) {
    return Signature(items, output_width, output_height, nullptr);
}

std::uint64_t FrameSignature::LookOf(const DrawItem& item) {
    Hash h;
    if (item.image) {
        AddSprite(h, item.image->sprite.get());
    } else {
        AddText(h, *item.text);
    }
    return h.value();
}

std::uint64_t FrameSignature::InPixels(const std::vector<DrawItem>& items, int output_width,
                                       int output_height, const PixelGrid& grid) {
    return Signature(items, output_width, output_height, &grid);
}

} // namespace engine
