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
// so a failure never leaves a truncated file. An existing file keeps its permissions; a new one
// gets those of a plain create under the umask. False when any step fails; path is then
// unchanged.
bool writeFileAtomically(const std::string& path, std::string_view bytes,
                         Durability durability = Durability::Durable);

// A new empty file beside path, readable and writable by its owner only, for another program
// to fill before renameOver puts it in place: its name is "." + path's file name + a random
// part + suffix. Empty when it cannot be made (errno says why).
std::string createTemporaryBeside(const std::string& path, std::string_view suffix = {});

// Renames temporary over path, first giving it the permissions path has, or those a plain
// create gives under the umask when path does not exist yet, so that a private temporary file
// never leaves its mode on the result. False when it fails; temporary is then left in place.
bool renameOver(const std::string& temporary, const std::string& path);

// Writes several files that belong together, each as writeFileAtomically does, so that they
// change together or not at all: when one cannot be written, those already replaced get their
// old contents back (a file that did not exist is removed). Gives the index of the file that
// failed (errno tells why), or files.size() when every one was written.
std::size_t writeFilesTogether(const std::vector<std::pair<std::string, std::string_view>>& files,
                               Durability durability = Durability::Durable);

} // namespace platform
