#include "engine/DX11File.h"

// Stands in for the graphics layer until it is part of the build. A model with a device cannot
// be made without it, so asking for one fails loudly instead of yielding a model that silently
// draws nothing. Replaced, not extended, by the file that implements the device path.
TEffectDX11File* TDX11File::AcquireSharedEffect() {
    throw std::logic_error("This build has no graphics device layer: models can only be "
                           "created without a device");
}

void TDX11File::CreateDeviceResources() {
    throw std::logic_error("This build has no graphics device layer");
}
