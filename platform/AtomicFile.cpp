#include "platform/AtomicFile.h"

#include "platform/FileRead.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string WriteResult::reason() const {
    return std::strerror(error);
}

std::string cannotWriteText(const std::string& path, int error) {
    return "Cannot write \"" + path + "\". " + (error ? std::strerror(error) : "Write error");
}

namespace {

// Name endings of the files that stand beside a target only while it is being replaced.
constexpr std::string_view kPartial = ".partial"; // the new file, before it is put in place
constexpr std::string_view kKept = ".old";        // the old file, until every new one is in
constexpr std::size_t kRandomLength = 6;

WriteResult failed(int error) {
    errno = error ? error : EIO;
    return {errno};
}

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

// The permissions a file written to path gets: those of the file there, or those of a plain
// create under the umask.
mode_t modeFor(const std::string& path) {
    struct stat old {};
    return ::stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : (0666 & ~umask());
}

struct Place {
    std::string dir;  // "" or ending in "/"
    std::string name; // the file name alone
    std::string folder() const { return dir.empty() ? "." : dir; }
};

Place placeOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {{}, path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// ".<name>.XXXXXX<ending>" beside path, X being random letters and digits.
std::string besideName(const std::string& path, std::string_view ending) {
    const Place place = placeOf(path);
    unsigned char random[kRandomLength];
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != ssize_t(sizeof random)) {
        // Without the system's random bytes the clock and an address do; O_EXCL catches clashes.
        static std::atomic<unsigned> counter{0};
        unsigned long long seed = (unsigned long long)::getpid() * 1000003u ^
                                  (unsigned long long)(std::uintptr_t)&random ^ ++counter;
        for (unsigned char& r : random) {
            seed = seed * 6364136223846793005ull + 1442695040888963407ull;
            r = static_cast<unsigned char>(seed >> 56);
        }
    }
    std::string name = place.dir + "." + place.name + ".";
    for (unsigned char r : random)
        name += kAlphabet[r % (sizeof kAlphabet - 1)];
    name += ending;
    return name;
}

// Whether name is one of the hidden files the writers here leave beside a target.
bool isLeftover(std::string_view name) {
    std::string_view ending;
    for (std::string_view e : {kPartial, kKept})
        if (name.size() > e.size() && name.substr(name.size() - e.size()) == e)
            ending = e;
    if (ending.empty() || name.front() != '.')
        return false;
    const std::string_view stem = name.substr(0, name.size() - ending.size());
    // "." + at least one character of the target's name + "." + the random part
    if (stem.size() < kRandomLength + 3 || stem[stem.size() - kRandomLength - 1] != '.')
        return false;
    for (char c : stem.substr(stem.size() - kRandomLength))
        if (c == '\0' || !std::strchr(kAlphabet, c))
            return false;
    return true;
}

// Removes path when it is one of this user's leftovers whose writer is gone: a live writer
// holds a lock on it, and a file that cannot be locked is left alone.
void removeIfDead(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat open {
    }, named{};
    if (::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && open.st_uid == ::geteuid() &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == open.st_dev && named.st_ino == open.st_ino)
        ::unlink(path.c_str());
    ::close(fd);
}

// Once per process and folder, before the first write there: leftovers of writes that were cut
// short go. Listing a large folder before every write would cost more than the writes.
void removeDeadLeftovers(const std::string& folder) {
    // A folder made again where one was removed may get its number: its birth time tells.
    struct statx dir {};
    if (::statx(AT_FDCWD, folder.c_str(), 0, STATX_INO | STATX_BTIME, &dir) != 0)
        return;
    const bool born = dir.stx_mask & STATX_BTIME;
    const std::array<std::uint64_t, 5> key{dir.stx_dev_major, dir.stx_dev_minor, dir.stx_ino,
                                           born ? std::uint64_t(dir.stx_btime.tv_sec) : 0,
                                           born ? dir.stx_btime.tv_nsec : 0};
    static std::mutex mutex;
    static std::set<std::array<std::uint64_t, 5>> cleaned;
    {
        const std::lock_guard lock(mutex);
        if (!cleaned.insert(key).second)
            return;
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing)
        return;
    const std::string prefix = folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(listing.get()))
        if (isLeftover(entry->d_name))
            removeIfDead(prefix + entry->d_name);
}

// EACCES (or the like) when path exists and the user may not write it: renaming over it would
// need only the folder's permission, and would take the file from its owner.
int refusal(const std::string& path) {
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 || errno == ENOENT ||
        errno == ENOTDIR)
        return 0;
    return errno;
}

// Whether an unnamed file can be given a name through /proc/self/fd.
bool canLinkUnnamed() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// Gives the open file fd the name path (which must not exist).
int linkOpenFile(int fd, const std::string& path) {
    char proc[32];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int writeAll(int fd, std::string_view bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

// The new file of one target, from its creation until it is put in place. Unnamed (O_TMPFILE)
// where the file system allows, so that a process killed meanwhile leaves nothing; else named
// ".<name>.XXXXXX.partial". Either way it is locked while open, so that no other process takes
// it for a dead writer's in the instant it has a name.
class NewFile {
public:
    explicit NewFile(std::string target) : target_(std::move(target)) {}
    ~NewFile() {
        if (!name_.empty())
            ::unlink(name_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    int create() {
        const std::string folder = placeOf(target_).folder();
        removeDeadLeftovers(folder);
        if (canLinkUnnamed()) {
            fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ >= 0)
                return ::flock(fd_, LOCK_EX) == 0 ? 0 : errno;
            // Kernels and file systems without unnamed files say so in these ways.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = besideName(target_, kPartial);
            fd_ = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
            if (fd_ < 0) {
                if (errno == EEXIST)
                    continue;
                return errno;
            }
            if (::flock(fd_, LOCK_EX) != 0)
                return errno;
            // Another process may have found it unlocked and removed it before the lock.
            struct stat open {
            }, named{};
            if (::fstat(fd_, &open) == 0 && open.st_nlink > 0 &&
                ::lstat(name.c_str(), &named) == 0 && named.st_ino == open.st_ino &&
                named.st_dev == open.st_dev) {
                name_ = std::move(name);
                return 0;
            }
            ::close(fd_);
            fd_ = -1;
        }
        return EEXIST;
    }

    int write(std::string_view bytes, Durability durability) {
        if (const int error = writeAll(fd_, bytes))
            return error;
        return durability == Durability::Cache || ::fsync(fd_) == 0 ? 0 : errno;
    }

    // Gives the file mode and puts it in place of the target, in one step.
    int commit(mode_t mode) {
        if (::fchmod(fd_, mode) != 0)
            return errno;
        if (name_.empty()) {
            // Where there is no file yet the unnamed one takes its name at once; else it needs
            // a name of its own to be renamed over the old one.
            int error = linkOpenFile(fd_, target_);
            if (error != EEXIST)
                return error;
            for (int attempt = 0; attempt < 100 && name_.empty(); ++attempt) {
                std::string name = besideName(target_, kPartial);
                error = linkOpenFile(fd_, name);
                if (error == 0)
                    name_ = std::move(name);
                else if (error != EEXIST)
                    return error;
            }
            if (name_.empty())
                return EEXIST;
        }
        if (::rename(name_.c_str(), target_.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    std::string target_;
    std::string name_; // the file's name while it has one of its own
    int fd_ = -1;
};

WriteResult writeOne(const std::string& path, std::string_view bytes, Durability durability,
                     const mode_t* mode) {
    if (const int error = refusal(path))
        return failed(error);
    NewFile file(path);
    int error = file.create();
    if (!error)
        error = file.write(bytes, durability);
    if (!error)
        error = file.commit(mode ? *mode : modeFor(path));
    return error ? failed(error) : WriteResult{};
}

// An old file kept under a second name while its replacement is put in place, and locked, so
// that no other process takes the name for a dead writer's. Dropped when it goes out of scope
// unless it was put back.
class KeptFile {
public:
    KeptFile() = default;
    ~KeptFile() { drop(); }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

    // 0 when path is kept, or when the file system has no second names (nothing is kept then).
    int keep(const std::string& path) {
        // Locked before it is named: the lock is on the very file that is linked.
        fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = besideName(path, kKept);
            const int error = fd_ >= 0 && canLinkUnnamed()
                                  ? linkOpenFile(fd_, name)
                                  : (::link(path.c_str(), name.c_str()) == 0 ? 0 : errno);
            if (error == 0) {
                name_ = std::move(name);
                return 0;
            }
            if (error == EPERM || error == EOPNOTSUPP || error == EMLINK)
                return 0;
            if (error != EEXIST)
                return error;
        }
        return EEXIST;
    }

    bool kept() const { return !name_.empty(); }

    int putBack(const std::string& path) {
        if (::rename(name_.c_str(), path.c_str()) != 0)
            return errno;
        name_.clear();
        return 0;
    }

private:
    void drop() {
        if (!name_.empty())
            ::unlink(name_.c_str());
        if (fd_ >= 0)
            ::close(fd_);
        name_.clear();
        fd_ = -1;
    }

    std::string name_;
    int fd_ = -1;
};

} // namespace

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes,
                                Durability durability) {
    return writeOne(path, bytes, durability, nullptr);
}

WriteResult writeFileWithMode(const std::string& path, std::string_view bytes, mode_t mode,
                              Durability durability) {
    return writeOne(path, bytes, durability, &mode);
}

WriteResult keepCopy(const std::string& source, const std::string& copy) {
    if (::link(source.c_str(), copy.c_str()) == 0)
        return {};
    // Another file system, one without hard links, or links to others' files forbidden.
    if (errno != EXDEV && errno != EPERM && errno != EMLINK && errno != EOPNOTSUPP)
        return failed(errno);
    struct stat s {};
    if (::lstat(copy.c_str(), &s) == 0)
        return failed(EEXIST);
    std::vector<std::uint8_t> bytes;
    switch (readRegularFile(source, bytes)) {
    case ReadOutcome::Read:
        break;
    case ReadOutcome::NotAFile:
        return failed(ENOENT);
    default:
        return failed(errno);
    }
    return writeFileWithMode(
        copy, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
        modeFor(source));
}

std::string createTemporaryBeside(const std::string& path, std::string_view suffix) {
    const Place place = placeOf(path);
    std::string name = place.dir + "." + place.name + ".XXXXXX" + std::string(suffix);
    const int fd = ::mkstemps(name.data(), int(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return name;
}

WriteResult renameOver(const std::string& temporary, const std::string& path) {
    if (const int error = refusal(path))
        return failed(error);
    if (::chmod(temporary.c_str(), modeFor(path)) != 0 ||
        ::rename(temporary.c_str(), path.c_str()) != 0)
        return failed(errno);
    return {};
}

TogetherResult
writeFilesTogether(const std::vector<std::pair<std::string, std::string_view>>& files,
                   Durability durability) {
    const auto failure = [](std::size_t at, int error) {
        TogetherResult result;
        result.error = failed(error).error;
        result.failed = at;
        return result;
    };
    const std::size_t count = files.size();
    for (std::size_t i = 0; i < count; ++i)
        if (const int error = refusal(files[i].first))
            return failure(i, error);
    // Every new file complete and on the disk before the first one is put in place.
    std::vector<std::unique_ptr<NewFile>> made;
    std::vector<mode_t> modes;
    for (std::size_t i = 0; i < count; ++i) {
        made.push_back(std::make_unique<NewFile>(files[i].first));
        modes.push_back(modeFor(files[i].first));
        int error = made[i]->create();
        if (!error)
            error = made[i]->write(files[i].second, durability);
        if (error)
            return failure(i, error);
    }
    std::vector<std::unique_ptr<KeptFile>> kept;
    std::vector<bool> existed;
    for (std::size_t i = 0; i < count; ++i) {
        struct stat s {};
        existed.push_back(::lstat(files[i].first.c_str(), &s) == 0);
        kept.push_back(std::make_unique<KeptFile>());
        if (existed[i])
            if (const int error = kept[i]->keep(files[i].first))
                return failure(i, error);
    }
    for (std::size_t i = 0; i < count; ++i)
        if (const int error = made[i]->commit(modes[i])) {
            for (std::size_t j = 0; j < i; ++j)
                if (kept[j]->kept())
                    kept[j]->putBack(files[j].first);
                else if (!existed[j])
                    ::unlink(files[j].first.c_str());
            return failure(i, error);
        }
    TogetherResult done;
    done.failed = count;
    return done;
}

} // namespace platform
