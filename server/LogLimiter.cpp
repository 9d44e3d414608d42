/*
 * Counts log lines by kind and writes only the first few of each. Log asks Allow, which gets the
 * kind's record from Find and raises either its written or its held count; LogHeldBack and
 * HeldBack read the held counts and do not reset them.
 */
#include "server/LogLimiter.h"

#include "engine/Debug.h"

namespace server {

LogLimiter::Kind& LogLimiter::Find(std::string_view kind) {
    for (auto& k : FKinds)
        if (k.name == kind)
            return k;
    if (FKinds.size() >= kKinds) {
        // The shared entry goes in after the 24th kind and stays last, since nothing is appended
        // behind it. Kinds already listed keep their own counts.
        if (FKinds.back().name != "other lines")
            FKinds.push_back(Kind{"other lines"});
        return FKinds.back();
    }
    FKinds.push_back(Kind{std::string(kind)});
    return FKinds.back();
}

bool LogLimiter::Allow(std::string_view kind, int lines) {
    auto& k = Find(kind);
    if (k.written < lines) {
        ++k.written;
        return true;
    }
    ++k.held;
    return false;
}

void LogLimiter::Log(std::string_view kind, const std::string& who, const std::string& text, int lines) {
    if (Allow(kind, lines))
        engine::Debug::Log("server: " + who + ": " + text);
}

void LogLimiter::LogHeldBack(const std::string& who) const {
    for (const auto& k : FKinds)
        if (k.held > 0)
            engine::Debug::Log("server: " + who + ": " + std::to_string(k.held) + " more lines of \"" +
                               k.name + "\" not logged");
}

long LogLimiter::HeldBack() const {
    long n = 0;
    for (const auto& k : FKinds)
        n += k.held;
    return n;
}

} // namespace server
