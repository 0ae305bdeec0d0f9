#include "CDmxFixtureData.h"

#include "BeamFade.h"

#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"

#include <QColor>

#include <cmath>

// Everything here may run on the engine tick (effects, triggers, the merge),
// so it reads the profile in place and allocates nothing.

namespace {

// The colour component a colour channel type carries; -1 for none.
int componentOfChannelType(int type)
{
    switch (type) {
    case 25: case 28: return QVexColor::Red;
    case 26: case 29: return QVexColor::Green;
    case 27: case 30: return QVexColor::Blue;
    case 31: return QVexColor::White;
    case 43: return QVexColor::WarmWhite;
    case 44: return QVexColor::ColdWhite;
    case 45: return QVexColor::Amber;
    case 46: return QVexColor::UltraViolet;
    default: return -1;
    }
}

bool isCmyType(int type)
{
    return type >= CFPXPreset::MixCyan && type <= CFPXPreset::MixYellow;
}

bool isCoarseHalf(const CFPXPreset *p)
{
    return p->channel() && p->channel()->isMsb();
}

// The 16-bit span of a preset on a pair: the coarse byte walks start..end and
// the fine byte the whole of each step.
int sixteenBitSpan(const CFPXPreset *p)
{
    return int(p->dmxEnd()) * 256 + 255 - int(p->dmxStart()) * 256;
}

// The 16-bit value an entry of a pair stands for. A level that came from a
// byte can land just below its integer after single-precision division and
// mirroring, and truncating that would move the fine byte the caller wants
// to keep. A negative level is the default byte, which the renderer writes
// into both halves.
int sixteenBitValueOf(const CFPXPreset *p, float level)
{
    if (level < 0.0f)
        return int(p->dmxDefault()) * 257;
    const double e = p->runsInReverse() ? 1.0 - double(level) : double(level);
    return int(std::floor(double(sixteenBitSpan(p)) * e + double(p->dmxStart()) * 256.0 + 0.03));
}

// Read from the profile's list in place: every beam setter asks it.
CFPXBeam *profileBeamOf(const CFixture *fixture, int b)
{
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    if (!profile)
        return nullptr;
    const QList<CFPXBeam *> &beams = profile->beams();
    return b >= 0 && b < beams.size() ? beams.at(b) : nullptr;
}

// Calls f(n) for every fixture beam whose profile beam holds the channel.
template<typename F>
void forBeamsHoldingChannel(const CFixture *fixture, const CFPXChannel *channel, int beamCount, F f)
{
    if (!fixture || !channel)
        return;
    for (const CFixtureBeam *beam : fixture->beams()) {
        const CFPXBeam *profileBeam = beam->profileBeam();
        const int n = beam->index();
        if (profileBeam && n >= 0 && n < beamCount && profileBeam->hasChannel(channel))
            f(n);
    }
}

} // namespace

template<typename F>
void CDmxFixtureData::forBeams(int b, F f)
{
    const int count = m_beamCount;
    if (b < 0) {
        for (int n = 0; n < count; ++n)
            f(n);
    } else if (b < count) {
        f(b);
    }
}

namespace {

// The slot an entry for the preset goes to, or -1 when there is none: shared
// presets own no channel, coarse halves carry no entry, and a preset of
// another mode may point past the record.
[[gnu::always_inline]] inline int entrySlotOf(const CDmxFixtureData &data, const CFPXPreset *p)
{
    if (!p || !p->channel() || isCoarseHalf(p))
        return -1;
    const int c = p->channel()->index();
    return c >= 0 && c < data.channelCount() ? c : -1;
}

void writeEntryAt(CDmxFixtureData &data, int c, CFPXPreset *p, float level)
{
    SChannelValue &entry = data.channelValueAt(c);
    entry.preset = p;
    entry.level = level;
}

// Inlined: the merges reach it for every beam value they set.
[[gnu::always_inline]] inline void writeEntry(CDmxFixtureData &data, CFPXPreset *p, float level)
{
    const int c = entrySlotOf(data, p);
    if (c >= 0)
        writeEntryAt(data, c, p, level);
}

void clearEntry(CDmxFixtureData &data, const CFPXPreset *p)
{
    const int c = entrySlotOf(data, p);
    if (c < 0)
        return;
    data.channelValueAt(c) = SChannelValue();
}

// Inlined: every dimmer, iris and position write of a fade reaches it.
[[gnu::always_inline]] inline void writeOrClearEntry(CDmxFixtureData &data, CFPXPreset *p, double value)
{
    if (value >= 0.0)
        writeEntry(data, p, float(value));
    else
        clearEntry(data, p);
}

// The colour-wheel slot that shows the wanted colour best, or null.
CFPXPreset *pickColorSlot(const CFPXBeam *beam, const QColor &wanted)
{
    const double h = wanted.hsvHueF();
    const double s = wanted.hsvSaturationF();
    if (wanted.valueF() <= 0.5)
        return nullptr;
    const bool whiteLike = h < 0.0 || s < 0.5;
    CFPXPreset *best = nullptr;
    double bestDiff = 1.0;
    for (CFPXPreset *slot : beam->colorSlotPresets()) {
        const QColor c = slot->color1();
        const double sh = c.hsvHueF();
        const double ss = c.hsvSaturationF();
        if (whiteLike) {
            if (sh <= 0.0 || ss < 0.09)
                return slot;
            continue;
        }
        if (sh == -1.0)
            continue;
        const double d = std::fabs(h - sh);
        if (d == 0.0)
            return slot;
        if (d < bestDiff && ss != 0.0) {
            best = slot;
            bestDiff = d;
        }
    }
    return best;
}

} // namespace

// --- beam setters --------------------------------------------------------------

void CDmxFixtureData::setBeamDimmer(float value, int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].dimmer = value;
        if (!m_writesChannels)
            return;
        if (const CFPXBeam *beam = profileBeamOf(m_fixture, n)) {
            if (CFPXPreset *p = beam->dimmerPreset())
                writeOrClearEntry(*this, p, value);
        }
    });
}

void CDmxFixtureData::setBeamIris(float value, int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].iris = value;
        if (!m_writesChannels)
            return;
        if (const CFPXBeam *beam = profileBeamOf(m_fixture, n)) {
            if (CFPXPreset *p = beam->irisPreset())
                writeOrClearEntry(*this, p, value);
        }
    });
}

void CDmxFixtureData::setBeamShutter(int mode, int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].shutter = mode;
        if (!m_writesChannels)
            return;
        const CFPXBeam *beam = profileBeamOf(m_fixture, n);
        if (!beam)
            return;
        CFPXPreset *p = nullptr;
        if (mode == SBeamState::ShutterClosed)
            p = beam->shutterClosedPreset();
        else if (mode == SBeamState::ShutterOpen)
            p = beam->shutterOpenPreset();
        else if (mode == SBeamState::ShutterStrobe)
            p = beam->strobePreset();
        if (p)
            writeEntry(*this, p, 1.0f);
    });
}

namespace {

// Pan and tilt into the channel entries of beam n. A fixture whose beam has
// no position channel of its own may still move it through a fixture-wide
// channel; that channel then moves every beam it serves.
void positionIntoChannels(CDmxFixtureData &data, int n, bool doPan, double pan, bool doTilt,
                          double tilt)
{
    const CFixture *fixture = data.fixture();
    const CFPXBeam *beam = profileBeamOf(fixture, n);
    if (beam && beam->hasPanTilt()) {
        for (const CFPXBeam::PositionWrite &w : beam->positionWrites()) {
            if (w.pan ? doPan : doTilt)
                writeOrClearEntry(data, w.preset, w.pan ? pan : tilt);
        }
        return;
    }
    if (!fixture || !fixture->profile())
        return;
    const int beamCount = data.beamCount();
    for (CFPXPreset *r : fixture->profile()->globalPresets()) {
        const bool isPan = doPan && r->type() == CFPXPreset::Pan;
        const bool isTilt = doTilt && r->type() == CFPXPreset::Tilt;
        if ((!isPan && !isTilt) || !r->channel() || isCoarseHalf(r))
            continue;
        const QVector<int> &served = r->channel()->beamIndexes();
        if (!served.isEmpty() && !served.contains(n))
            continue;
        const double x = isPan ? pan : tilt;
        auto move = [&](int m) {
            if (isPan)
                data.beamState(m).pan = x;
            else
                data.beamState(m).tilt = x;
        };
        if (served.isEmpty()) {
            for (int m = 0; m < beamCount; ++m)
                move(m);
        } else {
            for (int m : served) {
                if (m >= 0 && m < beamCount)
                    move(m);
            }
        }
        writeOrClearEntry(data, r, x);
    }
}

} // namespace

void CDmxFixtureData::setBeamPan(double value, int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].pan = value;
        if (m_writesChannels)
            positionIntoChannels(*this, n, true, value, false, 0.0);
    });
}

void CDmxFixtureData::setBeamTilt(double value, int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].tilt = value;
        if (m_writesChannels)
            positionIntoChannels(*this, n, false, 0.0, true, value);
    });
}

void CDmxFixtureData::setBeamPosition(const QPointF &position, int b)
{
    const double x = position.x();
    const double y = position.y();
    forBeams(b, [&](int n) {
        m_beams[n].pan = x;
        m_beams[n].tilt = y;
        if (m_writesChannels)
            positionIntoChannels(*this, n, true, x, true, y);
    });
}

namespace {

constexpr int kCoarseHalf = -2;

// entrySlotOf for the colour writes, which must tell a coarse half (passed
// over as if absent) from a channel past the record (still owns its
// component); reads the channel once.
int colorEntrySlotOf(const CDmxFixtureData &data, const CFPXPreset *p)
{
    const CFPXChannel *channel = p->channel();
    if (!channel || channel->isMsb())
        return kCoarseHalf;
    const int c = channel->index();
    return c >= 0 && c < data.channelCount() ? c : -1;
}

// component255(Intensity) == 0, without the call: an unset intensity
// reads 255, and the truncation of value * 255 gives 0 exactly for a value
// strictly between -1 and 1 and for NaN (which the comparisons let through).
bool intensityByteIsZero(const QVexColor &c)
{
    if (!c.isComponentSet(QVexColor::Intensity))
        return false;
    const float v = c.component(QVexColor::Intensity) * 255.0f;
    return !(v <= -1.0f || v >= 1.0f);
}

// profileBeamOf for a beam number known not to be negative, read from the
// profile's list in place: a colour rack asks it for every beam.
const CFPXBeam *profileBeamAt(const CFixture *fixture, int n)
{
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    if (!profile)
        return nullptr;
    const QList<CFPXBeam *> &beams = profile->beams();
    return n < beams.size() ? beams.at(n) : nullptr;
}

// The colour of beam n and its channel entries.
void colorIntoRecordBeam(CDmxFixtureData &data, const QVexColor &color, int n)
{
    // The colour may be the beam's own, which fromVexColor takes over in
    // place, dropping what a copy drops.
    QVexColor &stored = data.beamState(n).color;
    stored.fromVexColor(color);
    if (!data.writesChannels())
        return;
    // A colour at zero intensity is a fade-out, not a new colour: the
    // mixing channels keep what they show.
    if (intensityByteIsZero(stored))
        return;
    const CFPXBeam *beam = profileBeamAt(data.fixture(), n);
    if (!beam)
        return;

    // Emitters with a channel of their own; each is then out of the colour
    // that the rest is mixed from (the bit of its component). The writes
    // are read in place and the set flags as bits, once per beam.
    const QVector<CFPXBeam::ColorMixWrite> &writeList = beam->colorMixWrites();
    const CFPXBeam::ColorMixWrite *writes = writeList.constData();
    const int writeCount = writeList.size();
    const int emitterCount = beam->colorMixEmitterCount();
    const int set = stored.emitterSetBits();
    int taken = 0;
    for (int i = 0; i < emitterCount; ++i) {
        const CFPXBeam::ColorMixWrite &w = writes[i];
        const int c = colorEntrySlotOf(data, w.preset);
        if (c == kCoarseHalf)
            continue;
        const int k = w.component;
        const int bit = 1 << k;
        if (c >= 0) {
            if (!(taken & bit) && (set & bit))
                writeEntryAt(data, c, w.preset, stored.component(k));
            else
                data.channelValueAt(c) = SChannelValue();
        }
        taken |= bit;
    }
    const bool mixEmitters = beamfade::emittersToMix(stored, taken);
    const bool wheel = beam->colorSystem() == CFPXBeam::NoColorSystem;
    // Emitters still set have no channel here; they reach the output mixed
    // into red, green and blue, at the precision a QColor would carry them.
    float mixed[3] = {};
    if (mixEmitters)
        stored.toScreenRgbF(mixed, taken);
    for (int i = emitterCount; i < writeCount; ++i) {
        const CFPXBeam::ColorMixWrite &w = writes[i];
        const int c = colorEntrySlotOf(data, w.preset);
        if (c < 0)
            continue;
        const int k = w.component;
        if (mixEmitters)
            writeEntryAt(data, c, w.preset, mixed[k]);
        else if (set & (1 << k))
            writeEntryAt(data, c, w.preset, stored.component(k));
    }

    if (wheel) {
        // Only a wheel needs the screen colour itself.
        QVexColor w = stored;
        for (int k = QVexColor::WarmWhite; k < QVexColor::Intensity; ++k) {
            if (taken & (1 << k))
                w.setComponent(k, -1.0f);
        }
        if (CFPXPreset *slot = pickColorSlot(beam, w.toQColor(false)))
            writeEntry(data, slot, 0.0f);
    }
}

} // namespace

void CDmxFixtureData::setBeamColor(const QVexColor &color, int b)
{
    if (b >= 0) {
        if (b < m_beamCount)
            colorIntoRecordBeam(*this, color, b);
        return;
    }
    // The caller may hand in a beam's own colour, which the loop overwrites.
    const QVexColor wanted = color;
    forBeams(b, [&](int n) { colorIntoRecordBeam(*this, wanted, n); });
}

void CDmxFixtureData::setBeamRed(float value, int b)
{
    forBeams(b, [&](int n) {
        QVexColor c = m_beams[n].color;
        c.setComponent(QVexColor::Red, value);
        setBeamColor(c, n);
    });
}

void CDmxFixtureData::setBeamGreen(float value, int b)
{
    forBeams(b, [&](int n) {
        QVexColor c = m_beams[n].color;
        c.setComponent(QVexColor::Green, value);
        setBeamColor(c, n);
    });
}

void CDmxFixtureData::setBeamBlue(float value, int b)
{
    forBeams(b, [&](int n) {
        QVexColor c = m_beams[n].color;
        c.setComponent(QVexColor::Blue, value);
        setBeamColor(c, n);
    });
}

void CDmxFixtureData::setBeamHue(double hue, int b)
{
    forBeams(b, [&](int n) {
        QVexColor c = m_beams[n].color;
        const double s = c.mode() == QVexColor::HueSaturationMode ? c.saturation() : 1.0;
        c.setHueSaturation(hue, s);
        setBeamColor(c, n);
    });
}

void CDmxFixtureData::setBeamSaturation(double saturation, int b)
{
    forBeams(b, [&](int n) {
        QVexColor c = m_beams[n].color;
        c.setHueSaturation(c.hue(), saturation);
        setBeamColor(c, n);
    });
}

void CDmxFixtureData::setBeamValueByPresetType(const CFPXPreset *preset, float value, int b)
{
    if (!preset)
        return;
    switch (preset->type()) {
    case CFPXPreset::DimmerProportional:
        setBeamDimmer(value, b);
        break;
    case CFPXPreset::Pan:
        setBeamPan(value, b);
        break;
    case CFPXPreset::Tilt:
        setBeamTilt(value, b);
        break;
    case CFPXPreset::MixRed:
        setBeamRed(value, b);
        break;
    case CFPXPreset::MixGreen:
        setBeamGreen(value, b);
        break;
    case CFPXPreset::MixBlue:
        setBeamBlue(value, b);
        break;
    case CFPXPreset::Hue:
        setBeamHue(value, b);
        break;
    case CFPXPreset::Saturation:
        setBeamSaturation(value, b);
        break;
    default:
        break;
    }
}

void CDmxFixtureData::setBeamOff(int b)
{
    setBeamDimmer(0.0f, b);
    setBeamIris(1.0f, b);
    setBeamShutter(SBeamState::ShutterClosed, b);
    setBeamColor(QVexColor::fromGlobalColor(Qt::black), b);
}

void CDmxFixtureData::setBeamOn(int b)
{
    setBeamDimmer(1.0f, b);
    setBeamIris(1.0f, b);
    setBeamShutter(SBeamState::ShutterOpen, b);
    setBeamColor(QVexColor::fromGlobalColor(Qt::white), b);
    // "On" means visible whatever the record otherwise writes.
    openMasterDimmer();
}

void CDmxFixtureData::openMasterDimmer()
{
    if (m_fixture && m_fixture->profile()) {
        if (CFPXPreset *master = m_fixture->profile()->beamOnPreset())
            writeEntry(*this, master, 1.0f);
    }
}

// --- channel side ----------------------------------------------------------------

void CDmxFixtureData::applyPreset(const SChannelValue &value)
{
    CFPXPreset *p = value.preset;
    if (!p)
        return;
    float level = value.level;
    if (level < 0.0f) {
        const int span = int(p->dmxEnd()) - int(p->dmxStart());
        level = span != 0 ? float(int(p->dmxDefault()) - int(p->dmxStart())) / float(span) : 0.0f;
    }

    const int type = p->type();
    // Most channels of a scene (gobos, prisms, effects, speeds) change no
    // beam value; the merges apply every entry of every tick through here.
    if (!beamfade::presetChangesBeams(type)) {
        writeEntry(*this, p, level);
        return;
    }
    forBeamsHoldingChannel(m_fixture, p->channel(), m_beamCount, [&](int n) {
        SBeamState &state = m_beams[n];
        // Only a colour slot and a dimmer ask the profile beam; the merges
        // apply iris and shutter entries on every tick.
        switch (type) {
        case CFPXPreset::ColorSlot:
            if (const CFPXBeam *beam = profileBeamOf(m_fixture, n); beam && !beam->hasColorMix())
                state.color = QVexColor::fromQColor(p->color1());
            break;
        case CFPXPreset::TwoColorSlot:
        case CFPXPreset::ColorWheelRotation:
        case CFPXPreset::ThreeColorSlot:
        case CFPXPreset::FourColorSlot:
            state.color = QVexColor::fromGlobalColor(Qt::black);
            break;
        case CFPXPreset::DimmerProportional:
            if (const CFPXBeam *beam = profileBeamOf(m_fixture, n); beam && beam->dimmerPreset() == p)
                state.dimmer = level;
            break;
        case CFPXPreset::DimmerFixed:
        case CFPXPreset::DimmerEffect:
            state.dimmer = -1.0f;
            break;
        case CFPXPreset::IrisProportional:
            state.iris = level;
            break;
        case CFPXPreset::ShutterOpen:
            state.shutter = SBeamState::ShutterOpen;
            break;
        case CFPXPreset::ShutterClosed:
            state.shutter = SBeamState::ShutterClosed;
            break;
        case CFPXPreset::Pan:
            state.pan = level;
            break;
        case CFPXPreset::Tilt:
            state.tilt = level;
            break;
        default: {
            const int k = CFPXBeam::colorComponentOfPresetType(type);
            if (k >= 0)
                state.color.setComponent(k, level);
            break;
        }
        }
    });
    writeEntry(*this, p, level);
}

void CDmxFixtureData::applyPresetLevel(CFPXPreset *preset, float level)
{
    SChannelValue value;
    value.preset = preset;
    value.level = level;
    applyPreset(value);
}

void CDmxFixtureData::setChannelDmx(int c, quint8 value)
{
    if (!m_fixture || !m_fixture->profile() || c < 0 || c >= m_channelCount)
        return;
    const CFPXChannel *channel = m_fixture->profile()->channelAt(c);
    if (!channel)
        return;

    CFPXPreset *p = nullptr;
    float level = 0.0f;
    if (channel->isMsb()) {
        const CFPXChannel *fine = channel->pairedChannel();
        if (!fine || fine->index() < 0 || fine->index() >= m_channelCount)
            return;
        p = fine->presetForValue(value);
        if (!p)
            return;
        const SChannelValue &current = m_channels[fine->index()];
        int v = int(value) * 256;
        // The fine byte only means the same thing inside the same preset.
        if (current.preset == p)
            v += sixteenBitValueOf(p, current.level) & 0xFF;
        const int span = sixteenBitSpan(p);
        level = span != 0 ? float(v - int(p->dmxStart()) * 256) / float(span) : 0.0f;
        if (isCmyType(p->type()))
            level = 1.0f - level;
        if (p->runsInReverse())
            level = 1.0f - level;
    } else if (channel->isLsb()) {
        const SChannelValue &current = m_channels[c];
        p = current.preset ? current.preset : channel->presetForValue(0);
        if (!p)
            return;
        const int span = sixteenBitSpan(p);
        const int start = int(p->dmxStart()) * 256;
        const bool same = current.preset == p;
        const int high = same ? (sixteenBitValueOf(p, current.level) >> 8) & 0xFF : 0;
        int v;
        if (isCmyType(p->type()))
            v = same ? high * 256 + (255 - int(value)) : (255 - int(value)) + 0xFF00;
        else
            v = same ? high * 256 + int(value) : int(value);
        level = span != 0 ? float(v - start) / float(span) : 0.0f;
        if (p->runsInReverse())
            level = 1.0f - level;
    } else {
        p = channel->presetForValue(value);
        if (!p)
            return;
        const int span = int(p->dmxEnd()) - int(p->dmxStart());
        level = span != 0 ? float(int(value) - int(p->dmxStart())) / float(span) : 0.0f;
        if (p->runsInReverse())
            level = 1.0f - level;
        if (isCmyType(p->type()))
            level = 1.0f - level;
    }

    // A colour channel moved by hand would stay dark on a beam that has no
    // dimmer of its own to open.
    if (p->isColorMixComponent()) {
        forBeamsHoldingChannel(m_fixture, channel, m_beamCount, [&](int n) {
            const CFPXBeam *beam = profileBeamOf(m_fixture, n);
            if (beam && !beam->hasDimmer())
                setBeamDimmer(1.0f, n);
        });
    }

    applyPresetLevel(p, level);
}

// --- turning values off --------------------------------------------------------------

void CDmxFixtureData::turnOffDimmer(int b)
{
    setBeamDimmer(-1.0f, b);
}

void CDmxFixtureData::turnOffPan(int b)
{
    setBeamPan(-1.0, b);
}

void CDmxFixtureData::turnOffTilt(int b)
{
    setBeamTilt(-1.0, b);
}

void CDmxFixtureData::turnOffColor(int b)
{
    forBeams(b, [&](int n) {
        m_beams[n].color = QVexColor();
        if (!m_writesChannels)
            return;
        const CFPXBeam *beam = profileBeamOf(m_fixture, n);
        if (!beam)
            return;
        for (const CFPXPreset *p : beam->colorMixPresets()) {
            const int t = p->type();
            if ((t >= CFPXPreset::MixRed && t <= CFPXPreset::MixBlue) || isCmyType(t)
                || (t >= CFPXPreset::EmitterWhite && t <= CFPXPreset::EmitterExtra))
                clearEntry(*this, p);
        }
    });
}

namespace {

// Clears the mixing entries of one primary (additive and subtractive) of the
// beams; the beam colours stay as they are.
void clearPrimaryEntries(CDmxFixtureData &data, int b, int additiveType)
{
    if (!data.writesChannels())
        return;
    const int subtractiveType = additiveType + (CFPXPreset::MixCyan - CFPXPreset::MixRed);
    auto clearBeam = [&](int n) {
        const CFPXBeam *beam = profileBeamOf(data.fixture(), n);
        if (!beam)
            return;
        for (const CFPXPreset *p : beam->colorMixPresets()) {
            if (p->type() == additiveType || p->type() == subtractiveType)
                clearEntry(data, p);
        }
    };
    if (b < 0) {
        for (int n = 0; n < data.beamCount(); ++n)
            clearBeam(n);
    } else if (b < data.beamCount()) {
        clearBeam(b);
    }
}

} // namespace

void CDmxFixtureData::turnOffRed(int b)
{
    clearPrimaryEntries(*this, b, CFPXPreset::MixRed);
}

void CDmxFixtureData::turnOffGreen(int b)
{
    clearPrimaryEntries(*this, b, CFPXPreset::MixGreen);
}

void CDmxFixtureData::turnOffBlue(int b)
{
    clearPrimaryEntries(*this, b, CFPXPreset::MixBlue);
}

void CDmxFixtureData::turnOffChannel(int c)
{
    if (c < 0 || c >= m_channelCount)
        return;
    const CFPXPreset *p = m_channels[c].preset;
    if (!p)
        return;
    const CFPXChannel *channel = p->channel();
    const int type = channel ? channel->getType() : 0;
    forBeamsHoldingChannel(m_fixture, channel, m_beamCount, [&](int n) {
        SBeamState &state = m_beams[n];
        switch (type) {
        case 1:
            state.pan = -1.0;
            break;
        case 2:
            state.tilt = -1.0;
            break;
        case 7:
            state.dimmer = -1.0f;
            break;
        case 13:
            state.iris = -1.0f;
            break;
        case 15:
            state.shutter = SBeamState::ShutterUnset;
            break;
        case 5: {
            // On a beam that also mixes, the colour belongs to the mixing
            // channels; the wheel only adds a filter in front of them.
            const CFPXBeam *beam = profileBeamOf(m_fixture, n);
            if (!beam || !beam->hasColorMix())
                state.color = QVexColor();
            break;
        }
        default: {
            const int k = componentOfChannelType(type);
            if (k >= 0)
                state.color.setComponent(k, -1.0f);
            break;
        }
        }
    });
    m_channels[c] = SChannelValue();
}
