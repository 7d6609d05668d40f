/*
 * Checks vector, angle, clamping, polygon and height map functions against values worked out by
 * hand, then the floating-point set-up. Headings are in radians, start at +y and grow towards -x,
 * a convention shared by VectorHeading, VectorFromHeading and MovePointByHeading. Much of the
 * tables covers edge input such as zero vectors, NaN, huge angles and positions off the grid,
 * where the functions must return a defined value.
 */
#include "engine/KxMathUtils.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr float Pi = float(KxPi);
constexpr float TwoPi = float(2 * KxPi);

// Compares by component with a tolerance, for results that pass through sines or divisions and are
// rounded; small whole numbers are compared exactly instead.
void expectVec(const TVector3& got, const TVector3& want, float tol = 1e-5f) {
    EXPECT_NEAR(got.x, want.x, tol);
    EXPECT_NEAR(got.y, want.y, tol);
    EXPECT_NEAR(got.z, want.z, tol);
}

TEST(KxMathVector, ArithmeticAndLengths) {
    const TVector3 a{1, 2, 3}, b{4, -6, 8};
    EXPECT_EQ(VectorAdd(a, b), (TVector3{5, -4, 11}));
    EXPECT_EQ(VectorSubtract(a, b), (TVector3{-3, 8, -5}));
    EXPECT_EQ(VectorScale(a, -2), (TVector3{-2, -4, -6}));
    EXPECT_FLOAT_EQ(VectorDot(a, b), 4 - 12 + 24);
    // 9 + 16 + 144 = 169, whose root is 13; the distance below has the same differences 3, 4 and
    // 12.
    EXPECT_FLOAT_EQ(VectorLength({3, 4, 12}), 13);
    EXPECT_FLOAT_EQ(VectorDistance({1, 1, 1}, {4, 5, 13}), 13);
    // The 2-D distance ignores z.
    EXPECT_FLOAT_EQ(VectorDistance2D({1, 1, 100}, {4, 5, -7}), 5);
}

TEST(KxMathVector, FloatSignCountsZeroAsPositive) {
    EXPECT_EQ(FloatSign(0.0f), 1);
    // Negative zero compares equal to zero, so the sign must come from a comparison and not from
    // the sign bit.
    EXPECT_EQ(FloatSign(-0.0f), 1);
    EXPECT_EQ(FloatSign(2.5f), 1);
    EXPECT_EQ(FloatSign(-1e-30f), -1);
}

// The angle is unsigned, from 0 to pi. A result of 0 can mean the same direction or a vector too
// short to have one.
TEST(KxMathVector, AngleBetweenVectors) {
    struct Case {
        TVector3 a, b;
        float angle;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, Pi / 2},
        {{1, 0, 0}, {5, 0, 0}, 0},
        {{1, 0, 0}, {-2, 0, 0}, Pi},
        {{1, 1, 0}, {1, 0, 0}, Pi / 4},
        // Too short to have a direction.
        {{0, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {1e-7f, 0, 0}, 0},
        // Rounding would push the cosine past 1 without the clamp.
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0},
    };
    for (const Case& c : cases) {
        const float got = VectorAngle(c.a, c.b);
        EXPECT_FALSE(std::isnan(got));
        EXPECT_NEAR(got, c.angle, 1e-6f) << c.a.x << "," << c.a.y << " / " << c.b.x;
    }
}

// Results run from 0 up to 2 pi. (1, 1) lies an eighth of a turn from +y on the side away from -x,
// so it gives 2 pi - pi / 4 = 7 pi / 4 and not a negative angle.
TEST(KxMathVector, HeadingsFromPlusYTowardsMinusX) {
    struct Case {
        TVector3 v;
        float heading;
    } cases[] = {
        {{0, 1, 0}, 0},
        {{-1, 0, 0}, Pi / 2},
        {{0, -1, 0}, Pi},
        {{1, 0, 0}, 3 * Pi / 2},
        {{1, 1, 0}, 7 * Pi / 4},
        {{0, 0, 0}, 0},
        // z plays no part.
        {{-1, 0, 50}, Pi / 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(VectorHeading(c.v), c.heading, 1e-6f) << c.v.x << "," << c.v.y;
}

TEST(KxMathVector, HeadingRoundTripsThroughVectorFromHeading) {
    // The headings fall in all four quadrants, so both signs of x and y are exercised, including
    // the half above pi.
    for (float h : {0.0f, 0.3f, 1.5f, 3.0f, 4.0f, 6.0f}) {
        const TVector3 v = VectorFromHeading(2, h);
        EXPECT_FLOAT_EQ(v.z, 0);
        EXPECT_NEAR(VectorLength(v), 2, 1e-6f);
        EXPECT_NEAR(VectorHeading(v), h, 1e-5f) << h;
    }
}

TEST(KxMathVector, MovePointByHeadingKeepsHeight) {
    expectVec(MovePointByHeading({10, 20, 7}, 0, 5), {10, 25, 7});
    // A quarter turn points along -x, so x goes from 10 to 5. The tolerance is needed because the
    // cosine of a rounded pi / 2 is not exactly zero.
    expectVec(MovePointByHeading({10, 20, 7}, Pi / 2, 5), {5, 20, 7});
    expectVec(MovePointByHeading({10, 20, 7}, Pi, 5), {10, 15, 7});
}

TEST(KxMathAngle, DegreesRadiansAndUnits) {
    EXPECT_FLOAT_EQ(DegToRad(180), Pi);
    EXPECT_FLOAT_EQ(RadToDeg(Pi / 2), 90);
    EXPECT_FLOAT_EQ(KnotsToKmh(100), 185.2f);
    EXPECT_FLOAT_EQ(FeetToMeters(1000), 304.8f);
    EXPECT_EQ(MakeRectF(0.25f, 0.5f, 0.75f, 1), (TRectF{0.25f, 0.5f, 0.75f, 1}));
}

// Both ends of the range are allowed: 2 pi stays 2 pi, while -2 pi becomes 0. The tolerance leaves
// room for rounding when several turns are removed.
TEST(KxMathAngle, WrapAngleBringsIntoRange) {
    struct Case {
        float in, out;
    } cases[] = {
        {-0.5f, TwoPi - 0.5f},
        {TwoPi, TwoPi},
        {0, 0},
        {1, 1},
        {TwoPi + 1, 1},
        {-TwoPi, 0},
        {-3 * TwoPi - 1, TwoPi - 1},
        {7 * TwoPi + 0.5f, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(WrapAngle(c.in), c.out, 2e-5f) << c.in;
}

TEST(KxMathAngle, WrapAngleReturnsForNonFiniteAndHugeAngles) {
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(WrapAngle(inf), 0);
    EXPECT_EQ(WrapAngle(-inf), 0);
    EXPECT_EQ(WrapAngle(std::numeric_limits<float>::quiet_NaN()), 0);
    // Adding 2 pi no longer changes singles this large.
    for (float a : {1e9f, -1e9f, 3e38f, -3e38f, std::numeric_limits<float>::max()}) {
        // Singles near 1e9 lie 64 apart, so a loop that added or subtracted 2 pi would never end.
        // Only the range is checked, as such a value no longer carries a precise angle.
        const float w = WrapAngle(a);
        EXPECT_GE(w, 0) << a;
        EXPECT_LE(w, TwoPi) << a;
    }
}

TEST(KxMathAngle, SameValueEpsIsInclusive) {
    // 1, 1.5 and 0.5 are exact in binary, so the difference equals the tolerance exactly and
    // really tests the boundary.
    EXPECT_TRUE(SameValueEps(1.0, 1.5, 0.5));
    EXPECT_TRUE(SameValueEps(1.5, 1.0, 0.5));
    EXPECT_FALSE(SameValueEps(1.0, 1.5001, 0.5));
}

TEST(KxMathClamp, ClampReportsChange) {
    struct Case {
        float v, out;
        bool changed;
    } cases[] = {{-1, 0, true}, {0, 0, false}, {5, 5, false}, {10, 10, false}, {11, 10, true}};
    for (const Case& c : cases) {
        // The clamp functions change their argument in place, so the table value is copied first.
        // Values equal to a limit count as unchanged.
        float f = c.v;
        EXPECT_EQ(ClampSingle(f, 0, 10), c.changed) << c.v;
        EXPECT_EQ(f, c.out);
        int i = int(c.v);
        EXPECT_EQ(ClampInteger(i, 0, 10), c.changed) << c.v;
        EXPECT_EQ(i, int(c.out));
    }
    // A NaN compares with nothing: left as it is.
    float nan = std::numeric_limits<float>::quiet_NaN();
    // A false result therefore does not prove that the value lies within the limits.
    EXPECT_FALSE(ClampSingle(nan, 0, 10));
}

// Gives 1 for counter-clockwise and -1 for clockwise corners in x and y. Fewer than three corners
// give 0, which sets them apart from a flat polygon.
TEST(KxMathPolygon, Orientation) {
    const std::vector<TVector3> ccw{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<TVector3> cw(ccw.rbegin(), ccw.rend());
    EXPECT_EQ(PolygonOrientation(ccw), 1);
    EXPECT_EQ(PolygonOrientation(cw), -1);
    EXPECT_EQ(PolygonOrientation(std::vector<TVector3>{{0, 0, 0}, {1, 0, 0}}), 0);
    EXPECT_EQ(PolygonOrientation({}), 0);
    // A zero area counts as clockwise.
    EXPECT_EQ(PolygonOrientation(std::vector<TVector3>{{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}), -1);
}

TEST(KxMathPolygon, Centroid) {
    // An L shape: the centroid is not the mean of its corners.
    const std::vector<TVector3> ell{{0, 0, 9}, {2, 0, 9}, {2, 1, 9},
                                    {1, 1, 9}, {1, 2, 9}, {0, 2, 9}};
    // The L is a 2 x 1 rectangle centred at (1, 0.5) and a unit square centred at (0.5, 1.5).
    // Weighted by area, x is (2 * 1 + 0.5) / 3 = 5 / 6, and so is y; the mean of the corners would
    // be (1, 1). The corners' height of 9 is not carried over.
    expectVec(PolygonCentroid(ell), {5.0f / 6, 5.0f / 6, 0});
    // Either winding gives the same point.
    const std::vector<TVector3> square{{2, 2, 0}, {2, 4, 0}, {6, 4, 0}, {6, 2, 0}};
    expectVec(PolygonCentroid(square), {4, 3, 0});
    // Corners on one line enclose no area to divide by, so the origin is returned, as it is for
    // fewer than three corners.
    EXPECT_EQ(PolygonCentroid(std::vector<TVector3>{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}), TVector3{});
    EXPECT_EQ(PolygonCentroid(std::vector<TVector3>{{5, 5, 0}, {6, 6, 0}}), TVector3{});
}

// The first position picks the row and the second the place within it. At (0.25, 0.75), row 0
// gives 7.5 and row 1 gives 27.5, so the height is 7.5 + 0.25 * 20 = 12.5.
TEST(KxMathHeightMap, SamplesBilinearly) {
    const THeightMap map{{0, 10}, {20, 30}};
    struct Case {
        float a, b, h;
    } cases[] = {
        {0, 0, 0},         {1, 1, 30},     {0.5f, 0, 10},    {0, 0.5f, 5},
        {1, 0.25f, 22.5f}, {0.25f, 1, 15}, {0.5f, 0.5f, 15}, {0.25f, 0.75f, 12.5f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(SampleHeightMap(map, c.a, c.b), c.h) << c.a << "," << c.b;
}

TEST(KxMathHeightMap, IntegerPositionsReadNoNeighbour) {
    // Ragged rows: reading a neighbour of the last cell would go past its row.
    const THeightMap map{{1, 2, 3}, {4}};
    EXPECT_EQ(SampleHeightMap(map, 0, 2), 3);
    EXPECT_EQ(SampleHeightMap(map, 1, 0), 4);
    // Blends 2 and 3 within row 0. The row position is whole, so the shorter row 1 must not be
    // read.
    EXPECT_EQ(SampleHeightMap(map, 0, 1.5f), 2.5f);
}

// With two rows, 1 is the last valid position, and 1.5 would need a third row. Range and NaN have
// to be tested before converting to an index, since 1e30 does not fit an integer. Zero is also a
// possible height, so callers cannot recognise an outside position by it.
TEST(KxMathHeightMap, OutsideTheGridGivesZero) {
    const THeightMap map{{1, 2}, {3, 4}};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float a, b;
    } cases[] = {{-0.5f, 0}, {0, -1},  {2, 0},   {0, 2},     {1.5f, 0},
                 {0, 1.5f},  {nan, 0}, {0, nan}, {1e30f, 0}, {0, 1e30f}};
    for (const Case& c : cases)
        EXPECT_EQ(SampleHeightMap(map, c.a, c.b), 0) << c.a << "," << c.b;
    EXPECT_EQ(SampleHeightMap({}, 0, 0), 0);
}

TEST(KxMathFloatingPoint, ExceptionsAreMaskedAfterStartUp) {
    // Turns trapping on first, so the test shows that the call really masks it; with traps still
    // on, the divisions below would raise a signal.
    feenableexcept(FE_DIVBYZERO | FE_INVALID);
    MaskFloatingPointExceptions();
    EXPECT_EQ(fegetexcept(), 0);
    EXPECT_EQ(fegetround(), FE_TONEAREST);
    // Volatile keeps the compiler from working out the divisions in advance, so they run under the
    // current floating-point settings.
    volatile float zero = 0;
    EXPECT_TRUE(std::isinf(1 / zero));
    EXPECT_TRUE(std::isnan(zero / zero));
}

} // namespace
