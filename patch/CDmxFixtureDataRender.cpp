#include "CDmxFixtureData.h"

#include "CDmxBufferSet.h"
#include "CFPXBeam.h"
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
    void write(const CFPXBeam::OutputChannel &channel, double f) const
    {
        if (!(f >= 0.0))
            return;
        if (f > 1.0)
            f = 1.0;
        if (channel.sixteenBit) {
            const int v = sixteenBitValue(f * 65535.0);
            put(channel.index, v & 0xFF);
            put(channel.partner, (v >> 8) & 0xFF);
        } else {
            put(channel.index, int(float(f) * 255.0f));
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
double plainValue(const CFPXBeam::OutputChannel &channel, const SChannelValue &entry)
{
    const CFPXPreset *p = entry.preset;
    if (!p)
        return 0.0;
    if (entry.level < 0.0f)
        return double(float(p->dmxDefault()) / 255.0f);
    const int start = p->dmxStart();
    const int end = p->dmxEnd();
    if (channel.sixteenBit) {
        const double level = p->runsInReverse() ? 1.0 - double(entry.level) : double(entry.level);
        const int range = end * 256 + 255 - start * 256;
        return double(sixteenBitValue(double(range) * level + double(start) * 256.0)) / 65535.0;
    }
    const int u = truncated(entry.level * float(end - start)) & 0xFF;
    const int byte = p->runsInReverse() ? end - u : start + u;
    return double(float(byte) / 255.0f);
}

} // namespace

CDmxFixtureData::RenderFacts CDmxFixtureData::RenderFacts::of(const CFixture &fixture)
{
    RenderFacts facts;
    facts.fixture = &fixture;
    facts.profile = fixture.profile();
    facts.beamCount = fixture.beams().size();
    if (const CFixtureAddr *addr = fixture.addr()) {
        facts.universe = addr->universe;
        facts.address = int(addr->address);
    }
    facts.minDimmer = fixture.minDimmer();
    facts.maxDimmer = fixture.maxDimmer();
    facts.minPan = fixture.minPan();
    facts.maxPan = fixture.maxPan();
    facts.minTilt = fixture.minTilt();
    facts.maxTilt = fixture.maxTilt();
    facts.invertPan = fixture.invertPan();
    facts.invertTilt = fixture.invertTilt();
    facts.swapPanTilt = fixture.swapPanTilt();
    return facts;
}

void CDmxFixtureData::render(CDmxBufferSet &output) const
{
    if (!m_fixture)
        return;
    const QList<CFixtureBeam *> &fixtureBeams = m_fixture->beams();
    renderWith(output, RenderFacts::of(*m_fixture),
               [&fixtureBeams](int b) { return fixtureBeams.at(b)->profileBeam(); });
}

void CDmxFixtureData::render(CDmxBufferSet &output, const RenderFacts &facts) const
{
    renderWith(output, facts, [&facts](int b) { return facts.profileBeams[b]; });
}

template<typename ProfileBeamAt>
void CDmxFixtureData::renderWith(CDmxBufferSet &output, const RenderFacts &facts,
                                 ProfileBeamAt profileBeamAt) const
{
    // A fixture without an address object reads as address 0.
    if (facts.beamCount == 0 || facts.address == 0)
        return;
    const int universe = facts.universe;
    if (universe < 1 || universe > output.buffers.size())
        return;
    QByteArray &buffer = output.buffers[universe - 1];

    Block block;
    block.bytes = reinterpret_cast<uchar *>(buffer.data());
    block.first = facts.address - 1;
    block.limit = qMin(buffer.size(), kUniverseBytes);

    const CFPXFixture *profile = facts.profile;
    const bool fixtureDimmer = profile && profile->masterDimmerPreset();
    const float minDimmer = facts.minDimmer;
    const float dimmerSpan = facts.maxDimmer - minDimmer;
    const double minPan = facts.minPan;
    const double panSpan = double(facts.maxPan) - minPan;
    const double minTilt = facts.minTilt;
    const double tiltSpan = double(facts.maxTilt) - minTilt;
    const bool invertPan = facts.invertPan;
    const bool invertTilt = facts.invertTilt;
    const bool swap = facts.swapPanTilt;
    // A head that no look aims rests at its profile's centre, not in a
    // corner, kept inside the fixture's limits. The centre is where the head
    // physically points, so it is taken before the inversion undoes it. A
    // byte gets the centre byte; a pair gets it with its fine byte halfway.
    const auto restOf = [](quint8 centre, bool invert, double min, double span) {
        const double physical = (double(centre) * 257.0 + 128.0) / 65535.0;
        return qBound(min, invert ? 1.0 - physical : physical, min + span);
    };
    const double restPan = restOf(profile ? profile->panCenter() : 0, invertPan, minPan, panSpan);
    const double restTilt = restOf(profile ? profile->tiltCenter() : 0, invertTilt, minTilt, tiltSpan);

    const SChannelValue *entries = m_channels;
    const int entryCount = m_channelCount;
    const SChannelValue noValue;
    const auto entryOf = [&](const CFPXBeam::OutputChannel &channel) -> const SChannelValue & {
        const int i = channel.index;
        return i >= 0 && i < entryCount ? entries[i] : noValue;
    };

    const int beams = m_beamCount;
    for (int b = 0; b < beams; ++b) {
        const CFPXBeam *profileBeam = profileBeamAt(b < facts.beamCount ? b : 0);
        if (!profileBeam)
            continue;
        const SBeamState &state = m_beams[b];
        const QVector<CFPXBeam::OutputChannel> &channels = profileBeam->outputChannels();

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
        for (const CFPXBeam::OutputChannel &channel : channels) {
            const int component = whiteComponent(channel.type);
            if (component < 0)
                continue;
            const float value = rest.isComponentSet(component) ? rest.component(component) : 0.0f;
            rest.setComponent(component, -1.0f);
            block.write(channel, value * m);
        }

        bool mixed = false;
        float rgb[3] = {0.0f, 0.0f, 0.0f};
        double panValue = state.pan < 0.0 ? restPan : panSpan * state.pan + minPan;
        if (invertPan)
            panValue = 1.0 - panValue;
        double tiltValue = state.tilt < 0.0 ? restTilt : tiltSpan * state.tilt + minTilt;
        if (invertTilt)
            tiltValue = 1.0 - tiltValue;

        for (const CFPXBeam::OutputChannel &channel : channels) {
            const int type = channel.type;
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
                    // What a QColor of the colour would read, without one.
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
