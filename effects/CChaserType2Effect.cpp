/*
 * Computes a fill-then-empty chase over all beams from the tick alone. The cycle is mapped to a
 * position from 0 to twice the beam count: the first half lights beams in order, the second
 * darkens them in the same order. With fading on, the beam at the position gets a partial level.
 */
#include "CChaserType2Effect.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <cmath>

CChaserType2Effect::CChaserType2Effect(EffectCatalogueEntry entry)
    : CEffectChaser(std::move(entry))
{
    m_fadingParam = new CEffectParameter;
    m_fadingParam->initBool(true, QStringLiteral("Fading"), this, 10);
}

CEffect *CChaserType2Effect::create(EffectCatalogueEntry entry)
{
    return new CChaserType2Effect(std::move(entry));
}

int CChaserType2Effect::naturalStepCount() const
{
    // Capped before doubling so that the result still fits an int.
    return int(qMin<quint32>(count(), 0x3fffffffu)) * 2;
}

EffectValue CChaserType2Effect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const quint32 n = count();
    if (n == 0)
        return EffectValue();
    const quint32 d = quint32(qMax(durationTicks(), 1));
    const quint32 a = tick % d;
    const bool fading = m_fadingParam->boolValue();
    QVector<float> &levels = levelsBuffer(int(n));
    float *level = levels.data();
    const float d2 = float(a * n * 2u) / float(d);
    const float whole = std::floor(d2);
    const float fn = float(n);
    auto set = [&](float i, float v) {
        if (i >= 0.0f && i < fn)
            level[quint32(i)] = v;
    };
    if (!fading) {
        // Beam 0 is lit from tick 0 on. With n = 4 and d = 8, tick 3 lights all four, tick 4
        // already darkens beam 0 and tick 7 leaves none.
        if (d2 < fn) {
            for (quint32 i = 0; i < n && float(i) <= d2; ++i)
                level[i] = 1.0f;
        } else {
            for (quint32 i = 0; i < n; ++i)
                level[i] = float(i) <= std::trunc(d2 - fn) ? 0.0f : 1.0f;
        }
    } else if (d2 < fn) {
        for (quint32 i = 0; i < n && float(i) < d2; ++i)
            level[i] = 1.0f;
        set(std::trunc(d2), d2 - whole);
    } else {
        // With n = 4 and d2 = 6.5 beams 0 and 1 are dark, beam 3 is full, and the line below
        // raises beam 2 to 0.5.
        for (quint32 i = 0; i < n; ++i)
            level[i] = float(i) < d2 - fn ? 0.0f : 1.0f;
        set(std::trunc(d2 - fn), float(1.0 - double(d2 - whole)));
    }
    return publishLevels(levels);
}

#include "moc_CChaserType2Effect.cpp"
