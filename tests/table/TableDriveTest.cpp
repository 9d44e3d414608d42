// A seeded random driver for the table scene: after the room is entered, the
// loopback server sends well-formed table records in any order with any
// values their fields can hold (numbers far outside their ranges, absent and
// empty lists, long lists, zero and negative time-outs) and lets frames run
// between them. The scene must never fault (a fault is logged and disables
// its component), the controller must stay enabled, and the number of
// objects and the resident memory must stay bounded over the run.
//
//   TESSARO_TABLE_DRIVE_SEED=N      the seed (default: a new one each run, printed)
//   TESSARO_TABLE_DRIVE_SECONDS=S   the wall time to drive (default 20)
#include "../shell/ShellFixture.h"

#include "session/TClient.h"
#include "session/TClient_Cmds.h"
#include "session/TClient_Config.h"
#include "support/LogCapture.h"
#include "support/Scene_Server.h"
#include "table/TTessaro_Manger.h"
#include "table/TTessaro_Scene.h"

#include <chrono>
#include <climits>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using engine::GameObject;

// Enter_Room logs in with this id, and User and Player write it into random records, so some of
// them concern the local player.
constexpr int kOwner = 7;

// Reads the VmRSS line of Linux's procfs: substr(6) drops the label, and stol skips the blanks and
// stops before the unit. Without such a line it returns -1; the peak in the test then stays at 0,
// the difference is 1 and the memory bound holds without a measurement.
long Resident_Kb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// Unset and empty both give the fallback, while text that does not start with a number reads as 0.
unsigned Env_Or(const char* name, unsigned fallback) {
    const char* value = std::getenv(name);
    return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : fallback;
}

// Values of the kinds the fields can hold, weighted towards the ones that
// matter: in range, just outside, and the extremes.
class Random_Records {
public:
    // Every draw comes from this one generator, so a seed replays the same records only while the
    // order and number of draws stay the same. Adding a draw anywhere changes what an old seed
    // does.
    explicit Random_Records(unsigned seed) : rng_(seed) {}

    // Six kinds get one chance in eight; the default takes the remaining two, so a quarter of the
    // values are sure to be small and plausible.
    int Int() {
        switch (Pick(8)) {
        case 0:
            return INT_MIN;
        case 1:
            return INT_MAX;
        case 2:
            return -1;
        case 3:
            return 0;
        case 4:
            return Between(-100, 100);
        case 5:
            return Between(INT_MIN, INT_MAX);
        default:
            return Between(0, 15); // piece codes, player numbers, wall places
        }
    }
    // Five in six lie within -1 to 14, so most lists look real and the wild values appear among
    // good ones.
    int Code() { return Pick(6) == 0 ? Int() : Between(-1, 14); }
    bool Bool() { return Pick(2) == 0; }

    // Absent, empty, a usual length or a long one.
    TArray<int> Codes(int usual) {
        switch (Pick(6)) {
        case 0:
            return std::nullopt;
        case 1:
            return std::vector<int>{};
        default: {
            // Codes(8) gives 1 to 8 codes four times in five, otherwise 9 to 200. The argument
            // must therefore lie between 1 and 199, or one of the two ranges would be upside down.
            const int n = Pick(5) == 0 ? Between(usual + 1, 200) : Between(1, usual);
            std::vector<int> codes(static_cast<std::size_t>(n));
            for (int& c : codes)
                c = Code();
            return codes;
        }
        }
    }
    // Absent one time in four; otherwise empty, non-Latin, with closed markup, with an unclosed
    // tag or with a line break. The 5 in the draw must follow the length of the array.
    TString Text() {
        static const char* const texts[] = {"", "王小明", "<color=#ff0000>紅</color>", "<b>", "a\nb"};
        return Pick(4) == 0 ? TString{} : TString{texts[Pick(5)]};
    }

    TCmd_User User() {
        TCmd_User u;
        u.Id = Pick(3) == 0 ? kOwner : Int();
        u.Sex = Int();
        // The address is on the loopback host, so loading a picture never depends on an outside
        // network.
        u.Image_Url = Pick(2) == 0 ? TString{} : TString{"http://127.0.0.1:1/none.png"};
        u.Image_No = Int();
        u.NickName = Text();
        u.Chip = Int();
        return u;
    }
    TArray<TCmd_User> Users() {
        if (Pick(5) == 0)
            return std::nullopt;
        // Nought to six users, so an empty list occurs as well as an absent one. The owner may
        // appear several times or not at all.
        std::vector<TCmd_User> users(static_cast<std::size_t>(Pick(7)));
        for (auto& u : users)
            u = User();
        return users;
    }

    TCmd_Player Player(bool own) {
        TCmd_Player p;
        // The caller decides which seat is the local player's. The others mostly carry 0, and one
        // in four a random id.
        p.Id = own ? kOwner : (Pick(4) == 0 ? Int() : 0);
        p.Score = Int();
        p.Chip = Int();
        p.HandPa = Bool();
        p.HandPa_ary = Codes(8);
        // The type and the list of a set are drawn independently, so a valid type can come with a
        // missing, short or overlong list.
        p.PaSet0_Type = Pick(3) == 0 ? Int() : Between(0, 4);
        p.PaSet0_ary = Codes(4);
        p.PaSet1_Type = Pick(3) == 0 ? Int() : Between(0, 4);
        p.PaSet1_ary = Codes(4);
        p.TenPa = Bool();
        p.HuTai_ary = Codes(20);
        p.HuTai_Banker_ary = Codes(2);
        p.AvatarNo = Pick(3) == 0 ? Int() : Between(0, 5);
        p.Winner = Bool();
        p.Loster = Bool();
        p.AI = Bool();
        return p;
    }
    // Mostly four seats with the local player among them; sometimes none, fewer or more.
    TArray<TCmd_Player> Players() {
        const int shape = Pick(8);
        if (shape == 0)
            return std::nullopt;
        // Shape 1 gives 0 to 3 seats, shape 2 gives 5 to 9, and the other five of the eight give
        // 4.
        const int n = shape == 1 ? Pick(4) : shape == 2 ? Between(5, 9) : 4;
        // With four seats the draw is 0 to 4, so the local player sits in four cases of five. The
        // extra value also keeps the range valid for n = 0, where Pick(1) gives 0 and no seat is
        // made.
        const int own = Pick(n + 1); // n: the local player is not seated
        std::vector<TCmd_Player> players(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i)
            players[static_cast<std::size_t>(i)] = Player(i == own);
        return players;
    }

    // Fills the fields the table events share and leaves Cmd_Id and Job_Id as the record set them.
    // Chess_Idx and Chess_End are drawn separately, so the first may lie beyond the second.
    void Table(TTable_Event_Cmd& t) {
        t.Player_ary = Players();
        t.Round = Int();
        t.Banker_CC = Int();
        t.Chess_Idx = Pick(3) == 0 ? Int() : Between(0, 56);
        t.Chess_End = Pick(3) == 0 ? Int() : Between(0, 56);
        t.PlayerNo = Pick(3) == 0 ? Int() : Between(0, 3);
        t.SeaPa_ary = Codes(28);
    }
    int TimeOut() { return Pick(3) == 0 ? Int() : Between(-2, 12); }

    // Gives 0 to n - 1, so n must be at least 1.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    // Both ends are included, and lo must not exceed hi.
    int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

private:
    std::mt19937 rng_;
};

// Runs the real scene against a server in the same process. SetUp loads the scene, Enter_Room
// plays the server's side of the login, and Send_One then feeds random records.
class TableDriveTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The queue is static and outlives a test, so it is emptied here and again in TearDown to
        // keep events from crossing over.
        TEventArgs::EventQueue().clear();
        // The file must exist before Load reads the folder, and the configuration with the
        // server's port must be current before the scene loads, as Enter_Room expects a login
        // without further prompting.
        std::ofstream(folder / "tessaro.conf") << "device_id = TEST-DEVICE\n";
        TClient_Config::Flags flags;
        flags.Data_Dir = folder;
        flags.Port = std::to_string(server.Port());
        TClient_Config::Set_Current(TClient_Config::Load(flags));
        TTessaro_Scene::Register();
        // Gives the name "Title" a scene with a single object, so a change to it would find
        // something registered.
        engine::SceneManager::Register("Title",
                                       [](GameObject& canvas) { GameObject::Create("Lobby", &canvas); });
        engine::SceneManager::LoadScene(TTessaro_Scene::kScene);
        H::Step();
        // Kept so that the test can tell whether the same controller is still in place after each
        // burst.
        controller = TTessaro_Manger::Instance();
    }

    void TearDown() override {
        // Disconnects first and steps once while the scene still exists; the queue is cleared
        // after that step so that whatever it left goes too.
        TClient::Instance().Discount_Server();
        H::Step();
        TEventArgs::EventQueue().clear();
        ShellTest::TearDown();
    }

    // Waits for each request before answering it. A failed ASSERT leaves only this function, so
    // the caller wraps it in ASSERT_NO_FATAL_FAILURE.
    void Enter_Room() {
        ASSERT_TRUE(server.Expect("TReq_Login"));
        TRet_Login login;
        login.UID = kOwner;
        login.Chip = 5000;
        server.Send_Record(login);
        ASSERT_TRUE(server.Expect("TReq_Enter_Room"));
        TRet_Enter_Room entered;
        entered.Room_Id = 12;
        entered.Base_Bet = 100;
        server.Send_Record(entered);
        server.Run(0.3);
    }

    // For events with nothing to draw beyond the shared fields; R must derive from
    // TTable_Event_Cmd.
    template <class R> void Send_Table(Random_Records& r) {
        R record;
        r.Table(record);
        server.Send_Record(record);
    }

    // One random record; returns its name.
    std::string Send_One(Random_Records& r) {
        // Cases 0 to 17 are named and 18 falls to the default, so all kinds are equally likely. A
        // new kind needs its own case and a higher count here.
        switch (r.Pick(19)) {
        case 0: {
            TEvent_Wait_Join m;
            m.User_ary = r.Users();
            m.Player_ary = r.Players();
            m.TimeOut = r.TimeOut();
            m.TimeOut_Max = r.TimeOut();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 1: {
            TEvent_Start_Game m;
            m.User_ary = r.Users();
            m.Player_ary = r.Players();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 2: {
            TEvent_Start_Round m;
            r.Table(m);
            m.User_ary = r.Users();
            m.Dice_ary = r.Codes(3);
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 3:
            Send_Table<TEvent_GetPa>(r);
            return "TEvent_GetPa";
        case 4:
            Send_Table<TEvent_GetBackPa>(r);
            return "TEvent_GetBackPa";
        case 5: {
            TEvent_Wait_PutPa m;
            m.User_ary = r.Users();
            m.Round = r.Int();
            m.Banker_CC = r.Int();
            // Drawn from Int alone, so the wall places are wild more often here than in Table.
            m.Chess_Idx = r.Int();
            m.Chess_End = r.Int();
            m.PlayerNo = r.Pick(3) == 0 ? r.Int() : r.Between(0, 3);
            m.SeaPa_ary = r.Codes(28);
            m.TimeOut = r.TimeOut();
            m.Can_AGun = r.Bool();
            m.Can_Gun = r.Bool();
            m.Can_GMo = r.Bool();
            m.Can_Eat = r.Bool();
            m.Can_Pon = r.Bool();
            m.Can_Hu = r.Bool();
            m.Can_TenPa = r.Bool();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 6: {
            TEvent_PutPa m;
            r.Table(m);
            m.PutPa = r.Code();
            m.TenPa = r.Bool();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 7:
            Send_Table<TEvent_AGun>(r);
            return "TEvent_AGun";
        case 8:
            Send_Table<TEvent_Gun>(r);
            return "TEvent_Gun";
        case 9:
            Send_Table<TEvent_Pon>(r);
            return "TEvent_Pon";
        case 10:
            Send_Table<TEvent_Eat>(r);
            return "TEvent_Eat";
        case 11:
            Send_Table<TEvent_Hu>(r);
            return "TEvent_Hu";
        case 12:
            Send_Table<TEvent_GMo>(r);
            return "TEvent_GMo";
        case 13:
            Send_Table<TEvent_RoundOver>(r);
            return "TEvent_RoundOver";
        case 14: {
            TEvent_Menu m;
            m.TimeOut = r.TimeOut();
            m.Can_Gun = r.Bool();
            m.Can_Eat = r.Bool();
            m.Can_Pon = r.Bool();
            m.Can_Hu = r.Bool();
            m.Can_TenPa = r.Bool();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 15: {
            TEvent_Enter_Room m;
            // One time in three the user keeps its default, as if the server had named nobody.
            if (r.Pick(3) != 0)
                m.User = r.User();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 16: {
            TRet_Set_AI m;
            m.AI_Flag = r.Bool();
            server.Send_Record(m);
            return m.Job_Id;
        }
        case 17: {
            TRet_Start_Game m;
            server.Send_Record(m);
            return m.Job_Id;
        }
        default: {
            // Unlike the answer in Enter_Room, this one can arrive in the middle of a round, with
            // another room and other users.
            TRet_Enter_Room m;
            m.Room_Id = r.Int();
            m.Base_Bet = r.Int();
            m.User_ary = r.Users();
            server.Send_Record(m);
            return m.Job_Id;
        }
        }
    }

    int Objects() {
        int n = 0;
        Canvas()->Visit([&](GameObject&) { ++n; });
        return n;
    }

    test_support::Scene_Server server;
    TTessaro_Manger* controller = nullptr;
};

TEST_F(TableDriveTest, RandomTableRecordsInAnyOrderNeverFaultTheSceneNorGrowIt) {
    // The seed is printed before anything can fail. It repeats the draws, but the number of
    // records still depends on the wall clock.
    const unsigned seed = Env_Or("TESSARO_TABLE_DRIVE_SEED", std::random_device{}());
    const unsigned seconds = Env_Or("TESSARO_TABLE_DRIVE_SECONDS", 20);
    std::printf("table drive: seed %u for %u s (TESSARO_TABLE_DRIVE_SEED=%u repeats it)\n", seed, seconds,
                seed);
    SCOPED_TRACE("TESSARO_TABLE_DRIVE_SEED=" + std::to_string(seed));
    // Starts before the room is entered, so faults and state lines from the entry count as well.
    test_support::LogCapture log;
    ASSERT_NO_FATAL_FAILURE(Enter_Room());
    Random_Records r(seed);

    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::seconds(seconds);
    // Whole seconds are divided: 20 gives 5 and 10 gives 2. Below 4 the result is 0, and the
    // first-quarter figures stay at 0.
    const auto warm = start + std::chrono::seconds(seconds) / 4;
    std::deque<std::string> recent; // the last records, for the failure message
    int records = 0, peak_warm = 0, peak_after = 0;
    long rss_warm = 0, rss_peak_after = 0;
    while (std::chrono::steady_clock::now() < until) {
        // A burst of records in one go, or one at a time with frames between.
        const int burst = r.Pick(4) == 0 ? r.Between(2, 6) : 1;
        for (int i = 0; i < burst; ++i) {
            recent.push_back(Send_One(r));
            if (recent.size() > 12)
                recent.pop_front();
            ++records;
        }
        // One to 40 sixtieths of a second, so a draw of 30 runs for half a second.
        server.Run(r.Between(1, 40) / 60.0);
        auto recent_text = [&] {
            std::string text;
            for (const auto& name : recent)
                text += name + " ";
            return text;
        };
        // Checked after every burst, so the culprit is still among the recent names. The streamed
        // part is evaluated only on failure, when the log holds at least the fault line and back()
        // is valid.
        ASSERT_EQ(log.Count_Prefix("Fault: "), 0u) << "after " << recent_text() << "\n" << log.Lines().back();
        ASSERT_TRUE(TTessaro_Manger::Is_Active()) << "after " << recent_text();
        // Must come before the next check, which dereferences the stored pointer: only the live
        // instance may be asked.
        ASSERT_EQ(TTessaro_Manger::Instance(), controller) << "after " << recent_text();
        ASSERT_TRUE(controller->enabled()) << "after " << recent_text();
        const int objects = Objects();
        if (std::chrono::steady_clock::now() < warm) {
            peak_warm = std::max(peak_warm, objects);
            // Overwritten each time rather than maximised, so it ends as the level at the close of
            // the first quarter.
            rss_warm = Resident_Kb();
        } else {
            peak_after = std::max(peak_after, objects);
            rss_peak_after = std::max(rss_peak_after, Resident_Kb());
        }
    }
    std::printf("table drive: %d records; objects at most %d in the first quarter, %d after; resident %ld kB "
                "after the first quarter, at most %ld kB after\n",
                records, peak_warm, peak_after, rss_warm, rss_peak_after);
    // Keeps the bounds below from passing on a run in which hardly anything was sent.
    EXPECT_GT(records, 50);
    // The records reached the controller: it went through most of the table's states.
    std::set<std::string> states;
    // The set keeps distinct lines, so going back to a state with the same text does not count
    // twice.
    for (const auto& line : log.Lines())
        if (line.rfind("Next:", 0) == 0)
            states.insert(line);
    std::printf("table drive: %zu states entered\n", states.size());
    EXPECT_GE(states.size(), 12u);
    // The scene holds a fixed set of views: what the first quarter needed is
    // all it ever needs, give or take a few flying chips and a window.
    EXPECT_LE(peak_after, peak_warm + 64);
    // Both figures are in kB, so this allows 48 MB of growth; a fall in memory passes too.
    EXPECT_LE(rss_peak_after - rss_warm, 48 * 1024);
}

} // namespace
