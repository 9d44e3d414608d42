#include "server/Media.h"
#include "MediaSamples.h"

#include <cmath>
#include <gtest/gtest.h>

namespace server {
namespace {

TEST(MediaTest, MuLawDecodesTheClientsCodesBackToTheirLevels) {
    EXPECT_EQ(media::MuLawToPcm(0xFF), 0);
    EXPECT_EQ(media::MuLawToPcm(0x7F), 0);
    EXPECT_EQ(media::MuLawToPcm(0x80), 32124);
    EXPECT_EQ(media::MuLawToPcm(0x00), -32124);
    // Every level comes back within the quantisation step of its segment.
    for (int v = -32000; v <= 32000; v += 97) {
        int back = media::MuLawToPcm(test::MuLawEncode(v));
        EXPECT_LE(std::abs(back - v), std::max(16, std::abs(v) / 16)) << v;
    }
}

TEST(MediaTest, InflateStopsAtItsBound) {
    std::string data(5000, 'a');
    auto zipped = test::Zip(data);
    EXPECT_EQ(media::InflateBounded(zipped, 5000)->size(), 5000u);
    EXPECT_FALSE(media::InflateBounded(zipped, 4999));
    auto bomb = test::Zip(std::string(64 << 20, '\0')); // 64 MiB in about 64 KB
    EXPECT_FALSE(media::InflateBounded(bomb, 1 << 20));
    EXPECT_FALSE(media::InflateBounded("not zlib", 1 << 20));
    EXPECT_FALSE(media::InflateBounded(zipped.substr(0, zipped.size() / 2), 1 << 20));
}

TEST(MediaTest, TheMp3DecodesToTheRecordingsRateAndLength) {
    const int rate = 16000;
    std::vector<std::int16_t> pcm(rate); // one second of 440 Hz
    for (int i = 0; i < rate; ++i)
        pcm[i] = static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
    auto mp3 = media::EncodeMp3(pcm, rate, 1);
    ASSERT_FALSE(mp3.empty());
    auto audio = test::DecodeMp3(std::string(mp3.begin(), mp3.end()));
    EXPECT_EQ(audio.rate, rate);
    EXPECT_EQ(audio.channels, 1);
    // The LAME tag trims the encoder's padding: within a few milliseconds.
    EXPECT_NEAR(static_cast<double>(audio.samples.size()), rate, rate * 0.01);
}

TEST(MediaTest, JpegCheckTakesRealImagesUpToTheSizeLimitOnly) {
    std::string error;
    auto ok = media::CheckJpeg(test::MakeJpeg(128, 96), error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->width, 128);
    EXPECT_EQ(ok->height, 96);
    EXPECT_TRUE(media::CheckJpeg(test::MakeJpeg(1024, 1024), error));
    EXPECT_FALSE(media::CheckJpeg(test::MakeJpeg(1025, 8), error));
    EXPECT_FALSE(media::CheckJpeg(test::MakeJpeg(8, 1025), error));
    auto jpeg = test::MakeJpeg(64, 64);
    EXPECT_FALSE(media::CheckJpeg(jpeg.substr(0, jpeg.size() / 2), error));
    EXPECT_FALSE(media::CheckJpeg("\x89PNG\r\n\x1a\n", error));
    EXPECT_FALSE(media::CheckJpeg("", error));
}

// A progressive file of many tiny scans costs its decoder a pass for each:
// the check stops at the scan limit instead of decoding them all.
TEST(MediaTest, JpegCheckTakesAUsualProgressiveFileButStopsAtTheScanLimit) {
    std::string error;
    EXPECT_TRUE(media::CheckJpeg(test::MakeJpeg(256, 256, test::JpegScans::Progressive), error)) << error;
    EXPECT_FALSE(media::CheckJpeg(test::MakeJpeg(256, 256, test::JpegScans::EveryCoefficient), error));
    // Stopped at the scan limit, or on a busy machine at the time limit first.
    EXPECT_TRUE(error == "more than 64 scans" || error == "decoding takes too long") << error;
}

} // namespace
} // namespace server
