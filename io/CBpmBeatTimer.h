#pragma once

#include <QObject>

class QTimer;

// The tempo manager's beat timer: periodic, and a change of interval
// restarts a running timer, as QTimer does. The manager runs a precise
// QTimer; tests run one on a clock they move themselves.
class CBpmBeatTimer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts, or restarts a running timer, with the current interval.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual void setInterval(int ms) = 0;
    virtual int interval() const = 0;
    // Milliseconds until the next timeout; -1 while stopped.
    virtual int remainingTime() const = 0;

signals:
    void timeout();
};

class CBpmPreciseTimer : public CBpmBeatTimer
{
    Q_OBJECT
public:
    explicit CBpmPreciseTimer(QObject *parent = nullptr);

    void start() override;
    void stop() override;
    bool isActive() const override;
    void setInterval(int ms) override;
    int interval() const override;
    int remainingTime() const override;

private:
    QTimer *m_timer;
};
