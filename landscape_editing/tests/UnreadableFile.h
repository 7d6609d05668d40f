#pragma once

#include "RecordBuilders.h"

#include <QFile>
#include <QString>

#include <filesystem>
#include <string>

// Makes path an existing file that cannot be read, even by root (a link to a write-only
// kernel file where permissions do not stop the reader); "" when this machine offers none.
inline std::string UnreadableFile(const std::string& path) {
    WriteFile(path, Bytes(40, 9));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    if (!QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly))
        return path;
    std::filesystem::remove(path);
    for (const char* writeOnly : {"/sys/bus/pci/rescan", "/sys/bus/platform/drivers_probe"}) {
        if (!std::filesystem::exists(writeOnly))
            continue;
        std::filesystem::create_symlink(writeOnly, path);
        if (!QFile(QString::fromStdString(path)).open(QIODevice::ReadOnly))
            return path;
        std::filesystem::remove(path);
    }
    return {};
}
