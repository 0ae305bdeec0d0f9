#pragma once

#include <QList>
#include <QPoint>
#include <QPointF>
#include <QRect>

class QMouseEvent;
class QPainter;
class QView2DItem;
class QView2DWidget;

// The selected fixture items of a canvas, in the order in which they got
// their first selected beam. The canvas paints them last, over the others,
// inside a dashed frame whose handles turn (outside the corners) and scale
// (on the corners) the whole selection. In the select mode the frame sees
// every pointer event before the canvas and claims those it uses.
class CView2DSelectionFrame
{
public:
    enum Handle {
        HandleNone = 0,
        ScaleTopLeft = 1,
        ScaleTopRight = 2,
        ScaleBottomRight = 3,
        ScaleBottomLeft = 4,
        RotateTopLeft = 5,
        RotateTopRight = 6,
        RotateBottomRight = 7,
        RotateBottomLeft = 8
    };

    explicit CView2DSelectionFrame(QView2DWidget *canvas);

    QView2DWidget *canvas() const { return m_canvas; }

    void addItem(QView2DItem *item);
    void removeItem(QView2DItem *item);
    bool contains(const QView2DItem *item) const;
    void clear();
    const QList<QView2DItem *> &items() const { return m_items; }

    // In plan units: a single item's own unturned rectangle, else the bounds
    // of all outlines.
    QRect boundingRect() const;
    // The handle under a widget point.
    int handleAt(const QPoint &pixel) const;
    int activeHandle() const { return m_activeHandle; }
    int frameAngle() const { return m_frameAngle; }

    // Each takes the widget position and accepts the event to claim it.
    void mousePress(QMouseEvent *e);
    void mouseMove(QMouseEvent *e);
    void mouseRelease(QMouseEvent *e);
    void mouseDoubleClick(QMouseEvent *e);

    // Both act on the movable owners of the items, each once.
    void moveBy(const QPoint &delta);
    void setPositions(const QList<QPoint> &positions);

    void paint(QPainter *p);

    // The rotate cursor's picture for a handle at the current frame angle.
    static QString rotateCursorPath(int handle, int frameAngle);

private:
    bool singleStrip() const;
    QList<QView2DItem *> owners() const;
    // Compass degrees about the frame's centre; NaN on the centre itself.
    double angleAt(const QPointF &p) const;
    void setHandleCursor(int handle);
    void applyHandleDrag(const QPoint &pixel, Qt::KeyboardModifiers modifiers);

    QView2DWidget *m_canvas = nullptr;
    QList<QView2DItem *> m_items;
    QList<QPointF> m_savedPositions;
    QList<int> m_savedAngles;
    bool m_pressed = false;
    int m_activeHandle = HandleNone;
    QPoint m_pressPoint;
    int m_frameAngle = 0;
    QRect m_frameRect;
    double m_lastRotation = 0.0;
};
