#pragma once

#include "platform/image/Dds.h"
#include "platform/image/RgbaImage.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Which file a path named when it was looked at: a file replaced or rewritten since differs.
struct TFileStamp {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t Modified = 0; // nanoseconds
    bool Exists = false;
    friend bool operator==(const TFileStamp&, const TFileStamp&) = default;
    static TFileStamp Of(const std::string& path);
};

// The map view's texture work done on worker threads while the window waits for its user:
// full-size textures read from their files before the view reaches them, and the reduced copies
// of textures that left the view packed as their files were. A job holds all it works on (a
// path, pixels) and its result waits until the GUI thread takes it; the workers touch nothing of
// the document or the window. They run only when the processor has nothing else to do, so they
// never hold up a step of the window, which does a job itself when its result is not there yet.
class TMapTextureWork {
public:
    explicit TMapTextureWork(unsigned threads = 2);
    ~TMapTextureWork(); // queued jobs are dropped, running ones finished first
    TMapTextureWork(const TMapTextureWork&) = delete;
    TMapTextureWork& operator=(const TMapTextureWork&) = delete;

    // A texture file as read: its first level, or why it did not read (a sentence), and the file
    // it was read from.
    struct TRead {
        platform::image::DdsPackedLevel Texture;
        std::string Error;
        TFileStamp Stamp;
    };
    // Reads the textures of these patches (indices, the nearest first) ahead of need; pathOf
    // gives the file of a patch not asked for before (empty: none). What was asked for before
    // and is not among them is dropped.
    void Prefetch(const std::vector<std::size_t>& patches,
                  const std::function<std::string(std::size_t)>& pathOf);
    // The texture of patch read from path ahead of need, taken out; nothing when it was not read
    // yet (a job still waiting is dropped) or the file has changed since.
    std::optional<TRead> Take(std::size_t patch, const std::string& path);

    // Packs the pixels of patch, a reduced copy made when its picture had the given revision,
    // as format.
    void Pack(std::size_t patch, std::uint64_t revision, platform::image::RgbaImage pixels,
              platform::image::DdsFormat format);
    // Whether a packing of patch is waiting, running or done and not taken.
    bool Packing(std::size_t patch) const;
    struct TPacked {
        std::size_t Patch = 0;
        std::uint64_t Revision = 0;
        platform::image::DdsPackedLevel Texture;
    };
    // The packings done since the last call.
    std::vector<TPacked> TakePacked();

    // Waits until every job is done: the pause a user makes between two steps.
    void Wait();

private:
    struct TReadJob {
        std::size_t Patch = 0;
        std::string Path;
    };
    struct TPackJob {
        std::size_t Patch = 0;
        std::uint64_t Revision = 0;
        platform::image::RgbaImage Pixels;
        platform::image::DdsFormat Format = platform::image::DdsFormat::Bc1;
    };
    void Work();

    mutable std::mutex mutex_;
    std::condition_variable wake_, done_;
    bool stopping_ = false;
    std::deque<TReadJob> reads_;
    std::deque<TPackJob> packs_;
    struct TReading {
        std::string Path;
        bool Wanted = true; // false: its result is dropped
    };
    std::map<std::size_t, TReading> reading_; // running reads by patch
    std::map<std::size_t, std::pair<std::string, TRead>> read_;
    std::map<std::size_t, int> packing_; // packings of a patch waiting, running or done
    std::vector<TPacked> packed_;
    int running_ = 0;
    std::vector<std::thread> threads_;
};
