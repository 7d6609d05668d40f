/*
 * Checks the creation of a landscape's folder tree, the list of landscapes offered to the user,
 * and the test for a valid install folder. Every test builds its own install folder in a temporary
 * place and passes it with a trailing slash. The returned lists are compared as well as the
 * folders on disk.
 */
#include "landscape_editing/core/LandscapeFolders.h"
#include "landscape_editing/core/KorvelInstall.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::testing::TempDir;
namespace fs = std::filesystem;

TEST(LandscapeFolders, ANewLandscapeGetsAllTwentyFourSubFolders) {
    TempDir install;
    const auto created = CreateLandscapeFolders(install.str() + "/", "Alps");
    EXPECT_EQ(LandscapeSubFolders().size(), 24u);
    EXPECT_EQ(created.size(), 2u + 24u); // Landscapes, Alps, and the sub-folders
    for (const std::string& sub : LandscapeSubFolders())
        EXPECT_TRUE(fs::is_directory(install.path() / "Landscapes/Alps" / sub)) << sub;
}

// Creation must be repeatable on a landscape in use: it fills gaps, returns just the folders it
// made and leaves files as they are.
TEST(LandscapeFolders, OnlyTheMissingOnesAreCreatedAndFilesStay) {
    TempDir install;
    install.write("Landscapes/Alps/Alps.trn", "terrain");
    install.write("Landscapes/Alps/textures/t000000.bmp", "texture"); // other letter case
    install.write("Landscapes/Alps/Working/HeightMaps/h.tr3", "heights");
    const auto created = CreateLandscapeFolders(install.str() + "/", "Alps");
    // Landscapes and Alps exist already, so unlike for a new landscape they add nothing to the
    // count.
    EXPECT_EQ(created.size(), 24u - 3u); // Textures, Working, Working/HeightMaps exist
    for (const std::string& path : created)
        EXPECT_EQ(path.find("extures/t000000"), std::string::npos);
    // The existing "textures" counts as Textures. On a file system that tells case apart, a second
    // folder would otherwise split the landscape's files between the two.
    EXPECT_FALSE(fs::exists(install.path() / "Landscapes/Alps/Textures"));
    EXPECT_EQ(install.read("Landscapes/Alps/Alps.trn"), "terrain");
    EXPECT_EQ(install.read("Landscapes/Alps/textures/t000000.bmp"), "texture");
    EXPECT_EQ(install.read("Landscapes/Alps/Working/HeightMaps/h.tr3"), "heights");
    // A second run finds everything in place and returns an empty list.
    EXPECT_TRUE(CreateLandscapeFolders(install.str() + "/", "Alps").empty());
}

TEST(LandscapeFolders, ChooserListsSubFoldersSorted) {
    TempDir install;
    install.write("Landscapes/zeta/a.trn", "");
    install.write("Landscapes/Alps/a.trn", "");
    install.write("Landscapes/beta/a.trn", "");
    // A plain file beside the landscape folders must not appear as a landscape.
    install.write("Landscapes/file.txt", "");
    EXPECT_EQ(ListLandscapeNames(install.str() + "/"),
              (std::vector<std::string>{"Alps", "beta", "zeta"}));
    // An install folder without Landscapes gives an empty list, not an error.
    TempDir empty;
    EXPECT_TRUE(ListLandscapeNames(empty.str() + "/").empty());
}

TEST(KorvelInstall, FolderMustHoldTheSimulator) {
    TempDir install;
    EXPECT_FALSE(InstallFolderValid(install.str() + "/"));
    EXPECT_FALSE(InstallFolderValid(""));
    EXPECT_FALSE(InstallFolderValid(install.str() + "/missing/"));
    // An empty file is enough, since the check is for the presence of the program and not its
    // contents.
    install.write("Tarvik.exe", "");
    EXPECT_TRUE(InstallFolderValid(install.str() + "/"));
}
