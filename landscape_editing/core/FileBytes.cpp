#include "landscape_editing/core/FileBytes.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <stdexcept>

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
        if (n <= 0)
            throw std::runtime_error("Cannot read \"" + path +
                                     "\": " + file.errorString().toStdString());
        done += n;
    }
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

TFileReader::TFileReader(const std::string& path)
    : path_(path), file_(std::make_unique<QFile>(QString::fromStdString(path))) {
    // Unbuffered: every read goes straight into the caller's memory.
    if (!file_->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("Cannot open \"" + path +
                                 "\": " + file_->errorString().toStdString());
    size_ = static_cast<std::uint64_t>(std::max<qint64>(0, file_->size()));
}

TFileReader::~TFileReader() = default;

std::size_t TFileReader::Read(void* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const qint64 n = file_->read(static_cast<char*>(out) + done, qint64(count - done));
        if (n < 0)
            throw std::runtime_error("Cannot read \"" + path_ +
                                     "\": " + file_->errorString().toStdString());
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return done;
}
