/*
 * Pins down how the settings file becomes start-up values and is written back, and how the install
 * folder is derived from a registry file. The settings tests work in a temporary tree and read
 * through TPelloraSettings, with a fresh object after the writes, so the values checked there come
 * from the disk. The folder tests go through a registry home of their own, whose place is given by
 * the environment variable XDG_CONFIG_HOME.
 */
#include "landscape_checking/core/Settings.h"
#include "landscape_checking/core/InstallFolder.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

using namespace checking;
using fixtures::Tree;

TEST(Settings, FirstRunDefaults) {
    Tree tree;
    const TPelloraSettings settings(tree.path("pellora.ini"));
    // With no ini file, the folder passed to read comes back as baseDir, so callers have to pass
    // the real install folder here.
    const TStartup s = settings.read("/install/");
    EXPECT_EQ(s.placement.left, 10);
    EXPECT_EQ(s.placement.top, 10);
    EXPECT_EQ(s.placement.width, 866);
    EXPECT_EQ(s.placement.height, 908);
    EXPECT_FALSE(s.expert);
    EXPECT_FALSE(s.debugGhosts);
    EXPECT_EQ(s.lang, Lang::English);
    EXPECT_EQ(s.type, TypeBasic);
    EXPECT_TRUE(s.tree);
    EXPECT_EQ(s.scopes, (std::array<bool, scopeCount>{true, false, false, false, false}));
    EXPECT_EQ(s.detail, DetailMinimum);
    EXPECT_EQ(s.baseDir, "/install/");
    EXPECT_FALSE(std::filesystem::exists(tree.path("pellora.ini"))); // reading writes nothing
}

// Language codes match exactly, so fr falls back to English. A Type outside 1 to 3, or one that is
// no number, gives Basic. The detail key differs: 5 reads as Standard, not as the Minimum that an
// absent or unreadable value gives.
TEST(Settings, ValuesAsTheWindowShowsThem) {
    struct Case {
        const char* file;
        Lang lang;
        int type, detail;
    } cases[] = {
        {"[settings]\nlang=FR\n", Lang::French, TypeBasic, DetailMinimum},
        {"[settings]\nlang=fr\n", Lang::English, TypeBasic, DetailMinimum},
        {"[settings]\nlang=XX\n", Lang::English, TypeBasic, DetailMinimum},
        {"[settings]\nType=1\n", Lang::English, TypeBasic, DetailMinimum},
        {"[settings]\nType=2\n", Lang::English, TypeDeveloper, DetailMinimum},
        {"[settings]\nType=3\n", Lang::English, TypeSelection, DetailMinimum},
        {"[settings]\nType=7\n", Lang::English, TypeBasic, DetailMinimum},
        {"[settings]\nType=two\n", Lang::English, TypeBasic, DetailMinimum},
        {"[Settings]\nnivdetailobj=5\n", Lang::English, TypeBasic, DetailStandard},
        {"[Settings]\nnivdetailobj=x3\n", Lang::English, TypeBasic, DetailMinimum},
        // One section whatever the spelling of its header.
        {"[settings]\nnivdetailobj=3\n", Lang::English, TypeBasic, DetailMaximum},
        {"[SETTINGS]\nlang=FR\nType=3\nnivdetailobj=2\n", Lang::French, TypeSelection,
         DetailStandard},
    };
    for (const auto& c : cases) {
        // A tree per case keeps the ini file of one case from reaching the next.
        Tree tree;
        tree.file("pellora.ini", c.file);
        const TStartup s = TPelloraSettings(tree.path("pellora.ini")).read("/i/");
        EXPECT_EQ(s.lang, c.lang) << c.file;
        EXPECT_EQ(s.type, c.type) << c.file;
        EXPECT_EQ(s.detail, c.detail) << c.file;
    }
}

// The file starts with lower-case headers and with two keys that no call below writes. The writes
// must use the sections already there and leave Expert and DebugG as they were.
TEST(Settings, WritesLandInOneSectionPerName) {
    Tree tree;
    tree.file("pellora.ini", "[settings]\nExpert=1\nDebugG=1\n[scope]\nAutogen=1\n");
    TPelloraSettings settings(tree.path("pellora.ini"));
    settings.writeLang(Lang::French);
    settings.writeDetail(3);
    settings.writeType(2);
    settings.writeTree(false);
    settings.writeScopes({false, true, false, true, true});
    settings.writeBaseDir("/data/base");
    settings.writePlacement({20, 30, 1000, 700});

    // Read through a second object, so that values merely remembered by the first cannot satisfy
    // the checks.
    const TStartup s = TPelloraSettings(tree.path("pellora.ini")).read("/i/");
    EXPECT_TRUE(s.expert);
    EXPECT_TRUE(s.debugGhosts);
    EXPECT_EQ(s.lang, Lang::French);
    EXPECT_EQ(s.detail, DetailMaximum);
    EXPECT_EQ(s.type, TypeDeveloper);
    EXPECT_FALSE(s.tree);
    EXPECT_EQ(s.scopes, (std::array<bool, scopeCount>{false, true, false, true, true}));
    EXPECT_EQ(s.baseDir, "/data/base");
    EXPECT_EQ(s.placement.left, 20);
    EXPECT_EQ(s.placement.height, 700);

    const std::string text = tree.read("pellora.ini");
    // The search respects case, so the existing [settings] header does not match. A hit would mean
    // a second section of the same name had been added.
    EXPECT_EQ(text.find("[Settings]"), std::string::npos) << text;
    EXPECT_NE(text.find("nivdetailobj=3"), std::string::npos);
    // The starting text has no such section, so one of the writes must have created it.
    EXPECT_NE(text.find("[Repertoire]"), std::string::npos);
}

TEST(InstallFolder, RegistryCases) {
    Tree tree;
    // The expected folders end in a separator, and results are compared as whole strings, so it is
    // added here.
    const std::string exeDir = tree.folder("bin") + "/";
    const std::string install = tree.folder("Tarvik") + "/";
    struct Case {
        std::string registry; // empty: no registry file
        std::string folder;
    } cases[] = {
        {"", exeDir},
        {"[Software\\Other]\nInstallDir=" + install + "\n", exeDir},
        {"[Software\\Tarvik3]\nInstallDir=" + install + "\n", install},
        {"[software\\tarvik3]\ninstalldir=" + install + "\n", install},
        {"[Software\\Tarvik3]\n", "/"},
        {"[Software\\Tarvik3]\nInstallDir=\n", "/"},
        {"[Software\\Tarvik3]\nInstallDir=" + tree.path("gone") + "\n", "/"},
    };
    // Two fallbacks must stay distinct. Without the key, the program's own folder is returned;
    // with the key but a missing, empty or nonexistent InstallDir, the result is "/".
    for (const auto& c : cases) {
        // Declared inside the loop so that each case has its own registry home; the first case
        // writes nothing and must not see an older file.
        fixtures::RegistryHome home;
        if (!c.registry.empty())
            home.write(c.registry);
        EXPECT_EQ(findInstallFolder(exeDir), c.folder) << c.registry;
    }
    // The registry is only read.
    fixtures::RegistryHome home;
    // The result is dropped on purpose: the call is made only to see whether it leaves a file
    // behind.
    findInstallFolder(exeDir);
    EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                         "/tarvik/registry.ini"));
}
