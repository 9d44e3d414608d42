/*
 * Presents the winners of a round one after another. Listing drives it: for each winner it calls
 * Show to fill in the player and pieces with the text lines blanked, takes the computed rows from
 * Lines, and hands them to Play_Line at the pace each row asks for. Lines is static and touches no
 * widgets, so the scoring text, clip numbers and row positions are settled before anything is
 * drawn. Build_Template and Awake must agree on the child names, which both take from Names.
 */
#include "table/THuTai_Window.h"

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUsers.h"
#include "shell/TFit_Text.h"
#include "shell/UiKit.h"
#include "table/TTessaro_Cmds.h"
#include "table/TTessaro_Player.h"

#include <cstdio>

namespace {

using engine::Vec2;

constexpr float kPiece = 44;
constexpr float kLine_Top = 96;
constexpr float kLine_Step = 34;
constexpr int kName_Font = 30;

std::string Path(const char* format, int n) {
    char path[48];
    std::snprintf(path, sizeof path, format, n);
    return path;
}

std::string Tai(int n) {
    return std::to_string(n) + " 台";
}

// Entry i of an array from the network, 0 when it is absent.
int Entry(const TArray<int>& values, std::size_t i) {
    return values && i < values->size() ? (*values)[i] : 0;
}

void Build_Pieces(engine::GameObject& border, Vec2 start, int count, std::string (*name)(int)) {
    // Centres are 46 apart, which leaves a gap of 2 between pieces 44 wide. Eight hand pieces
    // starting at x = -200 therefore end with a centre at 122.
    for (int i = 0; i < count; ++i)
        UiKit::Picture(border, name(i), start + Vec2{(kPiece + 2) * static_cast<float>(i), 0},
                       {kPiece, kPiece}, "Pieces/Score/00", UiKit::kFrame_Stand_In)
            ->raycastTarget = false;
}

void Build_Lines(engine::GameObject& border) {
    for (int i = 0; i < THuTai_Window::kLines; ++i) {
        // Rows run downwards: row 0 is at y = 96 and row 10 at 96 - 340 = -244, still inside the
        // frame, whose lower edge is at -300. A larger kLines or step has to keep within that.
        const float y = kLine_Top - kLine_Step * static_cast<float>(i);
        UiKit::Picture(border, "Line_Image" + std::to_string(i), {90, y}, {560, 32},
                       "Table/Window/HuTai_Line", engine::Color::Clear())
            ->raycastTarget = false;
        UiKit::Label(border, THuTai_Window::Names::Tai_Name_Text(i), {-20, y}, {300, 32}, 26, UiKit::kInk,
                     engine::TextAnchor::MiddleLeft);
        UiKit::Label(border, THuTai_Window::Names::Tai_Number_Text(i), {260, y}, {200, 32}, 26, UiKit::kInk,
                     engine::TextAnchor::MiddleRight);
    }
}

} // namespace

const std::array<const char*, THuTai_Window::kItems> THuTai_Window::kHuTai_Names{
    "天胡",     "地胡",     "人胡",     "一條龍", "雙龍抱",   "碰碰胡", "將帥領兵",
    "斷頭尾",   "二槓子",   "槓上開花", "清一色", "四對子",   "全求",   "半求",
    "海底撈月", "河底撈魚", "門清",     "自摸",   "門清自摸", "聽牌"};

void THuTai_Window::Build_Template(engine::GameObject& root) {
    UiKit::Backdrop(root, "UI/Backdrop", {0, 0, 0, 0.5f});
    engine::GameObject* border = UiKit::Node(root, Names::Border_Object, {0, 0}, {860, 600});
    UiKit::Dress(*border, "Table/Window/HuTai", UiKit::kFrame_Stand_In);
    TProFile_Image::Add(*border, Names::ProFile_Image, {-320, 150}, 120);
    UiKit::Label(*border, Names::NickName_Text, {-320, 60}, {180, 44}, kName_Font, UiKit::kInk)->richText =
        false;
    Build_Pieces(*border, {-200, 220}, kMeld_Pieces, [](int i) { return Names::PaSet_Image(0, i); });
    Build_Pieces(*border, {0, 220}, kMeld_Pieces, [](int i) { return Names::PaSet_Image(1, i); });
    Build_Pieces(*border, {-200, 166}, kHand_Pieces, &Names::Pa_Image);
    Build_Lines(*border);
    auto* window = root.AddComponent<THuTai_Window>();
    for (int code = 1; code <= kPiece_Codes; ++code)
        if (auto sprite = engine::Resources::LoadSprite(Path("Pieces/Score/%02d", code - 1)))
            window->Pa_Sprite_ary.push_back(sprite);
    // Each result is stored under its own clip number, since Play_Line indexes this list with an
    // item's position (0 to 19) or with the banker, run and no-item constants (20 to 22).
    for (int clip = 0; clip <= kNo_Item_Clip; ++clip)
        window->HuTai_Name_AudioClip_ary.push_back(
            engine::Resources::LoadAudioClip(Path("Voice/HuTai/%02d", clip)));
    window->HuTai_Number_AudioClip_ary = engine::Resources::LoadAudioClips("Voice/Number");
    window->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/HuTaiShow");
}

void THuTai_Window::Awake() {
    TWindow::Awake();
    ProFile_Image = Child_Component<TProFile_Image>(Names::ProFile_Image);
    NickName_Text = Child_Component<engine::Text>(Names::NickName_Text);
    for (int i = 0; i < kMeld_Pieces; ++i) {
        PaSet0_Image_ary[static_cast<std::size_t>(i)] =
            Child_Component<engine::Image>(Names::PaSet_Image(0, i));
        PaSet1_Image_ary[static_cast<std::size_t>(i)] =
            Child_Component<engine::Image>(Names::PaSet_Image(1, i));
    }
    for (int i = 0; i < kHand_Pieces; ++i)
        Pa_Image_ary[static_cast<std::size_t>(i)] = Child_Component<engine::Image>(Names::Pa_Image(i));
    for (int i = 0; i < kLines; ++i) {
        Tai_Name_ary[static_cast<std::size_t>(i)] = Child_Component<engine::Text>(Names::Tai_Name_Text(i));
        Tai_Number_ary[static_cast<std::size_t>(i)] =
            Child_Component<engine::Text>(Names::Tai_Number_Text(i));
    }
}

void THuTai_Window::Show(const TCmd_Player& winner) {
    Stretch_Below_Banner();
    Bring_To_Front();
    gameObject()->SetActive(true);
    // Ids of 0 or less, and ids that the user list doesn't know, fall through to the computer
    // player's name and an avatar chosen by AvatarNo.
    const TUser* user = winner.Id > 0 ? TUsers::Instance().Get(winner.Id) : nullptr;
    if (user) {
        TFit_Text::Set(*NickName_Text, user->Shown_Name(), kName_Font);
        ProFile_Image->Show(*user);
    } else {
        const TTessaro_Player::Computer_Look look = TTessaro_Player::Computer_Avatar(winner.AvatarNo);
        TFit_Text::Set(*NickName_Text, TTessaro_Player::kComputer_Name, kName_Font);
        ProFile_Image->Show(look.Sex, look.Image_No, "");
    }
    // Turns an absent array into a null pointer, which Show_Pieces treats as no pieces. The
    // pointers refer into `winner` and are used only during these calls.
    const auto codes = [](const TArray<int>& a) { return a ? &*a : nullptr; };
    // A meld type of 0 blanks all four images of that meld, whatever codes came with it.
    Show_Pieces(codes(winner.PaSet0_ary), winner.PaSet0_Type != 0, PaSet0_Image_ary.data(), kMeld_Pieces);
    Show_Pieces(codes(winner.PaSet1_ary), winner.PaSet1_Type != 0, PaSet1_Image_ary.data(), kMeld_Pieces);
    Show_Pieces(codes(winner.HandPa_ary), true, Pa_Image_ary.data(), kHand_Pieces);
    // The text objects are reused from one winner to the next, so the previous listing has to be
    // hidden before new rows appear one by one.
    for (int i = 0; i < kLines; ++i) {
        Tai_Name_ary[static_cast<std::size_t>(i)]->gameObject()->SetActive(false);
        Tai_Number_ary[static_cast<std::size_t>(i)]->gameObject()->SetActive(false);
    }
    Play_Show_Sound(Show_AudioClip);
}

// Codes count from 1 while the sprites count from 0: code 5 takes sprite 4. Images past the end of
// `codes`, and those with a code of 0 or less or beyond the loaded sprites, are switched off, so
// no piece of an earlier winner stays visible.
void THuTai_Window::Show_Pieces(const std::vector<int>* codes, bool shown, engine::Image* const* images,
                                int count) {
    for (int i = 0; i < count; ++i) {
        const int code = shown && codes && static_cast<std::size_t>(i) < codes->size()
                             ? (*codes)[static_cast<std::size_t>(i)]
                             : 0;
        if (code > kPiece_Codes)
            engine::Debug::Log("HuTai: no piece " + std::to_string(code));
        const bool known = code > 0 && code <= static_cast<int>(Pa_Sprite_ary.size());
        if (known)
            images[i]->sprite = Pa_Sprite_ary[static_cast<std::size_t>(code - 1)];
        images[i]->gameObject()->SetActive(known);
    }
}

void THuTai_Window::Display_Tai_Text(int index, const std::string& name, const std::string& number) {
    // Rows that found no place carry index -1 and end here without drawing.
    if (index < 0 || index >= kLines)
        return;
    engine::Text* name_text = Tai_Name_ary[static_cast<std::size_t>(index)];
    engine::Text* number_text = Tai_Number_ary[static_cast<std::size_t>(index)];
    name_text->text = name;
    number_text->text = number;
    name_text->gameObject()->SetActive(true);
    number_text->gameObject()->SetActive(true);
}

void THuTai_Window::Hide(bool) {
    gameObject()->SetActive(false);
}

// Builds the rows in display order: scoring items, banker, run, total, points. With items of 3 and
// 2, a banker figure of 1 and a run figure of 4, the total row reads 3 + 2 + 1 + 4 = 10.
std::vector<THuTai_Window::Tai_Line> THuTai_Window::Lines(const TCmd_Player& winner,
                                                          const std::vector<TCmd_Player>& players) {
    std::vector<Tai_Line> lines;
    int total = 0;
    for (int j = 0; j < kItems; ++j) {
        const int tai = Entry(winner.HuTai_ary, static_cast<std::size_t>(j));
        if (tai == 0)
            continue;
        lines.push_back({kHuTai_Names[static_cast<std::size_t>(j)], Tai(tai), j});
        total += tai;
    }
    // Tested before the banker figures are added, so a hand without scoring items still gets this
    // row when the banker rows follow it.
    if (total == 0)
        lines.push_back({"屁胡", "無台", kNo_Item_Clip});
    int banker = std::max(0, Entry(winner.HuTai_Banker_ary, 0));
    int run = std::max(0, Entry(winner.HuTai_Banker_ary, 1));
    // The winner's own banker figure comes first. If it is 0, the figures are taken from the
    // losing players; should several carry a positive one, the last in player order counts.
    // Negative entries are ignored throughout.
    if (banker == 0) {
        for (const TCmd_Player& payer : players) {
            if (!payer.Loster)
                continue;
            if (Entry(payer.HuTai_Banker_ary, 0) > 0)
                banker = Entry(payer.HuTai_Banker_ary, 0);
            if (Entry(payer.HuTai_Banker_ary, 1) > 0)
                run = Entry(payer.HuTai_Banker_ary, 1);
        }
    }
    if (banker > 0) {
        lines.push_back({"莊家", Tai(banker), kBanker_Clip});
        total += banker;
        if (run > 0) {
            // The run figure holds two points for each repeat: 4 gives the label 連2拉2 and adds 4
            // to the total.
            const std::string n = std::to_string(run / 2);
            lines.push_back({"連" + n + "拉" + n, Tai(run), kRun_Clip});
            total += run;
        }
    }
    // The total doubles as the index of its number clip; a total beyond the loaded clips is shown
    // without a sound.
    lines.push_back({"共計", Tai(total), -1, total});
    lines.push_back({"得分(底+台)", "+" + std::to_string(winner.Score), -1, -1, kScore_Seconds});
    // Past eleven lines the last two (the total and the points) keep their
    // places at the bottom and the item lines before them give way.
    const int count = static_cast<int>(lines.size());
    // With 13 rows, rows 0 to 8 keep their positions, rows 9 and 10 stay at -1, and the last two
    // go to 11 - 2 = 9 and 11 - 1 = 10.
    for (int i = 0; i < count; ++i) {
        const int from_end = count - i;
        if (count <= kLines)
            lines[static_cast<std::size_t>(i)].Index = i;
        else if (from_end <= 2)
            lines[static_cast<std::size_t>(i)].Index = kLines - from_end;
        else if (i < kLines - 2)
            lines[static_cast<std::size_t>(i)].Index = i;
    }
    return lines;
}

// A row without a place on screen still plays its clips, and Listing still waits for it, so hidden
// items are announced too.
void THuTai_Window::Play_Line(const Tai_Line& line) {
    Display_Tai_Text(line.Index, line.Name, line.Number);
    // The range check lets -1 stand for no clip.
    const auto play = [](const std::vector<engine::AudioClipPtr>& clips, int index) {
        if (index >= 0 && index < static_cast<int>(clips.size()))
            THelper::PlaySound(clips[static_cast<std::size_t>(index)]);
    };
    if (TClient::Instance().Save_Report_Voice())
        play(HuTai_Name_AudioClip_ary, line.Name_Clip);
    play(HuTai_Number_AudioClip_ary, line.Number_Clip);
}

// The records are taken by value because the sequence keeps reading them after each wait, when the
// caller's list may have changed.
engine::Sequence THuTai_Window::Listing(std::vector<TCmd_Player> players) {
    engine::Weak<THuTai_Window> self(this);
    for (const TCmd_Player& winner : players) {
        if (!winner.Winner || !self)
            continue;
        Show(winner);
        for (const Tai_Line& line : Lines(winner, players)) {
            // The window can be destroyed during any wait, so the weak reference is tested again
            // before members are used.
            if (!self)
                co_return;
            Play_Line(line);
            co_await engine::Wait(line.Wait);
        }
    }
    if (self)
        Hide(false);
}
