/*
 * Builds a triangle wave from the angle by arithmetic alone, scaled by h and raised by offset and
 * h.
 */
#include "CTriangleEffect.h"

#include <QWriteLocker>

#include <cmath>

CTriangleEffect::CTriangleEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CTriangleEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    const double pi = 3.141592653589793;
    const double xd = double(x.theta);
    const double q = xd / pi;
    // m is the nearest multiple of pi and s flips the slope every half turn. A quarter of pi gives
    // s = -1, m = 0 and z = -0.5; pi itself gives z = 0 again, now rising.
    const double s = std::pow(-1.0, std::trunc(std::floor(q - 0.5)));
    const double m = std::trunc(std::floor(q + 0.5));
    const float z = float(s * (xd - m * pi) * 0.6366197723675814);
    const float v = z * x.h + x.offset + x.h;
    return levelValue(clampLevel(v));
}

#include "moc_CTriangleEffect.cpp"
