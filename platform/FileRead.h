#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ReadOutcome { Read, NotAFile, OpenFailed, ReadFailed };

// Reads the regular file at path whole into bytes, reusing their storage. The open does not
// block, so a pipe or device under a file's name cannot hang the caller. A name that is gone
// (also a broken link) or is not a regular file gives NotAFile. On OpenFailed and ReadFailed
// errno says why. A file that grows while it is read is read to its end; so is one that states
// no size, as /proc files do.
ReadOutcome readRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes);

} // namespace platform
