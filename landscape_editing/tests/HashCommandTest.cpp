// korvel -hash run as a process: the lists it writes against the document's menu exports.
#include "KorvelProcess.h"
#include "LandscapeFixture.h"
#include "RecordBuilders.h"
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/RecordingMessages.h"
#include "tools/make-sample-install/SampleParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace korvel_process;
using platform::testing::TempDir;

namespace {

struct TLists {
    std::string Tha, Fha;
};

// Runs korvel -hash name over the install and returns the two lists it wrote.
TLists HashCommand(const std::string& install, const std::string& name) {
    TempDir config;
    PointRegistryAt(config, install);
    const std::string dir = install + "Landscapes/" + name + "/" + name;
    // Both lists are removed first because MenuExports writes to the same two paths, and a list
    // left there could pass for one that the command wrote. Removing a file that is not there is
    // no error.
    std::filesystem::remove(dir + ".tha");
    std::filesystem::remove(dir + ".fha");
    const KorvelRun run = RunKorvel(config, {"-hash", name});
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, so it cannot stand in a
    // function that returns one. After a failure the lists are still read and compared.
    EXPECT_EQ(run.status, 0) << run.errors;
    // Qt may note its platform on stderr; the program's own reports carry their caption.
    EXPECT_EQ(run.errors.find("Error: "), std::string::npos) << run.errors;
    return {ReadText(dir + ".tha"), ReadText(dir + ".fha")};
}

// The lists of File > "Export terrain hash (THA)" and "Export forest hash (FHA)".
TLists MenuExports(const std::string& install, const std::string& name, int& patches) {
    // Loads the landscape in this process and calls the two exports directly. They write over the
    // command's files, so HashCommand must have read its lists into strings before this runs. The
    // patch count goes back through the reference for the caller to check its own grid against.
    platform::RecordingMessages messages;
    TLandscapeSettings settings;
    settings.InstallFolder = install;
    settings.ViewWidth = 64;
    settings.ViewHeight = 48;
    TLandscape land(install + "Landscapes/" + name + "/" + name, settings,
                    {&messages, nullptr, nullptr, nullptr, nullptr});
    EXPECT_TRUE(land.ExportTHA());
    EXPECT_TRUE(land.ExportFHA());
    patches = land.PatchesX * land.PatchesY;
    const std::string dir = install + "Landscapes/" + name + "/" + name;
    return {ReadText(dir + ".tha"), ReadText(dir + ".fha")};
}

// The command's terrain list is the menu's with "<key> 0" for every patch without a tile.
std::string WithMissingTiles(const std::string& menuTha, int patchesX, int patchesY) {
    // Each line is kept whole under its first six characters, the key: "000001 123\r\n" is stored
    // with its line end under "000001". The loop steps from one "\r\n" to the next, so the text
    // has to end in one.
    std::map<std::string, std::string> lines;
    for (std::size_t at = 0; at < menuTha.size();) {
        const std::size_t end = menuTha.find("\r\n", at);
        lines[menuTha.substr(at, 6)] = menuTha.substr(at, end + 2 - at);
        at = end + 2;
    }
    std::string all;
    // Walks y inside x, which is the order of the command's list: 000000, 000001 and so on, then
    // 001000. With a 4 by 3 grid and only 002001 in the menu's list, that line comes eighth, after
    // seven lines made here.
    for (int x = 0; x < patchesX; ++x)
        for (int y = 0; y < patchesY; ++y) {
            const std::string key = PatchKey(x, y);
            all += lines.count(key) ? lines[key] : key + " 0\r\n";
        }
    return all;
}

// Runs the command before the menu exports, as both write the same files. The terrain list is
// filled up before it is compared; the forest lists must be equal as they are, since the menu's
// already has a line for each patch.
void ExpectCommandMatchesMenu(const std::string& install, const std::string& name, int patchesX,
                              int patchesY) {
    const TLists command = HashCommand(install, name);
    int patches = 0;
    const TLists menu = MenuExports(install, name, patches);
    ASSERT_EQ(patches, patchesX * patchesY);
    ASSERT_NE(menu.Tha, "") << "no height tile: the comparison would show nothing";
    EXPECT_EQ(command.Tha, WithMissingTiles(menu.Tha, patchesX, patchesY));
    EXPECT_EQ(command.Fha, menu.Fha);
}

} // namespace

// The forest tiles cover three forms: a three-digit name, a two-digit name (0302 is patch 3, 2,
// the last of the 4 by 3 grid) and an empty file, whose sum is 0. The height tile is a float one.
TEST(HashCommand, FixtureListsAreTheMenusButForMissingTiles) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir install;
    // HashCommand expects status 0, and without this file the run ends with an error although it
    // writes the lists.
    install.write("Tarvik.exe", "");
    const std::string dir = install.str() + "/Landscapes/Land/";
    fixture::WriteFull(dir);
    WriteFile(dir + "HeightMaps/22.5m/h002001.tr3f", Bytes(300, 9));
    WriteFile(dir + "ForestMaps/000001.for", Bytes(100, 1));
    WriteFile(dir + "ForestMaps/0302.for", Bytes(100, 2));
    WriteFile(dir + "ForestMaps/002000.for", {});
    ExpectCommandMatchesMenu(install.str() + "/", "Land", 4, 3);
}

TEST(HashCommand, SampleInstallListsAreTheMenusButForMissingTiles) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    TempDir install;
    sample::writeBaseInstall(install.path());
    sample::writeSampleLandscape(install.path());
    ExpectCommandMatchesMenu(install.str() + "/", "Sample", 4, 4);
}

// Nobody is at the screen: each failure is told on stderr and ends the run with a non-zero
// status. Only a landscape that is there gets its lists, even when the simulator is missing;
// with no install folder at all, the missing installation is the only thing told.
TEST(HashCommand, MissingInstallOrLandscapeIsToldOnStderr) {
    if (!KorvelBuilt())
        GTEST_SKIP() << "the program is not built in this tree";
    enum class Registry { None, Empty, MissingFolder, Install };
    // The three flags say what is put on disk: Tarvik.exe, the landscape's folder and its terrain
    // file. The last field is whether Land.tha must be there afterwards.
    struct Case {
        const char* what;
        Registry registry;
        bool simulator, folder, terrain;
        std::vector<std::string> args;
        const char* told;
        int lines; // of stderr: the missing installation is told in two, the others in one
        bool written;
    };
    // In the first three cases the landscape is complete, so the absent list shows that the run
    // stopped at the registry. The fourth tells the same message and yet writes, as only the
    // simulator is missing.
    const Case cases[] = {
        {"no registry file",
         Registry::None,
         true,
         true,
         true,
         {"-hash", "Land"},
         "Tarvik installation path could not be found in registry.",
         2,
         false},
        {"no registry value",
         Registry::Empty,
         true,
         true,
         true,
         {"-hash", "Land"},
         "Tarvik installation path could not be found in registry.",
         2,
         false},
        {"registry value naming no folder",
         Registry::MissingFolder,
         true,
         true,
         true,
         {"-hash", "Land"},
         "Tarvik installation path could not be found in registry.",
         2,
         false},
        {"no simulator",
         Registry::Install,
         false,
         true,
         true,
         {"-hash", "Land"},
         "Tarvik installation path could not be found in registry.",
         2,
         true},
        {"no landscape folder",
         Registry::Install,
         true,
         false,
         false,
         {"-hash", "Land"},
         "Landscape \"Land\"",
         1,
         false},
        {"no terrain file",
         Registry::Install,
         true,
         true,
         false,
         {"-hash", "Land"},
         "Land.trn",
         1,
         false},
        {"no landscape name",
         Registry::Install,
         true,
         true,
         true,
         {"-hash"},
         "Landscape \"\"",
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir config, install;
        switch (c.registry) {
        case Registry::None:
            break;
        case Registry::Empty:
            config.write("tarvik/registry.ini", "[Software\\Tarvik3]\n");
            break;
        case Registry::MissingFolder:
            PointRegistryAt(config, install.str() + "/nowhere/");
            break;
        case Registry::Install:
            PointRegistryAt(config, install.str() + "/");
            break;
        }
        if (c.simulator)
            install.write("Tarvik.exe", "");
        if (c.folder)
            std::filesystem::create_directories(install.path() / "Landscapes/Land");
        if (c.terrain)
            fixture::WriteTerrain(install.str() + "/Landscapes/Land");
        const KorvelRun run = RunKorvel(config, c.args);
        EXPECT_NE(run.status, 0);
        // A hung run also ends non-zero, so the check above would let it pass; 124 is the status
        // that the timeout command gives.
        EXPECT_NE(run.status, 124) << "timed out: the run waited for input";
        EXPECT_NE(run.errors.find(c.told), std::string::npos) << run.errors;
        // Counting line breaks catches a second report after the expected one, which the search
        // for the text would miss.
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), c.lines) << run.errors;
        EXPECT_EQ(std::filesystem::exists(install.path() / "Landscapes/Land/Land.tha"), c.written);
    }
}
