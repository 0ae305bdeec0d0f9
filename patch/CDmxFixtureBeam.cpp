#include "CFixtureBeam.h"

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "FPXFunctions.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Preset types without a name in the preset class.
enum { ZoomProportional = 15, ZoomFixed = 16, FocusProportional = 24 };

std::atomic<CDmxFixtureBeam::Clock> g_clock{nullptr};

qint64 monotonicMs()
{
    static const QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

float clamp01(float v)
{
    // NaN ends up 0 as well.
    return v > 0.0f ? std::min(v, 1.0f) : 0.0f;
}

bool isBlack(const QColor &c)
{
    return (c.rgb() & 0x00FFFFFF) == 0;
}

// The level a DMX byte stands for on a preset, as the output renders
// levels: a preset that runs in reverse has its top at its start byte.
float levelOfByte(const CFPXPreset *preset, int byte)
{
    const int start = preset->dmxStart();
    const int end = preset->dmxEnd();
    if (end == start)
        return 0.0f;
    const float level = clamp01(float(byte - start) / float(end - start));
    return preset->runsInReverse() ? 1.0f - level : level;
}

// A negative level stands for the preset's default DMX value.
float effectiveLevel(const CFPXPreset *preset, float level)
{
    return level >= 0.0f ? level : levelOfByte(preset, preset->dmxDefault());
}

// An unset channel goes out at 0, except those the output fills from the
// beam's own pan, tilt and colour.
bool unsetGoesOutAtZero(const CFPXChannel *channel)
{
    const int type = channel->getType();
    return type != 1 && type != 2 && (type < 25 || type > 31) && (type < 43 || type > 46);
}

// The channel drives more than one beam of its profile. Read from the beam
// numbers the channel states, which is how the profile handed it to its
// beams: asking every beam would cost a list search per beam and channel on
// every refresh.
bool servesSeveralBeams(const CFPXChannel *channel)
{
    if (!channel)
        return false;
    const CFPXFixture *profile = channel->mode() ? channel->mode()->profile() : nullptr;
    const int beamCount = profile ? profile->beamCount() : 0;
    const QVector<int> &indexes = channel->beamIndexes();
    if (indexes.isEmpty())
        return beamCount > 1;
    int first = -1;
    for (int b : indexes) {
        if (b < 0 || b >= beamCount)
            continue;
        if (first < 0)
            first = b;
        else if (b != first)
            return true;
    }
    return false;
}

QColor emitterReference(int presetType)
{
    switch (presetType) {
    case CFPXPreset::EmitterWarmWhite: return QColor(254, 255, 178);
    case CFPXPreset::EmitterColdWhite: return QColor(223, 251, 253);
    case CFPXPreset::EmitterAmber: return QColor(255, 190, 0);
    case CFPXPreset::EmitterUv: return QColor(85, 12, 170);
    default: return QColor(Qt::white);
    }
}

// The timer runs from construction, and two refreshes may fall in the same
// millisecond: every rate divides by this interval.
qint32 elapsedSince(qint64 lastMs, qint64 nowMs)
{
    return qint32(qBound<qint64>(1, nowMs - lastMs, INT_MAX));
}

int nextTick(int tick)
{
    return tick == INT_MAX ? 0 : tick + 1;
}

// Where every computation of a look starts: the clock moved on, nothing
// pulses, closes or narrows the beam until a preset says so.
void startLook(CFixtureBeam::LookState &look, qint64 t)
{
    look.elapsedMs = elapsedSince(look.lastUpdateMs, t);
    look.lastUpdateMs = t;
    look.pulse = 1.0f;
    look.iris = 1.0f;
    look.zoom = 1.0f;
    look.focus = 1.0f;
    look.shutterOpen = true;
    look.lightPhase = true;
}

// Strobes and pulses count ticks and time; nothing else a beam without
// wheels applies does.
bool followsClock(int presetType)
{
    switch (presetType) {
    case CFPXPreset::DimmerEffect:
    case CFPXPreset::IrisEffect:
    case CFPXPreset::Strobe:
    case CFPXPreset::StrobeFlash:
        return true;
    default:
        return false;
    }
}

// The beam's dimmer as a look reads it: unset and out of range read as 0.
float beamDimmerOf(const CDmxFixtureData &data, int index)
{
    if (index < 0 || index >= data.beamCount())
        return 0.0f;
    const float dimmer = data.beamState(index).dimmer;
    return dimmer > 0.0f ? dimmer : 0.0f;
}

// A channel's entry as a look reads it: the level of an entry without a
// preset is not read, and a channel the record lacks has no entry.
SChannelValue channelValueOf(const CDmxFixtureData &data, int c)
{
    if (c < 0 || c >= data.channelCount())
        return {};
    const SChannelValue &value = data.channelValueAt(c);
    return value.preset ? value : SChannelValue{};
}

// Equal as stored, so that the same bits give the same look: 0 and -0, or
// NaN and NaN, would not tell.
bool sameBits(float x, float y)
{
    quint32 a = 0;
    quint32 b = 0;
    std::memcpy(&a, &x, sizeof a);
    std::memcpy(&b, &y, sizeof b);
    return a == b;
}

double wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    if (d >= 360.0)
        d -= 360.0;
    return d;
}

} // namespace

void CDmxFixtureBeam::setClock(Clock clock)
{
    g_clock.store(clock, std::memory_order_relaxed);
}

qint64 CDmxFixtureBeam::now()
{
    const Clock clock = g_clock.load(std::memory_order_relaxed);
    return clock ? clock() : monotonicMs();
}

CDmxFixtureBeam::CDmxFixtureBeam(CFixture *fixture, CFPXBeam *profileBeam, int index)
    : CFixtureBeam(fixture, profileBeam, index), m_dmxFixture(dynamic_cast<CDmxFixture *>(fixture))
{
    m_look->lastUpdateMs = now();
}

CDmxFixtureBeam::~CDmxFixtureBeam() = default;

template<typename F> void CDmxFixtureBeam::forOwnWheelStates(F f) const
{
    // The profile beam first: most have no wheel, and the fixture pointer
    // lies on a line a refresh does not otherwise read.
    if (!m_profileBeam)
        return;
    for (const CFPXWheelImage *image : m_profileBeam->wheelImages()) {
        if (!m_dmxFixture)
            return;
        if (CFPXWheelState *state = m_dmxFixture->wheelState(image))
            f(image, state);
    }
}

CFPXWheelState *CDmxFixtureBeam::wheelStateOf(CDmxFixture *wheels, const CFPXChannel *channel)
{
    if (!channel || !channel->wheelImage() || !wheels)
        return nullptr;
    return wheels->wheelState(channel->wheelImage());
}

int CDmxFixtureBeam::strobePeriod(const LookState &look, const CFPXPreset *preset, float level)
{
    return ticksPerCycle(level, preset->paramMin(), preset->paramMax(), int(1000 / look.elapsedMs));
}

qint64 CDmxFixtureBeam::strobePhase(const LookState &look, const CFPXPreset *preset)
{
    qint64 c = look.tickCount;
    if (preset->isRandom())
        c += QRandomGenerator::global()->bounded(32767);
    return c;
}

void CDmxFixtureBeam::updateFromData(const CDmxFixtureData &data)
{
    updateFromDataAt(data, now());
}

void CDmxFixtureBeam::updateFromDataAt(const CDmxFixtureData &data, qint64 t)
{
    computeLook(*m_look, m_profileBeam, m_index, m_dmxFixture, data, t, m_fixture ? m_fixture->minDimmer() : 0.0f,
                m_fixture ? m_fixture->maxDimmer() : 1.0f);
    renderImage();
}

void CDmxFixtureBeam::listLookInputs(const CFPXBeam *profileBeam, std::vector<LookInput> &inputs)
{
    if (!profileBeam)
        return;
    for (const CFPXChannel *channel : profileBeam->channels()) {
        if (!channel->isMsb())
            inputs.push_back({nullptr, 0.0f, channel->index()});
    }
}

QRgb CDmxFixtureBeam::refreshWheelless(LookState &look, LookSource &source, const CDmxFixtureData &data, qint64 t)
{
    // Anything but this very refresh that computed the look since (an
    // update of the beam itself) drew its picture too.
    bool same = source.readAlone && look.flatPictureOwed;
    const float dimmer = beamDimmerOf(data, source.index);
    same = same && sameBits(source.dimmer, dimmer);
    source.dimmer = dimmer;
    for (int k = 0; k < source.inputCount; ++k) {
        LookInput &input = source.inputs[k];
        const SChannelValue value = channelValueOf(data, input.channel);
        same = same && input.preset == value.preset && sameBits(input.level, value.level);
        input.preset = value.preset;
        input.level = value.level;
    }
    if (same) {
        look.elapsedMs = elapsedSince(look.lastUpdateMs, t);
        look.lastUpdateMs = t;
        look.tickCount = nextTick(look.tickCount);
        // Only this refresh wrote the colour since: a beam's own update
        // clears the owed picture.
        return source.rgba;
    }
    look.flatPictureOwed = true;
    if (mixOnlyLook(look, source, dimmer, t))
        return source.rgba;
    source.readAlone = !computeLook(look, source.profileBeam, source.index, nullptr, data, t, source.dimMin,
                                    source.dimMax);
    // renderImage() for a beam without wheels, the range already known.
    if (isDarkWithin(look, source.dimMin, source.dimMax))
        look.color = Qt::black;
    source.rgba = look.color.rgba();
    return source.rgba;
}

bool CDmxFixtureBeam::mixOnlyLook(LookState &look, LookSource &source, float dimmer, qint64 t)
{
    // Pixel-mapped cells are nearly all such beams, and with an effect
    // playing every one of them changes on every frame: the general walk,
    // with its preset switch and three calls into QColor, takes twice the
    // instructions of this.
    const CFPXBeam *profileBeam = source.profileBeam;
    if (!profileBeam)
        return false;
    const float start = profileBeam->colorSystem() == CFPXBeam::Additive ? 0.0f : 1.0f;
    float mix[3] = {start, start, start};
    for (int k = 0; k < source.inputCount; ++k) {
        const LookInput &input = source.inputs[k];
        const CFPXPreset *preset = input.preset;
        if (!preset)
            return false;
        const int type = preset->type();
        if (type < CFPXPreset::MixRed || type > CFPXPreset::MixBlue)
            return false;
        const float level = effectiveLevel(preset, input.level);
        const CFPXPreset::Fractions &from = preset->color2Fractions();
        const CFPXPreset::Fractions &to = preset->color1Fractions();
        if (type == CFPXPreset::MixRed)
            mix[0] = float(valueInRange(level, from.red, to.red));
        else if (type == CFPXPreset::MixGreen)
            mix[1] = float(valueInRange(level, from.green, to.green));
        else
            mix[2] = float(valueInRange(level, from.blue, to.blue));
    }

    // What computeLook leaves when nothing pulses, strobes, closes or adds.
    startLook(look, t);
    look.red = mix[0];
    look.green = mix[1];
    look.blue = mix[2];
    look.dimmer = dimmer * look.pulse;
    look.tickCount = nextTick(look.tickCount);

    const float dimMin = source.dimMin;
    const float dimMax = source.dimMax;
    const float p = clamp01(dimMin + (dimMax - dimMin) * look.dimmer);
    const float w = 1.0f - (1.0f - p) * (1.0f - p);
    // No emitter adds here, and adding 0 could only turn -0 into 0, which
    // clamp01 makes 0 either way. QColor::fromRgbF of values within 0..1
    // rounds each to 16 bits, and rgba() divides those by 257 with
    // rounding, as QRgba64 does.
    const QRgba64 wide = qRgba64(quint16(qRound(double(clamp01(std::min(1.0f, look.red) * w)) * 65535.0)),
                                 quint16(qRound(double(clamp01(std::min(1.0f, look.green) * w)) * 65535.0)),
                                 quint16(qRound(double(clamp01(std::min(1.0f, look.blue) * w)) * 65535.0)),
                                 65535);
    source.rgba = wide.toArgb32();
    // isDarkWithin with the shutter open, the iris full and no strobe.
    if (!(dimMin + (dimMax - dimMin) * look.dimmer > 0.0f) || (source.rgba & 0x00FFFFFF) == 0) {
        look.color = Qt::black;
        source.rgba = look.color.rgba();
    } else {
        look.color = QColor::fromRgba64(wide);
    }
    // Nothing that follows the clock went into it.
    source.readAlone = true;
    return true;
}

bool CDmxFixtureBeam::computeLook(LookState &look, const CFPXBeam *profileBeam, int index, CDmxFixture *wheels,
                                  const CDmxFixtureData &data, qint64 t, float dimMin, float dimMax)
{
    startLook(look, t);
    bool timed = wheels != nullptr;

    if (wheels && profileBeam) {
        for (const CFPXWheelImage *image : profileBeam->wheelImages()) {
            if (CFPXWheelState *state = wheels->wheelState(image))
                state->clear();
        }
    }

    Extra extra;
    const bool additive = profileBeam && profileBeam->colorSystem() == CFPXBeam::Additive;
    look.red = look.green = look.blue = additive ? 0.0f : 1.0f;
    look.dimmer = beamDimmerOf(data, index);

    if (profileBeam) {
        for (const CFPXChannel *channel : profileBeam->channels()) {
            if (channel->isMsb())
                continue;
            const SChannelValue value = channelValueOf(data, channel->index());
            const CFPXPreset *preset = value.preset;
            float level = value.level;
            if (preset) {
                level = effectiveLevel(preset, level);
            } else {
                preset = channel->findPreset(0);
                if (!preset)
                    continue;
                // Drawn as it goes out: an iris whose preset runs in
                // reverse is fully open at byte 0.
                level = unsetGoesOutAtZero(channel) ? levelOfByte(preset, 0) : 0.0f;
            }
            applyPreset(look, extra, wheels, profileBeam, channel, preset, level);
            timed = timed || followsClock(preset->type());
        }
    }

    look.dimmer *= look.pulse;
    look.tickCount = nextTick(look.tickCount);

    const float p = clamp01(dimMin + (dimMax - dimMin) * look.dimmer);
    const float w = 1.0f - (1.0f - p) * (1.0f - p);
    look.color = QColor::fromRgbF(clamp01(std::min(1.0f, look.red + extra.red) * w),
                                  clamp01(std::min(1.0f, look.green + extra.green) * w),
                                  clamp01(std::min(1.0f, look.blue + extra.blue) * w));
    return timed;
}

void CDmxFixtureBeam::applyPreset(LookState &look, Extra &extra, CDmxFixture *wheels, const CFPXBeam *profileBeam,
                                  const CFPXChannel *channel, const CFPXPreset *preset, float level)
{
    const int type = preset->type();
    const double elapsedSeconds = look.elapsedMs / 1000.0;
    switch (type) {
    case CFPXPreset::ColorSlot:
    case CFPXPreset::TwoColorSlot:
    case CFPXPreset::GoboSlot:
    case CFPXPreset::Prism:
    case CFPXPreset::ThreeColorSlot:
    case CFPXPreset::FourColorSlot: {
        CFPXWheelState *state = wheelStateOf(wheels, channel);
        if (!state)
            break;
        state->targetAngle = channel->wheelImage()->angleForValue(preset->dmxDefault());
        if (preset->isSelfRotary()) {
            if (preset->isShake()) {
                state->shaking = true;
                state->shakeSpeed = level;
            }
            if (preset->isRotary()) {
                // Degrees per refresh, not per second: the slot's own spin.
                const double span = (state->spinMax - state->spinMin) * level;
                state->spinStep = preset->effectType() ? state->spinMin - span : state->spinMin + span;
                state->scrollStep = 0.0;
                break;
            }
            if (preset->isIndexed())
                state->setSpinAngle(level * 360.0);
        }
        state->scrollStep = 0.0;
        break;
    }
    case CFPXPreset::ColorWheelRotation:
    case CFPXPreset::GoboWheelRotation: {
        CFPXWheelState *state = wheelStateOf(wheels, preset->target());
        if (!state)
            break;
        state->shaking = false;
        const double speed = state->scrollMin + (state->maxSpeed - state->scrollMin) * level;
        state->scrollStep = (preset->effectType() ? -speed : speed) * elapsedSeconds;
        break;
    }
    case CFPXPreset::DimmerProportional:
        if (servesSeveralBeams(preset->channel()) || (profileBeam && preset == profileBeam->dimmerPreset()))
            look.dimmer *= level;
        break;
    case CFPXPreset::DimmerFixed: {
        look.dimmer = preset->paramMin() / 100.0f;
        const CFPXPreset::Fractions &c = preset->color1Fractions();
        look.red = float(c.red);
        look.green = float(c.green);
        look.blue = float(c.blue);
        break;
    }
    case CFPXPreset::DimmerEffect:
    case CFPXPreset::IrisEffect: {
        const int n = strobePeriod(look, preset, level);
        const qint64 c = strobePhase(look, preset);
        float pulse = n != 0 ? float(c % n) / float(n - 1) : 0.0f;
        if (preset->effectType())
            pulse = 1.0f - pulse;
        if (type == CFPXPreset::IrisEffect) {
            look.iris = pulse;
        } else {
            look.shutterOpen = look.lightPhase = true;
            look.dimmer = 1.0f;
            look.pulse = pulse;
        }
        break;
    }
    case CFPXPreset::GoboRotation:
    case CFPXPreset::PrismRotation: {
        CFPXWheelState *state = wheelStateOf(wheels, preset->target());
        if (!state)
            break;
        state->shaking = false;
        const double span = (state->spinMax - state->spinMin) * level;
        const double perSecond = preset->effectType() ? state->spinMin - span : state->spinMin + span;
        state->spinStep = perSecond * elapsedSeconds;
        break;
    }
    case CFPXPreset::GoboIndex:
    case CFPXPreset::PrismIndex: {
        CFPXWheelState *state = wheelStateOf(wheels, preset->target());
        if (!state)
            break;
        state->spinStep = 0.0;
        state->setSpinAngle(level * 360.0);
        break;
    }
    case CFPXPreset::GoboShake: {
        CFPXWheelState *state = wheelStateOf(wheels, preset->target());
        if (!state)
            break;
        state->shaking = true;
        state->shakeSpeed = level;
        break;
    }
    case CFPXPreset::IrisProportional:
        look.iris = level;
        break;
    case CFPXPreset::ShutterOpen:
        look.shutterOpen = look.lightPhase = true;
        break;
    case CFPXPreset::ShutterClosed:
        look.shutterOpen = look.lightPhase = false;
        break;
    case CFPXPreset::Strobe:
    case CFPXPreset::StrobeFlash: {
        look.shutterOpen = true;
        const int n = strobePeriod(look, preset, level);
        const qint64 c = strobePhase(look, preset);
        look.lightPhase = n == 0 || c % n != 0;
        break;
    }
    case ZoomProportional:
    case ZoomFixed:
        look.zoom = level;
        break;
    case FocusProportional:
        look.focus = level;
        break;
    case CFPXPreset::MixRed:
        look.red = float(valueInRange(level, preset->color2Fractions().red, preset->color1Fractions().red));
        break;
    case CFPXPreset::MixGreen:
        look.green = float(valueInRange(level, preset->color2Fractions().green, preset->color1Fractions().green));
        break;
    case CFPXPreset::MixBlue:
        look.blue = float(valueInRange(level, preset->color2Fractions().blue, preset->color1Fractions().blue));
        break;
    case CFPXPreset::MixCyan:
        look.red -= 1.0f - level;
        break;
    case CFPXPreset::MixMagenta:
        look.green -= 1.0f - level;
        break;
    case CFPXPreset::MixYellow:
        look.blue -= 1.0f - level;
        break;
    case CFPXPreset::EmitterWhite:
    case CFPXPreset::EmitterWarmWhite:
    case CFPXPreset::EmitterColdWhite:
    case CFPXPreset::EmitterAmber:
    case CFPXPreset::EmitterUv:
    case CFPXPreset::EmitterExtra:
    case CFPXPreset::EmitterLime:
    case 85: case 86: case 87: case 88: case 89: {
        const CFPXPreset::Fractions reference = isBlack(preset->color1())
            ? CFPXPreset::fractionsOf(emitterReference(type))
            : preset->color1Fractions();
        const CFPXPreset::Fractions &c2 = preset->color2Fractions();
        extra.red = std::min(1.0f, extra.red + float(valueInRange(level, c2.red, reference.red)));
        extra.green = std::min(1.0f, extra.green + float(valueInRange(level, c2.green, reference.green)));
        extra.blue = std::min(1.0f, extra.blue + float(valueInRange(level, c2.blue, reference.blue)));
        break;
    }
    default:
        break;
    }
}

bool CDmxFixtureBeam::isDark() const
{
    return isDarkWithin(*m_look, m_fixture ? m_fixture->minDimmer() : 0.0f, m_fixture ? m_fixture->maxDimmer() : 1.0f);
}

bool CDmxFixtureBeam::isDarkWithin(const LookState &look, float dimMin, float dimMax)
{
    return !(dimMin + (dimMax - dimMin) * look.dimmer > 0.0f) || !look.shutterOpen || isBlack(look.color)
        || !(look.iris > 0.0f) || !look.lightPhase;
}

void CDmxFixtureBeam::advanceWheels()
{
    const qint32 elapsedMs = m_look->elapsedMs;
    forOwnWheelStates([elapsedMs](const CFPXWheelImage *image, CFPXWheelState *state) {
        state->shakeOffset = 0.0;

        if (state->scrollStep != 0.0) {
            const double d = wrap360(state->position() + state->scrollStep);
            state->targetAngle = d;
            state->setAngle(d);
        }

        const double maxStep = elapsedMs * state->maxSpeed / 1000.0;
        const double delta = state->targetAngle - state->angle;
        if (delta != 0.0) {
            if (delta > -180.0 && delta <= 180.0) {
                state->setAngle(state->angle + qBound(-maxStep, delta, maxStep));
            } else {
                // The way through 0/360 is shorter. A wheel that reaches its
                // target within this step stops on it instead of passing it.
                const double remaining = 360.0 - std::fabs(delta);
                const double step = std::min(maxStep, remaining);
                double angle = state->angle + (delta > 0.0 ? -step : step);
                if (angle < 0.0)
                    angle += 360.0;
                else if (angle >= 360.0)
                    angle -= 360.0;
                state->setAngle(angle);
            }
        }

        if (state->shaking) {
            state->shakePhase += state->shakeSpeed * 40.0;
            const int slotCount = image->slotCount();
            state->shakeOffset = slotCount > 0
                ? std::sin(state->shakePhase * M_PI / 180.0) * 0.15 * 360.0 / slotCount
                : 0.0;
            state->changed = true;
        } else if (state->shakePhase != 0.0) {
            state->shakePhase = 0.0;
            state->shakeOffset = 0.0;
            state->changed = true;
        }

        state->setSpinAngle(state->spinAngle() + state->spinStep);
    });
}

void CDmxFixtureBeam::paintWheelImage()
{
    ensureImages();
    m_wheelImage.fill(Qt::white);
    m_paintedWheels.resize(0);
    const int side = std::min(m_wheelImage.width(), m_wheelImage.height());
    forOwnWheelStates([this, side](const CFPXWheelImage *image, CFPXWheelState *state) {
        state->changed = false;
        m_paintedWheels.append({state, state->position(), state->spinAngle()});
        if (image->kind() == CFPXWheelImage::PrismWheel || image->slotCount() == 0)
            return;
        QImage slot = image->imageAt(state->position());
        if (state->spinAngle() != 0.0)
            rotateImage(slot, state->spinAngle());
        // Premultiplied, so that the see-through corners of a turned slot
        // read as black filter, as its background does.
        if (slot.format() != QImage::Format_ARGB32_Premultiplied)
            slot = slot.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        const int rows = std::min(side, slot.height());
        const int columns = std::min(side, slot.width());
        for (int y = 0; y < rows; ++y) {
            auto *out = reinterpret_cast<QRgb *>(m_wheelImage.scanLine(y));
            const auto *in = reinterpret_cast<const QRgb *>(slot.constScanLine(y));
            for (int x = 0; x < columns; ++x)
                out[x] = subtractPixels(out[x], in[x]);
        }
    });
    m_wheelImagePainted = true;
}

void CDmxFixtureBeam::renderImage()
{
    ensureImages();
    // The picture is set here and now, whatever a refresh of the look alone
    // left owed.
    m_look->flatPictureOwed = false;
    if (isDark()) {
        m_look->color = Qt::black;
        setFlatPicture(m_look->color);
        return;
    }
    if (!m_dmxFixture || m_dmxFixture->wheelStates().isEmpty()) {
        setFlatPicture(m_look->color);
        return;
    }
    // Every pixel is written below: an owed fill would only be drawn over.
    m_flatFillOwed = false;
    m_flatPictureKey = 0;

    advanceWheels();
    bool changed = !m_wheelImagePainted;
    int n = 0;
    forOwnWheelStates([this, &changed, &n](const CFPXWheelImage *, CFPXWheelState *state) {
        const PaintedWheel *painted = n < m_paintedWheels.size() ? &m_paintedWheels.at(n) : nullptr;
        changed = changed || state->changed || !painted || painted->state != state
            || painted->position != state->position() || painted->spinAngle != state->spinAngle();
        ++n;
    });
    if (changed || n != m_paintedWheels.size())
        paintWheelImage();

    const QRgb colour = m_look->color.rgb();
    const int rows = std::min(m_beamImage.height(), m_wheelImage.height());
    const int columns = std::min(m_beamImage.width(), m_wheelImage.width());
    for (int y = 0; y < rows; ++y) {
        auto *out = reinterpret_cast<QRgb *>(m_beamImage.scanLine(y));
        const auto *wheel = reinterpret_cast<const QRgb *>(m_wheelImage.constScanLine(y));
        for (int x = 0; x < columns; ++x)
            out[x] = subtractPixels(wheel[x], colour);
    }
    applyIris(m_beamImage, m_look->iris);
}
