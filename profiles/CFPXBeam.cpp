/*
 * Gathers the channels that drive one beam and sorts their presets by role into pointers and lists
 * that callers read without asking the channels again. Channels go in first through addChannel,
 * then analyse rebuilds all role results from the channel list. Channels, presets and wheel images
 * are only pointed to and not deleted here, so they have to outlive the use of the results.
 * hasChannel and channelsOfKind work from the channels alone and need no analysis.
 */
#include "CFPXBeam.h"

#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "QVexColor.h"

#include <algorithm>

CFPXBeam::CFPXBeam(CFPXFixture *profile) : m_profile(profile) {}

CFPXBeam::~CFPXBeam() = default;

void CFPXBeam::addChannel(CFPXChannel *channel)
{
    m_channels.append(channel);
    const int i = channel ? channel->index() : -1;
    if (i < 0)
        return;
    // The table grows just far enough: a channel with index 5 added to an empty beam makes six
    // slots, the first five null.
    if (i >= m_channelAtIndex.size())
        m_channelAtIndex.resize(i + 1);
    // A second channel at the same index (not one mode) stays in the list only.
    if (!m_channelAtIndex.at(i))
        m_channelAtIndex[i] = channel;
}

void CFPXBeam::clearChannels()
{
    // The role results are left alone and keep pointing at the old presets until analyse runs
    // again.
    m_channels.clear();
    m_channelAtIndex.clear();
}

bool CFPXBeam::hasChannel(const CFPXChannel *channel) const
{
    if (channel) {
        // As unsigned, an index of -1 becomes a huge number, so the one comparison below rejects
        // negative and too large indexes alike.
        const unsigned i = unsigned(channel->index());
        if (i < unsigned(m_channelAtIndex.size()) && m_channelAtIndex.at(int(i)) == channel)
            return true;
    }
    return m_channels.contains(const_cast<CFPXChannel *>(channel));
}

bool CFPXBeam::hasWheelImage(const CFPXWheelImage *image) const
{
    return m_wheelImages.contains(const_cast<CFPXWheelImage *>(image));
}

int CFPXBeam::colorComponentOfPresetType(int type)
{
    // Cyan, magenta and yellow share the component they take out of white light: cyan goes with
    // red, magenta with green and yellow with blue.
    switch (type) {
    case CFPXPreset::MixRed:
    case CFPXPreset::MixCyan:
        return QVexColor::Red;
    case CFPXPreset::MixGreen:
    case CFPXPreset::MixMagenta:
        return QVexColor::Green;
    case CFPXPreset::MixBlue:
    case CFPXPreset::MixYellow:
        return QVexColor::Blue;
    case CFPXPreset::EmitterWarmWhite:
        return QVexColor::WarmWhite;
    case CFPXPreset::EmitterColdWhite:
        return QVexColor::ColdWhite;
    case CFPXPreset::EmitterWhite:
        return QVexColor::White;
    case CFPXPreset::EmitterAmber:
        return QVexColor::Amber;
    case CFPXPreset::EmitterUv:
        return QVexColor::UltraViolet;
    default:
        return -1;
    }
}

void CFPXBeam::analyse()
{
    // Everything is emptied first, so a second run replaces the results instead of adding to them.
    m_dimmerPreset = nullptr;
    m_shutterOpenPreset = nullptr;
    m_shutterClosedPreset = nullptr;
    m_strobePreset = nullptr;
    m_irisPreset = nullptr;
    m_colorSystem = NoColorSystem;
    m_colorMixPresets.clear();
    m_colorMixWrites.clear();
    m_colorMixEmitterCount = 0;
    m_panTiltPresets.clear();
    m_positionWrites.clear();
    m_colorSlotPresets.clear();
    m_wheelImages.clear();
    m_outputChannels.clear();

    for (const CFPXChannel *channel : qAsConst(m_channels)) {
        if (!channel->isMsb())
            m_outputChannels.append({channel->index(), channel->partnerIndex(), channel->getType(), channel->isLsb()});
    }

    for (CFPXChannel *channel : qAsConst(m_channels)) {
        // The fine half carries a 16-bit pair.
        if (channel->isMsb() || channel->presetCount() == 0)
            continue;
        const int channelType = channel->getType();
        const bool dimmerOrShutter = channelType == 7 || channelType == 15;
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (CFPXPreset *preset : set) {
                // Where a role has a single pointer, the last matching preset in channel order
                // wins; the roles kept as lists hold all their matches.
                const int type = preset->type();
                if (type == 1) {
                    m_colorSlotPresets.append(preset);
                } else if (type == 4 || type == 5) {
                    // A dimmer shared by several beams is the fixture's
                    // master dimmer, not this beam's own.
                    if (dimmerOrShutter && preset->isDefault() && !channel->isSharedByBeams())
                        m_dimmerPreset = preset;
                } else if (type == 12 || type == 13) {
                    if (channelType == 13 && preset->isDefault())
                        m_irisPreset = preset;
                } else if (type == 19) {
                    if (dimmerOrShutter)
                        m_shutterOpenPreset = preset;
                } else if (type == 20) {
                    if (dimmerOrShutter)
                        m_shutterClosedPreset = preset;
                } else if (type == 21) {
                    if (dimmerOrShutter)
                        m_strobePreset = preset;
                } else if (type == 63 || type == 64) {
                    m_panTiltPresets.append(preset);
                } else if ((type >= 65 && type <= 67) || (type >= 78 && type <= 89)) {
                    m_colorSystem = Additive;
                    m_colorMixPresets.append(preset);
                } else if (type >= 69 && type <= 71) {
                    m_colorSystem = Subtractive;
                    m_colorMixPresets.append(preset);
                }
            }
        }
        // Several channels may share one wheel image; it is listed once.
        if (CFPXWheelImage *image = channel->wheelImage()) {
            if (!m_wheelImages.contains(image))
                m_wheelImages.append(image);
        }
    }

    for (CFPXPreset *preset : qAsConst(m_panTiltPresets)) {
        const CFPXChannel *channel = preset->channel();
        // A preset without a channel is kept, as nothing marks it as belonging to a coarse half.
        if (!channel || !channel->isMsb())
            m_positionWrites.append({preset, preset->type() == CFPXPreset::Pan});
    }

    for (CFPXPreset *preset : qAsConst(m_colorMixPresets)) {
        const int type = preset->type();
        if (type >= CFPXPreset::EmitterWhite && type <= CFPXPreset::EmitterUv)
            m_colorMixWrites.append({preset, colorComponentOfPresetType(type)});
    }
    // Taken between the two passes, the size marks where the emitters end. Presets in the order
    // red, green, blue, white give the writes white, red, green, blue and a count of 1.
    m_colorMixEmitterCount = m_colorMixWrites.size();
    for (CFPXPreset *preset : qAsConst(m_colorMixPresets)) {
        const int k = colorComponentOfPresetType(preset->type());
        if (k >= QVexColor::Red && k <= QVexColor::Blue)
            m_colorMixWrites.append({preset, k});
    }
}

QList<CFPXChannel *> CFPXBeam::channelsOfKind(int kind) const
{
    if (kind < CFPXChannel::Dimmer || kind > CFPXChannel::Other)
        return m_channels;

    QList<CFPXChannel *> result;
    for (CFPXChannel *channel : m_channels) {
        if (!channel->isMsb() && CFPXChannel::featureKindOfType(channel->getType()) == kind)
            result.append(channel);
    }
    // The types that matter most on a feature page come first, in this order;
    // the rest follow by type number (any int a profile may carry).
    static const int leading[] = {7, 15, 13, 17, 19, 16, 14};
    // A type outside the table gets the position past its end, 7, and so sorts after all leading
    // types.
    const auto rank = [](int type) {
        return int(std::find(std::begin(leading), std::end(leading), type) - std::begin(leading));
    };
    // Channels of types 21, 13, 20 and 15 come out as 15, 13, 20, 21. The sort has to be stable so
    // that channels of the same type stay in channel order.
    std::stable_sort(result.begin(), result.end(), [&](const CFPXChannel *a, const CFPXChannel *b) {
        const int ra = rank(a->getType());
        const int rb = rank(b->getType());
        return ra != rb ? ra < rb : a->getType() < b->getType();
    });
    return result;
}
