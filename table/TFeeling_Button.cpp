/*
 * Makes emote buttons whose object name is the single source of their kind and number. Add writes
 * both into the name, and Awake reads them back, then uses them to find the icon. Button_Name and
 * Parse_Index are therefore two halves of one format and must change together.
 */
#include "table/TFeeling_Button.h"

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

#include <array>
#include <cstdio>
#include <regex>

namespace {

// Entry n is the frame of emote n that serves as its icon: own emote 3 gives 31, hence
// "Feeling/03/s31".
constexpr std::array<int, 20> kFeeling_Icons{8,  21, 23, 31, 24, 19, 25, 24, 14, 11,
                                             26, 20, 50, 36, 80, 27, 26, 29, 42, 37};
constexpr std::array<int, 5> kToFeeling_Icons{7, 13, 10, 9, 16};

} // namespace

std::string TFeeling_Button::Button_Name(bool thrown, int n) {
    return std::string(thrown ? "ToFeeling_" : "Feeling_") + std::to_string(n) + "_Button";
}

std::optional<int> TFeeling_Button::Parse_Index(bool thrown, std::string_view name) {
    static const std::regex own(R"(Feeling_(\d+)_Button)");
    static const std::regex thrown_pattern(R"(ToFeeling_(\d+)_Button)");
    std::match_results<std::string_view::const_iterator> match;
    // The whole name has to match, so the own pattern refuses "ToFeeling_3_Button". The limit of
    // two digits keeps stoi within range: "Feeling_123_Button" gives none.
    if (!std::regex_match(name.begin(), name.end(), match, thrown ? thrown_pattern : own) ||
        match[1].length() > 2)
        return std::nullopt;
    return std::stoi(match[1].str());
}

std::string TFeeling_Button::Icon_Path(bool thrown, int n) {
    const int count =
        thrown ? static_cast<int>(kToFeeling_Icons.size()) : static_cast<int>(kFeeling_Icons.size());
    if (n < 0 || n >= count)
        return {};
    const int frame =
        thrown ? kToFeeling_Icons[static_cast<std::size_t>(n)] : kFeeling_Icons[static_cast<std::size_t>(n)];
    char path[40];
    std::snprintf(path, sizeof path, "%s/%02d/s%02d", thrown ? "ToFeeling" : "Feeling", n, frame);
    return path;
}

TFeeling_Button* TFeeling_Button::Add(engine::GameObject& parent, bool thrown, int n, engine::Vec2 position,
                                      float size) {
    engine::GameObject* root = UiKit::Node(parent, Button_Name(thrown, n), position, {size, size});
    UiKit::Dress(*root, "UI/Panel", {1, 1, 1, 0.15f});
    root->AddComponent<engine::Button>();
    // The icon starts transparent; Awake turns it white once a sprite has loaded, so a button
    // without one shows just its panel.
    UiKit::Picture(*root, kIcon_Image, {0, 0}, {size - 8, size - 8}, "", engine::Color::Clear())
        ->raycastTarget = false;
    auto* button = root->AddComponent<TFeeling_Button>();
    return button;
}

void TFeeling_Button::Awake() {
    Self_Button = GetComponent<engine::Button>();
    Icon_Image = THelper::GetChild_Component<engine::Image>(gameObject(), kIcon_Image, true);
    const std::string& name = gameObject()->name();
    Thrown = name.starts_with("ToFeeling_");
    const std::optional<int> index = Parse_Index(Thrown, name);
    // A name that does not parse leaves FIndex at -1, which TFeeling_Window takes as a button that
    // sends nothing.
    if (!index)
        return;
    FIndex = *index;
    const std::string icon = Icon_Path(Thrown, FIndex);
    if (auto sprite = icon.empty() ? nullptr : engine::Resources::LoadSprite(icon)) {
        Icon_Image->sprite = sprite;
        Icon_Image->color = engine::Color::White();
    }
}
