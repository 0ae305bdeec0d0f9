#include "CSparklesEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QRandomGenerator>

CSparklesEffect::CSparklesEffect(const EffectCatalogueEntry &entry)
    : CSparklesEffect(entry, true)
{
}

CSparklesEffect::CSparklesEffect(const EffectCatalogueEntry &entry, bool withHeight)
    : CEffectColor(entry)
    , m_system(this)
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
    QRandomGenerator *gen = QRandomGenerator::global();
    m_points.resize(PointCount);
    for (QPointF &p : m_points) {
        const float x = float(gen->bounded(32768) / 32767.0);
        const float y = float(gen->bounded(32768) / 32767.0);
        p = QPointF(double(x), double(y));
    }
}

void CSparklesEffect::recompute(CEffectParameter *changed)
{
    m_system.clear();
    drawPoints();
    CEffectColor::recompute(changed);
}

void CSparklesEffect::compute()
{
    // Also here: a run started by loading or unfreezing skips recompute,
    // and a cancelled run leaves its particles behind.
    m_system.clear();
    if (m_points.size() != PointCount)
        drawPoints();
    m_framesRun = 0;
    CEffectColor::compute();
}

float CSparklesEffect::sparkleDecay() const
{
    return (1.0f - m_lifeSpan->floatValue()) * 0.4f;
}

const QPointF &CSparklesEffect::pointFor(int i, int frame) const
{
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
    p.colour = QColor::fromRgba64(
        indexColor(colours > 1 ? quint32(i % (colours - 1) + 1) : 0u));
    m_system.add(p);
}

void CSparklesEffect::spawnSparkles(int a)
{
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

void CSparklesEffect::renderFrame(int a)
{
    const int frames = renderFrames().frameCount();
    if (a < 0 || a >= frames)
        return;
    // The first pass only plays the cycle, so that the drawn one begins
    // with what the end of the cycle leaves behind.
    if (m_framesRun < frames) {
        spawnSparkles(a);
        m_system.update();
        ++m_framesRun;
        return;
    }
    QImage *image = renderImage(a, 1);
    if (!image)
        return;
    image->fill(0);
    spawnSparkles(a);
    QPainter painter(image);
    m_system.paint(painter);
    m_system.update();
    ++m_framesRun;
    painter.end();
    applyTransform(image);
}
