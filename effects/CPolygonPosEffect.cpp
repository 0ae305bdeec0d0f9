/*
 * Moves a position along the sides of a closed polygon by linear blending; an empty list yields
 * the origin.
 */
#include "CPolygonPosEffect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <cmath>

CPolygonPosEffect::CPolygonPosEffect(EffectCatalogueEntry entry)
    : CEffectPosition(std::move(entry))
{
}

CEffect *CPolygonPosEffect::create(EffectCatalogueEntry entry)
{
    return new CPolygonPosEffect(std::move(entry));
}

EffectValue CPolygonPosEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const QList<QPointF> &p = pointsParameter()->points();
    const int n = p.size();
    if (n == 0)
        return positionValue(QPointF());
    const quint32 d = cycleTicks();
    // The whole part picks the side, the rest the place on it: 4 points, 100 ticks and tick 30
    // give 1.2, a fifth along side 1.
    const float s = float(quint64(n) * (tick % d)) / float(d);
    int k = int(std::floor(s));
    const float f = s - float(k);
    if (k >= n)
        k = n - 1;
    const QPointF &a = p.at(k);
    // The modulo joins the last point to the first.
    const QPointF &b = p.at((k + 1) % n);
    const float x = float(a.x()) + f * (float(b.x()) - float(a.x()));
    const float y = float(a.y()) + f * (float(b.y()) - float(a.y()));
    return positionValue(QPointF(double(x), double(y)));
}

#include "moc_CPolygonPosEffect.cpp"
