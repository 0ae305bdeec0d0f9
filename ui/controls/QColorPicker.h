#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPoint>
#include <QRect>
#include <QWidget>

// A callout popup that changes one colour of a list while the button stays
// down, without the eye on the cursor: the cursor is hidden and held where
// the popup opened, vertical movement turns the hue (in grey mode the
// brightness), horizontal movement runs from white through the pure hue to
// black. Shift makes every movement a tenth; Ctrl snaps the hue to sixths
// and the other axis to quarters. The release reports the colour and
// closes (and deletes) the popup.
class QColorPicker : public QWidget
{
    Q_OBJECT

public:
    // mode 0 picks a colour, any other a grey. The cursor's place now is
    // where it is held.
    QColorPicker(int index, const QColor &color, int mode, QWidget *parent = nullptr);

    void setFrameColors(const QColor &background, const QColor &outline);
    // 1 arrow at the bottom, 0 at the top; from the next resize.
    void setArrowSide(int side) { m_arrowSide = side; }

signals:
    void colorChanging(int index, const QColor &color);
    void colorChanged(int index, const QColor &color);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool greyMode() const { return m_mode != 0; }
    void moveGrey(double e, bool snap);
    void moveColor(double e, double f, bool snap);
    void holdCursor();
    void paintFrame(QPainter &painter);
    void paintMarker(QPainter &painter, double y);

    int m_mode = 0;
    int m_index = 0;
    QColor m_color;
    QPoint m_start;
    QPoint m_last;
    double m_hue = 0.0;
    // Negative: saturation - 1; zero or more: 1 - value.
    double m_axis = 0.0;
    double m_brightness = 0.0;
    int m_arrowSide = 1;
    QColor m_background;
    QColor m_outline;
    QRect m_frame;
    QRect m_bar;
    QLinearGradient m_barGradient;
    QRectF m_slide;
};
