// The checks plugged into the verification run: the ghost list of a Developer run and the
// repair through the window's button, as the program wires them.

#include <gtest/gtest.h>

#include "CheckFixture.h"
#include "Fixtures.h"
#include "landscape_checking/core/Checks.h"

namespace checking::testing {
namespace {

// Keeps the button's changes in order, so a test can tell the first of a run from the last.
struct Ui : ICheckUi {
    std::vector<std::string> events;
    void enableGhostRepair(bool e) override { events.push_back(e ? "repair on" : "repair off"); }
};

// Holds what a run and a later repair share: run() leaves the listed ghosts in state, and repair()
// works from that same state, so a test must call run() first. messages.answer decides whether the
// repair goes ahead.
struct Plugged : ::testing::Test {
    // Declared before base and model, whose initializers read its path.
    TempDir dir;
    fs::path base = dir.path() / "Base";
    fs::path model = base / "Landscapes/S/Autogen/o0000.c3d";
    TChecks checks;
    TReport report;
    TCheckState state;
    Ui ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    fixtures::FakeClock clock;
    TRunOptions options;

    // Neither baked texture the model names exists. For roof, a file with the same ending but code
    // cccccc does, so that becomes its generic; wall has no such file, so its generic stays empty.
    void SetUp() override {
        writeFile(model, c3d({{"roof", "Textures\\baked_k3f9x7_roof.dds"},
                              {"wall", "Textures\\baked_q1w2e3_wall.dds"}}));
        writeFile(base / "Landscapes/S/Autogen/Textures/baked_cccccc_roof.dds", {1});
        options.type = TypeDeveloper;
        options.detail = DetailStandard;
        options.scopes = {false, false, true, false, false};
        options.hexa = options.fixGhosts = true;
        options.baseDir = base.string() + "/";
    }
    void run() {
        TVerification(checks, report, state, ui, messages, files, clock).run(options, {"S"});
    }
    void repair() {
        const TWorkFolder work;
        TCheckRun r{options, report, state, ui, messages, work, clock};
        checks.repairGhosts(r);
    }
};

TEST_F(Plugged, DeveloperRunListsGhostsAndTheButtonRepairsThem) {
    run();
    ASSERT_EQ(state.listedGhosts.size(), 2u);
    EXPECT_EQ(state.listedGhosts[0].generic, "cccccc");
    EXPECT_EQ(state.listedGhosts[1].generic, "");
    EXPECT_EQ(ui.events.front(), "repair off") << "a new run disables an earlier listing";
    EXPECT_EQ(ui.events.back(), "repair on");

    // Answering No must leave every byte of the model as it was.
    const Bytes before = readFile(model);
    messages.answer = platform::Answer::No;
    repair();
    EXPECT_EQ(readFile(model), before);

    messages.answer = platform::Answer::Yes;
    repair();
    const Bytes after = readFile(model);
    ASSERT_EQ(after.size(), before.size());
    // The offset is the place of the six-character code inside the model file. The repair writes
    // cccccc over k3f9x7, equally long, so the file keeps its size.
    const auto at = static_cast<size_t>(state.listedGhosts[0].offset);
    EXPECT_EQ(std::string(after.begin() + at, after.begin() + at + 6), "cccccc");
    EXPECT_EQ(ui.events.back(), "repair off");

    // The rescan finds only the ghost without a generic.
    run();
    ASSERT_EQ(state.listedGhosts.size(), 1u);
    EXPECT_EQ(state.listedGhosts[0].textureName, "baked_q1w2e3_wall.dds");
}

TEST_F(Plugged, ScopesAfterTheListingLeaveItRepairable) {
    // All objects scans the Autogen models again after they were listed.
    options.scopes = {false, false, true, true, false};
    run();
    ASSERT_EQ(state.listedGhosts.size(), 2u);
    // The repair below still relies on the first listed row and its offset.
    EXPECT_EQ(state.ghosts.size(), 2u) << "rows found after the listing are not kept";
    messages.answer = platform::Answer::Yes;
    repair();
    const Bytes after = readFile(model);
    const auto at = static_cast<size_t>(state.listedGhosts[0].offset);
    EXPECT_EQ(std::string(after.begin() + at, after.begin() + at + 6), "cccccc");
}

// Only the type changes; the ghost options from SetUp stay on. The heading may stand anywhere
// among the report's lines.
TEST_F(Plugged, BasicRunReportsThroughTheSameReport) {
    options.type = TypeBasic;
    run();
    bool heading = false;
    for (const auto& line : report.lines())
        heading = heading || line == "Basic check";
    EXPECT_TRUE(heading);
}

} // namespace
} // namespace checking::testing
