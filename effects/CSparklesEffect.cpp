/*
 * Adds a few rectangles per frame at random places and leaves their further life to the particle
 * system. drawPoints prepares a fixed set of random points, pointFor picks one for a given sparkle
 * and frame, and addSparkle turns it into a particle. The points are stored as fractions of the
 * grid and scaled only in spawn. They must exist before spawn is called, which recompute and
 * compute both see to.
 */
#include "CSparklesEffect.h"

#include "CEffectParameter.h"

#include <QRandomGenerator>

CSparklesEffect::CSparklesEffect(const EffectCatalogueEntry &entry)
    : CSparklesEffect(entry, true)
{
}

CSparklesEffect::CSparklesEffect(const EffectCatalogueEntry &entry, bool withHeight)
    : CParticleEffect(entry)
{
    m_number = new CEffectParameter;
    m_number->initInt(5, 1, 10, QStringLiteral("Sparkle Number"), this, 10);
    m_lifeSpan = new CEffectParameter;
    m_lifeSpan->initFloat(0.0f, 0.0f, 0.9f, QStringLiteral("Sparkle LifeSpan"), this, 11);
    m_width = new CEffectParameter;
    m_width->initInt(1, 1, 90, QStringLiteral("Sparkle Width"), this, 12);
    if (withHeight && isMapping()) {
        m_height = new CEffectParameter;
        m_height->initInt(1, 1, 90, QStringLiteral("Sparkle Height"), this, 13);
    }
    setDefaultColors({QVexColor::fromQColor(QColor(0, 0, 0)),
                      QVexColor::fromQColor(QColor(255, 255, 255))},
                     2, paletteParameter()->colorMaxCount());
}

CSparklesEffect::~CSparklesEffect()
{
    waitForCompute();
}

void CSparklesEffect::drawPoints()
{
    // 0..1 inclusive, like the effect's random tables.
    QRandomGenerator own;
    QRandomGenerator *gen = randomDraws(&own, 1);
    m_points.resize(PointCount);
    for (QPointF &p : m_points) {
        const float x = float(gen->bounded(32768) / 32767.0);
        const float y = float(gen->bounded(32768) / 32767.0);
        p = QPointF(double(x), double(y));
    }
}

void CSparklesEffect::recompute(CEffectParameter *changed)
{
    drawPoints();
    CParticleEffect::recompute(changed);
}

void CSparklesEffect::compute()
{
    // A run that did not go through recompute may have no points yet; an existing set is kept.
    if (m_points.size() != PointCount)
        drawPoints();
    CParticleEffect::compute();
}

float CSparklesEffect::sparkleDecay() const
{
    // Life span 0 gives a decay of 0.4, and the maximum of 0.9 gives about 0.04.
    return (1.0f - m_lifeSpan->floatValue()) * 0.4f;
}

const QPointF &CSparklesEffect::pointFor(int i, int frame) const
{
    // A table value of 0.25 at frame 10 gives 250, which wraps to point 50. At frame 0 every
    // sparkle gets point 0.
    const qint64 k = qint64(randomFromTableA(i, 0.0f, 1.0f) * 100.0f * float(frame));
    return m_points.at(int(((k % PointCount) + PointCount) % PointCount));
}

void CSparklesEffect::addSparkle(int i, int x, int y, int width, int height, float decay)
{
    const int colours = paletteParameter()->colors().size();
    Particle p;
    p.x = x;
    p.y = y;
    p.width = width;
    p.height = height;
    p.trailLength = 0;
    p.hasTrail = false;
    p.decay = decay;
    // Cycles through the entries after the first: with 3 colours, sparkles 0, 1, 2 take entries 1,
    // 2, 1. A single colour leaves only entry 0, and the check also avoids a modulo by zero.
    p.colour = QColor::fromRgba64(
        indexColor(colours > 1 ? quint32(i % (colours - 1) + 1) : 0u));
    m_system.add(p);
}

void CSparklesEffect::spawn(int a)
{
    // pointFor indexes the full set, so without it no sparkle can be placed.
    if (m_points.size() != PointCount)
        return;
    const int w = qMin(m_width->intValue(), 99);
    const int h = isMapping() && m_height ? qMin(m_height->intValue(), 99) : 1;
    const float decay = sparkleDecay();
    const double gw = gridWidth();
    const double gh = gridHeight();
    for (int i = 0; i < m_number->intValue(); ++i) {
        const QPointF &p = pointFor(i, a);
        addSparkle(i, int(gw * p.x()), int(gh * p.y()), w, h, decay);
    }
}


#include "moc_CSparklesEffect.cpp"
