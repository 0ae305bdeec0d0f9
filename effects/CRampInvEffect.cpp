/*
 * Computes a falling sawtooth level for a tick, under the curve's write lock.
 */
#include "CRampInvEffect.h"

#include <QWriteLocker>

#include <cmath>

CRampInvEffect::CRampInvEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CRampInvEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const double g = double(x.theta) / TwoPi;
    const float z = float(g - std::trunc(std::floor(g + 0.5)));
    // Subtracting z makes the level fall as z climbs from -0.5 to 0.5.
    const float v = float(double(x.offset - z * x.size + x.size) - 0.5);
    return levelValue(clampLevel(v));
}

#include "moc_CRampInvEffect.cpp"
