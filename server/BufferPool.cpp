/*
 * Recycles byte buffers through a locked list, last given first taken; a new buffer is allocated
 * outside the lock.
 */
#include "server/BufferPool.h"

namespace server {

std::string BufferPool::Take() {
    {
        std::lock_guard lock(FLock);
        if (!FFree.empty()) {
            std::string buffer = std::move(FFree.back());
            FFree.pop_back();
            return buffer;
        }
    }
    std::string buffer;
    buffer.reserve(kFirstCapacity);
    return buffer;
}

void BufferPool::Give(std::string buffer) {
    // Undersized buffers go too, so a kept one still has the room Take promises.
    if (buffer.capacity() < kFirstCapacity || buffer.capacity() > kMaxCapacity)
        return;
    buffer.clear();
    std::lock_guard lock(FLock);
    if (FFree.size() < kMaxKept)
        FFree.push_back(std::move(buffer));
}

} // namespace server
