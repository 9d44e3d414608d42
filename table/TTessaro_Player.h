#pragma once

#include "engine/Button.h"
#include "engine/Component.h"
#include "engine/Image.h"
#include "engine/Math.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Text.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TCmd_Player;
struct TUser;
class TFeeling_Image;
class TFlash_Text;
class TProFile_Image;

// The panel of one screen seat, "Tessaro_Player{0}" under "Canvas" with the
// seat number: picture, nickname, chips, banker mark and run, ready mark, the
// blinking selection frame, the flashing score change, the chat bubble, the
// emote and the voice messages with the speaker icon. The table controller
// fills it; the panel runs its own timers and queues every frame. Queues fed
// by other players keep at most kMax_Queue entries (the oldest goes).
class TTessaro_Player : public engine::Component {
public:
    struct Names {
        static constexpr const char* Feeling_Image = "Feeling_Image";
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* NickName_Text = "NickName_Text";
        static constexpr const char* Chip_Text = "Chip_Text";
        static constexpr const char* Banker_Image = "Banker_Image";
        static constexpr const char* Banker_Text = "Banker_Text";
        static constexpr const char* TenPa_Image = "TenPa_Image";
        static constexpr const char* Selected_Image = "Selected_Image";
        static constexpr const char* Add_Score_Text = "Add_Score_Text";
        static constexpr const char* Speaker_Image = "Speaker_Image";
        static constexpr const char* Chat_Group = "Chat_Group";
        static constexpr const char* Chat_Text = "Chat_Text";
    };
    static constexpr const char* kComputer_Name = "電腦";
    static constexpr int kSeat_Count = 4;
    static constexpr std::size_t kMax_Queue = 8;
    static constexpr float kChat_Seconds = 10;
    static constexpr float kScore_Seconds = 5;
    static constexpr engine::Vec2 kSize{300, 126};
    static constexpr int kName_Font = 26;
    static constexpr int kChat_Font = 24;
    static constexpr int kScore_Font = 34;

    struct Computer_Look {
        int Sex = 1;
        int Image_No = 0;
    };
    // The sex and built-in picture of a computer player by its avatar number.
    static Computer_Look Computer_Avatar(int avatar_no);
    // The object name of seat n's panel.
    static std::string Seat_Name(int seat);
    // Builds seat n's panel under `parent` at `position`.
    static TTessaro_Player* Add(engine::GameObject& parent, int seat, engine::Vec2 position);
    // The active seat of the scene's canvas showing user `uid`; none for a
    // user id 0 or below, and never a computer seat (they all carry id 0).
    static TTessaro_Player* Seat_Of_User(int uid);
    // Redraws the speaker mark of the seat showing user `uid` (after its mute switch changed).
    static void Update_User_Voice_Flag(int uid);

    // The parts, found by name when the panel is made.
    TFeeling_Image* Feeling_Image = nullptr;
    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* NickName_Text = nullptr;
    engine::Text* Chip_Text = nullptr;
    engine::Image* Banker_Image = nullptr;
    engine::Text* Banker_Text = nullptr;
    engine::Image* TenPa_Image = nullptr;
    engine::Image* Selected_Image = nullptr;
    TFlash_Text* Add_Score_Text = nullptr;
    engine::Image* Speaker_Image = nullptr;
    engine::Image* Chat_Group = nullptr;
    engine::Text* Chat_Text = nullptr;
    engine::Button* Self_Button = nullptr;
    engine::Image* Self_Image = nullptr;
    // Set with the scene.
    std::vector<engine::SpritePtr> Speaker_List;
    engine::SpritePtr Sperker_Diabled_Sprite;

    int UId = -1;
    int Sex = 0;
    int Image_No = 0;
    std::string Image_Url;
    std::string NickName;
    int Score = 0;
    int Chip = 0;
    // No user in the directory for this seat: a computer player.
    bool Computer = false;

    using engine::Component::Update;
    // Fills the panel from the table's seat and the directory's user (none
    // for a computer seat) and shows it.
    void Update(const TUser* user, const TCmd_Player& player, bool banker, int banker_cc, bool take_chips);
    void Update_Voice_Flag();
    bool Selected() const;
    void Selected(bool selected);
    // The picture's position in world space (where thrown emotes start and land).
    engine::Vec3 ProFile_Position() const;
    void Hiden();
    void Display_Chat(std::string_view text);
    // Emote numbers outside 0..19 are dropped with a log line.
    void Display_Feeling(int image_no);
    void Play_Voice(const std::string& url);
    void Display_Add_Score(int score);
    // A tap: the signed-in player's own card for their seat, the other player's card otherwise.
    void OnClick_Self();

    bool Voice_Disabled() const;
    bool Play_Voice_Flag() const { return FPlay_Voice_Flag; }
    float Play_Voice_Time() const { return FPlay_Voice_Time; }
    float Chat_Text_Time() const { return FChat_Text_Time; }
    std::size_t Chat_Queued() const { return FChat_Text_Queue.size(); }
    std::size_t Feeling_Queued() const { return FChat_Feeling_Queue.size(); }
    std::size_t Voice_Queued() const { return FVoice_Url_Queue.size(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;

private:
    void Look_Up();
    void Fill_From_User(const TUser& user);
    void Fill_Computer(const TCmd_Player& player);
    void Redraw(bool banker, int banker_cc, bool tenpa);
    void Clear_Queues();
    void Step_Feeling();
    void Step_Chat(float dt);
    void Next_Chat_Line();
    void Step_Voice();
    void Step_Speaker(float dt);
    void Step_Selected();
    engine::Sequence Voice(std::string url);

    float FPlay_Voice_Time = 0;
    bool FPlay_Voice_Flag = false;
    int FSpeaker_Index = -1;
    float FChat_Text_Time = 0;
    std::deque<std::string> FChat_Text_Queue;
    std::deque<int> FChat_Feeling_Queue;
    std::deque<std::string> FVoice_Url_Queue;
};
