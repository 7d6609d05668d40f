// Instrument placement: the demo plane's instrument file opened from the command line, the
// placement buttons, the seats and Save GAU.
#include "WindowFixture.h"

#include "model_editing/core/InstrumentFile.h"
#include "platform/Ini.h"
#include "platform/Numbers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kListed = {"Speed", "Vario", "Height", "TurnSlip", "Vario1",
                                          "Clock", "FLARM", "Radio",  "Compass"};

std::vector<std::string> lines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class Instruments : public YstrenWindowTest {
protected:
    static std::string gau() { return installDir() + "Planes/Kestrel/Kestrel.gau"; }

    TForm1& openCockpit(const std::string& file = gau()) {
        TForm1& form = start({QString::fromStdString(file), "/fullscreen"});
        form.resize(640, 520); // a small view draws cheap frames
        settle();
        return form;
    }

    std::vector<std::string> listed(TForm1& form) const {
        std::vector<std::string> out;
        for (int i = 0; i < form.ComboBox1()->count(); ++i)
            out.push_back(form.ComboBox1()->itemText(i).toStdString());
        return out;
    }

    std::vector<std::string> shown(TForm1& form) const {
        std::vector<std::string> out;
        for (int i = 1; i <= 5; ++i)
            out.push_back(form.Edit(i)->text().toStdString());
        return out;
    }

    void select(TForm1& form, const QString& section) {
        form.ComboBox1()->setCurrentIndex(form.ComboBox1()->findText(section));
    }

    void click(TForm1& form, const char* name) {
        auto* button = form.Panel2()->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // How many of four points round each instrument's centre, half way to its rim, show a
    // dark dial in the frame (the needle may cover one): the instruments that are drawn where
    // the seat puts them.
    std::vector<std::string> drawnInstruments(TForm1& form, bool rear) {
        form.GrabFrame(); // the instruments use the camera of the frame before
        const QImage frame = form.GrabFrame();
        const TPlane& plane = *form.Plane();
        std::vector<std::string> drawn;
        for (const auto& gauge : form.InstrumentPanel()->Gauges) {
            if (!gauge || (rear && !gauge->HasRearSeat))
                continue;
            const TMatrix44 toClip =
                MatrixMultiply(MatrixMultiply(gauge->World(rear), plane.View), plane.Projection);
            int dark = 0;
            for (const TVector3 at :
                 {TVector3{-0.003f, 0.012f, 0}, TVector3{-0.003f, -0.012f, 0},
                  TVector3{-0.003f, 0, 0.012f}, TVector3{-0.003f, 0, -0.012f}}) {
                const auto clip = TransformPoint(at, toClip);
                const int x = int((clip[0] / clip[3] + 1) / 2 * frame.width());
                const int y = int((1 - clip[1] / clip[3]) / 2 * frame.height());
                if (!frame.rect().contains(x, y))
                    continue;
                const QRgb pixel = frame.pixel(x, y);
                dark += qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
            }
            if (dark >= 3)
                drawn.push_back(GaugeKinds[std::size_t(gauge->Slot)].Section);
        }
        return drawn;
    }
};

TEST_F(Instruments, CommandLineOpensTheCockpitWithItsInstruments) {
    TForm1& form = openCockpit();
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().at(0);
    ASSERT_NE(form.Plane(), nullptr);
    EXPECT_EQ(form.windowTitle().toStdString(), gau());
    EXPECT_EQ(form.PlaneName(), "Kestrel");
    EXPECT_EQ(form.ViewState().ViewMode, 1);
    EXPECT_TRUE(form.Panel2()->isVisible());
    EXPECT_FALSE(form.GridShown());
    // The front seat of the plane's data file.
    EXPECT_EQ(form.ViewState().EyePosition, (TVector3{0, 0, 0.95f}));
    EXPECT_FLOAT_EQ(form.ViewState().Pitch, -0.30f);
    EXPECT_FLOAT_EQ(form.ViewState().Yaw, 0);

    // Every section of the file but "Vario-I", the first one selected and shown.
    EXPECT_EQ(listed(form), kListed);
    ASSERT_NE(form.InstrumentPanel(), nullptr);
    EXPECT_EQ(form.SelectedGauge(), form.InstrumentPanel()->Find("Speed"));
    EXPECT_EQ(shown(form), (std::vector<std::string>{"PosX: 0.738", "PosY: -0.100", "PosZ: 0.752",
                                                     "Scale: 1.000", "Rotate: 0.330"}));
    // Each instrument's model was found (the clock's in the install's Gauges folder) and each
    // is drawn on the panel in front of the seat.
    for (const std::string& section : kListed)
        EXPECT_FALSE(form.InstrumentPanel()->Find(section)->Model->LODGroups.empty()) << section;
    EXPECT_EQ(drawnInstruments(form, false),
              (std::vector<std::string>{"TurnSlip", "Speed", "Height", "Radio", "Clock", "Vario",
                                        "Vario1", "Compass", "FLARM"}));

    // The rear seat: its eye and pitch, the instruments where the rear panel shows them; the
    // values shown stay until the next selection.
    form.MenuItem("Rear seat")->trigger();
    EXPECT_EQ(form.ViewState().EyePosition, (TVector3{-1.05f, 0, 1.02f}));
    EXPECT_FLOAT_EQ(form.ViewState().Pitch, -0.32f);
    EXPECT_EQ(form.Edit(1)->text(), "PosX: 0.738");
    EXPECT_EQ(drawnInstruments(form, true),
              (std::vector<std::string>{"TurnSlip", "Speed", "Height", "Clock", "Vario", "Vario1",
                                        "FLARM"}));
    select(form, "Height");
    EXPECT_EQ(form.Edit(1)->text(), "PosX: -0.406");
}

TEST_F(Instruments, ButtonsMoveTheSelectedInstrumentAndSaveKeepsTheRest) {
    TForm1& form = openCockpit();
    ASSERT_NE(form.InstrumentPanel(), nullptr);
    const struct {
        const char* name;
        int edit; // the value it changes, Edit1 to Edit5
        double delta;
    } buttons[] = {
        {"Button12", 1, 0.01},  {"Button10", 1, 0.001}, {"Button11", 1, -0.001},
        {"Button13", 1, -0.01}, {"Button5", 3, 0.005},  {"Button1", 3, 0.001},
        {"Button2", 3, -0.001}, {"Button7", 3, -0.005}, {"Button8", 2, -0.005},
        {"Button4", 2, -0.001}, {"Button3", 2, 0.001},  {"Button6", 2, 0.005},
        {"Button16", 5, 0.01},  {"Button17", 5, -0.01}, {"Button14", 4, 0.01},
        {"Button15", 4, -0.01},
    };
    const auto value = [&](int edit) {
        const std::string text = form.Edit(edit)->text().toStdString();
        return platform::numbers::parseFloatOr(text.substr(text.find(": ") + 2), 1e9);
    };
    // Front, then rear: each button changes its own value of the seat shown, by its step.
    for (const bool rear : {false, true}) {
        form.MenuItem("Rear seat")->setChecked(rear);
        select(form, "Vario");
        select(form, "Speed");
        for (const auto& b : buttons) {
            std::vector<double> before;
            for (int e = 1; e <= 5; ++e)
                before.push_back(value(e));
            click(form, b.name);
            for (int e = 1; e <= 5; ++e)
                EXPECT_NEAR(value(e), before[std::size_t(e - 1)] + (e == b.edit ? b.delta : 0),
                            1e-6)
                    << b.name << " rear " << rear << " Edit" << e;
        }
    }
    // Two "PosX FF" with the rear seat ticked move the rear seat's x by 0.02 and leave the front.
    TGauge& speed = *form.InstrumentPanel()->Find("Speed");
    const TGaugePlacement front = speed.Front;
    const float rearX = speed.Rear.PosX;
    click(form, "Button12");
    click(form, "Button12");
    EXPECT_FLOAT_EQ(speed.Rear.PosX, rearX + 0.02f);
    EXPECT_EQ(speed.Front, front);
    // A name the list compares exactly selects nothing new; no selection, no move.
    form.SelectGauge("speed");
    EXPECT_EQ(form.SelectedGauge(), &speed);

    // Save GAU into a copy of the installed file: the same lines in the same order, the
    // placements holding the moved values, everything else as it was.
    fs::copy_file(gau(), work("Saved.gau"));
    files.queueAnswer(work("Saved.gau"));
    form.MenuItem("Save GAU")->trigger();
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].filter, "GAU files (*.gau)");
    const auto original = lines(gau());
    const auto saved = lines(work("Saved.gau"));
    ASSERT_EQ(saved.size(), original.size());
    const platform::TIniFile ini(work("Saved.gau"));
    std::string section;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        if (original[i].front() == '[')
            section = original[i].substr(1, original[i].find(']') - 1);
        const std::string key = original[i].substr(0, original[i].find('='));
        const TGauge* gauge = form.InstrumentPanel()->Find(section);
        const auto placed = std::find_if(PlacementKeys.begin(), PlacementKeys.end(),
                                         [&](auto& k) { return key == k.Front || key == k.Rear; });
        if (!gauge || placed == PlacementKeys.end()) {
            EXPECT_EQ(saved[i], original[i]);
            continue;
        }
        const TGaugePlacement& seat = key == placed->Front ? gauge->Front : gauge->Rear;
        EXPECT_EQ(float(ini.ReadFloat(section, key, 1e9)), seat.*placed->Field) << saved[i];
    }

    // A file that cannot be written is told with the system's reason.
    messages.clear();
    files.queueAnswer(work("no folder/Saved.gau"));
    form.MenuItem("Save GAU")->trigger();
    EXPECT_EQ(messages.texts(),
              std::vector<std::string>{"Unable to write to " + work("no folder/Saved.gau") + ". " +
                                       std::strerror(ENOENT)});
}

// The plane's folder comes from the instrument file the caption shows, not from the model
// opened before it (or none).
TEST_F(Instruments, AutoAddTexturePathsTakesTheFolderOfTheInstrumentFile) {
    for (const bool modelBefore : {false, true}) {
        TForm1& form = modelBefore ? openModel("Lantern") : makeWindow();
        if (!modelBefore)
            form.ShowAsCommandLineSays();
        form.LoadGAU(gau());
        ASSERT_NE(form.Plane(), nullptr);
        form.Plane()->Model->Objects[0].Material.TextureName = "p_wing.dds";
        form.MenuItem("Auto add texture paths")->trigger();
        EXPECT_EQ(form.Plane()->Model->Objects[0].Material.TextureName, "planes\\Kestrel\\wing.dds")
            << (modelBefore ? "after Lantern.c3d" : "as the first file");
    }
}

TEST_F(Instruments, InstrumentsComeFromThePlanesInstalledFile) {
    // A plane whose installed file has an instrument without its position.
    const std::string broken = installDir() + "Planes/Broken/";
    fs::create_directories(broken);
    fs::copy_file(installDir() + "Planes/Kestrel/KestrelIE.c3d", broken + "BrokenIE.c3d",
                  fs::copy_options::overwrite_existing);
    { std::ofstream(broken + "Broken.gau") << "[Speed]\r\nFileName=Speed.c3d\r\nPosX=1\r\n"; }
    TForm1& form = openCockpit(broken + "Broken.gau");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text,
              "Error reading PosY from Speed section in " + broken + "Broken.gau");
    EXPECT_EQ(messages.shown()[0].caption, "Dalvenn");
    EXPECT_NE(form.Plane(), nullptr) << "the cockpit stays, without instruments";
    EXPECT_EQ(form.InstrumentPanel(), nullptr);
    EXPECT_EQ(form.ViewState().ViewMode, 1);
    form.GrabFrame();

    // Opened from elsewhere: the list is that file's, the gauges those of the plane's
    // installed file (none for a plane that is not installed), the camera stays without a
    // plane data file.
    messages.clear();
    fs::copy_file(installDir() + "Planes/Kestrel/KestrelIE.c3d", work("GliderIE.c3d"));
    scratch.write("Glider.gau", "[Radio]\nFileName=Radio.c3d\n[Speed-i]\n[Notes]\n");
    form.ViewState().EyePosition = {1, 2, 3};
    form.LoadGAU(work("Glider.gau"));
    EXPECT_TRUE(messages.shown().empty());
    ASSERT_NE(form.InstrumentPanel(), nullptr);
    EXPECT_EQ(listed(form), (std::vector<std::string>{"Radio", "Notes"}));
    EXPECT_EQ(form.SelectedGauge(), nullptr);
    EXPECT_EQ(form.ViewState().EyePosition, (TVector3{1, 2, 3}));
    // A button without a selected instrument does nothing; Save writes nothing for it.
    click(form, "Button12");
    EXPECT_TRUE(form.Edit(1)->text().isEmpty());
    files.queueAnswer(work("Glider.gau"));
    form.SaveGAU1Click();
    EXPECT_EQ(scratch.read("Glider.gau"), "[Radio]\nFileName=Radio.c3d\n[Speed-i]\n[Notes]\n");
}

} // namespace
