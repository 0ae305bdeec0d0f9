/*
 * Computes the beam levels of a travelling run of lit lanes for one tick. valueAtTick wraps the
 * tick into the cycle, wraps the level buffer in a Lanes view and hands it to oneWay or
 * backAndForth, which work in lanes only. Lanes::set turns a lane into one beam or a mirrored
 * pair, so the movement code needs no knowledge of beams.
 */
#include "CChaserRunnerEffect.h"

#include "CEffectParameter.h"

#include <QReadLocker>
#include <QWriteLocker>

#include <cmath>

CChaserRunnerEffect::CChaserRunnerEffect(EffectCatalogueEntry entry, Kind kind)
    : CEffectChaser(std::move(entry)), m_kind(kind)
{
    m_oneWayParam = new CEffectParameter;
    m_oneWayParam->initBool(true, QStringLiteral("One Way Only"), this, 10);
    m_fadingParam = new CEffectParameter;
    m_fadingParam->initBool(false, QStringLiteral("Fading"), this, 11);
    m_pixelsOnParam = new CEffectParameter;
    m_pixelsOnParam->initInt(0, 1, 1000, QStringLiteral("Nb pixels on"), this, 12);
}

quint32 CChaserRunnerEffect::laneCount(quint32 n) const
{
    // Rounded up for an odd count: 5 beams make 3 lanes, and lane 2 drives the middle beam alone.
    return m_kind == Kind::Single ? n : (n + 1) / 2;
}

int CChaserRunnerEffect::naturalStepCount() const
{
    const qint64 lanes = qint64(laneCount(count()));
    if (m_oneWayParam->boolValue())
        return int(qMin<qint64>(lanes, INT_MAX));
    // A run as long as the line has nowhere to go.
    const qint64 k = qMin<qint64>(m_pixelsOnParam->intValue(), lanes);
    // The run has lanes - k moves each way: 10 lanes with k = 3 give 14 steps.
    return int(qMin<qint64>(2 * (lanes - k), INT_MAX));
}

void CChaserRunnerEffect::setCount(quint32 n)
{
    {
        QReadLocker locker(&lock());
        // The cap follows the new count, so it uses n and not the count still stored.
        capPixelsOn(int(qMin<quint32>(laneCount(n), 0x7fffffffu)) - 1);
    }
    CEffectChaser::setCount(n);
}

void CChaserRunnerEffect::Lanes::set(qint64 p, float v) const
{
    if (p < 0 || p >= lanes)
        return;
    levels[p] = v;
    if (mirrored)
        levels[beams - 1 - p] = v;
}

void CChaserRunnerEffect::oneWay(const Lanes &lanes, quint32 a, quint32 d, qint64 k,
                                 bool fading) const
{
    const quint32 n = quint32(lanes.beams);
    const qint64 h = lanes.lanes;
    // Twice the lanes of a mirrored line is the count rounded up to even.
    const quint32 scaled = m_kind == Kind::Single ? a * n : (a * quint32(2 * h)) >> 1;

    if (m_kind == Kind::Outwards) {
        if (!fading) {
            // The highest lane is the middle of the line, so the run starts there and its position
            // falls towards lane 0 at the ends.
            const qint64 q = h - 1 - qint64(scaled / d);
            for (qint64 j = 0; j < k; ++j)
                lanes.set(lanes.wrap(q + j), 1.0f);
            return;
        }
        const float x = float(scaled) / float(d);
        // Float rounding can bring x up to h, which would put q below lane 0.
        const qint64 i = qMin<qint64>(qint64(std::floor(x)), h - 1);
        const float f = x - float(i);
        const qint64 q = h - 1 - i;
        // The trailing lane fades out while the one ahead fades in. With h = 5, k = 2 and x =
        // 1.25, lane 3 gets 0.75, lane 2 is full and lane 1 gets 0.25.
        lanes.set(q, float(1.0 - double(f)));
        for (qint64 j = 1; j < k; ++j)
            lanes.set(lanes.wrap(q - j), 1.0f);
        lanes.set(lanes.wrap(q - k), f);
        return;
    }

    const float x = float(scaled) / float(d);
    const qint64 i = qint64(std::floor(x));
    const float f = x - float(i);
    if (!fading) {
        for (qint64 j = 0; j < k; ++j)
            lanes.set(lanes.wrap(i + j), 1.0f);
        return;
    }
    lanes.set(lanes.wrap(i), float(1.0 - double(f)));
    for (qint64 j = 1; j < k; ++j)
        lanes.set(lanes.wrap(i + j), 1.0f);
    lanes.set(lanes.wrap(i + k), f);
}

void CChaserRunnerEffect::backAndForth(const Lanes &lanes, quint32 a, quint32 d, qint64 k,
                                       bool fading)
{
    const qint64 p = lanes.lanes;
    // A run longer than the line covers all of it and stays put.
    k = qMin(k, p);
    // m counts the possible start lanes and w the moves there and back: p = 10 and k = 3 give m =
    // 8 and w = 14.
    const qint64 m = p - k + 1;
    const qint64 w = 2 * m - 2;
    // The last tick reaches y = w exactly; a cycle of one tick would divide by zero.
    float y = d == 1 ? 0.0f : float(quint32(w) * a) / float(d - 1);
    const bool back = y >= float(m);
    // Mirrors the way back: with m = 8 and w = 14, y = 8 becomes 7 and y = 14 becomes 1. Start
    // lane 0 is left to the first tick of the next cycle.
    if (back)
        y = float(w) - y + 1.0f;
    const qint64 i = qint64(std::floor(y));
    const float f = y - float(i);

    if (!fading) {
        const qint64 s = i > m ? w - i : i;
        for (qint64 j = 0; j < k; ++j)
            lanes.set(s + j, 1.0f);
        return;
    }
    if (!back) {
        if (i + k < p) {
            lanes.set(i, 1.0f - f);
            for (qint64 j = 1; j < k; ++j)
                lanes.set(i + j, 1.0f);
            lanes.set(i + k, f);
        } else {
            // At the far end the run turns one lane early, so that the fade
            // does not jump.
            const qint64 e = p - 1;
            lanes.set(e, 1.0f - f);
            for (qint64 j = 1; j < k; ++j)
                lanes.set(e - j, 1.0f);
            lanes.set(e - k, f);
        }
        return;
    }
    // On the way back f shrinks as y falls, so the far lane fades out and lane i - 1 fades in. At
    // i = 1 and f = 0 the run covers lanes 0 to k - 1, where the next cycle begins.
    for (qint64 j = 0; j + 1 < k; ++j)
        lanes.set(i + j, 1.0f);
    lanes.set(i + k - 1, f);
    if (i >= 1)
        lanes.set(i - 1, 1.0f - f);
}

EffectValue CChaserRunnerEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const quint32 n = count();
    // Without beams there are no lanes, and wrap would take a remainder by zero.
    if (n == 0)
        return EffectValue();
    const quint32 d = quint32(qMax(durationTicks(), 1));
    const quint32 a = tick % d;
    const qint64 k = m_pixelsOnParam->intValue();
    const bool fading = m_fadingParam->boolValue();
    QVector<float> &levels = levelsBuffer(int(n));
    const Lanes lanes{levels.data(), qint64(laneCount(n)), qint64(n), m_kind != Kind::Single};
    if (m_oneWayParam->boolValue())
        oneWay(lanes, a, d, k, fading);
    else
        backAndForth(lanes, a, d, k, fading);
    return publishLevels(levels);
}

#include "moc_CChaserRunnerEffect.cpp"
