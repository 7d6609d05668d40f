#include "platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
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

} // namespace

ReadOutcome readRegularFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    bytes.resize(stated + 1);
    std::size_t used = 0;
    while (true) {
        if (used == bytes.size())
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
        const std::size_t room = bytes.size() - used;
        const ssize_t got = ::read(file.get(), bytes.data() + used, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ReadOutcome::ReadFailed;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < room && used == stated && stated > 0)
            break;
    }
    bytes.resize(used);
    return ReadOutcome::Read;
}

} // namespace platform
