#pragma once

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "shell/TDialog_Window.h"

class TProFile_Image;

// What the two player cards of the table share: picture, nickname, chips
// and the speaker switch, stored with OK (and saved at once) and dropped
// with Cancel. The card opens with an elastic scale and fills itself on
// the next frame.
class TPlayer_Card : public TOK_Cancel_Dialog {
public:
    struct Names : TOK_Cancel_Dialog::Names {
        static constexpr const char* Sound_Button = "Sound_Button";
        static constexpr const char* Sound_Disabled_Image = "Sound_Disabled_Image";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Chip_Text = "Chip_Text";
    };

    static constexpr int kName_Font = 30;

    engine::Button* Sound_Button = nullptr;
    engine::Image* Sound_Disabled_Image = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Chip_Text = nullptr;

    void Hide(bool tween) override;
    bool Old_Voice_Disabled_Flag() const { return FOld_Voice_Disabled_Flag; }

protected:
    // The card's frame with its picture, texts, switch and OK/Cancel row.
    static engine::GameObject& Build_Card(engine::GameObject& root, engine::Vec2 size);
    void Look_Up_Card();
    // Opens the card for user `uid`.
    void Open(int uid);
    void Update() override;
    // Fills the picture and texts (the next frame after Open).
    virtual void Fill() = 0;
    void After_Click() override;

    int FUId = -1;
    bool FOld_Voice_Disabled_Flag = false;
    bool FFill_Flag = false;

private:
    void OnClick_OK();
};
