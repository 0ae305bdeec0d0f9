#pragma once

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

class QDataStream;

// The colour of a light source, not of a screen: three primaries, five extra
// emitters and an intensity, each with its own "set" flag so that a colour can
// leave components undefined and be layered over another one. Mode 2 carries
// the colour as hue and saturation only.
class QVexColor
{
public:
    enum Component {
        Red = 0,
        Green = 1,
        Blue = 2,
        WarmWhite = 3,
        ColdWhite = 4,
        White = 5,
        Amber = 6,
        UltraViolet = 7,
        Intensity = 8,
        ComponentCount = 9
    };

    enum Mode {
        ComponentMode = 1,
        HueSaturationMode = 2
    };

    QVexColor();
    // Copies never carry a negative or unset value along: such components
    // arrive unset with value 0.
    // Copies run once per beam and per pixel in the engine: inline, and no
    // virtual destructor, since nothing derives from the colour.
    QVexColor(const QVexColor &other) { fromVexColor(other); }
    QVexColor &operator=(const QVexColor &other)
    {
        if (this != &other)
            fromVexColor(other);
        return *this;
    }
    ~QVexColor() = default;

    void fromVexColor(const QVexColor &other)
    {
        m_temperature = other.m_temperature;
        m_mode = other.m_mode;
        m_hue = other.m_hue;
        m_saturation = other.m_saturation;
        // NaN fails the comparison too, so it never survives a copy. Without
        // branches: colours are copied several times per beam on the tick.
        int i = 0;
#if defined(__SSE2__)
        // The eight emitters four at a time (each reads only its own
        // component, so copying a colour onto itself is safe).
        __m128 lowSet;
        __m128 highSet;
        emitterMasks(emitterFlags(other.m_set), lowSet, highSet);
        const __m128 low = _mm_loadu_ps(other.m_components);
        const __m128 high = _mm_loadu_ps(other.m_components + 4);
        const __m128 lowKeep = _mm_and_ps(lowSet, _mm_cmpge_ps(low, _mm_setzero_ps()));
        const __m128 highKeep = _mm_and_ps(highSet, _mm_cmpge_ps(high, _mm_setzero_ps()));
        _mm_storeu_ps(m_components, _mm_and_ps(lowKeep, low));
        _mm_storeu_ps(m_components + 4, _mm_and_ps(highKeep, high));
        storeEmitterFlags(lowKeep, highKeep);
        i = Intensity;
#endif
        for (; i < ComponentCount; ++i) {
            const float v = other.m_components[i];
            const bool keep = other.m_set[i] & (v >= 0.0f);
            m_set[i] = keep;
            m_components[i] = keep ? v : 0.0f;
        }
    }

    static QVexColor fromQColor(const QColor &c);
    static QVexColor fromGlobalColor(Qt::GlobalColor c);
    static QVexColor fromRgbF(float r, float g, float b, float intensity);
    static QVexColor fromTemperature(quint32 kelvin);
    // 18 "/"-separated fields; with fewer the colour stays empty.
    static QVexColor fromString(const QString &text);
    // The same for a stored list of colours (palettes, effect palettes): a
    // byte value past 255 would read as more than full, which the text form
    // writes back as a fraction above 1 and reads the next time as a byte
    // again, so such a component is held at full.
    static QVexColor fromStringAtMostFull(const QString &text);

    // Opaque RGB of a black body at the given temperature.
    static QColor temperatureToRgb(quint32 kelvin);

    // Inline: colour writes on the engine tick ask these per component.
    bool isComponentSet(int i) const { return i >= 0 && i < ComponentCount && m_set[i]; }
    // The stored value, set or not; the intensity reads 1 when unset.
    float component(int i) const
    {
        if (i < 0 || i >= ComponentCount)
            return 0.0f;
        return i == Intensity ? intensityOr1() : m_components[i];
    }
    int component255(int i) const;
    // The flags are read as words: every merge asks these of both colours
    // of every beam.
    bool hasAnyComponent() const
    {
        static_assert(ComponentCount == 9, "eight flags in one word and the intensity");
        quint64 first;
        std::memcpy(&first, m_set, sizeof first);
        return (first | quint64(m_set[Intensity])) != 0;
    }
    // A bit (1 << k) per set flag of components 0..7 (the intensity left
    // out), from one load: every colour write asks it for its beam.
    int emitterSetBits() const
    {
        const quint64 flags = emitterFlags(m_set);
#if defined(__SSE2__)
        return _mm_movemask_epi8(_mm_cmpgt_epi8(_mm_cvtsi64_si128(qint64(flags)), _mm_setzero_si128())) & 0xFF;
#else
        int bits = 0;
        for (int k = 0; k < Intensity; ++k)
            bits |= int((flags >> (8 * k)) & 1u) << k;
        return bits;
#endif
    }
    bool hasExtraEmitter() const
    {
        static_assert(Intensity - WarmWhite == 5, "four flags in one word and the fifth");
        quint32 first;
        std::memcpy(&first, m_set + WarmWhite, sizeof first);
        return (first | quint32(m_set[UltraViolet])) != 0;
    }
    QString colorName() const;

    double hue() const { return m_hue; }
    double saturation() const { return m_saturation; }
    quint32 temperature() const { return m_temperature; }
    int mode() const { return m_mode; }

    bool operator==(const QVexColor &other) const;
    bool operator!=(const QVexColor &other) const { return !(*this == other); }

    // A negative (or NaN) value unsets the component and stores 0.
    void setComponent(int i, float v);
    // The colour these values alone make, as a fresh colour given each with
    // setComponent: in one pass, for tables of many thousand colours.
    void setComponents(const float (&values)[ComponentCount])
    {
        m_temperature = 0;
        m_mode = ComponentMode;
        m_hue = 0.0;
        m_saturation = 0.0;
        for (int i = 0; i < ComponentCount; ++i) {
            const bool set = values[i] >= 0.0f;
            m_set[i] = set;
            m_components[i] = set ? values[i] : 0.0f;
        }
    }
    void unsetAll();
    void setAllEmittersOff();
    void setHueSaturation(double h, double s);

    // Runs once per beam of an effect rack: inline.
    void blend(const QVexColor &other)
    {
        const float c = intensityOr1();
        const float d = other.intensityOr1();
        const float rest = 1.0f - d;
#if defined(__SSE2__)
        // The eight emitters four at a time, every one worked out and kept
        // where the other colour sets it: the same operations in the same
        // order as one at a time, so the same floats.
        quint64 mineSet = emitterFlags(m_set);
        const quint64 otherSet = emitterFlags(other.m_set);
        __m128 mineLow;
        __m128 mineHigh;
        __m128 otherLow;
        __m128 otherHigh;
        emitterMasks(mineSet, mineLow, mineHigh);
        emitterMasks(otherSet, otherLow, otherHigh);
        const __m128 one = _mm_set1_ps(1.0f);
        const __m128 by = _mm_set1_ps(d);
        const __m128 ownBy = _mm_set1_ps(c);
        const __m128 restBy = _mm_set1_ps(rest);
        const auto blendFour = [&](float *own4, const float *other4, __m128 mineMask, __m128 otherMask) {
            const __m128 own = _mm_loadu_ps(own4);
            const __m128 mine = _mm_and_ps(mineMask, own);
            const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(other4), by), _mm_mul_ps(_mm_mul_ps(mine, ownBy), restBy));
            // min(v, 1) gives 1 for NaN, as std::min(1.0f, v) does.
            const __m128 v = _mm_min_ps(sum, one);
            _mm_storeu_ps(own4, _mm_or_ps(_mm_and_ps(otherMask, v), _mm_andnot_ps(otherMask, own)));
        };
        blendFour(m_components, other.m_components, mineLow, otherLow);
        blendFour(m_components + 4, other.m_components + 4, mineHigh, otherHigh);
        mineSet |= otherSet;
        std::memcpy(m_set, &mineSet, sizeof mineSet);
#else
        for (int i = 0; i < Intensity; ++i) {
            if (!other.m_set[i])
                continue;
            const float mine = m_set[i] ? m_components[i] : 0.0f;
            m_components[i] = std::min(1.0f, other.m_components[i] * d + mine * c * rest);
            m_set[i] = true;
        }
#endif
        m_components[Intensity] = std::min(1.0f, c + d);
        m_set[Intensity] = true;
    }
    // Every beam of every absolute merge: a colour in components layered
    // over one that has some is blended here, the rest out of line.
    void apply(const QVexColor &other)
    {
        if (other.m_mode != HueSaturationMode && hasAnyComponent()) {
            if (other.hasAnyComponent())
                blend(other);
            m_mode = other.m_mode;
            return;
        }
        applyOverHueOrNothing(other);
    }
    void applyRelative(const QVexColor &other);
    void crossfadeTo(const QVexColor &other, float x);
    // What copying this colour (or starting from none when fromOwn is
    // false), fading the copy to other by x and copying it back leaves
    // here, bit for bit; in one pass and in place, for a crossfade's beams.
    void crossfadeInPlace(const QVexColor &other, float x, bool fromOwn)
    {
        if (!fromOwn) {
            m_temperature = 0;
            m_hue = 0.0;
            m_saturation = 0.0;
        }
        m_mode = ComponentMode;
        int i = 0;
#if defined(__SSE2__)
        // Every faded beam of every tick: the eight emitters four at a time,
        // the same operations in the same order as one at a time.
        __m128 mineLow = _mm_setzero_ps();
        __m128 mineHigh = _mm_setzero_ps();
        if (fromOwn)
            emitterMasks(emitterFlags(m_set), mineLow, mineHigh);
        __m128 otherLow;
        __m128 otherHigh;
        emitterMasks(emitterFlags(other.m_set), otherLow, otherHigh);
        const __m128 zero = _mm_setzero_ps();
        const __m128 by = _mm_set1_ps(x);
        // Both halves in straight code: the masks stay in registers.
        const auto fadeFour = [&](float *own, const float *to, __m128 mine, __m128 theirs) {
            const __m128 v = _mm_loadu_ps(own);
            const __m128 set = _mm_and_ps(mine, _mm_cmpge_ps(v, zero));
            const __m128 value = _mm_and_ps(set, v);
            const __m128 o = _mm_loadu_ps(to);
            const __m128 base = _mm_or_ps(value, _mm_andnot_ps(set, o));
            const __m128 faded = _mm_add_ps(_mm_mul_ps(_mm_sub_ps(o, base), by), base);
            const __m128 result = _mm_or_ps(_mm_and_ps(theirs, faded), _mm_andnot_ps(theirs, value));
            const __m128 keep = _mm_and_ps(_mm_or_ps(set, theirs), _mm_cmpge_ps(result, zero));
            _mm_storeu_ps(own, _mm_and_ps(keep, result));
            return keep;
        };
        const __m128 keepLow = fadeFour(m_components, other.m_components, mineLow, otherLow);
        const __m128 keepHigh = fadeFour(m_components + 4, other.m_components + 4, mineHigh, otherHigh);
        storeEmitterFlags(keepLow, keepHigh);
        i = Intensity;
#endif
        for (; i < ComponentCount; ++i) {
            const float v = m_components[i];
            bool set = fromOwn & m_set[i] & (v >= 0.0f);
            float value = set ? v : 0.0f;
            if (other.m_set[i]) {
                const float o = other.m_components[i];
                const float base = set ? value : o;
                value = (o - base) * x + base;
                set = true;
            }
            const bool keep = set & (value >= 0.0f);
            m_set[i] = keep;
            m_components[i] = keep ? value : 0.0f;
        }
    }

    QColor toQColor(bool premultiplied = false) const;
    // Red, green and blue as toQColor(false).redF() and its kin would read
    // them, with the emitters whose bits (1 << component) are in
    // ignoredEmitters left out of the mix; without building the QColor, for
    // the engine's per-beam colour writes.
    void toScreenRgbF(float (&rgb)[3], int ignoredEmitters = 0) const;
    QRgb toRgba(bool premultiplied) const;
    QVexColor toGrey() const;
    QString toString() const;

    friend QDataStream &operator<<(QDataStream &out, const QVexColor &c);
    friend QDataStream &operator>>(QDataStream &in, QVexColor &c);

private:
    // Parses in place: the text form keeps negative and unset values, which
    // a copy on the way out of fromString would drop.
    enum TextTag { FromText };
    QVexColor(const QString &text, TextTag);

    float intensityOr1() const { return m_set[Intensity] ? m_components[Intensity] : 1.0f; }
    void hsvFromRgb(bool clampHue);
    void applyHueSaturation(const QVexColor &other);
    // apply() over a colour without components, or of hue and saturation.
    void applyOverHueOrNothing(const QVexColor &other);

    // The eight emitters' set flags in one load, and as two masks of four
    // lanes each (all ones where set): the copies, blends, fades and
    // relative sums work the emitters four at a time from these.
    static quint64 emitterFlags(const bool (&set)[ComponentCount])
    {
        static_assert(Intensity == 8, "eight emitter flags in one word");
        quint64 flags;
        std::memcpy(&flags, set, sizeof flags);
        return flags;
    }
#if defined(__SSE2__)
    static void emitterMasks(quint64 flags, __m128 &low, __m128 &high)
    {
        const __m128i zero = _mm_setzero_si128();
        const __m128i lanes = _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(flags)), zero);
        low = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_unpacklo_epi16(lanes, zero), zero));
        high = _mm_castsi128_ps(_mm_cmpgt_epi32(_mm_unpackhi_epi16(lanes, zero), zero));
    }
    // The masks back into the eight flags, as 0 or 1.
    void storeEmitterFlags(__m128 low, __m128 high)
    {
        const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(_mm_castps_si128(low), _mm_castps_si128(high)),
                                              _mm_setzero_si128());
        // Stored as a vector's low half: GCC's overflow check takes a memcpy
        // of a colour held in a QVector for a write past the array header.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(m_set), _mm_and_si128(bytes, _mm_set1_epi8(1)));
    }
#endif

    double m_hue = 0.0;
    double m_saturation = 0.0;
    float m_components[ComponentCount] = {};
    bool m_set[ComponentCount] = {};
    quint32 m_temperature = 0;
    int m_mode = ComponentMode;
};

QDataStream &operator<<(QDataStream &out, const QVexColor &c);
QDataStream &operator>>(QDataStream &in, QVexColor &c);

Q_DECLARE_METATYPE(QVexColor)

// The fixed colours the colour controls offer beside the user's own: the
// basic hues with white, soft pastels, and white light from cold to warm.
// Built on first use, so no other static's construction can see them empty.
const QList<QVexColor> &basicColorList();
const QList<QVexColor> &pastelColorList();
const QList<QVexColor> &temperatureColorList();
