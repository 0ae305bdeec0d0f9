#pragma once

#include "CParticleEffect.h"

// "Explosion": bursts of particles thrown out from random points, falling
// under gravity and leaving trails.
class CExplosionEffect : public CParticleEffect
{
    Q_OBJECT
public:
    explicit CExplosionEffect(const EffectCatalogueEntry &entry);
    ~CExplosionEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CExplosionEffect(entry); }

    // Adds the burst that starts at this frame, if one does.
    void spawn(int frame) override;
    // The shape drawn: the stored "Shape" index when it names a shape,
    // else the circle.
    int shapeIndex() const;

    const QList<QPainterPath> &shapes() const { return m_shapes; }

    CEffectParameter *shapeParameter() const { return m_shape; }
    CEffectParameter *explosionNumberParameter() const { return m_explosionNumber; }
    CEffectParameter *particleNumberParameter() const { return m_particleNumber; }
    CEffectParameter *particleLifeParameter() const { return m_particleLife; }
    CEffectParameter *trailSizeParameter() const { return m_trailSize; }
    CEffectParameter *gravityParameter() const { return m_gravity; }

private:
    QList<QPainterPath> m_shapes;
    CEffectParameter *m_shape = nullptr;
    CEffectParameter *m_explosionNumber = nullptr;
    CEffectParameter *m_explosionSize = nullptr;
    CEffectParameter *m_particleNumber = nullptr;
    CEffectParameter *m_particleSize = nullptr;
    CEffectParameter *m_particleLife = nullptr;
    CEffectParameter *m_trailSize = nullptr;
    CEffectParameter *m_gravity = nullptr;
};
