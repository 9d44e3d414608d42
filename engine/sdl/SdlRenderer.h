#pragma once

// Draws the object tree with SDL2, in a window or into an offscreen surface.
//
// What is drawn: the engine's draw list (DrawList.h): the active scene's
// roots, then the persistent set, each depth first; parents before
// children, later siblings in front; only active objects. An image fills its rectangle with its sprite tinted
// by its own colour (a Sliced one keeps its sprite's frame at its own size) (a plain rectangle of that colour
// when it has no sprite); a filled image shows fillAmount of itself; a text draws through the CJK font with
// its markup, alignment and wrapping. Colours are never inherited: alpha 0 draws nothing whatever the parent
// shows. What lies under a RectMask (a list view's cells) is clipped to it. The canvas, which has the
// screen's aspect, fills the output (Letterbox.h).
//
// Pictures of sprites that are gone (released resources) are given back at
// the next frame after Resources::UnloadUnusedAssets, else once a second.
//
// The software renderer draws a group of items whose scale a tween moves (a
// window scaling in or out, DrawList.h) through one picture of the group at
// its full size, drawn scaled (SdlGroupPictures.h); it differs from drawing
// the items one by one, each scaled, by the rounding of the scaling.
//
// The offscreen renderer is SDL's software renderer on a surface: it needs
// neither a display nor SDL_Init, so tests and machines without a screen see
// what a player sees.

#include "engine/DrawList.h"
#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/SdlFonts.h"
#include "engine/sdl/SdlFrameCommands.h"
#include "engine/sdl/SdlGroupPictures.h"
#include "engine/sdl/SdlTextureCache.h"

#include <SDL_pixels.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;

namespace engine {

class GameObject;
class Image;
class RectTransform;
class SdlTextCache;
class Sprite;
class Text;

class SdlRenderer {
public:
    // How a window draws: Auto takes the graphics card when there is one and
    // SDL's software renderer when GL would only emulate one.
    enum class Drawing { Auto, Accelerated, Software };
    struct WindowOptions {
        std::string title = "Tessaro";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
        Drawing drawing = Drawing::Auto;
    };
    // Whether the machine has a graphics card to draw with.
    static bool HasGpu();

    // A window (SDL video must be initialised); none, with the reason in the
    // debug log, when no window can be made.
    static std::unique_ptr<SdlRenderer> CreateWindow(const WindowOptions& options, SdlFonts::Face font);
    // Its pictures are made in the surface's format (the default draws
    // fastest in SDL's software renderer; another is for comparing).
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height, SdlFonts::Face font,
                                                        std::uint32_t format = SDL_PIXELFORMAT_ARGB8888);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // One frame of the tree into the output (not yet on screen).
    void Draw();
    // Draws the frame unless it shows what the last one drawn showed
    // (FrameSignature.h) and the output has kept that one since: an idle
    // screen costs no drawing. While something moves, frames that change no
    // whole pixel (nor a colour's byte) are left out; the frame in which it
    // comes to rest is drawn exactly. The software renderer, whose output
    // keeps its pixels, draws only the part that changed (SdlFrameCommands.h),
    // which comes out as drawing the whole frame would give it. True when it
    // drew.
    bool DrawChanged();
    // The output lost what it showed (uncovered, reset): the next
    // DrawChanged draws.
    void Invalidate() {
        shown_.reset();
        commands_.Forget();
    }
    // Shows the drawn frame in the window (nothing offscreen).
    void Present();

    // The drawn frame (before Present).
    Texture ReadPixels() const;
    bool SavePng(const std::filesystem::path& file) const;

    // Output size in pixels (a high-density window has more pixels than points).
    int width() const;
    int height() const;
    // The active scene's canvas in the output.
    Letterbox letterbox() const;
    // A point of the window (in SDL's window coordinates) on the canvas.
    Vec2 WindowToCanvas(float x, float y) const;
    // Sets the engine's screen to the output's size; call after a resize.
    void UpdateScreen() const;

    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }
    bool softwareRenderer() const { return software_; }
    // Whether the offscreen software renderer draws fills and one-to-one
    // copies on its output's pixels itself (the default: the same pixels as
    // SDL's blitters, several times faster) or leaves all to SDL.
    void SetDirectDrawing(bool direct) { commands_.SetDirect(direct && software_ ? surface_ : nullptr); }
    // Images and texts drawn by the last Draw.
    int drawnLastFrame() const { return drawn_; }
    // The pixels the last drawing DrawChanged did covered (all of the output,
    // or the bounds of the parts that changed).
    SDL_Rect redrawn() const { return redrawn_; }
    // What the last drawing Draw or DrawChanged did.
    const SdlFrameCommands::Stats& drawStats() const { return commands_.stats(); }
    const SdlTextureCache& pictures() const { return *pictures_; }
    SdlTextureCache& pictures() { return *pictures_; }
    const SdlTextCache& texts() const { return *texts_; }

private:
    SdlRenderer(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer, SdlFonts::Face font);

    struct Placed;
    // A frame's signatures: exact, and in whole pixels.
    struct Shown {
        std::uint64_t exact = 0;
        std::uint64_t pixels = 0;
    };
    // The exact signature given, the one in whole pixels added.
    Shown SignatureOf(const std::vector<DrawItem>& items, std::uint64_t exact) const;
    // The frame's calls, item by item, into commands_.
    void Build(const std::vector<DrawItem>& items);
    // The calls of `items` within `area` (output pixels); with `groups`, a
    // group's items through its picture where they can be.
    void Draw_Items(const std::vector<DrawItem>& items, const Rect& area, bool groups);
    // While a window scales, what lies under it drawn from one picture when it
    // stays as it is; the index of the first item left to draw.
    std::size_t Draw_Under(const std::vector<DrawItem>& items, const Rect& area);
    // The items of the group drawn through its picture; false when they are
    // to be drawn one by one.
    bool Draw_Group(const GameObject& group);
    // Marks the pictures and texts of items drawn through a picture as in
    // use, so that they are neither let go nor decoded again meanwhile.
    void Keep_Used(const std::vector<DrawItem>& items);
    // Draws the items into the picture `id` of `area` (output pixels), over
    // `ground`, each within `clip_area` (the picture's pixels).
    const SdlGroupPictures::Picture* Make_Picture(const void* id, const std::vector<DrawItem>& items,
                                                  const SDL_Rect& area, const Rect& clip_area,
                                                  std::uint64_t key, SDL_Color ground);
    void Finish_Frame();
    static Rect ImageRect(const Image& image);
    // The picture wanted for the image; as drawn into its group's picture, when given.
    SdlTextureCache::Want WantOf(const Image& image, const GameObject* group = nullptr) const;
    void DrawImage(const Image& image, const GameObject& object);
    // The quad of a rectangle in rt's local units, for a texture of tw x th pixels.
    Placed Place(const RectTransform& rt, const Rect& to, const Color& color, int tw, int th) const;
    // An image of type Sliced whose sprite has a border.
    static bool Sliced(const Image& image);
    void DrawSliced(const Image& image, const Rect& r, const SdlTextureCache::Picture& picture,
                    const Color& color);
    void DrawText(const Text& text);
    void DrawControlMarks(const Image& image, const GameObject& object);
    Rect CanvasToPixels(const Rect& canvas_rect) const;
    static SDL_Rect PixelClip(const Rect& pixels);
    // `whole`: the quad is a filled part of that one.
    void DrawQuad(SDL_Texture* texture, const Placed& quad, const SdlTextureCache::Picture* source = nullptr,
                  const Placed* whole = nullptr);
    static bool Upright(const Placed& quad);
    // The quad's bounds in whole output pixels.
    static SDL_Rect Snapped(const Placed& quad);
    // Its part of the texture in whole texture pixels.
    static SDL_Rect SourcePixels(const Placed& quad);
    void FillCanvasRect(const Rect& canvas_rect, const Color& color);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    SdlFonts fonts_;
    std::unique_ptr<SdlTextCache> texts_;
    std::unique_ptr<SdlTextureCache> pictures_;
    Letterbox box_;
    int frame_ = 0;
    int drawn_ = 0;
    SdlFrameCommands commands_;
    SdlFrameCommands group_commands_; // a group picture's, while it is drawn
    std::unique_ptr<SdlGroupPictures> groups_;
    SDL_Rect redrawn_{0, 0, 0, 0};
    std::optional<Shown> shown_;     // the frame in the output
    std::uint64_t last_exact_ = 0;   // the frame asked for last
    std::uint64_t unloads_seen_ = 0; // Resources::UnloadCount at the last sweep
};

} // namespace engine
