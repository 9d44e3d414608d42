#pragma once

#include "engine/Sprite.h"
#include "engine/Texture.h"

#include <cstddef>
#include <filesystem>
#include <string>

// The picture cache behind every downloaded player picture: sprites in memory
// for the life of the process and PNG files in the data folder, named by the
// lowercase hex MD5 of the URL, so that a picture is fetched once per device.
// Both levels are bounded; past a bound the least recently used pictures go.
// A file that no longer decodes is deleted, so the picture is fetched again.
// Main thread only.
class TImage_Urls {
public:
    struct TLimits {
        std::size_t memory_bytes = 24u << 20; // decoded pixels kept in memory
        std::size_t disk_bytes = 64u << 20;   // PNG files in the data folder
    };

    // The cached sprite of the URL (memory, else the disk file), or none.
    static engine::SpritePtr Get_Sprite(const std::string& url);
    // Makes a sprite over the whole texture and keeps it under the URL
    // (replacing an older one); with save also as the URL's disk file.
    static engine::SpritePtr Add_Sprite(const std::string& url, engine::TexturePtr texture, bool save);

    // The disk file of a URL: the data folder, then the MD5 text of the URL.
    static std::filesystem::path Disk_File(const std::string& url);

    static void Set_Limits(TLimits limits);
    static TLimits Limits();
    // Bytes held now in memory and on disk (the disk as far as this process knows it).
    static std::size_t Memory_Bytes();
    static std::size_t Disk_Bytes();
    static bool In_Memory(const std::string& url);
    // Forgets the memory level and what is known of the disk (a new run of
    // the program, as the tests see it); the files stay.
    static void Reset();
};
