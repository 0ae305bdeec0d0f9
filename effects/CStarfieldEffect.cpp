/*
 * Starts one star every few frames near the grid centre and hands it to the particle system. spawn
 * derives start place, colour and angle from table values picked by frame number, so the same
 * frame yields the same star while tables and settings stay the same. Size, spin and trail come
 * from the parameters.
 */
#include "CStarfieldEffect.h"

#include "CEffectParameter.h"


#include <cmath>

CStarfieldEffect::CStarfieldEffect(const EffectCatalogueEntry &entry)
    : CParticleEffect(entry)
    , m_shapes(ParticleSystem::shapeList())
{
    m_shape = new CEffectParameter;
    m_shape->initChoice7(ParticleSystem::shapePictures(), QStringLiteral("Shape"), this, 10);
    m_particleNumber = new CEffectParameter;
    m_particleNumber->initInt(1, 1, 10, QStringLiteral("Particle number"), this, 11);
    m_particleSize = new CEffectParameter;
    m_particleSize->initInt(10, 1, 100, QStringLiteral("Particle size"), this, 12);
    m_trailSize = new CEffectParameter;
    m_trailSize->initInt(10, 1, 25, QStringLiteral("Trail size"), this, 13);
    m_spin = new CEffectParameter;
    m_spin->initFloat(0.0f, -5.0f, 5.0f, QStringLiteral("Rotation"), this, 14);

    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                      rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255), rgb(139, 0, 255),
                      rgb(255, 0, 255)},
                     2, paletteParameter()->colorMaxCount());
}

CStarfieldEffect::~CStarfieldEffect()
{
    waitForCompute();
}

int CStarfieldEffect::shapeIndex() const
{
    // A file may hold any number here; it is kept as read and saved back.
    const int i = m_shape->pictureIndex();
    // An index outside the list falls back to shape 0, while the parameter itself stays untouched.
    return i >= 0 && i < m_shapes.size() ? i : 0;
}

int CStarfieldEffect::starInterval() const
{
    // A higher number means a shorter gap: with the maximum of 10, number 1 gives 11 frames and
    // number 10 gives 2.
    return m_particleNumber->intMax() - m_particleNumber->intValue() + 2;
}



void CStarfieldEffect::spawn(int a)
{
    const int interval = qMax(1, starInterval());
    // Frame 0 passes this test, so a run opens with a star.
    if (a % interval != 0)
        return;
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    const int colours = paletteParameter()->colors().size();
    // Sets both the start distance and the colour, which are therefore linked: with 9 colours, 0.5
    // gives distance 10 and entry 5.
    const float r = randomFromTableA(a, 0.0f, 1.0f);
    const float theta = randomFromTableB(a, 0.0f, 1.0f) * 360.0f;
    // Between 5 and 15, so that no star starts exactly on the centre.
    const int rho = int(r * 10.0f + 5.0f);
    const float radians = theta * 0.017453292f;

    Particle p;
    p.x = w / 2 + int(std::cos(radians) * float(rho));
    p.y = h / 2 + int(std::sin(radians) * float(rho));
    p.path = m_shapes.value(shapeIndex());
    p.width = p.height = m_particleSize->intValue();
    p.vx = 1.0;
    p.vy = 1.0;
    // Spreads the loss of life over the whole duration: 100 ticks give 0.01. The lower bound of 1
    // avoids a division by zero.
    p.decay = 1.0f / float(qMax(1, int(durationTicks())));
    p.spin = m_spin->floatValue();
    // The direction from the centre also serves as the starting rotation, in degrees.
    p.angle = theta;
    p.trailLength = m_trailSize->intValue();
    p.gravity = 0.0;
    p.speed = 1.0f;
    p.hasTrail = true;
    p.centreWidth = w;
    p.centreHeight = h;
    // A random value of exactly 1 names an index past the palette, which
    // reads as black.
    p.colour = QColor::fromRgba64(indexColor(quint32(int(float(colours - 1) * r + 1.0f))));
    m_system.add(p);
}


#include "moc_CStarfieldEffect.cpp"
