#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class ReadOutcome { Read, NotAFile, OpenFailed, ReadFailed };

// Reads count bytes of the open file fd from offset on into into, without moving its position,
// trying again when a signal interrupts a read. Fewer only at the file's end. The number read,
// or -1 with errno saying why.
long readFullAt(int fd, void* into, std::size_t count, std::uint64_t offset);

// Reads the regular file at path whole into bytes, reusing their storage. The open does not
// block, so a pipe or device under a file's name cannot hang the caller. A name that is gone
// (also a broken link) or is not a regular file gives NotAFile. On OpenFailed and ReadFailed
// errno says why. A file that grows while it is read is read to its end; so is one that states
// no size, as /proc files do.
ReadOutcome readRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// Reads files one after another as readRegularFile does, keeping the folder of the last one
// open: a file beside the last one is opened by its name alone, so the system does not walk
// its whole path again. A check reads thousands of files folder by folder. A name the kept
// folder does not have is asked again by its whole path, so a folder removed and made again
// reads as its path now gives it; one moved away while it is read is read under its old name,
// as a check's lookups see the disk as it was when they first looked.
class FolderReader {
public:
    FolderReader() = default;
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    ReadOutcome read(const std::string& path, std::vector<std::uint8_t>& bytes);
    // The same reading no more than the file's first limit bytes, and giving the size it states
    // (as many as were read when it states none): a reader wanting a large file's header does
    // not hold the whole file. A file of limit bytes or fewer is read as read() reads it.
    ReadOutcome read(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t limit,
                     std::uint64_t& stated);

private:
    void close();
    std::string folder_; // what folderFd_ was opened as
    int folderFd_ = -1;
};

} // namespace platform
