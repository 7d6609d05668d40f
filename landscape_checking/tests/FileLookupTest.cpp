#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>

#include "CheckFixture.h"
#include "landscape_checking/core/FileLookup.h"
#include "landscape_checking/core/FileSearch.h"

#include <algorithm>

namespace checking::testing {
namespace {

struct Folder {
    TempDir dir;
    std::string root = dir.path().string();
    Folder() {
        writeFile(dir.path() / "World/Objects/House.c3d", {1, 2, 3});
        writeFile(dir.path() / "World/Objects/empty.c3d", {});
        writeFile(dir.path() / "World/Objects/Textures/Roof.dds", {1});
        // Two spellings of one name: the exact one is always the one found.
        writeFile(dir.path() / "Autogen/Tex.dds", {1});
        writeFile(dir.path() / "Autogen/tex.dds", {1, 2});
        fs::create_symlink(dir.path() / "World/Objects/House.c3d", dir.path() / "World/link.c3d");
        fs::create_symlink(dir.path() / "World/gone.c3d", dir.path() / "World/dangling.c3d");
        fs::create_directory_symlink(dir.path() / "World/Objects", dir.path() / "Models");
        mkfifo((dir.path() / "World/pipe.c3d").c_str(), 0600);
    }
};

TEST(FileLookup, ResolvesAsTheSimulatorSeesNames) {
    Folder f;
    const std::string& R = f.root;
    const struct {
        std::string asked;
        std::optional<std::string> real; // nothing: missing
        bool file;
        bool dir;
        std::int64_t size;
    } cases[] = {
        {R + "/World/Objects/House.c3d", R + "/World/Objects/House.c3d", true, false, 3},
        {R + "\\world\\OBJECTS\\house.C3D", R + "/World/Objects/House.c3d", true, false, 3},
        {R + "//World///Objects/textures/roof.dds", R + "/World/Objects/Textures/Roof.dds", true,
         false, 1},
        {R + "/World/Objects/empty.c3d", R + "/World/Objects/empty.c3d", true, false, 0},
        {R + "/world/objects/", R + "/World/Objects", false, true, -1},
        {R + "/Autogen/tex.dds", R + "/Autogen/tex.dds", true, false, 2},
        {R + "/Autogen/Tex.dds", R + "/Autogen/Tex.dds", true, false, 1},
        {R + "/World/link.c3d", R + "/World/link.c3d", true, false, 3},
        {R + "/models/house.c3d", R + "/Models/House.c3d", true, false, 3},
        {R + "/World/./Objects/../Objects/House.c3d", R + "/World/./Objects/../Objects/House.c3d",
         true, false, 3},
        {R + "/World/pipe.c3d", R + "/World/pipe.c3d", false, false, -1},
        {R + "/World/Objects/barn.c3d", std::nullopt, false, false, -1},
        {R + "/Nowhere/House.c3d", std::nullopt, false, false, -1},
        {R + "/World/Objects/House.c3d/inside", std::nullopt, false, false, -1},
        {"", std::nullopt, false, false, -1},
    };
    for (const auto& c : cases) {
        // Asked twice: the kept answer is the same as the first.
        TFileLookup lookup;
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(lookup.resolve(c.asked), c.real) << c.asked;
            EXPECT_EQ(lookup.isFile(c.asked), c.file) << c.asked;
            EXPECT_EQ(lookup.isDir(c.asked), c.dir) << c.asked;
            EXPECT_EQ(lookup.size(c.asked), c.size) << c.asked;
        }
    }
    // One lookup asked about all of them in turn, each spelling after another's answer.
    TFileLookup shared;
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases) {
            EXPECT_EQ(shared.resolve(c.asked), c.real) << c.asked;
            EXPECT_EQ(shared.isFile(c.asked), c.file) << c.asked;
            EXPECT_EQ(shared.size(c.asked), c.size) << c.asked;
        }
    TFileLookup lookup;
    EXPECT_FALSE(lookup.isFile(R + "/World/dangling.c3d"));
    EXPECT_EQ(lookup.size(R + "/World/dangling.c3d"), -1);
    const auto either = lookup.resolve(R + "/AUTOGEN/TEX.DDS");
    ASSERT_TRUE(either);
    EXPECT_TRUE(*either == R + "/Autogen/Tex.dds" || *either == R + "/Autogen/tex.dds") << *either;
}

// The usage scope's listing: a link to a file counts as the file, a linked folder is not
// entered, dangling links and pipes add nothing; the folder is found in any letter case.
TEST(FileLookup, ListingTakesLinksForWhatTheyLeadTo) {
    Folder f;
    const std::string& R = f.root;
    EXPECT_EQ(listFiles(R, {".c3d"}, true),
              (std::vector<std::string>{R + "/World/link.c3d", R + "/World/Objects/House.c3d",
                                        R + "/World/Objects/empty.c3d"}));
    EXPECT_EQ(
        listFiles(R + "/world\\OBJECTS", {".x", ".C3D"}, false),
        (std::vector<std::string>{R + "/World/Objects/House.c3d", R + "/World/Objects/empty.c3d"}));
}

// A link back up the tree is not entered: each file is listed once, where it lies.
TEST(FileLookup, ListingStopsAtALinkBackUp) {
    TempDir dir;
    const std::string R = dir.path().string();
    writeFile(dir.path() / "A/a.c3d", {1});
    writeFile(dir.path() / "A/B/b.c3d", {1});
    fs::create_directory_symlink(dir.path() / "A", dir.path() / "A/B/up");
    EXPECT_EQ(listFiles(R + "/A", {".c3d"}, true),
              (std::vector<std::string>{R + "/A/a.c3d", R + "/A/B/b.c3d"}));
    // Nor when the listing starts below the link's target.
    EXPECT_EQ(listFiles(R + "/A/B", {".c3d"}, true), (std::vector<std::string>{R + "/A/B/b.c3d"}));
}

// Listings compare names by their first sixteen bytes taken once, and match extensions of up to
// eight bytes by a name's last eight: names that differ, or end in an extension, on either side
// of those bounds order and match as the plain rules say. Searches fold case and then take
// bytes, and take the extension from the last dot but a leading one; the usage listing orders
// by bytes and takes any ending.
TEST(FolderListing, OrdersAndMatchesAcrossWordBounds) {
    TempDir dir;
    const std::string R = dir.path().string();
    const std::vector<std::string> names{"abcdefgh.c3d",
                                         "abcdefgh[.c3d",
                                         "abcdefgh_.c3d",
                                         "ABCDEFGH.C3D",
                                         "abcdefghijklmnop.c3d",
                                         "abcdefghijklmnoP.c3d",
                                         "abcdefghijklmnopq.c3d",
                                         "abcdefghijklmnop_.c3d",
                                         "abcdefghijklmnopqrst_Z.c3d",
                                         "abcdefghijklmnopqrst_a.c3d",
                                         "abcdefghijklmnopqrst_b.C3d",
                                         "c3d",
                                         ".c3d",
                                         "x.c3d.bak",
                                         "p.ABCDEFG",
                                         "q.abcdefgh",
                                         "r.xabcdefg",
                                         "s",
                                         "t.x",
                                         "u.cX"};
    for (const auto& name : names)
        writeFile(dir.path() / "L" / name, {1});
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return s;
    };
    const auto noCase = [&](const std::string& a, const std::string& b) {
        return lower(a) != lower(b) ? lower(a) < lower(b) : a < b;
    };
    const auto extension = [](const std::string& name) {
        const size_t dot = name.rfind('.');
        return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    };
    const auto endsIn = [&](const std::string& name, const std::string& ext) {
        return name.size() >= ext.size() &&
               lower(name.substr(name.size() - ext.size())) == lower(ext);
    };
    const auto paths = [&](std::vector<std::string> found) {
        for (auto& name : found)
            name = R + "/L/" + name;
        return found;
    };
    const std::vector<std::vector<std::string>> extensionSets{
        {".c3d"}, {".ABCDEFG"}, {".abcdefgh"}, {".x", ".cx"}, {"d"}, {".c3d", ".abcdefg"}};
    for (const auto& exts : extensionSets) {
        std::vector<std::string> searched, listed;
        for (const auto& name : names) {
            if (std::any_of(exts.begin(), exts.end(),
                            [&](const auto& e) { return lower(extension(name)) == lower(e); }))
                searched.push_back(name);
            if (std::any_of(exts.begin(), exts.end(),
                            [&](const auto& e) { return endsIn(name, e); }))
                listed.push_back(name);
        }
        std::sort(searched.begin(), searched.end(), noCase);
        std::sort(listed.begin(), listed.end());
        const std::string what = exts.front() + (exts.size() > 1 ? " and more" : "");
        EXPECT_EQ(listFiles(R + "/L", exts, false), paths(listed)) << what;
        if (exts.size() == 1) {
            EXPECT_EQ(findFiles(R + "/L", {exts[0]}, false), paths(searched)) << what;
        } else {
            EXPECT_EQ(findFiles(R + "/L", {exts[0], exts[1]}, false), paths(searched)) << what;
            const auto each = findFilesEach(R + "/L", {exts[0], exts[1]}, false);
            EXPECT_EQ(each[0], findFiles(R + "/L", {exts[0]}, false)) << what;
            EXPECT_EQ(each[1], findFiles(R + "/L", {exts[1]}, false)) << what;
        }
    }
    EXPECT_EQ(fileNames(R + "/L").size(), names.size());
}

// Keys that differ in any one byte, the last few of a word included, hash apart; text held
// any way hashes alike.
TEST(FileLookup, TextHashTellsNearKeysApart) {
    const TTextHash hash;
    std::set<std::string> keys{""};
    for (const std::string base : {"", "a", "tex.dds", "textures", "World/Objects/Hangar_03.c3d"})
        for (size_t at = 0; at <= base.size(); ++at)
            for (const char c : {'\0', 'x', 'X', '\xe9'})
                keys.insert(std::string(base).insert(at, 1, c));
    std::set<size_t> seen;
    for (const std::string& key : keys) {
        seen.insert(hash(key));
        EXPECT_EQ(hash(key), hash(std::string_view(key))) << key;
    }
    EXPECT_EQ(seen.size(), keys.size());
    EXPECT_EQ(hash("places"), hash(std::string("places")));
}

// A text table grows as keys come: every key, the empty one and keys that are prefixes of
// others included, keeps its own value through the growth, found however its text is held,
// and a key never added is not found; cleared, it holds nothing and grows again.
TEST(FileLookup, TextTableKeepsEachKeysValueAsItGrows) {
    TTextTable<int> table;
    const auto keyOf = [](int i) {
        return i == 0 ? std::string()
                      : "Textures\\t" + std::string(static_cast<size_t>(i % 7), 'x') +
                            std::to_string(i);
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(table.empty());
        EXPECT_EQ(table.find("Textures"), nullptr);
        const int count = 3000;
        for (int i = 0; i < count; ++i) {
            ASSERT_EQ(table.find(keyOf(i)), nullptr) << i;
            EXPECT_EQ(table.add(keyOf(i), i + round), i + round);
        }
        EXPECT_EQ(table.size(), static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const std::string key = keyOf(i);
            const int* const found = table.find(std::string_view(key));
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(*found, i + round) << key;
            EXPECT_EQ(table.find(key, TTextHash()(key)), found);
        }
        EXPECT_EQ(table.find(keyOf(count)), nullptr);
        EXPECT_EQ(table.find(keyOf(1) + "y"), nullptr);
        table.clear();
    }
}

// Thousands of answers, as a check keeps: each found again as first given, and a file's path
// given out early still names it after the later ones were added.
TEST(FileLookup, ManyAnswersKeptInPlace) {
    TempDir dir;
    const std::string R = dir.path().string();
    const int files = 600;
    for (int i = 0; i < files; ++i)
        writeFile(dir.path() / "M" / ("m" + std::to_string(i) + ".c3d"), {});
    TFileLookup lookup;
    std::vector<std::optional<std::string_view>> given;
    // The same text in the same place, not just equal text.
    const auto same = [](std::optional<std::string_view> a, std::optional<std::string_view> b) {
        return a.has_value() == b.has_value() && (!a || (a->data() == b->data() && *a == *b));
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 5 * files; ++i) {
            const std::string name = "m" + std::to_string(i) + ".c3d";
            const auto real = lookup.file(R + (i % 2 ? "/M/" : "/m/") + name);
            if (i >= files) {
                EXPECT_FALSE(real) << name;
            } else if (pass == 0) {
                given.push_back(real);
            } else {
                EXPECT_TRUE(same(real, given[static_cast<size_t>(i)])) << name;
            }
        }
        for (int i = 0; i < files; ++i) {
            ASSERT_TRUE(given[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(*given[static_cast<size_t>(i)], R + "/M/m" + std::to_string(i) + ".c3d");
        }
    }
    // Paths longer than a block of kept paths, asked between short ones.
    const std::string deep = R + "/M/" + std::string(20000, 'x') + "/m0.c3d";
    EXPECT_FALSE(lookup.exists(deep));
    EXPECT_FALSE(lookup.exists(deep + "x"));
    EXPECT_TRUE(same(lookup.file(R + "/M/m1.c3d"), given[1]));
    EXPECT_TRUE(same(lookup.file(R + "/m/m0.c3d"), given[0]));
    EXPECT_EQ(lookup.file(R + "/M/m" + std::string(3, '2') + ".c3d"), R + "/M/m222.c3d");
}

TEST(FileLookup, KeepsAnswersUntilForgotten) {
    Folder f;
    TFileLookup lookup;
    const std::string late = f.root + "/World/Objects/Late.c3d";
    EXPECT_FALSE(lookup.isFile(late));
    lookup.memo("places").add("Late.c3d", 1);
    writeFile(late, {1, 2});
    EXPECT_FALSE(lookup.isFile(late)); // the folder was read before
    EXPECT_FALSE(lookup.isFile(f.root + "/world/objects/late.c3d"));
    lookup.forget();
    EXPECT_TRUE(lookup.isFile(f.root + "/world/objects/late.c3d"));
    EXPECT_EQ(lookup.size(late), 2);
    EXPECT_TRUE(lookup.memo("places").empty()); // what was worked out goes with the answers
}

} // namespace
} // namespace checking::testing
