/*
 * Cuts marked-up text into runs of one look and reads the colours its tags name. ParseRichText
 * walks the text once with a stack of open tags; each tag that takes effect ends the current run,
 * and the next run's look is worked out afresh from the whole stack. Whatever is not a valid tag
 * is copied as ordinary characters. Runs() passes in the component's text and base colour, and
 * plainText() joins the resulting runs, so both agree on which characters are visible.
 */
#include "engine/Text.h"

#include <cctype>
#include <charconv>

namespace engine {

namespace {

// Strips one pair of matching quotes. A lone quote or a mismatched pair stays, so the value then
// fails to parse.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// Gives -1 for a character that is not a hex digit. The cast to unsigned char is needed because
// tolower is undefined for negative values.
int Hex(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// One open tag. Of look, only the colour of a Color tag and the size of a Size tag are read; Bold
// and Italic say all by their tag.
struct Style {
    enum class Tag { Color, Bold, Italic, Size } tag;
    Text::Run look;
};

} // namespace

std::optional<Color> Text::ParseColor(std::string_view value) {
    value = Unquote(value);
    if (value.empty()) {
        return std::nullopt;
    }
    if (value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) {
            return std::nullopt;
        }
        // Alpha starts at 1, so six digits give an opaque colour and only eight overwrite it.
        // "#ff8000" becomes 1, 128/255 (about 0.502), 0, 1.
        float ch[4] = {0, 0, 0, 1};
        for (std::size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = Hex(hex[2 * i]);
            int lo = Hex(hex[2 * i + 1]);
            if (hi < 0 || lo < 0) {
                return std::nullopt;
            }
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    struct Named {
        std::string_view name;
        Color color;
    };
    // The names rich-text markup knows.
    static constexpr Named kNames[] = {
        {"black", {0, 0, 0, 1}},         {"blue", {0, 0, 1, 1}},          {"cyan", {0, 1, 1, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"green", {0, 0.5f, 0, 1}},
        {"lime", {0, 1, 0, 1}},          {"magenta", {1, 0, 1, 1}},       {"orange", {1, 0.647f, 0, 1}},
        {"purple", {0.5f, 0, 0.5f, 1}},  {"red", {1, 0, 0, 1}},           {"white", {1, 1, 1, 1}},
        {"yellow", {1, 1, 0, 1}},
    };
    // The table holds lower-case names, so "Red" and "RED" match too.
    std::string lower;
    for (char c : value) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (auto& n : kNames) {
        if (n.name == lower) {
            return n.color;
        }
    }
    return std::nullopt;
}

std::vector<Text::Run> Text::ParseRichText(std::string_view text, Color base) {
    std::vector<Run> runs;
    std::vector<Style> stack;
    Run current{"", base};
    // Applies the open tags from the outermost in, so the innermost colour or size wins, and
    // closing it brings back the one around it.
    auto look = [&] {
        Run r{"", base};
        for (auto& s : stack) {
            switch (s.tag) {
            case Style::Tag::Color:
                r.color = s.look.color;
                break;
            case Style::Tag::Bold:
                r.bold = true;
                break;
            case Style::Tag::Italic:
                r.italic = true;
                break;
            case Style::Tag::Size:
                r.size = s.look.size;
                break;
            }
        }
        return r;
    };
    // Empty runs are dropped, so tags side by side add nothing. The look set here is still that of
    // the old stack, which is why callers set current again after changing the stack.
    auto flush = [&] {
        if (!current.text.empty()) {
            runs.push_back(current);
        }
        current = look();
    };
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            std::size_t end = text.find('>', i);
            if (end != std::string_view::npos) {
                std::string_view tag = text.substr(i + 1, end - i - 1);
                bool closing = !tag.empty() && tag.front() == '/';
                std::string_view body = closing ? tag.substr(1) : tag;
                std::string_view key = body.substr(0, body.find('='));
                std::optional<Style> open;
                if (!closing) {
                    // "color=" is 6 characters, so a longer body has a value to parse.
                    if (key == "color" && body.size() > 6) {
                        if (auto c = ParseColor(body.substr(6))) {
                            Style s{Style::Tag::Color, {}};
                            s.look.color = *c;
                            open = s;
                        }
                    } else if (body == "b") {
                        open = Style{Style::Tag::Bold, {}};
                    } else if (body == "i") {
                        open = Style{Style::Tag::Italic, {}};
                    } else if (key == "size" && body.size() > 5) {
                        std::string_view num = Unquote(body.substr(5));
                        int n = 0;
                        auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), n);
                        // The whole value must be a positive int: "12px" leaves characters over,
                        // and 0 is kept to mean the text's fontSize.
                        if (ec == std::errc() && p == num.data() + num.size() && n > 0) {
                            Style s{Style::Tag::Size, {}};
                            s.look.size = n;
                            open = s;
                        }
                    }
                    if (open) {
                        flush();
                        stack.push_back(*open);
                        current = look();
                        i = end + 1;
                        continue;
                    }
                } else {
                    Style::Tag want;
                    bool known = true;
                    if (body == "color") {
                        want = Style::Tag::Color;
                    } else if (body == "b") {
                        want = Style::Tag::Bold;
                    } else if (body == "i") {
                        want = Style::Tag::Italic;
                    } else if (body == "size") {
                        want = Style::Tag::Size;
                    } else {
                        known = false;
                    }
                    // Only the innermost tag can be closed: in "<b><i>x</b>" the italic tag is on
                    // top, so "</b>" stays as text.
                    if (known && !stack.empty() && stack.back().tag == want) {
                        flush();
                        stack.pop_back();
                        current = look();
                        i = end + 1;
                        continue;
                    }
                }
            }
        }
        // A failed tag gives up just its '<', and scanning goes on right behind it. In "<x<b>y"
        // the "<x" is plain text and "<b>" still opens.
        current.text += text[i];
        ++i;
    }
    if (!current.text.empty()) {
        runs.push_back(current);
    }
    return runs;
}

std::vector<Text::Run> Text::Runs() const {
    // With markup off there is one run even for an empty text; with it on, an empty text gives
    // none.
    if (!richText) {
        return {Run{text, color}};
    }
    return ParseRichText(text, color);
}

std::string Text::plainText() const {
    std::string out;
    for (auto& r : Runs()) {
        out += r.text;
    }
    return out;
}

} // namespace engine
