#pragma once

#include "engine/Text.h"

#include <string>
#include <string_view>

// Puts a text that came from outside (a nickname, a chat line) into a label
// as plain characters, never as markup, and keeps it inside the label's box:
// first the font shrinks (down to three fifths of the label's size), then
// the text is cut at a whole character and ends with "…".
class TFit_Text {
public:
    struct Fitted {
        std::string text;
        int font_size = 0;
    };

    // The estimated width of `text` at `font_size`: a full square for wide
    // (CJK) characters, a little over half of it for the others.
    static float Width(std::string_view text, int font_size);
    // `text` fitted to `lines` lines of `width` units at up to `font_size`.
    static Fitted Fit(std::string_view text, float width, int font_size, int lines = 1);
    // Fits `text` to the label's width at up to `font_size` (the size the
    // label was built with) and draws it as plain text.
    static void Set(engine::Text& label, std::string_view text, int font_size, int lines = 1);
};
