#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QFile;

// Whole-file reads and replacing writes for the landscape's binary files. Paths are UTF-8.

using TBytes = std::vector<std::uint8_t>;

// Reads the whole file; throws std::runtime_error naming the file when it cannot be read.
TBytes ReadFileBytes(const std::string& path);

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
    // Reads up to count bytes; fewer only at the end of the file.
    std::size_t Read(void* out, std::size_t count);

private:
    std::string path_;
    std::unique_ptr<QFile> file_;
    std::uint64_t size_ = 0;
};
