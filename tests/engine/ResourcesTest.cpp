/*
 * Writes small images, texts and a sound into a temporary assets folder and loads them by path
 * without extension. The tests follow an asset from its file into the cache, where later loads
 * find it, and out again once nothing holds it. Assets registered from memory go by the same paths
 * and win over files. A catalogue file in the folder adds sprite borders and also marks a folder
 * as the assets folder when one is searched for. The folder and the cache are global state, so the
 * fixture puts the old folder back after each test.
 */
#include "engine/Resources.h"
#include "engine/AudioClip.h"
#include "engine/ImageCodec.h"
#include "engine/Sprite.h"
#include "engine/headless/Headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace engine;
using engine::headless::Headless;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Headless::Reset();
        // Remembered before it is replaced, so that TearDown can give later tests the folder they
        // expect.
        old = Resources::AssetsFolder();
        // The name has only the process id in it, so tests in one process share the path and each
        // has to clear it first.
        dir = fs::temp_directory_path() / ("tessaro_resources_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Feeling" / "03");
        Resources::SetAssetsFolder(dir);
    }
    void TearDown() override {
        Resources::SetAssetsFolder(old);
        Headless::Reset();
        fs::remove_all(dir);
    }
    void WritePng(const fs::path& file, int w, int h) {
        Texture t(w, h);
        auto bytes = ImageCodec::EncodePng(t);
        // A failed ASSERT leaves just this helper. The calling test goes on, and its own checks
        // then fail on the missing file.
        ASSERT_TRUE(ImageCodec::WriteFile(file, bytes));
    }
    void WriteJpeg(const fs::path& file, int w, int h) {
        Texture t(w, h);
        ASSERT_TRUE(ImageCodec::WriteFile(file, ImageCodec::EncodeJpeg(t)));
    }
    fs::path old;
    fs::path dir;
};

TEST_F(ResourcesTest, SpritesComeFromFilesWithTheirSizeAndDecodeOnlyWhenAsked) {
    WritePng(dir / "Pa.png", 30, 40);
    WriteJpeg(dir / "Photo.jpg", 17, 9);
    SpritePtr pa = Resources::LoadSprite("Pa");
    ASSERT_TRUE(pa);
    EXPECT_EQ(pa->name(), "Pa");
    EXPECT_EQ(pa->width(), 30);
    EXPECT_EQ(pa->height(), 40);
    // Width and height were answered above without decoding the pixels. Asking for the texture
    // below is what needs them.
    EXPECT_FALSE(pa->decoded());
    EXPECT_EQ(Resources::LoadSprite("Pa"), pa) << "cached by path";
    ASSERT_TRUE(pa->texture());
    EXPECT_EQ(pa->texture()->width, 30);

    SpritePtr photo = Resources::LoadSprite("Photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->width(), 17);
    EXPECT_EQ(photo->height(), 9);
    EXPECT_EQ(Resources::LoadSprite("Nothing"), nullptr);
}

TEST_F(ResourcesTest, ASpriteFolderComesSortedByFrameName) {
    // Written out of order, so the sorted result cannot come from the order of creation.
    for (const char* n : {"s02", "s00", "s10", "s01"}) {
        WritePng(dir / "Feeling" / "03" / (std::string(n) + ".png"), 4, 4);
    }
    std::ofstream(dir / "Feeling" / "03" / "notes.txt") << "not a frame";
    auto frames = Resources::LoadSprites("Feeling/03");
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0]->name(), "s00");
    EXPECT_EQ(frames[1]->name(), "s01");
    EXPECT_EQ(frames[2]->name(), "s02");
    EXPECT_EQ(frames[3]->name(), "s10");
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(Resources::LoadSprites("Feeling/99").empty());
}

TEST_F(ResourcesTest, TextsAndClipsFromFilesAndRegisteredOnesWin) {
    std::ofstream(dir / "RandName.txt") << "[Name]\nMin_Name_Len=2\n";
    EXPECT_EQ(Resources::LoadText("RandName"), "[Name]\nMin_Name_Len=2\n");
    EXPECT_FALSE(Resources::LoadText("Missing").has_value());

    // A tiny PCM WAV: 4 frames of 16-bit mono at 8000 Hz.
    {
        // The inner block closes the stream, so the file is complete before the clip is loaded.
        std::ofstream wav(dir / "Click.wav", std::ios::binary);
        auto u32 = [&](std::uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](std::uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
        wav << "RIFF";
        // The RIFF size counts what follows this field: 36 bytes of headers and 8 of samples.
        u32(36 + 8);
        wav << "WAVEfmt ";
        u32(16);
        // Format 1 is plain PCM, and the next value is the number of channels.
        u16(1);
        u16(1);
        u32(8000);
        // Bytes per second: 8000 frames of 2 bytes each. The two values after it are the bytes per
        // frame and the bits per sample.
        u32(16000);
        u16(2);
        u16(16);
        wav << "data";
        // 4 frames of 2 bytes.
        u32(8);
        for (int i = 0; i < 4; ++i) {
            u16(static_cast<std::uint16_t>(i * 1000));
        }
    }
    AudioClipPtr click = Resources::LoadAudioClip("Click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->Frames(), 4);
    EXPECT_EQ(click->Frequency(), 8000);

    Resources::RegisterText("RandName", "in memory");
    EXPECT_EQ(Resources::LoadText("RandName"), "in memory");
    auto mine = AudioClip::Create("Mine", 10, 1, 16000);
    // The clip from the file has already been loaded under this path, and the registered one still
    // takes its place.
    Resources::RegisterAudioClip("Click", mine);
    EXPECT_EQ(Resources::LoadAudioClip("Click"), mine);
    auto sprite = Sprite::Blank("Blank", 5, 6);
    Resources::RegisterSprite("Pa", sprite);
    // Found by the path it was registered under, not by the sprite's own name, "Blank".
    EXPECT_EQ(Resources::LoadSprite("Pa"), sprite);
}

} // namespace

TEST_F(ResourcesTest, UnloadingLetsGoOfWhatNothingHoldsAndKeepsTheRest) {
    WritePng(dir / "Feeling" / "03" / "s00.png", 4, 4);
    WritePng(dir / "Feeling" / "03" / "s01.png", 4, 4);
    WritePng(dir / "Icon.png", 4, 4);
    Resources::RegisterSprite("Memory/Pa", Sprite::Blank("Pa", 2, 2));
    std::vector<SpritePtr> frames = Resources::LoadSprites("Feeling/03");
    SpritePtr icon = Resources::LoadSprite("Icon");
    // Weak pointers watch the sprites without holding them, so they show when a sprite is really
    // gone.
    const std::weak_ptr<Sprite> first = frames[0], icon_ref = icon;
    // The folder counts as one entry and the icon as the other. The registered sprite is not
    // counted.
    ASSERT_EQ(Resources::LoadedCount(), 2u);
    // A starting value to compare with, since the checks below look at how much the counter grows.
    const auto unloads = Resources::UnloadCount();

    // Everything is held: nothing goes, and nothing counts as an unload.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 0u);
    EXPECT_EQ(Resources::UnloadCount(), unloads);

    // One frame still shown keeps its whole folder; the icon is let go.
    SpritePtr shown = frames[1];
    frames.clear();
    icon.reset();
    // The icon is the one entry that goes. The first frame has no holder left in the test, yet it
    // stays because its folder is kept or dropped as a whole.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(icon_ref.expired());
    EXPECT_FALSE(first.expired());
    EXPECT_EQ(Resources::UnloadCount(), unloads + 1);

    shown.reset();
    // Two frames go, but the result is 1 because entries are counted, not sprites.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 1u);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(Resources::LoadedCount(), 0u);

    // Loading again reads the files again; what was registered in memory stays.
    EXPECT_EQ(Resources::LoadSprites("Feeling/03").size(), 2u);
    EXPECT_TRUE(Resources::LoadSprite("Memory/Pa"));
}

TEST_F(ResourcesTest, AFrameGetsTheBorderItsCatalogueLineDeclares) {
    WritePng(dir / "Frame.png", 40, 30);
    WritePng(dir / "Plain.png", 40, 30);
    // Columns are split by tabs and the border is optional. Of these three lines just the first
    // yields a border: Plain has no fourth column, and Bad gives two numbers where four are
    // needed.
    std::ofstream(dir / "catalogue.tsv") << "# kind\tpath\trole\tborder\n"
                                         << "sprite\tFrame\tBorder_Object\t8,6,4,2\n"
                                         << "sprite\tPlain\tPlain_Image\n"
                                         << "sprite\tBad\tBad_Image\t8,6\n";
    // SetUp set this folder before the catalogue was written, so it has to be set again.
    Resources::SetAssetsFolder(dir); // reads the catalogue again
    const SpritePtr frame = Resources::LoadSprite("Frame");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->border(), (Sprite::Border{8, 6, 4, 2}));
    EXPECT_EQ(frame->pixelsPerUnit(), 200.0f); // the art: two pixels a canvas unit
    EXPECT_TRUE(Resources::LoadSprite("Plain")->border().empty());
    EXPECT_EQ(Resources::CatalogueBorders(dir / "catalogue.tsv").size(), 1u); // the malformed one is left out
}

TEST_F(ResourcesTest, TheAssetsFolderIsFoundInOrderAndOnlyWithItsCatalogue) {
    // A source tree with its assets, a build tree inside it whose tests have a
    // build folder named "assets" nearer to the test programs, a build tree
    // elsewhere, and an installed copy.
    const fs::path tree = dir / "tree";
    // This folder gets a catalogue and the build folder of the same name does not, which is how
    // the search tells them apart.
    const fs::path source_assets = tree / "assets";
    fs::create_directories(source_assets);
    std::ofstream(source_assets / "catalogue.tsv") << "# kind\tpath\trole\n";
    fs::create_directories(tree / "build" / "tests" / "assets" / "CMakeFiles");
    fs::create_directories(tree / "build" / "tests" / "shell");
    fs::create_directories(dir / "elsewhere" / "tests" / "shell");
    const fs::path installed = dir / "prefix";
    fs::create_directories(installed / "bin");
    fs::create_directories(installed / "share" / "tessaro");
    std::ofstream(installed / "share" / "tessaro" / "catalogue.tsv") << "# kind\tpath\trole\n";

    struct Case {
        const char* name;
        fs::path program;
        std::string variable;
        fs::path built_in;
        std::optional<fs::path> found;
    };
    // In order of strength: the variable, the installed copy beside the program's folder, then the
    // others. The folder "mine" is not created here and is still the answer, so the variable's
    // value is taken as it stands. "gone" does not exist either, but as the built-in folder it is
    // passed over.
    const Case cases[] = {
        {"in the source tree", tree / "build" / "tests" / "shell", "", "", source_assets},
        {"the tests' own assets build folder", tree / "build" / "tests" / "assets", "", "", source_assets},
        {"a build tree elsewhere", dir / "elsewhere" / "tests" / "shell", "", source_assets, source_assets},
        {"installed, over the build's folder", installed / "bin", "", source_assets,
         installed / "share" / "tessaro"},
        {"the variable over everything", installed / "bin", (dir / "mine").string(), source_assets,
         dir / "mine"},
        {"nowhere", dir / "elsewhere" / "tests" / "shell", "", dir / "gone", std::nullopt},
    };
    for (const Case& c : cases) {
        const Resources::AssetsSearch search = Resources::FindAssetsFolder(c.program, c.variable, c.built_in);
        EXPECT_EQ(search.found, c.found) << c.name;
    }
    // What it says when nothing is found: every folder it looked at.
    const auto search = Resources::FindAssetsFolder(dir / "elsewhere" / "tests" / "shell", "", dir / "gone");
    // With no variable set, the installed layout is tried first: the program's parent folder plus
    // share/tessaro.
    EXPECT_EQ(search.tried.front(), dir / "elsewhere" / "tests" / "share" / "tessaro");
    EXPECT_NE(std::find(search.tried.begin(), search.tried.end(), dir / "gone"), search.tried.end());
}
