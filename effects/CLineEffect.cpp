/*
 * Divides the width into one segment per colour after the background and moves two bars of that
 * colour through it in opposite directions. Each frame is worked out from its number and the
 * current parameters.
 */
#include "CLineEffect.h"

#include "CEffectParameter.h"

#include <QPainter>

CLineEffect::CLineEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_size = new CEffectParameter;
    m_size->initInt(2, 2, 20, QStringLiteral("Size"), this, 10);
    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                      rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255), rgb(139, 0, 255),
                      rgb(255, 0, 255)},
                     2, 10);
}

CLineEffect::~CLineEffect()
{
    waitForCompute();
}

void CLineEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;

    const quint32 w = quint32(image->width());
    const int h = image->height();
    QPainter p(image);
    p.fillRect(image->rect(), QColor::fromRgba64(indexColor(0)));

    const quint32 b = quint32(m_size->intValue());
    // At least 1, since it divides the width below.
    const quint32 m = quint32(qMax(1, paletteParameter()->colors().size() - 1));
    // A grid narrower than a bar has no room for a segment: background only.
    const quint32 spacing = w > b ? (w - b) / m : 0u;
    if (spacing > 0) {
        const quint64 half = quint64(qMax(1, frameCount() / 2));
        // With spacing 5, half = 50 and k = 25, d is 2: the first pair stands at 2 and 3. When d
        // wraps to 0 the two bars trade ends, which goes unseen because they share a colour.
        const quint64 d = (quint64(spacing) * quint64(k) / half) % spacing;
        for (quint32 i = 0; i < m; ++i) {
            const QColor c = QColor::fromRgba64(indexColor(i + 1));
            p.fillRect(int(quint64(i) * spacing + d), 0, int(b), h, c);
            p.fillRect(int(qint64(i + 1) * spacing - qint64(d)), 0, int(b), h, c);
        }
    }
    p.end();
    applyTransform(image);
}

#include "moc_CLineEffect.cpp"
