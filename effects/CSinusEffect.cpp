/*
 * Computes a sine level for a tick, under the curve's write lock.
 */
#include "CSinusEffect.h"

#include <QWriteLocker>

#include <cmath>

CSinusEffect::CSinusEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CSinusEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    // Swings between x.offset and x.offset + 2 * x.h.
    const float v = float(std::sin(double(x.theta)) * double(x.h) + double(x.offset) + double(x.h));
    return levelValue(clampLevel(v));
}

#include "moc_CSinusEffect.cpp"
