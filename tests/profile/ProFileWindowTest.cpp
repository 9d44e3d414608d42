// The profile editor in a headless scene, signed in to the real development
// server: filling, picture cycling, random names, the gallery photo and its
// upload, and the update request.

#include "profile/TProFile_Image.h"
#include "profile/TProFile_Save.h"
#include "profile/TProFile_Window.h"

#include "SignedInFixture.h"
#include "support/LogCapture.h"

#include "engine/ImageCodec.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "server/UploadServer.h"
#include "shell/THelper.h"
#include "shell/TShell_Templates.h"

#include <set>

namespace {

using server::test::SignedInFixture;

// Adds the editor's scene to the signed-in fixture. The window starts hidden, and each test opens
// it with Open() after signing in where it needs a user. Several tests load the scene again to get
// a newly built editor.
class ProFileWindowTest : public SignedInFixture {
protected:
    // The base fixture comes first, and the shell templates are registered before the scene that
    // builds the window is loaded. The scene is registered as a builder function, so each load
    // makes a new window and switches it off again.
    void SetUp() override {
        SignedInFixture::SetUp();
        engine::Platform::Reset();
        TShell_Templates::Register();
        engine::SceneManager::Register("ProFileTest", [](engine::GameObject& canvas) {
            TProFile_Window::Build(canvas);
            TProFile_Window::Off();
        });
        Load_Scene();
    }
    // Undone in the reverse order of SetUp: the platform's gallery answer is dropped before the
    // session is taken down.
    void TearDown() override {
        engine::Platform::Reset();
        SignedInFixture::TearDown();
    }

    void Load_Scene() {
        engine::SceneManager::LoadScene("ProFileTest");
        Headless::Step();
    }
    // The pointer belongs to the window of the scene loaded now. After another Load_Scene it must
    // be fetched again, as the random name test does for each table.
    TProFile_Window* Open() {
        TProFile_Window::Show_For_Lobby();
        Headless::Frames(2);
        return TProFile_Window::Instance();
    }
    // A PNG of w × h in the test folder whose red value is the column (mod 256).
    std::string Photo(const std::string& name, int w, int h) {
        engine::Texture t(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The cast wraps at 256, so in a photo 300 wide column 256 is 0 again. Alpha must
                // be set as well, or the photo would be transparent.
                t.Pixel(x, y)[0] = static_cast<std::uint8_t>(x);
                t.Pixel(x, y)[3] = 255;
            }
        const std::string file = dir.Path() + "/" + name;
        engine::ImageCodec::WriteFile(file, engine::ImageCodec::EncodePng(t));
        return file;
    }
    // `from` is a position in the event list, taken before the click or call that causes the
    // reply. An earlier reply of the same kind is then not mistaken for the new one.
    const TEventArgs* Update_Reply(std::size_t from) { return Until(IDs::Ret_Update_ProFile, from); }

    test_support::LogCapture log;
};

TEST_F(ProFileWindowTest, OpensFilledFromTheSignedInUserAndOkSendsWhatItShows) {
    // A fatal failure inside a helper only leaves the helper. The macro ends the test as well, so
    // that nothing below runs without a signed-in user.
    ASSERT_NO_FATAL_FAILURE(SignIn());
    TProFile_Window* w = Open();
    ASSERT_TRUE(TProFile_Window::Is_Active());
    EXPECT_EQ(w->Message_Text->text, "編輯個人資料後，按OK更新上傳。");
    EXPECT_EQ(w->ID_Text->text, "ID:" + std::to_string(Client().Binding_UID));
    EXPECT_EQ(w->NickName(), "GuestPlayer") << "an empty nickname";
    EXPECT_TRUE(w->Male_Toggle->isOn());
    EXPECT_FALSE(w->Female_Toggle->isOn());
    EXPECT_EQ(w->Sex(), 1);
    EXPECT_TRUE(w->OK_Button->gameObject()->activeSelf());
    EXPECT_TRUE(w->Cancel_Button->gameObject()->activeSelf());

    // Taken before the click, so a reply that arrives quickly still lies after this position.
    const std::size_t from = events.size();
    ASSERT_TRUE(Headless::Click("OK_Button"));
    Headless::Step();
    EXPECT_FALSE(TProFile_Window::Is_Active()) << "the editor closes at once";
    ASSERT_TRUE(Update_Reply(from));
    // The user had no nickname, yet the name shown as a filler is now stored: OK sends the content
    // of the fields, not just what was edited.
    EXPECT_EQ(Owner().NickName.value_or(""), "GuestPlayer");
}

TEST_F(ProFileWindowTest, TappingThePictureCyclesAndTheTogglesAreOneGroup) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // Stores sex 1, picture 5, no URL and a nickname on the server first. These are the values the
    // editor must open with, and return to after Cancel.
    ASSERT_TRUE(
        Ask(IDs::Ret_Update_ProFile, [] { Client().Req_Update_ProFile(1, 5, std::nullopt, "阿龍"); }));
    TProFile_Window* w = Open();
    EXPECT_EQ(w->NickName(), "阿龍");
    EXPECT_EQ(w->Image_No(), 5);
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Headless::Click("ProFile_Image_Button"));
        Headless::Frames(2);
        seen.push_back(w->Image_No());
    }
    // Picture 5 is the last of the six built-in ones, so the first tap wraps to 0 and the next two
    // give 1 and 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(w->ProFile_Image->Self_Image->sprite, w->ProFile_Image->Male_Sprite_List[2]);

    ASSERT_TRUE(Headless::Click("Female_Toggle"));
    Headless::Frames(2);
    EXPECT_FALSE(w->Male_Toggle->isOn());
    EXPECT_EQ(w->Sex(), 0);
    // The number 2 survives the change of sex and only the list it points into changes, together
    // with the frame's colour.
    EXPECT_EQ(w->ProFile_Image->Self_Image->sprite, w->ProFile_Image->Female_Sprite_List[2]);
    EXPECT_EQ(w->ProFile_Image->Frame_Image->color, engine::Color::Red());

    // Cancel drops the edits: the next Show starts from the user again.
    ASSERT_TRUE(Headless::Click("Cancel_Button"));
    Headless::Step();
    w = Open();
    EXPECT_EQ(w->Image_No(), 5);
    EXPECT_EQ(w->Sex(), 1);
}

TEST_F(ProFileWindowTest, RandomNamesTakeOnePartPerPositionWithinTheCounts) {
    struct Case {
        const char* table;
        // The name lengths that must turn up, in letters, as each part in these tables is one
        // letter. An empty set stands for a table without names for this sex.
        std::set<std::size_t> parts;
    };
    const Case cases[] = {
        // Min 2, Max 3, three positions: 2 or 3 parts, part i from position i.
        {"[RandomName]\nMin_Name_Len=2\nMax_Name_Len=3\nName1_0=A,B\nName1_1=C,D\nName1_2=E,F\n", {2, 3}},
        // Max 5 but two positions: at most two parts.
        {"[RandomName]\nMin_Name_Len=1\nMax_Name_Len=5\nName1_0=A,B\nName1_1=C,D\n", {1, 2}},
        // Min above max is read as swapped.
        {"[RandomName]\nMin_Name_Len=3\nMax_Name_Len=2\nName1_0=A,B\nName1_1=C,D\nName1_2=E,F\n", {2, 3}},
        // Nothing for this sex: "無名".
        {"[RandomName]\nName0_0=X\n", {}},
    };
    // A fixed seed makes the draws repeat from run to run, so the check that each allowed length
    // turns up does not fail by chance now and then.
    engine::Random::Seed(7);
    for (const Case& c : cases) {
        // Registered before the scene is loaded, since a window already built would keep the table
        // it has read.
        engine::Resources::RegisterText("RandName", c.table);
        Load_Scene(); // the editor reads the table when it is made
        TProFile_Window* w = Open();
        w->Male_Toggle->SetIsOn(true); // the tables above are men's names
        std::set<std::size_t> counts;
        for (int i = 0; i < 40; ++i) {
            ASSERT_TRUE(Headless::Click("NickName_Rand_Button"));
            Headless::Step();
            const std::string name = w->NickName();
            if (c.parts.empty()) {
                EXPECT_EQ(name, "無名");
                continue;
            }
            // The bound has to hold before the loop, because k indexes the three-letter strings
            // below.
            ASSERT_LE(name.size(), 3u);
            for (std::size_t k = 0; k < name.size(); ++k)
                EXPECT_TRUE(name[k] == "ACE"[k] || name[k] == "BDF"[k]) << name << " part " << k;
            // Lengths are gathered over the 40 clicks and compared as a set afterwards. For {2, 3}
            // a run that gave only names of two letters would fail, as would a single name of one
            // letter.
            counts.insert(name.size());
        }
        if (!c.parts.empty()) {
            EXPECT_EQ(counts, c.parts) << c.table;
        }
        // The button hands the focus to the name field, so the player can go on typing after a
        // random name.
        EXPECT_TRUE(w->NickName_InputField->isFocused());
    }
}

TEST_F(ProFileWindowTest, TheCropCoversTheSquareFromTheMiddle) {
    engine::Texture wide(300, 200);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            wide.Pixel(x, y)[0] = static_cast<std::uint8_t>(x * 255 / 299);
    const auto cut = TProFile_Window::ClipTexture(wide, 128, 128);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 128);
    EXPECT_EQ(cut->height, 128);
    // Scaled by 0.64 to 192 × 128: the middle 128 columns are source columns 50 to 250.
    auto source_column = [](int red) { return red * 299.0 / 255; };
    // Red rises from 0 to 255 over 300 columns, so one level is worth about 1.17 columns. The
    // tolerance of 2 allows for the rounding of the ramp and of the scaling. On the right, 127 /
    // 0.64 is about 198, which puts the last column near 248.
    EXPECT_NEAR(source_column(cut->Pixel(0, 64)[0]), 50, 2);
    EXPECT_NEAR(source_column(cut->Pixel(127, 64)[0]), 50 + 127 / 0.64, 2);
    // A picture without pixels or a target side of zero gives no texture at all.
    EXPECT_FALSE(TProFile_Window::ClipTexture(engine::Texture(0, 0), 128, 128));
    EXPECT_FALSE(TProFile_Window::ClipTexture(wide, 0, 128));
}

TEST_F(ProFileWindowTest, AGalleryPhotoIsCutUploadedAndSavedAfterTheEditorAndItsSceneAreGone) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    TProFile_Window* w = Open();
    // Set before the click, because the album button asks the platform for a photo and this is the
    // answer it gets.
    engine::Platform::SetGalleryAnswer(Photo("photo.png", 300, 200));
    ASSERT_TRUE(Headless::Click("Album_Button"));
    Headless::Frames(3);
    EXPECT_TRUE(log.Contains("Permission result: Granted"));
    ASSERT_TRUE(w->Upload_Image());
    EXPECT_EQ(w->Image_No(), -2);
    // Kept so that the check after the toggle can tell that the very same sprite is still shown,
    // and not a new one.
    const auto shown = w->ProFile_Image->Self_Image->sprite;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->width(), 128);

    // A sex toggle keeps the picked photo for the upload.
    ASSERT_TRUE(Headless::Click("Female_Toggle"));
    Headless::Frames(2);
    EXPECT_EQ(w->ProFile_Image->Self_Image->sprite, shown);
    EXPECT_TRUE(w->Upload_Image());
    const auto jpeg = w->Image_Bytes();
    ASSERT_EQ(engine::ImageCodec::Detect(jpeg), engine::ImageCodec::Format::Jpeg);

    // OK, and the lobby is left at once: the save goes on.
    const std::size_t from = events.size();
    ASSERT_TRUE(Headless::Click("OK_Button"));
    Headless::Step();
    // Loading the scene again one frame after the click takes the window away while the save is
    // still under way. The reply awaited next can only come if the save does not depend on the
    // window.
    Load_Scene();
    ASSERT_TRUE(Update_Reply(from));
    const auto* reply = Event(IDs::Ret_Update_ProFile, from);
    EXPECT_FALSE(reply->Get<bool>("Error")) << reply->Get<std::string>("Error_Message").value_or("");
    EXPECT_EQ(Owner().Image_No, -2);
    EXPECT_EQ(Owner().Sex, 0);
    const std::string url = Owner().Image_Url.value_or("");
    // rfind with position 0 matches only at the start, so this checks that the stored URL begins
    // with the upload server's photo address.
    EXPECT_EQ(url.rfind(core->Uploads().Urls().base + "/photo/", 0), 0u) << url;
    // The save must have left the list of running ones by the time its reply is here.
    EXPECT_EQ(TProFile_Save::Running(), 0u);

    // The lobby's picture of the owner comes from that address and is cached.
    auto* picture =
        TProFile_Image::Add(*engine::SceneManager::Active().Canvas(), "Lobby_Picture", {0, 0}, 96);
    picture->Show(Owner());
    // The photo was cut to 128 before the upload, so a sprite of that width is the downloaded one.
    ASSERT_TRUE(Frames_Until(
        [&] { return picture->Self_Image->sprite && picture->Self_Image->sprite->width() == 128; }));
    // The cache file is named by the MD5 of the URL and lies directly in the data folder.
    EXPECT_TRUE(log.Contains("Save To Disk!!!" + (home / THelper_Base::MD5Hash(url)).string()));
}

TEST_F(ProFileWindowTest, APhotoTooLargeIsRefusedBeforeDecodingAndAnUnreadableOneChangesNothing) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    TProFile_Window* w = Open();
    const auto before = w->ProFile_Image->Self_Image->sprite;
    // The photo has 8 * 5000 = 40,000 pixels, fewer than the 300 × 200 one accepted above. It is
    // refused for its height, which is over the 4096 named in the message.
    w->Load_Photo(Photo("tall.png", 8, 5000));
    EXPECT_FALSE(w->Upload_Image());
    EXPECT_TRUE(log.Contains("Photo too large: " + dir.Path() + "/tall.png"));
    EXPECT_NE(w->Message_Text->text.find("4096"), std::string::npos);
    w->Load_Photo(dir.Path() + "/missing.png");
    EXPECT_TRUE(log.Contains("Couldn't load texture from " + dir.Path() + "/missing.png"));
    EXPECT_FALSE(w->Upload_Image());
    // Both failures leave the picture as it was before them, so a bad photo costs the user
    // nothing.
    EXPECT_EQ(w->ProFile_Image->Self_Image->sprite, before);

    // Editing only the nickname of a photo owner keeps picture -2 with no new upload.
    ASSERT_TRUE(Ask(IDs::Ret_Update_ProFile, [] { Client().Req_Update_ProFile(1, 3, std::nullopt, "x"); }));
    w->NickName_InputField->SetText("阿花");
    const TProFile_Inputs inputs = w->Inputs();
    // Without a newly picked photo the flag is false and the bytes are empty, so the save has
    // nothing to upload.
    EXPECT_FALSE(inputs.Upload_Image);
    EXPECT_TRUE(inputs.Image_Bytes.empty());
    EXPECT_EQ(inputs.NickName, "阿花");
}

} // namespace
