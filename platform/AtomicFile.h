#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// Durable: the bytes reach the disk before the rename, so a crash leaves the old file or the new
// one. Cache: no wait for the disk; after a crash the file may be empty or short, so only for
// files that are made again when they do not read.
enum class Durability { Durable, Cache };

// Writes bytes to path through a temporary file in the same folder that is renamed over path,
// so a failure never leaves a truncated file. An existing file keeps its permissions.
// False when any step fails; path is then unchanged.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         Durability durability = Durability::Durable);

} // namespace platform

namespace platform {

// Writes several files that belong together, each as writeFileAtomically does, so that they
// change together or not at all: when one cannot be written, those already replaced get their
// old contents back (a file that did not exist is removed). Gives the index of the file that
// failed (errno tells why), or files.size() when every one was written.
std::size_t writeFilesTogether(const std::vector<std::pair<std::string, std::string_view>>& files,
                               Durability durability = Durability::Durable);

} // namespace platform
