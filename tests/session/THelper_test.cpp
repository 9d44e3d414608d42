/*
 * Checks the static helpers of THelper_Base, mostly by running tables of inputs against exact
 * expected texts, with the input streamed into the failure message. Two guard objects change
 * process-wide state, the TZ variable and the debug sink, so each must live across the calls it is
 * meant to affect. The device-identifier tests build a small directory tree in the temporary
 * folder and pass it in through TDevice_Sources, together with callbacks that answer, return
 * nothing or throw.
 */
#include "session/THelper_Base.h"

#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <chrono>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono;

// Runs a test body under a fixed time zone and restores the old one.
class TimeZone {
public:
    explicit TimeZone(const char* tz) {
        // The old value is copied before setenv runs, because setenv may invalidate the pointer
        // getenv returned.
        if (const char* old = std::getenv("TZ")) {
            FOld = old;
        }
        setenv("TZ", tz, 1);
        // Makes the C library reread TZ; without it local-time conversions could go on using the
        // previous zone.
        tzset();
    }
    ~TimeZone() {
        if (FOld) {
            setenv("TZ", FOld->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, in which case the destructor removes the variable instead
    // of writing one back.
    std::optional<std::string> FOld;
};

// Collects the debug lines written during its lifetime. The sink holds a pointer to this object,
// so the destructor has to detach it. It installs an empty sink, not the previous one, so captures
// should not be nested.
class LogCapture {
public:
    LogCapture() {
        engine::Debug::SetSink([this](std::string_view line) { Lines.emplace_back(line); });
    }
    ~LogCapture() { engine::Debug::SetSink({}); }
    std::vector<std::string> Lines;
};

// Builds a local wall-clock time with no zone conversion, so the result does not depend on TZ.
// Hours, minutes and seconds are added as durations and are not range-checked.
THelper_Base::TDateTime At(int y, int mo, int d, int h, int mi, int s) {
    return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

// The unit is chosen before rounding: 999999 is still in thousands, and 999.999 rounds up to
// "1000K", not "1M". Trailing zeros are dropped, so 1995 gives 2.00 and prints "2K". Millions are
// the largest unit, which is why INT_MAX has four digits before the point.
TEST(THelperNumbers, PrintKMNumberRoundsTheSingleValueHalfAwayFromZeroToTwoDecimals) {
    const struct {
        int value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {-5000, "-5000"}, // negatives are printed plainly
        {999, "999"},
        {1000, "1K"},
        {1004, "1K"},
        {1005, "1.01K"}, // 1.005f is 1.00499...,
                         // seven digits say 1.005000
        {1500, "1.5K"},
        {1994, "1.99K"},
        {1995, "2K"},
        {999994, "999.99K"},
        {999999, "1000K"},
        {1000000, "1M"},
        {1234567, "1.23M"},
        {1005000, "1.01M"},
        {2000000, "2M"},
        {INT_MAX, "2147.48M"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THelper_Base::Print_KM_Number(c.value), c.text) << c.value;
    }
}

TEST(THelperNumbers, RankTexts) {
    // Ranks here count from 1. Only 1, 2 and 3 themselves get a special suffix; the last digit is
    // not looked at, so 21 gives "21th".
    const struct {
        int rank;
        const char* text;
    } one_based[] = {{0, "--"},    {1, "1st"},   {2, "2nd"},   {3, "3rd"},  {4, "4th"},
                     {11, "11th"}, {12, "12th"}, {21, "21th"}, {-1, "-1th"}};
    for (const auto& c : one_based) {
        EXPECT_EQ(THelper_Base::Get_Rank_String(c.rank), c.text) << c.rank;
    }

    // Ranks here count from 0, so index 8 prints as 9th. The flag matters only from index 9 on,
    // where it selects "10th" over "#10"; negative ranks print dashes either way.
    const struct {
        int rank;
        bool th_flag;
        const char* text;
    } zero_based[] = {{-1, false, "---"}, {-1, true, "---"},  {0, false, "1st"}, {1, false, "2nd"},
                      {2, true, "3rd"},   {3, false, "4th"},  {8, false, "9th"}, {9, false, "#10"},
                      {9, true, "10th"},  {20, false, "#21"}, {20, true, "21th"}};
    for (const auto& c : zero_based) {
        EXPECT_EQ(THelper_Base::Print_Rank(c.rank, c.th_flag), c.text) << c.rank << " " << c.th_flag;
    }
}

TEST(THelperTime, ElapsedTextUsesTheFieldOfTheSpanAtEachBoundary) {
    LogCapture log;
    const auto now = At(2026, 12, 22, 15, 0, 0);
    // Rows sit on both sides of each limit. Counts are whole units cut down, never rounded: 2699
    // seconds is 44 minutes and 59 seconds, hence "44 minutes ago". From 2700 seconds (45 minutes)
    // the wording turns to hours, and from three full days the date itself is printed.
    const struct {
        std::int64_t span;
        const char* text;
    } cases[] = {
        {-1, "Now"},
        {0, "0 seconds ago"},
        {1, "one second ago"},
        {59, "59 seconds ago"},
        {60, "a minute ago"},
        {90, "a minute ago"},
        {119, "a minute ago"},
        {120, "2 minutes ago"},
        {2699, "44 minutes ago"},
        {2700, "an hour ago"},
        {5399, "an hour ago"},
        {5400, "1 hours ago"},
        {6000, "1 hours ago"}, // 100 minutes
        {86399, "23 hours ago"},
        {86400, "yesterday"},
        {172799, "yesterday"},
        {172800, "2 days ago"},
        {180000, "2 days ago"}, // 50 hours
        {259199, "2 days ago"},
        {259200, "2026-12-19 03:00:00"},                // 15:00 on a 12-hour clock
        {4 * 86400 + 15 * 3600, "2026-12-18 12:00:00"}, // midnight prints 12
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THelper_Base::Print_DateTime(now - seconds{c.span}, now), c.text) << c.span;
    }
    // The date overload logs the date it prints.
    ASSERT_FALSE(log.Lines.empty());
    // Depends on the midnight row being last in the table. The log shows hour 00 for the same
    // moment that the returned text shows as 12.
    EXPECT_EQ(log.Lines.back(), "2026-12-18 00:00:00");
}

TEST(THelperTime, ParsesTheServerFormAndIsoForms) {
    TimeZone tz("CST-8"); // UTC+8, no daylight saving
    const auto expected = At(2026, 12, 20, 13, 5, 9);
    // Text without an offset is taken as local time; the others are converted to the zone set
    // above. For example 07:05:09+0200 is 05:05:09 UTC, which is 13:05:09 at UTC+8, and the -06:00
    // row also crosses into the next day. Fractions of a second are dropped.
    for (const char* text :
         {"2026-12-20 13:05:09", "2026-12-20T13:05:09", "2026-12-20T13:05:09.250", "2026/12/20 13:05:09",
          " 2026-12-20 13:05:09\n", "2026-12-20T05:05:09Z", "2026-12-20T05:05:09.5Z",
          "2026-12-20T13:05:09+08:00", "2026-12-20T07:05:09+0200", "2026-12-19T23:05:09-06:00"}) {
        EXPECT_EQ(THelper_Base::Parse_DateTime(text), expected) << text;
    }
    // Parts left out count as zero: a bare date is midnight, and a time may omit its seconds.
    EXPECT_EQ(THelper_Base::Parse_DateTime("2026-12-20"), At(2026, 12, 20, 0, 0, 0));
    EXPECT_EQ(THelper_Base::Parse_DateTime("2026-2-3 4:05"), At(2026, 2, 3, 4, 5, 0));
}

TEST(THelperTime, TextThatIsNoDateLogsAndPrintsEmpty) {
    // Covers fields out of range (month 13, 29 February in a non-leap year, hour 24, minute 60, a
    // 25-hour offset), trailing text, an hour without minutes and a date without separators.
    for (const char* text : {"", "yesterday", "2026-13-01 00:00:00", "2026-02-29 10:00:00",
                             "2026-12-20 24:00:00", "2026-12-20 10:60:00", "2026-12-20 10:00:00 junk",
                             "2026-12-20T10:00:00+25:00", "2026-12-20 10", "20261220"}) {
        // A new capture for each text, so the count below proves one log line per failure.
        LogCapture log;
        EXPECT_EQ(THelper_Base::Print_DateTime(text), "") << text;
        ASSERT_EQ(log.Lines.size(), 1u) << text;
        EXPECT_NE(log.Lines[0].find(text), std::string::npos) << log.Lines[0];
    }
}

TEST(THelperTime, ServerTextPrintsElapsedTime) {
    LogCapture log;
    const auto now = At(2026, 12, 22, 15, 0, 0);
    // The text lies 90 seconds before now, which falls in the one-minute range; the next one lies
    // a second ahead and so counts as "Now".
    EXPECT_EQ(THelper_Base::Print_DateTime("2026-12-22 14:58:30", now), "a minute ago");
    EXPECT_EQ(THelper_Base::Print_DateTime("2026-12-22 15:00:01", now), "Now");
}

TEST(THelperTime, UnixTimesAreLocalAndTruncated) {
    TimeZone tz("CST-8");
    // The epoch is midnight UTC, so at UTC+8 it reads 08:00.
    EXPECT_EQ(THelper_Base::UnixTimeStampToDateTime(0), At(1970, 1, 1, 8, 0, 0));
    EXPECT_EQ(THelper_Base::UnixTimeStampToDateTime(1.9), At(1970, 1, 1, 8, 0, 1));
    // Bracketed by the same clock: time() reads a coarser one that can lag a
    // few milliseconds behind across a second's boundary.
    using std::chrono::system_clock;
    const auto seconds = [] { return system_clock::to_time_t(system_clock::now()); };
    const auto before = seconds();
    const auto now = THelper_Base::UnixTimeNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, seconds());
}

// The two functions agree on non-empty ASCII text. They differ on empty input, where only MD5Hash
// gives a digest, and on other characters, which getMd5Hash hashes as UTF-8 bytes while MD5Hash
// replaces them first.
TEST(THelperDigest, Md5Texts) {
    EXPECT_EQ(THelper_Base::getMd5Hash(""), ""); // no digest of nothing
    EXPECT_EQ(THelper_Base::getMd5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(THelper_Base::getMd5Hash("中"), "aed1dfbc31703955e64806b799b67645"); // the UTF-8 bytes
    EXPECT_EQ(THelper_Base::MD5Hash(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(THelper_Base::MD5Hash("http://h/a.png"), THelper_Base::getMd5Hash("http://h/a.png"));
    // Every character outside ASCII is one "?", whatever its UTF-8 length.
    EXPECT_EQ(THelper_Base::MD5Hash("a中b€c"), THelper_Base::getMd5Hash("a?b?c"));
    EXPECT_EQ(THelper_Base::MD5Hash("a😀"), THelper_Base::getMd5Hash("a?"));
}

TEST(THelperWeb, IsUrlSearchesAnywhere) {
    const struct {
        const char* text;
        bool url;
    } cases[] = {
        {"", false},
        {"http://a.b", true},
        {"https://127.0.0.1:19501/voice/1.mp3", true},
        {"voice: https://www.example.com/x?y=1&z=%20", true}, // after other characters
        {"http://localhost/x", false},                        // needs a dotted host
        {"ftp://a.b", false},
        {"https://", false},
        {"www.example.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(THelper_Base::IsUrl(c.text), c.url) << c.text;
    }
}

TEST(THelperWeb, DecodeWwwDataGivesTheDataMemberAsJson) {
    EXPECT_EQ(THelper_Base::Decode_WWW_Data(R"({"ok":true,"data":{"Voice_Url":"https://h/v.mp3"}})"),
              R"({"Voice_Url":"https://h/v.mp3"})");
    // The member is written back as JSON, so a string keeps its quotes.
    EXPECT_EQ(THelper_Base::Decode_WWW_Data(R"({"data":"abc"})"), R"("abc")");
    EXPECT_EQ(THelper_Base::Decode_WWW_Data(R"({"data":{"Crc32":305419896}})"), R"({"Crc32":305419896})");
    // Broken JSON, a top level that is not an object and an object without the member all give
    // nullopt.
    for (const char* bad : {"", "not json", "[1,2]", R"({"x":1})", R"({"data":)", "\"data\""}) {
        EXPECT_EQ(THelper_Base::Decode_WWW_Data(bad), std::nullopt) << bad;
    }
}

// A fake /sys/class/net with the given interfaces (name, type, address).
class FakeSysfs : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep tests running in parallel out of each other's folders; the
        // removal below clears what an earlier run may have left.
        FRoot = std::filesystem::temp_directory_path() /
                ("tessaro_sysfs_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(FRoot);
        std::filesystem::create_directories(FRoot);
    }
    void TearDown() override { std::filesystem::remove_all(FRoot); }

    // Each file ends in a newline, so the code that reads it has to strip one. Calling this again
    // for the same name overwrites both files.
    void Interface(const std::string& name, const std::string& type, const std::string& address) {
        std::filesystem::create_directories(FRoot / name);
        std::ofstream(FRoot / name / "type") << type << "\n";
        std::ofstream(FRoot / name / "address") << address << "\n";
    }

    // Starts from the platform's sources and replaces those a test controls. A null telephony
    // callback leaves the platform's own in place, while a nullopt android value means that the
    // device has no such ID.
    TDevice_Sources Phone(std::function<std::optional<std::string>()> telephony,
                          std::optional<std::string> android) const {
        TDevice_Sources s = TDevice_Sources::Platform();
        s.Phone = true;
        s.Sysfs_Net = FRoot;
        if (telephony) {
            s.Telephony_Device_Id = std::move(telephony);
        }
        s.Android_Id = [android] { return android; };
        s.Platform_Unique_Id = [] { return std::string("PLATFORM-ID"); };
        return s;
    }

    std::filesystem::path FRoot;
};

TEST_F(FakeSysfs, DevelopmentHostTakesTheFirstEthernetInterfaceByName) {
    EXPECT_EQ(THelper_Base::Get_Ethernet_Address(FRoot), "");
    EXPECT_EQ(THelper_Base::Get_Ethernet_Address(FRoot / "missing"), "");

    Interface("lo", "772", "00:00:00:00:00:00");
    // A non-zero address, so this interface cannot be passed over merely for having an all-zero
    // one.
    Interface("lo2", "772", "00:00:00:00:00:01");
    EXPECT_EQ(THelper_Base::Get_Ethernet_Address(FRoot), ""); // loopback only

    Interface("tun0", "65534", "");
    // Created before eth0, so the result below shows that the choice goes by name and not by
    // creation order.
    Interface("eth1", "1", "aa:bb:cc:dd:ee:ff");
    Interface("eth0", "1", "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(THelper_Base::Get_Ethernet_Address(FRoot), "001A2B3C4D5E");

    TDevice_Sources host = TDevice_Sources::Platform();
    host.Sysfs_Net = FRoot;
    // On a host the address itself is the ID, in upper case without colons; the phone chain below
    // hashes its result and uses lower case.
    EXPECT_EQ(THelper_Base::Get_Device_ID(host), "001A2B3C4D5E");
}

TEST_F(FakeSysfs, PhoneChainTakesTheFirstAvailableIdentifier) {
    // The return type must be spelled out: a body that only throws would deduce void and not fit
    // the callback type.
    const auto fails = []() -> std::optional<std::string> { throw std::runtime_error("denied"); };
    const auto absent = [] { return std::optional<std::string>(); };
    const auto empty = [] { return std::optional<std::string>(""); };
    const auto imei = [] { return std::optional<std::string>("356938035643809"); };
    const std::string zeros(32, '0');

    const struct {
        const char* name;
        // Decides which telephony outcome leads on to the Android ID: an empty or absent answer
        // when true, a thrown exception when false. The other outcome goes straight to the Wi-Fi
        // address.
        bool old_behavior;
        std::function<std::optional<std::string>()> telephony;
        std::optional<std::string> android;
        bool wifi_file;
        std::string id;
    } cases[] = {
        {"telephony answers", true, imei, "AID", true, "356938035643809"},
        {"old: empty answer asks Android", true, empty, "AID", true, "AID"},
        {"old: absent answer asks Android", true, absent, "AID", true, "AID"},
        {"old: failed call skips Android", true, fails, "AID", true, "0011aabbcc22"},
        {"new: failed call asks Android", false, fails, "AID", true, "AID"},
        {"new: empty answer skips Android", false, empty, "AID", true, "0011aabbcc22"},
        {"no Android ID: Wi-Fi address", true, empty, std::nullopt, true, "0011aabbcc22"},
        {"nothing at all: zeros", true, fails, std::nullopt, false, zeros},
    };
    for (const auto& c : cases) {
        // The rows share one folder, so the interface of the previous row must go or the row
        // without a Wi-Fi file would find it.
        std::filesystem::remove_all(FRoot / "wlan0");
        if (c.wifi_file) {
            Interface("wlan0", "1", "00:11:aa:bb:cc:22");
        }
        EXPECT_EQ(THelper_Base::generateDeviceUniqueIdentifier(c.old_behavior, Phone(c.telephony, c.android)),
                  THelper_Base::getMd5Hash(c.id))
            << c.name;
    }
}

TEST_F(FakeSysfs, PhoneFallsBackToThePlatformIdentifierWhenTheChainGivesNothing) {
    // An empty Wi-Fi address line hashes to "", and only then is the platform asked.
    std::filesystem::create_directories(FRoot / "wlan0");
    // The file exists but holds no address, unlike a missing file, which yields the string of
    // zeros and therefore a digest.
    std::ofstream(FRoot / "wlan0" / "address") << "\n";
    const auto fails = []() -> std::optional<std::string> { throw std::runtime_error("denied"); };
    // The platform identifier is returned as it is, without hashing.
    EXPECT_EQ(THelper_Base::Get_Device_ID(Phone(fails, std::nullopt)), "PLATFORM-ID");

    Interface("wlan0", "1", "00:11:aa:bb:cc:22");
    EXPECT_EQ(THelper_Base::Get_Device_ID(Phone(fails, std::nullopt)),
              THelper_Base::getMd5Hash("0011aabbcc22"));
}

} // namespace
