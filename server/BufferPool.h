#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// Byte buffers that one thread fills and another empties, handed back here
// with their capacity, so that a busy path allocates nothing once warm. The
// pool keeps only so many buffers, and none that grew large, so what it
// holds stays small.
class BufferPool {
public:
    static constexpr std::size_t kMaxKept = 1024;
    static constexpr std::size_t kMaxCapacity = 32 * 1024;
    // A fresh buffer starts with this much room: a table event and the
    // prompt after it.
    static constexpr std::size_t kFirstCapacity = 8192;

    // An empty buffer, with room for at least kFirstCapacity bytes.
    std::string Take();
    // Keeps the buffer for a later Take, or lets it go.
    void Give(std::string buffer);

private:
    std::mutex FLock;
    std::vector<std::string> FFree;
};

} // namespace server
