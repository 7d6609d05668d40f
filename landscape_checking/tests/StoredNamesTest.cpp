// Names stored in placement lists and models are Windows-1252 bytes, or UTF-8 when written on
// this system; the files they name are named in UTF-8. Each is looked up and reported in UTF-8,
// and a repair writes the bytes of the stored reference, not those of its converted form.

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

#include "CheckFixture.h"
#include "Fixtures.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/InstallationCheck.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/Verification.h"
#include "platform/Codepage.h"

namespace checking::testing {
namespace {

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool allUtf8(const std::vector<std::string>& lines) {
    return std::all_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return platform::codepage::isValidUtf8(l); });
}

// "Petit Caf\xE9" is Windows-1252 for the file "Petit Café.c3d"; "Maison Été" was stored in
// UTF-8 and stays so.
TEST(StoredNames, Cp1252NamesFindTheirUtf8FilesAndAreReportedInUtf8) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "S.obj", placements({"Petit Caf\xE9.c3d", "Maison \xC3\x89t\xC3\xA9.c3d"}));
    writeFile(L / "World/Objects/Petit Café.c3d",
              c3d({{"caf\xE9", "Textures\\caf\xE9.dds"}, {"porte", "Textures\\gon\xE9.dds"}}));
    writeFile(L / "World/Objects/Maison Été.c3d",
              c3d({{"mur", "Textures\\\xC3\xA9t\xC3\xA9.dds"}}));
    writeFile(L / "World/Objects/Textures/café.dds", {1});
    writeFile(L / "World/Objects/Textures/été.dds", {1});

    for (const Lang lang : {Lang::English, Lang::French}) {
        Harness h(dir.path().string(), lang, 3);
        ChercheObj(h.ctx, "S");
        const auto& lines = h.report.lines();
        EXPECT_TRUE(allUtf8(lines));
        EXPECT_FALSE(holds(lines, "-- Fichier Absent"));
        const std::string object = lang == Lang::English ? "object" : "objet";
        EXPECT_TRUE(holds(lines, object + " #1: Petit Café.c3d (x1)"));
        EXPECT_TRUE(holds(lines, object + " #2: Maison Été.c3d (x1)"));
        const std::string objects = (L / "World/Objects/").string();
        EXPECT_TRUE(holds(lines, "  |-1--café :  = " + objects + "Textures/café.dds"));
        EXPECT_TRUE(holds(lines, "  |-1--mur :  = " + objects + "Textures/été.dds"));
        EXPECT_TRUE(holds(lines, std::string("  |-2--porte : ") +
                                     (lang == Lang::English ? "missing" : "absent") +
                                     " = Textures\\goné.dds"));
        EXPECT_EQ(h.report.counter(Counter::Present), 2);
        EXPECT_EQ(h.report.counter(Counter::Missing), 1);
    }
}

// A landscape whose folder and files are named in Windows-1252 is checked by those names and
// reported in UTF-8.
TEST(StoredNames, Cp1252LandscapeIsCheckedByItsNameAndReportedInUtf8) {
    TempDir dir;
    const std::string name = "Caf\xE9";
    const fs::path L = dir.path() / "Landscapes" / name;
    for (const char* ext : {".aha", ".air", ".cup", ".fha", ".ini", ".obj", ".tha", ".tm3", ".trn"})
        writeFile(L / (name + ext), {1});
    writeFile(L / (name + ".apt"), airports({"Field"}));
    for (const char* model : {"FieldG.c3d", "FieldO.c3d", "Field.grs"})
        writeFile(L / "Airports" / model, {1});
    writeFile(L / (name + ".bmp"), bmp(64, 64, 32));
    for (const Lang lang : {Lang::English, Lang::French}) {
        Harness h(dir.path().string(), lang, 3);
        InstallationCheck(h.ctx, name);
        const auto& lines = h.report.lines();
        EXPECT_TRUE(allUtf8(lines));
        const bool english = lang == Lang::English;
        for (const std::string line :
             {english ? "Scenery: \"Café\" selected" : "Scène: \"Café\" sélectionnée",
              english ? "   + File Café.ini present" : "   + Fichier Café.ini présent",
              english ? "   + All basic files found" : "   + Tous les fichiers de base trouvés",
              english ? "   + Airport  # 001  GOgrs: Field" : "   + Aéroport  n° 001  GOgrs: Field",
              english ? "   + Café.bmp is a  32 bits BMP" : "   + Café.bmp est un BMP 32 bits"})
            EXPECT_TRUE(holds(lines, line)) << line;
    }
}

// A message box naming a file under such a folder names it in UTF-8 too.
TEST(StoredNames, MessageNamingACp1252FolderIsUtf8) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/Gar\xE7on";
    fs::create_directories(L);
    ASSERT_EQ(mkfifo((L / "Gar\xE7on.apt").c_str(), 0600), 0); // no copy can be made of it
    TChecks checks;
    TReport report;
    TCheckState state;
    ICheckUi ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    fixtures::FakeClock clock;
    TRunOptions o;
    o.baseDir = dir.path().string();
    TVerification(checks, report, state, ui, messages, files, clock).run(o, {"Gar\xE7on"});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(platform::codepage::isValidUtf8(messages.shown[0].text));
    EXPECT_NE(messages.shown[0].text.find("/Garçon/Garçon.apt Non accessible"), std::string::npos)
        << messages.shown[0].text;
}

// A baked reference under a folder named in Windows-1252: its generic is found on the UTF-8
// disk, the ghost is listed in UTF-8, and the repair changes the six bytes of the code where the
// file holds them, nothing else.
TEST(StoredNames, GhostRepairWritesTheStoredBytes) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    const fs::path model = L / "Autogen/a.c3d";
    const std::string stored = "T\xE9xtures\\baked_k3f9x7_caf\xE9.dds";
    writeFile(model, c3d({{"toit", stored}}));
    writeFile(L / "Autogen/Textures/baked_bbbbbb_café.dds", {1});
    writeFile(L / "Autogen/Téxtures/baked_bbbbbb_café.dds", {1});
    const Bytes before = readFile(model);

    Harness h(dir.path().string(), Lang::English, 2);
    h.ctx.options.hexa = true;
    h.ctx.options.fixGhosts = true;
    Presence(h.ctx, "S", model.string());
    h.ghosts.list();
    ASSERT_EQ(h.ghosts.listed().size(), 1u);
    const TGhostRow& row = h.ghosts.listed()[0];
    EXPECT_EQ(row.textureName, "baked_k3f9x7_café.dds");
    EXPECT_EQ(row.suffix, "café.dds");
    EXPECT_EQ(row.generic, "bbbbbb");

    TRepairSettings settings;
    settings.expert = true;
    EXPECT_TRUE(GhostCHGBTClick(h.report, h.ghosts, settings));
    EXPECT_TRUE(allUtf8(h.report.lines()));
    Bytes expected = before;
    const Bytes storedBytes(stored.begin(), stored.end());
    const auto at =
        std::search(expected.begin(), expected.end(), storedBytes.begin(), storedBytes.end());
    ASSERT_NE(at, expected.end());
    const std::string code = "bbbbbb";
    std::copy(code.begin(), code.end(), at + 15);
    EXPECT_EQ(readFile(model), expected);
}

} // namespace
} // namespace checking::testing
