/*
 * Builds and runs the profile editor. Build makes the controls, and Awake finds them by name and
 * connects the handlers. Once FUpdate_Flag is set, the next Update calls Fill, which loads the
 * signed-in user into the controls. From then on the sex, tap and photo handlers keep FImage_No,
 * FUpload_Image and the preview in step, and Inputs collects that state for the save.
 */
#include "profile/TProFile_Window.h"

#include "engine/Debug.h"
#include "engine/ImageCodec.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUser.h"
#include "session/TUsers.h"
#include "shell/IniFile.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>

using engine::GameObject;

namespace {

const char* const kRandName_Section = "RandomName";

// Empty pieces are dropped but the others are not trimmed: "A,, B," gives "A" and " B".
std::vector<std::string> Split_Candidates(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty())
            out.push_back(item);
    return out;
}

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    // A character to keep exists by now, so the second search cannot fail. For "  ab " first is 2
    // and the last is 3, which gives a length of 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

engine::Toggle* Sex_Toggle(GameObject& parent, const char* name, const char* label, float x,
                           engine::ToggleGroup* group) {
    engine::Toggle* toggle = UiKit::Switch(parent, name, {x, -30}, {64, 64});
    toggle->SetGroup(group);
    UiKit::Label(parent, std::string(name) + "_Label", {x + 66, -30}, {60, 50}, 30, UiKit::kInk,
                 engine::TextAnchor::MiddleLeft, label);
    return toggle;
}

} // namespace

GameObject* TProFile_Window::Build(GameObject& canvas) {
    GameObject& root = *UiKit::Node(canvas, kLookup_Name);
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    UiKit::Stretch(root);
    GameObject& border =
        *UiKit::Picture(root, Names::Border_Object, {0, -10}, {860, 560}, "UI/Dialog", UiKit::kFrame_Stand_In)
             ->gameObject();
    UiKit::Label(border, Names::Message_Text, {0, 214}, {780, 50}, 28, UiKit::kInk);

    TProFile_Image::Add(border, Names::ProFile_Image, {-240, 50}, 200);
    // The tap area has the same position and size as the picture above; change the two together,
    // or taps no longer match what is seen.
    auto* tap = UiKit::Node(border, Names::ProFile_Image_Button, {-240, 50}, {200, 200});
    auto* tap_image = tap->AddComponent<engine::Image>();
    tap_image->color = engine::Color::Clear(); // catches the pointer over the picture
    tap->AddComponent<engine::Button>()->targetGraphic = tap_image;
    UiKit::Push_Button(border, Names::Album_Button, {-240, -110}, {200, 60}, UiKit::kBlue,
                       "Album_Button_Text", "相簿照片", 26);

    UiKit::Label(border, Names::ID_Text, {110, 140}, {400, 44}, 28, UiKit::kInk,
                 engine::TextAnchor::MiddleLeft);
    engine::InputField* field =
        UiKit::Input_Field(border, Names::NickName_InputField, {60, 64}, {300, 64}, 28);
    field->characterLimit = 16;
    UiKit::Push_Button(border, Names::NickName_Rand_Button, {280, 64}, {120, 64}, UiKit::kGreen,
                       "NickName_Rand_Button_Text", "隨機", 26);
    auto* group = border.AddComponent<engine::ToggleGroup>();
    Sex_Toggle(border, Names::Female_Toggle, "女", -40, group);
    Sex_Toggle(border, Names::Male_Toggle, "男", 140, group);

    GameObject& row = *UiKit::Button_Row(border, {0, -200}, {600, 80});
    // Awake hands the same two specs to Look_Up, so the button names made here and those searched
    // for there have one source.
    for (const Button_Spec* b : {&kOK, &kCancel})
        UiKit::Push_Button(row, b->button, {0, 0}, {200, 64}, b->look, b->text);
    root.AddComponent<TProFile_Window>()->Show_AudioClip = Window_Show_Sound();
    return &root;
}

void TProFile_Window::Show_For_Lobby() {
    TProFile_Window* window = Instance();
    // The window is built under the canvas only when no instance is found; otherwise the existing
    // one is shown again.
    if (!window) {
        window = Build(*Canvas())->GetComponent<TProFile_Window>();
    }
    window->Show(
        kLobby_Message, "OK",
        [] {
            // The window is looked up again at the click instead of being captured, so if it is
            // gone by then nothing is saved. Inputs is read here and not in Show, so it holds the
            // edits made in between.
            if (TProFile_Window* w = Instance())
                TProFile_Save::Save(w->Inputs());
        },
        "Cancel", nullptr);
}

void TProFile_Window::Awake() {
    TWindow::Awake();
    Look_Up(kOK, kCancel, true);
    // The rest of the class uses these pointers without a null check. A control renamed in the
    // scene needs the same change in Names.
    Female_Toggle = Child_Component<engine::Toggle>(Names::Female_Toggle);
    Male_Toggle = Child_Component<engine::Toggle>(Names::Male_Toggle);
    NickName_InputField = Child_Component<engine::InputField>(Names::NickName_InputField);
    Album_Button = Child_Component<engine::Button>(Names::Album_Button);
    NickName_Rand_Button = Child_Component<engine::Button>(Names::NickName_Rand_Button);
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    ProFile_Image_Button = Child_Component<engine::Button>(Names::ProFile_Image_Button);
    ID_Text = Child_Component<engine::Text>(Names::ID_Text);

    engine::Weak<TProFile_Window> self(this);
    // Turns a member function without parameters into a listener that accepts and drops any
    // arguments, so one wrapper fits both onValueChanged and onClick. The weak reference turns an
    // event that arrives after the window is gone into a no-op.
    auto on = [self](auto fn) {
        return [self, fn](auto&&...) {
            if (TProFile_Window* w = self.get())
                (w->*fn)();
        };
    };
    // OnSex_Changed ignores the event's value and reads the toggles through Sex(), so both toggles
    // can share it.
    Female_Toggle->onValueChanged.AddListener(on(&TProFile_Window::OnSex_Changed));
    Male_Toggle->onValueChanged.AddListener(on(&TProFile_Window::OnSex_Changed));
    ProFile_Image_Button->onClick.AddListener(on(&TProFile_Window::OnImage_Tapped));
    NickName_Rand_Button->onClick.AddListener(on(&TProFile_Window::NickName_Rand));
    Album_Button->onClick.AddListener([self] {
        if (TProFile_Window* w = self.get())
            w->PickImage(-1);
    });
    Load_Name_Table();
}

void TProFile_Window::Show(const std::string& message, const std::string& ok_label,
                           std::function<void()> ok_callback, const std::string& cancel_label,
                           std::function<void()> cancel_callback) {
    // Active first: a window its scene turned off before its first frame
    // looks its controls up as it becomes active.
    gameObject()->SetActive(true);
    Store(message, ok_label, std::move(ok_callback), cancel_label, std::move(cancel_callback));
    Stretch_Below_Banner();
    Bring_To_Front();
    Scale_In(Border_Object, 0.5f, engine::Ease::ElasticOut);
    Play_Show_Sound(Show_AudioClip);
}

void TProFile_Window::Update() {
    if (!FUpdate_Flag)
        return;
    // Cleared before Fill, so a request raised while filling is kept for the next frame instead of
    // being lost.
    FUpdate_Flag = false;
    Fill();
}

const TUser& TProFile_Window::User() const {
    // Stands in when nobody is signed in. It is static because the function returns a reference
    // that must outlive the call.
    static const TUser nobody;
    const TUser* owner = TUsers::Instance().Owner();
    return owner ? *owner : nobody;
}

// Every Show starts again from the signed-in user: unsaved edits are dropped.
void TProFile_Window::Fill() {
    const TUser& user = User();
    // Without this reset, a photo picked in an earlier showing would be uploaded at the next OK.
    FUpload_Image = false;
    ID_Text->text = "ID:" + std::to_string(user.Id);
    // The toggles are set without their handlers: filling is not an edit.
    Female_Toggle->SetIsOnWithoutNotify(user.Sex == 0);
    Male_Toggle->SetIsOnWithoutNotify(user.Sex == 1);
    // Kept because OnSex_Changed redraws picture -2 from this URL.
    FImage_Url = user.Image_Url.value_or("");
    FImage_No = user.Image_No;
    const std::string nickname = user.NickName.value_or("");
    // The fallback is real text in the field, so OK without typing saves "GuestPlayer" as the
    // nickname.
    NickName_InputField->SetTextWithoutNotify(nickname.empty() ? "GuestPlayer" : nickname);
    ProFile_Image->Show(user);
    Write_Texts();
}

int TProFile_Window::Sex() const {
    return Female_Toggle->isOn() ? 0 : 1;
}

std::string TProFile_Window::NickName() const {
    return NickName_InputField->text();
}

std::vector<std::uint8_t> TProFile_Window::Image_Bytes() const {
    return ProFile_Image->Image_Bytes();
}

TProFile_Inputs TProFile_Window::Inputs() const {
    TProFile_Inputs inputs;
    inputs.Sex = Sex();
    inputs.Image_No = FImage_No;
    inputs.NickName = NickName();
    inputs.Upload_Image = FUpload_Image;
    // The bytes are encoded from the picture on show, which is the cut photo and not the picked
    // file, so the work is done only when there is something to upload.
    if (FUpload_Image)
        inputs.Image_Bytes = Image_Bytes();
    return inputs;
}

// The URL behind a picture number: the account picture for -1, the user's
// uploaded photo for -2.
const std::string& TProFile_Window::Url_For(int image_no) const {
    // An empty string that outlives the call, since a reference is returned. It is the answer for
    // the built-in pictures from 0 up, and for -1 when the account has no picture.
    static const std::string none;
    if (image_no == -1 && TClient::Instance().Binding_Picture_Url)
        return *TClient::Instance().Binding_Picture_Url;
    return image_no == -2 ? FImage_Url : none;
}

void TProFile_Window::OnSex_Changed() {
    if (FUpload_Image) {
        // The picked photo stays for the upload; only the frame follows the sex.
        ProFile_Image->Show_Frame(Sex());
        return;
    }
    ProFile_Image->Show(Sex(), FImage_No, Url_For(FImage_No));
}

// -2 -> -1 -> 0 -> 1 ... -> 5 -> 0.
void TProFile_Window::OnImage_Tapped() {
    // A tap gives up a picked photo: Load_Photo left the number at -2, so the next line moves on
    // to -1 and nothing is uploaded.
    FUpload_Image = false;
    FImage_No = FImage_No + 1 >= kBuilt_In_Pictures ? 0 : FImage_No + 1;
    ProFile_Image->Show(Sex(), FImage_No, Url_For(FImage_No));
}

void TProFile_Window::Load_Name_Table() {
    IniFile ini;
    // Without the table the lists stay empty and both lengths stay 1; NickName_Rand then falls
    // back to its fixed name.
    if (!ini.LoadResource("RandName"))
        return;
    FMin_Name_Len = ini.GetValue_AsInt(kRandName_Section, "Min_Name_Len", 1);
    FMax_Name_Len = ini.GetValue_AsInt(kRandName_Section, "Max_Name_Len", 1);
    // Keeps the bounds in order for the Range call in NickName_Rand.
    if (FMin_Name_Len > FMax_Name_Len)
        std::swap(FMin_Name_Len, FMax_Name_Len);
    for (int sex = 0; sex < 2; ++sex) {
        auto& list = sex == 0 ? FName_ary0_list : FName_ary1_list;
        // Keys are read as Name0_0, Name0_1 and so on until one is missing or empty. The numbers
        // must have no gap: without Name0_2, a Name0_3 is not read.
        for (int n = 0;; ++n) {
            const std::string key = "Name" + std::to_string(sex) + "_" + std::to_string(n);
            const auto value = ini.GetValue_AsString(kRandName_Section, key, std::nullopt);
            if (!value || value->empty())
                break;
            // A value of commas alone adds an empty list. It still holds its place, so later parts
            // keep their positions, and NickName_Rand skips it.
            list.push_back(Split_Candidates(*value));
        }
    }
}

void TProFile_Window::NickName_Rand() {
    const auto& list = Sex() == 0 ? FName_ary0_list : FName_ary1_list;
    std::string name;
    if (!list.empty()) {
        const int parts = engine::Random::Range(FMin_Name_Len, FMax_Name_Len);
        // Part i is drawn from list i, so a name keeps the order of the table. The list length
        // caps the count: 3 parts drawn from a table of 2 positions give 2.
        for (int i = 0; i < parts && i < static_cast<int>(list.size()); ++i) {
            const auto& candidates = list[static_cast<std::size_t>(i)];
            if (!candidates.empty())
                name += candidates[engine::Random::Index(candidates.size())];
        }
    }
    // The candidates were not trimmed when split, so spaces at the ends of the joined name come
    // off here, while those between parts stay.
    name = Trim(name);
    NickName_InputField->SetText(name.empty() ? "無名" : name);
    NickName_InputField->ActivateInputField();
}

void TProFile_Window::PickImage(int) {
    engine::Debug::Log("Permission result: " + engine::Platform::GalleryPermission());
    engine::Weak<TProFile_Window> self(this);
    // The choice arrives through a callback, and the window may be gone by then; hence the weak
    // reference.
    engine::Platform::PickImage("Select a PNG image", "image/png", [self](std::optional<std::string> path) {
        TProFile_Window* w = self.get();
        if (!w || !path)
            return; // cancelled: the picture stays
        w->Load_Photo(*path);
    });
}

void TProFile_Window::Load_Photo(const std::string& path) {
    engine::Debug::Log("Image path: " + path);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    int width = 0, height = 0;
    // Only the picture's dimensions are needed at this point. A file whose size cannot be read
    // passes on to DecodeFile, which gets the same limits.
    if (!ec && bytes <= kMax_Photo_Bytes && engine::Sprite::ReadImageSize(path, width, height) &&
        (width > kMax_Photo_Side || height > kMax_Photo_Side)) {
        ec = std::make_error_code(std::errc::file_too_large);
    }
    // Both limits end in the same error code, so one branch below reports them. Exactly 10 << 20 =
    // 10485760 bytes is still accepted.
    if (!ec && bytes > kMax_Photo_Bytes)
        ec = std::make_error_code(std::errc::file_too_large);
    if (ec == std::errc::file_too_large) {
        // Refused before decoding: a huge picture would take the memory of a phone.
        engine::Debug::Log("Photo too large: " + path);
        Message_Text->text = "照片太大（最大 4096 × 4096、10 MB），請選擇其他照片。";
        return;
    }
    const engine::ImageLimits limits{kMax_Photo_Side, kMax_Photo_Side, kMax_Photo_Bytes};
    // A failed file_size leaves ec set, so the file is not decoded and the attempt ends in the log
    // line below.
    const auto texture = ec ? std::nullopt : engine::ImageCodec::DecodeFile(path, limits);
    const auto photo = texture ? ClipTexture(*texture, kPhoto_Size, kPhoto_Size) : std::nullopt;
    // Nothing has been changed up to here, so after a failure the former picture, its number and
    // the upload state all stay.
    if (!photo) {
        engine::Debug::Log("Couldn't load texture from " + path);
        return;
    }
    ProFile_Image->Show_Sprite(
        engine::Sprite::FromTexture("Photo", std::make_shared<engine::Texture>(std::move(*photo)), 100));
    ProFile_Image->Show_Frame(Sex());
    // From here on Inputs includes the shown picture's bytes, and OnSex_Changed changes only the
    // frame instead of drawing over the photo.
    FUpload_Image = true;
    FImage_No = -2;
}

std::optional<engine::Texture> TProFile_Window::ClipTexture(const engine::Texture& source, int w, int h) {
    // Zero sizes must stop here, because the source's sides are divisors below.
    if (source.width <= 0 || source.height <= 0 || w <= 0 || h <= 0)
        return std::nullopt;
    // The larger scale makes the picture cover the target on both sides. For 400 × 200 cut to 128
    // × 128 the scales are 0.32 and 0.64, so s is 0.64, sw 256, sh 128, ox 64 and oy 0: the sides
    // are cut off equally.
    const float s = std::max(static_cast<float>(w) / source.width, static_cast<float>(h) / source.height);
    const float sw = source.width * s;
    const float sh = source.height * s;
    const float ox = (sw - w) / 2;
    const float oy = (sh - h) / 2;
    engine::Texture out(w, h);
    // Each target pixel is sampled at a fraction of the source. In the example above x runs from
    // 64 / 256 = 0.25 to 191 / 256, about 0.75, which is the middle half of the width.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            engine::SampleBilinear(source, (ox + x) / sw, (oy + y) / sh, out.Pixel(x, y));
    return out;
}
