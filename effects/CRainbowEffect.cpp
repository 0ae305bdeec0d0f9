/*
 * Fills the grid with a repeating linear gradient that slides along the chosen angle. buildPalette
 * passes the gradient setting to the base class, and renderFrame places the gradient line for its
 * frame and paints it through QPainter. Both ends of the line are set anew in every frame, so
 * nothing carries over from the previous one.
 */
#include "CRainbowEffect.h"

#include "CEffectParameter.h"

#include <QPainter>

#include <cmath>

CRainbowEffect::CRainbowEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_colorWidth = new CEffectParameter;
    m_colorWidth->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Color width"), this, 10);
    m_angle = new CEffectParameter;
    m_angle->initInt(0, 0, 360, QStringLiteral("Angle"), this, 11);
    m_gradient = new CEffectParameter;
    m_gradient->initFloat(1.0f, 0.0f, 1.0f, QStringLiteral("Gradient"), this, 12);
    setGradient(1.0f, true);
    setAntialiased(true);

    // Raw positions from the start to the end of the palette, whatever its
    // size: the gradient then walks the palette entry by entry.
    m_linear = QLinearGradient(0, 0, 1, 0);
    m_linear.setSpread(QGradient::RepeatSpread);
    m_linear.setColorAt(0.0, QColor::fromRgba64(0, 65535, 0, 65535));
    m_linear.setColorAt(1.0, QColor::fromRgba64(65535, 65535, 0, 65535));
}

CRainbowEffect::~CRainbowEffect()
{
    waitForCompute();
}

void CRainbowEffect::buildPalette()
{
    // Set before the base class builds the palette, so that the build sees the current value.
    setGradient(m_gradient->floatValue(), true);
    CEffectColor::buildPalette();
}

void CRainbowEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    const int w = int(gridWidth());
    const int n = paletteParameter()->colors().size();
    // Length of one period. At width 0 the whole palette fits the grid width; with w = 100, 3
    // colours and width 0.5 it is 100 * 2 * 0.5 + 100 = 200.
    const float length = float(w) * float(n - 1) * m_colorWidth->floatValue() + float(w);
    const int frames = qMax(1, renderFrames().frameCount());
    // The shift reaches a full period only at k = frames, so the last frame leads into frame 0
    // without a jump.
    const float h = (float(k) / float(frames)) * length;
    const double a = m_angle->intValue() * 0.017453292519943295;
    const double c = std::cos(a);
    const double s = std::sin(a);
    m_linear.setStart(c * h, s * h);
    m_linear.setFinalStop(c * length + c * h, s * length + s * h);

    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, antialiased());
    painter.fillRect(0, 0, w, int(gridHeight()), QBrush(m_linear));
    painter.end();
    applyTransform(image);
}

#include "moc_CRainbowEffect.cpp"
