#pragma once

#include "CEffect.h"
#include "CEffectParameter.h"

#include <QPointF>
#include <QSemaphore>
#include <QWriteLocker>

#include <atomic>

// Brings a pool thread's signal onto the test thread, where QSignalSpy
// can count it safely.
class Relay : public QObject
{
    Q_OBJECT
public:
    explicit Relay(CEffect *effect)
    {
        connect(effect, &CEffect::ondataReady, this, &Relay::done, Qt::QueuedConnection);
    }
signals:
    void done();
};

// What a run of ProbeEffect reports; it lives outside the effect so that a
// test can read it after the effect is gone.
struct RunProbe
{
    std::atomic<int> runs{0};
    std::atomic<int> cancelled{0};
    std::atomic<int> exited{0};
    std::atomic<bool> hold{false};
    QSemaphore started;
    QSemaphore gate;
};

// An effect that counts its computation runs and, when told to, holds a run
// until the test opens the gate or the effect cancels it.
class ProbeEffect : public CEffect
{
public:
    explicit ProbeEffect(RunProbe *probe, quint32 effectId = 901)
        : CEffect(entryFor(effectId)), m_probe(probe)
    {
        level = new CEffectParameter;
        level->initInt(3, 0, 100, QStringLiteral("Level"), this, 1);
        size = new CEffectParameter;
        size->initFloat(0.5f, 0.0f, 2.0f, QStringLiteral("Size"), this, 2);
        on = new CEffectParameter;
        on->initBool(false, QStringLiteral("On"), this, 3);
        palette = new CEffectParameter;
        palette->initColorList({}, 0, 16, QStringLiteral("Colors"), this, 4);
    }

    static EffectCatalogueEntry entryFor(quint32 id)
    {
        EffectCatalogueEntry e;
        e.name = QStringLiteral("Probe");
        e.effectId = qint32(id);
        e.effectType = 4;
        return e;
    }

    void compute() override
    {
        RunProbe *probe = m_probe;
        ++probe->runs;
        if (probe->hold.load()) {
            probe->started.release();
            while (!probe->gate.tryAcquire(1, 2)) {
                if (isCancelRequested()) {
                    ++probe->cancelled;
                    ++probe->exited;
                    return;
                }
            }
        }
        CEffect::compute();
        ++probe->exited;
        emit ondataReady();
    }

    // A figure that is easy to check: x runs with the cycle, y is fixed.
    EffectValue valueAtTick(quint32 tick) override
    {
        QWriteLocker locker(&lock());
        EffectValue v;
        const quint32 d = quint32(qMax(durationTicks(), 1));
        v.level = float(level->intValue());
        v.position = QPointF(double(tick % d) / double(d), 0.25);
        return v;
    }

    CEffectParameter *level = nullptr;
    CEffectParameter *size = nullptr;
    CEffectParameter *on = nullptr;
    CEffectParameter *palette = nullptr;

private:
    RunProbe *m_probe;
};
