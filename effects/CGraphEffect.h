/*
 * Declares a colour effect that overrides recompute, compute and renderFrame and reports two
 * layers to its base class. Its own state is a list of images and six parameters, handed out
 * through read accessors.
 */
#pragma once

#include "CEffectColor.h"

#include <QImage>
#include <QVector>

// "Graph": a sine curve travelling across the mapping, drawn as a row of
// small gradient bars whose colours cycle through the palette.
class CGraphEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CGraphEffect(const EffectCatalogueEntry &entry);
    ~CGraphEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CGraphEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void compute() override;
    void renderFrame(int frame) override;
    int layerCount() const override { return 2; }

    // The reference points at the member itself, so it lasts no longer than the effect; copy the
    // vector to keep its present content.
    const QVector<QImage> &brushes() const { return m_brushes; }

    CEffectParameter *heightParameter() const { return m_height; }
    CEffectParameter *widthParameter() const { return m_width; }
    CEffectParameter *pitchParameter() const { return m_pitch; }
    CEffectParameter *frequencyParameter() const { return m_frequency; }
    CEffectParameter *amplitudeParameter() const { return m_amplitude; }
    CEffectParameter *offsetParameter() const { return m_offset; }

private:
    void buildBrushes();

    QVector<QImage> m_brushes;
    // The parameter pointers start null and the accessors return them unchecked.
    CEffectParameter *m_height = nullptr;
    CEffectParameter *m_width = nullptr;
    CEffectParameter *m_pitch = nullptr;
    CEffectParameter *m_frequency = nullptr;
    CEffectParameter *m_amplitude = nullptr;
    CEffectParameter *m_offset = nullptr;
};
