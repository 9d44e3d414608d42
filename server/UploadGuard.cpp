/*
 * Limits how many upload connections may be open, per address and in all, and cuts off those whose
 * request takes too long. Admit counts a connection and sets its deadline, RequestRead lifts the
 * deadline, and Closed gives the place back. A watcher thread sleeps until the nearest deadline;
 * one mutex guards the table it shares with the callers.
 */
#include "server/UploadGuard.h"

#include "engine/Debug.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace server {

namespace {

// Fails when the socket has no peer any more or is not an IP socket. The port is turned into host
// order, because RequestRead compares it with a plain number.
bool PeerOf(int socket, std::string& address, int& port) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &len) != 0)
        return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (peer.ss_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(&peer);
        inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
        port = ntohs(in->sin_port);
    } else if (peer.ss_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(&peer);
        inet_ntop(AF_INET6, &in->sin6_addr, text, sizeof text);
        port = ntohs(in->sin6_port);
    } else {
        return false;
    }
    address = text;
    return true;
}

} // namespace

// FWatcher is the last member, so the mutex, the condition and the maps exist before its thread
// touches them.
UploadGuard::UploadGuard(const UploadLimits& limits) : FLimits(limits), FWatcher([this] { Watch(); }) {}

UploadGuard::~UploadGuard() {
    {
        // Set under the mutex, so the watcher cannot miss the wake-up between its test of the flag
        // and its wait.
        std::lock_guard lock(FMutex);
        FStopping = true;
    }
    FWake.notify_all();
    FWatcher.join();
    // The watcher has ended, so the map needs no lock against it.
    for (auto& [socket, c] : FOpen)
        close(c.watch);
}

bool UploadGuard::Admit(int socket) {
    Connection c;
    if (!PeerOf(socket, c.address, c.port))
        return false;
    std::lock_guard lock(FMutex);
    // The lookup creates a count of 0 for a new address; the failing paths below erase it again.
    // With a limit of 8, the eighth connection is admitted and the ninth refused.
    int& from_address = FPerAddress[c.address];
    const bool address_full = from_address >= FLimits.per_address;
    if (address_full || static_cast<int>(FOpen.size()) >= FLimits.total) {
        if (from_address == 0)
            FPerAddress.erase(c.address);
        Refused(c.address, address_full ? "too many connections from this address" : "the endpoint is full");
        return false;
    }
    c.watch = dup(socket);
    if (c.watch < 0) {
        if (from_address == 0)
            FPerAddress.erase(c.address);
        return false;
    }
    ++from_address;
    c.deadline = std::chrono::steady_clock::now() + FLimits.request_time;
    FOpen[socket] = c;
    // Lets the watcher work out its sleep again with the new deadline.
    FWake.notify_all();
    return true;
}

// One line a second at most, however fast the refusals come.
void UploadGuard::Refused(const std::string& address, const char* why) {
    // Runs with FMutex held by Admit. After a logged refusal, 49 more within the second are just
    // counted; the next one after it logs 50 refused.
    ++FRefused;
    auto now = std::chrono::steady_clock::now();
    if (now - FLastRefusalLog < std::chrono::seconds(1))
        return;
    engine::Debug::Log(
        "upload: refused a connection from " + address + ": " + why +
        (FRefused > 1 ? " (" + std::to_string(FRefused) + " refused since the last line)" : ""));
    FRefused = 0;
    FLastRefusalLog = now;
}

// The caller knows the peer but not the socket, so the entry is found by address and port.
void UploadGuard::RequestRead(const std::string& address, int port) {
    std::lock_guard lock(FMutex);
    for (auto& [socket, c] : FOpen)
        if (c.port == port && c.address == address)
            c.read = true;
}

void UploadGuard::Closed(int socket) {
    std::lock_guard lock(FMutex);
    auto it = FOpen.find(socket);
    if (it == FOpen.end())
        return;
    // Closes the duplicate; the socket itself stays the caller's to close. A socket that was never
    // admitted has no entry and changes nothing.
    close(it->second.watch);
    if (--FPerAddress[it->second.address] <= 0)
        FPerAddress.erase(it->second.address);
    FOpen.erase(it);
}

int UploadGuard::Open() const {
    std::lock_guard lock(FMutex);
    return static_cast<int>(FOpen.size());
}

// Holds the mutex except while it waits.
void UploadGuard::Watch() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        auto now = std::chrono::steady_clock::now();
        // The longest sleep when no deadline is nearer.
        auto next = now + FLimits.request_time;
        for (auto& [socket, c] : FOpen) {
            if (c.read || c.watch < 0)
                continue;
            if (c.deadline <= now) {
                engine::Debug::Log("upload: closed a connection from " + c.address +
                                   ": its request was not in within its time");
                // A shutdown ends a read blocked in another thread, which closing the duplicate
                // would not do. The entry keeps counting until Closed.
                shutdown(c.watch, SHUT_RDWR);
                c.read = true; // shut down once
            } else if (c.deadline < next) {
                next = c.deadline;
            }
        }
        FWake.wait_until(lock, next);
    }
}

} // namespace server
