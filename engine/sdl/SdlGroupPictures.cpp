#include "engine/sdl/SdlGroupPictures.h"

#include <SDL.h>
#include <algorithm>
#include <vector>

namespace engine {

SdlGroupPictures::SdlGroupPictures(SDL_Renderer* renderer, std::uint32_t format)
    : renderer_(renderer), format_(SDL_ISPIXELFORMAT_ALPHA(format) && SDL_BYTESPERPIXEL(format) == 4
                                       ? format
                                       : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888)) {}

SdlGroupPictures::~SdlGroupPictures() {
    for (auto& [group, entry] : pictures_) {
        SDL_DestroyTexture(entry.picture.texture);
        SDL_DestroyTexture(entry.scaled);
    }
}

const SdlGroupPictures::Picture* SdlGroupPictures::Find(const void* group, std::uint64_t key, int frame) {
    const auto it = pictures_.find(group);
    if (it == pictures_.end() || !it->second.picture.texture || it->second.picture.key != key) {
        return nullptr;
    }
    Entry& entry = it->second;
    entry.picture.used = frame;
    entry.seen_key = key;
    entry.seen = frame;
    return &entry.picture;
}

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

bool SdlGroupPictures::Begin(const void* group, const SDL_Rect& area) {
    Entry& entry = pictures_[group];
    Picture& picture = entry.picture;
    int w = 0, h = 0;
    if (picture.texture) {
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &w, &h);
    }
    if (!picture.texture || w != area.w || h != area.h) {
        SDL_DestroyTexture(picture.texture);
        picture.texture = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
        entry.commands.Forget();
    }
    if (!picture.texture || SDL_SetRenderTarget(renderer_, picture.texture) != 0) {
        SDL_DestroyTexture(picture.texture);
        picture.texture = nullptr;
        return false;
    }
    picture.area = area;
    picture.key = 0; // nothing until End
    return true;
}

const SdlGroupPictures::Picture& SdlGroupPictures::End(const void* group, std::uint64_t key, int drawn,
                                                       int frame, bool straighten) {
    Picture& picture = pictures_.at(group).picture;
    if (straighten) {
        Straighten(picture.texture, picture.area.w, picture.area.h);
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    picture.key = key;
    picture.drawn = drawn;
    picture.used = frame;
    return picture;
}

SDL_Texture* SdlGroupPictures::Scaled(const void* group, int width, int height) {
    Entry& entry = pictures_.at(group);
    SDL_Texture* picture = entry.picture.texture;
    if (width == entry.picture.area.w && height == entry.picture.area.h) {
        return picture;
    }
    if (!entry.scaled || entry.scaled_width < width || entry.scaled_height < height) {
        SDL_DestroyTexture(entry.scaled);
        entry.scaled_width = std::max(width, entry.picture.area.w);
        entry.scaled_height = std::max(height, entry.picture.area.h);
        entry.scaled = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, entry.scaled_width,
                                         entry.scaled_height);
        if (!entry.scaled) {
            return picture;
        }
        SDL_SetTextureBlendMode(entry.scaled, SDL_BLENDMODE_BLEND);
    }
    if (SDL_SetRenderTarget(renderer_, entry.scaled) != 0) {
        return picture;
    }
    const SDL_Rect to{0, 0, width, height};
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, picture, nullptr, &to);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, nullptr);
    return entry.scaled;
}

void SdlGroupPictures::Straighten(SDL_Texture* texture, int width, int height) {
    std::vector<Uint8> pixels(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, format_, pixels.data(), width * 4) != 0) {
        return;
    }
    // The colours' order does not matter, only where the alpha is.
    int bits = 0;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    SDL_PixelFormatEnumToMasks(format_, &bits, &r, &g, &b, &a);
    const std::size_t at = a == 0xFF000000u ? 3
                           : a == 0xFF0000u ? 2
                           : a == 0xFF00u   ? 1
                                            : 0; // little-endian bytes
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned alpha = pixels[i + at];
        if (alpha == 0 || alpha == 255) {
            continue;
        }
        for (std::size_t c = i; c < i + 4; ++c) {
            if (c != i + at) {
                pixels[c] = static_cast<Uint8>(std::min(255u, (pixels[c] * 255u + alpha / 2) / alpha));
            }
        }
    }
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
}

void SdlGroupPictures::Drop_Unused(int frame) {
    std::erase_if(pictures_, [frame](auto& item) {
        if (item.second.picture.used >= frame) {
            return false;
        }
        SDL_DestroyTexture(item.second.picture.texture);
        SDL_DestroyTexture(item.second.scaled);
        return true;
    });
}

} // namespace engine
