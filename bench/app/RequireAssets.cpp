/*
 * Both checks return silently when their condition holds; otherwise they name the assets folder on
 * stderr and end the process with status 1.
 */
#include "RequireAssets.h"

#include "engine/Resources.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

void RequireAssets(const char* program) {
    using engine::Resources;
    // Never read: passing it picks the overload that returns false on an error instead of
    // throwing, so an unreachable folder still gets the message below.
    std::error_code ec;
    if (Resources::AssetsFound() &&
        std::filesystem::is_regular_file(Resources::AssetsFolder() / "catalogue.tsv", ec))
        return;
    std::fprintf(
        stderr,
        "%s: no assets folder with catalogue.tsv found (looked at %s and the usual places); build the "
        "assets or name the folder with TESSARO_ASSETS\n",
        program, Resources::AssetsFolder().string().c_str());
    std::exit(1);
}

// The caller does the loading and passes its result; path is only printed.
void RequirePicture(const char* program, const char* path, bool loaded) {
    if (loaded)
        return;
    std::fprintf(stderr, "%s: the picture \"%s\" is missing from the assets folder %s\n", program, path,
                 engine::Resources::AssetsFolder().string().c_str());
    std::exit(1);
}
