/*
 * Draws mirrored pairs of bars over a plain background, moving in from opposite edges towards the
 * middle. The parameters are read anew for each frame, and the position follows from the frame
 * number alone, so no state passes between frames.
 */
#include "CGridEffect.h"

#include "CEffectParameter.h"

#include <QPainter>

CGridEffect::CGridEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_size = new CEffectParameter;
    m_size->initInt(1, 1, 5, QStringLiteral("Size"), this, 10);
    m_width = new CEffectParameter;
    m_width->initInt(2, 2, 20, QStringLiteral("Width"), this, 11);
    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                      rgb(0, 255, 0)},
                     2, 5);
}

CGridEffect::~CGridEffect()
{
    waitForCompute();
}

void CGridEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;

    const quint32 w = quint32(image->width());
    const int h = image->height();
    QPainter p(image);
    p.fillRect(image->rect(), QColor::fromRgba64(indexColor(0)));

    const quint32 c = quint32(m_width->intValue());
    const quint32 size = quint32(qMax(1, m_size->intValue()));
    const quint32 step = (w / 2) / size;
    // Grids too narrow for the bars get the background alone rather than a
    // division by zero or a wrapped-around distance.
    const quint32 count = step > 0 ? (w / step) / 2 : 0;
    const quint32 g = w + 1 >= c ? (w - c + 1) / 2 : 0;
    const quint32 bars = quint32(qMax(1, paletteParameter()->colors().size() - 1));
    if (g != 0) {
        const quint64 half = quint64(qMax(1, frameCount() / 2));
        const int t = int(c / 2);
        for (quint32 i = 0; i < count; ++i) {
            // Each bar covers the distance g twice per cycle. With w = 40, c = 2, size 2, half =
            // 50 and k = 25, g is 19 and the bars stand at 9 and 19 % 19 = 0.
            const int pos = int((quint64(i) * step + quint64(k) * g / half) % g);
            const QColor col = QColor::fromRgba64(indexColor((i % bars) + 1));
            p.fillRect(pos - t, 0, int(c), h, col);
            p.fillRect(int(w) - t - pos, 0, int(c), h, col);
            p.fillRect(0, pos - t, int(w), int(c), col);
            p.fillRect(0, h - t - pos, int(w), int(c), col);
        }
    }
    // Painting has to end before the transform works on the same image.
    p.end();
    applyTransform(image);
}

#include "moc_CGridEffect.cpp"
