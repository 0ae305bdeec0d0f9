#pragma once

#include "CEffectChaser.h"

// What the three runner chasers share: a run of k lanes travels along a line
// of lanes, one way or back and forth. The single runner drives one beam per
// lane; the mirrored ones drive beam p and beam n - 1 - p from lane p.
class CChaserRunnerEffect : public CEffectChaser
{
    Q_OBJECT
public:
    enum class Kind { Single = 1, Inwards = 3, Outwards = 4 };

    CChaserRunnerEffect(EffectCatalogueEntry entry, Kind kind);

    int naturalStepCount() const override;
    void setCount(quint32 n) override;
    EffectValue valueAtTick(quint32 tick) override;

    quint32 laneCount(quint32 n) const;

private:
    // Writes that would land outside the line are dropped: with a single
    // lane the cap on the run does not apply and k may exceed the lanes.
    struct Lanes
    {
        float *levels;
        qint64 lanes;
        qint64 beams;
        bool mirrored;
        void set(qint64 p, float v) const;
        qint64 wrap(qint64 p) const { return ((p % lanes) + lanes) % lanes; }
    };

    void oneWay(const Lanes &lanes, quint32 a, quint32 d, qint64 k, bool fading) const;
    static void backAndForth(const Lanes &lanes, quint32 a, quint32 d, qint64 k, bool fading);

    Kind m_kind;
};
