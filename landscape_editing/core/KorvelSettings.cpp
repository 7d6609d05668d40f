/*
 * Maps each view switch to its key names, its default and its field in TViewSwitches, and reads
 * and writes them through the ini file. keyOf holds the names and defaults, SwitchField picks the
 * field, and ReadSwitches joins the two by walking kAllSwitches. A new switch therefore needs an
 * entry in all three.
 */
#include "landscape_editing/core/KorvelSettings.h"

#include "platform/Paths.h"

namespace {
constexpr const char* kPreferences = "Preferences";

struct SwitchKey {
    const char* readKey;
    const char* writtenKey; // the menu writes some keys with other capitals; keys match caselessly
    bool fallback;
};

// The third value is used when the key is absent from the file. It repeats the default of the
// field in TViewSwitches, and the two should be changed together.
SwitchKey keyOf(ViewSwitch which) {
    switch (which) {
    case ViewSwitch::AutoHideObjects:
        return {"AutoHideObjects", "AutoHideObjects", false};
    case ViewSwitch::DrawTextures:
        return {"DrawTextures", "DrawTextures", true};
    case ViewSwitch::DrawTurnPoints:
        return {"DrawTurnPoints", "DrawTurnpoints", false};
    case ViewSwitch::DrawZoomStatus:
        return {"DrawZoomStatus", "DrawZoomStatus", true};
    case ViewSwitch::DrawPatchGrid:
        return {"DrawPatchGrid", "DrawPatchGrid", true};
    case ViewSwitch::DrawTileGrid:
        return {"DrawTileGrid", "Drawtilegrid", true};
    case ViewSwitch::DrawLowResForestMap:
        return {"Drawlowresforestmap", "Drawlowresforestmap", false};
    }
    // Reached only by a value outside the enum; the empty names keep the pointers valid.
    return {"", "", false};
}

// A switch left out of this list is never read from the file and keeps the default of its field.
constexpr ViewSwitch kAllSwitches[] = {ViewSwitch::AutoHideObjects,    ViewSwitch::DrawTextures,
                                       ViewSwitch::DrawTurnPoints,     ViewSwitch::DrawZoomStatus,
                                       ViewSwitch::DrawPatchGrid,      ViewSwitch::DrawTileGrid,
                                       ViewSwitch::DrawLowResForestMap};
} // namespace

// The reference points into s, so it serves for reading and for assigning, and must not outlive s.
bool& SwitchField(TViewSwitches& s, ViewSwitch which) {
    switch (which) {
    case ViewSwitch::AutoHideObjects:
        return s.AutoHideObjects;
    case ViewSwitch::DrawTextures:
        return s.DrawTextures;
    case ViewSwitch::DrawTurnPoints:
        return s.DrawTurnPoints;
    case ViewSwitch::DrawZoomStatus:
        return s.DrawZoomStatus;
    case ViewSwitch::DrawPatchGrid:
        return s.DrawPatchGrid;
    case ViewSwitch::DrawTileGrid:
        return s.DrawTileGrid;
    case ViewSwitch::DrawLowResForestMap:
        return s.DrawLowResForestMap;
    }
    return s.AutoHideObjects;
}

const char* WrittenSwitchKey(ViewSwitch which) {
    return keyOf(which).writtenKey;
}

std::string TKorvelSettings::DefaultFileName() {
    return platform::paths::executableDir() + "Settings.ini";
}

// Each field is overwritten, either by the value in the file or by the fallback from keyOf.
TViewSwitches TKorvelSettings::ReadSwitches() const {
    TViewSwitches result;
    for (ViewSwitch which : kAllSwitches) {
        const SwitchKey key = keyOf(which);
        SwitchField(result, which) = ini_.ReadBool(kPreferences, key.readKey, key.fallback);
    }
    return result;
}

// The value is not checked against a range here, so one edited by hand in the file reaches the
// caller as it is.
std::int32_t TKorvelSettings::ReadMaxTextureSize() const {
    return ini_.ReadInteger(kPreferences, "MaxTextureSize", 128);
}

// Reading uses the other spelling, so "DrawTurnpoints" written here is found again as
// "DrawTurnPoints" only because keys match without regard to case.
bool TKorvelSettings::WriteSwitch(ViewSwitch which, bool value) {
    return ini_.WriteBool(kPreferences, keyOf(which).writtenKey, value);
}

// Both ends are accepted, so 1 and 1024 are written while 0 and 1025 leave the earlier entry
// untouched.
bool TKorvelSettings::WriteMaxTextureSizeAtClose(std::int32_t value) {
    if (value < 1 || value > 1024)
        return false;
    return ini_.WriteInteger(kPreferences, "MaxTextureSize", value);
}
