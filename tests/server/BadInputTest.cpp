/*
 * Sends a running server broken, oversized, cut-off and unanswered traffic and checks that the
 * harm stays with the message or connection that caused it. Helpers build frames byte by byte, so
 * a test can send what the normal client calls would not, while a bystander signed in beforehand
 * shows afterwards that others are still served. A dropped frame gets no reply, so the tests wait
 * for its log line instead and then make an ordinary request. The last tests turn to what the
 * server sends: its largest messages have to fit the frame bound, and one that does not is dropped
 * without disturbing its neighbours. Sessions are reached through OnGameThread.
 */
#include "ServerFixture.h"

#include "net/FrameEncoder.h"
#include "server/ClientService.h"
#include "server/Lobby.h"
#include "server/TitleService.h"

#include <algorithm>
#include <functional>
#include <thread>
#include <zlib.h>

namespace server {
namespace {

using test::ServerFixture;
using test::TestClient;

// A whole valid frame as a string of its own, which a test can then damage, cut or join to others.
std::string Frame(std::string_view cmd_id, std::string_view job, std::string_view body) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode(cmd_id, job, body);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// Low byte first, whatever the host's byte order: 0x00010001 is written as 01 00 01 00. It
// overwrites and does not grow the string, so four bytes must already exist from `at` on.
void PutLe32(std::string& s, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

// A frame around any payload bytes, compressed or not, with a correct CRC.
std::string RawFrame(const std::string& payload, bool compress) {
    std::string data = payload;
    if (compress) {
        // compressBound gives the worst case, compress2 needs that much room and writes the real
        // length back into size; the resize then cuts off the unused tail.
        uLongf size = compressBound(static_cast<uLong>(payload.size()));
        data.assign(size, '\0');
        compress2(reinterpret_cast<Bytef*>(data.data()), &size,
                  reinterpret_cast<const Bytef*>(payload.data()), static_cast<uLong>(payload.size()),
                  Z_BEST_COMPRESSION);
        data.resize(size);
    }
    std::string frame(8, '\0');
    // The header is two little-endian words: the length of the data as sent, with the top bit set
    // when it is compressed, then the CRC. Both are taken after compression, so a reader can check
    // the frame before inflating it.
    PutLe32(frame, 0, static_cast<std::uint32_t>(data.size()) | (compress ? 0x80000000u : 0));
    PutLe32(frame, 4, crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    return frame + data;
}

// The server has to be started before the bystander can sign in, and the bystander is there before
// any bad input is sent.
class BadInputTest : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        StartServer();
        bystander = Guest("bystander");
    }
    // The other clients are still served.
    void ExpectBystanderServed() {
        // A full round trip: the answer proves that the server still reads, handles and writes for
        // this connection.
        bystander->Send(TReq_Player_CC());
        EXPECT_TRUE(bystander->Wait<TRet_Player_CC>("TRet_Player_CC"));
    }
    std::unique_ptr<TestClient> bystander;
};

TEST_F(BadInputTest, FramesThatDoNotDecodeAreLoggedAndDroppedAndTheConnectionGoesOn) {
    TRet_Login signed_in;
    auto c = Guest("d", &signed_in);
    // The space before and the colon after the number keep uid 12 from matching a line about uid
    // 112 or 121.
    const std::string user = " uid " + std::to_string(signed_in.UID) + ": ";
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    auto bad_crc = Frame("TTitle_Service", "TReq_Player_CC", "{}");
    // Byte 4 is the lowest byte of the CRC. The length word stays right, so the server can still
    // tell where the next frame begins.
    bad_crc[4] ^= 0x55;
    std::string short_payload = "\xC8\x05\x10\x00\x00\x00TT";
    for (const auto& k : std::vector<Case>{
             {"bad CRC", bad_crc, "CRC mismatch"},
             {"payload lengths", RawFrame(short_payload, false), "lengths do not fit"},
             {"unknown service", Frame("TNo_Service", "TReq_X", "{}"), "unknown service \"TNo_Service\""},
             {"unknown message", Frame("TTitle_Service", "TReq_Nothing", "{}"), "unknown message"},
             {"not JSON", Frame("TTitle_Service", "TReq_Free_Chip", "{\"Type\":"), "does not decode"},
             {"wrong type", Frame("TTitle_Service", "TReq_Free_Chip", "{\"Type\":\"one\"}"),
              "does not decode"},
             {"reply sent as request", Frame("TTitle_Service", "TRet_Free_Chip", "{\"Chip\":99999999}"),
              "not a request the server takes"},
         }) {
        c->SendRaw(k.bytes);
        EXPECT_TRUE(log.WaitFor(k.logged)) << k.what;
        const auto lines = log.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) {
                                    // Both texts have to stand in the same line; a reason in one
                                    // line and the user in another would not tell whose frame it
                                    // was.
                                    return l.find(k.logged) != std::string::npos &&
                                           l.find(user) != std::string::npos;
                                }))
            << k.what << ": the line names the user";
        // Asked after each bad frame, so a connection that breaks is blamed on the case that broke
        // it.
        c->Send(TReq_Player_CC());
        EXPECT_TRUE(c->Wait<TRet_Player_CC>("TRet_Player_CC")) << k.what << ": the connection goes on";
    }
    c->Send(TReq_Title_Data());
    // The forged reply carried 99,999,999 chips; had the server taken it, the balance would no
    // longer be 10,000.
    EXPECT_EQ(c->Wait<TRet_Title_Data>("TRet_Title_Data")->Chip, 10000) << "the fake reply changed nothing";
    ExpectBystanderServed();
}

TEST_F(BadInputTest, OversizedFramesAndCompressedBombsCloseOnlyThatConnection) {
    // Just a header, announcing 65,537 bytes, one more than 64 KiB. No data follows, so the server
    // has to refuse on the length word alone and not wait for the rest.
    std::string huge_word(8, '\0');
    PutLe32(huge_word, 0, 0x80000000u | (64 * 1024 + 1));
    std::string bomb_body = "{\"Text\":\"" + std::string(1 << 20, 'a') + "\"}";
    // A payload is the two name lengths in a byte each (15 and 14 here), the body's length in four
    // bytes, then service, message and body. The four zeros are filled in by the next statement.
    std::string bomb_payload =
        std::string("\x0f\x0e", 2) + std::string(4, '\0') + "TClient_Service" + "TReq_Chat_Text" + bomb_body;
    PutLe32(bomb_payload, 2, static_cast<std::uint32_t>(bomb_body.size()));
    auto bomb = RawFrame(bomb_payload, true);
    // Makes sure that the frame's own size is well below the limit, so that inflating it is what
    // gets it refused.
    ASSERT_LT(bomb.size(), 8u * 1024) << "a small frame that inflates to a megabyte";
    struct Case {
        const char* what;
        std::string bytes;
        const char* logged;
    };
    for (const auto& k : std::vector<Case>{
             {"frame over 64 KiB", huge_word, "over the limit"},
             {"compressed bomb", bomb, "bad frame"},
         }) {
        // A new client for each case, since the server closes the connection.
        auto c = Guest(std::string("victim ") + k.what);
        c->SendRaw(k.bytes);
        EXPECT_TRUE(c->WaitClosed()) << k.what;
        EXPECT_TRUE(log.WaitFor(k.logged)) << k.what;
        ExpectBystanderServed();
    }
    // The bomb was a chat line; had it been handled, it could have reached the bystander as this
    // event.
    EXPECT_TRUE(bystander->Silent("TEvent_Chat_Text"));
}

TEST_F(BadInputTest, AClientThatStopsInTheMiddleOfAFrameIsForgotten) {
    auto c = Connect();
    auto frame = Frame("TTitle_Service", "TReq_Player_CC", "{}");
    // Five bytes are the length word and one byte of the CRC, so not even the header is complete.
    c->SendRaw(frame.substr(0, 5));
    c.reset();
    EXPECT_TRUE(log.WaitFor("closed by the client"));
    std::size_t sessions = 0;
    // The log line may come before the session is gone, so the count is polled, up to 200 times
    // with 5 ms between. The one session expected to remain is the bystander's.
    for (int i = 0; i < 200 && (sessions = OnGameThread([&] { return core->Game().SessionCount(); })) != 1;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(sessions, 1u);
    ExpectBystanderServed();
}

// Requests that come together in one write, or in pieces that split their
// headers and bodies, are each answered, in the order they were sent; a
// stored frame larger than what the server reads ahead sits among them.
TEST_F(BadInputTest, RequestsThatComeTogetherOrInPiecesAreEachAnsweredInOrder) {
    auto c = Guest("eager");
    net::FrameEncoder encoder;
    auto stored =
        encoder.Encode("TTitle_Service", "TReq_Title_Data", "{" + std::string(3000, ' ') + "}", false);
    std::string bytes;
    std::vector<std::string> expected;
    for (int i = 0; i < 24; ++i) {
        if (i == 9) {
            bytes.append(reinterpret_cast<const char*>(stored.data()), stored.size());
            expected.push_back("TRet_Title_Data");
        }
        // Every third request asks for the title data and the others for the player's, so answers
        // that change places make the two lists differ.
        bool cc = i % 3 != 0;
        bytes += cc ? Frame("TTitle_Service", "TReq_Player_CC", "{}")
                    : Frame("TTitle_Service", "TReq_Title_Data", "{}");
        expected.push_back(cc ? "TRet_Player_CC" : "TRet_Title_Data");
    }
    // The same bytes go three times over one connection: in one write, in 5-byte pieces, which
    // split each 8-byte header, and in pieces of 300. Anything left over from one round would
    // upset the next.
    for (std::size_t piece : {bytes.size(), std::size_t{5}, std::size_t{300}}) {
        for (std::size_t at = 0; at < bytes.size(); at += piece) {
            c->SendRaw(bytes.substr(at, piece));
            if (piece < 100)
                std::this_thread::sleep_for(std::chrono::microseconds(200)); // the pieces come one by one
        }
        std::vector<std::string> answered;
        while (answered.size() < expected.size()) {
            // Without a further message the loop ends, and the short list fails the comparison
            // below instead of hanging the test.
            auto m = c->Next();
            if (!m)
                break;
            // Whatever else the server sends in between is passed over.
            if (m->Job_Id == "TRet_Player_CC" || m->Job_Id == "TRet_Title_Data")
                answered.push_back(m->Job_Id);
        }
        EXPECT_EQ(answered, expected) << "pieces of " << piece << " bytes";
    }
    ExpectBystanderServed();
}

// ---------------------------------------------------------------- keep-alive

class KeepAliveTest : public ServerFixture {};

// Several quiet connections, so that every slice of the ping round has one.
TEST_F(KeepAliveTest, AConnectionThatLeavesThreePingsUnansweredIsClosed) {
    // Set before the server starts. Three pings then take about 120 ms, far less than the 3-second
    // deadline below.
    settings.ping_interval = std::chrono::milliseconds(40);
    StartServer();
    std::vector<std::unique_ptr<TestClient>> quiet;
    for (int i = 0; i < 6; ++i) {
        auto c = Connect();
        // Switched off before the login, which is why these clients sign in by hand: one ping
        // answered during sign-in would upset the exact count of three.
        c->answer_pings = false; // from the first ping on
        TReq_Login req;
        req.Device_ID = "quiet " + std::to_string(i);
        c->Send(req);
        ASSERT_TRUE(c->Wait<TRet_Login>("TRet_Login"));
        quiet.push_back(std::move(c));
    }
    auto lively = Guest("lively");
    // All read (and the lively one answers) until the quiet ones are closed.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (bool all_closed = false; !all_closed && std::chrono::steady_clock::now() < deadline;) {
        all_closed = true;
        // WaitClosed stands before && so that it runs for each client in each round. The other way
        // round, the first open connection would keep the rest from being read. Seven waits of 3
        // ms make about 21 ms a round, shorter than the ping interval.
        for (auto& c : quiet)
            all_closed = c->WaitClosed(std::chrono::milliseconds(3)) && all_closed;
        // Reading is what lets this client answer its pings; left unread, it would be closed like
        // the quiet ones.
        lively->Next(std::chrono::milliseconds(3));
    }
    for (std::size_t i = 0; i < quiet.size(); ++i) {
        EXPECT_TRUE(quiet[i]->WaitClosed(std::chrono::milliseconds(3))) << "quiet " << i;
        EXPECT_EQ(quiet[i]->pings_seen, 3) << "quiet " << i;
    }
    EXPECT_TRUE(log.Contains("no answer to 3 pings"));
    lively->Send(TReq_Player_CC());
    EXPECT_TRUE(lively->Wait<TRet_Player_CC>("TRet_Player_CC"));
    EXPECT_GE(lively->pings_seen, 3);
}

// ---------------------------------------------------------------- frame bound

// The largest messages the lobby and session services can build still fit
// the client's 2048-byte frame: seats full of the longest ids, and nicknames,
// chat and marquee lines of the most characters the server lets through,
// with the longest picture address sign-in keeps. Frames are compressed, so
// the texts come in two kinds: control characters, which JSON writes as
// six-byte escapes (the longest body), and random four-byte characters and
// address bytes, which deflate cannot shrink.
TEST(FrameBoundTest, TheLargestMessagesFitTheClientsFrame) {
    // A fixed seed gives the same texts in each run, so a failure can be repeated.
    std::uint32_t seed = 2048;
    auto random = [&](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat after few steps, so they are shifted out before
        // the remainder is taken.
        return (seed >> 8) % n;
    };
    auto four_byte_char = [&] {
        // From 0x10000 to 0x10FFFF, exactly the code points that take four bytes in UTF-8 and
        // clear of the surrogates. 0x1F600, for one, becomes F0 9F 98 80.
        std::uint32_t cp = 0x10000 + random(0x100000);
        return std::string{
            static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    };
    struct Kind {
        const char* what;
        std::function<std::string()> character; // one character of a text
        std::function<char()> url_byte;
    };
    for (const auto& kind : std::vector<Kind>{
             {"escaped control characters", [] { return std::string("\x01"); }, [] { return '\x02'; }},
             {"random characters", four_byte_char, [&] { return static_cast<char>(0x20 + random(95)); }},
         }) {
        // Counts characters, not bytes: ten random ones are 40 bytes, and ten control characters
        // become 60 in the JSON.
        auto text = [&](std::size_t characters) {
            std::string t;
            for (std::size_t i = 0; i < characters; ++i)
                t += kind.character();
            return t;
        };
        std::string url;
        for (std::size_t i = 0; i < ClientService::kMaxUrl; ++i)
            url += kind.url_byte();
        auto nick = text(ClientService::kMaxNickName);

        TRet_Room_List rooms;
        rooms.Get_User_Data = true;
        // The lowest value is the longest one to write: -2147483648 has 11 characters, one more
        // than the highest.
        rooms.Chip = rooms.Score = rooms.Rank = INT32_MIN;
        rooms.Room_Data_ary.emplace();
        for (int r = 0; r < Lobby::kRoomsListed; ++r) {
            TCmd_Room_Data room;
            room.Room_Id = INT32_MIN;
            room.User_ary.emplace();
            // Ids from -1000000000 to -1999999999 are as long as INT32_MIN, but their digits
            // differ; the same id in each seat would compress to almost nothing and hide the real
            // size.
            for (int seat = 0; seat < Lobby::kSeats; ++seat)
                room.User_ary->push_back(-1000000000 - static_cast<int>(random(1000000000)));
            rooms.Room_Data_ary->push_back(room);
        }
        TRet_Login login;
        login.UID = INT32_MIN;
        login.NickName = nick;
        login.eMail = url;
        login.Image_Url = url;
        login.Chip = INT32_MIN;
        TEvent_Chat_Voice voice;
        voice.NickName = nick;
        voice.Image_Url = url;
        voice.Voice_Url = url;
        voice.Chip = INT32_MIN;
        TEvent_Chat_Text chat;
        chat.UId = INT32_MIN;
        chat.Text = text(ClientService::kMaxChatText);
        TRet_LeaderBoard board;
        board.NickName = nick;
        board.Image_Url = url;
        board.Update_DateTime = "2026-12-22 23:59:59";
        board.Score = INT64_MIN;
        TRet_Update_ProFile profile;
        profile.Error_Message = text(40);
        profile.NickName = nick;
        profile.Image_Url = url;
        TEvent_Marquee push;
        push.Marquee = TMarquee{INT32_MIN, text(TitleService::kMaxMarqueeText)};
        // Pointers to the base let one loop measure messages of different types without copying or
        // slicing them.
        for (const TBase_Cmd* cmd :
             std::initializer_list<const TBase_Cmd*>{&rooms, &login, &voice, &chat, &board, &profile, &push})
            EXPECT_LE(GameServer::FrameSize(*cmd), GameServer::kMaxSendFrame)
                << cmd->Job_Id << ", " << kind.what;
    }
}

// A message whose compressed frame would not fit is dropped and logged where
// it is framed; the messages around it, framed for one connection or once for
// many, arrive in the order they were sent.
TEST_F(BadInputTest, AMessageOverTheBoundIsDroppedAndTheFramesAroundItKeepTheirOrder) {
    TRet_Login me;
    auto c = Guest("orderly", &me);
    std::uint32_t seed = 7;
    TRet_Update_ProFile huge; // 4,000 random letters and digits deflate to about 3,000 bytes
    huge.Error_Message = std::string(4000, ' ');
    for (auto& ch : *huge.Error_Message) {
        seed = seed * 1664525u + 1013904223u;
        ch = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[(seed >> 8) % 62];
    }
    // If the message fitted after all, it would be sent, and the test would say nothing about
    // dropping.
    ASSERT_GT(GameServer::FrameSize(huge), GameServer::kMaxSendFrame);
    auto line = [](const char* text) {
        TEvent_Chat_Text chat;
        chat.Text = text;
        return chat;
    };
    // All the sends happen in one call on the game thread, and the session pointer is not kept
    // beyond it. The lambda returns a value, so a failed check has to use EXPECT and return by
    // hand; ASSERT works in void functions alone.
    OnGameThread([&] {
        auto& game = core->Game();
        Session* s = game.FindUser(me.UID);
        EXPECT_NE(s, nullptr);
        if (!s)
            return 0;
        // Send frames a message for this one session, while Encode with SendFrame is the way for a
        // frame shared by many. Alternating them around the oversized message shows whether the
        // two ways keep one order.
        game.Send(*s, line("one"));
        game.Send(*s, huge);
        game.SendFrame(*s, game.Encode(line("two")));
        game.Send(*s, line("three"));
        game.SendFrame(*s, game.Encode(line("four")));
        return 0;
    });
    for (const char* expected : {"one", "two", "three", "four"}) {
        auto chat = c->Wait<TEvent_Chat_Text>("TEvent_Chat_Text");
        ASSERT_TRUE(chat) << expected;
        EXPECT_EQ(*chat->Text, expected);
    }
    EXPECT_TRUE(log.WaitFor("TRet_Update_ProFile not sent: its frame of"));
    c->Send(TReq_Player_CC());
    EXPECT_TRUE(c->Wait<TRet_Player_CC>("TRet_Player_CC"));
    // The client's own frame reader met nothing broken: the dropped message left no partial bytes
    // in the stream.
    EXPECT_EQ(c->frame_error, "");
}

} // namespace
} // namespace server
