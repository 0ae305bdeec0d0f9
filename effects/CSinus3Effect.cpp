/*
 * Computes a cubed sine level for a tick, under the curve's write lock.
 */
#include "CSinus3Effect.h"

#include <QWriteLocker>

#include <cmath>

CSinus3Effect::CSinus3Effect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CSinus3Effect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const double s = std::sin(double(x.theta));
    // An odd power keeps the sign: -0.5 becomes -0.125.
    const float c = float(s * s * s);
    const float v = c * x.h + x.offset + x.h;
    return levelValue(clampLevel(v));
}

#include "moc_CSinus3Effect.cpp"
