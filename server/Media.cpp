/*
 * Checks and converts media in memory: bounded zlib inflation, μ-law to samples, samples to MP3,
 * and a full trial decode of a JPEG. The functions do not depend on each other and keep no state
 * between calls. libjpeg reports through callbacks, so CheckJpeg hangs a jump buffer, a message
 * and a deadline on the decoder, and the callbacks jump back into it to stop a decode.
 */
#include "server/Media.h"

#include <lame/lame.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

namespace server::media {

// Inflates through a 16 KB stack buffer and checks the total before each piece is appended. Only a
// stream that reaches its end mark counts, so empty or cut-off input gives nullopt.
std::optional<std::vector<std::uint8_t>> InflateBounded(std::string_view data, std::size_t limit) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    std::vector<std::uint8_t> out;
    std::uint8_t chunk[16384];
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        std::size_t got = sizeof chunk - zs.avail_out;
        // Exactly the limit still passes. With a limit of 20000, a full first chunk of 16384 bytes
        // goes in and a second of 3617 is refused, being 20001 in all.
        if (out.size() + got > limit) {
            rc = Z_BUF_ERROR;
            break;
        }
        out.insert(out.end(), chunk, chunk + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) {
            rc = Z_DATA_ERROR; // truncated stream
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

// The byte is stored inverted; once flipped, bit 7 is the sign, bits 4 to 6 the exponent and the
// low four the mantissa. 0xFF gives 0. 0x00 flips to exponent 7 and mantissa 15: (120 + 132) << 7
// is 32256, less 132 is 32124, and the sign makes it -32124.
std::int16_t MuLawToPcm(std::uint8_t code) {
    code = static_cast<std::uint8_t>(~code);
    int sign = code & 0x80;
    int exponent = (code >> 4) & 0x07;
    int mantissa = code & 0x0F;
    int sample = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<std::int16_t>(sign ? -sample : sample);
}

std::vector<std::uint8_t> EncodeMp3(const std::vector<std::int16_t>& samples, int rate, int channels) {
    if (channels < 1 || channels > 2 || rate <= 0 || samples.empty())
        return {};
    lame_t lame = lame_init();
    if (!lame)
        return {};
    lame_set_in_samplerate(lame, rate);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_VBR(lame, vbr_default);
    lame_set_VBR_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    std::vector<std::uint8_t> out;
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return {};
    }
    const int frames = static_cast<int>(samples.size() / channels);
    // Room for LAME's worst case, 1.25 bytes a sample plus 7200, and 7200 more for the flush: 8000
    // frames get 24400 bytes.
    out.resize(static_cast<std::size_t>(1.25 * frames + 7200) + 7200);
    int n = channels == 1 ? lame_encode_buffer(lame, samples.data(), nullptr, frames, out.data(),
                                               static_cast<int>(out.size()))
                          : lame_encode_buffer_interleaved(lame, const_cast<short*>(samples.data()), frames,
                                                           out.data(), static_cast<int>(out.size()));
    if (n < 0) {
        lame_close(lame);
        return {};
    }
    int m = lame_encode_flush(lame, out.data() + n, static_cast<int>(out.size()) - n);
    if (m < 0) {
        lame_close(lame);
        return {};
    }
    out.resize(static_cast<std::size_t>(n + m));
    // The first frame was left free for the tag that tells decoders the
    // exact length; it can only be written once everything is encoded.
    std::uint8_t tag[4096];
    std::size_t tag_len = lame_get_lametag_frame(lame, tag, sizeof tag);
    if (tag_len > 0 && tag_len <= out.size())
        std::copy(tag, tag + tag_len, out.begin());
    lame_close(lame);
    return out;
}

namespace {

// mgr must stay the first member: libjpeg holds a pointer to it, which the callbacks cast back to
// the whole struct.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Stands in for libjpeg's default handler, which exits the process. An error handler must not
// return to libjpeg, hence the jump.
void OnJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Keeps libjpeg's messages off stderr; warnings are still counted in num_warnings.
void OnJpegMessage(j_common_ptr) {}

struct JpegProgress {
    jpeg_progress_mgr mgr;
    std::chrono::steady_clock::time_point deadline;
};

// Called by libjpeg as it reads each scan and row.
void OnJpegProgress(j_common_ptr cinfo) {
    auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
    auto* err = reinterpret_cast<JpegError*>(cinfo->err);
    if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxJpegScans) {
        std::snprintf(err->message, sizeof err->message, "more than %d scans", kMaxJpegScans);
        std::longjmp(err->jump, 1);
    }
    if (std::chrono::steady_clock::now() > progress->deadline) {
        std::snprintf(err->message, sizeof err->message, "decoding takes too long");
        std::longjmp(err->jump, 1);
    }
}

} // namespace

std::optional<JpegInfo> CheckJpeg(std::string_view data, std::string& error) {
    jpeg_decompress_struct cinfo{};
    JpegError err{};
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = OnJpegError;
    err.mgr.output_message = OnJpegMessage;
    JpegProgress progress{};
    progress.mgr.progress_monitor = OnJpegProgress;
    progress.deadline = std::chrono::steady_clock::now() + kMaxJpegDecodeTime;
    std::vector<JSAMPLE> row;
    // Errors and passed limits land here, so this comes before the first libjpeg call that can
    // fail. row is declared above it so that its destructor still runs after a jump.
    if (setjmp(err.jump)) {
        error = err.message;
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_create_decompress(&cinfo);
    // Set after the create call, which clears the struct except for the error manager.
    cinfo.progress = &progress.mgr;
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
                 static_cast<unsigned long>(data.size()));
    jpeg_read_header(&cinfo, TRUE);
    JpegInfo info{static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)};
    if (info.width > 1024 || info.height > 1024) {
        error = "image larger than 1024 x 1024";
        jpeg_destroy_decompress(&cinfo);
        return std::nullopt;
    }
    jpeg_start_decompress(&cinfo);
    row.resize(static_cast<std::size_t>(cinfo.output_width) * cinfo.output_components);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    // libjpeg only warns about cut-off or corrupt data and fills in the gaps, so the warning count
    // is what shows the damage.
    bool truncated = err.mgr.num_warnings > 0;
    jpeg_destroy_decompress(&cinfo);
    if (truncated) {
        error = "damaged image data";
        return std::nullopt;
    }
    return info;
}

} // namespace server::media
