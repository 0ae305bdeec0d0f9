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
        quint64 otherSet;
        std::memcpy(&otherSet, other.m_set, sizeof otherSet);
        const __m128i zero = _mm_setzero_si128();
        const __m128i flags = _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(otherSet)), zero);
        const __m128 low = _mm_loadu_ps(other.m_components);
        const __m128 high = _mm_loadu_ps(other.m_components + 4);
        const __m128i lowKeep = _mm_and_si128(_mm_cmpgt_epi32(_mm_unpacklo_epi16(flags, zero), zero),
                                              _mm_castps_si128(_mm_cmpge_ps(low, _mm_setzero_ps())));
        const __m128i highKeep = _mm_and_si128(_mm_cmpgt_epi32(_mm_unpackhi_epi16(flags, zero), zero),
                                               _mm_castps_si128(_mm_cmpge_ps(high, _mm_setzero_ps())));
        _mm_storeu_ps(m_components, _mm_and_ps(_mm_castsi128_ps(lowKeep), low));
        _mm_storeu_ps(m_components + 4, _mm_and_ps(_mm_castsi128_ps(highKeep), high));
        const __m128i keepBytes = _mm_packs_epi16(_mm_packs_epi32(lowKeep, highKeep), zero);
        // Stored as a vector's low half: GCC's overflow check takes a memcpy
        // of a colour held in a QVector for a write past the array header.
        _mm_storel_epi64(reinterpret_cast<__m128i *>(m_set), _mm_and_si128(keepBytes, _mm_set1_epi8(1)));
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
        quint64 mineSet;
        quint64 otherSet;
        std::memcpy(&mineSet, m_set, sizeof mineSet);
        std::memcpy(&otherSet, other.m_set, sizeof otherSet);
        const __m128i zero = _mm_setzero_si128();
        const __m128i mineFlags = _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(mineSet)), zero);
        const __m128i otherFlags = _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(otherSet)), zero);
        const __m128 one = _mm_set1_ps(1.0f);
        for (int half = 0; half < 2; ++half) {
            const __m128i mineWide = half ? _mm_unpackhi_epi16(mineFlags, zero) : _mm_unpacklo_epi16(mineFlags, zero);
            const __m128i otherWide =
                half ? _mm_unpackhi_epi16(otherFlags, zero) : _mm_unpacklo_epi16(otherFlags, zero);
            const __m128 mineMask = _mm_castsi128_ps(_mm_cmpgt_epi32(mineWide, zero));
            const __m128 otherMask = _mm_castsi128_ps(_mm_cmpgt_epi32(otherWide, zero));
            const __m128 own = _mm_loadu_ps(m_components + 4 * half);
            const __m128 mine = _mm_and_ps(mineMask, own);
            const __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(other.m_components + 4 * half), _mm_set1_ps(d)),
                                          _mm_mul_ps(_mm_mul_ps(mine, _mm_set1_ps(c)), _mm_set1_ps(rest)));
            // min(v, 1) gives 1 for NaN, as std::min(1.0f, v) does.
            const __m128 v = _mm_min_ps(sum, one);
            _mm_storeu_ps(m_components + 4 * half, _mm_or_ps(_mm_and_ps(otherMask, v), _mm_andnot_ps(otherMask, own)));
        }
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
    void apply(const QVexColor &other);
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
        for (int i = 0; i < ComponentCount; ++i) {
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
