/*
 * Hands each Qt event of the view to the matching callback, if its owner has set one. An event
 * whose callback is empty is dropped, so callbacks can be set after construction. Positions are
 * passed on as whole pixels in the widget's own coordinates.
 */
#include "model_editing/app/window/ModelView.h"

#include <QMouseEvent>
#include <QWheelEvent>

TModelView::TModelView(QWidget* parent) : QOpenGLWidget(parent) {
    // Focus comes with a click but not with Tab, so clicking the view takes the keyboard from
    // another widget.
    setFocusPolicy(Qt::ClickFocus);
}

void TModelView::initializeGL() {
    if (onInitialize)
        onInitialize();
}

void TModelView::resizeGL(int, int) {
    if (onResize)
        onResize();
}

void TModelView::paintGL() {
    if (onPaint)
        onPaint();
}

void TModelView::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown)
        onMouseDown(event->button(), event->position().toPoint());
}

void TModelView::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove)
        onMouseMove(event->position().toPoint());
}

void TModelView::mouseReleaseEvent(QMouseEvent*) {
    if (onMouseUp)
        onMouseUp();
}

void TModelView::mouseDoubleClickEvent(QMouseEvent*) {
    if (onDoubleClick)
        onDoubleClick();
}

void TModelView::enterEvent(QEnterEvent*) {
    if (onHover)
        onHover(true);
}

void TModelView::leaveEvent(QEvent*) {
    if (onHover)
        onHover(false);
}

void TModelView::wheelEvent(QWheelEvent* event) {
    if (onWheel)
        onWheel(event->angleDelta().y());
    event->ignore(); // the window may scroll too
}
