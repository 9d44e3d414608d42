// tessaro: the game client.
#include "app/App.h"

#include <malloc.h>

int main(int argc, char** argv) {
    const auto started = app::App::Clock::now();
    // Pictures, texts and sounds are buffers of 128 KB and more that come and
    // go with the screens: each gets pages of its own and gives them back
    // when freed. (By default the allocator raises this bound to the largest
    // block freed so far, after which such buffers came from the heap, whose
    // freed gaps stayed resident: tens of MB more, and more or less from one
    // game to the next.)
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    return app::App::Main(std::vector<std::string>(argv + 1, argv + argc), started);
}
