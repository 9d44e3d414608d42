// Clients that stall, repeat bad frames or flood the chat: each costs the
// server a bounded amount of memory and log, and nobody else is closed.
#include "ServerFixture.h"

#include "net/FrameEncoder.h"
#include "server/ClientService.h"

#include <atomic>
#include <thread>

namespace server {
namespace {

using test::ServerFixture;
using test::TestClient;

std::string Frame(const TBase_Cmd& cmd) {
    net::FrameEncoder encoder;
    auto f = encoder.Encode(cmd);
    return std::string(reinterpret_cast<const char*>(f.data()), f.size());
}

// A length word that announces a payload of `length` bytes, and a CRC.
std::string Header(std::uint32_t length) {
    std::string h(8, '\0');
    for (int i = 0; i < 4; ++i)
        h[i] = static_cast<char>((length | 0x80000000u) >> (8 * i));
    return h;
}

class FloodTest : public ServerFixture {
protected:
    void Start() {
        StartServer();
        bystander = Guest("bystander");
    }
    void ExpectBystanderServed() {
        bystander->Send(TReq_Player_CC());
        EXPECT_TRUE(bystander->Wait<TRet_Player_CC>("TRet_Player_CC")) << "the bystander is served";
    }
    std::size_t LinesWith(const std::string& part) const {
        std::size_t n = 0;
        for (const auto& line : log.Lines())
            n += line.find(part) != std::string::npos;
        return n;
    }
    std::size_t LogBytes() const {
        std::size_t n = 0;
        for (const auto& line : log.Lines())
            n += line.size() + 1;
        return n;
    }
    std::unique_ptr<TestClient> bystander;
};

// ---------------------------------------------------------------- frames that stall

TEST_F(FloodTest, AFrameThatDoesNotCompleteInTheFrameTimeClosesItsConnection) {
    settings.frame_time = std::chrono::milliseconds(1000);
    Start();
    auto stalled = Connect();
    stalled->SendRaw(Header(64 * 1024) + "x"); // nine bytes of a 64 KiB frame, then nothing
    auto header_only = Connect();
    header_only->SendRaw(Header(100).substr(0, 5));
    // A frame that comes in pieces but whole within the time is taken.
    auto slow = Guest("slow but whole");
    auto frame = Frame(TReq_Player_CC());
    for (std::size_t at = 0; at < frame.size(); at += 20) {
        slow->SendRaw(frame.substr(at, 20));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(slow->Wait<TRet_Player_CC>("TRet_Player_CC"));
    EXPECT_TRUE(stalled->WaitClosed(std::chrono::seconds(5)));
    EXPECT_TRUE(header_only->WaitClosed(std::chrono::seconds(5)));
    EXPECT_TRUE(log.WaitFor("a frame did not complete within 1000 ms"));
    ExpectBystanderServed();
    slow->Send(TReq_Player_CC());
    EXPECT_TRUE(slow->Wait<TRet_Player_CC>("TRet_Player_CC")) << "the slow client stays";
}

// Announcing a large frame costs only the bytes sent; the bytes of all
// unfinished frames together stay within the budget, and the connection
// that would pass it is closed.
TEST_F(FloodTest, UnfinishedFramesHoldOnlyTheirBytesWithinOneBudget) {
    settings.unfinished_frame_bytes = 64 * 1024;
    Start();
    std::vector<std::unique_ptr<TestClient>> announcers;
    for (int i = 0; i < 100; ++i) {
        announcers.push_back(Connect());
        announcers.back()->SendRaw(Header(64 * 1024) + "x");
    }
    ExpectBystanderServed();
    for (int i = 0; i < 600 && core->Game().UnfinishedFrameBytes() < 100 * 9; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(core->Game().UnfinishedFrameBytes(), 100u * 9);
    EXPECT_LE(core->Game().UnfinishedFrameBytes(), 100u * 16) << "100 frames of 64 KiB announced";
    auto first = Connect();
    first->SendRaw(Header(64 * 1024) + std::string(40 * 1024, 'a'));
    ExpectBystanderServed();
    // Every byte of the first is in before the second comes (they are read on
    // their own connections, in no set order).
    const auto with_first = 100u * 9 + 8 + 40 * 1024;
    for (int i = 0; i < 600 && core->Game().UnfinishedFrameBytes() < with_first; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_GE(core->Game().UnfinishedFrameBytes(), with_first);
    auto second = Connect();
    second->SendRaw(Header(64 * 1024) + std::string(40 * 1024, 'b'));
    EXPECT_TRUE(second->WaitClosed());
    EXPECT_TRUE(log.WaitFor("the unfinished frames of all connections hold the most bytes they may"));
    EXPECT_FALSE(first->WaitClosed(std::chrono::milliseconds(100)));
    for (std::size_t i = 0; i < announcers.size(); i += 25)
        EXPECT_FALSE(announcers[i]->WaitClosed(std::chrono::milliseconds(1))) << i;
    ExpectBystanderServed();
    first.reset();
    announcers.clear();
    for (int i = 0; i < 400 && core->Game().UnfinishedFrameBytes() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(core->Game().UnfinishedFrameBytes(), 0u) << "closed connections give their bytes back";
}

// ---------------------------------------------------------------- the log

TEST_F(FloodTest, RepeatedBadFramesAreLoggedAFewTimesThenCountedAndTheirSenderIsClosed) {
    Start();
    auto noisy = Guest("noisy");
    auto bad = Frame(TReq_Player_CC());
    bad[4] ^= 0x55;
    std::string flood;
    for (int i = 0; i < 1000; ++i)
        flood += bad;
    auto before = LogBytes();
    noisy->SendRaw(flood);
    EXPECT_TRUE(noisy->WaitClosed());
    EXPECT_TRUE(log.WaitFor("more lines of \"CRC mismatch\" not logged"));
    EXPECT_EQ(LinesWith("frame dropped (CRC mismatch)"), static_cast<std::size_t>(LogLimiter::kLinesPerKind));
    EXPECT_LT(LogBytes() - before, 2048u) << "the log grew by a few lines";
    ExpectBystanderServed();
}

TEST_F(FloodTest, RepeatedRefusalsAreLoggedAFewTimesThenCounted) {
    Start();
    auto early = Connect();
    std::string flood;
    for (int i = 0; i < 200; ++i)
        flood += Frame(TReq_Player_CC()); // before sign-in
    early->SendRaw(flood);
    TReq_Login login;
    login.Device_ID = "early";
    early->Send(login);
    ASSERT_TRUE(early->Wait<TRet_Login>("TRet_Login")) << "the requests before it were handled";
    EXPECT_EQ(LinesWith("refused: TReq_Player_CC before sign-in"),
              static_cast<std::size_t>(LogLimiter::kLinesPerKind));
    early.reset();
    EXPECT_TRUE(log.WaitFor("197 more lines of \"refused TReq_Player_CC\" not logged"));
}

// ---------------------------------------------------------------- chat

TEST_F(FloodTest, APersonsChatIsABurstThenAboutTwoLinesASecondAndTheRestIsDroppedWithOneLogLine) {
    Start();
    auto flooder = Guest("flooder");
    for (int i = 0; i < 50; ++i) {
        TReq_Chat_Text line;
        line.Text = "line " + std::to_string(i);
        flooder->Send(line);
    }
    auto started = std::chrono::steady_clock::now();
    flooder->Send(TReq_Player_CC());
    ASSERT_TRUE(flooder->Wait<TRet_Player_CC>("TRet_Player_CC"));
    int heard = 0;
    while (bystander->Wait<TEvent_Chat_Text>("TEvent_Chat_Text", std::chrono::milliseconds(200)))
        ++heard;
    auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(heard, settings.chat_burst);
    EXPECT_LE(heard, settings.chat_burst + 1 + static_cast<int>(seconds * settings.chat_per_second));
    EXPECT_EQ(LinesWith("chat dropped: over the rate limit"), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    TReq_Chat_Text later;
    later.Text = "later";
    flooder->Send(later);
    auto got = bystander->Wait<TEvent_Chat_Text>("TEvent_Chat_Text");
    ASSERT_TRUE(got) << "the limit lets lines through again";
    EXPECT_EQ(*got->Text, "later");
}

// With the chat limit out of the way, a flood of lines still never closes a
// player who reads slowly: relayed lines are dropped for them instead.
TEST_F(FloodTest, AReaderThatFallsBehindMissesOthersChatButKeepsItsConnection) {
    settings.chat_burst = 1000000000;
    settings.chat_per_second = 1000000000;
    Start();
    auto slow = Guest("slow reader", nullptr, 4096);
    auto flooder = Guest("flooder");
    constexpr int kLines = 10000;
    std::atomic<int> echoes = 0;
    std::thread drain([&] {
        // The flooder reads its own lines back, so it is not closed itself.
        // (generous: ThreadSanitizer runs it several times slower)
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        while (echoes < kLines && std::chrono::steady_clock::now() < deadline)
            if (flooder->Wait<TEvent_Chat_Text>("TEvent_Chat_Text", std::chrono::milliseconds(500)))
                ++echoes;
    });
    std::string batch;
    std::uint32_t seed = 1;
    for (int i = 0; i < kLines; ++i) {
        TReq_Chat_Text line; // 100 random four-byte characters, which deflate cannot shrink
        line.Text = "";
        for (std::size_t c = 0; c < ClientService::kMaxChatText; ++c) {
            seed = seed * 1664525u + 1013904223u;
            std::uint32_t cp = 0x10000 + (seed >> 8) % 0xFFFF;
            *line.Text +=
                {static_cast<char>(0xF0 | (cp >> 18)), static_cast<char>(0x80 | ((cp >> 12) & 0x3F)),
                 static_cast<char>(0x80 | ((cp >> 6) & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
        }
        batch += Frame(line);
    }
    flooder->SendRaw(batch);
    drain.join();
    EXPECT_EQ(echoes, kLines);
    slow->Send(TReq_Player_CC());
    int heard = 0;
    std::shared_ptr<TRet_Player_CC> reply;
    while (!reply) {
        auto m = slow->Next();
        if (!m)
            break;
        heard += m->Job_Id == "TEvent_Chat_Text";
        if (m->Job_Id == "TRet_Player_CC")
            reply = std::dynamic_pointer_cast<TRet_Player_CC>(m->Record);
    }
    EXPECT_TRUE(reply) << "the slow reader is still served";
    EXPECT_GT(heard, 0);
    EXPECT_LT(heard, kLines);
    EXPECT_TRUE(log.Contains("relayed message dropped"));
    EXPECT_FALSE(log.Contains("too many unsent replies"));
}

// What the server could not write to a client that never reads is held for
// it only up to a bound; past it the connection is closed, and the others
// are served on. (A client that reads, however late, gets everything in order.)
TEST_F(FloodTest, AClientThatNeverReadsIsClosedOnceItsUnsentRepliesPassTheBound) {
    Start();
    TRet_Login me;
    auto deaf = Guest("deaf", &me, 4096);
    std::string text(1000, ' '); // random bytes, which deflate cannot shrink
    std::uint32_t seed = 5;
    for (auto& ch : text) {
        seed = seed * 1664525u + 1013904223u;
        ch = static_cast<char>(0x21 + (seed >> 8) % 0x5E);
    }
    TEvent_Chat_Text line;
    line.Text = text;
    // Far more than the bound and any socket buffers, sent a part at a time.
    for (int part = 0; part < 40; ++part) {
        bool open = OnGameThread([&] {
            Session* s = core->Game().FindUser(me.UID);
            for (int i = 0; s && i < 100; ++i)
                core->Game().Send(*s, line);
            return s != nullptr;
        });
        if (!open || log.Contains("too many unsent replies"))
            break;
    }
    EXPECT_TRUE(log.WaitFor("too many unsent replies"));
    EXPECT_TRUE(deaf->WaitClosed(std::chrono::seconds(10)));
    ExpectBystanderServed();
}

} // namespace
} // namespace server
