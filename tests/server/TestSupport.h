#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace server::test {

// Collects the debug log while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    bool Contains(const std::string& part) const;
    // Waits until a line containing part has been logged.
    bool WaitFor(const std::string& part, std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
    std::vector<std::string> Lines() const;

private:
    mutable std::mutex FMutex;
    std::vector<std::string> FLines;
};

// A TCP connection to 127.0.0.1:port from the loopback address `from`
// (127.0.0.2, ...: a client of its own address); -1 when it fails.
int ConnectFrom(const char* from, int port);

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
};

} // namespace server::test
