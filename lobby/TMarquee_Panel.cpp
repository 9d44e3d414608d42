/*
 * Shows one line of text at a time and blinks it after each change. Update counts the line time
 * down; when it runs out, Next_Line picks a line from the TMarquees store and both timers restart,
 * while Blink runs each frame on the flash timer.
 */
#include "lobby/TMarquee_Panel.h"

#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "lobby/TMarquees.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"

TMarquee_Panel* TMarquee_Panel::Build(engine::GameObject& parent, engine::Vec2 position, engine::Vec2 size) {
    auto* strip = UiKit::Picture(parent, kObject_Name, position, size, "Lobby/Marquee", {0, 0, 0, 0.5f});
    // The strip takes no pointer input, so controls under it stay usable.
    strip->raycastTarget = false;
    engine::Text* text = UiKit::Label(*strip->gameObject(), Names::Marquee_Text, {0, 0},
                                      {size.x - 80, size.y}, 24, UiKit::kGold);
    // The lines carry players' nicknames: plain text, never markup.
    text->richText = false;
    return strip->gameObject()->AddComponent<TMarquee_Panel>();
}

void TMarquee_Panel::Awake() {
    Marquee_Text = THelper::GetChild_Component<engine::Text>(gameObject(), Names::Marquee_Text, true);
}

void TMarquee_Panel::Update() {
    const float dt = engine::Time::deltaTime();
    FDisplay_Text_Time -= dt;
    // The timer starts at 0, so the first frame with a positive delta already fetches a line.
    if (FDisplay_Text_Time < 0) {
        FDisplay_Text_Time = kLine_Time;
        FFlash_Text_Time = kFlash_Time;
        Marquee_Text->text = Next_Line();
    }
    Blink(dt);
}

std::string TMarquee_Panel::Next_Line() {
    TMarquees& store = TMarquees::Instance();
    const auto& standing = store.System_Items();
    // After the last line the index is one past the end: with 3 lines it goes 0, 1, 2, 3, and this
    // test turns the 3 back to 0.
    if (FDisplay_Idx < 0 || static_cast<std::size_t>(FDisplay_Idx) >= standing.size())
        FDisplay_Idx = 0;
    auto& once = store.Temp_Items();
    // A pushed line is removed as it is taken and does not advance FDisplay_Idx, so the standing
    // lines resume where they stopped.
    if (!once.empty()) {
        std::string line = once.front().Text.value_or("");
        once.pop_front();
        return line;
    }
    // Fails only when there are no standing lines, because the index was brought into range above.
    if (static_cast<std::size_t>(FDisplay_Idx) < standing.size())
        return standing[static_cast<std::size_t>(FDisplay_Idx++)].Text.value_or("");
    return kBuilt_In_Line;
}

// 0.3 s shown and 0.2 s hidden in every half second, then shown for good.
void TMarquee_Panel::Blink(float dt) {
    if (FFlash_Text_Time <= 0)
        return;
    FFlash_Text_Time -= dt;
    // The countdown ends in a hidden phase, so the text must be switched on here or it would stay
    // invisible.
    if (FFlash_Text_Time <= 0) {
        FFlash_Text_Time = 0;
        Marquee_Text->SetEnabled(true);
        return;
    }
    // Counts the tenths left in groups of five: remainders 2 to 4 show the text, 0 and 1 hide it.
    // At 2.75 s left, 27 % 5 = 2 shows; at 2.55 s, 25 % 5 = 0 hides.
    Marquee_Text->SetEnabled(static_cast<int>(FFlash_Text_Time * 10) % 5 > 1);
}
