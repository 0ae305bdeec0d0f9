/*
 * Computes the level for a tick from the tangent of its angle, scaled by h.
 */
#include "CTangeantEffect.h"

#include <QWriteLocker>

#include <cmath>

CTangeantEffect::CTangeantEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CTangeantEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    // At angle 0 the level is offset + h; near a quarter turn the tangent grows without bound, so
    // the clamp is needed.
    const float v = float(std::tan(double(x.theta)) * double(x.h) + double(x.offset) + double(x.h));
    return levelValue(clampLevel(v));
}

#include "moc_CTangeantEffect.cpp"
