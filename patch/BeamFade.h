#pragma once

#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXPreset.h"

// What a fade does to a record's beams, shared by the scene merge and the
// steps crossfade, which must give the same bits.
namespace beamfade {

namespace detail {

constexpr quint64 bitOf(int type, int word)
{
    return type >= word * 64 && type < word * 64 + 64 ? quint64(1) << (type - word * 64) : 0;
}

// The types below as two words of bits: asked for every entry of every
// record a merge applies, where a switch and a call for the colour types
// cost more than the rest of the entry's work.
constexpr quint64 beamTypeWord(int word)
{
    const int types[] = {CFPXPreset::ColorSlot,        CFPXPreset::TwoColorSlot,
                         CFPXPreset::ColorWheelRotation, CFPXPreset::ThreeColorSlot,
                         CFPXPreset::FourColorSlot,    CFPXPreset::DimmerProportional,
                         CFPXPreset::DimmerFixed,      CFPXPreset::DimmerEffect,
                         CFPXPreset::IrisProportional, CFPXPreset::ShutterOpen,
                         CFPXPreset::ShutterClosed,    CFPXPreset::Pan,
                         CFPXPreset::Tilt,             CFPXPreset::MixRed,
                         CFPXPreset::MixGreen,         CFPXPreset::MixBlue,
                         CFPXPreset::MixCyan,          CFPXPreset::MixMagenta,
                         CFPXPreset::MixYellow,        CFPXPreset::EmitterWhite,
                         CFPXPreset::EmitterWarmWhite, CFPXPreset::EmitterColdWhite,
                         CFPXPreset::EmitterAmber,     CFPXPreset::EmitterUv};
    quint64 bits = 0;
    for (int type : types)
        bits |= bitOf(type, word);
    return bits;
}

constexpr quint64 kBeamTypes[2] = {beamTypeWord(0), beamTypeWord(1)};

} // namespace detail

// The preset types whose entries also set beam values when applied: the
// colour slots and wheels, dimmer, iris, shutter, pan and tilt, and every
// type that carries a colour component (CFPXBeam::colorComponentOfPresetType).
constexpr bool presetChangesBeams(int type)
{
    return unsigned(type) < 128u && ((detail::kBeamTypes[unsigned(type) >> 6] >> (unsigned(type) & 63u)) & 1u);
}

// Whether a colour written over channels that took the components in
// `taken` (a bit per component) still has emitters to mix into red, green
// and blue: every set one when no channel took any, else those beyond
// red, green and blue that no channel took.
inline bool emittersToMix(const QVexColor &colour, int taken)
{
    constexpr int kExtraEmitters = 0xFF & ~((1 << QVexColor::WarmWhite) - 1);
    return (colour.emitterSetBits() & ~taken & kExtraEmitters) != 0;
}

// A fade's colour step: the record's own colour (or none) towards the
// source's.
inline void fadeBeamColour(CDmxFixtureData &d, const SBeamState &from, int b, float x, bool ownColour)
{
    // Faded where it is stored (the same bits as fading a copy and storing
    // that); the setter then takes the beam's own colour as it stands.
    QVexColor &stored = d.beamState(b).color;
    stored.crossfadeInPlace(from.color, x, ownColour);
    d.setBeamColor(stored, b);
}

// The beam values of a fade: colour, dimmer, pan and tilt; iris and shutter
// arrive through their channel entries. Read from the record as it stands,
// since the setters of one beam may move another's. Whether the source's
// colour and the record's own have a component set may be known ahead:
// nothing in the fade of other beams changes this beam's colour.
inline void fadeBeam(CDmxFixtureData &d, const CDmxFixtureData &s, int b, float x, bool fromColour,
                     bool ownColour)
{
    if (b >= d.beamCount() || b >= s.beamCount())
        return;
    const SBeamState &from = s.beamState(b);
    if (fromColour)
        fadeBeamColour(d, from, b, x, ownColour);
    if (from.dimmer >= 0.0f) {
        const float own = d.beamState(b).dimmer;
        const float base = own < 0.0f ? from.dimmer : own;
        d.setBeamDimmer((from.dimmer - base) * x + base, b);
    }
    const bool pan = from.pan >= 0.0;
    const bool tilt = from.tilt >= 0.0;
    double panValue = 0.0;
    double tiltValue = 0.0;
    if (pan) {
        const double own = d.beamState(b).pan;
        const double base = own < 0.0 ? from.pan : own;
        panValue = (from.pan - base) * x + base;
    }
    if (tilt) {
        const double own = d.beamState(b).tilt;
        const double base = own < 0.0 ? from.tilt : own;
        tiltValue = (from.tilt - base) * x + base;
    }
    // Pan writes touch no tilt and the other way round, so a moving head
    // takes both in one walk of its position presets.
    if (pan && tilt)
        d.setBeamPosition(QPointF(panValue, tiltValue), b);
    else if (pan)
        d.setBeamPan(panValue, b);
    else if (tilt)
        d.setBeamTilt(tiltValue, b);
}

inline void fadeBeam(CDmxFixtureData &d, const CDmxFixtureData &s, int b, float x)
{
    if (b >= d.beamCount() || b >= s.beamCount())
        return;
    fadeBeam(d, s, b, x, s.beamState(b).color.hasAnyComponent(), d.beamState(b).color.hasAnyComponent());
}

} // namespace beamfade
