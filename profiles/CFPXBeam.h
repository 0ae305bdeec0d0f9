#pragma once

#include <QList>
#include <QVector>

class CFPXChannel;
class CFPXFixture;
class CFPXPreset;
class CFPXWheelImage;

// One light output of a profile: the single beam of a moving head or one
// cell of a bar or matrix. The profile hands it the channels that drive it
// when it prepares a mode; the analysis then sorts their presets by role so
// that whoever computes the beam's look asks the beam, not the channel types.
class CFPXBeam
{
public:
    explicit CFPXBeam(CFPXFixture *profile);
    CFPXBeam(const CFPXBeam &) = delete;
    CFPXBeam &operator=(const CFPXBeam &) = delete;
    virtual ~CFPXBeam();

    enum ColorSystem { NoColorSystem = 0, Subtractive = 1, Additive = 2 };

    CFPXFixture *profile() const { return m_profile; }

    float posX() const { return m_posX; }
    float posY() const { return m_posY; }
    void setPosition(float x, float y)
    {
        m_posX = x;
        m_posY = y;
    }

    void addChannel(CFPXChannel *channel);
    void clearChannels();
    const QList<CFPXChannel *> &channels() const { return m_channels; }
    // Asked for every iris and shutter entry a merge applies, per beam of
    // the fixture: a channel is looked for at its index first, then in the
    // list (a channel whose index moved after it was added).
    bool hasChannel(const CFPXChannel *channel) const;
    bool hasWheelImage(const CFPXWheelImage *image) const;

    // Sorts the presets of the beam's channels by role; run after the
    // channels were added.
    void analyse();

    bool hasDimmer() const { return m_dimmerPreset != nullptr; }
    bool hasStrobe() const { return m_strobePreset != nullptr; }
    bool hasPanTilt() const { return !m_panTiltPresets.isEmpty(); }
    bool hasColorMix() const { return !m_colorMixPresets.isEmpty(); }

    CFPXPreset *dimmerPreset() const { return m_dimmerPreset; }
    CFPXPreset *shutterOpenPreset() const { return m_shutterOpenPreset; }
    CFPXPreset *shutterClosedPreset() const { return m_shutterClosedPreset; }
    CFPXPreset *strobePreset() const { return m_strobePreset; }
    CFPXPreset *irisPreset() const { return m_irisPreset; }
    const QList<CFPXPreset *> &colorMixPresets() const { return m_colorMixPresets; }
    const QList<CFPXPreset *> &colorSlotPresets() const { return m_colorSlotPresets; }
    const QList<CFPXPreset *> &panTiltPresets() const { return m_panTiltPresets; }
    // The pan and tilt presets a position write goes through, in the order
    // of panTiltPresets(), coarse halves left out: a fade writes them for
    // every beam on every tick.
    struct PositionWrite
    {
        CFPXPreset *preset;
        bool pan;
    };
    const QVector<PositionWrite> &positionWrites() const { return m_positionWrites; }
    const QList<CFPXWheelImage *> &wheelImages() const { return m_wheelImages; }
    int colorSystem() const { return m_colorSystem; }

    // What a colour write asks of the colour-mix presets, sorted out once
    // here rather than per beam on every tick: the emitters first, then the
    // red, green and blue (or cyan, magenta and yellow) mixes, each in the
    // order of colorMixPresets(), with the colour component it drives.
    // Mixes of any other kind are left out.
    struct ColorMixWrite
    {
        CFPXPreset *preset;
        int component;
    };
    const QVector<ColorMixWrite> &colorMixWrites() const { return m_colorMixWrites; }
    int colorMixEmitterCount() const { return m_colorMixEmitterCount; }

    // The beam's channels as the DMX calculation writes them, in channel
    // order with the coarse halves of 16-bit pairs left out. It runs for
    // every beam on every tick; asking each channel whether its pair
    // resolves would walk the mode every time.
    struct OutputChannel
    {
        int index;
        // The coarse half's position, for a 16-bit pair.
        int partner;
        int type;
        bool sixteenBit;
    };
    const QVector<OutputChannel> &outputChannels() const { return m_outputChannels; }
    // The colour component (QVexColor's numbering) a colour-mix or emitter
    // preset type drives; -1 for none.
    static int colorComponentOfPresetType(int type);

    // The beam's channels of one feature group (0 to 6), coarse halves left
    // out, in the order the feature screens show them; any other kind gives
    // the whole channel list.
    QList<CFPXChannel *> channelsOfKind(int kind) const;

private:
    float m_posX = 0.0f;
    float m_posY = 0.0f;
    QList<CFPXChannel *> m_channels;
    // m_channels by the index each channel had when added; null where none.
    QVector<const CFPXChannel *> m_channelAtIndex;
    QList<CFPXWheelImage *> m_wheelImages;
    CFPXPreset *m_dimmerPreset = nullptr;
    CFPXPreset *m_shutterOpenPreset = nullptr;
    CFPXPreset *m_shutterClosedPreset = nullptr;
    CFPXPreset *m_strobePreset = nullptr;
    CFPXPreset *m_irisPreset = nullptr;
    QList<CFPXPreset *> m_colorMixPresets;
    QList<CFPXPreset *> m_colorSlotPresets;
    QList<CFPXPreset *> m_panTiltPresets;
    QVector<PositionWrite> m_positionWrites;
    QVector<ColorMixWrite> m_colorMixWrites;
    int m_colorMixEmitterCount = 0;
    QVector<OutputChannel> m_outputChannels;
    int m_colorSystem = NoColorSystem;
    CFPXFixture *m_profile = nullptr;
};
