// The UI kit's controls work as built: what a missing picture shows, a
// button's label in the colour of its look, a field that shows what is
// typed, a switch whose mark follows it and a slider whose knob follows it.
#include "ShellFixture.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/InputField.h"
#include "engine/ListView.h"
#include "engine/RectTransform.h"
#include "engine/Slider.h"
#include "engine/Toggle.h"
#include "shell/UiKit.h"

namespace {

using engine::GameObject;

TEST_F(ShellTest, AMissingPictureShowsItsStandInAndAFoundOneIsUntinted) {
    engine::Image* missing =
        UiKit::Picture(*Canvas(), "Missing", {10, 20}, {30, 40}, "No/Such/Sprite", UiKit::kFrame_Stand_In);
    EXPECT_EQ(missing->sprite, nullptr);
    EXPECT_EQ(missing->color, UiKit::kFrame_Stand_In);
    EXPECT_EQ(missing->rectTransform()->anchoredPosition, (engine::Vec2{10, 20}));
    EXPECT_EQ(missing->rectTransform()->sizeDelta, (engine::Vec2{30, 40}));
    engine::Image* found = UiKit::Picture(*Canvas(), "Found", {}, {}, "UI/Dialog", UiKit::kFrame_Stand_In);
    if (found->sprite) { // the generated art is there
        // A tint multiplies the picture's colours, so white is the one that leaves them unchanged.
        EXPECT_EQ(found->color, engine::Color::White());
    }
}

TEST_F(ShellTest, AButtonCarriesItsLabelInTheColourOfItsLookAndClicks) {
    int clicks = 0;
    for (const UiKit::Button_Look* look :
         {&UiKit::kOrange, &UiKit::kGreen, &UiKit::kGray, &UiKit::kBlue, &UiKit::kRed}) {
        // Each look gets a row of its own, destroyed at the end of the pass, so that an older
        // button does not lie where the next one is clicked.
        GameObject* row = UiKit::Node(*Canvas(), "Row");
        engine::Button* button =
            UiKit::Push_Button(*row, "Go_Button", {}, {200, 64}, *look, "Go_Button_Text", "走");
        button->onClick.AddListener([&] { ++clicks; });
        auto* label = button->gameObject()->FindChild("Go_Button_Text")->GetComponent<engine::Text>();
        EXPECT_EQ(label->text, "走");
        EXPECT_EQ(label->color, look->label) << look->sprite;
        EXPECT_FALSE(label->raycastTarget); // the tap reaches the button under it
        H::Step();
        H::Click(button->gameObject());
        H::Step();
        GameObject::Destroy(row);
    }
    // Five looks with one click each; a label that caught the tap itself would leave the count
    // short.
    EXPECT_EQ(clicks, 5);
}

TEST_F(ShellTest, AFieldShowsWhatIsTypedAndAListHasItsContent) {
    engine::InputField* field = UiKit::Input_Field(*Canvas(), "Chat_Text_InputField", {}, {400, 50}, 24);
    engine::ListView* list = UiKit::List(*Canvas(), "Rows", {0, -200}, {400, 300});
    H::Step();
    // Typed text has no target of its own, so the click has to give the field the focus first.
    H::Click(field->gameObject());
    H::Step();
    H::Type("你好");
    H::Step();
    EXPECT_EQ(field->text(), "你好");
    ASSERT_NE(field->textComponent, nullptr);
    // The text shown belongs to an object named after the field with "_Text" added, so a test or a
    // window can find it by name.
    EXPECT_EQ(field->textComponent->gameObject()->name(), "Chat_Text_InputField_Text");
    EXPECT_EQ(field->textComponent->text, "你好");
    ASSERT_NE(list->content(), nullptr);
    EXPECT_EQ(list->content()->parent(), list->gameObject());
}

TEST_F(ShellTest, ASwitchsMarkAndASlidersKnobFollowTheirValue) {
    engine::Toggle* toggle = UiKit::Switch(*Canvas(), "Echo_Voice_Toggle", {}, {96, 48});
    engine::Slider* slider = UiKit::Slider_Bar(*Canvas(), "Music_Slider", {0, -100}, {460, 20});
    H::Step();
    // The mark exists only when its picture was found, so without the art there is nothing to
    // check.
    if (toggle->graphic) { // with the generated art
        toggle->SetIsOn(true);
        EXPECT_TRUE(toggle->graphic->enabled());
        toggle->SetIsOn(false);
        EXPECT_FALSE(toggle->graphic->enabled());
    }
    if (slider->handleRect) {
        slider->SetValue(0.25f);
        // The value becomes an anchor: at 0.25 the knob stands a quarter of the way along and the
        // fill ends at the same point, so the two cannot drift apart when the bar changes its
        // width.
        EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.25f);
        EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.25f);
    }
}

} // namespace
