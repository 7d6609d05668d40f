/*
 * Drives TVerification through whole runs with fakes for the checks, window, messages, file choice
 * and clock, then compares what it asked for and what it reported. Harness owns the fakes together
 * with the report and state, so a test can seed them before a run and inspect them after it.
 * Control passes from run into the recorded checks, whose hooks can act back on the run by
 * throwing, adding ghosts or letting time pass. Tests that need landscape files create them in a
 * temporary tree, and the expected dates rely on the fake clock.
 */
#include "landscape_checking/core/Verification.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace checking;
using fixtures::Tree;

namespace {

// Records what the run asks of the checks; each call may do more through its hook.
struct RecordingChecks : IChecks {
    // One entry per call with its arguments written out, so comparing this list checks order and
    // arguments together.
    std::vector<std::string> calls;
    // An unset hook is skipped. One that throws shows what the run does when a check fails.
    std::function<void(TCheckRun&, const std::string&)> onPresence;
    std::function<void(TCheckRun&)> onBasic;

    void basicCheck(TCheckRun& run, const std::string& scene) override {
        calls.push_back("basic " + scene);
        if (onBasic)
            onBasic(run);
    }
    void ChkObjAirports(TCheckRun& run, const std::string& dir, const std::string& scene) override {
        calls.push_back("airports " + dir + " " + scene);
        // Leaves a count behind, so that a test can tell whether a later scope sets the counters
        // back to 0.
        run.report.raise(Counter::Present, run.options.tree);
    }
    void ChercheObj(TCheckRun& run, const std::string& base, const std::string& scene) override {
        calls.push_back("objects " + base + " " + scene);
        run.report.raise(Counter::Missing, run.options.tree);
    }
    void Presence(TCheckRun& run, const std::string& scene, const std::string& path) override {
        // The current file may refer to no living node, so alive is asked before its index is
        // used; "-" stands for no node.
        const auto& file = run.report.current().file;
        calls.push_back(
            "presence " + scene + " " + path + " node=" +
            std::string(run.report.alive(file) ? run.report.nodes()[file.index].caption : "-"));
        if (onPresence)
            onPresence(run, path);
    }
    void usageScope(TCheckRun&, const std::string& scene) override {
        calls.push_back("usage " + scene);
    }
};

// Busy, bar visibility and elapsed time are kept as flags, because the tests look at their state
// after the run. Bar values, pages, repair and label calls go into events, where their order can
// be checked.
struct RecordingUi : ICheckUi {
    std::vector<std::string> events;
    bool busy = false, barVisible = false, elapsedRunning = false;
    // -1 means that no bar value has been set yet.
    int bar = -1;
    int pumped = 0; // times the window handled its events
    void processEvents() override { ++pumped; }
    void setBusy(bool b) override { busy = b; }
    void showBar(bool v) override { barVisible = v; }
    void setBar(int p) override {
        bar = p;
        events.push_back("bar " + std::to_string(p));
    }
    // Pages are recorded by their enum number, so reordering Page changes the strings the tests
    // expect.
    void showPage(Page p) override { events.push_back("page " + std::to_string(int(p))); }
    void startElapsed(const QDateTime&) override { elapsedRunning = true; }
    void stopElapsed() override { elapsedRunning = false; }
    void enableGhostRepair(bool e) override { events.push_back(e ? "repair on" : "repair off"); }
    void setGhostLabel(const std::string& t) override { events.push_back("label " + t); }
};

// Holds everything a run touches. Tests set hooks, picks, language or earlier results on the
// members before calling run.
struct Harness {
    RecordingChecks checks;
    TReport report;
    TCheckState state;
    RecordingUi ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    fixtures::FakeClock clock;

    void run(const TRunOptions& o, const std::vector<std::string>& scenes) {
        // A new TVerification is made for each run, so whatever carries over from before it or
        // remains after it lies in the members above.
        TVerification(checks, report, state, ui, messages, files, clock).run(o, scenes);
    }
    // Report lines without the leading empty line of the memo.
    std::vector<std::string> lines() const {
        // Needs a report with at least one line, as begin() + 1 on an empty one would be out of
        // range.
        return {report.lines().begin() + 1, report.lines().end()};
    }
};

// Parentheses are needed: with braces, 44 and '_' would be taken as two characters instead of a
// count and a fill.
const std::string rule(44, '_');

} // namespace

TEST(Verification, BasicSectionsFrameEachTickedLandscape) {
    Harness h;
    TRunOptions o;
    o.type = TypeBasic;
    o.detail = DetailStandard;
    o.baseDir = "/base";
    h.run(o, {"Alpha", "Beta"});
    // The blank after "Standard detail" is part of the expected text, since lines are compared
    // whole.
    const std::vector<std::string> section = {rule,
                                              "17/05/2024 09:30:00",
                                              "Selected Scenery : Alpha",
                                              "Base directory: /base",
                                              "Standard detail ",
                                              rule,
                                              "17/05/2024 09:30:00",
                                              rule};
    std::vector<std::string> expected = {"Number of selected sceneries: 2"};
    expected.insert(expected.end(), section.begin(), section.end());
    expected.insert(expected.end(), section.begin(), section.end());
    // Index 0 is the count line and 1 to 8 are Alpha's section, so Beta's rule is at 9, its date
    // at 10 and its name at 11.
    expected[11] = "Selected Scenery : Beta";
    EXPECT_EQ(h.lines(), expected);
    EXPECT_EQ(h.checks.calls, (std::vector<std::string>{"basic Alpha", "basic Beta"}));
    // After the run the window must be released: not busy, and the elapsed time stopped.
    EXPECT_FALSE(h.ui.busy);
    EXPECT_FALSE(h.ui.elapsedRunning);
}

// The checks ask for the window's events after every record; the window gets them once the
// interval has gone by since it last had them, so a long check still repaints and reacts
// while thousands of quick records cost no event processing each.
TEST(Verification, EventsReachTheWindowOncePerInterval) {
    Harness h;
    std::vector<std::int64_t> at; // fake milliseconds at which the window had its events
    // The hook asks through run.ui, the interface handed to the checks, while h.ui.pumped counts
    // what reaches the window behind it.
    h.checks.onBasic = [&](TCheckRun& run) {
        for (int record = 0; record < 1000; ++record)
            run.ui.processEvents(); // no time passes
        // Not even the first request gets through, so the interval has to elapse once before any
        // events are handled.
        EXPECT_EQ(h.ui.pumped, 0);
        // Runs 3 ms past the fifth interval, so an early sixth delivery would show up as an extra
        // entry.
        for (std::int64_t ms = 1; ms <= 5 * eventIntervalMs + 3; ++ms) {
            // Time moves on before the request, so a request made exactly one interval after the
            // last delivery must already get through.
            h.clock.time = h.clock.time.addMSecs(1);
            const int before = h.ui.pumped;
            run.ui.processEvents();
            if (h.ui.pumped != before)
                at.push_back(ms);
        }
    };
    TRunOptions o;
    o.type = TypeBasic;
    h.run(o, {"Alpha"});
    const std::int64_t i = eventIntervalMs;
    EXPECT_EQ(at, (std::vector<std::int64_t>{i, 2 * i, 3 * i, 4 * i, 5 * i}));
}

TEST(Verification, DetailLinesByLevel) {
    struct Case {
        int detail;
        Lang lang;
        const char* line; // nullptr: no detail line
    } cases[] = {{1, Lang::English, "Minimum detail"},
                 {2, Lang::French, "Détail standard"},
                 {3, Lang::English, "Maximum detail "},
                 {3, Lang::French, "Détail maximum"},
                 {5, Lang::English, nullptr}};
    for (const auto& c : cases) {
        Harness h;
        // The language of the lines comes from the report, not from the run options, so it is set
        // before the run.
        h.report.setLang(c.lang);
        TRunOptions o;
        o.type = 0; // no type: only the frame
        o.detail = c.detail;
        h.run(o, {"S"});
        const auto lines = h.lines();
        ASSERT_GE(lines.size(), 6u);
        if (c.line)
            EXPECT_EQ(lines[5], c.line);
        else
            EXPECT_EQ(lines[5], "17/05/2024 09:30:00");
    }
}

TEST(Verification, DeveloperScopesInOrderWithTheirNodes) {
    Tree t;
    t.file("base/Landscapes/Sample/Sample.apt");
    // b.c3d is created before a.c3d while the expected calls start with a.c3d, so the order of
    // creation must not matter.
    t.file("base/Landscapes/Sample/Autogen/b.c3d");
    t.file("base/Landscapes/Sample/Autogen/a.c3d");
    t.file("base/Landscapes/Sample/Autogen/Textures/x.dds");
    t.file("base/Landscapes/Sample/Autogen/Textures/y.TGA");
    t.file("base/Landscapes/Sample/World/Objects/house.x");
    // A landscape with a folder but no files. It gets a missing-file line for its .apt and no
    // airports call, yet the objects and usage checks still run for it.
    t.folder("base/Landscapes/Empty");
    const std::string L = t.path("base/Landscapes/Sample");

    Harness h;
    TRunOptions o;
    o.type = TypeDeveloper;
    o.detail = DetailStandard;
    o.scopes = {true, true, true, true, true};
    o.tree = true;
    o.baseDir = t.path("base") + "/"; // a trailing separator finds the same files
    h.run(o, {"Sample", "Empty"});

    // The Autogen files are checked twice, first by their own scope and then among all objects,
    // where house.x joins them as #2. Numbering starts at 0 in each scope. The airports call
    // receives the Landscapes folder, whereas the objects call receives the base directory as
    // given, trailing separator included.
    EXPECT_EQ(h.checks.calls,
              (std::vector<std::string>{
                  "airports " + t.path("base/Landscapes") + " Sample",
                  "objects " + o.baseDir + " Sample",
                  "presence Sample " + L + "/Autogen/a.c3d node=File Autogen #0 : " + L +
                      "/Autogen/a.c3d",
                  "presence Sample " + L + "/Autogen/b.c3d node=File Autogen #1 : " + L +
                      "/Autogen/b.c3d",
                  "presence Sample " + L + "/Autogen/a.c3d node=File #0 : " + L + "/Autogen/a.c3d",
                  "presence Sample " + L + "/Autogen/b.c3d node=File #1 : " + L + "/Autogen/b.c3d",
                  "presence Sample " + L + "/World/Objects/house.x node=File #2 : " + L +
                      "/World/Objects/house.x",
                  "usage Sample",
                  "objects " + o.baseDir + " Empty",
                  "usage Empty",
              }));

    const auto lines = h.lines();
    // Matches whole lines, so trailing blanks in the expected text count.
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Scope : Sample.apt"));
    EXPECT_TRUE(has("Scope : Sample.obj"));
    EXPECT_TRUE(has("Found 2 .c3d object files"));
    EXPECT_TRUE(has("Found 1 .dds object files"));
    EXPECT_TRUE(has("Found 1 .tga object files"));
    EXPECT_TRUE(has("Found 3 object files"));
    EXPECT_TRUE(has("   - File Empty.apt missing "));
    EXPECT_TRUE(has("Found 0 .c3d object files"));
    // "\r\nFile #1 : ..." is an empty line and then the text.
    const auto at = std::find(lines.begin(), lines.end(), "File #1 : " + L + "/Autogen/b.c3d");
    // Stops the test here if the line is absent, since the next step reads the entry before it.
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at - 1), "");

    // Tree: one root per landscape with its scope nodes.
    std::vector<std::string> roots, scopesOfSample;
    for (size_t i = 0; i < h.report.nodes().size(); ++i) {
        // A negative parent marks a root. Index 0 is the first root, Sample, so scope nodes below
        // Empty are left out of the second list.
        const TreeNode& n = h.report.nodes()[i];
        if (n.parent < 0)
            roots.emplace_back(n.caption);
        else if (n.parent == 0)
            scopesOfSample.emplace_back(n.caption);
    }
    // All five scopes are ticked, but only four nodes hang below Sample: the usage scope adds none
    // directly under the root.
    EXPECT_EQ(roots, (std::vector<std::string>{"Sample", "Empty"}));
    EXPECT_EQ(scopesOfSample,
              (std::vector<std::string>{"Sample.apt", "Sample.obj", "Autogen", "All objects"}));
    // The Autogen scope restarts every counter, those raised by the earlier scopes too.
    EXPECT_EQ(h.report.label(Counter::Present, Tab::Text), 0);
    EXPECT_EQ(h.report.label(Counter::Missing, Tab::Tree), 0);
    EXPECT_EQ(h.ui.events.back(), "page 2"); // the tree tab comes to the front
    EXPECT_FALSE(h.ui.barVisible);
}

TEST(Verification, MinimumDetailAndNoTree) {
    Tree t;
    t.file("base/Landscapes/S/Autogen/a.c3d");
    Harness h;
    // Makes a living node current. If the run wrongly replaced it without the Tree option, the
    // caption recorded by Presence would differ.
    h.report.current().file = h.report.addRoot("from before"); // a node of an earlier run
    TRunOptions o;
    o.type = TypeDeveloper;
    o.detail = DetailMinimum;
    o.scopes = {false, false, true, true, false};
    o.baseDir = t.path("base");
    h.run(o, {"S"});
    // rfind with position 0 tests only the start of the line, so npos means that the line does not
    // begin with "File #".
    for (const auto& line : h.lines())
        EXPECT_EQ(line.rfind("File #", 0), std::string::npos) << line;
    EXPECT_EQ(h.report.nodes().size(), 1u); // nothing added without the Tree option
    // There is only one file, but both the Autogen and the all-objects scope are ticked, hence two
    // calls.
    ASSERT_EQ(h.checks.calls.size(), 2u);
    EXPECT_NE(h.checks.calls[0].find("node=from before"), std::string::npos);
}

TEST(Verification, AutogenProgressShowsWholePercentages) {
    Tree t;
    for (int i = 0; i < 3; ++i)
        t.file("base/Landscapes/S/Autogen/m" + std::to_string(i) + ".c3d");
    Harness h;
    TRunOptions o;
    o.type = TypeDeveloper;
    o.scopes = {false, false, true, false, false};
    o.baseDir = t.path("base");
    h.run(o, {"S"});
    std::vector<std::string> bars;
    for (const auto& e : h.ui.events)
        if (e.rfind("bar", 0) == 0)
            bars.push_back(e);
    // The value is files done * 100 / 3, rounded down: 0, then 33, then 66 and not 67. 100 is not
    // sent; the bar is hidden instead.
    EXPECT_EQ(bars, (std::vector<std::string>{"bar 0", "bar 33", "bar 66"}));
    EXPECT_FALSE(h.ui.barVisible);
}

TEST(Verification, AnErrorStopsOnlyItsLandscape) {
    Tree t;
    t.file("base/Landscapes/A/Autogen/bad.c3d");
    t.file("base/Landscapes/B/Autogen/good.c3d");
    Harness h;
    // Throws for the file of A only. B must then run as if nothing had happened.
    h.checks.onPresence = [](TCheckRun&, const std::string& path) {
        if (path.find("bad") != std::string::npos)
            throw std::runtime_error("cannot read bad.c3d");
    };
    TRunOptions o;
    o.type = TypeDeveloper;
    o.scopes = {false, false, true, false, false};
    o.baseDir = t.path("base");
    h.run(o, {"A", "B"});
    const auto lines = h.lines();
    const auto stop =
        std::find(lines.begin(), lines.end(), "   - Check of A stopped: cannot read bad.c3d");
    // Must hold before the two lines after it are read through the iterator.
    ASSERT_NE(stop, lines.end());
    EXPECT_EQ(*(stop + 1), "17/05/2024 09:30:00"); // the section still closes
    EXPECT_EQ(*(stop + 2), rule);
    // The last recorded call belongs to B, which shows that the run went on after A had failed.
    EXPECT_EQ(h.checks.calls.back().rfind("presence B", 0), 0u);
    EXPECT_FALSE(h.ui.busy);
    EXPECT_FALSE(h.ui.barVisible);
    EXPECT_FALSE(h.ui.elapsedRunning);
}

TEST(Verification, SelectionPickedAndCancelled) {
    Harness h;
    // One answer for each landscape, in order: two files for A, then an empty choice for B, which
    // counts as cancelled.
    h.files.picks = {{"/p/one.c3d", "/p/two.obj"}, {}};
    // A ghost kept from an earlier check, there to show that the new selection empties the list.
    h.state.ghosts.push_back({"Old", "/old.c3d", 1, 26, "baked_aaaaaa_x.dds", "x.dds", ""});
    TRunOptions o;
    o.type = TypeSelection;
    o.tree = true;
    o.baseDir = "/base";
    h.report.setLang(Lang::French);
    h.run(o, {"A", "B"});
    EXPECT_TRUE(h.state.selectionMode);
    EXPECT_TRUE(h.state.ghosts.empty()); // every Selection check starts a new ghost list
    // The choice opens once per landscape, in that landscape's own folder.
    EXPECT_EQ(h.files.folders,
              (std::vector<std::string>{"/base/Landscapes/A/", "/base/Landscapes/B/"}));
    // The picked files go to Presence whatever their extension, each under a node captioned with
    // its path.
    EXPECT_EQ(h.checks.calls, (std::vector<std::string>{"presence A /p/one.c3d node=/p/one.c3d",
                                                        "presence A /p/two.obj node=/p/two.obj"}));
    // Only the cancelled choice for B raises a message box; it uses the report's language.
    ASSERT_EQ(h.messages.shown.size(), 1u);
    EXPECT_EQ(h.messages.shown[0].text, "Sélection fichier abandonnée");
    const auto lines = h.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Fichier traité /p/one.c3d"), lines.end());
    // Node 0 is the landscape's root, so the caption read next belongs to the node added after it.
    // That trailing blank is part of the caption.
    ASSERT_GE(h.report.nodes().size(), 2u);
    EXPECT_EQ(h.report.nodes()[1].caption, "Fichiers sélectionnés ");
}

TEST(Verification, GhostsCollectedAreListed) {
    Tree t;
    t.file("base/Landscapes/S/Autogen/a.c3d");
    Harness h;
    // Twelve rows from one file, with positions 1 to 12 and offsets 100 to 111, go into the
    // collected list that the run later turns into the listed one.
    h.checks.onPresence = [](TCheckRun& run, const std::string& path) {
        for (int i = 0; i < 12; ++i)
            run.state.ghosts.push_back(
                {"S", path, i + 1, 100 + i, "baked_k3f9ab_roof.dds", "roof.dds", "cccccc"});
    };
    // A row listed by an earlier run. The size of 12 checked below, not 13, shows that the new
    // list replaces the old one.
    h.state.listedGhosts.push_back({"Old", "/old.c3d", 1, 26, "baked_x", "x", ""});
    TRunOptions o;
    o.type = TypeDeveloper;
    o.detail = DetailStandard;
    o.scopes = {false, false, true, false, false};
    o.fixGhosts = true;
    o.baseDir = t.path("base");
    h.run(o, {"S"});
    ASSERT_EQ(h.state.listedGhosts.size(), 12u);
    // Index 11 is the last row pushed, so its offset is 100 + 11, which also shows that the order
    // was kept.
    EXPECT_EQ(h.state.listedGhosts[11].offset, 111);
    const auto lines = h.lines();
    auto has = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    EXPECT_TRUE(has("Generation of Autogen ghosts file list requested"));
    EXPECT_TRUE(has("Generating data in tab for ghost textures replacement : 12 found"));
    // Rows are numbered from 1 in the report, so the last one reads 12.
    EXPECT_TRUE(has("12 + File ;" + t.path("base/Landscapes/S/Autogen/a.c3d") +
                    " : baked_k3f9ab_roof.dds"));
    const auto& e = h.ui.events;
    // Enabling the repair and setting the label may come at any point among the events; only the
    // page shown last is tied to its place.
    EXPECT_NE(std::find(e.begin(), e.end(), "repair on"), e.end());
    EXPECT_NE(std::find(e.begin(), e.end(), "label 12 ghosts files found"), e.end());
    EXPECT_EQ(e.back(), "page 3");
}
