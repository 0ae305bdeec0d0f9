/*
 * Computes a flash level for a tick: half the size at the start of each period, the offset for the
 * rest of it.
 */
#include "CStrobeEffect.h"

#include <QWriteLocker>

#include <cmath>

CStrobeEffect::CStrobeEffect(EffectCatalogueEntry entry)
    : CEffectCurve(std::move(entry))
{
}

EffectValue CStrobeEffect::valueAtTick(quint32 tick)
{
    QWriteLocker locker(&lock());
    const Terms x = terms(tick);
    // The single-precision steps are part of the behaviour: stored shows
    // flash with these periods.
    const float secs = float(double(x.d) / double(1000 / TickMs));
    const float flashes = float(x.rate) * secs;
    const float ratio = float(x.d) / flashes;
    // A zero rate gives infinity or NaN, which fails the test; period 1 then keeps the modulo
    // defined and k at 0, so the light stays on.
    const quint32 period = ratio >= 1.0f && ratio < 4294967040.0f ? quint32(std::trunc(ratio)) : 1u;
    const quint32 k = x.a % period;
    // Period 10 and phase 1 compare 5 with k, so ticks 0 to 4 are lit; k == 0 lights one tick even
    // at phase 0.
    const float v = (k == 0 || float(period) * (x.phase * 0.5f) > float(k)) ? x.size * 0.5f : x.offset;
    return levelValue(clampLevel(v));
}

#include "moc_CStrobeEffect.cpp"
