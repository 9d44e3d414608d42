#pragma once

#include "engine/Texture.h"

#include <filesystem>
#include <optional>

struct SDL_Rect;

namespace engine {

// A picture file decoded straight to width x height (at most its own size):
// a PNG is read row by row into the averaged smaller picture, so the full
// size never sits in memory (2560 x 1440 art shown at 1280 x 720 needs 3.7 MB
// instead of 18); other files are decoded whole and made smaller. The
// averaging is SdlTextureCache's: whole source pixels per target pixel,
// weighted by alpha. None when the file cannot be read.
std::optional<Texture> DecodeScaled(const std::filesystem::path& file, int width, int height);

// A part of a picture at width x height: averaged when smaller on both
// sides, SDL's bilinear stretch otherwise.
Texture ScaledPart(const Texture& pixels, const SDL_Rect& from, int width, int height);

} // namespace engine
