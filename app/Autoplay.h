#pragma once

#include "app/ScriptSource.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace app {

// A player of the app's own (--autoplay): it looks at the scene whenever the
// script driver is free and answers with the driver's commands, so that every
// tap goes through the engine's hit test as a person's would. It signs in as
// a guest, walks to a room, starts when four people sit at the table (else
// the table's wait starts the game with computer players), discards by
// tapping a hand piece, answers claim menus, now and then chats, sends an
// emote and a voice message, opens and closes the leaderboard and the
// options, taps retry after a lost connection, and once it has played the
// given number of games leaves at the end of the table's game (from the
// waiting room, so that no seat of its plays on without it), reads its chips
// from the options window and quits. It decides only from what the scene shows: named objects, whether
// they are on the screen, their texts and sprites. Every decision is a log
// line "Autoplay: ...", and after each own turn it dumps the other hands
// (for a check that none was shown face up before its round over).
class Autoplay : public ScriptSource {
public:
    struct Settings {
        std::uint64_t seed = 1;
        int games = 0; // 0: no end
        int room = 0;  // 1..30: this room's tile; 0: a room with people and a free seat, else the first free
    };

    explicit Autoplay(Settings settings);

    // The next command line; none while nothing on the screen asks for one.
    std::optional<std::string> Next(int timeout_ms) override;
    bool ended() const override { return ended_; }
    const std::string& error() const override { return error_; }
    int line() const override { return line_; }

    // Looks at the scene after every frame: counts each round over it sees
    // (the other hands face up, the scoring or the draw notice) after a deal
    // of the own hand.
    void Watch();
    int games_played() const { return games_played_; }

private:
    using Object = engine::GameObject;

    // Each step queues what the screen asks for and says why; false when it
    // has nothing to do.
    bool Dialogs();
    bool Message();
    bool Title();
    bool Lobby(Object& title_window);
    bool Rooms(Object& room_plane);
    bool Table();
    bool Waiting_Room(Object& window);
    bool Menu();
    bool Own_Turn();
    bool Table_Extras();
    bool Finish();

    // Queues the commands, logged as one decision.
    void Do(const std::string& why, std::vector<std::string> commands);
    // Waits a moment, and says why when the reason is new.
    void Hold_Off(const std::string& why);
    // Taps the object when a press would reach it, else holds off.
    void Tap(const std::string& why, Object& object, double settle = 0.4);
    // True once the object (a window, the hint of a turn) has been on the
    // screen for a moment since the last tap; until then queues that moment,
    // so that nothing is tapped while it is still moving in.
    bool Settled(const Object& object);
    // How every dialog is answered: a window on the screen that shows the
    // button is left to settle, then the button is tapped, with what `why`
    // says then (asked for only when the tap is due and the button is not
    // covered). False when the window or the button is not shown.
    bool Answer(Object* window, Object* button, double settle, const std::function<std::string()>& why);
    bool Chance(int percent);
    int Pick(int count);
    bool Done() const { return settings_.games > 0 && games_played_ >= settings_.games; }

    Settings settings_;
    std::mt19937_64 random_;
    std::deque<std::string> queued_;
    bool ended_ = false;
    std::string error_;
    int line_ = 0;

    const Object* settling_ = nullptr;
    std::string held_off_;
    int games_played_ = 0;
    bool in_round_ = false; // the own hand was dealt since the last round over
    // What this game (round) has had already, so each happens now and then.
    bool chatted_ = false;
    bool emoted_ = false;
    bool talked_ = false;
    bool table_options_ = false;
    // Per visit of the lobby.
    bool lobby_leaderboard_ = false;
    bool lobby_options_ = false;
    bool chips_read_ = false;
    bool refreshed_ = false;
    int retries_ = 0;
};

} // namespace app
