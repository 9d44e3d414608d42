#include "engine/sdl/SdlRenderer.h"

#include "engine/Debug.h"
#include "engine/DrawList.h"
#include "engine/FrameNotes.h"
#include "engine/FrameSignature.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/ImageCodec.h"
#include "engine/NineSlice.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Screen.h"
#include "engine/Slider.h"
#include "engine/Sprite.h"
#include "engine/Text.h"
#include "engine/Toggle.h"
#include "engine/sdl/SdlTextCache.h"

#include <SDL.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace engine {

namespace {

SDL_Color ToSdl(const Color& c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(Clamp01(v) * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// Local rectangle fractions (0..1 from the lower left corner) of a filled image.
struct Fraction {
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
};

Fraction LinearFill(const Image& image) {
    Fraction f;
    const float amount = image.fillAmount();
    if (image.fillMethod == Image::FillMethod::Horizontal) {
        if (image.fillOrigin == 1) {
            f.x0 = 1 - amount; // from the right
        } else {
            f.x1 = amount;
        }
    } else {
        if (image.fillOrigin == 1) {
            f.y0 = 1 - amount; // from the top
        } else {
            f.y1 = amount;
        }
    }
    return f;
}

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Vec2 Direction(float angle) {
    return {std::cos(angle), std::sin(angle)};
}

// Where a ray from `from` (inside or on the edge of r) leaves r.
Vec2 RayExit(const Rect& r, Vec2 from, Vec2 d) {
    float t = std::numeric_limits<float>::infinity();
    if (d.x > 1e-6f) {
        t = std::min(t, (r.x + r.width - from.x) / d.x);
    } else if (d.x < -1e-6f) {
        t = std::min(t, (r.x - from.x) / d.x);
    }
    if (d.y > 1e-6f) {
        t = std::min(t, (r.y + r.height - from.y) / d.y);
    } else if (d.y < -1e-6f) {
        t = std::min(t, (r.y - from.y) / d.y);
    }
    if (!std::isfinite(t)) {
        t = 0;
    }
    return from + d * t;
}

// The filled part of a radial fill as a fan around its centre, in local units.
std::vector<Vec2> RadialFan(const Image& image, const Rect& r) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const int origin = ((image.fillOrigin % 4) + 4) % 4;
    const float sign = image.fillClockwise ? -1.0f : 1.0f; // y up: clockwise turns negative
    Vec2 centre = r.center();
    float start = 0;
    float sweep = 2 * kPi;
    if (image.fillMethod == Image::FillMethod::Radial360) {
        static constexpr float kStarts[] = {-kPi / 2, 0, kPi / 2, kPi}; // bottom, right, top, left
        start = kStarts[origin];
    } else if (image.fillMethod == Image::FillMethod::Radial180) {
        // The centre sits on the origin's edge (bottom, left, top, right).
        static constexpr float kInward[] = {kPi / 2, 0, -kPi / 2, kPi};
        const Vec2 edge[] = {{r.center().x, r.y},
                             {r.x, r.center().y},
                             {r.center().x, r.y + r.height},
                             {r.x + r.width, r.center().y}};
        centre = edge[origin];
        start = kInward[origin] - sign * kPi / 2;
        sweep = kPi;
    } else {
        // Radial90: the centre is the origin's corner (lower left, upper left, upper right, lower right).
        static constexpr float kInward[] = {kPi / 4, -kPi / 4, -3 * kPi / 4, 3 * kPi / 4};
        const Vec2 corner[] = {r.min(), {r.x, r.y + r.height}, r.max(), {r.x + r.width, r.y}};
        centre = corner[origin];
        start = kInward[origin] - sign * kPi / 4;
        sweep = kPi / 2;
    }
    const float amount = sweep * image.fillAmount();
    // The rectangle's corners met on the way keep the fan's edges on its sides.
    std::vector<float> turns{0};
    for (Vec2 c : {r.min(), Vec2{r.x, r.y + r.height}, r.max(), Vec2{r.x + r.width, r.y}}) {
        const Vec2 d = c - centre;
        if (std::abs(d.x) < 1e-4f && std::abs(d.y) < 1e-4f) {
            continue;
        }
        float turn = sign * (std::atan2(d.y, d.x) - start);
        turn = std::fmod(std::fmod(turn, 2 * kPi) + 2 * kPi, 2 * kPi);
        if (turn > 0 && turn < amount) {
            turns.push_back(turn);
        }
    }
    turns.push_back(amount);
    std::sort(turns.begin(), turns.end());
    std::vector<Vec2> fan{centre};
    for (float t : turns) {
        fan.push_back(RayExit(r, centre, Direction(start + sign * t)));
    }
    return fan;
}

} // namespace

// A quad ready to draw: corners in output pixels (lower left, upper left,
// upper right, lower right), the texture's part in pixels (top down), a colour.
struct SdlRenderer::Placed {
    std::array<Vec2, 4> corners;
    SDL_FRect source{0, 0, 0, 0};
    float texture_width = 1;
    float texture_height = 1;
    Color color;
};

bool SdlRenderer::HasGpu() {
#if defined(__linux__) && !defined(__ANDROID__)
    // Without a render node the GL driver rasterises on the processor: SDL's
    // own software renderer starts faster (no shader compiles) and needs
    // about 90 MB less.
    std::error_code ec;
    for (const auto& node : std::filesystem::directory_iterator("/dev/dri", ec)) {
        if (node.path().filename().string().rfind("renderD", 0) == 0) {
            return true;
        }
    }
    return false;
#else
    return true;
#endif
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateWindow(const WindowOptions& options, SdlFonts::Face font) {
    const bool software =
        options.drawing == Drawing::Software || (options.drawing == Drawing::Auto && !HasGpu());
    if (software) {
        // The window's pixels go to the display directly, not through a GL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, options.width, options.height, flags);
    if (!window) {
        Debug::Log(std::string("Renderer: no window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer =
        software
            ? nullptr
            : SDL_CreateRenderer(window, -1,
                                 SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0));
    if (!renderer) {
        // Drivers that refuse an accelerated renderer (the dummy one) still draw in software.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) {
        Debug::Log(std::string("Renderer: no renderer: ") + SDL_GetError());
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(window, nullptr, renderer, std::move(font)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height, SdlFonts::Face font,
                                                          std::uint32_t format) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
    if (!surface) {
        Debug::Log(std::string("Renderer: no surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        Debug::Log(std::string("Renderer: no software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(nullptr, surface, renderer, std::move(font)));
}

SdlRenderer::SdlRenderer(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer,
                         SdlFonts::Face font)
    : window_(window), surface_(surface), renderer_(renderer), fonts_(std::move(font)) {
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    // A window's surface (RGB on X11) takes ARGB pictures without converting.
    const std::uint32_t format =
        surface_ ? surface_->format->format : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888);
    texts_ = std::make_unique<SdlTextCache>(renderer_, fonts_, format);
    pictures_ = std::make_unique<SdlTextureCache>(renderer_, format);
    groups_ = std::make_unique<SdlGroupPictures>(renderer_, format);
    if (software_) {
        commands_.SetLayerFormat(window_ ? SDL_GetWindowPixelFormat(window_) : format);
    }
    SetDirectDrawing(true);
    if (!fonts_.Valid()) {
        Debug::Log("Renderer: no CJK font, texts are not drawn");
    }
}

SdlRenderer::~SdlRenderer() {
    groups_.reset();
    texts_.reset();
    pictures_.reset();
    commands_.Release();
    SDL_DestroyRenderer(renderer_);
    if (surface_) {
        SDL_FreeSurface(surface_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
}

int SdlRenderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

Letterbox SdlRenderer::letterbox() const {
    return Letterbox::Fit(width(), height(), SceneManager::Active().Canvas()->rectTransform()->size());
}

Vec2 SdlRenderer::WindowToCanvas(float x, float y) const {
    float px = x, py = y;
    if (window_) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        if (ww > 0 && wh > 0) {
            px = x * static_cast<float>(width()) / static_cast<float>(ww);
            py = y * static_cast<float>(height()) / static_cast<float>(wh);
        }
    }
    return letterbox().ToCanvas({px, py});
}

void SdlRenderer::UpdateScreen() const {
    float dpi = 160;
    if (window_) {
        float ddpi = 0;
        if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
            dpi = ddpi;
        }
    }
    Screen::Set(width(), height(), dpi);
}

SdlRenderer::Shown SdlRenderer::SignatureOf(const std::vector<DrawItem>& items, std::uint64_t exact) const {
    const Letterbox box = letterbox();
    const PixelGrid grid{box.scale, box.left, box.top, box.canvas.y};
    return {exact, FrameSignature::InPixels(items, width(), height(), grid)};
}

void SdlRenderer::Draw() {
    std::vector<DrawItem> items = DrawList::Build();
    shown_ = SignatureOf(items, FrameSignature::Of(items, width(), height()));
    last_exact_ = shown_->exact;
    Build(items);
    commands_.Run(renderer_);
    Finish_Frame();
}

bool SdlRenderer::DrawChanged() {
    std::vector<DrawItem> items = DrawList::Build();
    const std::uint64_t exact = FrameSignature::Of(items, width(), height());
    // At rest: nothing changed since the last frame asked, however little.
    const bool at_rest = last_exact_ == exact;
    last_exact_ = exact;
    if (shown_ && shown_->exact == exact) {
        return false; // the idle screen's frame: one signature is enough
    }
    // While things move, a frame is drawn when a pixel changes; once they
    // stop, the frame they stop in is drawn as it is.
    const Shown now = SignatureOf(items, exact);
    if (shown_ && shown_->pixels == now.pixels && !at_rest) {
        return false;
    }
    const bool kept = shown_.has_value();
    shown_ = now;
    const Letterbox before = box_;
    Build(items);
    // Only the software renderer's output keeps its pixels from frame to frame.
    const bool same_output = software_ && kept && before.scale == box_.scale && before.left == box_.left &&
                             before.top == box_.top && before.canvas == box_.canvas;
    const std::optional<std::vector<SDL_Rect>> changed = same_output ? commands_.Changed() : std::nullopt;
    long long changed_pixels = 0;
    if (changed) {
        for (const SDL_Rect& part : *changed) {
            changed_pixels += static_cast<long long>(part.w) * part.h;
        }
    }
    bool drew = true;
    if (changed && changed->empty()) {
        commands_.Keep(); // the output shows this frame already
        drew = false;
    } else if (changed && changed_pixels < static_cast<long long>(width()) * height() / 2) {
        commands_.Run(renderer_, &*changed, {0, 0, 0, 255}, true);
        redrawn_ = commands_.stats().area;
    } else {
        commands_.Run(renderer_, nullptr, {0, 0, 0, 255}, software_);
        redrawn_ = {0, 0, width(), height()};
        char why[64];
        if (changed) {
            std::snprintf(why, sizeof why, "(%.2f Mpx changed in %zu parts)",
                          static_cast<double>(changed_pixels) / 1e6, changed->size());
        }
        commands_.stats().why = changed ? why : same_output ? commands_.wholeWhy() : "(the output changed)";
    }
    Finish_Frame();
    return drew;
}

void SdlRenderer::Build(const std::vector<DrawItem>& items) {
    ++frame_;
    drawn_ = 0;
    box_ = letterbox();
    commands_.Begin();
    std::vector<SdlTextureCache::Want> wanted;
    for (const DrawItem& item : items) {
        if (item.image && item.image->sprite && item.image->color.a > 0) {
            wanted.push_back(WantOf(*item.image, software_ ? item.group : nullptr));
        }
    }
    pictures_->Prefetch(wanted);
    // Nothing reaches the bars, whatever hangs over the canvas's edges.
    Draw_Items(items, box_.PixelArea(), software_);
}

void SdlRenderer::Draw_Items(const std::vector<DrawItem>& items, const Rect& area, bool groups) {
    std::optional<Rect> clip;
    SDL_Rect clip_pixels = PixelClip(area);
    for (std::size_t i = groups ? Draw_Under(items, area) : 0; i < items.size(); ++i) {
        const DrawItem& item = items[i];
        if (groups && item.group) {
            std::size_t end = i + 1;
            while (end < items.size() && items[end].group == item.group) {
                ++end;
            }
            if (Draw_Group(*item.group)) {
                i = end - 1;
                continue;
            }
        }
        if (item.clip != clip) {
            clip = item.clip;
            clip_pixels = PixelClip(clip ? Intersect(area, CanvasToPixels(*clip)) : area);
        }
        commands_.Item(item.image ? static_cast<const void*>(item.image) : item.text,
                       FrameSignature::LookOf(item), clip_pixels);
        if (item.image) {
            DrawImage(*item.image, *item.object);
            DrawControlMarks(*item.image, *item.object);
        } else {
            DrawText(*item.text);
        }
    }
}

namespace {

// Whether the object or one above it is turned.
bool Turned(const GameObject& object) {
    for (const GameObject* o = &object; o; o = o->parent()) {
        if (o->rectTransform()->localRotation != 0) {
            return true;
        }
    }
    return false;
}

// Whether a group is drawn through its picture: scaled, neither to nothing nor turned.
bool Scaling(const GameObject& group) {
    const Vec3 scale = group.rectTransform()->localScale;
    return scale.x > 0 && scale.y > 0 && (scale.x != 1 || scale.y != 1) && !Turned(group);
}

// The whole output pixels the items reach into.
SDL_Rect PixelBounds(const std::vector<DrawItem>& items, const Letterbox& box) {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const DrawItem& item : items) {
        const Vec2 a = box.ToPixels({item.bounds.x, item.bounds.y + item.bounds.height});
        const Vec2 b = box.ToPixels({item.bounds.x + item.bounds.width, item.bounds.y});
        x0 = any ? std::min(x0, a.x) : a.x;
        y0 = any ? std::min(y0, a.y) : a.y;
        x1 = any ? std::max(x1, b.x) : b.x;
        y1 = any ? std::max(y1, b.y) : b.y;
        any = true;
    }
    // A pixel around: a triangle's edge and a rounded rectangle may reach it.
    const int l = static_cast<int>(std::floor(x0)) - 1, t = static_cast<int>(std::floor(y0)) - 1;
    return {l, t, static_cast<int>(std::ceil(x1)) + 1 - l, static_cast<int>(std::ceil(y1)) + 1 - t};
}

// What the items show, drawn at `area` of the output through `box`.
std::uint64_t PictureKey(const std::vector<DrawItem>& items, int width, int height, const Letterbox& box,
                         const SDL_Rect& area) {
    std::uint64_t key = FrameSignature::Of(items, width, height);
    for (float v : {box.scale, box.left, box.top, static_cast<float>(area.x), static_cast<float>(area.y)}) {
        std::uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        key = (key ^ bits) * 0x100000001b3ull;
    }
    return key;
}

// The output pixels of `area` (full size) scaled by `scale` about `pivot`.
SDL_Rect ScaledAbout(const SDL_Rect& area, Vec2 pivot, Vec3 scale) {
    const auto at = [](int v, float p, float s) {
        return static_cast<int>(std::lround(p + s * (static_cast<float>(v) - p)));
    };
    const int x0 = at(area.x, pivot.x, scale.x), y0 = at(area.y, pivot.y, scale.y);
    return {x0, y0, at(area.x + area.w, pivot.x, scale.x) - x0, at(area.y + area.h, pivot.y, scale.y) - y0};
}

// The one picture of what lies under the topmost scaling window.
constexpr char kUnder = 0;

} // namespace

std::size_t SdlRenderer::Draw_Under(const std::vector<DrawItem>& items, const Rect& area) {
    std::size_t top = 0;
    for (std::size_t i = items.size(); i-- > 0;) {
        if (items[i].group && Scaling(*items[i].group)) {
            for (top = i; top > 0 && items[top - 1].group == items[i].group; --top) {
            }
            break;
        }
    }
    if (top == 0) {
        return 0;
    }
    const std::vector<DrawItem> under(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(top));
    const SDL_Rect output{0, 0, width(), height()};
    const std::uint64_t key = PictureKey(under, width(), height(), box_, output);
    const SdlGroupPictures::Picture* picture = groups_->Find(&kUnder, key, frame_);
    if (picture) {
        drawn_ += picture->drawn;
        Keep_Used(under);
    } else if (!groups_->Settled(&kUnder, key, frame_, false)) {
        // Made, or drawn again where it changed, once it stays as it is for a
        // frame: while it changes from frame to frame (a shade fading in
        // under the window) it is drawn item by item, from the output's layer.
        return 0;
    } else {
        const FrameNotes::Timed noted("the frame under a scaling window kept as one picture");
        picture = Make_Picture(&kUnder, under, output, area, key, {0, 0, 0, 255});
        if (!picture) {
            return 0;
        }
    }
    commands_.Item(&kUnder, key, PixelClip(area));
    const SDL_FRect at{0, 0, static_cast<float>(output.w), static_cast<float>(output.h)};
    commands_.Copy(picture->texture, output, at, {255, 255, 255, 255}, false, SDL_FLIP_NONE);
    return top;
}

bool SdlRenderer::Draw_Group(const GameObject& shown) {
    if (!Scaling(shown)) {
        return false; // at rest, at nothing or turned: item by item
    }
    // Drawn at its full size for a moment, then put back as it was.
    GameObject& group = const_cast<GameObject&>(shown);
    RectTransform& rt = *group.rectTransform();
    const Vec3 scale = rt.localScale;
    rt.localScale = Vec3::One();
    const std::vector<DrawItem> full = DrawList::Of(group);
    rt.localScale = scale;
    const SDL_Rect area = PixelBounds(full, box_);
    if (full.empty() || area.w <= 0 || area.h <= 0 ||
        static_cast<long>(area.w) * area.h > 2L * width() * height()) {
        return false;
    }
    const std::uint64_t key = PictureKey(full, width(), height(), box_, area);
    const SdlGroupPictures::Picture* picture = groups_->Find(&group, key, frame_);
    if (picture) {
        drawn_ += picture->drawn;
        Keep_Used(full);
    } else if (!groups_->Settled(&group, key, frame_, true)) {
        return false; // it changes from frame to frame: one by one until it settles
    } else {
        const FrameNotes::Timed noted("window drawn into one picture");
        rt.localScale = Vec3::One();
        picture =
            Make_Picture(&group, full, area, {0, 0, static_cast<float>(area.w), static_cast<float>(area.h)},
                         key, {0, 0, 0, 0});
        rt.localScale = scale;
        if (!picture) {
            return false;
        }
    }
    // The pivot stays where it is: the full-size picture scales about it.
    const SDL_Rect to = ScaledAbout(area, box_.ToPixels(rt.position().xy()), scale);
    const Rect canvas = box_.PixelArea();
    const std::optional<Rect> clip = DrawList::ClipAbove(group);
    const SDL_Rect commands_clip = PixelClip(clip ? Intersect(canvas, CanvasToPixels(*clip)) : canvas);
    commands_.Item(&group, key, commands_clip);
    if (to.w > 0 && to.h > 0) {
        // At its size when it can be, else scaled as it is blended; only
        // what shows within the output and the clip.
        SDL_Rect shown{0, 0, 0, 0};
        SDL_IntersectRect(&to, &commands_clip, &shown);
        const SDL_Rect visible{shown.x - to.x, shown.y - to.y, shown.w, shown.h};
        SDL_Rect part{0, 0, 0, 0};
        SDL_Texture* scaled = groups_->Scaled(&group, to.w, to.h, visible, part);
        const bool whole = scaled == picture->texture && (to.w != area.w || to.h != area.h);
        const SDL_FRect at =
            whole ? SDL_FRect{static_cast<float>(to.x), static_cast<float>(to.y), static_cast<float>(to.w),
                              static_cast<float>(to.h)}
                  : SDL_FRect{static_cast<float>(to.x + part.x), static_cast<float>(to.y + part.y),
                              static_cast<float>(part.w), static_cast<float>(part.h)};
        if (part.w > 0 && part.h > 0) {
            commands_.Copy(scaled, part, at, {255, 255, 255, 255}, true, SDL_FLIP_NONE);
        }
    }
    return true;
}

void SdlRenderer::Keep_Used(const std::vector<DrawItem>& items) {
    for (const DrawItem& item : items) {
        if (item.image && item.image->sprite && item.image->color.a > 0) {
            pictures_->Get(WantOf(*item.image, item.group), frame_);
        } else if (item.text && item.text->color.a > 0 && !item.text->text.empty()) {
            texts_->Get(*item.text, box_.scale, item.text->rectTransform()->rect().width * box_.scale,
                        frame_);
        }
    }
}

const SdlGroupPictures::Picture* SdlRenderer::Make_Picture(const void* id, const std::vector<DrawItem>& items,
                                                           const SDL_Rect& area, const Rect& clip_area,
                                                           std::uint64_t key, SDL_Color ground) {
    const Letterbox box = box_;
    const int drawn = drawn_;
    box_.left -= static_cast<float>(area.x);
    box_.top -= static_cast<float>(area.y);
    // An opaque picture keeps what it showed: only what changed is drawn again.
    const bool opaque = ground.a == 255;
    SdlFrameCommands& commands = opaque ? groups_->Commands(id) : group_commands_;
    std::swap(commands_, commands);
    commands_.Begin();
    Draw_Items(items, clip_area, false);
    box_ = box;
    // On the picture's own pixels when every call can be drawn there, else
    // SDL draws into a texture of its own.
    SDL_Surface* pixels =
        software_ && commands_.All_Direct(groups_->format()) ? groups_->Begin_Direct(id, area) : nullptr;
    if (!pixels && !groups_->Begin(id, area)) {
        std::swap(commands_, commands);
        return nullptr;
    }
    commands_.SetDirect(pixels, pixels != nullptr);
    const std::optional<std::vector<SDL_Rect>> changed = opaque ? commands_.Changed() : std::nullopt;
    if (changed && changed->empty()) {
        commands_.Keep();
    } else {
        commands_.Run(renderer_, changed ? &*changed : nullptr, ground);
    }
    commands_.SetDirect(nullptr);
    std::swap(commands_, commands);
    const bool straighten = ground.a < 255;
    return pixels ? &groups_->End_Direct(id, key, drawn_ - drawn, frame_, straighten)
                  : &groups_->End(id, key, drawn_ - drawn, frame_, straighten);
}

void SdlRenderer::Finish_Frame() {
    groups_->Drop_Unused(frame_);
    pictures_->Trim(frame_);
    if (frame_ % 60 == 0) {
        texts_->Sweep(frame_);
    }
    // Released resources give their pictures back at once, not a second later.
    if (frame_ % 60 == 0 || Resources::UnloadCount() != unloads_seen_) {
        unloads_seen_ = Resources::UnloadCount();
        pictures_->Sweep(frame_);
    }
}

void SdlRenderer::Present() {
    if (window_) {
        SDL_RenderPresent(renderer_);
    }
}

Rect SdlRenderer::CanvasToPixels(const Rect& canvas_rect) const {
    const Vec2 a = box_.ToPixels({canvas_rect.x, canvas_rect.y + canvas_rect.height});
    const Vec2 b = box_.ToPixels({canvas_rect.x + canvas_rect.width, canvas_rect.y});
    return {a.x, a.y, b.x - a.x, b.y - a.y};
}

SDL_Rect SdlRenderer::PixelClip(const Rect& pixels) {
    // Pixel edges rounded alike on both sides, so neighbouring clips neither
    // overlap nor leave a gap.
    const int x0 = static_cast<int>(std::lround(pixels.x)), y0 = static_cast<int>(std::lround(pixels.y));
    const int x1 = static_cast<int>(std::lround(pixels.x + pixels.width));
    const int y1 = static_cast<int>(std::lround(pixels.y + pixels.height));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect SdlRenderer::ImageRect(const Image& image) {
    Rect r = image.rectTransform()->rect();
    if (image.sprite && image.preserveAspect && image.sprite->width() > 0 && image.sprite->height() > 0 &&
        r.width > 0 && r.height > 0) {
        const float aspect =
            static_cast<float>(image.sprite->width()) / static_cast<float>(image.sprite->height());
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r = {r.x + (r.width - w) / 2, r.y, w, r.height};
        } else {
            const float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) / 2, r.width, h};
        }
    }
    return r;
}

SdlTextureCache::Want SdlRenderer::WantOf(const Image& image, const GameObject* group) const {
    // The picture at the size it shows, a scale-in (a scale below 1) not counted.
    Rect r = ImageRect(image);
    if (Sliced(image)) {
        // A frame's border shows at its own size whatever the rectangle's:
        // the picture is wanted at the size it has on the canvas.
        const float units = image.sprite->pixelsPerUnit() > 0 ? 100.0f / image.sprite->pixelsPerUnit() : 1.0f;
        r.width = static_cast<float>(image.sprite->width()) * units;
        r.height = static_cast<float>(image.sprite->height()) * units;
    }
    Vec2 scale = image.rectTransform()->lossyScale();
    if (group) {
        // Drawn through the group's picture, at the group's full size.
        const Vec3 g = group->rectTransform()->localScale;
        scale.x /= g.x > 0 ? g.x : 1;
        scale.y /= g.y > 0 ? g.y : 1;
    }
    const auto pixels = [&](float units, float s) {
        return static_cast<int>(std::ceil(units * box_.scale * std::max(1.0f, std::abs(s))));
    };
    return {image.sprite, pixels(r.width, scale.x), pixels(r.height, scale.y)};
}

void SdlRenderer::DrawImage(const Image& image, const GameObject& object) {
    if (image.color.a <= 0.0f) {
        return;
    }
    // A control shows whether it can be used and whether it is held down.
    const Color color = DrawList::ShownColor(image);
    const RectTransform& rt = *object.rectTransform();
    const Rect r = ImageRect(image);
    const std::optional<SdlTextureCache::Picture> picture = pictures_->Get(WantOf(image), frame_);
    SDL_Texture* texture = picture ? picture->texture : nullptr;
    const Rect sprite_rect = picture ? picture->part : Rect{};
    const int tw = picture ? picture->width : 1, th = picture ? picture->height : 1;
    ++drawn_;
    const bool radial = image.type == Image::Type::Filled &&
                        image.fillMethod != Image::FillMethod::Horizontal &&
                        image.fillMethod != Image::FillMethod::Vertical;
    if (radial) {
        if (image.fillAmount() <= 0) {
            return;
        }
        const std::vector<Vec2> fan = RadialFan(image, r);
        std::vector<SDL_Vertex> vertices;
        const SDL_Color c = ToSdl(color);
        for (Vec2 p : fan) {
            const float fx = r.width > 0 ? (p.x - r.x) / r.width : 0;
            const float fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
            const Vec2 px = box_.ToPixels(rt.LocalToWorld(p));
            const float u = (sprite_rect.x + fx * sprite_rect.width) / static_cast<float>(tw);
            const float v = 1 - (sprite_rect.y + fy * sprite_rect.height) / static_cast<float>(th);
            vertices.push_back({{px.x, px.y}, c, {u, v}});
        }
        std::vector<int> indices;
        for (int i = 1; i + 1 < static_cast<int>(vertices.size()); ++i) {
            indices.insert(indices.end(), {0, i, i + 1});
        }
        commands_.Geometry(texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
        return;
    }
    if (texture && Sliced(image)) {
        DrawSliced(image, r, *picture, color);
        return;
    }
    Fraction f;
    if (image.type == Image::Type::Filled) {
        f = LinearFill(image);
        if (f.x1 <= f.x0 || f.y1 <= f.y0) {
            return;
        }
    }
    const auto placed = [&](const Fraction& in) {
        Placed quad = Place(rt,
                            {r.x + in.x0 * r.width, r.y + in.y0 * r.height, (in.x1 - in.x0) * r.width,
                             (in.y1 - in.y0) * r.height},
                            color, tw, th);
        if (texture) {
            quad.source = {sprite_rect.x + in.x0 * sprite_rect.width,
                           static_cast<float>(th) - (sprite_rect.y + in.y1 * sprite_rect.height),
                           (in.x1 - in.x0) * sprite_rect.width, (in.y1 - in.y0) * sprite_rect.height};
        }
        return quad;
    };
    const Placed whole = placed(Fraction{});
    DrawQuad(texture, placed(f), picture ? &*picture : nullptr,
             image.type == Image::Type::Filled ? &whole : nullptr);
}

SdlRenderer::Placed SdlRenderer::Place(const RectTransform& rt, const Rect& to, const Color& color, int tw,
                                       int th) const {
    Placed quad;
    quad.corners = {
        box_.ToPixels(rt.LocalToWorld(to.min())), box_.ToPixels(rt.LocalToWorld({to.x, to.y + to.height})),
        box_.ToPixels(rt.LocalToWorld(to.max())), box_.ToPixels(rt.LocalToWorld({to.x + to.width, to.y}))};
    quad.color = color;
    quad.texture_width = static_cast<float>(tw);
    quad.texture_height = static_cast<float>(th);
    return quad;
}

bool SdlRenderer::Sliced(const Image& image) {
    return image.type == Image::Type::Sliced && image.sprite && !image.sprite->border().empty();
}

void SdlRenderer::DrawSliced(const Image& image, const Rect& r, const SdlTextureCache::Picture& picture,
                             const Color& color) {
    const RectTransform& rt = *image.rectTransform();
    // Sprite pixels to upload pixels: the upload may be smaller than the file.
    const Rect& p = picture.part;
    const float kx = p.width / static_cast<float>(image.sprite->width());
    const float ky = p.height / static_cast<float>(image.sprite->height());
    for (const SlicePart& slice : NineSlice::Split(r, *image.sprite)) {
        Placed quad = Place(rt, slice.rect, color, picture.width, picture.height);
        const Rect& from = slice.source;
        quad.source = {p.x + from.x * kx,
                       static_cast<float>(picture.height) - (p.y + (from.y + from.height) * ky),
                       from.width * kx, from.height * ky};
        DrawQuad(picture.texture, quad, &picture);
    }
}

void SdlRenderer::DrawText(const Text& text) {
    if (text.color.a <= 0.0f || text.text.empty()) {
        return;
    }
    const RectTransform& rt = *text.rectTransform();
    const Rect r = rt.rect();
    const SdlTextCache::Block* block = texts_->Get(text, box_.scale, r.width * box_.scale, frame_);
    if (!block) {
        return;
    }
    ++drawn_;
    const float w = static_cast<float>(block->width) / box_.scale;
    const float h = static_cast<float>(block->height) / box_.scale;
    const int a = static_cast<int>(text.alignment);
    const int column = a % 3, row = a / 3; // upper, middle, lower
    const float x = column == 0 ? r.x : column == 1 ? r.x + (r.width - w) / 2 : r.x + r.width - w;
    const float y = row == 0 ? r.y + r.height - h : row == 1 ? r.y + (r.height - h) / 2 : r.y;
    Placed quad;
    quad.corners = {box_.ToPixels(rt.LocalToWorld({x, y})), box_.ToPixels(rt.LocalToWorld({x, y + h})),
                    box_.ToPixels(rt.LocalToWorld({x + w, y + h})),
                    box_.ToPixels(rt.LocalToWorld({x + w, y}))};
    quad.color = Color::White().WithAlpha(text.color.a);
    quad.source = {0, 0, static_cast<float>(block->width), static_cast<float>(block->height)};
    quad.texture_width = static_cast<float>(block->width);
    quad.texture_height = static_cast<float>(block->height);
    DrawQuad(block->texture, quad);
}

// Sliders and toggles made without parts of their own for the value (no
// fill, handle or mark) get stand-ins drawn over their bar or box: the filled
// part of the bar with its knob, and the check of a toggle that is on.
void SdlRenderer::DrawControlMarks(const Image& image, const GameObject& object) {
    const float alpha = image.color.a;
    if (alpha <= 0) {
        return;
    }
    if (auto* slider = object.GetComponent<Slider>(); slider && slider->enabled() &&
                                                      slider->targetGraphic == &image && !slider->fillRect &&
                                                      !slider->handleRect) {
        const Rect r = object.rectTransform()->CanvasRect();
        const float t = Clamp01(slider->normalizedValue());
        FillCanvasRect({r.x, r.y, r.width * t, r.height}, {0.93f, 0.68f, 0.22f, alpha});
        const float knob = r.height * 1.5f;
        FillCanvasRect({r.x + r.width * t - knob / 2, r.center().y - knob / 2, knob, knob},
                       {0.98f, 0.96f, 0.90f, alpha});
    }
    if (auto* toggle = object.GetComponent<Toggle>(); toggle && toggle->enabled() &&
                                                      toggle->targetGraphic == &image && !toggle->graphic &&
                                                      toggle->isOn()) {
        const Rect r = object.rectTransform()->CanvasRect();
        FillCanvasRect({r.x + r.width * 0.2f, r.y + r.height * 0.2f, r.width * 0.6f, r.height * 0.6f},
                       {0.15f, 0.55f, 0.25f, alpha});
    }
}

void SdlRenderer::FillCanvasRect(const Rect& canvas_rect, const Color& color) {
    Placed quad;
    quad.corners = {
        box_.ToPixels(canvas_rect.min()), box_.ToPixels({canvas_rect.x, canvas_rect.y + canvas_rect.height}),
        box_.ToPixels(canvas_rect.max()), box_.ToPixels({canvas_rect.x + canvas_rect.width, canvas_rect.y})};
    quad.color = color;
    DrawQuad(nullptr, quad);
}

bool SdlRenderer::Upright(const Placed& quad) {
    const auto& [ll, ul, ur, lr] = quad.corners;
    constexpr float kEps = 0.01f;
    return std::abs(ll.x - ul.x) < kEps && std::abs(ur.x - lr.x) < kEps && std::abs(ll.y - lr.y) < kEps &&
           std::abs(ul.y - ur.y) < kEps;
}

SDL_Rect SdlRenderer::Snapped(const Placed& quad) {
    const auto& [ll, ul, ur, lr] = quad.corners;
    const float x0 = std::min(ll.x, lr.x), y0 = std::min(ul.y, ll.y);
    const float x1 = x0 + std::abs(lr.x - ll.x), y1 = y0 + std::abs(ll.y - ul.y);
    // The software renderer cuts float rectangles to whole pixels by
    // truncating: rounding both edges here instead keeps neighbours without
    // gaps and the canvas's last column drawn.
    const int l = static_cast<int>(std::lround(x0)), t = static_cast<int>(std::lround(y0));
    return {l, t, static_cast<int>(std::lround(x1)) - l, static_cast<int>(std::lround(y1)) - t};
}

SDL_Rect SdlRenderer::SourcePixels(const Placed& quad) {
    return {static_cast<int>(std::lround(quad.source.x)), static_cast<int>(std::lround(quad.source.y)),
            std::max(1, static_cast<int>(std::lround(quad.source.w))),
            std::max(1, static_cast<int>(std::lround(quad.source.h)))};
}

void SdlRenderer::DrawQuad(SDL_Texture* texture, const Placed& quad, const SdlTextureCache::Picture* source,
                           const Placed* whole) {
    const auto& [ll, ul, ur, lr] = quad.corners;
    const SDL_Color c = ToSdl(quad.color);
    if (Upright(quad)) {
        // The common case, and the fast one in the software renderer: a blit.
        const SDL_Rect snapped = Snapped(quad);
        SDL_FRect to{std::min(ll.x, lr.x), std::min(ul.y, ll.y), std::abs(lr.x - ll.x),
                     std::abs(ll.y - ul.y)};
        if (software_) {
            to = {static_cast<float>(snapped.x), static_cast<float>(snapped.y), static_cast<float>(snapped.w),
                  static_cast<float>(snapped.h)};
        }
        if (to.w <= 0 || to.h <= 0) {
            return;
        }
        if (!texture) {
            commands_.Fill(to, c);
            return;
        }
        const SDL_Rect from = SourcePixels(quad);
        const int flip = (lr.x < ll.x ? SDL_FLIP_HORIZONTAL : 0) | (ll.y < ul.y ? SDL_FLIP_VERTICAL : 0);
        SDL_Rect part = from;
        SDL_FRect at = to;
        if (source && software_) {
            const SDL_FRect pixels{static_cast<float>(snapped.x), static_cast<float>(snapped.y),
                                   static_cast<float>(snapped.w), static_cast<float>(snapped.h)};
            if (source->opaque && c.r == 0 && c.g == 0 && c.b == 0) {
                // A picture with no see-through pixel tinted black (a window's
                // shade, a fader) shows only the tint: SDL blends a fill of it
                // to the same pixels in less than half a tinted copy's time.
                commands_.Fill(pixels, c);
                return;
            }
            if (whole && flip == 0 && Upright(*whole)) {
                // A filled part is cut from the copy of the whole image at
                // its size: one copy whatever the part, which lands 1:1.
                const SDL_Rect w = Snapped(*whole);
                if (SDL_Texture* copy =
                        pictures_->ScaledCopy(*source, SourcePixels(*whole), w.w, w.h, frame_)) {
                    texture = copy;
                    part = {snapped.x - w.x, snapped.y - w.y, snapped.w, snapped.h};
                    at = pixels;
                }
            } else if (SDL_Texture* copy =
                           pictures_->ScaledCopy(*source, from, snapped.w, snapped.h, frame_)) {
                // Whole pixels: the copy at that size lands 1:1.
                texture = copy;
                part = {0, 0, snapped.w, snapped.h};
                at = pixels;
            }
        }
        const bool blend = c.a < 255 || !source || !source->opaque;
        commands_.Copy(texture, part, at, c, blend, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Rotated or skewed: two triangles.
    const float u0 = quad.source.x / quad.texture_width,
                u1 = (quad.source.x + quad.source.w) / quad.texture_width;
    const float v0 = quad.source.y / quad.texture_height,
                v1 = (quad.source.y + quad.source.h) / quad.texture_height;
    const SDL_Vertex vertices[4] = {{{ll.x, ll.y}, c, {u0, v1}},
                                    {{ul.x, ul.y}, c, {u0, v0}},
                                    {{ur.x, ur.y}, c, {u1, v0}},
                                    {{lr.x, lr.y}, c, {u1, v1}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    commands_.Geometry(texture, vertices, 4, indices, 6);
}

Texture SdlRenderer::ReadPixels() const {
    Texture out(width(), height());
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), out.width * 4);
    return out;
}

bool SdlRenderer::SavePng(const std::filesystem::path& file) const {
    const std::vector<std::uint8_t> png = ImageCodec::EncodePng(ReadPixels());
    return !png.empty() && ImageCodec::WriteFile(file, png);
}

} // namespace engine
