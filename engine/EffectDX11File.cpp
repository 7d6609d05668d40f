/*
 * Finds, decodes and compiles the shared effect, then resolves its handles. The first GetEffect()
 * call constructs a TEffectDX11File, whose constructor loads the effect before looking up a single
 * name, because each lookup goes through the compiled Effect. EffectsBaseFolder and D3D11Device
 * must be set by then, as loading reads both. A missing file, device or name, or a failed compile,
 * ends in a TEffectError.
 */
#include "engine/EffectDX11File.h"

#include "engine/D3D11Device.h"
#include "platform/Paths.h"
#include "platform/SameText.h"

#include <fstream>
#include <iterator>
#include <sstream>

std::string EffectsBaseFolder;
std::unique_ptr<TEffects> Effects;

namespace {

// Wraps modulo 256: key(0) is 90, and key(1) is 90 + 167 = 257, kept as 1.
std::uint8_t key(std::size_t i) {
    return static_cast<std::uint8_t>(0x5A + 167 * i);
}
std::uint8_t rotl3(std::uint8_t b) {
    return static_cast<std::uint8_t>((b << 3) | (b >> 5));
}
std::uint8_t rotr3(std::uint8_t b) {
    return static_cast<std::uint8_t>((b >> 3) | (b << 5));
}

// Files copied from Windows keep whatever letter case they were given.
bool endsWithFxc(const std::string& name) {
    return platform::sameText(platform::paths::extractFileExt(name), ".fxc");
}

} // namespace

// XOR comes first and the rotation second. '#' (0x23) at position 0 gives 0x23 ^ 0x5A = 0x79,
// which rotated left by 3 is 0xCB.
std::string ScrambleEffectSource(std::string_view Plain) {
    std::string out(Plain.size(), '\0');
    for (std::size_t i = 0; i < Plain.size(); ++i)
        out[i] = static_cast<char>(rotl3(static_cast<std::uint8_t>(Plain[i]) ^ key(i)));
    return out;
}

// Undoes the two steps in reverse order: 0xCB at position 0 rotates right to 0x79, and 0x79 ^ 0x5A
// is 0x23 again. Stored must begin at the first byte of the file, or the key positions no longer
// match.
std::string UnscrambleEffectSource(std::string_view Stored) {
    std::string out(Stored.size(), '\0');
    for (std::size_t i = 0; i < Stored.size(); ++i)
        out[i] = static_cast<char>(rotr3(static_cast<std::uint8_t>(Stored[i])) ^ key(i));
    return out;
}

std::string FindEffectSourceFile(const std::string& Base) {
    namespace paths = platform::paths;
    // The plain source wins when both forms exist.
    if (auto fx =
            paths::resolveExisting(paths::join(paths::join(Base, "Effects/fx"), EffectFileName)))
        return *fx;
    if (auto fxc = paths::resolveExisting(
            paths::join(paths::join(Base, "Effects"), std::string(EffectFileName) + "c")))
        return *fxc;
    return {};
}

std::string ReadEffectSource(const std::string& FileName) {
    // Binary mode keeps line-end translation from altering scrambled bytes or shifting their
    // positions.
    std::ifstream in(FileName, std::ios::binary);
    if (!in)
        throw TEffectError("Cannot open file \"" + FileName + "\"");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw TEffectError("Cannot read file \"" + FileName + "\"");
    return endsWithFxc(FileName) ? UnscrambleEffectSource(text) : text;
}

TEffectDX11File::TEffectDX11File() {
    LoadEffectSource(EffectFileName);
    auto missing = [this](const std::string& what) {
        throw TEffectError("Effect \"" + SourceFile + "\" has no " + what);
    };
// #name makes the member's own name the lookup string, so a member and its counterpart in the
// effect source must be renamed together.
#define TARVIK_FIND_TECHNIQUE(name)                                                                \
    name = Effect->GetTechniqueByName(#name);                                                      \
    if (!name->IsValid())                                                                          \
        missing("technique " #name);
    TARVIK_EFFECT_TECHNIQUES(TARVIK_FIND_TECHNIQUE)
#undef TARVIK_FIND_TECHNIQUE
#define TARVIK_FIND_VARIABLE(name, view)                                                           \
    name = Effect->GetVariableByName(#name)->view();                                               \
    if (!name->IsValid())                                                                          \
        missing("variable " #name " of the expected kind");
    TARVIK_EFFECT_VARIABLES(TARVIK_FIND_VARIABLE)
#undef TARVIK_FIND_VARIABLE
    ShadeFactor->SetFloat(1.0f);
}

void TEffectDX11File::LoadEffectSource(const std::string& FileName) {
    SourceFile = FindEffectSourceFile(EffectsBaseFolder);
    if (SourceFile.empty())
        throw TEffectError("Cannot open file \"" +
                           platform::paths::join(
                               platform::paths::join(EffectsBaseFolder, "Effects/fx"), FileName) +
                           "\" (nor its .fxc)");
    const std::string source = ReadEffectSource(SourceFile);
    // Tested after the read, so a missing file is reported even when there is no device.
    if (!D3D11Device)
        throw TEffectError("Effect \"" + SourceFile + "\" needs a device");
    std::string errors;
    if (gfx::Failed(D3D11Device->CreateEffect(source, Effect, errors)) || !Effect)
        throw TEffectError("Effect \"" + SourceFile + "\" does not compile:\n" + errors);
}

TEffectDX11File& TEffects::GetEffect() {
    // If the constructor throws, Effect stays null and the next call tries the whole load again.
    if (!Effect)
        Effect = std::make_unique<TEffectDX11File>();
    return *Effect;
}
