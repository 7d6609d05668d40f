/*
 * Checks how message boxes are built, shown and turned into answers. A box is first inspected
 * without being shown, then modal boxes are answered by a click from a callback, and last the
 * mapping from button to answer is called directly. The tests that create widgets call qtApp()
 * first, since Qt needs an application object before any widget.
 */
#include "platform/qt/QtMessages.h"

#include "platform/qt/tests/QtApp.h"

#include <QAbstractButton>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace platform;
using platform::testing::qtApp;
using platform::testing::whenModalShown;

TEST(QtMessages, BoxShowsCaptionIconAndButtons) {
    qtApp();
    struct Case {
        Buttons buttons;
        Severity severity;
        QMessageBox::StandardButtons expected;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::Icon icon;
    } cases[] = {
        {Buttons::Ok, Severity::Information, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Information},
        {Buttons::OkCancel, Severity::Warning, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Ok, QMessageBox::Warning},
        {Buttons::YesNo, Severity::Confirmation, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes, QMessageBox::Question},
        {Buttons::YesNoCancel, Severity::Error,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes,
         QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        // The CR LF in the text must reach the box as a single LF.
        const auto box =
            qt::makeMessageBox("Line one\r\nLine two", "Warning", c.buttons, c.severity);
        EXPECT_EQ(box->windowTitle(), "Warning");
        EXPECT_EQ(box->text(), "Line one\nLine two");
        EXPECT_EQ(box->standardButtons(), c.expected);
        EXPECT_EQ(box->standardButton(box->defaultButton()), c.defaultButton);
        EXPECT_EQ(box->icon(), c.icon);
    }
}

TEST(QtMessages, PressedButtonGivesTheAnswer) {
    qtApp();
    struct Case {
        Buttons buttons;
        QMessageBox::StandardButton press;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, QMessageBox::Ok, Answer::Ok},
        {Buttons::OkCancel, QMessageBox::Cancel, Answer::Cancel},
        {Buttons::YesNo, QMessageBox::No, Answer::No},
        {Buttons::YesNoCancel, QMessageBox::Yes, Answer::Yes},
        {Buttons::YesNoCancel, QMessageBox::Cancel, Answer::Cancel},
    };
    for (const auto& c : cases) {
        qt::QtMessages messages;
        // Registered before show(), which gives its answer only once the box is done, so the press
        // has to come from inside that call.
        whenModalShown([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            // A failed ASSERT leaves only this lambda, not the test.
            ASSERT_NE(box, nullptr);
            box->button(c.press)->click();
        });
        EXPECT_EQ(messages.show("Delete?", "Confirm", c.buttons, Severity::Confirmation), c.answer);
    }
}

// NoButton means that nothing was pressed: the answer is then Cancel where offered, else No, else
// Ok, so YesNoCancel gives Cancel rather than No.
TEST(QtMessages, ClosedBoxAnswersTable) {
    struct Case {
        Buttons buttons;
        Answer answer;
    } cases[] = {
        {Buttons::Ok, Answer::Ok},
        {Buttons::OkCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},
        {Buttons::YesNoCancel, Answer::Cancel},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qt::answerFor(QMessageBox::NoButton, c.buttons), c.answer);
}
