#pragma once

#include "CParticleEffect.h"

// "Starfield": shapes flying outward from the grid centre, turning and
// leaving trails.
class CStarfieldEffect : public CParticleEffect
{
    Q_OBJECT
public:
    explicit CStarfieldEffect(const EffectCatalogueEntry &entry);
    ~CStarfieldEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CStarfieldEffect(entry); }

    // Adds the star that starts at this frame, if one does.
    void spawn(int frame) override;
    // Frames between two stars.
    int starInterval() const;
    // The shape drawn: the stored "Shape" index when it names a shape,
    // else the circle.
    int shapeIndex() const;

    const QList<QPainterPath> &shapes() const { return m_shapes; }

    CEffectParameter *shapeParameter() const { return m_shape; }
    CEffectParameter *particleNumberParameter() const { return m_particleNumber; }
    CEffectParameter *trailSizeParameter() const { return m_trailSize; }
    // The spin of each star, beside the framework's "Rotation" of the image.
    CEffectParameter *spinParameter() const { return m_spin; }

private:
    QList<QPainterPath> m_shapes;
    CEffectParameter *m_shape = nullptr;
    CEffectParameter *m_particleNumber = nullptr;
    CEffectParameter *m_particleSize = nullptr;
    CEffectParameter *m_trailSize = nullptr;
    CEffectParameter *m_spin = nullptr;
};
