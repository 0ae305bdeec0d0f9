#pragma once

#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QtTimeLineGenericManager;

// A scroll bar its owner paints and feeds with pointer events: a range of a
// total shown inside a groove, moved by its handle and, when resizable,
// stretched by a knob at each end.
class QtCustomScrollBar
{
public:
    enum ScrollBarPart { PartNone = 0, PartGroove = 1, PartRange = 2, PartHandle = 3, PartStartKnob = 4, PartEndKnob = 5 };

    explicit QtCustomScrollBar(QtTimeLineGenericManager *manager);
    virtual ~QtCustomScrollBar();

    virtual bool keyPress(QKeyEvent *event);
    virtual bool showAll(QMouseEvent *event);
    virtual bool mouseMove(QMouseEvent *event);
    virtual bool mousePress(QMouseEvent *event);
    virtual bool mouseRelease(QMouseEvent *event);

    QRectF partRect(int part) const;
    int partAt(const QPointF &point) const;
    void draw(QPainter *painter);
    void clearHover();
    // Keeps the last steps of a drag, so that its direction is judged over a
    // few events; the result is the sums of both distances kept.
    static QPair<double, double> addDragSample(QList<QPair<double, double>> &samples, double first, double second);

    void setRect(const QRectF &rect) { m_rect = rect; }
    QRectF rect() const { return m_rect; }
    void setInset(float inset) { m_inset = inset; }
    void setStyle(int rounded) { m_rounded = rounded; }
    void setResizable(bool on) { m_resizable = on; }
    void setOrientation(int orientation) { m_orientation = orientation; }
    void setKnobSize(double size) { m_knobSize = size; }
    void setTotal(double total) { m_total = total; }
    void setRange(double start, double end);
    void setStartKeepingSpan(double start);

    double total() const { return m_total; }
    double startFraction() const { return m_startFraction; }
    double endFraction() const { return m_endFraction; }
    bool isDragging() const { return m_dragging; }
    int hoverPart() const { return m_hoverPart; }
    const QList<QPair<double, double>> &dragSamples() const { return m_dragSamples; }

protected:
    QtTimeLineGenericManager *m_manager;
    QRectF m_rect;
    double m_knobSize = 0.0;
    int m_orientation = 1;
    float m_inset = 0.0f;
    double m_startFraction = 0.0;
    double m_endFraction = 1.0;
    double m_total = 1.0;
    double m_startAtPress = 0.0;
    double m_endAtPress = 0.0;
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    double m_lastAlong = 0.0;
    int m_hoverPart = PartNone;
    int m_rounded = 0;
    bool m_resizable = false;
    QList<QPair<double, double>> m_dragSamples;

private:
    bool horizontal() const { return m_orientation != 2; }
    void dragHandle(const QPointF &point);
};

// The bar above the time ruler: its total is the timeline's length and its
// range the visible time, so dragging it scrolls and its knobs zoom.
class QtTimeLineNavBar : public QtCustomScrollBar
{
public:
    explicit QtTimeLineNavBar(QtTimeLineGenericManager *manager);
};
