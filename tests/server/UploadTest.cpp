#include "MediaSamples.h"
#include "TestSupport.h"
#include "UploadForms.h"
#include "server/Certificates.h"
#include "server/Settings.h"
#include "server/Store.h"
#include "server/UploadServer.h"

#include <cmath>
#include <gtest/gtest.h>
#include <httplib.h>

namespace server {
namespace {

class UploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.data_dir = dir.Path();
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

    static std::string Tone(int samples) {
        std::string mulaw;
        for (int i = 0; i < samples; ++i)
            mulaw += static_cast<char>(test::MuLawEncode(static_cast<int>(9000 * std::sin(i * 0.17))));
        return test::Zip(mulaw);
    }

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
    auto url = res->body.substr(url_at + 13, res->body.find('"', url_at + 13) - url_at - 13);
    auto prefix = "https://127.0.0.1:" + std::to_string(port) + "/voice/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    EXPECT_TRUE(uploads->Urls().VoiceId(url));
    EXPECT_EQ(res->body, "{\"data\":{\"Voice_Url\":\"" + url + "\"}}");

    auto got = client->Get(url.substr(url.find("/voice/")).c_str());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->status, 200);
    EXPECT_EQ(got->get_header_value("Content-Type"), "audio/mpeg");
    auto audio = test::DecodeMp3(got->body);
    EXPECT_EQ(audio.rate, 16000);
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), 12000, 200);
    EXPECT_FALSE(log.Contains("tessa")) << "the token is never logged";
}

TEST_F(UploadTest, BadVoiceFormsAre400WithAJsonError) {
    struct Case {
        const char* what;
        std::string token, wave;
        int rate;
    };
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
    for (const auto& image :
         {test::MakeJpeg(1100, 64), std::string("GIF89a"), std::string(), std::string(1100000, 'x')}) {
        auto res = PostPhoto(image);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << res->body;
    }
    EXPECT_EQ(PostPhoto(test::MakeJpeg(16, 16), "{\"UId\":\"seven\"}")->status, 400);
}

TEST_F(UploadTest, AnythingElseIs404) {
    for (const char* path : {"/", "/voice/0123456789abcdef.mp3", "/photo/../tessaro.db", "/tessaro.db",
                             "/photo/%2e%2e/tls/ca.key", "/tls/server.key"}) {
        auto res = client->Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
    }
}

TEST_F(UploadTest, CertificatesAreMadeOnceAndKeptAcrossStarts) {
    auto again = EnsureCertificates(dir.Path() + "/tls", {"127.0.0.1"});
    std::ifstream a(certs.ca_cert), b(again.ca_cert);
    std::string first((std::istreambuf_iterator<char>(a)), {}),
        second((std::istreambuf_iterator<char>(b)), {});
    EXPECT_EQ(first, second);
    EXPECT_NE(first.find("BEGIN CERTIFICATE"), std::string::npos);
}

} // namespace
} // namespace server
