/*
 * Builds patch file names and finds and loads models, turning a missing file or a loader exception
 * into an ordinary return value.
 */
#include "landscape_editing/core/ModelFiles.h"

#include "engine/DX11File.h"
#include "platform/Paths.h"

#include <cstdio>
#include <exception>

std::string PatchFileName(const std::string& prefix, int px, int py, int digits,
                          const std::string& ext) {
    char buffer[32];
    // The digits are a minimum width: 7 and 12 give "007012" or "0712", while larger numbers are
    // written in full.
    std::snprintf(buffer, sizeof buffer, digits == 2 ? "%02d%02d" : "%03d%03d", px, py);
    return prefix + buffer + ext;
}

std::string ModelBasePath(const std::string& folder, const std::string& name) {
    const std::string dir = platform::paths::includeTrailingPathDelimiter(
        platform::paths::resolveExisting(folder).value_or(folder));
    for (const char* ext : {".c3d", ".cx", ".x"}) {
        const std::optional<std::string> found = platform::paths::resolveExisting(dir + name + ext);
        // Cutting the ending from the found path, not the requested one, keeps the letter case
        // used on disk.
        if (found && found->size() > std::string(ext).size())
            return found->substr(0, found->size() - std::string(ext).size());
    }
    return dir + name;
}

bool LoadModelQuietly(TDX11File& model, const std::string& basePath, bool freeAfterLoad) {
    try {
        return model.LoadModel(basePath, false, freeAfterLoad, 0);
    } catch (const std::exception&) {
        return false;
    }
}
