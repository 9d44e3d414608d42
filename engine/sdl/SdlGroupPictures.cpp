#include "engine/sdl/SdlGroupPictures.h"

#include <SDL.h>
#include <vector>

namespace engine {

SdlGroupPictures::SdlGroupPictures(SDL_Renderer* renderer, std::uint32_t format)
    : renderer_(renderer), format_(SDL_ISPIXELFORMAT_ALPHA(format) && SDL_BYTESPERPIXEL(format) == 4
                                       ? format
                                       : static_cast<std::uint32_t>(SDL_PIXELFORMAT_ARGB8888)) {}

SdlGroupPictures::~SdlGroupPictures() {
    for (auto& [group, entry] : pictures_) {
        SDL_DestroyTexture(entry.picture.texture);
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

bool SdlGroupPictures::Settled(const void* group, std::uint64_t key, int frame) {
    Entry& entry = pictures_[group];
    const bool first = !entry.picture.texture;
    const bool same = entry.seen == frame - 1 && entry.seen_key == key;
    entry.seen_key = key;
    entry.seen = frame;
    entry.picture.used = frame; // kept while the group is drawn, through it or not
    return first || same;
}

bool SdlGroupPictures::Begin(const void* group, const SDL_Rect& area) {
    Picture& picture = pictures_[group].picture;
    int w = 0, h = 0;
    if (picture.texture) {
        SDL_QueryTexture(picture.texture, nullptr, nullptr, &w, &h);
    }
    if (!picture.texture || w != area.w || h != area.h) {
        SDL_DestroyTexture(picture.texture);
        picture.texture = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_TARGET, area.w, area.h);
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
                                                       int frame) {
    Picture& picture = pictures_.at(group).picture;
    Straighten(picture.texture, picture.area.w, picture.area.h);
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeLinear);
    picture.key = key;
    picture.drawn = drawn;
    picture.used = frame;
    return picture;
}

void SdlGroupPictures::Straighten(SDL_Texture* texture, int width, int height) {
    // Read as RGBA whatever the picture's format, so that the alpha is the fourth byte.
    std::vector<Uint8> pixels(static_cast<std::size_t>(width) * height * 4);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) {
        return;
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 0 || a == 255) {
            continue;
        }
        for (std::size_t c = i; c < i + 3; ++c) {
            pixels[c] = static_cast<Uint8>(std::min(255u, (pixels[c] * 255u + a / 2) / a));
        }
    }
    std::vector<Uint8> converted(pixels.size());
    if (SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4, format_,
                          converted.data(), width * 4) != 0) {
        return;
    }
    pixels.swap(converted);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
}

void SdlGroupPictures::Drop_Unused(int frame) {
    std::erase_if(pictures_, [frame](auto& item) {
        if (item.second.picture.used >= frame) {
            return false;
        }
        SDL_DestroyTexture(item.second.picture.texture);
        return true;
    });
}

} // namespace engine
