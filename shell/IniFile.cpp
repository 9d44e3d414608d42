/*
 * Parses INI text line by line into two levels of maps, sections and then their keys, and writes
 * them back as text. Both maps are keyed by the folded name (trimmed, lowercase) while the objects
 * keep the name as spelled, so lookups, removals and renames must go through Fold. The objects sit
 * behind unique_ptr: their addresses survive inserts and renames and end with removal, which
 * includes a load without merge. The typed getters go through Find and parse at each call.
 */
#include "shell/IniFile.h"

#include "engine/Debug.h"
#include "engine/Resources.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <type_traits>

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// An all-blank text makes the two ends meet and gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && IsSpace(s[b]))
        ++b;
    while (e > b && IsSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

// Names are compared without regard to letter case (ASCII letters; other
// characters, Chinese names included, compare as they are).
std::string Fold(std::string_view name) {
    std::string out = Trim(name);
    // tolower is undefined for negative values other than EOF, so each byte goes in as unsigned
    // char; UTF-8 bytes above 127 are negative where char is signed.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// The whole trimmed value as a number (one leading '+' allowed, floats must
// be finite); `fallback` for a missing, empty or malformed value.
template <class T> T Parse_Number(const std::optional<std::string>* value, T fallback) {
    if (!value || !*value)
        return fallback;
    std::string text = Trim(**value);
    // from_chars accepts a minus sign but not a plus, so "+5" is cut to "5" here.
    if (!text.empty() && text[0] == '+')
        text.erase(0, 1);
    T result{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
    // The whole text must be used up: "12px" and, for an int, "1.5" stop early and give the
    // fallback, as does a number outside the type's range.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return fallback;
    // from_chars reads "inf" and "nan" as floats, so they are turned away here.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(result))
            return fallback;
    }
    return result;
}

// Matches a line whose first non-blank character is "#"; a "#" later in the line belongs to the
// name or value. Like the other two patterns it is compiled once, at first use.
const std::regex& CommentPattern() {
    static const std::regex r(R"(^([\s]*#.*))", std::regex::icase);
    return r;
}

// Group 1 is the name without the blanks next to the brackets: "[ Main Menu ]" gives "Main Menu".
const std::regex& SectionPattern() {
    static const std::regex r(R"(^[\s]*\[[\s]*([^\[\s].*[^\s\]])[\s]*\][\s]*$)", std::regex::icase);
    return r;
}

// Group 2 is everything after the first "=": "Path = a=b" gives "Path" and " a=b", with the
// leading blank kept.
const std::regex& KeyPattern() {
    static const std::regex r(R"(^\s*([^=\s]*)[^=]*=(.*))", std::regex::icase);
    return r;
}

} // namespace

// ---- IniKey -------------------------------------------------------------------------------------------

IniFile::IniKey::IniKey(IniSection* section, std::string name)
    : m_sKey(std::move(name)), m_section(section) {}

bool IniFile::IniKey::SetName(std::string_view name) {
    return m_section->RenameKey(*this, name);
}

// ---- IniSection ---------------------------------------------------------------------------------------

IniFile::IniSection::IniSection(IniFile* file, std::string name)
    : m_pIniFile(file), m_sSection(std::move(name)) {}

bool IniFile::IniSection::SetName(std::string_view name) {
    return m_pIniFile->RenameSection(*this, name);
}

// The order is that of the map, sorted by lowercase name; the section still owns the keys.
std::vector<IniFile::IniKey*> IniFile::IniSection::Keys() const {
    std::vector<IniKey*> out;
    for (const auto& [folded, key] : m_keys)
        out.push_back(key.get());
    return out;
}

IniFile::IniKey* IniFile::IniSection::AddKey(std::string_view name) {
    std::string trimmed = Trim(name);
    // Checked before the map is touched, since operator[] would leave a null entry behind, which
    // ToText would dereference.
    if (trimmed.empty())
        return nullptr;
    auto& slot = m_keys[Fold(trimmed)];
    if (!slot)
        slot = std::make_unique<IniKey>(this, std::move(trimmed));
    return slot.get();
}

IniFile::IniKey* IniFile::IniSection::GetKey(std::string_view name) const {
    auto it = m_keys.find(Fold(name));
    return it == m_keys.end() ? nullptr : it->second.get();
}

bool IniFile::IniSection::RemoveKey(std::string_view name) {
    return m_keys.erase(Fold(name)) > 0;
}

bool IniFile::IniSection::RemoveKey(const IniKey* key) {
    // A key of another section is refused; otherwise a key of the same name here would be removed
    // in its stead.
    if (!key || key->Section() != this)
        return false;
    return RemoveKey(key->Name());
}

bool IniFile::IniSection::RemoveAllKeys() {
    m_keys.clear();
    return true;
}

bool IniFile::IniSection::RenameKey(IniKey& key, std::string_view name) {
    std::string trimmed = Trim(name);
    if (trimmed.empty())
        return false;
    const std::string to = Fold(trimmed);
    const std::string from = Fold(key.m_sKey);
    auto existing = m_keys.find(to);
    // The key itself may hold the target name: going from "speed" to "Speed" changes only the
    // spelling.
    if (existing != m_keys.end() && existing->second.get() != &key)
        return false;
    // Extracting the node rekeys the entry without remaking the IniKey, so pointers to it stay
    // valid. The old map key must be folded before m_sKey changes, and the insert cannot collide,
    // since the check above found the new name free or this key's own.
    auto node = m_keys.extract(from);
    key.m_sKey = std::move(trimmed);
    node.key() = to;
    m_keys.insert(std::move(node));
    return true;
}

// ---- IniFile ------------------------------------------------------------------------------------------

void IniFile::LoadText(std::string_view text, bool bMerge) {
    if (!bMerge)
        RemoveAllSections();
    IniSection* current = nullptr;
    std::istringstream lines{std::string(text)};
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        // getline splits at "\n" only, so a line of a CRLF text still ends in "\r", which would
        // otherwise stay on it.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Comments are tested first, so that "#[Old]" or "#a=1" is not read as a section or a key.
        if (line.empty() || std::regex_search(line, m, CommentPattern()))
            continue;
        if (std::regex_search(line, m, SectionPattern())) {
            // A section named twice continues the earlier one, so its keys add up.
            current = AddSection(m[1].str());
        } else if (!current) {
            continue; // before the first section
        } else if (std::regex_search(line, m, KeyPattern())) {
            // A line such as "=5" has no name, so AddKey returns null and the line is dropped. For
            // a repeated key the last value wins.
            if (IniKey* key = current->AddKey(m[1].str()))
                key->SetValue(m[2].str());
        } else {
            // The whole trimmed line is the name. A new key gets no value, one already there keeps
            // its own, and a blank line adds nothing.
            current->AddKey(line);
        }
    }
}

bool IniFile::LoadResource(const std::string& path, bool bMerge) {
    const auto text = engine::Resources::LoadText(path);
    if (!text) {
        engine::Debug::Log("IniFile: no text resource " + path);
        return false;
    }
    LoadText(*text, bMerge);
    return true;
}

bool IniFile::Load(const std::filesystem::path& file) {
    return Load(file, false);
}

bool IniFile::Load(const std::filesystem::path& file, bool bMerge) {
    std::ifstream in(file, std::ios::binary);
    // Returning before LoadText keeps the present contents even without bMerge; LoadResource does
    // the same.
    if (!in) {
        engine::Debug::Log("IniFile: cannot read " + file.string());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    LoadText(text.str(), bMerge);
    return true;
}

std::string IniFile::ToText() const {
    std::string out;
    // Sections and keys come out sorted by lowercase name; comments were dropped on reading, so
    // they are not written back.
    for (const auto& [folded, section] : m_sections) {
        out += "[" + section->Name() + "]\n";
        for (const IniKey* key : section->Keys()) {
            const auto& value = key->Value();
            if (value && value->empty())
                out += key->Name() + "\n";
            else
                out += key->Name() + "=" + value.value_or("") + "\n";
        }
    }
    return out;
}

bool IniFile::Save(const std::filesystem::path& file) const {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << ToText();
    // Closing flushes the buffer, so a write that fails only now still shows in the check below,
    // as does a failed open.
    out.close();
    if (!out) {
        engine::Debug::Log("IniFile: cannot write " + file.string());
        return false;
    }
    return true;
}

std::vector<IniFile::IniSection*> IniFile::Sections() const {
    std::vector<IniSection*> out;
    for (const auto& [folded, section] : m_sections)
        out.push_back(section.get());
    return out;
}

IniFile::IniSection* IniFile::AddSection(std::string_view name) {
    std::string trimmed = Trim(name);
    // Unlike AddKey this takes an empty name too, so the result is never null and SetKeyValue can
    // chain on it.
    auto& slot = m_sections[Fold(trimmed)];
    if (!slot)
        slot = std::make_unique<IniSection>(this, std::move(trimmed));
    return slot.get();
}

IniFile::IniSection* IniFile::GetSection(std::string_view name) const {
    auto it = m_sections.find(Fold(name));
    return it == m_sections.end() ? nullptr : it->second.get();
}

bool IniFile::RemoveSection(std::string_view name) {
    return m_sections.erase(Fold(name)) > 0;
}

bool IniFile::RemoveSection(const IniSection* section) {
    // The removal itself goes by name, so a section of another file must be refused first.
    if (!section || section->File() != this)
        return false;
    return RemoveSection(section->Name());
}

bool IniFile::RemoveAllSections() {
    m_sections.clear();
    return true;
}

// Tells three cases apart: null for no such section or key, a pointer to an empty optional for a
// key without a value, else the value. The pointer lasts until the key is removed.
const std::optional<std::string>* IniFile::Find(std::string_view section, std::string_view key) const {
    const IniSection* s = GetSection(section);
    const IniKey* k = s ? s->GetKey(key) : nullptr;
    return k ? &k->Value() : nullptr;
}

std::optional<std::string> IniFile::GetValue_AsString(std::string_view section, std::string_view key,
                                                      const std::optional<std::string>& default_value) const {
    const auto* value = Find(section, key);
    return value ? *value : default_value;
}

int IniFile::GetValue_AsInt(std::string_view section, std::string_view key, int default_value) const {
    return Parse_Number(Find(section, key), default_value);
}

float IniFile::GetValue_AsFloat(std::string_view section, std::string_view key, float default_value) const {
    return Parse_Number(Find(section, key), default_value);
}

bool IniFile::GetValue_AsBool(std::string_view section, std::string_view key, bool default_value) const {
    const auto* value = Find(section, key);
    if (!value || !*value)
        return default_value;
    // Fold also trims, so " TRUE " counts as true; "1" or "yes" gives the default.
    const std::string text = Fold(**value);
    if (text == "true")
        return true;
    if (text == "false")
        return false;
    return default_value;
}

bool IniFile::SetKeyValue(std::string_view section, std::string_view key, std::string value) {
    // Checked first, so that a refused call leaves no new section behind and AddKey below cannot
    // return null.
    if (Trim(key).empty())
        return false;
    AddSection(section)->AddKey(key)->SetValue(std::move(value));
    return true;
}

bool IniFile::RenameSection(std::string_view old_name, std::string_view new_name) {
    IniSection* s = GetSection(old_name);
    return s && RenameSection(*s, new_name);
}

bool IniFile::RenameKey(std::string_view section, std::string_view old_name, std::string_view new_name) {
    IniSection* s = GetSection(section);
    IniKey* k = s ? s->GetKey(old_name) : nullptr;
    return k && k->SetName(new_name);
}

bool IniFile::RenameSection(IniSection& section, std::string_view name) {
    std::string trimmed = Trim(name);
    if (trimmed.empty())
        return false;
    const std::string to = Fold(trimmed);
    auto existing = m_sections.find(to);
    if (existing != m_sections.end() && existing->second.get() != &section)
        return false;
    // As in RenameKey, the object itself stays where it is, so the keys' pointers back to their
    // section remain valid.
    auto node = m_sections.extract(Fold(section.m_sSection));
    section.m_sSection = std::move(trimmed);
    node.key() = to;
    m_sections.insert(std::move(node));
    return true;
}
