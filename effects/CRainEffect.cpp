/*
 * Draws drops falling down the grid, each with a solid body and a fading tail. placeDrops builds
 * the drop list from table values picked by drop number, and styleDrops then fills in colour,
 * speed and sizes from the parameters and the palette. recompute and compute bring that list up to
 * date before handing over to CEffectColor. renderFrame only reads the list and works out each
 * position from the frame index, so no frame depends on the one before it.
 */
#include "CRainEffect.h"

#include "CEffectParameter.h"

CRainEffect::CRainEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_dropNumber = new CEffectParameter;
    m_dropNumber->initInt(50, 1, 100, QStringLiteral("Drop Number"), this, 13);
    m_dropSpeed = new CEffectParameter;
    m_dropSpeed->initInt(1, 0, 10, QStringLiteral("Drop Speed"), this, 10);
    m_dropWidth = new CEffectParameter;
    m_dropWidth->initInt(1, 5, 10, QStringLiteral("Drop Width"), this, 11);
    m_dropHeight = new CEffectParameter;
    m_dropHeight->initInt(1, 10, 30, QStringLiteral("Drop Height"), this, 12);
    m_trailSize = new CEffectParameter;
    m_trailSize->initInt(10, 1, 30, QStringLiteral("Trail Size"), this, 14);
    setDefaultColors({QVexColor::fromQColor(QColor(0, 0, 0)),
                      QVexColor::fromQColor(QColor(255, 255, 255))},
                     2, paletteParameter()->colorMaxCount());
    placeDrops();
}

CRainEffect::~CRainEffect()
{
    // Has to happen here: m_drops is destroyed before the base class destructor runs, and a
    // running computation may still be reading it.
    waitForCompute();
}

void CRainEffect::placeDrops()
{
    m_drops.clear();
    const double w = gridWidth();
    const double h = gridHeight();
    const int count = m_dropNumber->intValue();
    m_drops.reserve(count);
    for (int i = 0; i < count; ++i) {
        Particle drop;
        drop.x = int(w * double(randomFromTableA(i, 0.0f, 1.0f)));
        drop.y = int(h * double(randomFromTableB(i, 0.0f, 1.0f)));
        drop.width = m_dropWidth->intValue();
        drop.height = m_dropHeight->intValue();
        m_drops.append(drop);
    }
    styleDrops();
}

void CRainEffect::styleDrops()
{
    const int colours = paletteParameter()->colors().size();
    const int frames = frameCount();
    // Rows per frame before each drop's own factor of 1 to 2. With 100 rows, 50 frames and Drop
    // Speed 1 this is 2; without frames it is 0, which avoids a division by zero.
    const float speed =
        frames > 0 ? float(gridHeight()) / float(frames) * float(m_dropSpeed->intValue()) : 0.0f;
    for (int i = 0; i < m_drops.size(); ++i) {
        Particle &drop = m_drops[i];
        const float b = randomFromTableB(i, 0.0f, 1.0f);
        // Entry 0 is left to the background: with 4 colours, b = 0.5 gives int(2.5) = 2.
        drop.colour = QColor::fromRgba64(indexColor(quint32(int(float(colours - 1) * b + 1.0f))));
        drop.life = 1.0f;
        // The fall rate rides in the gravity field.
        drop.gravity = double(randomFromTableA(i, 0.0f, 1.0f) + 1.0f);
        drop.width = m_dropWidth->intValue();
        drop.height = m_dropHeight->intValue();
        drop.speed = speed;
        drop.trailLength = m_trailSize->intValue();
    }
}

void CRainEffect::recompute(CEffectParameter *changed)
{
    // A null parameter means everything may have changed. Any parameter other than the number
    // leaves the drops where they are.
    if (!changed || changed == m_dropNumber)
        placeDrops();
    else
        styleDrops();
    CEffectColor::recompute(changed);
}

void CRainEffect::compute()
{
    // A run started by loading or unfreezing skips recompute. The start
    // places depend only on the tables, the count and the grid, so placing
    // them again keeps every drop where it was.
    placeDrops();
    CEffectColor::compute();
}

void CRainEffect::renderFrame(int a)
{
    if (!beginBackgroundFrame(a))
        return;
    QImage *image = renderImage(a, 1);
    if (!image)
        return;
    image->fill(0);
    const int w = image->width();
    const int h = image->height();
    if (w <= 0 || h <= 0)
        return;
    for (const Particle &drop : qAsConst(m_drops)) {
        const int column = int(drop.x) % w;
        // A drop starting at row 90 with speed 2 and factor 1.5 has moved 30 rows by frame 10, and
        // on 100 rows its head is at 120 % 100 = 20.
        const int head = int(double(drop.speed) * drop.gravity * a + drop.y) % h;
        const int rows = drop.height + drop.trailLength;
        QColor colour = drop.colour;
        for (int j = 0; j < rows; ++j) {
            const float level =
                j < drop.height
                    ? 1.0f
                    : 1.0f - float(j - drop.height + 1) / float(qMax(1, drop.trailLength));
            int row = head - j;
            // Tail rows above the top edge come back in at the bottom.
            if (row < 0)
                row = ((row % h) + h) % h;
            colour.setGreenF(double(level));
            // Unlike rows, columns do not wrap: a drop wider than the space left is cut at the
            // right edge.
            for (int x = column; x < column + drop.width && x < w; ++x)
                image->setPixelColor(x, row, colour);
        }
    }
    applyTransform(image);
}

#include "moc_CRainEffect.cpp"
