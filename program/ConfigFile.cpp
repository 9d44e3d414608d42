/*
 * Reads a text config into entries that keep the order and line numbers of the file. Read trims
 * each line, skips blanks and comments and splits the rest; Where later turns an entry's number
 * back into a place for messages.
 */
#include "program/ConfigFile.h"

#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

namespace program {

namespace {

std::string Trim(std::string_view s) {
    // The cast matters: std::isspace is undefined for negative values, which a plain char can hold
    // for bytes outside ASCII.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) {
        s.remove_prefix(1);
    }
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) {
        s.remove_suffix(1);
    }
    return std::string(s);
}

} // namespace

ConfigFile ConfigFile::Read(const std::filesystem::path& file) {
    ConfigFile config;
    config.path_ = file;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return config;
    }
    std::ifstream in(file);
    if (!in) {
        throw std::invalid_argument("cannot read the config file " + file.string());
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before any line is skipped, so the numbers match those of an editor.
        ++number;
        const std::string text = Trim(line);
        if (text.empty() || text[0] == '#') {
            continue;
        }
        // The first "=" splits the line, so "a = b=c" gives key "a" and value "b=c". Repeated keys
        // are all kept.
        const auto eq = text.find('=');
        if (eq == std::string::npos) {
            throw std::invalid_argument(file.string() + ":" + std::to_string(number) +
                                        ": expected \"key = value\"");
        }
        config.entries_.push_back({Trim(std::string_view(text).substr(0, eq)),
                                   Trim(std::string_view(text).substr(eq + 1)), number});
    }
    return config;
}

std::string ConfigFile::Where(const Entry& entry) const {
    return path_.string() + ":" + std::to_string(entry.line);
}

} // namespace program
