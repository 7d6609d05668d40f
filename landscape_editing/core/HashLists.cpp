/*
 * Builds the hash lists of a landscape's height, forest, autogen and air files, and checks the
 * autogen models against their list. A patch finder lists the folders once and then gives, patch
 * by patch, the bytes of the first file that fits an ordered set of name forms. The bytes become a
 * checksum or MD5 line after the patch key, and the collected lines are saved in one replacing
 * write. Helpers throw, and the exports and the check turn that into an error message, while
 * WriteTerrainAndForestLists lets it reach its caller.
 */
#include "landscape_editing/core/HashLists.h"

#include "engine/KxChecksum.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/TextLines.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Paths.h"

#include "engine/DX11File.h"
#include "landscape_editing/core/ModelFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

std::string ThreeDigit(int x, int y) {
    return PatchFileName("", x, y, 3, "");
}

[[noreturn]] void ThrowReadError(const char* what, const std::string& path) {
    // Reads errno, so it must be called straight after the failed operation, before anything else
    // can change it.
    throw TPatchFileError(path, std::string(what) + " \"" + path + "\": " + std::strerror(errno));
}

// Reads path whole into bytes when it is a file; false when it is gone (a broken link) or not
// a file. Throws TPatchFileError when it cannot be opened or read.
bool ReadIfFile(const std::string& path, TBytes& bytes) {
    switch (platform::readRegularFile(path, bytes)) {
    case platform::ReadOutcome::Read:
        return true;
    case platform::ReadOutcome::NotAFile:
        return false;
    case platform::ReadOutcome::OpenFailed:
        // Does not fall into the next case, because ThrowReadError never returns.
        ThrowReadError("Cannot open", path);
    case platform::ReadOutcome::ReadFailed:
        break;
    }
    ThrowReadError("Cannot read", path);
}

// Ends the progress window however the operation leaves.
class ProgressScope {
public:
    ProgressScope(platform::IProgress& progress, const std::string& caption) : progress_(progress) {
        progress_.start(caption);
    }
    // Also runs while an exception unwinds, so the window is gone before a catch block shows its
    // message.
    ~ProgressScope() { progress_.end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    platform::IProgress& progress_;
};

void SaveList(const std::string& path, const std::vector<std::string>& lines) {
    // The resolved path is used for the write and for the error text, so the message names the
    // file really meant.
    const std::string target = platform::paths::resolveForWrite(path);
    if (const platform::WriteResult written =
            platform::writeFileAtomically(target, JoinCrLf(lines));
        !written)
        throw std::runtime_error(platform::cannotWriteText(target, written.error));
}

std::string ListPath(const THashTarget& target, const char* extension) {
    // Nothing is put between the parts, so Dir must already end with a path separator; the finder
    // joins its folders the same way.
    return target.Dir + target.Name + extension;
}

std::string ChecksumText(const TBytes& bytes, int patchIndex) {
    // The patch index goes into the checksum call along with the bytes, so callers must number
    // patches in one fixed way, or lists made in different places would not be comparable.
    return std::to_string(TileChecksum(bytes.data(), bytes.size(), patchIndex));
}

// The checksum lines of every patch; missingValue is the text after the key when no tile
// exists, or nullptr to add no line then.
std::vector<std::string> ChecksumLines(const THashTarget& target,
                                       const std::vector<TPatchFileForm>& forms,
                                       const char* missingValue, platform::IProgress* progress) {
    // The folders are listed here, once for the whole run; a tile written later under a new name
    // is not found.
    const TPatchFileFinder finder(target.Dir, forms);
    TBytes buffer;
    std::vector<std::string> lines;
    // A negative patch count is raised to 0 before the conversion, which would otherwise ask for
    // an enormous reservation.
    lines.reserve(std::size_t(std::max(target.PatchesX, 0)) *
                  std::size_t(std::max(target.PatchesY, 0)));
    for (int x = 0; x < target.PatchesX; ++x) {
        // WriteTerrainAndForestLists passes no progress window.
        if (progress)
            progress->step(x, target.PatchesX - 1);
        for (int y = 0; y < target.PatchesY; ++y) {
            std::string line = PatchKey(x, y) + " ";
            if (!finder.Read(x, y, buffer).empty())
                line += ChecksumText(buffer, x * target.PatchesY + y);
            else if (missingValue)
                line += missingValue;
            else
                continue;
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

bool ExportChecksumList(const THashTarget& target, const std::vector<TPatchFileForm>& forms,
                        const char* missingValue, const char* caption, const char* extension,
                        const char* done, platform::IProgress& progress,
                        platform::IMessages& messages) {
    try {
        std::vector<std::string> lines;
        {
            // The inner block closes the progress window before the list is saved and before
            // either message appears.
            ProgressScope scope(progress, caption);
            lines = ChecksumLines(target, forms, missingValue, &progress);
        }
        SaveList(ListPath(target, extension), lines);
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return false;
    }
    messages.info(done, "Info");
    return true;
}

struct TOhaTable {
    // An empty entry means that the list has no line for the patch or a line without a digest; the
    // check treats both alike.
    std::vector<std::string> Digests; // [x * PatchesY + y]
    std::vector<std::string> Outside; // lines naming a patch beyond the grid
};

bool IsKeyDigit(char c) {
    return c >= '0' && c <= '9';
}

// A patch coordinate of a key: exactly three decimal digits. A signed number ("-01", "+01")
// names no patch of the grid: nothing. Anything else is no number and raises.
std::optional<int> ThreeDigitNumber(const std::string& line, std::size_t at,
                                    const std::string& where) {
    // Reads three characters without a bounds check, so the caller must make sure that the line
    // reaches at + 3. "012" gives 12.
    const char* first = line.data() + at;
    if (IsKeyDigit(first[0]) && IsKeyDigit(first[1]) && IsKeyDigit(first[2]))
        return (first[0] - '0') * 100 + (first[1] - '0') * 10 + (first[2] - '0');
    if ((first[0] == '-' || first[0] == '+') && IsKeyDigit(first[1]) && IsKeyDigit(first[2]))
        return std::nullopt;
    throw std::runtime_error(where + ": \"" + line + "\" does not start with a patch key.");
}

TOhaTable ReadOha(const THashTarget& target) {
    const std::string path = ListPath(target, ".oha");
    const auto found = platform::paths::resolveExisting(path);
    if (!found || !platform::paths::fileExists(*found))
        throw std::runtime_error("Cannot open \"" + path + "\": the file does not exist.");
    TOhaTable table;
    // Each patch starts with an empty digest, so patches the list does not mention need no special
    // case.
    table.Digests.resize(std::size_t(target.PatchesX) * std::size_t(target.PatchesY));
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(*found));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "\"" + *found + "\" line " + std::to_string(i + 1);
        // Six characters are the two coordinates, and this check is what allows both calls below
        // to read theirs.
        if (line.size() < 6)
            throw std::runtime_error(where + ": \"" + line + "\" does not start with a patch key.");
        const std::optional<int> x = ThreeDigitNumber(line, 0, where);
        const std::optional<int> y = ThreeDigitNumber(line, 3, where);
        // The missing values are tested before they are dereferenced. No test for negative numbers
        // is needed, since three plain digits give 0 to 999. Such a line is noted and skipped, and
        // the rest of the list is still read.
        if (!x || !y || *x >= target.PatchesX || *y >= target.PatchesY) {
            table.Outside.push_back(where + ": patch " + line.substr(0, 6) +
                                    " lies outside the patch grid.");
            continue;
        }
        // The digest starts after the six key digits and one separator, whatever that character
        // is. "005012 ab" stores "ab" for patch (5, 12), at index 332 when there are 64 patches in
        // y. A later line for the same patch replaces the earlier one.
        table.Digests[std::size_t(*x) * target.PatchesY + std::size_t(*y)] =
            line.size() > 7 ? line.substr(7) : "";
    }
    return table;
}

std::string WithoutExtension(const std::string& path) {
    return path.substr(0, path.size() - platform::paths::extractFileExt(path).size());
}

} // namespace

std::string PatchKey(int x, int y) {
    return ThreeDigit(x, y);
}

const std::vector<TPatchFileForm>& HeightTileForms() {
    // The order is the priority: the finder takes the first form that has a file, so a tile in the
    // 22.5m folder hides one in HeightMaps, and three digits go before two.
    static const std::vector<TPatchFileForm> forms = {{"HeightMaps/22.5m", "h", 3, ".tr3f"},
                                                      {"HeightMaps/22.5m", "h", 2, ".tr3f"},
                                                      {"HeightMaps", "h", 3, ".tr3"},
                                                      {"HeightMaps", "h", 2, ".tr3"}};
    return forms;
}

const std::vector<TPatchFileForm>& ForestTileForms() {
    static const std::vector<TPatchFileForm> forms = {{"ForestMaps", "", 3, ".for"},
                                                      {"ForestMaps", "", 2, ".for"}};
    return forms;
}

const std::vector<TPatchFileForm>& AutogenModelForms() {
    static const std::vector<TPatchFileForm> forms = {{"Autogen", "o", 3, ".c3d"},
                                                      {"Autogen", "o", 2, ".c3d"}};
    return forms;
}

TPatchFileFinder::TPatchFileFinder(const std::string& dir, const std::vector<TPatchFileForm>& forms)
    : forms_(forms) {
    std::vector<std::string> listed;
    for (const TPatchFileForm& form : forms_) {
        std::size_t at = 0;
        // Forms that share a folder share one listing. The four height forms give folderOf_ 0, 0,
        // 1, 1 and only two listings.
        while (at < listed.size() && listed[at] != form.Folder)
            ++at;
        if (at == listed.size()) {
            listed.push_back(form.Folder);
            folders_.emplace_back(dir + form.Folder);
        }
        folderOf_.push_back(at);
    }
}

TPatchFileError::TPatchFileError(std::string path, const std::string& message)
    : std::runtime_error(message), Path(std::move(path)) {}

std::string TPatchFileFinder::Read(int x, int y, TBytes& bytes) const {
    for (std::size_t i = 0; i < forms_.size(); ++i) {
        const TPatchFileForm& form = forms_[i];
        std::string path = folders_[folderOf_[i]].Find(
            PatchFileName(form.Prefix, x, y, form.Digits, form.Extension));
        // A name that is listed but no longer a file passes the search on to the next form. One
        // that exists but cannot be read throws instead, so a lower-priority file never silently
        // takes its place.
        if (!path.empty() && ReadIfFile(path, bytes))
            return path;
    }
    // The buffer is reused from patch to patch; clearing it keeps the previous tile's bytes from
    // being taken for this one's.
    bytes.clear();
    return {};
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    // The last line gets its line end too, and an empty list gives an empty text.
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool ExportTHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    // With nullptr a patch without a height tile gets no line at all.
    return ExportChecksumList(target, HeightTileForms(), nullptr, "Exporting THA", ".tha",
                              "THA exported.", progress, messages);
}

bool ExportFHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    // Here a patch without a forest tile is listed with the value 0, so the list has a line for
    // each patch.
    return ExportChecksumList(target, ForestTileForms(), "0", "Exporting FHA", ".fha",
                              "FHA exported.", progress, messages);
}

bool ExportOHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    try {
        std::vector<std::string> lines;
        {
            ProgressScope scope(progress, "Exporting OHA");
            const TPatchFileFinder finder(target.Dir, AutogenModelForms());
            TBytes buffer;
            for (int x = 0; x < target.PatchesX; ++x) {
                progress.step(x, target.PatchesX - 1);
                for (int y = 0; y < target.PatchesY; ++y) {
                    std::string line = PatchKey(x, y);
                    // A patch without a model gets its key alone, which ReadOha reads back as an
                    // empty digest and the check accepts as "no file expected".
                    if (!finder.Read(x, y, buffer).empty())
                        line += " " + Md5Hex(buffer);
                    lines.push_back(std::move(line));
                }
            }
        }
        SaveList(ListPath(target, ".oha"), lines);
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return false;
    }
    messages.info("OHA exported.", "Info");
    return true;
}

bool ExportAHA(const THashTarget& target, platform::IMessages& messages) {
    const auto found = platform::paths::resolveExisting(ListPath(target, ".air"));
    // Tested apart from the read so that a missing file gets its own message and no list is
    // written.
    if (!found || !platform::paths::fileExists(*found)) {
        messages.error("*.air file not found.", "Error");
        return false;
    }
    try {
        // A single file has no patch key: the list is one line with the checksum taken for index
        // 0.
        SaveList(ListPath(target, ".aha"), {ChecksumText(ReadFileBytes(*found), 0)});
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return false;
    }
    messages.info("AHA exported.", "Info");
    return true;
}

void WriteTerrainAndForestLists(const THashTarget& target) {
    // Both lists are computed before either is saved, so a tile that cannot be read leaves the two
    // old files as they were.
    const std::vector<std::string> terrain = ChecksumLines(target, HeightTileForms(), "0", nullptr);
    const std::vector<std::string> forest = ChecksumLines(target, ForestTileForms(), "0", nullptr);
    SaveList(ListPath(target, ".tha"), terrain);
    SaveList(ListPath(target, ".fha"), forest);
}

std::vector<std::string> CheckAutogen(const THashTarget& target, platform::IProgress& progress,
                                      platform::IMessages& messages,
                                      const std::string& errorsFile) {
    std::vector<std::string> errors;
    try {
        // Lives until the end of the try block, so the window is closed before the result or an
        // error is shown.
        ProgressScope scope(
            progress,
            "Checking autogen for files which can not be loaded and files with a wrong hash");
        TOhaTable table = ReadOha(target);
        // Takes only the lines outside the grid; the digests stay in table, which the loop below
        // refers to.
        errors = std::move(table.Outside);
        // The check looks for the two-digit name first.
        const TPatchFileFinder finder(target.Dir,
                                      {{"Autogen", "o", 2, ".c3d"}, {"Autogen", "o", 3, ".c3d"}});
        TBytes bytes;
        for (int x = 0; x < target.PatchesX; ++x) {
            progress.step(x, target.PatchesX - 1);
            for (int y = 0; y < target.PatchesY; ++y) {
                const std::string& expected = table.Digests[std::size_t(x) * target.PatchesY + y];
                std::string file;
                try {
                    file = finder.Read(x, y, bytes);
                } catch (const TPatchFileError& e) {
                    // Unreadable: reported as a model that cannot be loaded, never digested.
                    errors.push_back(WithoutExtension(e.Path) + ".c3d can not be loaded.");
                    continue;
                }
                if (file.empty()) {
                    // No file and no digest agree with each other, so only a digest without a file
                    // is an error.
                    if (!expected.empty())
                        errors.push_back(target.Dir + "Autogen/o" + ThreeDigit(x, y) +
                                         ".c3d does not exist but has a non zero hash.");
                    continue;
                }
                const std::string base = WithoutExtension(file);
                bool loaded = false;
                // A loader that throws counts as a failed load, so one damaged model does not stop
                // the check of the remaining patches.
                try {
                    TDX11File model(true);
                    loaded = model.LoadModel(base, false, true, 0);
                } catch (const std::exception&) {
                    loaded = false;
                }
                if (!loaded)
                    errors.push_back(base + ".c3d can not be loaded.");
                // Compared even when loading failed, so one file can add two lines. A model whose
                // patch has no digest in the list counts as wrong too, as its MD5 text never
                // equals an empty one.
                if (Md5Hex(bytes) != expected)
                    errors.push_back(base + ".c3d has a wrong hash.");
            }
        }
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        // The errors found so far are dropped. An empty result therefore does not prove a clean
        // check; the message shown tells the two apart.
        return {};
    }
    if (errors.empty()) {
        messages.info("Autogen c3d files and hashlist OK.", "Info");
        return errors;
    }
    // A failed write is not thrown: its text goes in front of the errors, so the user still sees
    // all of them.
    std::string saveProblem;
    if (const platform::WriteResult written = platform::writeFileAtomically(
            platform::paths::resolveForWrite(errorsFile), JoinCrLf(errors));
        !written)
        saveProblem = platform::cannotWriteText(errorsFile, written.error) + "\r\n";
    messages.show(saveProblem + "Errors saved to AutogenErrors.txt.\r\n\r\n" + JoinCrLf(errors),
                  "Errors", platform::Buttons::Ok, platform::Severity::Error);
    return errors;
}
