/*
 * Overwrites six-byte codes inside length-prefixed references in files, in place and without
 * changing a file's size. GhostCHGBTClick walks the table's listed rows and passes those with a
 * generic to patchGhost, which compares the file with what the row recorded. ReplaceStringInFile2
 * then compares the old bytes once more and writes. The table needs a valid listing first, and a
 * completed run invalidates it.
 */
#include "landscape_checking/core/GhostTextures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/SmallRoutines.h"

namespace checking {

void TGhostTable::clear() {
    rows_.clear();
    invalidate();
}

// Rebuilt from rows_ at each call; the reference returned is to listed_, which clear and
// invalidate empty.
const std::vector<TGhostRow>& TGhostTable::list() {
    listed_.clear();
    std::set<std::pair<std::string, std::int64_t>> seen;
    for (const auto& row : rows_)
        if (seen.emplace(pathKey(row.c3dFile), row.offset).second)
            listed_.push_back(row);
    listValid_ = true;
    return listed_;
}

// rows_ stays, so list() can build the listing again.
void TGhostTable::invalidate() {
    listed_.clear();
    listValid_ = false;
}

namespace {

// Closes its descriptor on every way out of a scope. It can't be copied, as two owners would close
// the same number twice.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool readAt(int fd, std::int64_t offset, std::string& out, size_t n) {
    out.assign(n, '\0');
    // A read cut short by the file's end counts as a failure, so out holds n bytes of the file
    // only on true.
    return ::pread(fd, out.data(), n, offset) == static_cast<ssize_t>(n);
}

bool insideFolder(const std::string& file, const std::string& folder) {
    const std::string f = pathKey(file), d = pathKey(folder);
    // The slash test keeps out siblings: with keys "/a/gen" and "/a/gen2/x", the prefix agrees but
    // the byte at 6 is "2". An empty folder key holds nothing.
    return !d.empty() && f.size() > d.size() + 1 && f.compare(0, d.size(), d) == 0 &&
           f[d.size()] == '/';
}

// Compares old with the bytes found; with expert and debug every differing byte gets a line.
bool matches(TReport& report, const std::string& fileName, std::int64_t offset,
             const std::string& expected, const std::string& found, bool expert, bool debug) {
    bool same = true;
    for (size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == found[i])
            continue;
        same = false;
        if (!(expert && debug))
            break;
        report.write(TextId::RepairDebugByte,
                     {fileName, std::to_string(offset), std::to_string(i),
                      std::string(1, expected[i]), std::string(1, found[i])});
    }
    return same;
}

} // namespace

PatchResult ReplaceStringInFile2(TReport& report, const std::string& fileName, std::int64_t offset,
                                 const std::string& oldText, const std::string& newText,
                                 bool expert, bool debug) {
    // Equal lengths keep every later byte at its offset.
    if (oldText.size() != newText.size())
        throw std::invalid_argument("Les chaînes doivent avoir la même longueur.");
    // With O_NOFOLLOW the open fails when the last part of the path is a symbolic link, so the
    // write can't go through it to another file.
    Fd fd(::open(fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (fd.get() < 0) {
        report.write(TextId::RepairCannotOpen, {fileName, std::strerror(errno)});
        return PatchResult::CannotOpen;
    }
    std::string found;
    // The read comes before the compare, which indexes found up to the expected length.
    if (offset < 0 || !readAt(fd.get(), offset, found, oldText.size()) ||
        !matches(report, fileName, offset, oldText, found, expert, debug)) {
        report.write(TextId::RepairMismatch, {fileName});
        return PatchResult::Mismatch;
    }
    if (::pwrite(fd.get(), newText.data(), newText.size(), offset) !=
        static_cast<ssize_t>(newText.size())) {
        report.write(TextId::RepairCannotOpen, {fileName, std::strerror(errno)});
        return PatchResult::CannotOpen;
    }
    return PatchResult::Patched;
}

PatchResult patchGhost(TReport& report, const TGhostRow& row, bool expert, bool debug) {
    if (!insideFolder(row.c3dFile, row.autogenFolder)) {
        report.write(TextId::RepairOutside, {row.c3dFile});
        return PatchResult::Refused;
    }
    const std::string& file = row.c3dFile;
    // The reference starts right after its length byte. With texLenPos 100 and offset 115, it
    // starts at 101 and the code at 14 within it, so the stored reference needs at least 20 bytes.
    const std::int64_t refStart = row.texLenPos + 1;
    const std::int64_t codeAt = row.offset - refStart;
    if (row.generic.size() != 6 || codeAt < 0 ||
        codeAt + 6 > static_cast<std::int64_t>(row.storedReference.size())) {
        report.write(TextId::RepairMismatch, {file});
        return PatchResult::Mismatch;
    }
    // The code's bytes as the file holds them: the name shown may be converted from them.
    const std::string code = row.storedReference.substr(static_cast<size_t>(codeAt), 6);
    {
        // Before any write: the same file as scanned, the same length byte and reference.
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
        struct stat info {};
        std::string lengthByte, reference;
        if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0) {
            report.write(TextId::RepairCannotOpen, {file, std::strerror(errno)});
            return PatchResult::CannotOpen;
        }
        // The length byte is compared unsigned: a reference of 200 bytes would otherwise read as a
        // negative length.
        if (info.st_size != row.fileSize || !readAt(fd.get(), row.texLenPos, lengthByte, 1) ||
            static_cast<unsigned char>(lengthByte[0]) != row.storedReference.size() ||
            !readAt(fd.get(), refStart, reference, row.storedReference.size()) ||
            reference != row.storedReference) {
            report.write(TextId::RepairChanged, {file});
            report.write(TextId::RepairMismatch, {file});
            return PatchResult::Mismatch;
        }
    }
    return ReplaceStringInFile2(report, file, row.offset, code, row.generic, expert, debug);
}

bool GhostCHGBTClick(TReport& report, TGhostTable& table, const TRepairSettings& settings) {
    if (!settings.expert) {
        // Without expert, a missing or declined confirmation ends here, with nothing reported and
        // the listing still valid.
        if (!settings.confirm || !settings.confirm())
            return false;
        report.write(TextId::RepairConfirmed);
    }
    // Taken once, so the opening and closing stamps agree.
    const std::string when = settings.dateTime ? settings.dateTime() : std::string();
    report.writeRule();
    report.write(when);
    const auto& rows = table.listed();
    report.write(TextId::RepairHeading, {std::to_string(table.listValid() ? rows.size() : 0)});
    if (!table.listValid()) {
        report.write(TextId::RepairStale);
    } else if (rows.empty()) {
        report.write(TextId::RepairNoData);
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            const TGhostRow& row = rows[i];
            const std::string number = std::to_string(i + 1);
            if (row.generic.empty()) {
                report.write(TextId::RepairNoGeneric,
                             {row.c3dFile, std::to_string(row.offset),
                              SafeCopy(row.textureName, 7, 6), row.generic});
                continue;
            }
            report.write(TextId::RepairRow,
                         {number, row.c3dFile, row.textureName, row.generic, row.suffix});
            // The result isn't needed here: patchGhost reports its own failures, and the next rows
            // are still tried.
            patchGhost(report, row, settings.expert, settings.debug);
        }
    }
    report.writeRule();
    report.write(when);
    // A second repair needs a new listing.
    table.invalidate();
    return true;
}

} // namespace checking
