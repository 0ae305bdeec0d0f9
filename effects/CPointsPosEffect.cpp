/*
 * Maps a tick to one of the stored points, jumping from one to the next; an empty list yields the
 * origin.
 */
#include "CPointsPosEffect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <cmath>

CPointsPosEffect::CPointsPosEffect(EffectCatalogueEntry entry)
    : CEffectPosition(std::move(entry))
{
    pointsParameter()->setPointMinCount(1);
    storeDefaultPoints({QPointF(0.5, 0.25), QPointF(0.5, 0.75)});
}

CEffect *CPointsPosEffect::create(EffectCatalogueEntry entry)
{
    return new CPointsPosEffect(std::move(entry));
}

bool CPointsPosEffect::isInterpolated() const
{
    return false;
}

EffectValue CPointsPosEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const QList<QPointF> &p = pointsParameter()->points();
    const int n = p.size();
    if (n == 0)
        return positionValue(QPointF());
    const quint32 d = cycleTicks();
    // With 2 points and 100 ticks, tick 49 gives 0 and tick 50 gives 1. The 64-bit product cannot
    // overflow, and the clamp below catches float rounding up to n.
    const int k = int(std::floor(float(quint64(n) * (tick % d)) / float(d)));
    return positionValue(p.at(qMin(k, n - 1)));
}

#include "moc_CPointsPosEffect.cpp"
