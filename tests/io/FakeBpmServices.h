#pragma once

// What the tempo manager runs on, for the tests: a clock the test moves, a
// beat timer on that clock that times out as a precise QTimer would, and a
// link whose state the test sets and whose reports come from a thread of
// its own, as the real link's do.

#include "BpmManager.h"
#include "CBpmBeatTimer.h"
#include "IBpmLink.h"

#include <QCoreApplication>
#include <QStringList>

#include <functional>
#include <memory>
#include <thread>

class FakeBpmTimer : public CBpmBeatTimer
{
public:
    explicit FakeBpmTimer(const qint64 *now) : m_now(now) {}

    void start() override
    {
        m_active = true;
        m_deadline = *m_now + m_interval;
    }
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void setInterval(int ms) override
    {
        m_interval = ms;
        if (m_active)
            start();
    }
    int interval() const override { return m_interval; }
    int remainingTime() const override { return m_active ? int(qMax<qint64>(0, m_deadline - *m_now)) : -1; }

    qint64 deadline() const { return m_deadline; }
    // A precise timer keeps its grid: the next timeout is one interval after
    // the one that was due, whatever the slots do unless they restart it.
    void fire()
    {
        m_deadline += qMax(1, m_interval);
        emit timeout();
    }

private:
    const qint64 *m_now;
    bool m_active = false;
    int m_interval = 0;
    qint64 m_deadline = 0;
};

class FakeBpmClock
{
public:
    qint64 now = 1000000;
    FakeBpmTimer *timer = nullptr;

    BpmManager::Services services()
    {
        BpmManager::Services s;
        s.clock = [this] { return now; };
        timer = new FakeBpmTimer(&now);
        s.beatTimer = timer;
        return s;
    }

    // Moves the clock by ms, stopping at each timeout on the way. Returns
    // the times at which the timer timed out.
    QList<qint64> advance(qint64 ms)
    {
        QList<qint64> fired;
        const qint64 end = now + ms;
        // Bounded: a timer that never rests must fail the test, not hang it.
        for (int guard = 0; guard < 100000; ++guard) {
            if (!timer || !timer->isActive() || timer->deadline() > end)
                break;
            now = timer->deadline();
            fired.append(now);
            timer->fire();
        }
        now = end;
        return fired;
    }

    // The next timeout, handed over `late` ms after it was due, as a busy
    // event loop does. Returns when it was due.
    qint64 fireLate(qint64 late)
    {
        const qint64 due = timer->deadline();
        now = due + late;
        timer->fire();
        return due;
    }
};

class FakeBpmLink : public IBpmLink
{
public:
    void setCallbacks(Callbacks c) override { callbacks = std::move(c); }
    bool isEnabled() const override { return enabled; }
    void enable(bool on) override
    {
        enabled = on;
        log << QStringLiteral("enable %1").arg(int(on));
    }
    bool isStartStopSyncEnabled() const override { return startStopSync; }
    void enableStartStopSync(bool on) override
    {
        startStopSync = on;
        log << QStringLiteral("sync %1").arg(int(on));
    }
    int numPeers() const override { return peers; }
    double tempo() const override { return sessionTempo; }
    bool isPlaying() const override { return playing; }
    double phase() const override
    {
        ++phaseReads;
        return sessionPhase;
    }

    // The reports, made on a thread of the link's and delivered once the
    // receiver's event loop runs.
    void reportPeers(int count)
    {
        peers = count;
        report([this, count] { callbacks.peers(count); });
    }
    void reportTempo(double bpm)
    {
        sessionTempo = bpm;
        report([this, bpm] { callbacks.tempo(bpm); });
    }
    void reportPlaying(bool on)
    {
        playing = on;
        report([this, on] { callbacks.playing(on); });
    }

    Callbacks callbacks;
    bool enabled = false;
    bool startStopSync = false;
    int peers = 0;
    double sessionTempo = 120.0;
    double sessionPhase = 0.0;
    bool playing = false;
    mutable int phaseReads = 0;
    QStringList log;

private:
    static void report(const std::function<void()> &call)
    {
        std::thread(call).join();
        QCoreApplication::sendPostedEvents();
    }
};

// A manager on a fake clock and a fake link.
struct FakeBpmRig
{
    FakeBpmRig()
    {
        BpmManager::Services services = clock.services();
        link = new FakeBpmLink;
        services.link.reset(link);
        manager.reset(BpmManager::create(std::move(services)));
    }

    FakeBpmClock clock;
    FakeBpmLink *link = nullptr;
    std::unique_ptr<BpmManager> manager;
};
