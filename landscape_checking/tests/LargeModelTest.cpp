// Model files far larger than their object tables: only the header and table are read, so a
// model of many gigabytes is checked like any other and the models after it still are. A table
// that runs past the file's end is reported as such.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "CheckFixture.h"
#include "landscape_checking/core/ModelTextureScan.h"

namespace checking::testing {
namespace {

// Writes bytes at the start of path and makes the file size bytes long without using the disk
// for the rest (a sparse file); false when the file system cannot hold such a file.
bool writeSparse(const fs::path& path, const Bytes& bytes, off_t size) {
    writeFile(path, bytes);
    const int fd = ::open(path.c_str(), O_WRONLY);
    const bool ok = fd >= 0 && ::ftruncate(fd, size) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok;
}

// Larger than this machine's memory can hold at once: reading it whole cannot succeed.
constexpr off_t sixtyFourGiB = off_t{64} << 30;

TEST(LargeModel, OnlyTheTableOfAHugeModelIsRead) {
    TempDir dir;
    const fs::path L = dir.path() / "Landscapes/S";
    writeFile(L / "World/Objects/Textures/wall.dds", {1});
    const fs::path huge = L / "World/Objects/huge.c3d";
    // Many LOD groups put the object table past the first part read.
    const fs::path far = L / "World/Objects/far.c3d";
    const fs::path small = L / "World/Objects/small.c3d";
    if (!writeSparse(huge, c3d({{"wall", "Textures\\wall.dds"}, {"roof", "gone.dds"}}),
                     sixtyFourGiB) ||
        !writeSparse(far, c3d({{"wall", "Textures\\wall.dds"}}, 300000), sixtyFourGiB))
        GTEST_SKIP() << "the temporary folder's file system holds no sparse file of 64 GiB";
    writeFile(small, c3d({{"wall", "Textures\\wall.dds"}}));

    Harness h(dir.path().string(), Lang::English, 2);
    for (const fs::path& model : {huge, far, small})
        Presence(h.ctx, "S", model.string());
    const std::vector<std::string> expected{"  |-2--roof : missing = gone.dds",
                                            " Present : 1- Missing : 1 ; Not part of this scenery "
                                            ": 1 with empty path : 0 Not valid : 0",
                                            " Present : 1- Missing : 0 ; Not part of this scenery "
                                            ": 0 with empty path : 0 Not valid : 0",
                                            " Present : 1- Missing : 0 ; Not part of this scenery "
                                            ": 0 with empty path : 0 Not valid : 0"};
    EXPECT_EQ(std::vector<std::string>(h.report.lines().begin() + 1, h.report.lines().end()),
              expected);
}

// A table cut short says where the file ends, whether the model is small or sparse and huge,
// and whatever part of the table a count still promises; a count no table can hold is refused.
TEST(LargeModel, TableRunningPastTheEndIsReportedAsSuch) {
    const Bytes three = c3d({{"a", "a.dds"}, {"b", "b.dds"}, {"c", "c.dds"}});
    const size_t first = 3 + 4 + 8 + 4, entry = 1 + 1 + 16 + 1 + 5 + 28;
    Bytes cut(three.begin(), three.begin() + first + entry + 10);
    Bytes bogus = c3d({{"a", "a.dds"}});
    bogus[18] = 0x7f; // a count of two thousand million objects
    const struct {
        const char* what;
        Bytes bytes;
        off_t sparseSize; // 0: the file is its bytes
        std::string line;
    } cases[] = {
        {"cut inside the second object", cut, 0, "unreadable: file ends inside object 2"},
        {"a count beyond the objects the file holds", bogus, 0,
         "unreadable: file ends inside object 2"},
        {"a huge file whose count reaches past any table", bogus, sixtyFourGiB,
         "unreadable: invalid number of objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path model = dir.path() / "Landscapes/S/m.c3d";
        if (c.sparseSize == 0)
            writeFile(model, c.bytes);
        else if (!writeSparse(model, c.bytes, c.sparseSize))
            GTEST_SKIP() << "the temporary folder's file system holds no sparse file of 64 GiB";
        Harness h(dir.path().string(), Lang::English, 2);
        Presence(h.ctx, "S", model.string());
        const std::vector<std::string> expected{
            "   - File " + model.string() + " " + c.line,
            " Present : 0- Missing : 0 ; Not part of this scenery : 0 with empty path : 0 Not "
            "valid : 0"};
        EXPECT_EQ(std::vector<std::string>(h.report.lines().begin() + 1, h.report.lines().end()),
                  expected);
    }
}

} // namespace
} // namespace checking::testing
