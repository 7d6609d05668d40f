/*
 * Writes small ini files into a temporary directory, works on them through TIniFile and compares
 * the values read, or the exact bytes left on disk. By default a write goes straight to the file
 * and a read sees what another object has written since. With false as the second constructor
 * argument, changes stay in the object until UpdateFile writes them all. The tests that read the
 * settings text share one constant, and each test puts its files in a directory of its own.
 */
#include "platform/Ini.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>

using platform::TIniFile;
using platform::testing::TempDir;

namespace {

// A settings file as a Windows program leaves it: CRLF, mixed case, comments, an unknown
// section, a duplicate key, quotes and an ANSI byte.
const char* const kSettings = "; written by hand\r\n"
                              "[Preferences]\r\n"
                              "DrawTextures=1\r\n"
                              "drawLowResForestMap = 0\r\n"
                              "MaxTextureSize=256\r\n"
                              "MaxTextureSize=512\r\n"
                              "Caption=\"  spaced  \"\r\n"
                              "Ratio=0.75\r\n"
                              "Hex=$1F\r\n"
                              "Bad=12abc\r\n"
                              "Empty=\r\n"
                              "\r\n"
                              "[Unknown]\r\n"
                              "Keep=me\r\n"
                              "\r\n"
                              "[ObjectColors]\r\n"
                              "Caf\xE9=255\r\n";

} // namespace

TEST(Ini, ReadsTable) {
    TempDir dir;
    dir.write("Settings.ini", kSettings);
    const TIniFile ini(dir.str() + "/Settings.ini");
    // Sections and keys match in any case, including names with a non-ASCII byte. Of two equal
    // keys the first counts, so MaxTextureSize gives 256 and not 512. Quotes around a value are
    // removed but the blanks inside them stay. Keep exists only under Unknown, so asking for it
    // under Preferences finds nothing.
    struct Case {
        const char* section;
        const char* key;
        const char* value; // nullptr: missing
    } cases[] = {
        {"Preferences", "DrawTextures", "1"},        {"PREFERENCES", "drawtextures", "1"},
        {"Preferences", "Drawlowresforestmap", "0"}, {"Preferences", "MaxTextureSize", "256"},
        {"Preferences", "Caption", "  spaced  "},    {"Preferences", "Empty", ""},
        {"objectcolors", "CAF\xE9", "255"},          {"Preferences", "Missing", nullptr},
        {"Nowhere", "DrawTextures", nullptr},        {"Preferences", "Keep", nullptr},
    };
    // ReadString alone cannot tell a missing key from one that holds the default text, so
    // ValueExists is checked beside it. The key Empty exists and reads as an empty string, not as
    // the default.
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ValueExists(c.section, c.key), c.value != nullptr)
            << c.section << "/" << c.key;
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value ? c.value : "<default>")
            << c.section << "/" << c.key;
    }
}

TEST(Ini, TypedReadsTable) {
    TempDir dir;
    dir.write("Settings.ini", kSettings);
    const TIniFile ini(dir.str() + "/settings.INI"); // the name itself in another case
    // The defaults asked for below are -1, true and -1.0, so those values in a row mean that the
    // text did not parse as that type. Ratio=0.75 is no integer and falls back to -1, yet reads as
    // 0.75. Hex=$1F gives 31 as an integer but is no float. Only the value 0 can make the boolean
    // false.
    struct Case {
        const char* key;
        int integer;
        bool boolean;
        double real;
    } cases[] = {
        {"MaxTextureSize", 256, true, 256.0},
        {"DrawLowResForestMap", 0, false, 0.0},
        {"Ratio", -1, true, 0.75},
        {"Hex", 31, true, -1.0},
        {"Bad", -1, true, -1.0},
        {"Empty", -1, true, -1.0},
        {"Missing", -1, true, -1.0},
    };
    // Collects the keys and the integers expected for them, so that the bulk read below is held to
    // the same table.
    std::vector<std::string> keys;
    std::vector<int> integers;
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadInteger("Preferences", c.key, -1), c.integer) << c.key;
        EXPECT_EQ(ini.ReadBool("Preferences", c.key, true), c.boolean) << c.key;
        EXPECT_EQ(ini.ReadFloat("Preferences", c.key, -1.0), c.real) << c.key;
        keys.push_back(c.key);
        integers.push_back(c.integer);
    }
    // Many keys at once read as each alone does.
    keys.push_back("  maxtexturesize\t");
    // Blanks and a tab around a requested key are ignored, as is its case, so this finds
    // MaxTextureSize again.
    integers.push_back(256);
    EXPECT_EQ(ini.ReadIntegers("Preferences", keys, -1), integers);
    // A missing section still gives one result for each key, in this case the default 7, so the
    // result can be indexed like the keys.
    EXPECT_EQ(ini.ReadIntegers("Nowhere", keys, 7), std::vector<int>(keys.size(), 7));
}

TEST(Ini, ListsKeepFileOrderAndSpelling) {
    TempDir dir;
    dir.write("Settings.ini", kSettings);
    const TIniFile ini(dir.str() + "/Settings.ini");
    EXPECT_EQ(ini.ReadSections(),
              (std::vector<std::string>{"Preferences", "Unknown", "ObjectColors"}));
    // The section has nine entry lines but eight names: the repeated MaxTextureSize is listed
    // once, at its first place.
    EXPECT_EQ(ini.ReadSection("preferences"),
              (std::vector<std::string>{"DrawTextures", "drawLowResForestMap", "MaxTextureSize",
                                        "Caption", "Ratio", "Hex", "Bad", "Empty"}));
    // Here the entries come back as whole name=value lines rather than names alone.
    EXPECT_EQ(ini.ReadSectionValues("Unknown"), std::vector<std::string>{"Keep=me"});
    EXPECT_TRUE(ini.SectionExists("UNKNOWN"));
    EXPECT_FALSE(ini.SectionExists("Missing"));
    EXPECT_TRUE(ini.ReadSection("Missing").empty());
}

TEST(Ini, WritesGoThroughAndKeepEverythingElse) {
    TempDir dir;
    dir.write("Settings.ini", kSettings);
    TIniFile ini(dir.str() + "/Settings.ini");
    // A boolean is stored as 0 or 1, so false turns DrawTextures=1 into DrawTextures=0.
    EXPECT_TRUE(ini.WriteBool("PREFERENCES", "drawtextures", false));
    EXPECT_TRUE(ini.WriteInteger("Preferences", "DrawZoomStatus", 1));
    // A new key goes after the last entry of its section and before the blank line that follows,
    // so DrawZoomStatus lands under Empty= and the gap before [Unknown] stays.
    EXPECT_TRUE(ini.WriteInteger("ObjectColors", "Hangar", 16711680));
    // A section that does not exist yet is added at the end of the file, with no blank line put
    // before it.
    EXPECT_TRUE(ini.WriteString("New", "Name", "Caf\xE9"));
    // The first of the duplicate keys changes; the key keeps its spelling.
    EXPECT_TRUE(ini.WriteInteger("Preferences", "maxtexturesize", 128));

    // The whole file is compared, so a change to the comment, the unknown section, the blanks
    // around an equals sign or the second MaxTextureSize would show. The added lines end in CRLF
    // like the rest.
    const std::string expected = "; written by hand\r\n"
                                 "[Preferences]\r\n"
                                 "DrawTextures=0\r\n"
                                 "drawLowResForestMap = 0\r\n"
                                 "MaxTextureSize=128\r\n"
                                 "MaxTextureSize=512\r\n"
                                 "Caption=\"  spaced  \"\r\n"
                                 "Ratio=0.75\r\n"
                                 "Hex=$1F\r\n"
                                 "Bad=12abc\r\n"
                                 "Empty=\r\n"
                                 "DrawZoomStatus=1\r\n"
                                 "\r\n"
                                 "[Unknown]\r\n"
                                 "Keep=me\r\n"
                                 "\r\n"
                                 "[ObjectColors]\r\n"
                                 "Caf\xE9=255\r\n"
                                 "Hangar=16711680\r\n"
                                 "[New]\r\n"
                                 "Name=Caf\xE9\r\n";
    EXPECT_EQ(dir.read("Settings.ini"), expected);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(Ini, EraseAndDelete) {
    TempDir dir;
    // The file has k twice in its first section, in two spellings, and the section itself twice,
    // as [A] and [a], to show how far each removal reaches.
    dir.write("x.ini", "[A]\nk=1\nK=2\nj=3\n[b]\nx=1\n[a]\nk=4\n");
    TIniFile ini(dir.str() + "/x.ini");
    // Both k=1 and K=2 go, but only from the first matching section: k=4 under the later [a]
    // remains.
    EXPECT_TRUE(ini.DeleteKey("a", "K"));
    EXPECT_EQ(dir.read("x.ini"), "[A]\nj=3\n[b]\nx=1\n[a]\nk=4\n");
    // Erasing a section, unlike deleting a key, reaches every section of that name, so [a] with
    // its k=4 goes too.
    EXPECT_TRUE(ini.EraseSection("A"));
    EXPECT_EQ(dir.read("x.ini"), "[b]\nx=1\n");
    // Removing what is not there counts as success and leaves the file as it was.
    EXPECT_TRUE(ini.DeleteKey("missing", "x"));
    EXPECT_TRUE(ini.EraseSection("missing"));
    EXPECT_EQ(dir.read("x.ini"), "[b]\nx=1\n");
}

TEST(Ini, ChangesByAnotherWriterAreSeen) {
    TempDir dir;
    const std::string path = dir.str() + "/shared.ini";
    // Both objects are made before the file exists, so neither can have the other's entries from
    // its construction.
    TIniFile first(path);
    TIniFile second(path);
    EXPECT_EQ(first.ReadString("S", "k", "none"), "none");
    ASSERT_TRUE(second.WriteString("S", "k", "from second"));
    EXPECT_EQ(first.ReadString("S", "k", "none"), "from second");
    // The write must build on the file as it is now: if first wrote from what it knew at the
    // start, the key k from second would be lost.
    ASSERT_TRUE(first.WriteString("S", "other", "from first"));
    // A file started from nothing gets plain LF line ends, unlike the CRLF kept in an existing
    // one.
    EXPECT_EQ(dir.read("shared.ini"), "[S]\nk=from second\nother=from first\n");
}

TEST(Ini, FloatsUseAPointWhateverTheLocale) {
    TempDir dir;
    TIniFile ini(dir.str() + "/plane.gau");
    // The nearest float to 0.1 is about 0.10000000149011612 as a double; it is written with 15
    // significant digits, which gives 0.100000001490116.
    ASSERT_TRUE(ini.WriteFloat("Vario", "PosX", double(0.1f)));
    ASSERT_TRUE(ini.WriteFloat("Vario", "Scale", 2.0));
    EXPECT_EQ(dir.read("plane.gau"), "[Vario]\nPosX=0.100000001490116\nScale=2\n");
    EXPECT_EQ(ini.ReadFloat("Vario", "PosX", 0), 0.100000001490116);
    dir.write("comma.ini", "[S]\nv=1,5\n");
    // A comma is not taken as a decimal point, and the 1 before it is not used alone: the whole
    // value is refused and the default 9.0 returned.
    EXPECT_EQ(TIniFile(dir.str() + "/comma.ini").ReadFloat("S", "v", 9.0), 9.0);
}

TEST(Ini, LineBreaksInValuesCannotAddEntries) {
    TempDir dir;
    TIniFile ini(dir.str() + "/x.ini");
    // Written as it stands, this value would start a section Other with an entry of its own. The
    // checks leave open what becomes of the breaks and ask only that the file still holds the
    // single key name.
    ASSERT_TRUE(ini.WriteString("S", "name", "evil\r\n[Other]\r\nkey=1"));
    EXPECT_FALSE(ini.SectionExists("Other"));
    EXPECT_EQ(ini.ReadSection("S"), std::vector<std::string>{"name"});
}

TEST(Ini, FailedWriteReportsAndLeavesNothing) {
    TempDir dir;
    // The folder is missing, and a write must not create it.
    TIniFile ini(dir.str() + "/missing-folder/x.ini");
    EXPECT_FALSE(ini.WriteString("S", "k", "v"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "missing-folder"));
    // A write that failed at once is not remembered by the object either, so the read gives the
    // default.
    EXPECT_EQ(ini.ReadString("S", "k", "none"), "none");
}

TEST(Ini, MissingFileReadsAsEmpty) {
    TempDir dir;
    const TIniFile ini(dir.str() + "/none.ini");
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.ReadInteger("Position", "Left", 10), 10);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.ini"));
}

TEST(Ini, HeldWritesReachTheFileInOneReplace) {
    TempDir dir;
    dir.write("x.gau", "; kept\n[Speed]\nPosX=1\n");
    // With false, a write returning true means that the change was accepted, not that it is on
    // disk.
    TIniFile ini(dir.str() + "/x.gau", false);
    ASSERT_TRUE(ini.WriteFloat("Speed", "PosX", 2));
    ASSERT_TRUE(ini.WriteFloat("Height", "PosX", 3));
    EXPECT_EQ(dir.read("x.gau"), "; kept\n[Speed]\nPosX=1\n") << "nothing written yet";
    // Another writer's change is not read over the held ones.
    dir.write("x.gau", "[Other]\nk=1\n");
    EXPECT_EQ(ini.ReadFloat("Speed", "PosX", 0), 2);
    ASSERT_TRUE(ini.UpdateFile());
    // UpdateFile writes the text the object holds, the comment included, and does not merge: the
    // [Other] section written in between is gone.
    EXPECT_EQ(dir.read("x.gau"), "; kept\n[Speed]\nPosX=2\n[Height]\nPosX=3\n");

    TIniFile nowhere(dir.str() + "/missing-folder/x.gau", false);
    ASSERT_TRUE(nowhere.WriteString("S", "k", "v"));
    EXPECT_FALSE(nowhere.UpdateFile());
    EXPECT_EQ(nowhere.ReadString("S", "k", ""), "v") << "the changes are still held";
    // With no change held, UpdateFile has nothing to do: it succeeds and creates no file.
    EXPECT_TRUE(TIniFile(dir.str() + "/untouched.gau", false).UpdateFile());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "untouched.gau"));
}
