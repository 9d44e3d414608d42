// The game client played through a script against the real development
// server, as a player would: a guest walks to a table, starts with computer
// players, discards by tapping the own hand on every turn, answers the claim
// menus and plays the round out; its connection is then cut mid-round, the
// player taps "重試" and the desk is checked against the server's own view of
// the table. A second walk shares the table with tessaro-cli and checks the
// scoring window and the chips afterwards against what the cli was told.

#include "support/Child_Process.h"
#include "support/Loopback_Proxy.h"
#include "table/THuTai_Window.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using test_support::Child_Process;
using Clock = std::chrono::steady_clock;

constexpr const char* kWalk_To_Table = R"(wait-scene Title 15
wait-active Canvas/TLogin_Window/*/GuestPlay_Button 15
wait 0.5
tap Canvas/TLogin_Window/*/GuestPlay_Button
wait-log "Next:Ret_Login" 15
wait-active Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button 15
wait 1.2
tap Canvas/TTitle_Window/TLobby_Plane/NewPlayer_Button
wait-active Canvas/TTitle_Window/TRoom_Plane/Room_Group/Room_Button0 15
tap Canvas/TTitle_Window/TRoom_Plane/Join_Button
wait-scene Tessaro 15
wait-active Canvas/TWait_Join_Window/*/*/Start_Button 15
)";

constexpr const char* kStart = "wait 0.6\ntap Canvas/TWait_Join_Window/*/*/Start_Button\n";

// What the desk shows of the table, read from a scene dump, in the server's
// terms: player numbers, piece codes, wall places.
struct Desk {
    std::vector<int> own_hand;      // the local hand's codes, slot order
    std::map<int, int> hand_counts; // screen seat -> pieces shown
    std::vector<int> sea;           // the sea's codes in order
    std::vector<int> wall;          // the wall places shown
};

// The code of a piece sprite such as "Pieces/Hand/07".
int Code_Of(std::string_view sprite) {
    const auto slash = sprite.rfind('/');
    return slash == std::string_view::npos ? -99 : std::atoi(std::string(sprite.substr(slash + 1)).c_str());
}

// "Pa (7)" -> 7 for the prefix "Pa"; none for other names.
std::optional<int> Number_Of(std::string_view name, std::string_view prefix) {
    const std::string head = std::string(prefix) + " (";
    if (name.rfind(head, 0) != 0 || name.back() != ')')
        return std::nullopt;
    return std::atoi(std::string(name.substr(head.size())).c_str());
}

// The object of the dump at that path, if it is on the screen.
std::optional<simdjson::dom::element> Find_Path(simdjson::dom::element object, std::string_view path) {
    std::string_view here;
    if (object["path"].get(here) == simdjson::SUCCESS && here == path)
        return object;
    simdjson::dom::array children;
    if (object["children"].get(children) != simdjson::SUCCESS)
        return std::nullopt;
    for (simdjson::dom::element child : children) {
        std::string_view child_path;
        if (child["path"].get(child_path) != simdjson::SUCCESS)
            continue;
        if (path.rfind(child_path, 0) == 0)
            if (auto found = Find_Path(child, path))
                return found;
    }
    return std::nullopt;
}

// The numbered pieces under an object: number -> sprite code.
std::map<int, int> Pieces(const std::optional<simdjson::dom::element>& object, std::string_view prefix) {
    std::map<int, int> pieces;
    if (!object)
        return pieces;
    for (simdjson::dom::element child : (*object)["children"].get_array()) {
        const std::string_view name = child["name"].get_string().value();
        std::string_view sprite;
        if (auto n = Number_Of(name, prefix); n && child["sprite"].get(sprite) == simdjson::SUCCESS)
            pieces[*n] = Code_Of(sprite);
    }
    return pieces;
}

Desk Desk_Of(simdjson::dom::element canvas) {
    Desk desk;
    for (auto [slot, code] : Pieces(Find_Path(canvas, "Canvas/HandPa_Player0"), "Pa"))
        desk.own_hand.push_back(code);
    const auto plane = Find_Path(canvas, "Canvas/TDesk_Plane");
    for (int s = 1; s < 4; ++s)
        desk.hand_counts[s] = static_cast<int>(
            Pieces(Find_Path(canvas, "Canvas/TDesk_Plane/HandPa_Player" + std::to_string(s)), "Pa").size());
    for (auto [i, code] : Pieces(plane, "SeaPa"))
        desk.sea.push_back(code);
    for (auto [i, code] : Pieces(plane, "BankPa"))
        desk.wall.push_back(i);
    return desk;
}

// The server's view of the table as one seat sees it, from its log line
// "server: room A-R: seat N is asked for its turn, seeing {record}".
struct Server_View {
    int seat = -1;
    std::vector<std::vector<int>> hands;
    std::vector<int> sea;
    int wall_from = 0, wall_end = 0;
};

std::optional<Server_View> Parse_View(simdjson::dom::parser& parser, const std::string& line) {
    const auto seat_at = line.find(": seat ");
    const auto json_at = line.find(", seeing {");
    if (seat_at == std::string::npos || json_at == std::string::npos)
        return std::nullopt;
    Server_View view;
    view.seat = std::atoi(line.c_str() + seat_at + 7);
    simdjson::dom::element record;
    if (parser.parse(line.substr(json_at + 9)).get(record) != simdjson::SUCCESS)
        return std::nullopt;
    for (simdjson::dom::element player : record["Player_ary"].get_array()) {
        std::vector<int> hand;
        for (simdjson::dom::element code : player["HandPa_ary"].get_array())
            hand.push_back(static_cast<int>(code.get_int64().value()));
        view.hands.push_back(hand);
    }
    for (simdjson::dom::element code : record["SeaPa_ary"].get_array())
        view.sea.push_back(static_cast<int>(code.get_int64().value()));
    view.wall_from = static_cast<int>(record["Chess_Idx"].get_int64().value());
    view.wall_end = static_cast<int>(record["Chess_End"].get_int64().value());
    return view;
}

// The desk as the player of `view` should see it.
Desk Expected_Desk(const Server_View& view) {
    Desk desk;
    desk.own_hand = view.hands[static_cast<std::size_t>(view.seat)];
    for (int s = 1; s < 4; ++s)
        desk.hand_counts[s] =
            static_cast<int>(view.hands[static_cast<std::size_t>((view.seat + s) % 4)].size());
    desk.sea.assign(view.sea.begin(), view.sea.begin() + std::min<std::ptrdiff_t>(28, std::ssize(view.sea)));
    for (int i = view.wall_from; i < view.wall_end; ++i)
        desk.wall.push_back(i);
    return desk;
}

std::string Text_Of(const Desk& d) {
    auto list = [](const std::vector<int>& v) {
        std::string s;
        for (int x : v)
            s += (s.empty() ? "" : ",") + std::to_string(x);
        return "[" + s + "]";
    };
    std::string counts;
    for (auto [seat, n] : d.hand_counts)
        counts += " " + std::to_string(seat) + ":" + std::to_string(n);
    return "hand " + list(d.own_hand) + " others" + counts + " sea " + list(d.sea) + " wall " +
           std::to_string(d.wall.size()) + " from " + (d.wall.empty() ? "-" : std::to_string(d.wall.front()));
}

class TableEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        folder =
            fs::temp_directory_path() / ("tessaro-table-e2e-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        app.reset();
        cli.reset();
        proxy.reset();
        if (server)
            server->Stop(SIGTERM);
        server.reset();
        fs::remove_all(folder);
    }

    // A seeded server whose turn time shortens its pauses, logging the table
    // views; the client goes through the relay.
    void Start(const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {TESSARO_SERVER,
                                         "--data-dir",
                                         (folder / "server").string(),
                                         "--port",
                                         "0",
                                         "--upload-port",
                                         "0",
                                         "--seed",
                                         "8",
                                         "--turn-time-ms",
                                         "4000",
                                         "--claim-time-ms",
                                         "3000",
                                         "--join-wait-time-ms",
                                         "60000",
                                         "--log-table-views",
                                         "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        server = std::make_unique<Child_Process>(args);
        std::optional<std::string> line;
        for (std::size_t at = 0; (line = server->Next_Line(at, 15));)
            if (line->find("(game)") != std::string::npos)
                break;
        ASSERT_TRUE(line) << server->Output();
        const auto port_at = line->find("127.0.0.1:");
        const auto upload_at = line->find("127.0.0.1:", port_at + 1);
        ASSERT_NE(upload_at, std::string::npos) << *line;
        server_port = std::atoi(line->c_str() + port_at + 10);
        upload_port = std::atoi(line->c_str() + upload_at + 10);
        proxy = std::make_unique<test_support::Loopback_Proxy>(server_port);
        ASSERT_GT(proxy->Port(), 0);
        app = std::make_unique<Child_Process>(
            std::vector<std::string>{
                TESSARO_APP, "--headless", "--data-dir", (folder / "app").string(), "--script", "-", "--host",
                "127.0.0.1", "--port", std::to_string(proxy->Port()), "--upload-port",
                std::to_string(upload_port), "--ca-file", (folder / "server" / "tls" / "ca.pem").string()},
            Child_Process::Options{false, {"SDL_AUDIODRIVER=dummy"}});
        ASSERT_TRUE(app->started());
    }

    // The cli at the same table, on automatic play once the game is on.
    void Start_Cli(const std::string& device) {
        fs::create_directories(folder / "cli");
        std::ofstream(folder / "cli" / "tessaro.conf") << "device_id = " << device << "\n";
        cli = std::make_unique<Child_Process>(std::vector<std::string>{
            TESSARO_CLI, "--port", std::to_string(server_port), "--data-dir", (folder / "cli").string()});
        cli->Send("connect\nwait-event Ret_Connected 10\nlogin\nwait-event Ret_Login 10\npick 1 0\n"
                  "req Req_Enter_Room\nwait-event Ret_Enter_Room 10\n");
    }

    // The next line of the app, taken from what an earlier wait put aside first.
    std::optional<std::string> Next(double seconds) {
        if (!aside.empty()) {
            std::string line = aside.front();
            aside.pop_front();
            return line;
        }
        auto line = app->Next_Line(app_at, seconds);
        if (line && line->rfind("script: ", 0) == 0)
            ADD_FAILURE() << *line;
        return line;
    }

    // Sends a dump and returns its JSON; the lines before it are kept for Next.
    std::string Dump(const std::string& path) {
        app->Send("dump " + path + "\n");
        for (std::optional<std::string> line; (line = app->Next_Line(app_at, 10));) {
            if (line->rfind("dump: ", 0) == 0)
                return line->substr(6);
            aside.push_back(*line);
        }
        ADD_FAILURE() << "no dump of " << path;
        return "{}";
    }

    // The server's lines that say this.
    std::size_t Count_Lines(const char* text) const {
        const auto lines = server->Lines();
        return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        }));
    }

    // The newest view line of the server at that moment.
    std::optional<Server_View> Latest_View(const char* moment) {
        std::optional<Server_View> latest;
        for (const std::string& line : server->Lines())
            if (line.find(moment) != std::string::npos && line.find(", seeing {") != std::string::npos)
                latest = Parse_View(view_parser, line);
        return latest;
    }

    // The own turn: the desk must be the server's view (the latest for this
    // turn; its log line may come a moment after the client's event), then
    // the drawn piece, else the last of the hand, is tapped.
    void Play_Own_Turn() {
        std::string dump = Dump("Canvas");
        simdjson::dom::element canvas = dump_parser.parse(dump).value();
        if (Find_Path(canvas, "Canvas/Pa_Menu")) {
            // A choice on the own turn (a self-drawn win, a four, ready): not taken.
            app->Send("tap Canvas/Pa_Menu/Cancel_Button\n");
            dump = Dump("Canvas");
            canvas = dump_parser.parse(dump).value();
        }
        const Desk shown = Desk_Of(canvas);
        std::optional<Server_View> view;
        for (int tries = 0; tries < 50; ++tries) {
            view = Latest_View("is asked for its turn");
            if (view && Text_Of(Expected_Desk(*view)) == Text_Of(shown))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(view) << server->Output();
        EXPECT_EQ(Text_Of(shown), Text_Of(Expected_Desk(*view))) << "turn " << own_turns;
        last_desk = Text_Of(shown);
        ++own_turns;
        ++turns_since_mark;
        wall_left = static_cast<int>(shown.wall.size());
        if (shown.own_hand.empty())
            return;
        const int slot =
            static_cast<int>(Pieces(Find_Path(canvas, "Canvas/HandPa_Player0"), "Pa").rbegin()->first);
        app->Send("tap \"Canvas/HandPa_Player0/Pa (" + std::to_string(slot) + ")\"\n");
        ++taps;
    }

    // A claim menu: a win, a triple, a four or a run is taken, in that order.
    void Answer_Menu() {
        const std::string dump = Dump("Canvas");
        simdjson::dom::element canvas;
        if (dump_parser.parse(dump).get(canvas) != simdjson::SUCCESS)
            return;
        for (const char* button : {"Hu_Button", "Pon_Button", "Gun_Button", "Eat_Button", "Cancel_Button"}) {
            if (Find_Path(canvas, std::string("Canvas/Pa_Menu/") + button)) {
                app->Send(std::string("tap Canvas/Pa_Menu/") + button + "\n");
                ++menus_answered;
                return;
            }
        }
    }

    // Plays by taps until `done` says so after a line, or the time is up.
    template <class Done> bool Play_Until(Done done, double seconds) {
        const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        while (Clock::now() < deadline) {
            const auto line = Next(std::chrono::duration<double>(deadline - Clock::now()).count());
            if (!line)
                return false;
            if (*line == "log: Next:Event_Want_PutPa")
                Play_Own_Turn();
            else if (*line == "log: Next:Event_Menu")
                Answer_Menu();
            else if (line->find("Rcv:TTessaro_Service  TEvent_RoundOver") != std::string::npos)
                ++rounds_over;
            if (done(*line))
                return true;
            if (HasFatalFailure())
                return false;
        }
        return false;
    }

    fs::path folder;
    std::unique_ptr<Child_Process> server, app, cli;
    std::unique_ptr<test_support::Loopback_Proxy> proxy;
    int server_port = 0, upload_port = 0;
    std::size_t app_at = 0;
    std::deque<std::string> aside;
    simdjson::dom::parser dump_parser, view_parser;
    std::string last_desk; // the last desk compared, for the run's summary line
    int own_turns = 0, taps = 0, menus_answered = 0, rounds_over = 0, turns_since_mark = 0, wall_left = 0;
};

TEST_F(TableEndToEndTest, AGuestPlaysARoundByTapsAndAfterALostConnectionSeesTheServersDesk) {
    Start();
    ASSERT_FALSE(HasFatalFailure());
    app->Send(std::string(kWalk_To_Table) + kStart);
    ASSERT_TRUE(Play_Until([&](const std::string&) { return rounds_over > 0; }, 90)) << app->Output();
    EXPECT_GT(taps, 0);
    EXPECT_GT(menus_answered, 0) << "no claim menu was offered in the first round";

    // Early in a later round, with most of the wall still to play, the connection goes, as on a train.
    // When the round happens to end while the player is away there is no round to come back to: the
    // next round is tried.
    bool back_mid_round = false;
    for (int attempt = 1; attempt <= 3 && !back_mid_round; ++attempt) {
        SCOPED_TRACE("cut " + std::to_string(attempt));
        turns_since_mark = 0;
        // (Once the own discard is back from the server: a cut before it leaves the turn to automatic play.)
        ASSERT_TRUE(Play_Until(
            [&](const std::string& line) {
                return turns_since_mark > 0 && wall_left >= 20 && line == "log: Next:Event_PutPa";
            },
            90));
        const std::size_t views_before = Count_Lines("is back");
        proxy->Cut();
        ASSERT_TRUE(
            Play_Until([&](const std::string& line) { return line == "log: Next:Ret_Discounted"; }, 10));
        app->Send("wait-text Canvas/TDiscount_Window/*/*/Retry_Button/Retry_Button_Text 重試 5\nwait 0.3\n"
                  "tap Canvas/TDiscount_Window/*/*/Retry_Button\n");
        // Back at the seat: the next own turn shows the server's hand, sea and wall (checked by
        // Play_Own_Turn).
        const int before = own_turns;
        ASSERT_TRUE(Play_Until([&](const std::string&) { return own_turns > before; }, 60))
            << server->Output();
        EXPECT_EQ(proxy->Accepted(), attempt + 1);
        back_mid_round = Count_Lines("is back") > views_before;
    }
    EXPECT_TRUE(back_mid_round) << "the server never took the player back mid-round\n" << server->Output();
    std::printf(
        "table e2e: %d own turns, %d taps, %d claim menus answered, %d rounds over; the last desk: %s\n",
        own_turns, taps, menus_answered, rounds_over, last_desk.c_str());
    app->Send("quit\n");
    EXPECT_EQ(app->Finish(10), 0) << app->Output();
}

// What the cli's "state table" line says of the seats.
struct Seat_Record {
    int id = 0;
    int chip = 0, score = 0;
    bool winner = false, payer = false;
    std::vector<int> tai, banker_tai;
};

std::vector<Seat_Record> Seats_Of(simdjson::dom::parser& parser, const std::string& state) {
    std::vector<Seat_Record> seats;
    simdjson::dom::element table;
    if (parser.parse(state).get(table) != simdjson::SUCCESS)
        return seats;
    auto ints = [](simdjson::dom::element array) {
        std::vector<int> v;
        simdjson::dom::array items;
        if (array.get(items) == simdjson::SUCCESS)
            for (simdjson::dom::element x : items)
                v.push_back(static_cast<int>(x.get_int64().value()));
        return v;
    };
    simdjson::dom::array players;
    if (table["Player_List"].get(players) != simdjson::SUCCESS)
        return seats;
    for (simdjson::dom::element p : players) {
        Seat_Record r;
        r.id = static_cast<int>(p["Id"].get_int64().value());
        r.chip = static_cast<int>(p["Chip"].get_int64().value());
        r.score = static_cast<int>(p["Score"].get_int64().value());
        r.winner = p["Winner"].get_bool().value();
        r.payer = p["Loster"].get_bool().value();
        r.tai = ints(p["HuTai_ary"]);
        r.banker_tai = ints(p["HuTai_Banker_ary"]);
        seats.push_back(r);
    }
    return seats;
}

// The listing's lines as the window shows them, top down.
std::vector<std::pair<std::string, std::string>> Listing_Of(simdjson::dom::element window) {
    std::map<int, std::pair<std::string, std::string>> lines;
    std::function<void(simdjson::dom::element)> walk = [&](simdjson::dom::element o) {
        const std::string_view name = o["name"].get_string().value();
        std::string_view text;
        for (const auto& [prefix, second] : {std::pair{std::string_view("Tai_Name_Text"), false},
                                             std::pair{std::string_view("Tai_Number_Text"), true}})
            if (name.rfind(prefix, 0) == 0 && o["text"].get(text) == simdjson::SUCCESS) {
                auto& line = lines[std::atoi(std::string(name.substr(prefix.size())).c_str())];
                (second ? line.second : line.first) = std::string(text);
            }
        for (simdjson::dom::element child : o["children"].get_array())
            walk(child);
    };
    walk(window);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const auto& [i, line] : lines)
        shown.push_back(line);
    return shown;
}

TEST_F(TableEndToEndTest, TheScoringWindowAndTheChipsAfterAWonRoundAreTheServersFigures) {
    // A pause after the round long enough for a whole listing.
    Start({"--round-over-time-ms", "9000"});
    ASSERT_FALSE(HasFatalFailure());
    app->Send(kWalk_To_Table);
    ASSERT_TRUE(Play_Until(
        [](const std::string& l) {
            return l.find("Start_Button") != std::string::npos || l == "log: Next:Event_Wait_Join";
        },
        60));
    Start_Cli("SECOND-SEAT");
    std::size_t cli_at = 0;
    ASSERT_TRUE(cli->Line_Starting(cli_at, "event: Ret_Enter_Room", 20)) << cli->Output();
    cli->Send("state users\n");
    const auto users = cli->Line_Starting(cli_at, "state: ", 10);
    ASSERT_TRUE(users) << cli->Output();
    const int cli_id = std::atoi(users->c_str() + users->find("\"Owner\":") + 8);
    cli->Send("watch table\nwait-event Event_Start_Game 60\nreq Req_Set_AI\nwait-event Ret_Set_AI 10\n");
    app->Send(kStart);

    // Rounds are played until one is won; the cli's state after its round over holds the figures.
    std::vector<Seat_Record> seats;
    simdjson::dom::parser cli_parser;
    for (int round = 0;
         round < 3 && std::none_of(seats.begin(), seats.end(), [](auto& s) { return s.winner; }); ++round) {
        const int over = rounds_over;
        ASSERT_TRUE(Play_Until([&](const std::string&) { return rounds_over > over; }, 120)) << app->Output();
        ASSERT_TRUE(cli->Line_Starting(cli_at, "event: Event_RoundOver", 20)) << cli->Output();
        const auto state = cli->Line_Starting(cli_at, "state: ", 5);
        ASSERT_TRUE(state);
        seats = Seats_Of(cli_parser, *state);
        ASSERT_EQ(seats.size(), 4u) << *state;
    }
    const auto first = std::find_if(seats.begin(), seats.end(), [](auto& s) { return s.winner; });
    ASSERT_NE(first, seats.end()) << "three drawn rounds";

    // The first winner's listing to its last line, the points.
    std::vector<std::pair<std::string, std::string>> shown;
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline && (shown.empty() || shown.back().first != "得分(底+台)")) {
        const std::string dump = Dump("Canvas");
        simdjson::dom::element canvas;
        if (dump_parser.parse(dump).get(canvas) == simdjson::SUCCESS)
            if (auto window = Find_Path(canvas, "Canvas/THuTai_Window"))
                shown = Listing_Of(*window);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    ASSERT_FALSE(shown.empty()) << "no scoring window";
    std::vector<std::pair<std::string, std::string>> items;
    int total = 0;
    for (std::size_t j = 0; j < first->tai.size() && j < THuTai_Window::kHuTai_Names.size(); ++j)
        if (first->tai[j] != 0) {
            items.emplace_back(THuTai_Window::kHuTai_Names[j], std::to_string(first->tai[j]) + " 台");
            total += first->tai[j];
        }
    // The banker's points: the winner's own, else those of the banker who pays.
    std::vector<int> banker = first->banker_tai;
    for (const Seat_Record& s : seats)
        if (s.payer && (banker.empty() || banker[0] == 0) && s.banker_tai.size() == 2 && s.banker_tai[0] > 0)
            banker = s.banker_tai;
    for (int b : banker)
        total += std::max(0, b);
    ASSERT_GE(shown.size(), 2u);
    const auto total_line = shown[shown.size() - 2];
    EXPECT_EQ(total_line, (std::pair<std::string, std::string>{"共計", std::to_string(total) + " 台"}));
    EXPECT_EQ(shown.back(),
              (std::pair<std::string, std::string>{"得分(底+台)", "+" + std::to_string(first->score)}));
    for (const auto& item : items)
        EXPECT_NE(std::find(shown.begin(), shown.end(), item), shown.end())
            << item.first << " " << item.second;

    // Once the chips have flown the own card shows the chips the server holds for the guest.
    const auto guest =
        std::find_if(seats.begin(), seats.end(), [&](auto& s) { return s.id > 0 && s.id != cli_id; });
    ASSERT_NE(guest, seats.end());
    app->Send("wait-gone Canvas/THuTai_Window 15\nwait 1.5\ntap Canvas/Tessaro_Player0\n"
              "wait-active Canvas/TPlayer_Owner_Window/*/Chip_Text 5\n");
    const std::string card = Dump("Canvas/TPlayer_Owner_Window");
    EXPECT_NE(card.find("\"text\":\"" + std::to_string(guest->chip) + "\""), std::string::npos)
        << "the server holds " << guest->chip << " chips; the card: " << card;
    std::string listing;
    for (const auto& [name, number] : shown)
        listing += " " + name + " " + number + ";";
    std::printf("table e2e: the first winner's listing:%s the guest's chips %d\n", listing.c_str(),
                guest->chip);
    app->Send("quit\n");
    EXPECT_EQ(app->Finish(10), 0) << app->Output();
}

} // namespace
