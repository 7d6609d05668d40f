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

// The value depends on the byte count and the byte sum alone, whatever the length, the position
// of the bytes in memory and their order: a run of bytes and an even spread of the same sum
// over the same count agree. Lengths around the block sizes that are summed at once and every
// start position within a block are tried.
TEST(KxMathChecksum, DependsOnCountAndSumAloneAtAnyLengthAndAlignment) {
    std::vector<std::uint8_t> random(200);
    std::uint32_t seed = 12345;
    for (std::uint8_t& b : random) {
        seed = seed * 1103515245u + 12345u;
        b = std::uint8_t(seed >> 16);
    }
    random[7] = random[40] = random[99] = 0xFF;
    for (std::size_t length = 1; length <= 100; ++length)
        for (std::size_t start = 0; start < 17; ++start) {
            const std::uint8_t* bytes = random.data() + start;
            std::size_t sum = 0;
            for (std::size_t i = 0; i < length; ++i)
                sum += bytes[i];
            std::vector<std::uint8_t> spread(length, std::uint8_t(sum / length));
            for (std::size_t i = 0; i < sum % length; ++i)
                ++spread[i];
            ASSERT_EQ(TileChecksum(bytes, length, 9), TileChecksum(spread.data(), length, 9))
                << length << " bytes from " << start;
        }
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
