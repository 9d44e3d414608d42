#include "voice/TSaveWave.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

engine::AudioClipPtr Clip(std::vector<float> samples, int frequency = 16000) {
    return engine::AudioClip::FromSamples("Microphone", std::move(samples), 1, frequency);
}

TEST(TSaveWave, EncodesTheDesignsExamplesAndAgreesWithItsTable) {
    struct Case {
        int sample;
        std::uint8_t code;
    };
    for (const Case& c : {Case{0, 0xFF},
                          {1, 0xFF},
                          {-1, 0x7F},
                          {32767, 0x80},
                          {-32768, 0x00},
                          {32635, 0x80},
                          {1000, 0xCE},
                          {-1000, 0x4E},
                          {100, 0xF2}})
        EXPECT_EQ(TSaveWave::encode(c.sample), c.code) << c.sample;

    // The table holds encode of every value at its 16-bit pattern, and the
    // code falls as the magnitude rises (within each sign).
    const auto& map = TSaveWave::pcmToMuLawMap();
    for (int v = -32768; v <= 32767; v += 7)
        ASSERT_EQ(map[static_cast<std::uint16_t>(v)], TSaveWave::encode(v)) << v;
    for (int v = 1; v <= 32767; ++v)
        ASSERT_LE(TSaveWave::encode(v), TSaveWave::encode(v - 1)) << v;
}

TEST(TSaveWave, TrimsTheQuietStartAndEnd) {
    auto trimmed = TSaveWave::TrimSilence(Clip({0.0f, 0.01f, 0.5f, 0.02f, 0.3f, 0.0f}, 8000), 0.025f);
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->Samples(), (std::vector<float>{0.5f, 0.02f, 0.3f}));
    EXPECT_EQ(trimmed->Name(), "TempClip");
    EXPECT_EQ(trimmed->Frequency(), 8000);
    EXPECT_EQ(trimmed->Channels(), 1);

    // Exactly the threshold counts as quiet; negative samples count by magnitude.
    EXPECT_FALSE(TSaveWave::TrimSilence(Clip({0.025f, -0.025f, 0.0f}), 0.025f));
    EXPECT_EQ(TSaveWave::TrimSilence(Clip({0.0f, -0.4f, 0.0f}), 0.025f)->Samples(),
              std::vector<float>{-0.4f});
    EXPECT_FALSE(TSaveWave::TrimSilence(nullptr, 0.025f));
}

TEST(TSaveWave, AFiveSecondBufferUsedFor1Point2SecondsKeepsAtMostItsRecordedPart) {
    std::vector<float> buffer(5 * 16000, 0.0f); // the rest of the buffer is never written
    for (int i = 0; i < 19200; ++i)
        buffer[static_cast<std::size_t>(i)] = 0.3f * std::sin(static_cast<float>(i) * 0.2f) + 0.1f;
    auto trimmed = TSaveWave::TrimSilence(Clip(buffer), 0.025f);
    ASSERT_TRUE(trimmed);
    EXPECT_LE(trimmed->Frames(), 19200);
    EXPECT_GT(trimmed->Frames(), 19000);
}

TEST(TSaveWave, MuLawBytesTruncateTowardZeroAndClampBeyondFullScale) {
    const auto bytes =
        TSaveWave::Get_muLaw_Bytes(Clip({0.0f, 1.0f, -1.0f, 1.7f, -3.0f, 0.00002f, -0.00002f, NAN}));
    const std::vector<std::uint8_t> expected = {
        0xFF,       // silence
        0x80, 0x00, // full scale: 32767 and -32767
        0x80, 0x00, // beyond it: clamped, not wrapped round to the other sign
        0xFF, 0xFF, // below one step: 0 (truncated toward zero)
        0xFF,       // not a number: silence
    };
    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(TSaveWave::Get_muLaw_Bytes(nullptr).empty());
}

} // namespace
