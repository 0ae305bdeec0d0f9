#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>

// A square pad for one pan/tilt position (pan across, tilt up, each 0..1),
// with a pan ruler below and a tilt ruler to the left. The handle and the
// ruler markers drag absolutely; a drag anywhere else nudges the value with
// the pointer hidden and pinned, and Shift makes any drag fine.
class QVexPanTilt : public QWidget
{
    Q_OBJECT

public:
    explicit QVexPanTilt(QWidget *parent = nullptr);

    QPointF position() const { return m_position; }
    // Emits nothing: callers that must not hear their own change block the
    // signals around it.
    void setPosition(const QPointF &pos);
    // Shows or hides the handle, the markers and the bars; dragging works
    // either way.
    void setActive(bool active);
    bool isActive() const { return m_active; }

signals:
    // change: 0 both coordinates, 1 pan only, 2 tilt only.
    void positionChanging(QPointF pos, uchar change);
    void positionChanged();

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
    enum Part { None = 0, Pad, PanRuler, TiltRuler, Handle, PanMarker, TiltMarker };

    QPointF pointOf(const QPointF &value) const;
    QPointF valueAt(const QPointF &point) const;
    QPointF valueStep(const QPointF &move) const;
    int panTickAt(const QPointF &point) const;
    int tiltTickAt(const QPointF &point) const;
    void applyHover(const QPointF &point);
    void restorePointer();
    void renderBackground();

    int m_part = None;
    QImage m_background;
    QRectF m_tiltRuler;
    QRectF m_panRuler;
    QRectF m_pad;
    QPointF m_rawPosition;
    QPointF m_position;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
    QColor m_gridColor;
    QColor m_lineColor;
    QColor m_activeColor;
    QColor m_handleColor;
    QList<QRectF> m_panTicks;
    QList<QRectF> m_tiltTicks;
    bool m_pressed = false;
    bool m_active = false;
};
