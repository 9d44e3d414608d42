#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace server {

// What one address, and everybody together, may hold of the upload endpoint.
struct UploadLimits {
    int per_address = 8;
    int total = 64;
    // From the connection's accept until its request (headers and body) is in.
    std::chrono::milliseconds request_time{10000};
};

// Keeps the upload endpoint free for honest uploads: it admits a connection
// only within the limits of its address and of the whole endpoint, and shuts
// down the socket of a request that is not in by its deadline, so a blocked
// read ends at once instead of waiting out each read's own time-out.
class UploadGuard {
public:
    explicit UploadGuard(const UploadLimits& limits);
    ~UploadGuard();
    UploadGuard(const UploadGuard&) = delete;
    UploadGuard& operator=(const UploadGuard&) = delete;

    // False (and nothing kept) when the connection's address or the endpoint
    // is at its limit; else watched until Closed.
    bool Admit(int socket);
    // The request of the connection from address:port is in: no deadline now.
    void RequestRead(const std::string& address, int port);
    void Closed(int socket);

    int Open() const;

private:
    struct Connection {
        std::string address;
        int port = 0;
        int watch = -1; // a duplicate of the socket, so its number stays ours to shut down
        std::chrono::steady_clock::time_point deadline;
        bool read = false;
    };

    void Watch();
    void Refused(const std::string& address, const char* why);

    const UploadLimits FLimits;
    mutable std::mutex FMutex;
    std::condition_variable FWake;
    std::map<int, Connection> FOpen; // by socket
    std::map<std::string, int> FPerAddress;
    bool FStopping = false;
    int FRefused = 0;
    std::chrono::steady_clock::time_point FLastRefusalLog{};
    std::thread FWatcher;
};

} // namespace server
