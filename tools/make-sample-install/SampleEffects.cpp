#include "SampleParts.h"

#include "EffectSource.h" // generated from engine/effects/EffectDX11File.fx

namespace sample {

void writeEffects(const std::filesystem::path& root) {
    writeFile(root, "Effects/fx/EffectDX11File.fx", kEffectSource);
}

} // namespace sample
