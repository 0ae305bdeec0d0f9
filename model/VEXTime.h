#pragma once

#include <QMetaType>
#include <QString>
#include <QTime>

// A duration or position in milliseconds. Comparisons and arithmetic use the
// total only; the parts are kept beside it for display and for QTime edits.
class VEXTime
{
public:
    static constexpr int msecsPerTick = 40; // one engine tick

    // Out of line so that every user links the meta-type registration.
    VEXTime();

    static VEXTime fromQTime(const QTime &time);
    static VEXTime fromEngineTicks(int ticks);
    static VEXTime fromMinSecMsec(int minutes, int seconds, int msecs);
    static VEXTime fromMSecs(int msecs);

    void clear();

    int msecs() const { return totalMsecs; }
    int ticks() const { return totalMsecs / msecsPerTick; }
    // Invalid for totals outside one day, as QTime cannot hold them.
    QTime toQTime() const;

    bool operator==(const VEXTime &o) const { return totalMsecs == o.totalMsecs; }
    bool operator!=(const VEXTime &o) const { return totalMsecs != o.totalMsecs; }
    bool operator<(const VEXTime &o) const { return totalMsecs < o.totalMsecs; }
    bool operator>(const VEXTime &o) const { return totalMsecs > o.totalMsecs; }
    bool operator>=(const VEXTime &o) const { return totalMsecs >= o.totalMsecs; }

    VEXTime operator+(const VEXTime &o) const;
    VEXTime operator*(int n) const;
    VEXTime &operator+=(const VEXTime &o);
    // Scales and truncates toward zero (999 ms x 0.5 = 499 ms).
    VEXTime &operator*=(float x);

    VEXTime addMSecs(int ms) const;
    VEXTime addTicks(int n) const;

    // compact: 62'03"45 (minutes including hours, seconds, centiseconds);
    // otherwise 02m03s45, or 1h02m03 once there are hours.
    QString toString(bool compact) const;

    int totalMsecs = 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int milliseconds = 0;

private:
    static VEXTime fromTotal(qint64 total);
};

Q_DECLARE_METATYPE(VEXTime)
