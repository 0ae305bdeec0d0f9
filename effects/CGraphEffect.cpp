/*
 * Draws a moving sine curve as a row of bars, one every pitch columns. buildBrushes() prepares one
 * bar image for each palette colour but the first, and renderFrame() places them along the curve,
 * cycling through the colours. The bars in m_brushes must be current before frames are rendered,
 * so both recompute() and compute() build them before calling the base class.
 */
#include "CGraphEffect.h"

#include "CEffectParameter.h"

#include <QPainter>

#include <cmath>
#include <limits>

CGraphEffect::CGraphEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_height = new CEffectParameter;
    m_height->initInt(10, 1, 100, QStringLiteral("Height"), this, 10);
    m_width = new CEffectParameter;
    m_width->initInt(10, 1, 100, QStringLiteral("Width"), this, 11);
    m_pitch = new CEffectParameter;
    m_pitch->initInt(10, 0, 100, QStringLiteral("Pitch"), this, 12);
    m_frequency = new CEffectParameter;
    m_frequency->initInt(2, 0, 10, QStringLiteral("Frequency"), this, 13);
    m_amplitude = new CEffectParameter;
    m_amplitude->initFloat(1.0f, 0.0f, 2.0f, QStringLiteral("Amplitude"), this, 14);
    m_offset = new CEffectParameter;
    m_offset->initFloat(0.0f, -1.0f, 1.0f, QStringLiteral("Offset"), this, 15);
    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                      rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255), rgb(139, 0, 255),
                      rgb(255, 0, 255)},
                     2, paletteParameter()->colorMaxCount());
}

CGraphEffect::~CGraphEffect()
{
    // A running computation uses m_brushes, so it has to end before the members are destroyed.
    waitForCompute();
}

void CGraphEffect::buildBrushes()
{
    const int n = paletteParameter()->colors().size();
    const int width = m_width->intValue();
    const int h = m_height->intValue() < 2 ? 1 : m_height->intValue();
    // One row high: the step is infinite and the only row stays dark.
    const double step = h / 2 > 0 ? 1.0 / double(h / 2) : std::numeric_limits<double>::infinity();
    // An empty palette would otherwise ask for -1 bars.
    m_brushes.resize(qMax(0, n - 1));
    for (int k = 0; k < m_brushes.size(); ++k) {
        QImage brush(width, h, QImage::Format_RGBA64);
        QColor c = QColor::fromRgba64(indexColor(quint32(k + 1)));
        float v = 0.0f;
        for (int r = 0; r < h; ++r) {
            c.setGreenF(double(v <= 1.0f ? v : 2.0f - v));
            const QRgba64 px = c.rgba64();
            QRgba64 *line = reinterpret_cast<QRgba64 *>(brush.scanLine(r));
            std::fill(line, line + width, px);
            // A height of 10 gives a step of 0.2, so v reaches about 1 at row 5. With a single row
            // the loop ends before the infinite v is used.
            v = float(double(v) + step);
        }
        m_brushes[k] = brush;
    }
}

void CGraphEffect::recompute(CEffectParameter *changed)
{
    buildBrushes();
    CEffectColor::recompute(changed);
}

void CGraphEffect::compute()
{
    // A run started by loading or unfreezing skips recompute.
    buildBrushes();
    CEffectColor::compute();
}

void CGraphEffect::renderFrame(int a)
{
    if (!beginBackgroundFrame(a))
        return;
    QImage *image = renderImage(a, 1);
    if (!image)
        return;
    image->fill(0);
    // Happens with fewer than two palette colours. Leaving here also keeps the modulo by the
    // number of bars below from dividing by zero.
    if (m_brushes.isEmpty()) {
        applyTransform(image);
        return;
    }
    const int w = int(gridWidth());
    const float h = float(gridHeight());
    const int frequency = m_frequency->intValue();
    const float amplitude = m_amplitude->floatValue();
    const float offset = m_offset->floatValue();
    const int halfHeight = m_height->intValue() / 2;
    // The pitch parameter allows 0, with which the loop over x would never advance.
    const int pitch = qMax(m_pitch->intValue(), 1);
    const double frames = qMax(1, frameCount());

    QPainter painter(image);
    // Pixels are replaced, not blended, so where bars are wider than the pitch the later one
    // covers the earlier.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    int k = 0;
    for (int x = 0; x < w; x += pitch) {
        // The wave completes frequency periods over frameCount() frames, so the animation loops
        // without a jump. With 100 frames and frequency 2, a + x = 25 is half a turn.
        const float angle = float(double((a + x) * frequency) * 6.28318531 / frames);
        const float v = (std::sin(angle) + 1.0f) * 0.5f - 0.5f;
        // Centres the bar on the curve. With height 100, bar height 10, amplitude 1 and offset 0,
        // v = 0 gives y = 45 and v = 0.5 gives 95; a positive offset moves the curve up.
        const int y = int((amplitude * v - offset + 0.5f) * h - float(halfHeight));
        painter.drawImage(x, y, m_brushes.at(k));
        k = (k + 1) % m_brushes.size();
    }
    // The painter has to let go of the image before the transform works on it.
    painter.end();
    applyTransform(image);
}

#include "moc_CGraphEffect.cpp"
