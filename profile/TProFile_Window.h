#pragma once

#include "engine/InputField.h"
#include "engine/Texture.h"
#include "engine/Toggle.h"
#include "profile/TProFile_Save.h"
#include "shell/TDialog_Window.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TProFile_Image;
struct TUser;

// The profile editor of the lobby: nickname (typed or drawn from "RandName"),
// sex, and picture (a built-in one, the account picture, or a gallery photo
// cut to 128 × 128). It lives in the title scene and is never made from a
// resource. OK runs its action (the lobby's: TProFile_Save with the inputs
// as they stand) and closes at once.
class TProFile_Window : public TWindow<TProFile_Window, TOK_Cancel_Dialog> {
public:
    static constexpr const char* kLookup_Name = "TProFile_Window";
    static constexpr const char* kTemplate = nullptr;
    static constexpr const char* kClass_Name = "TProFile_Window";
    struct Names : TOK_Cancel_Dialog::Names {
        static constexpr const char* Female_Toggle = "Female_Toggle";
        static constexpr const char* Male_Toggle = "Male_Toggle";
        static constexpr const char* NickName_InputField = "NickName_InputField";
        static constexpr const char* Album_Button = "Album_Button";
        static constexpr const char* NickName_Rand_Button = "NickName_Rand_Button";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* ProFile_Image_Button = "ProFile_Image_Button";
        static constexpr const char* ID_Text = "ID_Text";
    };

    static constexpr int kPhoto_Size = 128;
    static constexpr int kMax_Photo_Side = 4096;
    static constexpr std::uintmax_t kMax_Photo_Bytes = 10u << 20;
    static constexpr int kBuilt_In_Pictures = 6;
    static constexpr const char* kLobby_Message = "編輯個人資料後，按OK更新上傳。";

    // The window in a scene: its object under canvas, active like every
    // window a scene places, until the scene's controller turns it off.
    static engine::GameObject* Build(engine::GameObject& canvas);
    // What the lobby's profile button does: the editor with the lobby's
    // message, OK saving through TProFile_Save and no Cancel action.
    static void Show_For_Lobby();

    engine::Toggle* Female_Toggle = nullptr;
    engine::Toggle* Male_Toggle = nullptr;
    engine::InputField* NickName_InputField = nullptr;
    engine::Button* Album_Button = nullptr;
    engine::Button* NickName_Rand_Button = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Button* ProFile_Image_Button = nullptr;
    engine::Text* ID_Text = nullptr;

    void Show(const std::string& message, const std::string& ok_label, std::function<void()> ok_callback,
              const std::string& cancel_label, std::function<void()> cancel_callback);
    void Hide(bool tween) override { Hide_Frame(tween); }

    bool Upload_Image() const { return FUpload_Image; }
    // 1 exactly when Female_Toggle is off.
    int Sex() const;
    int Image_No() const { return FImage_No; }
    std::string NickName() const;
    std::vector<std::uint8_t> Image_Bytes() const;
    // Everything the save needs, taken now.
    TProFile_Inputs Inputs() const;

    // Opens the gallery for one PNG picture; `max_size` is kept for the
    // platform (-1: no limit).
    void PickImage(int max_size);
    // The picked file: checked for size before decoding, decoded, cut and shown.
    void Load_Photo(const std::string& path);
    // The centred cover crop to w × h; none for an empty source or target.
    static std::optional<engine::Texture> ClipTexture(const engine::Texture& source, int w, int h);

    // The random-name table's part counts (min and max as read, swapped when reversed).
    int Min_Name_Len() const { return FMin_Name_Len; }
    int Max_Name_Len() const { return FMax_Name_Len; }
    void NickName_Rand();

protected:
    void Awake() override;
    void Update() override;
    void After_Click() override { Hide(false); }

private:
    void Fill();
    void Load_Name_Table();
    void OnSex_Changed();
    void OnImage_Tapped();
    const std::string& Url_For(int image_no) const;
    const TUser& User() const;

    bool FUpload_Image = false;
    int FImage_No = 0;
    std::string FImage_Url;
    int FMin_Name_Len = 1;
    int FMax_Name_Len = 1;
    std::vector<std::vector<std::string>> FName_ary0_list;
    std::vector<std::vector<std::string>> FName_ary1_list;
};
