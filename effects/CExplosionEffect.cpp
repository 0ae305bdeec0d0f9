/*
 * Decides on which frames a burst starts and fills the particle system with its particles. The
 * constructor sets up the parameters, and spawn() reads them anew for each burst, so the particles
 * of a burst share everything but their velocity.
 */
#include "CExplosionEffect.h"

#include "CEffectParameter.h"


CExplosionEffect::CExplosionEffect(const EffectCatalogueEntry &entry)
    : CParticleEffect(entry)
    , m_shapes(ParticleSystem::shapeList())
{
    m_shape = new CEffectParameter;
    m_shape->initChoice7(ParticleSystem::shapePictures(), QStringLiteral("Shape"), this, 10);
    m_explosionNumber = new CEffectParameter;
    m_explosionNumber->initInt(5, 1, 50, QStringLiteral("Explosion number"), this, 11);
    m_explosionSize = new CEffectParameter;
    m_explosionSize->initInt(5, 0, 100, QStringLiteral("Explosion size"), this, 12);
    m_particleNumber = new CEffectParameter;
    m_particleNumber->initInt(10, 1, 100, QStringLiteral("Particle number"), this, 13);
    m_particleSize = new CEffectParameter;
    m_particleSize->initInt(10, 1, 100, QStringLiteral("Particle size"), this, 14);
    m_particleLife = new CEffectParameter;
    m_particleLife->initFloat(0.0f, 0.0f, 0.9f, QStringLiteral("Particle life"), this, 15);
    m_trailSize = new CEffectParameter;
    m_trailSize->initInt(10, 1, 25, QStringLiteral("Trail size"), this, 16);
    m_gravity = new CEffectParameter;
    m_gravity->initFloat(0.0f, 0.0f, 10.0f, QStringLiteral("Gravity"), this, 17);

    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                      rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255), rgb(139, 0, 255),
                      rgb(255, 0, 255)},
                     2, paletteParameter()->colorMaxCount());
}

CExplosionEffect::~CExplosionEffect()
{
    // Must happen here: once this destructor ends, m_shapes is gone and spawn() no longer resolves
    // to this class, while a running computation could still need both.
    waitForCompute();
}

int CExplosionEffect::shapeIndex() const
{
    // A file may hold any number here; it is kept as read and saved back.
    const int i = m_shape->pictureIndex();
    return i >= 0 && i < m_shapes.size() ? i : 0;
}



void CExplosionEffect::spawn(int a)
{
    // With 200 frames and 5 explosions the interval is 40, so bursts start at frames 0, 40, 80,
    // 120 and 160. With more explosions than frames it becomes 1 and every frame starts one.
    int interval = frameCount() / qMax(1, m_explosionNumber->intValue());
    if (interval <= 1)
        interval = 1;
    if (a % interval != 0)
        return;
    const int k = a / interval;
    const quint32 w = gridWidth();
    const quint32 h = gridHeight();
    // Keeps the centre out of the outer sixths of the grid: for a width of 60, random values from
    // 0 to 1 give 10 to 50.
    const int cx = int(float(5 * w / 6 - w / 6) * randomFromTableA(a, 0.0f, 1.0f) + float(w / 6));
    const int cy = int(float(5 * h / 6 - h / 6) * randomFromTableB(a, 0.0f, 1.0f) + float(h / 6));
    const int colours = paletteParameter()->colors().size();
    // Skips palette entry 0 when there are others. With 9 colours, bursts 0 to 7 take entries 1 to
    // 8 and burst 8 starts again at 1.
    const quint32 index = colours > 1 ? quint32(k % (colours - 1) + 1) : 0u;

    Particle p;
    p.x = cx;
    p.y = cy;
    p.path = m_shapes.value(shapeIndex());
    p.width = p.height = m_particleSize->intValue();
    // A life of 0 gives a decay of 0.05 and the upper limit of 0.9 gives about 0.005, so within
    // its range the decay stays above zero.
    p.decay = (1.0f - m_particleLife->floatValue()) * 0.05f;
    p.spin = 0.0f;
    p.trailLength = m_trailSize->intValue();
    p.gravity = double(m_gravity->floatValue());
    p.speed = float(m_explosionSize->intValue()) / 10.0f;
    p.hasTrail = true;
    p.angle = 0.0f;
    p.colour = QColor::fromRgba64(indexColor(index));
    const int count = m_particleNumber->intValue();
    // Table positions start at the frame number, so bursts closer together than the particle count
    // share some velocities. A random 0.75 becomes a velocity of 1, within -2 to 2.
    for (int j = a; j - a < count; ++j) {
        p.vx = double(randomFromTableA(j, 0.0f, 1.0f)) * 4.0 - 2.0;
        p.vy = double(randomFromTableB(j, 0.0f, 1.0f)) * 4.0 - 2.0;
        m_system.add(p);
    }
}


#include "moc_CExplosionEffect.cpp"
