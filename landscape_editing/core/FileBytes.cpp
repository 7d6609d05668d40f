#include "landscape_editing/core/FileBytes.h"

#include "platform/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QString>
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
    if (!platform::writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
        throw std::runtime_error("Cannot write \"" + path + "\".");
}

bool FileExists(const std::string& path) {
    const QFileInfo info(QString::fromStdString(path));
    return info.exists() && info.isFile();
}
