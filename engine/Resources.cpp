/*
 * Finds the assets folder, turns resource paths into files under it and keeps what it loads. All
 * of it lives in one State: each kind of sprite or clip resource has a shelf with a registered and
 * a loaded map, while texts share a single map and prefabs hold builders instead of files. A load
 * asks the shelf first, then the disk, and shelves only a successful result. The folder search
 * runs at the first need, so a folder given by SetAssetsFolder must come before the first load to
 * spare that search.
 */
#include "engine/Resources.h"

#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/FrameNotes.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The resources of one kind: those registered in memory (kept: there is no
// file to read them from again) and those loaded from files (let go by
// UnloadUnusedAssets when nothing else holds them).
template <class Ptr> struct Shelf {
    std::map<std::string, Ptr, std::less<>> registered;
    std::map<std::string, Ptr, std::less<>> loaded;

    // Drops only the shelf's own references; assets held elsewhere live on.
    void Clear() {
        registered.clear();
        loaded.clear();
    }
};

// Held by nothing but the shelf: a folder when none of its items is held.
template <class T> bool Unused(const std::shared_ptr<T>& item) {
    // The one reference counted is the shelf's own, so the entry must be looked at in place: a
    // copied pointer would raise the count to 2.
    return item.use_count() == 1;
}
// True for an empty list as well, but CachedFolder never shelves one.
template <class T> bool Unused(const std::vector<std::shared_ptr<T>>& items) {
    return std::all_of(items.begin(), items.end(), [](const auto& item) { return Unused(item); });
}

// Goes through the loaded map only. Erasing an entry gives up the last reference, which frees the
// asset.
template <class Ptr> std::size_t UnloadUnused(Shelf<Ptr>& shelf) {
    return std::erase_if(shelf.loaded, [](const auto& entry) { return Unused(entry.second); });
}

struct State {
    std::optional<fs::path> assets;
    bool found = false;
    // Shared with the Prefab values handed out, so one of them keeps its builder after its path is
    // unregistered or registered again.
    std::map<std::string, std::shared_ptr<const Prefab::Builder>, std::less<>> prefabs;
    Shelf<SpritePtr> sprites;
    Shelf<std::vector<SpritePtr>> sprite_folders;
    Shelf<AudioClipPtr> clips;
    Shelf<std::vector<AudioClipPtr>> clip_folders;
    std::uint64_t unloads = 0;
    // The frames' borders of the catalogue, read once for the assets folder.
    std::optional<std::map<std::string, Sprite::Border, std::less<>>> borders;
    // Registered texts and those read from files lie together here, so UnloadUnusedAssets and
    // LoadedCount pass them by.
    std::map<std::string, std::string, std::less<>> texts;
};

// Built on the first call, so code that registers resources during static initialization finds it
// ready.
State& S() {
    static State state;
    return state;
}

// The link names the running program's file on Linux; when it cannot be read, the current
// directory stands in.
fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

} // namespace

namespace {

// The error code keeps an unreachable folder from throwing: it simply counts as one without a
// catalogue.
bool HoldsCatalogue(const fs::path& folder) {
    std::error_code ec;
    return fs::is_regular_file(folder / "catalogue.tsv", ec);
}

// The build tree names the source tree's assets (a compile definition), so
// that a build folder anywhere finds them.
fs::path BuiltInAssets() {
#ifdef TESSARO_SOURCE_ASSETS
    return TESSARO_SOURCE_ASSETS;
#else
    return {};
#endif
}

// An unset variable and an empty one look the same to the search.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

// Works from its arguments and the file system alone, without touching State. When the variable
// decides, `tried` stays empty.
Resources::AssetsSearch Resources::FindAssetsFolder(const fs::path& dir, const std::string& variable,
                                                    const fs::path& built_in) {
    AssetsSearch search;
    if (!variable.empty()) {
        search.found = variable; // the user's word: taken as it is
        return search;
    }
    // Notes the folder before testing it, so that the log line can name the failures; true ends
    // the search.
    auto consider = [&search](const fs::path& folder) {
        search.tried.push_back(folder);
        if (HoldsCatalogue(folder)) {
            search.found = folder;
        }
        return search.found.has_value();
    };
    std::error_code ec;
    // The ".." is folded in the text of the path, without asking the disk: /opt/x/bin leads to
    // /opt/x/share/tessaro.
    if (consider((dir / ".." / "share" / "tessaro").lexically_normal()) ||
        (!built_in.empty() && consider(built_in))) {
        return search;
    }
    // A build tree has folders named "assets" of its own (the build folder of
    // the assets' tests): only the one with its catalogue counts.
    for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
        // The existence test comes first, so `tried` does not fill up with an "assets" entry for
        // every ancestor.
        if (fs::is_directory(d / "assets", ec) && consider(d / "assets")) {
            return search;
        }
        // The parent of "/" is "/" itself, so without this the loop would never end for an
        // absolute path. A relative one runs out to empty and stops at the loop's condition.
        if (d == d.parent_path()) {
            break;
        }
    }
    return search;
}

namespace {

// The order of the extensions is their priority: with {".png", ".jpg"} and both files present, the
// .png is returned. The extension is added to the text, so a dot within the path stays.
std::optional<fs::path> FirstExisting(const std::string& path,
                                      std::initializer_list<const char*> extensions) {
    std::error_code ec;
    for (const char* ext : extensions) {
        fs::path file = Resources::AssetsFolder() / (path + ext);
        if (fs::is_regular_file(file, ec)) {
            return file;
        }
    }
    return std::nullopt;
}

std::vector<fs::path> FolderFiles(const std::string& folder, std::initializer_list<const char*> extensions) {
    std::vector<fs::path> files;
    std::error_code ec;
    fs::path dir = Resources::AssetsFolder() / folder;
    if (!fs::is_directory(dir, ec)) {
        return files;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        std::string ext = entry.path().extension().string();
        // Lets S01.PNG match ".png", whereas FirstExisting asks for the extension exactly as
        // listed. The unsigned char matters because tolower is undefined for negative values.
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    // A directory is listed in no particular order. The names compare as plain text, so s10 comes
    // before s2 and numbered frames need leading zeros.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

// The asset at `path` (the first of the extensions that exists), kept after
// its first load; a missing or unreadable one is looked for again next time.
template <class Ptr> const Ptr* Shelved(const Shelf<Ptr>& shelf, const std::string& path) {
    // The registered map comes first, which is what lets a registered resource win over a file.
    // The pointer returned leads into the map and lasts only as long as the entry, so the callers
    // copy from it at once.
    for (const auto* map : {&shelf.registered, &shelf.loaded}) {
        if (auto it = map->find(path); it != map->end()) {
            return &it->second;
        }
    }
    return nullptr;
}

template <class Ptr, class Load>
Ptr CachedFile(Shelf<Ptr>& shelf, const std::string& path, std::initializer_list<const char*> extensions,
               Load load) {
    if (const Ptr* kept = Shelved(shelf, path)) {
        return *kept;
    }
    Ptr asset;
    if (auto file = FirstExisting(path, extensions)) {
        asset = load(*file);
    }
    if (asset) {
        shelf.loaded[path] = asset;
    }
    return asset;
}

// The readable assets of a folder in file name order, kept once there is one.
template <class Ptr, class Load>
std::vector<Ptr> CachedFolder(Shelf<std::vector<Ptr>>& shelf, const std::string& folder,
                              std::initializer_list<const char*> extensions, Load load) {
    if (const std::vector<Ptr>* kept = Shelved(shelf, folder)) {
        return *kept;
    }
    std::vector<Ptr> assets;
    for (const fs::path& file : FolderFiles(folder, extensions)) {
        // A file that fails to load is left out and the later ones move up, so an index into the
        // result need not match the number in a file name.
        if (Ptr asset = load(file)) {
            assets.push_back(asset);
        }
    }
    if (!assets.empty()) {
        // The shelf and the caller get separate lists of the same items, so a caller holding a
        // single item keeps the whole folder shelved.
        shelf.loaded[folder] = assets;
    }
    return assets;
}

} // namespace

GameObject* Prefab::Instantiate(GameObject* parent) const {
    if (!builder_) {
        return nullptr;
    }
    // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the name.
    std::string name = path_.substr(path_.find_last_of('/') + 1);
    GameObject* root = GameObject::Create(name, parent);
    // The builder is free to destroy the root, so the steps after it ask this reference instead of
    // the raw pointer.
    Weak<GameObject> ref(root);
    try {
        const FrameNotes::Timed noted("template " + name + " built");
        BuildScope build;
        (*builder_)(*root);
        // Reached only when the builder returned normally. On an exception the scope is left
        // uncommitted and unwound before the handler below destroys the root.
        build.Commit();
    } catch (...) {
        GameObject::Destroy(ref.get());
        throw;
    }
    return ref.get();
}

// Taken without looking for a catalogue, and AssetsFound reports true from then on. The borders
// belong to the former folder's catalogue and are read again when next needed; sprites, clips and
// texts already kept stay.
void Resources::SetAssetsFolder(const fs::path& folder) {
    S().assets = folder;
    S().found = true;
    S().borders.reset();
}

const fs::path& Resources::AssetsFolder() {
    State& s = S();
    if (!s.assets) {
        const fs::path exe = ExecutableFolder();
        AssetsSearch search = FindAssetsFolder(exe, Variable("TESSARO_ASSETS"), BuiltInAssets());
        s.found = search.found.has_value();
        // The outcome is kept even when nothing was found, so the search and its log line happen
        // once. The fallback gives later loads a path to join onto, where they just find no file.
        s.assets = search.found.value_or(exe / "assets");
        if (!s.found) {
            std::string tried;
            for (const fs::path& folder : search.tried) {
                tried += (tried.empty() ? "" : ", ") + folder.string();
            }
            Debug::Log("Resources: NO ASSETS FOLDER FOUND (tried " + tried +
                       "); every picture, sound and text will be missing. Name one with --assets DIR or "
                       "TESSARO_ASSETS.");
        }
    }
    return *s.assets;
}

bool Resources::AssetsFound() {
    // Called for its effect: `found` means nothing until the search has run.
    AssetsFolder();
    return S().found;
}

// Puts a new builder object in place instead of altering the old one, so prefabs loaded earlier go
// on building from theirs.
void Resources::RegisterPrefab(const std::string& path, Prefab::Builder builder) {
    S().prefabs[path] = std::make_shared<const Prefab::Builder>(std::move(builder));
}

void Resources::UnregisterPrefab(const std::string& path) {
    S().prefabs.erase(path);
}

bool Resources::HasPrefab(const std::string& path) {
    return S().prefabs.count(path) > 0;
}

Prefab Resources::LoadPrefab(const std::string& path) {
    auto it = S().prefabs.find(path);
    return it == S().prefabs.end() ? Prefab() : Prefab(path, it->second);
}

GameObject* Resources::Instantiate(const std::string& path, GameObject* parent) {
    Prefab prefab = LoadPrefab(path);
    if (!prefab) {
        Debug::Log("Resources: no prefab \"" + path + "\"");
        return nullptr;
    }
    return prefab.Instantiate(parent);
}

namespace {

// The art is drawn at twice its size on the canvas: two sprite pixels make
// one canvas unit.
constexpr float kArtPixelsPerUnit = 200;

SpritePtr ArtSprite(const fs::path& file) {
    SpritePtr sprite = Sprite::FromFile(file);
    if (sprite) {
        sprite->SetPixelsPerUnit(kArtPixelsPerUnit);
    }
    return sprite;
}

// A catalogue that is missing leaves an empty map, which also counts as read, so the file is not
// tried again for each sprite. The reference holds until the borders are reset.
const std::map<std::string, Sprite::Border, std::less<>>& Borders() {
    State& s = S();
    if (!s.borders) {
        s.borders = Resources::CatalogueBorders(Resources::AssetsFolder() / "catalogue.tsv");
    }
    return *s.borders;
}

} // namespace

SpritePtr Resources::LoadSprite(const std::string& path) {
    return CachedFile(S().sprites, path, {".png", ".jpg", ".jpeg"}, [&path](const fs::path& file) {
        SpritePtr sprite = ArtSprite(file);
        // Runs only when the sprite is not shelved yet. The border is looked up by the path as the
        // caller wrote it, without extension, so the catalogue must spell it the same way.
        const auto& borders = Borders();
        if (auto it = borders.find(path); sprite && it != borders.end()) {
            sprite->SetBorder(it->second);
        }
        return sprite;
    });
}

// Frames of a folder get no catalogue border, and they are shelved apart from a sprite loaded
// singly from the same file.
std::vector<SpritePtr> Resources::LoadSprites(const std::string& folder) {
    return CachedFolder(S().sprite_folders, folder, {".png", ".jpg", ".jpeg"}, &ArtSprite);
}

// A file that cannot be opened gives an empty map, and of two valid lines for one path the later
// counts.
std::map<std::string, Sprite::Border, std::less<>> Resources::CatalogueBorders(const fs::path& catalogue) {
    std::map<std::string, Sprite::Border, std::less<>> borders;
    std::ifstream in(catalogue);
    std::string line;
    while (std::getline(in, line)) {
        // kind, path, role and, for a frame, its border "left,bottom,right,top".
        std::istringstream fields(line);
        std::string kind, path, role, border;
        // The reads run left to right, so a line with fewer than four fields fails at the missing
        // one and is skipped silently, as is a sprite without a border. Something like "sprite",
        // "ui/box", "frame", "8,8,8,8" between tabs passes.
        if (line.empty() || line[0] == '#' || !std::getline(fields, kind, '\t') ||
            !std::getline(fields, path, '\t') || !std::getline(fields, role, '\t') ||
            !std::getline(fields, border, '\t') || kind != "sprite") {
            continue;
        }
        Sprite::Border b;
        char c1 = 0, c2 = 0, c3 = 0;
        std::istringstream numbers(border);
        // The characters between the numbers must be commas and no number may be negative:
        // "8,4,8,4" gives left 8, bottom 4, right 8, top 4, while "8;4;8;4" is logged and the
        // reading goes on.
        if (numbers >> b.left >> c1 >> b.bottom >> c2 >> b.right >> c3 >> b.top && c1 == ',' && c2 == ',' &&
            c3 == ',' && b.left >= 0 && b.bottom >= 0 && b.right >= 0 && b.top >= 0) {
            borders[path] = b;
        } else {
            Debug::Log("Resources: the border of " + path +
                       " in the catalogue is not left,bottom,right,top: " + border);
        }
    }
    return borders;
}

AudioClipPtr Resources::LoadAudioClip(const std::string& path) {
    return CachedFile(S().clips, path, {".wav", ".ogg", ".mp3"}, &AudioClip::FromFile);
}

std::vector<AudioClipPtr> Resources::LoadAudioClips(const std::string& folder) {
    return CachedFolder(S().clip_folders, folder, {".wav", ".ogg", ".mp3"}, &AudioClip::FromFile);
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    State& s = S();
    if (auto it = s.texts.find(path); it != s.texts.end()) {
        return it->second;
    }
    auto file = FirstExisting(path, {".txt"});
    if (!file) {
        return std::nullopt;
    }
    // Binary mode hands over the line endings as they are in the file.
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A file that exists but cannot be opened ends up here. It is not kept, so the next call tries
    // again.
    if (!in && !in.eof()) {
        Debug::Log("Resources: cannot read " + file->string());
        return std::nullopt;
    }
    s.texts[path] = text.str();
    return text.str();
}

// A sprite loaded earlier under this path stays on the shelf but is no longer returned.
// Registering null hides the file too, since the entry itself is what counts.
void Resources::RegisterSprite(const std::string& path, SpritePtr sprite) {
    S().sprites.registered[path] = std::move(sprite);
}

// An empty list also counts as registered, and LoadSprites then returns it without looking at the
// folder.
void Resources::RegisterSprites(const std::string& folder, std::vector<SpritePtr> sprites) {
    S().sprite_folders.registered[folder] = std::move(sprites);
}

void Resources::RegisterAudioClip(const std::string& path, AudioClipPtr clip) {
    S().clips.registered[path] = std::move(clip);
}

void Resources::RegisterAudioClips(const std::string& folder, std::vector<AudioClipPtr> clips) {
    S().clip_folders.registered[folder] = std::move(clips);
}

// Replaces a text already read from a file, as both share one map.
void Resources::RegisterText(const std::string& path, std::string text) {
    S().texts[path] = std::move(text);
}

// A folder counts as one however many items it has: letting go of a folder of 12 frames and one
// single sprite returns 2 and raises the unload count by 1.
std::size_t Resources::UnloadUnusedAssets() {
    State& s = S();
    const std::size_t released = UnloadUnused(s.sprite_folders) + UnloadUnused(s.sprites) +
                                 UnloadUnused(s.clip_folders) + UnloadUnused(s.clips);
    if (released > 0) {
        ++s.unloads;
    }
    return released;
}

std::uint64_t Resources::UnloadCount() {
    return S().unloads;
}

// Leaves out registered resources and texts.
std::size_t Resources::LoadedCount() {
    const State& s = S();
    return s.sprites.loaded.size() + s.sprite_folders.loaded.size() + s.clips.loaded.size() +
           s.clip_folders.loaded.size();
}

// Besides the prefabs, the assets folder and the unload count stay. The catalogue is read again at
// the next sprite loaded from a file.
void Resources::ClearRegistered() {
    State& s = S();
    s.sprites.Clear();
    s.sprite_folders.Clear();
    s.clips.Clear();
    s.clip_folders.Clear();
    s.texts.clear();
    s.borders.reset();
}

} // namespace engine
