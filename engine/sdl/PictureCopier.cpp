/*
 * Turns jobs into scaled copies of picture parts, either inside Submit or on one worker thread. A
 * job passes from Submit through the queue to Make, which gets its source from Pixels and scales
 * it, and the result waits in done_ until Take. mutex_ guards the queue, the results and the flag,
 * sources_mutex_ the kept decodes; the two are never held together. thread_ itself is read without
 * a lock, so SetBackground and Submit belong on the same thread.
 */
#include "engine/sdl/PictureCopier.h"

#include "engine/ImageCodec.h"
#include "engine/sdl/ScaledDecode.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <algorithm>
#include <cmath>

namespace engine {

// A std::thread destroyed while joinable ends the program, so the worker is joined first.
PictureCopier::~PictureCopier() {
    SetBackground(false);
}

void PictureCopier::SetBackground(bool background) {
    // Whether the thread is joinable is the current mode, so asking for the mode already set does
    // nothing.
    if (background == thread_.joinable()) {
        return;
    }
    if (background) {
        stopping_ = false;
        thread_ = std::thread([this] { Work(); });
        return;
    }
    {
        // The flag changes under the mutex, so the worker cannot check it, miss the notify and
        // then sleep through it.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    // Joined with mutex_ released, since the worker must lock it again to hand in its last copy
    // and see the flag. That copy stays in done_ for Take.
    thread_.join();
}

void PictureCopier::Submit(Job job) {
    if (!thread_.joinable()) {
        // Made before the lock is taken, so a decode never runs with mutex_ held.
        Done done = Make(job);
        std::lock_guard lock(mutex_);
        done_.push_back(std::move(done));
        return;
    }
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    wake_.notify_one();
}

std::vector<PictureCopier::Done> PictureCopier::Take() {
    std::lock_guard lock(mutex_);
    std::vector<Done> done;
    done.swap(done_);
    return done;
}

void PictureCopier::Trim() {
    std::lock_guard lock(sources_mutex_);
    Drop_Unused(std::chrono::steady_clock::now());
}

// Holds mutex_ except during Trim and Make, so Submit and Take never wait for a decode.
void PictureCopier::Work() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (queue_.empty()) {
            // May return early on a notify or for no reason. Trim goes by each decode's age and
            // the loop checks flag and queue again, so neither an early wake nor a job added
            // during Trim does harm.
            wake_.wait_for(lock, kSource_Kept);
            lock.unlock();
            Trim(); // a quiet second lets the decodes go
            lock.lock();
            continue;
        }
        Job job = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        Done done = Make(job);
        lock.lock();
        done_.push_back(std::move(done));
    }
}

// Returns the job's id even on failure, with the pixels left empty.
PictureCopier::Done PictureCopier::Make(const Job& job) {
    Done done{job.id, {}};
    const std::shared_ptr<const Texture> pixels = Pixels(job);
    if (!pixels || job.upload_width <= 0 || job.upload_height <= 0) {
        return done;
    }
    // `from` is in the upload's pixels; the pixels may be the larger file.
    const float fx = static_cast<float>(pixels->width) / static_cast<float>(job.upload_width);
    // With an upload 1280 wide and a file 2560 wide fx is 2, so a part at x 10, 100 wide, becomes
    // x 20, 200 wide. The size is kept at 1 or more because a thin part could round to 0.
    const float fy = static_cast<float>(pixels->height) / static_cast<float>(job.upload_height);
    const SDL_Rect part{static_cast<int>(std::lround(job.from.x * fx)),
                        static_cast<int>(std::lround(job.from.y * fy)),
                        std::max(1, static_cast<int>(std::lround(job.from.w * fx))),
                        std::max(1, static_cast<int>(std::lround(job.from.h * fy)))};
    Texture out = ScaledPart(*pixels, part, job.width, job.height);
    // A failed stretch comes back as an empty Texture, which this check keeps out of the result.
    if (out.width == job.width && out.height == job.height) {
        done.pixels = std::move(out);
    }
    return done;
}

std::shared_ptr<const Texture> PictureCopier::Pixels(const Job& job) {
    if (job.pixels) {
        return job.pixels;
    }
    if (job.file.empty()) {
        return nullptr;
    }
    {
        std::lock_guard lock(sources_mutex_);
        if (auto it = sources_.find(job.file); it != sources_.end()) {
            // Each use restarts the time the decode is kept.
            it->second.used = std::chrono::steady_clock::now();
            return it->second.pixels;
        }
    }
    auto decoded = ImageCodec::DecodeFile(job.file);
    if (!decoded) {
        return nullptr;
    }
    // Shared, so a copy being made keeps its pixels even if the map drops them meanwhile.
    auto pixels = std::make_shared<const Texture>(std::move(*decoded));
    Keep(job.file, pixels);
    return pixels;
}

void PictureCopier::Keep(const std::filesystem::path& file, std::shared_ptr<const Texture> pixels) {
    std::lock_guard lock(sources_mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Stale decodes go first, so they do not count against the budget.
    Drop_Unused(now);
    std::size_t held = 0;
    for (const auto& [name, source] : sources_) {
        held += source.pixels->rgba.size();
    }
    // The decodes used longest ago go until the new one fits; one larger
    // than the whole budget is not kept.
    while (!sources_.empty() && held + pixels->rgba.size() > kSource_Budget) {
        auto oldest = std::min_element(sources_.begin(), sources_.end(), [](const auto& a, const auto& b) {
            return a.second.used < b.second.used;
        });
        held -= oldest->second.pixels->rgba.size();
        sources_.erase(oldest);
    }
    if (pixels->rgba.size() <= kSource_Budget) {
        sources_[file] = Source{std::move(pixels), now};
    }
}

// The caller must hold sources_mutex_, as Trim and Keep do.
void PictureCopier::Drop_Unused(std::chrono::steady_clock::time_point now) {
    const auto dropped =
        std::erase_if(sources_, [now](const auto& item) { return now - item.second.used > kSource_Kept; });
#ifdef __GLIBC__
    if (dropped > 0) {
        malloc_trim(0); // a full-size decode's pages go back to the system
    }
#else
    (void)dropped;
#endif
}

} // namespace engine
