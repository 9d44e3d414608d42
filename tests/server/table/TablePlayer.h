#pragma once

#include "TestClient.h"
#include "table/TTessaro_Cmds.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server::test {

// A player at the table over the bare protocol: it decodes the table
// messages, checks every one against what any table message must hold, and
// can answer its turns and claims the simple way (take a win, otherwise
// discard the drawn piece and let claims go).
class TablePlayer {
public:
    TablePlayer(int port, int uid) : client(port), uid(uid) {}

    struct Message {
        std::string job;
        std::string body;
        std::shared_ptr<TBase_Cmd> record;
    };

    void Send(const TBase_Cmd& cmd) { client.Send(cmd); }
    void Enter(int area, int room);
    // The next table message; every one is checked and remembered.
    std::optional<Message> Next(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Skips to the next message named job (answering nothing on the way).
    template <class R>
    std::shared_ptr<R> Wait(const std::string& job,
                            std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            auto m = Next(std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()));
            if (!m)
                return nullptr;
            if (m->job == job)
                return std::dynamic_pointer_cast<R>(m->record);
        }
        return nullptr;
    }
    // Answers a turn or a claim offer the simple way; false for other messages.
    bool Answer(const Message& m);
    // Plays (answering as above) until a message named job arrives.
    std::optional<Message> PlayUntil(const std::string& job,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20));

    // The own player number in the last seat list, or -1.
    int Seat() const;
    const std::vector<TCmd_Player>& Players() const { return players; }

    TestClient client;
    int uid;
    std::vector<std::string> log;    // "job body" of every table message, in order
    std::vector<std::string> faults; // every broken rule of a table message
    bool answer = true;
    int rounds_over = 0;
    // The seats as the last round over showed them.
    std::vector<TCmd_Player> last_round;

private:
    void Check(const Message& m);
    void CheckTable(const TTable_Event_Cmd& t, bool over);
    void Fault(const std::string& job, const std::string& what);

    std::vector<TCmd_Player> players;
    std::vector<int> chips_at_start; // each seat's chips when the round began
};

// Plays several players at once, each answering the simple way, until
// `target` receives a message named job (none when the time runs out). A
// person who is not played stalls the table for its whole time limit.
std::optional<TablePlayer::Message>
PlayTogether(const std::vector<TablePlayer*>& players, TablePlayer& target, const std::string& job,
             std::chrono::milliseconds timeout = std::chrono::seconds(20));

} // namespace server::test
