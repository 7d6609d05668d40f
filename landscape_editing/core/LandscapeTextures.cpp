#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/LandscapeTextureFiles.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/ParallelMap.h"
#include "platform/Paths.h"
#include "platform/image/Dds.h"
#include "platform/image/DdsResize.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <new>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace landscape_textures {

// The first level of the DDS file held in bytes (read from path) as the file stores it; empty
// when it cannot be read (error then says why, as a sentence). Nothing is decoded. copy false:
// the level's bytes are left in bytes, from level.offset on.
static platform::image::DdsPackedLevel TextureOf(std::span<const std::uint8_t> bytes,
                                                 const std::string& path, std::string& error,
                                                 bool copy = true) {
    platform::image::ImageResult<platform::image::DdsStored> stored =
        platform::image::readDdsStored(bytes, copy ? 1 : 0);
    if (!stored || stored.value->faces.empty() || stored.value->faces[0].empty() ||
        stored.value->faces[0][0].width <= 0 || stored.value->faces[0][0].height <= 0) {
        error = "\"" + path + "\" is not a readable texture" +
                (stored.error.empty() ? std::string() : ": " + stored.error) + ".";
        return {};
    }
    platform::image::DdsStored& file = *stored.value;
    platform::image::DdsPackedLevel texture;
    texture.format = file.format;
    texture.masks = file.masks;
    texture.level = std::move(file.faces[0][0]);
    return texture;
}

// The first level of the DDS file at path, as TextureOf gives it.
platform::image::DdsPackedLevel ReadTexture(const std::string& path, std::string& error) {
    TBytes bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    return TextureOf(bytes, path, error);
}

// The whole file at path in storage, from its first 64-byte boundary on: copies from the system's
// cache into memory so aligned run several times faster on some processors, and a first opening
// reads every full-size texture. Empty with error set when the file cannot be read.
static std::span<const std::uint8_t>
ReadAligned(const std::string& path, std::vector<std::uint8_t>& storage, std::string& error) {
    // Non-blocking: a pipe under a texture's name cannot hang the opening.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "Cannot open \"" + path + "\": " + std::strerror(errno) + ".";
        return {};
    }
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "Cannot read \"" + path + "\": " + std::strerror(errno) + ".";
        return {};
    }
    if (!S_ISREG(info.st_mode)) {
        error = "Cannot read \"" + path + "\": it is not a file.";
        return {};
    }
    const std::size_t size = std::size_t(info.st_size);
    storage.resize(size + 64);
    std::uint8_t* into =
        storage.data() + (64 - reinterpret_cast<std::uintptr_t>(storage.data()) % 64) % 64;
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = ::read(fd, into + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "Cannot read \"" + path +
                    "\": " + (n == 0 ? "the file ended early" : std::strerror(errno)) + ".";
            return {};
        }
        done += std::size_t(n);
    }
    return {into, size};
}

// A reduced texture stored in the format of the texture it stands for, and the DDS file that
// holds it; the file is empty when it cannot be made. A reduced texture only stands in for the
// texture on the map until it is seen at full size: end colours from each block's range are
// close enough and many times quicker to find than the best ones.
platform::image::DdsPackedLevel Pack(platform::image::RgbaImage image,
                                     platform::image::DdsFormat format,
                                     std::vector<std::uint8_t>& file,
                                     platform::image::DdsWriteOptions options) {
    file.clear();
    platform::image::DdsImage dds;
    dds.format = format;
    dds.faces = {{}};
    dds.faces[0].push_back(std::move(image));
    auto bytes = platform::image::writeDds(dds, options);
    if (bytes) {
        auto stored = platform::image::readDdsStored(*bytes.value);
        if (stored && !stored.value->faces.empty() && !stored.value->faces[0].empty()) {
            platform::image::DdsPackedLevel packed;
            packed.format = stored.value->format;
            packed.masks = stored.value->masks;
            packed.level = std::move(stored.value->faces[0][0]);
            file = std::move(*bytes.value);
            return packed;
        }
    }
    return platform::image::DdsPackedLevel::fromRgba(std::move(dds.faces[0][0]));
}

} // namespace landscape_textures

using namespace landscape_textures;

namespace {

// What loading one patch's texture gave: the texture, or why there is none; made on a worker
// thread, taken in patch order on the document's.
struct TPatchTextureLoad {
    platform::image::DdsPackedLevel Texture;
    std::string Error;           // why no file read, as a sentence; empty when one did
    std::string Failed;          // the last file that did not read
    bool LoadFailed = false;     // the full-size file was one that did not read
    std::string Unwritten;       // the reduced copy that could not be written
    std::string UnwrittenReason; // the system's reason for it
};

// The folders LoadTextures reads and writes, shared read-only by its workers.
struct TTextureFolders {
    const TFolderIndex& Small;
    const TFolderIndex& Full;
    std::string SmallForWrite; // with a trailing separator
    std::once_flag Made;       // SmallForWrite made when the first copy is written
    int MaxSize;
};

// The first file of the reduced copy's and the texture's names that reads, reduced to
// folders.MaxSize and written as its reduced copy when it is larger. A reduced copy that does
// not read (cut short when the system stopped while it was written) gives way to the full-size
// texture, which makes it again.
TPatchTextureLoad LoadPatchTexture(TTextureFolders& folders, const std::string& name3,
                                   const std::string& name2) {
    thread_local std::vector<std::uint8_t> storage;
    std::span<const std::uint8_t> bytes; // of the file that reads, in storage
    std::string read;                    // its path
    TPatchTextureLoad load;
    for (const TFolderIndex* folder : {&folders.Small, &folders.Full}) {
        const std::string path = folder->FindFirst({name3, name2});
        if (path.empty())
            continue;
        load.Error.clear();
        bytes = ReadAligned(path, storage, load.Error);
        if (load.Error.empty())
            load.Texture = TextureOf(bytes, path, load.Error, false);
        if (load.Error.empty()) {
            read = path;
            break;
        }
        load.Failed = path;
        // The full-size file is not tried again when it comes into view.
        load.LoadFailed = folder == &folders.Full;
    }
    // A large texture's file is not kept for the next one, which may well be small.
    const struct Release {
        std::vector<std::uint8_t>& storage;
        ~Release() {
            if (storage.size() > (std::size_t(1) << 20))
                storage = {};
        }
    } release{storage};
    if (read.empty()) // no file, or none that reads
        return load;
    if (load.Texture.width() <= folders.MaxSize) {
        load.Texture = TextureOf(bytes, read, load.Error);
        return load;
    }
    // The copy holds the file's own format; the map shows what it holds, as it does at every
    // later opening. One thread a copy: the copies do not depend on how many threads make
    // them. The quick BC1 fit is as close as the range fit and several times quicker.
    const platform::image::DdsLevelView level{load.Texture.format, load.Texture.masks,
                                              load.Texture.width(), load.Texture.height(),
                                              bytes.subspan(load.Texture.level.offset)};
    std::vector<std::uint8_t> file;
    load.Texture = Pack(platform::image::resizeBilinear(level, folders.MaxSize, folders.MaxSize),
                        load.Texture.format, file, {1, true, true});
    std::call_once(folders.Made,
                   [&] { QDir().mkpath(QString::fromStdString(folders.SmallForWrite)); });
    std::string copy = folders.Small.Find(name3);
    if (copy.empty())
        copy = folders.SmallForWrite + name3;
    // A copy is made again from its texture whenever it does not read, so it need not reach
    // the disk before the next one is written.
    if (file.empty()) {
        load.Unwritten = copy;
        return load;
    }
    const platform::WriteResult written = platform::writeFileAtomically(
        copy, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
        platform::Durability::Cache);
    if (!written) {
        load.Unwritten = copy;
        load.UnwrittenReason = written.reason();
    }
    return load;
}

} // namespace

void TLandscape::LoadTextures(bool Force) {
    if (!Force && !(Settings.DrawTextures && PatchTextures.empty()))
        return;
    PatchTextures.assign(std::size_t(PatchesX) * std::size_t(PatchesY), {});
    platform::IProgress& progress = Progress();
    progress.start("Loading textures");
    const TFolderIndex small(LandscapeDir + "Working/Textures/Small");
    const TFolderIndex full(LandscapeDir + "Textures");
    TTextureFolders folders{small, full, small.Folder(), {}, EffectiveMaxTextureSize()};
    if (folders.SmallForWrite.empty())
        folders.SmallForWrite =
            platform::paths::includeTrailingPathDelimiter(PathForWrite("Working/Textures/Small"));
    // Patches column by column, as the progress window counts them; each is loaded, reduced and
    // written on the workers, and taken here, so messages come in patch order and the windows
    // stay alive between the patches.
    const int rows = PatchesY;
    try {
        platform::parallelMapInOrder(
            std::size_t(PatchesX) * std::size_t(rows),
            Services.Threads > 0 ? Services.Threads : platform::processorCount(),
            [&folders, rows](std::size_t i) {
                const int px = int(i / std::size_t(rows)), py = int(i % std::size_t(rows));
                return LoadPatchTexture(folders, PatchFileName("t", px, py, 3, ".dds"),
                                        PatchFileName("t", px, py, 2, ".dds"));
            },
            [&](std::size_t i, TPatchTextureLoad load) {
                const int px = int(i / std::size_t(rows)), py = int(i % std::size_t(rows));
                if (py == 0)
                    progress.step(px, PatchesX - 1);
                TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
                patch.Revision = NewRevision();
                patch.LoadFailed = load.LoadFailed;
                if (!load.Error.empty()) {
                    if (FirstReportOf(load.Failed))
                        Warn(load.Error + " The patch is shown without texture.");
                    return;
                }
                if (!load.Unwritten.empty())
                    Warn("The reduced texture \"" + load.Unwritten + "\" could not be written" +
                         (load.UnwrittenReason.empty() ? "" : ": " + load.UnwrittenReason) + ".");
                patch.Packed = std::move(load.Texture);
            },
            [&progress] { progress.pump(); });
    } catch (const std::bad_alloc&) {
        progress.end();
        throw std::runtime_error("Can't load one of landscape textures. Probably out of memory");
    }
    progress.end();
}
