/*
 * Runs the HTTP client against real servers on the loopback address and checks how each kind of
 * outcome is reported: content, HTTP error, network error, timeout, size cap and cancel. Each
 * server listens on its own thread, while requests are started on the test's thread and move on
 * only as that thread polls. A test therefore starts its requests, waits for them by polling, and
 * then reads the results. Handlers refer to locals of the test, so those must be declared before
 * the Running object, whose destructor joins the server's thread.
 */
#include "engine/HttpClient.h"
#include "engine/AudioClip.h"
#include "engine/ImageCodec.h"

#include "Mp3Tone.h"
#include "support/Ports.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

using engine::HttpClient;
using engine::HttpRequestPtr;

namespace {

// Polls as the frame loop would until the request ends.
void Await(const HttpRequestPtr& r) {
    // A steady clock keeps the limit at 20 seconds even if the system time is changed meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!r->Done() && std::chrono::steady_clock::now() < until) {
        HttpClient::Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A failed ASSERT leaves just this function, so the calling test goes on with a request that
    // has not ended. The URL tells which one it was.
    ASSERT_TRUE(r->Done()) << r->Url();
}

// A loopback server on an ephemeral port, running on its own thread.
template <typename Server> struct Running {
    // Must outlive this object. Declaring the server first in the test ensures that, as locals are
    // destroyed in reverse order.
    Server& server;
    int port = 0;
    std::thread thread;
    explicit Running(Server& s) : server(s) {
        server.set_keep_alive_max_count(1); // else stop() waits for the client's idle connection
        // Binding comes before the thread starts, so the port is known as soon as the constructor
        // returns.
        port = server.bind_to_any_port("127.0.0.1");
        // The thread captures this, so the object must stay where it was constructed.
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a short test could reach stop() before the server had begun to listen.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Running() {
        // The stop has to come first: the thread sits in listen_after_bind() until then, and
        // join() would wait for ever.
        server.stop();
        thread.join();
    }
};

std::string Url(int port, const std::string& path, const char* scheme = "http") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(port) + path;
}

} // namespace

TEST(HttpClient, GetPostAndErrorsAgainstALoopbackServer) {
    engine::Texture pic(3, 2);
    // Marks a single byte in a corner pixel, so a flipped or shifted picture would not compare
    // equal.
    pic.Pixel(2, 1)[0] = 200;
    const auto png = engine::ImageCodec::EncodePng(pic);
    const auto mp3 = Mp3Tone(16000);

    httplib::Server server;
    server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
        // The length is given because a string made from the bare literal would end at the zero
        // byte and hold just "a".
        res.set_content(std::string("a\0b", 3), "application/octet-stream");
    });
    server.Get("/pic", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    server.Get("/voice.mp3", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(mp3.begin(), mp3.end()), "audio/mpeg");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    std::string seen;
    server.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        const auto cmd = req.get_file_value("Cmd");
        const auto wave = req.get_file_value("WaveData");
        // Joins what arrived into one string, so a single comparison covers the field, the file
        // name, the type and the size. It is written on the server's thread before the response is
        // set, and the test reads it once the post has ended.
        seen = cmd.content + "|" + wave.filename + "|" + wave.content_type + "|" +
               std::to_string(wave.content.size());
        res.set_content(R"({"data":{"Voice_Url":"http://x/1.mp3"}})", "application/json");
    });
    Running running(server);

    auto bytes = HttpClient::Get(Url(running.port, "/bytes"));
    auto texture = HttpClient::GetTexture(Url(running.port, "/pic"));
    auto clip = HttpClient::GetAudioClip(Url(running.port, "/voice.mp3"));
    auto not_a_clip = HttpClient::GetAudioClip(Url(running.port, "/bytes"));
    auto missing = HttpClient::Get(Url(running.port, "/missing"));
    engine::HttpForm form;
    form.AddField("AppId", "TVoiceTalk");
    form.AddField("Cmd", R"({"Token":"abcde"})");
    form.AddBinaryData("WaveData", std::vector<std::uint8_t>(1000, 7), "WaveData");
    auto post = HttpClient::Post(Url(running.port, "/"), std::move(form));
    // The six requests are under way together and Poll takes no request as argument, so the order
    // of waiting does not matter.
    for (const auto& r : {bytes, texture, clip, not_a_clip, missing, post})
        Await(r);

    EXPECT_FALSE(bytes->IsError());
    EXPECT_EQ(bytes->Status(), 200);
    EXPECT_EQ(bytes->Text(), std::string("a\0b", 3));

    ASSERT_TRUE(texture->DownloadedTexture());
    EXPECT_EQ(texture->DownloadedTexture()->rgba, pic.rgba);

    ASSERT_TRUE(clip->DownloadedClip());
    EXPECT_EQ(clip->DownloadedClip()->Frequency(), 16000);
    // MP3 sound comes in whole frames, at this rate 576 samples or 36 ms each, so the length
    // cannot be met exactly. The tolerance is about four frames.
    EXPECT_NEAR(clip->DownloadedClip()->Length(), 1.0f, 0.15f);

    // A body that does not decode is no transfer error: there is simply no clip.
    EXPECT_FALSE(not_a_clip->IsError());
    EXPECT_FALSE(not_a_clip->DownloadedClip());

    EXPECT_TRUE(missing->IsHttpError());
    EXPECT_FALSE(missing->IsNetworkError());
    EXPECT_EQ(missing->Status(), 404);

    EXPECT_FALSE(post->IsError());
    EXPECT_EQ(seen, R"({"Token":"abcde"}|WaveData|application/octet-stream|1000)");
    EXPECT_EQ(post->Text(), R"({"data":{"Voice_Url":"http://x/1.mp3"}})");
    // The client lets go of finished requests by itself, even while the test still holds pointers
    // to them.
    EXPECT_EQ(HttpClient::Pending(), 0u);
}

TEST(HttpClient, RefusedConnectionIsANetworkError) {
    // Nothing listens on this port, so the connection is refused before any HTTP status can exist.
    const int port = test_support::Free_Loopback_Port();
    auto r = HttpClient::Get(Url(port, "/"));
    Await(r);
    EXPECT_TRUE(r->IsNetworkError());
    EXPECT_FALSE(r->IsHttpError());
    EXPECT_FALSE(r->Error().empty());
}

TEST(HttpClient, HttpsTrustsTheExtraCaFileOnly) {
    // The process id keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::temp_directory_path() / ("tessaro-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto cert = (dir / "cert.pem").string();
    const auto key = (dir / "key.pem").string();
    // The certificate is self-signed, so the same file can serve as the CA to trust. The address
    // stands in subjectAltName because the URL names the host by IP and verification compares the
    // two. The openssl program has to be on the path, or the test fails at the next check.
    const std::string cmd = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
                            " -addext subjectAltName=IP:127.0.0.1 -keyout " +
                            key + " -out " + cert + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    httplib::SSLServer server(cert.c_str(), key.c_str());
    server.Get("/",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    Running running(server);

    // Starts without an extra CA, so the certificate is unknown and the handshake has to fail.
    HttpClient::SetExtraCaFile({});
    auto untrusted = HttpClient::Get(Url(running.port, "/", "https"));
    Await(untrusted);
    EXPECT_TRUE(untrusted->IsNetworkError());

    HttpClient::SetExtraCaFile(cert);
    auto trusted = HttpClient::Get(Url(running.port, "/", "https"));
    Await(trusted);
    // The setting is static and would stay for later requests, naming a file that is deleted
    // below.
    HttpClient::SetExtraCaFile({});
    EXPECT_FALSE(trusted->IsError()) << trusted->Error();
    EXPECT_EQ(trusted->Text(), "ok");
    std::filesystem::remove_all(dir);
}

TEST(HttpClient, EachRequestHasItsTimeOutBodyCapAndCanBeCancelled) {
    // 3 MiB lies between the two caps used below: over 1 MiB and under 4 MiB.
    const std::string big(3u << 20, 'x');
    httplib::Server server;
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // Four times the 0.2 seconds allowed to the slow request, so a loaded machine is unlikely
        // to blur the result.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        res.set_content("late", "text/plain");
    });
    // With its length known, and sent in chunks of unknown total.
    server.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(big, "application/octet-stream");
    });
    server.Get("/big-chunked", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [&big](std::size_t offset, httplib::DataSink& sink) {
                                             if (offset >= big.size()) {
                                                 sink.done();
                                                 return true;
                                             }
                                             // The body is exactly 48 pieces of 64 KiB, so the
                                             // last write ends at its last byte. A size that is no
                                             // multiple of 64 KiB would make it read past the end.
                                             return sink.write(big.data() + offset, 64 * 1024);
                                         });
    });
    server.Get("/fast",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    Running running(server);

    auto slow = HttpClient::Get(Url(running.port, "/slow"), {.timeout = 0.2});
    auto capped = HttpClient::Get(Url(running.port, "/big"), {.max_body = 1u << 20});
    // No total is announced here, so the cap can only be applied by counting the bytes as they
    // arrive.
    auto capped_chunked = HttpClient::Get(Url(running.port, "/big-chunked"), {.max_body = 1u << 20});
    auto whole = HttpClient::Get(Url(running.port, "/big"), {.max_body = 4u << 20});
    auto cancelled = HttpClient::Get(Url(running.port, "/slow"));
    auto fast = HttpClient::Get(Url(running.port, "/fast"));
    // One poll before the cancel gives the transfers a chance to begin.
    HttpClient::Poll();
    cancelled->Cancel();
    // Cancel ends the request at once, with no further poll, which is why it is left out of the
    // waiting loop below.
    EXPECT_TRUE(cancelled->Done());
    EXPECT_TRUE(cancelled->IsCancelled());
    EXPECT_FALSE(cancelled->IsRetryable());
    cancelled->Cancel(); // a second time changes nothing
    for (const auto& r : {slow, capped, capped_chunked, whole, fast})
        Await(r);

    EXPECT_TRUE(slow->IsNetworkError());
    EXPECT_TRUE(slow->IsTimedOut()) << slow->Error();
    // A timeout may pass on another try, while a body over its cap would be as large again and a
    // cancel was wanted.
    EXPECT_TRUE(slow->IsRetryable());

    for (const auto& r : {capped, capped_chunked}) {
        EXPECT_TRUE(r->IsNetworkError()) << r->Url();
        EXPECT_TRUE(r->IsTooLarge()) << r->Url() << ": " << r->Error();
        EXPECT_FALSE(r->IsRetryable());
        // The part received before the cap was reached is not handed out.
        EXPECT_TRUE(r->Body().empty());
    }
    EXPECT_FALSE(whole->IsError()) << whole->Error();
    EXPECT_EQ(whole->Body().size(), big.size());
    EXPECT_EQ(fast->Text(), "ok");
    EXPECT_EQ(HttpClient::Pending(), 0u);
}

TEST(HttpClient, ADownloadedPictureOverItsCapGivesNoTexture) {
    const auto png = engine::ImageCodec::EncodePng(engine::Texture(300, 10));
    httplib::Server server;
    server.Get("/wide.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(png.begin(), png.end()), "image/png");
    });
    Running running(server);
    engine::HttpLimits limits;
    // Width, height and bytes. The picture is 300 x 10, so its width alone breaks the limits.
    limits.image = {256, 256, 1u << 20};
    auto refused = HttpClient::GetTexture(Url(running.port, "/wide.png"), limits);
    auto taken = HttpClient::GetTexture(Url(running.port, "/wide.png"));
    Await(refused);
    Await(taken);
    EXPECT_FALSE(refused->IsError()); // the transfer was fine: asking again would not help
    EXPECT_FALSE(refused->DownloadedTexture());
    ASSERT_TRUE(taken->DownloadedTexture());
    EXPECT_EQ(taken->DownloadedTexture()->width, 300);
}
