/*
 * Checks which values TKorvelSettings gives without a file, how it stores view switches, and which
 * texture sizes it writes. Each case works on a Settings.ini in its own temporary folder, so
 * nothing carries over between cases. Both the values read through the class and the raw text of
 * the file are compared.
 */
#include "landscape_editing/core/KorvelSettings.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

using platform::testing::TempDir;

TEST(KorvelSettings, MissingFileGivesTheDefaults) {
    TempDir dir;
    TKorvelSettings settings(dir.str() + "/Settings.ini");
    const TViewSwitches s = settings.ReadSwitches();
    EXPECT_FALSE(s.AutoHideObjects);
    EXPECT_TRUE(s.DrawTextures);
    EXPECT_FALSE(s.DrawTurnPoints);
    EXPECT_TRUE(s.DrawZoomStatus);
    EXPECT_TRUE(s.DrawPatchGrid);
    EXPECT_TRUE(s.DrawTileGrid);
    EXPECT_FALSE(s.DrawLowResForestMap);
    EXPECT_EQ(settings.ReadMaxTextureSize(), 128);
}

// The stored keys differ in capitals from the enumerators: DrawTurnPoints is kept as
// DrawTurnpoints and DrawTileGrid as Drawtilegrid.
TEST(KorvelSettings, SwitchesWrittenWithOtherCapitalsReadBack) {
    TempDir dir;
    TKorvelSettings settings(dir.str() + "/Settings.ini");
    // Each value is the opposite of its default, so reading it back cannot succeed through the
    // fallback.
    ASSERT_TRUE(settings.WriteSwitch(ViewSwitch::DrawTurnPoints, true));
    ASSERT_TRUE(settings.WriteSwitch(ViewSwitch::DrawTileGrid, false));
    ASSERT_TRUE(settings.WriteSwitch(ViewSwitch::AutoHideObjects, true));
    const std::string text = dir.read("Settings.ini");
    EXPECT_NE(text.find("DrawTurnpoints=1"), std::string::npos) << text;
    EXPECT_NE(text.find("Drawtilegrid=0"), std::string::npos) << text;
    EXPECT_NE(text.find("AutoHideObjects=1"), std::string::npos) << text;

    // A second object has to take the values from the file, not from anything the writer holds.
    const TViewSwitches s = TKorvelSettings(dir.str() + "/Settings.ini").ReadSwitches();
    EXPECT_TRUE(s.DrawTurnPoints);
    EXPECT_FALSE(s.DrawTileGrid);
    EXPECT_TRUE(s.AutoHideObjects);
}

// Sizes 1 to 1024 are written at close, while -5, 0, 1025 and 2048 are refused; reading returns
// all of them unchanged.
TEST(KorvelSettings, MaxTextureSizeIsWrittenBackOnlyInRange) {
    struct Case {
        int stored;
        bool written;
    } cases[] = {{0, false},  {2048, false}, {-5, false},  {1, true},
                 {256, true}, {1024, true},  {1025, false}};
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("Settings.ini",
                  "[Preferences]\nMaxTextureSize=" + std::to_string(c.stored) + "\n");
        TKorvelSettings settings(dir.str() + "/Settings.ini");
        const int read = settings.ReadMaxTextureSize();
        EXPECT_EQ(read, c.stored);
        // Make the written value visible: write it after blanking the file.
        dir.write("Settings.ini", "[Preferences]\n");
        EXPECT_EQ(settings.WriteMaxTextureSizeAtClose(read), c.written) << c.stored;
        EXPECT_EQ(dir.read("Settings.ini").find("MaxTextureSize=" + std::to_string(c.stored)) !=
                      std::string::npos,
                  c.written)
            << c.stored;
    }
}
