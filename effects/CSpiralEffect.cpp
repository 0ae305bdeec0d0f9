/*
 * Paints a spiral as concentric rings, all filled from one conical gradient that is turned a
 * little between rings. buildPalette refreshes the palette and then rebuilds the gradient from it,
 * which also resets its angle. renderFrame leaves the gradient turned for the next frame's
 * innermost ring, so frames depend on being rendered in order.
 */
#include "CSpiralEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QPainterPath>

CSpiralEffect::CSpiralEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_radius = new CEffectParameter;
    m_radius->initInt(30, 0, 200, QStringLiteral("Radius"), this, 10);
    m_arms = new CEffectParameter;
    m_arms->initInt(1, 1, 10, QStringLiteral("Arm count"), this, 11);
    m_gradient = new CEffectParameter;
    m_gradient->initFloat(1.0f, 0.0f, 1.0f, QStringLiteral("Gradient"), this, 12);
    setGradient(1.0f, true);
}

CSpiralEffect::~CSpiralEffect()
{
    waitForCompute();
}

void CSpiralEffect::buildPalette()
{
    setGradient(m_gradient->floatValue(), true);
    CEffectColor::buildPalette();
    // The stops name positions on the palette just built, and every
    // computation starts turning from angle 0.
    buildGradient();
}

void CSpiralEffect::buildGradient()
{
    const int arms = qMax(1, m_arms->intValue());
    auto stop = [this](quint32 v) { return QColor::fromRgba64(indexColor(v)); };
    m_conical = QConicalGradient(int(gridWidth()) / 2, int(gridHeight()) / 2, 0.0);
    for (int i = 0; i < arms; ++i) {
        m_conical.setColorAt(double(i) / arms, stop(0));
        // Ends each arm just short of the next, because a gradient keeps one colour per position.
        // Two arms put stops at 0, 0.4999, 0.5 and 0.9999, giving a sharp edge between them.
        m_conical.setColorAt(double(i + 1) / arms - 0.0001, stop(65535));
    }
    m_conical.setColorAt(1.0, stop(65535));
}

void CSpiralEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    const int w = int(gridWidth());
    const QPointF centre(w / 2, int(gridHeight()) / 2);
    // Degrees per ring, in whole numbers: radius 30 gives 3, and anything below 10 gives 0, which
    // leaves the arms straight.
    const int twist = m_radius->intValue() / 10;
    double x = double(k) * 360.0 / double(qMax(1, frameCount()));

    QPainter painter(image);
    painter.fillRect(image->rect(), Qt::black);
    painter.setRenderHint(QPainter::Antialiasing, antialiased());
    for (int i = 0; i < w; ++i) {
        QPainterPath ring;
        ring.addEllipse(centre, i, i);
        // Under the path's default odd-even rule the inner circle cuts a hole in the outer one.
        ring.addEllipse(centre, i + 1, i + 1);
        painter.fillPath(ring, QBrush(m_conical));
        // The next ring, and the first ring of the next frame, turn on.
        m_conical.setAngle(x);
        x += twist;
    }
    painter.end();
    applyTransform(image);
}

#include "moc_CSpiralEffect.cpp"
