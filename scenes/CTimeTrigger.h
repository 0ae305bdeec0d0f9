#pragma once

#include <QPair>
#include <QString>
#include <QtGlobal>

// When a stand-alone device starts a scene on its own: a clock condition and
// a calendar condition. The controller only edits and stores it; the device
// export compiles it.
class CTimeTrigger
{
public:
    enum TimeKind { TimeRepeat = 1, TimeOnce = 2, TimeSun = 4 };
    enum DateKind { DateBetween = 1, DateOn = 2, DateEveryDay = 4 };

    CTimeTrigger() = default;
    // Lax on purpose: stored texts were typed by hand in older versions.
    explicit CTimeTrigger(const QString &text);
    CTimeTrigger(const CTimeTrigger &other) = default;
    CTimeTrigger &operator=(const CTimeTrigger &other) = default;
    virtual ~CTimeTrigger() = default;

    bool operator==(const CTimeTrigger &o) const;
    bool operator!=(const CTimeTrigger &o) const { return !(*this == o); }

    QString toText() const;

    void setKinds(int timeKind, int dateKind);
    int timeKind() const { return m_timeKind; }
    int dateKind() const { return m_dateKind; }

    // month x 100 + day code; a day code above 31 is a weekday or the n-th
    // weekday of the month.
    void setDate1(int month, int day);
    void setDate2(int month, int day);
    QPair<int, int> date1() const { return split(m_date1, 100); }
    QPair<int, int> date2() const { return split(m_date2, 100); }

    void setTime1(int hours, int minutes);
    void setTime2(int hours, int minutes);
    void setInterval(int hours, int minutes);
    QPair<int, int> time1() const { return split(m_time1, 60); }
    QPair<int, int> time2() const { return split(m_time2, 60); }
    QPair<int, int> interval() const { return split(m_interval, 60); }

    int sun() const { return m_sun; }
    void setSun(int sun) { m_sun = sun; }

    // The stored fields as they travel in the text form.
    quint16 date1Value() const { return m_date1; }
    quint16 date2Value() const { return m_date2; }
    quint16 time1Value() const { return m_time1; }
    quint16 time2Value() const { return m_time2; }
    quint16 intervalValue() const { return m_interval; }
    quint16 reserved1() const { return m_reserved1; }
    quint16 reserved2() const { return m_reserved2; }

private:
    static QPair<int, int> split(quint16 value, int base) { return qMakePair(value / base, value % base); }
    static quint16 clockValue(int hours, int minutes);

    int m_timeKind = TimeRepeat;
    int m_dateKind = DateEveryDay;
    quint16 m_time1 = 720;
    quint16 m_time2 = 1439;
    quint16 m_interval = 10;
    quint16 m_date1 = 0;
    quint16 m_date2 = 0;
    quint16 m_reserved1 = 0;
    quint16 m_reserved2 = 0;
    int m_sun = 0;
};
