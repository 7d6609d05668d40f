#include "platform/qt/ProgressBarForm.h"

#include "platform/qt/tests/QtApp.h"

#include <gtest/gtest.h>

#include <vector>

using platform::testing::qtApp;

TEST(ProgressBarForm, StepsCloseOnlyAtTheEndWhenAsked) {
    qtApp();
    platform::qt::TProgressBarForm form;
    std::vector<bool> busy;
    form.onBusy = [&](bool b) { busy.push_back(b); };

    form.StartProgress("Export");
    EXPECT_EQ(form.text(), "Progress");
    EXPECT_TRUE(form.window()->isVisible());

    struct Case {
        long long position, maximum;
        bool closeAtEnd;
        int percent;
        bool visibleAfter;
    } cases[] = {
        {50, 200, true, 25, true},    {1, 8, true, 12, true},       {5, 8, false, 62, true},
        {3, 8, false, 38, true},      {200, 200, false, 100, true}, {0, 0, false, 100, true},
        {200, 200, true, 100, false},
    };
    for (const auto& c : cases) {
        form.StepProgress(c.position, c.maximum, c.closeAtEnd);
        EXPECT_EQ(form.percent(), c.percent) << c.position << "/" << c.maximum;
        EXPECT_EQ(form.window()->isVisible(), c.visibleAfter) << c.position << "/" << c.maximum;
    }
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form.Running());
}

TEST(ProgressBarForm, ANewStartWhileOpenStaysOneOperation) {
    qtApp();
    platform::qt::TProgressBarForm form;
    int starts = 0;
    form.onBusy = [&](bool b) { starts += b ? 1 : 0; };
    form.StartProgress("First");
    form.StartProgress("Second");
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(form.Running());
    form.end();
    EXPECT_FALSE(form.Running());
}
