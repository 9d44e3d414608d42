#pragma once

// A UTF-8 text drawn in its object's rectangle.
//
// Rich text: with richText on, "<color=X>...</color>" colours a part of the
// text, where X is a name (red, yellow, white, ...), "#rrggbb" or "#rrggbbaa",
// with or without quotes ("<color='#ff0000'>"); "<b>", "<i>" and "<size=N>"
// are markup too. Tags nest; an unknown tag or a stray closing tag stays
// text, an unclosed one lasts to the end. Runs()
// gives the pieces with their look for a renderer, plainText() the visible
// characters.

#include "engine/Graphic.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Graphic {
public:
    struct Run {
        std::string text;
        Color color;
        bool bold = false;
        bool italic = false;
        int size = 0; // 0: the text's fontSize
        bool operator==(const Run&) const = default;
    };

    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1;

    // The text cut into runs of one look; the base colour is `color`.
    std::vector<Run> Runs() const;
    std::string plainText() const;

    // A colour of the markup: a name or #rrggbb / #rrggbbaa, quotes allowed.
    static std::optional<Color> ParseColor(std::string_view value);
    static std::vector<Run> ParseRichText(std::string_view text, Color base);
};

} // namespace engine
