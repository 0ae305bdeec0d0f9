#pragma once

#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXPreset.h"

// What a fade does to a record's beams, shared by the scene merge and the
// steps crossfade, which must give the same bits.
namespace beamfade {

// The preset types whose entries also set beam values when applied.
inline bool presetChangesBeams(int type)
{
    switch (type) {
    case CFPXPreset::ColorSlot:
    case CFPXPreset::TwoColorSlot:
    case CFPXPreset::ColorWheelRotation:
    case CFPXPreset::ThreeColorSlot:
    case CFPXPreset::FourColorSlot:
    case CFPXPreset::DimmerProportional:
    case CFPXPreset::DimmerFixed:
    case CFPXPreset::DimmerEffect:
    case CFPXPreset::IrisProportional:
    case CFPXPreset::ShutterOpen:
    case CFPXPreset::ShutterClosed:
    case CFPXPreset::Pan:
    case CFPXPreset::Tilt:
        return true;
    default:
        return CFPXBeam::colorComponentOfPresetType(type) >= 0;
    }
}

// A fade's colour step: the record's own colour (or none) towards the
// source's.
inline void fadeBeamColour(CDmxFixtureData &d, const SBeamState &from, int b, float x, bool ownColour)
{
    QVexColor c;
    if (ownColour)
        c = d.beamState(b).color;
    c.crossfadeTo(from.color, x);
    d.setBeamColor(c, b);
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
    if (from.pan >= 0.0) {
        const double own = d.beamState(b).pan;
        const double base = own < 0.0 ? from.pan : own;
        d.setBeamPan((from.pan - base) * x + base, b);
    }
    if (from.tilt >= 0.0) {
        const double own = d.beamState(b).tilt;
        const double base = own < 0.0 ? from.tilt : own;
        d.setBeamTilt((from.tilt - base) * x + base, b);
    }
}

inline void fadeBeam(CDmxFixtureData &d, const CDmxFixtureData &s, int b, float x)
{
    if (b >= d.beamCount() || b >= s.beamCount())
        return;
    fadeBeam(d, s, b, x, s.beamState(b).color.hasAnyComponent(), d.beamState(b).color.hasAnyComponent());
}

} // namespace beamfade
