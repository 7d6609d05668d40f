/*
 * Exercises a registry kept as sections and values in an INI file. The fixture points the
 * configuration folder at a temporary one, so a test can write the file by hand and read it
 * through RegistryKey, or the other way round. Expected file contents are compared byte for byte,
 * which also pins down the layout.
 */
#include "platform/Registry.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::RegistryKey;
using platform::testing::TempDir;

namespace {

// Points XDG_CONFIG_HOME at a fresh folder for one test.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Copies the old value, since the pointer from getenv may not survive the setenv below.
        // old_ stays empty if the variable was unset, and TearDown then removes it instead of
        // setting it to "".
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            old_ = old;
        ::setenv("XDG_CONFIG_HOME", config.str().c_str(), 1);
    }
    void TearDown() override {
        if (old_)
            ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    // The framework builds a new fixture object for each test, so no test sees another's file.
    TempDir config;
    std::optional<std::string> old_;
};

} // namespace

TEST_F(RegistryTest, FileLivesUnderTheConfigFolder) {
    EXPECT_EQ(RegistryKey::filePath(), config.str() + "/tarvik/registry.ini");
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    // The path is worked out anew at each call, so the change just made already counts: a relative
    // folder gives way to the one under HOME.
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(RegistryKey::filePath(), std::string(home) + "/.config/tarvik/registry.ini");
}

TEST_F(RegistryTest, KeyNotOpenedAndValueMissingStayDistinct) {
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=/home/me/Tarvik/\n"
                                        "[Software\\Tarvik2]\nOther=x\n"
                                        "[Software\\Empty]\nInstallDir=\n");
    struct Case {
        const char* key;
        bool opens;
        // nullopt means the value is missing, "" that it is there but empty.
        std::optional<std::string> installDir;
    } cases[] = {
        {"\\Software\\Tarvik3", true, "/home/me/Tarvik/"},
        {"Software\\Tarvik3", true, "/home/me/Tarvik/"},
        {"\\SOFTWARE\\tarvik3\\", true, "/home/me/Tarvik/"},
        {"/Software/Tarvik3", true, "/home/me/Tarvik/"},
        {"\\Software\\Tarvik2", true, std::nullopt},
        {"\\Software\\Empty", true, ""},
        {"\\Software\\Tarvik4", false, std::nullopt},
        {"\\", false, std::nullopt},
    };
    // Case, slash direction and outer separators do not matter in a key: "\SOFTWARE\tarvik3\"
    // finds [Software\Tarvik3]. A lone separator leaves no name and opens nothing.
    for (const auto& c : cases) {
        const auto key = RegistryKey::open(c.key, false);
        ASSERT_EQ(key.has_value(), c.opens) << c.key;
        if (!key)
            continue;
        EXPECT_EQ(key->readString("InstallDir"), c.installDir) << c.key;
        EXPECT_EQ(key->readString("installdir"), c.installDir) << c.key;
        EXPECT_EQ(key->valueExists("INSTALLDIR"), c.installDir.has_value()) << c.key;
    }
}

TEST_F(RegistryTest, OpeningWithCreateMakesTheKeyAndWritesGoThrough) {
    // A failed open without create must not leave a file behind.
    EXPECT_FALSE(RegistryKey::open("\\Software\\Tarvik3", false));
    EXPECT_FALSE(std::filesystem::exists(RegistryKey::filePath()));

    auto key = RegistryKey::open("\\Software\\Tarvik3", true);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->path(), "Software\\Tarvik3");
    EXPECT_EQ(key->readString("InstallDir"), std::nullopt);
    EXPECT_TRUE(RegistryKey::open("\\Software\\Tarvik3", false)); // it exists now

    ASSERT_TRUE(key->writeString("InstallDir", "/home/me/Tarvik/"));
    // A separate opening, spelt in another case, sees the write; the file keeps the spelling used
    // at creation.
    EXPECT_EQ(RegistryKey::open("software\\TARVIK3", false)->readString("InstallDir"),
              "/home/me/Tarvik/");
    EXPECT_EQ(config.read("tarvik/registry.ini"),
              "[Software\\Tarvik3]\nInstallDir=/home/me/Tarvik/\n");
}

TEST_F(RegistryTest, KeepsWhatOthersWrote) {
    // As run.sh writes it, with a blank line after each section.
    config.write("tarvik/registry.ini", "[Software\\Tarvik3]\nInstallDir=/a/\n\n");
    auto key = RegistryKey::open("\\Software\\Tarvik2", true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(key->writeString("InstallDir", "/b/"));
    // The new section goes behind the old text, whose blank line stays as it was.
    EXPECT_EQ(config.read("tarvik/registry.ini"),
              "[Software\\Tarvik3]\nInstallDir=/a/\n\n[Software\\Tarvik2]\nInstallDir=/b/\n");
}
