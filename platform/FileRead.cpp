#include "platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        const int saved = errno; // callers read errno after a failure
        ::close(fd_);
        errno = saved;
    }
    int get() const { return fd_; }

private:
    int fd_;
};

constexpr std::size_t noLimit = static_cast<std::size_t>(-1);

// read(2), tried again when a signal interrupts it.
ssize_t readRetrying(int fd, std::uint8_t* into, std::size_t room) {
    ssize_t got;
    do
        got = ::read(fd, into, room);
    while (got < 0 && errno == EINTR);
    return got;
}

// name relative to the folder folder is open as, or to the working folder for AT_FDCWD; at most
// limit bytes of a file that states a larger size.
ReadOutcome readAt(int folder, const char* name, std::vector<std::uint8_t>& bytes,
                   std::size_t limit = noLimit, std::uint64_t* statedSize = nullptr) {
    const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? ReadOutcome::NotAFile
                                                                     : ReadOutcome::OpenFailed;
    const Descriptor file(fd);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return ReadOutcome::ReadFailed;
    if (!S_ISREG(info.st_mode))
        return ReadOutcome::NotAFile;
    // One byte of room past the size: a read that stops short with exactly the stated size in
    // has met the end, so a file costs open, fstat, one read and close, as many as cat's.
    // Files that state no size or another one (/proc, sysfs) are read until a read gives 0.
    const auto stated = static_cast<std::size_t>(info.st_size);
    if (statedSize)
        *statedSize = static_cast<std::uint64_t>(info.st_size);
    if (stated > limit) {
        bytes.resize(limit);
        const long got = readFullAt(file.get(), bytes.data(), limit, 0);
        if (got < 0)
            return ReadOutcome::ReadFailed;
        bytes.resize(static_cast<std::size_t>(got));
        return ReadOutcome::Read;
    }
    bytes.resize(stated + 1);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
        const std::size_t room = bytes.size() - used;
        const ssize_t got = readRetrying(file.get(), bytes.data() + used, room);
        if (got < 0)
            return ReadOutcome::ReadFailed;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < room && used == stated && stated > 0)
            break;
    }
    bytes.resize(used);
    if (statedSize && used > stated)
        *statedSize = used;
    return ReadOutcome::Read;
}

} // namespace

long readFullAt(int fd, void* into, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd, static_cast<std::uint8_t*>(into) + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long>(done);
}

ReadOutcome readRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    return readAt(AT_FDCWD, path.c_str(), bytes);
}

FolderReader::~FolderReader() {
    close();
}

void FolderReader::close() {
    if (folderFd_ >= 0)
        ::close(folderFd_);
    folderFd_ = -1;
    folder_.clear();
}

ReadOutcome FolderReader::read(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::uint64_t stated = 0;
    return read(path, bytes, noLimit, stated);
}

ReadOutcome FolderReader::read(const std::string& path, std::vector<std::uint8_t>& bytes,
                               std::size_t limit, std::uint64_t& stated) {
    const auto whole = [&] { return readAt(AT_FDCWD, path.c_str(), bytes, limit, &stated); };
    const size_t cut = path.rfind('/');
    if (cut == std::string::npos || cut == 0 || cut + 1 == path.size())
        return whole();
    const std::string_view folder(path.data(), cut);
    const char* const name = path.c_str() + cut + 1;
    if (std::string_view(name) == "." || std::string_view(name) == "..")
        return whole();
    if (folderFd_ < 0 || folder != folder_) {
        close();
        folder_.assign(folder);
        folderFd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd_ < 0) {
            folder_.clear();
            return whole();
        }
    }
    const ReadOutcome outcome = readAt(folderFd_, name, bytes, limit, &stated);
    if (outcome != ReadOutcome::NotAFile)
        return outcome;
    close(); // the folder may have gone or been replaced since it was opened
    return whole();
}

} // namespace platform
