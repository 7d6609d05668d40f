#pragma once

#include "platform/Ini.h"

#include <cstdint>
#include <string>

// Korvel's own settings file, "Settings.ini" beside the executable.
struct TViewSwitches {
    bool AutoHideObjects = false;
    bool DrawTextures = true;
    bool DrawTurnPoints = false;
    bool DrawZoomStatus = true;
    bool DrawPatchGrid = true;
    bool DrawTileGrid = true;
    bool DrawLowResForestMap = false;
};

// The View switches, as the menu items and the settings file name them.
enum class ViewSwitch {
    AutoHideObjects,
    DrawTextures,
    DrawTurnPoints,
    DrawZoomStatus,
    DrawPatchGrid,
    DrawTileGrid,
    DrawLowResForestMap
};

class TKorvelSettings {
public:
    explicit TKorvelSettings(std::string fileName) : ini_(std::move(fileName)) {}

    // "Settings.ini" in the folder of the running executable.
    static std::string DefaultFileName();

    TViewSwitches ReadSwitches() const;
    std::int32_t ReadMaxTextureSize() const;

    // Writes the switch at once as 1 or 0 under the key name the menu uses.
    bool WriteSwitch(ViewSwitch which, bool value);
    // Written only when 1..1024; other values are kept out of the file. True when written.
    bool WriteMaxTextureSizeAtClose(std::int32_t value);

    platform::TIniFile& Ini() { return ini_; }

private:
    platform::TIniFile ini_;
};

bool& SwitchField(TViewSwitches& switches, ViewSwitch which);
// The key under [Preferences] that toggling the switch writes.
const char* WrittenSwitchKey(ViewSwitch which);
