/*
 * Gives landscape operations their shared frame and file access. The scope objects open a progress
 * window or busy cursor in the constructor and undo it in the destructor, so an exception leaves
 * neither behind. The writers create the target's folder first and turn a failed write into an
 * exception; the readers check size or format before handing out data.
 */
#include "landscape_editing/core/ExchangeSupport.h"

#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/image/Bmp.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

namespace exchange {

TProgressScope::TProgressScope(platform::IProgress& progress, const std::string& caption)
    : progress_(progress) {
    progress_.start(caption);
}

TProgressScope::~TProgressScope() {
    End();
}

void TProgressScope::End() {
    // Lets an operation call End itself before its closing message; the destructor's later call
    // then does nothing.
    if (!ended_)
        progress_.end();
    ended_ = true;
}

TBusyCursor::TBusyCursor() {
    // A core without a window (the tests, the command-line mode) has no cursor to change.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        set_ = true;
    }
}

TBusyCursor::~TBusyCursor() {
    // Override cursors form a stack in Qt, so a restore without a matching set would take away a
    // cursor that other code had put there.
    if (set_)
        QGuiApplication::restoreOverrideCursor();
}

void Inform(platform::IMessages& messages, const std::string& text, const std::string& caption) {
    messages.show(text, caption, platform::Buttons::Ok, platform::Severity::Information);
}

void MakeFolderOf(const std::string& path) {
    const std::string folder = platform::paths::extractFileDir(path);
    if (!folder.empty() && !platform::paths::directoryExists(folder) &&
        !QDir().mkpath(QString::fromStdString(folder)))
        throw std::runtime_error("Cannot create the folder \"" + folder + "\".");
}

void WriteReplacing(const std::string& path, std::string_view bytes) {
    MakeFolderOf(path);
    if (const platform::WriteResult written = platform::writeFileAtomically(path, bytes); !written)
        throw std::runtime_error(platform::cannotWriteText(path, written.error));
}

int ForgetReducedCopy(const TFolderIndex& small, const std::string& prefix, int px, int py,
                      const std::string& extension) {
    int mode = -1;
    // Both spellings are looked up and removed, since a leftover of either could still be loaded
    // in place of the new picture.
    for (int digits : {3, 2})
        if (const std::string copy = small.Find(PatchFileName(prefix, px, py, digits, extension));
            !copy.empty()) {
            struct stat s {};
            // The mode has to be read before the file goes. The first copy that can be queried
            // decides, and the mask drops the file type bits: 0100644 becomes 0644.
            if (mode < 0 && ::stat(copy.c_str(), &s) == 0)
                mode = int(s.st_mode & 07777);
            QFile::remove(QString::fromStdString(copy));
        }
    return mode;
}

void SaveBitmapReplacing(const std::string& path, const platform::image::Bitmap24& bitmap) {
    MakeFolderOf(path);
    // Cleared so that a failure which sets no errno is not explained by a stale one.
    errno = 0;
    if (!platform::image::saveBmp24File(path, bitmap))
        throw std::runtime_error(platform::cannotWriteText(path, errno));
}

std::vector<std::uint16_t> ReadHeightTile(const std::string& path) {
    constexpr std::size_t kSamples = 193 * 193;
    const TBytes bytes = ReadFileBytes(path);
    // 193 * 193 is 37249 samples, hence exactly 74498 bytes. The check also keeps the copy below
    // within the vector.
    if (bytes.size() != kSamples * 2)
        throw std::runtime_error("\"" + path + "\" holds " + std::to_string(bytes.size()) +
                                 " bytes, not the " + std::to_string(kSamples * 2) +
                                 " of a height tile.");
    std::vector<std::uint16_t> samples(kSamples);
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

TPicture ReadPicture(const std::string& path) {
    platform::image::BmpReadResult read = platform::image::loadBmpFile(path);
    if (!read)
        throw std::runtime_error("\"" + path + "\" is not a readable bitmap: " + read.error);
    return {std::move(read.image->pixels), read.image->bitsPerPixel};
}

platform::image::Bitmap24 CutSquare(const platform::image::Bitmap24& source, int left, int top,
                                    int side) {
    platform::image::Bitmap24 piece(side, side);
    // Clips the columns to the source. With left -1, side 4 and a source 10 wide, x0 is 0 and x1
    // is 3, so three pixels land in the piece from column 1 on.
    const int x0 = std::max(left, 0), x1 = std::min(left + side, source.width);
    // Without this return a square wholly beside the source would give a negative width, which
    // turns into a huge byte count for memcpy.
    if (x1 <= x0)
        return piece;
    for (int y = std::max(top, 0); y < std::min(top + side, source.height); ++y)
        std::memcpy(piece.pixel(x0 - left, y - top), source.pixel(x0, y), std::size_t(x1 - x0) * 3);
    return piece;
}

} // namespace exchange
