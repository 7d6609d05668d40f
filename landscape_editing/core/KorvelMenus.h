#pragma once

#include "landscape_editing/core/KorvelSettings.h"

#include <optional>
#include <string>
#include <vector>

// Every command of the landscape editor's main menu and pop-up menus.
enum class KorvelCommand {
    NewLandscape,
    SaveLandscape,
    SaveLandscapeWithBackups,
    ExportMap,
    ExportForestMaps,
    ExportThermalMap,
    ExportClippedAirspace,
    ExportTHA,
    ExportFHA,
    ExportOHA,
    ExportAHA,
    ExportDDSTextures,
    ExportTRNFromTR3,
    ExportAllPatchOBJ,
    ImportTR3FromOBJ,
    ExportC3DFromOBJ,
    Exit,
    ToggleViewSwitch,
    CheckMissingFiles,
    CheckMissingC3DFiles,
    CheckAutogen,
    ImportTDM,
    ImportTileTextures,
    ImportTileForestMaps,
    ExportHeightmapTextures,
    ExportTerragenTiles,
    ExportRaw,
    ExportFieldMapTiles,
    About,
    AddCalibrationPoint,
    ExportPatchOBJ,
    ImportPatchTR3f,
    AddAirport,
    DeleteAirport,
    UseGenericAirportFiles,
    AirportProperties,
};

struct TKorvelMenuItem {
    std::string Caption;
    std::string Shortcut; // key text such as "Ctrl+Alt+S"; empty when none
    KorvelCommand Command = KorvelCommand::About;
    // A check item that shows this switch; toggling writes SettingsKey under [Preferences].
    std::optional<ViewSwitch> Switch;
    std::string SettingsKey;
    bool SeparatorAfter = false;
    // Airport list: usable only while an airport is selected.
    bool NeedsSelection = false;
};

struct TKorvelMenu {
    std::string Caption;
    std::vector<TKorvelMenuItem> Items;
    // A top-level entry without items that is itself a command ("About").
    std::optional<KorvelCommand> Command;
};

// "File", "View", "Tools" and "About", in menu bar order.
const std::vector<TKorvelMenu>& KorvelMainMenu();
// The map's pop-up while the calibration points are edited.
const TKorvelMenu& KorvelCalibrationPopup();
// The map's pop-up of the select and move tools: exports of the patch under the mouse.
const TKorvelMenu& KorvelPatchPopup();
// The airport list's pop-up.
const TKorvelMenu& KorvelAirportPopup();
