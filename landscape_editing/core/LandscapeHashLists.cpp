// The document's hash lists: the free functions of HashLists over its own folder, name, patch
// grid, messages and progress.
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/Landscape.h"

namespace {

// Messages for a document created without a window: nobody to show them to.
class TSilentMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

TSilentMessages silentMessages;

THashTarget HashTarget(const TLandscape& land) {
    return {land.LandscapeDir, land.LandscapeName, land.PatchesX, land.PatchesY};
}

platform::IMessages& MessagesOf(const TLandscape& land) {
    return land.Services.Messages ? *land.Services.Messages : silentMessages;
}

} // namespace

bool TLandscape::ExportTHA() {
    return ::ExportTHA(HashTarget(*this), Progress(), MessagesOf(*this));
}

bool TLandscape::ExportFHA() {
    return ::ExportFHA(HashTarget(*this), Progress(), MessagesOf(*this));
}

bool TLandscape::ExportOHA() {
    return ::ExportOHA(HashTarget(*this), Progress(), MessagesOf(*this));
}

bool TLandscape::ExportAHA() {
    return ::ExportAHA(HashTarget(*this), MessagesOf(*this));
}

std::vector<std::string> TLandscape::CheckAutogen() {
    return ::CheckAutogen(HashTarget(*this), Progress(), MessagesOf(*this));
}
