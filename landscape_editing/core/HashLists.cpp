#include "landscape_editing/core/HashLists.h"

#include "engine/KxChecksum.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/TextLines.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <charconv>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "engine/DX11File.h"

namespace {

std::string Digits(const char* format, int x, int y) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, x, y);
    return buffer;
}

std::string ThreeDigit(int x, int y) {
    return Digits("%03d%03d", x, y);
}
std::string TwoDigit(int x, int y) {
    return Digits("%02d%02d", x, y);
}

// Ends the progress window however the operation leaves.
class ProgressScope {
public:
    ProgressScope(platform::IProgress& progress, const std::string& caption) : progress_(progress) {
        progress_.start(caption);
    }
    ~ProgressScope() { progress_.end(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    platform::IProgress& progress_;
};

void SaveList(const std::string& path, const std::vector<std::string>& lines) {
    const std::string target = platform::paths::resolveForWrite(path);
    if (!platform::writeFileAtomically(target, JoinCrLf(lines)))
        throw std::runtime_error("Cannot write \"" + target + "\".");
}

std::string ListPath(const THashTarget& target, const char* extension) {
    return target.Dir + target.Name + extension;
}

std::string ChecksumText(const TBytes& bytes, int patchIndex) {
    return std::to_string(TileChecksum(bytes.data(), bytes.size(), patchIndex));
}

using CandidateList = std::vector<std::string> (*)(int, int);

// The checksum lines of every patch; missingValue is the text after the key when no tile
// exists, or nullptr to add no line then.
std::vector<std::string> ChecksumLines(const THashTarget& target, CandidateList candidates,
                                       const char* missingValue, platform::IProgress* progress) {
    std::vector<std::string> lines;
    for (int x = 0; x < target.PatchesX; ++x) {
        if (progress)
            progress->step(x, target.PatchesX - 1);
        for (int y = 0; y < target.PatchesY; ++y) {
            const std::string file = FindPatchFile(target.Dir, candidates(x, y));
            const std::string key = PatchKey(x, y);
            if (file.empty()) {
                if (missingValue)
                    lines.push_back(key + " " + missingValue);
                continue;
            }
            lines.push_back(key + " " + ChecksumText(ReadFileBytes(file), x * target.PatchesY + y));
        }
    }
    return lines;
}

bool ExportChecksumList(const THashTarget& target, CandidateList candidates,
                        const char* missingValue, const char* caption, const char* extension,
                        const char* done, platform::IProgress& progress,
                        platform::IMessages& messages) {
    try {
        std::vector<std::string> lines;
        {
            ProgressScope scope(progress, caption);
            lines = ChecksumLines(target, candidates, missingValue, &progress);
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
    std::vector<std::string> Digests; // [x * PatchesY + y]
    std::vector<std::string> Outside; // lines naming a patch beyond the grid
};

int ThreeDigitNumber(const std::string& line, std::size_t at, const std::string& where) {
    int value = 0;
    const char* first = line.data() + at;
    const auto [end, ec] = std::from_chars(first, first + 3, value);
    if (ec != std::errc() || end != first + 3)
        throw std::runtime_error(where + ": \"" + line + "\" does not start with a patch key.");
    return value;
}

TOhaTable ReadOha(const THashTarget& target) {
    const std::string path = ListPath(target, ".oha");
    const auto found = platform::paths::resolveExisting(path);
    if (!found || !platform::paths::fileExists(*found))
        throw std::runtime_error("Cannot open \"" + path + "\": the file does not exist.");
    TOhaTable table;
    table.Digests.resize(std::size_t(target.PatchesX) * std::size_t(target.PatchesY));
    const std::vector<std::string> lines = SplitLines(ReadFileBytes(*found));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "\"" + *found + "\" line " + std::to_string(i + 1);
        if (line.size() < 6)
            throw std::runtime_error(where + ": \"" + line + "\" does not start with a patch key.");
        const int x = ThreeDigitNumber(line, 0, where);
        const int y = ThreeDigitNumber(line, 3, where);
        if (x >= target.PatchesX || y >= target.PatchesY) {
            table.Outside.push_back(where + ": patch " + line.substr(0, 6) +
                                    " lies outside the patch grid.");
            continue;
        }
        table.Digests[std::size_t(x) * target.PatchesY + y] = line.size() > 7 ? line.substr(7) : "";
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

std::vector<std::string> HeightTileCandidates(int x, int y) {
    return {"HeightMaps/22.5m/h" + ThreeDigit(x, y) + ".tr3f",
            "HeightMaps/22.5m/h" + TwoDigit(x, y) + ".tr3f",
            "HeightMaps/h" + ThreeDigit(x, y) + ".tr3", "HeightMaps/h" + TwoDigit(x, y) + ".tr3"};
}

std::vector<std::string> ForestTileCandidates(int x, int y) {
    return {"ForestMaps/" + ThreeDigit(x, y) + ".for", "ForestMaps/" + TwoDigit(x, y) + ".for"};
}

std::vector<std::string> AutogenModelCandidates(int x, int y) {
    return {"Autogen/o" + ThreeDigit(x, y) + ".c3d", "Autogen/o" + TwoDigit(x, y) + ".c3d"};
}

std::string FindPatchFile(const std::string& dir, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        const auto found = platform::paths::resolveExisting(dir + candidate);
        if (found && platform::paths::fileExists(*found))
            return *found;
    }
    return {};
}

std::string Md5Hex(const std::vector<std::uint8_t>& bytes) {
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())),
        QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

std::string JoinCrLf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool ExportTHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    return ExportChecksumList(target, HeightTileCandidates, nullptr, "Exporting THA", ".tha",
                              "THA exported.", progress, messages);
}

bool ExportFHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    return ExportChecksumList(target, ForestTileCandidates, "0", "Exporting FHA", ".fha",
                              "FHA exported.", progress, messages);
}

bool ExportOHA(const THashTarget& target, platform::IProgress& progress,
               platform::IMessages& messages) {
    try {
        std::vector<std::string> lines;
        {
            ProgressScope scope(progress, "Exporting OHA");
            for (int x = 0; x < target.PatchesX; ++x) {
                progress.step(x, target.PatchesX - 1);
                for (int y = 0; y < target.PatchesY; ++y) {
                    const std::string file =
                        FindPatchFile(target.Dir, AutogenModelCandidates(x, y));
                    const std::string key = PatchKey(x, y);
                    lines.push_back(file.empty() ? key : key + " " + Md5Hex(ReadFileBytes(file)));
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
    if (!found || !platform::paths::fileExists(*found)) {
        messages.error("*.air file not found.", "Error");
        return false;
    }
    try {
        SaveList(ListPath(target, ".aha"), {ChecksumText(ReadFileBytes(*found), 0)});
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return false;
    }
    messages.info("AHA exported.", "Info");
    return true;
}

void WriteTerrainAndForestLists(const THashTarget& target) {
    const std::vector<std::string> terrain =
        ChecksumLines(target, HeightTileCandidates, "0", nullptr);
    const std::vector<std::string> forest =
        ChecksumLines(target, ForestTileCandidates, "0", nullptr);
    SaveList(ListPath(target, ".tha"), terrain);
    SaveList(ListPath(target, ".fha"), forest);
}

std::vector<std::string> CheckAutogen(const THashTarget& target, platform::IProgress& progress,
                                      platform::IMessages& messages,
                                      const std::string& errorsFile) {
    std::vector<std::string> errors;
    try {
        ProgressScope scope(
            progress,
            "Checking autogen for files which can not be loaded and files with a wrong hash");
        TOhaTable table = ReadOha(target);
        errors = std::move(table.Outside);
        for (int x = 0; x < target.PatchesX; ++x) {
            progress.step(x, target.PatchesX - 1);
            for (int y = 0; y < target.PatchesY; ++y) {
                const std::string& expected = table.Digests[std::size_t(x) * target.PatchesY + y];
                // The check looks for the two-digit name first.
                const std::string file =
                    FindPatchFile(target.Dir, {"Autogen/o" + TwoDigit(x, y) + ".c3d",
                                               "Autogen/o" + ThreeDigit(x, y) + ".c3d"});
                if (file.empty()) {
                    if (!expected.empty())
                        errors.push_back(target.Dir + "Autogen/o" + ThreeDigit(x, y) +
                                         ".c3d does not exist but has a non zero hash.");
                    continue;
                }
                const std::string base = WithoutExtension(file);
                bool loaded = false;
                try {
                    TDX11File model(true);
                    loaded = model.LoadModel(base, false, true, 0);
                } catch (const std::exception&) {
                    loaded = false;
                }
                TBytes bytes;
                try {
                    bytes = ReadFileBytes(file);
                } catch (const std::exception&) {
                    // Unreadable: reported as a model that cannot be loaded, never digested.
                    errors.push_back(base + ".c3d can not be loaded.");
                    continue;
                }
                if (!loaded)
                    errors.push_back(base + ".c3d can not be loaded.");
                if (Md5Hex(bytes) != expected)
                    errors.push_back(base + ".c3d has a wrong hash.");
            }
        }
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return {};
    }
    if (errors.empty()) {
        messages.info("Autogen c3d files and hashlist OK.", "Info");
        return errors;
    }
    std::string saveProblem;
    if (!platform::writeFileAtomically(platform::paths::resolveForWrite(errorsFile),
                                       JoinCrLf(errors)))
        saveProblem = "Cannot write \"" + errorsFile + "\".\r\n";
    messages.show(saveProblem + "Errors saved to AutogenErrors.txt.\r\n\r\n" + JoinCrLf(errors),
                  "Errors", platform::Buttons::Ok, platform::Severity::Error);
    return errors;
}
