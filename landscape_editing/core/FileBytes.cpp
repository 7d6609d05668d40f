/*
 * Reads binary files whole or in pieces and writes them by replacement, turning each failed open,
 * read or write into an exception that names the file. ReadLargeFile is built on TFileReader,
 * which holds one descriptor from constructor to destructor and keeps its own read position, so
 * that ReadAt can serve any offset without disturbing Read.
 */
#include "landscape_editing/core/FileBytes.h"

#include "platform/AtomicFile.h"
#include "platform/FileRead.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

TBytes ReadFileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open \"" + path +
                                 "\": " + file.errorString().toStdString());
    const qint64 size = file.size();
    TBytes bytes(static_cast<std::size_t>(size < 0 ? 0 : size));
    qint64 done = 0;
    while (done < size) {
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + done, size - done);
        // Zero counts as a failure too: a file that became shorter after its size was taken would
        // otherwise keep this loop running for ever.
        if (n <= 0)
            throw std::runtime_error("Cannot read \"" + path +
                                     "\": " + file.errorString().toStdString());
        done += n;
    }
    return bytes;
}

platform::LargeArray<std::uint8_t> ReadLargeFile(const std::string& path) {
    TFileReader file(path);
    platform::LargeArray<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    // Cuts the array to what was really read, so a file that shrank meanwhile gives fewer bytes
    // and no error.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

void WriteFileBytes(const std::string& path, const TBytes& bytes) {
    const platform::WriteResult written = platform::writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!written)
        throw std::runtime_error(platform::cannotWriteText(path, written.error));
}

bool FileExists(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile();
}

TFileReader::TFileReader(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw std::runtime_error("Cannot open \"" + path + "\": " + std::strerror(errno));
    struct stat info {};
    // Opening a directory for reading succeeds, so it has to be refused here.
    if (::fstat(fd_, &info) != 0 || S_ISDIR(info.st_mode)) {
        // The text is made before close, which may change errno. The descriptor is closed by hand
        // because no destructor runs for an object whose constructor throws.
        const std::string why =
            S_ISDIR(info.st_mode) ? "file to open is a directory" : std::strerror(errno);
        ::close(fd_);
        throw std::runtime_error("Cannot open \"" + path + "\": " + why);
    }
    size_ = static_cast<std::uint64_t>(std::max<off_t>(0, info.st_size));
}

TFileReader::~TFileReader() {
    ::close(fd_);
}

std::size_t TFileReader::Read(void* out, std::size_t count) {
    // The position moves only after a successful read, and nothing locks it: threads that share a
    // reader must use ReadAt.
    const std::size_t done = ReadAt(position_, out, count);
    position_ += done;
    return done;
}

std::size_t TFileReader::ReadAt(std::uint64_t offset, void* out, std::size_t count) const {
    const long done = platform::readFullAt(fd_, out, count, offset);
    if (done < 0)
        throw std::runtime_error("Cannot read \"" + path_ + "\": " + std::strerror(errno));
    return std::size_t(done);
}
