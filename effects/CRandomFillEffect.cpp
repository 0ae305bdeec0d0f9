/*
 * Covers the grid with the next palette colour, point by point in random order, one colour per
 * stage. fillCells lists the points still free, and renderFrame copies the previous frame, draws
 * some of those points and removes them from the list. Frames therefore build on each other
 * through m_previous and m_freeCells and have to be rendered in ascending order. recompute and the
 * first frame of a run reset that state.
 */
#include "CRandomFillEffect.h"

#include "CEffectParameter.h"

#include <QPainter>
#include <QRandomGenerator>

#include <cstring>

CRandomFillEffect::CRandomFillEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_draws = randomDraws(&m_ownDraws, 2);
    m_pointWidth = new CEffectParameter;
    m_pointWidth->initInt(1, 1, 10, QStringLiteral("Point Width"), this, 10);
    if (effectType() != 2) {
        m_pointHeight = new CEffectParameter;
        m_pointHeight->initInt(1, 1, 10, QStringLiteral("Point Height"), this, 11);
    }
}

CRandomFillEffect::~CRandomFillEffect()
{
    waitForCompute();
}

int CRandomFillEffect::pointHeight() const
{
    // Strips have one row: a point is as high as the strip.
    return isMapping() && m_pointHeight ? qMax(1, m_pointHeight->intValue()) : 1;
}

int CRandomFillEffect::columns() const
{
    // Whole points only: a grid 10 wide with points 3 wide has 3 columns.
    return int(gridWidth()) / qMax(1, m_pointWidth->intValue());
}

int CRandomFillEffect::rows() const
{
    return int(gridHeight()) / pointHeight();
}

void CRandomFillEffect::fillCells(int count)
{
    const int c = columns();
    m_freeCells.clear();
    if (c <= 0)
        return;
    m_freeCells.reserve(count);
    const bool mapping = isMapping();
    // Row by row: with 4 columns, i = 5 becomes column 1, row 1.
    for (int i = 0; i < count; ++i)
        m_freeCells.append(QPoint(i % c, mapping ? i / c : 0));
}

void CRandomFillEffect::recompute(CEffectParameter *changed)
{
    fillCells(rows() * columns());
    m_stage = 0;
    m_previous = nullptr;
    CEffectColor::recompute(changed);
}

void CRandomFillEffect::fillPoint(QImage *image, const QPoint &cell, QRgba64 value) const
{
    const int pw = qMax(1, m_pointWidth->intValue());
    const int ph = pointHeight();
    const int x0 = qMax(0, cell.x() * pw);
    const int y0 = qMax(0, cell.y() * ph);
    const int x1 = qMin(image->width(), cell.x() * pw + pw);
    const int y1 = qMin(image->height(), cell.y() * ph + ph);
    for (int y = y0; y < y1; ++y) {
        // Writing pixels as QRgba64 requires an image with 64 bits per pixel.
        QRgba64 *line = reinterpret_cast<QRgba64 *>(image->scanLine(y));
        for (int x = x0; x < x1; ++x)
            line[x] = value;
    }
}

void CRandomFillEffect::renderFrame(int a)
{
    if (!beginFrame(a))
        return;
    QImage *image = renderImage(a, 0);
    if (!image)
        return;
    // A run that starts again (a cancelled one may have left the list half
    // used) begins with every point free.
    if (a == 0 && renderedFrames() == 1) {
        fillCells(rows() * columns());
        m_previous = nullptr;
        m_draws = randomDraws(&m_ownDraws, 2);
    }
    QImage *previous = m_previous;
    m_currentLayerImage = image;
    m_previous = image;

    const int n = qMax(1, palette().size());
    const int frames = frameCount();
    // 103 frames and 4 colours give 25 frames per stage, with 3 frames left over. With fewer
    // frames than colours, each frame is a stage of its own.
    const int perStage = qMax(frames / n, 1);
    m_stage = a / perStage;
    const int rest = a % perStage;
    // Shares the free points among the frames left in the stage: 200 points at rest 1 of 25 give
    // 200 / 24 = 8. In the last frame the divisor is 1, so all remaining points are drawn. It
    // cannot reach 0, as rest stays below perStage.
    const int quota = m_freeCells.size() / (perStage - rest);
    const QRgba64 base = indexColor(quint32(m_stage % n));
    const QRgba64 next = indexColor(quint32((m_stage + 1) % n));

    auto copyPrevious = [&] {
        if (!previous || previous == image)
            return;
        // A raw copy is valid only when both size and format match.
        if (previous->size() == image->size() && previous->format() == image->format()) {
            std::memcpy(image->bits(), previous->constBits(), size_t(image->sizeInBytes()));
        } else {
            QPainter p(image);
            // Replaces the target pixels, alpha included, instead of blending over them.
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, *previous);
        }
    };

    if (a == 0 || rest == 0) {
        // A stage opens with its base colour over the whole image, so nothing needs copying.
        image->fill(QColor::fromRgba64(base));
    } else if (a > perStage * n) {
        // Leftover frames after the last stage hold the picture: in the example of 103 frames,
        // frame 100 fills with the first colour and 101 and 102 repeat it.
        copyPrevious();
    } else {
        copyPrevious();
        QRandomGenerator *random = m_draws;
        for (int drawn = 0; drawn < quota && !m_freeCells.isEmpty(); ++drawn) {
            const int o = int(random->bounded(quint32(m_freeCells.size())));
            fillPoint(image, m_freeCells.at(o), next);
            // Taking the point out keeps it from being drawn twice in one stage.
            m_freeCells.remove(o);
        }
        if (m_freeCells.isEmpty())
            fillCells(columns() * int(gridHeight()) / pointHeight());
    }
    applyTransform(image);
}

#include "moc_CRandomFillEffect.cpp"
