/*
 * Turns the current DMX frame into the look of one lamp: intensity, colour, beam angle, shutter
 * state and wheel angles. Each step, animate resets the state, lets the channel presets write into
 * it and into the fixture's wheel records, and then moves the wheels toward their targets. The
 * colour, output and darkness queries are computed from that state on demand, and updateProjection
 * keeps the light's matrices in step with its angle and placement. The change checks compare with
 * values stored by their previous call, so asking also takes the answer. beamShapeChanged leaves a
 * flag that beamImageChanged consumes, so it has to run first.
 */
#include "CEngineLight.h"

#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKorvo2AppBase.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QRandomGenerator>
#include <QtMath>

#include <climits>
#include <cmath>

namespace {

// Length of one animation step. Speeds in degrees per second are multiplied by it to give degrees
// per step.
constexpr float kLightTickSeconds = 32.0f / 1000.0f;
// Frame rates the preset periods are counted in: ramps and shutter strobes.
constexpr double kRampRate = 31.0;
constexpr double kStrobeRate = 31.25;

enum {
    ZoomProportional = 15,
    ZoomFixed = 16,
    ShutterClosedToo = 18,
    Focus = 24,
    MixCyan = 69,
    MixMagenta = 70,
    MixYellow = 71,
    EmitterWhite = 78,
    EmitterUv = 82
};

// Runs from the start of the value range to its end over the DMX range,
// divided by the width of the value range, in integers as the profile does.
float CEngineLight_level(const CFPXPreset *preset, int v)
{
    // For DMX 0 to 255 and values 0 to 100, v = 128 gives q = -50 and a level of 0.5. The start of
    // the range is not subtracted, so values 20 to 100 run from 0.25 to 1.25 rather than from 0 to
    // 1.
    const int s = preset->dmxStart();
    const int e = preset->dmxEnd();
    const int a = preset->paramMin();
    const int b = preset->paramMax();
    if (a == b)
        return 0.0f;
    if (s == e)
        return 0.5f;
    const int q = (v - s) * (a - b) / (e - s);
    return b < a ? float(a - q) / float(a - b) : float(a - q) / float(b - a);
}

// The value of the range at v in integers; a DMX range of a single value
// takes the start of the value range.
int CEngineLight_rangeValue(const CFPXPreset *preset, int v)
{
    const int s = preset->dmxStart();
    const int e = preset->dmxEnd();
    const int a = preset->paramMin();
    if (a == preset->paramMax() || s == e)
        return a;
    // The product is taken before the division, which truncates: values 10 to 50 over DMX 0 to 255
    // give 10 + 128 * 40 / 255 = 30 at v = 128.
    return a + (v - s) * (preset->paramMax() - a) / (e - s);
}

// Frames per cycle of a preset whose values are tenths of a hertz; the
// largest count when the rate is not positive.
quint32 CEngineLight_period(const CFPXPreset *preset, int v, double rate)
{
    // A value of 50 is 5 Hz; at 31.25 frames a second that is 6.25, rounded to 6 frames per cycle.
    // A DMX range of one value takes the middle of the value range.
    const int s = preset->dmxStart();
    const int e = preset->dmxEnd();
    const int a = preset->paramMin();
    const int b = preset->paramMax();
    int w = 0;
    if (a == b)
        w = a;
    else if (s == e)
        w = (a + b) / 2;
    else
        w = a + (v - s) * (b - a) / (e - s);
    // Callers meet UINT_MAX as "no rate"; the test also keeps the division below from a zero
    // divisor.
    if (w < 1)
        return UINT_MAX;
    const double x = rate * 10.0 / w;
    // At least two frames, because rampLevel divides by the period less one and a strobe needs one
    // frame dark and one lit.
    return qMax(2u, quint32(x + 0.5));
}

// Blends by the raw DMX byte over 0 to 255, not over the preset's own DMX range. From 0 to 200 at
// v = 128 the integer step gives 100, which is returned as about 0.39.
float CEngineLight_colorLevel(int c0, int c1, int v)
{
    if (c0 == c1)
        return 0.0f;
    return float(c0 + (c1 - c0) * v / 255) / 255.0f;
}

// Runs from the smaller end to the larger whichever comes first, so a rising level never darkens:
// 1.0 and 0.2 at level 0.5 give 0.6.
float CEngineLight_mixBetween(float k0, float k1, float level)
{
    return qMin(k0, k1) + std::fabs(k1 - k0) * level;
}

QColor CEngineLight_emitterDefault(int type)
{
    switch (type) {
    case 79: return QColor(254, 255, 178);
    case 80: return QColor(223, 251, 253);
    case 81: return QColor(255, 190, 0);
    case 82: return QColor(85, 12, 170);
    default: return QColor(255, 255, 255);
    }
}

// Factor by which a prism widens the beam angle. The value 1, which animateWheels sets when no
// prism is in place, falls to the default and leaves the angle alone.
float CEngineLight_prismSpread(int facets)
{
    switch (facets) {
    case 2: case 3: return 2.5f;
    case 4: case 5: return 3.0f;
    case 6: case 7: case 8: case 9: return 4.0f;
    case 10: return 8.0f;
    case 11: return 6.0f;
    case 12: case 13: return 10.0f;
    case 14: return 5.0f;
    default: return 1.0f;
    }
}

double CEngineLight_wrap360(double degrees)
{
    // fmod keeps the sign, so -30 stays -30 and becomes 330 by the addition.
    double d = std::fmod(degrees, 360.0);
    if (d < 0.0)
        d += 360.0;
    // A tiny negative angle plus 360 can round to exactly 360, which has to come out as 0 to stay
    // inside the half-open range.
    if (d >= 360.0)
        d -= 360.0;
    return d;
}

} // namespace

// The frustum is made here because updateProjection builds into it without testing for null.
CEngineLight::CEngineLight(CKoObject *model) : CEngineObject(model), m_frustum(new LightFrustum)
{
}

CEngineLight::~CEngineLight()
{
    delete m_beamTextureA;
    delete m_beamTextureB;
    delete m_shadowMap;
    delete m_frustum;
}

// Null when there is no model or the model is not a light; callers test for it.
CKoLight *CEngineLight::light() const
{
    return dynamic_cast<CKoLight *>(m_model);
}

CKoFixture *CEngineLight::fixture() const
{
    return m_model ? m_model->ownerFixture() : nullptr;
}

QOpenGLFramebufferObject *CEngineLight::beamTextureA()
{
    // Made on first use. Without a current context the result is null and nothing is remembered,
    // so a later call tries again.
    if (!m_beamTextureA && QOpenGLContext::currentContext()) {
        QOpenGLFramebufferObjectFormat format;
        format.setMipmap(true);
        format.setInternalTextureFormat(GL_RGBA8);
        m_beamTextureA = CEngine::makeFramebuffer(QSize(128, 128), format);
    }
    return m_beamTextureA;
}

QOpenGLFramebufferObject *CEngineLight::beamTextureB()
{
    if (!m_beamTextureB && QOpenGLContext::currentContext()) {
        QOpenGLFramebufferObjectFormat format;
        format.setMipmap(true);
        format.setInternalTextureFormat(GL_RGBA8);
        m_beamTextureB = CEngine::makeFramebuffer(QSize(128, 128), format);
    }
    return m_beamTextureB;
}

QOpenGLFramebufferObject *CEngineLight::shadowMap()
{
    // Made on first use like the beam textures, with a single float channel as colour and a depth
    // attachment for the depth test.
    if (!m_shadowMap && QOpenGLContext::currentContext()) {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::Depth);
        format.setInternalTextureFormat(0x822E); // GL_R32F
        m_shadowMap = CEngine::makeFramebuffer(QSize(256, 256), format);
    }
    return m_shadowMap;
}

void CEngineLight::applyTransform(const QMatrix4x4 &parentMatrix)
{
    // Each call multiplies on the right, so a point is scaled first, then turned by the offset,
    // then by the rotation, then moved, and last taken through the parent. Reordering the calls
    // changes the placement.
    m_worldMatrix = parentMatrix;
    if (m_model) {
        m_worldMatrix.translate(m_model->position());
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(m_model->rotation()));
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(m_model->rotationOffset()));
        m_worldMatrix.scale(m_model->scale());
    }
    applyToChildren();
}

// Visits the wheels of this light's beam that have a record in the fixture. The method is const,
// yet the callback may change the records, since they belong to the fixture's map and not to this
// object.
template <typename F> void CEngineLight::forOwnWheels(F f) const
{
    const CKoLight *own = light();
    const CKoFixture *owner = fixture();
    const CFPXBeam *beam = own ? own->profileBeam() : nullptr;
    if (!owner || !beam)
        return;
    for (const CFPXWheelImage *image : beam->wheelImages()) {
        if (SKoWheelRecord *record = owner->wheelRecords().value(image))
            f(image, record);
    }
}

QList<QPair<const CFPXWheelImage *, CFPXWheelState *>> CEngineLight::ownWheels() const
{
    QList<QPair<const CFPXWheelImage *, CFPXWheelState *>> wheels;
    forOwnWheels([&wheels](const CFPXWheelImage *image, CFPXWheelState *record) { wheels.append({image, record}); });
    return wheels;
}

// Compares the whole look exactly with the one stored by the last call that returned true. The
// list grows by two entries per wheel, so a changed number of wheels counts as a change too.
bool CEngineLight::takeLookChanged()
{
    QVector<double> look{m_intensity,         m_dimmer,         double(m_shutterOpen), double(m_strobeVisible),
                         m_mixColor.x(),      m_mixColor.y(),   m_mixColor.z(),        m_emitterColor.x(),
                         m_emitterColor.y(),  m_emitterColor.z(), m_zoom,              m_focus,
                         m_iris,              double(m_prismFacets), m_prismRotation};
    forOwnWheels([&look](const CFPXWheelImage *, CFPXWheelState *record) {
        look << record->position() << record->spinAngle();
    });
    if (look == m_lastLook)
        return false;
    m_lastLook.swap(look);
    return true;
}

// Null for a null channel, a channel without a wheel or a wheel without a record, so a preset's
// target can be passed in unchecked.
CFPXWheelState *CEngineLight::wheelOf(const CFPXChannel *channel) const
{
    const CKoFixture *owner = fixture();
    if (!channel || !channel->wheelImage() || !owner)
        return nullptr;
    return owner->wheelRecords().value(channel->wheelImage());
}

quint8 CEngineLight::dmxByte(const quint8 *frames, int base, const CFPXChannel *channel) const
{
    // Zero-based offset into the frame, 512 bytes to a universe. Offset 700 is universe 2, address
    // 189, and reads byte 512 + 188 = 700. A channel outside the frame reads as 0.
    const int a = base + channel->index();
    if (a < 0 || a >= CKorvo2AppBase::FrameBytes)
        return 0;
    const int universe = (a >> 9) + 1;
    const int address = (a & 0x1FF) + 1;
    return frames[(universe - 1) * 512 + address - 1];
}

quint32 CEngineLight::frameNumber(const CFPXPreset *preset) const
{
    // A random preset gets a new offset at every call, so its phase jumps from frame to frame
    // instead of running on.
    quint32 n = m_frameCounter;
    if (preset->isRandom())
        n += quint32(QRandomGenerator::global()->bounded(32767));
    return n;
}

// Rises from 0 to 1 within one period and starts over: a period of 6 gives 0, 0.2, 0.4, 0.6, 0.8,
// 1. A non-zero effect type turns it into a fall from 1 to 0.
float CEngineLight::rampLevel(const CFPXPreset *preset, quint32 period) const
{
    // Without a period the quotient stays close to 0.
    const float level = float(frameNumber(preset) % period) / float(quint32(period - 1));
    return preset->effectType() ? 1.0f - level : level;
}

// One step of the lamp. Without a fixture, a profile beam, a patch or DMX data it returns before
// touching anything, so the last look stays.
void CEngineLight::animate()
{
    CKoLight *own = light();
    CKoFixture *owner = fixture();
    const CFPXBeam *beam = own ? own->profileBeam() : nullptr;
    if (!owner || !beam || !owner->patched() || !owner->isPatched())
        return;
    const quint8 *frames = dmxFrames();
    if (!frames)
        return;
    const int base = owner->dmxAddr().absoluteChannel();

    // Done before the channels are read, as their presets write into these same records.
    forOwnWheels([](const CFPXWheelImage *, CFPXWheelState *record) { record->clear(); });

    // A function with no channel, or whose value lies in no preset, keeps these open, full-level
    // values for the step.
    m_zoom = m_focus = m_dimmer = m_shutterLevel = m_iris = 1.0f;
    m_shutterOpen = m_strobeVisible = true;
    m_emitterColor = QVector3D();
    if (beam->hasColorMix()) {
        // RGB beams start white, CMY beams black.
        m_mixColor = QVector3D();
        for (const CFPXPreset *preset : beam->colorMixPresets()) {
            // The distance from MixRed doubles as the vector index, and other mix types fall
            // outside it. A beam with only red and green presets thus starts with blue at 0.
            const int component = preset->type() - CFPXPreset::MixRed;
            if (component >= 0 && component < 3)
                m_mixColor[component] = 1.0f;
        }
    } else {
        m_mixColor = QVector3D(1.0f, 1.0f, 1.0f);
    }

    const QList<CFPXChannel *> channels = beam->channels();
    // Channel order matters: where two presets set the same member, the later channel wins, as
    // when a mix channel follows a fixed dimmer that also set the colour.
    for (const CFPXChannel *channel : channels) {
        // Only the coarse byte of a 16-bit channel is used.
        if (channel->isLsb())
            continue;
        const quint8 v = dmxByte(frames, base, channel);
        const CFPXPreset *preset = channel->presetForValue(v);
        if (preset)
            applyPreset(frames, base, channel, preset, v);
    }

    // Multiplied once all channels are in, so a dimmer channel read after a dimmer effect still
    // scales its ramp: 0.5 and 0.4 give 0.2.
    m_dimmer *= m_shutterLevel;
    // Advanced after the presets, so that they all count from the same frame number within a step.
    ++m_frameCounter;
    animateWheels();
}

// Writes one active preset into the lamp's members or the wheel's record. Wheel presets set
// targets, speeds and spin angles here; the travel itself happens in animateWheels.
void CEngineLight::applyPreset(const quint8 *frames, int base, const CFPXChannel *channel, const CFPXPreset *preset,
                               quint8 v)
{
    const CKoLight *own = light();
    const float level = CEngineLight_level(preset, v);
    const float lightAngle = own ? own->beamAngle() : 0.0f;
    // Rotation speed of a wheel slot's own turn, in degrees per frame.
    auto rotationSpeed = [preset](const CFPXWheelState *record, float l) {
        // With speeds from 10 to 110 degrees per second, level 0.5 gives 60, or 1.92 degrees per
        // step. A non-zero effect type subtracts the span instead: 10 - 50 = -40, or -1.28 degrees
        // per step, the other way round.
        const double span = (record->spinMax - record->spinMin) * l;
        return (preset->effectType() ? record->spinMin - span : record->spinMin + span) * kLightTickSeconds;
    };
    const int type = preset->type();
    switch (type) {
    case CFPXPreset::ColorSlot:
    case CFPXPreset::TwoColorSlot:
    case CFPXPreset::GoboSlot:
    case CFPXPreset::Prism:
    case CFPXPreset::ThreeColorSlot:
    case CFPXPreset::FourColorSlot: {
        CFPXWheelState *record = wheelOf(channel);
        if (!record)
            break;
        // The angle comes from the preset's default value, not from the live byte, so every value
        // within the preset selects the same wheel position.
        record->targetAngle = channel->wheelImage()->angleForValue(preset->dmxDefault());
        if (preset->isSelfRotary()) {
            if (preset->isShake()) {
                record->shaking = true;
                record->shakeSpeed = level;
            }
            // A rotary slot keeps turning by a step per frame, while an indexed one is put at a
            // fixed angle from 0 to 360.
            if (preset->isRotary())
                record->spinStep = rotationSpeed(record, level);
            else if (preset->isIndexed())
                record->setSpinAngle(level * 360.0);
        }
        // Choosing a slot ends a scroll set by an earlier channel; otherwise the scroll would
        // carry the target away from the slot.
        record->scrollStep = 0.0;
        break;
    }
    case CFPXPreset::ColorWheelRotation:
    case CFPXPreset::GoboWheelRotation: {
        CFPXWheelState *record = wheelOf(preset->target());
        if (!record)
            break;
        record->shaking = false;
        // Level 0.5 between 5 and 105 degrees per second is 55, which is 1.76 degrees per step.
        const double speed = record->scrollMin + (record->maxSpeed - record->scrollMin) * level;
        record->scrollStep = (preset->effectType() ? -speed : speed) * kLightTickSeconds;
        break;
    }
    case CFPXPreset::GoboRotation:
    case CFPXPreset::PrismRotation: {
        const CFPXChannel *linked = preset->target();
        CFPXWheelState *record = wheelOf(linked);
        if (!record)
            break;
        // The rotation sits on a different channel from the wheel it turns, so the wheel channel's
        // byte is read as well to learn which slot is chosen.
        const CFPXPreset *linkedPreset = linked->presetForValue(dmxByte(frames, base, linked));
        // A linked value in no range leaves that wheel as it was.
        if (!linkedPreset)
            break;
        record->shaking = false;
        record->targetAngle = linked->wheelImage()->angleForValue(linkedPreset->dmxDefault());
        record->spinStep = rotationSpeed(record, level);
        break;
    }
    case CFPXPreset::GoboIndex:
    case CFPXPreset::PrismIndex:
        if (CFPXWheelState *record = wheelOf(preset->target())) {
            // An index holds the slot at an angle, so a spin set earlier in the step must not add
            // to it.
            record->spinStep = 0.0;
            record->setSpinAngle(level * 360.0);
        }
        break;
    case CFPXPreset::GoboShake:
        if (CFPXWheelState *record = wheelOf(preset->target())) {
            record->shaking = true;
            record->shakeSpeed = level;
        }
        break;
    case CFPXPreset::DimmerProportional:
        m_dimmer = level;
        break;
    case CFPXPreset::DimmerFixed: {
        // The value is a percentage, and the preset's colour replaces the whole mix colour.
        m_dimmer = preset->paramMin() / 100.0f;
        const QColor c = preset->color1();
        m_mixColor = QVector3D(float(c.redF()), float(c.greenF()), float(c.blueF()));
        break;
    }
    case CFPXPreset::DimmerEffect:
        m_shutterOpen = m_strobeVisible = true;
        m_dimmer = 1.0f;
        // The ramp goes into the shutter level, apart from the dimmer, and animate multiplies the
        // two at the end.
        m_shutterLevel = rampLevel(preset, CEngineLight_period(preset, v, kRampRate));
        break;
    case CFPXPreset::IrisProportional:
        m_iris = level;
        break;
    case CFPXPreset::IrisEffect:
        m_iris = rampLevel(preset, CEngineLight_period(preset, v, kRampRate));
        break;
    case ZoomProportional:
    case ZoomFixed:
        // A lamp without a beam angle keeps its zoom: it stays dark anyway.
        if (lightAngle > 0.0f) {
            // Zoom is kept as a factor on the lamp's own angle: a preset of 40 degrees on a 20
            // degree lamp gives 2, which beamAngle turns back into 40.
            const int w = type == ZoomFixed ? preset->paramMin() : CEngineLight_rangeValue(preset, v);
            m_zoom = w / lightAngle;
        }
        break;
    case ShutterClosedToo:
    case CFPXPreset::ShutterClosed:
        m_shutterOpen = m_strobeVisible = false;
        break;
    case CFPXPreset::ShutterOpen:
        m_shutterOpen = m_strobeVisible = true;
        break;
    case CFPXPreset::Strobe:
    case CFPXPreset::StrobeFlash: {
        m_shutterOpen = true;
        // The light is hidden for one frame of each period: with a period of 6 it shows for five
        // frames and drops out for one.
        const quint32 period = CEngineLight_period(preset, v, kStrobeRate);
        // Without a rate the shutter stays open, the first frame as well.
        m_strobeVisible = period == UINT_MAX || frameNumber(preset) % period != 0;
        break;
    }
    case Focus:
        m_focus = level;
        break;
    case CFPXPreset::MixRed:
    case CFPXPreset::MixGreen:
    case CFPXPreset::MixBlue: {
        // The second colour is where the blend starts and the first is where it ends.
        const QColor c0 = preset->color2();
        const QColor c1 = preset->color1();
        const int component = type - CFPXPreset::MixRed;
        const int from[3] = {c0.red(), c0.green(), c0.blue()};
        const int to[3] = {c1.red(), c1.green(), c1.blue()};
        m_mixColor[component] = CEngineLight_colorLevel(from[component], to[component], v);
        break;
    }
    case MixCyan:
    case MixMagenta:
    case MixYellow:
        // Subtractive mixing: cyan removes red, magenta green and yellow blue. A byte of 0 leaves
        // the component at 1 and 255 takes it to 0.
        m_mixColor[type - MixCyan] = 1.0f - v / 255.0f;
        break;
    default:
        if (type >= EmitterWhite && type <= EmitterUv) {
            const QColor own = preset->color1();
            // A black first colour means the profile gives none; the mask drops the alpha byte
            // from the comparison.
            const QColor chosen = (own.rgb() & 0xFFFFFF) == 0 ? CEngineLight_emitterDefault(type) : own;
            const QColor second = preset->color2();
            const float k0[3] = {float(second.redF()), float(second.greenF()), float(second.blueF())};
            const float k1[3] = {float(chosen.redF()), float(chosen.greenF()), float(chosen.blueF())};
            // Several emitters add up per component and stop at 1.
            for (int i = 0; i < 3; ++i)
                m_emitterColor[i] = qMin(1.0f, m_emitterColor[i] + CEngineLight_mixBetween(k0[i], k1[i], level));
        }
        break;
    }
}

void CEngineLight::animateWheels()
{
    const CKoLight *own = light();
    // Afterglow: only a falling level is smoothed, a rising one is taken at once. Going from 1 to
    // 0 passes through 0.8 and 0.64 and reaches 0 at the 21st step. Without the snap at 0.01
    // isDark, which tests for exactly 0, would keep the lamp lit much longer.
    if (own && own->smoothingMode() == 1 && m_dimmer < m_intensity) {
        const float decayed = m_dimmer + (m_intensity - m_dimmer) * 0.8f;
        m_intensity = std::fabs(decayed - m_dimmer) <= 0.01f ? m_dimmer : decayed;
    } else {
        m_intensity = m_dimmer;
    }
    // Worked out afresh each step; 1 stands for no prism in the beam.
    m_prismFacets = 1;
    const double speedFactor = own ? own->wheelSpeedFactor() : 1.0;
    forOwnWheels([this, speedFactor](const CFPXWheelImage *image, CFPXWheelState *record) {
        record->shakeOffset = 0.0;
        if (record->scrollStep != 0.0) {
            // The target moves along with the wheel, so the step toward the target below does not
            // pull a scrolling wheel back to its slot.
            record->targetAngle = CEngineLight_wrap360(record->position() + record->scrollStep);
            record->setAngle(record->targetAngle);
        }
        // Takes the shorter way round: from 350 to 10 the difference is -340, which becomes +20. A
        // half turn goes forward.
        double delta = std::fmod(record->targetAngle - record->position(), 360.0);
        if (delta > 180.0)
            delta -= 360.0;
        else if (delta <= -180.0)
            delta += 360.0;
        if (delta != 0.0) {
            // The furthest the wheel may travel in a step. At 180 degrees per second and factor 1
            // that is 5.76 degrees, so a move of 20 degrees takes four steps, the last one
            // shorter.
            const double maxStep = record->maxSpeed * kLightTickSeconds * speedFactor;
            record->setAngle(CEngineLight_wrap360(record->angle + qBound(-maxStep, delta, maxStep)));
        }
        if (record->shaking) {
            // The phase is in degrees, so full speed makes a swing in nine steps. The swing
            // reaches 15 percent of a slot's width to either side: 6.75 degrees on a wheel of
            // eight slots.
            record->shakePhase += record->shakeSpeed * 40.0;
            const int slotCount = image->slotCount();
            record->shakeOffset =
                slotCount > 0 ? std::sin(qDegreesToRadians(record->shakePhase)) * (360.0 / slotCount * 0.15) : 0.0;
            // Marks the wheel for beamImageChanged, since the offset moves the image while the
            // angle itself stays put.
            record->changed = true;
        } else if (record->shakePhase != 0.0) {
            record->shakePhase = 0.0;
            record->shakeOffset = 0.0;
            // Reports one more change when shaking ends, so that the image is also drawn without
            // the offset.
            record->changed = true;
        }
        record->setSpinAngle(record->spinAngle() + record->spinStep);
        // Leaves the callback for this wheel only; the remaining wheels are still visited.
        if (image->kind() != CFPXWheelImage::PrismWheel || image->slotCount() == 0)
            return;
        const int slotCount = image->slotCount();
        for (int i = 0; i < slotCount; ++i) {
            // The comparison is exact, so a prism acts only at its slot's precise angle and not
            // while the wheel is still travelling there. Four slots lie at 0, 90, 180 and 270.
            if (360.0 / slotCount * i != record->position())
                continue;
            const CFPXWheelSlot *slot = image->slotAt(i);
            // An open slot sets the count back to 1 even after another wheel's prism; between
            // prisms, the first one found keeps its place.
            if (!slot->isPrism) {
                m_prismFacets = 1;
            } else if (m_prismFacets <= 1) {
                m_prismFacets = slot->prismKind;
                m_prismRotation = float(record->spinAngle());
            }
        }
    });
}

// Opening angle in degrees after zoom, prism and focus. A 20 degree lamp at zoom 2 with three
// facets and focus 1 gives 20 * 2 * 2.5 + 1 = 101. Focus 0.5 adds nothing and either end adds one
// degree.
float CEngineLight::beamAngle() const
{
    const CKoLight *own = light();
    const float angle = own ? own->beamAngle() : 0.0f;
    return angle * m_zoom * CEngineLight_prismSpread(m_prismFacets) + std::fabs(2.0f * m_focus - 1.0f);
}

QVector3D CEngineLight::color() const
{
    // The sum is not limited, so mix and emitters together can pass 1.
    const QVector3D c = m_mixColor + m_emitterColor;
    QVector3D filter(1.0f, 1.0f, 1.0f);
    if (const CKoFixture *owner = fixture()) {
        const QColor f = owner->filterColor();
        // A filter colour with zero alpha means no filter, and the light stays unfiltered.
        if (f.alpha() != 0)
            filter = QVector3D(float(f.redF()), float(f.greenF()), float(f.blueF()));
    }
    QVector3D lamp(1.0f, 1.0f, 1.0f);
    if (const CKoLight *own = light()) {
        const QColor l = own->color();
        lamp = QVector3D(float(l.redF()), float(l.greenF()), float(l.blueF()));
    }
    return c * filter * lamp;
}

// Colour and strength of the lamp. Premultiplied, the strength is already in the colour and w is
// 1; otherwise it is returned in w.
QVector4D CEngineLight::output(bool squareRoot, bool premultiplied) const
{
    const CKoLight *own = light();
    const float a = own ? own->beamAngle() : 0.0f;
    const float current = beamAngle();
    float level = 0.0f;
    // A lamp of no opening has no solid angle to spread its flux over.
    if (a > 0.0f && current > 0.0f) {
        const double flux = own->luminousFlux();
        // Intensity is flux over the solid angle of a cone, 2 pi (1 - cos(angle / 2)), once for
        // the lamp's own angle and once for the current one.
        const double i0 = flux / ((1.0 - std::cos(qDegreesToRadians(double(a)) / 2.0)) * 2.0 * M_PI);
        const double i1 = flux / ((1.0 - std::cos(qDegreesToRadians(double(current)) / 2.0)) * 2.0 * M_PI);
        // Only 30 percent of the change in intensity is followed, which softens the effect of
        // zooming: 1000 going to 250 counts as 775, giving a level of 0.00155.
        level = float((i0 - (i0 - i1) * 0.3) / 25.0 * 0.00005);
        // The root is taken before the intensity is applied, so the dimmer acts linearly in both
        // forms.
        if (squareRoot)
            level = std::sqrt(level);
        level *= m_intensity;
        // An angle so small that its cosine rounds to 1 divides by zero above.
        if (!std::isfinite(level))
            level = 0.0f;
    }
    const QVector3D c = color();
    if (premultiplied)
        return QVector4D(c * level, 1.0f);
    return QVector4D(c, level);
}

bool CEngineLight::isDark() const
{
    const CKoLight *own = light();
    // Written as a negation so that an angle that is not a number counts as dark too.
    if (!own || !(own->beamAngle() > 0.0f))
        return true;
    return m_intensity == 0.0f || !m_shutterOpen || color().isNull() || m_iris == 0.0f || !m_strobeVisible;
}

bool CEngineLight::isRectangularBeam() const
{
    const CKoLight *own = light();
    if (!own)
        return false;
    const int kind = own->kindCode();
    if (kind >= 5 && kind <= 8)
        return true;
    const int second = own->secondKindCode();
    // The second kind counts only when the first is 1 to 4: 2 with 6 is rectangular, 0 with 6 is
    // not.
    return kind >= 1 && kind <= 4 && second >= 5 && second <= 8;
}

// Takes the lens size, which updateProjection uses to place the light's apex, and puts the lens
// into its grid cell when its holder has several children.
void CEngineLight::layoutLens()
{
    m_lensWidth = m_lensDepth = 0.5f;
    CKoObject *lens = m_model ? m_model->parent() : nullptr;
    if (!lens || lens->type() != CKoObject::Object3DType)
        return;
    const QVector3D lensSize = lens->size();
    m_lensWidth = lensSize.x();
    m_lensDepth = lensSize.z();
    CKoObject *holder = lens->parent();
    const CKoFixture *owner = fixture();
    const CKoLight *own = light();
    if (!holder || holder->children().size() <= 1 || !owner || !own)
        return;
    const int kind = owner->fixtureType();
    // These fixture types keep the lens positions they already have.
    if (kind == CFPXFixture::Object || kind == CFPXFixture::Strip || kind == CFPXFixture::Matrix)
        return;
    const QVector3D extent = holder->size();
    const float bx = kind == CFPXFixture::Panel ? 0.0f : m_lensWidth / 2.0f;
    const float bz = kind == CFPXFixture::Panel ? 0.0f : m_lensDepth / 2.0f;
    // At least one column and one row, as both are divisors below.
    const int columns = qMax(1, owner->beamColumns());
    const int rows = qMax(1, owner->beamRows());
    const float hx = (extent.x() - bx) / columns;
    const float hz = (extent.z() - bz) / rows;
    const QPoint cell = own->gridPosition();
    QVector3D place = lens->position();
    // Centres the grid on the holder. With an extent of 3.5, a lens of 1 and three columns, the
    // cells are (3.5 - 0.5) / 3 = 1 wide and the lenses sit at -1, 0 and 1. The height of the lens
    // is left as it was.
    place.setX(cell.x() * hx + (columns > 1 ? hx / 2.0f - (extent.x() - bx) / 2.0f : 0.0f));
    // Row 0 on the same side as the fixture's own bulb layout puts it.
    place.setZ(-(cell.y() * hz + (rows > 1 ? hz / 2.0f - (extent.z() - bz) / 2.0f : 0.0f)));
    lens->setPosition(place);
}

// Rebuilds the matrices and the frustum when an input differs from the last call, and tells
// whether it did. Enabled and visible do not enter the matrices, but a switch of either is
// reported as a change.
bool CEngineLight::updateProjection()
{
    const CKoLight *own = light();
    const float angle = beamAngle();
    const bool enabled = own && own->enabled() != 0;
    const bool visible = m_model && m_model->visible();
    if (m_projectionValid && angle == m_cachedBeamAngle && m_worldMatrix == m_cachedWorldMatrix
        && enabled == m_cachedEnabled && visible == m_cachedVisible)
        return false;
    m_projectionValid = true;
    m_cachedBeamAngle = angle;
    m_cachedWorldMatrix = m_worldMatrix;
    m_cachedEnabled = enabled;
    m_cachedVisible = visible;

    // Distance from the lens back to the apex at which the cone is as wide as the lens: a width of
    // 0.5 at 90 degrees gives 0.25. The minimum keeps the near plane, half of it, above 0.
    const float g = qMax(0.01f, float(m_lensWidth / 2.0 / std::tan(qDegreesToRadians(double(angle)) / 2.0)));
    QMatrix4x4 projection;
    projection.perspective(angle, 1.0f, g / 2.0f, 20000.0f);
    // With the turn below, this makes the light shine along its local +Y: the turn takes Y to Z,
    // and the flip puts +Z in front of a projection that looks down -Z.
    projection.scale(1.0f, 1.0f, -1.0f);
    m_viewMatrix.setToIdentity();
    m_viewMatrix.rotate(90.0f, 1.0f, 0.0f, 0.0f);
    m_viewMatrix.translate(0.0f, g, 0.0f);
    m_viewMatrix *= m_worldMatrix.inverted();
    m_viewProjection = projection * m_viewMatrix;
    m_frustum->build(projection, m_viewMatrix);
    // Maps x and y from -1..1 to 0..1 for texture lookups and leaves the depth as it is.
    QMatrix4x4 bias;
    bias.translate(0.5f, 0.5f, 0.0f);
    bias.scale(0.5f, 0.5f, 1.0f);
    m_textureMatrix = bias * m_viewProjection;
    return true;
}

bool CEngineLight::beamShapeChanged()
{
    const CKoLight *own = light();
    if (!own)
        return false;
    bool same = m_cachedIris == m_iris && m_cachedSecondKind == own->secondKindCode()
        && m_cachedFramesAngle == own->framesAngle();
    // Stops at the first difference; the loop further down then stores all the depths again.
    for (int i = 0; i < 4 && same; ++i)
        same = m_cachedFrameA[i] == own->frameADepths()[i] && m_cachedFrameB[i] == own->frameBDepths()[i];
    if (same)
        return false;
    m_cachedIris = m_iris;
    m_cachedSecondKind = own->secondKindCode();
    m_cachedFramesAngle = own->framesAngle();
    for (int i = 0; i < 4; ++i) {
        m_cachedFrameA[i] = own->frameADepths()[i];
        m_cachedFrameB[i] = own->frameBDepths()[i];
    }
    // Stays set until beamImageChanged takes it, so the change is not lost if that call comes
    // later.
    m_beamShapeDirty = true;
    return true;
}

bool CEngineLight::beamImageChanged()
{
    // Every input is taken in, so that the next call compares with now.
    bool changed = m_beamShapeDirty;
    m_beamShapeDirty = false;
    if (m_focus != m_cachedFocus) {
        m_cachedFocus = m_focus;
        changed = true;
    }
    // The wheels' own marks are only read here and not cleared.
    forOwnWheels([&changed](const CFPXWheelImage *, CFPXWheelState *record) { changed = changed || record->changed; });
    return changed;
}
