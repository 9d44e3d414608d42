#pragma once

#include "engine/AudioClip.h"
#include "engine/BackKeyHandler.h"
#include "engine/Image.h"
#include "engine/Sequence.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "shell/TWindow.h"

#include <array>
#include <string>
#include <vector>

struct TCmd_Player;
class TProFile_Image;

// The scoring window after a won round: one winner at a time with picture,
// name, melds and hand, then the listing of the scoring items (台), the
// banker lines, the total and the points, a line every 0.75 s with its
// announcement.
class THuTai_Window : public TWindow<THuTai_Window>, public engine::BackKeyHandler {
public:
    static constexpr const char* kLookup_Name = "THuTai_Window";
    static constexpr const char* kTemplate = "Windows/THuTai_Window";
    static constexpr const char* kClass_Name = "THuTai_Window";
    static constexpr int kLines = 11;
    static constexpr int kMeld_Pieces = 4;
    static constexpr int kHand_Pieces = 8;
    static constexpr int kItems = 20;
    static constexpr int kPiece_Codes = 14;
    static constexpr float kLine_Seconds = 0.75f;
    static constexpr float kScore_Seconds = 3;
    // Announcement clips past the twenty items.
    static constexpr int kBanker_Clip = 20;
    static constexpr int kRun_Clip = 21;
    static constexpr int kNo_Item_Clip = 22;
    struct Names : TWindow_Base::Names {
        static constexpr const char* ProFile_Image = "ProFile_Image";
        static constexpr const char* NickName_Text = "NickName_Text";
        static std::string PaSet_Image(int set, int i) {
            return "PaSet" + std::to_string(set) + "_Image" + std::to_string(i);
        }
        static std::string Pa_Image(int i) { return "Pa_Image" + std::to_string(i); }
        static std::string Tai_Name_Text(int i) { return "Tai_Name_Text" + std::to_string(i); }
        static std::string Tai_Number_Text(int i) { return "Tai_Number_Text" + std::to_string(i); }
    };
    static const std::array<const char*, kItems> kHuTai_Names;

    // One line of a winner's listing.
    struct Tai_Line {
        std::string Name;
        std::string Number;
        int Name_Clip = -1;   // announced when announcements are on
        int Number_Clip = -1; // played regardless
        float Wait = kLine_Seconds;
        int Index = -1; // the text line it shows on; -1: not shown (too many lines)
    };
    // The lines of `winner`'s listing; `players` are the table's records (the payers' banker figures).
    static std::vector<Tai_Line> Lines(const TCmd_Player& winner, const std::vector<TCmd_Player>& players);

    static void Build_Template(engine::GameObject& root);

    TProFile_Image* ProFile_Image = nullptr;
    engine::Text* NickName_Text = nullptr;
    std::array<engine::Image*, kMeld_Pieces> PaSet0_Image_ary{};
    std::array<engine::Image*, kMeld_Pieces> PaSet1_Image_ary{};
    std::array<engine::Image*, kHand_Pieces> Pa_Image_ary{};
    std::array<engine::Text*, kLines> Tai_Name_ary{};
    std::array<engine::Text*, kLines> Tai_Number_ary{};
    std::vector<engine::SpritePtr> Pa_Sprite_ary;
    std::vector<engine::AudioClipPtr> HuTai_Name_AudioClip_ary;
    std::vector<engine::AudioClipPtr> HuTai_Number_AudioClip_ary;
    engine::AudioClipPtr Show_AudioClip;

    // Fills the window with one winner and opens it, every line hidden.
    void Show(const TCmd_Player& winner);
    void Display_Tai_Text(int index, const std::string& name, const std::string& number);
    void Hide(bool tween) override;

    // The listing of every winner among `players` in player order, then the
    // window hides. Awaited by the table's round-over sequence.
    engine::Sequence Listing(std::vector<TCmd_Player> players);

protected:
    void Awake() override;

private:
    void Show_Pieces(const std::vector<int>* codes, bool shown, engine::Image* const* images, int count);
    void Play_Line(const Tai_Line& line);
};
