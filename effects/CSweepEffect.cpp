/*
 * Draws each frame as two neighbouring palette colours split by an edge that moves right, the next
 * colour growing in from the left. The frames are shared out evenly among the colours. With
 * direction change on, the image is then turned by an amount that follows from the colour's number
 * and is held in m_quarterTurns, so the frames of a step rely on its first frame having been
 * rendered before them.
 */
#include "CSweepEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QTransform>

CSweepEffect::CSweepEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_directionChange = new CEffectParameter;
    m_directionChange->initBool(false, QStringLiteral("Direction Change"), this, 10);
}

CSweepEffect::~CSweepEffect()
{
    waitForCompute();
}

int CSweepEffect::naturalStepCount() const
{
    return paletteParameter()->colors().size() * int(gridWidth());
}

int CSweepEffect::frameCount() const
{
    return CEffectColor::frameCount();
}

void CSweepEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;

    const int w = image->width();
    const int h = image->height();
    const int n = qMax(1, paletteParameter()->colors().size());
    // 100 frames and 4 colours give s = 25; frame 30 is then e = 1 and f = 5, and on 20 columns
    // the edge stands at x = 4.
    const int s = qMax(1, qRound(qMax(float(frameCount()) / float(n), 1.0f)));
    const int e = k / s;
    const int f = k % s;
    const int current = e % n;
    const int next = (e + 1) % n;

    {
        // The block ends the painter before the image it paints on is replaced below.
        QPainter p(image);
        p.fillRect(0, 0, w, h, QColor::fromRgba64(indexColor(quint32(next))));
        const int x = int(float(w) * (float(f) / float(s)));
        p.fillRect(x, 0, w, h, QColor::fromRgba64(indexColor(quint32(current))));
    }

    if (m_directionChange->boolValue()) {
        if (f == 0)
            m_quarterTurns = h == 1 ? current % 2 : current % 4;
        if (m_quarterTurns != 0) {
            QTransform t;
            // A single row only flips by 180 degrees, since a quarter turn would make it a column.
            // The fast mode does not blend pixels, which would corrupt colour references.
            t.rotate(m_quarterTurns * (h == 1 ? 180 : 90));
            *image = image->transformed(t, Qt::FastTransformation);
        }
    }
    applyTransform(image);
}

#include "moc_CSweepEffect.cpp"
