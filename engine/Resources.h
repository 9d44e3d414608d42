#pragma once

// Resources by path.
//
// Contract:
// - The assets folder is a setting (SetAssetsFolder; the app passes its
//   --assets flag). Until set, it is the first of: the folder named by the
//   environment variable TESSARO_ASSETS; "../share/tessaro" from the
//   executable (an installed copy); the source tree's "assets" folder that
//   the build names (a build tree anywhere); the nearest "assets" folder at
//   or above the executable. Each found one but the variable's must hold the
//   catalogue "catalogue.tsv". When none does, one loud line in the debug log
//   names every folder tried, and resources are simply not found.
// - A path maps to files under it: a sprite is "<path>.png" (or ".jpg"), an
//   audio clip "<path>.wav", ".ogg" or ".mp3", a text asset "<path>.txt". A
//   sprite folder "<path>/" holds its frames (s00.png, s01.png, ...) and a clip
//   folder its clips; both come sorted by file name. Sprites and clips are
//   handles named after their file; loading is lazy (a sprite reads only its
//   size until its pixels are wanted). Loads are cached by path. The art is
//   drawn at twice its canvas size: a loaded sprite has 200 pixels per unit.
// - A frame's border (the sprite pixels a Sliced image keeps at their own
//   size, NineSlice.h) is the fourth column of the catalogue's sprite line:
//   "left,bottom,right,top"; a loaded sprite gets it.
// - UnloadUnusedAssets lets go of every sprite, sprite folder, clip and clip
//   folder loaded from a file that nothing outside the cache holds any more
//   (a folder counts as held while one of its items is); the next load reads
//   the file again. What nothing holds is freed, and the renderer drops its
//   copy of the pictures at its next frame. Emotes call it before each start,
//   so that only the frames on screen stay in memory.
// - Prefabs are builders registered in code under their path
//   ("Windows/TMessage_Window"). Instantiating one makes a root object named
//   after the last part of the path under the given parent, runs the builder
//   on it inside one build (see BuildScope) and returns it; a builder or an
//   Awake that throws leaves nothing behind and the exception propagates.
// - Tests (and tools) register sprites, sprite folders, clips, clip folders
//   and texts in memory under a path; a registered resource wins over a file.

#include "engine/Sprite.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class AudioClip;
using AudioClipPtr = std::shared_ptr<AudioClip>;
class GameObject;

class Prefab {
public:
    using Builder = std::function<void(GameObject& root)>;

    Prefab() = default;
    Prefab(std::string path, std::shared_ptr<const Builder> builder)
        : path_(std::move(path)), builder_(std::move(builder)) {}

    const std::string& path() const { return path_; }
    explicit operator bool() const { return builder_ != nullptr; }
    // A new copy under parent (a root of the active scene when null); null for an empty prefab.
    GameObject* Instantiate(GameObject* parent) const;

private:
    std::string path_;
    std::shared_ptr<const Builder> builder_;
};

class Resources {
public:
    static void SetAssetsFolder(const std::filesystem::path& folder);
    static const std::filesystem::path& AssetsFolder();
    // Whether AssetsFolder is a set one or one the search found.
    static bool AssetsFound();

    // Where the search looks, in order, and what it found.
    struct AssetsSearch {
        std::optional<std::filesystem::path> found;
        std::vector<std::filesystem::path> tried;
    };
    // The search for a program in `executable_folder`, with the value of
    // TESSARO_ASSETS (empty: unset) and the build's source assets folder
    // (empty: none).
    static AssetsSearch FindAssetsFolder(const std::filesystem::path& executable_folder,
                                         const std::string& variable, const std::filesystem::path& built_in);

    static void RegisterPrefab(const std::string& path, Prefab::Builder builder);
    static void UnregisterPrefab(const std::string& path);
    static bool HasPrefab(const std::string& path);
    // An empty Prefab when nothing is registered under path.
    static Prefab LoadPrefab(const std::string& path);
    // Null (and a log line) when nothing is registered under path.
    static GameObject* Instantiate(const std::string& path, GameObject* parent);

    static SpritePtr LoadSprite(const std::string& path);
    // The borders the catalogue file declares, by sprite path.
    static std::map<std::string, Sprite::Border, std::less<>>
    CatalogueBorders(const std::filesystem::path& catalogue);
    static std::vector<SpritePtr> LoadSprites(const std::string& folder);
    static AudioClipPtr LoadAudioClip(const std::string& path);
    static std::vector<AudioClipPtr> LoadAudioClips(const std::string& folder);
    static std::optional<std::string> LoadText(const std::string& path);

    static void RegisterSprite(const std::string& path, SpritePtr sprite);
    static void RegisterSprites(const std::string& folder, std::vector<SpritePtr> sprites);
    static void RegisterAudioClip(const std::string& path, AudioClipPtr clip);
    static void RegisterAudioClips(const std::string& folder, std::vector<AudioClipPtr> clips);
    static void RegisterText(const std::string& path, std::string text);

    // Lets go of the loaded resources that nothing holds (see above); how many
    // paths and folders were let go.
    static std::size_t UnloadUnusedAssets();
    // How many UnloadUnusedAssets calls let go of something (a renderer
    // drops its copies of freed pictures when it changes).
    static std::uint64_t UnloadCount();
    // Paths and folders loaded from files and kept now.
    static std::size_t LoadedCount();

    // Forgets what was registered in memory and what was loaded (prefabs stay).
    static void ClearRegistered();
};

} // namespace engine
