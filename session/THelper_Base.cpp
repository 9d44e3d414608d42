/*
 * Turns hardware ids, clock readings, counts and server replies into the strings and dates that
 * THelper_Base hands out. The anonymous namespace holds the working parts (digest, file reading,
 * date cursor, number rounding), and the static methods choose among them. Overloads without a
 * sources or now argument fetch the platform's sources or the current time and pass them to the
 * overload that does the work. Date text goes through Parse_DateTime, ParseDate and DateReader to
 * a local time, which Print_DateTime turns into a phrase or, through Split and FormatFields, into
 * a written date. Calls share no changing state here: the static objects are constant.
 */
#include "session/THelper_Base.h"

#include "engine/Debug.h"
#include "engine/Platform.h"

#include <openssl/evp.h>
#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <vector>

namespace {

using namespace std::chrono;

// Writes the high four bits of each byte first, so 0x0f becomes "0f" and the text is always twice
// as long as the input.
std::string Hex(const unsigned char* bytes, unsigned len) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned i = 0; i < len; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Both public MD5 methods end here. A digest that fails is logged and comes back as an empty text,
// so callers can't tell it from an empty result by value alone.
std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_md5(), nullptr) != 1) {
        engine::Debug::Log("MD5 digest failed");
        return "";
    }
    return Hex(digest, len);
}

// Takes its argument by value and edits that copy. The lambda takes unsigned char because
// std::isspace is undefined for negative char values.
std::string Trim(std::string s) {
    auto not_space = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), not_space));
    s.erase(std::find_if(s.rbegin(), s.rend(), not_space).base(), s.end());
    return s;
}

// None means the file could not be opened or read. An empty file gives an empty string instead, so
// a caller's value_or default does not apply to it.
std::optional<std::string> ReadFirstLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        return std::nullopt;
    }
    std::string line;
    std::getline(in, line);
    // Reaching the end of the file without a line sets failbit and eofbit but not badbit, so only
    // a real read error returns none.
    if (in.bad()) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

void RemoveAll(std::string& s, char c) {
    s.erase(std::remove(s.begin(), s.end(), c), s.end());
}

// ---- dates ----

THelper_Base::TDateTime ToLocal(std::time_t t) {
    // localtime_r applies the process's time zone. tm counts years from 1900 and months from 0,
    // hence the two corrections before the calendar date is built.
    std::tm tm{};
    localtime_r(&t, &tm);
    const auto day = local_days{year{tm.tm_year + 1900} / (tm.tm_mon + 1) / tm.tm_mday};
    return day + hours{tm.tm_hour} + minutes{tm.tm_min} + seconds{tm.tm_sec};
}

struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Writes exactly two digits, so 7 becomes "07". Values must lie between 0 and 99, as the hundreds
// would be dropped.
void Append2(std::string& out, int v) {
    out += static_cast<char>('0' + v / 10 % 10);
    out += static_cast<char>('0' + v % 10);
}

// floor, unlike a truncating cast, rounds towards the past, which keeps the time of day
// non-negative before 1970: one second before the epoch gives the previous day and 23:59:59.
Fields Split(THelper_Base::TDateTime t) {
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss hms{t - day};
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

// The hour comes in separately, and f.hour is ignored, so that one layout serves both the 24-hour
// log form and the 12-hour form of Print_DateTime.
std::string FormatFields(const Fields& f, int hour) {
    std::string out = std::to_string(f.year);
    out += '-';
    Append2(out, f.month);
    out += '-';
    Append2(out, f.day);
    out += ' ';
    Append2(out, hour);
    out += ':';
    Append2(out, f.minute);
    out += ':';
    Append2(out, f.second);
    return out;
}

// A small cursor over the date text.
class DateReader {
public:
    // Keeps a view and not a copy, so the text must outlive the reader.
    explicit DateReader(std::string_view text) : FText(text) {}

    bool AtEnd() const { return FPos == FText.size(); }
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }
    // Moves on only when the next character matches, which lets callers chain alternatives with
    // ||. At the end Peek gives a NUL, so no real separator matches there.
    bool Take(char c) {
        if (Peek() != c) {
            return false;
        }
        ++FPos;
        return true;
    }
    // min_digits to max_digits decimal digits.
    std::optional<int> Number(int min_digits, int max_digits) {
        // Digits already read stay consumed when there are too few of them, so callers give up on
        // none and do not retry. At most four digits are asked for, so value cannot overflow.
        int value = 0;
        int n = 0;
        while (n < max_digits && std::isdigit(static_cast<unsigned char>(Peek()))) {
            value = value * 10 + (Peek() - '0');
            ++FPos;
            ++n;
        }
        if (n < min_digits) {
            return std::nullopt;
        }
        return value;
    }
    void SkipDigits() {
        while (std::isdigit(static_cast<unsigned char>(Peek()))) {
            ++FPos;
        }
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;
};

// The UTC offset after the time, in minutes; none for a text without one.
// Throws on a malformed offset.
std::optional<int> ReadOffset(DateReader& r) {
    if (r.Take('Z') || r.Take('z')) {
        return 0;
    }
    int sign = 0;
    if (r.Take('+')) {
        sign = 1;
    } else if (r.Take('-')) {
        sign = -1;
    } else {
        return std::nullopt;
    }
    const auto h = r.Number(2, 2);
    r.Take(':');
    // The colon and the minutes are both optional: "+05:30" and "+0530" give 330, "-08" gives
    // -480. Minutes that are present must have two digits.
    const auto m = r.AtEnd() ? std::optional<int>(0) : r.Number(2, 2);
    if (!h || !m || *h > 23 || *m > 59) {
        throw std::invalid_argument("bad offset");
    }
    return sign * (*h * 60 + *m);
}

// Reads strictly from left to right and returns none at the first part that does not fit. The
// separator found after the year must also stand between month and day, so "2024-01/05" is
// refused.
std::optional<THelper_Base::TDateTime> ParseDate(std::string_view text) {
    DateReader r(text);
    const auto y = r.Number(4, 4);
    if (!y) {
        return std::nullopt;
    }
    const char sep = r.Peek();
    if (sep != '-' && sep != '/') {
        return std::nullopt;
    }
    r.Take(sep);
    const auto mo = r.Number(1, 2);
    if (!mo || !r.Take(sep)) {
        return std::nullopt;
    }
    const auto d = r.Number(1, 2);
    if (!d) {
        return std::nullopt;
    }
    // ok() checks the calendar as well as the ranges, so 30 February is refused while 29 February
    // passes in a leap year.
    const year_month_day ymd{year{*y}, month{static_cast<unsigned>(*mo)}, day{static_cast<unsigned>(*d)}};
    if (!ymd.ok()) {
        return std::nullopt;
    }
    int h = 0, mi = 0, s = 0;
    std::optional<int> offset;
    // An offset is looked for only after a time, so a date alone stays at local midnight and a
    // date followed directly by "Z" fails the end check below.
    if (r.Take('T') || r.Take('t') || r.Take(' ')) {
        const auto hh = r.Number(1, 2);
        if (!hh || !r.Take(':')) {
            return std::nullopt;
        }
        const auto mm = r.Number(2, 2);
        if (!mm) {
            return std::nullopt;
        }
        h = *hh;
        mi = *mm;
        if (r.Take(':')) {
            const auto ss = r.Number(2, 2);
            if (!ss) {
                return std::nullopt;
            }
            s = *ss;
            if (r.Take('.') || r.Take(',')) {
                if (!r.Number(1, 1)) {
                    return std::nullopt;
                }
                r.SkipDigits(); // fractions of a second are dropped
            }
        }
        try {
            offset = ReadOffset(r);
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
    // Number limits only the count of digits, so the ranges are checked here. Anything left over
    // after the date, time or offset rejects the whole text, and so does a leap second written as
    // 60.
    if (!r.AtEnd() || h > 23 || mi > 59 || s > 59) {
        return std::nullopt;
    }
    const auto as_written = local_days{ymd} + hours{h} + minutes{mi} + seconds{s};
    if (!offset) {
        return as_written;
    }
    // A time with an offset names an instant; show it in local time.
    const auto utc = sys_seconds{as_written.time_since_epoch()} - minutes{*offset};
    // For "2024-01-01T01:00:00+02:00" the offset is 120 minutes, so the instant is 2023-12-31
    // 23:00 UTC, which ToLocal then moves into the local zone.
    return ToLocal(static_cast<std::time_t>(utc.time_since_epoch().count()));
}

// ---- "#.##" ----

// The number as the platform's "#.##" format prints a single-precision value:
// seven significant digits first, then rounded half away from zero to two
// decimals, trailing zeros and a bare point dropped. Only positive values reach it.
std::string FormatHashDotHashHash(float value) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(value)); // d.dddddde+XX
    std::vector<int> digits;
    for (const char* p = buf; *p != 'e'; ++p) {
        if (*p != '.') {
            digits.push_back(*p - '0');
        }
    }
    // The exponent gives the position of the point: 999.999 prints as 9.999990e+02, so point is 3
    // and the digits are 9999990.
    int point = std::atoi(std::strchr(buf, 'e') + 1) + 1; // digits before the decimal point
    // Put the digits on a fixed grid: at least one integer digit, exactly three decimals.
    while (point < 1) {
        digits.insert(digits.begin(), 0);
        ++point;
    }
    // Cuts or pads to three decimals, the last of which only decides the rounding. For 1.235 the
    // digits become 1235; the 5 rounds 123 up to 124, giving "1.24".
    digits.resize(static_cast<std::size_t>(point) + 3, 0);
    const bool round_up = digits.back() >= 5;
    digits.pop_back();
    if (round_up) {
        int i = static_cast<int>(digits.size()) - 1;
        // Carries through a run of nines. When every digit was a nine, a new leading 1 is needed
        // and the point moves right: 999.999 leaves 99999, which becomes 100000 with point 4 and
        // prints as "1000".
        while (i >= 0 && digits[i] == 9) {
            digits[i--] = 0;
        }
        if (i < 0) {
            digits.insert(digits.begin(), 1);
            ++point;
        } else {
            ++digits[i];
        }
    }
    std::string out;
    for (int i = 0; i < point; ++i) {
        out += static_cast<char>('0' + digits[i]);
    }
    out.erase(0, std::min(out.find_first_not_of('0'), out.size())); // "#" prints no leading zero
    std::string decimals;
    for (std::size_t i = point; i < digits.size(); ++i) {
        decimals += static_cast<char>('0' + digits[i]);
    }
    while (!decimals.empty() && decimals.back() == '0') {
        decimals.pop_back();
    }
    if (!decimals.empty()) {
        out += '.' + decimals;
    }
    return out;
}

std::string Ordinal(int n) {
    return std::to_string(n) + "th";
}

} // namespace

// ---- Device identifier, digests, time ---------------------------------------------------------------

TDevice_Sources TDevice_Sources::Platform() {
    TDevice_Sources s;
    s.Phone = engine::Platform::IsPhone();
    s.Telephony_Device_Id = []() -> std::optional<std::string> {
        auto id = engine::Platform::TelephonyDeviceId();
        // Turns "no answer possible" into an exception, because generateDeviceUniqueIdentifier
        // treats a failed query differently from an empty id.
        if (!id) {
            throw std::runtime_error("the telephony service cannot be asked");
        }
        return id;
    };
    s.Android_Id = []() -> std::optional<std::string> {
        auto id = engine::Platform::AndroidId();
        return id.empty() ? std::nullopt : std::optional<std::string>(std::move(id));
    };
    s.Platform_Unique_Id = [] { return engine::Platform::UniqueDeviceId(); };
    return s;
}

std::string THelper_Base::Get_Device_ID() {
    return Get_Device_ID(TDevice_Sources::Platform());
}

std::string THelper_Base::Get_Device_ID(const TDevice_Sources& sources) {
    if (!sources.Phone) {
        return Get_Ethernet_Address(sources.Sysfs_Net);
    }
    std::string id = generateDeviceUniqueIdentifier(true, sources);
    // The chain's result is empty when the Wi-Fi address file is read as empty or the digest
    // fails; only then is the platform's own identifier used.
    if (id.empty() && sources.Platform_Unique_Id) {
        id = sources.Platform_Unique_Id();
    }
    return id;
}

std::string THelper_Base::Get_Ethernet_Address(const std::filesystem::path& sysfs_net) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(sysfs_net, ec)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting keeps the chosen interface, and with it the
    // identifier, the same from run to run. A directory that cannot be opened leaves the list
    // empty.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (name == "lo" || Trim(ReadFirstLine(sysfs_net / name / "type").value_or("")) != "1") {
            continue;
        }
        std::string address = Trim(ReadFirstLine(sysfs_net / name / "address").value_or(""));
        RemoveAll(address, ':');
        std::transform(address.begin(), address.end(), address.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // The first interface that qualifies decides the result, even when its address could not
        // be read and the text is empty; later ones are not tried.
        return address;
    }
    return "";
}

std::string THelper_Base::generateDeviceUniqueIdentifier(bool oldBehavior) {
    return generateDeviceUniqueIdentifier(oldBehavior, TDevice_Sources::Platform());
}

std::string THelper_Base::generateDeviceUniqueIdentifier(bool oldBehavior, const TDevice_Sources& sources) {
    std::string id;
    bool failed = false;
    // A missing telephony source counts as a failed query, just like one that throws. An answer of
    // none is no failure and only leaves id empty.
    try {
        if (!sources.Telephony_Device_Id) {
            throw std::runtime_error("no telephony service");
        }
        id = sources.Telephony_Device_Id().value_or("");
    } catch (const std::exception&) {
        id.clear();
        failed = true;
    }
    // oldBehavior decides which telephony outcome leads to the Android ID. When true, it is an
    // empty answer, and a failed query goes straight to the Wi-Fi address; when false, it is the
    // other way round. Changing this condition changes the identifier of devices that take these
    // paths. An exception from Android_Id is not caught here.
    if ((!oldBehavior && failed) || (oldBehavior && !failed && id.empty())) {
        id = sources.Android_Id ? sources.Android_Id().value_or("") : "";
    }
    if (id.empty()) {
        id = ReadFirstLine(sources.Sysfs_Net / "wlan0" / "address")
                 .value_or("00000000000000000000000000000000");
        // The colons go before hashing, but letter case stays as read, unlike in
        // Get_Ethernet_Address. The digest depends on these exact characters.
        RemoveAll(id, ':');
    }
    return getMd5Hash(id);
}

std::string THelper_Base::getMd5Hash(std::string_view input) {
    if (input.empty()) {
        return "";
    }
    return Md5Hex(input);
}

// Replaces non-ASCII characters first and then hashes, so "é", two bytes in UTF-8, counts as one
// "?". Unlike getMd5Hash, it also computes a digest for an empty text. The two methods agree on
// non-empty ASCII text only.
std::string THelper_Base::MD5Hash(std::string_view text) {
    std::string ascii;
    ascii.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ascii += static_cast<char>(c);
            ++i;
            continue;
        }
        // One "?" per character: skip the continuation bytes of a UTF-8 sequence.
        ascii += '?';
        ++i;
        if (c >= 0xC0) {
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) {
                ++i;
            }
        }
    }
    return Md5Hex(ascii);
}

std::int64_t THelper_Base::UnixTimeNow() {
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

THelper_Base::TDateTime THelper_Base::UnixTimeStampToDateTime(double seconds) {
    // floor rounds towards the past for negative times too: -0.5 becomes -1, where a plain cast
    // would give 0.
    return ToLocal(static_cast<std::time_t>(std::floor(seconds)));
}

THelper_Base::TDateTime THelper_Base::Now() {
    return ToLocal(std::time(nullptr));
}

// ---- Texts ------------------------------------------------------------------------------------------

std::string THelper_Base::Print_DateTime(std::string_view text) {
    return Print_DateTime(text, Now());
}

std::string THelper_Base::Print_DateTime(std::string_view text, TDateTime now) {
    const auto date = Parse_DateTime(text);
    if (!date) {
        engine::Debug::Log("Print_DateTime: \"" + std::string(text) + "\" is not a date and time");
        return "";
    }
    return Print_DateTime(*date, now);
}

std::string THelper_Base::Print_DateTime(TDateTime date) {
    return Print_DateTime(date, Now());
}

std::string THelper_Base::Print_DateTime(TDateTime date, TDateTime now) {
    engine::Debug::Log(Format_DateTime(date));
    // The tests below run in rising order, each relying on the earlier ones having returned. A
    // date in the future gives a negative span and reads as "Now".
    const std::int64_t span = (now - date).count();
    if (span < 0) {
        return "Now";
    }
    if (span < 60) {
        return span == 1 ? "one second ago" : std::to_string(span) + " seconds ago";
    }
    if (span < 120) {
        return "a minute ago";
    }
    // The minute form ends at 45 minutes and "an hour ago" at 90. A span of 150 seconds gives 150
    // / 60 = 2, so "2 minutes ago".
    if (span < 2700) {
        return std::to_string(span / 60 % 60) + " minutes ago";
    }
    if (span < 5400) {
        return "an hour ago";
    }
    if (span < 86400) {
        return std::to_string(span / 3600 % 24) + " hours ago";
    }
    // Days are counted as elapsed 24-hour periods and not by calendar date, so "yesterday" means
    // 24 to 48 hours ago. From 72 hours on, the date itself is written.
    if (span < 172800) {
        return "yesterday";
    }
    if (span < 259200) {
        return std::to_string(span / 86400) + " days ago";
    }
    // A 12-hour clock without an AM/PM mark, as the leaderboard always showed it.
    const Fields f = Split(date);
    // Hours 0 and 12 both show as 12, and 15 shows as 3.
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    return FormatFields(f, hour12);
}

std::optional<THelper_Base::TDateTime> THelper_Base::Parse_DateTime(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    return ParseDate(text);
}

std::string THelper_Base::Format_DateTime(TDateTime date) {
    const Fields f = Split(date);
    return FormatFields(f, f.hour);
}

// The unit is chosen before rounding, so 999999 still counts in thousands and prints as "1000K",
// while 1000000 prints as "1M". Values below 1000, negative ones included, are printed unchanged.
std::string THelper_Base::Print_KM_Number(int value) {
    if (value >= 1000 && value > 999999) {
        return FormatHashDotHashHash(static_cast<float>(value) / 1000000.0f) + "M";
    }
    if (value >= 1000) {
        return FormatHashDotHashHash(static_cast<float>(value) / 1000.0f) + "K";
    }
    return std::to_string(value);
}

std::string THelper_Base::Get_Rank_String(int rank) {
    switch (rank) {
    case 0:
        return "--";
    case 1:
        return "1st";
    case 2:
        return "2nd";
    case 3:
        return "3rd";
    default:
        return Ordinal(rank);
    }
}

std::string THelper_Base::Print_Rank(int rank, bool th_flag) {
    if (rank < 0) {
        return "---";
    }
    // The place counts from zero and Get_Rank_String from one, hence the added 1: place 2 gives
    // "3rd". th_flag matters only from place 9 on.
    if (rank <= 2) {
        return Get_Rank_String(rank + 1);
    }
    if (rank <= 8 || th_flag) {
        return Ordinal(rank + 1);
    }
    return "#" + std::to_string(rank + 1);
}

// ---- Web replies ------------------------------------------------------------------------------------

bool THelper_Base::IsUrl(std::string_view strUrl) {
    if (strUrl.empty()) {
        return false;
    }
    // Compiled once, on first use. The host needs at least one dot, so a bare "localhost" does not
    // match. regex_search accepts an address anywhere in the text and does not check what
    // surrounds it.
    static const std::regex pattern(R"(http(s)?://([\w-]+\.)+[\w-]+(/[\w\- ./?%&=]*)?)");
    return std::regex_search(strUrl.begin(), strUrl.end(), pattern);
}

std::optional<std::string> THelper_Base::Decode_WWW_Data(std::string_view text) {
    simdjson::dom::parser parser;
    simdjson::dom::object reply;
    // A parse error and a reply that is not an object both travel along the chained result, so
    // this one test covers them.
    if (parser.parse(simdjson::padded_string(text)).get_object().get(reply) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    simdjson::dom::element data;
    if (reply["data"].get(data) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    // The element refers to memory owned by parser, so it must become a string before parser goes
    // out of scope. A member that is present but null gives the text "null" and not none.
    return simdjson::to_string(data);
}
