#include "QVexColor.h"

#include "CheckedValue.h"
#include "VexHalf.h"

#include <QDataStream>
#include <QtAlgorithms>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <cmath>
#include <limits>

namespace {

// Screen colour of each extra emitter at full output, components 3..7.
constexpr QRgb kEmitterReference[5] = {
    qRgb(254, 255, 178), // warm white
    qRgb(223, 251, 253), // cold white
    qRgb(255, 255, 255), // white
    qRgb(255, 190, 0),   // amber
    qRgb(85, 12, 170),   // ultraviolet
};

struct NamedColor {
    const char *name;
    QRgb argb;
};

const NamedColor kColorNames[] = {
    {"white", 0xFFFFFFFFu},  {"red", 0xFFFF0000u},  {"orange", 0xFFFF7F00u},
    {"yellow", 0xFFFFFF00u}, {"green", 0xFF00FF00u}, {"cyan", 0xFF00FFFFu},
    {"blue", 0xFF0000FFu},   {"purple", 0xFF8B00FFu}, {"pink", 0xFFFF00FFu},
};

// QColor turns any channel outside 0..1 into an invalid colour; relative
// merges and hand-edited text can leave such values behind.
qreal unit(float v)
{
    if (!(v > 0.0f))
        return 0.0;
    return v < 1.0f ? qreal(v) : 1.0;
}

bool validIndex(int i)
{
    return i >= 0 && i < QVexColor::ComponentCount;
}

QColor hsvColor(double h, double s)
{
    const qreal hue = (h >= 0.0 && h <= 1.0) ? h : (h > 1.0 ? 1.0 : -1.0);
    const qreal sat = (s > 0.0) ? std::min(s, 1.0) : 0.0;
    // Converted once: each of redF, greenF and blueF would convert an HSV
    // colour to RGB again on its own.
    return QColor::fromHsvF(hue, sat, 1.0).toRgb();
}

} // namespace

QVexColor::QVexColor() = default;


void QVexColor::hsvFromRgb(bool clampHue)
{
    const QColor c = toQColor();
    m_hue = c.hsvHueF();
    m_saturation = c.hsvSaturationF();
    if (clampHue && m_hue < 0.0)
        m_hue = 0.0;
}

QVexColor QVexColor::fromQColor(const QColor &c)
{
    QVexColor v;
    if (!c.isValid())
        return v;
    v.setComponent(Red, float(c.redF()));
    v.setComponent(Green, float(c.greenF()));
    v.setComponent(Blue, float(c.blueF()));
    v.setComponent(Intensity, float(c.alphaF()));
    v.m_hue = c.hsvHueF();
    v.m_saturation = c.hsvSaturationF();
    return v;
}

QVexColor QVexColor::fromGlobalColor(Qt::GlobalColor c)
{
    QVexColor v = fromQColor(QColor(c));
    v.setComponent(Intensity, 1.0f);
    if (v.m_hue < 0.0)
        v.m_hue = 0.0;
    return v;
}

QVexColor QVexColor::fromRgbF(float r, float g, float b, float intensity)
{
    QVexColor v;
    v.setComponent(Red, r);
    v.setComponent(Green, g);
    v.setComponent(Blue, b);
    v.setComponent(Intensity, intensity);
    const QColor c = QColor::fromRgbF(unit(r), unit(g), unit(b));
    v.m_hue = c.hsvHueF();
    v.m_saturation = c.hsvSaturationF();
    return v;
}

QVexColor QVexColor::fromTemperature(quint32 kelvin)
{
    QVexColor v;
    v.m_temperature = kelvin;
    const QColor rgb = temperatureToRgb(kelvin);
    v.setComponent(Red, float(rgb.red()) / 255.0f);
    v.setComponent(Green, float(rgb.green()) / 255.0f);
    v.setComponent(Blue, float(rgb.blue()) / 255.0f);
    v.m_hue = rgb.hsvHueF();
    v.m_saturation = rgb.hsvSaturationF();
    return v;
}

QColor QVexColor::temperatureToRgb(quint32 kelvin)
{
    // ln(0) = -inf and NaN come out as 0.
    auto channel = [](double v) { return ZenValue::toInt(ZenValue::clampToRange(v, 0.0, 255.0)); };
    const double t = double(kelvin) / 100.0;
    double red, green, blue;
    if (t <= 66.0) {
        red = 255.0;
        green = 99.4708025861 * std::log(double(int(t))) - 161.1195681661;
        blue = t <= 19.0 ? 0.0 : 138.5177312231 * std::log(double(int(t - 10.0))) - 305.0447927307;
    } else {
        const double u = double(int(t - 60.0));
        red = 329.698727446 * std::pow(u, -0.1332047592);
        green = 288.1221695283 * std::pow(u, -0.0755148492);
        blue = 255.0;
    }
    return QColor(channel(red), channel(green), channel(blue));
}

QVexColor QVexColor::fromString(const QString &text)
{
    return QVexColor(text, FromText);
}

QVexColor QVexColor::fromStringAtMostFull(const QString &text)
{
    QStringList fields = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (fields.size() < 2 * ComponentCount)
        return fromString(text);
    for (int i = 0; i < ComponentCount; ++i) {
        const double value = fields.at(i).toDouble();
        if (std::isfinite(value) && value > 255.0)
            fields[i] = QStringLiteral("255");
    }
    return fromString(fields.join(QLatin1Char('/')));
}

QVexColor::QVexColor(const QString &text, TextTag)
{
    const QStringList fields = text.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    if (fields.size() < 18)
        return;
    for (int i = 0; i < ComponentCount; ++i) {
        // QString::toDouble always reads the C locale; "nan" and "inf" count
        // as unreadable so they never reach the arithmetic.
        double value = fields.at(i).toDouble();
        if (value > 1.0)
            value /= 255.0;
        // A value beyond the float range would come out infinite.
        if (!ZenValue::fitsFloat(value))
            value = 0.0;
        m_components[i] = float(value);
        const double flag = fields.at(ComponentCount + i).toDouble();
        m_set[i] = flag != 0.0 && !std::isnan(flag);
    }
    hsvFromRgb(true);
}

int QVexColor::component255(int i) const
{
    if (!validIndex(i))
        return 0;
    if (i == Intensity && !m_set[Intensity])
        return 255;
    // A fade with a ratio that is not a number stores NaN; DMX output must
    // still get a defined number.
    return ZenValue::toInt(double(m_components[i] * 255.0f));
}

QString QVexColor::colorName() const
{
    const QRgb argb = toRgba(false);
    for (const NamedColor &n : kColorNames) {
        if (n.argb == argb)
            return QString::fromLatin1(n.name);
    }
    return QString();
}

bool QVexColor::operator==(const QVexColor &other) const
{
    if (this == &other)
        return true;
    if (m_temperature != other.m_temperature || m_mode != other.m_mode)
        return false;
    for (int i = 0; i < ComponentCount; ++i) {
        if (m_components[i] != other.m_components[i] || m_set[i] != other.m_set[i])
            return false;
    }
    return true;
}

void QVexColor::setComponent(int i, float v)
{
    if (!validIndex(i))
        return;
    m_mode = ComponentMode;
    if (v >= 0.0f) {
        m_components[i] = v;
        m_set[i] = true;
    } else {
        m_components[i] = 0.0f;
        m_set[i] = false;
    }
}

void QVexColor::unsetAll()
{
    m_hue = -1.0;
    m_saturation = -1.0;
    std::fill(std::begin(m_set), std::end(m_set), false);
}

void QVexColor::setAllEmittersOff()
{
    std::fill(std::begin(m_components), std::end(m_components), 0.0f);
    std::fill(std::begin(m_set), std::end(m_set), true);
    m_components[Intensity] = 1.0f;
    m_hue = 0.0;
    m_saturation = 0.0;
    m_mode = ComponentMode;
}

void QVexColor::setHueSaturation(double h, double s)
{
    m_hue = h;
    m_saturation = s;
    if (h >= 0.0 && s >= 0.0) {
        const QColor c = hsvColor(h, s);
        m_components[Red] = float(c.redF());
        m_components[Green] = float(c.greenF());
        m_components[Blue] = float(c.blueF());
        m_set[Red] = m_set[Green] = m_set[Blue] = true;
    }
    m_mode = HueSaturationMode;
}

void QVexColor::applyHueSaturation(const QVexColor &other)
{
    if (m_mode == ComponentMode)
        hsvFromRgb(false);
    if (other.m_hue >= 0.0)
        m_hue = other.m_hue;
    if (other.m_saturation >= 0.0)
        m_saturation = other.m_saturation;
    const QColor c = hsvColor(m_hue, m_saturation);
    m_components[Red] = float(c.redF());
    m_components[Green] = float(c.greenF());
    m_components[Blue] = float(c.blueF());
    m_set[Red] = m_set[Green] = m_set[Blue] = true;
}

void QVexColor::applyOverHueOrNothing(const QVexColor &other)
{
    if (other.m_mode == HueSaturationMode)
        applyHueSaturation(other);
    else if (!hasAnyComponent())
        fromVexColor(other);
    m_mode = other.m_mode;
}

void QVexColor::applyRelative(const QVexColor &other)
{
    if (other.m_mode == HueSaturationMode) {
        applyHueSaturation(other);
    } else {
        // Every relative merge runs this for every beam: four components at
        // a time, the same sum in the same order, kept only where the other
        // colour has the component.
        int i = 0;
#if defined(__SSE2__)
        const quint64 otherSet = emitterFlags(other.m_set);
        __m128 masks[2];
        emitterMasks(otherSet, masks[0], masks[1]);
        const __m128 half = _mm_set1_ps(0.5f);
        for (; i < 8; i += 4) {
            const __m128 mask = masks[i / 4];
            const __m128 own = _mm_loadu_ps(m_components + i);
            const __m128 sum = _mm_sub_ps(_mm_add_ps(own, _mm_loadu_ps(other.m_components + i)), half);
            _mm_storeu_ps(m_components + i, _mm_or_ps(_mm_and_ps(mask, sum), _mm_andnot_ps(mask, own)));
        }
        const quint64 mineSet = emitterFlags(m_set) | otherSet;
        std::memcpy(m_set, &mineSet, sizeof mineSet);
#endif
        for (; i < ComponentCount; ++i) {
            if (!other.m_set[i])
                continue;
            m_components[i] = m_components[i] + other.m_components[i] - 0.5f;
            m_set[i] = true;
        }
    }
    m_mode = other.m_mode;
}

void QVexColor::crossfadeTo(const QVexColor &other, float x)
{
    for (int i = 0; i < ComponentCount; ++i) {
        if (!other.m_set[i])
            continue;
        const float base = m_set[i] ? m_components[i] : other.m_components[i];
        m_components[i] = (other.m_components[i] - base) * x + base;
        m_set[i] = true;
    }
    m_mode = ComponentMode;
}

namespace {

// QColor keeps each channel as a 16-bit fraction; this is the value its
// fromRgbF stores and its redF reads back, for a value already in 0..1.
float QVexColor_sixteenBitF(qreal v)
{
    return float(qreal(qRound(v * USHRT_MAX)) / qreal(USHRT_MAX));
}

// Adds emitter k (3..7) at the given output to a screen colour, each channel
// capped at full.
// The references as the fractions the mix multiplies by, worked out when
// compiling (the same divisions, so the same floats); a fourth lane of 0
// and the alignment let the vector path load a row as it stands.
struct alignas(16) EmitterShare
{
    float rgb[4];
};

constexpr EmitterShare emitterShare(QRgb ref)
{
    return {{float(qRed(ref)) / 255.0f, float(qGreen(ref)) / 255.0f, float(qBlue(ref)) / 255.0f, 0.0f}};
}

constexpr EmitterShare kEmitterShare[5] = {emitterShare(kEmitterReference[0]), emitterShare(kEmitterReference[1]),
                                           emitterShare(kEmitterReference[2]), emitterShare(kEmitterReference[3]),
                                           emitterShare(kEmitterReference[4])};

// Components 3..7 as bits 3..7.
constexpr int kEmitterBits = 0xF8;

// Bits 3..7 for the emitters whose stored value equals 0 (not a NaN, which
// compares unequal and so is added, capping at full).
[[gnu::always_inline]] inline int QVexColor_emittersAtZero(const float (&components)[QVexColor::ComponentCount])
{
#if defined(__SSE2__)
    // Read as the two halves the colour's fades and copies store, four
    // components each: a load across both waits for the stores to reach
    // the cache instead of taking their values on the way.
    const __m128 zero = _mm_setzero_ps();
    const int low = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(components), zero));
    const int high = _mm_movemask_ps(_mm_cmpeq_ps(_mm_loadu_ps(components + 4), zero));
    return (low | (high << 4)) & 0xF8;
#else
    int bits = 0;
    for (int k = QVexColor::WarmWhite; k < QVexColor::Intensity; ++k)
        bits |= int(components[k] == 0.0f) << k;
    return bits;
#endif
}

[[gnu::always_inline]] inline void QVexColor_addEmitter(float (&rgb)[3], int k, float value)
{
    const EmitterShare &share = kEmitterShare[k - QVexColor::WarmWhite];
    rgb[0] = std::min(1.0f, rgb[0] + value * share.rgb[0]);
    rgb[1] = std::min(1.0f, rgb[1] + value * share.rgb[1]);
    rgb[2] = std::min(1.0f, rgb[2] + value * share.rgb[2]);
}

} // namespace

QColor QVexColor::toQColor(bool premultiplied) const
{
    float rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = m_set[i] ? m_components[i] : 0.0f;
    for (int k = WarmWhite; k < Intensity; ++k) {
        if (m_set[k])
            QVexColor_addEmitter(rgb, k, m_components[k]);
    }
    if (premultiplied) {
        // Deliberately the stored value: an unset intensity darkens to black.
        const float a = m_components[Intensity];
        return QColor::fromRgbF(unit(rgb[0] * a), unit(rgb[1] * a), unit(rgb[2] * a), 1.0);
    }
    const qreal alpha = m_set[Intensity] ? unit(m_components[Intensity]) : 1.0;
    return QColor::fromRgbF(unit(rgb[0]), unit(rgb[1]), unit(rgb[2]), alpha);
}

void QVexColor::toScreenRgbF(float (&rgb)[3], int ignoredEmitters) const
{
    // An emitter at 0 (the gradients set every one) only caps a channel at
    // full and turns a NaN into full, whatever the other emitters add before
    // or after it; once is enough, and the rest of the mix is skipped. The
    // emitters are sorted as bit masks, without a branch (this runs for every
    // beam of a pixel rack), and the ones to add are then added in order.
    const int mixed = emitterSetBits() & ~ignoredEmitters & kEmitterBits;
    const int zero = QVexColor_emittersAtZero(m_components);
    const bool capAtFull = (mixed & zero) != 0;
    int add = mixed & ~zero;
#if defined(__SSE2__)
    // Every faded and relative beam's colour write, and every beam of a
    // pixel rack: red, green and blue as three lanes of one vector, each
    // lane the same operations in the same order as the loops below.
    const __m128 one = _mm_set1_ps(1.0f);
    __m128 lowSet;
    __m128 highSet;
    emitterMasks(emitterFlags(m_set), lowSet, highSet);
    __m128 v = _mm_and_ps(lowSet, _mm_loadu_ps(m_components));
    while (add) {
        const int k = qCountTrailingZeroBits(quint32(add));
        add &= add - 1;
        const __m128 share = _mm_load_ps(kEmitterShare[k - WarmWhite].rgb);
        // min(sum, 1) gives 1 for NaN, as std::min(1.0f, sum) does.
        v = _mm_min_ps(_mm_add_ps(v, _mm_mul_ps(_mm_set1_ps(m_components[k]), share)), one);
    }
    if (capAtFull)
        v = _mm_min_ps(v, one);
    // unit(): 0 for what is not above 0 (NaN too), at most 1.
    v = _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()), _mm_min_ps(v, one));
    // QVexColor_sixteenBitF in doubles, two lanes at a time: the value is
    // not negative, so qRound is the truncation of v * 65535 + 0.5. The
    // division by 65535 is a multiplication by its inverse: for every whole
    // number 0..65535 the two doubles round to the same float (checked for
    // all of them), and the division was the slowest step of a colour write.
    const __m128d scale = _mm_set1_pd(double(USHRT_MAX));
    const __m128d inverse = _mm_set1_pd(1.0 / double(USHRT_MAX));
    const __m128d half = _mm_set1_pd(0.5);
    const auto sixteenBit = [&](__m128 two) {
        const __m128d d = _mm_add_pd(_mm_mul_pd(_mm_cvtps_pd(two), scale), half);
        return _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(d)), inverse));
    };
    const __m128 rg = sixteenBit(v);
    const __m128 b = sixteenBit(_mm_movehl_ps(v, v));
    _mm_storel_pi(reinterpret_cast<__m64 *>(rgb), rg);
    rgb[2] = _mm_cvtss_f32(b);
#else
#pragma GCC unroll 3
    for (int i = 0; i < 3; ++i)
        rgb[i] = m_set[i] ? m_components[i] : 0.0f;
    while (add) {
        const int k = qCountTrailingZeroBits(quint32(add));
        add &= add - 1;
        QVexColor_addEmitter(rgb, k, m_components[k]);
    }
#pragma GCC unroll 3
    for (float &v : rgb) {
        if (capAtFull)
            v = std::min(1.0f, v);
        v = QVexColor_sixteenBitF(unit(v));
    }
#endif
}

QRgb QVexColor::toRgba(bool premultiplied) const
{
    return toQColor(premultiplied).rgba();
}

QVexColor QVexColor::toGrey() const
{
    const QColor c = toQColor();
    const int y = (11 * c.red() + 16 * c.green() + 5 * c.blue()) / 32;
    const float grey = float(y) / 255.0f;
    QVexColor g;
    g.setComponent(Red, grey);
    g.setComponent(Green, grey);
    g.setComponent(Blue, grey);
    g.setComponent(White, grey);
    g.setComponent(Intensity, 1.0f);
    g.m_hue = -1.0;
    g.m_saturation = 0.0;
    return g;
}

QString QVexColor::toString() const
{
    QString text;
    text.reserve(64);
    for (float v : m_components) {
        text += QString::number(double(v), 'g', 6);
        text += QLatin1Char('/');
    }
    for (int i = 0; i < ComponentCount; ++i) {
        if (i > 0)
            text += QLatin1Char('/');
        text += m_set[i] ? QLatin1Char('1') : QLatin1Char('0');
    }
    return text;
}

QDataStream &operator<<(QDataStream &out, const QVexColor &c)
{
    for (int i = 0; i < QVexColor::ComponentCount; ++i)
        out << floatToHalf(c.m_set[i] ? c.m_components[i] : -1.0f);
    return out;
}

QDataStream &operator>>(QDataStream &in, QVexColor &c)
{
    quint16 halves[QVexColor::ComponentCount];
    for (quint16 &h : halves)
        in >> h;
    c = QVexColor();
    // A short or corrupt stream leaves an empty colour rather than nine
    // components set to whatever the failed reads produced.
    if (in.status() != QDataStream::Ok)
        return in;
    for (int i = 0; i < QVexColor::ComponentCount; ++i) {
        const float v = halfToFloat(halves[i]);
        if (v >= 0.0f) {
            c.m_components[i] = v + 0.0f; // -0 reads as 0
            c.m_set[i] = true;
        }
    }
    return in;
}

namespace {

QList<QVexColor> vexColorsFromRgb(std::initializer_list<QRgb> values)
{
    QList<QVexColor> colors;
    for (QRgb v : values)
        colors << QVexColor::fromQColor(QColor(v));
    return colors;
}

} // namespace

const QList<QVexColor> &basicColorList()
{
    static const QList<QVexColor> colors = vexColorsFromRgb(
        {qRgb(255, 0, 255), qRgb(139, 0, 255), qRgb(0, 0, 255), qRgb(0, 255, 255), qRgb(0, 255, 0),
         qRgb(255, 255, 0), qRgb(255, 127, 0), qRgb(255, 0, 0), qRgb(255, 255, 255)});
    return colors;
}

const QList<QVexColor> &pastelColorList()
{
    static const QList<QVexColor> colors =
        vexColorsFromRgb({qRgb(248, 200, 220), qRgb(195, 177, 225), qRgb(167, 199, 231), qRgb(193, 225, 193),
                          qRgb(255, 250, 160), qRgb(250, 200, 152), qRgb(255, 87, 51)});
    return colors;
}

const QList<QVexColor> &temperatureColorList()
{
    static const QList<QVexColor> colors = [] {
        QList<QVexColor> list;
        for (quint32 kelvin : {7000u, 6000u, 5000u, 4000u, 3000u, 2000u, 1500u})
            list << QVexColor::fromTemperature(kelvin);
        return list;
    }();
    return colors;
}
