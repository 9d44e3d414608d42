#pragma once

// Reading the asset catalogue and probing asset files cheaply: PNGs are decoded
// in full, OGG Vorbis and WAV files are read only as far as their headers (the
// length of an OGG comes from the granule position of its last page).

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace assets_test {

struct CatalogueLine {
    std::string kind;   // sprite, sprite-folder, clip, music, text
    std::string path;   // resource path, without extension
    std::string role;   // the field or table (with index) the resource serves
    std::string border; // a frame's nine-slice border "left,bottom,right,top", else empty
    int line = 0;
};

// Throws std::runtime_error naming the line when a line is malformed.
std::vector<CatalogueLine> ReadCatalogue(const std::filesystem::path& file);

// A role "Table[3]" or "Folder[12][7]" splits into the table ("Folder[12]") and
// the last index (7); a role without a trailing index gives nothing.
struct TableEntry {
    std::string table;
    int index = 0;
};
std::optional<TableEntry> SplitRole(const std::string& role);

struct ImageInfo {
    int width = 0;
    int height = 0;
};
// Decodes the whole file; nothing when it is not a readable PNG.
std::optional<ImageInfo> DecodePng(const std::filesystem::path& file, std::string* error);

struct AudioInfo {
    int channels = 0;
    int rate = 0;
    double seconds = 0;
};
std::optional<AudioInfo> ProbeOgg(const std::filesystem::path& file, std::string* error);
std::optional<AudioInfo> ProbeWav(const std::filesystem::path& file, std::string* error);

bool IsValidUtf8(const std::string& text);

} // namespace assets_test
