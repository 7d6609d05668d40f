/*
 * Reads and packs map textures on background threads, with reads taken before packs. Prefetch
 * states which patches are wanted and Take collects a finished read without waiting; Pack queues
 * pixels and TakePacked collects the results. The queues, results and counters are shared under
 * mutex_, which is released while files are read or images packed. Wait blocks until nothing is
 * queued or running.
 */
#include "landscape_editing/core/MapTextureWork.h"

#include "landscape_editing/core/LandscapeTextureFiles.h"

#include <algorithm>
#include <set>
#include <utility>

#include <sys/stat.h>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

TFileStamp TFileStamp::Of(const std::string& path) {
    struct stat s {};
    // A path that cannot be examined gives a default stamp instead of an error.
    if (::stat(path.c_str(), &s) != 0)
        return {};
    TFileStamp stamp;
    stamp.Device = std::uint64_t(s.st_dev);
    stamp.Inode = std::uint64_t(s.st_ino);
    stamp.Size = std::uint64_t(s.st_size);
    // Seconds and nanoseconds are joined into one count, so two writes within the same second can
    // still differ.
    stamp.Modified = std::int64_t(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    stamp.Exists = true;
    return stamp;
}

TMapTextureWork::TMapTextureWork(unsigned threads) {
    // A request for 0 threads still starts one, since otherwise queued jobs would never run and
    // Wait would not return.
    for (unsigned n = 0; n < std::max(threads, 1u); ++n)
        threads_.emplace_back([this] { Work(); });
}

TMapTextureWork::~TMapTextureWork() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the lock, so a worker about to sleep cannot miss it. Queued jobs are dropped,
        // but a job already running is finished before the join returns.
        stopping_ = true;
        reads_.clear();
        packs_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : threads_)
        t.join();
}

void TMapTextureWork::Work() {
#if defined(__linux__)
    // Only when nothing else wants the processor: the window's steps come first.
    sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
#endif
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !reads_.empty() || !packs_.empty(); });
        if (stopping_)
            return;
        // Counted under the same lock that takes the job from its queue, so Wait never sees empty
        // queues and no running job while one is in hand.
        ++running_;
        if (!reads_.empty()) {
            TReadJob job = std::move(reads_.front());
            reads_.pop_front();
            reading_[job.Patch] = {job.Path, true};
            lock.unlock();
            TRead read;
            // Looked at before reading: a file replaced meanwhile is read again when needed.
            read.Stamp = TFileStamp::Of(job.Path);
            read.Texture = landscape_textures::ReadTexture(job.Path, read.Error);
            lock.lock();
            const auto running = reading_.find(job.Patch);
            if (running != reading_.end()) {
                // Prefetch or Take may have changed the mark while the file was being read; an
                // unwanted result is dropped here.
                if (running->second.Wanted)
                    read_[job.Patch] = {job.Path, std::move(read)};
                reading_.erase(running);
            }
        } else {
            TPackJob job = std::move(packs_.front());
            packs_.pop_front();
            lock.unlock();
            std::vector<std::uint8_t> file;
            TPacked packed{job.Patch, job.Revision,
                           landscape_textures::Pack(std::move(job.Pixels), job.Format, file)};
            lock.lock();
            packed_.push_back(std::move(packed));
        }
        --running_;
        done_.notify_all();
    }
}

void TMapTextureWork::Prefetch(const std::vector<std::size_t>& patches,
                               const std::function<std::string(std::size_t)>& pathOf) {
    const std::set<std::size_t> wanted(patches.begin(), patches.end());
    std::vector<std::size_t> missing;
    {
        const std::lock_guard lock(mutex_);
        std::erase_if(reads_, [&](const TReadJob& job) { return !wanted.count(job.Patch); });
        std::erase_if(read_, [&](const auto& done) { return !wanted.count(done.first); });
        // A running read cannot be stopped, only marked. If its patch is wanted again before it
        // ends, the mark returns and no second read is queued.
        for (auto& [patch, running] : reading_)
            running.Wanted = wanted.count(patch) > 0;
        std::set<std::size_t> known;
        for (const TReadJob& job : reads_)
            known.insert(job.Patch);
        // Inserting into known also filters repeats in the request: for 3, 3, 5 with 5 already
        // queued, only 3 is missing.
        for (std::size_t patch : patches)
            if (!read_.count(patch) && !reading_.count(patch) && known.insert(patch).second)
                missing.push_back(patch);
    }
    if (missing.empty())
        return;
    std::vector<TReadJob> jobs;
    // pathOf is called without the lock, so a slow callback does not hold up the workers. A patch
    // with an empty path is skipped.
    for (std::size_t patch : missing)
        if (std::string path = pathOf(patch); !path.empty())
            jobs.push_back({patch, std::move(path)});
    {
        const std::lock_guard lock(mutex_);
        for (TReadJob& job : jobs)
            reads_.push_back(std::move(job));
    }
    wake_.notify_all();
}

std::optional<TMapTextureWork::TRead> TMapTextureWork::Take(std::size_t patch,
                                                            const std::string& path) {
    std::optional<TRead> taken;
    {
        const std::lock_guard lock(mutex_);
        // Taking a patch also cancels its queued read and disowns a running one, so no result
        // turns up later for a patch already dealt with.
        std::erase_if(reads_, [&](const TReadJob& job) { return job.Patch == patch; });
        if (const auto running = reading_.find(patch); running != reading_.end())
            running->second.Wanted = false;
        const auto done = read_.find(patch);
        if (done == read_.end())
            return std::nullopt;
        if (done->second.first == path)
            taken = std::move(done->second.second);
        // The result is removed even when its path differs, as a read of another file is of no use
        // for this patch.
        read_.erase(done);
    }
    // The file is examined again, outside the lock because this touches the disk. If it changed
    // since the read began, the result is discarded.
    if (taken && !(taken->Stamp == TFileStamp::Of(path)))
        return std::nullopt;
    return taken;
}

void TMapTextureWork::Pack(std::size_t patch, std::uint64_t revision,
                           platform::image::RgbaImage pixels, platform::image::DdsFormat format) {
    {
        const std::lock_guard lock(mutex_);
        // Counts jobs per patch until TakePacked collects them, so Packing stays true for a
        // finished result not yet collected. With two jobs for one patch, collecting the first
        // leaves it true.
        ++packing_[patch];
        packs_.push_back({patch, revision, std::move(pixels), format});
    }
    wake_.notify_one();
}

bool TMapTextureWork::Packing(std::size_t patch) const {
    const std::lock_guard lock(mutex_);
    return packing_.count(patch) > 0;
}

std::vector<TMapTextureWork::TPacked> TMapTextureWork::TakePacked() {
    const std::lock_guard lock(mutex_);
    for (const TPacked& p : packed_)
        if (--packing_[p.Patch] == 0)
            packing_.erase(p.Patch);
    // Several threads can finish out of queue order, so each result carries the revision it was
    // made from.
    return std::exchange(packed_, {});
}

void TMapTextureWork::Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [&] { return reads_.empty() && packs_.empty() && running_ == 0; });
}
