// A recorded voice message on its way to the other players: trimmed,
// encoded, compressed, posted to the upload endpoint and announced to the
// game server, against the real development server of this process.

#include "voice/TSaveWave.h"
#include "voice/TVoice_Upload.h"

#include "SignedInFixture.h"
#include "server/Certificates.h"
#include "support/LogCapture.h"

#include "engine/AudioClip.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "server/UploadServer.h"
#include "session/TClient_Cmds.h"
#include "session/TWeb_Upload.h"

#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

using server::test::SignedInFixture;

// Owns the upload sequence under test.
class Uploader : public engine::Component {
public:
    // The upload writes through a reference to this member, so the result must live as long as the
    // sequence; the component holds both.
    TVoice_Upload::TResult result;
    bool finished = false;

    // The clip is taken by value, so the suspended sequence keeps its own hold on it. `finished`
    // is set after the upload returns, which lets a test tell an upload that ended without an
    // address from one still running.
    engine::Sequence Run(engine::AudioClipPtr clip) {
        co_await TVoice_Upload::Upload_Wave(std::move(clip), result);
        finished = true;
    }
};

// What a microphone leaves in its 5 s buffer: `quiet` seconds of near
// silence, `voiced` seconds of a 440 Hz tone, then the untouched zero tail.
engine::AudioClipPtr Recording(double quiet, double voiced) {
    std::vector<float> samples(5 * 16000, 0.0f);
    // Recording(0.3, 1.2) puts the tone in samples 4800 to 23999 of 80000. Before it the samples
    // alternate between -0.01 and 0.01, below the 0.025 used for trimming.
    const auto from = static_cast<std::size_t>(quiet * 16000);
    const auto to = static_cast<std::size_t>((quiet + voiced) * 16000);
    for (std::size_t i = 0; i < from; ++i)
        samples[i] = (i % 2 ? 0.01f : -0.01f);
    // The phase of 0.3 makes the first sample of the tone about 0.15 instead of 0, so trimming
    // starts exactly at `from` and the tests can count on exact lengths.
    for (std::size_t i = from; i < to; ++i)
        samples[i] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i - from) / 16000 + 0.3f);
    return engine::AudioClip::FromSamples("Microphone", std::move(samples), 1, 16000);
}

// `size` goes in as the room available and comes out as the length written. Damaged data, or more
// than 1 MB of output, gives an empty vector, which then fails the comparison with the expected
// bytes.
std::vector<std::uint8_t> Inflate(const std::string& z) {
    std::vector<std::uint8_t> out(1 << 20);
    uLongf size = out.size();
    if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(z.data()),
                   static_cast<uLong>(z.size())) != Z_OK)
        return {};
    out.resize(size);
    return out;
}

class VoiceUploadTest : public SignedInFixture {
protected:
    // The same token must turn up in the Cmd field of the posted form.
    void Configure() override { settings.upload_token = "vwxyz"; }

    // Each call makes its own object under the canvas, so several uploads can run side by side.
    // The returned pointer belongs to the scene.
    Uploader* Start(engine::AudioClipPtr clip) {
        auto* uploader = engine::GameObject::Create("TVoice_Button", engine::SceneManager::Active().Canvas())
                             ->AddComponent<Uploader>();
        uploader->StartCoroutine(uploader->Run(std::move(clip)));
        return uploader;
    }

    test_support::LogCapture log;
};

TEST_F(VoiceUploadTest, ARecordingIsUploadedAnnouncedRelayedAndDownloadsAsSoundOfItsLength) {
    TRet_Login pal_login;
    // A second player is connected before the upload starts, to receive the announcement as the
    // server relays it.
    auto pal = Guest("pal", &pal_login);
    ASSERT_NO_FATAL_FAILURE(SignIn());

    Uploader* uploader = Start(Recording(0.3, 1.2));
    ASSERT_TRUE(Frames_Until([&] { return uploader->finished; }));
    ASSERT_TRUE(uploader->result.Voice_Url);
    const std::string url = *uploader->result.Voice_Url;
    // rfind with position 0 tests for a prefix: the address must begin with the server's own voice
    // folder.
    EXPECT_EQ(url.rfind(core->Uploads().Urls().base + "/voice/", 0), 0u) << url;

    auto heard = pal->Wait<TEvent_Chat_Voice>("TEvent_Chat_Voice");
    ASSERT_TRUE(heard);
    EXPECT_EQ(heard->UId, Client().Binding_UID);
    EXPECT_EQ(heard->Voice_Url, url);

    // Another player downloads it as MP3: 1.2 s of sound, the silence gone.
    auto download = engine::HttpClient::GetAudioClip(url);
    ASSERT_TRUE(Frames_Until([&] { return download->Done(); }));
    ASSERT_TRUE(download->DownloadedClip()) << download->Error();
    EXPECT_EQ(download->DownloadedClip()->Frequency(), 16000);
    // MP3 holds whole frames, of 576 samples or 36 ms at this rate, and the encoder adds padding;
    // 0.08 s allows for about two frames.
    EXPECT_NEAR(download->DownloadedClip()->Length(), 1.2f, 0.08f);
}

TEST_F(VoiceUploadTest, NothingIsUploadedForARecordingWithoutSound) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    // Five seconds of samples at ±0.01: the buffer is full, yet no sample exceeds the threshold
    // and trimming returns no clip.
    Uploader* silent = Start(Recording(5, 0));
    Uploader* none = Start(nullptr); // no microphone: the clip slot holds nothing
    ASSERT_TRUE(Frames_Until([&] { return silent->finished && none->finished; }));
    EXPECT_FALSE(silent->result.Voice_Url);
    EXPECT_FALSE(none->result.Voice_Url);
    EXPECT_EQ(engine::HttpClient::Pending(), 0u);
    EXPECT_EQ(log.Count("Req:TReq_Chat_Voice"), 0u);
}

// An endpoint that refuses three times and then answers, in front of the
// real game server (which refuses an address it did not issue).
TEST_F(VoiceUploadTest, TheFormIsPostedAgainAfterThreeFailuresAndTheAddressSent) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const auto certs = server::EnsureCertificates(dir.Path() + "/flaky", {"127.0.0.1"});
    httplib::SSLServer flaky(certs.server_cert.string().c_str(), certs.server_key.string().c_str());
    flaky.set_keep_alive_max_count(1);
    // The handler runs on the server's threads, so the list it fills is guarded.
    std::mutex lock;
    std::vector<httplib::MultipartFormDataMap> forms;
    flaky.Post("/", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard guard(lock);
        forms.push_back(req.files);
        // The form is stored before this test, so posts one to three see sizes 1 to 3 and are
        // refused, and the fourth is answered.
        if (forms.size() <= 3) {
            res.status = 503;
            return;
        }
        res.set_content(R"({"data":{"Voice_Url":"https://127.0.0.1/voice/elsewhere.mp3"}})",
                        "application/json");
    });
    const int port = flaky.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { flaky.listen_after_bind(); });
    // The configuration is copied and only its upload port changed, so uploads go to this endpoint
    // while the other settings stay.
    TClient_Config config = TClient_Config::Current();
    config.Upload_Port = port;
    TClient_Config::Set_Current(config);
    // The client has to be given the authority behind this endpoint's certificate, or the TLS
    // connection would fail before any form arrived.
    engine::HttpClient::SetExtraCaFile(certs.ca_cert);

    const engine::AudioClipPtr recording = Recording(0.2, 0.5);
    Uploader* uploader = Start(recording);
    // The outcome is kept and asserted after the join. A failing ASSERT returns at once, and
    // destroying a thread that is still joinable would terminate the whole program. Once joined,
    // `forms` can also be read without the lock.
    const bool finished = Frames_Until([&] { return uploader->finished; });
    flaky.stop();
    serving.join();
    ASSERT_TRUE(finished);

    ASSERT_EQ(forms.size(), 4u);
    const auto expected = TSaveWave::Get_muLaw_Bytes(TSaveWave::TrimSilence(recording, 0.025f));
    for (const auto& form : forms) {
        // A missing field reads as "?", so it fails its comparison instead of dereferencing the
        // end of the map.
        auto field = [&](const char* name) {
            return form.count(name) ? form.find(name)->second.content : "?";
        };
        EXPECT_EQ(field("AppId"), "TVoiceTalk");
        EXPECT_EQ(field("Class"), "TVoiceTalk");
        EXPECT_EQ(field("Method"), "UploadVoice");
        EXPECT_EQ(field("Cmd"), R"({"Token":"vwxyz","Frequency":16000,"Channels":1,"Bytes_Per_Sample":2})");
        ASSERT_TRUE(form.count("WaveData"));
        const auto& wave = form.find("WaveData")->second;
        EXPECT_EQ(wave.filename, "WaveData");
        EXPECT_EQ(wave.content_type, "application/octet-stream");
        EXPECT_EQ(Inflate(wave.content), expected);
    }
    // Half a second at 16000 Hz is 8000 samples of one byte each: the quiet start and the empty
    // tail are gone.
    EXPECT_EQ(expected.size(), 8000u);
    EXPECT_EQ(uploader->result.Voice_Url.value_or(""), "https://127.0.0.1/voice/elsewhere.mp3");
    EXPECT_TRUE(log.Contains("Req:TReq_Chat_Voice"));
}

TEST(TVoice_Upload, ReadsTheAddressOnlyFromAnObjectUnderData) {
    struct Case {
        const char* reply;
        std::optional<std::string> url;
    };
    // An empty address that is present is still a value, distinct from nullopt for a member that
    // is absent, null or not under an object.
    const Case cases[] = {
        {R"({"data":{"Voice_Url":"https://h/v.mp3"}})", "https://h/v.mp3"},
        {R"({"data":{"Voice_Url":""}})", ""},
        {R"({"data":{"Crc32":"1"}})", std::nullopt},
        {R"({"data":"Voice_Url"})", std::nullopt},
        {R"({"data":{"Voice_Url":null}})", std::nullopt},
        {R"({"error":"wrong token"})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWeb_Upload::Reply_Member(c.reply, "Voice_Url"), c.url) << c.reply;
    // A number comes back as the text of its digits.
    EXPECT_EQ(TWeb_Upload::Reply_Member(R"({"data":{"Crc32":12345}})", "Crc32"), "12345");
}

} // namespace
