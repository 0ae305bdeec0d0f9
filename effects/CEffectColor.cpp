#include "CEffectColor.h"

#include "CEffectParameter.h"

#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QPainter>
#include <QRandomGenerator>
#include <QReadLocker>
#include <QThread>
#include <QTransform>
#include <QWriteLocker>
#include <QtDebug>

#include <vector>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QVexColor &blackColor()
{
    static const QVexColor black = QVexColor::fromGlobalColor(Qt::black);
    return black;
}

// Entry j of a gradient segment, from the segment's step: its first
// colour's nine values, then the differences to the next colour's. The
// palette table is built with it, and PixelReader computes entries with it
// rather than reading them from the table.
void gradientEntry(const float *step, int j, int flat, int perSegment, float (&values)[QVexColor::ComponentCount])
{
    const float t = j < flat ? 0.0f : qMin(1.0f, float(j - flat) / float(perSegment - flat));
    const float *delta = step + QVexColor::ComponentCount;
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        values[i] = step[i] + delta[i] * t;
}

} // namespace

QVexColor CEffectColor::rgb(int r, int g, int b)
{
    return QVexColor::fromQColor(QColor(r, g, b));
}

CEffectColor::CEffectColor(const EffectCatalogueEntry &entry)
    : CEffect(entry)
{
    m_renderSet = &m_frameSets[0];
    m_displaySet = &m_frameSets[1];
    m_nextDisplay = 0;

    m_gridWidth = 100;
    m_gridHeight = isMapping() ? 100 : 1;
    m_gridImage = QImage(int(m_gridWidth), int(m_gridHeight), QImage::Format_ARGB32_Premultiplied);
    m_gridImage.fill(0);

    // The tables are 0..1 inclusive on every platform, whatever the width
    // of the C library's generator.
    // The global generator locks for every call: both tables take their
    // words in one draw, in the order single draws would give them (the top
    // 15 bits of a word are what bounded(32768) returns).
    std::vector<quint32> words(2 * RandomTableSize);
    QRandomGenerator own;
    randomDraws(&own, 0)->fillRange(words.data(), qsizetype(words.size()));
    m_randomTableA.resize(RandomTableSize);
    m_randomTableB.resize(RandomTableSize);
    float *a = m_randomTableA.data();
    float *b = m_randomTableB.data();
    for (int i = 0; i < RandomTableSize; ++i) {
        a[i] = float((words[size_t(2 * i)] >> 17) / 32767.0);
        b[i] = float((words[size_t(2 * i + 1)] >> 17) / 32767.0);
    }

    QList<QVexColor> colors;
    if (isValueEffect()) {
        colors << rgb(255, 255, 255) << rgb(127, 127, 127) << rgb(0, 0, 0);
    } else {
        colors << rgb(255, 0, 0) << rgb(255, 127, 0) << rgb(255, 255, 0) << rgb(0, 255, 0)
               << rgb(0, 255, 255) << rgb(0, 0, 255) << rgb(139, 0, 255) << rgb(255, 0, 255);
    }

    m_paletteParam = new CEffectParameter;
    m_paletteParam->initColorList(colors, 2, 10,
                                  isValueEffect() ? QStringLiteral("Values")
                                                  : QStringLiteral("Color Palette"),
                                  this, PaletteId);
    if (!isValueEffect()) {
        m_grayscaleParam = new CEffectParameter;
        m_grayscaleParam->initBool(false, QStringLiteral("Grayscale"), this, GrayscaleId);
    }
    QStringList transforms{QStringLiteral("None"), QStringLiteral("Vertical symmetry")};
    if (isMapping())
        transforms << QStringLiteral("Horizontal symmetry");
    m_transformParam = new CEffectParameter;
    m_transformParam->initChoice(transforms, QStringLiteral("Transform"), this, TransformId);
    if (isMapping()) {
        m_rotationParam = new CEffectParameter;
        m_rotationParam->initInt(0, 0, 360, QStringLiteral("Rotation"), this, RotationId);
    }

    m_gradientBlend = -1.0f;
    m_gradientCyclic = true;
    m_antialiased = false;
}

CEffectColor::~CEffectColor()
{
    waitForCompute();
    QWriteLocker locker(&lock());
    m_frameSets[0].clear();
    m_frameSets[1].clear();
}

bool CEffectColor::isMapping() const
{
    return effectType() == 3 || effectType() == 8;
}

bool CEffectColor::isValueEffect() const
{
    return effectType() == 7 || effectType() == 8;
}

void CEffectColor::setDefaultColors(const QList<QVexColor> &colors, int minCount, int maxCount)
{
    m_paletteParam->setColorMinCount(minCount);
    m_paletteParam->setColorMaxCount(maxCount);
    m_paletteParam->setColors(colors, false);
}

void CEffectColor::setGradient(float blend, bool cyclic)
{
    m_gradientBlend = blend;
    m_gradientCyclic = cyclic;
}

// ---------------------------------------------------------------- reading

QVexColor CEffectColor::getVexColorAt(quint32 tick, quint32 x, quint32 y)
{
    QReadLocker locker(&lock());
    return colorAtUnlocked(tick, x, y);
}

QVexColor CEffectColor::colorAtUnlocked(quint32 tick, quint32 x, quint32 y) const
{
    const qint32 d = durationTicks();
    if (d <= 0)
        return QVexColor();
    if (x >= m_gridWidth || y >= m_gridHeight) {
        qDebug("CEffectColor::getVexColorAt() Incorrect Index beam");
        return QVexColor();
    }
    const int frames = m_displaySet->frameCount();
    if (frames < 1)
        return QVexColor();

    const float g = float(frames - 1) * (float(tick % quint32(d)) / float(d));
    const int n = qBound(0, int(std::floor(g)), frames - 1);
    const float fraction = g - float(n);

    QVexColor c;
    frameColorAt(n, int(y * m_gridWidth + x), c);
    if (isInterpolated() && fraction > 0.0f && n + 1 < frames) {
        QVexColor next;
        frameColorAt(n + 1, int(y * m_gridWidth + x), next);
        c.crossfadeTo(next, fraction);
    }
    if (m_grayscaleParam && m_grayscale.load(std::memory_order_relaxed))
        return c.toGrey();
    return c;
}

void CEffectColor::frameColorAt(int frame, int pixel, QVexColor &out) const
{
    out = QVexColor();
    const QVector<QImage *> &layers = m_displaySet->frame(frame);
    bool first = true;
    for (const QImage *image : layers) {
        // Only 64-bit references are read here; a layer holding real
        // colours (the media effect's) is read by its owner.
        if (!image || image->depth() != 64)
            continue;
        const int w = image->width();
        if (w <= 0 || pixel >= w * image->height())
            continue;
        const QRgba64 px =
            reinterpret_cast<const QRgba64 *>(image->constScanLine(pixel / w))[pixel % w];
        const QVexColor c = paletteColor(px.red(), px.green());
        if (first) {
            out = c;
            first = false;
        } else {
            out.blend(c);
        }
    }
}

QVexColor CEffectColor::paletteColor(quint32 r, quint32 level) const
{
    const int n = m_palette.size();
    if (n == 0)
        return blackColor();
    quint32 index = r;
    if (m_gradientBlend >= 0.0f)
        index = quint32(std::ceil(double(r) / 65535.0 * double(n - 1)));
    if (index >= quint32(n))
        return blackColor();
    QVexColor c = m_palette.at(int(index));
    c.setComponent(QVexColor::Intensity,
                   c.component(QVexColor::Intensity) * (float(level) / 65535.0f));
    return c;
}

QVexColor CEffectColor::colorAtTime(float tick, quint32 x, quint32 y)
{
    const double t = double(tick);
    if (!(t > 0.0))
        return getVexColorAt(0, x, y);
    const double whole = std::floor(t);
    if (whole >= double(std::numeric_limits<quint32>::max()))
        return getVexColorAt(std::numeric_limits<quint32>::max(), x, y);
    const quint32 n = quint32(whole);
    const float fraction = float(t - whole);
    QVexColor c = getVexColorAt(n, x, y);
    if (isInterpolated() && fraction > 0.0f)
        c.crossfadeTo(getVexColorAt(n + 1, x, y), fraction);
    return c;
}

// ------------------------------------------------------ reading in bulk

namespace {

// The arithmetic below is QVexColor's own, written out for nine values and
// flags so that it stays inline: blend, crossfadeTo, the copy's dropping of
// negative values.
template<typename P>
void blendPixel(P &out, const P &other)
{
    const float c = out.set[QVexColor::Intensity] ? out.value[QVexColor::Intensity] : 1.0f;
    const float d = other.set[QVexColor::Intensity] ? other.value[QVexColor::Intensity] : 1.0f;
    for (int i = 0; i < QVexColor::Intensity; ++i) {
        if (!other.set[i])
            continue;
        const float mine = out.set[i] ? out.value[i] : 0.0f;
        out.value[i] = std::min(1.0f, other.value[i] * d + mine * c * (1.0f - d));
        out.set[i] = true;
    }
    out.value[QVexColor::Intensity] = std::min(1.0f, c + d);
    out.set[QVexColor::Intensity] = true;
}

template<typename P>
void crossfadePixel(P &out, const P &other, float x)
{
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        if (!other.set[i])
            continue;
        const float base = out.set[i] ? out.value[i] : other.value[i];
        out.value[i] = (other.value[i] - base) * x + base;
        out.set[i] = true;
    }
}

template<typename P>
void clearPixel(P &out)
{
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        out.value[i] = 0.0f;
        out.set[i] = false;
    }
}

template<typename P>
void pixelFromColour(const QVexColor &c, P &out)
{
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        const bool keep = c.isComponentSet(i) && c.component(i) >= 0.0f;
        out.set[i] = keep;
        out.value[i] = keep ? c.component(i) : 0.0f;
    }
}

template<typename P>
void colourFromPixel(const P &p, QVexColor &out)
{
    float values[QVexColor::ComponentCount];
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        values[i] = p.set[i] ? p.value[i] : -1.0f;
    out.setComponents(values);
}

// Four values in one register. The operations are IEEE single precision
// lane by lane, the same roundings as the scalar expressions they replace
// (no fused multiply-add: the build targets no such instruction).
typedef float Lanes4 __attribute__((vector_size(16)));
typedef qint32 Mask4 __attribute__((vector_size(16)));

Q_ALWAYS_INLINE Lanes4 loadLanes(const float *p)
{
    Lanes4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

Q_ALWAYS_INLINE void storeLanes(float *p, Lanes4 v)
{
    std::memcpy(p, &v, sizeof v);
}

Q_ALWAYS_INLINE Lanes4 selectLanes(Mask4 m, Lanes4 yes, Lanes4 no)
{
    // A cast between vectors of one size keeps the bits.
    return (Lanes4)(((Mask4)yes & m) | ((Mask4)no & ~m));
}

} // namespace

CEffectColor::PixelReader::PixelReader(CEffectColor &effect, float tick)
    : m_effect(effect), m_time(tick)
{
    m_direct = effect.m_readsOwnFrames;
    if (m_direct)
        return;
    // Only while the references are taken; the walk runs without it.
    QReadLocker locker(&effect.lock());
    m_interpolated = effect.isInterpolated();
    m_grey = effect.m_grayscaleParam && effect.m_grayscale.load(std::memory_order_relaxed);
    m_gradient = effect.m_gradientBlend >= 0.0f;
    m_durationTicks = effect.durationTicks();
    m_gridWidth = effect.m_gridWidth;
    m_gridHeight = effect.m_gridHeight;
    m_paletteSize = quint32(effect.m_palette.size());
    m_paletteKept = effect.m_paletteValues;
    m_palette = m_paletteKept.constData();
    if (!effect.m_gradientSteps.isEmpty()) {
        m_gradientKept = effect.m_gradientSteps;
        m_gradientSteps = m_gradientKept.constData();
        m_gradientPerSegment = effect.m_gradientPerSegment;
        m_gradientFlat = effect.m_gradientFlat;
    }
    pixelFromColour(blackColor(), m_black);
    for (PaletteEntry &entry : m_memo)
        entry.reference = NoReference;
    m_frameLayers[0] = 0;

    // The whole ticks colorAtTime reads, and its weight between them.
    const double t = double(tick);
    if (!(t > 0.0)) {
        placeTick(m_ticks[0], 0);
    } else {
        const double whole = std::floor(t);
        if (whole >= double(std::numeric_limits<quint32>::max())) {
            placeTick(m_ticks[0], std::numeric_limits<quint32>::max());
        } else {
            const quint32 n = quint32(whole);
            m_tickFraction = float(t - whole);
            placeTick(m_ticks[0], n);
            m_blendTicks = m_interpolated && m_tickFraction > 0.0f;
            if (m_blendTicks)
                placeTick(m_ticks[1], n + 1);
        }
    }
    m_singleLayers = !m_grey && m_durationTicks > 0 && m_ticks[0].hasFrames
                     && (!m_blendTicks || m_ticks[1].hasFrames);
    // A layer narrower or shorter than the grid (no effect makes one) has
    // pixels the one-load read cannot find: every pixel then takes the
    // layer-wise read, which gives the same colours.
    for (int k = 0; k < m_frameCount && m_singleLayers; ++k) {
        const Layer &layer = m_layers[m_frameLayers[k]];
        m_singleLayers = m_frameLayers[k + 1] - m_frameLayers[k] == 1 && quint32(layer.width) == m_gridWidth
                         && layer.height >= 0 && quint32(layer.height) >= m_gridHeight;
    }
}

CEffectColor::PixelReader::~PixelReader() = default;

void CEffectColor::PixelReader::placeTick(Tick &tick, quint32 whole)
{
    const qint32 d = m_durationTicks;
    const int frames = m_effect.m_displaySet->frameCount();
    if (d <= 0 || frames < 1)
        return;
    const float g = float(frames - 1) * (float(whole % quint32(d)) / float(d));
    const int n = qBound(0, int(std::floor(g)), frames - 1);
    const float fraction = g - float(n);
    tick.hasFrames = true;
    tick.first = frameSlot(n);
    if (m_interpolated && fraction > 0.0f && n + 1 < frames) {
        tick.second = frameSlot(n + 1);
        tick.fraction = fraction;
    }
}

int CEffectColor::PixelReader::frameSlot(int frame)
{
    for (int k = 0; k < m_frameCount; ++k) {
        if (m_frames[k] == frame)
            return k;
    }
    // Two ticks of two frames each: never more than MaxFrames.
    const int k = m_frameCount++;
    m_frames[k] = frame;
    for (const QImage *image : m_effect.m_displaySet->frame(frame)) {
        // Only 64-bit references are read here, as in frameColorAt.
        if (!image || image->depth() != 64 || image->width() <= 0)
            continue;
        m_imagesKept.append(*image);
        const QImage &kept = m_imagesKept.last();
        m_layers.append(Layer{kept.constBits(), kept.bytesPerLine(), kept.width(), kept.height()});
    }
    m_frameLayers[k + 1] = m_layers.size();
    return k;
}

void CEffectColor::PixelReader::refillMemo(PaletteEntry &entry, quint64 reference) const
{
    entry.reference = reference;
    resolve(quint32(reference & 0xffffffffu), quint32(reference >> 32), entry.colour);
    entry.mask = 0;
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        entry.mask |= quint32(entry.colour.set[i]) << i;
        entry.lanes[i] = entry.colour.set[i] ? entry.colour.value[i] : -1.0f;
    }
    std::fill(entry.lanes + QVexColor::ComponentCount, entry.lanes + ValueLanes, 0.0f);
}

// Looked up several times per beam: the hit stays inline.
Q_ALWAYS_INLINE const CEffectColor::PixelReader::PaletteEntry &
CEffectColor::PixelReader::memoEntry(quint32 r, quint32 level) const
{
    // Renderers paint with few distinct references (Plasma with 256 colours
    // at one level): each is resolved once and remembered.
    const quint64 reference = quint64(r) | quint64(level) << 32;
    PaletteEntry &entry = m_memo[(r ^ (r >> 8) ^ (level >> 8)) & (MemoSize - 1)];
    if (Q_UNLIKELY(entry.reference != reference))
        refillMemo(entry, reference);
    return entry;
}

void CEffectColor::PixelReader::paletteColour(quint32 r, quint32 level, Pixel &out) const
{
    out = memoEntry(r, level).colour;
}

void CEffectColor::PixelReader::resolve(quint32 r, quint32 level, Pixel &out) const
{
    quint32 index = r;
    if (m_gradient && m_paletteSize > 0)
        index = quint32(std::ceil(double(r) / 65535.0 * double(int(m_paletteSize) - 1)));
    if (index >= m_paletteSize) {
        out = m_black;
        return;
    }
    float values[QVexColor::ComponentCount];
    const float *colour = values;
    if (m_gradientSteps) {
        const int segment = int(index) / m_gradientPerSegment;
        gradientEntry(m_gradientSteps + segment * GradientStepSize, int(index) - segment * m_gradientPerSegment,
                      m_gradientFlat, m_gradientPerSegment, values);
    } else {
        colour = m_palette + size_t(index) * QVexColor::ComponentCount;
    }
    // As the copy of the palette colour holds them, its intensity then
    // scaled by the level.
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        out.set[i] = colour[i] >= 0.0f;
        out.value[i] = out.set[i] ? colour[i] : 0.0f;
    }
    const float intensity = out.set[QVexColor::Intensity] ? out.value[QVexColor::Intensity] : 1.0f;
    const float scaled = intensity * (float(level) / 65535.0f);
    out.set[QVexColor::Intensity] = scaled >= 0.0f;
    out.value[QVexColor::Intensity] = out.set[QVexColor::Intensity] ? scaled : 0.0f;
}

void CEffectColor::PixelReader::framePixel(int slot, quint32 x, quint32 y, Pixel &out) const
{
    const int pixel = int(y * m_gridWidth + x);
    bool first = true;
    for (int l = m_frameLayers[slot]; l < m_frameLayers[slot + 1]; ++l) {
        const Layer &layer = m_layers[l];
        if (pixel >= layer.width * layer.height)
            continue;
        // In a layer as wide as the grid (every layer the effect makes) the
        // pixel is at (x, y), found without dividing.
        const bool gridWide = quint32(layer.width) == m_gridWidth;
        const int row = gridWide ? int(y) : pixel / layer.width;
        const int column = gridWide ? int(x) : pixel % layer.width;
        const QRgba64 px = reinterpret_cast<const QRgba64 *>(layer.bits + qsizetype(row) * layer.bytesPerLine)[column];
        if (first) {
            paletteColour(px.red(), px.green(), out);
            first = false;
        } else {
            Pixel c;
            paletteColour(px.red(), px.green(), c);
            blendPixel(out, c);
        }
    }
    if (first)
        clearPixel(out);
}

void CEffectColor::PixelReader::tickPixel(const Tick &tick, const Pixel *frames, Pixel &out) const
{
    if (!tick.hasFrames) {
        clearPixel(out);
        return;
    }
    out = frames[tick.first];
    if (tick.second >= 0)
        crossfadePixel(out, frames[tick.second], tick.fraction);
    if (m_grey) {
        // Grey goes through QColor's 8-bit rounding, QVexColor's affair.
        QVexColor colour;
        colourFromPixel(out, colour);
        pixelFromColour(colour.toGrey(), out);
    }
}

Q_ALWAYS_INLINE void CEffectColor::PixelReader::lerpValues(const float *a, const float *b, float x, float *out)
{
    static_assert(ValueLanes % 4 == 0, "lanes come in registers of four");
    // Every value is read before any is written: out may be a or b.
    Lanes4 result[ValueLanes / 4];
#pragma GCC unroll 4
    for (int i = 0; i < ValueLanes / 4; ++i) {
        const Lanes4 from = loadLanes(a + 4 * i);
        result[i] = (loadLanes(b + 4 * i) - from) * x + from;
    }
#pragma GCC unroll 4
    for (int i = 0; i < ValueLanes / 4; ++i)
        storeLanes(out + 4 * i, result[i]);
}

Q_ALWAYS_INLINE void CEffectColor::PixelReader::pixelLerp(const Tick &tick, const PaletteEntry *const *entries, float *out)
{
    const float *a = entries[tick.first]->lanes;
    if (tick.second < 0)
        std::memcpy(out, a, sizeof(float) * ValueLanes);
    else
        lerpValues(a, entries[tick.second]->lanes, tick.fraction, out);
}

bool CEffectColor::PixelReader::singleLayerValues(quint32 x, quint32 y, float (&values)[ValueLanes]) const
{
    // m_singleLayers stands for layers as wide as the grid and at least as
    // tall, each frame's first: a pixel inside the grid is inside them all.
    if (!m_singleLayers || x >= m_gridWidth || y >= m_gridHeight)
        return false;
    const PaletteEntry *entries[MaxFrames] = {};
    quint64 references[MaxFrames] = {};
#pragma GCC unroll 4
    for (int k = 0; k < m_frameCount; ++k) {
        const Layer &layer = m_layers[m_frameLayers[k]];
        const QRgba64 px = reinterpret_cast<const QRgba64 *>(layer.bits + qsizetype(y) * layer.bytesPerLine)[x];
        entries[k] = &memoEntry(px.red(), px.green());
        references[k] = quint64(px.red()) | quint64(px.green()) << 32;
    }
    // A later lookup may have taken an earlier one's memo slot; and pixels
    // of different set flags need the flag-wise crossfade.
    const quint32 mask = entries[0]->mask;
#pragma GCC unroll 4
    for (int k = 0; k < m_frameCount; ++k) {
        if (entries[k]->reference != references[k] || entries[k]->mask != mask)
            return false;
    }
    // With one mask, crossfadePixel is this lerp of every value, and the
    // unset ones stay -1 on both sides.
    pixelLerp(m_ticks[0], entries, values);
    if (m_blendTicks) {
        float next[ValueLanes];
        pixelLerp(m_ticks[1], entries, next);
        lerpValues(values, next, m_tickFraction, values);
    }
    return true;
}

void CEffectColor::PixelReader::blendOverUnset(QVexColor &colour, quint32 x, quint32 y) const
{
    float values[ValueLanes];
    if (!singleLayerValues(x, y, values)) {
        colour = QVexColor();
        blendOver(colour, x, y);
        return;
    }
    // QVexColor::blend over a colour with nothing set (each value 0 behind
    // its flag, the intensity reading 1), written out: what it leaves of
    // the fresh colour (hue, saturation, mode, temperature) is what
    // setComponents leaves too.
    // Per value: set ? min(1, v * d + mine * c * (1 - d)) : -1, with mine 0
    // and c 1; the product with 1 - d stays, as it turns an infinite d into
    // NaN there, which the cap then reads as full.
    const float c = 1.0f;
    const float mine = 0.0f;
    const float d = values[QVexColor::Intensity] >= 0.0f ? values[QVexColor::Intensity] : 1.0f;
    static_assert(QVexColor::Intensity == 8, "the eight colour values fill two registers");
    float blended[QVexColor::ComponentCount];
    const Lanes4 behind = Lanes4{} + mine * c * (1.0f - d);
    const Lanes4 full = Lanes4{} + 1.0f;
    const Lanes4 unset = Lanes4{} - 1.0f;
    for (int i = 0; i < QVexColor::Intensity; i += 4) {
        const Lanes4 v = loadLanes(values + i);
        const Lanes4 mixed = v * d + behind;
        // std::min(1, m) is m only where m < 1 (not for NaN).
        const Lanes4 capped = selectLanes(mixed < full, mixed, full);
        storeLanes(blended + i, selectLanes(v >= Lanes4{}, capped, unset));
    }
    blended[QVexColor::Intensity] = std::min(1.0f, c + d);
    colour.setComponents(blended);
}

void CEffectColor::PixelReader::blendOver(QVexColor &colour, quint32 x, quint32 y) const
{
    if (m_direct) {
        colour.blend(m_effect.colorAtTime(m_time, x, y));
        return;
    }
    float values[ValueLanes];
    if (singleLayerValues(x, y, values)) {
        m_colour.setComponents(reinterpret_cast<const float(&)[QVexColor::ComponentCount]>(values));
        colour.blend(m_colour);
        return;
    }
    Pixel pixel;
    if (m_durationTicks <= 0) {
        clearPixel(pixel);
    } else if (x >= m_gridWidth || y >= m_gridHeight) {
        for (int k = m_blendTicks ? 2 : 1; k > 0; --k)
            qDebug("CEffectColor::getVexColorAt() Incorrect Index beam");
        clearPixel(pixel);
    } else {
        Pixel frames[MaxFrames];
        for (int k = 0; k < m_frameCount; ++k)
            framePixel(k, x, y, frames[k]);
        tickPixel(m_ticks[0], frames, pixel);
        if (m_blendTicks) {
            Pixel next;
            tickPixel(m_ticks[1], frames, next);
            crossfadePixel(pixel, next, m_tickFraction);
        }
    }
    colourFromPixel(pixel, m_colour);
    colour.blend(m_colour);
}

float CEffectColor::levelAtTime(float tick, quint32 x, quint32 y)
{
    return colorAtTime(tick, x, y).component(0);
}

float CEffectColor::levelAt(quint32 tick, quint32 x, quint32 y)
{
    return getVexColorAt(tick, x, y).component(0);
}

QVexColor CEffectColor::currentColorAt(quint32 x, quint32 y)
{
    return getVexColorAt(position(), x, y);
}

void CEffectColor::fillGridImage(quint32 tick)
{
    QReadLocker locker(&lock());
    const int w = qMin(int(m_gridWidth), m_gridImage.width());
    const int h = qMin(int(m_gridHeight), m_gridImage.height());
    for (int y = 0; y < h; ++y) {
        // scanLine detaches a buffer still shared with an earlier copy, so
        // images handed out before keep their content.
        QRgb *line = reinterpret_cast<QRgb *>(m_gridImage.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = colorAtUnlocked(tick, quint32(x), quint32(y)).toRgba(false);
    }
}

QImage *CEffectColor::frameImage(quint32 tick)
{
    if (durationTicks() <= 0)
        return nullptr;
    QMutexLocker grid(&m_gridMutex);
    fillGridImage(tick);
    return &m_gridImage;
}

QImage CEffectColor::frameImageCopy(quint32 tick)
{
    if (durationTicks() <= 0)
        return QImage();
    QMutexLocker grid(&m_gridMutex);
    fillGridImage(tick);
    return m_gridImage;
}

EffectValue CEffectColor::valueAtTick(quint32 tick)
{
    EffectValue v;
    v.image = frameImageCopy(tick);
    return v;
}

QImage CEffectColor::currentImage()
{
    return frameImageCopy(position());
}

bool CEffectColor::isInterpolated() const
{
    return true;
}

// -------------------------------------------------------------- the grid

void CEffectColor::setCount(quint32 n)
{
    if (isMapping())
        return;
    // Only the grid change below starts a computation.
    m_holdRecompute = true;
    CEffect::setCount(n);
    m_holdRecompute = false;
    setPixelCount(n);
}

void CEffectColor::setPixelCount(quint32 count)
{
    waitForCompute();
    {
        QMutexLocker grid(&m_gridMutex);
        QWriteLocker locker(&lock());
        resetRender();
        m_gridWidth = count;
        m_gridHeight = isMapping() ? count : (count > 0 ? 1 : 0);
        m_gridImage = QImage(int(m_gridWidth), int(m_gridHeight),
                             QImage::Format_ARGB32_Premultiplied);
        if (!m_gridImage.isNull())
            m_gridImage.fill(0);
    }
    recompute(nullptr);
}

void CEffectColor::resetRender()
{
    setReady(false);
    m_frameSets[0].clear();
    m_frameSets[1].clear();
    m_currentLayerImage = nullptr;
}

int CEffectColor::frameCount() const
{
    return qBound(0, int(durationTicks()), MaxFrames);
}

int CEffectColor::layerCount() const
{
    return 1;
}

void CEffectColor::renderFrame(int)
{
}

// ------------------------------------------------------------ computing

void CEffectColor::recompute(CEffectParameter *changed)
{
    if (m_grayscaleParam)
        m_grayscale.store(m_grayscaleParam->boolValue(), std::memory_order_relaxed);
    if (m_holdRecompute)
        return;
    m_renderedFrames = 0;
    CEffect::recompute(changed);
}

namespace {

// A gradient palette is a function of its colours' component values, the
// blend and the cycle, and takes 5 MB: effects of the same colours (every
// effect of a kind starts with the same ones) share one table instead of
// building and holding one each. The last few tables are kept.
struct GradientKey
{
    QVector<float> components;
    float blend = 0.0f;
    bool cyclic = false;
    bool operator==(const GradientKey &o) const
    {
        return blend == o.blend && cyclic == o.cyclic && components == o.components;
    }
};

constexpr int kKeptGradients = 4;
QMutex g_gradientMutex;
QVector<QPair<GradientKey, QVector<QVexColor>>> g_gradients;
// The memory of a table that left the kept ones while no effect held it
// takes the next table: a fresh block of 5 MB costs a page fault for every
// page, more than the writing of the entries.
QVector<QVexColor> g_spareGradient;

bool keptGradient(const GradientKey &key, QVector<QVexColor> &palette)
{
    QMutexLocker locker(&g_gradientMutex);
    for (const auto &kept : qAsConst(g_gradients)) {
        if (kept.first == key) {
            palette = kept.second;
            return true;
        }
    }
    return false;
}

void keepGradient(const GradientKey &key, const QVector<QVexColor> &palette)
{
    QMutexLocker locker(&g_gradientMutex);
    for (const auto &kept : qAsConst(g_gradients)) {
        if (kept.first == key)
            return;
    }
    if (g_gradients.size() >= kKeptGradients) {
        QVector<QVexColor> evicted = g_gradients.takeFirst().second;
        if (evicted.isDetached())
            g_spareGradient.swap(evicted);
    }
    g_gradients.append(qMakePair(key, palette));
}

// Every entry of the table returned is written over by its builder.
QVector<QVexColor> gradientTable(int size)
{
    QVector<QVexColor> table;
    {
        QMutexLocker locker(&g_gradientMutex);
        table.swap(g_spareGradient);
    }
    if (table.capacity() < size)
        return QVector<QVexColor>(size);
    table.resize(size);
    return table;
}

} // namespace

void CEffectColor::setListPaletteValues()
{
    // As a copy of each colour would hold them: a negative value unsets.
    m_gradientSteps.clear();
    const int n = m_palette.size();
    m_paletteValues.resize(n * QVexColor::ComponentCount);
    float *values = m_paletteValues.data();
    for (const QVexColor &c : qAsConst(m_palette)) {
        for (int i = 0; i < QVexColor::ComponentCount; ++i)
            *values++ = c.isComponentSet(i) && c.component(i) >= 0.0f ? c.component(i) : -1.0f;
    }
}

void CEffectColor::buildPalette()
{
    const QList<QVexColor> &colors = m_paletteParam->colors();
    const int n = colors.size();
    if (m_gradientBlend < 0.0f) {
        m_palette.resize(n);
        for (int i = 0; i < n; ++i)
            m_palette[i] = colors.at(i);
        setListPaletteValues();
        return;
    }
    if (n == 0) {
        m_palette.clear();
        setListPaletteValues();
        return;
    }
    const int segments = m_gradientCyclic ? n : n - 1;
    if (segments <= 0) {
        // One colour and no way back to it: the colour alone.
        m_palette.resize(1);
        m_palette[0] = colors.at(0);
        for (int i = 0; i < QVexColor::ComponentCount; ++i)
            m_palette[0].setComponent(i, colors.at(0).component(i));
        setListPaletteValues();
        return;
    }
    const int perSegment = 65536 / segments;
    const int flat = int((1.0 - double(m_gradientBlend)) * perSegment);
    // A run cancelled before it builds leaves the palette of the frames on
    // show as it was; once begun, the table is finished.
    if (isCancelRequested())
        return;
    // Each segment's first colour and its step to the next, which
    // PixelReader computes the entries from instead of reading this table.
    QVector<float> steps(segments * GradientStepSize);
    for (int s = 0; s < segments; ++s) {
        const QVexColor &c0 = colors.at(s % n);
        const QVexColor &c1 = colors.at((s + 1) % n);
        float *from = steps.data() + s * GradientStepSize;
        float *delta = from + QVexColor::ComponentCount;
        for (int i = 0; i < QVexColor::ComponentCount; ++i) {
            from[i] = c0.component(i);
            delta[i] = c1.component(i) - from[i];
        }
    }
    GradientKey key;
    key.blend = m_gradientBlend;
    key.cyclic = m_gradientCyclic;
    key.components.reserve(n * QVexColor::ComponentCount);
    for (const QVexColor &c : colors)
        for (int i = 0; i < QVexColor::ComponentCount; ++i)
            key.components.append(c.component(i));
    if (!keptGradient(key, m_palette)) {
        QVector<QVexColor> built = gradientTable(segments * perSegment);
        for (int s = 0; s < segments; ++s) {
            const float *from = steps.constData() + s * GradientStepSize;
            float values[QVexColor::ComponentCount];
            for (int j = 0; j < perSegment; ++j) {
                gradientEntry(from, j, flat, perSegment, values);
                built[s * perSegment + j].setComponents(values);
            }
        }
        keepGradient(key, built);
        m_palette = built;
    }
    m_paletteValues.clear();
    m_gradientSteps = steps;
    m_gradientPerSegment = perSegment;
    m_gradientFlat = flat;
}

void CEffectColor::compute()
{
    // The cancel flag is not lowered here: the base lowers it once the
    // previous run has ended, and a request made since must stand.
    if (m_gridWidth == 0) {
        setReady(true);
        emit ondataReady();
        return;
    }
    // A run cancelled before it started (an effect created and then read
    // from a file, every parameter set in turn) must not first fill a whole
    // frame set it will never draw: hundreds of megabytes for a long grid.
    if (isCancelRequested())
        return;
    {
        QWriteLocker locker(&lock());
        if (m_grayscaleParam)
            m_grayscale.store(m_grayscaleParam->boolValue(), std::memory_order_relaxed);
        buildPalette();
    }
    if (isCancelRequested())
        return;
    // Also reset here: a run started by unfreezing or loading does not come
    // through recompute, and the guard would otherwise draw nothing.
    m_renderedFrames = 0;
    const int frames = frameCount();
    m_renderSet->shrinkTo(frames, layerCount());
    // The empty slots are filled a chunk at a time, just before the chunk is
    // drawn, not all at once. An effect that keeps its pictures itself
    // (Media, up to 6000 frames) draws into none of them: blanks filled for
    // it would only be thrown away, 64 frames of them held at a time.
    for (int pass = 0; pass < 2; ++pass) {
        for (int first = 0; first < frames; first += RenderChunkFrames) {
            const int end = qMin(frames, first + RenderChunkFrames);
            if (pass == 0 && !m_readsOwnFrames)
                fillEmptySlots(first, end);
            for (int k = first; k < end; ++k) {
                if (isCancelRequested())
                    return;
                renderFrame(k);
            }
        }
    }
    if (!swapWhenFree())
        return;
    emit ondataReady();
}

void CEffectColor::fillEmptySlots(int first, int end)
{
    ColorFrameSet &set = *m_renderSet;
    // Every empty slot, not only new frames: a cancelled run leaves the
    // rest of its set empty.
    for (int f = first; f < end; ++f) {
        if (isCancelRequested())
            return;
        for (int l = 0; l < set.layers(); ++l) {
            if (!set.image(f, l))
                set.setImage(f, l, newLayerImage());
        }
    }
}

bool CEffectColor::swapWhenFree()
{
    // Polled rather than blocking, so that a cancel is honoured while a
    // reader holds the lock.
    while (!lock().tryLockForWrite()) {
        if (isCancelRequested())
            return false;
        QThread::yieldCurrentThread();
    }
    m_displaySet = &m_frameSets[m_nextDisplay];
    m_nextDisplay = 1 - m_nextDisplay;
    m_renderSet = &m_frameSets[m_nextDisplay];
    lock().unlock();
    // Raised once the lock is free: a reader that sees the effect ready
    // must not find the swap still holding it (its pixels would read unset).
    setReady(true);
    return true;
}

QImage *CEffectColor::newLayerImage() const
{
    QImage *image = new QImage(int(m_gridWidth), int(m_gridHeight), QImage::Format_RGBA64);
    image->fill(QColor::fromRgba64(0, 65535, 0, 65535));
    return image;
}

bool CEffectColor::beginFrame(int frame)
{
    if (frame < 0 || frame >= m_renderSet->frameCount() || m_renderedFrames > frameCount())
        return false;
    ++m_renderedFrames;
    return true;
}

QImage *CEffectColor::renderImage(int frame, int layer)
{
    QImage *image = m_renderSet->image(frame, layer);
    if (!image && frame >= 0 && frame < m_renderSet->frameCount()
        && layer >= 0 && layer < m_renderSet->slotCount(frame)) {
        image = newLayerImage();
        m_renderSet->setImage(frame, layer, image);
    }
    return image;
}

QImage *CEffectColor::beginLayerFrame(int frame)
{
    if (!beginFrame(frame))
        return nullptr;
    m_currentLayerImage = renderImage(frame, 0);
    return m_currentLayerImage;
}

bool CEffectColor::beginBackgroundFrame(int frame)
{
    if (!beginFrame(frame))
        return false;
    m_currentLayerImage = renderImage(frame, 0);
    if (m_currentLayerImage)
        m_currentLayerImage->fill(QColor::fromRgba64(indexColor(0)));
    return true;
}

QRgba64 CEffectColor::indexColor(quint32 v) const
{
    quint64 red = qMin(v, 65535u);
    if (m_gradientBlend >= 0.0f) {
        const int n = m_palette.size();
        red = n > 1 ? quint64(n - 1) * red / 65535u : 0u;
    }
    return QRgba64::fromRgba64(quint16(qMin<quint64>(red, 65535u)), 65535, 0, 65535);
}

float CEffectColor::randomFromTableA(int i, float low, float high) const
{
    const int k = ((i % RandomTableSize) + RandomTableSize) % RandomTableSize;
    return low + (high - low) * m_randomTableA.at(k);
}

float CEffectColor::randomFromTableB(int i, float low, float high) const
{
    const int k = ((i % RandomTableSize) + RandomTableSize) % RandomTableSize;
    return low + (high - low) * m_randomTableB.at(k);
}

void CEffectColor::applyTransform(QImage *image)
{
    if (!image || image->isNull())
        return;
    const int w = image->width();
    const int h = image->height();

    const int degrees = m_rotationParam ? m_rotationParam->intValue() : 0;
    if (degrees != 0) {
        QTransform t;
        t.translate(w / 2.0, h / 2.0);
        t.rotate(degrees);
        const QImage rotated = image->transformed(t, Qt::FastTransformation);
        const int w2 = rotated.width();
        const int h2 = rotated.height();
        image->fill(0);
        QPainter p(image);
        p.drawImage(QRect(0, 0, w, h), rotated, QRect(w2 - w, h2 - h, w - w2 + 100, h - h2 + 100));
    }

    const int transform = m_transformParam ? m_transformParam->choiceIndex() : TransformNone;
    if (transform == VerticalSymmetry) {
        const QImage copy = image->copy();
        image->fill(0);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawImage(QRect(0, 0, w / 2, h), copy);
        p.drawImage(QRect(w / 2, 0, w / 2, h), copy.mirrored(true, false));
    } else if (transform == HorizontalSymmetry) {
        const QImage copy = image->copy();
        image->fill(0);
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.drawImage(QRect(0, 0, w, h / 2), copy);
        p.drawImage(QRect(0, h / 2, w, h / 2), copy.mirrored(false, true));
    }
}

#include "moc_CEffectColor.cpp"
