#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// A square pad on which a round handle marks a pan/tilt position, both 0..1
// with tilt growing upwards. A press puts the handle under the pointer; a
// drag then moves it by the pointer's movement, so the pointer need not stay
// on it. With Shift the drag is a hundredth as fast and the pointer is held
// in place. While the pointer is over the handle a tip shows the position.
class QPanTiltGrid : public QWidget
{
    Q_OBJECT

public:
    explicit QPanTiltGrid(QWidget *parent = nullptr);

    // No signal.
    void setPosition(const QPointF &position);
    // The handle and the grid lines grow with it; taken at the next repaint
    // and resize.
    void setScale(float scale) { m_scale = scale; }

signals:
    // Pan as x, tilt as y, on every step of a gesture.
    void positionChanging(QPointF pos);
    // Once when a gesture ends.
    void positionChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointF handlePoint() const;
    void hoverTest(const QPointF &point);
    void showValueTip();
    void restoreCursor();
    void renderBackground();

    int m_hoverState = 0;
    QImage m_background;
    QRectF m_gridRect;
    double m_pan = 0.0;
    double m_tilt = 0.0;
    QPointF m_lastPosition;
    QColor m_gridColor;
    QColor m_ringColor;
    QColor m_hoverDotColor;
    QColor m_dotColor;
    bool m_dragging = false;
    bool m_fine = false;
    float m_scale = 1.0f;
};
