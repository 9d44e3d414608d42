/*
 * Measures and cuts UTF-8 text by characters, prints Unix seconds in local time and tells whether
 * a text is a web address. Counting and cutting step through the text with the same sequence
 * measure, so a prefix cut to n characters counts as at most n. The two date functions share one
 * formatter and differ in the pattern they pass.
 */
#include "server/Text.h"

#include <algorithm>
#include <cctype>

namespace server::text {

namespace {

// Length of the UTF-8 sequence at s[i], 1 for a byte that starts none.
std::size_t SequenceLength(std::string_view s, std::size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    // The high bits of the lead byte give the length: 0xE6 shifted right by 4 is 0xE, so three
    // bytes. A continuation byte such as 0x80 matches no pattern and counts as one.
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is counted byte by byte.
    if (i + n > s.size())
        return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 1;
    return n;
}

std::string Format(std::int64_t unix_seconds, const char* format) {
    std::time_t t = static_cast<std::time_t>(unix_seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, format, &tm);
    return buf;
}

} // namespace

std::size_t Utf8Length(std::string_view s) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size(); i += SequenceLength(s, i))
        ++count;
    return count;
}

std::string Utf8Prefix(std::string_view s, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < s.size(); ++n)
        i += SequenceLength(s, i);
    // SequenceLength never reaches past the end, so i is at most s.size() and substr cannot throw.
    return std::string(s.substr(0, i));
}

std::string LocalDateTime(std::int64_t unix_seconds) {
    return Format(unix_seconds, "%Y-%m-%d %H:%M:%S");
}

std::string LocalDay(std::int64_t unix_seconds) {
    return Format(unix_seconds, "%Y-%m-%d");
}

bool IsWebAddress(std::string_view s) {
    std::size_t at = 0;
    for (std::string_view scheme : {"https://", "http://"})
        if (s.substr(0, scheme.size()) == scheme) {
            at = scheme.size();
            break;
        }
    if (at == 0)
        return false;
    const auto printable = [](char c) { return c > ' ' && c < 0x7F; };
    // The colon admits a port, and the brackets admit an IPv6 literal.
    const auto host_char = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' || c == '[' ||
               c == ']';
    };
    std::size_t host_end = at;
    while (host_end < s.size() && host_char(s[host_end]))
        ++host_end;
    // An empty host fails here, and so does a host that stops at anything but a path, query or
    // fragment, such as a space.
    if (host_end == at ||
        (host_end < s.size() && s[host_end] != '/' && s[host_end] != '?' && s[host_end] != '#'))
        return false;
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(host_end), s.end(), printable);
}

} // namespace server::text
