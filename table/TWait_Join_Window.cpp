#include "table/TWait_Join_Window.h"

#include "engine/Image.h"
#include "engine/Slider.h"
#include "engine/Time.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Client.h"

#include <algorithm>

using engine::GameObject;

void TWait_Join_Window::Build_Template(GameObject& root) {
    UiKit::Stretch(root);
    GameObject& frame = *UiKit::Picture(root, Names::Boarder_Object, {0, 20}, {720, 420},
                                        "Table/Window/WaitJoin", UiKit::kFrame_Stand_In)
                             ->gameObject();
    UiKit::Label(frame, Names::Title_Text, {0, 120}, {600, 60}, 34, UiKit::kInk,
                 engine::TextAnchor::MiddleCenter, "等待其他玩家加入…");
    UiKit::Slider_Bar(frame, Names::Timer_Bar, {0, 30}, {520, 28});
    GameObject* row = UiKit::Button_Row(frame, {0, -110}, {600, 90});
    UiKit::Push_Button(*row, Names::Start_Button, {0, 0}, {240, 80}, UiKit::kGreen, "Start_Button_Text",
                       "立即開始", 30);
    UiKit::Push_Button(*row, Names::Exit_Button, {0, 0}, {240, 80}, UiKit::kGray, "Exit_Button_Text", "離開",
                       30);
    root.AddComponent<TWait_Join_Window>();
}

void TWait_Join_Window::Awake() {
    TWindow::Awake();
    Start_Button = Child_Component<engine::Button>(Names::Start_Button);
    Exit_Button = Child_Component<engine::Button>(Names::Exit_Button);
    Timer_Bar = Child_Component<engine::Slider>(Names::Timer_Bar);
    Boarder_Object = Child(Names::Boarder_Object);
    engine::Weak<TWait_Join_Window> self(this);
    for (engine::Button* button : {Start_Button, Exit_Button})
        button->onClick.AddListener([self, button] {
            if (auto* w = self.get())
                w->ButtonOnClick(button);
        });
}

void TWait_Join_Window::Show() {
    const TTessaro_Client& table = TTessaro_Client::Instance();
    FTimeOut_Max = table.TimeOut_Max;
    FTimeOut = table.TimeOut;
    Bring_To_Front();
    gameObject()->SetActive(true);
    Scale_In(Boarder_Object, 0.5f, engine::Ease::ElasticOut);
}

void TWait_Join_Window::ButtonOnClick(engine::Button* button) {
    if (On_Button)
        On_Button(button);
    Scale_Out(Boarder_Object, 0.25f, engine::Ease::ExponentialOut);
}

void TWait_Join_Window::Update() {
    FTimeOut = std::max(0.0f, FTimeOut - engine::Time::deltaTime());
    // A wait of no length shows an empty bar (no division by zero).
    Timer_Bar->SetValueWithoutNotify(FTimeOut_Max > 0 ? FTimeOut / FTimeOut_Max : 0);
}
