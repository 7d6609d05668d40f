// What the map shows follows the View menu's marks and the layer list, with a landscape open.
#include "WindowFixture.h"

#include "platform/Ini.h"
#include "platform/tests/OrdinaryUser.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Base for the landscape tests here. Each one keeps a picture of the map, changes a menu mark or
// the layer list, and compares a new picture with the kept one.
class MapSwitches : public KorvelWindowTest {
protected:
    // Returns the picture by value, so one taken before a switch stays as it was while the map is
    // redrawn.
    static QImage shown(const TForm1& form) { return form.MapView()->Image(); }
};

struct SwitchCase {
    // Must equal the menu item's text exactly; without its spaces it is also the test's name.
    const char* caption;
    const char* key; // as read back, in any capitals
};

class ViewMenuSwitch : public MapSwitches, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ViewMenuSwitch, RedrawsTheMapAndIsWrittenAtOnce) {
    TForm1& form = openSample();
    QAction* item = nullptr;
    // The item is found by its text, so a renamed caption leaves item null and stops the test at
    // the assertion below.
    for (QAction* action : form.ViewMenu()->actions())
        if (action->text() == GetParam().caption)
            item = action;
    ASSERT_NE(item, nullptr);
    // The starting mark is read from the menu, so the test holds for switches that begin on and
    // for those that begin off.
    const bool was = item->isChecked();
    const QImage before = shown(form);

    item->trigger();
    EXPECT_NE(shown(form), before) << "the map did not change";
    // The fallback passed to ReadBool is the old value, the opposite of what is expected. If the
    // key was never written, the check fails instead of passing by default.
    EXPECT_EQ(platform::TIniFile(settingsPath()).ReadBool("Preferences", GetParam().key, was),
              !was);

    // A second trigger must bring back the very same picture. The fallback is turned round as
    // well, so a missing key fails here too.
    item->trigger();
    EXPECT_EQ(shown(form), before);
    EXPECT_EQ(platform::TIniFile(settingsPath()).ReadBool("Preferences", GetParam().key, !was),
              was);
}

// The sample is seen whole at the first zoom: every switch changes something on it.
INSTANTIATE_TEST_SUITE_P(Items, ViewMenuSwitch,
                         ::testing::Values(SwitchCase{"Auto hide objects", "autohideobjects"},
                                           SwitchCase{"Draw textures", "DrawTextures"},
                                           SwitchCase{"Draw turnpoints", "DrawTurnPoints"},
                                           SwitchCase{"Draw zoom status", "DrawZoomStatus"},
                                           SwitchCase{"Draw patch grid", "DrawPatchGrid"},
                                           SwitchCase{"Draw tile grid", "DrawTileGrid"},
                                           SwitchCase{"Draw low res forest map",
                                                      "DrawLowResForestMap"}),
                         [](const auto& info) {
                             std::string name = info.param.caption;
                             // GoogleTest allows no spaces in a test name: "Draw tile grid"
                             // becomes "Drawtilegrid".
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(MapSwitches, ViewSwitchesAreWrittenWithoutALandscapeToo) {
    writeSimulator();
    registerInstall(installDir());
    // Uses start() instead of openSample(), so no landscape is open when the switch is triggered.
    TForm1& form = start();
    for (QAction* action : form.ViewMenu()->actions())
        if (action->text() == "Draw tile grid")
            action->trigger();
    EXPECT_FALSE(form.LandscapeOpen());
    // This searches the raw text, so capitals count here, unlike in the ReadBool checks. The 0
    // means the tile grid was on before the trigger.
    EXPECT_NE(bin.read("Settings.ini").find("Drawtilegrid=0"), std::string::npos)
        << bin.read("Settings.ini");
}

// Settings.ini beside korvel may belong to root, as when korvel was installed by root: ticking a
// switch leaves it as it was, and says once that the settings are not kept.
TEST_F(MapSwitches, SettingsThatCannotBeSavedAreLeftAndToldOnce) {
    writeSimulator();
    registerInstall(installDir());
    bin.write("Settings.ini", "[Preferences]\nDrawTileGrid=1\n");
    // The folder is opened to everyone, so what stands in the way of saving is the file itself.
    std::filesystem::permissions(bin.path(), std::filesystem::perms::all);
    // Permission bits do not hold root back. When run as root, the file is given to root and the
    // switches are triggered as an ordinary user; otherwise a read-only mode is enough, as it
    // binds the owner too.
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(settingsPath().c_str(), 0, 0), 0);
    else
        std::filesystem::permissions(settingsPath(), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    TForm1& form = start();
    {
        // Lives only for this block: the form is started before it, and the file is read back
        // after it.
        const platform::testing::AsOrdinaryUser asUser;
        // Two switches are triggered on purpose, so two saves can fail while only one message is
        // expected below.
        for (QAction* action : form.ViewMenu()->actions())
            if (action->text() == "Draw tile grid" || action->text() == "Draw patch grid")
                action->trigger();
    }
    EXPECT_EQ(bin.read("Settings.ini"), "[Preferences]\nDrawTileGrid=1\n");
    // Comparing the whole list also fails on a second message or any other one.
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"The settings cannot be saved.\r\nCannot write \"" +
                                       settingsPath() + "\". Permission denied"});
}

struct LayerCase {
    const char* name;
    // Rows of the layer list to tick; row 0 is "Ground objects".
    std::vector<int> ticked;
    int current;
    bool sameAsAtOpen; // at open only "Ground objects", the current item, shows
};

class LayerList : public MapSwitches, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(LayerList, TicksAndTheCurrentItemChooseTheLayersShown) {
    const LayerCase& c = GetParam();
    TForm1& form = openSample();
    QListWidget* list = form.LayerList();
    const QImage atOpen = shown(form);

    // Ticks are set before the current row moves, and the picture is compared only after both. In
    // OtherPanelObjectsTicked, row 0 is ticked and row 1 made current, and the objects stay as at
    // open.
    for (int row : c.ticked)
        list->item(row)->setCheckState(Qt::Checked);
    list->setCurrentRow(c.current);
    // Comparing two booleans lets one line check both the cases that must change the map and those
    // that must not.
    EXPECT_EQ(shown(form) == atOpen, c.sameAsAtOpen);

    // Undoing the ticks and going back to row 0 must restore the opening picture, so no layer may
    // stay behind.
    for (int row : c.ticked)
        list->item(row)->setCheckState(Qt::Unchecked);
    list->setCurrentRow(0);
    EXPECT_EQ(shown(form), atOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayerList,
                         ::testing::Values(LayerCase{"AirportsTicked", {5}, 0, false},
                                           LayerCase{"CalibrationPointsTicked", {2}, 0, false},
                                           LayerCase{"AirportsCurrent", {}, 5, false},
                                           LayerCase{"CurrentItemTickedToo", {0}, 0, true},
                                           // Objects vanish with their panel unless ticked.
                                           LayerCase{"OtherPanel", {}, 1, false},
                                           LayerCase{"OtherPanelObjectsTicked", {0}, 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
