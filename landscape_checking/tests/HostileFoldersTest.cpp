// Landscapes whose folders a check cannot simply walk: links back up the tree, folders it may
// not read, folders nested deeper than a path can name. Each is listed once and said to be so;
// nothing loops and nothing drops out of a count unsaid.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "BoundedChild.h"
#include "CheckFixture.h"
#include "Fixtures.h"
#include "Permissions.h"
#include "landscape_checking/core/Checks.h"
#include "landscape_checking/core/InstallationCheck.h"
#include "landscape_checking/core/Verification.h"

namespace checking::testing {
namespace {

// The lines of the Basic check's folder list.
std::vector<std::string> folderList(const std::vector<std::string>& lines) {
    auto from = std::find(lines.begin(), lines.end(), "* Directories list");
    auto to = std::find(lines.begin(), lines.end(), "* Checking basic files");
    return {from == lines.end() ? lines.end() : from + 1, to};
}

std::vector<std::string> linesHolding(const std::vector<std::string>& lines,
                                      const std::string& part) {
    std::vector<std::string> out;
    for (const auto& line : lines)
        if (line.find(part) != std::string::npos)
            out.push_back(line);
    return out;
}

// A Developer run of the scopes given over one landscape, with the checks plugged in.
std::vector<std::string> developerRun(const fs::path& base, std::initializer_list<int> scopes,
                                      Lang lang = Lang::English) {
    TChecks checks;
    TReport report;
    report.setLang(lang);
    TCheckState state;
    ICheckUi ui;
    fixtures::RecordingMessages messages;
    fixtures::StubFileChoice files;
    fixtures::FakeClock clock;
    TRunOptions o;
    o.type = TypeDeveloper;
    o.detail = DetailMinimum;
    o.tree = false;
    o.scopes = {};
    for (int s : scopes)
        o.scopes[static_cast<size_t>(s)] = true;
    o.baseDir = base.string();
    o.installFolder = (base / "Install").string();
    TVerification(checks, report, state, ui, messages, files, clock).run(o, {"S"});
    return report.lines();
}

// Links to folders, one of them back to the landscape's own and one to the root, are listed as
// folders and not entered; the window gets its events while the list is made. The check runs in
// a child stopped after ten seconds, as a loop of links would hold it for ever.
TEST(HostileFolders, BasicFolderListListsLinksWithoutEnteringThem) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "Autogen/Sub/a.c3d", {1});
    writeFile(L / "Autogen/b.c3d", {1});
    fs::create_directory_symlink(".", L / "Autogen/self");
    fs::create_directory_symlink("..", L / "Autogen/loop");
    fs::create_directory_symlink("/", L / "Autogen/root");
    const std::string A = (L / "Autogen").string();
    const std::vector<std::string> expected{A + " (1)", A + "/Sub (1)", A + "/loop (0)",
                                            A + "/root (" + std::to_string([] {
                                                size_t files = 0;
                                                for (const auto& e : fs::directory_iterator("/"))
                                                    files += e.is_regular_file() ? 1 : 0;
                                                return files;
                                            }()) +
                                                ")",
                                            A + "/self (1)"};
    expectWithinTenSeconds([&] {
        Harness h(dir.path().string());
        InstallationCheck(h.ctx, "S");
        const auto got = folderList(h.report.lines());
        const bool ok = got == expected && h.host.processed >= 5;
        if (!ok) {
            for (const auto& line : got)
                fprintf(stderr, "%s\n", line.c_str());
            fprintf(stderr, "events handed %d times\n", h.host.processed);
        }
        return ok;
    });
}

// The Developer scopes do not enter links to folders either: a model reached through a link to
// a sibling folder is counted once, where it lies, and a link to the root does not have the
// whole disk listed (the run is stopped after ten seconds).
TEST(HostileFolders, DeveloperScopesDoNotEnterLinkedFolders) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "World/Objects/m.c3d", c3d({{"m", ""}}));
    writeFile(L / "Autogen/b.c3d", c3d({{"b", ""}}));
    fs::create_directory_symlink("../World", L / "Autogen/world");
    fs::create_directory_symlink("/", L / "Autogen/root");
    expectWithinTenSeconds([&] {
        const auto lines = developerRun(dir.path(), {ScopeAutogen, ScopeAllObjects, ScopeUsage});
        const bool ok = !linesHolding(lines, "Found 1 .c3d object files").empty() &&
                        !linesHolding(lines, "Found 2 object files").empty() &&
                        !linesHolding(lines, "Found 2 objects files").empty();
        if (!ok)
            for (const auto& line : lines)
                fprintf(stderr, "%s\n", line.c_str());
        return ok;
    });
}

// Folders the check may not read are named in every scope whose counts leave them out, with the
// text the Basic check uses; the Basic check's own list and an unreadable map say the same.
TEST(HostileFolders, UnreadableFoldersAndMapsAreReportedAsSuch) {
    const AsOrdinaryUser user;
    if (!user.ok())
        GTEST_SKIP() << "cannot run as an ordinary user";
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "Autogen/Locked/a.c3d", c3d({{"a", ""}}));
    writeFile(L / "Autogen/b.c3d", c3d({{"b", ""}}));
    writeFile(L / "S.bmp", bmp(64, 64, 32));
    writeFile(L / "Other.bmp", bmp(64, 64, 32));
    const std::string locked = (L / "Autogen/Locked").string();
    const Unreadable folder(locked);

    const auto developer = developerRun(dir.path(), {ScopeAutogen, ScopeAllObjects, ScopeUsage});
    EXPECT_EQ(linesHolding(developer, "Locked"),
              std::vector<std::string>(3, "   - Directory " + locked + " cannot be read"));
    const auto found = std::find(developer.begin(), developer.end(), "Found 1 .c3d object files");
    ASSERT_NE(found, developer.end());
    EXPECT_EQ(*(found - 1), "   - Directory " + locked + " cannot be read");

    const auto french = developerRun(dir.path(), {ScopeAllObjects}, Lang::French);
    EXPECT_EQ(linesHolding(french, "Locked"),
              std::vector<std::string>{"   - Répertoire " + locked + " illisible"});

    for (const char* unreadableMap : {"S.bmp", "Other.bmp"}) {
        SCOPED_TRACE(unreadableMap);
        const Unreadable mapLocked(L / unreadableMap);
        Harness h(dir.path().string());
        InstallationCheck(h.ctx, "S");
        const auto& basic = h.report.lines();
        EXPECT_EQ(linesHolding(folderList(basic), "Locked"),
                  std::vector<std::string>{"   - Directory " + locked + " cannot be read"});
        const std::string line = std::string("   - File ") + unreadableMap + " unreadable";
        EXPECT_NE(std::find(basic.begin(), basic.end(), line), basic.end());
        EXPECT_TRUE(linesHolding(basic, "-1 bits").empty());
    }
}

// A landscape folder the check may not read is said to be so, once, in the words of the other
// folders it cannot read, by the Basic check and by the Developer scopes alike: nothing in it
// is reported missing or complete.
TEST(HostileFolders, UnreadableLandscapeFolderIsSaidOnce) {
    const AsOrdinaryUser user;
    if (!user.ok())
        GTEST_SKIP() << "cannot run as an ordinary user";
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeText(L / "S.ini", "[General]\nVersion=1\n");
    writeFile(L / "S.apt", airports({"Field"}));
    writeFile(L / "S.bmp", bmp(64, 64, 32));
    writeFile(L / "Autogen/b.c3d", c3d({{"b", ""}}));
    const Unreadable locked(L);
    const struct {
        Lang lang;
        std::vector<std::string> basic;
        std::string line;
    } cases[] = {
        {Lang::English,
         {"", "Basic check", std::string(43, '='), "Scenery: \"S\" selected"},
         "   - Directory \\Landscapes\\S cannot be read"},
        {Lang::French,
         {"", "Niveau Basique", std::string(43, '='), "Scène: \"S\" sélectionnée"},
         "   - Répertoire \\Landscapes\\S illisible"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(langCode(c.lang));
        for (int detail : {DetailMinimum, DetailMaximum}) {
            Harness h(dir.path().string(), c.lang, detail);
            InstallationCheck(h.ctx, "S");
            std::vector<std::string> basic = c.basic;
            basic.push_back(c.line);
            EXPECT_EQ(h.report.lines(), basic) << "detail " << detail;
        }
        const auto developer = developerRun(
            dir.path(),
            {ScopeAirports, ScopeSceneryObjects, ScopeAutogen, ScopeAllObjects, ScopeUsage},
            c.lang);
        // The scopes' lines follow the detail line and end before the closing date and rule.
        const auto scopes =
            std::find(developer.begin(), developer.end(),
                      c.lang == Lang::English ? "Minimum detail" : "Détail minimum");
        ASSERT_NE(scopes, developer.end());
        EXPECT_EQ(std::vector<std::string>(scopes + 1, developer.end() - 2),
                  (std::vector<std::string>{std::string(44, '_'), c.line}));
    }
}

// Makes folders named name inside each other under top until their paths are longer than the
// system opens, working from each folder's handle; removes them the same way.
class DeepFolders {
public:
    DeepFolders(const fs::path& top, const std::string& name) : top_(top), name_(name) {
        fs::create_directories(top);
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        size_t length = top.string().size();
        while (length < PATH_MAX + name.size() && fd >= 0) {
            ::mkdirat(fd, name.c_str(), 0755);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            length += 1 + name.size();
            ++depth_;
        }
        if (fd >= 0)
            ::close(fd);
    }
    ~DeepFolders() { remove(::open(top_.c_str(), O_RDONLY | O_DIRECTORY), depth_); }
    DeepFolders(const DeepFolders&) = delete;
    DeepFolders& operator=(const DeepFolders&) = delete;
    // The first folder whose path the system cannot open.
    std::string firstTooDeep() const {
        std::string path = top_.string();
        while (path.size() < PATH_MAX)
            path += "/" + name_;
        return path;
    }

private:
    void remove(int fd, int depth) {
        if (fd < 0)
            return;
        if (depth > 0)
            remove(::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY), depth - 1);
        ::unlinkat(fd, name_.c_str(), AT_REMOVEDIR);
        ::close(fd);
    }
    fs::path top_;
    std::string name_;
    int depth_ = 0;
};

// A folder nested deeper than a path can name is said to be too deep, once, by the folder list
// and by the scopes that list the landscape's models; nothing below it is asked for.
TEST(HostileFolders, TooDeepFolderIsReportedOnce) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "Autogen/b.c3d", c3d({{"b", ""}}));
    const DeepFolders deep(L / "Autogen", std::string(200, 'd'));
    const std::string tooDeep = deep.firstTooDeep();

    Harness h(dir.path().string());
    InstallationCheck(h.ctx, "S");
    const auto list = folderList(h.report.lines());
    EXPECT_EQ(linesHolding(list, "too deep"),
              std::vector<std::string>{"   - Directory " + tooDeep + " too deep to read"});
    // Every folder above it is listed.
    EXPECT_EQ(list.size(), 1 + (tooDeep.size() - L.string().size() - 8) / 201);

    const auto developer = developerRun(dir.path(), {ScopeAutogen, ScopeAllObjects, ScopeUsage});
    EXPECT_EQ(linesHolding(developer, "too deep"),
              std::vector<std::string>(3, "   - Directory " + tooDeep + " too deep to read"));
    const auto french = developerRun(dir.path(), {ScopeAllObjects}, Lang::French);
    EXPECT_EQ(
        linesHolding(french, "trop profond"),
        std::vector<std::string>{"   - Répertoire " + tooDeep + " trop profond pour être lu"});
}

} // namespace
} // namespace checking::testing
