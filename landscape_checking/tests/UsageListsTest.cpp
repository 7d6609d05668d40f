/*
 * Exercises the searches of TUsageLists, which turn path keys into the index of the first matching
 * entry, or -1. The tests append to or empty the public lists directly and search again, since an
 * index or a kept answer must not outlast the list it was made from. Texture searches also stop at
 * textureHigh. Both sides of a search rely on pathKey, whose folding is pinned by the last test.
 */
#include <gtest/gtest.h>

#include "landscape_checking/core/CheckContext.h"
#include "landscape_checking/core/PathKey.h"

namespace checking {
namespace {

TEST(UsageLists, FindsTheFirstEntryOfAPathWhateverItsSpelling) {
    TUsageLists usage;
    // Entries 1 and 3 are one path in different case, so a search must return 1. Entry 2 is empty,
    // and asking for an empty path must still give -1.
    for (const char* path :
         {"/b/L/Autogen/a.c3d", "/b/L/World/Objects/House.c3d", "", "/b/L/World/objects/house.c3d"})
        usage.objects.push_back({path});
    const struct {
        const char* asked;
        int found;
    } objects[] = {{"/b/L/Autogen/a.c3d", 0},
                   {"\\b\\l\\world\\OBJECTS\\HOUSE.C3D", 1},
                   {"/b/L/Autogen/b.c3d", -1},
                   {"", -1}};
    for (const auto& c : objects)
        EXPECT_EQ(usage.findObject(pathKey(c.asked)), c.found) << c.asked;

    // Entries added after a search are found too.
    usage.objects.push_back({"/b/L/Autogen/b.c3d"});
    // This path gave -1 in the table above; the four entries before it make its index 4.
    EXPECT_EQ(usage.findObject(pathKey("/b/L/Autogen/b.c3d")), 4);
}

TEST(UsageLists, TextureSearchStopsAtTheHighestFilledEntry) {
    TUsageLists usage;
    for (const char* path : {"/L/Airports/g.bmp", "/L/World/t.dds", "/L/Autogen/Textures/x.dds"})
        usage.textures.push_back({path});
    usage.textures.push_back({});
    // The limit is inclusive: entries 0 and 1 can be found, entry 2 cannot.
    usage.textureHigh = 1;
    const auto key = [](const char* p) { return pathKey(p); };
    // In the first case the first key matches entry 1 and the second matches entry 0. The answer
    // is 0, because the order of the list decides, not the order of the keys.
    const struct {
        std::vector<std::string> keys;
        int found;
    } cases[] = {
        {{key("/L/World/t.dds"), key("/L/Airports/g.bmp")}, 0}, // the first entry, not key
        {{key("/l/world/T.DDS")}, 1},
        {{key("/L/Autogen/Textures/x.dds")}, -1}, // past textureHigh
        {{key("/L/none.dds")}, -1},
        {{}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(usage.findTexture(c.keys), c.found) << c.found;
    // Raising the limit alone, with the list unchanged, must bring entry 2 within reach.
    usage.textureHigh = 2;
    EXPECT_EQ(usage.findTexture({key("/L/Autogen/Textures/x.dds")}), 2);
}

// Answers kept by places and reference are found again once the texture list, textureHigh or
// the lists as a whole change.
TEST(UsageLists, KeptTextureAnswersFollowTheList) {
    TUsageLists usage;
    usage.textures.push_back({"/L/World/t.dds"});
    usage.textureHigh = 0;
    int made = 0; // answers worked out rather than kept
    // The callback runs only when an answer has to be worked out, so made counts the misses of the
    // kept answers. The reference is always t.dds; only the places tell the answers apart.
    const auto find = [&](const std::string& places, const char* path) {
        return usage.findTextureOf(places, "t.dds", [&](std::vector<std::string>& keys) {
            ++made;
            keys = {pathKey(path)};
        });
    };
    EXPECT_EQ(find("world", "/L/World/t.dds"), 0);
    EXPECT_EQ(find("world", "/L/World/t.dds"), 0);
    EXPECT_EQ(find("other", "/L/Other/t.dds"), -1);
    // Three searches but two workings-out: the repeat for "world" used the kept answer.
    EXPECT_EQ(made, 2);

    usage.textures.push_back({"/L/Other/t.dds"});
    EXPECT_EQ(find("other", "/L/Other/t.dds"), -1); // still past textureHigh
    usage.textureHigh = 1;
    EXPECT_EQ(find("other", "/L/Other/t.dds"), 1);
    // Each of the two changes, a longer list and then a higher limit, made the answer for "other"
    // be worked out again, taking the count from 2 to 4.
    EXPECT_EQ(made, 4);

    // Afterwards the list again has one entry and textureHigh is again 0, as at the start.
    // Comparing those two values alone would bring back the old answer 0 for "world".
    usage.clear();
    usage.textures.push_back({"/L/Other/t.dds"});
    usage.textureHigh = 0;
    EXPECT_EQ(find("world", "/L/World/t.dds"), -1);
}

TEST(UsageLists, ClearForgetsWhatWasIndexed) {
    TUsageLists usage;
    usage.objects.push_back({"/L/a.c3d"});
    usage.objects.push_back({"/L/b.c3d"});
    ASSERT_EQ(usage.findObject(pathKey("/L/b.c3d")), 1);
    usage.clear();
    EXPECT_TRUE(usage.objects.empty());
    // Two entries again, as before clear, so an index judged only by the list's size would still
    // find b.c3d at 1.
    usage.objects.push_back({"/L/c.c3d"});
    usage.objects.push_back({"/L/d.c3d"});
    EXPECT_EQ(usage.findObject(pathKey("/L/b.c3d")), -1);
    EXPECT_EQ(usage.findObject(pathKey("/L/d.c3d")), 1);
    // Emptied directly, the lists are indexed again from the start.
    usage.objects.clear();
    usage.objects.push_back({"/L/e.c3d"});
    EXPECT_EQ(usage.findObject(pathKey("/L/d.c3d")), -1);
    EXPECT_EQ(usage.findObject(pathKey("/L/e.c3d")), 0);
}

} // namespace
} // namespace checking

namespace checking {
namespace {

// Backslashes become slashes, doubled separators collapse, a trailing one is dropped and case is
// folded for accented UTF-8 letters too. Accents are kept, so Ä becomes ä and not a.
TEST(UsageLists, KeysFoldPlainAndAccentedNamesAlike) {
    const struct {
        const char* path;
        const char* key;
    } cases[] = {
        {"/Base\\Landscapes//S/Autogen/O001002.C3D", "/base/landscapes/s/autogen/o001002.c3d"},
        {"/Base/Écran/HANGAR.c3d", "/base/écran/hangar.c3d"},
        {"/BASE/ÉCRAN/Ä", "/base/écran/ä"},
        {"Textures\\", "textures"}};
    for (const auto& c : cases)
        EXPECT_EQ(pathKey(c.path), c.key) << c.path;
}

} // namespace
} // namespace checking
