// Reading the instruments of a plane: required keys, defaults, the sections that make gauges and
// where their models come from.
#include "GaugeFixture.h"

#include "platform/Ini.h"

namespace {

// Needs only the files of an install folder, since a panel can be read without a graphics device.
class Gauges : public GaugeFiles, public ::testing::Test {};

// Reading stops at the first error, so each row also fixes an order: FileName, then the placement,
// then the keys of the instrument's own kind. Between instruments the speed indicator comes first
// and the others follow by slot, wherever their sections stand in the file.
TEST_F(Gauges, RequiredKeysAndWhichErrorComesFirst) {
    // The three extra keys a speed indicator requires. A row leaves them out when an earlier error
    // is expected.
    const std::string speedKeys = "a=1\nb=2\nc=3\n";
    struct Case {
        const char* name;
        std::string file;
        std::string error; // "" when the panel reads; else "<key> from <section>"
    } cases[] = {
        {"no file name", "[Speed]\n" + Placement() + speedKeys, "FileName from Speed"},
        {"empty file name", "[Height]\nFileName=\n" + Placement(), "FileName from Height"},
        {"placement before the kind's keys", "[Speed]\nFileName=s.c3d\nPosY=2\nPosZ=3\nScale=1\n",
         "PosX from Speed"},
        {"the kind's own keys", "[Speed]\nFileName=s.c3d\n" + Placement() + "a=1\nc=3\n",
         "b from Speed"},
        {"turn and slip", "[TurnSlip]\nFileName=t.c3d\n" + Placement(), "RotationZ from TurnSlip"},
        {"compass", "[Compass]\nFileName=c.c3d\n" + Placement(), "RotationX from Compass"},
        {"not a number", "[Height]\nFileName=h\nPosX=1\nPosY=two\nPosZ=3\nScale=1\n",
         "PosY from Height"},
        {"decimal comma", "[Height]\nFileName=h\nPosX=1\nPosY=2\nPosZ=0,5\nScale=1\n",
         "PosZ from Height"},
        {"1e37 reads as missing", "[Height]\nFileName=h\nPosX=1\nPosY=2\nPosZ=3\nScale=1e37\n",
         "Scale from Height"},
        {"below 1e37, negative and 0 are values",
         "[Height]\nFileName=h\nPosX=-1e38\nPosY=9.9e36\nPosZ=0\nScale=0\n", ""},
        // The air speed indicator is made first, then the slots in order.
        {"speed before turn and slip", "[TurnSlip]\nFileName=t\n[Speed]\nFileName=s\n",
         "PosX from Speed"},
        {"then slot order, not file order", "[Vario]\nFileName=v\n[Height]\nFileName=h\n",
         "PosX from Height"},
        {"a section in other letters is read", "[speed]\nFileName=s\n", "PosX from Speed"},
        {"a section without keys is no instrument",
         "[Speed]\n; moved to the rear panel\n[Height]\nFileName=h\n" + Placement(), ""},
        {"other sections are not read", "[Notes]\nFileName=\n[Vario-I]\nPosX=x\n", ""},
    };
    for (const Case& c : cases) {
        // Builds the full message from the short form. For "PosX from Speed" the part before "
        // from " is the key, and the section starts 6 characters after the match, the length of "
        // from ". An empty error stays empty, which is what panelError returns for a file that
        // reads.
        const std::string expected =
            c.error.empty()
                ? ""
                : "Error reading " + c.error.substr(0, c.error.find(" from ")) + " from " +
                      c.error.substr(c.error.find(" from ") + 6) + " section in " + gauFile();
        EXPECT_EQ(panelError(c.file), expected) << c.name;
    }
}

// A missing or unreadable rear key takes the front value. The rear seat exists only if at least
// one of the five values then differs from the front, so "PosX2=1" beside PosX=1 makes none.
TEST_F(Gauges, DefaultsAndTheRearSeat) {
    // The same numbers that Placement() writes, with the rotation at its default of 0.
    const TGaugePlacement front{1, 2, 3, 0.5f, 0};
    struct Case {
        const char* name;
        std::string keys; // after the placement
        TGaugePlacement front, rear;
        bool hasRearSeat;
    } cases[] = {
        {"front values only", "", front, front, false},
        {"rotation", "YAxisRotation=0.25\n", {1, 2, 3, 0.5f, 0.25f}, {1, 2, 3, 0.5f, 0.25f}, false},
        {"rear equal to front", "PosX2=1\nScale2=0.5\n", front, front, false},
        {"rear key that is no number", "PosX2=abc\n", front, front, false},
        // Any rear value makes a rear seat, not only PosX2.
        {"rear x", "PosX2=-1\n", front, {-1, 2, 3, 0.5f, 0}, true},
        {"rear y only", "PosY2=2.5\n", front, {1, 2.5f, 3, 0.5f, 0}, true},
        {"rear z only", "PosZ2=4\n", front, {1, 2, 4, 0.5f, 0}, true},
        {"rear scale only", "Scale2=0.4\n", front, {1, 2, 3, 0.4f, 0}, true},
        {"rear rotation only",
         "YAxisRotation=0.2\nYAxisRotation2=0\n",
         {1, 2, 3, 0.5f, 0.2f},
         {1, 2, 3, 0.5f, 0},
         true},
    };
    // In the last row the rear rotation is an explicit 0 beside a front rotation of 0.2. That is a
    // real value and not a missing key, so it makes a rear seat.
    for (const Case& c : cases) {
        writeGau("[Height]\nFileName=h.c3d\n" + Placement() + c.keys);
        const auto p = panel();
        const TGauge* g = p->Find("Height");
        ASSERT_NE(g, nullptr) << c.name;
        EXPECT_EQ(g->Front, c.front) << c.name;
        EXPECT_EQ(g->Rear, c.rear) << c.name;
        EXPECT_EQ(g->HasRearSeat, c.hasRearSeat) << c.name;
        // Without a rear seat the rear seat uses the front values.
        EXPECT_EQ(&g->Seat(true), c.hasRearSeat ? &g->Rear : &g->Front) << c.name;
    }
}

// Each PosX is set to the number of the slot where the gauge belongs, so one loop can check every
// gauge against its slot. The sections stand out of slot order in the file, and [Notes] and the
// empty [Vario] must fill nothing.
TEST_F(Gauges, SlotsHoldTheInstrumentsOfTheirSections) {
    writeGau("[Notes]\nkey=1\n"
             "[S10]\nFileName=s10\n" +
             Placement("28") + "[speed]\nFileName=s\n" + Placement("1") + "a=1\nb=2\nc=3\n" +
             "[CHT2]\nFileName=c\n" + Placement("18") + "[Vario1]\nFileName=v\n" + Placement("6") +
             "[Vario]\n");
    const auto p = panel();
    std::vector<int> present;
    for (int slot = 0; slot < GaugeSlotCount; ++slot)
        if (p->Gauges[std::size_t(slot)]) {
            present.push_back(slot);
            EXPECT_EQ(p->Gauges[std::size_t(slot)]->Front.PosX, float(slot))
                << "slot " << slot << " holds its own section's gauge";
        }
    EXPECT_EQ(present, (std::vector<int>{1, 6, 18, 28}));
    // The list compares names exactly: "speed" selects nothing, though its gauge exists.
    EXPECT_EQ(p->Find("speed"), nullptr);
    // The gauge from [speed] is found under the slot's own spelling, "Speed", in slot 1.
    EXPECT_EQ(p->Find("Speed"), p->Gauges[1].get());
    EXPECT_EQ(p->Find("Notes"), nullptr);
}

// The object's name tells which folder a model came from. The plane's folder wins when both hold
// the file, and the install's folder is the fallback.
TEST_F(Gauges, ModelFromThePlanesGaugesFolderElseTheInstalls) {
    writeModel("Planes/P/Gauges/Both.c3d", "FromPlane");
    writeModel("Gauges/Both.c3d", "FromInstall");
    writeModel("Gauges/Clock.c3d", "FromInstall");
    // A name without an extension gets .c3d, and the case of name and extension is ignored:
    // "clock.C3D" finds Clock.c3d.
    struct Case {
        const char* fileName;
        const char* object; // "" for a gauge without a model
    } cases[] = {
        {"Both.c3d", "FromPlane"}, {"Both", "FromPlane"}, // its .c3d is in the plane's folder
        {"Clock", "FromInstall"},  {"clock.C3D", "FromInstall"}, {"Missing.c3d", ""},
    };
    for (const auto& c : cases) {
        writeGau(std::string("[Height]\nFileName=") + c.fileName + "\n" + Placement());
        const auto p = panel();
        const TGauge* g = p->Find("Height");
        ASSERT_NE(g, nullptr) << c.fileName;
        // The gauge keeps the name as the file spells it, not the path or the spelling that was
        // found on disk.
        EXPECT_EQ(g->FileName, c.fileName);
        // A missing file still leaves a model to look into, one with no objects, so the gauge
        // itself exists.
        const auto names = ObjectNames(*g->Model);
        EXPECT_EQ(names,
                  *c.object ? std::vector<std::string>{c.object} : std::vector<std::string>{})
            << c.fileName;
    }
}

} // namespace
