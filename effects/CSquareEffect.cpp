/*
 * Computes a square wave level for a tick by counting half-periods on a cycle of 400 units.
 */
#include "CSquareEffect.h"

#include <QWriteLocker>

#include <cmath>

CSquareEffect::CSquareEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CSquareEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const float s = 400.0f - x.phase * 400.0f;
    const quint32 u = (x.a * 400u) / x.d;
    const int shifted = int(std::trunc(float(u) + s));
    const int y = shifted % 400;
    const int unitsPerHalf = qMax(400 / qMax(x.rate, 1), 1);
    // Even halves are high: at rate 4 a half is 100 units, so y = 250 falls in half 2.
    const int n = int(std::trunc(float(y) / float(unitsPerHalf)));
    const float v = (n % 2 != 0 ? 0.0f : 1.0f) * x.size + x.offset;
    return levelValue(clampLevel(v));
}

#include "moc_CSquareEffect.cpp"
