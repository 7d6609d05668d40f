/*
 * Runs the ghost repair on small model files in a temporary folder and checks it byte by byte. The
 * fixture writes models whose texture references carry codes with no matching file, a scan
 * collects those references as rows, and the repair overwrites each code in place with that of an
 * existing texture of the same suffix. Tests compare file contents before and after, and read the
 * lines added to the report. The repair works on the listed rows, so a scan has to come first, and
 * the offsets it recorded hold only while the files keep their layout.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "CheckFixture.h"
#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/ModelTextureScan.h"

namespace checking::testing {
namespace {

struct GhostRepair : ::testing::Test {
    // The order matters: each path is built from the member above it, and the folder is destroyed
    // after them.
    TempDir dir;
    fs::path base = dir.path() / "Base";
    fs::path L = base / "Landscapes/S";
    // In the order SetUp writes them, a to e, which the tests rely on when they index it from 0 to
    // 4.
    std::vector<fs::path> models;

    // Lays out one case per model. In a.c3d two references are ghosts with a generic, while its
    // middle one names an existing file. b.c3d has a suffix no texture carries, c.c3d and d.c3d
    // are spoiled later by a test, and e.c3d lies outside Autogen although a roof texture stands
    // in its own Textures folder.
    void SetUp() override {
        const Bytes some{1};
        writeFile(L / "Autogen/Textures/baked_bbbbbb_roof.dds", some);
        writeFile(L / "Autogen/Textures/baked_aaaaaa_wall.dds", some);
        writeFile(L / "World/Objects/Textures/baked_bbbbbb_roof.dds", some);
        auto model = [&](const char* rel, std::vector<MeshSpec> meshes) {
            writeFile(L / rel, c3d(meshes));
            models.push_back(L / rel);
        };
        model("Autogen/a.c3d", {{"roof", "Textures\\baked_k3f9x7_roof.dds"},
                                {"plain", "Textures\\baked_aaaaaa_wall.dds"},
                                {"wall", "Textures\\baked_q1w2e3_wall.dds"}});
        model("Autogen/b.c3d", {{"roof", "Textures\\baked_zzzzzz_side.dds"}});
        model("Autogen/c.c3d", {{"roof", "Textures\\baked_c0c0c0_roof.dds"}});
        model("Autogen/d.c3d", {{"roof", "Textures\\baked_d0d0d0_roof.dds"}});
        model("World/Objects/e.c3d", {{"roof", "Textures\\baked_e0e0e0_roof.dds"}});
    }

    // Scans every model (a twice, to show repeats are listed once) and lists the ghosts.
    std::unique_ptr<Harness> scan() {
        // Heap allocated so that the caller keeps the report and the ghost table together after
        // the scan. The options are set before the first model is scanned, and list() runs last,
        // since listed() must cover all the models.
        auto h = std::make_unique<Harness>(base.string(), Lang::English, 2);
        h->ctx.options.hexa = true;
        h->ctx.options.fixGhosts = true;
        for (const auto& m : models)
            Presence(h->ctx, "S", m.string());
        Presence(h->ctx, "S", models[0].string());
        h->ghosts.list();
        return h;
    }

    // Contents follow the order of models, so index 0 is a.c3d in every snapshot.
    std::vector<Bytes> snapshot() const {
        std::vector<Bytes> all;
        for (const auto& m : models)
            all.push_back(readFile(m));
        return all;
    }

    // Gives ascending positions within the shorter length only. A change of size does not show
    // here and needs its own check.
    static std::vector<size_t> differing(const Bytes& a, const Bytes& b) {
        std::vector<size_t> at;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i])
                at.push_back(i);
        return at;
    }

    // Runs the repair as a user for whom a read-only file is read-only: as root, in a child
    // process that has given root up. Gives the report lines the repair added.
    std::vector<std::string> repairAsUser(Harness& h, const TRepairSettings& settings) {
        // Marks where the repair's lines begin. The index also holds in the child process, which
        // starts with a copy of the same report.
        const size_t start = h.report.lines().size();
        auto added = [&] {
            return std::vector<std::string>(h.report.lines().begin() + start,
                                            h.report.lines().end());
        };
        // Without root the permissions already apply, so the repair runs in this process. It
        // returns true even when single rows fail, as long as it was carried out.
        if (geteuid() != 0) {
            EXPECT_TRUE(GhostCHGBTClick(h.report, h.ghosts, settings));
            return added();
        }
        // The files belong to root, so the other user needs access to them. Folders are opened
        // fully, but a file gains write access only if its owner has it, so one made read-only by
        // a test stays read-only and still provokes the failure.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
            if (entry.is_directory())
                fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
            else if (fs::perms(entry.status().permissions() & fs::perms::owner_write) !=
                     fs::perms::none)
                fs::permissions(entry.path(), fs::perms::others_write | fs::perms::group_write,
                                fs::perm_options::add);
        // The recursive iterator visits what is below the folder but not the folder itself.
        fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
        // Lines the child adds to its copy of the report never reach this process, so they travel
        // through a pipe as text.
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return {};
        const pid_t child = fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            std::string out;
            // The group is dropped first, because a process that has given up root may no longer
            // change it. If a step fails, out stays empty and the exit status becomes 1.
            if (setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0 &&
                GhostCHGBTClick(h.report, h.ghosts, settings))
                for (const auto& line : added())
                    out += line + "\n";
            const bool written =
                ::write(pipeEnds[1], out.data(), out.size()) == static_cast<ssize_t>(out.size());
            // Leaves without running destructors or exit handlers, which would otherwise remove
            // the temporary folder while the parent still needs it.
            _exit(written && !out.empty() ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        // Reading ends when no write end is open any more, hence the parent closes its own first.
        // Draining the pipe before waitpid also keeps a child with much output from blocking
        // forever.
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<size_t>(n));
        ::close(pipeEnds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "repair as another user";
        // What the repair does to the table in the child.
        h.ghosts.invalidate();
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

// Eight counted ghosts come from six different ones plus the two of a.c3d met again in the second
// scan. Mesh numbers start at 1, so the wall in third place has index 3.
TEST_F(GhostRepair, ListsEachGhostOnceWithItsGeneric) {
    auto h = scan();
    const auto& rows = h->ghosts.listed();
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(h->ghosts.count(), 8) << "a.c3d was scanned twice";
    EXPECT_EQ(rows[0].textureName, "baked_k3f9x7_roof.dds");
    EXPECT_EQ(rows[0].suffix, "roof.dds");
    EXPECT_EQ(rows[0].generic, "bbbbbb");
    EXPECT_EQ(rows[0].meshIndex, 1);
    EXPECT_EQ(rows[1].generic, "aaaaaa");
    EXPECT_EQ(rows[1].meshIndex, 3);
    EXPECT_EQ(rows[2].generic, "") << "no generic for the side suffix";
    // The offset is where the code stands in the file.
    const Bytes a = readFile(models[0]);
    // Six characters are read at the offset, which therefore points at the code itself and not at
    // the start of the texture name.
    EXPECT_EQ(std::string(a.begin() + rows[0].offset, a.begin() + rows[0].offset + 6), "k3f9x7");
}

TEST_F(GhostRepair, TheGenericOfAReferenceDependsOnTheModelsFolder) {
    // The generic wall texture's repaired reference is found from Autogen/ only, so the same
    // reference has a generic in a.c3d and none in sub/f.c3d, whichever is scanned first.
    const fs::path sub = L / "Autogen/sub/f.c3d";
    writeFile(sub, c3d({{"wall", "Textures\\baked_q1w2e3_wall.dds"}}));
    // Each order gets a new harness, so nothing found for the first model of one pass can carry
    // over into the next.
    for (const bool subFirst : {false, true}) {
        Harness h(base.string(), Lang::English, 2);
        h.ctx.options.hexa = h.ctx.options.fixGhosts = true;
        std::vector<fs::path> order{models[0], sub};
        if (subFirst)
            std::swap(order[0], order[1]);
        for (const auto& m : order)
            Presence(h.ctx, "S", m.string());
        std::map<std::string, std::string> wallGeneric;
        // Reads rows() directly, which needs no list() call. The suffix filter leaves out the roof
        // ghost of a.c3d.
        for (const auto& row : h.ghosts.rows())
            if (row.suffix == "wall.dds")
                wallGeneric[fs::path(row.c3dFile).filename().string()] = row.generic;
        EXPECT_EQ(wallGeneric["a.c3d"], "aaaaaa") << subFirst;
        EXPECT_EQ(wallGeneric["f.c3d"], "") << subFirst;
    }
}

TEST_F(GhostRepair, AnsweringNoChangesNothing) {
    auto h = scan();
    const auto before = snapshot();
    const size_t lines = h->report.lines().size();
    TRepairSettings settings;
    settings.confirm = [] { return false; };
    EXPECT_FALSE(GhostCHGBTClick(h->report, h->ghosts, settings));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(h->report.lines().size(), lines);
}

// Covers one success and four ways to fail in a single run, to show that a failing row does not
// stop the rows after it.
TEST_F(GhostRepair, RepairsListedRowsAndReportsEachFailureOnItsOwn) {
    auto h = scan();
    // After the scan: d.c3d gets another code of the same length, c.c3d cannot be written.
    Bytes d = readFile(models[3]);
    const auto dRow = h->ghosts.listed()[4];
    ASSERT_EQ(dRow.c3dFile, models[3].string());
    // Turns d0d0d0 into X0d0d0. The length is the same, so the recorded offset still points at the
    // code, but the bytes no longer match the row.
    d[dRow.offset] = 'X';
    writeFile(models[3], d);
    fs::permissions(models[2],
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    // Taken after the edits above, so that only the repair's own changes show up.
    const auto before = snapshot();

    TRepairSettings settings;
    settings.confirm = [] { return true; };
    settings.dateTime = [] { return std::string("NOW"); };
    const auto added = repairAsUser(*h, settings);
    const auto after = snapshot();

    // a.c3d: exactly the six bytes of each of its two ghosts changed, size unchanged.
    const auto& rows = h->ghosts.rows();
    ASSERT_EQ(after[0].size(), before[0].size());
    // Two codes of six bytes give twelve positions. All twelve must differ, which works because
    // k3f9x7 shares no character with bbbbbb in any place, nor q1w2e3 with aaaaaa.
    std::vector<size_t> expected;
    for (auto offset : {rows[0].offset, rows[1].offset})
        for (int i = 0; i < 6; ++i)
            expected.push_back(static_cast<size_t>(offset + i));
    EXPECT_EQ(differing(before[0], after[0]), expected);
    EXPECT_EQ(std::string(after[0].begin() + rows[0].offset, after[0].begin() + rows[0].offset + 6),
              "bbbbbb");
    EXPECT_EQ(std::string(after[0].begin() + rows[1].offset, after[0].begin() + rows[1].offset + 6),
              "aaaaaa");
    // The other four stay as they were: no generic, read-only, changed since the scan, and outside
    // Autogen.
    for (size_t m = 1; m < models.size(); ++m)
        EXPECT_EQ(after[m], before[m]) << models[m];

    std::string text;
    for (const auto& line : added)
        text += line + "\n";
    EXPECT_NE(text.find("Replacement confirmed"), std::string::npos);
    // The number is that of the listed rows, not of the two that get replaced.
    EXPECT_NE(text.find("Ghosts textures replacement by generic < 6 >"), std::string::npos);
    EXPECT_NE(text.find("No generic texture found:" + models[1].string()), std::string::npos);
    EXPECT_NE(text.find("--- " + models[2].string() + "--- Cannot open for writing"),
              std::string::npos);
    EXPECT_NE(
        text.find("--- " + models[3].string() + "--- La chaîne à remplacer ne correspond pas"),
        std::string::npos);
    EXPECT_NE(text.find("--- " + models[4].string() + "--- Not in the landscape's Autogen"),
              std::string::npos);
    EXPECT_FALSE(h->ghosts.listValid()) << "a second repair needs a new listing";

    // A rescan finds only what is left.
    auto again = scan();
    std::vector<std::string> left;
    for (const auto& row : again->ghosts.listed())
        left.push_back(fs::path(row.c3dFile).filename().string() + ":" + row.textureName);
    // a.c3d is gone from the list because both its references now name existing files. d.c3d
    // appears under its edited code.
    const std::vector<std::string> want{
        "b.c3d:baked_zzzzzz_side.dds", "c.c3d:baked_c0c0c0_roof.dds", "d.c3d:baked_X0d0d0_roof.dds",
        "e.c3d:baked_e0e0e0_roof.dds"};
    EXPECT_EQ(left, want);
}

TEST_F(GhostRepair, ExpertModeNeedsNoConfirmationAndDebugShowsEveryByte) {
    auto h = scan();
    // A copy, so it stays usable whatever later calls do to the table.
    const auto row = h->ghosts.listed()[0];
    Bytes a = readFile(models[0]);
    // Spoils the first and third characters, making k3f9x7 into Q3Q9x7, so that a check stopping
    // at the first difference would report too little.
    a[row.offset] = 'Q';
    a[row.offset + 2] = 'Q';
    writeFile(models[0], a);
    const size_t start = h->report.lines().size();
    EXPECT_EQ(
        ReplaceStringInFile2(h->report, row.c3dFile, row.offset, "k3f9x7", "bbbbbb", true, true),
        PatchResult::Mismatch);
    const auto& lines = h->report.lines();
    // One line for each of the two wrong bytes, with positions counted from 0, and one more after
    // them. The file must stay as it was, with no partial write.
    ASSERT_EQ(lines.size(), start + 3);
    EXPECT_NE(lines[start].find("/0 } Expected=k Got=Q"), std::string::npos);
    EXPECT_NE(lines[start + 1].find("/2 } Expected=f Got=Q"), std::string::npos);
    EXPECT_EQ(readFile(models[0]), a);
    // A text of three bytes cannot be replaced in place by one of two, so unequal lengths are
    // refused with an exception and not with a result value.
    EXPECT_THROW(
        ReplaceStringInFile2(h->report, row.c3dFile, row.offset, "abc", "ab", false, false),
        std::invalid_argument);

    TRepairSettings settings; // no confirm: expert mode does not ask
    settings.expert = true;
    // Succeeds although the first row still has the spoiled code: the result says that the repair
    // ran, not that each row was replaced.
    ASSERT_TRUE(GhostCHGBTClick(h->report, h->ghosts, settings));
    for (const auto& line : h->report.lines())
        EXPECT_EQ(line.find("Replacement confirmed"), std::string::npos);
}

// With the table cleared after a listing, the repair still returns true but has no row to work on,
// so the old offsets are not applied to any file.
TEST_F(GhostRepair, ANewRunDropsTheListedRows) {
    auto h = scan();
    h->ghosts.clear();
    TRepairSettings settings;
    settings.expert = true;
    const auto before = snapshot();
    ASSERT_TRUE(GhostCHGBTClick(h->report, h->ghosts, settings));
    EXPECT_EQ(snapshot(), before);
}

} // namespace
} // namespace checking::testing
