/*
 * Draws small scenes of flat squares and compares single pixels with positions computed from the
 * same camera matrices. One test checks where a square lands, the other that a shadow darkens only
 * the floor beneath the box. Both build the model, finish it, set the camera and only then draw.
 */
#include "PixelFixture.h"

// Whole frames drawn by the framework, the shared effect and the model passes on OpenGL.

namespace {

TEST_F(ModelPixels, SilhouetteLandsWherePredicted) {
    auto m = std::make_unique<TDX11File>(false);
    square(*m, {0, 0.5f, 0.2f}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}, 1.0f);
    m = finish(std::move(m));
    const TMatrix44 wvp = setCamera(*m, {10, 0, 0}, {1, 0, 0.5f});
    beginFrame();
    m->Render(nullptr, 0, false);
    const auto pixels = frame();
    const auto [x0, y0] = project({0, -0.5f, 1.2f}, wvp); // top left on screen
    const auto [x1, y1] = project({0, 1.5f, -0.8f}, wvp); // bottom right
    // Ordering the projected corners makes the test independent of which way the y axis runs on
    // screen. The square is 2 units wide seen from 10 away, about 29 pixels.
    const int left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
              bottom = std::max(y0, y1);
    ASSERT_GT(right - left, 10);
    ASSERT_GT(bottom - top, 10);
    // Samples stay two pixels inside or outside the edges, so rounding at the border does not
    // matter.
    for (int y : {top + 2, (top + bottom) / 2, bottom - 2})
        for (int x : {left + 2, (left + right) / 2, right - 2})
            EXPECT_NE(at(pixels, x, y), kClear) << x << "," << y;
    for (auto [x, y] : {std::pair{left - 2, (top + bottom) / 2},
                        {right + 2, (top + bottom) / 2},
                        {(left + right) / 2, top - 2},
                        {(left + right) / 2, bottom + 2}})
        EXPECT_EQ(at(pixels, x, y), kClear) << x << "," << y;
}

TEST_F(ModelPixels, BoxOverFloorDarkensTheFloorWhereTheShadowFalls) {
    auto m = std::make_unique<TDX11File>(false);
    square(*m, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 3.0f); // floor
    square(*m, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0.5f); // roof of the box
    square(*m, {0.5f, 0, 0.75f}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0},
           0.25f); // a wall facing the camera
    m = finish(std::move(m));
    const TVector3 light{0.02f, 0.0f, 1.0f}; // nearly straight above
    const TMatrix44 wvp = setCamera(*m, {8, 0, 6}, light);
    // The map is centred on the origin, so twice the farthest vertex distance covers the whole
    // model.
    TShadowMap map(512, 2 * m->MaxVertexDistance, 0.03f);

    beginFrame();
    // Follows beginFrame, since EndPass restores the window targets that are current at that
    // point.
    map.BeginPass(light, {0, 0, 0}, 45);
    m->RenderShadowMap(map, 0);
    map.EndPass();
    m->Render(&map, 0, false);
    const auto shadowed = frame();

    beginFrame();
    m->Render(nullptr, 0, false);
    const auto unshadowed = frame();

    // The light's tilt moves the roof's shadow by only 0.02, to x from -0.52 to 0.48, so this
    // point lies in it. The line of sight passes x = 0.5 at a height of about 0.16, below the wall
    // that starts at 0.5.
    const auto [sx, sy] = project({0.3f, 0.3f, 0}, wvp); // under the roof, seen past the box
    const auto [lx, ly] = project({2.0f, 0.3f, 0}, wvp); // open floor
    // The background has no green, so a missed floor would otherwise pass as a dark shadow.
    ASSERT_NE(at(shadowed, sx, sy), kClear);
    EXPECT_LT(int(at(shadowed, sx, sy)[1]) + 40, int(at(unshadowed, sx, sy)[1]))
        << "the floor under the box is darker with the shadow map";
    EXPECT_LT(int(at(shadowed, sx, sy)[1]) + 40, int(at(shadowed, lx, ly)[1])) << "than open floor";
    // The narrow tolerance also catches a floor that wrongly shadows itself.
    EXPECT_NEAR(int(at(shadowed, lx, ly)[1]), int(at(unshadowed, lx, ly)[1]), 2)
        << "open floor is lit";
}

} // namespace
