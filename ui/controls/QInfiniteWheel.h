#pragma once

#include <QColor>
#include <QDial>
#include <QPainterPath>
#include <QPoint>

// A round dial that turns without end, 0..360 wrapping: dragging up or down
// turns it a degree a pixel, a hundredth of that with Shift, with the pointer
// hidden and held where the press was. Its owner reads the change between
// two values as a relative movement. Signals are the dial's: valueChanged,
// sliderPressed and sliderReleased.
class QInfiniteWheel : public QDial
{
public:
    explicit QInfiniteWheel(QWidget *parent = nullptr);

    // d pixels across, already scaled.
    void setDiameter(int d);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildMarks();

    QColor m_normalColor;
    QColor m_hoverColor;
    QColor m_currentColor;
    QColor m_fillColor;
    QPoint m_lastPosition;
    QPoint m_pressPosition;
    QPainterPath m_marks;
    double m_accumulator = 0.0;
    double m_scale = 1.0;
    bool m_pressed = false;
};
