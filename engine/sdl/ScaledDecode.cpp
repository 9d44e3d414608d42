#include "engine/sdl/ScaledDecode.h"

#include "engine/Debug.h"
#include "engine/ImageCodec.h"

#include <SDL.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <png.h>
#include <vector>

namespace engine {

namespace {

// A part of a picture made smaller: each target pixel averages the whole
// source pixels it covers, weighted by their alpha so that clear pixels
// leave no dark fringe. A picture shown at half its size stays smooth.
Texture BoxScaled(const Texture& pixels, const SDL_Rect& from, int width, int height) {
    Texture out(width, height);
    std::vector<int> xs(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x) {
        xs[x] = from.x + static_cast<int>(static_cast<long long>(x) * from.w / width);
    }
    for (int y = 0; y < height; ++y) {
        const int y0 = from.y + static_cast<int>(static_cast<long long>(y) * from.h / height);
        const int y1 =
            std::max(y0 + 1, from.y + static_cast<int>(static_cast<long long>(y + 1) * from.h / height));
        for (int x = 0; x < width; ++x) {
            const int x0 = xs[x], x1 = std::max(x0 + 1, xs[x + 1]);
            std::uint64_t r = 0, g = 0, b = 0, alpha = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* p = pixels.Pixel(x0, sy);
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += p[0] * p[3];
                    g += p[1] * p[3];
                    b += p[2] * p[3];
                    alpha += p[3];
                }
            }
            std::uint8_t* o = out.Pixel(x, y);
            const auto n = static_cast<std::uint64_t>((x1 - x0) * (y1 - y0));
            if (alpha > 0) {
                o[0] = static_cast<std::uint8_t>((r + alpha / 2) / alpha);
                o[1] = static_cast<std::uint8_t>((g + alpha / 2) / alpha);
                o[2] = static_cast<std::uint8_t>((b + alpha / 2) / alpha);
            }
            o[3] = static_cast<std::uint8_t>((alpha + n / 2) / n);
        }
    }
    return out;
}

// A part of a picture made larger (on one side at least): SDL's bilinear stretch.
Texture LinearScaled(const Texture& pixels, const SDL_Rect& from, int width, int height) {
    Texture out(width, height);
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels.rgba.data()), pixels.width,
                                           pixels.height, 32, pixels.width * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(out.rgba.data(), width, height, 32, width * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
    SDL_Rect part = from;
    const bool ok = src && dst && SDL_SoftStretchLinear(src, &part, dst, nullptr) == 0;
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    return ok ? out : Texture{};
}

} // namespace

Texture ScaledPart(const Texture& pixels, const SDL_Rect& from, int width, int height) {
    return width <= from.w && height <= from.h ? BoxScaled(pixels, from, width, height)
                                               : LinearScaled(pixels, from, width, height);
}

namespace {

// The rows of a PNG, read one at a time and averaged into `out`.
class PngRows {
public:
    explicit PngRows(std::FILE* file) : file_(file) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, &Failed, &Warned);
        info_ = png_ ? png_create_info_struct(png_) : nullptr;
    }
    ~PngRows() { png_destroy_read_struct(&png_, &info_, nullptr); }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // False for an interlaced file (read whole instead) or a broken one.
    bool Read(int width, int height, Texture& out);

private:
    // A broken file is read again by the whole-file decoder, which says why.
    static void Failed(png_structp png, png_const_charp) { png_longjmp(png, 1); }
    static void Warned(png_structp, png_const_charp) {}

    std::FILE* file_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

// Each palette entry as the sums take it: red, green and blue weighted by
// alpha, then alpha.
using Palette_Sums = std::array<std::array<std::uint32_t, 4>, 256>;

// The palette of an 8-bit palette file with its transparency, when the rows
// may be read as indices; none otherwise (the rows are then expanded).
std::optional<Palette_Sums> Palette_Of(png_structp png, png_infop info) {
    if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE || png_get_bit_depth(png, info) != 8) {
        return std::nullopt;
    }
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count) == 0 || count <= 0) {
        return std::nullopt;
    }
    png_bytep alphas = nullptr;
    int alpha_count = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_get_tRNS(png, info, &alphas, &alpha_count, nullptr);
    }
    // An index past the palette reads as opaque black, as libpng expands it.
    Palette_Sums sums{};
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t a = i < alpha_count && alphas ? alphas[i] : 255;
        const png_color c = i < count ? colours[i] : png_color{0, 0, 0};
        sums[static_cast<std::size_t>(i)] = {c.red * a, c.green * a, c.blue * a, a};
    }
    return sums;
}

bool PngRows::Read(int width, int height, Texture& out) {
    if (!png_ || !info_) {
        return false;
    }
    // Everything with a destructor exists before libpng may jump back here.
    std::vector<std::uint8_t> row;
    std::vector<std::uint64_t> sums; // r*a, g*a, b*a, a per target column
    std::vector<int> xs;
    std::vector<std::uint32_t> column; // palette files: the sums' offset of each source column
    std::optional<Palette_Sums> palette;
    if (setjmp(png_jmpbuf(png_))) {
        return false;
    }
    png_byte signature[8];
    if (std::fread(signature, 1, sizeof signature, file_) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return false;
    }
    png_init_io(png_, file_);
    png_set_sig_bytes(png_, sizeof signature);
    png_read_info(png_, info_);
    if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) {
        return false;
    }
    const int w = static_cast<int>(png_get_image_width(png_, info_));
    const int h = static_cast<int>(png_get_image_height(png_, info_));
    width = std::clamp(width, 1, std::max(w, 1));
    height = std::clamp(height, 1, std::max(h, 1));
    // Made smaller, a palette file's rows are summed from their indices:
    // no expanded copy of each row.
    if (width != w || height != h) {
        palette = Palette_Of(png_, info_);
    }
    if (!palette) {
        png_set_expand(png_);
        png_set_strip_16(png_);
        png_set_gray_to_rgb(png_);
        png_set_add_alpha(png_, 0xff, PNG_FILLER_AFTER);
    }
    png_read_update_info(png_, info_);
    const std::size_t pixel_bytes = palette ? 1 : 4;
    if (w <= 0 || h <= 0 || png_get_rowbytes(png_, info_) != static_cast<std::size_t>(w) * pixel_bytes) {
        return false;
    }
    out = Texture(width, height);
    row.resize(static_cast<std::size_t>(w) * pixel_bytes);
    sums.assign(static_cast<std::size_t>(width) * 4, 0);
    xs.resize(static_cast<std::size_t>(width) + 1);
    for (int x = 0; x <= width; ++x) {
        xs[x] = static_cast<int>(static_cast<long long>(x) * w / width);
    }
    column.assign(static_cast<std::size_t>(w), static_cast<std::uint32_t>(width - 1) * 4);
    int y = 0; // the target row being gathered
    int y1 = std::max(1, static_cast<int>(static_cast<long long>(1) * h / height));
    if (width == w && height == h) {
        for (int sy = 0; sy < h; ++sy) {
            png_read_row(png_, out.Pixel(0, sy), nullptr); // its own size: as it is
        }
        png_read_end(png_, nullptr);
        return true;
    }
    // The target column of each source column (the boxes split the row).
    for (int x = 0; x < width; ++x) {
        for (int sx = xs[x]; sx < std::max(xs[x] + 1, xs[x + 1]); ++sx) {
            column[static_cast<std::size_t>(sx)] = static_cast<std::uint32_t>(x) * 4;
        }
    }
    for (int sy = 0; sy < h; ++sy) {
        png_read_row(png_, row.data(), nullptr);
        if (palette) {
            const std::uint8_t* index = row.data();
            for (int sx = 0; sx < w; ++sx) {
                const auto& e = (*palette)[index[sx]];
                std::uint64_t* s = &sums[column[static_cast<std::size_t>(sx)]];
                s[0] += e[0];
                s[1] += e[1];
                s[2] += e[2];
                s[3] += e[3];
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const int x0 = xs[x], x1 = std::max(x0 + 1, xs[x + 1]);
                std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
                for (const std::uint8_t* p = &row[static_cast<std::size_t>(x0) * 4];
                     p < &row[static_cast<std::size_t>(x1) * 4]; p += 4) {
                    s[0] += p[0] * p[3];
                    s[1] += p[1] * p[3];
                    s[2] += p[2] * p[3];
                    s[3] += p[3];
                }
            }
        }
        if (sy + 1 < y1 || y >= height) {
            continue;
        }
        const int y0 = static_cast<int>(static_cast<long long>(y) * h / height);
        for (int x = 0; x < width; ++x) {
            const std::uint64_t* s = &sums[static_cast<std::size_t>(x) * 4];
            const auto n = static_cast<std::uint64_t>((std::max(xs[x] + 1, xs[x + 1]) - xs[x]) * (y1 - y0));
            std::uint8_t* o = out.Pixel(x, y);
            if (s[3] > 0) {
                o[0] = static_cast<std::uint8_t>((s[0] + s[3] / 2) / s[3]);
                o[1] = static_cast<std::uint8_t>((s[1] + s[3] / 2) / s[3]);
                o[2] = static_cast<std::uint8_t>((s[2] + s[3] / 2) / s[3]);
            }
            o[3] = static_cast<std::uint8_t>((s[3] + n / 2) / n);
        }
        std::fill(sums.begin(), sums.end(), 0);
        ++y;
        y1 = std::max(y1 + 1, static_cast<int>(static_cast<long long>(y + 1) * h / height));
    }
    png_read_end(png_, nullptr);
    return y == height;
}

} // namespace

std::optional<Texture> DecodeScaled(const std::filesystem::path& file, int width, int height) {
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        Texture out;
        bool ok = false;
        {
            PngRows rows(f);
            ok = rows.Read(width, height, out);
        }
        std::fclose(f);
        if (ok) {
            return out;
        }
    }
    auto decoded = ImageCodec::DecodeFile(file);
    if (!decoded || decoded->width <= 0 || decoded->height <= 0) {
        return decoded;
    }
    width = std::clamp(width, 1, decoded->width);
    height = std::clamp(height, 1, decoded->height);
    if (width == decoded->width && height == decoded->height) {
        return decoded;
    }
    return ScaledPart(*decoded, {0, 0, decoded->width, decoded->height}, width, height);
}

} // namespace engine
