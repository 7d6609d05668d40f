#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/LandscapeTextureFiles.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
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
#include <optional>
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

// A file of a texture folder as TTextureFolder::Open gives it.
struct TOpenedTexture {
    int fd = -1;      // -1: none, or one that would not open (error then says why)
    int error = 0;    // errno of the open that failed
    std::string path; // empty when there is none
    struct stat info {};
    bool stated = false; // info holds the file's status
};

// A folder of textures held open, so that its files are opened by their names alone: the system
// then walks one name a file instead of the landscape's whole path. It is listed only when a file
// is not there under the very name asked for: at a later opening every reduced copy is, and
// thousands of names are neither listed nor looked up. Shared by the workers of LoadTextures.
class TTextureFolder {
public:
    // folder: an existing or missing folder, found ignoring letter case.
    explicit TTextureFolder(std::string folder) : asked_(std::move(folder)) {
        const std::optional<std::string> found = platform::paths::resolveExisting(asked_);
        if (!found || !platform::paths::directoryExists(*found))
            return;
        folder_ = platform::paths::includeTrailingPathDelimiter(*found);
        fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }
    ~TTextureFolder() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TTextureFolder(const TTextureFolder&) = delete;
    TTextureFolder& operator=(const TTextureFolder&) = delete;

    // With a trailing separator; empty when the folder is missing.
    const std::string& Folder() const { return folder_; }
    const TFolderIndex& Index() {
        std::call_once(listed_, [this] { index_.emplace(asked_); });
        return *index_;
    }

    // The first of the names that there is, as Index().FindFirst finds it, opened without
    // blocking, so that a pipe under a texture's name cannot hang the opening.
    TOpenedTexture Open(std::initializer_list<std::string> names) {
        TOpenedTexture opened;
        if (fd_ < 0 || names.size() == 0)
            return opened;
        // The first name as it is: a listing would find the same file, unless it is a folder.
        const std::string& first = *names.begin();
        opened.fd = ::openat(fd_, first.c_str(), kOpen);
        if (opened.fd >= 0) {
            opened.stated = ::fstat(opened.fd, &opened.info) == 0;
            if (!opened.stated || !S_ISDIR(opened.info.st_mode)) {
                opened.path = folder_ + first;
                return opened;
            }
            ::close(opened.fd);
            opened = {};
        } else if (errno != ENOENT) {
            opened.error = errno;
            opened.path = folder_ + first;
            return opened;
        }
        opened.path = Index().FindFirst(names);
        if (opened.path.empty())
            return opened;
        const bool inFolder = opened.path.compare(0, folder_.size(), folder_) == 0 &&
                              opened.path.find('/', folder_.size()) == std::string::npos;
        opened.fd = inFolder ? ::openat(fd_, opened.path.c_str() + folder_.size(), kOpen)
                             : ::open(opened.path.c_str(), kOpen);
        opened.error = opened.fd < 0 ? errno : 0;
        return opened;
    }

private:
    static constexpr int kOpen = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    const std::string asked_;
    std::string folder_;
    int fd_ = -1;
    std::once_flag listed_;
    std::optional<TFolderIndex> index_;
};

// The whole file opened in storage, from its first 64-byte boundary on: copies from the system's
// cache into memory so aligned run several times faster on some processors, and a first opening
// reads every full-size texture. Empty with error set when the file cannot be read. Closes it.
static std::span<const std::uint8_t>
ReadAligned(TOpenedTexture opened, std::vector<std::uint8_t>& storage, std::string& error) {
    const std::string& path = opened.path;
    if (opened.fd < 0) {
        error = "Cannot open \"" + path + "\": " + std::strerror(opened.error) + ".";
        return {};
    }
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{opened.fd};
    struct stat& info = opened.info;
    if (!opened.stated && ::fstat(opened.fd, &info) != 0) {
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
    const long got = platform::readFullAt(opened.fd, into, size, 0);
    if (got != long(size)) {
        error = "Cannot read \"" + path +
                "\": " + (got >= 0 ? "the file ended early" : std::strerror(errno)) + ".";
        return {};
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

// The folders LoadTextures reads and writes, shared by its workers.
struct TTextureFolders {
    TTextureFolder& Small;
    TTextureFolder& Full;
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
    bool copied = false; // load.Texture holds its level's bytes
    for (const bool small : {true, false}) {
        TOpenedTexture opened = (small ? folders.Small : folders.Full).Open({name3, name2});
        if (opened.path.empty())
            continue;
        const std::string path = opened.path;
        load.Error.clear();
        bytes = ReadAligned(std::move(opened), storage, load.Error);
        // A reduced copy is kept as it is read; a full-size texture is most likely reduced, from
        // the file's bytes.
        copied = small;
        if (load.Error.empty())
            load.Texture = TextureOf(bytes, path, load.Error, copied);
        if (load.Error.empty()) {
            read = path;
            break;
        }
        load.Failed = path;
        // The full-size file is not tried again when it comes into view.
        load.LoadFailed = !small;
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
        if (!copied)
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
    std::string copy = folders.Small.Index().Find(name3);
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
    TTextureFolder small(LandscapeDir + "Working/Textures/Small");
    TTextureFolder full(LandscapeDir + "Textures");
    TTextureFolders folders{small, full, small.Folder(), {}, EffectiveMaxTextureSize()};
    if (folders.SmallForWrite.empty())
        folders.SmallForWrite =
            platform::paths::includeTrailingPathDelimiter(PathForWrite("Working/Textures/Small"));
    // Patches column by column, as the progress window counts them; each is loaded, reduced and
    // written on the workers, and taken here, so messages come in patch order and the windows
    // stay alive between the patches. The bar is repainted every few percent: a repaint a
    // column would take longer than reading the column at a later opening.
    platform::PacedProgress columns(progress, 3);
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
                    columns.step(px, PatchesX - 1);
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
