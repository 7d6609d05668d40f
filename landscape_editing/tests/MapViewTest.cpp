/*
 * Tests the arithmetic that links screen pixels, patch coordinates and world metres in the map
 * view, and the zooming and panning built on it. A helper builds a view from its size, zoom and
 * centre; the tests then convert points in both directions, or move the view and convert the same
 * point again. The view's state is its Zoom and ViewCentre, which the zoom and pan methods change
 * in place, so the order of the calls within a test matters.
 */
#include "landscape_editing/core/MapView.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
TMapView view(int w, int h, double zoom, double cx, double cy) {
    TMapView v;
    v.Width = w;
    v.Height = h;
    v.Zoom = zoom;
    v.ViewCentre = {cx, cy};
    // With 64 grid steps to a patch, 30 m makes a patch 1920 m wide, the factor used below to turn
    // patches into metres.
    v.Resolution = 30;
    return v;
}
} // namespace

TEST(MapView, ScreenAndWorldRoundTrip) {
    struct Case {
        int w, h;
        double zoom, cx, cy;
    } cases[] = {{820, 1093, 1.0 / 6, 2.0, 1.5},
                 {1920, 1080, 4, 10.25, 3.75},
                 {400, 200, 0.0208, 0, 0},
                 {1000, 1000, 42.67, 63.9, 0.1}};
    for (const auto& c : cases) {
        const TMapView v = view(c.w, c.h, c.zoom, c.cx, c.cy);
        for (int sx : {0, 17, c.w / 2, c.w - 1})
            for (int sy : {0, 33, c.h / 2, c.h - 1}) {
                const TPointD world = v.ScreenToWorld(sx, sy);
                // WorldToScreen takes floats and gives whole pixels, hence the tolerance of one.
                // At x = 63.9 patches, or 122688 m, floats lie 1/128 m apart, and at zoom 42.67 a
                // metre is about 22 pixels.
                const TPointI back = v.WorldToScreen(float(world.x), float(world.y));
                EXPECT_NEAR(back.x, sx, 1) << c.zoom;
                EXPECT_NEAR(back.y, sy, 1) << c.zoom;
            }
    }
}

TEST(MapView, CentreSitsAtHalfTheHeightAndXGrowsLeft) {
    // A view twice as wide as high: the centre is at (H/2, H/2), not the middle.
    const TMapView v = view(1000, 500, 1, 3, 2);
    const TPointD centre = v.ScreenToPatch(250, 250);
    EXPECT_DOUBLE_EQ(centre.x, 3);
    EXPECT_DOUBLE_EQ(centre.y, 2);
    EXPECT_LT(v.ScreenToPatch(900, 250).x, 3); // the extra width shows lower x
    EXPECT_LT(v.ScreenToPatch(250, 499).y, 2); // y grows upwards
    EXPECT_EQ(v.WorldToScreen(3 * 1920.f, 2 * 1920.f), (TPointI{250, 250}));
}

TEST(MapView, PatchIsHeightTimesZoomSquare) {
    const TMapView v = view(820, 1093, TMapView::kStartZoom, 0, 0);
    // A patch is 1093 / 6 = 182.17 pixels wide. As x grows to the left, x = 0 is the right edge,
    // at 546.5, and x = 1 the left one, at 364.33.
    const TViewRect r = v.PatchRect(0, 0);
    EXPECT_EQ(r.Right - r.Left, 182);
    EXPECT_EQ(r.Bottom - r.Top, 182);
    EXPECT_EQ(r.Right, 546); // 546.5, halves to even
    const TViewRect tile = v.PatchRect(0, 0, 4);
    EXPECT_NEAR(tile.Right - tile.Left, 4 * 182.17, 1);
}

TEST(MapView, ZoomLimits) {
    struct Case {
        double before;
        bool zoomIn;
        bool changes;
        double after;
    } cases[] = {
        {128.0 / 3, true, false, 128.0 / 3}, {64.0 / 3, true, true, 128.0 / 3},
        {1.0 / 48, false, false, 1.0 / 48},  {1.0 / 24, false, true, 1.0 / 48},
        {1.0 / 6, true, true, 1.0 / 3},      {1.0 / 6, false, true, 1.0 / 12},
    };
    for (const auto& c : cases) {
        TMapView v = view(800, 600, c.before, 5, 5);
        const bool changed = c.zoomIn ? v.ZoomIn(300, 300) : v.ZoomOut();
        EXPECT_EQ(changed, c.changes) << c.before;
        EXPECT_DOUBLE_EQ(v.Zoom, c.after) << c.before;
        // The wheel's zoom keeps the same limits.
        TMapView w = view(800, 600, c.before, 5, 5);
        EXPECT_EQ(w.ZoomAbout(100, 500, c.zoomIn), c.changes) << c.before;
        EXPECT_DOUBLE_EQ(w.Zoom, c.after) << c.before;
    }
    // Reachable range from the start: 1/48 .. 128/3.
    TMapView v = view(800, 600, TMapView::kStartZoom, 5, 5);
    // The loop ends only because ZoomIn returns false at the limit: eight doublings lead from 1/6
    // to 128/3. Eleven halvings then lead down to 1/48.
    while (v.ZoomIn(300, 300)) {
    }
    EXPECT_DOUBLE_EQ(v.Zoom, 128.0 / 3);
    while (v.ZoomOut()) {
    }
    EXPECT_DOUBLE_EQ(v.Zoom, 1.0 / 48);
}

// The wheel zooms about the mouse: the point under it stays there, in and out alike, so a
// notch in and a notch out give back the view.
TEST(MapView, WheelZoomKeepsThePointUnderTheMouse) {
    const TPointI points[] = {{100, 500}, {300, 300}, {790, 10}, {0, 599}};
    for (const TPointI at : points) {
        TMapView v = view(800, 600, 1.0 / 6, 5.25, 7.5);
        const TPointD under = v.ScreenToPatch(at.x, at.y);
        // The zoom runs 1/3, 2/3, 1/3, 1/6, 1/12, clear of both limits, so every call must report
        // a change. The single step in after the loop brings it back to 1/6, and the centre with
        // it.
        for (const bool in : {true, true, false, false, false}) {
            ASSERT_TRUE(v.ZoomAbout(at.x, at.y, in));
            const TPointD now = v.ScreenToPatch(at.x, at.y);
            EXPECT_NEAR(now.x, under.x, 1e-12) << at.x << "," << at.y;
            EXPECT_NEAR(now.y, under.y, 1e-12) << at.x << "," << at.y;
            EXPECT_EQ(v.WorldToScreen(float(under.x * 1920), float(under.y * 1920)), at);
        }
        ASSERT_TRUE(v.ZoomAbout(at.x, at.y, true));
        EXPECT_NEAR(v.ViewCentre.x, 5.25, 1e-12);
        EXPECT_NEAR(v.ViewCentre.y, 7.5, 1e-12);
    }
}

TEST(MapView, ZoomInCentresOnTheClickAndPanFollowsTheMouse) {
    TMapView v = view(800, 600, 1, 5, 5);
    const TPointD clicked = v.ScreenToPatch(100, 500);
    v.ZoomIn(100, 500);
    EXPECT_DOUBLE_EQ(v.ViewCentre.x, clicked.x);
    EXPECT_DOUBLE_EQ(v.ViewCentre.y, clicked.y);
    EXPECT_EQ(v.WorldToScreen(float(clicked.x * 1920), float(clicked.y * 1920)),
              (TPointI{300, 300}));

    TMapView p = view(800, 600, 2, 5, 5);
    const TPointD under = p.ScreenToPatch(100, 100);
    // The point under pixel (100, 100) must follow the drag to (100 + 40, 100 - 30) = (140, 70).
    p.Pan(40, -30);
    const TPointD after = p.ScreenToPatch(140, 70);
    EXPECT_NEAR(after.x, under.x, 1e-12);
    EXPECT_NEAR(after.y, under.y, 1e-12);
}
