#pragma once

#include "CEffectCurve.h"

#include <QList>
#include <QPointF>

// A curve drawn from user points. Each point's y holds two things:
// 10 x transition + level, the transition naming the easing of the segment
// that ends at the point.
class CCustomCurveEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CCustomCurveEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CCustomCurveEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;

    QList<QPointF> points() const;
    CEffectParameter *pointsParameter() const { return m_pointsParam; }

    static float levelOf(double y);
    static int transitionOf(double y);

private:
    CEffectParameter *m_pointsParam = nullptr;
};
