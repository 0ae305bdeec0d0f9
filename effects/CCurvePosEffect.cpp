/*
 * Moves a position back and forth along a smooth curve through user points. A recompute turns the
 * points into a dense polyline with a running length for each polyline point, and each evaluation
 * folds the tick into an out-and-back progress, then looks up the place at that share of the total
 * length. Equal ticks therefore cover equal distances, however unevenly the points are spaced.
 * Spline and lengths must be rebuilt together, as an index into one is used in the other.
 */
#include "CCurvePosEffect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <algorithm>
#include <cmath>

CCurvePosEffect::CCurvePosEffect(EffectCatalogueEntry entry)
    : CEffectPosition(std::move(entry))
{
    storeDefaultPoints({QPointF(1.0 / 6.0, 0.25), QPointF(1.0 / 3.0, 0.75),
                        QPointF(2.0 / 3.0, 0.25), QPointF(5.0 / 6.0, 0.75)});
}

CEffect *CCurvePosEffect::create(EffectCatalogueEntry entry)
{
    return new CCurvePosEffect(std::move(entry));
}

void CCurvePosEffect::rebuildSpline()
{
    const QList<QPointF> &p = pointsParameter()->points();
    m_spline.clear();
    m_lengths.clear();
    m_outlinePath = QPainterPath();
    const int n = p.size();
    if (n == 0)
        return;
    // The ends repeated, so that the first and last segments have neighbours.
    auto q = [&](int j) -> const QPointF & { return p.at(qBound(0, j - 1, n - 1)); };
    if (n == 1)
        m_spline.append(p.first());
    // Each segment is a cubic Hermite curve whose end tangents are half the distance between the
    // neighbouring points, so direction and speed agree where segments meet. Both ends of a
    // segment are appended: 4 points give 3 x 17 = 51 polyline points, the joints twice with a
    // zero length between them.
    for (int j = 1; j <= n - 1; ++j) {
        const QPointF t0 = 0.5 * (q(j + 1) - q(j - 1));
        const QPointF t1 = 0.5 * (q(j + 2) - q(j));
        for (int i = 0; i <= StepsPerSegment; ++i) {
            const double u = double(i) / StepsPerSegment;
            const double u2 = u * u;
            const double u3 = u2 * u;
            const double h00 = 2.0 * u3 - 3.0 * u2 + 1.0;
            const double h01 = 3.0 * u2 - 2.0 * u3;
            const double h10 = u3 - 2.0 * u2 + u;
            const double h11 = u3 - u2;
            m_spline.append(h00 * q(j) + h01 * q(j + 1) + h10 * t0 + h11 * t1);
        }
    }
    m_lengths.reserve(m_spline.size());
    double total = 0.0;
    m_outlinePath.moveTo(m_spline.first());
    m_lengths.append(0.0);
    for (int i = 1; i < m_spline.size(); ++i) {
        const QPointF step = m_spline.at(i) - m_spline.at(i - 1);
        total += std::hypot(step.x(), step.y());
        m_lengths.append(total);
        m_outlinePath.lineTo(m_spline.at(i));
    }
}

void CCurvePosEffect::recompute(CEffectParameter *changed)
{
    // The lock is not recursive: taking it for writing while this thread holds it for reading
    // would block forever.
    if (changed) {
        // A parameter change arrives with the lock already held for reading,
        // which keeps evaluations out.
        rebuildSpline();
    } else {
        // Duration and count changes come without the lock.
        QWriteLocker locker(&lock());
        rebuildSpline();
    }
    CEffect::recompute(changed);
}

QVector<QPointF> CCurvePosEffect::splinePoints()
{
    QWriteLocker locker(&lock());
    return m_spline;
}

EffectValue CCurvePosEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    if (m_spline.isEmpty())
        return positionValue(QPointF());
    const quint32 d = cycleTicks();
    // With d = 100, tick 25 gives x = 0.5 and p = 0.5, tick 50 gives the far end, and tick 75
    // gives x = 1.5, folded back to p = 0.5.
    const float x = float(2.0 * double(tick % d) / double(d));
    const double p = double(x > 1.0f ? 2.0f - x : x);
    const double total = m_lengths.last();
    // A single point, or points that all coincide, have no length to travel.
    if (!(total > 0.0))
        return positionValue(m_spline.first());
    const double target = p * total;
    // The first point at or beyond the target length ends the piece it lies on.
    const auto it = std::lower_bound(m_lengths.cbegin(), m_lengths.cend(), target);
    if (it == m_lengths.cend())
        return positionValue(m_spline.last());
    const int i = int(it - m_lengths.cbegin());
    if (i == 0)
        return positionValue(m_spline.first());
    const double piece = m_lengths.at(i) - m_lengths.at(i - 1);
    // With lengths 2.0 and 2.5 around a target of 2.1, f is 0.2.
    const double f = piece > 0.0 ? (target - m_lengths.at(i - 1)) / piece : 0.0;
    const QPointF &a = m_spline.at(i - 1);
    return positionValue(a + f * (m_spline.at(i) - a));
}

#include "moc_CCurvePosEffect.cpp"
