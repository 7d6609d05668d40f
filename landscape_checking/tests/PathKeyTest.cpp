/*
 * Checks how differently spelled paths are brought to one key, how a name is joined to a folder
 * with or without a root it must stay under, and how a temporary work folder lives and dies. The
 * path tests are mostly tables of input and expected result, with the input printed on failure.
 * The work folder tests steer TWorkFolder through the TEMP environment variable, which the whole
 * process shares, so each sets it before constructing a folder and unsets it at the end.
 */
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/FileLookup.h"
#include "landscape_checking/core/WorkFolder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace checking;

TEST(PathKey, OneKeyForEverySpelling) {
    // The spellings differ in doubled separators, backslashes, capitals and a closing separator;
    // none of these may change the key.
    const char* same[] = {"/base/Landscapes/Sample/World/Objects/Hangar.c3d",
                          "/base//Landscapes\\Sample\\World\\objects/HANGAR.C3D",
                          "\\base\\\\landscapes/sample/world/objects/hangar.c3d/"};
    for (const char* p : same)
        EXPECT_EQ(pathKey(p), pathKey(same[0])) << p;
    // Case folding reaches letters beyond ASCII, and a closing slash does not count.
    EXPECT_TRUE(samePath("/Base/Écran", "/base/écran/"));
    EXPECT_FALSE(samePath("/base/a", "/base/b"));
    // The root keeps its slash, although a closing separator is dropped from longer paths.
    EXPECT_EQ(pathKey("/"), "/");
}

// Separators and capitals at each place of an eight-byte word and across words.
TEST(PathKey, KeysAndSlashesAtEveryPlaceOfAWord) {
    // The middle column only unifies and collapses separators, keeping capitals and a closing
    // slash; the key also folds case and drops that slash. So "abcdefgh\" becomes "abcdefgh/" and
    // then "abcdefgh". The characters @ [ ` { border the ASCII letter ranges and must stay as they
    // are.
    struct Case {
        const char *path, *slashed, *key;
    } cases[] = {
        {"abcdefg\\h", "abcdefg/h", "abcdefg/h"},
        {"abcdefgh\\", "abcdefgh/", "abcdefgh"},
        {"abcdefg//h", "abcdefg/h", "abcdefg/h"},
        {"abcdefg\\/h", "abcdefg/h", "abcdefg/h"},
        {"ABCDEFGHIJKLMNOP/QRSTUVWXYZ", "ABCDEFGHIJKLMNOP/QRSTUVWXYZ",
         "abcdefghijklmnop/qrstuvwxyz"},
        {"/World/@[`{Z/A.C3D", "/World/@[`{Z/A.C3D", "/world/@[`{z/a.c3d"},
        {"\\\\Server\\Share\\\\X", "/Server/Share/X", "/server/share/x"},
        {"/Base/Écran/Ä.DDS", "/Base/Écran/Ä.DDS", "/base/écran/ä.dds"},
        {"\\Base\\Écran\\Ä.DDS\\", "/Base/Écran/Ä.DDS/", "/base/écran/ä.dds"},
        {"ABCDEFGH/", "ABCDEFGH/", "abcdefgh"},
        {"/", "/", "/"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(slashes(c.path), c.slashed) << c.path;
        EXPECT_EQ(pathKey(c.path), c.key) << c.path;
    }
    // One odd byte at each place of a path running over three words.
    for (size_t at = 0; at + 1 < 20; ++at) {
        // Twenty bytes fill two eight-byte words and half of a third. The loop ends at 18, so a
        // two-byte insert still fits.
        const std::string plain(20, 'a');
        // Overwrites as many bytes as odd has, so the path stays 20 bytes long wherever it goes.
        auto with = [&](std::string_view odd) {
            return std::string(plain).replace(at, odd.size(), odd);
        };
        EXPECT_TRUE(singleSlashes(with("/"))) << at;
        EXPECT_FALSE(singleSlashes(with("//"))) << at;
        EXPECT_FALSE(singleSlashes(with("\\"))) << at;
        EXPECT_TRUE(singleSlashes(with("\xc3\xa9"))) << at;
        // With the second argument true, bytes beyond ASCII are refused as well, even where the
        // separators are in order.
        EXPECT_FALSE(singleSlashes(with("\xc3\xa9"), true)) << at;
        // The pair shrinks to one slash, leaving 19 bytes. At 18 that slash closes the path and is
        // still kept.
        EXPECT_EQ(slashes(with("//")), std::string(18, 'a').insert(at, "/")) << at;
        // Either separator alone with a capital after it, any two in a row, and a letter beyond
        // ASCII, at each place.
        EXPECT_EQ(pathKey(with("\\B")), with("/b")) << at;
        // At 5 the key is five letters, a slash and thirteen letters. At 18 the pair closes the
        // path, so the key loses it whole and 18 letters remain.
        for (const char* doubled : {"/\\", "//", "\\\\"})
            EXPECT_EQ(pathKey(with(doubled)), at + 2 < plain.size()
                                                  ? std::string(18, 'a').insert(at, "/")
                                                  : plain.substr(2))
                << at << doubled;
        // Only the second byte changes, from 89 to a9. At 7 and 15 the letter straddles two words,
        // so its lead byte lies in the word before.
        EXPECT_EQ(pathKey(with("\xc3\x89")), with("\xc3\xa9")) << at;
    }
}

TEST(PathKey, JoinLeavesOneSeparator) {
    // Separators on both sides of the seam give way to one forward slash, while a backslash
    // elsewhere in the folder stays.
    struct Case {
        const char *folder, *name, *joined;
    } cases[] = {{"/base/", "Landscapes", "/base/Landscapes"},
                 {"/base", "/Landscapes", "/base/Landscapes"},
                 {"C:\\base\\", "\\x", "C:\\base/x"},
                 {"/", "Landscapes", "/Landscapes"},
                 {"", "x", "x"}};
    for (const auto& c : cases)
        EXPECT_EQ(joinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

// A reference joined as the simulator's file system reads it, never climbing above its root.
TEST(PathKey, JoinWithinResolvesDotsAndStaysBelowTheRoot) {
    // A name without dot parts keeps its own backslashes; once a "." or ".." is resolved, the
    // result has forward slashes. From /b/L, "../t.dds" reaches /b/t.dds, but a second ".." would
    // leave /b and is refused.
    struct Case {
        const char *root, *folder, *name;
        const char* joined; // nullptr: refused
    } cases[] = {
        {"/b", "/b/L/S/World/Objects", "Textures\\t.dds", "/b/L/S/World/Objects/Textures\\t.dds"},
        {"/b", "/b/L/S/World/Objects", "..\\Textures\\t.dds", "/b/L/S/World/Textures/t.dds"},
        {"/b", "/b/L/S/World/Objects", "\\Textures\\t.dds", "/b/L/S/World/Objects/Textures\\t.dds"},
        {"/b/", "/b/L", "./x/../y.dds", "/b/L/y.dds"},
        {"/b", "/b/L", "../t.dds", "/b/t.dds"},
        {"/b", "/b/L", "../../t.dds", nullptr},
        {"/b", "/b", "..", nullptr},
        {"/b", "/other/M", "../t.dds", nullptr}, // not below the root: its own folder is
        {"/b", "/b/L", "C:\\t.dds", nullptr},
        {"/", "/b", "../t.dds", "/t.dds"},
        // Parts that only start or end with dots are names like any other.
        {"/b", "/b/L", "...\\t.dds", "/b/L/...\\t.dds"},
        {"/b", "/b/L", "a.\\.t", "/b/L/a.\\.t"},
        {"/b", "/b/L", ".hidden\\..\\t.dds", "/b/L/t.dds"},
        {"/b", "/b/L", "x\\.", "/b/L/x"},
        {"/b", "/b/L", "x/..", "/b/L"},
    };
    for (const auto& c : cases) {
        const auto joined = joinWithin(c.root, c.folder, c.name);
        // Leaves the test on a mismatch, so a path returned for a refused case is never compared
        // with a null pointer.
        ASSERT_EQ(joined.has_value(), c.joined != nullptr) << c.folder << " + " << c.name;
        if (joined) {
            EXPECT_EQ(*joined, c.joined) << c.folder << " + " << c.name;
        }
    }
}

// The keys of a reference in each place, one vector asked again and again: what an earlier
// call left in it never shows through.
TEST(PathKey, PlaceKeysInOrderSkippingPlacesItClimbsOutOf) {
    std::vector<std::string> keys{"left over"};
    struct Case {
        const char* name;
        std::vector<std::string> keys;
    } cases[] = {
        {"Tex\\A.DDS", {"/b/l/tex/a.dds", "/b/l/o/tex/a.dds", "/i/o/tex/a.dds"}},
        {"..\\A.dds", {"/b/a.dds", "/b/l/a.dds", "/i/a.dds"}},
        {"..\\..\\A.dds", {"/b/a.dds"}},
        {"C:\\A.dds", {}},
        {"a.dds", {"/b/l/a.dds", "/b/l/o/a.dds", "/i/o/a.dds"}},
    };
    for (const auto& c : cases) {
        // Each place is a root and a folder below it, and the keys follow the order of the places.
        // For "..\..\A.dds" only /b/L/O is deep enough, giving /b/a.dds; /b/L and /i/O would climb
        // above their roots. The drive path fits nowhere, so the vector must come back empty
        // rather than keep the previous keys.
        placeKeys(keys, c.name, {{"/b", "/b/L"}, {"/b", "/b/L/O"}, {"", "/x"}, {"/i", "/i/O"}});
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST(WorkFolder, PrivateFreshFolderPerRun) {
    QTemporaryDir root;
    const std::string rootPath = root.path().toStdString();
    // Must come before the folders are constructed, as they are expected below this path.
    setenv("TEMP", rootPath.c_str(), 1);
    std::string first;
    {
        TWorkFolder a, b;
        ASSERT_TRUE(a.valid()) << a.error();
        ASSERT_TRUE(b.valid());
        EXPECT_NE(a.path(), b.path()); // a second instance never shares copies
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(a.path().rfind(rootPath, 0), 0u);
        EXPECT_EQ(a.path().back(), '/');
        struct stat info {};
        ASSERT_EQ(stat(a.path().c_str(), &info), 0);
        // Only the owner may read, write or enter the folder.
        EXPECT_EQ(info.st_mode & 0777, 0700u);

        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before copyIn reads them.
        std::ofstream(rootPath + "/input.apt") << "records";
        const auto copy = a.copyIn(rootPath + "/input.apt", "airportemp.apt");
        ASSERT_TRUE(copy);
        EXPECT_TRUE(std::filesystem::exists(*copy));
        // A failed copy also removes the earlier file of that name; otherwise a caller could go on
        // to read the previous input as if it were the new one.
        EXPECT_FALSE(a.copyIn(rootPath + "/missing.apt", "airportemp.apt"));
        EXPECT_FALSE(std::filesystem::exists(*copy)); // no stale copy left behind
        // The target name may not climb out of the work folder, even when the source is readable.
        EXPECT_FALSE(a.copyIn(rootPath + "/input.apt", "../escape.apt"));
        EXPECT_FALSE(std::filesystem::exists(rootPath + "/escape.apt"));
        // Taken out now because a is destroyed at the end of this block, and its destructor must
        // remove the folder with the copies in it.
        first = a.path();
    }
    EXPECT_FALSE(std::filesystem::exists(first)); // removed with the run
    unsetenv("TEMP");
}

// Construction does not throw when the folder cannot be made: valid() turns false, error() holds a
// text, and copyIn gives nothing.
TEST(WorkFolder, UnusableTemporaryFolderIsReported) {
    setenv("TEMP", "/nonexistent-folder-for-tests", 1);
    TWorkFolder w;
    EXPECT_FALSE(w.valid());
    EXPECT_FALSE(w.error().empty());
    EXPECT_FALSE(w.copyIn("/etc/hostname", "x"));
    unsetenv("TEMP");
}
