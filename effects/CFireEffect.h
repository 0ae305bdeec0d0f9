#pragma once

#include "CEffectColor.h"

#include <QVector>

// "Fire": a small heat simulation on a byte grid, shown upside down as
// positions on the palette gradient so that the flames rise.
class CFireEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CFireEffect(const EffectCatalogueEntry &entry);
    ~CFireEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CFireEffect(entry); }

    void setPixelCount(quint32 count) override;
    int frameCount() const override;
    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;
    void compute() override;

    CEffectParameter *flameCountParameter() const { return m_flameCount; }
    CEffectParameter *flameWidthParameter() const { return m_flameWidth; }
    CEffectParameter *flameHeightParameter() const { return m_flameHeight; }
    CEffectParameter *hotspotParameter() const { return m_hotspot; }

private:
    void allocate(quint32 side);
    void spawn(int step);
    void propagate();
    quint8 heatAt(qint64 index) const;
    bool warmUp();

    qint32 m_sourceRow = 1;
    // Set by every change; the next computation warms up first.
    bool m_warmUpPending = false;
    QVector<quint8> m_heat;
    QVector<qint32> m_rowOffset;
    CEffectParameter *m_flameCount = nullptr;
    CEffectParameter *m_flameWidth = nullptr;
    CEffectParameter *m_flameHeight = nullptr;
    CEffectParameter *m_hotspot = nullptr;
};
