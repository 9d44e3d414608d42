/*
 * Runs the retry sequence against a real HTTP server on the loopback address that answers with
 * status 500 for a chosen number of calls. A small component owns the coroutine, keeps its outcome
 * and notes when each attempt is made. The server listens on its own thread while the test thread
 * steps frames, so game time spaces the attempts and real time lets the transfers finish.
 */
#include "engine/RetryRequest.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

using engine::headless::Headless;

namespace {

// Owns the sequence under test.
class Uploader : public engine::Component {
public:
    engine::RetryOutcome outcome;
    bool finished = false;
    std::vector<double> attempt_times;

    // The factory runs once per attempt, because the form is moved into its request and cannot be
    // sent twice. The outcome is a member, so the test can still read it after the coroutine has
    // ended.
    engine::Sequence Upload(std::string url) {
        std::function<engine::HttpRequestPtr()> make = [this, url] {
            attempt_times.push_back(engine::Time::time());
            engine::HttpForm form; // a new form for every attempt
            form.AddField("Method", "UploadVoice");
            return engine::HttpClient::Post(url, std::move(form));
        };
        co_await engine::RetryRequest(make, outcome);
        finished = true;
    }
};

class RetryRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        server.set_keep_alive_max_count(1);
        // Runs on the server's thread. With failures at 3, calls 1 to 3 get status 500 and call 4
        // gets the JSON; a wrong form field also counts as a failure.
        server.Post("/", [this](const httplib::Request& req, httplib::Response& res) {
            ++calls;
            if (req.get_file_value("Method").content != "UploadVoice" || calls <= failures) {
                res.status = 500;
                return;
            }
            res.set_content(R"({"data":{"Voice_Url":"http://127.0.0.1/v.mp3"}})", "application/json");
        });
        // Binding first yields the free port the system picked, which Url needs; the wait below
        // keeps a test from posting before the server listens.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        uploader = engine::GameObject::Create("Voice_Button", engine::SceneManager::Active().Canvas())
                       ->AddComponent<Uploader>();
    }
    void TearDown() override {
        // The listening call returns only once the server is stopped, so joining first would hang.
        server.stop();
        thread.join();
        Headless::Reset();
    }

    // Frames until the sequence ends; real frames, so the transfers progress.
    void Run() {
        ASSERT_TRUE(Headless::RunUntil(
            [this] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                return uploader->finished;
            },
            30));
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Atomic because the server's thread increments it while the test thread reads it.
    std::atomic<int> calls{0};
    int failures = 0;
    Uploader* uploader = nullptr;
};

} // namespace

TEST_F(RetryRequestTest, FailingThreeTimesThenAnswering) {
    failures = 3;
    uploader->StartCoroutine(uploader->Upload(Url()));
    Run();
    EXPECT_TRUE(uploader->outcome.ok);
    EXPECT_EQ(uploader->outcome.attempts, 4);
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(uploader->outcome.request->Text(), R"({"data":{"Voice_Url":"http://127.0.0.1/v.mp3"}})");
    // Attempts are at least a quarter of a second of game time apart.
    ASSERT_EQ(uploader->attempt_times.size(), 4u);
    for (std::size_t i = 1; i < 4; ++i)
        EXPECT_GE(uploader->attempt_times[i] - uploader->attempt_times[i - 1], 0.25 - 1e-6);
}

TEST_F(RetryRequestTest, GivesUpSilentlyAfterElevenAttempts) {
    failures = 1000;
    uploader->StartCoroutine(uploader->Upload(Url()));
    Run();
    EXPECT_FALSE(uploader->outcome.ok);
    // The first attempt plus ten retries; the outcome keeps the last failed request.
    EXPECT_EQ(uploader->outcome.attempts, 11);
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(uploader->outcome.request->Status(), 500);
}

TEST_F(RetryRequestTest, StoppingTheOwnerEndsTheRetries) {
    failures = 1000;
    uploader->StartCoroutine(uploader->Upload(Url()));
    Headless::RunUntil([this] { return calls >= 2; }, 10);
    // Deactivating the object ends its coroutine for good, so the line that sets finished is never
    // reached.
    uploader->gameObject()->SetActive(false);
    const int seen = calls;
    Headless::RunFor(1.0);
    EXPECT_LE(calls, seen + 1); // at most the attempt already on the wire
    EXPECT_FALSE(uploader->finished);
}
