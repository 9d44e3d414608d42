#pragma once

// One frame's drawing as SDL calls, item by item (an item is an image or a
// text of the draw list), kept so that the next frame can be compared with
// the one in the output and only the part that differs drawn again.
//
// Each item has its clip in output pixels, the calls that draw it (fills,
// copies, triangles), the pixels those can touch, and a key: a hash of what
// decides its look (the caller's) and of the calls themselves. Two frames
// whose items have the same keys in the same order draw the same pixels.
//
// Changed() is the area that differs from the kept frame: the old and new
// pixels of every item whose key changed, that came or went, as a few parts
// apart from each other (two small changes at opposite corners are not one
// rectangle over the whole output). Run() within each part clears it and
// draws the items over it in order, each clipped to it: every pixel there
// comes out as a whole frame's drawing gives it, and every pixel outside is
// drawn by the same calls in the same order as before. A call that SDL does
// not draw pixel by pixel alike when clipped (a stretched copy) widens its
// part to all of its pixels.
//
// With layers (the software renderer's frames), a whole frame drawn after
// one it differs from keeps, in a texture of its own, the pixels that the
// items before the first changed one draw (the table under a window's shade
// that fades, under a window that scales in). While those items stay as
// they are, a frame starts from that copy, within each part it draws, and
// draws only the items after them: the same pixels, as the items under it
// come out alike whenever they are drawn from a cleared output.

#include "engine/sdl/DirectBlits.h"

#include <SDL_render.h>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class SdlFrameCommands {
public:
    // What the last Run drew, for a slow frame's note.
    struct Stats {
        bool whole = true; // all of the output, or only `parts` within `area`
        int parts = 0;
        long long area_pixels = 0;
        std::string why; // why all of it, when the caller says
        SDL_Rect area{0, 0, 0, 0};
        int items = 0;      // items with a call within the area
        int from_layer = 0; // items whose pixels came from the kept layer
        int exact = 0;      // copies one pixel for pixel
        int stretched = 0;  // copies scaled as they are drawn
        int triangles = 0;  // rotated pictures, radial fills
        long long exact_pixels = 0;
        long long stretched_pixels = 0;
        long long blended_pixels = 0;   // of copies and fills mixed with what lies under them
        long long modulated_pixels = 0; // of copies tinted or faded as they are drawn
        long long filled_pixels = 0;
        // "partial 420x310 at 100,200: 57 items, 12 exact copies (0.31 Mpx), ..."
        std::string Text() const;
    };
    // Starts a new frame, keeping the one in the output.
    void Begin();
    // The item that the calls after this draw, clipped to `clip`.
    void Item(const void* id, std::uint64_t key, const SDL_Rect& clip);
    void Fill(const SDL_FRect& to, SDL_Color color);
    void Copy(SDL_Texture* texture, const SDL_Rect& part, const SDL_FRect& at, SDL_Color color, bool blend,
              SDL_RendererFlip flip);
    void Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count, const int* indices,
                  int index_count);

    // The pixels in which the new frame differs from the kept one, as parts
    // that do not overlap, none when none; nothing when the whole output is
    // to be drawn (the order of the items changed, or nothing is kept).
    std::optional<std::vector<SDL_Rect>> Changed() const;
    // Why the last Changed() gave nothing.
    const char* wholeWhy() const { return whole_why_; }
    // Draws the new frame (all of it, or only within `areas`, which do not
    // overlap) over `ground` and keeps it; with `layers`, keeping or using a
    // layer.
    void Run(SDL_Renderer* renderer, const std::vector<SDL_Rect>* areas = nullptr,
             SDL_Color ground = {0, 0, 0, 255}, bool layers = false);
    // The software renderer's output, whose pixels fills and one-to-one
    // copies of streaming pictures in its format are drawn on directly
    // (DirectBlits: SDL's pixels, faster); null leaves every call to SDL.
    // With `alone`, the output is a picture's own pixels, into which SDL
    // draws nothing: every call must be one that All_Direct allows.
    void SetDirect(SDL_Surface* output, bool alone = false) {
        direct_output_ = output;
        direct_alone_ = alone;
    }
    // Whether every call of the new frame can be drawn directly on pixels of
    // `format`.
    bool All_Direct(std::uint32_t format) const;
    // The pixel format of the output, for its layer; 0 keeps none.
    void SetLayerFormat(std::uint32_t format) { layer_format_ = format; }
    // Lets go of the layer's texture (before its renderer goes).
    void Release();
    // The new frame is what the output shows already: it is kept undrawn.
    void Keep();
    // The output no longer shows the kept frame.
    void Forget() { kept_valid_ = false; }

    std::size_t items() const { return now_.items.size(); }
    const Stats& stats() const { return stats_; }
    Stats& stats() { return stats_; }

private:
    enum class Kind : std::uint8_t { Fill, Copy, Geometry };
    struct Op {
        Kind kind = Kind::Fill;
        SDL_Texture* texture = nullptr;
        SDL_Rect part{0, 0, 0, 0};
        SDL_FRect at{0, 0, 0, 0};
        SDL_Color color{0, 0, 0, 0};
        bool blend = true;
        SDL_RendererFlip flip = SDL_FLIP_NONE;
        int first = 0; // Geometry: vertices and indices in the frame's lists
        int vertex_count = 0;
        int index_first = 0;
        int index_count = 0;
    };
    struct Drawn {
        const void* id = nullptr;
        std::uint64_t key = 0;
        SDL_Rect clip{0, 0, 0, 0};
        SDL_Rect bounds{0, 0, 0, 0}; // pixels its calls can touch, within its clip
        bool whole = false;          // it has a call that must be drawn whole where it is drawn at all
        int first_op = 0;
        int op_count = 0;
    };
    struct Frame {
        std::vector<Drawn> items;
        std::vector<Op> ops;
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
        void Clear();
    };

    void Add(const Op& op, const SDL_Rect& touched, bool whole);
    void Hash(const void* data, std::size_t size);
    void Execute(SDL_Renderer* renderer, const Op& op, const SDL_Rect& clip) const;
    // Draws the call on the output's pixels, when it is one that can be.
    bool Direct(SDL_Renderer* renderer, const Op& op, const SDL_Rect& clip) const;
    // The picture's pixels a copy reads, when it can be drawn directly on
    // pixels of `format`.
    static std::optional<DirectBlits::Pixels> Source_Of(const Op& op, std::uint32_t format);
    // The output to draw on directly in this Run, when it can be.
    DirectBlits::Pixels Direct_Output(SDL_Renderer* renderer) const;
    void Count(const Op& op, const SDL_Rect& clip);
    // The kept frame's index of each item id, sorted by id.
    void Index_Kept();
    const Drawn* Kept_Of(const void* id) const;
    // Changed parts at most this many: more are joined, the nearest first.
    static constexpr std::size_t kMax_Parts = 8;

    // `area` grown until it holds the whole of every such call it touches;
    // whether it grew.
    bool Widen(SDL_Rect& area) const;
    // Joins the parts that overlap (after widening), and the nearest while
    // they are more than kMax_Parts.
    void Separate(std::vector<SDL_Rect>& areas) const;
    // Fills `area` (all of the output when null) with `ground`, or puts the
    // layer there when the items before `from` are drawn from it.
    void Start(SDL_Renderer* renderer, const SDL_Rect* area, int from, SDL_Color ground);
    // The frame's items from `from` to `to` within `area`.
    void Draw_Items(SDL_Renderer* renderer, const SDL_Rect* area, int from, int to);
    // The items the kept layer holds, when the new frame starts with them
    // as they were; else 0.
    int Layer_Items(SDL_Renderer* renderer) const;
    // The new frame's first item that is not the kept frame's at its place.
    int First_Changed() const;
    // Whether the items from `from` (those of the layer in use) to `under`
    // draw enough to be worth a layer of all before `under`.
    bool Worth_A_Layer(int from, int under, SDL_Renderer* renderer) const;
    void Keep_Layer(SDL_Renderer* renderer, int under);
    std::uint64_t Prefix_Key(int items) const;

    Frame now_;
    Frame kept_;
    bool kept_valid_ = false;
    std::vector<std::pair<const void*, int>> kept_index_;
    mutable std::vector<std::uint8_t> matched_; // Changed(): the kept items met again
    Stats stats_;
    std::uint32_t layer_format_ = 0;
    SDL_Texture* layer_ = nullptr;
    int layer_width_ = 0;
    int layer_height_ = 0;
    int layer_items_ = 0;
    std::uint64_t layer_key_ = 0;
    mutable const char* whole_why_ = "";
    SDL_Surface* direct_output_ = nullptr;
    bool direct_alone_ = false;
    DirectBlits::Pixels direct_;      // this Run's, no data when none
    mutable bool sdl_queued_ = false; // SDL may hold calls not drawn yet
};

} // namespace engine
