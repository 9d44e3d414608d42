/*
 * Fits a text into a box by estimated widths, without measuring glyphs. Set takes the box width
 * from the label and calls Fit, which first flattens control characters, then tries smaller fonts,
 * and only at the smallest one cuts the text. Widths and cuts both go by the lead byte of each
 * UTF-8 sequence, so a character is counted once and never split.
 */
#include "shell/TFit_Text.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr float kNarrow = 0.58f;
constexpr std::string_view kEllipsis = "…";

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t Sequence_Length(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

float Character_Width(unsigned char lead, int font_size) {
    // Sequences of three or four bytes count as a full square, the ellipsis among them; shorter
    // ones count as narrow.
    return static_cast<float>(font_size) * (lead >= 0xE0 ? 1.0f : kNarrow);
}

// Control characters (line breaks, tabs) become spaces: a name is one line.
std::string Printable(std::string_view text) {
    // Working byte by byte is sound, because in UTF-8 the bytes of a longer sequence are all 0x80
    // or above.
    std::string out(text);
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, ' ');
    return out;
}

} // namespace

float TFit_Text::Width(std::string_view text, int font_size) {
    float width = 0;
    for (std::size_t i = 0; i < text.size(); i += Sequence_Length(static_cast<unsigned char>(text[i])))
        width += Character_Width(static_cast<unsigned char>(text[i]), font_size);
    return width;
}

TFit_Text::Fitted TFit_Text::Fit(std::string_view text, float width, int font_size, int lines) {
    const std::string plain = Printable(text);
    // Several lines are treated as one long line, so space lost at line ends is not counted.
    const float room = width * static_cast<float>(std::max(lines, 1));
    const int smallest = std::max(1, font_size * 3 / 5);
    // Five wide characters in 100 units at font 30 need 150; size 20 is the first that fits, above
    // the smallest size of 18.
    for (int size = font_size; size >= smallest; --size)
        if (Width(plain, size) <= room)
            return {plain, size};
    // Ten wide characters in the same box do not fit even at 18. The ellipsis takes 18 of the 100
    // units, and the 82 left hold four characters of 18.
    const float limit = room - Width(kEllipsis, smallest);
    float used = 0;
    std::size_t end = 0;
    while (end < plain.size()) {
        const auto lead = static_cast<unsigned char>(plain[end]);
        const float next = Character_Width(lead, smallest);
        const std::size_t length = Sequence_Length(lead);
        // The second test drops a sequence that is cut short at the end of the input. If not even
        // one character fits, the result is the ellipsis alone.
        if (used + next > limit || end + length > plain.size())
            break;
        used += next;
        end += length;
    }
    return {plain.substr(0, end) + std::string(kEllipsis), smallest};
}

void TFit_Text::Set(engine::Text& label, std::string_view text, int font_size, int lines) {
    // Starts from font_size, not from the label's current size, so a label that shrank for a long
    // text can grow back for a short one.
    const Fitted fitted = Fit(text, label.rectTransform()->sizeDelta.x, font_size, lines);
    label.richText = false;
    label.text = fitted.text;
    label.fontSize = fitted.font_size;
}
