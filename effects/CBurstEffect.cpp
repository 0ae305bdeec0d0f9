#include "CBurstEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QRadialGradient>

CBurstEffect::CBurstEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_colorWidth = new CEffectParameter;
    m_colorWidth->initInt(50, 10, 900, QStringLiteral("Color Width"), this, 10);
    m_gradient = new CEffectParameter;
    m_gradient->initFloat(1.0f, 0.0f, 1.0f, QStringLiteral("Gradient"), this, 11);
    setGradient(1.0f, true);
}

CBurstEffect::~CBurstEffect()
{
    waitForCompute();
}

void CBurstEffect::buildPalette()
{
    // Taken here, under the write lock, rather than when the parameter
    // changes: a value read from a file reaches the blend this way too.
    setGradient(m_gradient->floatValue(), true);
    CEffectColor::buildPalette();
}

void CBurstEffect::renderFrame(int k)
{
    // Both passes draw every frame: a frame depends on its index alone.
    if (k < 0 || k >= renderFrames().frameCount())
        return;
    QImage *image = renderImage(k, 0);
    m_currentLayerImage = image;
    if (!image)
        return;
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    const int frames = qMax(1, frameCount());

    QRadialGradient gradient(w * 0.5, h * 0.5, m_colorWidth->intValue());
    gradient.setSpread(QGradient::RepeatSpread);
    const double e = double(float(k) / float(frames));
    const quint32 p = quint32(int((1.0 - e) * 65535.0)) & 0xFFFFu;
    auto stop = [this](quint32 v) { return QColor::fromRgba64(indexColor(v)); };
    gradient.setColorAt(0.0, stop(p));
    if (e - 0.00001 >= 0.0)
        gradient.setColorAt(e - 0.00001, stop(65535));
    // At e = 0 this replaces the stop at 0.
    gradient.setColorAt(e, stop(0));
    gradient.setColorAt(1.0, stop(p));

    QPainter painter(image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.fillRect(0, 0, w, h, QBrush(gradient));
    painter.end();
    applyTransform(image);
}

#include "moc_CBurstEffect.cpp"
