#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whole-file reads and replacing writes for the landscape's binary files. Paths are UTF-8.

using TBytes = std::vector<std::uint8_t>;

// Reads the whole file; throws std::runtime_error naming the file when it cannot be read.
TBytes ReadFileBytes(const std::string& path);

// Writes through a temporary file beside the target that is renamed over it, so a failed
// write never leaves a truncated file; throws std::runtime_error naming the file.
void WriteFileBytes(const std::string& path, const TBytes& bytes);

bool FileExists(const std::string& path);
