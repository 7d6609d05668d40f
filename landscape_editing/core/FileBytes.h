#pragma once

#include "platform/LargeArray.h"

#include <cstdint>
#include <string>
#include <vector>

// Whole-file reads and replacing writes for the landscape's binary files. Paths are UTF-8.

using TBytes = std::vector<std::uint8_t>;

// Reads the whole file; throws std::runtime_error naming the file when it cannot be read.
TBytes ReadFileBytes(const std::string& path);

// The same into storage that is neither cleared first nor misaligned for the system's copy
// (platform::LargeArray): for the large files an opening reads once.
platform::LargeArray<std::uint8_t> ReadLargeFile(const std::string& path);

// Writes through a temporary file beside the target that is renamed over it, so a failed
// write never leaves a truncated file; throws std::runtime_error naming the file.
void WriteFileBytes(const std::string& path, const TBytes& bytes);

bool FileExists(const std::string& path);

// A file read in pieces straight into the caller's memory, for files too large to hold twice.
// Throws std::runtime_error naming the file when it cannot be opened or read.
class TFileReader {
public:
    explicit TFileReader(const std::string& path);
    ~TFileReader();
    TFileReader(const TFileReader&) = delete;
    TFileReader& operator=(const TFileReader&) = delete;

    std::uint64_t Size() const { return size_; }
    // Reads up to count bytes from where the last read ended; fewer only at the end of the file.
    std::size_t Read(void* out, std::size_t count);
    // Reads up to count bytes from offset on, fewer only at the end of the file, without moving
    // where Read goes on: several threads may read pieces of the file at once.
    std::size_t ReadAt(std::uint64_t offset, void* out, std::size_t count) const;

private:
    std::string path_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};
