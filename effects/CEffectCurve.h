#pragma once

#include "CEffect.h"

#include <QPainterPath>

// Base of the level curves: a periodic waveform giving each beam a level in
// 0..1. Nothing is precomputed: every value comes from the tick, the duration
// and the parameters at the time of the call.
class CEffectCurve : public CEffect
{
    Q_OBJECT
public:
    explicit CEffectCurve(EffectCatalogueEntry entry);

    EffectValue valueAtTime(float tick) override;
    EffectValue valueAtTick(quint32 tick) override;
    EffectValue valuesAtTime(float tick, float phasing) override;
    EffectValue valuesAtTick(quint32 tick, float phasing) override;
    bool isInterpolated() const override;
    float phasing() override;
    CEffectParameter *phasingParameter() const override;
    void recompute(CEffectParameter *changed) override;

    QPainterPath curvePath(int width, int height);

    CEffectParameter *rateParameter() const { return m_rateParam; }
    CEffectParameter *sizeParameter() const { return m_sizeParam; }
    CEffectParameter *phaseParameter() const { return m_phaseParam; }
    CEffectParameter *offsetParameter() const { return m_offsetParam; }

protected:
    static constexpr double TwoPi = 6.28318531;

    // The common terms of the formula curves, read under the lock.
    struct Terms
    {
        quint32 a;
        quint32 d;
        int rate;
        float size;
        float phase;
        float offset;
        float t;
        float w;
        float phi;
        float theta;
        float h;
    };
    Terms terms(quint32 tick) const;
    static EffectValue levelValue(float level);
    // NaN reads 0.
    static float clampLevel(float v);

    // The custom curve has only its own two parameters.
    void dropFormulaParameters(CEffectParameter *phasing);

private:
    CEffectParameter *m_rateParam = nullptr;
    CEffectParameter *m_sizeParam = nullptr;
    CEffectParameter *m_phaseParam = nullptr;
    CEffectParameter *m_offsetParam = nullptr;
    CEffectParameter *m_phasingParam = nullptr;
};
