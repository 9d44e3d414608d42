/*
 * Drives a complete server inside the test process as its clients would: a TestClient connects to
 * the server's port, sends a request struct and waits for the reply or event by its type name.
 * Where no request can set up a state, the tests reach behind the network through core, to seat
 * users, record uploads or scores, move the clock or read stored data. Changes to sessions, rooms
 * and marquees go through OnGameThread, which blocks until the game thread has run them, so the
 * next request sees the result. Suites derived from SignInTest get a running server from SetUp,
 * while RestartTest starts and stops its own. The base fixture's TearDown stops whatever is still
 * running.
 */
#include "ServerFixture.h"

#include "net/FrameEncoder.h"
#include "server/Lobby.h"
#include "server/Store.h"
#include "server/TitleService.h"
#include "server/UploadServer.h"

#include <ctime>
#include <zlib.h>

namespace server {
namespace {

using test::ServerFixture;
using test::TestClient;

// ---------------------------------------------------------------- sign-in

class SignInTest : public ServerFixture {
protected:
    // The base SetUp must come first: it fills in the data folder and the ports, and StartServer
    // hands those settings to the ServerCore it constructs.
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
    }
};

TEST_F(SignInTest, AGuestIsKnownByTheDeviceAndStartsWithTheStartingProfile) {
    TRet_Login first;
    Guest("device-A", &first);
    // A real user's UID is above 0, because 0 is what a refused sign-in carries and what marks an
    // empty seat in the room list.
    EXPECT_GT(first.UID, 0);
    EXPECT_EQ(first.Chip, 10000);
    EXPECT_EQ(first.Sex, 1);
    EXPECT_EQ(first.Image_No, 0);
    EXPECT_EQ(first.NickName, "");
    EXPECT_EQ(first.Error_Message, "");
    TRet_Login again, other;
    Guest("device-A", &again);
    // Both sign-ins of device-A drop their client at the end of the statement, so the user has to
    // be found again from stored data or the session, by device id alone.
    Guest("device-B", &other);
    EXPECT_EQ(again.UID, first.UID);
    EXPECT_NE(other.UID, first.UID);
}

TEST_F(SignInTest, AGooglePlayBindingIsKnownByTheAccountWhateverTheDevice) {
    auto login = [&](const std::string& device) {
        auto c = Connect();
        TReq_Login req;
        req.Device_ID = device;
        req.Binding_Type = "GooglePlay";
        req.Binding_Account = "g-12345";
        req.Binding_Picture_Url = "https://example.org/me.png";
        c->Send(req);
        auto ret = c->Wait<TRet_Login>("TRet_Login");
        EXPECT_TRUE(ret && !ret->Error);
        // A failed sign-in yields 0, so two failures would compare equal below; the expectation
        // above is what reports them.
        return ret ? ret->UID : 0;
    };
    int a = login("phone-1");
    EXPECT_EQ(login("phone-2"), a);
    // The same device id signs in once more without a binding. It must lead to another user, since
    // a device id sent along with a binding does not tie the device to that account.
    TRet_Login guest;
    Guest("phone-1", &guest);
    EXPECT_NE(guest.UID, a);
}

TEST_F(SignInTest, TheAccountPictureIsPictureMinusOneAndAnOverlongAddressIsNotKept) {
    // Signs in with the given picture address, then selects picture -1 by a profile update, whose
    // reply shows the address the server kept. All calls share one account, so a refused address
    // must also displace the one accepted before it: the first bad case below follows a good one
    // and still expects an empty address.
    auto picture_after_login = [&](const std::string& url) {
        auto c = Connect();
        TReq_Login req;
        req.Binding_Type = "GooglePlay";
        req.Binding_Account = "g-pic";
        req.Binding_Picture_Url = url;
        c->Send(req);
        auto login = c->Wait<TRet_Login>("TRet_Login");
        EXPECT_TRUE(login && !login->Error);
        TReq_Update_ProFile update;
        update.Sex = 1;
        update.Image_No = -1;
        update.NickName = "帳號";
        c->Send(update);
        auto ret = c->Wait<TRet_Update_ProFile>("TRet_Update_ProFile");
        EXPECT_TRUE(ret && !ret->Error);
        // An absent address becomes "?", so it cannot pass for the empty one that the refused
        // cases expect.
        return ret ? ret->Image_Url.value_or("?") : "?";
    };
    EXPECT_EQ(picture_after_login("https://example.org/me.png"), "https://example.org/me.png");
    // 20 characters of prefix and 3000 of path make 3020. The address is dropped whole, not cut to
    // fit, and the sign-in itself still succeeds.
    EXPECT_EQ(picture_after_login("https://example.org/" + std::string(3000, 'p')), "");
    // Only a whole http(s) address is taken, not one inside other text.
    struct Case {
        const char* url;
        bool kept;
    };
    for (const auto& c : std::vector<Case>{
             {"http://127.0.0.1:8080/a.png?size=2", true},
             {"https://[::1]/p", true},
             {"https://example.org", true},
             {"see https://example.org/me.png", false},
             {"https://example.org/me.png <b>", false},
             {"javascript:alert(1)//https://example.org/", false},
             {"file:///etc/passwd", false},
             {"https://", false},
             {"https://exa mple.org/", false},
             {"https://example.org/\n.png", false},
             {"ftp://example.org/me.png", false},
         }) {
        EXPECT_EQ(picture_after_login(c.url), c.kept ? c.url : "") << c.url;
    }
}

TEST_F(SignInTest, ASignInWithoutItsKeyIsRefusedWithAMessage) {
    struct Case {
        const char* what;
        TString device, binding_type, account;
    };
    // The last two cases send a usable device id. Once a binding type is given, a bad binding is
    // refused and does not fall back to a guest sign-in by device.
    for (const auto& c : std::vector<Case>{
             {"empty device id", "", std::nullopt, std::nullopt},
             {"absent device id", std::nullopt, std::nullopt, std::nullopt},
             {"binding without account", "d", "GooglePlay", ""},
             {"unknown binding type", "d", "Facebook", "x"},
         }) {
        auto client = Connect();
        TReq_Login req;
        req.Device_ID = c.device;
        req.Binding_Type = c.binding_type;
        req.Binding_Account = c.account;
        client->Send(req);
        auto ret = client->Wait<TRet_Login>("TRet_Login");
        ASSERT_TRUE(ret) << c.what;
        EXPECT_TRUE(ret->Error) << c.what;
        EXPECT_FALSE(ret->Error_Message.value_or("").empty()) << c.what;
        EXPECT_EQ(ret->UID, 0) << c.what;
    }
    EXPECT_EQ(core->Data().LeaderCount(), 0);
}

TEST_F(SignInTest, ASecondSignInSignsTheOlderConnectionOutAndClosesIt) {
    TRet_Login first;
    auto older = Guest("device-A", &first);
    auto newer = Guest("device-A");
    // The logout event is awaited before the close: the older client has to learn why it is signed
    // out while its connection can still carry the message.
    auto logout = older->Wait<TEvent_Logout>("TEvent_Logout");
    ASSERT_TRUE(logout);
    EXPECT_FALSE(logout->Message.value_or("").empty());
    EXPECT_TRUE(older->WaitClosed());
    newer->Send(TReq_Title_Data());
    auto title = newer->Wait<TRet_Title_Data>("TRet_Title_Data");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Chip, first.Chip);
    // The user must still be in the game after the older connection has gone. Cleaning up that
    // connection by UID alone would remove the session the newer one now holds.
    EXPECT_EQ(OnGameThread([&] { return core->Game().FindUser(first.UID) != nullptr; }), true);
}

TEST_F(SignInTest, AConnectionKeepsItsUserWhenItSignsInAgain) {
    TRet_Login first;
    auto c = Guest("device-A", &first);
    // The claim lifts the chips from 10000 to 12000, so the later replies show whether a repeated
    // sign-in reports the current figures or the starting profile.
    TReq_Free_Chip claim;
    claim.Type = 1;
    c->Send(claim);
    ASSERT_TRUE(c->Wait<TRet_Free_Chip>("TRet_Free_Chip"));
    TReq_Login req;
    req.Device_ID = "device-B";
    c->Send(req);
    auto other = c->Wait<TRet_Login>("TRet_Login");
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->Error);
    EXPECT_FALSE(other->Error_Message.value_or("").empty());
    EXPECT_FALSE(core->Data().FindSignIn("guest", "device-B")) << "no user is made for it";
    // A repeat with the connection's own device is accepted, and the refusal just before it must
    // not have disturbed the session: same UID, 12000 chips.
    req.Device_ID = "device-A";
    c->Send(req);
    auto same = c->Wait<TRet_Login>("TRet_Login");
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->Error);
    EXPECT_EQ(same->UID, first.UID);
    EXPECT_EQ(same->Chip, 12000);
    c->Send(TReq_Title_Data());
    EXPECT_EQ(c->Wait<TRet_Title_Data>("TRet_Title_Data")->Chip, 12000);
}

// ---------------------------------------------------------------- lobby

class LobbyTest : public SignInTest {};

TEST_F(LobbyTest, TitleDataAndPlayerCountsCarryTheAreasAndThePlayersFigures) {
    TRet_Login me;
    auto c = Guest("d", &me);
    // Seat sets the area and room on the user's session but puts nobody in the room's seats. The
    // professional count below therefore stays 0.
    Seat(me.UID, 2, 5); // someone at a professional table
    auto other = Guest("e");
    other->Send(TReq_Title_Data());
    auto t = other->Wait<TRet_Title_Data>("TRet_Title_Data");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Chip, 10000);
    EXPECT_EQ(t->Score, 0);
    // Rank counts from 1, so 0 means the player has no place on the board yet.
    EXPECT_EQ(t->Rank, 0);
    EXPECT_EQ(t->NewPlayer_Base_Bet, 100);
    EXPECT_EQ(t->ProPlayer_Base_Bet, 1000);
    EXPECT_EQ(t->RichPlayer_Base_Bet, 10000);
    EXPECT_EQ(t->Free_Chip, 2000);
    // Counts are of seated players, which the table module fills in; the
    // session alone seats nobody.
    other->Send(TReq_Player_CC());
    auto cc = other->Wait<TRet_Player_CC>("TRet_Player_CC");
    ASSERT_TRUE(cc);
    EXPECT_EQ(cc->NewPlayer_Guest_CC, 0);
    EXPECT_EQ(cc->ProPlayer_Guest_CC, 0);
}

TEST_F(LobbyTest, TheRoomListHasThirtyRoomsOfFourSeatsWithTheSeatedUsers) {
    TRet_Login me;
    auto c = Guest("d", &me);
    OnGameThread([&] {
        // Writes the seats themselves, which is what the room list and the player counts read. A
        // seat holds a UID, with 0 for an empty one.
        core->Rooms().FindRoom(1, 7)->seats = {me.UID, 0, 0, 0};
        return 0;
    });
    TReq_Room_List req;
    req.Area_Id = 1;
    req.Get_User_Data = true;
    c->Send(req);
    auto list = c->Wait<TRet_Room_List>("TRet_Room_List");
    ASSERT_TRUE(list && list->Room_Data_ary);
    EXPECT_TRUE(list->Get_User_Data);
    EXPECT_EQ(list->Chip, 10000);
    ASSERT_EQ(list->Room_Data_ary->size(), 30u);
    for (int r = 0; r < 30; ++r) {
        const auto& room = (*list->Room_Data_ary)[r];
        EXPECT_EQ(room.Room_Id, r + 1);
        ASSERT_TRUE(room.User_ary);
        ASSERT_EQ(room.User_ary->size(), 4u);
        // Room ids start at 1 and the array at 0, so room 7 is found at index 6.
        EXPECT_EQ((*room.User_ary)[0], r == 6 ? me.UID : 0);
    }
    c->Send(TReq_Player_CC());
    EXPECT_EQ(c->Wait<TRet_Player_CC>("TRet_Player_CC")->NewPlayer_Guest_CC, 1);

    req.Area_Id = 4; // no such area: an empty list, so the client's wait ends
    req.Get_User_Data = false;
    c->Send(req);
    list = c->Wait<TRet_Room_List>("TRet_Room_List");
    ASSERT_TRUE(list && list->Room_Data_ary);
    EXPECT_TRUE(list->Room_Data_ary->empty());
    EXPECT_FALSE(list->Get_User_Data);
}

TEST_F(LobbyTest, FreeChipsAreGrantedUpToTheDailyLimit) {
    auto c = Guest("d");
    TReq_Free_Chip req;
    req.Type = 1;
    for (int i = 1; i <= 6; ++i) {
        c->Send(req);
        auto ret = c->Wait<TRet_Free_Chip>("TRet_Free_Chip");
        ASSERT_TRUE(ret);
        // Claims one to five add 2000 each, from 12000 up to 20000. The sixth is still answered,
        // with the chips unchanged at 20000.
        EXPECT_EQ(ret->Chip, 10000 + 2000 * std::min(i, 5)) << "claim " << i;
    }
    req.Type = 2; // no other kind of claim exists
    c->Send(req);
    EXPECT_EQ(c->Wait<TRet_Free_Chip>("TRet_Free_Chip")->Chip, 20000);
    // The next day the claims start again.
    core->Title().Now = [] { return static_cast<std::int64_t>(std::time(nullptr)) + 86400; };
    // Back to the valid claim type. With the clock a day ahead the count starts over, and one
    // claim takes 20000 to 22000.
    req.Type = 1;
    c->Send(req);
    EXPECT_EQ(c->Wait<TRet_Free_Chip>("TRet_Free_Chip")->Chip, 22000);
}

TEST_F(LobbyTest, LobbyRequestsBeforeSignInAreIgnoredAndLogged) {
    auto c = Connect();
    c->Send(TReq_Title_Data());
    EXPECT_TRUE(c->Silent("TRet_Title_Data"));
    EXPECT_TRUE(log.Contains("TReq_Title_Data before sign-in"));
}

// ---------------------------------------------------------------- marquee

std::vector<TMarquee> CatchUp(TestClient& c, int id) {
    // Collects the lines of a catch-up that may span several replies. No reply marks itself as the
    // last, so the loop runs until a wait comes back empty: the first wait has the default time
    // limit, the later ones 300 ms. A reply without an array is skipped and does not end the loop.
    TReq_Marquee req;
    req.Id = id;
    c.Send(req);
    std::vector<TMarquee> lines;
    // Replies come back to back; a short silence ends them.
    for (auto ret = c.Wait<TRet_Marquee>("TRet_Marquee"); ret;
         ret = c.Wait<TRet_Marquee>("TRet_Marquee", std::chrono::milliseconds(300)))
        if (ret->Marquee_ary)
            lines.insert(lines.end(), ret->Marquee_ary->begin(), ret->Marquee_ary->end());
    return lines;
}

TEST_F(LobbyTest, MarqueeCatchUpSendsOnlyNewerLinesAcrossAsManyRepliesAsNeeded) {
    auto c = Guest("d");
    auto seeded = CatchUp(*c, 0);
    ASSERT_FALSE(seeded.empty());
    // Lines arrive in ascending id order, so the last one has the highest id. Asking from that id
    // must give nothing, as the bound itself is excluded.
    int max_id = seeded.back().Id;
    EXPECT_TRUE(CatchUp(*c, max_id).empty());

    // Forty long lines of varied characters do not fit in one 2048-byte frame.
    std::vector<int> ids;
    // Each line is 150 characters of 3 bytes, 450 bytes, so forty make 18000. The index formula
    // mixes the characters to avoid a plain repeat: for i = 1 and k = 2 it gives (7 + 52) % 18 =
    // 5, the sixth face.
    for (int i = 0; i < 40; ++i) {
        static const char* const kFaces[] = {"麻", "將", "象", "棋", "帥", "仕", "相", "俥", "傌",
                                             "炮", "兵", "士", "車", "馬", "包", "卒", "胡", "碰"};
        std::string line;
        for (int k = 0; k < 150; ++k)
            line += kFaces[(i * 7 + k * k * 13) % 18];
        ids.push_back(OnGameThread([&] { return core->Title().AddStandingMarquee(line); }));
    }
    auto lines = CatchUp(*c, max_id);
    ASSERT_EQ(lines.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(lines[i].Id, ids[i]);
    EXPECT_EQ(c->frame_error, "") << "every frame fits the client's bound";
    // Starting after ids[37] leaves ids[38] and ids[39], two lines, so a catch-up can begin in the
    // middle of the added lines.
    EXPECT_EQ(CatchUp(*c, ids[37]).size(), 2u);
}

TEST_F(LobbyTest, ABigWinIsPushedOnceToEveryLobbyButNotToTables) {
    TRet_Login seated_login;
    auto lobby = Guest("a");
    auto seated = Guest("b", &seated_login);
    Seat(seated_login.UID, 1, 1);
    // Both wins are reported in one task on the game thread. The first push to arrive must be the
    // one with 12 and no other may follow, so the win of 9 is not announced.
    OnGameThread([&] {
        core->Title().OnWin("阿明", 1, 9);
        core->Title().OnWin("阿明", 1, 12);
        return 0;
    });
    auto push = lobby->Wait<TEvent_Marquee>("TEvent_Marquee");
    ASSERT_TRUE(push && push->Marquee);
    EXPECT_NE(push->Marquee->Text.value_or("").find("12"), std::string::npos);
    EXPECT_TRUE(lobby->Silent("TEvent_Marquee"));
    EXPECT_TRUE(seated->Silent("TEvent_Marquee"));
}

// ---------------------------------------------------------------- leaderboard

TEST_F(LobbyTest, TheLeaderboardPagesRowByRowWithTheOwnRowAndReadableTimes) {
    TRet_Login a, b, c;
    auto ca = Guest("a", &a);
    auto cb = Guest("b", &b);
    auto cc = Guest("c", &c);
    auto now = static_cast<std::int64_t>(std::time(nullptr));
    // Two of the three users get a score. The third stays off the board, which is why the total is
    // 2 and not 3.
    core->Data().AddScore(a.UID, 300, now);
    core->Data().AddScore(b.UID, 900, now);
    cb->Send(TReq_LeaderBoard());
    auto own = cb->Wait<TRet_LeaderBoard>("TRet_LeaderBoard");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Total_LeaderBoard_User_Count, 2);
    EXPECT_EQ(own->Idx, 0);
    EXPECT_EQ(own->UId, b.UID);
    EXPECT_EQ(own->Score, 900);

    cc->Send(TReq_LeaderBoard()); // not on the board: no row of its own
    auto none = cc->Wait<TRet_LeaderBoard>("TRet_LeaderBoard");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Idx, -1);

    // Places count from 0, so two rows fill places 0 and 1, and 2 is the first one past the end.
    // That request is still answered, which ends the client's wait.
    for (int place : {0, 1, 2}) {
        TReq_LeaderBoard_Data req;
        req.Idx = place;
        cc->Send(req);
        auto row = cc->Wait<TRet_LeaderBoard_Data>("TRet_LeaderBoard_Data");
        ASSERT_TRUE(row);
        EXPECT_EQ(row->Idx, place);
        if (place == 2) { // past the board: an empty row, and the log says who asked
            EXPECT_EQ(row->UId, 0);
            EXPECT_TRUE(log.WaitFor("uid " + std::to_string(c.UID) +
                                    ": TReq_LeaderBoard_Data of place 2, which the board does not have"));
            continue;
        }
        EXPECT_EQ(row->UId, place == 0 ? b.UID : a.UID);
        EXPECT_EQ(row->Score, place == 0 ? 900 : 300);
        std::tm tm{};
        auto text = row->Update_DateTime.value_or("");
        ASSERT_NE(strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &tm), nullptr) << text;
        // The time is sent as local time without a daylight-saving mark, and -1 lets mktime work
        // it out. Left at 0, it would be read as standard time and be an hour off in summer in
        // many zones, far beyond the 60 seconds allowed.
        tm.tm_isdst = -1;
        EXPECT_NEAR(static_cast<double>(std::mktime(&tm)), static_cast<double>(now), 60);
    }
    ca->Send(TReq_Title_Data());
    auto title = ca->Wait<TRet_Title_Data>("TRet_Title_Data");
    // Rank counts from 1 while Idx counts from 0: this player is at Idx 1 on the board and has
    // Rank 2 on the title screen.
    EXPECT_EQ(title->Rank, 2);
    EXPECT_EQ(title->Score, 300);
}

TEST_F(LobbyTest, AReportedScoreJoinsTheBoardButNeverRanks) {
    TRet_Login me;
    auto c = Guest("d", &me);
    TReq_Update_LeaderBoard req;
    req.Score = 99999999;
    c->Send(req);
    ASSERT_TRUE(c->Wait<TRet_Update_LeaderBoard>("TRet_Update_LeaderBoard"));
    c->Send(TReq_LeaderBoard());
    auto own = c->Wait<TRet_LeaderBoard>("TRet_LeaderBoard");
    ASSERT_TRUE(own);
    EXPECT_EQ(own->Total_LeaderBoard_User_Count, 1);
    EXPECT_EQ(own->Idx, 0);
    // The reported 99999999 is answered but not stored as a score. The player joins with 0, and
    // has Idx 0 just for being alone on the board.
    EXPECT_EQ(own->Score, 0);
}

// ---------------------------------------------------------------- chat

class ChatTest : public SignInTest {};

TEST_F(ChatTest, LobbyChatReachesEverySignedInPlayerTrimmedTo100Characters) {
    TRet_Login me;
    auto a = Guest("a", &me);
    auto b = Guest("b");
    auto stranger = Connect(); // not signed in
    std::string long_line;
    for (int i = 0; i < 150; ++i)
        long_line += "字";
    TReq_Chat_Text req;
    req.Text = long_line;
    a->Send(req);
    // The sender is in the loop as well, since the line comes back to its author. The limit counts
    // characters, not bytes: 150 characters are cut to 100, which is 300 bytes, with none split.
    for (auto* c : {a.get(), b.get()}) {
        auto ev = c->Wait<TEvent_Chat_Text>("TEvent_Chat_Text");
        ASSERT_TRUE(ev);
        EXPECT_EQ(ev->UId, me.UID);
        EXPECT_EQ(ev->Text->size(), 300u) << "100 characters of 3 bytes";
    }
    EXPECT_TRUE(stranger->Silent("TEvent_Chat_Text"));
    // An empty line is dropped and not relayed.
    req.Text = "";
    a->Send(req);
    EXPECT_TRUE(b->Silent("TEvent_Chat_Text"));
}

TEST_F(ChatTest, TableChatStaysAtTheTableAndEmotesAreChecked) {
    TRet_Login la, lb;
    auto a = Guest("a", &la);
    auto b = Guest("b", &lb);
    auto lobby = Guest("c");
    Seat(la.UID, 1, 3);
    Seat(lb.UID, 1, 3);
    TReq_Chat_Feeling feeling;
    // 19 is the highest emote number accepted, and 20 below is the first one refused.
    feeling.Image_No = 19;
    a->Send(feeling);
    auto ev = b->Wait<TEvent_Chat_Feeling>("TEvent_Chat_Feeling");
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->UId, la.UID);
    EXPECT_EQ(ev->Image_No, 19);
    EXPECT_TRUE(lobby->Silent("TEvent_Chat_Feeling"));
    feeling.Image_No = 20;
    a->Send(feeling);
    EXPECT_TRUE(b->Silent("TEvent_Chat_Feeling"));

    TReq_Chat_ToFeeling to;
    to.To_UId = lb.UID;
    to.Image_No = 4;
    a->Send(to);
    auto thrown = b->Wait<TEvent_Chat_ToFeeling>("TEvent_Chat_ToFeeling");
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->From_UId, la.UID);
    EXPECT_EQ(thrown->To_UId, lb.UID);
    // After the valid throw of image 4 come an image too high, one below 0, the sender as target
    // and a UID nobody has. All four are sent before the one silence check, which then covers them
    // together.
    for (auto [target, image] :
         std::vector<std::pair<int, int>>{{lb.UID, 5}, {lb.UID, -1}, {la.UID, 0}, {999999, 0}}) {
        to.To_UId = target;
        to.Image_No = image;
        a->Send(to);
    }
    EXPECT_TRUE(b->Silent("TEvent_Chat_ToFeeling"));
}

TEST_F(ChatTest, VoiceIsRelayedOnlyWithAnAddressThisServerIssued) {
    TRet_Login me;
    auto a = Guest("a", &me);
    auto b = Guest("b");
    std::string url;
    OnGameThread([&] {
        // Enters the upload in the stored data without sending a file, as relaying depends on the
        // record and the address, not on the audio.
        core->Data().AddUpload(UploadKind::Voice, "00112233445566ff", 0, "voice/00112233445566ff.mp3");
        url = core->Uploads().Urls().Voice("00112233445566ff");
        return 0;
    });
    TReq_Chat_Voice req;
    // The first address has a recorded key but a foreign host, the second has this server's form
    // but a key never recorded, and the third is empty. Both the host and the record must match.
    for (const std::string& foreign : {std::string("https://elsewhere.example/voice/00112233445566ff.mp3"),
                                       core->Uploads().Urls().Voice("ffffffffffffffff"), std::string("")}) {
        req.Voice_Url = foreign;
        a->Send(req);
    }
    EXPECT_TRUE(b->Silent("TEvent_Chat_Voice"));
    req.Voice_Url = url;
    a->Send(req);
    auto ev = b->Wait<TEvent_Chat_Voice>("TEvent_Chat_Voice");
    ASSERT_TRUE(ev);
    EXPECT_EQ(ev->UId, me.UID);
    EXPECT_EQ(ev->Voice_Url, url);
    EXPECT_EQ(ev->Chip, 10000);
    EXPECT_EQ(ev->Sex, 1);
}

// ---------------------------------------------------------------- profile

class ProfileTest : public SignInTest {
protected:
    // Sends one profile change and returns the reply, or null when none comes. The checksum and
    // name are optional strings, so a caller can send an absent value as well as an empty one.
    std::shared_ptr<TRet_Update_ProFile> Update(TestClient& c, int sex, int image, TString crc,
                                                TString name) {
        TReq_Update_ProFile req;
        req.Sex = sex;
        req.Image_No = image;
        req.Image_Crc32 = crc;
        req.NickName = name;
        c.Send(req);
        return c.Wait<TRet_Update_ProFile>("TRet_Update_ProFile");
    }
};

TEST_F(ProfileTest, AnUploadedPhotoBecomesThePictureAddress) {
    auto c = Guest("d");
    OnGameThread([&] {
        core->Data().AddUpload(UploadKind::Photo, "89abcdef", 1, "photo/89abcdef.jpg");
        return 0;
    });
    // Picture -2 stands for an uploaded photo, and the checksum selects which one. The upload has
    // to be on record before this request, or it is refused.
    auto ret = Update(*c, 0, -2, "89abcdef", "阿明");
    ASSERT_TRUE(ret);
    EXPECT_FALSE(ret->Error);
    EXPECT_EQ(ret->Image_No, -2);
    EXPECT_EQ(ret->Image_Url, core->Uploads().Urls().Photo("89abcdef"));
    EXPECT_EQ(ret->NickName, "阿明");
    EXPECT_EQ(ret->Sex, 0);
    // A built-in picture clears the address again.
    ret = Update(*c, 0, 3, std::nullopt, "阿明");
    EXPECT_EQ(ret->Image_Url, "");
}

// Changing only the name or sex of a player with a photo sends picture -2
// without a checksum: the photo stays. Without a photo that is refused.
TEST_F(ProfileTest, PictureMinusTwoWithoutAChecksumKeepsTheCurrentPhoto) {
    auto c = Guest("keeps-photo");
    auto refused = Update(*c, 0, -2, "", "無照片");
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->Error);
    EXPECT_EQ(refused->Error_Message, "找不到上傳的照片。");
    OnGameThread([&] {
        core->Data().AddUpload(UploadKind::Photo, "89abcdef", 1, "photo/89abcdef.jpg");
        return 0;
    });
    ASSERT_FALSE(Update(*c, 0, -2, "89abcdef", "阿明")->Error);
    // An empty checksum and an absent one must behave alike. The name and sex change while the
    // address stays that of the stored photo.
    for (TString crc : {TString(""), TString(std::nullopt)}) {
        auto ret = Update(*c, 1, -2, crc, "改名");
        ASSERT_TRUE(ret);
        EXPECT_FALSE(ret->Error);
        EXPECT_EQ(ret->Image_No, -2);
        EXPECT_EQ(ret->Image_Url, core->Uploads().Urls().Photo("89abcdef"));
        EXPECT_EQ(ret->NickName, "改名");
        EXPECT_EQ(ret->Sex, 1);
    }
}

TEST_F(ProfileTest, BadProfilesAreRefusedWithTheProfileAsItStands) {
    auto c = Guest("d");
    // Sets a known profile with sex 0 and picture 2. Each bad request below differs from it in
    // several fields, so the comparison also catches a refused request that was applied in part:
    // "picture 6" brings a valid sex and name, and neither may stick.
    ASSERT_FALSE(Update(*c, 0, 2, "", "小明")->Error);
    std::string twelve, thirteen, huge(20000, 'x');
    for (int i = 0; i < 12; ++i)
        twelve += "龍";
    // Twelve characters of 3 bytes are 36 bytes and are accepted at the end, while one more letter
    // makes thirteen and is refused. The limit is on characters, not bytes.
    thirteen = twelve + "a";
    struct Case {
        const char* what;
        int sex, image;
        TString crc, name;
    };
    for (const auto& k : std::vector<Case>{
             {"13 characters", 1, 0, "", thirteen},
             {"a huge nickname", 1, 0, "", huge},
             {"sex 2", 2, 0, "", "ok"},
             {"picture 6", 1, 6, "", "ok"},
             {"picture -3", 1, -3, "", "ok"},
             {"photo never uploaded", 1, -2, "12345678", "ok"},
             {"photo without crc", 1, -2, std::nullopt, "ok"},
         }) {
        auto ret = Update(*c, k.sex, k.image, k.crc, k.name);
        ASSERT_TRUE(ret) << k.what;
        EXPECT_TRUE(ret->Error) << k.what;
        EXPECT_FALSE(ret->Error_Message.value_or("").empty()) << k.what;
        EXPECT_EQ(ret->NickName, "小明") << k.what;
        EXPECT_EQ(ret->Image_No, 2) << k.what;
        EXPECT_EQ(ret->Sex, 0) << k.what;
    }
    // Picture 5 and twelve characters are the highest values accepted, next to the refused 6 and
    // 13. It also shows that the refusals did not block later changes.
    auto ret = Update(*c, 1, 5, "", twelve);
    EXPECT_FALSE(ret->Error);
    EXPECT_EQ(ret->NickName, twelve);
    // Before sign-in the reply is an error too.
    auto stranger = Connect();
    EXPECT_TRUE(Update(*stranger, 1, 0, "", "x")->Error);
}

// ---------------------------------------------------------------- restart

class RestartTest : public ServerFixture {};

TEST_F(RestartTest, ARestartKeepsEveryUsersChipsAndPicture) {
    // The base fixture does not start the server, so the test does. Both starts use the same
    // settings and so the same data folder, which is what carries the users over.
    StartServer();
    TRet_Login first, photo_first;
    {
        // A photo picture; the upload port is picked afresh at every start.
        auto p = Guest("photo", &photo_first);
        core->Data().AddUpload(UploadKind::Photo, "0badf00d", photo_first.UID, "photo/0badf00d.jpg");
        TReq_Update_ProFile req;
        req.Sex = 1;
        req.Image_No = -2;
        req.Image_Crc32 = "0badf00d";
        req.NickName = "照片";
        p->Send(req);
        auto ret = p->Wait<TRet_Update_ProFile>("TRet_Update_ProFile");
        ASSERT_TRUE(ret && !ret->Error);
    }
    {
        auto c = Guest("d", &first);
        TReq_Free_Chip claim;
        claim.Type = 1;
        c->Send(claim);
        ASSERT_TRUE(c->Wait<TRet_Free_Chip>("TRet_Free_Chip"));
        TReq_Update_ProFile req;
        // Sex 0, picture 4 and a nickname all differ from the starting profile of 1, 0 and an
        // empty name, so a user made anew after the restart could not pass for the saved one.
        req.Sex = 0;
        req.Image_No = 4;
        req.NickName = "留下";
        c->Send(req);
        ASSERT_TRUE(c->Wait<TRet_Update_ProFile>("TRet_Update_ProFile"));
    }
    // The clients went out of scope with their blocks above, before the server stops. StopServer
    // destroys the core, and from StartServer on, core points to a new object that knows just what
    // was stored.
    StopServer();
    StartServer();
    TRet_Login again;
    Guest("d", &again);
    EXPECT_EQ(again.UID, first.UID);
    EXPECT_EQ(again.Chip, 12000);
    EXPECT_EQ(again.Image_No, 4);
    EXPECT_EQ(again.Sex, 0);
    EXPECT_EQ(again.NickName, "留下");
    TRet_Login photo_again;
    Guest("photo", &photo_again);
    EXPECT_EQ(photo_again.Image_No, -2);
    // The expected address comes from the restarted server's own upload settings. A full address
    // saved before the restart could still name the old port, so it has to be built again from the
    // checksum.
    EXPECT_EQ(photo_again.Image_Url, core->Uploads().Urls().Photo("0badf00d"));
}

} // namespace
} // namespace server
