#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The process's umask without changing it (umask(2) can only read it by setting it, which
// would race with other threads creating files).
mode_t umask() {
    mode_t mask = 022;
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned value = 0;
        while (std::fgets(line, sizeof line, f))
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        std::fclose(f);
    }
    return mask;
}

// mkstemp's file, named after path; -1 when it cannot be made.
int openTemporaryBeside(const std::string& path, std::string_view suffix, std::string& name) {
    const auto slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    name = dir + "." + file + ".XXXXXX" + std::string(suffix);
    return ::mkstemps(name.data(), int(suffix.size()));
}

} // namespace

std::string createTemporaryBeside(const std::string& path, std::string_view suffix) {
    std::string name;
    const int fd = openTemporaryBeside(path, suffix, name);
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

bool renameOver(const std::string& temporary, const std::string& path) {
    struct stat old {};
    const mode_t mode = ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~umask());
    return ::chmod(temporary.c_str(), mode) == 0 && ::rename(temporary.c_str(), path.c_str()) == 0;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, Durability durability) {
    std::string temp;
    const int fd = openTemporaryBeside(path, {}, temp);
    if (fd < 0)
        return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += ok ? std::size_t(n) : 0;
    }
    ok = ok && (durability == Durability::Cache || ::fsync(fd) == 0);
    ok = (::close(fd) == 0) && ok;
    ok = ok && renameOver(temp, path);
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

std::size_t writeFilesTogether(const std::vector<std::pair<std::string, std::string_view>>& files,
                               Durability durability) {
    // The old files stay reachable under a second name (a hard link, so nothing is copied)
    // until every new one is in place. Where the file system has no hard links an old file
    // cannot be kept, and is replaced as writeFileAtomically replaces it.
    struct Kept {
        std::string path, old; // old: the second name, empty when there is none
        bool existed = false;
    };
    std::vector<Kept> kept;
    std::size_t at = 0;
    for (; at < files.size(); ++at) {
        Kept k{files[at].first, {}, ::access(files[at].first.c_str(), F_OK) == 0};
        if (k.existed) {
            const auto slash = k.path.rfind('/');
            k.old = k.path.substr(0, slash + 1) + "." + k.path.substr(slash + 1) + ".old.XXXXXX";
            const int fd = ::mkstemp(k.old.data());
            if (fd < 0 || ::close(fd) != 0 || ::unlink(k.old.c_str()) != 0)
                break;
            if (::link(k.path.c_str(), k.old.c_str()) != 0) {
                if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK)
                    break;
                k.old.clear();
            }
        }
        if (!writeFileAtomically(k.path, files[at].second, durability)) {
            if (!k.old.empty())
                ::unlink(k.old.c_str());
            break;
        }
        kept.push_back(std::move(k));
    }
    const int error = errno;
    for (const Kept& k : kept)
        if (at < files.size() && !k.old.empty())
            ::rename(k.old.c_str(), k.path.c_str());
        else if (at < files.size() && !k.existed)
            ::unlink(k.path.c_str());
        else if (!k.old.empty())
            ::unlink(k.old.c_str());
    errno = error;
    return at;
}

} // namespace platform
