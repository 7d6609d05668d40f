/*
 * Makes a run's temporary folder, removes it at the end, and reads source files for the checks. An
 * empty path_ marks a folder that could not be made, and every copying or reading method tests it
 * first and then refuses. snapshot reads through the shared reader_ into memory, while stream
 * opens its own descriptor and hands the bytes over piece by piece.
 */
#include "landscape_checking/core/WorkFolder.h"

#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/SmallRoutines.h"
#include "platform/FileRead.h"

#include <QDir>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace checking {

namespace {

// Closes a streamed input however the reading ends.
struct StreamedInput {
    explicit StreamedInput(int f) : fd(f) {}
    int fd;
    // A copy would close the same descriptor twice, by then perhaps one opened for something else.
    StreamedInput(const StreamedInput&) = delete;
    StreamedInput& operator=(const StreamedInput&) = delete;
    ~StreamedInput() { ::close(fd); }
};

} // namespace

std::string temporaryRoot() {
    for (const char* name : {"TEMP", "TMP"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as missing, so the next one is tried.
        if (value && *value)
            return value;
    }
    return QDir::tempPath().toStdString();
}

TWorkFolder::TWorkFolder() {
    static std::atomic<std::uint64_t> made{0};
    serial_ = ++made;
    std::string pattern = joinPath(temporaryRoot(), "pellora-XXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        error_ = pattern + ": " + std::strerror(errno);
        return;
    }
    path_ = std::string(buffer.data()) + "/";
}

TWorkFolder::~TWorkFolder() {
    // An empty path would make QDir stand for the current directory and delete that instead.
    if (!path_.empty())
        QDir(QString::fromStdString(path_)).removeRecursively();
}

std::optional<std::string> TWorkFolder::copyIn(const std::string& source,
                                               const std::string& name) const {
    // Only a plain name may be appended to path_; a separator or ".." could lead out of the
    // folder.
    if (path_.empty() || name.empty() || name == "." || name == ".." ||
        name.find_first_of("/\\") != std::string::npos)
        return std::nullopt;
    const std::string target = path_ + name;
    if (!CopyFileByStream(source, target))
        return std::nullopt;
    return target;
}

std::optional<std::vector<std::uint8_t>> TWorkFolder::snapshot(const std::string& source) const {
    std::vector<std::uint8_t> bytes;
    if (!snapshot(source, bytes))
        return std::nullopt;
    return bytes;
}

bool TWorkFolder::snapshot(const std::string& source, std::vector<std::uint8_t>& bytes) const {
    return !path_.empty() && !source.empty() &&
           reader_.read(source, bytes) == platform::ReadOutcome::Read;
}

bool TWorkFolder::snapshot(const std::string& source, std::vector<std::uint8_t>& bytes,
                           size_t limit, std::uint64_t& size) const {
    if (path_.empty() || source.empty() ||
        reader_.read(source, bytes, limit, size) != platform::ReadOutcome::Read)
        return false;
    // Fewer bytes than asked for: the file ended there, whatever size it stated.
    if (bytes.size() < limit)
        size = bytes.size();
    return true;
}

bool TWorkFolder::stream(const std::string& source, size_t piece,
                         const std::function<void(std::span<const std::uint8_t>)>& take) const {
    if (path_.empty() || source.empty() || piece == 0)
        return false;
    // Opened without waiting, so a pipe or device under the name cannot hang the check.
    const int fd = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    const StreamedInput input(fd);
    struct stat info {};
    // Asked of the open descriptor, so the answer is about the very file that is read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::vector<std::uint8_t> buffer(piece);
    while (true) {
        // One read may return less than asked, so a piece is filled before it is handed on. 10
        // bytes in pieces of 4 arrive as 4, 4 and 2; 8 bytes arrive as 4 and 4, and the empty
        // third round just ends the loop.
        size_t used = 0;
        while (used < piece) {
            const ssize_t got = ::read(fd, buffer.data() + used, piece - used);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                break;
            used += static_cast<size_t>(got);
        }
        if (used > 0)
            take(std::span<const std::uint8_t>(buffer.data(), used));
        if (used < piece)
            return true;
    }
}

} // namespace checking
