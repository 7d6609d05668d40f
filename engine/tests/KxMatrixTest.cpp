#include "engine/KxMatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(KxMatrix, LookAtPutsTargetStraightAheadAtItsDistance) {
    const TVector3 eye{10, 0, 0}, at{0, 0, 0};
    const auto view = MatrixLookAtLH(eye, at, {0, 0, 1});
    ASSERT_TRUE(view);
    const auto t = TransformPoint(at, *view);
    EXPECT_NEAR(t[0], 0, 1e-6);
    EXPECT_NEAR(t[1], 0, 1e-6);
    EXPECT_NEAR(t[2], 10, 1e-5);
    // Left-handed: with +z up and looking along -x, +y lies to the left, so view x is negative.
    EXPECT_LT(TransformPoint({0, 1, 0}, *view)[0], 0);
    EXPECT_GT(TransformPoint({0, 0, 1}, *view)[1], 0) << "up stays up";
}

TEST(KxMatrix, LookAtRefusesDegenerateInput) {
    EXPECT_FALSE(MatrixLookAtLH({1, 2, 3}, {1, 2, 3}, {0, 0, 1}));
    EXPECT_FALSE(MatrixLookAtLH({0, 0, 5}, {0, 0, 0}, {0, 0, 1}));
}

TEST(KxMatrix, ReversedOrthoMapsNearArgumentToZeroAndFarToOne) {
    // As the shadow map uses it: "near" 45 is the far side of the box.
    const auto m = MatrixOrthoLH(4, 2, 45, 1);
    const struct { float z, depth; } cases[] = {{45, 0}, {1, 1}, {23, 0.5f}};
    for (const auto& c : cases)
        EXPECT_NEAR(TransformPoint({0, 0, c.z}, m)[2], c.depth, 1e-6) << c.z;
    EXPECT_NEAR(TransformPoint({2, 1, 5}, m)[0], 1, 1e-6);
    EXPECT_NEAR(TransformPoint({2, 1, 5}, m)[1], 1, 1e-6);
}

TEST(KxMatrix, ReversedPerspectiveGivesNearSurfacesLargerDepth) {
    const float n = 100, f = 0.5f; // as the editor builds it: n beyond the model
    const auto m = MatrixPerspectiveFovLH(0.25f * 3.14159265f, 16.0f / 9.0f, n, f);
    auto depth = [&](float z) {
        const auto p = TransformPoint({0, 0, z}, m);
        return p[2] / p[3];
    };
    EXPECT_NEAR(depth(n), 0, 1e-5);
    EXPECT_NEAR(depth(f), 1, 1e-5);
    EXPECT_GT(depth(2), depth(50));
}

TEST(KxMatrix, MultiplyAppliesLeftThenRight) {
    TMatrix44 translate = MatrixIdentity();
    translate[12] = 5;
    TMatrix44 scale = MatrixIdentity();
    scale[0] = 2;
    const auto p = TransformPoint({1, 0, 0}, MatrixMultiply(translate, scale));
    EXPECT_FLOAT_EQ(p[0], 12); // (1 + 5) x 2
    const auto q = TransformPoint({1, 0, 0}, MatrixMultiply(scale, translate));
    EXPECT_FLOAT_EQ(q[0], 7); // 1 x 2 + 5
}

// Where the model's points go under the editor's world matrix pieces, by hand from the
// element tables: turning +x by a quarter about z gives +y, about y gives -z.
TEST(KxMatrix, RotationsTranslationAndScalingMovePointsAsTheTablesSay) {
    const float q = 1.5707963f;
    const struct {
        const char* name;
        TMatrix44 m;
        TVector3 in, out;
    } cases[] = {
        {"z quarter turn", MatrixRotationZ(q), {1, 0, 0}, {0, 1, 0}},
        {"z quarter turn of y", MatrixRotationZ(q), {0, 1, 0}, {-1, 0, 0}},
        {"y quarter turn", MatrixRotationY(q), {1, 0, 0}, {0, 0, -1}},
        {"y quarter turn of z", MatrixRotationY(q), {0, 0, 1}, {1, 0, 0}},
        {"translation", MatrixTranslation(1, -2, 3), {1, 1, 1}, {2, -1, 4}},
        {"scaling", MatrixScaling(2, 3, -1), {1, 1, 1}, {2, 3, -1}},
        // First moved, then turned about z: (1, 0, 0) + (1, 0, 0) turned a quarter.
        {"translation then rotation",
         MatrixMultiply(MatrixTranslation(1, 0, 0), MatrixRotationZ(q)),
         {1, 0, 0},
         {0, 2, 0}},
    };
    for (const auto& c : cases) {
        const auto p = TransformPoint(c.in, c.m);
        EXPECT_NEAR(p[0], c.out.x, 1e-6) << c.name;
        EXPECT_NEAR(p[1], c.out.y, 1e-6) << c.name;
        EXPECT_NEAR(p[2], c.out.z, 1e-6) << c.name;
        EXPECT_FLOAT_EQ(p[3], 1) << c.name;
    }
}

} // namespace
