#pragma once

#include "CEffectChaser.h"

#include <QRandomGenerator>

// Random steps, each lighting k beams for the "Flash" share of the step. The
// sequence is drawn on the thread pool from the effect's own generator, so
// the same "Random sequence" value gives the same steps.
class CChaserType5EffectRandom : public CEffectChaser
{
    Q_OBJECT
public:
    explicit CChaserType5EffectRandom(EffectCatalogueEntry entry);
    ~CChaserType5EffectRandom() override;
    static CEffect *create(EffectCatalogueEntry entry);

    int naturalStepCount() const override;
    void setCount(quint32 n) override;
    EffectValue valueAtTick(quint32 tick) override;
    void recompute(CEffectParameter *changed) override;
    void compute() override;

    // Clears the steps to k unlit slots each and reseeds the generator.
    void prepareSteps(bool lockHeld = false);

    // A copy of the steps, taken under the lock.
    QVector<QVector<qint32>> stepBeams();

    CEffectParameter *flashParameter() const { return m_flashParam; }
    CEffectParameter *sequenceParameter() const { return m_sequenceParam; }

private:
    // The generator as reseeded; every run draws from a copy of it, so that a
    // run started without a new preparation still draws the same sequence.
    QRandomGenerator m_generator;
    QVector<QVector<qint32>> m_stepBeams;
    CEffectParameter *m_flashParam = nullptr;
    CEffectParameter *m_sequenceParam = nullptr;
    CEffectParameter *m_cyclesParam = nullptr;
};
