#pragma once

#include "QView2DItemFixture.h"

#include <QPainterPath>
#include <QPointF>
#include <QVector>

// An LED strip on the plan: its pixels spread evenly along a smooth curve
// through a few control points, which the user drags, adds and removes in
// select mode. The control points are in item coordinates and belong to the
// fixture; the item copies them and the fixture view copies them back.
class QView2DItemStrip : public QView2DItemFixture
{
public:
    QView2DItemStrip(CFixture *fixture, QView2DWidget *canvas);

    const QVector<QPointF> &controlPoints() const { return m_controlPoints; }
    // The caller then calls updateGeometry.
    void setControlPoints(const QVector<QPointF> &points) { m_controlPoints = points; }
    // A cubic Hermite curve through the control points with tangents of
    // tension times the chord of the neighbours, the ends doubled, steps + 1
    // points a span.
    QPainterPath splinePath(double tension, int steps) const;
    const QPainterPath &curve() const { return m_curve; }
    int activePoint() const { return m_activePoint; }

    int type() const override;
    void setPos(const QPoint &p) override;
    void updateGeometry() override;
    // Widget pixels, as the selection frame hands them on.
    void mouseMove(QMouseEvent *e) override;
    void mousePress(QMouseEvent *e) override;
    void mouseRelease(QMouseEvent *e) override;
    void mouseDoubleClick(QMouseEvent *e) override;
    void paint(QPainter *p) override;

protected:
    QVector<QPointF> m_controlPoints;
    QPainterPath m_curve;
    int m_activePoint = -1;
    QPoint m_pressPoint;
    bool m_dragging = false;
    quint8 m_pointRadius = 6;

private:
    // Plan to widget pixels through the item's turn and the view.
    QTransform screenTransform() const;
};

// The strip the plan builds for fixtures of the LED-strip type: mappable
// beam items, and a straight line from the first to the last pixel for a
// strip that has no control points yet.
class QView2DItemStripV5 : public QView2DItemStrip
{
public:
    QView2DItemStripV5(CFixture *fixture, QView2DWidget *canvas);
};
