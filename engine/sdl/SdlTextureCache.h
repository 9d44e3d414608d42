#pragma once

// The pictures of the sprites a renderer draws, as SDL textures.
//
// A sprite of a file is decoded here, made as small as the output needs
// (the art is drawn for a canvas of twice the reference size; a 1280 x 720
// window needs a quarter of its pixels), uploaded, and its decoded pixels are
// dropped: one copy of each picture stays, at the size it shows. A picture
// wanted markedly larger later (a bigger window, a zoom past 1.2) is decoded
// again at that size. Sprites over a texture in memory share that texture's
// upload, at its own size. Pictures not yet uploaded when a frame starts are
// decoded on several threads at once (a new scene's or window's art).
//
// For the software renderer, a picture drawn at one size frame after frame
// gets a copy at exactly that size, so that it is blitted instead of scaled
// every frame (PictureCopier makes them, in the background when asked to:
// then the picture is scaled as it is drawn until its copy is there).
//
// Textures are made in the output's pixel format (SDL's software renderer
// draws a picture of another format, or one tinted or faded, pixel by pixel
// through its slowest path: three times the time for the same pixels).
//
// The uploads and the copies together are held within a budget: past it,
// those drawn longest ago go (not those of the frame being drawn) and are
// made again when they show again, so that memory follows the screens in
// use rather than every picture ever shown. A copy is not dropped for time
// alone: kept by time, outside the budget, the copies were as many as the
// last seconds' screens had sizes, tens of MB at one moment and a few at the
// next; within the budget the cache stays at about its size.

#include "engine/Math.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "engine/sdl/PictureCopier.h"

#include <SDL_pixels.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlTextureCache {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0; // the upload's pixels
        int height = 0;
        Rect part;           // the sprite in the upload's pixels, origin at the lower left
        bool opaque = false; // no pixel lets anything through
        const void* key = nullptr;
    };
    // A sprite wanted `width` x `height` output pixels large (at most its own size counts).
    struct Want {
        SpritePtr sprite;
        int width = 0;
        int height = 0;
    };

    static constexpr std::size_t kDefaultBudget = 40u << 20; // bytes of uploads and copies

    explicit SdlTextureCache(SDL_Renderer* renderer, std::uint32_t format = SDL_PIXELFORMAT_ARGB8888)
        : renderer_(renderer), format_(format) {}
    ~SdlTextureCache();
    SdlTextureCache(const SdlTextureCache&) = delete;
    SdlTextureCache& operator=(const SdlTextureCache&) = delete;

    // Decodes and sizes, on several threads, the pictures of files that
    // have no fitting upload yet; Get uses them in this frame.
    void Prefetch(const std::vector<Want>& wanted);
    // The sprite's picture for drawing it at that size in `frame`; none when
    // it has no pixels.
    std::optional<Picture> Get(const Want& want, int frame);
    // A copy of the picture's part `from` (top-down pixels) at exactly
    // width x height, once it has been asked for in two frames running;
    // null until then, or when the part is that size already.
    SDL_Texture* ScaledCopy(const Picture& picture, const SDL_Rect& from, int width, int height, int frame);
    // A copy not drawn in this many frames goes, whatever the budget: the
    // sizes a picture passes through in an animation are not drawn again.
    static constexpr int kCopy_Unused_Frames = 600;
    // Frees the uploads of sprites that are gone with their copies, the
    // sizes counted for a copy but not asked for in the last `keep_frames`,
    // and the copies not drawn in the last kCopy_Unused_Frames.
    void Sweep(int frame, int keep_frames = 60);
    // Frees the uploads and copies drawn longest ago, none of `frame`'s,
    // until they fit the budget (an upload takes its copies with it).
    void Trim(int frame);
    void SetBudget(std::size_t bytes) { budget_ = bytes; }
    // Copies made on a thread of their own (for runs in real time) or when asked for.
    void SetCopiesInBackground(bool background) { copier_.SetBackground(background); }

    // A texture of `format` holding RGBA pixels (top down, `pitch` bytes a
    // row), drawn blended; null when SDL cannot make it.
    static SDL_Texture* MakeTexture(SDL_Renderer* renderer, std::uint32_t format, const std::uint8_t* rgba,
                                    int width, int height, int pitch);

    std::size_t uploads() const { return entries_.size(); }
    // Pixels held by uploads and copies made (4 bytes each).
    std::size_t pixels() const;
    // Of those, the copies'; and how many copies are made.
    std::size_t copyPixels() const;
    std::size_t copies() const;

private:
    struct Entry {
        Picture picture;
        std::weak_ptr<const Sprite> sprite; // a file's sprite
        std::weak_ptr<Texture> source;      // a texture in memory
        std::filesystem::path file;
        int full_width = 0; // the file's own size
        int full_height = 0;
        bool failed = false;
        int last_used = 0;
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        int seen = 0;
        int last_used = 0;
        std::uint64_t job = 0; // the copier's, once asked for
    };
    using Copy_Key = std::tuple<const void*, int, int, int, int, int, int>;

    std::optional<Picture> FromMemory(const Sprite& sprite, const TexturePtr& pixels);
    std::optional<Picture> FromFile(const Want& want);
    Entry& FileEntry(const SpritePtr& sprite);
    // Whether the upload shows the file well enough at that size.
    static bool Fits(const Entry& entry, int width, int height);
    // The size the file's upload gets when wanted at width x height.
    static std::pair<int, int> Target(const Entry& entry, int width, int height);
    bool Upload(Entry& entry, const Texture& pixels);
    // Puts the copies the copier has finished in their places.
    void Install_Copies();
    void DropCopies(const void* key);
    // Pixels of the copies made from the upload under `key`.
    std::size_t CopyPixels(const void* key) const;

    SDL_Renderer* renderer_;
    std::uint32_t format_;
    std::unordered_map<const void*, Entry> entries_;
    std::map<Copy_Key, Copy> copies_;
    std::unordered_map<std::uint64_t, Copy_Key> jobs_; // the copies asked of the copier
    std::uint64_t last_job_ = 0;
    std::unordered_map<const Sprite*, Texture> prefetched_;
    std::size_t budget_ = kDefaultBudget;
    PictureCopier copier_; // last: its thread ends first
};

} // namespace engine
