/*
 * Forwards the beat timer's calls to a QTimer child and its timeout to the base class's signal.
 */
#include "CBpmBeatTimer.h"

#include <QTimer>

CBpmPreciseTimer::CBpmPreciseTimer(QObject *parent) : CBpmBeatTimer(parent), m_timer(new QTimer(this))
{
    // Qt's default coarse type may stray by about 5% of the interval, 25 ms in 500, which a beat
    // would show.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &CBpmBeatTimer::timeout);
}

void CBpmPreciseTimer::start()
{
    m_timer->start();
}

void CBpmPreciseTimer::stop()
{
    m_timer->stop();
}

bool CBpmPreciseTimer::isActive() const
{
    return m_timer->isActive();
}

void CBpmPreciseTimer::setInterval(int ms)
{
    m_timer->setInterval(ms);
}

int CBpmPreciseTimer::interval() const
{
    return m_timer->interval();
}

int CBpmPreciseTimer::remainingTime() const
{
    return m_timer->remainingTime();
}

#include "moc_CBpmBeatTimer.cpp"
