#pragma once

#include <QOpenGLWidget>

#include <functional>

// The 3-D view of the main window: an OpenGL surface the device framework draws into. It
// holds nothing itself; the window hears its start, resizes, paints and mouse through the
// callbacks below.
class TModelView : public QOpenGLWidget {
    Q_OBJECT
public:
    explicit TModelView(QWidget* parent = nullptr);

    std::function<void()> onInitialize; // the widget's OpenGL context exists
    std::function<void()> onResize;
    std::function<void()> onPaint; // the context is current; draw the frame
    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void(QPoint)> onMouseMove;
    std::function<void()> onMouseUp;
    std::function<void(bool)> onHover; // entered (true) or left
    std::function<void()> onDoubleClick;
    std::function<void(int)> onWheel; // angle delta, 120 a notch

protected:
    void initializeGL() override;
    void resizeGL(int width, int height) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};
