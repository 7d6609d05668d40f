// make-sample-install <folder>: writes a small demo installation of the simulator into folder.
#include "SampleParts.h"

#include <cstdio>
#include <exception>
#include <filesystem>

namespace {

// A writer returns nothing, so throwing is its one way to report failure; name is used just to say
// which part failed.
struct Part {
    const char* name;
    void (*write)(const std::filesystem::path& root);
};

// In the order they are written; later parts may rely on earlier ones.
constexpr Part kParts[] = {
    {"base install", sample::writeBaseInstall},
    {"sample landscape", sample::writeSampleLandscape},
    {"checker files", sample::writePelloraFiles},
    {"complete landscape", sample::writeCheckedLandscape},
    {"effects", sample::writeEffects},
    {"models", sample::writeSampleModels},
};

} // namespace

int main(int argc, char** argv) {
    // An empty argument counts as a wrong call. Status 2 keeps that apart from status 1, which
    // means that making the install failed.
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "Usage: make-sample-install <folder>\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::absolute(argv[1]);
    try {
        // Made before the parts run, so an unusable target is reported as such and not as a
        // failure of the first part.
        sample::makeFolder(root, "");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-sample-install: %s\n", e.what());
        return 1;
    }
    // Stops at the first failure, since later parts may build on the failed one; whatever was
    // written by then stays in the folder.
    for (const Part& part : kParts) {
        try {
            part.write(root);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "make-sample-install: %s failed: %s\n", part.name, e.what());
            return 1;
        }
    }
    std::printf("Sample installation written to %s\n", root.string().c_str());
    return 0;
}
