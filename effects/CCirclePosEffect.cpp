#include "CCirclePosEffect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <cmath>

namespace {

// Deliberately a hair above the exact value, as every stored figure was
// drawn with it.
constexpr double TwoPi = 6.28318531;

// Below this sine of the turn the three points count as collinear: the
// radius would exceed the chord hundreds of millions of times and the arc
// could not be told from the straight segment, only made noisy.
constexpr double CollinearSine = 1e-9;

double length(const QPointF &v)
{
    return std::hypot(v.x(), v.y());
}

// Radius of the circle through a, b and c; positive when a -> b -> c turns
// left (y up), negative when it turns right, 0 when there is no circle.
double signedCircumradius(const QPointF &a, const QPointF &b, const QPointF &c)
{
    const QPointF ab = b - a;
    const QPointF ac = c - a;
    const double cross = ab.x() * ac.y() - ab.y() * ac.x();
    const double lab = length(ab);
    const double lbc = length(c - b);
    const double lca = length(ac);
    if (cross == 0.0 || lab == 0.0 || lbc == 0.0 || lca == 0.0)
        return 0.0;
    if (std::fabs(cross) <= CollinearSine * lab * lca)
        return 0.0;
    const double r = lab * lbc * lca / (2.0 * std::fabs(cross));
    return cross > 0.0 ? r : -r;
}

// Angle of p seen from c, in 0 .. TwoPi.
double angleOf(const QPointF &p, const QPointF &c)
{
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double a = std::atan2(dy, dx);
    return dy < 0.0 ? TwoPi + a : std::fabs(a);
}

QPointF onCircle(const QPointF &centre, double radius, double angle)
{
    return centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

QPointF clampUnit(const QPointF &p)
{
    return QPointF(qBound(0.0, p.x(), 1.0), qBound(0.0, p.y(), 1.0));
}

QPointF onTwoPointCircle(const QPointF &p0, const QPointF &p1, quint32 m, quint32 d)
{
    const QPointF c = (p0 + p1) / 2.0;
    const double r = length(p0 - c);
    if (r == 0.0)
        return c;
    const double s = 2.0 * double(m) / double(d);
    return onCircle(c, r, angleOf(p0, c) + s * (TwoPi / 2.0));
}

QPointF onSegment(const QList<QPointF> &p, quint32 m, quint32 d)
{
    const int n = p.size();
    const double s = double(quint64(n) * m) / double(d);
    int k = int(std::floor(s));
    if (k >= n)
        k = n - 1;
    const double f = s - k;
    const QPointF &a = p.at(k);
    const QPointF &b = p.at((k + 1) % n);

    double r1 = signedCircumradius(p.at((k + n - 1) % n), a, b);
    double r2 = signedCircumradius(a, b, p.at((k + 2) % n));
    if (r2 == 0.0)
        r2 = r1;
    if (r1 == 0.0)
        r1 = r2;
    double radius = (std::fabs(r1) + std::fabs(r2)) / 2.0;
    if (r1 < 0.0)
        radius = -radius;
    const bool sShape = (r1 < 0.0 && r2 > 0.0) || (r1 > 0.0 && r2 < 0.0);
    const QPointF mid = (a + b) / 2.0;
    if (sShape)
        radius /= 2.0;
    const QPointF end = sShape ? mid : b;

    const QPointF chord = end - a;
    const double l = length(chord);
    if (radius == 0.0 || l == 0.0 || radius * radius < l * l / 4.0)
        return a + f * (b - a);

    const QPointF normal(-chord.y() / l, chord.x() / l);
    const double toCentre = std::sqrt(radius * radius - l * l / 4.0);
    const QPointF centre = (a + end) / 2.0 + (radius > 0.0 ? toCentre : -toCentre) * normal;
    const double absRadius = std::fabs(radius);
    const double a0 = angleOf(a, centre);
    double sweep = angleOf(end, centre) - a0;
    if (radius > 0.0 && sweep < 0.0)
        sweep += TwoPi;
    if (radius < 0.0 && sweep > 0.0)
        sweep -= TwoPi;

    if (!sShape)
        return onCircle(centre, absRadius, a0 + f * sweep);
    if (f <= 0.5)
        return onCircle(centre, absRadius, a0 + 2.0 * f * sweep);
    // The second half of an S is the first half turned half a turn about the
    // chord's midpoint, run backwards.
    const QPointF q = clampUnit(onCircle(centre, absRadius, a0 + 2.0 * (1.0 - f) * sweep));
    return 2.0 * mid - q;
}

} // namespace

CCirclePosEffect::CCirclePosEffect(EffectCatalogueEntry entry)
    : CEffectPosition(std::move(entry))
{
}

CEffect *CCirclePosEffect::create(EffectCatalogueEntry entry)
{
    return new CCirclePosEffect(std::move(entry));
}

EffectValue CCirclePosEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const QList<QPointF> &p = pointsParameter()->points();
    const quint32 d = cycleTicks();
    const quint32 m = tick % d;
    if (p.isEmpty())
        return positionValue(QPointF());
    if (p.size() == 1)
        return positionValue(clampUnit(p.first()));
    if (p.size() == 2)
        return positionValue(clampUnit(onTwoPointCircle(p.at(0), p.at(1), m, d)));
    return positionValue(clampUnit(onSegment(p, m, d)));
}

#include "moc_CCirclePosEffect.cpp"
