#pragma once

#include "CDmxFixtureData.h"

#include <QHash>
#include <QList>

#include <vector>

class CFPXBeam;
class CFPXPreset;
class CFixture;
class CStep;

// The crossfades of a steps rack, worked out ahead of the ticks that play
// them. A crossfade renders the held step's records into a cleared output
// table and fades the next step's records in; most of what that costs is
// asking the hash for each fixture's record and the profile, the fixture's
// channel settings and the step's values, channel by channel, how each one
// fades. None of that moves while the model stands still, so it is decided
// once for every step of the rack, in the order of the output table, and a
// tick pays for the values alone.
//
// The tables hold for as long as the engine lock has seen no edit, the rack
// keeps its steps and the output table and the steps' tables their records
// (their stamps have not moved). An edit makes the next
// tick render the plain way; the tables are worked out again at the tick
// after, once the edits have stopped, so that a fader dragged across many
// ticks does not rebuild them on every one.
class CStepCrossfade
{
public:
    CStepCrossfade();
    ~CStepCrossfade();
    CStepCrossfade(const CStepCrossfade &) = delete;
    CStepCrossfade &operator=(const CStepCrossfade &) = delete;

    // What clearing the output table's values, merging step `from` and
    // fading step `to` in by x leaves in it. False, with the table
    // untouched, when the tables cannot stand for that yet; the caller then
    // renders the plain way.
    bool render(FixtureDataHash &output, const QList<CStep *> &steps, int from, int to, float x);
    // Drops the tables; the next render works them out again.
    void invalidate();

private:
    // What the fade does to one channel of a record, decided from the
    // step's value, the channel's fade setting and the preset.
    struct ChannelOp
    {
        enum Kind : quint8 {
            // Channels that do not fade take the step's value once the fade
            // has begun.
            Snap,
            // The step's value faded in from what the channel holds.
            Fade,
            // The step leaves the channel unset: what it holds is applied
            // again.
            Reapply
        };
        CFPXPreset *preset = nullptr;
        // The step's level.
        float level = 0.0f;
        // The level a negative one stands for: the preset's default.
        float defaultLevel = 0.0f;
        int channel = 0;
        // Where the entry goes when the preset moves no beam value; -1 when
        // it has no entry in the record.
        int slot = -1;
        // What applying the preset does to the beams that hold its
        // channel, when that is one plain value per beam.
        enum BeamWrite : quint8 {
            // Anything else: applied through the record.
            ApplyPreset,
            Iris,
            OpenShutter,
            CloseShutter,
            DimmerUnset,
            Dimmer,
            Pan,
            Tilt
        };
        Kind kind = Fade;
        BeamWrite beamWrite = ApplyPreset;
        bool proportional = false;
        // The preset sets beam values too: applied through the record.
        bool movesBeams = false;
        // The beams the preset writes, in the layout's beam list.
        int beamsStart = 0;
        int beamsEnd = 0;
    };
    // A channel entry a beam setter writes: the preset and its slot.
    struct EntryWrite
    {
        CFPXPreset *preset = nullptr;
        int slot = -1;
    };
    // What setting beam b's dimmer, pan and tilt writes besides the beam's
    // own value, worked out from the profile beam the way the setters find
    // it. A beam moved through a fixture-wide position channel, which moves
    // other beams too, is left to the setters (ownPosition false).
    struct BeamWrites
    {
        // How a colour reaches the beam's channel entries: not at all (no
        // profile beam), through its mixing channels as listed in the
        // colour writes, or through the setter (a colour wheel, whose slot
        // is picked from the colour itself).
        enum Colour : quint8 { ColourOnly, ColourMix, ColourBySetter };
        EntryWrite dimmer;
        int panStart = 0;
        int tiltStart = 0;
        int tiltEnd = 0;
        // The beam's colour writes: emitters from colourStart, the red,
        // green and blue (or cyan, magenta, yellow) mixes from mixStart.
        int colourStart = 0;
        int mixStart = 0;
        int colourEnd = 0;
        Colour colour = ColourOnly;
        bool ownPosition = false;
    };
    // One colour-mix channel a colour write fills: its preset, its entry
    // slot (-1 for a channel past the record, which still owns its
    // component) and the colour component it carries.
    struct ColourWrite
    {
        CFPXPreset *preset = nullptr;
        int slot = -1;
        int component = 0;
    };
    struct Image
    {
        int entries = -1;
        int states = -1;
    };
    struct Target
    {
        CDmxFixtureData *record = nullptr;
        CFixture *fixture = nullptr;
        int beams = 0;
        // Where its beams start in a layout's colour flags.
        int firstBeam = 0;
        // The record's sizes when the tables were made.
        int recordChannels = 0;
        int recordBeams = 0;
    };
    // One step's records in the order of the targets and, for those it
    // holds, how each fades in.
    struct Layout
    {
        std::vector<const CDmxFixtureData *> records;
        // The step table's stamp when the layout was made, and per target
        // the size of the step's record.
        quint64 stamp = 0;
        std::vector<qint64> sizes;
        // Per target, where the values it holds once cleared and merged with
        // the step's record start in entries and states; -1 where the step
        // has no record or its values would not survive a copy.
        std::vector<Image> images;
        std::vector<SChannelValue> entries;
        std::vector<SBeamState> states;
        // Per beam of every target: whether the step's record gives it a
        // colour (HasColour) and whether it holds one once the step is
        // merged in (HoldsColour); a fade asks both of every beam.
        std::vector<quint8> colours;
        // Per target, where its channel operations start; one more at the
        // end.
        std::vector<int> opStart;
        std::vector<ChannelOp> ops;
        std::vector<int> opBeams;
        // False when the step holds a fixture the output table has no
        // record for yet: the plain render makes that record first.
        bool complete = false;
    };

    bool matches(const FixtureDataHash &output, const QList<CStep *> &steps) const;
    bool stillHolds(const FixtureDataHash &output, const Layout &held, const CStep *heldStep, const Layout &next,
                    const CStep *nextStep) const;
    void build(FixtureDataHash &output, const QList<CStep *> &steps);
    void buildLayout(Layout &layout, const CStep *step, const QHash<CFixture *, int> &index);
    void keepImage(Layout &layout, size_t i, const CDmxFixtureData &target, const CDmxFixtureData &source);
    void fadeIn(const Target &target, const CDmxFixtureData &source, const quint8 *held, const quint8 *next,
                const ChannelOp *op, const ChannelOp *end, const int *opBeams, float x) const;
    static void applyPreset(CDmxFixtureData &d, const ChannelOp &op, const int *opBeams, float level);
    static void planPreset(ChannelOp &op, Layout &layout, const CDmxFixtureData &d);
    void fadeBeam(CDmxFixtureData &d, const CDmxFixtureData &s, int b, const BeamWrites &writes, float x,
                  bool fromColour, bool ownColour) const;
    void fadeColour(CDmxFixtureData &d, const SBeamState &from, int b, const BeamWrites &writes, float x,
                    bool ownColour) const;
    void planBeamWrites(const Target &target);
    void planColourWrites(BeamWrites &writes, const CDmxFixtureData &d, const CFPXBeam *beam);

    enum ColourFlag : quint8 { HasColour = 1, HoldsColour = 2 };

    std::vector<Target> m_targets;
    int m_beams = 0;
    // Per beam of every target, in the order of the colour flags.
    std::vector<BeamWrites> m_beamWrites;
    std::vector<EntryWrite> m_positionWrites;
    std::vector<ColourWrite> m_colourWrites;
    std::vector<Layout> m_layouts;
    QList<CStep *> m_steps;
    const FixtureDataHash *m_output = nullptr;
    int m_outputSize = -1;
    quint64 m_outputStamp = 0;
    quint64 m_holds = 0;
    bool m_holdsSeen = false;
    bool m_ready = false;
    bool m_usable = false;
};
