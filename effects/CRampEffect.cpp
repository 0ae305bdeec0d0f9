/*
 * Computes a rising sawtooth level for a tick, under the curve's write lock.
 */
#include "CRampEffect.h"

#include <QWriteLocker>

#include <cmath>

CRampEffect::CRampEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CRampEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const double g = double(x.theta) / TwoPi;
    // Distance to the nearest whole turn: g = 0.75 gives -0.25, g = 0.25 gives 0.25.
    const float z = float(g - std::trunc(std::floor(g + 0.5)));
    const float v = float(double(z * x.size + x.offset + x.size) - 0.5);
    return levelValue(clampLevel(v));
}

#include "moc_CRampEffect.cpp"
