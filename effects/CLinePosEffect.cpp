#include "CLinePosEffect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <cmath>

CLinePosEffect::CLinePosEffect(EffectCatalogueEntry entry)
    : CEffectPosition(std::move(entry))
{
    storeDefaultPoints({QPointF(0.5, 0.25), QPointF(0.5, 0.75)});
}

CEffect *CLinePosEffect::create(EffectCatalogueEntry entry)
{
    return new CLinePosEffect(std::move(entry));
}

EffectValue CLinePosEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const QList<QPointF> &p = pointsParameter()->points();
    const int n = p.size();
    if (n == 0)
        return positionValue(QPointF());
    if (n == 1)
        return positionValue(p.first());
    // The way out and back without repeating the ends: P0 .. Pn-1 .. P1.
    const int count = 2 * n - 2;
    auto way = [&](int i) -> const QPointF & { return i < n ? p.at(i) : p.at(count - i); };

    const quint32 d = cycleTicks();
    // One tick shorter than the cycle, so that the last tick of a cycle
    // already stands on the first point again.
    const quint32 a = d < 2 ? 0u : tick % (d - 1);
    const float s = float(quint64(count) * a) / float(d);
    int k = int(std::floor(s));
    const float f = s - float(k);
    if (k >= count)
        k = count - 1;
    const QPointF &from = way(k);
    const QPointF &to = way((k + 1) % count);
    const float x = float(from.x()) + f * (float(to.x()) - float(from.x()));
    const float y = float(from.y()) + f * (float(to.y()) - float(from.y()));
    return positionValue(QPointF(double(x), double(y)));
}

#include "moc_CLinePosEffect.cpp"
