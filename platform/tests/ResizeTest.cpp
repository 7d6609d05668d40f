/*
 * Resizes small pictures whose results can be worked out by hand, with the nearest and the
 * bilinear method. Most cases are a single grey row, built by greyRow and turned back into plain
 * numbers by reds, so a table row reads as source, width and result. The rest cover flat colour,
 * strong shrinking, the 24-bit type and empty sizes.
 */
#include "platform/image/Resize.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace platform::image;

namespace {

// One grey row: each value fills R, G and B; alpha 255.
RgbaImage greyRow(const std::vector<int>& values) {
    // The picture is as wide as the list is long. Values are cut to a byte when stored, so they
    // must lie in 0 to 255.
    RgbaImage image(int(values.size()), 1);
    for (int x = 0; x < image.width; ++x) {
        auto* p = image.pixel(x, 0);
        p[0] = p[1] = p[2] = std::uint8_t(values[x]);
        p[3] = 255;
    }
    return image;
}

// Goes row by row and reads red only, which is enough for grey pixels, where R, G and B are equal.
std::vector<int> reds(const RgbaImage& image) {
    std::vector<int> out;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            out.push_back(image.pixel(x, y)[0]);
    return out;
}

} // namespace

// Target pixel x takes source pixel floor((x + 0.5) * source / target). From 3 to 2 pixels the
// centres fall at 0.75 and 2.25, so pixels 0 and 2 are taken: 10 and 30.
TEST(Resize, NearestTakesThePixelUnderEachCentre) {
    struct Case {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {{10, 20}, 4, {10, 10, 20, 20}}, {{10, 20, 30, 40}, 2, {20, 40}},
        {{10, 20, 30}, 2, {10, 30}},     {{10, 20, 30}, 3, {10, 20, 30}},
        {{10, 20, 30, 40, 50}, 1, {30}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reds(resizeNearest(greyRow(c.source), c.width, 1)), c.expected)
            << c.source.size() << " -> " << c.width;
}

// From 2 to 4 pixels the targets lie at -0.25, 0.25, 0.75 and 1.25 between source centres 0 and 1.
// The outer two are held at the edge values, the inner two give 50 and 150.
TEST(Resize, BilinearInterpolatesBetweenCentresAndHoldsTheEdges) {
    struct Case {
        std::vector<int> source;
        int width;
        std::vector<int> expected;
    } cases[] = {
        {{0, 200}, 4, {0, 50, 150, 200}},
        {{0, 100, 200}, 3, {0, 100, 200}},
        {{100}, 3, {100, 100, 100}},
        // Halving weighs the two pixels under a target pixel 3:1 against their outer neighbours.
        {{0, 0, 80, 80}, 2, {10, 70}},
    };
    // In the halving case the weights are 1, 3, 3, 1 over 8, with the edge pixel repeated outside
    // the row: 80 / 8 = 10 on the left, (3 * 80 + 3 * 80 + 80) / 8 = 70 on the right.
    for (const auto& c : cases)
        EXPECT_EQ(reds(resizeBilinear(greyRow(c.source), c.width, 1)), c.expected)
            << c.source.size() << " -> " << c.width;
}

// Holds only if the weights add up to one at every target pixel, borders included. The four
// channel values differ, so a swapped channel or a lost alpha shows.
TEST(Resize, BilinearKeepsAFlatColourAtEverySize) {
    RgbaImage flat(7, 5);
    for (int y = 0; y < flat.height; ++y)
        for (int x = 0; x < flat.width; ++x) {
            auto* p = flat.pixel(x, y);
            p[0] = 11, p[1] = 122, p[2] = 233, p[3] = 44;
        }
    // Covers shrinking, the same size, growing, and growing in one direction while shrinking in
    // the other.
    const int sizes[][2] = {{1, 1}, {3, 2}, {7, 5}, {8, 13}, {64, 3}};
    for (const auto& s : sizes) {
        const RgbaImage out = resizeBilinear(flat, s[0], s[1]);
        ASSERT_EQ(out.width, s[0]);
        ASSERT_EQ(out.height, s[1]);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x) {
                const auto* p = out.pixel(x, y);
                EXPECT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}),
                          (std::vector<int>{11, 122, 233, 44}))
                    << s[0] << "x" << s[1] << " at " << x << "," << y;
            }
    }
}

TEST(Resize, BilinearShrinkAveragesWhereNearestAliases) {
    // A one-pixel checkerboard shrunk 8 times: a widened filter gives mid grey everywhere,
    // a nearest pick gives one of the two colours.
    RgbaImage board(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            auto* p = board.pixel(x, y);
            p[0] = p[1] = p[2] = (x + y) % 2 ? 255 : 0;
            p[3] = 255;
        }
    const RgbaImage smooth = resizeBilinear(board, 8, 8);
    // The exact mean of 0 and 255 is 127.5; the tolerance leaves room for weights that do not
    // balance fully.
    for (int v : reds(smooth))
        EXPECT_NEAR(v, 128, 8);
    for (int v : reds(resizeNearest(board, 8, 8)))
        EXPECT_TRUE(v == 0 || v == 255) << v;
}

TEST(Resize, Bitmap24KeepsItsChannelOrder) {
    Bitmap24 source(2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            auto* p = source.pixel(x, y);
            p[0] = 1, p[1] = 2, p[2] = 3;
        }
    for (const Bitmap24& out : {resizeNearest(source, 3, 5), resizeBilinear(source, 3, 5)}) {
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 5);
        // Rows here are 3 pixels or 9 bytes wide. Walking the buffer in threes from end to end
        // also requires that no padding follows a row.
        for (std::size_t i = 0; i < out.bgr.size(); i += 3)
            EXPECT_EQ((std::vector<int>{out.bgr[i], out.bgr[i + 1], out.bgr[i + 2]}),
                      (std::vector<int>{1, 2, 3}));
    }
}

// A zero or negative target size gives an empty picture too, not a failure.
TEST(Resize, EmptySourceOrTargetGivesAnEmptyPicture) {
    const RgbaImage one = greyRow({5});
    EXPECT_TRUE(resizeBilinear(RgbaImage(), 4, 4).empty());
    EXPECT_TRUE(resizeNearest(RgbaImage(), 4, 4).empty());
    EXPECT_TRUE(resizeBilinear(one, 0, 4).empty());
    EXPECT_TRUE(resizeNearest(one, 4, -1).empty());
}
