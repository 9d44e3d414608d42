/*
 * Takes the sizes of the heap and the caches in one go and formats them as a single line of text.
 */
#include "app/MemoryFigures.h"

#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextCache.h"
#include "profile/TImage_Urls.h"

#include <cstdio>
#include <malloc.h>

namespace app {

MemoryFigures MemoryFigures::Take(const engine::SdlRenderer* renderer) {
    MemoryFigures f;
    // mallinfo2 reports mapped blocks (hblkhd) apart from the rest, so they are added to both
    // sums; without them large allocations would be missing.
    const struct mallinfo2 info = mallinfo2();
    f.heap_in_use = info.uordblks + info.hblkhd;
    f.heap_system = info.arena + info.hblkhd;
    if (renderer) {
        f.pictures = renderer->pictures().uploads();
        // Four bytes count for each pixel: 1,000,000 pixels make 4,000,000 bytes, which Summary
        // prints as 4.0 MB.
        f.picture_bytes = renderer->pictures().pixels() * 4;
        f.copy_bytes = renderer->pictures().copyPixels() * 4;
        f.copies = renderer->pictures().copies();
        f.texts = renderer->texts().size();
        f.text_bytes = renderer->texts().pixels() * 4;
    }
    // This figure comes from a static call, so it is filled in without a renderer too.
    f.player_picture_bytes = TImage_Urls::Memory_Bytes();
    return f;
}

std::string MemoryFigures::Summary() const {
    auto mb = [](std::size_t bytes) { return static_cast<double>(bytes) / 1e6; };
    char text[256];
    std::snprintf(
        text, sizeof text,
        "heap %.1f MB in use (%.1f MB from the system), pictures %.1f MB (%zu; copies %.1f MB (%zu)), "
        "texts %.1f MB (%zu), player pictures %.1f MB",
        mb(heap_in_use), mb(heap_system), mb(picture_bytes), pictures, mb(copy_bytes), copies, mb(text_bytes),
        texts, mb(player_picture_bytes));
    return text;
}

} // namespace app
