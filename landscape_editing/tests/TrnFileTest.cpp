/*
 * Checks how a fixed-size header followed by 16-bit heights becomes a TTrnGrid. The byte images
 * are built in memory, by WithHeader for headers to be refused and by TrnFile for valid grids,
 * whose heights come from a function of (i, j). Success shows as an empty Error, a refusal as a
 * message with Heights left empty. The last test goes through a file on disk, the others parse the
 * bytes directly.
 */
#include "landscape_editing/core/TrnFile.h"
#include "RecordBuilders.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The grid is zero-filled, and gridBytes is independent of width and height, so a case can declare
// more points than it carries.
Bytes WithHeader(std::int32_t width, std::int32_t height, float resolution, std::size_t gridBytes) {
    TTRNHeader h = TestHeader(width, height, resolution);
    const auto header = WriteTRNHeader(h);
    Bytes out(header.size() + gridBytes, 0);
    std::copy(header.begin(), header.end(), out.begin());
    return out;
}

// Each case breaks one rule and looks for that rule's words in the message. The sizes include the
// 36-byte header: 3 x 2 points need 36 + 12 = 48 bytes, and the case holds one fewer.
TEST(TrnFile, RefusedHeaders) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        Bytes bytes;
        const char* why;
    } cases[] = {
        {Bytes(35, 0), "header"},
        {WithHeader(0, 10, 30, 0), "1..65536"},
        {WithHeader(10, -1, 30, 0), "1..65536"},
        {WithHeader(65537, 1, 30, 2 * 65537), "1..65536"},
        {WithHeader(-2147483647 - 1, 2, 30, 0), "1..65536"},
        {WithHeader(2, 2, 0, 8), "resolution"},
        {WithHeader(2, 2, -30, 8), "resolution"},
        {WithHeader(2, 2, std::nanf(""), 8), "resolution"},
        {WithHeader(2, 2, inf, 8), "resolution"},
        {WithHeader(3, 2, 30, 11), "needs 48"},
        // 65536 x 65536 points need 8 GiB: the size check must not overflow.
        {WithHeader(65536, 65536, 30, 100), "needs 8589934628"},
    };
    for (const auto& c : cases) {
        const TTrnGrid grid = ParseTrn(c.bytes, "Land.trn");
        EXPECT_NE(grid.Error.find("\"Land.trn\""), std::string::npos) << grid.Error;
        EXPECT_NE(grid.Error.find(c.why), std::string::npos) << grid.Error;
        EXPECT_TRUE(grid.Heights.empty());
    }
}

TEST(TrnFile, NonSquareGridIsColumnMajor) {
    const Bytes bytes =
        TrnFile(257, 193, 30, [](int i, int j) { return std::uint16_t(i * 1000 + j); });
    const TTrnGrid grid = ParseTrn(bytes, "Land.trn");
    ASSERT_EQ(grid.Error, "");
    EXPECT_EQ(grid.Header.Width, 257);
    EXPECT_EQ(grid.Header.Height, 193);
    ASSERT_EQ(grid.Heights.size(), 257u * 193u);
    EXPECT_EQ(grid.Heights[0], 0);
    EXPECT_EQ(grid.Heights[192], 192);          // (0, 192)
    EXPECT_EQ(grid.Heights[1 * 193 + 0], 1000); // (1, 0)
    // The builder's cast to 16 bits wraps 256 * 1000 + 192 = 256192 to 59584.
    EXPECT_EQ(grid.Heights[256 * 193 + 192], 256192 & 0xFFFF);
}

TEST(TrnFile, MaxHeightIsAtLeast100) {
    const struct {
        std::uint16_t top;
        int max;
    } cases[] = {{0, 100}, {99, 100}, {100, 100}, {101, 101}, {65535, 65535}};
    for (const auto& c : cases) {
        // The top lies at (2, 1), the last height in the file, so a search that stops early misses
        // it.
        const Bytes bytes =
            TrnFile(3, 2, 30, [&](int i, int j) { return i == 2 && j == 1 ? c.top : 0; });
        EXPECT_EQ(ParseTrn(bytes, "x.trn").MaxHeight, c.max) << c.top;
    }
}

TEST(TrnFile, ExtraBytesAfterTheGridAreAccepted) {
    Bytes bytes = TrnFile(2, 2, 30, [](int, int) { return 7; });
    bytes.push_back(1);
    EXPECT_EQ(ParseTrn(bytes, "x.trn").Error, "");
}

// A grid is read in pieces of a million heights straight into place: every height lands where
// the file holds it, and the largest is found wherever it lies: in the first piece, in the last
// and partial one, and among the last heights of a piece, which are searched one by one.
TEST(TrnFile, GridOfSeveralPiecesReadsWhole) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("Land.trn").toStdString();
    // Point (i, j) is height number i * height + j. In the 1031 x 1033 grid, (1020, 5) is number
    // 1053665, beyond the first million.
    const struct {
        int width, height, topI, topJ;
    } cases[] = {
        {1, 1, 0, 0},          {33, 31, 32, 30},      {33, 31, 0, 0},           {1031, 1033, 0, 1},
        {1031, 1033, 517, 70}, {1031, 1033, 1020, 5}, {1031, 1033, 1030, 1032},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << " x " << c.height << ", top at " << c.topI << ", " << c.topJ);
        // The other heights reach at most 20626 in these grids, so 60000 occurs once and a missed
        // top cannot go unnoticed.
        const auto height = [&c](int i, int j) {
            return i == c.topI && j == c.topJ ? std::uint16_t(60000)
                                              : std::uint16_t((i * 7 + j * 13) % 30000);
        };
        const Bytes file = TrnFile(c.width, c.height, 30, height);
        WriteFile(path, file);
        const TTrnGrid grid = ReadTrnFile(path);
        ASSERT_EQ(grid.Error, "");
        ASSERT_EQ(grid.Heights.size(), std::size_t(c.width) * std::size_t(c.height));
        // Comparing raw bytes needs heights in memory to have the file's byte order.
        EXPECT_EQ(std::memcmp(grid.Heights.data(), file.data() + TRNHeaderSize,
                              file.size() - TRNHeaderSize),
                  0);
        EXPECT_EQ(grid.MaxHeight, 60000);
    }
}

} // namespace
