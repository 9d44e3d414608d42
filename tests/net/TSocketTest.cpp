/*
 * Runs a real TSocket against a FrameServer on the loopback address. The socket's receive thread
 * reads bytes, cuts them into frames and queues the results. Nothing reaches the listeners until
 * the test calls Update, which the Pump_Until helpers do repeatedly. The listeners write short
 * strings into the shared Delivered list, and the tests compare that list and the captured log
 * with what they expect. Most tests start with Connect, which also waits for the OnConnected
 * event.
 */
#include "net/TSocket.h"
#include "net/DecoderTable.h"
#include "support/FrameServer.h"
#include "support/LogCapture.h"
#include "support/Ports.h"
#include "support/Wait.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kService = "TSocketTest_Service";

struct TEvent_Sample : TBase_Cmd {
    int N = 0;
    TString Text = "";
    TEvent_Sample() : TBase_Cmd(kService, "TEvent_Sample") {}
    TESSARO_RECORD(TEvent_Sample, N, Text)
};

struct TReq_Sample : TBase_Cmd {
    int N = 0;
    TString Text;
    TReq_Sample() : TBase_Cmd(kService, "TReq_Sample") {}
    TESSARO_RECORD(TReq_Sample, N, Text)
};

// What the pump delivered, in order: "event:<name>:<message>" or "cmd:<N>".
std::vector<std::string>& Delivered() {
    // Static because the handlers in SetUp are registered once per process and outlive the fixture
    // that registered them, so they cannot hold a reference to a member.
    static std::vector<std::string> d;
    return d;
}

class TSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The initializer of a local static runs once, so later tests reuse the registration.
        // Repeating it would have no use, as the first handler of a service is the one that
        // counts.
        static bool registered = [] {
            TBase_Cmd::Add_Deserialize(kService,
                                       net::DecoderTable::Of<TEvent_Sample, TReq_Sample>().As_Decoder());
            TSocket::Add_CmdEvent(kService, [](const std::shared_ptr<TBase_Cmd>& cmd) {
                // A record of another type shows up under its Job_Id instead of its number.
                auto* s = dynamic_cast<TEvent_Sample*>(cmd.get());
                Delivered().push_back("cmd:" + (s ? std::to_string(s->N) : cmd->Job_Id));
            });
            // Only the first handler of a service counts.
            TSocket::Add_CmdEvent(kService,
                                  [](const std::shared_ptr<TBase_Cmd>&) { Delivered().push_back("second"); });
            return true;
        }();
        (void)registered;
        // The list is shared between tests, so leftovers of the previous one must go before this
        // socket gets its listener.
        Delivered().clear();
        socket.OnSocketEvent.AddListener([](TSocket&, const TSocketEventArgs& e) {
            Delivered().push_back("event:" + std::string(TSocketEventArgs::Name(e.ID)) + ":" +
                                  e.Message().value_or(""));
        });
    }

    // Connects and waits for the connection's event, the n-th of the test.
    void Connect(std::size_t n = 1) {
        // A result of 0 means that the attempt has started. Success is reported later through an
        // event, so the helper goes on to pump. A failed ASSERT here leaves this helper but not
        // the calling test.
        ASSERT_EQ(socket.Connect("127.0.0.1", server.Port()), 0);
        ASSERT_TRUE(server.Accept());
        // Counts events since Delivered was last cleared. A test that reconnects without clearing
        // has to pass 2.
        ASSERT_TRUE(Pump_Until([&] { return Count("event:OnConnected:") == n; }));
    }

    template <class Done> bool Pump_Until(Done&& done, std::chrono::milliseconds timeout = 5s) {
        return test_support::Pump_Until([&] { socket.Update(); }, done, timeout);
    }

    // Matches whole strings, so a lost event is found only with its full message.
    std::size_t Count(const std::string& item) const {
        return static_cast<std::size_t>(std::count(Delivered().begin(), Delivered().end(), item));
    }

    static Bytes Sample(int n, std::string_view text = "") {
        TEvent_Sample s;
        s.N = n;
        s.Text = std::string(text);
        return test_support::FrameServer::Frame(s);
    }

    static Bytes Concat(std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    // Waits a little more and checks that nothing else arrived.
    void Expect_Delivered(const std::vector<std::string>& expected) {
        // The condition is never true, so this pumps for the full 100 ms and gives a surplus event
        // or message time to appear.
        Pump_Until([] { return false; }, 100ms);
        EXPECT_EQ(Delivered(), expected);
    }

    test_support::LogCapture log;
    test_support::FrameServer server;
    // Declared last and so destroyed first, while the server and the log capture still exist.
    TSocket socket;
};

TEST_F(TSocketTest, TwoFramesInOneReadAreDecodedInOrderWithContinue) {
    Connect();
    Bytes second = Sample(2);
    // Sent in one call, so that the second frame is already in the buffer when the first one is
    // decoded.
    ASSERT_TRUE(server.Send(Concat({Sample(1), second})));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:2") == 1; }));
    Expect_Delivered({"event:OnConnected:", "cmd:1", "cmd:2"});

    auto lines = log.Lines();
    auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
    // The logged number is the count of bytes left after the first frame, which is the size of the
    // second.
    auto continued = at("Continue:" + std::to_string(second.size()));
    auto rcv = "===> Rcv:" + std::string(kService) + "  TEvent_Sample";
    auto first = at(rcv);
    // Finds the last match. base() points one past it, hence the -1: for a match at index 6,
    // base() is at 7. With no match the result is -1 and the comparison below fails.
    auto last = std::find(lines.rbegin(), lines.rend(), rcv).base() - lines.begin() - 1;
    EXPECT_LT(first, continued);
    EXPECT_LT(continued, last);
    EXPECT_EQ(log.Count_Prefix("===> Rcv:"), 2u);
    EXPECT_EQ(log.Count_Prefix("    Data:{\"Cmd_Id\""), 2u);
}

TEST_F(TSocketTest, FrameSplitAnywhereIsDecodedOnce) {
    Connect();
    Bytes frame = Sample(7, "split");
    // A frame starts with a 4-byte length word and a 4-byte CRC. The cuts fall inside the word,
    // between the two, inside the CRC, right after the header and one byte into the payload. The
    // last entry combines several cuts.
    const std::vector<std::vector<std::size_t>> cuts = {{1}, {3}, {4}, {5},
                                                        {7}, {8}, {9}, {2, 6, 8, frame.size() - 1}};
    for (const auto& c : cuts) {
        Delivered().clear();
        ASSERT_TRUE(server.Send_Split(frame, c, 15ms));
        ASSERT_TRUE(Pump_Until([&] { return Count("cmd:7") == 1; })) << c.front();
    }
    Expect_Delivered({"cmd:7"});
}

TEST_F(TSocketTest, BadCrcDropsThatFrameAndKeepsTheConnection) {
    Connect();
    Bytes bad = Sample(1);
    // Byte 4 is the first byte of the CRC. The length word before it stays intact, so the receiver
    // still knows where the next frame begins.
    bad[4] ^= 1;
    ASSERT_TRUE(server.Send(Concat({bad, Sample(2)})));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:2") == 1; }));
    Expect_Delivered({"event:OnConnected:", "cmd:2"});
    EXPECT_EQ(log.Count("Crc32 Error!!!"), 1u);
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(TSocketTest, PayloadWithTopBitsClearIsTakenPlain) {
    Connect();
    // The final false asks for an uncompressed payload, so the flag at the top of the length word
    // stays clear.
    ASSERT_TRUE(
        server.Send(test_support::FrameServer::Frame(kService, "TEvent_Sample", R"({"N":5})", false)));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:5") == 1; }));
}

TEST_F(TSocketTest, ConnectWhileConnectedReturnsOneAndQueuesNothing) {
    Connect();
    // The result 1 means already connected. The attempt must leave no event and no second
    // connection on the server.
    EXPECT_EQ(socket.Connect("127.0.0.1", server.Port()), 1);
    Expect_Delivered({"event:OnConnected:"});
    EXPECT_EQ(server.Accepted(), 1);
}

TEST_F(TSocketTest, ServerCloseGivesExactlyOneLost) {
    Connect();
    server.Close();
    ASSERT_TRUE(Pump_Until([&] { return Count("event:OnConnect_Lost:ReceiveData連線失敗!!!") == 1; }));
    Expect_Delivered({"event:OnConnected:", "event:OnConnect_Lost:ReceiveData連線失敗!!!"});
    EXPECT_FALSE(socket.IsConnected());
    // The number in this log line is the byte count of a read, and 0 is how TCP reports that the
    // peer has closed.
    EXPECT_TRUE(log.Contains("=============>0"));
    EXPECT_TRUE(log.Contains("OnConnect_Lost"));
}

TEST_F(TSocketTest, SocketEventComesBeforeAMessageOfTheSameFrame) {
    Connect();
    Delivered().clear();
    // The message arrives before the close, yet one Update delivers the lost event first: socket
    // events are drained ahead of messages.
    ASSERT_TRUE(server.Send(Sample(3)));
    server.Close();
    // Both are queued before the pump runs.
    ASSERT_TRUE(test_support::Pump_Until([] {}, [&] { return log.Contains("=============>0"); }));
    // The receive thread queues the event just after that line: give it the moment.
    std::this_thread::sleep_for(200ms);
    socket.Update();
    EXPECT_EQ(Delivered(),
              (std::vector<std::string>{"event:OnConnect_Lost:ReceiveData連線失敗!!!", "cmd:3"}));
}

// Every frame of up to 2048 bytes arrives, however TCP cuts it: the receive
// never asks for more than the buffer's free space.
TEST_F(TSocketTest, LargeFramesArriveWhateverTheCuts) {
    Connect();
    // Plain frames, so that their size is exact.
    auto big = [](int n, std::size_t frame_size) {
        // Builds a body with an empty Text and then pads it to the wanted frame size. For n = 1
        // the body has 17 bytes and fixed is 46, so a 2048-byte frame gets 1985 letters.
        std::string body = "{\"N\":" + std::to_string(n) + ",\"Text\":\"\"}";
        std::size_t fixed =
            8 + 6 + std::string_view(kService).size() + std::string_view("TEvent_Sample").size();
        // Two characters from the end is the gap between Text's quotes, so the padding lands
        // inside the string and the JSON stays valid.
        body.insert(body.size() - 2, frame_size - fixed - body.size(), 'p');
        return test_support::FrameServer::Frame(kService, "TEvent_Sample", body, false);
    };
    Bytes a = big(1, 2048);
    Bytes b = big(2, 1500);
    ASSERT_EQ(a.size(), 2048u);
    Bytes both = Concat({b, a, b});
    // The frames cover bytes 0 to 1499, 1500 to 3547 and 3548 to 5047. The cuts fall 10 bytes
    // before the end of the first, 100 bytes into the second, at its middle, one byte before its
    // end, and at many small steps.
    for (std::vector<std::size_t> cuts :
         std::vector<std::vector<std::size_t>>{{1500 - 10},
                                               {1500 + 100},
                                               {1500 + 1024},
                                               {700, 1500 + 2047},
                                               {1, 2, 3, 4, 5, 6, 7, 8, 2000, 3000}}) {
        Delivered().clear();
        ASSERT_TRUE(server.Send_Split(both, cuts, 10ms));
        ASSERT_TRUE(Pump_Until([&] { return Delivered().size() == 3; }));
        EXPECT_EQ(Delivered(), (std::vector<std::string>{"cmd:2", "cmd:1", "cmd:2"}));
    }
    EXPECT_TRUE(socket.IsConnected());
}

TEST_F(TSocketTest, FrameLargerThanTheBufferDropsAtOnce) {
    Connect();
    Bytes word = {0xF9, 0x07, 0x00, 0x80}; // 2041 + 8 = 2049 bytes, compressed
    // The length word alone is sent. The socket must reject the size at once instead of waiting
    // for a CRC and payload that could not fit.
    ASSERT_TRUE(server.Send(word));
    const std::string lost =
        "event:OnConnect_Lost:ReceiveDataframe of 2049 bytes is larger than the 2048-byte "
        "receive buffer";
    ASSERT_TRUE(Pump_Until([&] { return Count(lost) == 1; }));
    EXPECT_TRUE(server.Wait_Client_Closed());
}

TEST_F(TSocketTest, NewConnectionStartsWithAnEmptyBuffer) {
    Connect();
    Bytes frame = Sample(1);
    // Eleven bytes are the 8-byte header and 3 bytes of payload, so an unfinished frame stays in
    // the buffer.
    ASSERT_TRUE(server.Send(Bytes(frame.begin(), frame.begin() + 11)));
    // Waits for the log to show that the bytes were read. Closing earlier could end the connection
    // before there is anything left over to test.
    ASSERT_TRUE(test_support::Pump_Until([] {}, [&] { return log.Contains("=============>11"); }));
    server.Close();
    ASSERT_TRUE(Pump_Until([&] { return Count("event:OnConnect_Lost:ReceiveData連線失敗!!!") == 1; }));

    Delivered().clear();
    Connect();
    // If the 11 old bytes were still there, this frame would be taken as the rest of the
    // unfinished one and cmd:2 would not appear.
    ASSERT_TRUE(server.Send(Sample(2)));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:2") == 1; }));
    Expect_Delivered({"event:OnConnected:", "cmd:2"});
}

TEST_F(TSocketTest, CompressedBombDropsTheConnection) {
    // One MiB of almost identical bytes shrinks to about a thousandth, so a small frame can
    // inflate to far more than the 65536 bytes allowed.
    Bytes payload(1u << 20, 'x');
    payload[0] = 1;
    Bytes z(compressBound(static_cast<uLong>(payload.size())));
    // compress reads this as the room available and overwrites it with the size actually used,
    // which the frame needs below.
    uLongf len = static_cast<uLongf>(z.size());
    ASSERT_EQ(compress(z.data(), &len, payload.data(), static_cast<uLong>(payload.size())), Z_OK);
    Bytes frame(8);
    // The top bit marks the payload as compressed and the low bits hold its compressed length.
    std::uint32_t word = 0x80000000u | static_cast<std::uint32_t>(len);
    // The checksum covers the compressed bytes, so it can be checked before anything is inflated.
    std::uint32_t crc = crc32(0, z.data(), static_cast<uInt>(len));
    for (int i = 0; i < 4; ++i) {
        // Both words go out with the low byte first: a length of 0x7F9 starts with F9 07.
        frame[i] = static_cast<std::uint8_t>(word >> (8 * i));
        frame[4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    }
    frame.insert(frame.end(), z.begin(), z.begin() + len);
    // The frame has to fit the receive buffer, or the socket would drop it for its size and the
    // inflate limit would not be tested.
    ASSERT_LE(frame.size(), 2048u);

    Connect();
    ASSERT_TRUE(server.Send(frame));
    ASSERT_TRUE(Pump_Until([&] {
        return Count("event:OnConnect_Lost:ReceiveDatainflated payload is larger than 65536 bytes") == 1;
    }));
}

TEST_F(TSocketTest, BadBodiesTakeTheLostPath) {
    // Holds the start of each message. For broken JSON, further text from the parser may follow.
    // Unlike a bad CRC, a bad body ends the connection.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"N":)", "ReceiveDatabad JSON body: "},
        {R"({"N":"one"})", "ReceiveDataTEvent_Sample.N: wrong JSON type"},
    };
    for (const auto& [body, message] : cases) {
        Delivered().clear();
        Connect();
        ASSERT_TRUE(server.Send_Message(kService, "TEvent_Sample", body));
        // Two entries per round: the connect and the loss. The list is cleared at the top of the
        // loop, so Connect can keep waiting for one event.
        ASSERT_TRUE(Pump_Until([&] { return Delivered().size() == 2; })) << body;
        // rfind with position 0 matches only at the start of the string, which makes this a prefix
        // test.
        EXPECT_EQ(Delivered()[1].rfind("event:OnConnect_Lost:" + message, 0), 0u) << Delivered()[1];
        EXPECT_TRUE(server.Wait_Client_Closed());
    }
}

TEST_F(TSocketTest, UnknownServiceOrNameIsLoggedAndDropped) {
    Connect();
    // The valid frame comes last. Its arrival proves that the two unknown ones were passed over
    // without losing the place in the stream or the connection.
    ASSERT_TRUE(server.Send(
        Concat({test_support::FrameServer::Frame("TNobody_Service", "TEvent_X", R"({"a":1})"),
                test_support::FrameServer::Frame(kService, "TEvent_Unknown", R"({"b":2})"), Sample(4)})));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:4") == 1; }));
    Expect_Delivered({"event:OnConnected:", "cmd:4"});
    EXPECT_EQ(log.Count("TBase_Cmd:==null"), 2u);
    EXPECT_TRUE(log.Contains(R"({"a":1})"));
    EXPECT_TRUE(log.Contains(R"({"b":2})"));
}

TEST_F(TSocketTest, SendFramesTheRecordForTheServer) {
    Connect();
    TReq_Sample req;
    req.N = 9;
    req.Text = "出牌";
    socket.Send_Cmd(req);
    // Reads the record on the server's side, so the client's framing and its JSON are checked
    // together, including text outside ASCII.
    auto got = server.Read_Record<TReq_Sample>();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->N, 9);
    EXPECT_EQ(got->Text, "出牌");
    EXPECT_EQ(log.Count("send message error"), 0u);
}

TEST_F(TSocketTest, ClientDisconnectIsQuietAndSendAfterItIsDropped) {
    Connect();
    // Closing from this side gives no OnConnect_Lost, unlike a close by the server.
    socket.Disconnect(0);
    EXPECT_TRUE(server.Wait_Client_Closed());
    EXPECT_FALSE(socket.IsConnected());
    socket.Send_Cmd(TReq_Sample());
    Expect_Delivered({"event:OnConnected:"});
    EXPECT_TRUE(log.Contains("False"));

    // Cleared so that the check below sees only lines written after Discount.
    log.Clear();
    socket.Discount(); // not connected: the closed socket stays
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_FALSE(log.Contains("FSocket==null"));
}

TEST_F(TSocketTest, DiscountForgetsTheSocket) {
    EXPECT_FALSE(socket.IsConnected());
    // IsConnected writes this line when there is no socket object at all, as here before the first
    // Connect. The log therefore tells a forgotten socket from one that is merely closed.
    EXPECT_EQ(log.Count("FSocket==null"), 1u);
    Connect();
    // Called while connected, it closes the connection and also lets go of the socket, again
    // without a lost event.
    socket.Discount();
    EXPECT_TRUE(server.Wait_Client_Closed());
    log.Clear();
    EXPECT_FALSE(socket.IsConnected());
    EXPECT_TRUE(log.Contains("FSocket==null"));
    Expect_Delivered({"event:OnConnected:"});
}

TEST_F(TSocketTest, RefusedConnectIsAnError) {
    int port;
    {
        // The inner scope destroys the server and frees its port before the connect below, while
        // port keeps the number.
        test_support::FrameServer closed; // a port that nobody listens on any more
        port = closed.Port();
    }
    // A refusal is not known yet when Connect returns, so the result is still 0 and the error
    // comes as an event.
    ASSERT_EQ(socket.Connect("127.0.0.1", port), 0);
    ASSERT_TRUE(Pump_Until([&] { return !Delivered().empty(); }));
    Expect_Delivered({"event:OnConnect_Err:ConnectionRefused"});
}

TEST_F(TSocketTest, ConnectThatCannotStartReturnsMinusOne) {
    // Neither address can be used: the .invalid domain is reserved and does not resolve, and 999
    // is out of range for an IPv4 part.
    for (std::string address : {"no-such-host.invalid", "999.1.1.1"}) {
        Delivered().clear();
        EXPECT_EQ(socket.Connect(address, server.Port()), -1) << address;
        // One Update is enough, because the error event is already queued when Connect returns -1.
        socket.Update();
        ASSERT_EQ(Delivered().size(), 1u) << address;
        EXPECT_EQ(Delivered()[0].rfind("event:OnConnect_Err:", 0), 0u);
        // Some reason must follow the prefix, but its wording is left open.
        EXPECT_GT(Delivered()[0].size(), std::string("event:OnConnect_Err:").size());
    }
}

TEST_F(TSocketTest, ConnectAgainWhileAConnectIsPendingStartsAfresh) {
    // A connect that hangs is abandoned by the next Connect, which must not wait for it.
    test_support::Stalled_Loopback_Port stalled;
    EXPECT_EQ(socket.Connect("127.0.0.1", stalled.Port()), 0);
    socket.Update();
    EXPECT_FALSE(socket.IsConnected()) << "the stalled connect must not complete";
    auto started = std::chrono::steady_clock::now();
    Delivered().clear();
    socket.Disconnect(0);
    Connect();
    // Connect itself would wait up to 5 seconds for its event, so this tighter bound is what
    // catches a wait on the stalled attempt.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    // The abandoned attempt must not report a connection of its own.
    EXPECT_EQ(Count("event:OnConnected:"), 1u);
}

TEST_F(TSocketTest, ReconnectAfterLossWorks) {
    Connect();
    server.Close();
    ASSERT_TRUE(Pump_Until([&] { return Count("event:OnConnect_Lost:ReceiveData連線失敗!!!") == 1; }));
    // Delivered was not cleared, so it still holds the first OnConnected and the new one is the
    // second.
    Connect(2);
    ASSERT_TRUE(server.Send(Sample(8)));
    ASSERT_TRUE(Pump_Until([&] { return Count("cmd:8") == 1; }));
    EXPECT_EQ(Count("event:OnConnected:"), 2u);
}

} // namespace
