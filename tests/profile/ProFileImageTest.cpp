/*
 * Drives the profile picture widget and its URL cache in a headless scene against a loopback
 * picture server. A Show call picks a built-in sprite or asks the cache, which answers from
 * memory, then from a file on disk, and otherwise downloads, and the tests step frames until the
 * result appears in the widget's sprite. The cache, the HTTP client and the scene are static state
 * shared by the tests, so the fixture resets them before and after each one. The server's request
 * counts and the captured log tell which of the three sources answered.
 */
#include "profile/TImage_Urls.h"
#include "profile/TProFile_Image.h"

#include "PictureServer.h"
#include "support/LogCapture.h"

#include "engine/Application.h"
#include "engine/HttpClient.h"
#include "engine/ImageCodec.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/headless/Headless.h"
#include "session/TUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

using engine::headless::Headless;
namespace fs = std::filesystem;

namespace {

class ProFileImageTest : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so tests running in parallel
    // processes do not share cache files. Leftovers are removed first, because a cached picture
    // from an earlier run with the same id would be read instead of downloaded. The default limits
    // are restored since the eviction test shrinks them.
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("tessaro-picture-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        engine::Application::SetPersistentDataPath(folder);
        Headless::Reset();
        TImage_Urls::Reset();
        TImage_Urls::Set_Limits({});
    }
    // Transfers are aborted while the picture server still runs: it is a member of the fixture and
    // is destroyed only after TearDown returns. The folder goes last, once the cache has been
    // reset.
    void TearDown() override {
        Headless::Reset();
        engine::HttpClient::AbortAll();
        TImage_Urls::Reset();
        TImage_Urls::Set_Limits({});
        fs::remove_all(folder);
    }

    TProFile_Image* Picture(const std::string& name = "ProFile_Image") {
        return TProFile_Image::Add(*engine::SceneManager::Active().Canvas(), name, {0, 0}, 96);
    }

    // Real frames (with a little real time for the loopback transfers) until done.
    static bool Run_Until(const std::function<bool()>& done, double seconds = 10) {
        // The sleep comes before the check, so each pass gives the server thread and the socket
        // some wall-clock time. Without it the headless frames could use up their seconds before a
        // loopback answer arrives.
        return Headless::RunUntil(
            [&] {
                std::this_thread::sleep_for(std::chrono::microseconds(300));
                return done();
            },
            seconds);
    }

    // The red byte of the first pixel tells the server's one-colour pictures apart. Without a
    // sprite, a texture or pixels the result is -1, which no byte value can equal, so a wait on a
    // colour simply goes on.
    static int Red(const TProFile_Image* p) {
        auto texture = p->Self_Image->sprite ? p->Self_Image->sprite->texture() : nullptr;
        return texture && !texture->rgba.empty() ? texture->rgba[0] : -1;
    }

    fs::path folder;
    PictureServer server;
    test_support::LogCapture log;
};

TEST_F(ProFileImageTest, BuiltInPicturesBySexAndNumber) {
    TProFile_Image* p = Picture();
    ASSERT_EQ(p->Male_Sprite_List.size(), 6u);
    ASSERT_EQ(p->Female_Sprite_List.size(), 6u);
    struct Case {
        int sex, number;
        std::string url;
        bool male_list;
        int shown, stored;
    };
    const Case cases[] = {
        {1, 3, "", true, 3, 3},                  // the male picture 3, blue frame
        {0, 5, "", false, 5, 5},                 // the female picture 5, red frame
        {0, 9, "", false, 0, 0},                 // beyond the list: picture 0, stored as 0
        {1, -2, "", true, 0, -2},                // a photo without a URL: picture 0
        {0, -1, "not an address", false, 0, -1}, // a malformed URL likewise
    };
    // One widget serves the whole table, so each Show must also replace what the case before it
    // left. For {0, 9} after {0, 5}, the picture must go from 5 to 0 and not stay at 5.
    for (const Case& c : cases) {
        p->Show(c.sex, c.number, c.url);
        Headless::Step();
        const auto& list = c.male_list ? p->Male_Sprite_List : p->Female_Sprite_List;
        EXPECT_EQ(p->Self_Image->sprite, list[c.shown]) << c.sex << " " << c.number;
        EXPECT_EQ(p->Image_No(), c.stored);
        EXPECT_EQ(p->Frame_Image->color, c.sex ? engine::Color::Blue() : engine::Color::Red());
    }
    // Neither the empty URL nor the malformed one may leave a request in flight.
    EXPECT_EQ(engine::HttpClient::Pending(), 0u);

    p->Empty();
    EXPECT_EQ(p->Self_Image->sprite->name(), "Placeholder");
}

TEST_F(ProFileImageTest, DownloadedOnceThenFromMemoryThenFromDiskOnTheNextRun) {
    const std::string url = server.Add("a.png", 40, 30, 200);
    TUser user(7);
    user.Sex = 1;
    user.Image_No = -2;
    user.Image_Url = url;

    TProFile_Image* first = Picture("First");
    first->Show(user);
    Headless::Step();
    // The built-in picture of the sex shows while the download runs.
    EXPECT_EQ(first->Self_Image->sprite, first->Male_Sprite_List[0]);
    // The built-in picture stays up until the download is done, so the wait looks for the red
    // value 200 given to Add. It is an ASSERT because the next lines read the sprite that it
    // proves to be there.
    ASSERT_TRUE(Run_Until([&] { return Red(first) == 200; }));
    EXPECT_EQ(first->Self_Image->sprite->width(), 40);
    const fs::path file = TImage_Urls::Disk_File(url);
    // An MD5 digest has 16 bytes, written as two hex digits each, which gives 32 characters and no
    // extension. The format is therefore checked from the file's content below.
    EXPECT_EQ(file.filename().string().size(), 32u);
    EXPECT_TRUE(log.Contains("Save To Disk!!!" + file.string()));
    EXPECT_TRUE(log.Contains("40"));
    EXPECT_TRUE(log.Contains("30"));
    auto saved = engine::ImageCodec::DecodeFile(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(engine::ImageCodec::Detect(*engine::ImageCodec::ReadFile(file)),
              engine::ImageCodec::Format::Png);
    EXPECT_EQ(saved->width, 40);

    // A second picture of the same URL is answered from memory in its first frame.
    TProFile_Image* second = Picture("Second");
    second->Show(user);
    Headless::Step();
    // The two widgets hold the same sprite, not two decoded copies, and the server's count stays
    // at 1.
    EXPECT_EQ(second->Self_Image->sprite, first->Self_Image->sprite);
    EXPECT_EQ(server.Calls("a.png"), 1);

    // The next run of the program reads the file and asks nobody.
    TImage_Urls::Reset();
    // The log is emptied so that the load message looked for below can only come from the second
    // run.
    log.Clear();
    TProFile_Image* third = Picture("Third");
    third->Show(user);
    Headless::Step();
    // A single frame is enough here: the file is read and decoded without waiting for a transfer.
    EXPECT_EQ(Red(third), 200);
    EXPECT_TRUE(log.Contains("Load From Disk!!!" + file.string()));
    EXPECT_EQ(server.Calls("a.png"), 1);
    EXPECT_EQ(engine::HttpClient::Pending(), 0u);
}

TEST_F(ProFileImageTest, ALateDownloadNeverReplacesTheNewerPicture) {
    const std::string slow = server.Add("slow.png", 8, 8, 10, std::chrono::milliseconds(400));
    const std::string fast = server.Add("fast.png", 8, 8, 90);
    TProFile_Image* p = Picture();

    // Another user is shown while the first picture is still on its way.
    p->Show(0, -2, slow);
    Headless::Step();
    p->Show(0, -2, fast);
    ASSERT_TRUE(Run_Until([&] { return Red(p) == 90; }));
    Headless::RunFor(0.1);
    // The server holds the slow picture back for 400 ms, so after 500 ms of real time its answer
    // has had time to arrive. The ten frames that follow give a late result the chance to be
    // applied, which is what must not happen.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Headless::Frames(10);
    EXPECT_EQ(Red(p), 90);

    // A built-in picture asked for after a download started stays too.
    p->Show(0, -2, slow + "?again");
    // The query makes this a URL the cache has not seen, so neither memory nor disk can answer at
    // once. The server looks pictures up by path without the query, so it still finds slow.png and
    // waits its 400 ms.
    Headless::Step();
    p->Show(1, 4, "");
    Headless::Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Headless::Frames(10);
    EXPECT_EQ(p->Self_Image->sprite, p->Male_Sprite_List[4]);
    // Showing a built-in picture also clears the URL being waited for, so a late answer no longer
    // has a match.
    EXPECT_TRUE(p->Download_Url().empty());
}

TEST_F(ProFileImageTest, ADamagedCacheFileIsDeletedAndFetchedAgain) {
    const std::string url = server.Add("b.png", 16, 16, 120);
    const fs::path file = TImage_Urls::Disk_File(url);
    fs::create_directories(file.parent_path());
    // The file begins with the eight-byte PNG signature but holds no valid chunks, so it looks
    // like a PNG and fails only when decoded. The temporary stream closes at the end of the
    // statement, so the bytes are on disk before Show reads them.
    std::ofstream(file, std::ios::binary) << "\x89PNG\r\n\x1a\n broken";

    TProFile_Image* p = Picture();
    p->Show(1, -2, url);
    Headless::Step();
    EXPECT_TRUE(log.Contains("Load From Disk!!!" + file.string()));
    ASSERT_TRUE(Run_Until([&] { return Red(p) == 120; }));
    EXPECT_EQ(server.Calls("b.png"), 1);
    // The download must also have replaced the damaged file: it now decodes, at the served width
    // of 16.
    auto saved = engine::ImageCodec::DecodeFile(file);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->width, 16);
}

TEST_F(ProFileImageTest, AFailingServerIsAskedElevenTimesAndThePictureStays) {
    const std::string url = server.Add("c.png", 8, 8, 50);
    // A thousand failures is far more than the eleven requests expected, so the server never gets
    // to answer with the picture.
    server.Fail("c.png", 1000);
    TProFile_Image* p = Picture();
    p->Show(0, -2, url);
    // The server counts a request when it comes in, before its 500 goes back. The count alone
    // could therefore be met while the last answer is still on its way, and the empty download URL
    // shows that the widget has given up.
    ASSERT_TRUE(Run_Until([&] { return server.Calls("c.png") == 11 && p->Download_Url().empty(); }));
    EXPECT_EQ(p->Self_Image->sprite, p->Female_Sprite_List[0]);
    EXPECT_FALSE(fs::exists(TImage_Urls::Disk_File(url)));
}

TEST_F(ProFileImageTest, MemoryAndDiskDropTheLeastRecentlyUsedPictures) {
    // Room for two 16 × 16 pictures in memory.
    TImage_Urls::Set_Limits({2 * 16 * 16 * 4, 1u << 20});
    auto texture = [](std::uint8_t red) {
        auto t = std::make_shared<engine::Texture>(16, 16);
        t->rgba[0] = red;
        return t;
    };
    // The last argument says whether the picture is also written to disk. The memory half of the
    // test passes false, so it leaves the disk total alone.
    TImage_Urls::Add_Sprite("http://h/1", texture(1), false);
    TImage_Urls::Add_Sprite("http://h/2", texture(2), false);
    ASSERT_TRUE(TImage_Urls::Get_Sprite("http://h/1")); // 1 is now the most recent
    // Each picture takes 16 * 16 * 4 = 1024 bytes and the limit is 2048. The third would make
    // 3072, so one must go: picture 2, because the Get_Sprite above moved picture 1 ahead of it.
    TImage_Urls::Add_Sprite("http://h/3", texture(3), false);
    EXPECT_TRUE(TImage_Urls::In_Memory("http://h/1"));
    EXPECT_FALSE(TImage_Urls::In_Memory("http://h/2"));
    EXPECT_TRUE(TImage_Urls::In_Memory("http://h/3"));
    EXPECT_EQ(TImage_Urls::Memory_Bytes(), 2u * 16 * 16 * 4);

    // The disk keeps about two files; the oldest goes first, and files of
    // other names in the data folder are never touched.
    fs::create_directories(folder);
    std::ofstream(folder / "prefs") << "keep";
    TImage_Urls::Add_Sprite("http://h/4", texture(4), true);
    const std::size_t one_file = TImage_Urls::Disk_Bytes();
    // The limit is two and a half files, since PNG sizes may differ a little with the content.
    // With files of 100 bytes it would be 250: two fit at 200 and a third at 300 does not.
    TImage_Urls::Set_Limits({1u << 20, one_file * 2 + one_file / 2});
    // The three files would otherwise be written within moments of each other, so file 4 is dated
    // an hour back to make it clearly the oldest.
    fs::last_write_time(TImage_Urls::Disk_File("http://h/4"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    TImage_Urls::Reset(); // a new run sees the file times
    TImage_Urls::Add_Sprite("http://h/5", texture(5), true);
    TImage_Urls::Add_Sprite("http://h/6", texture(6), true);
    EXPECT_FALSE(fs::exists(TImage_Urls::Disk_File("http://h/4")));
    EXPECT_TRUE(fs::exists(TImage_Urls::Disk_File("http://h/5")));
    EXPECT_TRUE(fs::exists(TImage_Urls::Disk_File("http://h/6")));
    EXPECT_TRUE(fs::exists(folder / "prefs"));
    EXPECT_LE(TImage_Urls::Disk_Bytes(), TImage_Urls::Limits().disk_bytes);
}

TEST_F(ProFileImageTest, ImageBytesAreTheShownPictureAsJpeg) {
    TProFile_Image* p = Picture();
    auto photo = std::make_shared<engine::Texture>(128, 128);
    p->Show_Sprite(engine::Sprite::FromTexture("photo", photo));
    const auto jpeg = p->Image_Bytes();
    // This must be an ASSERT, as the next line dereferences the decoded picture without checking
    // it.
    ASSERT_EQ(engine::ImageCodec::Detect(jpeg), engine::ImageCodec::Format::Jpeg);
    EXPECT_EQ(engine::ImageCodec::Decode(jpeg)->width, 128);

    p->Show(1, 2, "");
    Headless::Step();
    const auto built_in = engine::ImageCodec::Decode(p->Image_Bytes());
    ASSERT_TRUE(built_in);
    // A built-in picture is encoded at its own width and not brought to the 128 of a photo.
    EXPECT_EQ(built_in->width, p->Male_Sprite_List[2]->width());
}

} // namespace
