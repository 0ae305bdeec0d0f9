#pragma once

#include "EffectCatalogueEntry.h"
#include "EffectValue.h"

#include <QAtomicInt>
#include <QFuture>
#include <QImage>
#include <QList>
#include <QObject>
#include <QReadWriteLock>
#include <QString>

#include <atomic>
#include <cmath>

class CEffectParameter;
class QRandomGenerator;
class QXmlStreamReader;
class QXmlStreamWriter;

// Base of every effect: timing in 40 ms ticks, the owned parameters and the
// background computation.
//
// Threads: the GUI thread changes parameters, durations and counts; the
// engine thread sets the position and asks for values; compute bodies run on
// the global thread pool. Nothing the engine thread calls ever waits for a
// computation: value operations only take turns with parameter changes
// through lock(). The base class never takes lock() itself.
//
// A computation calls the effect's virtual functions and reads its
// subclass's members, so it must neither start before the most derived
// constructor has run nor still run when the first destructor starts. It
// starts with the first duration set, which no constructor sets; owners
// delete an effect through destroy(), which waits for it first. An effect
// deleted otherwise waits in its most derived class's destructor.
class CEffect : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 TickMs = 40;

    explicit CEffect(const EffectCatalogueEntry &entry);
    ~CEffect() override;

    virtual int naturalStepCount() const;
    virtual void setCount(quint32 n);
    virtual quint32 count() const;
    virtual EffectValue valueNow();
    virtual EffectValue valueAtTime(float tick);
    virtual EffectValue valueAtTick(quint32 tick);
    virtual EffectValue valuesAtTime(float tick, float phasing);
    virtual EffectValue valuesAtTick(quint32 tick, float phasing);
    virtual bool isInterpolated() const;
    virtual float phasing();
    virtual CEffectParameter *phasingParameter() const;
    virtual void recompute(CEffectParameter *changed);
    virtual QImage currentImage();
    virtual void compute();

    const QString &name() const { return m_name; }
    const QString &description() const { return m_description; }
    const QString &iconPath() const { return m_iconPath; }
    quint32 effectId() const { return m_effectId; }
    quint32 effectType() const { return m_effectType; }
    EffectCatalogueEntry::Factory factory() const { return m_factory; }

    // Before any duration is set the position stays 0.
    void setPosition(quint32 tick);
    quint32 position() const { return m_position.load(std::memory_order_relaxed); }
    void setDuration(quint32 ms);
    quint32 duration() const { return quint32(durationTicks()) * TickMs; }
    qint32 durationTicks() const { return m_durationTicks.load(std::memory_order_relaxed); }

    void setFrozen(bool frozen);
    bool isFrozen() const { return m_frozen; }
    // Acquire and release: a reader that sees the flag raised also sees what
    // the computation did before raising it (its frames, the lock let go).
    bool isReady() const { return m_ready.loadAcquire() != 0; }
    bool isCancelRequested() const { return m_cancelRequested.loadRelaxed() != 0; }

    int parameterCount() const { return m_parameters.size(); }
    CEffectParameter *parameter(quint32 i) const;
    const QList<CEffectParameter *> &parameters() const { return m_parameters; }
    void addParameter(CEffectParameter *p);

    // Cancels the running computation and waits for it to end.
    void waitForCompute();
    // The deleter of every shared pointer that owns an effect.
    static void destroy(CEffect *effect);
    // Lets the running computation draw all its frames, then returns.
    void finishCompute();
    QReadWriteLock &lock() { return m_lock; }

    bool load(QXmlStreamReader &reader);
    bool save(QXmlStreamWriter &writer) const;

    QImage hoverImage() const;

    // Effects draw their random numbers from the process-wide generator, so
    // that no two runs of a show look alike. A replay that must give the same
    // frames every time seeds the draws instead: each effect made from then
    // on takes the next number counted up from the seed as its own, in the
    // order the effects are made. Zero goes back to the process-wide
    // generator for the effects made afterwards.
    static void seedRandomDraws(quint32 seed);

signals:
    void ondataReady();

protected:
    // The custom curve replaces the parameters its base made.
    void deleteAllParameters();
    // Takes a parameter out of the list (neither edited nor saved any more)
    // without deleting it: the caller owns it from then on.
    bool takeParameter(CEffectParameter *p);
    void setReady(bool ready) { m_ready.storeRelease(ready ? 1 : 0); }
    // Where one drawing takes its random numbers: the process-wide
    // generator, or for an effect made while the draws were seeded, `own`
    // seeded afresh from the effect's seed and the stream, so that a drawing
    // done again (a run cancelled and started over) draws the same numbers.
    QRandomGenerator *randomDraws(QRandomGenerator *own, quint32 stream) const;
    // For an effect whose draws come from elsewhere than the process-wide
    // generator while they are not seeded.
    bool randomDrawsSeeded() const { return m_randomSeed != 0; }

    // Beam i plays tick - i x duration x phasing, brought back into the cycle;
    // fn(beam, tick) is called for beam 0 .. count-1.
    template<typename Fn>
    void forEachPhasedTick(quint32 tick, float phasing, quint32 beams, Fn &&fn) const
    {
        const float d = float(qMax(durationTicks(), 1));
        const float lag = d * phasing;
        float c = float(tick);
        for (quint32 i = 0; i < beams; ++i) {
            const float nearest = std::floor(c + 0.5f);
            fn(i, nearest > 0.0f ? quint32(nearest) : 0u);
            if (lag > c)
                c += d;
            c -= lag;
        }
    }

private:
    void recomputeBase();
    void changeDurationTicks(quint32 ticks);

    QReadWriteLock m_lock;
    QString m_name;
    QString m_description;
    QString m_iconPath;
    quint32 m_effectId = 0;
    quint32 m_effectType = 0;
    EffectCatalogueEntry::Factory m_factory = nullptr;
    // Written by the GUI thread and read by the engine thread without a lock.
    std::atomic<qint32> m_durationTicks{0};
    std::atomic<quint32> m_position{0};
    std::atomic<quint32> m_count{0};
    QList<CEffectParameter *> m_parameters;
    QFuture<void> m_computation;
    QAtomicInt m_cancelRequested{0};
    bool m_frozen = false;
    QAtomicInt m_ready{0};
    // 0 for the process-wide generator.
    quint32 m_randomSeed = 0;
};
