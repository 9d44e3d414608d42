#pragma once

#include "net/TEventArgs.h"
#include "table/TTessaro_Cmds.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class TTessaro_Client;

namespace server::test {

// The real client core at a table: the session client and the table client
// of the game on loopback to the server under test, pumped frame by frame as
// the table scene pumps them. At every event of the bus it checks the table
// that the client keeps against what every table message must hold, and it
// answers its turns and claim offers the simple way (take a win, otherwise
// discard the drawn piece and let claims go) through the client's requests.
// The table messages reach the client one per frame (MessageGate), so every
// message is checked, not only the last of those that arrive together.
//
// Both clients are process-wide; one ClientAtTable lives at a time.
class ClientAtTable {
public:
    using IDs = TEventArgs::IDs;

    // Points the session client at the port, with its own data folder whose
    // config names the device it signs in as.
    ClientAtTable(int port, const std::string& device, const std::filesystem::path& data_dir);
    ~ClientAtTable();
    ClientAtTable(const ClientAtTable&) = delete;
    ClientAtTable& operator=(const ClientAtTable&) = delete;

    // Connects and signs in; false when either does not happen in time.
    bool SignIn();
    // Closes the connection at once, as a lost network would.
    void Drop();
    // One frame: the transport's queues, then the event bus.
    void Frame();
    // Runs frames until an event with the id arrives after the events seen
    // so far; false when the time runs out.
    bool Until(IDs id, std::chrono::milliseconds timeout = std::chrono::seconds(20));

    static TTessaro_Client& Table();
    int Uid() const;
    // The own player number in the client's seats, or -1.
    int Seat() const;

    std::vector<IDs> events;         // every event of the bus, in order
    std::vector<std::string> faults; // every broken rule, with the event it was seen at
    bool answer = true;
    int rounds_over = 0;
    // The seats as the last round over showed them.
    std::vector<TCmd_Player> last_round;
    // Told every event after it was checked (and answered).
    std::function<void(IDs)> on_event;

private:
    void OnEvent(const TEventArgs& e);
    void Check(IDs id);
    void CheckSeats(IDs id, bool shown);
    void CheckRoundOver();
    void Answer(IDs id);
    void Fault(IDs id, const std::string& what);

    engine::Subscription FSubscription;
    int FFrame_Messages = 0;          // table messages handled in the frame under way
    long FTable_Chips = -1;           // the chips at the table when the game started
    std::vector<int> FChips_At_Start; // each seat's chips when the round began
};

} // namespace server::test
