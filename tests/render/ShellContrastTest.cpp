// The shell's windows read well: every text they show, measured on rendered
// frames against what lies under it (the frame with the text, the same frame
// without it), has at least 4.5:1 contrast, or 3:1 for large text (24 units
// and more, at one unit a pixel).
#include "RenderFixture.h"

#include "engine/Button.h"
#include "engine/PlayerPrefs.h"
#include "engine/Text.h"
#include "shell/TDiscount_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "shell/TShell_Templates.h"
#include "support/Sample_Owner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using engine::GameObject;

// Relative luminance as WCAG defines it, from 0 for black to 1 for white. Alpha plays no part.
double Luminance(const RenderTest::Pixel& p) {
    auto channel = [](int v) {
        const double c = v / 255.0;
        // Undoes the sRGB curve, which is a straight line near black: values up to 10 (10 / 255 =
        // 0.039) take the first branch, 11 and above the second.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(p.r) + 0.7152 * channel(p.g) + 0.0722 * channel(p.b);
}

// The order of the two colours does not matter. The 0.05 keeps the divisor above zero and sets the
// range: 1 for equal colours, 1.05 / 0.05 = 21 for black against white.
double Contrast(const RenderTest::Pixel& a, const RenderTest::Pixel& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The window is opened through a function because gtest builds the parameter values before any
// SetUp runs, when the templates are not registered yet.
struct Window_Case {
    const char* name;
    std::function<GameObject*()> open;
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of Window_Case;
// failures then print the case's name instead of its raw bytes.
void PrintTo(const Window_Case& c, std::ostream* os) {
    *os << c.name;
}

class ShellContrast : public RenderTest, public ::testing::WithParamInterface<Window_Case> {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        if (!face_)
            GTEST_SKIP() << "no CJK font: texts are not drawn";
        folder_ = std::filesystem::temp_directory_path() /
                  ("tessaro-contrast-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        // The preferences live in this test's folder and are opened before any window is, so
        // values from another run do not reach what is measured.
        engine::PlayerPrefs::Open(folder_ / "prefs");
        TShell_Templates::Register();
        test_support::Sample_Owner(10023, "訪客10023", 52000);
        // The default 1280 x 720 matches the canvas, one unit to a pixel; the limit of 24 units
        // for large text relies on it.
        Output();
        Backdrop();
    }
    void TearDown() override {
        // The base class drops the renderer and resets the engine first; the folder goes only
        // after that.
        RenderTest::TearDown();
        std::filesystem::remove_all(folder_);
    }

    // The contrast of most of the text's own pixels: of the pixels that the
    // text changes, the one at the quarter from the strongest (the edges of
    // the glyphs blend into the ground, their cores carry the colour).
    double Text_Contrast(engine::Text* text, int& changed) {
        // Frame() also steps the engine, so anything still moving between the two frames would
        // count as changed by the text. The caller lets the window come to rest first.
        const engine::Texture with = Frame();
        // Switches off the component, not its object, so that whatever else the object draws stays
        // in the ground.
        text->SetEnabled(false);
        const engine::Texture without = Frame();
        // Back on before the next text is measured, or it would be missing from the later frames.
        text->SetEnabled(true);
        std::vector<double> ratios;
        for (int y = 0; y < with.height; ++y) {
            for (int x = 0; x < with.width; ++x) {
                const Pixel a = At(with, x, y), b = At(without, x, y);
                // Leaves out the faintest edge pixels: differences of 8, 8 and 8 add up to 24 and
                // are dropped, 9, 8 and 8 are kept. A text almost the colour of its ground
                // therefore yields few pixels, which the caller checks through `changed`.
                if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 24)
                    ratios.push_back(Contrast(a, b));
            }
        }
        changed = static_cast<int>(ratios.size());
        // Zero fails any limit, and the index below needs at least one entry.
        if (ratios.empty())
            return 0;
        std::sort(ratios.begin(), ratios.end(), std::greater<>());
        // Sorted from the strongest down: with 200 ratios this is entry 50, so 50 pixels do at
        // least as well. A few stray strong pixels cannot carry the result.
        return ratios[ratios.size() / 4];
    }

    std::filesystem::path folder_;
};

TEST_P(ShellContrast, EveryTextOfTheWindowStandsOutFromItsGround) {
    GameObject* window = GetParam().open();
    engine::headless::Headless::RunFor(1.5); // texts written, frames scaled in
    std::vector<engine::Text*> texts;
    window->Visit(
        [&](GameObject& o) {
            // Empty texts draw no pixels and would fail the count below.
            if (auto* t = o.GetComponent<engine::Text>(); t && !t->plainText().empty())
                texts.push_back(t);
        },
        true);
    // Without this a window in which no text is found would pass, as the loop would have nothing
    // to check.
    ASSERT_FALSE(texts.empty());
    for (engine::Text* text : texts) {
        int changed = 0;
        const double ratio = Text_Contrast(text, changed);
        const double needed = text->fontSize >= 24 ? 3.0 : 4.5;
        // Both checks are EXPECTs, so one run reports every text that falls short. The count also
        // keeps a handful of pixels from standing for a whole text.
        EXPECT_GT(changed, 20) << text->gameObject()->name() << " draws nothing";
        EXPECT_GE(ratio, needed) << text->gameObject()->name() << " \"" << text->text << "\"";
    }
}

// Each function shows its window and returns the object whose tree is searched for texts. A new
// window needs a case here, with a name that is unique and fit for a gtest name.
INSTANTIATE_TEST_SUITE_P(Windows, ShellContrast,
                         ::testing::Values(Window_Case{"Message",
                                                       [] {
                                                           auto* w = TMessage_Window::Instance();
                                                           w->Show("離開遊戲?", "OK", nullptr, "Cancel",
                                                                   nullptr);
                                                           return w->gameObject();
                                                       }},
                                           Window_Case{"NoService",
                                                       [] {
                                                           auto* w = TNoService_Window::Instance();
                                                           w->Show("你已被請出房間，請選擇其他房間。", "OK",
                                                                   nullptr, "Cancel", nullptr);
                                                           return w->gameObject();
                                                       }},
                                           Window_Case{"Discount",
                                                       [] {
                                                           auto* w = TDiscount_Window::Instance();
                                                           w->Show("連線失敗，重新連線", "重試", nullptr,
                                                                   "離開", nullptr);
                                                           return w->gameObject();
                                                       }},
                                           Window_Case{"Options",
                                                       [] {
                                                           auto* w = TOptions_Window::Instance();
                                                           w->Show("Close", nullptr);
                                                           return w->gameObject();
                                                       }}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
