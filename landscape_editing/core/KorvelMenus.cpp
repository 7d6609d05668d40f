#include "landscape_editing/core/KorvelMenus.h"

namespace {

using C = KorvelCommand;

TKorvelMenuItem Item(const char* caption, C command, const char* shortcut = "",
                     bool separatorAfter = false) {
    TKorvelMenuItem item;
    item.Caption = caption;
    item.Shortcut = shortcut;
    item.Command = command;
    item.SeparatorAfter = separatorAfter;
    return item;
}

TKorvelMenuItem Switch(const char* caption, ViewSwitch which, const char* shortcut,
                       bool separatorAfter = false) {
    TKorvelMenuItem item = Item(caption, C::ToggleViewSwitch, shortcut, separatorAfter);
    item.Switch = which;
    item.SettingsKey = WrittenSwitchKey(which);
    return item;
}

TKorvelMenuItem OnSelection(TKorvelMenuItem item) {
    item.NeedsSelection = true;
    return item;
}

std::vector<TKorvelMenu> MakeMainMenu() {
    TKorvelMenu file{
        "File",
        {
            Item("New landscape", C::NewLandscape, "", true),
            Item("Save landscape", C::SaveLandscape, "Ctrl+S"),
            Item("Save landscape +", C::SaveLandscapeWithBackups, "Ctrl+Alt+S", true),
            Item("Export flightplanner map (BMP)", C::ExportMap),
            Item("Export forest maps (FOR)", C::ExportForestMaps),
            Item("Export thermal map (TM3)", C::ExportThermalMap),
            Item("Export clipped airspace (AIR)", C::ExportClippedAirspace, "", true),
            Item("Export terrain hash (THA)", C::ExportTHA),
            Item("Export forest hash (FHA)", C::ExportFHA),
            Item("Export autogen hash (OHA)", C::ExportOHA),
            Item("Export airspace hash (AHA)", C::ExportAHA, "", true),
            Item("Export textures to DDS", C::ExportDDSTextures),
            Item("Export TRN from TR3", C::ExportTRNFromTR3, "", true),
            Item("Export terrain OBJ from TR3", C::ExportAllPatchOBJ),
            Item("Export TR3 from modified terrain OBJ", C::ImportTR3FromOBJ, "", true),
            Item("Export autogen C3D from OBJ", C::ExportC3DFromOBJ, "", true),
            Item("Exit", C::Exit),
        },
        std::nullopt};
    TKorvelMenu view{"View",
                     {
                         Switch("Auto hide objects", ViewSwitch::AutoHideObjects, "", true),
                         Switch("Draw textures", ViewSwitch::DrawTextures, "F1"),
                         Switch("Draw turnpoints", ViewSwitch::DrawTurnPoints, "F2"),
                         Switch("Draw zoom status", ViewSwitch::DrawZoomStatus, "F3"),
                         Switch("Draw patch grid", ViewSwitch::DrawPatchGrid, "F4"),
                         Switch("Draw tile grid", ViewSwitch::DrawTileGrid, "F5"),
                         Switch("Draw low res forest map", ViewSwitch::DrawLowResForestMap, "F6"),
                     },
                     std::nullopt};
    TKorvelMenu tools{"Tools",
                      {
                          Item("Check for missing files", C::CheckMissingFiles),
                          Item("Check for missing c3d files", C::CheckMissingC3DFiles),
                          Item("Check autogen files and hashlist", C::CheckAutogen, "", true),
                          Item("Import V2 albedo map (TDM)", C::ImportTDM),
                          Item("Import tile size textures", C::ImportTileTextures),
                          Item("Import tile size forest maps", C::ImportTileForestMaps, "", true),
                          Item("Export terrain heightmap textures", C::ExportHeightmapTextures),
                          Item("Export terrain to Terragen tiles", C::ExportTerragenTiles),
                          Item("Export terrain to RAW format", C::ExportRaw),
                          Item("Export field map to tile size tiles", C::ExportFieldMapTiles),
                      },
                      std::nullopt};
    TKorvelMenu about{"About", {}, C::About};
    return {file, view, tools, about};
}

} // namespace

const std::vector<TKorvelMenu>& KorvelMainMenu() {
    static const std::vector<TKorvelMenu> menu = MakeMainMenu();
    return menu;
}

const TKorvelMenu& KorvelCalibrationPopup() {
    static const TKorvelMenu menu{
        "", {Item("Add calibration point here", C::AddCalibrationPoint)}, std::nullopt};
    return menu;
}

const TKorvelMenu& KorvelPatchPopup() {
    static const TKorvelMenu menu{"",
                                  {Item("Export TR3 to 22.5m OBJ", C::ExportPatchOBJ),
                                   Item("Export modified 22.5m OBJ to TR3f", C::ImportPatchTR3f)},
                                  std::nullopt};
    return menu;
}

const TKorvelMenu& KorvelAirportPopup() {
    static const TKorvelMenu menu{
        "",
        {Item("Add", C::AddAirport), OnSelection(Item("Delete", C::DeleteAirport)),
         OnSelection(Item("Use generic files", C::UseGenericAirportFiles, "", true)),
         OnSelection(Item("Properties", C::AirportProperties))},
        std::nullopt};
    return menu;
}
