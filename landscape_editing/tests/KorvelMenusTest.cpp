// The landscape editor's menu tree, item by item, and the checks and copy its commands make.
#include "landscape_editing/core/KorvelMenus.h"
#include "landscape_editing/core/GroundObjs.h"
#include "landscape_editing/core/LandscapeFileChecks.h"
#include "landscape_editing/core/NewLandscape.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// What one menu item should look like. The defaults describe a plain command, so a row names only
// what differs; a settings key that is not empty marks a check item.
struct Row {
    std::string caption;
    std::string shortcut = "";
    std::string settingsKey = ""; // a check item writes it
    bool separatorAfter = false;
    bool needsSelection = false;
};

struct MenuCase {
    std::string name;
    std::vector<Row> rows;
};

// Compares item by item, in order. The ASSERT on the sizes keeps the index in range; it leaves
// only this function, so the calling test goes on to its next menu.
void ExpectMenu(const TKorvelMenu& menu, const std::vector<Row>& rows) {
    ASSERT_EQ(menu.Items.size(), rows.size()) << menu.Caption;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TKorvelMenuItem& item = menu.Items[i];
        const Row& row = rows[i];
        SCOPED_TRACE(row.caption);
        EXPECT_EQ(item.Caption, row.caption);
        EXPECT_EQ(item.Shortcut, row.shortcut);
        // An item has a switch exactly when its row has a settings key, so a check item without a
        // key fails, and so does a key on a plain command.
        EXPECT_EQ(item.Switch.has_value(), !row.settingsKey.empty());
        EXPECT_EQ(item.SettingsKey, row.settingsKey);
        EXPECT_EQ(item.SeparatorAfter, row.separatorAfter);
        EXPECT_EQ(item.NeedsSelection, row.needsSelection);
    }
}

// Seven separators split the 17 items into eight groups. Only the two save commands have
// shortcuts.
const std::vector<Row> kFile = {
    {"New landscape", "", "", true},
    {"Save landscape", "Ctrl+S"},
    {"Save landscape +", "Ctrl+Alt+S", "", true},
    {"Export flightplanner map (BMP)"},
    {"Export forest maps (FOR)"},
    {"Export thermal map (TM3)"},
    {"Export clipped airspace (AIR)", "", "", true},
    {"Export terrain hash (THA)"},
    {"Export forest hash (FHA)"},
    {"Export autogen hash (OHA)"},
    {"Export airspace hash (AHA)", "", "", true},
    {"Export textures to DDS"},
    {"Export TRN from TR3", "", "", true},
    {"Export terrain OBJ from TR3"},
    {"Export TR3 from modified terrain OBJ", "", "", true},
    {"Export autogen C3D from OBJ", "", "", true},
    {"Exit"},
};

// Each row has a key, so each must be a check item. Keys are compared letter for letter, and they
// do not all follow one pattern of capitals: "DrawPatchGrid" but "Drawtilegrid".
const std::vector<Row> kView = {
    {"Auto hide objects", "", "AutoHideObjects", true},
    {"Draw textures", "F1", "DrawTextures"},
    {"Draw turnpoints", "F2", "DrawTurnpoints"},
    {"Draw zoom status", "F3", "DrawZoomStatus"},
    {"Draw patch grid", "F4", "DrawPatchGrid"},
    {"Draw tile grid", "F5", "Drawtilegrid"},
    {"Draw low res forest map", "F6", "Drawlowresforestmap"},
};

// Plain commands without shortcuts, in three groups.
const std::vector<Row> kTools = {
    {"Check for missing files"},
    {"Check for missing c3d files"},
    {"Check autogen files and hashlist", "", "", true},
    {"Import V2 albedo map (TDM)"},
    {"Import tile size textures"},
    {"Import tile size forest maps", "", "", true},
    {"Export terrain heightmap textures"},
    {"Export terrain to Terragen tiles"},
    {"Export terrain to RAW format"},
    {"Export field map to tile size tiles"},
};

TEST(KorvelMenus, MainMenuHoldsEveryItemInOrder) {
    const std::vector<TKorvelMenu>& menus = KorvelMainMenu();
    // Must stop the test on failure, as the menus are indexed up to 3 below.
    ASSERT_EQ(menus.size(), 4u);
    EXPECT_EQ(menus[0].Caption, "File");
    ExpectMenu(menus[0], kFile);
    EXPECT_EQ(menus[1].Caption, "View");
    ExpectMenu(menus[1], kView);
    EXPECT_EQ(menus[2].Caption, "Tools");
    ExpectMenu(menus[2], kTools);
    // "About" is a command of the menu bar itself.
    EXPECT_EQ(menus[3].Caption, "About");
    EXPECT_TRUE(menus[3].Items.empty());
    EXPECT_EQ(menus[3].Command, KorvelCommand::About);
    // File, View and Tools only open their items, so they hold no command of their own.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(menus[std::size_t(i)].Command) << menus[std::size_t(i)].Caption;
}

// Rows without the last flag must not ask for a selection, which holds for the calibration and
// patch menus as a whole.
TEST(KorvelMenus, PopUpMenus) {
    ExpectMenu(KorvelCalibrationPopup(), {{"Add calibration point here"}});
    ExpectMenu(KorvelPatchPopup(),
               {{"Export TR3 to 22.5m OBJ"}, {"Export modified 22.5m OBJ to TR3f"}});
    // A separator stands before "Properties"; all but "Add" need a selected airport.
    ExpectMenu(KorvelAirportPopup(), {{"Add"},
                                      {"Delete", "", "", false, true},
                                      {"Use generic files", "", "", true, true},
                                      {"Properties", "", "", false, true}});
}

// Two items running one command would hide a command the user cannot reach.
TEST(KorvelMenus, EachCommandHasOneItemAndEachSwitchOneCheckItem) {
    // Pointers to the menus themselves, which works because the functions return references to
    // menus that outlive the call. The main menus and the three pop-ups go through the same count.
    std::vector<const TKorvelMenu*> menus;
    for (const TKorvelMenu& menu : KorvelMainMenu())
        menus.push_back(&menu);
    menus.push_back(&KorvelCalibrationPopup());
    menus.push_back(&KorvelPatchPopup());
    menus.push_back(&KorvelAirportPopup());
    std::set<KorvelCommand> commands;
    std::set<ViewSwitch> switches;
    std::size_t items = 0;
    for (const TKorvelMenu* menu : menus) {
        // A menu that is a command itself, as "About" is, counts as one item.
        if (menu->Command) {
            EXPECT_TRUE(commands.insert(*menu->Command).second) << menu->Caption;
            ++items;
        }
        for (const TKorvelMenuItem& item : menu->Items) {
            ++items;
            // Check items all run ToggleViewSwitch, so that command would repeat; they are told
            // apart by their switch and kept out of the set of commands.
            if (item.Switch) {
                EXPECT_EQ(item.Command, KorvelCommand::ToggleViewSwitch) << item.Caption;
                EXPECT_TRUE(switches.insert(*item.Switch).second) << item.Caption;
            } else {
                EXPECT_TRUE(commands.insert(item.Command).second) << item.Caption;
            }
        }
    }
    EXPECT_EQ(switches.size(), 7u);
    // A repeated command or switch is counted as an item but not added to its set, so the sum
    // would fall short. The menus above give 17 + 10 + 1 + 7 = 35 commands and 7 switches for 42
    // items.
    EXPECT_EQ(commands.size() + switches.size(), items);
    // Every command but the switch toggle, the last enumerator being AirportProperties.
    const std::size_t enumerators = std::size_t(KorvelCommand::AirportProperties) + 1;
    // The count of enumerators is the last one's value plus 1, which needs them to run from 0
    // without gaps and AirportProperties to stay last. A new command placed before it without a
    // menu item fails here.
    EXPECT_EQ(commands.size(), enumerators - 1);
}

// ---- "Check for missing files" and "Check for missing c3d files" ----

struct MissingFilesCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    std::string name;
    std::vector<std::string> present; // extensions of Landscapes/Land/Land.*
    std::vector<std::string> missing;
};

// Holds no state; it only ties the cases to the test body.
class MissingFiles : public ::testing::TestWithParam<MissingFilesCase> {};

TEST_P(MissingFiles, ListsTheMissingOnesInOrder) {
    // A new install for each case, holding just the files listed as present, so nothing carries
    // over from one case to the next.
    platform::testing::TempDir install;
    for (const std::string& ext : GetParam().present)
        install.write("Landscapes/Land/Land" + ext, "x");
    EXPECT_EQ(MissingLandscapeFiles(install.str() + "/", "Land"), GetParam().missing);
}

// In the order in which missing files are reported, as the "None" case below shows.
const std::vector<std::string> kAll = {".trn", ".apt", ".obj", ".bmp",
                                       ".tdm", ".ini", ".tha", ".fha"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFiles,
    ::testing::Values(
        MissingFilesCase{"All", kAll, {}},
        MissingFilesCase{"OnlyTerrainAirportsObjects",
                         {".trn", ".apt", ".obj"},
                         {"Missing landscape map (*.bmp)", "Missing thermal map (*.tdm)",
                          "Missing settings file (*.ini)", "Missing terrain hash file (*.tha)",
                          "Missing forest hash file (*.fha)"}},
        // The thermal map the editor exports is a .tm3.
        MissingFilesCase{"ThermalMapAsTm3",
                         {".trn", ".apt", ".obj", ".bmp", ".tm3", ".ini", ".tha", ".fha"},
                         {}},
        // Files copied from Windows in other capitals are found.
        MissingFilesCase{
            "OtherCapitals", {".TRN", ".Apt", ".obj", ".BMP", ".tdm", ".INI", ".tha", ".FHA"}, {}},
        MissingFilesCase{"None",
                         {},
                         {"Missing terrain file (*.trn)", "Missing airports file (*.apt)",
                          "Missing objects file (*.obj)", "Missing landscape map (*.bmp)",
                          "Missing thermal map (*.tdm)", "Missing settings file (*.ini)",
                          "Missing terrain hash file (*.tha)",
                          "Missing forest hash file (*.fha)"}}),
    [](const auto& info) { return info.param.name; });

// Tells apart two rules on letter case: the search for a file ignores it, so "Barn" is met by
// barn.c3d, but types are compared exactly.
TEST(MissingObjectModels, EachMissingTypeOnceInListOrder) {
    platform::testing::TempDir install;
    install.write("Landscapes/Land/World/Objects/House.c3d", "m");
    install.write("World/Objects/Tree.c3d", "m"); // only in the install's shared folder
    install.write("World/Objects/barn.c3d", "m"); // found in another letter case
    // No none.obj is written, so the list starts without objects, and the first check covers a
    // landscape that has none.
    TGroundObjs objects((install.path() / "none.obj").string(), nullptr);
    EXPECT_TRUE(MissingObjectModels(objects, install.str() + "/", "Land").empty());
    // Tree, House and Barn have models. The rest are reported at their first place in this list,
    // Mast second, Silo fifth and mast eighth, and the second "Mast" adds nothing.
    for (const char* type : {"Tree", "Mast", "House", "Tree", "Silo", "Mast", "Barn", "mast"})
        objects.AddObject({}, type, 1, 0);
    // Types compare exactly: "mast" is a type of its own, missing like "Mast".
    EXPECT_EQ(MissingObjectModels(objects, install.str() + "/", "Land"),
              (std::vector<std::string>{"Mast", "Silo", "mast"}));
}

// ---- "New landscape" ----

TEST(NewLandscape, NameComesFromATerrainFileName) {
    // Only the last ".trn" is cut off, in any letter case, and both kinds of slash end a folder.
    // "...trn" would leave ".." and "..trn" would leave ".", which as folder names mean the parent
    // and the folder itself, so both give no name, like a file called just ".trn".
    const struct {
        const char* path;
        const char* name;
    } cases[] = {
        {"/data/Alps.trn", "Alps"},
        {"/data/Alps.TRN", "Alps"},
        {"C:\\maps\\Jura.trn", "Jura"},
        {"/data/two.dots.trn", "two.dots"},
        {"/data/Alps.ter", ""},
        {"/data/.trn", ""},
        {"/data/trn", ""},
        {"/data/...trn", ""},
        {"/data/..trn", ""},
        {"/data/Alps.trn.bak", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LandscapeNameFromTerrainFile(c.path), c.name) << c.path;
}

TEST(NewLandscape, CopyIsWholeAndNeverReplacesAFile) {
    platform::testing::TempDir install, source;
    const std::string terrain = source.write("Alps.trn", std::string(5000, 'h')).string();
    // The landscape's folder is made here, before the copy is asked for.
    std::filesystem::create_directories(install.path() / "Landscapes/Alps");
    CopyNewLandscapeTerrain(terrain, install.str() + "/", "Alps");
    EXPECT_EQ(install.read("Landscapes/Alps/Alps.trn"), std::string(5000, 'h'));

    // A second copy onto the first fails and keeps it.
    source.write("Alps.trn", "other");
    // Other text now stands in the same source file, so a copy that went through would show in the
    // target. ADD_FAILURE covers a call that returns without throwing; the error has to name the
    // target file.
    try {
        CopyNewLandscapeTerrain(terrain, install.str() + "/", "Alps");
        ADD_FAILURE() << "replaced an existing terrain file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("Alps/Alps.trn"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(install.read("Landscapes/Alps/Alps.trn"), std::string(5000, 'h'));

    // A source that cannot be read leaves nothing behind and is named.
    std::filesystem::create_directories(install.path() / "Landscapes/Jura");
    const std::string gone = (source.path() / "Jura.trn").string();
    try {
        CopyNewLandscapeTerrain(gone, install.str() + "/", "Jura");
        ADD_FAILURE() << "copied a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(gone), std::string::npos) << error.what();
    }
    // Not even an empty target may remain, since a later copy would then refuse to replace it.
    EXPECT_FALSE(std::filesystem::exists(install.path() / "Landscapes/Jura/Jura.trn"));
}

} // namespace
