#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace server {

// Small text helpers of the services.
namespace text {

// Number of characters (code points) of UTF-8 text; a byte that does not
// start a valid sequence counts as one character.
std::size_t Utf8Length(std::string_view s);
// The first `count` characters, never cutting a sequence in two.
std::string Utf8Prefix(std::string_view s, std::size_t count);
// A whole http or https address: the scheme, a host, then an optional path,
// all printable ASCII without spaces. Anything else (another scheme, text
// around an address, a bare scheme) is not one.
bool IsWebAddress(std::string_view s);
// "yyyy-MM-dd HH:mm:ss" in local time, the form the client's date printer reads.
std::string LocalDateTime(std::int64_t unix_seconds);
// "yyyy-MM-dd" in local time: the day of the daily limits.
std::string LocalDay(std::int64_t unix_seconds);

} // namespace text
} // namespace server
