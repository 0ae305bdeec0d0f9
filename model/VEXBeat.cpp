#include "VEXBeat.h"

#include "VEXTime.h"

#include <QtMath>
#include <cmath>
#include <cstdlib>

namespace {
// The largest float whose count of quarter beats still fits an int. A tempo
// of zero length gives infinite beats; they stop here instead of wrapping
// round to a large negative position.
constexpr float kMaxBeats = 536870848.0f; // 2^29 - 64
} // namespace

VEXBeat VEXBeat::fromBeats(float beats)
{
    if (std::isnan(beats))
        beats = 0.0f;
    beats = qBound(-kMaxBeats, beats, kMaxBeats);
    const int quarters = qRound(beats * 4.0f);
    const int whole = int(std::trunc(quarters * 0.25));
    VEXBeat b;
    b.bar = whole / 4;
    b.beat = whole % 4;
    b.quarter = qRound(float((quarters * 0.25 - whole) * 4.0));
    return b;
}

VEXBeat VEXBeat::fromTime(const VEXTime &time, double bpm)
{
    return fromBeats(float(time.msecs() * (bpm / 60000.0)));
}

float VEXBeat::toBeats() const
{
    return float(bar * 4 + beat) + float(quarter) * 0.25f;
}

VEXBeat VEXBeat::operator+(const VEXBeat &other) const
{
    return fromBeats(toBeats() + other.toBeats());
}

QString VEXBeat::toString() const
{
    if (quarter == 0)
        return QString::number(bar * 4 + beat);
    if (quarter > 0)
        return QStringLiteral("%1.%2").arg(bar * 4 + beat).arg(quarter);
    return QStringLiteral("-%1.%2").arg(std::abs(beat) + std::abs(bar) * 4).arg(std::abs(quarter));
}
