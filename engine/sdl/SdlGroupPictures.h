#pragma once

// The pictures of the groups a software renderer draws as one (DrawList.h):
// while a window scales in or out, its items are drawn once at their full
// size into a picture of the group's own, and that one picture is drawn
// scaled each frame instead of every item stretched and blended on its own.
// A picture is drawn again when what the group shows at full size changes,
// and goes once its group is not drawn through it in a frame (the animation
// ended, the window went).
//
// Drawn over a clear ground, a picture holds each pixel's colours times its
// coverage; it is kept divided by the coverage (straight, as every other
// picture), so that blending it over the frame comes out as blending its
// items one after the other: within a unit of rounding where items let the
// ground through in part, exactly where they cover it. Such a picture is
// kept in a streaming texture, and scaled into another by SDL's own linear
// stretch: in the software renderer both are plain surfaces, which the
// frame's own blending reads (SdlFrameCommands); a texture SDL draws into
// can only be blended by SDL.

#include "engine/sdl/SdlFrameCommands.h"

#include <SDL_rect.h>
#include <cstdint>
#include <unordered_map>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class SdlGroupPictures {
public:
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Rect area{0, 0, 0, 0}; // the output pixels it shows at full size
        std::uint64_t key = 0;     // what it shows
        int drawn = 0;             // images and texts drawn into it
        int used = 0;              // the last frame it was drawn in
    };

    // Pictures in the output's pixel format (with an alpha channel).
    SdlGroupPictures(SDL_Renderer* renderer, std::uint32_t format);
    ~SdlGroupPictures();
    SdlGroupPictures(const SdlGroupPictures&) = delete;
    SdlGroupPictures& operator=(const SdlGroupPictures&) = delete;

    // The group's picture, when it has one that shows `key`; it is marked used in `frame`.
    const Picture* Find(const void* group, std::uint64_t key, int frame);
    // Whether the group showed `key` in the frame before as well (what it
    // shows has settled), or has no picture yet and `first` lets it have one
    // at once; noted for the next frame. A group that changes every frame is
    // drawn item by item, not into a new picture each frame.
    bool Settled(const void* group, std::uint64_t key, int frame, bool first);
    // Points the renderer at the group's picture of `area` (what it showed
    // stays unless it is made anew at another size); false when none can be
    // made (the renderer still draws into the output).
    bool Begin(const void* group, const SDL_Rect& area);
    // Like Begin, for a drawing made on the picture's pixels directly (no
    // call left to SDL, which draws into no streaming texture): the picture,
    // a streaming texture, as a surface to draw on until End_Direct; null
    // when none can be made.
    SDL_Surface* Begin_Direct(const void* group, const SDL_Rect& area);
    const Picture& End_Direct(const void* group, std::uint64_t key, int drawn, int frame, bool straighten);
    // Ends the drawing Begin started: the renderer draws into the output
    // again, and the picture is kept as showing `key` (straightened when it
    // was drawn over a clear ground).
    const Picture& End(const void* group, std::uint64_t key, int drawn, int frame, bool straighten);
    // The group's picture at exactly width x height, for blending it one
    // pixel for pixel: SDL's software renderer scales a blended copy through
    // temporary copies in another pixel format, several times slower than a
    // plain scaling and a blend at size. The picture itself when no copy
    // can be made.
    // Only `visible` (of the picture at width x height) needs to be drawn:
    // `part` is set to the pixels of the texture returned that hold it.
    SDL_Texture* Scaled(const void* group, int width, int height, const SDL_Rect& visible, SDL_Rect& part);
    // Whether the group has a picture, whatever it shows.
    bool Has(const void* group) const;
    // The calls that drew the group's picture last, kept with it.
    SdlFrameCommands& Commands(const void* group) { return pictures_[group].commands; }
    // Lets go of the pictures not drawn in `frame`.
    void Drop_Unused(int frame);

    std::size_t size() const { return pictures_.size(); }
    std::uint32_t format() const { return format_; }

private:
    struct Entry {
        Picture picture;
        SDL_Texture* target = nullptr;  // what SDL draws the items into
        SDL_Surface* surface = nullptr; // the picture's pixels, while drawn on directly
        bool direct = false;            // the kept drawing is the picture's own (not the target's)
        SdlFrameCommands commands;      // an opaque picture's last drawing, to draw again only what changes
        SDL_Texture* scaled = nullptr;  // the picture at a size, in its upper left corner
        int scaled_width = 0;           // the texture's size
        int scaled_height = 0;
        std::uint64_t seen_key = 0; // what the group showed in the frame it was last asked about
        int seen = -1;
    };
    // The target's pixels, divided by their coverage, in a streaming
    // texture of the entry's; false when none can be made.
    bool Straighten(Entry& entry);
    // The picture as a streaming texture of `area`'s size; false when none
    // can be made.
    bool Streaming_Picture(Entry& entry, const SDL_Rect& area);
    // Each colour divided by its pixel's coverage.
    void Straighten_Pixels(std::uint8_t* pixels, int pitch, int width, int height) const;
    const Picture& Finish(Entry& entry, std::uint64_t key, int drawn, int frame);
    // The streaming texture's pixels as a surface (to free), none when it
    // cannot be locked.
    SDL_Surface* Surface_Of(SDL_Texture* texture, int width, int height) const;
    static void Destroy(Entry& entry);

    SDL_Renderer* renderer_;
    std::uint32_t format_;
    std::unordered_map<const void*, Entry> pictures_;
};

} // namespace engine
