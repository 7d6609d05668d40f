/*
 * Checks the progress window through its public calls: when steps close it, what onBusy hears, and
 * which text the label shows. The window is really shown, so each test first calls qtApp() and
 * relies on the QApplication that the test environment has made.
 */
#include "platform/qt/ProgressBarForm.h"

#include "platform/qt/tests/QtApp.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <functional>
#include <vector>

using platform::testing::qtApp;

// The cases run in order on one open window, so only the last may close it.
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
    // Seven steps and one close give exactly one true and one false, so the steps themselves
    // report nothing.
    EXPECT_EQ(busy, (std::vector<bool>{true, false}));
    EXPECT_FALSE(form.Running());
}

// The second start finds the form already running, so onBusy is not called again, and a single
// end() is enough to finish.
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

// Document operations start the window through the plain progress calls; the label reads
// "Progress" the moment the window shows, and again on every later start.
TEST(ProgressBarForm, LabelReadsProgressFromTheStartOfEveryOperation) {
    qtApp();
    platform::qt::TProgressBarForm form;
    QString atShow;
    struct ShowSpy : QObject {
        platform::qt::TProgressBarForm* form;
        QString* seen;
        // Reads the label while the Show event is being delivered, which catches a text set only
        // after the window appeared. Returning false lets the event go on to the window.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show)
                *seen = form->text();
            return false;
        }
    } spy;
    spy.form = &form;
    spy.seen = &atShow;
    form.window()->installEventFilter(&spy);

    // The first way calls start through the base interface and so depends on the virtual override;
    // the second uses the form's own name for it.
    const std::function<void(const std::string&)> starts[] = {
        [&](const std::string& c) { static_cast<platform::IProgress&>(form).start(c); },
        [&](const std::string& c) { form.StartProgress(c); },
    };
    for (const auto& start : starts) {
        // Cleared so that the text seen in the previous round cannot satisfy this one.
        atShow.clear();
        start("Exporting");
        EXPECT_EQ(atShow, "Progress");
        EXPECT_EQ(form.text(), "Progress");
        form.SetProgressText("Saving forest map");
        EXPECT_EQ(form.text(), "Saving forest map");
        // Hides the window; without this the next start would cause no new Show event for the spy
        // to see.
        form.end();
    }
}
