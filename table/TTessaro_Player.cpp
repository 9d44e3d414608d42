/*
 * Builds and runs the panel of one table seat. Add creates the child objects under fixed names,
 * and Awake finds them again by those names, hides the parts that show only at times and hooks up
 * the tap. The filling Update copies a user or a computer player into the fields and redraws,
 * while chat lines, emotes and voice messages only join bounded queues. The per-frame Update takes
 * from those queues, one item of each kind at a time, and runs their timers. The voice sequence
 * and the frame steps share FPlay_Voice_Flag, set while a message is in progress, and
 * FPlay_Voice_Time, the seconds the speaker icon still has to run.
 */
#include "table/TTessaro_Player.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "profile/TProFile_Image.h"
#include "session/TClient.h"
#include "session/TUser.h"
#include "session/TUsers.h"
#include "shell/TFit_Text.h"
#include "shell/TFlash_Text.h"
#include "shell/THelper.h"
#include "shell/UiKit.h"
#include "table/TFeeling_Image.h"
#include "table/TPlayer_Owner_Window.h"
#include "table/TPlayer_Window.h"
#include "table/TTessaro_Cmds.h"
#include "voice/TUser_Chat_Voice_Panel.h"
#include "voice/TVoice_Window.h"

#include <cmath>

namespace {

using engine::Color;
using engine::Vec2;

// Next_Chat_Line puts both chat colours back for each line, because Step_Chat fades them in place
// at the end of the line before.
constexpr Color kChat_Ink{1, 1, 0, 1};
constexpr Color kChat_Back{0, 0, 0, 0.5f};
// Together the two limits let a voice message wait 1000 x 0.1 = 100 seconds for the voice window
// to close, plus whatever the frames add.
constexpr int kVoice_Window_Steps = 1000;
constexpr float kVoice_Window_Step = 0.1f;

// Appends to a queue fed by other players, dropping the oldest past the cap.
template <class T> void Push_Bounded(std::deque<T>& queue, T value, std::string_view what) {
    // The value goes in before the size is tested, so the newest entry is kept: with a cap of 8, a
    // ninth entry makes the size 9 and the front one goes.
    queue.push_back(std::move(value));
    if (queue.size() > TTessaro_Player::kMax_Queue) {
        engine::Debug::Log(std::string(what) + ": queue full, dropped the oldest");
        queue.pop_front();
    }
}

// Marks take no raycasts, so a tap on one reaches the panel's own button underneath.
engine::Image* Mark(engine::GameObject& root, const char* name, Vec2 position, Vec2 size, const char* sprite,
                    Color stand_in) {
    engine::Image* image = UiKit::Picture(root, name, position, size, sprite, stand_in);
    image->raycastTarget = false;
    return image;
}

// Where a seat's chat bubble lies beside its panel, with its tail towards the seat's picture: the own
// seat's above its panel, the side seats' below theirs (the space above is the top seat's panel and the
// top controls), the top seat's to the left of its panel (below it lies the right seat's). Each stays on
// the screen and off the other seats' panels and the top controls.
struct Bubble_Place {
    Vec2 position, size;
    const char* sprite;
    float text_y; // the text sits off the tail's side
};

constexpr Bubble_Place kBubble_Place[TTessaro_Player::kSeat_Count] = {
    {{10, 128}, {340, 100}, "Table/ChatBubble", 6},
    {{0, -115}, {300, 100}, "Table/ChatBubble_Top", -6},
    {{-322, -4}, {340, 100}, "Table/ChatBubble_Right", 6},
    {{0, -115}, {300, 100}, "Table/ChatBubble_Top", -6},
};

void Build_Chat(engine::GameObject& root, int seat) {
    // The remainder keeps the index inside the table for a seat number past the last: seat 5 would
    // use the place of seat 1.
    const Bubble_Place& place = kBubble_Place[static_cast<std::size_t>(seat) % TTessaro_Player::kSeat_Count];
    engine::Image* bubble =
        Mark(root, TTessaro_Player::Names::Chat_Group, place.position, place.size, place.sprite, kChat_Back);
    // The text box is 40 narrower than the bubble, 20 on each side when centred. Rich text is off
    // so that tags typed by a player show as plain characters instead of changing the look of the
    // line.
    UiKit::Label(*bubble->gameObject(), TTessaro_Player::Names::Chat_Text, {0, place.text_y},
                 {place.size.x - 40, 72}, TTessaro_Player::kChat_Font, kChat_Ink)
        ->richText = false;
}

// The nickname is chosen by a player, so its rich text is off as well; the chip text is made by
// this class and keeps the label's default.
void Build_Texts(engine::GameObject& root) {
    // The name keeps clear of the ready mark in the top right corner.
    UiKit::Label(root, TTessaro_Player::Names::NickName_Text, {34, 24}, {132, 40},
                 TTessaro_Player::kName_Font, UiKit::kLight, engine::TextAnchor::MiddleLeft)
        ->richText = false;
    UiKit::Label(root, TTessaro_Player::Names::Chip_Text, {54, -22}, {172, 36}, 24, UiKit::kGold,
                 engine::TextAnchor::MiddleLeft);
}

// A text on a dark plate (drawn first), readable over the seat's picture and panel alike.
engine::Text* Plated_Text(engine::GameObject& root, const char* name, Vec2 position, Vec2 size, int font_size,
                          Color color) {
    // The plate's image and the text share one object, so switching the text's object on or off
    // takes the plate with it.
    engine::GameObject& plate =
        *Mark(root, name, position, size, "Table/ScoreFlash", kChat_Back)->gameObject();
    auto* text = plate.AddComponent<engine::Text>();
    text->fontSize = font_size;
    text->color = color;
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    return text;
}

// The banker's run, beside the banker mark over the picture's corner.
void Build_Run(engine::GameObject& root) {
    Plated_Text(root, TTessaro_Player::Names::Banker_Text, {-78, 44}, {44, 26}, 20, UiKit::kGold);
}

// A score change blinks on its plate over the seat's chips, above every other part of the panel: within
// the panel, no other seat's panel covers it and no screen edge cuts it.
void Build_Score(engine::GameObject& root) {
    Plated_Text(root, TTessaro_Player::Names::Add_Score_Text, {54, -22}, {180, 44},
                TTessaro_Player::kScore_Font, Color::Yellow())
        ->gameObject()
        ->AddComponent<TFlash_Text>();
}

} // namespace

// Avatar numbers count from 1 and the table from 0: number 2 reads entry 1, which gives Sex 1 and
// Image_No 2. A number outside 1 to 5 gets the defaults of Computer_Look, Sex 1 and Image_No 0.
TTessaro_Player::Computer_Look TTessaro_Player::Computer_Avatar(int avatar_no) {
    static constexpr Computer_Look kLooks[] = {{0, 1}, {1, 2}, {0, 3}, {0, 4}, {0, 5}};
    if (avatar_no >= 1 && avatar_no <= 5)
        return kLooks[avatar_no - 1];
    return {};
}

// Add names the panel with this and Seat_Of_User searches by it, so both must keep using the same
// function.
std::string TTessaro_Player::Seat_Name(int seat) {
    return "Tessaro_Player" + std::to_string(seat);
}

TTessaro_Player* TTessaro_Player::Add(engine::GameObject& parent, int seat, Vec2 position) {
    engine::GameObject* root = UiKit::Node(parent, Seat_Name(seat), position, kSize);
    UiKit::Dress(*root, "Table/SeatPanel", UiKit::kFrame_Stand_In);
    root->AddComponent<engine::Button>();
    // The turn's frame lies on the panel's own rim: the seats stand close together (the top seat just
    // above the right one), and a frame around the panel reached over its neighbour's edge.
    Mark(*root, Names::Selected_Image, {0, 0}, kSize, "Table/Selected", UiKit::kGold);
    TProFile_Image::Add(*root, Names::ProFile_Image, {-88, 0}, 100);
    Build_Texts(*root);
    // The banker and ready marks sit inside the top corners: nothing of a seat reaches past its panel,
    // so the top seat's marks stay clear of the screen's edge and of the banner's band.
    Mark(*root, Names::Banker_Image, {-126, 39}, {48, 48}, "Table/Banker", UiKit::kGold);
    Mark(*root, Names::TenPa_Image, {126, 39}, {48, 48}, "Table/TenPa", UiKit::kGold);
    Build_Run(*root);
    Mark(*root, Names::Speaker_Image, {124, -32}, {44, 44}, "Speaker/0", UiKit::kGold);
    Build_Score(*root);
    auto* emote = Mark(*root, Names::Feeling_Image, {-88, 0}, {150, 150}, "Feeling/00/s00", Color::Clear())
                      ->gameObject()
                      ->AddComponent<TFeeling_Image>();
    emote->Show_AudioClip = engine::Resources::LoadAudioClip("Sound/Feeling");
    Build_Chat(*root, seat);
    // The view is added after all the children, because its Awake looks them up by name. The
    // sprites below can follow later since Awake does not use them.
    auto* view = root->AddComponent<TTessaro_Player>();
    // A frame that fails to load is left out, so the list may hold fewer than three sprites;
    // Step_Speaker checks the size before it picks one.
    for (const char* frame : {"Speaker/0", "Speaker/1", "Speaker/2"})
        if (auto sprite = engine::Resources::LoadSprite(frame))
            view->Speaker_List.push_back(sprite);
    view->Sperker_Diabled_Sprite = engine::Resources::LoadSprite("Speaker/Muted");
    return view;
}

// Walks the four seat names under the active scene's canvas. The test for an active panel matters
// because Hiden leaves UId as it was, and a seat that was emptied would otherwise still answer for
// its last user.
TTessaro_Player* TTessaro_Player::Seat_Of_User(int uid) {
    if (uid <= 0)
        return nullptr;
    engine::GameObject* canvas = engine::SceneManager::Active().Canvas();
    if (!canvas)
        return nullptr;
    for (int seat = 0; seat < kSeat_Count; ++seat) {
        auto* view = THelper::GetChild_Component<TTessaro_Player>(canvas, Seat_Name(seat), false);
        if (view && !view->Computer && view->UId == uid && view->gameObject()->activeInHierarchy())
            return view;
    }
    return nullptr;
}

void TTessaro_Player::Update_User_Voice_Flag(int uid) {
    if (TTessaro_Player* seat = Seat_Of_User(uid))
        seat->Update_Voice_Flag();
}

// Look_Up must come first, as everything after it uses the pointers it fills. The listener holds a
// weak reference, so a click that arrives after the view is gone does nothing.
void TTessaro_Player::Awake() {
    Look_Up();
    for (engine::Component* part :
         std::initializer_list<engine::Component*>{Feeling_Image, Banker_Image, Banker_Text, Speaker_Image,
                                                   Selected_Image, TenPa_Image, Chat_Group})
        part->gameObject()->SetActive(false);
    NickName_Text->text.clear();
    Chip_Text->text.clear();
    Banker_Text->text.clear();
    engine::Weak<TTessaro_Player> self(this);
    Self_Button->onClick.AddListener([self] {
        if (auto* view = self.get())
            view->OnClick_Self();
    });
}

void TTessaro_Player::Look_Up() {
    engine::GameObject* self = gameObject();
    // The component type is deduced from the member passed in, so changing a member's type in the
    // header also changes what is searched for here.
    auto child = [self]<class T>(const char* name, T*& out) {
        out = THelper::GetChild_Component<T>(self, name, true);
    };
    child(Names::Feeling_Image, Feeling_Image);
    child(Names::ProFile_Image, ProFile_Image);
    child(Names::NickName_Text, NickName_Text);
    child(Names::Chip_Text, Chip_Text);
    child(Names::Banker_Image, Banker_Image);
    child(Names::Banker_Text, Banker_Text);
    child(Names::TenPa_Image, TenPa_Image);
    child(Names::Selected_Image, Selected_Image);
    child(Names::Add_Score_Text, Add_Score_Text);
    child(Names::Speaker_Image, Speaker_Image);
    child(Names::Chat_Group, Chat_Group);
    child(Names::Chat_Text, Chat_Text);
    Self_Button = GetComponent<engine::Button>();
    Self_Image = GetComponent<engine::Image>();
}

// The old UId and Computer are saved before the fill overwrites them, since their change is what
// shows that someone else sits here. A null user means a computer player. The same person keeps
// the queued lines through repeated calls.
void TTessaro_Player::Update(const TUser* user, const TCmd_Player& player, bool banker, int banker_cc, bool) {
    gameObject()->SetActive(true);
    const int before = UId;
    const bool was_computer = Computer;
    if (user)
        Fill_From_User(*user);
    else
        Fill_Computer(player);
    if (UId != before || Computer != was_computer)
        Clear_Queues(); // a new person in the seat: the last one's lines are not theirs
    // These come after the fill because the table's chip count must win over the one
    // Fill_From_User took from the directory, and before Redraw because it prints Chip.
    Score = player.Score;
    Chip = player.Chip;
    Redraw(banker, banker_cc, player.TenPa);
    Update_Voice_Flag();
}

void TTessaro_Player::Fill_From_User(const TUser& user) {
    UId = user.Id;
    Computer = false;
    Sex = user.Sex;
    Image_No = user.Image_No;
    Image_Url = user.Image_Url.value_or("");
    NickName = user.Shown_Name();
    Chip = user.Chip;
}

void TTessaro_Player::Fill_Computer(const TCmd_Player& player) {
    UId = player.Id;
    Computer = true;
    const Computer_Look look = Computer_Avatar(player.AvatarNo);
    Sex = look.Sex;
    Image_No = look.Image_No;
    Image_Url.clear();
    NickName = kComputer_Name;
}

// Banker_Text shows only for a banker with a run other than 0: a run of 2 reads "+2", while a
// banker at 0 has the mark alone.
void TTessaro_Player::Redraw(bool banker, int banker_cc, bool tenpa) {
    Banker_Image->gameObject()->SetActive(banker);
    Banker_Text->text = "+" + std::to_string(banker_cc);
    Banker_Text->gameObject()->SetActive(banker && banker_cc != 0);
    TenPa_Image->gameObject()->SetActive(tenpa);
    Self_Image->color = TProFile_Image::Frame_Color(Sex);
    ProFile_Image->Show(Sex, Image_No, Image_Url);
    TFit_Text::Set(*NickName_Text, NickName, kName_Font);
    Chip_Text->text = THelper::Print_KM_Number(Chip);
}

void TTessaro_Player::Clear_Queues() {
    FChat_Text_Queue.clear();
    FChat_Feeling_Queue.clear();
    FVoice_Url_Queue.clear();
}

bool TTessaro_Player::Voice_Disabled() const {
    return TClient::Instance().Get_User_Voice_Disabled_Flag(UId);
}

// A muted user's seat shows the muted sprite all the time. Otherwise the icon is hidden only when
// no playback time is left, so a call in the middle of a message does not cut its animation. The
// index of -1 matches no frame, which makes Step_Speaker set its sprite anew next time.
void TTessaro_Player::Update_Voice_Flag() {
    if (Voice_Disabled()) {
        Speaker_Image->sprite = Sperker_Diabled_Sprite;
        FSpeaker_Index = -1;
        Speaker_Image->gameObject()->SetActive(true);
    } else if (FPlay_Voice_Time <= 0) {
        Speaker_Image->gameObject()->SetActive(false);
    }
}

// The selection has no field of its own: whether the frame's object is active is the state, and
// Step_Selected reads it here too.
bool TTessaro_Player::Selected() const {
    return Selected_Image->gameObject()->activeSelf();
}

void TTessaro_Player::Selected(bool selected) {
    Selected_Image->gameObject()->SetActive(selected);
}

engine::Vec3 TTessaro_Player::ProFile_Position() const {
    return ProFile_Image->rectTransform()->position();
}

void TTessaro_Player::Hiden() {
    gameObject()->SetActive(false);
}

void TTessaro_Player::Display_Chat(std::string_view text) {
    Push_Bounded(FChat_Text_Queue, std::string(text), "Chat");
}

// The number is checked before it is queued, so Step_Feeling can pass on what it takes out without
// a second test.
void TTessaro_Player::Display_Feeling(int image_no) {
    if (image_no < 0 || image_no >= TFeeling_Image::kEmote_Count) {
        engine::Debug::Log("Feeling: no emote " + std::to_string(image_no));
        return;
    }
    Push_Bounded(FChat_Feeling_Queue, image_no, "Feeling");
}

// A muted user's message is dropped on arrival, before the address check, and does not wait for
// the mute to end.
void TTessaro_Player::Play_Voice(const std::string& url) {
    engine::Debug::Log(url);
    if (Voice_Disabled())
        return;
    if (!TUser_Chat_Voice_Panel::Is_Voice_Url(url)) {
        engine::Debug::Log("Voice: not an address: " + url);
        return;
    }
    Push_Bounded(FVoice_Url_Queue, url, "Voice");
}

// A change of 0 shows nothing. A gain needs its plus sign added, as in "+30" in yellow, while a
// loss such as "-30" brings its own sign and turns red.
void TTessaro_Player::Display_Add_Score(int score) {
    if (score == 0)
        return;
    Add_Score_Text->Show(score > 0 ? "+" + std::to_string(score) : std::to_string(score), kScore_Seconds,
                         false);
    Add_Score_Text->color(score > 0 ? Color::Yellow() : Color::Red());
}

// A UId below 0 means the panel was never filled. The Computer test keeps a computer seat from
// opening the owner's card even if the ids were equal.
void TTessaro_Player::OnClick_Self() {
    if (UId < 0)
        return;
    const TUser* owner = TUsers::Instance().Owner();
    if (owner && owner->Id == UId && !Computer) {
        if (auto* card = TPlayer_Owner_Window::Instance())
            card->Show();
    } else if (auto* card = TPlayer_Window::Instance()) {
        card->Show(UId);
    }
}

void TTessaro_Player::Update() {
    const float dt = engine::Time::deltaTime();
    Step_Feeling();
    Step_Chat(dt);
    Step_Voice();
    Step_Speaker(dt);
    Step_Selected();
}

// Without this reset a panel hidden during a message would keep the flag set, and Step_Voice would
// never start another one after it is shown again.
void TTessaro_Player::OnDisable() {
    // Sequences stop with the panel: the voice in progress ends with them.
    FPlay_Voice_Flag = false;
    FPlay_Voice_Time = 0;
}

// The emote's object being active is the busy sign; the next number stays queued until that object
// is inactive again.
void TTessaro_Player::Step_Feeling() {
    if (FChat_Feeling_Queue.empty() || Feeling_Image->gameObject()->activeSelf())
        return;
    const int image_no = FChat_Feeling_Queue.front();
    FChat_Feeling_Queue.pop_front();
    Feeling_Image->Show(image_no);
}

// Loads the next line with a full 10 seconds and restores the colours, or closes the bubble when
// none waits. The time is set to exactly 0 then, so it does not sink further below zero while the
// seat is quiet.
void TTessaro_Player::Next_Chat_Line() {
    if (FChat_Text_Queue.empty()) {
        FChat_Text_Time = 0;
        Chat_Group->gameObject()->SetActive(false);
        return;
    }
    TFit_Text::Set(*Chat_Text, FChat_Text_Queue.front(), kChat_Font, 2);
    FChat_Text_Queue.pop_front();
    Chat_Text->color = kChat_Ink;
    FChat_Text_Time = kChat_Seconds;
    Chat_Group->color = kChat_Back;
    Chat_Group->gameObject()->SetActive(true);
}

void TTessaro_Player::Step_Chat(float dt) {
    FChat_Text_Time -= dt;
    if (FChat_Text_Time <= 0)
        Next_Chat_Line();
    const float t = FChat_Text_Time;
    if (t <= 0)
        return;
    // In the last half second the remaining time serves as the alpha: at 0.2 seconds left both
    // text and bubble have alpha 0.2. The bubble's fade begins at its usual 0.5, so it does not
    // jump.
    if (t < 0.5f) {
        Chat_Text->color = {1, 1, 0, t};
        Chat_Group->color = {0, 0, 0, t};
        Chat_Text->SetEnabled(true);
    } else if (t >= 9) {
        // During the first second the text blinks in tenths, five to a cycle: at t = 9.75 the
        // tenth is 7 and the phase 2, so it shows; at t = 9.65 the phase is 1 and it is off. The
        // bubble itself stays.
        const int phase = static_cast<int>(std::floor((t - 9) * 10)) % 5;
        Chat_Text->SetEnabled(phase > 1);
    } else {
        Chat_Text->SetEnabled(true);
    }
}

// The flag is set before the sequence starts, so no later frame can start a second message beside
// it. It stays set through the fetch, the wait and the playback.
void TTessaro_Player::Step_Voice() {
    if (FPlay_Voice_Flag || FVoice_Url_Queue.empty())
        return;
    FPlay_Voice_Flag = true;
    std::string url = std::move(FVoice_Url_Queue.front());
    FVoice_Url_Queue.pop_front();
    StartCoroutine(Voice(std::move(url)));
}

void TTessaro_Player::Step_Speaker(float dt) {
    if (FPlay_Voice_Time <= 0)
        return;
    FPlay_Voice_Time -= dt;
    if (FPlay_Voice_Time <= 0) {
        FPlay_Voice_Time = 0;
        FSpeaker_Index = -1;
        Speaker_Image->gameObject()->SetActive(false);
        // With the time at 0 this call brings the icon back with the muted sprite if the user is
        // muted by now; otherwise it stays hidden.
        Update_Voice_Flag();
        return;
    }
    // Each frame lasts a third of a second and the order runs down with the time left: 0.9 seconds
    // gives 8 / 3 = 2, 0.5 gives 4 / 3 = 1 and 0.2 gives 0.
    const int frame = (static_cast<int>(FPlay_Voice_Time * 9) / 3) % 3;
    if (frame != FSpeaker_Index && frame < static_cast<int>(Speaker_List.size())) {
        FSpeaker_Index = frame;
        Speaker_Image->sprite = Speaker_List[static_cast<std::size_t>(frame)];
    }
    Speaker_Image->gameObject()->SetActive(true);
}

void TTessaro_Player::Step_Selected() {
    if (!Selected())
        return;
    // One blink takes 0.7 seconds. Up to step 40 the frame is opaque; step 41 drops it to 1 - 0.75
    // x 29 / 30 = 0.275, and it climbs back to 0.975 at step 69.
    const int a = static_cast<int>(engine::Time::time() * 100) % 70;
    const float alpha = a <= 40 ? 1.0f : 1.0f - 0.75f * static_cast<float>(70 - a) / 30.0f;
    Selected_Image->color = {1, 1, 1, alpha};
}

// Takes the address by value, because the sequence outlives the call that started it. If the fetch
// leaves no clip, the wait and the playback are skipped and the flag is released, so the next
// message gets its turn.
engine::Sequence TTessaro_Player::Voice(std::string url) {
    engine::AudioClipPtr clip;
    co_await TUser_Chat_Voice_Panel::Fetch_Voice(url, clip);
    // Playback holds back while the voice window is active, and starts anyway once the step limit
    // is reached.
    for (int step = 0; clip && step < kVoice_Window_Steps && TVoice_Window::Is_Active(); ++step)
        co_await engine::Wait(kVoice_Window_Step);
    if (clip) {
        FPlay_Voice_Time = clip->Length();
        FSpeaker_Index = -1;
        Step_Speaker(0); // the icon shows from the clip's first moment
        THelper::PlaySound(clip);
        // The flag must stay set for the clip's whole length, or the next message would sound over
        // this one.
        co_await engine::Wait(clip->Length());
    }
    FPlay_Voice_Flag = false;
}
