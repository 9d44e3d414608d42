/*
 * Keeps one offscreen picture per group, found by the group's pointer and a key for what it shows.
 * A drawing goes either through SDL into a render target (Begin, then End) or straight into
 * streaming pixels (Begin_Direct, then End_Direct). Both ways clear the key first, and Finish sets
 * it again, so Find does not hand out a half-drawn picture under its old key. The picture's
 * texture is either the entry's target itself or a separate streaming texture; comparing the two
 * pointers decides what is freed and how Scaled makes its copy. Frame numbers noted along the way
 * tell Drop_Unused what to let go.
 */
#include "engine/sdl/SdlGroupPictures.h"

#include "engine/sdl/DirectBlits.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {

// Any format without alpha or not four bytes wide is replaced by ARGB8888, because
// Straighten_Pixels steps four bytes a pixel and Surface_Of wraps the pixels as 32 bits deep.
SdlGroupPictures::SdlGroupPictures(SDL_Renderer* renderer, std::uint32_t format)
    : renderer_(renderer), format_(SDL_ISPIXELFORMAT_ALPHA(format) && SDL_BYTESPERPIXEL(format) == 4
                                       ? format
                                       : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888)) {}

// Must run while the renderer still lives: SDL_DestroyRenderer frees the renderer's textures as
// well, and the pointers kept here would then dangle.
SdlGroupPictures::~SdlGroupPictures() {
    for (auto& [group, entry] : pictures_) {
        Destroy(entry);
    }
}

void SdlGroupPictures::Destroy(Entry& entry) {
    SDL_FreeSurface(entry.surface);
    entry.surface = nullptr;
    // The picture may be the target under a second name; freeing it only when it differs keeps one
    // texture from being destroyed twice.
    if (entry.picture.texture != entry.target) {
        SDL_DestroyTexture(entry.picture.texture);
    }
    SDL_DestroyTexture(entry.target);
    SDL_DestroyTexture(entry.scaled);
    entry.picture.texture = entry.target = entry.scaled = nullptr;
}

const SdlGroupPictures::Picture* SdlGroupPictures::Find(const void* group, std::uint64_t key, int frame) {
    const auto it = pictures_.find(group);
    // An entry alone is not enough: Settled makes entries that have no texture yet.
    if (it == pictures_.end() || !it->second.picture.texture || it->second.picture.key != key) {
        return nullptr;
    }
    Entry& entry = it->second;
    entry.picture.used = frame;
    // Noted here too, so that a group served from its picture still counts as seen with this key
    // when Settled is asked in the next frame.
    entry.seen_key = key;
    entry.seen = frame;
    return &entry.picture;
}

// With key 7 noted in frame 10, asking for 7 in frame 11 gives true; asking for 8 there gives
// false, and for 8 again in frame 12 true. A skipped frame breaks the run, since only the frame
// directly before counts. The entry is made on first asking, so size() also counts groups without
// a picture.
bool SdlGroupPictures::Settled(const void* group, std::uint64_t key, int frame, bool first) {
    Entry& entry = pictures_[group];
    first = first && !entry.picture.texture;
    const bool same = entry.seen == frame - 1 && entry.seen_key == key;
    entry.seen_key = key;
    entry.seen = frame;
    entry.picture.used = frame; // kept while the group is drawn, through it or not
    return first || same;
}

bool SdlGroupPictures::Has(const void* group) const {
    const auto it = pictures_.find(group);
    return it != pictures_.end() && it->second.picture.texture;
}

// Does not clear the target: at an unchanged size the earlier drawing stays, which is what lets
// the kept commands redraw only a part. On true, End must follow to give the renderer back to the
// output.
bool SdlGroupPictures::Begin(const void* group, const SDL_Rect& area) {
    Entry& entry = pictures_[group];
    int w = 0, h = 0;
    if (entry.target) {
        SDL_QueryTexture(entry.target, nullptr, nullptr, &w, &h);
    }
    if (!entry.target || w != area.w || h != area.h) {
        // Frees the scaled copy and a straightened picture along with the target, so the entry
        // starts over at the new size.
        Destroy(entry);
        entry.target = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
        entry.commands.Forget();
    }
    if (entry.direct) {
        entry.commands.Forget(); // the target does not hold what the picture showed
        entry.direct = false;
    }
    if (!entry.target || SDL_SetRenderTarget(renderer_, entry.target) != 0) {
        Destroy(entry);
        return false;
    }
    // A straightened picture from an earlier drawing stays in place here; End either fills it
    // again or replaces it.
    if (!entry.picture.texture) {
        entry.picture.texture = entry.target;
    }
    entry.picture.area = area;
    entry.picture.key = 0; // nothing until End
    return true;
}

const SdlGroupPictures::Picture& SdlGroupPictures::End(const void* group, std::uint64_t key, int drawn,
                                                       int frame, bool straighten) {
    Entry& entry = pictures_.at(group);
    Picture& picture = entry.picture;
    // Straighten reads from the bound render target, so it has to come before the renderer is
    // pointed back at the output. When it is not wanted or fails, the target itself becomes the
    // picture and a separate streaming texture is let go.
    if (!straighten || !Straighten(entry)) {
        if (picture.texture != entry.target) {
            SDL_DestroyTexture(picture.texture);
        }
        picture.texture = entry.target;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    return Finish(entry, key, drawn, frame);
}

SDL_Surface* SdlGroupPictures::Begin_Direct(const void* group, const SDL_Rect& area) {
    Entry& entry = pictures_[group];
    // Coming from Begin and End, both textures are dropped, because the streaming picture takes
    // over and nothing is drawn into the target in this mode.
    if (!entry.direct) {
        entry.commands.Forget(); // the picture does not hold what the target showed
        if (entry.picture.texture != entry.target) {
            SDL_DestroyTexture(entry.picture.texture);
        }
        SDL_DestroyTexture(entry.target);
        entry.picture.texture = entry.target = nullptr;
        entry.direct = true;
    }
    int w = 0, h = 0;
    if (entry.picture.texture) {
        SDL_QueryTexture(entry.picture.texture, nullptr, nullptr, &w, &h);
    }
    // Streaming_Picture makes a new texture at another size, so commands recorded for the old
    // pixels no longer describe what is there. A missing texture leaves 0 x 0 and is caught the
    // same way.
    if (w != area.w || h != area.h) {
        entry.commands.Forget();
    }
    if (!Streaming_Picture(entry, area)) {
        return nullptr;
    }
    entry.surface = Surface_Of(entry.picture.texture, area.w, area.h);
    entry.picture.area = area;
    entry.picture.key = 0; // nothing until End_Direct
    return entry.surface;
}

const SdlGroupPictures::Picture& SdlGroupPictures::End_Direct(const void* group, std::uint64_t key, int drawn,
                                                              int frame, bool straighten) {
    Entry& entry = pictures_.at(group);
    if (straighten && entry.surface) {
        Straighten_Pixels(static_cast<std::uint8_t*>(entry.surface->pixels), entry.surface->pitch,
                          entry.surface->w, entry.surface->h);
    }
    // Frees only the wrapper made by Surface_Of; the pixels belong to the texture and stay.
    SDL_FreeSurface(entry.surface);
    entry.surface = nullptr;
    return Finish(entry, key, drawn, frame);
}

const SdlGroupPictures::Picture& SdlGroupPictures::Finish(Entry& entry, std::uint64_t key, int drawn,
                                                          int frame) {
    Picture& picture = entry.picture;
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    picture.key = key;
    picture.drawn = drawn;
    picture.used = frame;
    return picture;
}

// The surface borrows the texture's pixels: the caller frees it, and it must not outlive the
// texture. Width and height are taken as given, so they have to be the texture's own size.
SDL_Surface* SdlGroupPictures::Surface_Of(SDL_Texture* texture, int width, int height) const {
    void* pixels = nullptr;
    int pitch = 0;
    if (!texture || SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) {
        return nullptr;
    }
    // The software renderer's streaming texture hands out the pixels it holds.
    SDL_UnlockTexture(texture);
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, pitch, format_);
}

namespace {

// The picture's pixels (of `size`) that `visible` of the picture at `scaled`
// shows, in whole pixels, and the part of the scaled picture they make.
void Visible_Span(int size, int scaled, int visible_from, int visible_to, int& from, int& to, int& at,
                  int& length) {
    // Picture pixels per scaled pixel. For size 100 and scaled 200, k is 0.5; visible 41 to 120
    // gives from 19 and to 61, which land at 38 with length 84, so 38 to 122 covers what shows.
    const double k = static_cast<double>(size) / scaled;
    // One spare pixel on each side gives the linear filter its neighbours. A span wholly outside
    // collapses to from equal to to, which Scaled takes as nothing to draw.
    from = std::clamp(static_cast<int>(std::floor(visible_from * k)) - 1, 0, size);
    to = std::clamp(static_cast<int>(std::ceil(visible_to * k)) + 1, from, size);
    at = static_cast<int>(std::lround(from / k));
    length = std::min(scaled, static_cast<int>(std::lround(to / k))) - at;
}

} // namespace

SDL_Texture* SdlGroupPictures::Scaled(const void* group, int width, int height, const SDL_Rect& visible,
                                      SDL_Rect& part) {
    Entry& entry = pictures_.at(group);
    SDL_Texture* picture = entry.picture.texture;
    const SDL_Rect& area = entry.picture.area;
    part = {0, 0, area.w, area.h};
    if (width == area.w && height == area.h) {
        return picture;
    }
    // A streaming picture is stretched on its pixels, a target is copied by SDL; the scaled
    // texture needs the matching access, so a change of kind makes it anew.
    const bool streaming = picture != entry.target;
    const int access = streaming ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_TARGET;
    int scaled_access = -1;
    if (entry.scaled) {
        SDL_QueryTexture(entry.scaled, nullptr, &scaled_access, nullptr, nullptr);
    }
    if (!entry.scaled || scaled_access != access || entry.scaled_width < width ||
        entry.scaled_height < height) {
        SDL_DestroyTexture(entry.scaled);
        // Room for the overshoot of an elastic ease: a larger size each
        // frame would make a new texture each frame (and fault its pages in).
        const bool larger = width > area.w || height > area.h;
        // For an area 400 wide, a width of 300 gets a 400 texture, while 440 gets 540, so growing
        // on up to 540 reuses it.
        entry.scaled_width = std::max(width, area.w) + (larger ? area.w / 4 : 0);
        entry.scaled_height = std::max(height, area.h) + (larger ? area.h / 4 : 0);
        entry.scaled = SDL_CreateTexture(renderer_, format_, access, entry.scaled_width, entry.scaled_height);
        if (!entry.scaled) {
            return picture;
        }
        SDL_SetTextureBlendMode(entry.scaled, SDL_BLENDMODE_BLEND);
    }
    const SDL_Rect to{0, 0, width, height};
    if (streaming) {
        // A bilinear stretch, as SDL's software renderer makes of a copy, on
        // the pixels, of only the pixels that show (a window grown past the output by an
        // elastic ease, one partly off it): the part stretched lands within a
        // pixel of where the whole one would put it.
        SDL_Rect source{0, 0, 0, 0};
        SDL_Rect into_rect{0, 0, 0, 0};
        int x1 = 0, y1 = 0;
        Visible_Span(area.w, width, visible.x, visible.x + visible.w, source.x, x1, into_rect.x, into_rect.w);
        Visible_Span(area.h, height, visible.y, visible.y + visible.h, source.y, y1, into_rect.y,
                     into_rect.h);
        source.w = x1 - source.x;
        source.h = y1 - source.y;
        if (source.w <= 0 || source.h <= 0 || into_rect.w <= 0 || into_rect.h <= 0) {
            part = {0, 0, 0, 0};
            return entry.scaled;
        }
        SDL_Surface* from = Surface_Of(picture, area.w, area.h);
        SDL_Surface* into = Surface_Of(entry.scaled, entry.scaled_width, entry.scaled_height);
        const auto pixels = [](SDL_Surface* surface) {
            return DirectBlits::Pixels{static_cast<std::uint8_t*>(surface->pixels), surface->pitch,
                                       surface->w, surface->h, surface->format->format};
        };
        const bool stretched =
            from && into && DirectBlits::Stretch(pixels(from), source, pixels(into), into_rect);
        SDL_FreeSurface(from);
        SDL_FreeSurface(into);
        // `part` still covers the whole unscaled picture here, matching the texture returned.
        if (!stretched) {
            return picture;
        }
        part = into_rect;
        return entry.scaled;
    }
    part = to;
    if (SDL_SetRenderTarget(renderer_, entry.scaled) != 0) {
        return picture;
    }
    // Without blending, colours and alpha are copied as they are and replace what an earlier size
    // left in the texture.
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, picture, nullptr, &to);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    // Leaves the renderer on the output, so Scaled does not belong between Begin and End.
    SDL_SetRenderTarget(renderer_, nullptr);
    return entry.scaled;
}

bool SdlGroupPictures::Streaming_Picture(Entry& entry, const SDL_Rect& area) {
    SDL_Texture*& still = entry.picture.texture;
    int w = 0, h = 0;
    // A picture that is only the target's second name is not destroyed here, since the entry still
    // uses the target.
    if (still && still != entry.target) {
        SDL_QueryTexture(still, nullptr, nullptr, &w, &h);
        if (w == area.w && h == area.h) {
            return true;
        }
        SDL_DestroyTexture(still);
    }
    still = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, area.w, area.h);
    if (!still) {
        // Falls back to the target, or null when there is none, so no pointer to the destroyed
        // texture remains.
        still = entry.target;
        return false;
    }
    return true;
}

bool SdlGroupPictures::Straighten(Entry& entry) {
    if (!Streaming_Picture(entry, entry.picture.area)) {
        return false;
    }
    SDL_Texture* still = entry.picture.texture;
    void* locked = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(still, nullptr, &locked, &pitch) != 0) {
        return false;
    }
    const bool read = SDL_RenderReadPixels(renderer_, nullptr, format_, locked, pitch) == 0;
    if (read) {
        Straighten_Pixels(static_cast<std::uint8_t*>(locked), pitch, entry.picture.area.w,
                          entry.picture.area.h);
    }
    SDL_UnlockTexture(still);
    return read;
}

void SdlGroupPictures::Straighten_Pixels(std::uint8_t* pixels, int pitch, int width, int height) const {
    // The colours' order does not matter, only where the alpha is.
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    SDL_PixelFormatEnumToMasks(format_, &bits, &r, &g, &b, &a);
    // ARGB8888 has its alpha mask in the top byte, which is byte 3 in memory; RGBA8888 has it in
    // the lowest, byte 0.
    const int at = a == 0xFF000000u ? 3 : a == 0xFF0000u ? 2 : a == 0xFF00u ? 1 : 0; // little-endian bytes
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        for (int i = 0; i < width * 4; i += 4) {
            const unsigned alpha = row[i + at];
            // Alpha 0 would divide by zero, and 255 would leave the colours unchanged.
            if (alpha == 0 || alpha == 255) {
                continue;
            }
            for (int c = i; c < i + 4; ++c) {
                if (c != i + at) {
                    // Half of alpha is added to round to nearest: colour 64 at alpha 128 becomes
                    // (16320 + 64) / 128 = 128. The cap holds colours larger than their alpha,
                    // such as 200 at 128, which would give 398.
                    row[c] = static_cast<std::uint8_t>(std::min(255u, (row[c] * 255u + alpha / 2) / alpha));
                }
            }
        }
    }
}

// Called with 42, it drops a group last used in 41. What Settled noted goes too, so a group that
// returns later starts afresh.
void SdlGroupPictures::Drop_Unused(int frame) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (it->second.picture.used >= frame) {
            ++it;
            continue;
        }
        // The entry holds plain pointers, so its textures have to be freed before erase drops
        // them.
        Destroy(it->second);
        it = pictures_.erase(it);
    }
}

} // namespace engine
