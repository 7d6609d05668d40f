/*
 * Fills a temporary folder with files, subfolders and symbolic links and looks names up through an
 * index of it. Find gives the full path in the spelling on disk, or an empty string for a name not
 * listed.
 */
#include "landscape_editing/core/FolderIndex.h"
#include "RecordBuilders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The listing holds every entry but folders (links to folders included), found in any case.
TEST(FolderIndexTest, FindsFilesAndLinksButNoFoldersInAnyLetterCase) {
    namespace fs = std::filesystem;
    QTemporaryDir temp;
    const std::string dir = temp.path().toStdString() + "/Tiles/";
    WriteFile(dir + "h000001.tr3", {1});
    WriteFile(dir + ".hidden", {1});
    fs::create_directories(dir + "h000002.tr3");
    fs::create_directories(dir + "Sub");
    fs::create_symlink("Sub", dir + "h000003.tr3");
    // A dangling link is still listed, as only links that lead to a folder are left out.
    fs::create_symlink("gone", dir + "h000004.tr3");
    fs::create_symlink("h000001.tr3", dir + "h000005.tr3");

    // The folder itself is named in another case here, yet the paths found come back under
    // "Tiles".
    const TFolderIndex index(temp.path().toStdString() + "/TILES");
    struct Case {
        const char* name;
        const char* found; // "" when not listed
    };
    const Case cases[] = {
        {"h000001.tr3", "h000001.tr3"},
        {"H000001.TR3", "h000001.tr3"},
        {".HIDDEN", ".hidden"},
        {"h000002.tr3", ""},
        {"h000003.tr3", ""},
        {"h000004.tr3", "h000004.tr3"},
        {"h000005.tr3", "h000005.tr3"},
        {"h000006.tr3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(index.Find(c.name), *c.found ? dir + c.found : std::string());
    }
    EXPECT_TRUE(TFolderIndex(dir + "Missing").Find("h000001.tr3").empty());
}

} // namespace
