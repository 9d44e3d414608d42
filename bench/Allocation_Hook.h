#pragma once

// A replacing operator new that counts the heap allocations made while
// `g_counting` is on. Include it in one source file of a benchmark program
// only (the replacement functions are defined here), and build that program
// with -Wno-mismatched-new-delete: the hook pairs malloc with free on purpose.

#include <atomic>
#include <cstdlib>
#include <new>

inline std::atomic<long> g_allocations{0};
inline std::atomic<bool> g_counting{false};

void* operator new(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
