/*
 * Builds the menus as plain data: captions, shortcuts and command values, with no handlers. Small
 * helpers make the items, MakeKorvelMainMenu puts them into the four top-level menus, and each
 * public function keeps its result in a local static. The tables are therefore built on the first
 * call and shared by later callers through a const reference that stays valid until the program
 * ends.
 */
#include "landscape_editing/core/KorvelMenus.h"

namespace {

using MenuCmd = KorvelCommand;

// Switch and SettingsKey stay empty, which is what marks a plain command. The command is a
// required argument because the field's default is About, so an item without one would pass for
// the About command.
TKorvelMenuItem CommandItem(const char* caption, MenuCmd command, const char* shortcut = "",
                            bool separatorAfter = false) {
    TKorvelMenuItem item;
    item.Caption = caption;
    item.Shortcut = shortcut;
    item.Command = command;
    item.SeparatorAfter = separatorAfter;
    return item;
}

// All switch items share the one command ToggleViewSwitch, so Switch is what tells them apart. The
// key is taken from WrittenSwitchKey, the same source WriteSwitch uses, so the menu and the
// settings file cannot drift apart: DrawTileGrid gives "Drawtilegrid".
TKorvelMenuItem SwitchItem(const char* caption, ViewSwitch which, const char* shortcut,
                           bool separatorAfter = false) {
    TKorvelMenuItem item =
        CommandItem(caption, MenuCmd::ToggleViewSwitch, shortcut, separatorAfter);
    item.Switch = which;
    item.SettingsKey = WrittenSwitchKey(which);
    return item;
}

// Works on its own copy of the item and returns it, so it can be wrapped around any other helper's
// result.
TKorvelMenuItem NeedingSelection(TKorvelMenuItem item) {
    item.NeedsSelection = true;
    return item;
}

// The menus are filled by position, so caption, items and command must follow the order of the
// fields in TKorvelMenu. The last value is nullopt for a menu that only opens its items. Some
// captions say Export where the command says Import, as with ImportTR3FromOBJ, so search by the
// command value and not by the caption.
std::vector<TKorvelMenu> MakeKorvelMainMenu() {
    TKorvelMenu file{
        "File",
        {
            CommandItem("New landscape", MenuCmd::NewLandscape, "", true),
            CommandItem("Save landscape", MenuCmd::SaveLandscape, "Ctrl+S"),
            CommandItem("Save landscape +", MenuCmd::SaveLandscapeWithBackups, "Ctrl+Alt+S", true),
            CommandItem("Export flightplanner map (BMP)", MenuCmd::ExportMap),
            CommandItem("Export forest maps (FOR)", MenuCmd::ExportForestMaps),
            CommandItem("Export thermal map (TM3)", MenuCmd::ExportThermalMap),
            CommandItem("Export clipped airspace (AIR)", MenuCmd::ExportClippedAirspace, "", true),
            CommandItem("Export terrain hash (THA)", MenuCmd::ExportTHA),
            CommandItem("Export forest hash (FHA)", MenuCmd::ExportFHA),
            CommandItem("Export autogen hash (OHA)", MenuCmd::ExportOHA),
            CommandItem("Export airspace hash (AHA)", MenuCmd::ExportAHA, "", true),
            CommandItem("Export textures to DDS", MenuCmd::ExportDDSTextures),
            CommandItem("Export TRN from TR3", MenuCmd::ExportTRNFromTR3, "", true),
            CommandItem("Export terrain OBJ from TR3", MenuCmd::ExportAllPatchOBJ),
            CommandItem("Export TR3 from modified terrain OBJ", MenuCmd::ImportTR3FromOBJ, "",
                        true),
            CommandItem("Export autogen C3D from OBJ", MenuCmd::ExportC3DFromOBJ, "", true),
            CommandItem("Exit", MenuCmd::Exit),
        },
        std::nullopt};
    // Each entry here is a check item. The order is that of the ViewSwitch values, and F1 to F6
    // follow it from the second entry on; the first has no shortcut.
    TKorvelMenu view{
        "View",
        {
            SwitchItem("Auto hide objects", ViewSwitch::AutoHideObjects, "", true),
            SwitchItem("Draw textures", ViewSwitch::DrawTextures, "F1"),
            SwitchItem("Draw turnpoints", ViewSwitch::DrawTurnPoints, "F2"),
            SwitchItem("Draw zoom status", ViewSwitch::DrawZoomStatus, "F3"),
            SwitchItem("Draw patch grid", ViewSwitch::DrawPatchGrid, "F4"),
            SwitchItem("Draw tile grid", ViewSwitch::DrawTileGrid, "F5"),
            SwitchItem("Draw low res forest map", ViewSwitch::DrawLowResForestMap, "F6"),
        },
        std::nullopt};
    TKorvelMenu tools{
        "Tools",
        {
            CommandItem("Check for missing files", MenuCmd::CheckMissingFiles),
            CommandItem("Check for missing c3d files", MenuCmd::CheckMissingC3DFiles),
            CommandItem("Check autogen files and hashlist", MenuCmd::CheckAutogen, "", true),
            CommandItem("Import V2 albedo map (TDM)", MenuCmd::ImportTDM),
            CommandItem("Import tile size textures", MenuCmd::ImportTileTextures),
            CommandItem("Import tile size forest maps", MenuCmd::ImportTileForestMaps, "", true),
            CommandItem("Export terrain heightmap textures", MenuCmd::ExportHeightmapTextures),
            CommandItem("Export terrain to Terragen tiles", MenuCmd::ExportTerragenTiles),
            CommandItem("Export terrain to RAW format", MenuCmd::ExportRaw),
            CommandItem("Export field map to tile size tiles", MenuCmd::ExportFieldMapTiles),
        },
        std::nullopt};
    // The reverse of the other three: no items, and a command on the entry itself, so code that
    // walks the menus must handle an empty item list.
    TKorvelMenu about{"About", {}, MenuCmd::About};
    return {file, view, tools, about};
}

} // namespace

// The static is initialised once, even if several threads make the first call.
const std::vector<TKorvelMenu>& KorvelMainMenu() {
    static const std::vector<TKorvelMenu> menu = MakeKorvelMainMenu();
    return menu;
}

// A pop-up has no title, so its caption is empty, and its command is nullopt because only the
// items act.
const TKorvelMenu& KorvelCalibrationPopup() {
    static const TKorvelMenu menu{
        "",
        {CommandItem("Add calibration point here", MenuCmd::AddCalibrationPoint)},
        std::nullopt};
    return menu;
}

const TKorvelMenu& KorvelPatchPopup() {
    static const TKorvelMenu menu{
        "",
        {CommandItem("Export TR3 to 22.5m OBJ", MenuCmd::ExportPatchOBJ),
         CommandItem("Export modified 22.5m OBJ to TR3f", MenuCmd::ImportPatchTR3f)},
        std::nullopt};
    return menu;
}

// "Add" is the one item without NeedingSelection, so an airport can still be added when the list
// is empty or nothing is selected.
const TKorvelMenu& KorvelAirportPopup() {
    static const TKorvelMenu menu{
        "",
        {CommandItem("Add", MenuCmd::AddAirport),
         NeedingSelection(CommandItem("Delete", MenuCmd::DeleteAirport)),
         NeedingSelection(
             CommandItem("Use generic files", MenuCmd::UseGenericAirportFiles, "", true)),
         NeedingSelection(CommandItem("Properties", MenuCmd::AirportProperties))},
        std::nullopt};
    return menu;
}
