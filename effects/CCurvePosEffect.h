#pragma once

#include "CEffectPosition.h"

#include <QVector>

// An open Catmull-Rom spline through the points, travelled at constant speed
// out to the last point and back. The spline is the outline itself; it is
// rebuilt at every recompute and read by every evaluation, always under the
// lock.
class CCurvePosEffect : public CEffectPosition
{
    Q_OBJECT
public:
    static constexpr int StepsPerSegment = 16;

    explicit CCurvePosEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    EffectValue valueAtTick(quint32 tick) override;
    void recompute(CEffectParameter *changed) override;
    bool mirrorHalfCycle() const override { return true; }

    // The spline's polyline points, copied under the lock.
    QVector<QPointF> splinePoints();

private:
    void rebuildSpline();

    QVector<QPointF> m_spline;
    // Length of the polyline from its start up to each point.
    QVector<double> m_lengths;
};
