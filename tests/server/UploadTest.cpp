/*
 * Runs a real UploadServer on a free port and talks to it over TLS, as the game does, and over
 * plain sockets where a connection must stay idle. Voice messages and photos are posted as forms,
 * then fetched back from the addresses where they should be served. The refusals cover bad forms,
 * oversized or costly images, forged checksums and paths outside the two media folders.
 * UploadLimitTest starts the same server with small limits to check the bounds on connections and
 * request time.
 */
#include "MediaSamples.h"
#include "TestSupport.h"
#include "UploadForms.h"
#include "server/Certificates.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/UploadServer.h"

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace server {
namespace {

// Each test gets its own folder, store, certificates and running server. SetUp builds them in the
// order they depend on each other: the server needs the store and the certificates, and the client
// needs the server's port and CA.
class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.data_dir = dir.Path();
        // Port 0 lets the system choose a free port; Start returns the one in use, and the client
        // and the expected addresses are built from it.
        settings.upload_port = 0;
        store = std::make_unique<Store>(dir.Path() + "/tessaro.db");
        certs = EnsureCertificates(dir.Path() + "/tls", {"127.0.0.1"});
        uploads = std::make_unique<UploadServer>(settings, *store, certs);
        port = uploads->Start();
        client = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        client->set_ca_cert_path(certs.ca_cert.string().c_str());
        client->enable_server_certificate_verification(true);
    }

    httplib::Result PostVoice(const std::string& token, const std::string& wave, int rate = 16000) {
        return client->Post("/", test::VoiceForm(token, wave, rate));
    }

    httplib::Result PostPhoto(const std::string& image, const std::string& cmd = "{\"UId\":7}") {
        return client->Post("/", test::PhotoForm(image, cmd));
    }

    // Makes a sine wave with one mu-law byte per sample, then compresses it. At 16000 samples a
    // second the step of 0.17 radians is a tone of about 433 Hz.
    static std::string Tone(int samples) {
        std::string mulaw;
        for (int i = 0; i < samples; ++i)
            mulaw += static_cast<char>(test::MuLawEncode(static_cast<int>(9000 * std::sin(i * 0.17))));
        return test::Zip(mulaw);
    }

    // Members are destroyed from the last to the first, so the client and the server go before the
    // store, the log and the folder that they use.
    test::TempDir dir;
    test::LogCapture log;
    Settings settings;
    std::unique_ptr<Store> store;
    CertificateFiles certs;
    std::unique_ptr<UploadServer> uploads;
    std::unique_ptr<httplib::SSLClient> client;
    int port = 0;
};

TEST_F(UploadTest, AVoiceMessageBecomesAnMp3AtTheAddressInTheReply) {
    auto res = PostVoice("tessa", Tone(12000));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    auto url_at = res->body.find("\"Voice_Url\":\"");
    ASSERT_NE(url_at, std::string::npos) << res->body;
    // The address starts 13 characters after the match, the length of "Voice_Url":" with its
    // quotes and colon, and runs to the next quote.
    auto url = res->body.substr(url_at + 13, res->body.find('"', url_at + 13) - url_at - 13);
    auto prefix = "https://127.0.0.1:" + std::to_string(port) + "/voice/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_TRUE(uploads->Urls().VoiceId(url));
    EXPECT_EQ(res->body, "{\"data\":{\"Voice_Url\":\"" + url + "\"}}");

    // The client is already bound to the host and port, so just the path is requested.
    auto got = client->Get(url.substr(url.find("/voice/")).c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "audio/mpeg");
    auto audio = test::DecodeMp3(got->body);
    EXPECT_EQ(audio.rate, 16000);
    // MP3 stores sound in blocks of fixed size, so the decoded length need not match exactly. The
    // 200 samples allowed are 12.5 ms at this rate.
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), 12000, 200);
    EXPECT_FALSE(log.Contains("tessa")) << "the token is never logged";
}

TEST_F(UploadTest, BadVoiceFormsAre400WithAJsonError) {
    struct Case {
        const char* what;
        std::string token, wave;
        int rate;
    };
    // Each case spoils one thing and keeps the rest valid, so the 400 can be put down to it. The
    // bomb is 32 MB of one repeated byte, which compresses to a tiny fraction of that; the empty
    // recording is a valid zlib stream with no samples in it.
    for (const auto& c : std::vector<Case>{
             {"wrong token", "abcde", Tone(100), 16000},
             {"not zlib", "tessa", "raw bytes", 16000},
             {"compressed bomb", "tessa", test::Zip(std::string(32 << 20, '\x7f')), 16000},
             {"empty recording", "tessa", test::Zip(""), 16000},
             {"odd rate", "tessa", Tone(100), 1},
         }) {
        auto res = PostVoice(c.token, c.wave, c.rate);
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, 400) << c.what;
        EXPECT_EQ(res->body.rfind("{\"error\":", 0), 0u) << c.what << ": " << res->body;
    }
    // The JSON is well formed but has a number for the token and a string for the rate, so it
    // parses and then fails on the types.
    httplib::MultipartFormDataItems wrong_types = {
        {"AppId", "TVoiceTalk", "", ""},
        {"Method", "UploadVoice", "", ""},
        {"Cmd", "{\"Token\":5,\"Frequency\":\"16000\",\"Channels\":1}", "", ""},
    };
    EXPECT_EQ(client->Post("/", wrong_types)->status, 400);
    EXPECT_EQ(client->Post("/", "hello", "text/plain")->status, 400);
    EXPECT_EQ(client->Post("/", httplib::MultipartFormDataItems{{"AppId", "Other", "", ""}})->status, 400);
}

TEST_F(UploadTest, APhotoIsKeptUnderItsCrcAndServedAsJpeg) {
    auto jpeg = test::MakeJpeg(128, 128);
    auto res = PostPhoto(jpeg);
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    // Eight hex digits and the closing zero. Leading zeros are kept, because this text is the key
    // in the store, the name in the address and the value in the reply.
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08lx",
                  crc32(0L, reinterpret_cast<const Bytef*>(jpeg.data()), static_cast<uInt>(jpeg.size())));
    EXPECT_EQ(res->body, std::string("{\"data\":{\"Crc32\":\"") + crc + "\"}}");
    EXPECT_TRUE(store->Upload(UploadKind::Photo, crc));
    auto got = client->Get((std::string("/photo/") + crc + ".jpg").c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(got->body, jpeg);
}

TEST_F(UploadTest, PhotosThatAreNotSmallJpegsAreRefused) {
    // In turn: a JPEG 1100 pixels wide, the signature of another image format, no bytes at all,
    // and 1,100,000 bytes that are no JPEG.
    for (const auto& image :
         {test::MakeJpeg(1100, 64), std::string("GIF89a"), std::string(), std::string(1100000, 'x')}) {
        auto res = PostPhoto(image);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
    }
    // The picture is acceptable here, which leaves the text in place of a numeric UId as the
    // reason for the refusal.
    EXPECT_EQ(PostPhoto(test::MakeJpeg(16, 16), "{\"UId\":\"seven\"}")->status, 400);
}

// Photos are known by their checksum only: a forged file with the checksum
// of another player's photo must not replace it, while the same photo sent
// again (a retried upload) is taken.
TEST_F(UploadTest, AStoredPhotoIsNeverReplacedByOtherBytesOfTheSameChecksum) {
    const auto photo = test::MakeJpeg(64, 64);
    auto first = PostPhoto(photo, "{\"UId\":7}");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 200) << first->body;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(photo.data()), static_cast<uInt>(photo.size())));
    char name[9];
    std::snprintf(name, sizeof name, "%08x", crc);

    // Progressive coding gives a valid JPEG with other bytes, and WithCrc brings it to the
    // checksum of the first photo.
    const auto forged = test::WithCrc(test::MakeJpeg(64, 64, test::JpegScans::Progressive), crc);
    // Without equal checksums the two photos would not compete for one name, and the refusal below
    // would prove nothing.
    ASSERT_EQ(crc32(0L, reinterpret_cast<const Bytef*>(forged.data()), static_cast<uInt>(forged.size())),
              crc);
    auto refused = PostPhoto(forged, "{\"UId\":8}");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->body,
              std::string("{\"error\":\"a different photo is stored under checksum ") + name + "\"}");
    auto served = client->Get((std::string("/photo/") + name + ".jpg").c_str());
    ASSERT_TRUE(served);
    EXPECT_EQ(served->body, photo);

    // A client that missed the first reply may send the photo again, so equal bytes must get the
    // same answer as before, not the refusal.
    auto again = PostPhoto(photo, "{\"UId\":7}");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200) << again->body;
    EXPECT_EQ(again->body, first->body);
}

TEST_F(UploadTest, APhotoOfThousandsOfScansIsRefusedBeforeItsFullDecode) {
    // Valid scans, one per coefficient; and one scan repeated to fill 1 MB.
    for (const auto& image :
         {test::MakeJpeg(128, 128, test::JpegScans::EveryCoefficient), test::ScanBomb(1000000)}) {
        // The test of a kept photo uploads an ordinary JPEG of 128 by 128 pixels with success, so
        // the size of the first image is not what gets it refused.
        auto res = PostPhoto(image);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400);
        // Stopped at the scan limit, or on a busy machine at the time limit first.
        EXPECT_TRUE(res->body.find("more than 64 scans") != std::string::npos ||
                    res->body.find("decoding takes too long") != std::string::npos)
            << res->body;
    }
}

TEST_F(UploadTest, AnythingElseIs404) {
    // The voice name has the right form but was not uploaded. The others try to reach the database
    // and the keys in the data folder, directly, through "..", and through "%2e%2e", which decodes
    // to the same two dots.
    for (const char* path : {"/", "/voice/0123456789abcdef.mp3", "/photo/../tessaro.db", "/tessaro.db",
                             "/photo/%2e%2e/tls/ca.key", "/tls/server.key"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(UploadTest, CertificatesAreMadeOnceAndKeptAcrossStarts) {
    // A second call on the same folder stands for a restart. A newly made certificate would differ
    // from the one read first.
    auto again = EnsureCertificates(dir.Path() + "/tls", {"127.0.0.1"});
    std::ifstream a(certs.ca_cert), b(again.ca_cert);
    std::string first((std::istreambuf_iterator<char>(a)), {}),
        second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(first, second);
    // Two files that could not be read would also compare equal, as empty strings; this check
    // rules that out.
    EXPECT_NE(first.find("BEGIN CERTIFICATE"), std::string::npos);
}

// An endpoint that admits two connections from one address and three in
// all, and gives each request 300 ms.
class UploadLimitTest : public UploadTest {
protected:
    // The limits come first because the base SetUp builds and starts the server from these
    // settings.
    void SetUp() override {
        settings.upload_connections_per_address = 2;
        settings.upload_connections = 3;
        settings.upload_request_time = std::chrono::milliseconds(300);
        UploadTest::SetUp();
    }

    // A plain TCP connection from a loopback address of its own that sends nothing.
    int Connect(const char* from) {
        int fd = test::ConnectFrom(from, port);
        EXPECT_GE(fd, 0) << from;
        fds.push_back(fd);
        return fd;
    }

    // The server ended the connection within the time (the wait is generous).
    static bool EndedByServer(int fd, std::chrono::milliseconds within = std::chrono::seconds(10)) {
        // A socket becomes readable both when data arrives and when the connection ends. recv
        // tells them apart: 0 is an orderly close and a negative result a reset, while a received
        // byte means the server answered instead.
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(within.count())) != 1)
            return false;
        char byte;
        return recv(fd, &byte, 1, 0) <= 0;
    }

    // The server notices connections in its own time, so the count is polled every 10 ms for up to
    // 5 seconds before it is checked.
    void WaitForOpen(int n) {
        for (int i = 0; i < 500 && uploads->OpenConnections() != n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(uploads->OpenConnections(), n);
    }

    // The idle sockets are closed here, while the server still runs; it is destroyed with the
    // fixture's members afterwards.
    void TearDown() override {
        for (int fd : fds)
            close(fd);
    }

    std::vector<int> fds;
};

TEST_F(UploadLimitTest, ConnectionsAreBoundedPerAddressAndInTotal) {
    int idle1 = Connect("127.0.0.2"), idle2 = Connect("127.0.0.2");
    // Both connections must be counted before the third arrives, or it could be let in as one of
    // the first two.
    WaitForOpen(2);
    EXPECT_TRUE(EndedByServer(Connect("127.0.0.2"))) << "a third from the same address";
    // Another address still gets in, up to the endpoint's total.
    auto honest = PostPhoto(test::MakeJpeg(32, 32));
    ASSERT_TRUE(honest);
    EXPECT_EQ(honest->status, 200);
    // With the two idle connections this makes three, the endpoint's total. The next one comes
    // from an address with no connection of its own, so just the total can turn it away.
    int other = Connect("127.0.0.3");
    WaitForOpen(3);
    EXPECT_TRUE(EndedByServer(Connect("127.0.0.4"))) << "past the total";
    // None of the idle ones sends its request in time.
    for (int fd : {idle1, idle2, other})
        EXPECT_TRUE(EndedByServer(fd));
    // Connections that ran out of time must give their places back, or the endpoint would stay
    // full.
    WaitForOpen(0);
    EXPECT_TRUE(
        log.Contains("upload: refused a connection from 127.0.0.2: too many connections from this address"));
    EXPECT_TRUE(log.Contains("its request was not in within its time"));
}

TEST_F(UploadLimitTest, ABodyThatTricklesInPastTheDeadlineEndsTheRequest) {
    // The form is put together by hand because the body has to go out in small pieces, with its
    // full length announced at the start.
    const auto form = test::PhotoForm(test::MakeJpeg(64, 64), "{\"UId\":7}");
    std::string body;
    const std::string boundary = "tessaro-slow-body";
    for (const auto& item : form)
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + item.name + "\"\r\n\r\n" +
                item.content + "\r\n";
    body += "--" + boundary + "--\r\n";
    std::size_t sent = 0;
    int chunks = 0;
    auto res = client->Post(
        "/", body.size(),
        [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // 100 bytes every 50 ms: several seconds for the whole photo.
            if (++chunks > 200)
                return false;
            // At this pace about six pieces, or 600 bytes, fit into the 300 ms a request is given.
            // The cap of 200 pieces ends the test after some 10 seconds if the server does not
            // step in.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::size_t n = std::min<std::size_t>(100, body.size() - offset);
            // Counts the bytes offered so far, including a piece whose write then fails.
            sent = offset + n;
            return sink.write(body.data() + offset, n);
        },
        "multipart/form-data; boundary=" + boundary);
    // The client may see an error status or a broken connection with no response, depending on
    // when the server cuts it off. Both are fine; success is not.
    EXPECT_FALSE(res && res->status == 200);
    EXPECT_LT(sent, body.size());
    // The server may log the line after the client has given up, hence the wait instead of a
    // single look.
    EXPECT_TRUE(log.WaitFor("its request was not in within its time"));
}

} // namespace
} // namespace server
