#include "engine/KxChecksum.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// A forest tile's worth of bytes with some structure in it.
std::vector<std::uint8_t> tileBytes() {
    std::vector<std::uint8_t> bytes(262144);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t((i * 7 + i / 512) % 4);
    return bytes;
}

// The values written into hash lists: changing a constant breaks every list already written.
TEST(KxMathChecksum, GoldenValues) {
    const std::vector<std::uint8_t> tile = tileBytes();
    const std::uint8_t text[] = {'T', 'a', 'r', 'v', 'i', 'k'};
    const std::uint8_t high[] = {0xFF, 0xFF, 0xFF, 0xFF};
    struct Case {
        const std::uint8_t* data;
        std::size_t count;
        std::int32_t index;
        std::uint32_t value;
    } cases[] = {
        {tile.data(), tile.size(), 0, 14037728u},
        {tile.data(), tile.size(), 1, 14043874u},
        {tile.data(), tile.size(), 4095, 7488098u},
        {tile.data(), tile.size(), -1, 14031582u},
        {text, sizeof text, 0, 867u},
        {text, sizeof text, 17, 873u},
        {high, sizeof high, 2, 1113u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TileChecksum(c.data, c.count, c.index), c.value) << c.count << " #" << c.index;
}

TEST(KxMathChecksum, NoBytesGiveZero) {
    const std::uint8_t byte = 9;
    for (std::int32_t index : {0, 1, 77, -5, 2147483647}) {
        EXPECT_EQ(TileChecksum(nullptr, 0, index), 0u);
        EXPECT_EQ(TileChecksum(nullptr, 100, index), 0u);
        EXPECT_EQ(TileChecksum(&byte, 0, index), 0u);
    }
}

TEST(KxMathChecksum, TileIndexChangesTheValue) {
    const std::vector<std::uint8_t> tile = tileBytes();
    std::set<std::uint32_t> seen;
    for (std::int32_t index = 0; index < 64; ++index)
        seen.insert(TileChecksum(tile.data(), tile.size(), index));
    EXPECT_EQ(seen.size(), 64u);
}

TEST(KxMathChecksum, ChangedBytesChangeTheValue) {
    std::vector<std::uint8_t> tile = tileBytes();
    const std::uint32_t before = TileChecksum(tile.data(), tile.size(), 3);
    EXPECT_EQ(TileChecksum(tile.data(), tile.size(), 3), before);
    tile[1000] ^= 1;
    EXPECT_NE(TileChecksum(tile.data(), tile.size(), 3), before);
}

TEST(KxMathChecksum, RandomValuesStayBelowOne) {
    for (int i = 0; i < 100000; ++i) {
        const float r = NextChecksumRandom();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

} // namespace
