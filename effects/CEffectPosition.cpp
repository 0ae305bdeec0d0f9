/*
 * Turns a tick into one position, or into one position for every beam, for figures that supply
 * valueAtTick(). The calls for many beams go through phasedPositions(), which sizes a buffer and
 * has fillPhased() ask valueAtTick() for each beam's own tick; fractional ticks blend two
 * neighbouring results. The outline is built from the same valueAtTick() calls, cached in
 * m_outlinePath and dropped by recompute().
 */
#include "CEffectPosition.h"

#include "CEffectParameter.h"

#include <QTransform>
#include <QWriteLocker>

#include <cmath>

namespace {

// A fractional tick split into the whole tick and the part beyond it;
// negative and unrepresentable ticks read as tick 0.
void splitTick(float tick, quint32 &whole, float &f)
{
    // For example 2.75 gives 2 and 0.75. The comparison is false for NaN too, which therefore
    // gives 0 and 0, like a negative tick.
    const float w = tick > 0.0f ? std::floor(tick) : 0.0f;
    // The bound is 2^32 - 256, the largest float below 2^32; converting a float beyond the range
    // of quint32 would be undefined.
    whole = w < 4294967040.0f ? quint32(w) : 0u;
    f = tick > 0.0f ? tick - float(whole) : 0.0f;
}

QPointF blend(const QPointF &a, const QPointF &b, float f)
{
    return a + double(f) * (b - a);
}

const QList<QPointF> &squarePoints()
{
    static const QList<QPointF> points{QPointF(0.25, 0.5), QPointF(0.5, 0.75),
                                       QPointF(0.75, 0.5), QPointF(0.5, 0.25)};
    return points;
}

} // namespace

CEffectPosition::CEffectPosition(EffectCatalogueEntry entry)
    : CEffect(entry)
{
    m_pointsParam = new CEffectParameter;
    m_pointsParam->initPointList(squarePoints(), 2, 255, QStringLiteral("Number of points"), this, 1);
    m_phasingParam = new CEffectParameter;
    m_phasingParam->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Phasing"), this, 2);
    m_symmetryParam = new CEffectParameter;
    m_symmetryParam->initBool(false, QStringLiteral("Symmetry"), this, 3);
    // Comes last because it notifies: the recompute it triggers must find all three parameters in
    // place. A virtual call made during this constructor reaches this class's version, not a
    // figure's override.
    storeDefaultPoints(squarePoints());
}

void CEffectPosition::storeDefaultPoints(const QList<QPointF> &points)
{
    m_pointsParam->setPoints(points);
}

EffectValue CEffectPosition::positionValue(const QPointF &p)
{
    EffectValue v;
    v.position = p;
    return v;
}

EffectValue CEffectPosition::valueAtTick(quint32)
{
    return EffectValue();
}

EffectValue CEffectPosition::valueAtTime(float tick)
{
    quint32 i;
    float f;
    splitTick(tick, i, f);
    const QPointF a = valueAtTick(i).position;
    // A whole tick needs no second evaluation. Otherwise 3.25 gives the point a quarter of the way
    // from tick 3 to tick 4.
    if (!(f > 0.0f))
        return positionValue(a);
    return positionValue(blend(a, valueAtTick(i + 1).position, f));
}

void CEffectPosition::fillPhased(QVector<QPointF> &out, quint32 tick, float phasing,
                                 bool symmetry)
{
    const quint32 beams = quint32(out.size());
    QPointF *p = out.data();
    if (!symmetry || beams < 2) {
        forEachPhasedTick(tick, phasing, beams,
                          [&](quint32 i, quint32 t) { p[i] = valueAtTick(t).position; });
        return;
    }
    // An odd beam goes to the mirrored half: with 5 beams, 0 and 1 run forwards, and the loop
    // below fills 4, 3 and 2 in that order.
    const quint32 half = beams / 2;
    forEachPhasedTick(tick, phasing, half,
                      [&](quint32 i, quint32 t) { p[i] = valueAtTick(t).position; });

    // Signed 64-bit, because the differences below can be negative. cycleTicks() is at least 1, so
    // the modulo cannot divide by zero.
    const qint64 d = qint64(cycleTicks());
    qint64 t2 = mirrorHalfCycle() ? d / 2 - qint64(tick) : std::llabs(d - qint64(tick));
    // Ticks beyond one cycle are still brought into it.
    t2 %= d;
    // The remainder keeps the sign of the dividend. With a cycle of 100 and tick 70, the
    // half-cycle case gives 50 - 70 = -20, which becomes 80.
    if (t2 < 0)
        t2 += d;
    forEachPhasedTick(quint32(t2), phasing, beams - half, [&](quint32 i, quint32 t) {
        p[beams - 1 - i] = valueAtTick(t).position;
    });
}

// The positions of every beam at a tick, written into a buffer of this
// thread's: the racks drop the value they got before asking again, so a
// steady render allocates nothing. Two take turns, so that a value may
// still be held while the next is computed.
QVector<QPointF> &CEffectPosition::phasedPositions(quint32 tick, float phasing)
{
    static thread_local QVector<QPointF> buffers[2];
    static thread_local int next = 0;
    // The buffers are shared by all effects on the thread, so the returned reference holds its
    // numbers only until the second call after this one. valuesAtTime() relies on that when it
    // holds two results at once.
    QVector<QPointF> &positions = buffers[next];
    next = 1 - next;
    bool symmetry;
    {
        // Released before fillPhased(), since the figures take this same lock in valueAtTick() and
        // a non-recursive lock would block on itself.
        QWriteLocker locker(&lock());
        symmetry = m_symmetryParam->boolValue();
    }
    positions.resize(int(count()));
    fillPhased(positions, tick, phasing, symmetry);
    return positions;
}

EffectValue CEffectPosition::valuesAtTick(quint32 tick, float phasing)
{
    EffectValue v;
    v.positions = phasedPositions(tick, phasing);
    return v;
}

EffectValue CEffectPosition::valuesAtTime(float tick, float phasing)
{
    quint32 i;
    float f;
    splitTick(tick, i, f);
    QVector<QPointF> &a = phasedPositions(i, phasing);
    if (isInterpolated() && f > 0.0f) {
        const QVector<QPointF> &b = phasedPositions(i + 1, phasing);
        // The beam count is read anew for each buffer and may differ; beams without a partner keep
        // their whole-tick position.
        const int beams = qMin(a.size(), b.size());
        QPointF *out = a.data();
        for (int k = 0; k < beams; ++k)
            out[k] = blend(out[k], b.at(k), f);
    }
    EffectValue v;
    v.positions = a;
    return v;
}

bool CEffectPosition::isInterpolated() const
{
    return true;
}

float CEffectPosition::phasing()
{
    // Locked for writing although it only reads, because a parameter changes under the read lock,
    // which a second reader would not exclude.
    QWriteLocker locker(&lock());
    return m_phasingParam->floatValue();
}

CEffectParameter *CEffectPosition::phasingParameter() const
{
    return m_phasingParam;
}

void CEffectPosition::recompute(CEffectParameter *changed)
{
    m_outlinePath = QPainterPath();
    CEffect::recompute(changed);
}

QPainterPath CEffectPosition::outlineUnit()
{
    // Counts elements instead of calling isEmpty(), which is also true for a path holding just the
    // initial moveTo, as a cycle of one tick produces.
    if (m_outlinePath.elementCount() == 0) {
        QPainterPath path;
        path.moveTo(valueAtTick(0).position);
        const quint32 d = cycleTicks();
        for (quint32 t = 1; t < d; ++t)
            path.lineTo(valueAtTick(t).position);
        m_outlinePath = path;
    }
    return m_outlinePath;
}

QPainterPath CEffectPosition::outline(qreal w, qreal h)
{
    // Maps y to h - h * y: in a 200 x 100 area, (0.25, 0.75) lands on (50, 25).
    const QTransform toArea(w, 0.0, 0.0, -h, 0.0, h);
    return toArea.map(outlineUnit());
}

QPointF CEffectPosition::outlineCentre() const
{
    // Being const, it cannot build the path, so it gives the origin until an outline has been
    // requested since the last recompute.
    if (m_outlinePath.elementCount() == 0)
        return QPointF(0.0, 0.0);
    return m_outlinePath.boundingRect().center();
}

#include "moc_CEffectPosition.cpp"
