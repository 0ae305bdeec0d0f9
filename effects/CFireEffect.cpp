#include "CFireEffect.h"

#include "CEffectParameter.h"

CFireEffect::CFireEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    m_flameCount = new CEffectParameter;
    m_flameCount->initInt(20, 1, 100, QStringLiteral("Number of flames"), this, 10);
    m_flameWidth = new CEffectParameter;
    m_flameWidth->initInt(20, 10, 200, QStringLiteral("Flame Width"), this, 11);
    m_flameHeight = new CEffectParameter;
    m_flameHeight->initInt(50, 1, 100, QStringLiteral("Flame Height"), this, 12);
    m_hotspot = new CEffectParameter;
    m_hotspot->initInt(250, 10, 255, QStringLiteral("Hotspot"), this, 13);

    setGradient(1.0f, true);
    setDefaultColors({rgb(0, 0, 0), rgb(255, 0, 0), rgb(255, 255, 0), rgb(255, 255, 255)}, 2, 4);
    m_sourceRow = 1;
    allocate(gridHeight());
}

CFireEffect::~CFireEffect()
{
    waitForCompute();
}

void CFireEffect::allocate(quint32 rows)
{
    m_rowOffset.fill(0, int(rows) + 2);
    m_heat.fill(0, (int(rows) + 2) * int(gridWidth()));
}

void CFireEffect::setPixelCount(quint32 count)
{
    // The running computation reads the buffers: stop it before they go.
    waitForCompute();
    CEffectColor::setPixelCount(count);
}

int CFireEffect::frameCount() const
{
    return CEffectColor::frameCount();
}

// Reads in the flat buffer; neighbours of the first and last columns are
// the cells of the adjacent rows. Reads outside the buffer (a grid one
// cell wide) count as cold.
quint8 CFireEffect::heatAt(qint64 index) const
{
    return index >= 0 && index < m_heat.size() ? m_heat.at(int(index)) : 0;
}

void CFireEffect::spawn(int step)
{
    const int w = int(gridWidth());
    if (w <= 0 || m_rowOffset.size() <= m_sourceRow)
        return;
    quint8 *source = m_heat.data() + m_rowOffset.at(m_sourceRow);
    std::fill(source, source + w, quint8(0));
    const int flames = m_flameCount->intValue();
    const int width = m_flameWidth->intValue();
    const quint8 hot = quint8(qBound(0, m_hotspot->intValue(), 255));
    int i = 0;
    while (i < w) {
        const float t = randomFromTableA(i + step * w, 0.0f, 1.0f);
        if (t * 100.0f < float(flames)) {
            const int b = qMax(1, int(float(width - 1) * t + 1.0f));
            for (int c = 0; c < b && i < w; ++c, ++i)
                source[i] = hot;
            // Cells past the row end are skipped, not wrapped.
            if (i >= w)
                break;
        } else {
            ++i;
        }
    }
}

void CFireEffect::propagate()
{
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    if (w <= 0 || m_rowOffset.size() < h + 2)
        return;
    quint8 *heat = m_heat.data();
    const qint32 *offset = m_rowOffset.constData();
    // Once the rows are laid out (recompute) and the grid is two cells wide
    // or more, every neighbour lies inside the buffer: the cells are read
    // without the check, which costs more than the sum on a large grid.
    bool inside = w >= 2 && qint64(m_heat.size()) >= qint64(h + 2) * w;
    for (int r = 0; inside && r < h + 2; ++r)
        inside = offset[r] == qint64(r) * w;
    for (int i = 0; i < w; ++i) {
        for (int j = m_sourceRow; j <= h; ++j) {
            const qint64 row = offset[j];
            const qint64 below = offset[j - 1];
            const qint64 above = offset[j + 1];
            int sum;
            if (inside) {
                const quint8 *c = heat + row + i;
                sum = heat[below + i] + c[-2] + c[-1] + c[0] + c[1] + c[2] + heat[above + i];
            } else {
                sum = heatAt(below + i) + heatAt(row + i - 2) + heatAt(row + i - 1) + heatAt(row + i)
                      + heatAt(row + i + 1) + heatAt(row + i + 2) + heatAt(above + i);
            }
            heat[above + i] = quint8(sum / 7);
        }
    }
}

void CFireEffect::recompute(CEffectParameter *changed)
{
    const int h = int(gridHeight());
    const int w = int(gridWidth());
    if (m_rowOffset.size() != h + 2 || m_heat.size() != (h + 2) * w)
        allocate(quint32(h));
    // The warm-up runs when the computation starts, on its thread: a whole
    // cycle of steps on the editing thread for every change would stall it,
    // most of all while a file is read and every parameter is set in turn,
    // and a run cancelled before it starts skips it.
    m_warmUpPending = true;
    CEffectColor::recompute(changed);
}

bool CFireEffect::warmUp()
{
    const int w = int(gridWidth());
    for (int r = 0; r < m_rowOffset.size(); ++r)
        m_rowOffset[r] = r * w;
    m_heat.fill(0);
    const int frames = frameCount();
    for (int k = 0; k < frames; ++k) {
        if (isCancelRequested())
            return false;
        spawn(k);
        propagate();
    }
    return true;
}

void CFireEffect::compute()
{
    if (m_warmUpPending) {
        if (!warmUp())
            return;
        m_warmUpPending = false;
    }
    CEffectColor::compute();
}

void CFireEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    spawn(k);
    propagate();

    const int w = qMin(int(gridWidth()), image->width());
    const int h = qMin(int(gridHeight()), image->height());
    for (int y = 0; y < h; ++y) {
        QRgba64 *line = reinterpret_cast<QRgba64 *>(image->scanLine(y));
        const qint64 row = m_rowOffset.value(h + 1 - y);
        for (int x = 0; x < w; ++x)
            line[x] = indexColor(quint32(heatAt(row + x)) * 256u);
    }
    applyTransform(image);
}

#include "moc_CFireEffect.cpp"
