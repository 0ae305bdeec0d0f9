#include "CStepCrossfade.h"

#include "BeamFade.h"

#include "CChannel.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CStep.h"
#include "QTimerLocker.h"

// Everything below gives each record exactly what clearing the table,
// mergeFixtureDataHash and fadeMergeFixtureDataHash give it, operation for
// operation and in the same order, so that not a bit of the output moves;
// only the questions whose answers stand still between edits are asked
// ahead.

namespace {

// The values a record is faded with come through the beam setters rather
// than the channel entries.
bool isBeamCarried(const CFPXPreset *preset)
{
    const int type = preset->type();
    return type == CFPXPreset::DimmerProportional || type == CFPXPreset::Pan || type == CFPXPreset::Tilt
        || preset->isColorMixComponent();
}

bool isShared(const CFPXPreset *preset, const CFixture *fixture)
{
    const CFPXFixture *profile = fixture->profile();
    if (!profile || profile->beamCount() < 2)
        return false;
    const CFPXChannel *channel = preset->channel();
    return channel && channel->isSharedByBeams();
}

// The record's entry for the preset; -1 for presets without a channel, the
// coarse half of a pair and channels past the record.
int entrySlotOf(const CDmxFixtureData &record, const CFPXPreset *preset)
{
    const CFPXChannel *channel = preset->channel();
    if (!channel || channel->isMsb())
        return -1;
    const int c = channel->index();
    return c >= 0 && c < record.channelCount() ? c : -1;
}

// The level a negative one stands for.
float defaultLevelOf(const CFPXPreset *preset)
{
    const int span = int(preset->dmxEnd()) - int(preset->dmxStart());
    return span != 0 ? float(int(preset->dmxDefault()) - int(preset->dmxStart())) / float(span) : 0.0f;
}

// The setters' writeOrClearEntry on a slot known ahead.
void writeOrClear(CDmxFixtureData &d, int slot, CFPXPreset *preset, double value)
{
    SChannelValue &entry = d.channelValueAt(slot);
    if (value >= 0.0) {
        entry.preset = preset;
        entry.level = float(value);
    } else {
        entry = SChannelValue();
    }
}

// The colour writes' test for a fade-out: an unset intensity reads full,
// and the byte of value * 255 is 0 exactly for a value strictly between -1
// and 1 and for NaN.
bool intensityByteIsZero(const QVexColor &c)
{
    if (!c.isComponentSet(QVexColor::Intensity))
        return false;
    const float v = c.component(QVexColor::Intensity) * 255.0f;
    return !(v <= -1.0f || v >= 1.0f);
}

void clearRecord(CDmxFixtureData &record)
{
    const int channels = record.channelCount();
    for (int c = 0; c < channels; ++c)
        record.channelValueAt(c) = SChannelValue();
    const int beams = record.beamCount();
    for (int b = 0; b < beams; ++b)
        record.beamState(b).unset();
}

} // namespace

CStepCrossfade::CStepCrossfade() = default;
CStepCrossfade::~CStepCrossfade() = default;

void CStepCrossfade::invalidate()
{
    m_ready = false;
    m_usable = false;
    m_output = nullptr;
}

bool CStepCrossfade::matches(const FixtureDataHash &output, const QList<CStep *> &steps) const
{
    return m_ready && m_output == &output && m_outputStamp == output.stamp() && m_outputSize == output.size()
        && m_steps == steps;
}

bool CStepCrossfade::stillHolds(const FixtureDataHash &output, const Layout &held, const CStep *heldStep,
                                const Layout &next, const CStep *nextStep) const
{
    // Record pointers only: the records' sizes are checked as the tick reads
    // them, rather than in a pass of their own.
    return output.stamp() == m_outputStamp && heldStep->fixtureDatas().stamp() == held.stamp
        && nextStep->fixtureDatas().stamp() == next.stamp;
}

bool CStepCrossfade::render(FixtureDataHash &output, const QList<CStep *> &steps, int from, int to, float x)
{
    const quint64 holds = QTimerLocker::editHolds();
    if (!m_holdsSeen || holds != m_holds) {
        // Edited since the last tick: the tables may point at records that
        // are gone. Render plainly until the edits stop.
        m_holds = holds;
        m_holdsSeen = true;
        invalidate();
        return false;
    }
    if (!matches(output, steps))
        build(output, steps);
    if (!m_usable)
        return false;
    if (from < 0 || to < 0 || size_t(from) >= m_layouts.size() || size_t(to) >= m_layouts.size())
        return false;
    const Layout &held = m_layouts[size_t(from)];
    const Layout &next = m_layouts[size_t(to)];
    if (!held.complete || !next.complete)
        return false;
    // Edits are made under the engine lock, but a table changed without it
    // must cost a plain render, never a write through a record that is gone.
    if (!stillHolds(output, held, steps.at(from), next, steps.at(to))) {
        invalidate();
        return false;
    }

    const size_t count = m_targets.size();
    for (size_t i = 0; i < count; ++i) {
        const Target &target = m_targets[i];
        CDmxFixtureData &record = *target.record;
        const CDmxFixtureData *source = next.records[i];
        if (record.channelCount() != target.recordChannels || record.beamCount() != target.recordBeams
            || target.fixture->beamCount() != target.beams
            || (source && (qint64(source->channelCount()) << 32 | source->beamCount()) != next.sizes[i])) {
            // Resized behind the tables' back: the plain render starts over.
            invalidate();
            return false;
        }
        const Image &image = held.images[i];
        if (image.entries >= 0) {
            const SChannelValue *entries = held.entries.data() + image.entries;
            for (int c = 0, n = record.channelCount(); c < n; ++c)
                record.channelValueAt(c) = entries[c];
            const SBeamState *states = held.states.data() + image.states;
            for (int b = 0, n = record.beamCount(); b < n; ++b)
                record.beamState(b) = states[b];
        } else {
            clearRecord(record);
            if (const CDmxFixtureData *own = held.records[i])
                mergeFixtureData(record, *own);
        }
        if (source) {
            const ChannelOp *ops = next.ops.data();
            fadeIn(target, *source, held.colours.data() + target.firstBeam, next.colours.data() + target.firstBeam,
                   ops + next.opStart[i], ops + next.opStart[i + 1], next.opBeams.data(), x);
        }
    }
    return true;
}

// CDmxFixtureData::applyPreset of the op's preset at the level given, with
// the beams that hold its channel found ahead.
void CStepCrossfade::applyPreset(CDmxFixtureData &d, const ChannelOp &op, const int *opBeams, float level)
{
    if (op.beamWrite == ChannelOp::ApplyPreset) {
        d.applyPreset(SChannelValue{op.preset, level});
        return;
    }
    if (level < 0.0f)
        level = op.defaultLevel;
    for (const int *n = opBeams + op.beamsStart, *last = opBeams + op.beamsEnd; n != last; ++n) {
        SBeamState &state = d.beamState(*n);
        switch (op.beamWrite) {
        case ChannelOp::Iris: state.iris = level; break;
        case ChannelOp::OpenShutter: state.shutter = SBeamState::ShutterOpen; break;
        case ChannelOp::CloseShutter: state.shutter = SBeamState::ShutterClosed; break;
        case ChannelOp::DimmerUnset: state.dimmer = -1.0f; break;
        case ChannelOp::Dimmer: state.dimmer = level; break;
        case ChannelOp::Pan: state.pan = level; break;
        case ChannelOp::Tilt: state.tilt = level; break;
        case ChannelOp::ApplyPreset: break;
        }
    }
    if (op.slot >= 0) {
        SChannelValue &entry = d.channelValueAt(op.slot);
        entry.preset = op.preset;
        entry.level = level;
    }
}

void CStepCrossfade::planPreset(ChannelOp &op, Layout &layout, const CDmxFixtureData &d)
{
    op.beamWrite = ChannelOp::ApplyPreset;
    if (!op.movesBeams)
        return;
    const CFPXPreset *p = op.preset;
    switch (p->type()) {
    case CFPXPreset::IrisProportional: op.beamWrite = ChannelOp::Iris; break;
    case CFPXPreset::ShutterOpen: op.beamWrite = ChannelOp::OpenShutter; break;
    case CFPXPreset::ShutterClosed: op.beamWrite = ChannelOp::CloseShutter; break;
    case CFPXPreset::DimmerFixed:
    case CFPXPreset::DimmerEffect: op.beamWrite = ChannelOp::DimmerUnset; break;
    case CFPXPreset::DimmerProportional: op.beamWrite = ChannelOp::Dimmer; break;
    case CFPXPreset::Pan: op.beamWrite = ChannelOp::Pan; break;
    case CFPXPreset::Tilt: op.beamWrite = ChannelOp::Tilt; break;
    default: return;
    }
    op.beamsStart = int(layout.opBeams.size());
    // The beams applyPreset visits, in its order: the fixture's beams whose
    // profile beam holds the channel.
    const CFixture *fixture = d.fixture();
    const CFPXChannel *channel = p->channel();
    if (fixture && channel) {
        const CFPXFixture *profile = fixture->profile();
        for (const CFixtureBeam *beam : fixture->beams()) {
            const CFPXBeam *profileBeam = beam->profileBeam();
            const int n = beam->index();
            if (!profileBeam || n < 0 || n >= d.beamCount() || !profileBeam->hasChannel(channel))
                continue;
            if (op.beamWrite == ChannelOp::Dimmer) {
                // Only a beam whose own dimmer the preset is takes its level.
                const CFPXBeam *own = profile ? profile->beamAt(n) : nullptr;
                if (!own || own->dimmerPreset() != p)
                    continue;
            }
            layout.opBeams.push_back(n);
        }
    }
    op.beamsEnd = int(layout.opBeams.size());
}

void CStepCrossfade::fadeIn(const Target &target, const CDmxFixtureData &source, const quint8 *held,
                            const quint8 *next, const ChannelOp *op, const ChannelOp *end, const int *opBeams,
                            float x) const
{
    CDmxFixtureData &d = *target.record;
    const BeamWrites *writes = m_beamWrites.data() + target.firstBeam;
    for (int b = 0; b < target.beams; ++b)
        fadeBeam(d, source, b, writes[b], x, next[b] & HasColour, held[b] & HoldsColour);
    for (; op != end; ++op) {
        switch (op->kind) {
        case ChannelOp::Snap:
            if (x == 0.0f)
                break;
            if (op->movesBeams) {
                applyPreset(d, *op, opBeams, op->level);
            } else if (op->slot >= 0) {
                const float level = op->level < 0.0f ? op->defaultLevel : op->level;
                d.channelValueAt(op->slot) = SChannelValue{op->preset, level};
            }
            break;
        case ChannelOp::Fade: {
            const SChannelValue own = d.channelValues()[op->channel];
            SChannelValue value;
            value.preset = op->preset;
            if (own.preset == op->preset && op->proportional)
                value.level = (op->level - own.level) * x + own.level;
            else
                value.level = op->level * x;
            if (op->movesBeams) {
                applyPreset(d, *op, opBeams, value.level);
            } else if (op->slot >= 0) {
                if (value.level < 0.0f)
                    value.level = op->defaultLevel;
                d.channelValueAt(op->slot) = value;
            }
            break;
        }
        case ChannelOp::Reapply: {
            const SChannelValue own = d.channelValues()[op->channel];
            if (own.preset && (!isBeamCarried(own.preset) || isShared(own.preset, target.fixture)))
                d.applyPreset(own);
            break;
        }
        }
    }
}

// beamfade::fadeBeam, with the dimmer and position setters' channel writes
// known ahead; the same values land in the same order.
void CStepCrossfade::fadeBeam(CDmxFixtureData &d, const CDmxFixtureData &s, int b, const BeamWrites &writes,
                              float x, bool fromColour, bool ownColour) const
{
    if (b >= d.beamCount() || b >= s.beamCount())
        return;
    const SBeamState &from = s.beamState(b);
    if (fromColour)
        fadeColour(d, from, b, writes, x, ownColour);
    const bool channels = d.writesChannels();
    if (from.dimmer >= 0.0f) {
        SBeamState &state = d.beamState(b);
        const float own = state.dimmer;
        const float base = own < 0.0f ? from.dimmer : own;
        const float value = (from.dimmer - base) * x + base;
        state.dimmer = value;
        if (channels && writes.dimmer.slot >= 0)
            writeOrClear(d, writes.dimmer.slot, writes.dimmer.preset, double(value));
    }
    // Pan, then tilt: the beam's own entries when it has them, else the
    // setter, which may move other beams sharing a fixture-wide channel.
    const auto fadeAxis = [&](double target, double SBeamState::*axis, int start, int end,
                              void (CDmxFixtureData::*set)(double, int)) {
        if (target < 0.0)
            return;
        const double own = d.beamState(b).*axis;
        const double base = own < 0.0 ? target : own;
        const double value = (target - base) * x + base;
        if (!writes.ownPosition) {
            (d.*set)(value, b);
            return;
        }
        d.beamState(b).*axis = value;
        if (channels) {
            for (int i = start; i < end; ++i)
                writeOrClear(d, m_positionWrites[size_t(i)].slot, m_positionWrites[size_t(i)].preset, value);
        }
    };
    fadeAxis(from.pan, &SBeamState::pan, writes.panStart, writes.tiltStart, &CDmxFixtureData::setBeamPan);
    fadeAxis(from.tilt, &SBeamState::tilt, writes.tiltStart, writes.tiltEnd, &CDmxFixtureData::setBeamTilt);
}

// beamfade::fadeBeamColour, with the colour write's channel slots known
// ahead; the same values land in the same entries, in the same order.
void CStepCrossfade::fadeColour(CDmxFixtureData &d, const SBeamState &from, int b, const BeamWrites &writes,
                                float x, bool ownColour) const
{
    QVexColor &stored = d.beamState(b).color;
    if (writes.colour == BeamWrites::ColourBySetter) {
        QVexColor c;
        if (ownColour)
            c = stored;
        c.crossfadeTo(from.color, x);
        d.setBeamColor(c, b);
        return;
    }
    stored.crossfadeInPlace(from.color, x, ownColour);
    // A colour at zero intensity is a fade-out: the mixing channels keep
    // what they show.
    if (writes.colour == BeamWrites::ColourOnly || !d.writesChannels() || intensityByteIsZero(stored))
        return;
    const ColourWrite *w = m_colourWrites.data();
    // An emitter with a channel takes its component out of the mix.
    int taken = 0;
    for (int i = writes.colourStart; i < writes.mixStart; ++i) {
        const int k = w[i].component;
        if (w[i].slot >= 0) {
            SChannelValue &entry = d.channelValueAt(w[i].slot);
            if (!(taken & (1 << k)) && stored.isComponentSet(k)) {
                entry.preset = w[i].preset;
                entry.level = stored.component(k);
            } else {
                entry = SChannelValue();
            }
        }
        taken |= 1 << k;
    }
    const bool mixEmitters = beamfade::emittersToMix(stored, taken);
    float mixed[3] = {};
    if (mixEmitters)
        stored.toScreenRgbF(mixed, taken);
    for (int i = writes.mixStart; i < writes.colourEnd; ++i) {
        const int k = w[i].component;
        if (mixEmitters) {
            SChannelValue &entry = d.channelValueAt(w[i].slot);
            entry.preset = w[i].preset;
            entry.level = mixed[k];
        } else if (stored.isComponentSet(k)) {
            SChannelValue &entry = d.channelValueAt(w[i].slot);
            entry.preset = w[i].preset;
            entry.level = stored.component(k);
        }
    }
}

void CStepCrossfade::planColourWrites(BeamWrites &writes, const CDmxFixtureData &d, const CFPXBeam *beam)
{
    writes.colourStart = writes.mixStart = writes.colourEnd = int(m_colourWrites.size());
    if (!beam) {
        writes.colour = BeamWrites::ColourOnly;
        return;
    }
    if (beam->colorSystem() == CFPXBeam::NoColorSystem) {
        writes.colour = BeamWrites::ColourBySetter;
        return;
    }
    writes.colour = BeamWrites::ColourMix;
    const QVector<CFPXBeam::ColorMixWrite> &mix = beam->colorMixWrites();
    const int emitters = beam->colorMixEmitterCount();
    for (int i = 0; i < mix.size(); ++i) {
        if (i == emitters)
            writes.mixStart = int(m_colourWrites.size());
        const CFPXChannel *channel = mix.at(i).preset->channel();
        // Coarse halves are passed over as if absent; a mix past the
        // record writes nothing, an emitter past it still owns its
        // component.
        if (!channel || channel->isMsb())
            continue;
        const int c = channel->index();
        const int slot = c >= 0 && c < d.channelCount() ? c : -1;
        if (slot < 0 && i >= emitters)
            continue;
        m_colourWrites.push_back(ColourWrite{mix.at(i).preset, slot, mix.at(i).component});
    }
    if (emitters >= mix.size())
        writes.mixStart = int(m_colourWrites.size());
    writes.colourEnd = int(m_colourWrites.size());
}

void CStepCrossfade::planBeamWrites(const Target &target)
{
    const CDmxFixtureData &d = *target.record;
    const CFixture *fixture = d.fixture();
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    for (int b = 0; b < target.beams; ++b) {
        BeamWrites writes;
        const CFPXBeam *beam = profile ? profile->beamAt(b) : nullptr;
        planColourWrites(writes, d, beam);
        if (beam) {
            if (CFPXPreset *p = beam->dimmerPreset())
                writes.dimmer = EntryWrite{p, entrySlotOf(d, p)};
            writes.ownPosition = beam->hasPanTilt();
        }
        writes.panStart = int(m_positionWrites.size());
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1)
                writes.tiltStart = int(m_positionWrites.size());
            if (!beam || !writes.ownPosition)
                continue;
            const int type = pass == 0 ? CFPXPreset::Pan : CFPXPreset::Tilt;
            for (CFPXPreset *p : beam->panTiltPresets()) {
                if (p->type() != type)
                    continue;
                const int slot = entrySlotOf(d, p);
                if (slot >= 0)
                    m_positionWrites.push_back(EntryWrite{p, slot});
            }
        }
        writes.tiltEnd = int(m_positionWrites.size());
        m_beamWrites.push_back(writes);
    }
}

void CStepCrossfade::build(FixtureDataHash &output, const QList<CStep *> &steps)
{
    invalidate();
    // Whatever comes of it stands until the table or the steps change, so
    // that a table the tables cannot serve is not looked at on every tick.
    m_steps = steps;
    m_output = &output;
    m_outputSize = output.size();
    m_ready = true;
    m_outputStamp = output.stamp();
    m_targets.clear();
    m_beams = 0;
    m_beamWrites.clear();
    m_positionWrites.clear();
    m_colourWrites.clear();
    QHash<CFixture *, int> index;
    index.reserve(output.size());
    for (auto it = output.cbegin(), end = output.cend(); it != end; ++it) {
        if (!it.key() || !it.value())
            return;
        Target target;
        target.record = it.value();
        target.fixture = it.key();
        target.beams = it.key()->beamCount();
        target.recordChannels = it.value()->channelCount();
        target.recordBeams = it.value()->beamCount();
        target.firstBeam = m_beams;
        m_beams += target.beams;
        index.insert(it.key(), int(m_targets.size()));
        m_targets.push_back(target);
        planBeamWrites(target);
    }
    // Layouts are kept, emptied, so that their storage serves again.
    if (m_layouts.size() < size_t(steps.size()))
        m_layouts.resize(size_t(steps.size()));
    for (int j = 0; j < steps.size(); ++j)
        buildLayout(m_layouts[size_t(j)], steps.at(j), index);
    m_usable = true;
}

void CStepCrossfade::keepImage(Layout &layout, size_t i, const CDmxFixtureData &target,
                               const CDmxFixtureData &source)
{
    // What the held step leaves in the target, made the way a tick makes
    // it. A tick copies it back value by value, which must give the same
    // values: colours drop what is not a number on a copy.
    CDmxFixtureData merged(target);
    clearRecord(merged);
    mergeFixtureData(merged, source);
    const Target &owner = m_targets[i];
    for (int b = 0; b < owner.beams && b < merged.beamCount(); ++b) {
        if (merged.beamState(b).color.hasAnyComponent())
            layout.colours[size_t(owner.firstBeam + b)] |= HoldsColour;
    }
    for (int b = 0; b < merged.beamCount(); ++b) {
        const SBeamState copy = merged.beamState(b);
        if (!(copy.color == merged.beamState(b).color))
            return;
    }
    Image &image = layout.images[i];
    image.entries = int(layout.entries.size());
    image.states = int(layout.states.size());
    layout.entries.insert(layout.entries.end(), merged.channelValues(),
                          merged.channelValues() + merged.channelCount());
    layout.states.insert(layout.states.end(), merged.beamStates(), merged.beamStates() + merged.beamCount());
}

void CStepCrossfade::buildLayout(Layout &layout, const CStep *step, const QHash<CFixture *, int> &index)
{
    const size_t count = m_targets.size();
    layout.records.assign(count, nullptr);
    layout.images.assign(count, Image());
    layout.entries.clear();
    layout.states.clear();
    layout.colours.assign(size_t(m_beams), 0);
    layout.opStart.assign(count + 1, 0);
    layout.ops.clear();
    layout.opBeams.clear();
    layout.complete = step != nullptr;
    if (!step)
        return;
    const FixtureDataHash &table = step->fixtureDatas();
    layout.stamp = table.stamp();
    layout.sizes.assign(count, 0);
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it) {
        if (!it.value())
            continue;
        const int i = it.key() ? index.value(it.key(), -1) : -1;
        if (i < 0) {
            layout.complete = false;
            return;
        }
        layout.records[size_t(i)] = it.value();
        layout.sizes[size_t(i)] = qint64(it.value()->channelCount()) << 32 | it.value()->beamCount();
    }

    for (size_t i = 0; i < count; ++i) {
        layout.opStart[i] = int(layout.ops.size());
        const CDmxFixtureData *source = layout.records[i];
        if (!source)
            continue;
        const Target &target = m_targets[i];
        const CDmxFixtureData &d = *target.record;
        keepImage(layout, i, d, *source);
        for (int b = 0; b < target.beams && b < source->beamCount(); ++b) {
            if (source->beamState(b).color.hasAnyComponent())
                layout.colours[size_t(target.firstBeam + b)] |= HasColour;
        }
        CFixture *fixture = target.fixture;
        const int channels = fixture->channelCount();
        for (int k = 0; k < channels && k < d.channelCount(); ++k) {
            const SChannelValue from = k < source->channelCount() ? source->channelValues()[k] : SChannelValue();
            const CChannel *settings = fixture->channelAt(k);
            ChannelOp op;
            op.channel = k;
            if (!settings || !settings->isFade()) {
                if (!from.preset)
                    continue;
                op.kind = ChannelOp::Snap;
            } else if (!from.preset) {
                op.kind = ChannelOp::Reapply;
                layout.ops.push_back(op);
                continue;
            } else if (isBeamCarried(from.preset) && !isShared(from.preset, fixture)) {
                continue;
            } else {
                op.kind = ChannelOp::Fade;
            }
            op.preset = from.preset;
            op.level = from.level;
            op.defaultLevel = defaultLevelOf(from.preset);
            op.slot = entrySlotOf(d, from.preset);
            op.proportional = from.preset->isProportional();
            op.movesBeams = beamfade::presetChangesBeams(from.preset->type());
            planPreset(op, layout, d);
            layout.ops.push_back(op);
        }
    }
    layout.opStart[count] = int(layout.ops.size());
}
