/*
 * Checks the readers of the binary tables, mesh, placement and airport, on byte buffers built by
 * the fixture's helpers and then cut or patched at fixed offsets, and checks path handling on
 * names and real folders. Most tests hand the bytes straight to a reader. The long placement list
 * and the file lookup go through a temporary folder instead. The patched offsets follow from the
 * record layouts, so a change of layout in the helpers or the readers moves them all.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CheckFixture.h"
#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/FileLookup.h"
#include "landscape_checking/core/MeshTable.h"
#include "landscape_checking/core/ObjectListScan.h"

namespace checking::testing {
namespace {

// Names and textures carry their index, so the last row shows whether the reader kept its place
// through the whole table. Their lengths grow with the index (m9, m10, m100), so entries differ in
// size and a fixed step would go astray.
std::vector<MeshSpec> manyMeshes(int n) {
    std::vector<MeshSpec> meshes;
    for (int i = 0; i < n; ++i)
        meshes.push_back({"m" + std::to_string(i), "t" + std::to_string(i) + ".dds"});
    return meshes;
}

TEST(MeshTable, ReadsEveryObjectWhateverTheGroupCount) {
    struct Case {
        int groups;
        int objects;
    };
    // With 0 groups the object count directly follows the group count. 256 and 300 objects need
    // more than the count's lowest byte.
    for (Case c : {Case{0, 2}, Case{1, 1}, Case{3, 4}, Case{1, 256}, Case{2, 300}}) {
        const Bytes file = c3d(manyMeshes(c.objects), c.groups);
        const TMeshTable table = ReadMeshTable(file);
        ASSERT_TRUE(table.ok()) << c.groups << " groups, " << c.objects << " objects";
        // Fatal on mismatch, because back() below must not be called on an empty table.
        ASSERT_EQ(table.rows.size(), static_cast<size_t>(c.objects));
        EXPECT_EQ(table.rows.back().name, "m" + std::to_string(c.objects - 1));
        EXPECT_EQ(table.rows.back().texture, "t" + std::to_string(c.objects - 1) + ".dds");
        // The length byte really holds the texture name's length.
        const auto pos = static_cast<size_t>(table.rows.back().texLenPos);
        EXPECT_EQ(file[pos], table.rows.back().texture.size());
    }
}

// The rows view the table's own bytes: they stay right when the table is moved, as a run's
// cache does, and when the file's bytes are gone.
TEST(MeshTable, RowsOutliveTheBytesAndMoveWithTheTable) {
    TMeshTable kept;
    {
        Bytes file = c3d({{"a", "b.dds"}, {"roof", "Textures\\baked_k3f9ab_roof.dds"}});
        TMeshTable read = ReadMeshTable(file);
        // Zeroed while the table is still alive, so a row that pointed into the caller's buffer
        // would read as zeros even if the freed memory happened to stay intact.
        std::fill(file.begin(), file.end(), 0);
        kept = std::move(read);
    }
    ASSERT_EQ(kept.rows.size(), 2u);
    EXPECT_EQ(kept.rows[0].name, "a");
    EXPECT_EQ(kept.rows[0].texture, "b.dds");
    EXPECT_EQ(kept.rows[1].name, "roof");
    EXPECT_EQ(kept.rows[1].texture, "Textures\\baked_k3f9ab_roof.dds");
}

// With one group the first object starts at 3 (magic) + 4 (group count) + 8 (the group) + 4
// (object count) = 19. The 4 in the sum below is the length of "roof", which gives 40.
TEST(MeshTable, FirstObjectPositionsMatchTheOneGroupLayout) {
    const Bytes file = c3d({{"roof", "Textures\\baked_k3f9ab_roof.dds"}});
    const TMeshTable table = ReadMeshTable(file);
    ASSERT_TRUE(table.ok());
    // Name length byte at 19, texture length byte 17 bytes after the name's last character.
    EXPECT_EQ(table.rows[0].texLenPos, 19 + 4 + 17);
}

TEST(MeshTable, RefusesBadFilesWithTheirReason) {
    const Bytes good = c3d({{"a", "b.dds"}, {"c", "d.dds"}});
    // Keeps the first cut bytes. 5 ends inside the group count (bytes 3 to 6), 10 inside the
    // single group (7 to 14), and 17 inside the object count (15 to 18).
    auto with = [&](size_t cut) { return Bytes(good.begin(), good.begin() + cut); };
    Bytes negativeGroups = good;
    // The top byte of the little-endian group count: 0x80 sets its sign bit.
    negativeGroups[6] = 0x80;
    Bytes hugeCount = good;
    // The top byte of the object count, which becomes 0x7f000002. Both real objects still parse,
    // and the third runs out of bytes.
    hugeCount[18] = 0x7f;
    Bytes longName = good;
    // The first object's name length: 250 is more than the whole file, which is 19 + 2 * 52 = 123
    // bytes.
    longName[19] = 250;
    struct Case {
        const char* what;
        Bytes bytes;
        MeshTableError error;
    } cases[] = {
        {"empty", {}, MeshTableError::Magic},
        {"wrong magic", Bytes{'X', '3', 'D', 0, 0, 0, 0}, MeshTableError::Magic},
        {"no group count", with(5), MeshTableError::Groups},
        {"negative groups", negativeGroups, MeshTableError::Groups},
        {"groups past the end", with(10), MeshTableError::Groups},
        {"no object count", with(17), MeshTableError::Objects},
        {"count beyond the file: the table runs past its end", hugeCount,
         MeshTableError::Truncated},
        {"name past the end", longName, MeshTableError::Truncated},
    };
    for (const auto& c : cases) {
        const TMeshTable table = ReadMeshTable(c.bytes);
        EXPECT_EQ(table.error, c.error) << c.what;
        // A failed read leaves no partial rows, even where whole objects came before the failure,
        // as with the huge count.
        EXPECT_TRUE(table.rows.empty()) << c.what;
    }
    // A file cut inside its second object says which object.
    const Bytes two = c3d({{std::string(60, 'n'), "b.dds"}, {"c", "d.dds"}});
    // Header, name length, name, 16 bytes, texture length, texture, 28 bytes: 130 in all. The 30
    // bytes kept after it end inside the second object's closing 28, as its first 24 hold the
    // lengths, the names and the 16 bytes. badObject counts from 1.
    const size_t firstEnd = 19 + 1 + 60 + 16 + 1 + 5 + 28;
    const TMeshTable table = ReadMeshTable(Bytes(two.begin(), two.begin() + firstEnd + 30));
    EXPECT_EQ(table.error, MeshTableError::Truncated);
    EXPECT_EQ(table.badObject, 2);
}

TEST(PlacementNames, CountsDistinctNamesInOrderAndClampsToFieldAndFile) {
    // Names differing only in case stay apart, the empty name is left out, and the order is that
    // of first appearance.
    Bytes list = placements({"house.c3d", "House.c3d", "house.c3d", "", "barn.c3d"});
    auto names = readPlacementNames(list);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], (std::pair<std::string, int>{"house.c3d", 2}));
    EXPECT_EQ(names[1], (std::pair<std::string, int>{"House.c3d", 1}));
    EXPECT_EQ(names[2], (std::pair<std::string, int>{"barn.c3d", 1}));

    // A length byte past the field, and a last record cut short.
    Bytes odd = placements({"a.c3d"});
    // The length byte follows 20 other bytes. 255 is cut down to the 131-character field.
    odd[20] = 255;
    std::fill(odd.begin() + 21, odd.end(), 'x');
    // This record promises 9 characters but the file ends after two, so the name is "qr".
    Bytes tail(20, 0);
    tail.push_back(9);
    tail.push_back('q');
    tail.push_back('r');
    odd.insert(odd.end(), tail.begin(), tail.end());
    names = readPlacementNames(odd);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].first, std::string(131, 'x'));
    EXPECT_EQ(names[1].first, "qr");
    // The data ends just before the length byte, so there is no name to count.
    EXPECT_TRUE(readPlacementNames(Bytes(20, 0)).empty());
}

// A list longer than the pieces it is read in, its last record cut short: the placed-object
// scan counts every record once.
TEST(PlacementNames, LongListCountedWhole) {
    TempDir dir;
    std::vector<std::string> placed;
    // Multiples of 3 from 0 to 1099 number 367 and the other 733 are a.c3d. Index 0 is a b.c3d, so
    // that name is reported first.
    for (int i = 0; i < 1100; ++i)
        placed.push_back(i % 3 ? "a.c3d" : "b.c3d");
    Bytes list = placements(placed);
    Bytes tail(20, 0);
    tail.push_back(9);
    tail.push_back('c');
    list.insert(list.end(), tail.begin(), tail.end());
    writeFile(dir.path() / "Base/Landscapes/S/S.obj", list);
    Harness h((dir.path() / "Base").string(), Lang::English, 1);
    ChercheObj(h.ctx, "S");
    std::vector<std::string> counts;
    for (const auto& line : h.report.lines())
        if (line.rfind("object #", 0) == 0)
            counts.push_back(line);
    EXPECT_EQ(counts, (std::vector<std::string>{"object #1: b.c3d (x367)",
                                                "object #2: a.c3d (x733)", "object #3: c (x1)"}));
}

TEST(AirportNames, OneNamePerRecordClampedToItsField) {
    Bytes list = airports({"Field", std::string(20, 'A')});
    // Records are 72 bytes long and begin with the length byte, so this is the second record's.
    // The result takes in filler after the 20 letters, hence only its size is checked.
    list[72] = 200; // longer than the 35-character field
    list.push_back(3);
    list.push_back('a');
    const auto names = readAirportNames(list);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], "Field");
    EXPECT_EQ(names[1].size(), 35u);
    EXPECT_EQ(names[2], "a");
}

// Judged from the text alone, with either separator. A ".." component counts as leaving even when
// "dir/.." merely returns to the start, whereas dots inside a name such as "a..b.c3d" do not. A
// drive letter counts even without a separator after it.
TEST(FileNames, NamesThatLeaveTheLandscape) {
    struct Case {
        const char* name;
        bool leaves;
    } cases[] = {
        {"house.c3d", false},    {"Sub\\house.c3d", false}, {"a..b.c3d", false},
        {"..\\x.c3d", true},     {"a/../../x.c3d", true},   {"/etc/passwd", true},
        {"\\\\server\\x", true}, {"C:\\x.c3d", true},       {"c:x.c3d", true},
        {"dir/..", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leavesTree(c.name), c.leaves) << c.name;
}

TEST(FileLookup, FindsNamesInAnyLetterCaseAndEitherSeparator) {
    TempDir dir;
    writeFile(dir.path() / "World/Objects/House.c3d", {1});
    writeFile(dir.path() / "World/Objects/Sub/a.C3D", {1, 2});
    TFileLookup lookup;
    const std::string root = dir.path().string();
    // The answer has the spelling found on disk and forward slashes, whatever the caller wrote.
    EXPECT_EQ(lookup.resolve(root + "\\world\\OBJECTS\\house.c3d"),
              root + "/World/Objects/House.c3d");
    EXPECT_EQ(lookup.size(root + "/world/objects/sub/A.c3d"), 2);
    EXPECT_TRUE(lookup.isDir(root + "/WORLD/"));
    EXPECT_FALSE(lookup.exists(root + "/World/Objects/barn.c3d"));
    // The listing reaches into Sub, matches the extension in any letter case, and returns "World"
    // as spelled on disk although it was asked for "world".
    const auto found = listFiles(root + "/world", std::vector<std::string>{".c3d"}, true);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], root + "/World/Objects/House.c3d");
    EXPECT_EQ(found[1], root + "/World/Objects/Sub/a.C3D");
}

} // namespace
} // namespace checking::testing
