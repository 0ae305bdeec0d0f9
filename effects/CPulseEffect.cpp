/*
 * Shapes a sine of doubled rate with a triangular envelope and clamps the result to a level.
 */
#include "CPulseEffect.h"

#include <QWriteLocker>

#include <cmath>

CPulseEffect::CPulseEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CPulseEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const float w2 = float(double(2 * x.rate) * TwoPi);
    const float theta2 = w2 * x.t + x.phi;
    const quint32 half = x.d / 2;
    // With d = 400 the envelope is 0.5 at 100, 1 at 200 and 0.5 again at 300.
    const float e = x.a < half ? float(x.a) * 0.005f
                               : float(half) * 0.005f - float(x.a - half) * 0.005f;
    const float v = float(std::sin(double(theta2)) * double(x.size * e) + double(x.offset) + 0.5);
    return levelValue(clampLevel(v));
}

#include "moc_CPulseEffect.cpp"
