#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CFPXMode;
class CFPXPreset;
class CFPXWheelImage;

// The preset sets of a channel, set 0 first. Owns every preset it holds.
class CFPXPresetArray : public QList<QList<CFPXPreset *>>
{
public:
    CFPXPresetArray() = default;
    CFPXPresetArray(const CFPXPresetArray &) = delete;
    CFPXPresetArray &operator=(const CFPXPresetArray &) = delete;
    virtual ~CFPXPresetArray();
};

// One DMX range record of a channel linked to a second preset set; carried
// through reading and writing only.
struct CFPXDmxRange
{
    quint8 index = 0;
    quint8 min = 0;
    quint8 max = 0;
};

// One DMX channel of a profile mode: what it controls, its 16-bit pairing,
// the beams it drives and its presets. Made through the profile builder;
// read-only once the profile is loaded.
class CFPXChannel
{
public:
    // The feature groups of the attribute screens.
    enum FeatureKind { Dimmer = 0, Color = 1, Position = 2, Gobo = 3, Beam = 4, Focus = 5, Other = 6 };

    CFPXChannel();
    // A copy of every stored field and of every preset (through the builder),
    // owned by the copy. It belongs to no mode yet, has no icon, wheel image
    // or default preset, and its pair and link pointers are left for the new
    // mode's preparation: they would point into the source's mode.
    CFPXChannel(const CFPXChannel &other);
    CFPXChannel &operator=(const CFPXChannel &) = delete;
    virtual ~CFPXChannel();

    // Reads the FPXCHANNEL element the reader stands on and leaves the reader
    // on its end element, whatever the element holds. False when the last
    // preset set's count check failed or the document is broken.
    bool readXml(QXmlStreamReader &reader);
    void writeXml(QXmlStreamWriter &writer) const;

    // Gives a channel without any preset the one its type calls for, unless
    // it is the fine half of a pair (which takes its partner's). Reading does
    // this; a mode may call it again once its channels are all known.
    void generatePresets();

    // The feature group of a channel type; every unknown type is Other.
    static FeatureKind featureKindOfType(int type);

    void setMode(CFPXMode *mode) { m_mode = mode; }
    CFPXMode *mode() const { return m_mode; }
    // Number of channels of the owning mode; 0 without a mode.
    int modeChannelCount() const;

    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    QString getName() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    int index() const { return m_index; }
    // Also tells the channel's presets, which keep their channel's index.
    void setIndex(int index);
    int typeIndex() const { return m_typeIndex; }
    QString iconPath() const { return m_icon; }
    void setIconPath(const QString &icon) { m_icon = icon; }

    // The 16-bit flags as the profile states them. Profiles come from
    // outside, so they are believed only when the pair resolves: the two
    // halves name each other within the mode and state opposite roles.
    // isMsb / isLsb / is16BitPart answer for the pair as it resolves; while
    // the channel has no mode the stated flags stand.
    bool statesMsb() const { return m_isMsb; }
    bool statesLsb() const { return m_isLsb; }
    bool isMsb() const { return m_isMsb && pairResolves(); }
    bool isLsb() const { return m_isLsb && pairResolves(); }
    bool is16BitPart() const { return isMsb() || isLsb(); }
    int partnerIndex() const { return m_partnerIndex; }
    void setPartnerIndex(int index) { m_partnerIndex = index; }
    // The other half of a resolving pair, found in the mode; null otherwise.
    CFPXChannel *pairedChannel() const;
    CFPXChannel *partner() const { return m_partner; }
    void setPartner(CFPXChannel *channel) { m_partner = channel; }

    bool hasTwoPresetSets() const { return m_hasTwoPresetSets; }
    int linkIndex() const { return m_linkIndex; }
    void setLinkIndex(int index) { m_linkIndex = index; }
    CFPXChannel *linkedChannel() const { return m_linkedChannel; }
    void setLinkedChannel(CFPXChannel *channel) { m_linkedChannel = channel; }
    bool isLinkTarget() const { return m_isLinkTarget; }
    void setLinkTarget(bool on) { m_isLinkTarget = on; }
    int rangeCount() const { return m_rangeCount; }
    const QList<CFPXDmxRange> &dmxRanges() const { return m_dmxRanges; }
    void addDmxRange(const CFPXDmxRange &range);

    QColor colorMin() const { return m_colorMin; }
    QColor colorMax() const { return m_colorMax; }
    void setColorMin(const QColor &c) { m_colorMin = c; }
    void setColorMax(const QColor &c) { m_colorMax = c; }

    // Empty means every beam of the profile.
    const QVector<int> &beamIndexes() const { return m_beamIndexes; }
    void setBeamIndexes(const QVector<int> &indexes) { m_beamIndexes = indexes; }

    CFPXWheelImage *wheelImage() const { return m_wheelImage; }
    void setWheelImage(CFPXWheelImage *image) { m_wheelImage = image; }

    const CFPXPresetArray &presets() const { return m_presets; }
    // Takes ownership of the presets and makes this channel their owner. An
    // empty set is not added.
    void addPresetSet(const QList<CFPXPreset *> &set);
    int presetCount() const;
    int presetSetCount() const { return m_presets.size(); }
    // Set i; an empty list for an index outside the sets.
    QList<CFPXPreset *> presetSet(int i) const;
    // A copy of set s, or every set in order for s < 0.
    QList<CFPXPreset *> presetList(int s = -1) const;
    // The preset at flat position n over all sets, or null.
    CFPXPreset *findPreset(int n) const;
    // The first preset in flat order whose DMX range holds v, or null.
    CFPXPreset *presetForValue(quint8 v) const;
    CFPXPreset *defaultPreset() const { return m_defaultPreset; }
    // Recomputes the default preset after presets were added from outside.
    void updateDefaultPreset();

    // True when more than one beam of the owning profile lists this channel.
    bool isSharedByBeams() const;

private:
    bool pairResolves() const;
    bool readPresetSet(QXmlStreamReader &reader);
    void readRanges(QXmlStreamReader &reader);
    void readBeams(QXmlStreamReader &reader);
    bool presetsAreGenerated() const;

    int m_type = 0;
    QString m_name;
    int m_index = 0;
    int m_typeIndex = 0;
    bool m_isMsb = false;
    bool m_isLsb = false;
    bool m_hasTwoPresetSets = false;
    bool m_isLinkTarget = false;
    int m_partnerIndex = -1;
    int m_linkIndex = -1;
    int m_rangeCount = 0;
    QColor m_colorMin = Qt::black;
    QColor m_colorMax = Qt::white;
    QVector<int> m_beamIndexes;
    QList<CFPXDmxRange> m_dmxRanges;
    CFPXChannel *m_partner = nullptr;
    CFPXChannel *m_linkedChannel = nullptr;
    QString m_icon;
    CFPXPresetArray m_presets;
    CFPXWheelImage *m_wheelImage = nullptr;
    CFPXMode *m_mode = nullptr;
    CFPXPreset *m_defaultPreset = nullptr;
};
