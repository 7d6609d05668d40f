// The patch textures from Working/Textures bitmaps to Textures DDS files, through the converter
// beside the program.
#include "landscape_editing/core/ExchangeSupport.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/FolderIndex.h"
#include "landscape_editing/core/Landscape.h"
#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Process.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The converter in folder, as "nvdxt" or "nvdxt.exe" in any letter case; empty when neither is
// an executable file there.
std::string FindConverter(const std::string& folder) {
    for (const char* name : {"nvdxt", "nvdxt.exe"}) {
        const std::optional<std::string> found =
            platform::paths::resolveExisting(platform::paths::join(folder, name));
        if (found && platform::paths::fileExists(*found) && ::access(found->c_str(), X_OK) == 0)
            return *found;
    }
    return {};
}

// A new empty file beside target whose name ends in ".dds" (converters choose the format by
// the extension): the converter writes it and it is renamed over target once it holds a file.
std::string MakeTemporaryTarget(const std::string& target) {
    const std::string name = platform::createTemporaryBeside(target, ".dds");
    if (name.empty())
        throw std::runtime_error("Cannot create a file beside \"" + target +
                                 "\": " + std::strerror(errno));
    return name;
}

// Runs the converter for one patch; empty when the target was written, else why not.
std::string ConvertOne(const std::string& converter, const std::string& source,
                       const std::string& target, platform::IProgress& progress) {
    const std::string temporary = MakeTemporaryTarget(target);
    const platform::process::RunResult run = platform::process::runAndWait(
        converter, {"-file", source, "-output", temporary, "-dxt1c", "-Cubic"}, "",
        [&] { progress.pump(); });
    std::string fault;
    struct stat written {};
    if (!run.started)
        fault = "the converter could not be started: " + run.error;
    else if (run.exitCode != 0)
        fault = run.exitCode < 0
                    ? "the converter was stopped"
                    : "the converter failed (exit code " + std::to_string(run.exitCode) + ")";
    else if (::stat(temporary.c_str(), &written) != 0 || written.st_size == 0)
        fault = "the converter wrote nothing";
    else if (!platform::renameOver(temporary, target))
        fault = "cannot replace \"" + target + "\": " + std::strerror(errno);
    if (!fault.empty())
        std::remove(temporary.c_str());
    return fault;
}

} // namespace

bool TLandscape::ExportDDSTextures(bool OnlyMissing) {
    const std::string programFolder = Settings.ProgramFolder.empty() ? "." : Settings.ProgramFolder;
    // The converter that was found is the one started: no search along the PATH.
    const std::string converter = FindConverter(programFolder);
    if (converter.empty()) {
        Messages().error(
            "Nvidia texture conversion utility NVDXT.EXE not installed.\r\nPlease read "
            "Sarnfeld documentation for more information.",
            "Error");
        return false;
    }
    std::vector<std::string> failures;
    int converted = 0;
    // The reduced copies the conversion made stale, with their permissions.
    std::vector<std::pair<std::string, int>> staleCopies;
    const bool ran = exchange::ShowingFailure(Messages(), [&] {
        const exchange::TProgressScope scope(Progress(), "Exporting textures to DDS format");
        const TFolderIndex sources(LandscapeDir + "Working/Textures");
        const TFolderIndex targets(LandscapeDir + "Textures");
        const TFolderIndex reduced(LandscapeDir + "Working/Textures/Small");
        for (int px = 0; px < PatchesX; ++px) {
            Progress().step(px, PatchesX - 1);
            for (int py = 0; py < PatchesY; ++py) {
                const std::string source = sources.FindFirst(
                    {PatchFileName("t", px, py, 3, ".bmp"), PatchFileName("t", px, py, 2, ".bmp")});
                const std::string name = PatchFileName("t", px, py, 3, ".dds");
                if (source.empty() || (OnlyMissing && !targets.Find(name).empty()))
                    continue;
                const std::string target = PathForWrite("Textures/" + name);
                exchange::MakeFolderOf(target);
                const std::string fault = ConvertOne(converter, source, target, Progress());
                if (fault.empty()) {
                    // The map reads the reduced copy first: it must not keep the old picture.
                    if (const int mode = exchange::ForgetReducedCopy(reduced, "t", px, py, ".dds");
                        mode >= 0)
                        staleCopies.emplace_back(name, mode);
                    ++converted;
                } else
                    failures.push_back(source + ": " + fault);
            }
        }
        return true;
    });
    // The open map shows the new textures, not those it held. The copies it makes of them
    // again keep the permissions the old copies had.
    if (converted > 0 && !PatchTextures.empty())
        exchange::ShowingFailure(Messages(), [&] {
            LoadTextures(true);
            for (const auto& [name, mode] : staleCopies)
                if (const std::string copy = ExistingPath("Working/Textures/Small/" + name);
                    !copy.empty())
                    ::chmod(copy.c_str(), mode_t(mode));
            UpdateVisibleTextures();
            Draw();
            return true;
        });
    if (!failures.empty()) {
        std::string text = "These textures were not converted to DDS:";
        for (const std::string& f : failures)
            text += "\r\n" + f;
        Messages().error(text, "Error");
    }
    if (converted > 0)
        exchange::Inform(Messages(),
                         "DDS textures saved to " + LandscapeDir + "Textures directory");
    else if (ran && failures.empty())
        Messages().error("No textures to convert in " + LandscapeDir + "Working/Textures directory",
                         "Error");
    // The generic empty texture, unless the landscape has its own; a failed copy is ignored.
    if (ExistingPath("Textures/Empty.dds").empty()) {
        const std::optional<std::string> generic = platform::paths::resolveExisting(
            platform::paths::join(programFolder, "GenericFiles/Textures/Empty.dds"));
        try {
            if (generic) {
                const TBytes bytes = ReadFileBytes(*generic);
                exchange::WriteReplacing(
                    PathForWrite("Textures/Empty.dds"),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            }
        } catch (const std::runtime_error&) {
        }
    }
    return ran && failures.empty();
}
