/*
 * Checks the picture codec in both directions, its handling of broken or oversized input, and
 * bilinear sampling. Most tests encode a generated gradient and decode it again: PNG must return
 * the same bytes, JPEG may differ a little and loses alpha. The limit tests also read the log,
 * because a refused picture and a corrupt one both come back as an empty result.
 */
#include "engine/ImageCodec.h"
#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

using engine::ImageCodec;
using engine::Texture;

namespace {

// A picture with a different colour and alpha in every pixel, so that a
// swapped channel, a flipped row or a lost alpha shows.
Texture Gradient(int w, int h) {
    Texture t(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = t.Pixel(x, y);
            // The last column reaches exactly 255: with a width of 33, x = 1 gives 255 / 32 = 7
            // and x = 32 gives 255. Width and height must be at least 2, or the divisor is zero.
            p[0] = static_cast<std::uint8_t>(x * 255 / (w - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (h - 1));
            p[2] = static_cast<std::uint8_t>(128);
            p[3] = static_cast<std::uint8_t>(255 - (x + y) % 256);
        }
    return t;
}

} // namespace

TEST(ImageCodec, PngRoundTripIsExact) {
    const Texture in = Gradient(33, 17);
    const auto bytes = ImageCodec::EncodePng(in);
    ASSERT_EQ(ImageCodec::Detect(bytes), ImageCodec::Format::Png);
    const auto out = ImageCodec::Decode(bytes);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->width, 33);
    EXPECT_EQ(out->height, 17);
    EXPECT_EQ(out->rgba, in.rgba);
}

TEST(ImageCodec, JpegRoundTripKeepsColoursAndDropsAlpha) {
    Texture in = Gradient(64, 48);
    const auto bytes = ImageCodec::EncodeJpeg(in, 95);
    ASSERT_EQ(ImageCodec::Detect(bytes), ImageCodec::Format::Jpeg);
    const auto out = ImageCodec::Decode(bytes);
    ASSERT_TRUE(out);
    ASSERT_EQ(out->width, 64);
    ASSERT_EQ(out->height, 48);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // The two bytes are widened to int before the subtraction, so a negative difference
            // survives for abs().
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(out->Pixel(x, y)[c] - in.Pixel(x, y)[c]));
            EXPECT_EQ(out->Pixel(x, y)[3], 255);
        }
    // JPEG is lossy, so a small error per channel is allowed. A swapped channel or a flipped row
    // would be off by far more than 12.
    EXPECT_LE(worst, 12);
}

TEST(ImageCodec, BadInputGivesNothing) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(ImageCodec::Decode(junk));
    auto png = ImageCodec::EncodePng(Gradient(8, 8));
    png.resize(png.size() / 2); // cut off mid-stream
    EXPECT_FALSE(ImageCodec::Decode(png));
    auto jpeg = ImageCodec::EncodeJpeg(Gradient(8, 8));
    // What is left still begins like a JPEG, so a matching start must not be enough for success.
    jpeg.resize(20);
    EXPECT_FALSE(ImageCodec::Decode(jpeg));
    EXPECT_TRUE(ImageCodec::EncodePng(Texture()).empty());
    EXPECT_FALSE(ImageCodec::DecodeFile("no-such-file.png"));
}

TEST(ImageCodec, FilesRoundTrip) {
    const auto dir = std::filesystem::temp_directory_path() / ("tessaro-image-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Texture in = Gradient(5, 7);
    ASSERT_TRUE(ImageCodec::WriteFile(dir / "a.png", ImageCodec::EncodePng(in)));
    const auto out = ImageCodec::DecodeFile(dir / "a.png");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->rgba, in.rgba);
    std::filesystem::remove_all(dir);
}

TEST(ImageCodec, BilinearSampling) {
    Texture t(2, 1);
    // With two pixels, u lands at u * 2 - 0.5: 0.25 gives pixel 0, 0.75 gives pixel 1, and 0.5
    // falls halfway for (0 + 200) / 2 = 100.
    t.Pixel(0, 0)[0] = 0;
    t.Pixel(1, 0)[0] = 200;
    std::uint8_t px[4];
    // Pixel centres give the pixels themselves, the middle their mean, and
    // coordinates past the edge clamp.
    const struct {
        float u;
        int red;
    } cases[] = {{0.25f, 0}, {0.75f, 200}, {0.5f, 100}, {0.0f, 0}, {1.0f, 200}, {-3.0f, 0}, {7.0f, 200}};
    for (const auto& c : cases) {
        engine::SampleBilinear(t, c.u, 0.5f, px);
        EXPECT_EQ(px[0], c.red) << "u=" << c.u;
    }
}

namespace {

// A PNG whose header claims width x height over a few real pixels: decoding
// it whole would take width * height * 4 bytes.
std::vector<std::uint8_t> PngClaiming(std::uint32_t width, std::uint32_t height) {
    auto bytes = ImageCodec::EncodePng(Gradient(4, 4));
    // Writes the number with its highest byte first, as PNG stores it: 100000 becomes 0, 1, 134,
    // 160.
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, width); // IHDR data starts after the signature (8), length (4) and type (4)
    put(20, height);
    // Must follow both writes. The sum covers 4 bytes of type and 13 of data and is stored right
    // after them, at 16 + 13 = 29. With a stale one the file could be turned down as corrupt
    // instead of for its size.
    put(29, static_cast<std::uint32_t>(crc32(0, bytes.data() + 12, 17))); // over type and data
    return bytes;
}

} // namespace

TEST(ImageCodec, APictureOverTheCapIsRefusedFromItsHeader) {
    // Width, height and bytes. The cases step over one limit at a time where they can, and the
    // first one shows that a picture exactly at the limits is still accepted.
    const engine::ImageLimits cap{64, 32, 100000};
    const auto jpeg_wide = ImageCodec::EncodeJpeg(Gradient(65, 8));
    auto padded = ImageCodec::EncodePng(Gradient(64, 32));
    // The raw pixels are just 64 * 32 * 4 = 8192 bytes, so this resize makes the file longer and
    // leaves the picture in it whole.
    padded.resize(100001); // a picture within the size cap with more bytes than its cap
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool decodes;
    } cases[] = {
        {"within the cap", ImageCodec::EncodePng(Gradient(64, 32)), true},
        {"PNG one pixel too wide", ImageCodec::EncodePng(Gradient(65, 8)), false},
        {"PNG one pixel too tall", ImageCodec::EncodePng(Gradient(8, 33)), false},
        {"JPEG too wide", jpeg_wide, false},
        {"PNG claiming 100000 x 100000", PngClaiming(100000, 100000), false},
        {"too many bytes", padded, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        const auto old = engine::Debug::SetSink([&log](std::string_view line) { log.emplace_back(line); });
        const auto decoded = ImageCodec::Decode(c.bytes, cap);
        // Put back before the checks, since a failed ASSERT leaves the test and the sink refers to
        // a log that ends with this pass of the loop.
        engine::Debug::SetSink(old);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.name;
        if (!c.decodes) {
            ASSERT_EQ(log.size(), 1u) << c.name;
            // The word tells a refusal by the limits from a failed decode, which the empty result
            // alone would not.
            EXPECT_NE(log[0].find("refused"), std::string::npos) << c.name << ": " << log[0];
        }
    }
}
