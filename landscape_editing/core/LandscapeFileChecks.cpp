/*
 * Looks on disk for the files a landscape needs and reports the ones that are absent.
 * MissingLandscapeFiles runs a fixed table of extensions against one path stem and returns message
 * texts, while MissingObjectModels walks the object list and returns type names. Both test for
 * existence alone, so an empty or damaged file still counts as present. An empty result means
 * nothing was missing.
 */
#include "landscape_editing/core/LandscapeFileChecks.h"

#include "landscape_editing/core/GroundObjs.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"

#include <set>

namespace paths = platform::paths;

std::vector<std::string> MissingLandscapeFiles(const std::string& installFolder,
                                               const std::string& landscape) {
    struct Required {
        std::vector<const char*> extensions; // any one of them will do
        const char* missing;
    };
    static const Required kRequired[] = {
        {{".trn"}, "Missing terrain file (*.trn)"},
        {{".apt"}, "Missing airports file (*.apt)"},
        {{".obj"}, "Missing objects file (*.obj)"},
        {{".bmp"}, "Missing landscape map (*.bmp)"},
        {{".tdm", ".tm3"}, "Missing thermal map (*.tdm)"},
        {{".ini"}, "Missing settings file (*.ini)"},
        {{".tha"}, "Missing terrain hash file (*.tha)"},
        {{".fha"}, "Missing forest hash file (*.fha)"},
    };
    // The name is joined twice, first as the folder and then as the file stem: for "Alps" the stem
    // ends in Landscapes/Alps/Alps, and adding ".trn" gives the terrain file.
    const std::string base =
        paths::join(paths::join(paths::join(installFolder, "Landscapes"), landscape), landscape);
    std::vector<std::string> missing;
    for (const Required& file : kRequired) {
        bool found = false;
        for (const char* extension : file.extensions)
            found = found || paths::fileExists(base + extension);
        if (!found)
            missing.push_back(file.missing);
    }
    return missing;
}

std::vector<std::string> MissingObjectModels(const TGroundObjs& objects,
                                             const std::string& installFolder,
                                             const std::string& landscape) {
    const std::string own =
        paths::join(paths::join(installFolder, "Landscapes"), landscape) + "/World/Objects/";
    const std::string shared = paths::join(installFolder, "World/Objects") + "/";
    std::set<std::string> met;
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < objects.Count(); ++i) {
        const std::string& type = objects[i].Name;
        // insert reports false for a type already met, so a type placed a thousand times costs one
        // disk lookup and gives at most one entry.
        if (!met.insert(type).second)
            continue;
        // Only the path is converted to UTF-8; the returned list carries the type name exactly as
        // the object holds it.
        const std::string file = platform::codepage::cp1252ToUtf8(type) + ".c3d";
        if (!paths::fileExists(own + file) && !paths::fileExists(shared + file))
            missing.push_back(type);
    }
    return missing;
}
