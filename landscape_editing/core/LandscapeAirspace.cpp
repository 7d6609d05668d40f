// The clipped airspace export: the landscape's .air file cleaned and cut to the landscape.
#include "landscape_editing/core/Airspace.h"
#include "landscape_editing/core/Landscape.h"

void TLandscape::ExportClippedAirspace() {
    const std::string name = LandscapeName + ".air";
    std::string path = ExistingPath(name);
    if (path.empty())
        path = LandscapeDir + name; // the read names it as missing
    TAirspace airspace;
    if (airspace.LoadAirspaceFile(path, Header))
        Messages().info("Clipped and cleaned airspace saved to " + path, "Info");
}
