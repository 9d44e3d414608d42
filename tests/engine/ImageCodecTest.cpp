#include "engine/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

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
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(out->Pixel(x, y)[c] - in.Pixel(x, y)[c]));
            EXPECT_EQ(out->Pixel(x, y)[3], 255);
        }
    EXPECT_LE(worst, 12);
}

TEST(ImageCodec, BadInputGivesNothing) {
    const std::vector<std::uint8_t> junk = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(ImageCodec::Decode(junk));
    auto png = ImageCodec::EncodePng(Gradient(8, 8));
    png.resize(png.size() / 2); // cut off mid-stream
    EXPECT_FALSE(ImageCodec::Decode(png));
    auto jpeg = ImageCodec::EncodeJpeg(Gradient(8, 8));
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
