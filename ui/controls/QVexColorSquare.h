#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QWidget>

// A hue/saturation picker of fixed size: the square (hue across, saturation
// down), a hue bar under it and a saturation bar to its left, each bar with
// ticks to click and a marker to drag. Dragging the square or a bar moves the
// colour at a tenth of the mouse's speed with the cursor held in place; a
// marker follows the mouse; Shift makes every drag a hundredth. Only the
// first colour is dragged; the second is carried along by ticks and
// double-clicks.
class QVexColorSquare : public QWidget
{
    Q_OBJECT

public:
    explicit QVexColorSquare(QWidget *parent = nullptr);

    // kept is only kept, never drawn with; lines draws the crosshair, arrow
    // outlines, circle and saturation ticks; fill the bar markers; hover the
    // marker under the cursor. Set before the square is first shown: the
    // ticks are drawn into the background at resize.
    void setMarkerColors(const QColor &kept, const QColor &lines, const QColor &fill, const QColor &hover,
                         const QColor &disabled);
    void setColors(const QColor &first, const QColor &second);
    // No repaint of its own.
    void setMarkersVisible(bool visible) { m_markersVisible = visible; }
    QColor color() const { return m_colors[0]; }

signals:
    // change: 0 the hue, 1 the saturation, 2 both.
    void colorChanging(const QColor &m_MinColor, const QColor &m_MaxColor, uchar change);
    void colorChanged(uchar change);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum Part { None, Square, HueBar, SaturationBar, SquareMarker, HueMarker, SaturationMarker };

    static QColor colorAt(const QPointF &point);
    static QColor roundedColorAt(const QPointF &point, bool fine);
    static QPointF normalised(const QColor &color);
    QPointF widgetPos(const QColor &color) const;
    QRectF hueTick(int i) const;
    QRectF saturationTick(int j) const;
    // The first hue (or saturation) tick, grown by a pixel, that holds both
    // points; -1 for none.
    int tickHolding(bool hue, const QPointF &a, const QPointF &b) const;
    bool classify(const QPointF &pos);
    void restoreCursor();
    void storePositions();
    void putCursorAt(const QPointF &pos);
    static uchar changeOf(Part part);

    QRect m_square;
    QRect m_hueBar;
    QRect m_saturationBar;
    QColor m_colors[2];
    QPointF m_positions[2];
    QPointF m_pressPos;
    QPointF m_anchor;
    Part m_part = None;
    QColor m_keptColor;
    QColor m_lineColor;
    QColor m_fillColor;
    QColor m_hoverColor;
    QColor m_disabledColor;
    bool m_markersVisible = false;
    QImage m_background;
};
