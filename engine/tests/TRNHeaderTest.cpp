#include "engine/TRNHeader.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A header as a .trn file stores it, built by hand.
std::vector<std::uint8_t> sampleBytes() {
    return {
        0x00, 0x02, 0x00, 0x00, // Width 512
        0x80, 0x01, 0x00, 0x00, // Height 384
        0x00, 0x00, 0xc8, 0x41, // Resolution 25.0
        0x00, 0x00, 0x80, 0x3f, // ScaleX 1.0
        0x00, 0x00, 0x00, 0xc0, // ScaleY -2.0
        0x00, 0x24, 0x74, 0x49, // TranslateX 1000000.0
        0x00, 0x00, 0x80, 0xbf, // TranslateY -1.0
        0xfe, 0xff, 0xff, 0xff, // ZoneNumber -2
        'S',  0xaa, 0xbb, 0xcc, // Hemisphere and the reserved bytes
        0x11, 0x22,             // first height, not part of the header
    };
}

TEST(TRNHeader, ReadsEveryField) {
    const auto h = ReadTRNHeader(sampleBytes());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Width, 512);
    EXPECT_EQ(h->Height, 384);
    EXPECT_EQ(h->Resolution, 25.0f);
    EXPECT_EQ(h->ScaleX, 1.0f);
    EXPECT_EQ(h->ScaleY, -2.0f);
    EXPECT_EQ(h->TranslateX, 1000000.0f);
    EXPECT_EQ(h->TranslateY, -1.0f);
    EXPECT_EQ(h->ZoneNumber, -2);
    EXPECT_EQ(h->Hemisphere, 'S');
    EXPECT_EQ(h->Reserved, (std::array<std::uint8_t, 3>{0xaa, 0xbb, 0xcc}));
}

TEST(TRNHeader, WritesBackTheSameBytes) {
    const std::vector<std::uint8_t> bytes = sampleBytes();
    const auto written = WriteTRNHeader(*ReadTRNHeader(bytes));
    EXPECT_TRUE(std::equal(written.begin(), written.end(), bytes.begin()));
}

TEST(TRNHeader, ShortInputGivesNothing) {
    std::vector<std::uint8_t> bytes = sampleBytes();
    bytes.resize(35);
    EXPECT_FALSE(ReadTRNHeader(bytes));
    EXPECT_FALSE(ReadTRNHeader({}));
    bytes.resize(36);
    EXPECT_TRUE(ReadTRNHeader(bytes));
}

} // namespace
