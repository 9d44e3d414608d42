#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace program {

// A config file of "key = value" lines; blank lines and lines starting with
// "#" are skipped. Keys and values are trimmed.
class ConfigFile {
public:
    struct Entry {
        std::string key;
        std::string value;
        int line = 0;
    };

    // No file is an empty one. Throws std::invalid_argument naming the file
    // and line for a line without "=" or a file that exists but cannot be read.
    static ConfigFile Read(const std::filesystem::path& file);

    const std::filesystem::path& Path() const { return path_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    // "FILE:LINE", how warnings and errors name an entry.
    std::string Where(const Entry& entry) const;

private:
    std::filesystem::path path_;
    std::vector<Entry> entries_;
};

} // namespace program
