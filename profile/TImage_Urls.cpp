/*
 * Caches pictures at two levels that share one static State. Get_Sprite tries the memory table,
 * then the URL's file; a decoded file passes through Add_Sprite into memory, so both sources meet
 * the same limit. Add_Sprite can first write the texture out as PNG. Each level pairs a table with
 * a running byte total, so single entries leave through Drop_Memory or Forget_File, which change
 * both together. Know_Disk fills the disk table before it is used to save, touch or count files.
 */
#include "profile/TImage_Urls.h"

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/HttpRequest.h"
#include "engine/ImageCodec.h"
#include "shell/THelper.h"

#include <algorithm>
#include <list>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

struct Memory_Entry {
    engine::SpritePtr sprite;
    std::size_t bytes = 0;
    // A std::list iterator stays valid while other URLs are added, moved or erased, so an entry
    // leaves the order without a search.
    std::list<std::string>::iterator recent; // position in State::recent
};

struct Disk_Entry {
    std::size_t bytes = 0;
    fs::file_time_type used; // the file's time: when it was last saved or read
};

struct State {
    TImage_Urls::TLimits limits;

    // Memory level: URL -> sprite; `recent` lists the URLs, most recent first.
    std::unordered_map<std::string, Memory_Entry> sprites;
    std::list<std::string> recent;
    std::size_t memory_bytes = 0;

    // Disk level: file name -> size and time, read from the folder once per folder.
    fs::path disk_folder;
    bool disk_known = false;
    std::unordered_map<std::string, Disk_Entry> files;
    std::size_t disk_bytes = 0;
};

State& S() {
    static State state;
    return state;
}

std::size_t Pixel_Bytes(const engine::Texture& texture) {
    return static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4;
}

// Cache files are the 32 lowercase hex digits of an MD5 and nothing else, so
// the preference store and anything else in the data folder are never touched.
bool Is_Cache_Name(const std::string& name) {
    return name.size() == 32 && std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The url may be the list's own string, since Trim_Memory passes recent.back(). It is not read
// after the lookup: the list erase destroys it, and the map erase goes by iterator.
void Drop_Memory(const std::string& url) {
    State& s = S();
    auto it = s.sprites.find(url);
    if (it == s.sprites.end())
        return;
    s.memory_bytes -= it->second.bytes;
    s.recent.erase(it->second.recent);
    s.sprites.erase(it);
}

// Drops from the old end until the total fits. At the default limit of 25165824 bytes, 24 pictures
// of 512 by 512 (1048576 bytes each) fit exactly and a 25th pushes out the oldest. A new picture,
// passed as keep, stays even if it alone is over the limit.
void Trim_Memory(const std::string& keep) {
    State& s = S();
    while (s.memory_bytes > s.limits.memory_bytes && !s.recent.empty() && s.recent.back() != keep)
        Drop_Memory(s.recent.back());
}

// What the data folder holds, read on first use of that folder.
void Know_Disk() {
    State& s = S();
    const fs::path& folder = engine::Application::PersistentDataPath();
    if (s.disk_known && s.disk_folder == folder)
        return;
    s.disk_folder = folder;
    s.disk_known = true;
    s.files.clear();
    s.disk_bytes = 0;
    std::error_code ec;
    // A listing error ends the scan with what was found so far; an error on one file only skips
    // it, because increment sets ec anew.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!Is_Cache_Name(name) || !it->is_regular_file(ec))
            continue;
        Disk_Entry entry{static_cast<std::size_t>(it->file_size(ec)), it->last_write_time(ec)};
        if (ec)
            continue;
        s.disk_bytes += entry.bytes;
        s.files[name] = entry;
    }
}

void Forget_File(const std::string& name) {
    State& s = S();
    auto it = s.files.find(name);
    if (it == s.files.end())
        return;
    s.disk_bytes -= it->second.bytes;
    s.files.erase(it);
}

// The entry is forgotten even if the removal fails, so each pass of Trim_Disk shortens the table
// and its loop ends.
void Delete_File(const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    Forget_File(file.filename().string());
}

// The older entry of the name goes first, so an overwritten file is not counted twice.
void Note_File(const std::string& name, std::size_t bytes) {
    Forget_File(name);
    S().files[name] = Disk_Entry{bytes, fs::file_time_type::clock::now()};
    S().disk_bytes += bytes;
}

// A read file counts as used now, here and for the next run.
void Touch_File(const fs::path& file) {
    State& s = S();
    auto it = s.files.find(file.filename().string());
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    fs::last_write_time(file, now, ec);
    if (it != s.files.end())
        it->second.used = now;
}

// Each pass scans for the longest unused file other than keep. With a limit of 64 MB and files of
// 30, 20 and 20 MB, the 30 being the oldest, one deletion brings 70 down to 40. If only keep is
// left, the loop gives up even over the limit.
void Trim_Disk(const std::string& keep) {
    State& s = S();
    while (s.disk_bytes > s.limits.disk_bytes) {
        auto oldest = s.files.end();
        for (auto it = s.files.begin(); it != s.files.end(); ++it) {
            if (it->first != keep && (oldest == s.files.end() || it->second.used < oldest->second.used))
                oldest = it;
        }
        if (oldest == s.files.end())
            return;
        Delete_File(s.disk_folder / oldest->first);
    }
}

void Save_To_Disk(const std::string& url, const engine::Texture& texture) {
    Know_Disk();
    const fs::path file = TImage_Urls::Disk_File(url);
    const std::vector<std::uint8_t> png = engine::ImageCodec::EncodePng(texture);
    if (png.empty() || !engine::ImageCodec::WriteFile(file, png))
        return;
    engine::Debug::Log("Save To Disk!!!" + file.string());
    const std::string name = file.filename().string();
    Note_File(name, png.size());
    Trim_Disk(name);
}

} // namespace

fs::path TImage_Urls::Disk_File(const std::string& url) {
    return engine::Application::PersistentDataPath() / THelper::MD5Hash(url);
}

engine::SpritePtr TImage_Urls::Get_Sprite(const std::string& url) {
    State& s = S();
    if (auto it = s.sprites.find(url); it != s.sprites.end()) {
        s.recent.splice(s.recent.begin(), s.recent, it->second.recent);
        return it->second.sprite;
    }
    const fs::path file = Disk_File(url);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return nullptr;
    Know_Disk();
    engine::Debug::Log("Load From Disk!!!" + file.string());
    auto bytes = engine::ImageCodec::ReadFile(file);
    // A file holds what a download brought, so it is held to a download's limits.
    auto texture = bytes ? engine::ImageCodec::Decode(*bytes, engine::HttpLimits{}.image) : std::nullopt;
    if (!texture || texture->width <= 0 || texture->height <= 0) {
        // A damaged file would be read and refused on every start: delete it
        // so the picture is downloaded and saved again.
        engine::Debug::Log("Delete damaged picture " + file.string());
        Delete_File(file);
        return nullptr;
    }
    Touch_File(file);
    return Add_Sprite(url, std::make_shared<engine::Texture>(std::move(*texture)), false);
}

engine::SpritePtr TImage_Urls::Add_Sprite(const std::string& url, engine::TexturePtr texture, bool save) {
    if (!texture || texture->width <= 0 || texture->height <= 0)
        return nullptr;
    if (save)
        Save_To_Disk(url, *texture);
    auto sprite = engine::Sprite::FromTexture(url, texture);
    engine::Debug::Log(std::to_string(texture->width));
    engine::Debug::Log(std::to_string(texture->height));

    State& s = S();
    // Without this, replacing a picture would count the bytes of both and leave the URL twice in
    // recent.
    Drop_Memory(url);
    s.recent.push_front(url);
    const std::size_t bytes = Pixel_Bytes(*texture);
    s.sprites[url] = Memory_Entry{sprite, bytes, s.recent.begin()};
    s.memory_bytes += bytes;
    Trim_Memory(url);
    return sprite;
}

void TImage_Urls::Set_Limits(TLimits limits) {
    S().limits = limits;
    Trim_Memory("");
    // Until the folder has been read there is no table to trim; the next save reads it and applies
    // the new limit.
    if (S().disk_known)
        Trim_Disk("");
}

TImage_Urls::TLimits TImage_Urls::Limits() {
    return S().limits;
}

std::size_t TImage_Urls::Memory_Bytes() {
    return S().memory_bytes;
}

std::size_t TImage_Urls::Disk_Bytes() {
    Know_Disk();
    return S().disk_bytes;
}

bool TImage_Urls::In_Memory(const std::string& url) {
    return S().sprites.count(url) > 0;
}

void TImage_Urls::Reset() {
    // A fresh State carries the default limits, so the current ones are put back after it.
    const TLimits limits = S().limits;
    S() = State{};
    S().limits = limits;
}
