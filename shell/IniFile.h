#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// INI-style text: sections of keys and values. Section and key names are
// trimmed and compared without regard to letter case; values are kept exactly
// as written after the first "=". A key line without "=" makes a key without
// a value, which reads as absent (not as the default).
class IniFile {
public:
    class IniSection;

    class IniKey {
    public:
        IniKey(IniSection* section, std::string name);

        const std::string& Name() const { return m_sKey; }
        const std::string& GetName() const { return m_sKey; }
        // False for an empty name or one that another key of the section has.
        bool SetName(std::string_view name);

        const std::optional<std::string>& Value() const { return m_sValue; }
        const std::optional<std::string>& GetValue() const { return m_sValue; }
        void SetValue(std::optional<std::string> value) { m_sValue = std::move(value); }

        IniSection* Section() const { return m_section; }

    private:
        friend class IniSection;
        std::string m_sKey;
        std::optional<std::string> m_sValue;
        IniSection* m_section;
    };

    class IniSection {
    public:
        IniSection(IniFile* file, std::string name);

        const std::string& Name() const { return m_sSection; }
        const std::string& GetName() const { return m_sSection; }
        // False for an empty name or one that another section has.
        bool SetName(std::string_view name);

        std::vector<IniKey*> Keys() const;
        // The existing key of that name or a new one; none for an empty name.
        IniKey* AddKey(std::string_view name);
        IniKey* GetKey(std::string_view name) const;
        bool RemoveKey(std::string_view name);
        bool RemoveKey(const IniKey* key);
        bool RemoveAllKeys();

        IniFile* File() const { return m_pIniFile; }

    private:
        friend class IniKey;
        friend class IniFile;
        bool RenameKey(IniKey& key, std::string_view name);

        IniFile* m_pIniFile;
        std::string m_sSection;
        std::map<std::string, std::unique_ptr<IniKey>> m_keys; // by lowercase name
    };

    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads a text (a text resource's contents); without bMerge every section
    // is removed first.
    void LoadText(std::string_view text, bool bMerge = false);
    // Reads the text resource at that path ("RandName"); false (and a log
    // line) when there is none.
    bool LoadResource(const std::string& path, bool bMerge = false);
    // Reads a file; false (and a log line) when it cannot be read.
    bool Load(const std::filesystem::path& file);
    bool Load(const std::filesystem::path& file, bool bMerge);
    // The structure as text, and written to a file (false when that failed).
    std::string ToText() const;
    bool Save(const std::filesystem::path& file) const;

    std::vector<IniSection*> Sections() const;
    IniSection* AddSection(std::string_view name);
    IniSection* GetSection(std::string_view name) const;
    bool RemoveSection(std::string_view name);
    bool RemoveSection(const IniSection* section);
    bool RemoveAllSections();

    // The key's value when section and key exist (an absent value included),
    // else the default.
    std::optional<std::string> GetValue_AsString(std::string_view section, std::string_view key,
                                                 const std::optional<std::string>& default_value) const;
    // The value parsed as a decimal integer, a number or "true"/"false" (any
    // case); an empty, missing or malformed value gives the default.
    int GetValue_AsInt(std::string_view section, std::string_view key, int default_value) const;
    float GetValue_AsFloat(std::string_view section, std::string_view key, float default_value) const;
    bool GetValue_AsBool(std::string_view section, std::string_view key, bool default_value) const;

    // Creates section and key as needed; false for an empty key name.
    bool SetKeyValue(std::string_view section, std::string_view key, std::string value);
    // False when the old entry is missing or the new name is empty or taken by another entry.
    bool RenameSection(std::string_view old_name, std::string_view new_name);
    bool RenameKey(std::string_view section, std::string_view old_name, std::string_view new_name);

private:
    friend class IniSection;
    bool RenameSection(IniSection& section, std::string_view name);
    const std::optional<std::string>* Find(std::string_view section, std::string_view key) const;

    std::map<std::string, std::unique_ptr<IniSection>> m_sections; // by lowercase name
};
