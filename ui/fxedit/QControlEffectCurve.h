#pragma once

#include "EffectBeamDot.h"

#include <QList>
#include <QPointF>
#include <QWidget>

class CEffectCurve;

// The level curve of a curve effect with the moving beams on it, and the
// control points of the custom curve: added, deleted, dragged with the
// pointer hidden and pinned (Shift finer), typed, and given the transition
// that leads into them. Every change goes out as the whole point list; the
// owner turns it into the undo step and the editor never writes the effect.
//
// A point is (x, 10 x transition + level), x and level in 0..1.
class QControlEffectCurve : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaximumPoints = 10;
    static constexpr int MinimumPoints = 2;
    // The catalogue id of the one curve whose points the user shapes.
    static constexpr quint32 CustomCurveId = 13;

    explicit QControlEffectCurve(QWidget *parent = nullptr);

    // Empties the points.
    void setEffect(CEffectCurve *effect);
    CEffectCurve *effect() const { return m_effect; }
    // The custom curve's own points, none for every other curve; the list
    // passed in is not read. Emits nothing.
    void updatePoints(const QList<QPointF> &points = QList<QPointF>());
    QList<QPointF> points() const { return m_points; }
    // Each keeps the other half of the packed y.
    void setPointPosition(int index, const QPointF &position);
    void setPointTransition(int index, int transition);

    int currentPoint() const { return m_currentPoint; }
    float hoverTick() const { return m_hoverTick; }
    bool isDragging() const { return m_dragging; }

    static double levelOf(double y);
    static int transitionOf(double y);
    static double packed(int transition, double level);

    // Where a point (x, level) is drawn, and the reading of a widget
    // position as (x, level).
    QPointF pointToWidget(const QPointF &xLevel) const;
    QPointF widgetToPoint(const QPointF &position) const;
    // The first point drawn within 4 pixels of the position; -1 when none.
    int hitTest(const QPointF &position) const;
    // The beams on the curve as drawn, first beam first; none for a curve
    // of no length.
    QList<EffectBeamDot> beamMarkers() const;

signals:
    void valueChanging(QList<QPointF> lPoints);
    void valueChanged(QList<QPointF> lPoints);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int durationTicks() const;
    double levelAtTick(float tick) const;
    int insertionIndex(double x) const;
    void insertPoint(const QPointF &xLevel);
    void deleteCurrentPoint();
    void editLevel(int index, const QPoint &globalPos);
    void hover(const QPointF &position);
    void drag(QMouseEvent *event);
    static QString percentText(double level, int decimals);

    CEffectCurve *m_effect = nullptr;
    QList<QPointF> m_points;
    QPointF m_pressPosition;
    int m_currentPoint = -1;
    float m_hoverTick = -1.0f;
    bool m_dragging = false;
};
