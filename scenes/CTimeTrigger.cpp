#include "CTimeTrigger.h"

#include <QStringList>

CTimeTrigger::CTimeTrigger(const QString &text)
{
    // Each value is the text up to the next comma; once no comma is left the
    // rest of the text stands for every remaining field, which is how short
    // texts of older versions were read.
    // The last field takes the rest of the text whatever it holds.
    QString rest = text;
    int values[10];
    for (int i = 0; i < 10; ++i) {
        const int comma = i < 9 ? rest.indexOf(QLatin1Char(',')) : -1;
        if (comma < 0) {
            values[i] = rest.toInt();
        } else {
            values[i] = rest.left(comma).toInt();
            rest = rest.mid(comma + 1);
        }
    }
    m_dateKind = values[0];
    m_timeKind = values[1];
    m_date1 = quint16(values[2]);
    m_date2 = quint16(values[3]);
    m_time1 = quint16(values[4]);
    m_time2 = quint16(values[5]);
    m_interval = quint16(values[6]);
    m_reserved1 = quint16(values[7]);
    m_reserved2 = quint16(values[8]);
    m_sun = values[9];
}

bool CTimeTrigger::operator==(const CTimeTrigger &o) const
{
    return m_timeKind == o.m_timeKind && m_dateKind == o.m_dateKind && m_time1 == o.m_time1
        && m_time2 == o.m_time2 && m_interval == o.m_interval && m_date1 == o.m_date1
        && m_date2 == o.m_date2 && m_reserved1 == o.m_reserved1 && m_reserved2 == o.m_reserved2
        && m_sun == o.m_sun;
}

QString CTimeTrigger::toText() const
{
    return QStringLiteral("%1,%2,%3,%4,%6,%7,%8,%9,%10,%11")
        .arg(m_dateKind)
        .arg(m_timeKind)
        .arg(m_date1)
        .arg(m_date2)
        .arg(m_time1)
        .arg(m_time2)
        .arg(m_interval)
        .arg(m_reserved1)
        .arg(m_reserved2)
        .arg(m_sun);
}

void CTimeTrigger::setKinds(int timeKind, int dateKind)
{
    m_timeKind = timeKind;
    m_dateKind = dateKind;
}

void CTimeTrigger::setDate1(int month, int day)
{
    m_date1 = quint16(month * 100 + day);
}

void CTimeTrigger::setDate2(int month, int day)
{
    m_date2 = quint16(month * 100 + day);
}

quint16 CTimeTrigger::clockValue(int hours, int minutes)
{
    return quint16(qBound(0, hours, 23) * 60 + qBound(0, minutes, 59));
}

void CTimeTrigger::setTime1(int hours, int minutes)
{
    m_time1 = clockValue(hours, minutes);
}

void CTimeTrigger::setTime2(int hours, int minutes)
{
    m_time2 = clockValue(hours, minutes);
}

void CTimeTrigger::setInterval(int hours, int minutes)
{
    m_interval = clockValue(hours, minutes);
}
