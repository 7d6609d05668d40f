/*
 * Drives a progress window through start, setText, step, pump and end, and reads the result back
 * from its accessors. One test follows the values over two runs, one counts queued calls to show
 * that events get processed, and one deletes the parent widget during a run.
 */
#include "platform/qt/QtProgress.h"

#include "platform/qt/tests/QtApp.h"

#include <gtest/gtest.h>

using platform::testing::qtApp;

TEST(QtProgress, WindowFollowsTheCalls) {
    qtApp();
    platform::qt::QtProgress progress;
    progress.start("Saving landscape");
    ASSERT_NE(progress.window(), nullptr);
    EXPECT_TRUE(progress.window()->isVisible());
    EXPECT_EQ(progress.window()->windowTitle(), "Saving landscape");
    EXPECT_TRUE(progress.window()->isModal());
    progress.setText("Height tiles");
    EXPECT_EQ(progress.text(), "Height tiles");

    struct Case {
        long long position, maximum;
        int percent;
    } cases[] = {{1, 8, 12}, {3, 8, 38}, {0, 0, 100}, {7, -1, 100}, {12, 10, 100}, {0, 10, 0}};
    // Halves go to the even percent: 12.5 gives 12 and 37.5 gives 38. A maximum of zero or less
    // reads as 100, and 12 of 10 is capped there.
    for (const auto& c : cases) {
        progress.step(c.position, c.maximum);
        EXPECT_EQ(progress.percent(), c.percent) << c.position << "/" << c.maximum;
    }
    progress.end();
    EXPECT_FALSE(progress.window()->isVisible());

    // A second run starts from nothing.
    progress.start("Exporting");
    EXPECT_EQ(progress.percent(), 0);
    EXPECT_EQ(progress.text(), "");
    progress.end();
}

TEST(QtProgress, EventsArePumpedOnEveryCall) {
    qtApp();
    platform::qt::QtProgress progress;
    int ticks = 0;
    // A queued call runs only when events are processed, so ticks rises only if the progress call
    // that follows pumps them.
    const auto post = [&] {
        QMetaObject::invokeMethod(
            &qtApp(), [&] { ++ticks; }, Qt::QueuedConnection);
    };
    post();
    progress.start("Working");
    EXPECT_EQ(ticks, 1);
    post();
    progress.setText("Tiles");
    EXPECT_EQ(ticks, 2);
    post();
    progress.step(1, 3);
    EXPECT_EQ(ticks, 3);
    post();
    progress.pump();
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(progress.percent(), 33); // a pump shows nothing new
    EXPECT_EQ(progress.text(), "Tiles");
    post();
    progress.end();
    EXPECT_EQ(ticks, 5);
}

TEST(QtProgress, ParentMayDeleteTheWindowFirst) {
    qtApp();
    auto parent = std::make_unique<QWidget>();
    platform::qt::QtProgress progress(parent.get());
    progress.start("x");
    // The window goes with its parent; after that step(1, 2) must leave percent() at 0, not 50.
    parent.reset();
    EXPECT_EQ(progress.window(), nullptr);
    progress.setText("y"); // must not touch the deleted widgets
    progress.step(1, 2);
    progress.end();
    EXPECT_EQ(progress.percent(), 0);
}
