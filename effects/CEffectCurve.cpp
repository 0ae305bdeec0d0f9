/*
 * Works out levels from the tick and the parameters at the moment of the call. Single levels,
 * per-beam levels and the drawn path all end in valueAtTick, so a curve that overrides it changes
 * them together. The time variants split a fractional tick into a whole tick and a remainder, then
 * blend the levels of two neighbouring ticks.
 */
#include "CEffectCurve.h"

#include "CEffectParameter.h"

#include <QWriteLocker>

#include <algorithm>
#include <cmath>

CEffectCurve::CEffectCurve(EffectCatalogueEntry entry)
    : CEffect(entry)
{
    m_rateParam = new CEffectParameter;
    m_rateParam->initInt(2, 1, 10, QStringLiteral("Rate"), this, 1);
    m_sizeParam = new CEffectParameter;
    m_sizeParam->initFloat(1.0f, 0.0f, 2.0f, QStringLiteral("Size"), this, 2);
    m_phaseParam = new CEffectParameter;
    m_phaseParam->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Phase"), this, 3);
    m_offsetParam = new CEffectParameter;
    m_offsetParam->initFloat(0.0f, -1.0f, 1.0f, QStringLiteral("Offset"), this, 4);
    m_phasingParam = new CEffectParameter;
    m_phasingParam->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Phasing"), this, 5);
}

void CEffectCurve::dropFormulaParameters(CEffectParameter *phasing)
{
    // The four pointers are cleared because their parameters have just been deleted; terms() reads
    // a null pointer as zero.
    deleteAllParameters();
    m_rateParam = m_sizeParam = m_phaseParam = m_offsetParam = nullptr;
    m_phasingParam = phasing;
}

CEffectCurve::Terms CEffectCurve::terms(quint32 tick) const
{
    Terms x;
    // At least 1, so the modulo and the division below never meet a zero duration.
    x.d = quint32(qMax(durationTicks(), 1));
    x.a = tick % x.d;
    x.rate = m_rateParam ? m_rateParam->intValue() : 0;
    x.size = m_sizeParam ? m_sizeParam->floatValue() : 0.0f;
    x.phase = m_phaseParam ? m_phaseParam->floatValue() : 0.0f;
    x.offset = m_offsetParam ? m_offsetParam->floatValue() : 0.0f;
    x.t = float(x.a) / float(x.d);
    // Rate counts half turns per cycle: rate 2 gives w = 2π. With phase 0.25, phi is -π/2, so at t
    // = 0.5 theta is π - π/2 = π/2.
    x.w = float(double(x.rate) * TwoPi * 0.5);
    x.phi = float(-double(x.phase) * TwoPi);
    x.theta = x.w * x.t + x.phi;
    x.h = float(double(x.size) * 0.5);
    return x;
}

EffectValue CEffectCurve::levelValue(float level)
{
    EffectValue v;
    v.level = level;
    return v;
}

float CEffectCurve::clampLevel(float v)
{
    // Negated because NaN compares false with everything and would slip past a plain v <= 0 test.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

EffectValue CEffectCurve::valueAtTick(quint32)
{
    return levelValue(0.0f);
}

EffectValue CEffectCurve::valueAtTime(float tick)
{
    // A negative or NaN time starts from tick 0, and its remainder then fails the f > 0 test, so
    // nothing is blended.
    const float whole = tick > 0.0f ? std::floor(tick) : 0.0f;
    const quint32 n = whole < 4294967040.0f ? quint32(whole) : 0u;
    const float f = tick - float(n);
    const float a = valueAtTick(n).level;
    // At tick 10.25 with levels 0.2 and 0.6, the result is 0.4 * 0.25 + 0.2 = 0.3.
    if (isInterpolated() && f > 0.0f)
        return levelValue((valueAtTick(n + 1).level - a) * f + a);
    return levelValue(a);
}

EffectValue CEffectCurve::valuesAtTick(quint32 tick, float phasing)
{
    // The levels go into buffers of the thread, taken by turns so that the
    // two ticks a blend reads never share one: a rack renders every tick,
    // and a fresh vector for each would allocate on every one.
    static thread_local QVector<float> buffers[2];
    static thread_local int next = 0;
    QVector<float> &levels = buffers[next];
    next = 1 - next;
    const quint32 beams = count();
    levels.resize(int(beams));
    float *out = levels.data();
    // A NaN phasing also lands here, with all beams on the same tick.
    if (!(phasing > 0.0f)) {
        for (quint32 i = 0; i < beams; ++i)
            out[i] = valueAtTick(tick).level;
    } else {
        forEachPhasedTick(tick, phasing, beams,
                          [&](quint32 i, quint32 t) { out[i] = valueAtTick(t).level; });
    }
    EffectValue v;
    v.levels = levels;
    return v;
}

EffectValue CEffectCurve::valuesAtTime(float tick, float phasing)
{
    const float whole = tick > 0.0f ? std::floor(tick) : 0.0f;
    const quint32 n = whole < 4294967040.0f ? quint32(whole) : 0u;
    const float f = tick - float(n);
    EffectValue a = valuesAtTick(n, phasing);
    if (!isInterpolated() || !(f > 0.0f))
        return a;
    const EffectValue b = valuesAtTick(n + 1, phasing);
    // The blend goes into a buffer of its own: writing into a's levels
    // would copy the buffer they share.
    static thread_local QVector<float> blended;
    blended.resize(a.levels.size());
    std::copy(a.levels.constBegin(), a.levels.constEnd(), blended.begin());
    // Each valuesAtTick call reads count() anew, so the sizes may differ; beams past the shorter
    // list keep the first tick's level.
    const int beams = qMin(blended.size(), b.levels.size());
    float *out = blended.data();
    for (int i = 0; i < beams; ++i)
        out[i] = (b.levels.at(i) - out[i]) * f + out[i];
    a.levels = blended;
    return a;
}

bool CEffectCurve::isInterpolated() const
{
    return true;
}

float CEffectCurve::phasing()
{
    if (!m_phasingParam)
        return 0.0f;
    // A thread that already holds this lock for reading would block itself here.
    QWriteLocker locker(&lock());
    return m_phasingParam->floatValue();
}

CEffectParameter *CEffectCurve::phasingParameter() const
{
    return m_phasingParam;
}

void CEffectCurve::recompute(CEffectParameter *changed)
{
    CEffect::recompute(changed);
}

QPainterPath CEffectCurve::curvePath(int width, int height)
{
    const quint32 d = quint32(qMax(durationTicks(), 1));
    QPainterPath path;
    // Painter coordinates grow downwards, so the level is flipped: at height 100, level 0.25 lies
    // at y = 75.
    path.moveTo(0.0, height - height * double(valueAtTick(0).level));
    for (int i = 1; i < width; ++i) {
        // With a duration of 200 and a width of 100, column 50 reads tick 100 and the last column,
        // 99, reads tick 198.
        const quint32 tick = (quint32(i) * d) / quint32(width);
        path.lineTo(i, height - height * double(valueAtTick(tick).level));
    }
    return path;
}

#include "moc_CEffectCurve.cpp"
