#include "engine/Resources.h"

#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

struct State {
    std::optional<fs::path> assets;
    std::map<std::string, std::shared_ptr<const Prefab::Builder>, std::less<>> prefabs;
    std::map<std::string, SpritePtr, std::less<>> sprites;
    std::map<std::string, std::vector<SpritePtr>, std::less<>> sprite_folders;
    std::map<std::string, AudioClipPtr, std::less<>> clips;
    std::map<std::string, std::vector<AudioClipPtr>, std::less<>> clip_folders;
    std::map<std::string, std::string, std::less<>> texts;
};

State& S() {
    static State state;
    return state;
}

fs::path ExecutableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

} // namespace

fs::path Resources::DefaultAssetsFolder(const fs::path& dir) {
    std::error_code ec;
    // The assets folder is the one that holds its catalogue: a build tree has
    // folders named "assets" of its own (the build folder of the assets'
    // tests) that sit nearer to a test program than the real one.
    std::optional<fs::path> first_named;
    for (fs::path d = dir; !d.empty(); d = d.parent_path()) {
        if (fs::is_directory(d / "assets", ec)) {
            if (fs::is_regular_file(d / "assets" / "catalogue.tsv", ec)) {
                return d / "assets";
            }
            if (!first_named) {
                first_named = d / "assets";
            }
        }
        if (d == d.parent_path()) {
            break;
        }
    }
    fs::path installed = dir / ".." / "share" / "tessaro";
    if (fs::is_directory(installed, ec)) {
        return fs::weakly_canonical(installed, ec);
    }
    return first_named ? *first_named : dir / "assets";
}

namespace {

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
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return a.filename().string() < b.filename().string();
    });
    return files;
}

// The asset at `path` (the first of the extensions that exists), kept after
// its first load; a missing or unreadable one is looked for again next time.
template <class Ptr, class Load>
Ptr CachedFile(std::map<std::string, Ptr, std::less<>>& cache, const std::string& path,
               std::initializer_list<const char*> extensions, Load load) {
    if (auto it = cache.find(path); it != cache.end()) {
        return it->second;
    }
    Ptr asset;
    if (auto file = FirstExisting(path, extensions)) {
        asset = load(*file);
    }
    if (asset) {
        cache[path] = asset;
    }
    return asset;
}

// The readable assets of a folder in file name order, kept once there is one.
template <class Ptr, class Load>
std::vector<Ptr> CachedFolder(std::map<std::string, std::vector<Ptr>, std::less<>>& cache,
                              const std::string& folder, std::initializer_list<const char*> extensions,
                              Load load) {
    if (auto it = cache.find(folder); it != cache.end()) {
        return it->second;
    }
    std::vector<Ptr> assets;
    for (const fs::path& file : FolderFiles(folder, extensions)) {
        if (Ptr asset = load(file)) {
            assets.push_back(asset);
        }
    }
    if (!assets.empty()) {
        cache[folder] = assets;
    }
    return assets;
}

} // namespace

GameObject* Prefab::Instantiate(GameObject* parent) const {
    if (!builder_) {
        return nullptr;
    }
    std::string name = path_.substr(path_.find_last_of('/') + 1);
    GameObject* root = GameObject::Create(name, parent);
    Weak<GameObject> ref(root);
    try {
        BuildScope build;
        (*builder_)(*root);
        build.Commit();
    } catch (...) {
        GameObject::Destroy(ref.get());
        throw;
    }
    return ref.get();
}

void Resources::SetAssetsFolder(const fs::path& folder) {
    S().assets = folder;
}

const fs::path& Resources::AssetsFolder() {
    State& s = S();
    if (!s.assets) {
        s.assets = DefaultAssetsFolder(ExecutableFolder());
    }
    return *s.assets;
}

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

SpritePtr Resources::LoadSprite(const std::string& path) {
    return CachedFile(S().sprites, path, {".png", ".jpg", ".jpeg"},
                      [](const fs::path& file) { return Sprite::FromFile(file); });
}

std::vector<SpritePtr> Resources::LoadSprites(const std::string& folder) {
    return CachedFolder(S().sprite_folders, folder, {".png", ".jpg", ".jpeg"},
                        [](const fs::path& file) { return Sprite::FromFile(file); });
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
    std::ifstream in(*file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        Debug::Log("Resources: cannot read " + file->string());
        return std::nullopt;
    }
    s.texts[path] = text.str();
    return text.str();
}

void Resources::RegisterSprite(const std::string& path, SpritePtr sprite) {
    S().sprites[path] = std::move(sprite);
}

void Resources::RegisterSprites(const std::string& folder, std::vector<SpritePtr> sprites) {
    S().sprite_folders[folder] = std::move(sprites);
}

void Resources::RegisterAudioClip(const std::string& path, AudioClipPtr clip) {
    S().clips[path] = std::move(clip);
}

void Resources::RegisterAudioClips(const std::string& folder, std::vector<AudioClipPtr> clips) {
    S().clip_folders[folder] = std::move(clips);
}

void Resources::RegisterText(const std::string& path, std::string text) {
    S().texts[path] = std::move(text);
}

void Resources::ClearRegistered() {
    State& s = S();
    s.sprites.clear();
    s.sprite_folders.clear();
    s.clips.clear();
    s.clip_folders.clear();
    s.texts.clear();
}

} // namespace engine
