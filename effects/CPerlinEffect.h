#pragma once

#include "CEffectColor.h"

// "Perlin": value noise of several octaves whose lattice phases turn with
// time, read through a fully blended gradient of the palette.
class CPerlinEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CPerlinEffect(const EffectCatalogueEntry &entry);
    ~CPerlinEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CPerlinEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;

    // The value of one lattice point at the frame being drawn.
    double latticeValue(qint32 x, qint32 y) const;

    CEffectParameter *octavesParameter() const { return m_octavesParam; }
    CEffectParameter *zoomParameter() const { return m_zoomParam; }
    CEffectParameter *directionParameter() const { return m_directionParam; }
    CEffectParameter *speedParameter() const { return m_speedParam; }
    CEffectParameter *amplitudeParameter() const { return m_amplitudeParam; }

private:
    // The render state is copied from the parameters at every recompute, so
    // the pool thread never reads a parameter.
    qint32 m_frame = 0;
    qint32 m_frames = 0;
    qint32 m_octaves = 4;
    qint32 m_zoom = 75;
    qint32 m_speed = 1;
    qint32 m_amplitude = 70;
    double m_sinTable[360] = {};

    CEffectParameter *m_octavesParam = nullptr;
    CEffectParameter *m_zoomParam = nullptr;
    CEffectParameter *m_directionParam = nullptr;
    CEffectParameter *m_speedParam = nullptr;
    CEffectParameter *m_amplitudeParam = nullptr;
};
