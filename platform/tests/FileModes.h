#pragma once

#include <string>
#include <sys/stat.h>

namespace platform::testing {

// Sets the process's umask for the life of the object: children started meanwhile inherit it.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// The permission bits of path, or -1 when it does not exist.
inline int FileMode(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? int(s.st_mode & 07777) : -1;
}

} // namespace platform::testing
