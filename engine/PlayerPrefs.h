#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// The preference store: int, float and string values by key, kept in memory
// and persisted as one file in the data folder. Save replaces the file
// atomically (write a temporary file, fsync, rename), so a crash during a save
// loses nothing. A damaged file is reported once in the debug log and read as
// empty. Main thread only.
class PlayerPrefs {
public:
    // Points the store at its file and loads it (a missing file is an empty store).
    static void Open(const std::filesystem::path& file);
    // The file of the store; empty until Open.
    static const std::filesystem::path& File();

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static int GetInt(const std::string& key, int default_value = 0);
    static float GetFloat(const std::string& key, float default_value = 0.0f);
    static std::string GetString(const std::string& key, const std::string& default_value = "");

    static void SetInt(const std::string& key, int value);
    static void SetFloat(const std::string& key, float value);
    static void SetString(const std::string& key, const std::string& value);

    // Writes the store to its file; false (and a log line) when that failed.
    static bool Save();
};

} // namespace engine
