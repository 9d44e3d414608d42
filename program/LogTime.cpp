/*
 * Formats the current local time down to the millisecond.
 */
#include "program/LogTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace program {

std::string Log_Time() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The part of the time below a full second; strftime has no field for it, so it is added
    // behind the 19 characters written below.
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[40];
    const auto n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::snprintf(text + n, sizeof text - n, ".%03d", static_cast<int>(ms));
    return text;
}

} // namespace program
