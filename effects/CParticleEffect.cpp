/*
 * Draws a looping particle animation: compute() empties the system and zeroes the call count, and
 * renderFrame() then spawns and moves particles, painting them only once a full cycle of calls has
 * run.
 */
#include "CParticleEffect.h"

#include <QPainter>

CParticleEffect::CParticleEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
    , m_system(this)
{
}

void CParticleEffect::recompute(CEffectParameter *changed)
{
    m_system.clear();
    CEffectColor::recompute(changed);
}

void CParticleEffect::compute()
{
    // Also here: a run started by loading or unfreezing skips recompute,
    // and a cancelled run leaves its particles behind.
    m_system.clear();
    m_framesRun = 0;
    CEffectColor::compute();
}

void CParticleEffect::renderFrame(int a)
{
    const int frames = renderFrames().frameCount();
    if (a < 0 || a >= frames)
        return;
    // With 100 frames, calls 1 to 100 only simulate and call 101 is the first to draw.
    if (m_framesRun < frames) {
        spawn(a);
        m_system.update();
        ++m_framesRun;
        return;
    }
    QImage *image = renderImage(a, 1);
    if (!image)
        return;
    image->fill(0);
    spawn(a);
    QPainter painter(image);
    m_system.paint(painter);
    m_system.update();
    ++m_framesRun;
    painter.end();
    applyTransform(image);
}

#include "moc_CParticleEffect.cpp"
