#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"

#include <string>

// The talk button: held down it opens the recording window, let go it closes
// it and uploads what was recorded (TVoice_Upload); meanwhile it is not
// interactable and its busy image fills once a second. A hint bubble points
// at it until the player has used it once (the preference
// "Chat_Info_Image" is -1 from then on).
class TVoice_Button : public engine::Component {
public:
    struct Names {
        static constexpr const char* Voice_Busy_Image = "Voice_Busy_Image";
        static constexpr const char* Chat_Info_Image = "Chat_Info_Image";
    };
    static constexpr const char* kHint_Preference = "Chat_Info_Image";
    static constexpr float kHint_Seconds = 10;

    // Where the hint bubble stands: above the button, its tip pointing down at
    // it, or beside it on its left, the tip pointing right (where the space
    // above the button is taken).
    enum class Hint_Place { Above, Beside };

    // The button `name` under parent with its busy image and hint bubble.
    static TVoice_Button* Add(engine::GameObject& parent, const std::string& name, engine::Vec2 position,
                              Hint_Place hint = Hint_Place::Above);

    engine::Button* Self_Button = nullptr;
    engine::Image* Voice_Busy_Image = nullptr;
    engine::Image* Chat_Info_Image = nullptr;

    void Talk_Button_Dn();
    void OnTalk_Button_Up();

    bool Uploading() const { return FUploading; }
    bool Hint_Hidden() const { return FHiden_Chat_Info_Flag; }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    engine::Sequence Upload_Wave();
    void Update_Busy();
    void Update_Hint();
    void End_Hint();

    float FDisplay_Chat_Info_Time = 0;
    bool FHiden_Chat_Info_Flag = false;
    float FUpload_Time = 0;
    bool FUploading = false;
    bool FPressed = false;
};
