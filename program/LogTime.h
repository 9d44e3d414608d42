#pragma once

#include <string>

namespace program {

// The local time as a log line starts with it: "2026-12-25 19:40:01.123".
std::string Log_Time();

} // namespace program
