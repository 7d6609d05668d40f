// The 3-D view: frames, the mouse camera, the wheel zoom and the view's buttons.
#include "WindowFixture.h"

#include "model_editing/app/window/ModelView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QWheelEvent>

namespace {

// Follows Qt's rules for the two button fields: a press names the button and holds it, a move
// names none but still holds it, and a release names it with none held.
void mouse(QWidget* view, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(at), view->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    // Delivered before the call returns, so a test can check the result on the next line.
    QApplication::sendEvent(view, &event);
}

void drag(QWidget* view, Qt::MouseButton button, QPoint from, QPoint to) {
    mouse(view, QEvent::MouseButtonPress, button, from);
    mouse(view, QEvent::MouseMove, button, from); // the first move only records the place
    mouse(view, QEvent::MouseMove, button, to);
    mouse(view, QEvent::MouseButtonRelease, button, to);
}

// The turn goes in as an angle with no pixel distance; 120 is one notch of an ordinary wheel.
void wheel(QWidget* view, int delta) {
    const QPointF at(10, 10);
    QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &event);
}

TEST_F(YstrenWindowTest, FrameShowsTheModelAndTheMouseTurnsIt) {
    TForm1& form = start({QString::fromStdString(model("Kestrel")), "/fullscreen"});
    ASSERT_NE(form.Plane(), nullptr);
    form.resize(1000, 700);
    form.Panel1DblClick(); // the view takes the whole window
    // Lets the new size and layout take effect before the frame is grabbed.
    settle();
    const QImage first = form.GrabFrame();
    ASSERT_FALSE(first.isNull());
    EXPECT_FALSE(IsClearColour(first.pixel(first.width() / 2, first.height() / 2)))
        << "the model is in the middle of the view";

    // A reference to the live state, so it shows each drag's effect without being fetched again.
    TViewState& view = form.ViewState();
    // The drag goes 40 pixels right and 10 up. At 0.01 per pixel, with the sign turned for yaw,
    // that gives -0.4 and -0.1.
    drag(form.View(), Qt::LeftButton, {100, 100}, {140, 90});
    EXPECT_FLOAT_EQ(view.Yaw, -0.4f);
    EXPECT_FLOAT_EQ(view.Pitch, -0.1f);
    const QImage turned = form.GrabFrame();
    EXPECT_NE(turned, first);

    const float reach = form.Plane()->Model->MaxVertexDistance;
    const float distance = view.Distance;
    // Ten pixels down multiply the distance by 1.3. The next drag, of 1000 pixels, runs well past
    // the limit and must stop there.
    drag(form.View(), Qt::RightButton, {100, 100}, {100, 110});
    EXPECT_FLOAT_EQ(view.Distance, distance * 1.3f);
    drag(form.View(), Qt::RightButton, {100, 100}, {100, 1100});
    EXPECT_FLOAT_EQ(view.Distance, 30 * reach) << "never beyond 30 times the model";
    drag(form.View(), Qt::MiddleButton, {100, 100}, {300, 300});
    EXPECT_FLOAT_EQ(view.Distance, 30 * reach) << "the middle button does nothing";
    EXPECT_FLOAT_EQ(view.Yaw, -0.4f);
}

TEST_F(YstrenWindowTest, WheelZoomsOnlyOverTheViewAndStaysBelowHalfATurn) {
    TForm1& form = openModel("Lantern");
    TViewState& view = form.ViewState();
    // The real pointer may be anywhere on the screen, so the test sends its own leave and enter
    // events to fix the starting state.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form.View(), &leave);
    wheel(form.View(), 120);
    EXPECT_FLOAT_EQ(view.Zoom, 1) << "the pointer is not over the view";
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(form.View(), &enter);
    wheel(form.View(), 120);
    // One notch of 120 takes the zoom from 1 to 0.88, a thousandth per unit of turn.
    EXPECT_FLOAT_EQ(view.Zoom, 0.88f);
    for (int i = 0; i < 40; ++i)
        wheel(form.View(), -240);
    EXPECT_FLOAT_EQ(view.Zoom, MaxZoom);
    wheel(form.View(), 1200);
    EXPECT_FLOAT_EQ(view.Zoom, MinZoom) << "a turn past zero stops at the narrowest view";
    EXPECT_FALSE(form.GrabFrame().isNull());
    QApplication::sendEvent(form.View(), &leave);
    // Turned outwards on purpose: an inward turn would stay at MinZoom anyway and would not show
    // that the wheel is ignored.
    wheel(form.View(), -120);
    EXPECT_FLOAT_EQ(view.Zoom, MinZoom);
}

TEST_F(YstrenWindowTest, DoubleClickSwitchesTheGridAndButtonsMoveTheModel) {
    TForm1& form = openModel("Lantern");
    ASSERT_TRUE(form.GridShown());
    mouse(form.View(), QEvent::MouseButtonDblClick, Qt::LeftButton, {20, 20});
    EXPECT_FALSE(form.GridShown());
    mouse(form.View(), QEvent::MouseButtonDblClick, Qt::LeftButton, {20, 20});
    EXPECT_TRUE(form.GridShown());
    const auto buttons = form.View()->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 2);
    // Two clicks on "+" and one on the other button leave a single step of 0.1, whichever button
    // is found first.
    for (QPushButton* b : buttons)
        if (b->text() == "+")
            b->click(), b->click();
        else
            b->click();
    EXPECT_FLOAT_EQ(form.ViewState().ModelOffset.x, 0.1f);
}

} // namespace
