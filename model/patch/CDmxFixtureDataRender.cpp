#include "CDmxFixtureData.h"

#include "CDmxBufferSet.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "DmxSixteenBit.h"

#include <cmath>

// Runs for every patched fixture on every engine tick. Everything is read in
// place. 8-bit channels are worked out in single precision, in which a value
// that came from a byte divided by 255 comes back as that same byte; 16-bit
// channels in double precision, since a single-precision level holds a
// 16-bit value too loosely to give it back by truncation.

namespace {

constexpr int kUniverseBytes = 512;

// Float to int without the undefined cases: what is not a number gives 0,
// and nothing a DMX computation can mean is anywhere near the bounds.
int truncated(float v)
{
    if (!(v == v))
        return 0;
    if (v > 1.0e9f)
        return 1000000000;
    if (v < -1.0e9f)
        return -1000000000;
    return int(v);
}

// The fixture's block inside its universe buffer. Positions at or past the
// end of the universe are dropped rather than spilled into the next one.
struct Block
{
    uchar *bytes = nullptr;
    int first = 0;
    int limit = 0;

    void put(int k, int byte) const
    {
        const int position = quint16(first + k);
        if (position < limit)
            bytes[position] = uchar(byte);
    }

    // Negative and NaN values leave the channel alone. Above 1 is held at
    // full: letting trunc(f * 255) wrap would turn full into dark.
    void write(const CFPXChannel *channel, double f) const
    {
        if (!(f >= 0.0))
            return;
        if (f > 1.0)
            f = 1.0;
        if (channel->isLsb()) {
            const int v = sixteenBitValue(f * 65535.0);
            put(channel->index(), v & 0xFF);
            put(channel->partnerIndex(), (v >> 8) & 0xFF);
        } else {
            put(channel->index(), int(float(f) * 255.0f));
        }
    }
};

int whiteComponent(int channelType)
{
    switch (channelType) {
    case 31: return QVexColor::White;
    case 43: return QVexColor::WarmWhite;
    case 44: return QVexColor::ColdWhite;
    case 45: return QVexColor::Amber;
    case 46: return QVexColor::UltraViolet;
    default: return -1;
    }
}

// The preset's DMX range value at a level, as a byte-scale number.
float rangeValue(const CFPXPreset *preset, float level)
{
    const float start = float(preset->dmxStart());
    const float span = float(int(preset->dmxEnd()) - int(preset->dmxStart()));
    return preset->runsInReverse() ? start + span * (1.0f - level) : start + span * level;
}

// The byte-scale value a colour-emitter entry stands for: its default byte
// for a negative level.
float emitterByte(const SChannelValue &entry)
{
    return entry.level < 0.0f ? float(entry.preset->dmxDefault()) : rangeValue(entry.preset, entry.level);
}

// Any channel without a rule of its own: the preset's own range.
double plainValue(const CFPXChannel *channel, const SChannelValue &entry)
{
    const CFPXPreset *p = entry.preset;
    if (!p)
        return 0.0;
    if (entry.level < 0.0f)
        return double(float(p->dmxDefault()) / 255.0f);
    const int start = p->dmxStart();
    const int end = p->dmxEnd();
    if (channel->isLsb()) {
        const double level = p->runsInReverse() ? 1.0 - double(entry.level) : double(entry.level);
        const int range = end * 256 + 255 - start * 256;
        return double(sixteenBitValue(double(range) * level + double(start) * 256.0)) / 65535.0;
    }
    const int u = truncated(entry.level * float(end - start)) & 0xFF;
    const int byte = p->runsInReverse() ? end - u : start + u;
    return double(float(byte) / 255.0f);
}

} // namespace

void CDmxFixtureData::render(CDmxBufferSet &output) const
{
    if (!m_fixture)
        return;
    const QList<CFixtureBeam *> &fixtureBeams = m_fixture->beams();
    const CFixtureAddr *addr = m_fixture->addr();
    if (fixtureBeams.isEmpty() || !addr || addr->address == 0)
        return;
    const int universe = addr->universe;
    if (universe < 1 || universe > output.buffers.size())
        return;
    QByteArray &buffer = output.buffers[universe - 1];

    Block block;
    block.bytes = reinterpret_cast<uchar *>(buffer.data());
    block.first = int(addr->address) - 1;
    block.limit = qMin(buffer.size(), kUniverseBytes);

    const CFPXFixture *profile = m_fixture->profile();
    const bool fixtureDimmer = profile && profile->masterDimmerPreset();
    const float minDimmer = m_fixture->minDimmer();
    const float dimmerSpan = m_fixture->maxDimmer() - minDimmer;
    const double minPan = m_fixture->minPan();
    const double panSpan = double(m_fixture->maxPan()) - minPan;
    const double minTilt = m_fixture->minTilt();
    const double tiltSpan = double(m_fixture->maxTilt()) - minTilt;
    const bool invertPan = m_fixture->invertPan();
    const bool invertTilt = m_fixture->invertTilt();
    const bool swap = m_fixture->swapPanTilt();

    const SChannelValue *entries = m_channels;
    const int entryCount = m_channelCount;
    const SChannelValue noValue;
    const auto entryOf = [&](const CFPXChannel *channel) -> const SChannelValue & {
        const int i = channel->index();
        return i >= 0 && i < entryCount ? entries[i] : noValue;
    };

    const int beams = m_beamCount;
    for (int b = 0; b < beams; ++b) {
        const CFixtureBeam *fixtureBeam = fixtureBeams.at(b < fixtureBeams.size() ? b : 0);
        const CFPXBeam *profileBeam = fixtureBeam->profileBeam();
        if (!profileBeam)
            continue;
        const SBeamState &state = m_beams[b];
        const QList<CFPXChannel *> &channels = profileBeam->channels();

        const float dimmer = state.dimmer < 0.0f ? 0.0f : state.dimmer;
        float m;
        if (profileBeam->dimmerPreset())
            m = 1.0f;
        else if (fixtureDimmer)
            m = dimmer;
        else
            m = minDimmer + dimmerSpan * dimmer;

        // Emitters the fixture has a channel for take their own component;
        // whatever is left is mixed into red, green and blue.
        QVexColor rest(state.color);
        for (const CFPXChannel *channel : channels) {
            if (channel->isMsb())
                continue;
            const int component = whiteComponent(channel->getType());
            if (component < 0)
                continue;
            const float value = rest.isComponentSet(component) ? rest.component(component) : 0.0f;
            rest.setComponent(component, -1.0f);
            block.write(channel, value * m);
        }

        bool mixed = false;
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        const double pan = state.pan < 0.0 ? 0.0 : state.pan;
        const double tilt = state.tilt < 0.0 ? 0.0 : state.tilt;
        double panValue = panSpan * pan + minPan;
        if (invertPan)
            panValue = 1.0 - panValue;
        double tiltValue = tiltSpan * tilt + minTilt;
        if (invertTilt)
            tiltValue = 1.0 - tiltValue;

        for (const CFPXChannel *channel : channels) {
            if (channel->isMsb())
                continue;
            const int type = channel->getType();
            const SChannelValue &entry = entryOf(channel);
            double f;
            switch (type) {
            case 1:
                f = swap ? tiltValue : panValue;
                break;
            case 2:
                f = swap ? panValue : tiltValue;
                break;
            case 7:
                if (!entry.preset) {
                    f = minDimmer / 255.0f;
                } else if (entry.level < 0.0f) {
                    f = float(entry.preset->dmxDefault()) / 255.0f;
                } else {
                    const float span = float(int(entry.preset->dmxEnd()) - int(entry.preset->dmxStart()));
                    f = (span * (minDimmer + dimmerSpan * entry.level) + float(entry.preset->dmxStart()))
                        / 255.0f;
                }
                break;
            case 25:
            case 26:
            case 27:
                if (!mixed) {
                    rest.toScreenRgbF(rgb);
                    mixed = true;
                }
                f = rgb[type - 25] * m;
                break;
            case 28:
            case 29:
            case 30:
                f = entry.preset ? 1.0f - (emitterByte(entry) / 255.0f) * m : 1.0f;
                break;
            case 31:
            case 43:
            case 44:
            case 45:
            case 46:
                continue;
            case 47:
            case 48:
            case 49:
            case 50:
            case 51:
            case 52:
                f = entry.preset ? (emitterByte(entry) / 255.0f) * m : 0.0f;
                break;
            default:
                f = plainValue(channel, entry);
                break;
            }
            block.write(channel, f);
        }
    }
}
