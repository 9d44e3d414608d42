#pragma once

// Makes the software renderer's exact-size copies of pictures (see
// SdlTextureCache): a part of a picture, taken from the file at full size
// (or from the pixels in memory), averaged to width x height.
//
// A file is decoded once for all its copies (the nine parts of a sliced
// panel, the sizes a window passes through as it scales in) and kept until
// no copy has been made of it for a second, within a budget.
//
// In the background, the copies are made on a thread of the copier's own, so
// that a frame never waits for a decode: a finished copy is taken by the
// next frame. Otherwise (the default, for runs on a fixed clock and tests,
// whose frames must not depend on a thread's speed) a copy is made when it
// is asked for.

#include "engine/Texture.h"

#include <SDL_rect.h>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class PictureCopier {
public:
    struct Job {
        std::uint64_t id = 0;
        std::filesystem::path file;            // decoded at full size, unless
        std::shared_ptr<const Texture> pixels; // the picture is in memory
        SDL_Rect from{};                       // in the upload's pixels
        int upload_width = 0;
        int upload_height = 0;
        int width = 0;
        int height = 0;
    };
    struct Done {
        std::uint64_t id = 0;
        Texture pixels; // empty when the copy cannot be made
    };

    static constexpr std::size_t kSource_Budget = 24u << 20; // bytes of full-size decodes kept
    static constexpr std::chrono::milliseconds kSource_Kept{1000};

    PictureCopier() = default;
    ~PictureCopier();
    PictureCopier(const PictureCopier&) = delete;
    PictureCopier& operator=(const PictureCopier&) = delete;

    // Starts or ends the thread (ending waits for the copy it is making; the
    // jobs not started are dropped).
    void SetBackground(bool background);
    bool background() const { return thread_.joinable(); }

    void Submit(Job job);
    // The copies finished since the last call.
    std::vector<Done> Take();
    // Lets go of the decodes no copy has used for kSource_Kept.
    void Trim();

private:
    struct Source {
        std::shared_ptr<const Texture> pixels;
        std::chrono::steady_clock::time_point used;
    };

    Done Make(const Job& job);
    std::shared_ptr<const Texture> Pixels(const Job& job);
    void Keep(const std::filesystem::path& file, std::shared_ptr<const Texture> pixels);
    void Drop_Unused(std::chrono::steady_clock::time_point now);
    void Work();

    std::mutex mutex_; // the queue, the results and the flag
    std::condition_variable wake_;
    std::deque<Job> queue_;
    std::vector<Done> done_;
    bool stopping_ = false;
    std::thread thread_;

    std::mutex sources_mutex_; // the decodes kept
    std::map<std::filesystem::path, Source> sources_;
};

} // namespace engine
