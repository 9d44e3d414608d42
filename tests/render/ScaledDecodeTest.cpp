// Pictures decoded straight to the size they show.

#include "engine/sdl/ScaledDecode.h"
#include "engine/ImageCodec.h"
#include "engine/Resources.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A picture with detail in every pixel and soft alpha, so that any shift of
// the averaging boxes shows.
engine::Texture Pattern(int width, int height) {
    // Starts from the requested size and fills every pixel below, so nothing depends on what a new
    // texture holds.
    engine::Texture t(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = t.Pixel(x, y);
            // The sums leave the byte range and the cast wraps them modulo 256: at x = 40, y = 0
            // the red is 280, stored as 24. These jumps keep neighbouring averages apart.
            p[0] = static_cast<std::uint8_t>(x * 7 + y * 3);
            p[1] = static_cast<std::uint8_t>(x * y);
            p[2] = static_cast<std::uint8_t>(255 - x * 5);
            // Alpha is 0 on every fifth diagonal and 128 to 255 elsewhere (x = 10, y = 1 gives 128
            // + 130 % 128 = 130), so clear pixels fall inside the averaging boxes too.
            p[3] = static_cast<std::uint8_t>((x + y) % 5 == 0 ? 0 : 128 + (x * 13) % 128);
        }
    }
    return t;
}

class ScaledDecode : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("tessaro-decode-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // A failed write is recorded, but the path is still returned: gtest's ASSERT macros need a
    // function that returns void.
    fs::path Write(const char* name, const std::vector<std::uint8_t>& bytes) {
        const fs::path file = folder / name;
        EXPECT_TRUE(engine::ImageCodec::WriteFile(file, bytes));
        return file;
    }

    fs::path folder;
};

struct Target {
    int width, height;
};

// Adds the size parameter in a class of its own, so that the plain TEST_F cases can go on using
// ScaledDecode without one.
class ScaledDecodeSizes : public ScaledDecode, public ::testing::WithParamInterface<Target> {};

TEST_P(ScaledDecodeSizes, PngRowsAverageLikeTheWholePictureMadeSmaller) {
    const engine::Texture full = Pattern(97, 61);
    const fs::path png = Write("p.png", engine::ImageCodec::EncodePng(full));
    const auto [w, h] = GetParam();
    const auto got = engine::DecodeScaled(png, w, h);
    ASSERT_TRUE(got);
    // A picture is never enlarged: 200 x 100 asked of the 97 x 61 source must give 97 x 61.
    const int want_w = std::min(w, full.width), want_h = std::min(h, full.height);
    // PNG keeps every byte, so the source itself is the expected result at full size; smaller
    // sizes are averaged from it in memory. Sizes such as 48 x 30 do not divide 97 x 61 evenly, so
    // box edges fall inside pixels.
    const engine::Texture want =
        want_w == full.width && want_h == full.height
            ? full
            : engine::ScaledPart(full, SDL_Rect{0, 0, full.width, full.height}, want_w, want_h);
    EXPECT_EQ(got->width, want_w);
    EXPECT_EQ(got->height, want_h);
    EXPECT_EQ(got->rgba, want.rgba);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScaledDecodeSizes,
                         ::testing::Values(Target{97, 61}, Target{48, 30}, Target{33, 17}, Target{1, 1},
                                           Target{200, 100}),
                         [](const auto& info) {
                             // gtest takes only letters, digits and underscores in these names,
                             // hence "97x61".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// The art's files: palette pictures with transparency and without (a
// backdrop, made smaller from its palette's indices), and RGBA ones.
TEST_F(ScaledDecode, ArtAtItsOwnSizeIsWhatTheWholeFileDecoderReads) {
    for (const char* name :
         {"Lobby/AreaTile2.png", "Pieces/Hand/03.png", "UI/Backdrop.png", "BackGround/BackGround1.fw.png"}) {
        const fs::path file = engine::Resources::AssetsFolder() / name;
        const auto whole = engine::ImageCodec::DecodeFile(file);
        ASSERT_TRUE(whole) << file;
        const auto got = engine::DecodeScaled(file, whole->width, whole->height);
        ASSERT_TRUE(got) << file;
        EXPECT_EQ(got->rgba, whole->rgba) << file;
        // Integer division rounds an odd side down, and the expected picture below must use the
        // same rounding.
        const auto half = engine::DecodeScaled(file, whole->width / 2, whole->height / 2);
        ASSERT_TRUE(half);
        EXPECT_EQ(half->rgba, engine::ScaledPart(*whole, SDL_Rect{0, 0, whole->width, whole->height},
                                                 whole->width / 2, whole->height / 2)
                                  .rgba)
            << file;
    }
}

TEST_F(ScaledDecode, OtherFilesAreDecodedWholeAndMadeSmaller) {
    const engine::Texture full = Pattern(64, 32);
    // JPEG loses detail, so only the size is checked below, not the bytes.
    const fs::path jpeg = Write("p.jpg", engine::ImageCodec::EncodeJpeg(full, 95));
    const auto got = engine::DecodeScaled(jpeg, 32, 16);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 32);
    EXPECT_EQ(got->height, 16);
}

TEST_F(ScaledDecode, BrokenOrMissingFilesGiveNothing) {
    auto png = engine::ImageCodec::EncodePng(Pattern(40, 40));
    // The start of the file is intact, so the failure comes only once the rows are being read; a
    // half-filled picture must not be returned.
    png.resize(png.size() / 2); // cut in the middle of the pixels
    EXPECT_FALSE(engine::DecodeScaled(Write("cut.png", png), 20, 20));
    // The name says PNG but the content does not.
    EXPECT_FALSE(engine::DecodeScaled(Write("text.png", {'h', 'e', 'l', 'l', 'o'}), 20, 20));
    EXPECT_FALSE(engine::DecodeScaled(folder / "none.png", 20, 20));
}

} // namespace
