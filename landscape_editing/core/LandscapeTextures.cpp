#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/image/Dds.h"
#include "platform/image/Resize.h"

#include <QDir>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

// The first level of the DDS file at path (the only one the map shows) as the file stores it;
// empty when it cannot be read (error then says why, as a sentence). Nothing is decoded.
platform::image::DdsPackedLevel ReadTexture(const std::string& path, std::string& error) {
    TBytes bytes;
    try {
        bytes = ReadFileBytes(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return {};
    }
    platform::image::ImageResult<platform::image::DdsStored> stored =
        platform::image::readDdsStored(bytes);
    bytes = TBytes();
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

// A reduced texture stored in the format of the texture it stands for, and the DDS file that
// holds it; the file is empty when it cannot be made.
platform::image::DdsPackedLevel Pack(platform::image::RgbaImage image,
                                     platform::image::DdsFormat format,
                                     std::vector<std::uint8_t>& file) {
    file.clear();
    platform::image::DdsImage dds;
    dds.format = format;
    dds.faces = {{}};
    dds.faces[0].push_back(std::move(image));
    // A reduced texture only stands in for the texture on the map until it is seen at full
    // size: end colours from each block's range are close enough and many times quicker to
    // find than the best ones.
    auto bytes = platform::image::writeDds(dds, {1, true});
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

// The texture reduced to size x size with the nearest-neighbour filter, as resizeNearest gives it
// from the whole decoded picture; only the blocks holding the pixels it takes are decoded.
platform::image::RgbaImage ReducedNearest(const platform::image::DdsPackedLevel& texture,
                                          int size) {
    const int width = texture.width(), height = texture.height();
    if (width <= 0 || height <= 0 || size <= 0)
        return {};
    std::vector<int> columns(std::size_t(size), 0);
    for (int x = 0; x < size; ++x)
        columns[std::size_t(x)] = int((std::int64_t(x) * 2 + 1) * width / (std::int64_t(size) * 2));
    platform::image::DdsLevelSampler sampler(texture);
    platform::image::RgbaImage reduced(size, size);
    std::vector<std::uint32_t> row(static_cast<std::size_t>(size));
    for (int y = 0; y < size; ++y) {
        sampler.readRow(int((std::int64_t(y) * 2 + 1) * height / (std::int64_t(size) * 2)),
                        columns.data(), size, row.data());
        for (int x = 0; x < size; ++x) {
            const std::uint32_t argb = row[std::size_t(x)];
            std::uint8_t* p = reduced.pixel(x, y);
            p[0] = std::uint8_t(argb >> 16);
            p[1] = std::uint8_t(argb >> 8);
            p[2] = std::uint8_t(argb);
            p[3] = std::uint8_t(argb >> 24);
        }
    }
    return reduced;
}

} // namespace

void TLandscape::LoadTextures(bool Force) {
    if (!Force && !(Settings.DrawTextures && PatchTextures.empty()))
        return;
    PatchTextures.assign(std::size_t(PatchesX) * std::size_t(PatchesY), {});
    platform::IProgress& progress = Progress();
    progress.start("Loading textures");
    const int maxSize = EffectiveMaxTextureSize();
    TFolderIndex small(LandscapeDir + "Working/Textures/Small");
    const TFolderIndex full(LandscapeDir + "Textures");
    std::string smallFolder = small.Folder(); // with a trailing separator once known
    for (int px = 0; px < PatchesX; ++px) {
        progress.step(px, PatchesX - 1);
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            patch.Revision = NewRevision();
            const std::string name3 = PatchFileName("t", px, py, 3, ".dds");
            const std::string name2 = PatchFileName("t", px, py, 2, ".dds");
            try {
                // A reduced copy that does not read (cut short when the system stopped while
                // it was written) gives way to the full-size texture, which makes it again.
                std::string error, failed;
                platform::image::DdsPackedLevel texture;
                for (const TFolderIndex* folder :
                     {static_cast<const TFolderIndex*>(&small), &full}) {
                    const std::string path = folder->FindFirst({name3, name2});
                    if (path.empty())
                        continue;
                    error.clear();
                    texture = ReadTexture(path, error);
                    if (error.empty())
                        break;
                    failed = path;
                    // The full-size file is not tried again when it comes into view.
                    patch.LoadFailed = folder == &full;
                }
                if (!error.empty()) {
                    if (FirstReportOf(failed))
                        Warn(error + " The patch is shown without texture.");
                    continue;
                }
                if (texture.width() > maxSize) {
                    // The copy holds the file's own format; the map shows what it holds, as it
                    // does at every later opening.
                    std::vector<std::uint8_t> file;
                    texture =
                        Pack(platform::image::resizeBilinear(texture.decode(), maxSize, maxSize),
                             texture.format, file);
                    if (smallFolder.empty()) {
                        const std::string folder = PathForWrite("Working/Textures/Small");
                        QDir().mkpath(QString::fromStdString(folder));
                        smallFolder = platform::paths::includeTrailingPathDelimiter(folder);
                    }
                    std::string copy = small.Find(name3);
                    if (copy.empty())
                        copy = smallFolder + name3;
                    // A copy is made again from its texture whenever it does not read, so it
                    // need not reach the disk before the next one is written.
                    errno = 0;
                    if (file.empty() ||
                        !platform::writeFileAtomically(
                            copy,
                            std::string_view(reinterpret_cast<const char*>(file.data()),
                                             file.size()),
                            platform::Durability::Cache))
                        Warn("The reduced texture \"" + copy + "\" could not be written" +
                             (errno ? std::string(": ") + std::strerror(errno) : "") + ".");
                    small.Add(name3);
                }
                patch.Packed = std::move(texture);
            } catch (const std::bad_alloc&) {
                progress.end();
                throw std::runtime_error(
                    "Can't load one of landscape textures. Probably out of memory");
            }
        }
    }
    progress.end();
}

void TLandscape::UpdateVisibleTextures() {
    if (!Settings.DrawTextures || PatchTextures.size() != std::size_t(PatchesX) * PatchesY)
        return;
    const int w = ViewBitmap.width();
    const int h = ViewBitmap.height();
    const int maxSize = EffectiveMaxTextureSize();
    const TFolderIndex* full = nullptr;
    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            const TPatchRect r = PatchRect(px, py);
            const bool inView = r.Right > 0 && r.Left < w && r.Bottom > 0 && r.Top < h;
            if (!inView || patch.FullResolution || patch.LoadFailed || Zoom < 0.5f)
                continue;
            if (!full)
                full = &ViewListing("Textures");
            const std::string path = full->FindFirst(
                {PatchFileName("t", px, py, 3, ".dds"), PatchFileName("t", px, py, 2, ".dds")});
            if (path.empty())
                continue;
            std::string error;
            platform::image::DdsPackedLevel texture = ReadTexture(path, error);
            if (!error.empty()) {
                // Shown without texture from now on, and reported once per opening: this file
                // may have been listed when the landscape opened.
                patch.LoadFailed = true;
                patch.Packed = {};
                patch.Revision = NewRevision();
                if (FirstReportOf(path))
                    Warn(error + " The patch is shown without texture.");
                continue;
            }
            patch.Packed = std::move(texture);
            patch.FullResolution = true;
            patch.Revision = NewRevision();
        }
    for (int px = 0; px < PatchesX; ++px)
        for (int py = 0; py < PatchesY; ++py) {
            TPatchTexture& patch = PatchTextures[PatchIndex(px, py)];
            if (!patch.FullResolution)
                continue;
            const TPatchRect r = PatchRect(px, py);
            const bool gone = r.Right < 0 || r.Left > w || r.Bottom < 0 || r.Top > h;
            if (gone || Zoom < 0.5f) {
                // Stored as the reduced copies are, so that a long session at close zoom does
                // not leave every patch it passed decoded.
                std::vector<std::uint8_t> file;
                patch.Packed =
                    Pack(ReducedNearest(patch.Packed, maxSize), patch.Packed.format, file);
                patch.FullResolution = false;
                patch.Revision = NewRevision();
            }
        }
}
