/*
 * Checks path handling for names written the Windows way, with backslashes and in any case, on a
 * file system that tells case apart. The first tests work on strings alone and touch no files. The
 * ResolvePaths tests first fill a temporary folder, then look up names in it: existing parts must
 * come back as spelled on disk, and parts not there yet as the caller gave them. The last test
 * looks for the running program itself.
 */
#include "platform/Paths.h"

#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace paths = platform::paths;
using platform::testing::TempDir;

TEST(Paths, SplitOnBothDelimiters) {
    // Slash and backslash both separate, and empty parts are dropped, so leading, doubled and
    // trailing delimiters leave no trace. The parts alone therefore do not tell whether a path was
    // absolute: the root and the empty path both give none.
    struct Case {
        const char* path;
        std::vector<std::string> parts;
    } cases[] = {
        {"Working\\Heightmaps\\h000000.tr3", {"Working", "Heightmaps", "h000000.tr3"}},
        {"a/b\\c", {"a", "b", "c"}},
        {"\\\\a//b\\", {"a", "b"}},
        {"/", {}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::split(c.path), c.parts) << c.path;
}

TEST(Paths, ExtractHelpersTable) {
    // File path and file name together always give back the input, because the file path keeps its
    // last delimiter. The file dir drops that delimiter except for the root, where nothing would
    // be left. The extension starts at the last dot of the name alone: the dot in dir.v2 does not
    // count, file.tar.gz gives .gz, and a final dot is an extension by itself.
    struct Case {
        const char* path;
        const char* filePath;
        const char* fileDir;
        const char* fileName;
        const char* fileExt;
    } cases[] = {
        {"C:\\Tarvik\\Landscapes\\Alps\\Alps.trn", "C:\\Tarvik\\Landscapes\\Alps\\",
         "C:\\Tarvik\\Landscapes\\Alps", "Alps.trn", ".trn"},
        {"/home/me/World/Objects/hangar.c3d", "/home/me/World/Objects/", "/home/me/World/Objects",
         "hangar.c3d", ".c3d"},
        {"mixed/dir\\file.tar.gz", "mixed/dir\\", "mixed/dir", "file.tar.gz", ".gz"},
        {"dir.v2\\noext", "dir.v2\\", "dir.v2", "noext", ""},
        {"plain", "", "", "plain", ""},
        {"folder/", "folder/", "folder", "", ""},
        {"/top", "/", "/", "top", ""},
        {"name.", "", "", "name.", "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(paths::extractFilePath(c.path), c.filePath) << c.path;
        EXPECT_EQ(paths::extractFileDir(c.path), c.fileDir) << c.path;
        EXPECT_EQ(paths::extractFileName(c.path), c.fileName) << c.path;
        EXPECT_EQ(paths::extractFileExt(c.path), c.fileExt) << c.path;
    }
}

TEST(Paths, ChangeJoinAndTrailingDelimiter) {
    // The new extension replaces the text from the last dot of the name, so b.tar.gz becomes
    // b.tar.zip. It is appended when there is none, and an empty one removes the old.
    struct Change {
        const char* path;
        const char* ext;
        const char* result;
    } changes[] = {
        {"model.x", ".c3d", "model.c3d"},      {"dir.v2\\model", ".c3d", "dir.v2\\model.c3d"},
        {"a/b.tar.gz", ".zip", "a/b.tar.zip"}, {"pellora", ".ini", "pellora.ini"},
        {"Sample.trn", "", "Sample"},
    };
    for (const auto& c : changes)
        EXPECT_EQ(paths::changeFileExt(c.path, c.ext), c.result) << c.path;

    // A slash is added only when the first part is not empty and does not already end in a
    // delimiter of either kind.
    EXPECT_EQ(paths::join("a", "b"), "a/b");
    EXPECT_EQ(paths::join("a\\", "b"), "a\\b");
    EXPECT_EQ(paths::join("", "b"), "b");
    EXPECT_EQ(paths::join("/", "b"), "/b");

    EXPECT_EQ(paths::includeTrailingPathDelimiter("/opt/Tarvik"), "/opt/Tarvik/");
    EXPECT_EQ(paths::includeTrailingPathDelimiter("C:\\Tarvik\\"), "C:\\Tarvik\\");
    // The empty path becomes the root here, so a caller who means the current folder has to handle
    // that case first.
    EXPECT_EQ(paths::includeTrailingPathDelimiter(""), "/");
    // All trailing delimiters go, not just one, but the root keeps its only slash.
    EXPECT_EQ(paths::excludeTrailingPathDelimiter("/opt/Tarvik//"), "/opt/Tarvik");
    EXPECT_EQ(paths::excludeTrailingPathDelimiter("/"), "/");
    EXPECT_EQ(paths::toNative("Working\\HeightMaps/x"), "Working/HeightMaps/x");
}

class ResolvePaths : public ::testing::Test {
protected:
    // The file contents matter to the size test: five bytes in h000000.tr3 and none in Sample.trn.
    // Empty is created separately because no file is written into it.
    void SetUp() override {
        dir.write("Working/HeightMaps/h000000.tr3", "12345");
        dir.write("Landscapes/Sample/Sample.trn", "");
        dir.write("World/Objects/Hangar.C3D", "x");
        dir.write("Caf\xC3\xA9/\xC3\x89t\xC3\xA9.txt", "e"); // Café/Été.txt
        std::filesystem::create_directories(dir.path() / "Empty");
    }
    std::string root() const { return dir.str(); }
    // Googletest makes a new fixture object for each test, so a file added by one test is not
    // there for the next.
    TempDir dir;
};

TEST_F(ResolvePaths, ExactThenCaseInsensitivePerComponent) {
    // Each part found takes its spelling from the disk, and delimiters become slashes, while dot
    // parts and a trailing delimiter stay. Case is ignored beyond ASCII too: the accented letters
    // of the text file match in either case. The last query goes below a regular file, which can
    // hold nothing, so it is not found.
    struct Case {
        std::string query;
        std::optional<std::string> found; // relative to the root
    } cases[] = {
        {"Working\\Heightmaps\\h000000.tr3", "Working/HeightMaps/h000000.tr3"},
        {"working/HEIGHTMAPS/H000000.TR3", "Working/HeightMaps/h000000.tr3"},
        {"World\\Objects\\hangar.c3d", "World/Objects/Hangar.C3D"},
        {"Landscapes\\sample\\", "Landscapes/Sample/"},
        {"Landscapes/Sample/./Sample.trn", "Landscapes/Sample/./Sample.trn"},
        {"Landscapes/sample/../Sample/sample.TRN", "Landscapes/Sample/../Sample/Sample.trn"},
        {"caf\xC3\x89\\\xC3\xA9T\xC3\xA9.TXT", "Caf\xC3\xA9/\xC3\x89t\xC3\xA9.txt"},
        {"Working\\Heightmaps\\h000001.tr3", std::nullopt},
        {"Nowhere\\h000000.tr3", std::nullopt},
        {"Working/HeightMaps/h000000.tr3/more", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto found = paths::resolveExisting(root() + "\\" + c.query);
        if (c.found)
            EXPECT_EQ(found, root() + "/" + *c.found) << c.query;
        else
            EXPECT_EQ(found, std::nullopt) << c.query;
    }
}

TEST_F(ResolvePaths, ExactSpellingWinsOverOthers) {
    // Adds a second file whose name differs from Hangar.C3D only in case. In byte order capitals
    // come before small letters, so Hangar.C3D is the first of the two when neither matches
    // exactly.
    dir.write("World/Objects/hangar.c3d", "y");
    EXPECT_EQ(paths::resolveExisting(root() + "/World/Objects/hangar.c3d"),
              root() + "/World/Objects/hangar.c3d");
    EXPECT_EQ(paths::resolveExisting(root() + "/World/Objects/Hangar.C3D"),
              root() + "/World/Objects/Hangar.C3D");
    // Neither spelled as asked: the first in name order, whatever the directory's order.
    EXPECT_EQ(paths::resolveExisting(root() + "/World/Objects/HANGAR.c3d"),
              root() + "/World/Objects/Hangar.C3D");
}

TEST_F(ResolvePaths, RelativePathsStayRelative) {
    // The current folder belongs to the whole process, so it is put back before any check runs,
    // and the results are kept in variables until then.
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const auto found = paths::resolveExisting("working\\heightmaps\\H000000.tr3");
    const bool exists = paths::fileExists("WORKING/HeightMaps/h000000.tr3");
    std::filesystem::current_path(old);
    EXPECT_EQ(found, "Working/HeightMaps/h000000.tr3");
    EXPECT_TRUE(exists);
}

TEST_F(ResolvePaths, ExistenceAndSize) {
    // An empty file has size 0, while a folder or a missing name has no size at all, so callers
    // can tell them apart.
    struct Case {
        std::string query;
        bool file, folder;
        std::optional<std::uint64_t> size;
    } cases[] = {
        {"working\\heightmaps\\H000000.TR3", true, false, 5},
        {"Landscapes\\SAMPLE\\sample.trn", true, false, 0},
        {"landscapes\\sample", false, true, std::nullopt},
        {"empty\\", false, true, std::nullopt},
        {"Landscapes\\Other", false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string p = root() + "/" + c.query;
        EXPECT_EQ(paths::fileExists(p), c.file) << c.query;
        EXPECT_EQ(paths::directoryExists(p), c.folder) << c.query;
        EXPECT_EQ(paths::fileSize(p), c.size) << c.query;
    }
}

TEST_F(ResolvePaths, WritesGoIntoExistingFoldersWithTheGivenNewNames) {
    // Parts are matched to the disk up to the first one that does not exist; from there on the
    // given spelling is used, so WORKING\NewFolder gives Working/NewFolder. A file that exists in
    // another case resolves to its own name, which keeps a write from making a second file beside
    // it.
    struct Case {
        std::string query, target;
    } cases[] = {
        {"working\\heightmaps\\h000001.tr3", "Working/HeightMaps/h000001.tr3"},
        {"WORKING\\NewFolder\\File.txt", "Working/NewFolder/File.txt"},
        {"working\\HeightMaps\\H000000.TR3", "Working/HeightMaps/h000000.tr3"},
        {"Brand\\New.ini", "Brand/New.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(paths::resolveForWrite(root() + "/" + c.query), root() + "/" + c.target)
            << c.query;
}

TEST(Paths, ExecutableIsFound) {
    // The folder has to end in a delimiter, since adding the bare file name must give the full
    // path again.
    const std::string exe = paths::executablePath();
    EXPECT_TRUE(paths::fileExists(exe)) << exe;
    EXPECT_EQ(paths::executableDir() + paths::extractFileName(exe), exe);
}
