/*
 * Records a frame as items with hashed drawing calls, works out which areas differ from the frame
 * kept before, and replays the calls there. The order is Begin, then Item followed by its Fill,
 * Copy and Geometry calls, then Changed if wanted, then Run or Keep, which swaps the new frame
 * into the kept one. Replay goes through SDL's renderer or straight onto the output's pixels
 * through DirectBlits, and sdl_queued_ keeps the two in order. A whole-frame run may also save the
 * pixels of its leading items in a layer texture for later frames to start from.
 */
#include "engine/sdl/SdlFrameCommands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

namespace {

bool Empty(const SDL_Rect& r) {
    return r.w <= 0 || r.h <= 0;
}

// An empty side is ignored, not merged: the default {0,0,0,0} joined with {100,50,10,10} gives
// {100,50,10,10}, where a plain min/max would stretch it to {0,0,110,60}.
SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (Empty(a)) {
        return b;
    }
    if (Empty(b)) {
        return a;
    }
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Rectangles that merely touch have no common pixels: {0,0,10,10} and {10,0,5,5} give x0 = 10 and
// x1 = 10, so width 0. The size never goes negative.
SDL_Rect Intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool Contains(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool Same(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// The whole pixels a rectangle of float edges reaches into.
SDL_Rect Covering(float x0, float y0, float x1, float y1) {
    // Rounds outward on both sides: edges 10.2 and 12.5 give l = 10 and r = 13, three pixels wide.
    const int l = static_cast<int>(std::floor(x0)), t = static_cast<int>(std::floor(y0));
    const int r = static_cast<int>(std::ceil(x1)), b = static_cast<int>(std::ceil(y1));
    return {l, t, std::max(0, r - l), std::max(0, b - t)};
}

bool Whole(const SDL_FRect& r) {
    return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.w == std::floor(r.w) &&
           r.h == std::floor(r.h);
}

// Equal sizes are not enough: a copy placed at a fractional position does not count as one to one
// either.
bool OneToOne(const SDL_Rect& part, const SDL_FRect& at) {
    return Whole(at) && static_cast<float>(part.w) == at.w && static_cast<float>(part.h) == at.h;
}

long long Area(const SDL_Rect& r) {
    return Empty(r) ? 0 : static_cast<long long>(r.w) * r.h;
}

void SetClip(SDL_Renderer* renderer, const SDL_Rect& clip) {
    if (Empty(clip)) {
        // An empty clip goes outside the output, so nothing draws whatever SDL
        // makes of an empty rectangle.
        const SDL_Rect none{-2, -2, 1, 1};
        SDL_RenderSetClipRect(renderer, &none);
        return;
    }
    SDL_RenderSetClipRect(renderer, &clip);
}

} // namespace

void SdlFrameCommands::Frame::Clear() {
    items.clear();
    ops.clear();
    vertices.clear();
    indices.clear();
}

// After the swap in Keep, now_ holds the frame before the kept one. Clearing drops its contents,
// while the vectors keep their storage for the new frame.
void SdlFrameCommands::Begin() {
    now_.Clear();
}

void SdlFrameCommands::Item(const void* id, std::uint64_t key, const SDL_Rect& clip) {
    Drawn d;
    d.id = id;
    d.key = key;
    d.clip = clip;
    // Add appends to the last item only, so an item's calls lie together: op_count of them from
    // first_op on.
    d.first_op = static_cast<int>(now_.ops.size());
    now_.items.push_back(d);
    Hash(&clip.x, sizeof clip.x);
    Hash(&clip.y, sizeof clip.y);
    Hash(&clip.w, sizeof clip.w);
    Hash(&clip.h, sizeof clip.h);
}

// Folds bytes into the key of the last item, which must exist. Each byte is xored in before the
// multiplication, so the order of the bytes counts as well as their values.
void SdlFrameCommands::Hash(const void* data, std::size_t size) {
    std::uint64_t& key = now_.items.back().key;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        key = (key ^ p[i]) * 0x100000001b3ull;
    }
}

void SdlFrameCommands::Add(const Op& op, const SDL_Rect& touched, bool whole) {
    if (now_.items.empty()) {
        return; // a call outside any item draws nothing
    }
    Drawn& d = now_.items.back();
    now_.ops.push_back(op);
    ++d.op_count;
    // Cut to the clip, so that a large call under a small clip does not make the changed area
    // larger than what can show.
    d.bounds = Union(d.bounds, Intersection(touched, d.clip));
    d.whole = d.whole || whole;
    const auto kind = static_cast<std::uint8_t>(op.kind);
    Hash(&kind, 1);
    // The texture counts by its address alone. New pixels put into the same texture must therefore
    // show in the key the caller gives to Item.
    Hash(&op.texture, sizeof op.texture);
    // Fields are hashed one by one because the struct may hold padding bytes of no fixed value.
    // `first` and `index_first` are left out: they depend on the items recorded earlier, and would
    // change this item's key when only those changed.
    for (int v : {op.part.x, op.part.y, op.part.w, op.part.h, static_cast<int>(op.flip), op.blend ? 1 : 0}) {
        Hash(&v, sizeof v);
    }
    for (float v : {op.at.x, op.at.y, op.at.w, op.at.h}) {
        Hash(&v, sizeof v);
    }
    Hash(&op.color, sizeof op.color);
}

void SdlFrameCommands::Fill(const SDL_FRect& to, SDL_Color color) {
    Op op;
    op.kind = Kind::Fill;
    op.at = to;
    op.color = color;
    // A fill with fractional edges is marked to be drawn whole. Its touched pixels round outward:
    // x = 10.5 with w = 3 covers 10 to 14.
    Add(op, Covering(to.x, to.y, to.x + to.w, to.y + to.h), !Whole(to));
}

void SdlFrameCommands::Copy(SDL_Texture* texture, const SDL_Rect& part, const SDL_FRect& at, SDL_Color color,
                            bool blend, SDL_RendererFlip flip) {
    Op op;
    op.kind = Kind::Copy;
    op.texture = texture;
    op.part = part;
    op.at = at;
    op.color = color;
    op.blend = blend;
    op.flip = flip;
    // A stretched copy starts its sampling at the clip's edge: only one pixel
    // for pixel (flipped or not) comes out the same when clipped anywhere.
    Add(op, Covering(at.x, at.y, at.x + at.w, at.y + at.h), !OneToOne(part, at));
}

void SdlFrameCommands::Geometry(SDL_Texture* texture, const SDL_Vertex* vertices, int vertex_count,
                                const int* indices, int index_count) {
    if (vertex_count <= 0 || index_count <= 0) {
        return;
    }
    Op op;
    op.kind = Kind::Geometry;
    op.texture = texture;
    op.first = static_cast<int>(now_.vertices.size());
    op.vertex_count = vertex_count;
    op.index_first = static_cast<int>(now_.indices.size());
    op.index_count = index_count;
    // The data is copied, so the caller's arrays need not outlive this call. Indices stay relative
    // to this call's own first vertex, as Execute passes the vertex list from op.first on.
    now_.vertices.insert(now_.vertices.end(), vertices, vertices + vertex_count);
    now_.indices.insert(now_.indices.end(), indices, indices + index_count);
    float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
    for (int i = 0; i < vertex_count; ++i) {
        x0 = std::min(x0, vertices[i].position.x);
        x1 = std::max(x1, vertices[i].position.x);
        y0 = std::min(y0, vertices[i].position.y);
        y1 = std::max(y1, vertices[i].position.y);
    }
    // A pixel around: a triangle's edge pixels are decided by their centres.
    // Its pixels do not depend on the clip.
    Add(op, Covering(x0 - 1, y0 - 1, x1 + 1, y1 + 1), false);
    // Without an item Add has recorded nothing, and Hash would have no key to write to. With one,
    // the vertices themselves enter the key, since Add hashes none of the geometry.
    if (!now_.items.empty()) {
        Hash(vertices, sizeof(SDL_Vertex) * static_cast<std::size_t>(vertex_count));
        Hash(indices, sizeof(int) * static_cast<std::size_t>(index_count));
    }
}

// Binary search in the index sorted by id. The pointer goes into kept_.items, so it holds only
// until the next Keep. If an id was kept more than once, the entry with the lowest position is
// found.
const SdlFrameCommands::Drawn* SdlFrameCommands::Kept_Of(const void* id) const {
    const auto it = std::lower_bound(kept_index_.begin(), kept_index_.end(), id,
                                     [](const auto& entry, const void* p) { return entry.first < p; });
    if (it == kept_index_.end() || it->first != id) {
        return nullptr;
    }
    return &kept_.items[static_cast<std::size_t>(it->second)];
}

void SdlFrameCommands::Index_Kept() {
    kept_index_.clear();
    for (std::size_t i = 0; i < kept_.items.size(); ++i) {
        kept_index_.emplace_back(kept_.items[i].id, static_cast<int>(i));
    }
    std::sort(kept_index_.begin(), kept_index_.end());
}

// Walks the new items in order and looks each up in the kept frame. Insertions and removals are
// fine as long as the items found in both frames keep their relative order.
std::optional<std::vector<SDL_Rect>> SdlFrameCommands::Changed() const {
    if (!kept_valid_) {
        whole_why_ = "(nothing kept)";
        return std::nullopt;
    }
    matched_.assign(kept_.items.size(), 0);
    std::vector<SDL_Rect> changed;
    const auto add = [&](const SDL_Rect& r) {
        if (!Empty(r)) {
            changed.push_back(r);
        }
    };
    int last = -1;
    for (const Drawn& d : now_.items) {
        const Drawn* k = Kept_Of(d.id);
        if (!k) {
            add(d.bounds); // new
            continue;
        }
        const int at = static_cast<int>(k - kept_.items.data());
        // `last` is the kept position of the item matched before. With A, B, C kept and A, C, B
        // new, the positions run 0, 2, 1, and 1 < 2 ends the comparison. An id that occurs twice
        // in the new frame finds the same kept item again and ends here too.
        if (at < last || matched_[static_cast<std::size_t>(at)]) {
            whole_why_ = "(drawn in another order)";
            return std::nullopt; // drawn in another order: what covers what may differ anywhere
        }
        last = at;
        matched_[static_cast<std::size_t>(at)] = 1;
        if (k->key != d.key || !Same(k->bounds, d.bounds)) {
            // Both places are needed: the old one to uncover what lay beneath, the new one to draw
            // the item. They are often the same, and Separate joins them.
            add(k->bounds);
            add(d.bounds);
        }
    }
    for (std::size_t i = 0; i < kept_.items.size(); ++i) {
        if (!matched_[i]) {
            add(kept_.items[i].bounds); // gone
        }
    }
    Separate(changed);
    return changed;
}

bool SdlFrameCommands::Widen(SDL_Rect& area) const {
    bool widened = false;
    // Growing for one item can make the area reach another, so the pass repeats until nothing
    // grows. An area of x 0 to 10 meeting a whole item at 5 to 25 becomes 0 to 25, which now meets
    // one at 22 to 32 and becomes 0 to 32.
    for (bool grown = true; grown;) {
        grown = false;
        for (const Drawn& d : now_.items) {
            if (d.whole && !Empty(Intersection(d.bounds, area)) && !Contains(area, d.bounds)) {
                area = Union(area, d.bounds);
                grown = widened = true;
            }
        }
    }
    return widened;
}

void SdlFrameCommands::Separate(std::vector<SDL_Rect>& areas) const {
    // Each step can undo the conditions of the others, so they repeat until a round changes
    // nothing. This ends, because a round either leaves fewer areas or grows one towards the fixed
    // bounds of the items.
    for (bool changed = true; changed;) {
        changed = false;
        // Overlapping parts become one, so that no pixel is drawn twice.
        for (std::size_t i = 0; i < areas.size(); ++i) {
            for (std::size_t j = i + 1; j < areas.size(); ++j) {
                if (!Empty(Intersection(areas[i], areas[j]))) {
                    areas[i] = Union(areas[i], areas[j]);
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    // The loop's ++j makes this i + 1, so the grown area is compared again with
                    // all that follow it.
                    j = i; // what grew may meet those before
                    changed = true;
                }
            }
        }
        for (SDL_Rect& area : areas) {
            // Widen stands first so that it runs for each area even when `changed` is already
            // true. An area that grew may overlap another, which the next round joins.
            changed = Widen(area) || changed;
        }
        if (!changed && areas.size() > kMax_Parts) {
            // The two that cost the fewest pixels more as one.
            std::size_t best_i = 0, best_j = 1;
            // The areas are apart by now, so the extra cost is never negative and -1 can mean that
            // no pair was seen yet. {0,0,10,10} and {20,0,10,10} join to 300 pixels, 100 more than
            // the two alone.
            long long best = -1;
            for (std::size_t i = 0; i < areas.size(); ++i) {
                for (std::size_t j = i + 1; j < areas.size(); ++j) {
                    const long long more = Area(Union(areas[i], areas[j])) - Area(areas[i]) - Area(areas[j]);
                    if (best < 0 || more < best) {
                        best = more;
                        best_i = i;
                        best_j = j;
                    }
                }
            }
            areas[best_i] = Union(areas[best_i], areas[best_j]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best_j));
            // The joined area may overlap others or cut through an item that must be drawn whole,
            // so another round checks it.
            changed = true;
        }
    }
}

// Tries the direct way first and falls back to SDL when Direct returns false. The clip is passed
// along because direct drawing does not see the one set on the renderer.
void SdlFrameCommands::Execute(SDL_Renderer* renderer, const Op& op, const SDL_Rect& clip) const {
    if (direct_.data && Direct(renderer, op, clip)) {
        return;
    }
    if (direct_alone_) {
        return; // SDL would draw into another output (All_Direct rules this out)
    }
    // Tells the next direct call that it has to flush before it writes pixels.
    sdl_queued_ = true;
    switch (op.kind) {
    case Kind::Fill:
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRectF(renderer, &op.at);
        return;
    case Kind::Copy:
        // Blend mode and modulation are state of the texture and stay on it, so they are set anew
        // for each copy.
        SDL_SetTextureBlendMode(op.texture, op.blend ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
        SDL_SetTextureAlphaMod(op.texture, op.color.a);
        SDL_RenderCopyExF(renderer, op.texture, &op.part, &op.at, 0, nullptr, op.flip);
        return;
    case Kind::Geometry:
        SDL_RenderGeometry(renderer, op.texture, now_.vertices.data() + op.first, op.vertex_count,
                           now_.indices.data() + op.index_first, op.index_count);
        return;
    }
}

std::optional<DirectBlits::Pixels> SdlFrameCommands::Source_Of(const Op& op, std::uint32_t format) {
    DirectBlits::Pixels from;
    Uint32 texture_format = 0;
    int access = 0;
    void* pixels = nullptr;
    // SDL_QueryTexture also fills in the width and height that the bounds test below needs.
    // Sources that are flipped, stretched, not streaming or of another format are refused.
    if (op.kind != Kind::Copy || op.flip != SDL_FLIP_NONE || !OneToOne(op.part, op.at) ||
        SDL_QueryTexture(op.texture, &texture_format, &access, &from.width, &from.height) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || texture_format != format) {
        return std::nullopt;
    }
    const SDL_Rect& p = op.part;
    if (p.x < 0 || p.y < 0 || p.x + p.w > from.width || p.y + p.h > from.height ||
        SDL_LockTexture(op.texture, nullptr, &pixels, &from.pitch) != 0) {
        return std::nullopt;
    }
    // The software renderer's streaming picture is a plain surface: its
    // lock hands out the pixels it holds.
    SDL_UnlockTexture(op.texture);
    from.data = static_cast<std::uint8_t*>(pixels);
    from.format = format;
    return from;
}

// Fills always pass, and geometry never does, as Source_Of accepts copies only.
bool SdlFrameCommands::All_Direct(std::uint32_t format) const {
    return DirectBlits::Drawable(format) &&
           std::all_of(now_.ops.begin(), now_.ops.end(),
                       [format](const Op& op) { return op.kind == Kind::Fill || Source_Of(op, format); });
}

bool SdlFrameCommands::Direct(SDL_Renderer* renderer, const Op& op, const SDL_Rect& clip) const {
    // SDL cuts a float rectangle to whole pixels by truncating each number.
    const int x = static_cast<int>(op.at.x), y = static_cast<int>(op.at.y);
    std::optional<DirectBlits::Pixels> from;
    // The source is checked before the flush, so a call that goes to SDL anyway does not force
    // one.
    if (op.kind != Kind::Fill && !(from = Source_Of(op, direct_.format))) {
        return false;
    }
    if (sdl_queued_) {
        SDL_RenderFlush(renderer); // the calls before this one land first
        sdl_queued_ = false;
    }
    if (op.kind == Kind::Fill) {
        // A size that truncates to 0 still draws one pixel: a width of 0.4 becomes 1, and 3.9
        // becomes 3.
        const SDL_Rect to{x, y, std::max(1, static_cast<int>(op.at.w)),
                          std::max(1, static_cast<int>(op.at.h))};
        DirectBlits::Fill(direct_, clip, to, op.color);
        return true;
    }
    return DirectBlits::Copy(direct_, clip, *from, op.part, x, y, op.color, op.blend);
}

DirectBlits::Pixels SdlFrameCommands::Direct_Output(SDL_Renderer* renderer) const {
    SDL_Surface* out = direct_output_;
    // A result without data turns direct drawing off for the Run. Surfaces that must be locked are
    // refused, as the pixels are used here without a lock.
    if (!out || SDL_MUSTLOCK(out) || !DirectBlits::Drawable(out->format->format)) {
        return {};
    }
    const DirectBlits::Pixels pixels{static_cast<std::uint8_t*>(out->pixels), out->pitch, out->w, out->h,
                                     out->format->format};
    if (direct_alone_) {
        return pixels; // SDL draws nothing into it
    }
    // SDL's calls land where these do only on its output, unmoved and unscaled.
    SDL_Rect viewport{0, 0, 0, 0};
    float sx = 0, sy = 0;
    SDL_RenderGetViewport(renderer, &viewport);
    SDL_RenderGetScale(renderer, &sx, &sy);
    if (SDL_GetRenderTarget(renderer) || viewport.x != 0 || viewport.y != 0 || viewport.w != out->w ||
        viewport.h != out->h || sx != 1 || sy != 1) {
        return {};
    }
    return pixels;
}

std::string SdlFrameCommands::Stats::Text() const {
    const auto mpx = [](long long pixels) { return static_cast<double>(pixels) / 1e6; };
    char text[256];
    const int n =
        whole ? std::snprintf(text, sizeof text, "whole%s%s", why.empty() ? "" : " ", why.c_str())
              : std::snprintf(text, sizeof text, "partial, %d parts of %.2f Mpx within %dx%d at %d,%d", parts,
                              mpx(area_pixels), area.w, area.h, area.x, area.y);
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                  ": %d items (%d more from the layer), %d exact copies (%.2f Mpx), %d stretched (%.2f Mpx), "
                  "%d triangle sets, "
                  "fills %.2f Mpx, blended %.2f Mpx, tinted or faded %.2f Mpx",
                  items, from_layer, exact, mpx(exact_pixels), stretched, mpx(stretched_pixels), triangles,
                  mpx(filled_pixels), mpx(blended_pixels), mpx(modulated_pixels));
    return text;
}

// Pixels are counted within the clip but without regard to overlap, so the totals measure drawing
// work and can exceed the size of the output.
void SdlFrameCommands::Count(const Op& op, const SDL_Rect& clip) {
    if (op.kind == Kind::Geometry) {
        ++stats_.triangles;
        return;
    }
    const long long pixels =
        Area(Intersection(clip, Covering(op.at.x, op.at.y, op.at.x + op.at.w, op.at.y + op.at.h)));
    if (op.kind == Kind::Fill) {
        stats_.filled_pixels += pixels;
        stats_.blended_pixels += op.color.a < 255 ? pixels : 0;
        return;
    }
    if (OneToOne(op.part, op.at)) {
        ++stats_.exact;
        stats_.exact_pixels += pixels;
    } else {
        ++stats_.stretched;
        stats_.stretched_pixels += pixels;
    }
    stats_.blended_pixels += op.blend ? pixels : 0;
    const SDL_Color& c = op.color;
    // The bitwise and of the four bytes is 255 only if each of them is 255: an alpha of 128 with
    // full colours gives 128, so the copy counts as modulated.
    stats_.modulated_pixels += (c.r & c.g & c.b & c.a) != 255 ? pixels : 0;
}

void SdlFrameCommands::Run(SDL_Renderer* renderer, const std::vector<SDL_Rect>* areas, SDL_Color ground,
                           bool layers) {
    // This also empties `why`, so a caller's reason has to be set after Run.
    stats_ = Stats{};
    stats_.whole = areas == nullptr;
    direct_ = Direct_Output(renderer);
    // These items need no drawing, as Start puts the layer's pixels in their place.
    const int from = layers ? Layer_Items(renderer) : 0;
    const int to = static_cast<int>(now_.items.size());
    stats_.from_layer = from;
    if (areas) {
        for (const SDL_Rect& area : *areas) {
            stats_.area = Union(stats_.area, area);
            stats_.area_pixels += Area(area);
            Start(renderer, &area, from, ground);
            Draw_Items(renderer, &area, from, to);
            ++stats_.parts;
        }
    } else if (const int under = layers ? First_Changed() : 0; Worth_A_Layer(from, under, renderer)) {
        // A new layer, or a deeper one: more items under the change stay.
        Start(renderer, nullptr, from, ground);
        Draw_Items(renderer, nullptr, from, under);
        // The layer has to be read at this moment, when the output shows the items before `under`
        // and nothing later. With 10 items, a layer of 3 and the first change at 6, items 3 to 5
        // are drawn, 6 items are saved, then 6 to 9 are drawn.
        Keep_Layer(renderer, under);
        Draw_Items(renderer, nullptr, under, to);
    } else {
        Start(renderer, nullptr, from, ground);
        Draw_Items(renderer, nullptr, from, to);
    }
    SDL_RenderSetClipRect(renderer, nullptr);
    // The surface pointers are taken afresh by each Run and not held between runs.
    direct_ = {};
    Keep();
}

void SdlFrameCommands::Start(SDL_Renderer* renderer, const SDL_Rect* area, int from, SDL_Color ground) {
    if (direct_alone_ && direct_.data && from == 0) {
        const SDL_Rect all{0, 0, direct_.width, direct_.height};
        DirectBlits::Clear(direct_, all, area ? *area : all, ground);
        return;
    }
    // The background goes through SDL here, so the first direct call must flush it or it would
    // land on top later.
    sdl_queued_ = true;
    SDL_RenderSetClipRect(renderer, area);
    if (from > 0) {
        // Without blending or modulation the layer's pixels replace what is there, whatever their
        // alpha.
        SDL_SetTextureBlendMode(layer_, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(layer_, 255, 255, 255);
        SDL_SetTextureAlphaMod(layer_, 255);
        SDL_RenderCopy(renderer, layer_, nullptr, nullptr);
        return;
    }
    SDL_SetRenderDrawColor(renderer, ground.r, ground.g, ground.b, ground.a);
    if (area) {
        // SDL_RenderClear ignores the clip rectangle, so a single area is filled instead, with
        // blending off to replace the old pixels even when the ground is not opaque.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_RenderFillRect(renderer, area);
    } else {
        SDL_RenderClear(renderer);
    }
}

void SdlFrameCommands::Draw_Items(SDL_Renderer* renderer, const SDL_Rect* area, int from, int to) {
    std::optional<SDL_Rect> clip;
    for (int i = from; i < to; ++i) {
        const Drawn& d = now_.items[static_cast<std::size_t>(i)];
        if (d.op_count == 0 || (area && Empty(Intersection(d.bounds, *area)))) {
            continue;
        }
        const SDL_Rect wanted = area ? Intersection(d.clip, *area) : d.clip;
        // `clip` starts out unset, so the first item drawn always sets the renderer's clip,
        // whatever an earlier step left there. After that it is set only when it differs.
        if (!clip || !Same(*clip, wanted)) {
            clip = wanted;
            SetClip(renderer, wanted);
        }
        ++stats_.items;
        for (int j = 0; j < d.op_count; ++j) {
            const Op& op = now_.ops[static_cast<std::size_t>(d.first_op + j)];
            Count(op, wanted);
            Execute(renderer, op, wanted);
        }
    }
}

// Hashes the ids, keys and bounds of the first `items` items in order. The count must not exceed
// the items of the new frame; Layer_Items checks this before it calls.
std::uint64_t SdlFrameCommands::Prefix_Key(int items) const {
    std::uint64_t key = 0xcbf29ce484222325ull;
    const auto mix = [&key](std::uint64_t v) { key = (key ^ v) * 0x100000001b3ull; };
    for (int i = 0; i < items; ++i) {
        const Drawn& d = now_.items[static_cast<std::size_t>(i)];
        mix(reinterpret_cast<std::uintptr_t>(d.id));
        mix(d.key);
        for (int v : {d.bounds.x, d.bounds.y, d.bounds.w, d.bounds.h}) {
            mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)));
        }
    }
    return key;
}

int SdlFrameCommands::Layer_Items(SDL_Renderer* renderer) const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    // A layer is of no use if it holds more items than the frame has, or if the output's size has
    // changed since it was saved.
    if (!layer_ || layer_items_ <= 0 || layer_items_ > static_cast<int>(now_.items.size()) ||
        w != layer_width_ || h != layer_height_) {
        return 0;
    }
    return Prefix_Key(layer_items_) == layer_key_ ? layer_items_ : 0;
}

// Compares position by position, unlike Changed, which looks items up by id. A, B, C kept against
// A, B, D, C gives 2. If one frame is the beginning of the other, the result is the shorter
// length.
int SdlFrameCommands::First_Changed() const {
    if (!kept_valid_) {
        return 0;
    }
    const std::size_t n = std::min(now_.items.size(), kept_.items.size());
    std::size_t i = 0;
    for (; i < n; ++i) {
        const Drawn& a = now_.items[i];
        const Drawn& b = kept_.items[i];
        if (a.id != b.id || a.key != b.key || !Same(a.bounds, b.bounds)) {
            break;
        }
    }
    return static_cast<int>(i);
}

bool SdlFrameCommands::Worth_A_Layer(int from, int under, SDL_Renderer* renderer) const {
    // When `under` reaches the end of the frame, no changed item would be drawn over the layer,
    // and at or below `from` the layer in use holds as much already.
    if (layer_format_ == 0 || under <= from || under >= static_cast<int>(now_.items.size())) {
        return false;
    }
    // Drawing them must cost more than copying the output once and again.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    long long pixels = 0;
    for (int i = from; i < under; ++i) {
        pixels += Area(now_.items[static_cast<std::size_t>(i)].bounds);
    }
    // For a 1920x1080 output the limit is 4,147,200 pixels: one item over the full output is too
    // little, while two reach it. Overlapping items count in full each, as each is drawn.
    return pixels >= 2LL * w * h;
}

void SdlFrameCommands::Keep_Layer(SDL_Renderer* renderer, int under) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    if (!layer_ || w != layer_width_ || h != layer_height_) {
        // The size has to match the output, as Start copies the layer over the whole of it.
        // Release also sets layer_items_ to 0, so the old contents are not taken for valid.
        Release();
        layer_ = SDL_CreateTexture(renderer, layer_format_, SDL_TEXTUREACCESS_STREAMING, w, h);
        layer_width_ = w;
        layer_height_ = h;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (!layer_ || SDL_LockTexture(layer_, nullptr, &pixels, &pitch) != 0) {
        layer_items_ = 0;
        return;
    }
    // Clearing the clip does not disturb the items drawn next, as Draw_Items sets its own before
    // the first of them.
    SDL_RenderSetClipRect(renderer, nullptr);
    const bool read = SDL_RenderReadPixels(renderer, nullptr, layer_format_, pixels, pitch) == 0;
    SDL_UnlockTexture(layer_);
    // A failed read leaves the count at 0, which makes Layer_Items reject the texture until a
    // later save succeeds.
    layer_items_ = read ? under : 0;
    layer_key_ = Prefix_Key(under);
}

// May be called with no layer held. The texture pointer is reset, so the next Keep_Layer creates a
// new one whatever size was noted.
void SdlFrameCommands::Release() {
    if (layer_) {
        SDL_DestroyTexture(layer_);
    }
    layer_ = nullptr;
    layer_items_ = 0;
}

void SdlFrameCommands::Keep() {
    // Swapping avoids copying the lists. The index holds positions in kept_.items, so it is
    // rebuilt after the swap.
    std::swap(now_, kept_);
    kept_valid_ = true;
    Index_Kept();
}

} // namespace engine
