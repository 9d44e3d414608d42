/*
 * Keeps typed values in a sorted map and turns it into a line-based text file and back. Open sets
 * the path and loads; the getters, setters and deletes then touch only memory, and nothing reaches
 * the disk until Save. Loading goes through Parse, which splits each line at tabs, unescapes the
 * text and checks the numbers strictly; Save runs the reverse through Serialize and hands the
 * result to AtomicFile. One process-wide Store holds both path and values, so Open comes before
 * Save.
 */
#include "engine/PlayerPrefs.h"

#include "engine/AtomicFile.h"
#include "engine/Debug.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <unistd.h>
#include <variant>
#include <vector>

// The file is UTF-8 text, one entry per line, sorted by key:
//
//   tessaro-prefs 1
//   i<TAB>key<TAB>42
//   f<TAB>key<TAB>0.25
//   s<TAB>key<TAB>text
//   end<TAB>3
//
// Keys and strings escape backslash, tab, newline and carriage return. The
// closing line carries the number of entries, so a file cut short is seen as
// damaged rather than read in part.

namespace engine {

namespace {

constexpr std::string_view kHeader = "tessaro-prefs 1";

using Value = std::variant<int, float, std::string>;

// An empty file path means that Open has not set one, and Save refuses to write. The value's
// variant alternative is its stored type and decides the letter of its line.
struct Store {
    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Makes a key or string fit in one field of one line: the raw tab and newline that Parse splits on
// no longer occur in the result. A tab between a and b becomes the four characters a, backslash,
// t, b. Unescape reverses it, so a new escape has to go into both.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::optional<std::string> Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // Steps onto the character after the backslash; a backslash at the very end has no partner
        // and marks the text as damaged.
        if (++i == text.size()) {
            return std::nullopt;
        }
        switch (text[i]) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            // An unknown escape is refused rather than kept as it stands, since Escape does not
            // write one.
            return std::nullopt;
        }
    }
    return out;
}

// The number must fill the whole field: "42" gives 42, while "42x", " 42", "+42" and an empty
// field give none, as does a value too large for T. from_chars ignores the locale, so the decimal
// point is a dot on every system.
template <typename T> std::optional<T> ParseNumber(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Empty fields are kept, so an entry with an empty string value still has three fields. The views
// point into the caller's line and hold only as long as it is unchanged.
std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(
            line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) {
            return fields;
        }
        start = tab + 1;
    }
}

// A store with a = 1 and b = 0.25 gives the header, an i line for a, an f line for b, and an end
// line with the count 2. The map's order makes equal stores give equal text.
std::string Serialize(const Store& store) {
    std::string out(kHeader);
    out += '\n';
    for (const auto& [key, value] : store.values) {
        if (const int* i = std::get_if<int>(&value)) {
            out += "i\t" + Escape(key) + "\t" + std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&value)) {
            char buf[32];
            // Without a precision, to_chars writes the shortest text that reads back as the same
            // float, so repeated loads and saves do not drift. It adds no terminating zero, hence
            // the string is built up to r.ptr.
            const auto r = std::to_chars(buf, buf + sizeof buf, *f);
            out += "f\t" + Escape(key) + "\t" + std::string(buf, r.ptr);
        } else {
            out += "s\t" + Escape(key) + "\t" + Escape(std::get<std::string>(value));
        }
        out += '\n';
    }
    out += "end\t" + std::to_string(store.values.size()) + "\n";
    return out;
}

// Reads the whole text; a description of the damage when it is not a store.
std::optional<std::string> Parse(const std::string& text, std::map<std::string, Value, std::less<>>& values) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != kHeader) {
        return "unknown header";
    }
    int line_no = 1;
    while (std::getline(in, line)) {
        ++line_no;
        const auto at = " on line " + std::to_string(line_no);
        const auto fields = SplitTabs(line);
        // An entry whose key is "end" has three fields, so it is not taken for the closing line.
        if (fields.size() == 2 && fields[0] == "end") {
            const auto count = ParseNumber<std::size_t>(fields[1]);
            if (!count || *count != values.size()) {
                return "entry count does not match" + at;
            }
            // peek also reports the end when the last newline is absent, so a file without it
            // still loads.
            if (in.peek() != std::char_traits<char>::eof()) {
                return "text after the end" + at;
            }
            return std::nullopt;
        }
        if (fields.size() != 3 || fields[0].size() != 1) {
            return "malformed entry" + at;
        }
        const auto key = Unescape(fields[1]);
        // Repeated keys are refused because the map would hold fewer entries than there are lines,
        // and one of the two values would be lost silently.
        if (!key || values.count(*key)) {
            return "bad or repeated key" + at;
        }
        std::optional<Value> value;
        switch (fields[0][0]) {
        case 'i':
            if (auto v = ParseNumber<int>(fields[2])) {
                value = *v;
            }
            break;
        case 'f':
            if (auto v = ParseNumber<float>(fields[2])) {
                value = *v;
            }
            break;
        case 's':
            if (auto v = Unescape(fields[2])) {
                value = std::move(*v);
            }
            break;
        default:
            break;
        }
        // Reached by an unknown type letter as well as by a number or text that did not parse.
        if (!value) {
            return "bad value" + at;
        }
        values.emplace(*key, std::move(*value));
    }
    return "the file ends before its last line";
}

// Clears the old values first, so each early return leaves an empty store and not the entries of a
// file opened before.
void Load(Store& store) {
    store.values.clear();
    std::error_code ec;
    if (!std::filesystem::exists(store.file, ec)) {
        return; // first start: an empty store
    }
    // Binary mode keeps the bytes as written. A file converted to CRLF line ends fails at the
    // header, since getline leaves the carriage return in the line.
    std::ifstream in(store.file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        Debug::Log("PlayerPrefs: cannot read " + store.file.string() + "; starting empty");
        return;
    }
    // Parsed into a separate map and moved over only on success, so a damaged file does not leave
    // half its entries in the store.
    std::map<std::string, Value, std::less<>> values;
    if (const auto damage = Parse(text.str(), values)) {
        Debug::Log("PlayerPrefs: " + store.file.string() + " is damaged (" + *damage + "); starting empty");
        return;
    }
    store.values = std::move(values);
}

// Types are not converted: after SetInt("v", 1), GetFloat("v", 0.5f) returns 0.5. HasKey is still
// true for that key, as it does not look at the type.
template <typename T> T GetAs(const std::string& key, T default_value) {
    const auto& values = TheStore().values;
    const auto it = values.find(key);
    if (it == values.end()) {
        return default_value;
    }
    if (const T* v = std::get_if<T>(&it->second)) {
        return *v;
    }
    return default_value; // stored as another type
}

} // namespace

// Replaces whatever is in memory, so changes not yet saved are gone, even when the same file is
// opened again.
void PlayerPrefs::Open(const std::filesystem::path& file) {
    Store& store = TheStore();
    store.file = file;
    Load(store);
}

const std::filesystem::path& PlayerPrefs::File() {
    return TheStore().file;
}

bool PlayerPrefs::HasKey(const std::string& key) {
    return TheStore().values.count(key) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& key) {
    TheStore().values.erase(key);
}

void PlayerPrefs::DeleteAll() {
    // The file keeps its old entries until the next Save; opening it before then brings them back.
    TheStore().values.clear();
}

int PlayerPrefs::GetInt(const std::string& key, int default_value) {
    return GetAs<int>(key, default_value);
}

float PlayerPrefs::GetFloat(const std::string& key, float default_value) {
    return GetAs<float>(key, default_value);
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& default_value) {
    return GetAs<std::string>(key, default_value);
}

void PlayerPrefs::SetInt(const std::string& key, int value) {
    // Replaces the value together with its type, so a key that held a string holds an int from
    // here on.
    TheStore().values[key] = value;
}

void PlayerPrefs::SetFloat(const std::string& key, float value) {
    TheStore().values[key] = value;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) {
    TheStore().values[key] = value;
}

bool PlayerPrefs::Save() {
    const Store& store = TheStore();
    if (store.file.empty()) {
        Debug::Log("PlayerPrefs: save before Open; nothing written");
        return false;
    }
    std::error_code ec;
    // A bare file name has no parent path, and there is then no folder to create. An existing
    // folder is not an error for create_directories.
    if (const auto folder = store.file.parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, ec);
    }
    std::string error = ec.message();
    // When the folder could not be made, the write is not tried and error still holds the folder's
    // message for the log.
    if (ec || !AtomicFile::Write(store.file, Serialize(store), &error)) {
        Debug::Log("PlayerPrefs: cannot save " + store.file.string() + ": " + error);
        return false;
    }
    return true;
}

} // namespace engine
