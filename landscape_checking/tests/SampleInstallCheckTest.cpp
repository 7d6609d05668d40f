// The checks over the demo installation that tools/make-sample-install writes with the engine's
// and the editor's own writers: files no byte builder of these tests made.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "CheckFixture.h"
#include "Fixtures.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/Verification.h"
#include "tools/make-sample-install/SampleParts.h"

namespace checking::testing {
namespace {

class SampleCheck : public ::testing::Test {
protected:
    // One install for the whole suite: the checks only read it.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const fs::path root = dir_->path() / "install";
        sample::writeBaseInstall(root);
        sample::writeSampleLandscape(root);
        sample::writePelloraFiles(root);
        sample::writeCheckedLandscape(root);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static std::string root() { return (dir_->path() / "install").string(); }

    // The lines of one run over the sample, the install's path written <install>.
    std::vector<std::string> run(int type, Lang lang, int detail,
                                 std::array<bool, scopeCount> scopes = {}) {
        TChecks checks;
        TReport report;
        report.setLang(lang);
        TCheckState state;
        ICheckUi ui;
        fixtures::StubFileChoice files;
        fixtures::FakeClock clock;
        TRunOptions o;
        o.type = type;
        o.detail = detail;
        o.scopes = scopes;
        o.tree = true;
        o.baseDir = o.installFolder = root();
        TVerification(checks, report, state, ui, messages, files, clock).run(o, {"Sample"});
        usage = checks.usage();
        std::vector<std::string> lines;
        for (std::string line : report.lines()) {
            for (size_t at; (at = line.find(root())) != std::string::npos;)
                line.replace(at, root().size(), "<install>");
            lines.push_back(line);
        }
        return lines;
    }

    fixtures::RecordingMessages messages;
    TUsageLists usage; // of the last run

private:
    static TempDir* dir_;
};

TempDir* SampleCheck::dir_ = nullptr;

bool holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The install is complete: at Maximum every step reports what it found with a "+" and the
// check runs through to the tile sets, in both languages.
TEST_F(SampleCheck, BasicCheckFindsACompleteInstallation) {
    const struct {
        Lang lang;
        std::vector<std::string> expected;
    } cases[] = {
        {Lang::English,
         {"Installed version : 1.0", "   + File Sample.trn present", "   + File Sample.aha present",
          "   + All basic files found", "   + Airport  # 001  GOgrs: Alpha",
          "   + Airport  # 002  GOgrs: Beta", "   +  All airports are complete",
          "   + Directory Heightmaps found",
          "   + No error found in the directory \\Landscapes\\Sample",
          "   + Sample.bmp is a  32 bits BMP", "* Size of Sample.bmp : 257x257",
          "   + Textures found : (format xxxyyy ) 16 / 16 : OK",
          "   + ForestMaps found : (format xxxyyy ) 16 / 16 : OK",
          "   + HeightMaps found : (format xxxyyy ) 16 / 16 : OK"}},
        {Lang::French,
         {"Version installée: 1.0", "   + Tous les fichiers de base trouvés",
          "   + Tous les aéroports sont complets",
          "   + Aucune erreur détectée dans l'arborescence du répertoire \\Landscapes\\Sample",
          "   + Sample.bmp est un BMP 32 bits",
          "   + Textures trouvées : (format xxxyyy ) 16 / 16 : OK",
          "   + HeightMaps trouvées : (format xxxyyy ) 16 / 16 : OK"}},
    };
    for (const auto& c : cases) {
        const auto lines = run(TypeBasic, c.lang, DetailMaximum);
        for (const auto& line : lines) {
            EXPECT_NE(line.rfind("   -", 0), 0u) << line;
            EXPECT_NE(line.rfind("   *", 0), 0u) << line;
        }
        for (const auto& line : c.expected)
            EXPECT_TRUE(holds(lines, line)) << line;
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The Developer check reads the placed-object list, the airport list and the models as the
// writers made them: each line that names one of those files.
TEST_F(SampleCheck, DeveloperCheckNamesTheFilesTheWritersMade) {
    const auto lines =
        run(TypeDeveloper, Lang::English, DetailMaximum, {true, true, false, false, true});
    std::vector<std::string> naming;
    for (const auto& line : lines)
        for (const char* file : {".apt", ".obj", ".c3d"})
            if (line.find(file) != std::string::npos) {
                naming.push_back(line);
                break;
            }
    const std::string L = "<install>/Landscapes/Sample";
    const std::vector<std::string> expected{
        "Scope : Sample.apt",
        "Base airport file : Sample.apt",
        "2 airports found in  " + L + "/Sample.apt",
        "Analysing  " + L + "/Airports/AlphaG.c3d",
        "Analysing  " + L + "/Airports/AlphaO.c3d",
        "Analysing  " + L + "/Airports/BetaG.c3d",
        "Analysing  " + L + "/Airports/BetaO.c3d",
        "Scope : Sample.obj",
        "Base object file: " + L + "/Sample.obj",
        "object #1: House.c3d (x20)",
        "object #2: Barn.c3d (x4)",
        "object #3: Mast.c3d (x6)",
        "Base airport file : Sample.apt",
        "Analysing " + L + "/Airports/AlphaG.c3d",
        "Analysing " + L + "/Airports/AlphaO.c3d",
        "Analysing " + L + "/Airports/BetaG.c3d",
        "Analysing " + L + "/Airports/BetaO.c3d",
        "Base object file : " + L + "/Sample.obj",
        "Object #1: House.c3d (X20)",
        "Object #2: Barn.c3d (X4)",
        "Object #3: Mast.c3d (X6)",
    };
    EXPECT_EQ(naming, expected);
    // The usage scope counts each placement and each airport's use of its models.
    std::map<std::string, int> counts;
    for (const TFichier& f : usage.objects)
        if (!f.path.empty())
            counts[f.path.substr(root().size())] = f.count;
    const std::map<std::string, int> expectedCounts{
        {"/Landscapes/Sample/Airports/AlphaG.c3d", 1},
        {"/Landscapes/Sample/Airports/AlphaO.c3d", 1},
        {"/Landscapes/Sample/Airports/BetaG.c3d", 1},
        {"/Landscapes/Sample/Airports/BetaO.c3d", 1},
        {"/Landscapes/Sample/World/Objects/Barn.c3d", 4},
        {"/Landscapes/Sample/World/Objects/House.c3d", 20},
        {"/Landscapes/Sample/World/Objects/Mast.c3d", 6}};
    EXPECT_EQ(counts, expectedCounts);
    EXPECT_TRUE(messages.shown.empty());
}

} // namespace
} // namespace checking::testing
