#pragma once

#include <QColor>
#include <QImage>
#include <QString>

class QXmlStreamAttributes;
class QXmlStreamReader;
class QXmlStreamWriter;
class CFPXChannel;

// One named meaning of a DMX range of a profile channel: a colour slot, a
// gobo, a strobe with its speed range, a colour-mix component ... Presets are
// made through the installed profile builder so that a program can keep extra
// attributes in a subclass (readExtra / writeExtra).
class CFPXPreset
{
public:
    // The preset types the profile format knows by number; only those that
    // code tests by name are listed.
    enum Type {
        Plain = 0,
        ColorSlot = 1,
        TwoColorSlot = 2,
        ColorWheelRotation = 3,
        DimmerProportional = 4,
        DimmerFixed = 5,
        DimmerEffect = 6,
        GoboSlot = 7,
        GoboRotation = 8,
        GoboIndex = 9,
        GoboShake = 10,
        GoboWheelRotation = 11,
        IrisProportional = 12,
        IrisFixed = 13,
        IrisEffect = 14,
        ShutterOpen = 19,
        ShutterClosed = 20,
        Strobe = 21,
        StrobeFlash = 22,
        Prism = 31,
        PrismRotation = 32,
        PrismIndex = 33,
        ThreeColorSlot = 43,
        FourColorSlot = 44,
        GoboShake2 = 61,
        Pan = 63,
        Tilt = 64,
        MixRed = 65,
        MixGreen = 66,
        MixBlue = 67,
        MixCyan = 69,
        MixMagenta = 70,
        MixYellow = 71,
        Hue = 72,
        Saturation = 73,
        EmitterWhite = 78,
        EmitterWarmWhite = 79,
        EmitterColdWhite = 80,
        EmitterAmber = 81,
        EmitterUv = 82,
        EmitterExtra = 83,
        EmitterLime = 84,
    };

    CFPXPreset();
    // Copies every field, owner and target included; whoever copies sets the
    // new owner afterwards.
    CFPXPreset(const CFPXPreset &other);
    CFPXPreset &operator=(const CFPXPreset &) = delete;
    virtual ~CFPXPreset();

    // Reads the attributes of the FPXPRESET element the reader stands on,
    // without moving the reader. False for a type the system generates
    // itself; the caller then discards the preset.
    bool readXml(QXmlStreamReader &reader);
    void writeXml(QXmlStreamWriter &writer) const;

    // Types that a profile file may not carry: they are made by the system.
    static bool isGeneratedType(int type);

    int type() const { return m_type; }
    QString name() const { return m_name; }
    QString iconPath() const { return m_icon; }
    int id() const { return m_setPosition; }
    quint8 dmxStart() const { return m_dmxStart; }
    quint8 dmxEnd() const { return m_dmxEnd; }
    quint8 dmxDefault() const { return m_dmxDefault; }
    bool isDefault() const { return m_isDefault; }
    bool showDimmer() const { return m_showDimmer; }
    QColor color1() const { return m_color1; }
    QColor color2() const { return m_color2; }
    QColor color3() const { return m_color3; }
    QColor color4() const { return m_color4; }
    // Colours 1 and 2 as QColor's redF(), greenF() and blueF() give them,
    // worked out as the colours are set: the plan reads them for every mix
    // channel of every beam on every frame, where each getter is a call
    // into Qt.
    struct Fractions
    {
        double red = 1.0;
        double green = 1.0;
        double blue = 1.0;
    };
    static Fractions fractionsOf(const QColor &c);
    const Fractions &color1Fractions() const { return m_color1Fractions; }
    const Fractions &color2Fractions() const { return m_color2Fractions; }
    int targetIndex() const { return m_targetIndex; }
    int paramMin() const { return m_paramMin; }
    int paramMax() const { return m_paramMax; }
    // A range written high to low drives its channel downwards.
    bool runsInReverse() const { return m_paramMax < m_paramMin; }
    quint8 levelMin() const { return m_levelMin; }
    quint8 levelMax() const { return m_levelMax; }
    bool effectType() const { return m_effectType; }
    bool isRandom() const { return m_random; }
    bool hasPriority() const { return m_priority; }
    int prismType() const { return m_prismType; }
    bool isRotary() const { return m_rotary; }
    bool isShake() const { return m_shake; }
    bool isSelfRotary() const { return m_selfRotary; }
    bool isIndexed() const { return m_indexed; }
    bool isBounce() const { return m_bounce; }
    CFPXChannel *target() const { return m_target; }
    CFPXChannel *channel() const { return m_channel; }
    QString presetId() const { return m_presetId; }

    void setType(int type) { m_type = type; }
    void setName(const QString &name) { m_name = name; }
    void setIconPath(const QString &icon) { m_icon = icon; }
    void setId(int setPosition) { m_setPosition = setPosition; }
    void setDmxStart(quint8 v) { m_dmxStart = v; }
    void setDmxEnd(quint8 v) { m_dmxEnd = v; }
    void setDmxDefault(quint8 v) { m_dmxDefault = v; }
    void setDefault(bool on) { m_isDefault = on; }
    void setShowDimmer(bool on) { m_showDimmer = on; }
    void setColor1(const QColor &c)
    {
        m_color1 = c;
        m_color1Fractions = fractionsOf(c);
    }
    void setColor2(const QColor &c)
    {
        m_color2 = c;
        m_color2Fractions = fractionsOf(c);
    }
    void setColor3(const QColor &c) { m_color3 = c; }
    void setColor4(const QColor &c) { m_color4 = c; }
    void setTargetIndex(int index) { m_targetIndex = index; }
    void setParamMin(int v) { m_paramMin = v; }
    void setParamMax(int v) { m_paramMax = v; }
    void setLevelMin(quint8 v) { m_levelMin = v; }
    void setLevelMax(quint8 v) { m_levelMax = v; }
    void setEffectType(bool on) { m_effectType = on; }
    void setRandom(bool on) { m_random = on; }
    void setPriority(bool on) { m_priority = on; }
    void setPrismType(int v) { m_prismType = v; }
    void setRotary(bool on) { m_rotary = on; }
    void setShake(bool on) { m_shake = on; }
    void setSelfRotary(bool on) { m_selfRotary = on; }
    void setIndexed(bool on) { m_indexed = on; }
    void setBounce(bool on) { m_bounce = on; }
    void setTarget(CFPXChannel *channel) { m_target = channel; }
    void setChannel(CFPXChannel *channel);
    void setPresetId(const QString &id) { m_presetId = id; }

    // What the presets the system makes itself share: the whole DMX range,
    // default and proportional, parameters 0..100, levels 0..255, no target,
    // first in its set.
    void setFullRangeDefaults(quint8 dmxDefault);

    bool hasNoChannel() const { return m_channel == nullptr; }
    // channel()->index(), or kNoChannel without a channel. Kept here (the
    // channel hands its index on when it changes) because the merges ask it
    // of every entry of every record on each tick, where reaching it through
    // the channel is a second dependent load per entry.
    static constexpr int kNoChannel = -0x7FFFFFFF - 1;
    int channelIndex() const { return m_channelIndex; }
    void channelIndexChanged(int index) { m_channelIndex = index; }
    bool isProportional() const
    {
        return m_showDimmer ? m_dmxStart < m_dmxEnd : isProportionalType(m_type);
    }
    // Asked for every entry of every record by the merges, which also build
    // tables per type from these rules when compiling.
    bool isColorMixComponent() const { return isColorMixType(m_type); }
    static constexpr bool isColorMixType(int type)
    {
        return (type >= MixRed && type <= MixBlue) || (type >= MixCyan && type <= MixYellow)
            || (type >= EmitterWhite && type <= EmitterUv);
    }
    // Of a preset not shown as a dimmer.
    static constexpr bool isProportionalType(int type)
    {
        switch (type) {
        case 3: case 4: case 6: case 8: case 9: case 10: case 11: case 12: case 14: case 15:
        case 21: case 22: case 24: case 26: case 28: case 29: case 32: case 33: case 34: case 36:
        case 37: case 39: case 45: case 46: case 61:
            return true;
        default:
            return false;
        }
    }
    bool isDimmer() const { return m_type == DimmerProportional; }
    bool isPanTilt() const { return m_type == Pan || m_type == Tilt; }

    // Same meaning on channels at the same place of their modes; used to find
    // a preset again in another profile. Both presets need an owning channel.
    bool equals(const CFPXPreset *other) const;

    // Cached images; the caches are process-wide, without a lock: one thread
    // at a time.
    const QImage &icon(int size) const;
    const QImage &getKogIcon() const;

    // Presets that belong to no channel, for features addressed as such.
    // Filled in once and never written again, so any thread may ask.
    static CFPXPreset *panPreset();
    static CFPXPreset *tiltPreset();
    static CFPXPreset *redPreset();
    static CFPXPreset *greenPreset();
    static CFPXPreset *bluePreset();
    static CFPXPreset *dimmerPreset();
    static CFPXPreset *huePreset();
    static CFPXPreset *saturationPreset();

    // The byte offset with which the library's tools scramble .kog images.
    static constexpr quint8 kogByteOffset = 0x4B;

protected:
    // Hooks for a subclass's own attributes. readExtra runs with the reader
    // still on the FPXPRESET start element; it may read attributes, or read
    // the element to its end, but must not stop inside it.
    virtual void readExtra(QXmlStreamReader &reader);
    virtual void writeExtra(QXmlStreamWriter &writer) const;

private:
    enum Group { None, C1, C2, C3, C4, P1, P2, C1P1, C1P2, P1C1, E, T, G, R, CR, S };
    struct Layout
    {
        int colors;
        int params;
        bool paramsFirst;
    };
    static Group groupOf(int type);
    static Layout layoutOf(Group group);
    void readColorsAndParams(const QXmlStreamAttributes &attributes);
    void writeColorsAndParams(QXmlStreamWriter &writer) const;
    void readEffect(const QXmlStreamReader &reader);
    void writeEffect(QXmlStreamWriter &writer) const;
    int writtenTargetIndex() const;
    QImage swatch() const;

    int m_type = 0;
    QString m_name;
    QString m_icon;
    int m_setPosition = 0;
    quint8 m_dmxStart = 0;
    quint8 m_dmxEnd = 0;
    quint8 m_dmxDefault = 0;
    bool m_isDefault = false;
    bool m_showDimmer = false;
    QColor m_color1 = Qt::white;
    QColor m_color2 = Qt::white;
    QColor m_color3 = Qt::white;
    QColor m_color4 = Qt::white;
    Fractions m_color1Fractions;
    Fractions m_color2Fractions;
    int m_targetIndex = -1;
    int m_paramMin = 0;
    int m_paramMax = 0;
    quint8 m_levelMin = 0;
    quint8 m_levelMax = 255;
    bool m_effectType = false;
    bool m_random = false;
    bool m_priority = false;
    int m_prismType = 0;
    bool m_rotary = false;
    bool m_shake = false;
    bool m_selfRotary = false;
    bool m_indexed = false;
    bool m_bounce = false;
    CFPXChannel *m_target = nullptr;
    CFPXChannel *m_channel = nullptr;
    int m_channelIndex = kNoChannel;
    QString m_presetId;
};
