#pragma once

#include "CEffectColor.h"
#include "ParticleSystem.h"

// "Starfield": shapes flying outward from the grid centre, turning and
// leaving trails.
class CStarfieldEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CStarfieldEffect(const EffectCatalogueEntry &entry);
    ~CStarfieldEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CStarfieldEffect(entry); }

    void recompute(CEffectParameter *changed) override;
    void compute() override;
    void renderFrame(int frame) override;
    int layerCount() const override { return 2; }

    // Adds the star that starts at this frame, if one does.
    void spawnStar(int frame);
    // Frames between two stars.
    int starInterval() const;
    // The shape drawn: the stored "Shape" index when it names a shape,
    // else the circle.
    int shapeIndex() const;

    const ParticleSystem &particleSystem() const { return m_system; }
    const QList<QPainterPath> &shapes() const { return m_shapes; }

    CEffectParameter *shapeParameter() const { return m_shape; }
    CEffectParameter *particleNumberParameter() const { return m_particleNumber; }
    CEffectParameter *particleSizeParameter() const { return m_particleSize; }
    CEffectParameter *trailSizeParameter() const { return m_trailSize; }
    // The spin of each star, beside the framework's "Rotation" of the image.
    CEffectParameter *spinParameter() const { return m_spin; }

private:
    ParticleSystem m_system;
    QList<QPainterPath> m_shapes;
    int m_framesRun = 0;
    CEffectParameter *m_shape = nullptr;
    CEffectParameter *m_particleNumber = nullptr;
    CEffectParameter *m_particleSize = nullptr;
    CEffectParameter *m_trailSize = nullptr;
    CEffectParameter *m_spin = nullptr;
};
