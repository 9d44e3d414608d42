// A scene of the shell driven only by injected input: buttons open the
// message window, the connection-lost dialog and the options window, and a
// fade leads to a second scene.
#include "ShellFixture.h"

#include "engine/Button.h"
#include "engine/Image.h"
#include "session/TClient_Cmds.h"
#include "session/TUsers.h"
#include "shell/TDiscount_Window.h"
#include "shell/TFader_Image.h"
#include "shell/TMessage_Window.h"
#include "shell/TOptions_Window.h"

using engine::GameObject;

namespace {

void Button(GameObject& canvas, const char* name, std::function<void()> action) {
    GameObject* obj = GameObject::Create(name, &canvas);
    obj->AddComponent<engine::Image>();
    obj->AddComponent<engine::Button>()->onClick.AddListener(std::move(action));
}

int retries = 0;

void Build_Demo(GameObject& canvas) {
    Button(canvas, "Leave_Button", [] {
        TMessage_Window::Instance()->Show(
            "離開遊戲?", "OK",
            [] {
                TMessage_Window::Off();
                TFader_Image::Instance()->FaderIn(0.5f, "ExitGame");
            },
            "Cancel", [] { TMessage_Window::Off(); });
    });
    Button(canvas, "Lose_Connection_Button", [] {
        TDiscount_Window::Instance()->Show(
            "連線失敗，重新連線", "重試", [] { ++retries; }, "離開",
            [] { TFader_Image::Instance()->FaderIn(0.5f, "ExitGame"); });
    });
    Button(canvas, "Options_Button", [] { TOptions_Window::Instance()->Show("Close", nullptr); });
    // The controller's start: every window off.
    TMessage_Window::Off();
    TDiscount_Window::Off();
    TOptions_Window::Off();
    TFader_Image::Off();
    THelper::PlayMusic("Title", 0, 0, true);
}

} // namespace

class ShellDemoTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        retries = 0;
        TRet_Login login;
        login.UID = 7;
        TUsers::Instance().Decode_Data(login);
        engine::SceneManager::Register("Demo", Build_Demo);
        engine::SceneManager::Register("ExitGame",
                                       [](GameObject& canvas) { GameObject::Create("Bye", &canvas); });
        engine::SceneManager::LoadScene("Demo");
        H::Step();
    }
};

TEST_F(ShellDemoTest, WindowsAndAFadeByInjectedInputOnly) {
    auto played = [&] {
        std::vector<std::string> names;
        for (const auto& p : sounds->Plays())
            names.push_back(p.clip);
        sounds->Clear();
        return names;
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(music->Track(), "Title");

    // The message window opens with its sound; the back key runs Cancel, which closes it.
    ASSERT_TRUE(H::Click("Leave_Button"));
    H::Step();
    EXPECT_TRUE(TMessage_Window::Is_Active());
    EXPECT_EQ(played(), Names{"WindowShow"});
    H::Back();
    H::Step();
    EXPECT_FALSE(TMessage_Window::Is_Active());

    // The connection-lost dialog (no show sound): retry runs its action and closes it.
    H::Click("Lose_Connection_Button");
    H::Step();
    H::Step();
    EXPECT_TRUE(TDiscount_Window::Is_Active());
    EXPECT_EQ(TDiscount_Window::Instance()->Message_Text->text, "連線失敗，重新連線");
    EXPECT_EQ(TDiscount_Window::Instance()->Exit_Button_Text->text, "離開");
    EXPECT_TRUE(played().empty());
    H::Click("Retry_Button");
    H::Step();
    EXPECT_EQ(retries, 1);
    EXPECT_FALSE(TDiscount_Window::Is_Active());

    // The options window: in front of the others, with the player's id; its
    // switches silence the music and the effects; the back key closes it.
    H::Click("Options_Button");
    H::Step();
    EXPECT_TRUE(TOptions_Window::Is_Active());
    EXPECT_EQ(TOptions_Window::Instance()->gameObject(), Canvas()->GetChild(Canvas()->childCount() - 1));
    EXPECT_EQ(TOptions_Window::Instance()->ID_Text->text, "ID:7");
    EXPECT_EQ(played(), Names{"WindowShow"});
    H::Click("Music_Button");
    H::Step();
    EXPECT_EQ(music->Volume(), 0);
    H::Click("Sound_Button");
    H::Step();
    EXPECT_FALSE(THelper::Sound_Flag());
    H::Back();
    H::Step();
    EXPECT_FALSE(TOptions_Window::Is_Active());

    // Leaving, now without sound: OK, then a 0.5 s fade to the scene that ends the app.
    H::Click("Leave_Button");
    H::Step();
    EXPECT_TRUE(TMessage_Window::Is_Active());
    EXPECT_TRUE(played().empty());
    H::Click("OK_Button");
    H::Step();
    EXPECT_FALSE(TMessage_Window::Is_Active());
    EXPECT_TRUE(TFader_Image::Is_Active());
    EXPECT_TRUE(TFader_Image::Instance()->IsBusy());
    H::RunFor(0.45);
    EXPECT_EQ(engine::SceneManager::Active().name(), "Demo");
    H::RunFor(0.1);
    EXPECT_EQ(engine::SceneManager::Active().name(), "ExitGame");
    EXPECT_NE(H::Find("Bye"), nullptr);
    EXPECT_FALSE(TFader_Image::Is_Active()); // gone with its scene
}
