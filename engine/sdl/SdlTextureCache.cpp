/*
 * Keeps one SDL texture per picture, decoded and uploaded the first time it is wanted, plus copies
 * at exact drawn sizes. Uploads are keyed by address: the sprite's for a file decoded here, the
 * texture's for pixels already in memory. That key ties each copy to its upload, so uploading
 * again or dropping an upload also drops its copies. Prefetch comes before a frame's Get calls and
 * leaves them decoded pixels; ScaledCopy then takes the Picture that Get returned. Trim holds the
 * total within the budget by age, while Sweep clears what belongs to sprites or textures that no
 * longer exist.
 */
#include "engine/sdl/SdlTextureCache.h"

#include "engine/FrameNotes.h"
#include "engine/sdl/ScaledDecode.h"

#include <SDL.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

namespace engine {

namespace {

// Decoding threads for a frame with many new pictures.
constexpr unsigned kDecoders = 8;
// A picture is uploaded again only when wanted this much larger than it is.
constexpr float kRegrow = 1.2f;
// ... and then with room for this much more.
constexpr float kHeadroom = 1.25f;

// Reads every fourth byte from index 3, the alpha of each RGBA pixel, and stops at the first that
// is not 255.
bool Opaque(const Texture& pixels) {
    for (std::size_t i = 3; i < pixels.rgba.size(); i += 4) {
        if (pixels.rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

// A file's sprite that the renderer decodes itself (nothing else holds its pixels).
bool OwnDecode(const Sprite& sprite) {
    // Once something else has decoded the sprite, this turns false and Get goes through the shared
    // texture instead.
    return !sprite.file().empty() && !sprite.decoded();
}

} // namespace

SdlTextureCache::~SdlTextureCache() {
    for (auto& [key, copy] : copies_) {
        SDL_DestroyTexture(copy.texture);
    }
    for (auto& [key, entry] : entries_) {
        SDL_DestroyTexture(entry.picture.texture);
    }
}

// Pixels left over from the last call are thrown away first, so a decoded picture that was never
// drawn lasts until the next Prefetch at most.
void SdlTextureCache::Prefetch(const std::vector<Want>& wanted) {
    prefetched_.clear();
    if (copier_.background()) {
        Install_Copies(); // the copies made since the last frame
    }
    // The first want of each file sprite whose upload does not fit.
    std::vector<const Want*> jobs;
    for (const Want& w : wanted) {
        if (!w.sprite || !OwnDecode(*w.sprite) ||
            std::any_of(jobs.begin(), jobs.end(), [&](const Want* j) { return j->sprite == w.sprite; })) {
            continue;
        }
        // FileEntry creates the entry here, before any thread starts, so that the workers find it
        // with at() and never insert into the map.
        const Entry& entry = FileEntry(w.sprite);
        if (!entry.failed && !Fits(entry, w.width, w.height)) {
            jobs.push_back(&w);
        }
    }
    if (jobs.size() < 2) {
        return; // decoded where it is drawn
    }
    const FrameNotes::Timed noted("pictures decoded together");
    std::vector<std::optional<Texture>> done(jobs.size());
    std::atomic<std::size_t> next{0};
    // Each worker draws the next index from the atomic counter, so no two take the same job, and
    // each writes just its own slot of done. The entries are only read meanwhile, which is why no
    // lock is needed.
    auto work = [&] {
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            const auto [w, h] = Target(entries_.at(jobs[i]->sprite.get()), jobs[i]->width, jobs[i]->height);
            done[i] = DecodeScaled(jobs[i]->sprite->file(), w, h);
        }
    };
    // The caller works too, so three jobs on a 16-core machine give min(8, 3, 16) = 3 threads, two
    // of them started here. hardware_concurrency may return 0, hence the lower bound of 1.
    const unsigned threads = std::max(1u, std::min<unsigned>({kDecoders, static_cast<unsigned>(jobs.size()),
                                                              std::thread::hardware_concurrency()}));
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
    // Only pixels are stored here; the upload waits for Get, on the caller's thread. A decode that
    // failed stores nothing, so FromFile tries it once more and then marks the entry failed.
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        if (done[i]) {
            prefetched_.emplace(jobs[i]->sprite.get(), std::move(*done[i]));
        }
    }
#ifdef __GLIBC__
    // The full-size decodes are gone: their pages go back to the system
    // instead of staying in the decoding threads' heaps.
    malloc_trim(0);
#endif
}

std::optional<SdlTextureCache::Picture> SdlTextureCache::Get(const Want& want, int frame) {
    if (!want.sprite) {
        return std::nullopt;
    }
    std::optional<Picture> picture;
    if (OwnDecode(*want.sprite)) {
        picture = FromFile(want);
    } else if (TexturePtr pixels = want.sprite->texture();
               pixels && pixels->width > 0 && pixels->height > 0) {
        picture = FromMemory(*want.sprite, pixels);
    }
    if (picture) {
        // This stamp is what Trim goes by: an upload drawn in the current frame is never on its
        // list.
        entries_[picture->key].last_used = frame;
    }
    return picture;
}

void SdlTextureCache::Trim(int frame) {
    std::size_t bytes = pixels() * 4;
    if (bytes <= budget_) {
        return; // the usual frame: nothing to list or drop
    }
    // The oldest first; at one age, copies before uploads (a copy is made
    // again from its upload's file, an upload needs a decode of its own).
    std::vector<std::tuple<int, bool, const void*, Copy_Key>> old;
    for (const auto& [key, entry] : entries_) {
        if (entry.picture.texture && entry.last_used < frame) {
            old.emplace_back(entry.last_used, true, key, Copy_Key{});
        }
    }
    for (const auto& [key, copy] : copies_) {
        if (copy.texture && copy.last_used < frame) {
            old.emplace_back(copy.last_used, false, nullptr, key);
        }
    }
    std::sort(old.begin(), old.end());
    for (const auto& [last_used, upload, entry_key, copy_key] : old) {
        if (bytes <= budget_) {
            break;
        }
        if (!upload) {
            if (auto it = copies_.find(copy_key); it != copies_.end()) { // not gone with its upload
                bytes -= static_cast<std::size_t>(it->second.width) * it->second.height * 4;
                SDL_DestroyTexture(it->second.texture);
                copies_.erase(it);
            }
            continue;
        }
        // at() finds the entry because each upload is listed once and this branch alone erases
        // uploads during the loop.
        Entry& entry = entries_.at(entry_key);
        bytes -= static_cast<std::size_t>(entry.picture.width) * entry.picture.height * 4;
        // The copies' pixels must be counted before DropCopies removes them, or the running total
        // would stay too high and more would be dropped than needed.
        bytes -= CopyPixels(entry_key) * 4;
        DropCopies(entry_key);
        SDL_DestroyTexture(entry.picture.texture);
        entries_.erase(entry_key);
    }
}

std::size_t SdlTextureCache::CopyPixels(const void* key) const {
    std::size_t n = 0;
    for (const auto& [k, copy] : copies_) {
        n += std::get<0>(k) == key ? static_cast<std::size_t>(copy.width) * copy.height : 0;
    }
    return n;
}

// Also removes sizes that are only counted or still being made; Install_Copies then finds no place
// for their result and discards it.
void SdlTextureCache::DropCopies(const void* key) {
    std::erase_if(copies_, [&](auto& item) {
        if (std::get<0>(item.first) != key) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
}

std::optional<SdlTextureCache::Picture> SdlTextureCache::FromMemory(const Sprite& sprite,
                                                                    const TexturePtr& pixels) {
    // Keyed by the texture, not the sprite, so several sprites cut from one texture share one
    // upload and differ only in the part set below.
    Entry& entry = entries_[pixels.get()];
    if (!entry.picture.texture || entry.source.lock() != pixels) {
        SDL_DestroyTexture(entry.picture.texture); // a new texture where a freed one was
        entry = Entry{};
        entry.source = pixels;
        // The key has to be set before Upload, which uses it to drop the copies made under the
        // same address.
        entry.picture.key = pixels.get();
        if (!Upload(entry, *pixels)) {
            return std::nullopt;
        }
    }
    Picture picture = entry.picture;
    picture.part = sprite.rect();
    return picture;
}

// Finds or makes the entry of a file's sprite. A new entry holds an empty weak pointer, which
// differs from the sprite, so it is filled by the same branch that handles a reused address; that
// branch also clears an earlier failure.
SdlTextureCache::Entry& SdlTextureCache::FileEntry(const SpritePtr& sprite) {
    Entry& entry = entries_[sprite.get()];
    if (entry.sprite.lock() != sprite) {
        SDL_DestroyTexture(entry.picture.texture); // a new sprite where a freed one was
        entry = Entry{};
        entry.sprite = sprite;
        entry.file = sprite->file();
        entry.full_width = sprite->width();
        entry.full_height = sprite->height();
        entry.picture.key = sprite.get();
    }
    return entry;
}

// An upload 100 pixels wide serves wants up to 120. The want is capped at the file's own size
// first, so with a file 110 wide even a want of 500 counts as 110 and fits. An upload already at
// full size fits everything, as decoding again would gain nothing.
bool SdlTextureCache::Fits(const Entry& entry, int width, int height) {
    const Picture& have = entry.picture;
    if (!have.texture) {
        return false;
    }
    const bool whole = have.width >= entry.full_width && have.height >= entry.full_height;
    return whole || (std::min(width, entry.full_width) <= have.width * kRegrow &&
                     std::min(height, entry.full_height) <= have.height * kRegrow);
}

std::pair<int, int> SdlTextureCache::Target(const Entry& entry, int width, int height) {
    // Grown once, it gets room to grow on (an elastic scale-in overshoots).
    const float room = entry.picture.texture ? kHeadroom : 1.0f;
    // A first want of 100 gives 100; a later one of 130 gives ceil(162.5) = 163, unless the file
    // is smaller. The inner max keeps the upper bound from falling below 1, which std::clamp does
    // not allow.
    return {std::clamp(static_cast<int>(std::ceil(width * room)), 1, std::max(1, entry.full_width)),
            std::clamp(static_cast<int>(std::ceil(height * room)), 1, std::max(1, entry.full_height))};
}

std::optional<SdlTextureCache::Picture> SdlTextureCache::FromFile(const Want& want) {
    Entry& entry = FileEntry(want.sprite);
    // A failure is remembered, so a broken file is not decoded again every frame; Prefetch skips
    // it as well.
    if (entry.failed) {
        return std::nullopt;
    }
    if (!Fits(entry, want.width, want.height)) {
        std::optional<Texture> pixels;
        if (auto it = prefetched_.find(want.sprite.get()); it != prefetched_.end()) {
            // The pixels are moved out and the slot erased: they serve one upload, and their
            // memory is freed when this block ends.
            pixels = std::move(it->second);
            prefetched_.erase(it);
        } else {
            const auto [w, h] = Target(entry, want.width, want.height);
            const FrameNotes::Timed noted("picture decoded to draw");
            pixels = DecodeScaled(entry.file, w, h);
        }
        if (!pixels || !Upload(entry, *pixels)) {
            entry.failed = true;
            return std::nullopt;
        }
    }
    Picture picture = entry.picture;
    // The upload may be smaller than the file, so the part is given in the upload's pixels and
    // covers all of it.
    picture.part = {0, 0, static_cast<float>(picture.width), static_cast<float>(picture.height)};
    return picture;
}

bool SdlTextureCache::Upload(Entry& entry, const Texture& pixels) {
    SDL_DestroyTexture(entry.picture.texture);
    // Cleared at once, so that an early return below leaves no pointer to the destroyed texture.
    entry.picture.texture = nullptr;
    if (pixels.width <= 0 || pixels.height <= 0) {
        return false;
    }
    SDL_Texture* texture =
        MakeTexture(renderer_, format_, pixels.rgba.data(), pixels.width, pixels.height, pixels.width * 4);
    if (!texture) {
        return false;
    }
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    entry.picture.texture = texture;
    entry.picture.width = pixels.width;
    entry.picture.height = pixels.height;
    // Worked out once per upload, while the pixels are still at hand, and handed out with each
    // Picture.
    entry.picture.opaque = Opaque(pixels);
    DropCopies(entry.picture.key); // made from the old upload
    return true;
}

SDL_Texture* SdlTextureCache::MakeTexture(SDL_Renderer* renderer, std::uint32_t format,
                                          const std::uint8_t* rgba, int width, int height, int pitch) {
    // In the software renderer a streaming picture is a plain surface whose
    // pixels the frame's own fills and copies read (SdlFrameCommands); other
    // renderers would keep a second copy of it in memory.
    SDL_RendererInfo info;
    const bool software = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture = SDL_CreateTexture(
        renderer, format, software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) {
        return nullptr;
    }
    // RGBA32 names the byte order the pixels already have, so they go in as they are. Otherwise
    // they are converted through a buffer of four bytes a pixel, which the format must not exceed.
    if (format == SDL_PIXELFORMAT_RGBA32) {
        SDL_UpdateTexture(texture, nullptr, rgba, pitch);
    } else {
        std::vector<std::uint8_t> converted(static_cast<std::size_t>(width) * height * 4);
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, pitch, format, converted.data(),
                          width * 4);
        SDL_UpdateTexture(texture, nullptr, converted.data(), width * 4);
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Texture* SdlTextureCache::ScaledCopy(const Picture& picture, const SDL_Rect& from, int width, int height,
                                         int frame) {
    // No copy is made for a part already at the wanted size, an empty target, or one above 4096 on
    // a side.
    if ((width == from.w && height == from.h) || width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        return nullptr;
    }
    auto it = entries_.find(picture.key);
    if (it == entries_.end()) {
        return nullptr;
    }
    const Copy_Key key{picture.key, from.x, from.y, from.w, from.h, width, height};
    Copy& copy = copies_[key];
    // A call in the same frame or the next raises the count; a gap starts it again at 1. Asked for
    // in frames 10 and 11 the count reaches 2 and the copy is ordered; asked for in 10 and 12 it
    // is still 1.
    copy.seen = copy.last_used == frame - 1 || copy.last_used == frame ? copy.seen + 1 : 1;
    copy.last_used = frame;
    // A nonzero job means the copy is already ordered, so it is not ordered twice; null is
    // returned until it is installed.
    if (copy.texture || copy.seen < 2 || copy.job != 0) {
        return copy.texture;
    }
    copy.job = ++last_job_;
    jobs_.emplace(copy.job, key);
    const Entry& entry = it->second;
    PictureCopier::Job job;
    job.id = copy.job;
    // For a picture in memory the job shares ownership of the pixels, which keeps them alive until
    // it is done. A file's decoded pixels are gone by now, so its job carries the path instead.
    job.pixels = entry.source.lock();
    job.file = job.pixels ? std::filesystem::path() : entry.file;
    job.from = from;
    job.upload_width = picture.width;
    job.upload_height = picture.height;
    job.width = width;
    job.height = height;
    if (copier_.background()) {
        copier_.Submit(std::move(job));
        return nullptr;
    }
    FrameNotes::Add("picture copied at its size");
    copier_.Submit(std::move(job));
    // The reference to the copy stays valid across this call, which erases from jobs_ but not from
    // copies_.
    Install_Copies();
    return copy.texture;
}

void SdlTextureCache::Install_Copies() {
    for (PictureCopier::Done& done : copier_.Take()) {
        const auto asked = jobs_.find(done.id);
        if (asked == jobs_.end()) {
            continue;
        }
        const auto it = copies_.find(asked->second);
        // The iterator into copies_ is looked up first, because erasing the job destroys the key
        // it was found by.
        jobs_.erase(asked);
        // A copy let go meanwhile (its picture uploaded again, or unused) takes nothing.
        if (it == copies_.end() || it->second.job != done.id || it->second.texture ||
            done.pixels.width <= 0) {
            continue;
        }
        Copy& copy = it->second;
        const int width = done.pixels.width, height = done.pixels.height;
        copy.texture = MakeTexture(renderer_, format_, done.pixels.rgba.data(), width, height, width * 4);
        copy.width = width;
        copy.height = height;
    }
}

void SdlTextureCache::Sweep(int frame, int keep_frames) {
    std::erase_if(entries_, [](auto& item) {
        const Entry& e = item.second;
        // An entry with a file lives as long as its sprite, one without as long as its texture in
        // memory.
        if (e.file.empty() ? !e.source.expired() : !e.sprite.expired()) {
            return false;
        }
        SDL_DestroyTexture(e.picture.texture);
        return true;
    });
    // A copy stays while its upload does (the budget bounds both); a size
    // only counted so far, never made, goes once it is not asked for.
    std::erase_if(copies_, [&](auto& item) {
        const Copy& copy = item.second;
        // With the default of 60, a size last asked for in frame 939 goes at frame 1000 and one
        // from 940 stays; for finished copies the same limit lies at frame 400.
        const bool counted_only = !copy.texture && copy.last_used < frame - keep_frames;
        const bool unused = copy.texture && copy.last_used < frame - kCopy_Unused_Frames;
        // The uploads were swept first, so a copy whose upload has just gone is caught by this
        // lookup.
        if (!counted_only && !unused && entries_.count(std::get<0>(item.first))) {
            return false;
        }
        SDL_DestroyTexture(item.second.texture);
        return true;
    });
    copier_.Trim();
}

// A 640 x 360 upload with a 320 x 180 copy makes 230400 + 57600 = 288000 pixels, which Trim counts
// as 1152000 bytes.
std::size_t SdlTextureCache::pixels() const {
    std::size_t n = copyPixels();
    for (const auto& [key, entry] : entries_) {
        n += static_cast<std::size_t>(entry.picture.width) * entry.picture.height;
    }
    return n;
}

std::size_t SdlTextureCache::copyPixels() const {
    std::size_t n = 0;
    for (const auto& [key, copy] : copies_) {
        // A size only counted so far holds no pixels.
        n += copy.texture ? static_cast<std::size_t>(copy.width) * copy.height : 0;
    }
    return n;
}

// The texture pointer itself is the test, so sizes counted or ordered but not yet made are left
// out.
std::size_t SdlTextureCache::copies() const {
    return static_cast<std::size_t>(
        std::count_if(copies_.begin(), copies_.end(), [](const auto& item) { return item.second.texture; }));
}

} // namespace engine
