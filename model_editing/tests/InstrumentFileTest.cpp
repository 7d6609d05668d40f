// The instrument tools' work on the file and the gauges: the list, the shown values, the
// placement buttons and Save GAU.
#include "GaugeFixture.h"

#include "model_editing/core/InstrumentFile.h"
#include "platform/Ini.h"

#include <fstream>
#include <iterator>

namespace {

// Works on files and gauges alone, without a graphics device.
class InstrumentFile : public GaugeFiles, public ::testing::Test {};

// A section is left out when its name ends in "-I", in either case, even if nothing stands before
// it. "I" has no dash and "X-Ix" goes on after the "-I", so both stay. An empty section such as
// [Vario] is listed too, although no gauge is made from it.
TEST_F(InstrumentFile, ListKeepsFileOrderWithoutIndicatorSections) {
    writeGau("[Vario]\n[speed]\nFileName=x\n[Speed-I]\n[vario-i]\n[-I]\n[I]\n[Notes]\nk=1\n"
             "[X-Ix]\n");
    EXPECT_EQ(InstrumentList(platform::TIniFile(gauFile())),
              (std::vector<std::string>{"Vario", "speed", "I", "Notes", "X-Ix"}));
}

TEST_F(InstrumentFile, ValuesShowTheSeatWithThreeDecimals) {
    // The numbers sit at rounding edges. PosX 0.0005 goes up to 0.001, and PosY -0.0004 becomes
    // plain 0.000 without a minus sign. Scale2 and YAxisRotation2 are left out, so the rear seat
    // has to show the front values for them.
    writeGau("[Height]\nFileName=h\nPosX=0.0005\nPosY=-0.0004\nPosZ=1.23456\nScale=0.1\n"
             "YAxisRotation=-2.5\nPosX2=-0.4004\nPosY2=12\nPosZ2=0.99951\n"
             "[Vario]\nFileName=v\nPosX=0.25\nPosY=0\nPosZ=0\nScale=1\n");
    const auto p = panel();
    using Texts = std::array<std::string, 5>;
    EXPECT_EQ(
        GaugeValueTexts(*p->Find("Height"), false),
        (Texts{"PosX: 0.001", "PosY: 0.000", "PosZ: 1.235", "Scale: 0.100", "Rotate: -2.500"}));
    // PosX2 -0.4004 loses its last digit, and PosZ2 0.99951 carries over into 1.000.
    EXPECT_EQ(
        GaugeValueTexts(*p->Find("Height"), true),
        (Texts{"PosX: -0.400", "PosY: 12.000", "PosZ: 1.000", "Scale: 0.100", "Rotate: -2.500"}));
    // A gauge without a rear seat shows its front values for the rear seat.
    EXPECT_EQ(GaugeValueTexts(*p->Find("Vario"), true)[0], "PosX: 0.250");
}

// Runs every button on a gauge with two seats and on one with a single seat. Exactly one field of
// one seat may change, by the button's step.
TEST_F(InstrumentFile, ButtonsMoveTheSeatTheyAreFor) {
    // The rows stand in the order of PlacementButtons, since both are walked with the same index.
    // Many captions are just "-", so the name is what tells those buttons apart.
    const struct {
        const char* name;
        const char* caption;
        // A pointer to a member lets one loop check buttons that act on different fields.
        float TGaugePlacement::*field;
        float delta;
    } expected[] = {
        {"Button12", "PosX FF", &TGaugePlacement::PosX, 0.01f},
        {"Button10", "PosX forward", &TGaugePlacement::PosX, 0.001f},
        {"Button11", "PosX backward", &TGaugePlacement::PosX, -0.001f},
        {"Button13", "PosX FB", &TGaugePlacement::PosX, -0.01f},
        {"Button5", "-", &TGaugePlacement::PosZ, 0.005f},
        {"Button1", "-", &TGaugePlacement::PosZ, 0.001f},
        {"Button2", "-", &TGaugePlacement::PosZ, -0.001f},
        {"Button7", "-", &TGaugePlacement::PosZ, -0.005f},
        {"Button8", "-", &TGaugePlacement::PosY, -0.005f},
        {"Button4", "-", &TGaugePlacement::PosY, -0.001f},
        {"Button3", "-", &TGaugePlacement::PosY, 0.001f},
        {"Button6", "-", &TGaugePlacement::PosY, 0.005f},
        {"Button16", "Rotate up", &TGaugePlacement::YAxisRotation, 0.01f},
        {"Button17", "Rotate down", &TGaugePlacement::YAxisRotation, -0.01f},
        {"Button14", "Bigger", &TGaugePlacement::Scale, 0.01f},
        {"Button15", "Smaller", &TGaugePlacement::Scale, -0.01f},
    };
    // Stops here on a different count, because the loop below would otherwise read past the end of
    // the expected rows.
    ASSERT_EQ(PlacementButtons.size(), std::size(expected));
    // PosX2=-1 differs from PosX=1 and gives the altimeter a rear seat. The vario has no rear keys
    // and stays a single seat.
    writeGau("[Height]\nFileName=h\n" + Placement() + "PosX2=-1\n[Vario]\nFileName=v\n" +
             Placement());
    for (std::size_t i = 0; i < PlacementButtons.size(); ++i) {
        const TPlacementButton& button = PlacementButtons[i];
        EXPECT_STREQ(button.Name, expected[i].name);
        EXPECT_STREQ(button.Caption, expected[i].caption) << button.Name;
        // A fresh panel for each button, so the steps of earlier buttons do not add up.
        const auto p = panel();
        TGauge& twoSeats = *p->Find("Height");
        TGauge& oneSeat = *p->Find("Vario");
        for (const bool rear : {false, true}) {
            // Copied anew for each seat, because the front values have already moved when the rear
            // pass starts.
            TGaugePlacement front = twoSeats.Front, back = twoSeats.Rear;
            TGaugePlacement& seat = rear ? back : front;
            // The expected value is made with the same float addition on a copy, so rounding does
            // not make the two differ.
            seat.*expected[i].field += expected[i].delta;
            (twoSeats.*button.Action)(button.Delta, rear);
            // Both seats are compared in full, which also catches a button that moves the other
            // seat or a second field.
            EXPECT_EQ(twoSeats.Front, front) << button.Name << " rear " << rear;
            EXPECT_EQ(twoSeats.Rear, back) << button.Name << " rear " << rear;
        }
        // Without a rear seat the front values move, rear seat ticked or not.
        const TGaugePlacement before = oneSeat.Front;
        (oneSeat.*button.Action)(button.Delta, true);
        TGaugePlacement moved = before;
        moved.*expected[i].field += expected[i].delta;
        EXPECT_EQ(oneSeat.Front, moved) << button.Name;
    }
}

// The installed file of the save tests, as a Windows editor leaves it: CRLF, comments, keys and
// a section the editor does not know.
const std::string kInstalled = "; Instruments of the test plane\r\n"
                               "\r\n"
                               "[Speed]\r\n"
                               "FileName=s.c3d\r\n"
                               "; placed by hand\r\n"
                               "PosX=0.5\r\n"
                               "PosY=-0.1\r\n"
                               "PosZ=0.75\r\n"
                               "Scale=1\r\n"
                               "a=1\r\n"
                               "b=2\r\n"
                               "c=3\r\n"
                               "Needle=red\r\n"
                               "\r\n"
                               "[Height]\r\n"
                               "FileName=h.c3d\r\n"
                               "PosX=0.5\r\n"
                               "PosY=0.1\r\n"
                               "PosZ=0.75\r\n"
                               "Scale=1\r\n"
                               "YAxisRotation=0.3\r\n"
                               "PosX2=-0.4\r\n"
                               "PosY2=0.1\r\n"
                               "PosZ2=0.8\r\n"
                               "Scale2=0.9\r\n"
                               "\r\n"
                               "[Vario]\r\n"
                               "FileName=v.c3d\r\n"
                               "PosX=0.5\r\n"
                               "PosY=0\r\n"
                               "PosZ=0.75\r\n"
                               "Scale=1\r\n"
                               "YAxisRotation=0.25\r\n"
                               "PosY2=0.05\r\n"
                               "\r\n"
                               "[Notes]\r\n"
                               "Author=someone\r\n";

// What the user did before saving: the speed indicator moved forward, the altimeter's front
// rotation turned back to 0, the vario's rear rotation at 0 while its front one is not.
std::unique_ptr<TEditorPanel> EditedPanel(std::unique_ptr<TEditorPanel> p) {
    // The speed indicator has no rear keys. 0.5 + 0.1 is 0.6 as a float and appears in the saved
    // file as 0.600000023841858.
    p->Find("Speed")->MoveX(0.1f, false);
    // Assigned directly to get exactly 0. The rear seat keeps the 0.3 it took over from the front
    // when the file was read, so the two now differ.
    p->Find("Height")->Front.YAxisRotation = 0;
    // PosY2=0.05 gives the vario its rear seat, whose rotation was taken from the front value of
    // 0.25 until this line.
    p->Find("Vario")->Rear.YAxisRotation = 0;
    return p;
}

// In list order; entries that are no instrument ("Notes"), that differ in case ("speed") or whose
// instrument the installed file lacks ("Compass") write nothing.
const std::vector<std::string> kList = {"Vario", "Notes", "speed", "Speed", "Height", "Compass"};

// The target does not exist yet, so the result shows what a save writes by itself: sections in
// list order, LF line ends and placement keys only. FileName and the other keys are not copied
// from the installed file.
TEST_F(InstrumentFile, SaveWritesEachListedGaugeIntoItsOwnSection) {
    // The panel is read from the installed file, while the save below goes to another path.
    writeGau(kInstalled);
    const auto p = EditedPanel(panel());
    ASSERT_TRUE(SaveGAU(install.str() + "/New.gau", kList, *p));
    // Numbers are written with up to 15 significant digits of the float, so 0.05 becomes
    // 0.0500000007450581 while 0.75 stays short. The speed indicator has no rear seat and gets no
    // rear keys. Its front rotation is 0, the default, so that key is left out, as it is for the
    // altimeter. The altimeter's rear rotation of 0.3 is written, because a missing key would take
    // the front's 0.
    EXPECT_EQ(install.read("New.gau"), "[Vario]\n"
                                       "PosX=0.5\n"
                                       "PosY=0\n"
                                       "PosZ=0.75\n"
                                       "Scale=1\n"
                                       "YAxisRotation=0.25\n"
                                       "PosX2=0.5\n"
                                       "PosY2=0.0500000007450581\n"
                                       "PosZ2=0.75\n"
                                       "Scale2=1\n"
                                       "YAxisRotation2=0\n" // else it would read as 0.25
                                       "[Speed]\n"
                                       "PosX=0.600000023841858\n"
                                       "PosY=-0.100000001490116\n"
                                       "PosZ=0.75\n"
                                       "Scale=1\n"
                                       "[Height]\n"
                                       "PosX=0.5\n"
                                       "PosY=0.100000001490116\n"
                                       "PosZ=0.75\n"
                                       "Scale=1\n"
                                       "PosX2=-0.400000005960464\n"
                                       "PosY2=0.100000001490116\n"
                                       "PosZ2=0.800000011920929\n"
                                       "Scale2=0.899999976158142\n"
                                       "YAxisRotation2=0.300000011920929\n");
}

// Saving over the installed file changes values in place and leaves every other line as it was. A
// key the section lacks is added after its last key, before the blank line that follows.
TEST_F(InstrumentFile, SaveKeepsCommentsUnknownKeysAndSections) {
    writeGau(kInstalled);
    const auto p = EditedPanel(panel());
    // An open stream goes on reading the old file when a new one is put in its place by a rename,
    // so it can tell a replacement from a rewrite.
    std::ifstream before(gauFile(), std::ios::binary); // opened on the file as it was
    ASSERT_TRUE(SaveGAU(gauFile(), kList, *p));
    // The vario shows the adding of keys: PosY2 keeps its line, and PosX2, PosZ2, Scale2 and
    // YAxisRotation2 come after it. The altimeter's YAxisRotation is written as 0 here, unlike in
    // a new file, because the old 0.3 would otherwise stay and be read again. Values nobody moved
    // are rewritten from their floats too, so -0.1 turns into -0.100000001490116. The added lines
    // end in CRLF like the rest.
    EXPECT_EQ(install.read("Planes/P/P.gau"), "; Instruments of the test plane\r\n"
                                              "\r\n"
                                              "[Speed]\r\n"
                                              "FileName=s.c3d\r\n"
                                              "; placed by hand\r\n"
                                              "PosX=0.600000023841858\r\n"
                                              "PosY=-0.100000001490116\r\n"
                                              "PosZ=0.75\r\n"
                                              "Scale=1\r\n"
                                              "a=1\r\n"
                                              "b=2\r\n"
                                              "c=3\r\n"
                                              "Needle=red\r\n"
                                              "\r\n"
                                              "[Height]\r\n"
                                              "FileName=h.c3d\r\n"
                                              "PosX=0.5\r\n"
                                              "PosY=0.100000001490116\r\n"
                                              "PosZ=0.75\r\n"
                                              "Scale=1\r\n"
                                              "YAxisRotation=0\r\n" // turned back to 0
                                              "PosX2=-0.400000005960464\r\n"
                                              "PosY2=0.100000001490116\r\n"
                                              "PosZ2=0.800000011920929\r\n"
                                              "Scale2=0.899999976158142\r\n"
                                              "YAxisRotation2=0.300000011920929\r\n"
                                              "\r\n"
                                              "[Vario]\r\n"
                                              "FileName=v.c3d\r\n"
                                              "PosX=0.5\r\n"
                                              "PosY=0\r\n"
                                              "PosZ=0.75\r\n"
                                              "Scale=1\r\n"
                                              "YAxisRotation=0.25\r\n"
                                              "PosY2=0.0500000007450581\r\n"
                                              "PosX2=0.5\r\n"
                                              "PosZ2=0.75\r\n"
                                              "Scale2=1\r\n"
                                              "YAxisRotation2=0\r\n"
                                              "\r\n"
                                              "[Notes]\r\n"
                                              "Author=someone\r\n");
    // The file was replaced in one step, not rewritten in place, and nothing else is left.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), kInstalled);
    // The folder held P.gau alone before the save, so a count of 1 means that no temporary file
    // stayed behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(install.path() / "Planes/P"),
                            std::filesystem::directory_iterator()),
              1);
    // A folder that does not exist makes the save return false, and the save does not create the
    // folder.
    EXPECT_FALSE(SaveGAU(install.str() + "/missing-folder/P.gau", kList, *p));
    EXPECT_FALSE(std::filesystem::exists(install.path() / "missing-folder"));
}

// Rear keys that repeat the front values make no rear seat; once the front seat moves and is
// saved, they must still read back as no rear seat.
TEST_F(InstrumentFile, SavedSingleSeatReadsBackAsOne) {
    // Both rear keys repeat the front: PosX2 is 1 like PosX, and Scale2 is 0.5 like Scale.
    writeGau("[Height]\nFileName=h\n" + Placement() + "PosX2=1\nScale2=0.5\n");
    {
        const auto p = panel();
        ASSERT_FALSE(p->Find("Height")->HasRearSeat);
        // Asked for the rear seat, but with none the front moves: 1 + 0.25 = 1.25. Quarters are
        // exact in a float, so the saved text stays short.
        p->Find("Height")->MoveX(0.25f, true);
        // 0.5 + 0.25 = 0.75, this time asked for the front seat.
        p->Find("Height")->ChangeScale(0.25f, false);
        ASSERT_TRUE(SaveGAU(gauFile(), {"Height"}, *p));
    }
    // Rear keys already in the file follow the front values. If PosX2 had stayed at 1 beside
    // PosX=1.25, the next read would find a difference and make a rear seat. Rear keys the file
    // did not have are not added, and neither is a rotation of 0.
    EXPECT_EQ(install.read("Planes/P/P.gau"), "[Height]\nFileName=h\nPosX=1.25\nPosY=2\nPosZ=3\n"
                                              "Scale=0.75\nPosX2=1.25\nScale2=0.75\n");
    // A new panel reads the saved text, so the result comes from the file and not from the gauge
    // that was edited.
    const auto back = panel();
    EXPECT_FALSE(back->Find("Height")->HasRearSeat);
    // The moved position and scale survive the round trip, and the rotation, absent from the file,
    // reads as 0.
    EXPECT_EQ(back->Find("Height")->Front, (TGaugePlacement{1.25f, 2, 3, 0.75f, 0}));
}

} // namespace
