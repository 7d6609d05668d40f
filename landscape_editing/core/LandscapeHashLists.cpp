// The document's hash lists: the free functions of HashLists over its own folder, name, patch
// grid, messages and progress.
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/Landscape.h"

namespace {

THashTarget HashTarget(const TLandscape& land) {
    return {land.LandscapeDir, land.LandscapeName, land.PatchesX, land.PatchesY};
}

} // namespace

bool TLandscape::ExportTHA() {
    return ::ExportTHA(HashTarget(*this), Progress(), Messages());
}

bool TLandscape::ExportFHA() {
    return ::ExportFHA(HashTarget(*this), Progress(), Messages());
}

bool TLandscape::ExportOHA() {
    return ::ExportOHA(HashTarget(*this), Progress(), Messages());
}

bool TLandscape::ExportAHA() {
    return ::ExportAHA(HashTarget(*this), Messages());
}

std::vector<std::string> TLandscape::CheckAutogen() {
    return ::CheckAutogen(HashTarget(*this), Progress(), Messages());
}
