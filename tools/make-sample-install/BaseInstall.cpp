#include "SampleParts.h"

namespace sample {

void writeBaseInstall(const std::filesystem::path& root) {
    // Only its presence matters to the programs.
    writeFile(root, "Tarvik.exe", "Sample Tarvik installation made by make-sample-install.\n");
    makeFolder(root, "Landscapes");
    makeFolder(root, "World/Objects");
}

} // namespace sample
