// Report lines, tree, counters and listed ghosts of whole verification runs over the fixture
// base folder, as the verify button runs them with the checks plugged in, against golden files:
// each type, scope choice, detail level and option in French and English. Set
// TARVIK_UPDATE_GOLDEN=1 to write the golden files again after a deliberate change, and read
// every changed line against what the checks must say before committing it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <QString>

#include <cstdlib>
#include <map>
#include <sstream>

#include "FixtureBase.h"
#include "Fixtures.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/Verification.h"

namespace checking::testing {
namespace {

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
        s.replace(pos, from.size(), to);
    return s;
}

// Points TEMP at a folder of the test, so the run's working folder has a known parent.
class TempRoot {
public:
    explicit TempRoot(const fs::path& folder) {
        fs::create_directories(folder);
        if (const char* old = std::getenv("TEMP"))
            old_ = old;
        had_ = std::getenv("TEMP") != nullptr;
        setenv("TEMP", folder.c_str(), 1);
    }
    ~TempRoot() {
        if (had_)
            setenv("TEMP", old_.c_str(), 1);
        else
            unsetenv("TEMP");
    }

private:
    std::string old_;
    bool had_ = false;
};

enum Scopes : unsigned {
    Airports = 1u << ScopeAirports,
    SceneryObjects = 1u << ScopeSceneryObjects,
    Autogen = 1u << ScopeAutogen,
    AllObjects = 1u << ScopeAllObjects,
    Usage = 1u << ScopeUsage,
    EveryScope = Airports | SceneryObjects | Autogen | AllObjects | Usage,
};

// Files picked in the Selection dialog, relative to the base folder; one list per landscape, an
// empty list cancels the dialog.
using Picks = std::vector<std::vector<std::string>>;

struct Case {
    std::string name; // of the golden file
    int type;
    Lang lang;
    int detail;
    unsigned scopes = EveryScope;
    bool tree = true, hexa = true, errors = false, fixGhosts = true;
    std::vector<std::string> scenes = fixtureScenes();
    Picks picks = {};
    bool expertDebug = false;
};

struct FixtureRun {
    explicit FixtureRun(const fs::path& root) : temp(root / "Temp"), root(root) {
        base = root / "Base";
        install = root / "Install";
        buildFixtureBase(base, install);
    }
    TempRoot temp;
    fs::path root, base, install;
    TChecks checks;
    TReport report;
    TCheckState state;
    ICheckUi ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    fixtures::FakeClock clock;

    void run(const TRunOptions& options, const std::vector<std::string>& scenes) {
        TVerification(checks, report, state, ui, messages, files, clock).run(options, scenes);
    }
};

TRunOptions optionsOf(const Case& c, const FixtureRun& r) {
    TRunOptions o;
    o.type = c.type;
    o.detail = c.detail;
    for (int s = 0; s < scopeCount; ++s)
        o.scopes[static_cast<size_t>(s)] = (c.scopes & (1u << s)) != 0;
    o.tree = c.tree;
    o.hexa = c.hexa;
    o.errors = c.errors;
    o.fixGhosts = c.fixGhosts;
    o.expert = o.debugGhosts = c.expertDebug;
    o.baseDir = r.base.string();
    o.installFolder = r.install.string();
    return o;
}

std::string dump(const FixtureRun& r) {
    std::ostringstream out;
    out << "== lines\n";
    for (const auto& line : r.report.lines())
        out << line << "\n";
    out << "== tree\n";
    const auto& nodes = r.report.nodes();
    std::vector<int> depth(nodes.size(), 0);
    for (size_t i = 0; i < nodes.size(); ++i) {
        depth[i] = nodes[i].parent < 0 ? 0 : depth[static_cast<size_t>(nodes[i].parent)] + 1;
        out << std::string(2 * static_cast<size_t>(depth[i]), ' ') << nodes[i].caption << " ["
            << nodes[i].image << "]" << (nodes[i].hidden ? " hidden" : "") << "\n";
    }
    out << "== counters\n";
    const char* names[] = {"Processed",  "Present", "NoTexture", "Missing",
                           "Extraneous", "Errors",  "Used",      "Unused"};
    for (int c = 0; c < counterCount; ++c) {
        const auto counter = static_cast<Counter>(c);
        out << names[c] << " " << r.report.counter(counter)
            << " text=" << r.report.label(counter, Tab::Text)
            << " tree=" << r.report.label(counter, Tab::Tree) << "\n";
    }
    out << "== ghosts\n";
    for (const auto& g : r.state.listedGhosts)
        out << g.landscape << " | " << g.c3dFile << " | " << g.offset << " | " << g.meshIndex
            << " | " << g.textureName << " | " << g.suffix << " | " << g.generic << "\n";
    for (const auto& m : r.messages.shown)
        out << "message: " << m.text << "\n";
    std::string text = out.str();
    // Some lines show a path upper-cased.
    text =
        replaceAll(text, QString::fromStdString(r.base.string()).toUpper().toStdString(), "<BASE>");
    text = replaceAll(text, r.base.string(), "<base>");
    text = replaceAll(text, r.install.string(), "<install>");
    text = replaceAll(text, (r.root / "Temp").string(), "<temp>");
    // The run's working folder, "<temp>/pellora-" and six letters or digits.
    const std::string work = "<temp>/pellora-";
    for (size_t pos = 0; (pos = text.find(work, pos)) != std::string::npos; ++pos) {
        const size_t end = pos + work.size() + 6;
        if (end < text.size() && text[end] == '/' &&
            std::all_of(text.begin() + pos + work.size(), text.begin() + end,
                        [](unsigned char c) { return std::isalnum(c); }))
            text.replace(pos, end + 1 - pos, "<work>/");
    }
    return text;
}

// Compares text with the golden file of that name, or writes it when asked to.
void compareWithGolden(const std::string& name, const std::string& text) {
    const std::string golden =
        std::string(TARVIK_SOURCE_DIR) + "/landscape_checking/tests/golden/" + name + ".txt";
    if (std::getenv("TARVIK_UPDATE_GOLDEN")) {
        writeText(golden, text);
        GTEST_SKIP() << "written " << golden;
    }
    const Bytes expected = readFile(golden);
    ASSERT_FALSE(expected.empty()) << "no golden file " << golden;
    EXPECT_EQ(std::string(expected.begin(), expected.end()), text) << golden;
}

std::vector<Case> allCases() {
    std::vector<Case> cases;
    for (Lang lang : {Lang::French, Lang::English})
        for (int detail : {DetailMinimum, DetailStandard, DetailMaximum}) {
            const std::string suffix =
                std::string("_") + langCode(lang) + "_" + std::to_string(detail);
            cases.push_back({"basic" + suffix, TypeBasic, lang, detail});
            cases.push_back({"developer" + suffix, TypeDeveloper, lang, detail});
        }
    const Picks picks = {
        {"Landscapes/Partial/Autogen/o0101.c3d", "Landscapes/Partial/Autogen/Sub/O0102.C3D",
         "Landscapes/Partial/Partial.obj", "Landscapes/Partial/World/Objects/model.x",
         "Landscapes/Partial/World/Objects/broken.c3d",
         "Landscapes/Partial/World/Objects/gone.c3d"},
        {},
        {"Landscapes/Complete/Autogen/o0000.c3d", "Landscapes/Complete/World/Objects/house.c3d"},
        {"Landscapes/Patchy/World/Objects/Sub/crate.c3d", "Landscapes/Patchy/Autogen/g1.c3d"}};
    const std::vector<std::string> picked{"Partial", "Bare", "Complete", "Patchy"};
    for (Lang lang : {Lang::French, Lang::English}) {
        const std::string code = langCode(lang);
        // Tree off: no node, and the usage scope ends after its counting calls.
        cases.push_back({"developer_" + code + "_3_notree", TypeDeveloper, lang, DetailMaximum,
                         EveryScope, false});
        // Errors: nodes of files without problems are hidden.
        cases.push_back({"developer_" + code + "_2_errors", TypeDeveloper, lang, DetailStandard,
                         EveryScope, true, true, true});
        cases.push_back({"selection_" + code + "_2", TypeSelection, lang, DetailStandard,
                         EveryScope, true, true, false, true, picked, picks});
    }
    // Without Hexa and the ghost switch: no baked mark, no ghost row, no listing.
    cases.push_back({"developer_EN_2_nohexa", TypeDeveloper, Lang::English, DetailStandard,
                     EveryScope, true, false, false, false});
    // One scope at a time: nothing of the scopes before it is counted or reset.
    cases.push_back(
        {"developer_EN_3_airports", TypeDeveloper, Lang::English, DetailMaximum, Airports});
    cases.push_back(
        {"developer_FR_3_objects", TypeDeveloper, Lang::French, DetailMaximum, SceneryObjects});
    cases.push_back(
        {"developer_EN_1_autogen", TypeDeveloper, Lang::English, DetailMinimum, Autogen});
    cases.push_back({"developer_FR_2_allobjects", TypeDeveloper, Lang::French, DetailStandard,
                     AllObjects, false});
    cases.push_back({"developer_EN_3_usage", TypeDeveloper, Lang::English, DetailMaximum, Usage});
    cases.push_back(
        {"developer_FR_2_usage_notree", TypeDeveloper, Lang::French, DetailStandard, Usage, false});
    // Expert mode with the debug setting: the generic each ghost row gets is written.
    Case expert{"developer_EN_2_expert", TypeDeveloper, Lang::English, DetailStandard, Autogen};
    expert.expertDebug = true;
    cases.push_back(expert);
    // Selection without the ghost switch and the tree: counters are not reset, nothing listed.
    cases.push_back({"selection_EN_3_notree", TypeSelection, Lang::English, DetailMaximum,
                     EveryScope, false, true, false, false, picked, picks});
    cases.push_back({"selection_FR_1_errors", TypeSelection, Lang::French, DetailMinimum,
                     EveryScope, true, true, true, true, picked, picks});
    return cases;
}

class GoldenReport : public ::testing::TestWithParam<Case> {};

TEST_P(GoldenReport, MatchesGoldenFile) {
    const Case& c = GetParam();
    TempDir dir;
    FixtureRun r(dir.path());
    r.report.setLang(c.lang);
    for (const auto& pick : c.picks) {
        r.files.picks.emplace_back();
        for (const auto& rel : pick)
            r.files.picks.back().push_back((r.base / rel).string());
    }
    r.run(optionsOf(c, r), c.scenes);
    const std::string text = dump(r);

    compareWithGolden(c.name, text);
}

INSTANTIATE_TEST_SUITE_P(Runs, GoldenReport, ::testing::ValuesIn(allCases()),
                         [](const auto& info) { return info.param.name; });

// Every file below folder with its bytes, by path relative to it.
std::map<std::string, Bytes> filesBelow(const fs::path& folder) {
    std::map<std::string, Bytes> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = readFile(entry.path());
    return files;
}

// The ghost tab's button after an Autogen run of one landscape, in each language: the lines
// of the repair, every byte it changed anywhere in the base folder, and what a rescan lists.
// Partial's run is repaired as listed; Patchy's model is changed after its scan.
class GoldenRepair : public ::testing::TestWithParam<Lang> {};

TEST_P(GoldenRepair, MatchesGoldenFile) {
    const Lang lang = GetParam();
    TempDir dir;
    FixtureRun r(dir.path());
    r.report.setLang(lang);
    std::ostringstream out;
    for (const std::string scene : {"Partial", "Patchy"}) {
        Case c{"", TypeDeveloper, lang, DetailStandard, Autogen, false};
        const TRunOptions options = optionsOf(c, r);
        r.run(options, {scene});
        if (scene == "Patchy") {
            const fs::path model = r.base / "Landscapes/Patchy/Autogen/g1.c3d";
            Bytes bytes = readFile(model);
            bytes[static_cast<size_t>(r.state.listedGhosts.at(0).offset) + 5] = '4';
            writeFile(model, bytes);
        }
        // Answered No first: no line, no byte changed; then Yes.
        for (const auto answer : {platform::Answer::No, platform::Answer::Yes}) {
            r.messages.answer = answer;
            const auto before = filesBelow(r.base);
            const size_t start = r.report.lines().size();
            const TWorkFolder work;
            TCheckRun run{options, r.report, r.state, r.ui, r.messages, work, r.clock};
            r.checks.repairGhosts(run);
            out << "== repair " << scene << (answer == platform::Answer::Yes ? " yes" : " no")
                << "\n";
            for (size_t i = start; i < r.report.lines().size(); ++i)
                out << r.report.lines()[i] << "\n";
            for (const auto& [name, after] : filesBelow(r.base)) {
                const Bytes& old = before.at(name);
                std::string changed;
                for (size_t i = 0; i < std::min(old.size(), after.size()); ++i)
                    if (old[i] != after[i])
                        changed +=
                            " " + std::to_string(i) + ":" + char(old[i]) + ">" + char(after[i]);
                if (!changed.empty() || old.size() != after.size())
                    out << "changed " << name << " size " << old.size() << ">" << after.size()
                        << changed << "\n";
            }
        }
        r.run(options, {scene});
        out << "== left after rescan\n";
        for (const auto& g : r.state.listedGhosts)
            out << g.c3dFile << " | " << g.textureName << " | " << g.generic << "\n";
    }
    for (const auto& m : r.messages.shown)
        out << "message: " << m.text << "\n";
    std::string text = replaceAll(out.str(), r.base.string(), "<base>");

    compareWithGolden(std::string("repair_") + langCode(lang), text);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, GoldenRepair,
                         ::testing::Values(Lang::French, Lang::English),
                         [](const auto& info) { return std::string(langCode(info.param)); });

// The same counts, lines and ghost rows whichever form the base folder is given in.
TEST(GoldenReport, TrailingSeparatorGivesTheSameReport) {
    TempDir dir;
    std::vector<std::string> dumps;
    for (const std::string tail : {"", "/", "//"}) {
        FixtureRun r(dir.path());
        for (int type : {TypeBasic, TypeDeveloper}) {
            Case c{"", type, Lang::English, DetailMaximum};
            TRunOptions o = optionsOf(c, r);
            o.baseDir += tail;
            r.run(o, c.scenes);
        }
        std::string text = dump(r);
        // The header names the base folder as given, and the driver's file lines join to it as
        // given; what the checks found must not differ.
        text = replaceAll(text, "<base>" + tail + "\n", "<base>\n");
        if (tail == "//")
            text = replaceAll(text, "<base>//", "<base>/");
        dumps.push_back(text);
    }
    EXPECT_EQ(dumps[0], dumps[1]);
    EXPECT_EQ(dumps[0], dumps[2]);
}

} // namespace
} // namespace checking::testing
