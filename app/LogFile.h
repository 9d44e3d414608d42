#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace app {

// The client's whole debug log in its state folder, so that a player has
// something to attach to a report: "tessaro.log", each line with its local
// time. At start and whenever it passes Max_Bytes the file moves to
// "tessaro.log.1" (the older ones one further; Kept older files stay).
class LogFile {
public:
    static constexpr std::uintmax_t Max_Bytes = 4u << 20;
    static constexpr int Kept = 3;

    // False when the folder or the file cannot be made.
    bool Open(const std::filesystem::path& dir);
    void Write(std::string_view line);
    const std::filesystem::path& Path() const { return path_; }

private:
    void Rotate();

    std::filesystem::path path_;
    std::ofstream out_;
    std::uintmax_t bytes_ = 0;
};

} // namespace app
