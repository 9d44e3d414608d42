#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The identity sources behind the device identifier. By default they are the
// platform's (engine::Platform); tests put their own in.
struct TDevice_Sources {
    // The telephony device id (IMEI); throws when the service cannot be asked,
    // returns none when it answers with nothing.
    std::function<std::optional<std::string>()> Telephony_Device_Id;
    // The secure Android ID setting; none when absent.
    std::function<std::optional<std::string>()> Android_Id;
    // The platform's own unique device identifier.
    std::function<std::string()> Platform_Unique_Id;
    // Where the network interfaces are listed (wlan0/address, the Ethernet
    // interfaces of a development host).
    std::filesystem::path Sysfs_Net = "/sys/class/net";
    // True for a phone's sources: the device identifier then comes from the
    // hardware chain; otherwise from the first Ethernet interface.
    bool Phone = false;

    // The sources of the platform the client runs on.
    static TDevice_Sources Platform();
};

// The shared helpers of the session layer: the device identifier sent at
// sign-in, MD5 texts, Unix time, the chip, rank and elapsed-time texts, the
// URL test and the reply reader of the upload endpoints. The shell's THelper
// (shell/THelper.h) adds the scene-object lookups, sound and settings, the
// banner and the ads on top; code above the session layer uses THelper.
class THelper_Base {
public:
    // A local date and time, to the second.
    using TDateTime = std::chrono::local_seconds;

    // ---- Device identifier, digests, time -------------------------------------------------------------

    // The identifier sent at sign-in. On a phone: the hardware chain of
    // generateDeviceUniqueIdentifier, else the platform's own identifier. On a
    // development host: the hardware address of the first Ethernet interface.
    static std::string Get_Device_ID();
    static std::string Get_Device_ID(const TDevice_Sources& sources);
    // The development-host branch: the hardware address of the first Ethernet
    // interface (type 1, not "lo", by name) under sysfs_net, as uppercase hex
    // digits without separators; "" when there is none.
    static std::string Get_Ethernet_Address(const std::filesystem::path& sysfs_net = "/sys/class/net");

    // MD5 text of the first hardware identifier that is available: telephony
    // id, Android ID, Wi-Fi address, or 32 zeros.
    static std::string generateDeviceUniqueIdentifier(bool oldBehavior);
    static std::string generateDeviceUniqueIdentifier(bool oldBehavior, const TDevice_Sources& sources);

    // MD5 of the UTF-8 bytes as 32 lowercase hex digits; "" for "".
    static std::string getMd5Hash(std::string_view input);
    // MD5 of the ASCII bytes as 32 lowercase hex digits; every character
    // outside ASCII counts as "?".
    static std::string MD5Hash(std::string_view text);

    // Whole seconds since 1970-01-01 00:00 UTC.
    static std::int64_t UnixTimeNow();
    // The local date and time of a Unix time (the fraction of a second is dropped).
    static TDateTime UnixTimeStampToDateTime(double seconds);
    // The local date and time now.
    static TDateTime Now();

    // ---- Texts ----------------------------------------------------------------------------------------

    // Elapsed-time text ("Now", "a minute ago", "3 hours ago", ...) for a
    // local date and time given as text: "yyyy-MM-dd HH:mm:ss", the ISO 8601
    // forms (a "T" between date and time, fractions of a second, "Z" or an
    // offset, which is turned into local time) and a date alone. A text that
    // does not parse is logged and gives "".
    static std::string Print_DateTime(std::string_view text);
    static std::string Print_DateTime(std::string_view text, TDateTime now);
    // Elapsed-time text for a local date and time; logs the date first.
    static std::string Print_DateTime(TDateTime date);
    static std::string Print_DateTime(TDateTime date, TDateTime now);
    // Parses the text forms above; none when the text is not one of them.
    static std::optional<TDateTime> Parse_DateTime(std::string_view text);
    // "yyyy-MM-dd HH:mm:ss" (24-hour clock), the form of the log lines.
    static std::string Format_DateTime(TDateTime date);

    // Short chip count: 1.23M, 1.5K, 999.
    static std::string Print_KM_Number(int value);
    // One-based rank: "--", "1st", "2nd", "3rd", "4th" ... ("11th", "21th").
    static std::string Get_Rank_String(int rank);
    // Zero-based place: "---", "1st" ... "9th", then "10th" with th_flag or "#10".
    static std::string Print_Rank(int rank, bool th_flag);

    // ---- Web replies ----------------------------------------------------------------------------------

    // Whether the text contains an http or https address.
    static bool IsUrl(std::string_view strUrl);
    // The member "data" of a JSON reply of the upload endpoint, as JSON text
    // (an object stays an object, a string keeps its quotes); none when the
    // text is not a JSON object with that member.
    static std::optional<std::string> Decode_WWW_Data(std::string_view text);
};
