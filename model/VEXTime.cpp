#include "VEXTime.h"

#include "CheckedValue.h"

#include <cmath>
#include <limits>

namespace {
// Times travel in queued signals between the engine and the screens; the
// name must be known before the first such connection is used.
const int s_vexTimeMetaType = qRegisterMetaType<VEXTime>("VEXTime");
} // namespace

VEXTime::VEXTime() = default;

VEXTime VEXTime::fromTotal(qint64 total)
{
    // Sums and products of long shows saturate rather than wrap into
    // negative times.
    VEXTime t;
    t.totalMsecs = ZenValue::narrowInt<int>(total);
    t.hours = t.totalMsecs / 3600000;
    t.minutes = (t.totalMsecs % 3600000) / 60000;
    t.seconds = (t.totalMsecs % 60000) / 1000;
    t.milliseconds = t.totalMsecs % 1000;
    return t;
}

VEXTime VEXTime::fromQTime(const QTime &time)
{
    VEXTime t;
    // A null or invalid QTime reports -1 for its parts; it reads as zero.
    if (!time.isValid())
        return t;
    t.hours = time.hour();
    t.minutes = time.minute();
    t.seconds = time.second();
    t.milliseconds = time.msec();
    t.totalMsecs = t.milliseconds + t.minutes * 60000 + t.hours * 3600000 + t.seconds * 1000;
    return t;
}

VEXTime VEXTime::fromEngineTicks(int ticks)
{
    return fromTotal(qint64(ticks) * msecsPerTick);
}

VEXTime VEXTime::fromMinSecMsec(int minutes, int seconds, int msecs)
{
    return fromTotal(qint64(minutes) * 60000 + qint64(seconds) * 1000 + msecs);
}

VEXTime VEXTime::fromMSecs(int msecs)
{
    return fromTotal(msecs);
}

void VEXTime::clear()
{
    *this = VEXTime();
}

QTime VEXTime::toQTime() const
{
    return QTime(hours, minutes, seconds, milliseconds);
}

VEXTime VEXTime::operator+(const VEXTime &o) const
{
    return fromTotal(qint64(totalMsecs) + o.totalMsecs);
}

VEXTime VEXTime::operator*(int n) const
{
    return fromTotal(qint64(totalMsecs) * n);
}

VEXTime &VEXTime::operator+=(const VEXTime &o)
{
    return *this = *this + o;
}

VEXTime &VEXTime::operator*=(float x)
{
    // A NaN product is no time at all.
    return *this = fromTotal(ZenValue::toInt<int>(double(float(totalMsecs) * x)));
}

VEXTime VEXTime::addMSecs(int ms) const
{
    return fromTotal(qint64(totalMsecs) + ms);
}

VEXTime VEXTime::addTicks(int n) const
{
    return fromTotal(qint64(totalMsecs) + qint64(n) * msecsPerTick);
}

QString VEXTime::toString(bool compact) const
{
    // The screens format every running time on every 40 ms refresh: a time
    // under the hour is three pairs of digits put in place, not three passes
    // of QString::arg, each with its own allocation.
    const int centiseconds = milliseconds / 10;
    if (hours == 0 && minutes >= 0 && minutes < 100 && seconds >= 0 && seconds < 100 && centiseconds >= 0
        && centiseconds < 100) {
        QString text(8, Qt::Uninitialized);
        QChar *at = text.data();
        const auto pair = [&at](int value) {
            *at++ = QLatin1Char(char('0' + value / 10));
            *at++ = QLatin1Char(char('0' + value % 10));
        };
        pair(minutes);
        *at++ = QLatin1Char(compact ? '\'' : 'm');
        pair(seconds);
        *at++ = QLatin1Char(compact ? '"' : 's');
        pair(centiseconds);
        return text;
    }
    const QChar zero(QLatin1Char('0'));
    if (compact) {
        return QStringLiteral("%1'%2\"%3")
            .arg(hours * 60 + minutes, 2, 10, zero)
            .arg(seconds, 2, 10, zero)
            .arg(milliseconds / 10, 2, 10, zero);
    }
    if (hours <= 0) {
        return QStringLiteral("%1m%2s%3")
            .arg(minutes, 2, 10, zero)
            .arg(seconds, 2, 10, zero)
            .arg(milliseconds / 10, 2, 10, zero);
    }
    return QStringLiteral("%1h%2m%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero);
}
