/*
 * Plays the game by itself, reading the screen and giving out one script command at a time. Next
 * serves a queue and, once it is empty, asks Dialogs, Title and Table in that order until one
 * finds something to do; these look up objects by name and queue taps and waits. Watch runs beside
 * them and counts finished rounds. When Done finds that count high enough, the same steps turn
 * towards leaving the table, reading the chips and quitting. Settled and Tap keep presses off
 * windows that are still moving in and buttons that are covered.
 */
#include "app/Autoplay.h"

#include "app/SceneDump.h"
#include "app/ScriptDriver.h"
#include "chips/TFreeChip_Window.h"
#include "engine/Debug.h"
#include "engine/Fault.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Selectable.h"
#include "lobby/TLeaderBoard_Window.h"
#include "lobby/TTitle_Window.h"
#include "shell/TBusy_Window.h"
#include "shell/TDiscount_Window.h"
#include "shell/TLogin_Window.h"
#include "shell/TMessage_Window.h"
#include "shell/TNoService_Window.h"
#include "shell/TOptions_Window.h"
#include "table/TFeeling_Window.h"
#include "table/THuTai_Window.h"
#include "table/TWait_Join_Window.h"

#include <array>
#include <functional>

namespace app {

namespace {

using engine::GameObject;

constexpr const char* kGuest_Button = "GuestPlay_Button";
constexpr const char* kRetry_Button = "Retry_Button";
constexpr const char* kOK_Button = "OK_Button";
constexpr const char* kCancel_Button = "Cancel_Button";
constexpr const char* kClose_Button = "Close_Button";
// The number in these two picture names tells the state of a seat, not which seat it is.
constexpr const char* kOccupied_Seat = "Lobby/RoomSeat2";
constexpr const char* kFree_Seat = "Lobby/RoomSeat1";
// Matched against texts on the screen: this name and the draw notice must be the whole text, while
// the two questions below may be just a part of a message.
constexpr const char* kComputer_Name = "電腦";
constexpr const char* kDraw_Notice = "海底流局";
constexpr const char* kFace_Down = "/00"; // the back of a piece: "Pieces/Seat1/00"
constexpr const char* kLeave_Table = "回到大廳?";
constexpr const char* kLeave_Game = "離開遊戲?";
constexpr int kRooms = 30;
constexpr int kSeats = 4;
constexpr int kEmotes = 20;
// The order is the order of preference. Menu tries the claims from the front and takes the first
// one whenever it can be pressed.
constexpr std::array<const char*, 6> kMenu_Claims{"Hu_Button",   "GMo_Button", "Gun_Button",
                                                  "AGun_Button", "Pon_Button", "Eat_Button"};
constexpr std::array<const char*, 5> kChat_Lines{"你好", "快一點", "好牌!", "再來一局", "謝謝"};

GameObject* Canvas() {
    return engine::SceneManager::Active().Canvas();
}

// The object of that name on the screen (active in the hierarchy) under
// `from`, the canvas when none.
GameObject* Shown(std::string_view name, GameObject* from = nullptr) {
    GameObject* root = from ? from : Canvas();
    return root ? root->Find(name) : nullptr;
}

// A window of the framework on the screen: one made from its template
// carries its class name, one built with the scene its lookup name.
template <class W> GameObject* Window() {
    GameObject* made = Shown(W::kClass_Name);
    return made ? made : Shown(W::kLookup_Name);
}

// A press at its centre would reach it.
bool Reachable(GameObject* object) {
    return object && ScriptDriver::Tap_Unreached(*object).empty();
}

// Null and an object without a Selectable both count as not usable, so a result of Shown can be
// passed unchecked. This asks whether the control takes input, not whether something lies over it;
// Tap checks that.
bool Usable(const GameObject* object) {
    const auto* control = object ? object->GetComponent<engine::Selectable>() : nullptr;
    return control && control->IsInteractable();
}

// The button of that name in a window on the screen; none without the window.
GameObject* Button_Of(GameObject* window, std::string_view name) {
    return window ? Shown(name, window) : nullptr;
}

// A missing object and one without a text both give an empty string, so callers cannot tell the
// two apart.
std::string Text_Of(const GameObject* object) {
    return object ? SceneDump::Text_Of(*object).value_or("") : "";
}

// A script word for any text: quoted, with its quotes and backslashes escaped.
std::string Word(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        // Without the backslash a quote in the text would end the word early: a"b has to become
        // "a\"b".
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The whole path, not the name, goes into a command: pieces in different hands share names such as
// "Pa (3)".
std::string Path_Word(const GameObject& object) {
    return Word(engine::Fault::PathOf(&object));
}

// to_string writes a plain decimal with six places, so 0.4 becomes 0.400000 and never takes an
// exponent.
std::string Seconds(double s) {
    return std::to_string(s);
}

// The room tile's seats: occupied and free ones, by their pictures.
std::pair<int, int> Seats_Of(GameObject& tile) {
    int occupied = 0, free = 0;
    for (int s = 0; s < kSeats; ++s) {
        const GameObject* seat = tile.FindChild("Guest_Image" + std::to_string(s));
        // A missing seat or another picture counts on neither side, so the two numbers can add up
        // to less than four: two occupied, one free and one missing give {2, 1}.
        const std::string sprite = seat ? SceneDump::Sprite_Of(*seat).value_or("") : "";
        occupied += sprite == kOccupied_Seat ? 1 : 0;
        free += sprite == kFree_Seat ? 1 : 0;
    }
    return {occupied, free};
}

// The other players' hands face up: the round is over (a win's scoring or
// a draw's notice follows).
bool Hands_Shown() {
    // Seat 0 is the own hand and is left out.
    for (int seat = 1; seat < kSeats; ++seat) {
        GameObject* hand = Shown("HandPa_Player" + std::to_string(seat));
        for (std::size_t i = 0; hand && i < hand->childCount(); ++i) {
            const GameObject* piece = hand->GetChild(i);
            if (!piece->activeInHierarchy() || !piece->name().starts_with("Pa (")) {
                continue; // a piece not shown: its picture is not read (this runs every frame)
            }
            const std::string sprite = SceneDump::Sprite_Of(*piece).value_or("");
            // "Pieces/Seat1/00" ends in "/00" and is face down; one piece with another picture is
            // enough to answer yes. A piece without a picture proves nothing and is passed over.
            if (!sprite.empty() && !sprite.ends_with(kFace_Down)) {
                return true;
            }
        }
    }
    return false;
}

// One piece on the screen is enough. Watch relies on this to know that a new round has begun
// before it counts another one as over.
bool Own_Hand_Dealt() {
    GameObject* hand = Shown("HandPa_Player0");
    for (std::size_t i = 0; hand && i < hand->childCount(); ++i) {
        const GameObject* piece = hand->GetChild(i);
        if (piece->activeInHierarchy() && piece->name().starts_with("Pa (")) {
            return true;
        }
    }
    return false;
}

} // namespace

// The seed is logged so that a run can be started again with the same random draws. What the draws
// lead to still depends on what the screen shows at the time.
Autoplay::Autoplay(Settings settings) : settings_(settings), random_(settings.seed) {
    engine::Debug::Log("Autoplay: seed " + std::to_string(settings_.seed) + ", " +
                       (settings_.games > 0 ? std::to_string(settings_.games) + " games" : "no end") +
                       (settings_.room > 0 ? ", room " + std::to_string(settings_.room) : ""));
}

std::optional<std::string> Autoplay::Next(int /*timeout_ms*/) {
    // A new decision waits until the earlier commands are all handed out, so it is made on a fresh
    // look at the screen and not in the middle of a tap and its wait.
    if (queued_.empty() && !ended_) {
        // The first step that returns true ends the search. Dialogs come first because they can
        // show up in any scene and must be answered before what lies behind them.
        Dialogs() || Title() || Table();
    }
    if (queued_.empty()) {
        // Nothing to do for now, or nothing more at all; ended() tells the two apart.
        return std::nullopt;
    }
    std::string command = std::move(queued_.front());
    queued_.pop_front();
    ++line_;
    return command;
}

void Autoplay::Watch() {
    GameObject* canvas = Canvas();
    if (!canvas) {
        return;
    }
    // Any one of the three signs will do, and the first that holds is named in the log.
    const char* seen = Hands_Shown()                                  ? "the hands are shown"
                       : Window<THuTai_Window>()                      ? "the scoring"
                       : Text_Of(Shown("Round_Text")) == kDraw_Notice ? "a drawn round"
                                                                      : nullptr;
    if (!seen) {
        // Dealt and in play: the next round over ends a game.
        in_round_ = in_round_ || Own_Hand_Dealt();
        return;
    }
    // A sign stays on the screen over many frames, but in_round_ lets just the first of them
    // count. It is set again once no sign shows and the own hand is dealt.
    if (in_round_) {
        in_round_ = false;
        ++games_played_;
        // The next game may have its chat, emote, voice message and look at the options again.
        chatted_ = emoted_ = talked_ = table_options_ = false;
        engine::Debug::Log("Autoplay: game " + std::to_string(games_played_) + " over (" + seen + ")");
    }
}

// Nothing here checks that a press would arrive; Tap does so before it calls this. An empty list
// of commands leaves just the log line.
void Autoplay::Do(const std::string& why, std::vector<std::string> commands) {
    engine::Debug::Log("Autoplay: " + why);
    for (auto& c : commands) {
        queued_.push_back(std::move(c));
    }
}

void Autoplay::Hold_Off(const std::string& why) {
    // A reason that lasts is logged once, though the wait is queued each time. Tap clears
    // held_off_, so the same reason is logged again after a tap in between.
    if (why != held_off_) {
        held_off_ = why;
        engine::Debug::Log("Autoplay: waiting: " + why);
    }
    queued_.push_back("wait 0.25");
}

void Autoplay::Tap(const std::string& why_tapped, GameObject& object, double settle) {
    if (const std::string why = ScriptDriver::Tap_Unreached(object); !why.empty()) {
        Hold_Off(why + " (to " + why_tapped + ")");
        return;
    }
    // After a tap the screen may change, so whatever comes next has to settle anew, even if it is
    // the same object.
    settling_ = nullptr;
    held_off_.clear();
    Do(why_tapped, {"tap " + Path_Word(object), "wait " + Seconds(settle)});
}

// Takes two decisions: the first remembers the object and queues a wait, the second finds it still
// remembered and returns true. Callers must return true on false, so that no later step asks about
// another object and starts the wait over.
bool Autoplay::Settled(const GameObject& object) {
    if (settling_ == &object) {
        return true;
    }
    settling_ = &object;
    queued_.push_back("wait 0.3");
    return false;
}

bool Autoplay::Answer(GameObject* window, GameObject* button, double settle,
                      const std::function<std::string()>& why) {
    if (!window || !button) {
        return false;
    }
    if (!Settled(*window)) {
        return true;
    }
    // Tap makes the same check, but why() would have run by then. It can count a retry or log the
    // chips, which must not happen for a tap that is held off.
    if (const std::string unreached = ScriptDriver::Tap_Unreached(*button); !unreached.empty()) {
        Hold_Off(unreached + " (to tap " + Path_Word(*button) + ")");
        return true;
    }
    Tap(why(), *button, settle);
    return true;
}

bool Autoplay::Chance(int percent) {
    // Draws one of 100 numbers, so 30 is true for 0 to 29; 0 is never true and 100 always is.
    return std::uniform_int_distribution<int>(0, 99)(random_) < percent;
}

// Gives 0 to count - 1. The count must be at least 1, since the range would otherwise end before
// it starts.
int Autoplay::Pick(int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(random_);
}

// ---- Dialogs of every scene -------------------------------------------------------------------------

bool Autoplay::Dialogs() {
    GameObject* lost = Window<TDiscount_Window>();
    // A server that is down answers at once: the taps are spaced out.
    if (Answer(lost, Button_Of(lost, kRetry_Button), std::min(1.0 + (retries_ + 1) * 0.5, 4.0), [&] {
            ++retries_;
            return "the connection is lost: " + Text_Of(Shown("Retry_Button_Text", lost)) + " (try " +
                   std::to_string(retries_) + ")";
        })) {
        return true;
    }
    GameObject* login = Window<TLogin_Window>();
    if (Answer(login, Button_Of(login, kGuest_Button), 1.0,
               [] { return std::string("the sign-in window: play as a guest"); })) {
        return true;
    }
    if (Message()) {
        return true;
    }
    // Too few chips for the area: a second button asks for free chips; a
    // notice with one button (sent away from the table) is only read.
    GameObject* notice = Window<TNoService_Window>();
    GameObject* free = Button_Of(notice, kCancel_Button);
    if (Answer(notice, free ? free : Button_Of(notice, kOK_Button), 1.0, [&] {
            return "the notice \"" + Text_Of(Shown("Message_Text", notice)) +
                   "\": " + (free ? "free chips" : "close");
        })) {
        return true;
    }
    GameObject* gift = Window<TFreeChip_Window>();
    if (Answer(gift, Button_Of(gift, kOK_Button), 1.0,
               [&] { return "free chips: " + Text_Of(Shown("Message_Text", gift)); })) {
        return true;
    }
    if (Window<TBusy_Window>()) {
        queued_.push_back("wait 0.25"); // the answer is on its way
        return true;
    }
    // Reached when no dialog here needs an answer. The busy window returns earlier, so the count
    // of tries lives on while a retry is under way.
    retries_ = 0;
    return false;
}

bool Autoplay::Message() {
    GameObject* window = Window<TMessage_Window>();
    if (!window) {
        return false;
    }
    const std::string text = Text_Of(Shown("Message_Text", window));
    GameObject* ok = Shown(kOK_Button, window);
    GameObject* cancel = Shown(kCancel_Button, window);
    // Leave the table only when the games are played, and the app never by a question.
    const bool yes = text.find(kLeave_Table) != std::string::npos  ? Done()
                     : text.find(kLeave_Game) != std::string::npos ? false
                                                                   : true;
    // A no falls back to OK when there is no cancel button, and a yes to cancel when there is no
    // OK. With neither, Answer gets null and returns false before the lambda uses the pointer.
    GameObject* answer = yes && ok ? ok : cancel ? cancel : ok;
    return Answer(window, answer, 1.0, [&] {
        return "the message \"" + text + "\": " + Text_Of(answer->FindChild(answer->name() + "_Text"));
    });
}

// ---- The title scene --------------------------------------------------------------------------------

bool Autoplay::Title() {
    if (engine::SceneManager::Active().name() != "Title") {
        return false;
    }
    GameObject* board = Window<TLeaderBoard_Window>();
    if (Answer(board, Button_Of(board, kClose_Button), 1.0,
               [] { return std::string("the leaderboard: close"); })) {
        return true;
    }
    GameObject* options = Window<TOptions_Window>();
    if (Answer(options, Button_Of(options, kOK_Button), 1.0, [&] {
            // Logs the chips without queuing a command. They must be read here, before the tap
            // that closes the window.
            Do("chips " + Text_Of(Shown("Chip_Text", options)) + " (the options window)", {});
            chips_read_ = true;
            return std::string("the options: close");
        })) {
        return true;
    }
    GameObject* title_window = Window<TTitle_Window>();
    if (!title_window) {
        return false;
    }
    // The room list lies inside the title window, so it has to be looked for before the lobby's
    // own buttons.
    if (GameObject* rooms = Shown("TRoom_Plane", title_window)) {
        return Rooms(*rooms);
    }
    return Lobby(*title_window);
}

bool Autoplay::Lobby(GameObject& title_window) {
    GameObject* area = Shown("NewPlayer_Button", &title_window);
    GameObject* board = Shown("LeaderBoard_Button", &title_window);
    GameObject* options = Shown("Option_Button", &title_window);
    if (!area || !board || !options) {
        return false; // the tiles are still coming in
    }
    if (!Settled(*area)) {
        return true;
    }
    // Leaving takes several passes: the leaderboard is opened, Title closes it, then the options
    // are opened, where Title reads the chips, and at last Finish quits.
    if (Done()) {
        if (!refreshed_) {
            // Back from the leaderboard the lobby asks for the title data: the chips are current.
            refreshed_ = true;
            Tap("the games are played: the leaderboard, so the lobby is refreshed", *board, 1.0);
        } else if (!chips_read_) {
            Tap("the options, for the chips", *options, 1.0);
        } else {
            return Finish();
        }
        return true;
    }
    // On a fresh visit the leaderboard comes up in 50 of 100 cases, the options in 15 (30% of the
    // other half), and the area is entered in the remaining 35.
    if (!lobby_leaderboard_ && Chance(50)) {
        lobby_leaderboard_ = true;
        Tap("the lobby: open the leaderboard", *board, 1.0);
    } else if (!lobby_options_ && Chance(30)) {
        lobby_options_ = true;
        Tap("the lobby: open the options", *options, 1.0);
    } else {
        // Once the area is chosen, a later pass must not roll for the extras again. Rooms clears
        // both flags when it picks a room, ready for the next visit.
        lobby_leaderboard_ = lobby_options_ = true;
        Tap("the lobby: the new players' area (" + Text_Of(Shown("Chip_Text", &title_window)) + " chips)",
            *area, 1.0);
    }
    return true;
}

bool Autoplay::Rooms(GameObject& room_plane) {
    if (Done()) {
        if (GameObject* back = Shown("Back_Button", &room_plane)) {
            Tap("the rooms: back, the games are played", *back, 1.0);
            return true;
        }
        return false;
    }
    if (!Settled(room_plane)) {
        return true;
    }
    GameObject* chosen = nullptr;
    std::string why;
    // Rooms are numbered from 1 in the settings and from 0 in the tile names: room 5 is
    // "Room_Button4". If that tile is not shown, the search below goes on as if no room were asked
    // for.
    if (settings_.room > 0) {
        chosen = Shown("Room_Button" + std::to_string(settings_.room - 1), &room_plane);
        why = "the room asked for";
    }
    for (int k = 0; !chosen && k < kRooms; ++k) {
        GameObject* tile = Shown("Room_Button" + std::to_string(k), &room_plane);
        // A tile that is not shown counts as having no seats, so it fails the test below.
        const auto [occupied, free] = tile ? Seats_Of(*tile) : std::pair{0, 0};
        if (occupied > 0 && free > 0) {
            chosen = tile;
            why = "a room with people and a free seat";
        }
    }
    for (int k = 0; !chosen && k < kRooms; ++k) {
        GameObject* tile = Shown("Room_Button" + std::to_string(k), &room_plane);
        // Free means that all four seats show the free picture; a tile with a missing seat does
        // not pass.
        if (tile && Seats_Of(*tile).second == kSeats) {
            chosen = tile;
            why = "the first free room";
        }
    }
    if (!chosen) {
        chosen = Shown("Join_Button", &room_plane);
        why = "no free room shown: quick join";
    }
    if (!chosen) {
        return false;
    }
    lobby_leaderboard_ = lobby_options_ = false;
    Tap("the rooms: " + why + " (" + chosen->name() + ")", *chosen, 1.5);
    return true;
}

bool Autoplay::Finish() {
    Do("played " + std::to_string(games_played_) + " games: quit", {"quit"});
    // Stops further decisions, but Next still hands out the "quit" that is already in the queue.
    ended_ = true;
    return true;
}

// ---- The table scene --------------------------------------------------------------------------------

bool Autoplay::Table() {
    if (engine::SceneManager::Active().name() != "Tessaro") {
        return false;
    }
    // Playing changes the chips, so a figure read in the lobby before this table no longer counts
    // and has to be read again after the last game.
    refreshed_ = chips_read_ = false;
    if (GameObject* wait = Window<TWait_Join_Window>()) {
        return Waiting_Room(*wait);
    }
    if (GameObject* picker = Window<TFeeling_Window>()) {
        if (!Settled(*picker)) {
            return true;
        }
        // The picker may not show the emote that was drawn; then it is closed. If even that button
        // is missing, the steps below get their turn.
        GameObject* emote = Shown("Feeling_" + std::to_string(Pick(kEmotes)) + "_Button", picker);
        if (GameObject* pressed = emote ? emote : Shown(kClose_Button, picker)) {
            Tap("the emotes: " + pressed->name(), *pressed, 0.8);
            return true;
        }
    }
    GameObject* options = Window<TOptions_Window>();
    if (Answer(options, Button_Of(options, kOK_Button), 0.8,
               [] { return std::string("the options at the table: close"); })) {
        return true;
    }
    // The order matters: a claim menu goes before a discard, and the extras are for when neither
    // has anything to do.
    return Menu() || Own_Turn() || Table_Extras();
}

bool Autoplay::Waiting_Room(GameObject& window) {
    if (Done()) {
        if (GameObject* exit = Shown("Exit_Button", &window)) {
            Tap("the waiting room: leave, the games are played", *exit, 1.5);
            return true;
        }
        return false;
    }
    int people = 0;
    for (int s = 0; s < kSeats; ++s) {
        // An empty seat and a computer player both count as nobody, so four means that each seat
        // has a person's name.
        const std::string name = Text_Of(Shown("NickName_Text" + std::to_string(s), &window));
        people += !name.empty() && name != kComputer_Name ? 1 : 0;
    }
    GameObject* start = Shown("Start_Button", &window);
    if (people < kSeats || !Usable(start)) {
        return false; // the others are coming, or the wait runs out and computer players sit down
    }
    if (!Settled(window)) {
        return true;
    }
    Tap("the waiting room: four people, start", *start, 1.5);
    return true;
}

bool Autoplay::Menu() {
    GameObject* menu = Shown("Pa_Menu");
    if (!menu) {
        return false;
    }
    if (!Settled(*menu)) {
        return true;
    }
    GameObject* cancel = Shown(kCancel_Button, menu);
    for (const char* name : kMenu_Claims) {
        GameObject* button = Shown(name, menu);
        // A win always; the other claims more often than not.
        if (Usable(button) && (name == kMenu_Claims[0] || Chance(70))) {
            Tap("the menu: " + std::string(name), *button, 0.4);
            return true;
        }
    }
    GameObject* ready = Shown("TenPa_Button", menu);
    if (Usable(ready) && Chance(50)) {
        Tap("the menu: declare ready", *ready, 0.4);
        return true;
    }
    // Nothing in the menu can be pressed, so Own_Turn is asked next.
    if (!Usable(cancel)) {
        return false;
    }
    Tap("the menu: pass", *cancel, 0.4);
    return true;
}

bool Autoplay::Own_Turn() {
    GameObject* hand = Shown("HandPa_Player0");
    // This hint on the screen is what tells that it is the player's own turn.
    GameObject* hint = Shown("SelectPa_Info_Image");
    if (!hand || !hint) {
        return false;
    }
    std::vector<GameObject*> pieces;
    for (int slot = 0; slot < 16; ++slot) {
        GameObject* piece = Shown("Pa (" + std::to_string(slot) + ")", hand);
        // Pieces that are hidden or cannot be pressed are left out, so the draw below is among
        // discards that the game accepts input for.
        if (Usable(piece)) {
            pieces.push_back(piece);
        }
    }
    if (pieces.empty()) {
        Hold_Off("my turn, and no piece of the hand can be tapped");
        return true;
    }
    if (!Settled(*hint)) {
        return true;
    }
    GameObject* piece = pieces[static_cast<std::size_t>(Pick(static_cast<int>(pieces.size())))];
    Tap("my turn: discard " + piece->name() + " (" + SceneDump::Sprite_Of(*piece).value_or("?") + ")", *piece,
        0.3);
    // What the other hands show after the turn: none is face up before its round over.
    for (int seat = 1; seat < kSeats; ++seat) {
        // Queued behind the discard and its wait, so the dumps show the hands as they are after
        // the turn. The canvas needs no check, as the hand and the hint were found on it.
        if (GameObject* other = Canvas()->Find("HandPa_Player" + std::to_string(seat))) {
            queued_.push_back("dump " + Path_Word(*other));
        }
    }
    return true;
}

bool Autoplay::Table_Extras() {
    // Now and then, while the others play: one of these a game, at most.
    if (!Shown("Timer_Bar") && !Shown("SelectPa_Info_Image")) {
        // The roll is made on each pass, so 2% spreads the chat over a game: about 50 passes go by
        // on average. The flag is set before the buttons are looked at, so the game's one try is
        // spent either way.
        if (!chatted_ && Chance(2)) {
            chatted_ = true;
            GameObject* field = Shown("Chat_Text_InputField");
            GameObject* send = Shown("Send_Chat_Button");
            // These commands go to Do directly, without the check in Tap, so both objects are
            // tested here.
            if (Reachable(field) && Reachable(send)) {
                Do("chat", {"type " + Path_Word(*field) + " " + Word(kChat_Lines[Pick(kChat_Lines.size())]),
                            "tap " + Path_Word(*send), "wait 0.5"});
                return true;
            }
        }
        if (!emoted_ && Chance(2)) {
            emoted_ = true;
            if (GameObject* button = Shown("Feeling_Button")) {
                Tap("an emote: open the picker", *button, 1.2);
                return true;
            }
        }
        if (!talked_ && Chance(1)) {
            talked_ = true;
            GameObject* talk = Shown("TVoice_Button");
            // A second roll, so at most about 40 of 100 games get a voice message.
            if (Reachable(talk) && Chance(40)) {
                Do("a voice message", {"hold " + Path_Word(*talk) + " 1.5", "wait 0.5"});
                return true;
            }
        }
        if (!table_options_ && Chance(1)) {
            table_options_ = true;
            if (GameObject* button = Shown("Option_Button")) {
                Tap("the options at the table", *button, 1.2);
                return true;
            }
        }
    }
    return false;
}

} // namespace app
