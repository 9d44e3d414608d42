/*
 * Gives the server tests their shared tools: connections from a chosen loopback address, a
 * thread-safe copy of the debug log, and temporary folders. LogCapture and TempDir tie their
 * effect to their lifetime.
 */
#include "TestSupport.h"

#include "engine/Debug.h"

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace server::test {

int ConnectFrom(const char* from, int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    // Binding first fixes the address the server sees; the local port stays 0, so the system picks
    // a free one. On success the caller owns the descriptor.
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

LogCapture::LogCapture() {
    engine::Debug::SetSink([this](std::string_view line) {
        std::lock_guard lock(FMutex);
        FLines.emplace_back(line);
    });
}

// The sink holds a pointer to this object, so it is removed before the lines and the mutex are
// destroyed.
LogCapture::~LogCapture() {
    engine::Debug::SetSink({});
}

bool LogCapture::Contains(const std::string& part) const {
    std::lock_guard lock(FMutex);
    for (const auto& l : FLines)
        if (l.find(part) != std::string::npos)
            return true;
    return false;
}

bool LogCapture::WaitFor(const std::string& part, std::chrono::milliseconds timeout) const {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (Contains(part))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A last look catches a line logged during the final sleep.
    return Contains(part);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(FMutex);
    return FLines;
}

TempDir::TempDir() {
    auto base = std::filesystem::temp_directory_path() / "tessaro-server-test-XXXXXX";
    std::string templ = base.string();
    // mkdtemp writes the chosen name over the six X's, hence the writable copy of the path.
    if (!::mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    FPath = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(FPath, ec);
}

} // namespace server::test
