/*
 * Adds four cosine waves per grid cell into an 8-bit buffer and colours the frame from it.
 * renderFrame() calls stepPlasma() to refill the buffer, then looks up each value through
 * m_levelMap in the gradient. The buffer must match the grid, so recompute() resizes it when the
 * size differs, after waiting for a running computation.
 */
#include "CPlasmaEffect.h"

#include "CEffectParameter.h"

#include <array>
#include <cmath>

namespace {

// Two periods of a cosine of amplitude 30 over 256 entries.
const std::array<qint32, 256> &cosTable()
{
    static const std::array<qint32, 256> table = [] {
        std::array<qint32, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = qint32(std::cos(double(i) * 0.04908734375) * 30.0);
        return t;
    }();
    return table;
}

} // namespace

CPlasmaEffect::CPlasmaEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    struct Spec { int id; const char *name; int min; int max; int value; };
    // Every id that stepPlasma() looks up has its row here, and it uses the parameter found
    // without a null check.
    static const Spec specs[8] = {
        {SizeXId, "Size X", 0, 20, 1},   {ColumnStep2Id, "Param", 0, 20, 2},
        {SizeYId, "Size Y", 0, 20, 1},   {RowStep2Id, "Param", 0, 20, 2},
        {SpeedXId, "Speed X", -5, 5, -1}, {ColumnSpeed2Id, "Param", -5, 5, 2},
        {SpeedYId, "Speed Y", -5, 5, 1},  {RowSpeed2Id, "Param", -5, 5, -1},
    };
    for (int i = 0; i < 8; ++i) {
        m_params[i] = new CEffectParameter;
        m_params[i]->initInt(specs[i].value, specs[i].min, specs[i].max,
                             QString::fromLatin1(specs[i].name), this, specs[i].id);
    }
    // The map starts as the identity, so a plasma value is its own gradient level.
    for (int i = 0; i < 256; ++i)
        m_levelMap[i] = quint16(i);
    setGradient(1.0f, true);
    allocate();
}

CPlasmaEffect::~CPlasmaEffect()
{
    waitForCompute();
}

int CPlasmaEffect::cosTableAt(int i)
{
    // The mask wraps any index into the table, so -1 reads entry 255.
    return cosTable()[size_t(i & 255)];
}

CEffectParameter *CPlasmaEffect::parameterById(int id) const
{
    for (CEffectParameter *p : m_params)
        if (p && p->id() == id)
            return p;
    // An id that no parameter carries gives null.
    return nullptr;
}

void CPlasmaEffect::allocate()
{
    m_plasma.fill(0, int(gridWidth() * gridHeight()));
}

void CPlasmaEffect::setPixelCount(quint32 count)
{
    // The new buffer is made by the recompute this starts, while no
    // computation runs.
    CEffectColor::setPixelCount(count);
}

void CPlasmaEffect::recompute(CEffectParameter *changed)
{
    // A running computation steps the buffer: it is resized only once that
    // computation has ended, whoever calls and whatever the base does next.
    if (m_plasma.size() != int(gridWidth() * gridHeight())) {
        waitForCompute();
        allocate();
    }
    CEffectColor::recompute(changed);
}

void CPlasmaEffect::stepPlasma(int frame)
{
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    if (m_plasma.size() < w * h)
        return;
    const int frames = qMax(frameCount(), 1);
    // t runs from 0 to 127 over the cycle, and 128 entries are one period of the table. Any whole
    // speed therefore shifts a wave by whole periods per cycle, and the loop closes. Frame 50 of
    // 100 gives t = 64.
    const quint8 t = quint8(int(float(frame) / float(frames) * 128.0f));
    auto value = [this](int id) { return parameterById(id)->intValue(); };
    // The cast wraps negative products into a valid phase: 64 times -1 becomes 192.
    m_start1 = quint8(t * value(SpeedXId));
    m_start2 = quint8(t * value(RowSpeed2Id));
    m_start3 = quint8(t * value(SpeedYId));
    m_start4 = quint8(t * value(ColumnSpeed2Id));
    const quint8 sizeX = quint8(value(SizeXId));
    const quint8 columnStep2 = quint8(value(ColumnStep2Id));
    const quint8 sizeY = quint8(value(SizeYId));
    const quint8 rowStep2 = quint8(value(RowStep2Id));

    const std::array<qint32, 256> &cos = cosTable();
    quint8 *out = m_plasma.data();
    m_rowWave1 = m_start1;
    m_rowWave2 = m_start2;
    for (int y = 0; y < h; ++y) {
        m_columnWave1 = m_start3;
        m_columnWave2 = m_start4;
        // The two row waves are constant along a row, so their sum is taken once per row.
        const qint32 row = cos[m_rowWave2] + cos[m_rowWave1];
        for (int x = 0; x < w; ++x) {
            // The sum lies between -120 and 120 and wraps to 8 bits, so -20 is stored as 236.
            out[y * w + x] = quint8(row + cos[m_columnWave2] + cos[m_columnWave1]);
            m_columnWave1 = quint8(m_columnWave1 + sizeX);
            m_columnWave2 = quint8(m_columnWave2 + columnStep2);
        }
        m_rowWave1 = quint8(m_rowWave1 + sizeY);
        m_rowWave2 = quint8(m_rowWave2 + rowStep2);
    }
}

void CPlasmaEffect::renderFrame(int k)
{
    QImage *image = beginLayerFrame(k);
    if (!image)
        return;
    stepPlasma(k);

    const int gw = int(gridWidth());
    const int w = qMin(gw, image->width());
    const int h = qMin(int(gridHeight()), image->height());
    if (m_plasma.size() < gw * h)
        return;
    const quint8 *plasma = m_plasma.constData();
    for (int y = 0; y < h; ++y) {
        QRgba64 *line = reinterpret_cast<QRgba64 *>(image->scanLine(y));
        // Rows are gw apart in the buffer even when the image is narrower, so the index uses gw,
        // not w. Value 236 reads position 60416.
        for (int x = 0; x < w; ++x)
            line[x] = indexColor(quint32(m_levelMap[plasma[y * gw + x]]) * 256u);
    }
    applyTransform(image);
}

#include "moc_CPlasmaEffect.cpp"
