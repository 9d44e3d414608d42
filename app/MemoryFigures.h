#pragma once

#include <cstddef>
#include <string>

namespace engine {
class SdlRenderer;
}

namespace app {

// What the client holds in memory at one moment, for a line of the log: the
// allocator's bytes in use and from the system, and the share of the caches
// that are bounded by design (pictures uploaded, texts laid out, downloaded
// player pictures). A long run compares these lines: bytes in use that grow
// while the caches stay level point at something that is never let go.
struct MemoryFigures {
    std::size_t heap_in_use = 0; // bytes handed out by malloc, mapped ones included
    std::size_t heap_system = 0; // bytes malloc holds from the system
    std::size_t picture_bytes = 0;
    std::size_t pictures = 0;   // uploads
    std::size_t copy_bytes = 0; // of picture_bytes, the copies at a drawn size
    std::size_t copies = 0;
    std::size_t text_bytes = 0;
    std::size_t texts = 0; // blocks
    std::size_t player_picture_bytes = 0;

    // The figures now; the renderer's caches count as empty without one.
    static MemoryFigures Take(const engine::SdlRenderer* renderer);
    // "heap 71.2 MB in use (91.5 MB from the system), pictures 31.9 MB (212;
    // copies 12.0 MB (80)), texts 3.1 MB (400), player pictures 0.0 MB".
    std::string Summary() const;
};

} // namespace app
