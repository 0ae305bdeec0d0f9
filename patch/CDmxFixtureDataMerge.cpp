#include "CDmxFixtureData.h"

#include "BeamFade.h"

#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "RecordPrefetch.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The engine rebuilds its merge table from every playing scene on each tick,
// so everything here runs once per record and channel per tick: records are
// read in place and nothing is allocated once the table holds its records.
// Source and destination records of one fixture normally have the same
// sizes; where a source is shorter, its missing values count as unset.

namespace {

const SChannelValue kNoValue;

// Tables are walked once per tick and their records lie all over the heap.
// Asking for each record's object and values a few steps before it is
// merged keeps several cache misses in flight instead of stalling on one
// record at a time.
void prefetchValues(const CDmxFixtureData *record)
{
    if (!record)
        return;
    // The beam states follow the entries in the same block.
    const char *values = reinterpret_cast<const char *>(record->channelValues());
    const int bytes = record->channelCount() * int(sizeof(SChannelValue))
        + record->beamCount() * int(sizeof(SBeamState));
    for (int offset = 0; offset < bytes; offset += 64)
        __builtin_prefetch(values + offset);
}

// Two walkers run ahead of the merge: one asks for record objects, the other
// (by then holding the object) for the record's values. They step after each
// record is merged, so that waiting for their addresses overlaps with the
// merge's own work. ForWriting asks for the lines to write them.
template<typename Iterator, int ObjectsAhead = 4, int ValuesAhead = 2, bool ForWriting = false>
class Lookahead
{
public:
    Lookahead(Iterator begin, Iterator end) : m_objects(begin), m_values(begin), m_end(end)
    {
        for (int i = 0; i < ObjectsAhead && m_objects != m_end; ++i)
            stepObjects();
        for (int i = 0; i < ValuesAhead && m_values != m_end; ++i)
            stepValues();
    }

    void step()
    {
        if (m_objects != m_end)
            stepObjects();
        if (m_values != m_end)
            stepValues();
    }

private:
    void stepObjects()
    {
        if (const CDmxFixtureData *record = m_objects.value())
            __builtin_prefetch(record, ForWriting ? 1 : 0);
        ++m_objects;
    }

    void stepValues()
    {
        if (const CDmxFixtureData *record = m_values.value()) {
            if (ForWriting)
                recordprefetch::valuesToWrite(*record);
            else
                prefetchValues(record);
        }
        ++m_values;
    }

    Iterator m_objects;
    Iterator m_values;
    Iterator m_end;
};

// The engine's own table was last read by the plan refresh on other cores,
// and its records wait longer than a merge's sources: the walks that reset
// it ask for them further ahead, and for writing where the target has the
// instruction for it.
using ResetLookahead = Lookahead<FixtureDataHash::const_iterator, 12, 6, true>;

template<typename Iterator>
Lookahead<Iterator> lookahead(Iterator begin, Iterator end)
{
    return Lookahead<Iterator>(begin, end);
}

// The block behind a QList or QVector: its one member is the pointer to it,
// and reading that pointer does not wait for the block itself.
template<typename List>
void prefetchListBlock(const List &list)
{
    static_assert(sizeof(List) == sizeof(void *), "a list is its data pointer");
    __builtin_prefetch(*reinterpret_cast<const void *const *>(&list));
}

// A fade asks each fixture for its channel and beam counts and its fade
// flags: the fixture objects and the blocks behind their lists lie apart as
// the records do, and waiting for them one fixture at a time stalled the
// fade as long as its entries' own work. Two walkers run ahead as for the
// records: one asks for the fixtures' members, the other (by then holding
// them) for the blocks they point to.
template<typename Iterator>
class FixtureLookahead
{
public:
    FixtureLookahead(Iterator begin, Iterator end) : m_members(begin), m_blocks(begin), m_end(end)
    {
        for (int i = 0; i < kMembersAhead && m_members != m_end; ++i)
            stepMembers();
        for (int i = 0; i < kBlocksAhead && m_blocks != m_end; ++i)
            stepBlocks();
    }

    void step()
    {
        if (m_members != m_end)
            stepMembers();
        if (m_blocks != m_end)
            stepBlocks();
    }

private:
    static constexpr int kMembersAhead = 4;
    static constexpr int kBlocksAhead = 2;

    void stepMembers()
    {
        if (const CFixture *fixture = m_members.key()) {
            __builtin_prefetch(&fixture->channels());
            __builtin_prefetch(&fixture->beams());
        }
        ++m_members;
    }

    void stepBlocks()
    {
        if (const CFixture *fixture = m_blocks.key()) {
            prefetchListBlock(fixture->channels());
            prefetchListBlock(fixture->beams());
            __builtin_prefetch(fixture->fadeFlags());
        }
        ++m_blocks;
    }

    Iterator m_members;
    Iterator m_blocks;
    Iterator m_end;
};

// What the merges ask of an entry's preset type, as a byte per type built
// when compiling from the same rules the presets answer with: they ask it
// of every entry of every record, where the chains of compares (and the
// calls) cost more than the entry's own work. One load answers all of a
// type's questions; types past 127 are in none of the sets.
enum TypeFact : quint8 {
    // Values a beam setter writes: a fade takes them from the beam states.
    BeamCarried = 1,
    // Entries a relative merge leaves to the colour: it adds the beams'
    // colours and writes them back.
    LeftToColour = 2,
    // Entries that also set beam values when applied (beamfade::presetChangesBeams).
    ChangesBeams = 4,
    // CFPXPreset::isProportional of a preset not shown as a dimmer.
    ProportionalType = 8,
    // Iris and shutter: applied by the fade without leaving this file.
    IrisOrShutter = 16,
};

struct TypeFacts
{
    quint8 bytes[128] = {};

    constexpr TypeFacts()
    {
        for (int type = 0; type < 128; ++type) {
            int f = 0;
            if (type == CFPXPreset::DimmerProportional || type == CFPXPreset::Pan || type == CFPXPreset::Tilt
                || CFPXPreset::isColorMixType(type))
                f |= BeamCarried;
            if (type == CFPXPreset::ColorSlot || CFPXPreset::isColorMixType(type))
                f |= LeftToColour;
            if (beamfade::presetChangesBeams(type))
                f |= ChangesBeams;
            if (CFPXPreset::isProportionalType(type))
                f |= ProportionalType;
            if (type == CFPXPreset::IrisProportional || type == CFPXPreset::ShutterOpen
                || type == CFPXPreset::ShutterClosed)
                f |= IrisOrShutter;
            bytes[type] = quint8(f);
        }
    }

    int of(int type) const { return unsigned(type) < 128u ? bytes[type] : 0; }
};

constexpr TypeFacts kTypeFacts;

[[gnu::always_inline]] inline int factsOf(const CFPXPreset *preset)
{
    return kTypeFacts.of(preset->type());
}

[[gnu::always_inline]] inline bool isBeamCarried(const CFPXPreset *preset)
{
    return factsOf(preset) & BeamCarried;
}

// CFPXPreset::isProportional, given the preset's type facts.
[[gnu::always_inline]] inline bool isProportional(const CFPXPreset *preset, int facts)
{
    if (preset->showDimmer())
        return preset->dmxStart() < preset->dmxEnd();
    return facts & ProportionalType;
}

// What a fade asks of the fixture for each of its channels, read once per
// record rather than once per channel.
struct FixtureFacts
{
    explicit FixtureFacts(const CFixture *fixture)
        : fades(fixture->fadeFlags()), settingCount(fixture->channelCount())
    {
        // One-beam profiles are by far the most common; they share nothing.
        const CFPXFixture *profile = fixture->profile();
        multiBeam = profile && profile->beamCount() >= 2;
    }

    // The fixture keeps its channels' fade flags side by side, so that a fade
    // reads them from the fixture's own memory rather than from each
    // channel's settings object.
    bool fadesAt(int k) const { return k < settingCount && fades[k]; }

    const quint8 *fades;
    int settingCount;
    bool multiBeam = false;
};

// Known for the whole record: with one beam the test is gone from the
// channel loop, where the compiler had kept spilling the entry around it.
template<bool MultiBeam>
[[gnu::always_inline]] inline bool isShared(const CFPXPreset *preset)
{
    if (!MultiBeam)
        return false;
    const CFPXChannel *channel = preset->channel();
    return channel && channel->isSharedByBeams();
}

// An entry as the bytes it occupies, padding and all: copied whole, it
// takes one load and one store instead of two of each.
#if defined(__SSE2__)
static_assert(sizeof(SChannelValue) == 16, "an entry fills one vector");
using EntryBits = __m128i;

[[gnu::always_inline]] inline EntryBits loadEntry(const SChannelValue &entry)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(&entry));
}

[[gnu::always_inline]] inline CFPXPreset *presetOf(EntryBits entry)
{
    static_assert(offsetof(SChannelValue, preset) == 0, "the preset comes first");
    return reinterpret_cast<CFPXPreset *>(_mm_cvtsi128_si64(entry));
}

[[gnu::always_inline]] inline void storeEntry(SChannelValue &to, EntryBits entry)
{
    _mm_storeu_si128(reinterpret_cast<__m128i *>(&to), entry);
}
#else
using EntryBits = SChannelValue;

inline EntryBits loadEntry(const SChannelValue &entry)
{
    return entry;
}

inline CFPXPreset *presetOf(const EntryBits &entry)
{
    return entry.preset;
}

inline void storeEntry(SChannelValue &to, const EntryBits &entry)
{
    to = entry;
}
#endif

// Relative values are offsets around 0.5. The offset is taken first so that
// 0.5 adds exactly nothing. Above 1 reads 1, and what is not above 0 (a NaN
// too) reads 0. Whether a sum leaves the range changes from entry to entry,
// so the bounds are a min and a max rather than branches the processor
// would mispredict: min(1, v) keeps a NaN, max(v, 0) then gives 0 for it.
float relativeSum(float destination, float source)
{
    const float v = destination + (source - 0.5f);
#if defined(__SSE2__)
    // Only the lowest lane counts: the sum is spread to all four, which
    // costs one instruction where clearing the others cost two.
    return _mm_cvtss_f32(_mm_max_ss(_mm_min_ss(_mm_set_ss(1.0f), _mm_set1_ps(v)), _mm_setzero_ps()));
#else
    const float capped = v > 1.0f ? 1.0f : v;
    return capped > 0.0f ? capped : 0.0f;
#endif
}

double relativeSum(double destination, double source)
{
    const double v = destination + (source - 0.5);
#if defined(__SSE2__)
    return _mm_cvtsd_f64(_mm_max_sd(_mm_min_sd(_mm_set_sd(1.0), _mm_set_sd(v)), _mm_setzero_pd()));
#else
    const double capped = v > 1.0 ? 1.0 : v;
    return capped > 0.0 ? capped : 0.0;
#endif
}

// A staggered ratio: 1 above 1, 0 below 0 and for what is not a number (a
// zero width with x on the step).
float phasedRatio(float x, int n, float width, float step)
{
    float g = (x - float(n - 1) * step) / width;
    if (g > 1.0f)
        g = 1.0f;
    if (!(g > 0.0f))
        g = 0.0f;
    return g;
}

const SChannelValue &sourceEntry(const CDmxFixtureData &source, int i)
{
    return i < source.channelCount() ? source.channelValues()[i] : kNoValue;
}

CDmxFixtureData *fadeTarget(FixtureDataHash &table, CFixture *fixture, const CDmxFixtureData &source,
                            int &cursor)
{
    CDmxFixtureData *&slot = table.slotNear(fixture, cursor);
    if (!slot) {
        // A fade into a fixture nobody has played yet starts from the rest
        // state, not from the scene's own values.
        slot = new CDmxFixtureData(source);
        resetFixtureData(*slot);
    }
    return slot;
}

[[gnu::always_inline]] inline void setIrisOrShutter(SBeamState &state, int type, float level)
{
    if (type == CFPXPreset::IrisProportional)
        state.iris = level;
    else
        state.shutter = type == CFPXPreset::ShutterOpen ? SBeamState::ShutterOpen : SBeamState::ShutterClosed;
}

// Where applyPreset would write the entry of a preset of this channel:
// none for the coarse half of a pair, none past the record.
[[gnu::always_inline]] inline void writeChannelEntry(CDmxFixtureData &d, const CFPXChannel *channel, CFPXPreset *p,
                                                     float level)
{
    if (channel->isMsb())
        return;
    const int c = channel->index();
    if (c >= 0 && c < d.channelCount()) {
        SChannelValue &entry = d.channelValueAt(c);
        entry.preset = p;
        entry.level = level;
    }
}

// CDmxFixtureData::applyPreset of an iris or shutter preset at a level not
// below 0: every beam of the fixture whose profile beam holds the preset's
// channel takes the value, then the entry is written as writeEntry does.
// Fades meet these in most records; the call chain and the switch cost
// more than the writes.
void applyIrisOrShutter(CDmxFixtureData &d, CFPXPreset *p, float level)
{
    const CFPXChannel *channel = p->channel();
    if (!channel)
        return;
    const int type = p->type();
    const auto apply = [&](SBeamState &state) { setIrisOrShutter(state, type, level); };
    const CFixture *fixture = d.fixture();
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    if (profile && d.beamCount() == 1 && profile->beamCount() == 1) {
        // A fixture's beam n is built on its profile's beam n (and keeps it
        // when the profile is replaced), and a one-beam record is a one-beam
        // fixture's: the profile's beam answers without reaching the
        // fixture's own beam objects, which lie apart for every fixture.
        if (profile->beams().at(0)->hasChannel(channel))
            apply(d.beamState(0));
    } else if (fixture) {
        const int beamCount = d.beamCount();
        for (const CFixtureBeam *beam : fixture->beams()) {
            const CFPXBeam *profileBeam = beam->profileBeam();
            const int n = beam->index();
            if (!profileBeam || n < 0 || n >= beamCount || !profileBeam->hasChannel(channel))
                continue;
            apply(d.beamState(n));
        }
    }
    writeChannelEntry(d, channel, p, level);
}

// applyIrisOrShutter for a one-beam record of a one-beam profile, the
// profile's beam found once per record: most faded records meet two such
// entries, and the call with its walk to the profile was half their cost.
[[gnu::always_inline]] inline void applyIrisOrShutterOnOnlyBeam(CDmxFixtureData &d, CFPXPreset *p, float level,
                                                                const CFPXBeam *beam)
{
    const CFPXChannel *channel = p->channel();
    if (!channel)
        return;
    if (beam->hasChannel(channel))
        setIrisOrShutter(d.beamState(0), p->type(), level);
    writeChannelEntry(d, channel, p, level);
}

// The profile's beam when both the record and its fixture's profile have
// exactly one, as applyIrisOrShutter asks it; null otherwise.
const CFPXBeam *onlyBeamOf(const CDmxFixtureData &d)
{
    const CFixture *fixture = d.fixture();
    const CFPXFixture *profile = fixture ? fixture->profile() : nullptr;
    if (!profile || d.beamCount() != 1 || profile->beamCount() != 1)
        return nullptr;
    return profile->beams().at(0);
}

// CDmxFixtureData::applyPreset, with the entry of a preset that moves no
// beam value written in place: most of a scene's channels (gobos, prisms,
// effects, speeds), faded or snapped in every record on every tick. The
// rest, and the default level a negative one stands for, go through it.
// onlyBeam: onlyBeamOf(d), or null to have it looked up when needed.
[[gnu::always_inline]] inline void applyEntry(CDmxFixtureData &d, CFPXPreset *p, float level, int facts,
                                              const CFPXBeam *onlyBeam = nullptr)
{
    if (level < 0.0f || (facts & ChangesBeams)) {
        if (level >= 0.0f && (facts & IrisOrShutter)) {
            if (onlyBeam)
                applyIrisOrShutterOnOnlyBeam(d, p, level, onlyBeam);
            else
                applyIrisOrShutter(d, p, level);
        } else
            d.applyPresetLevel(p, level);
        return;
    }
    // No entry for a preset of no channel.
    if (const CFPXChannel *channel = p->channel())
        writeChannelEntry(d, channel, p, level);
}

[[gnu::always_inline]] inline void applyEntry(CDmxFixtureData &d, CFPXPreset *p, float level,
                                              const CFPXBeam *onlyBeam = nullptr)
{
    applyEntry(d, p, level, factsOf(p), onlyBeam);
}

// One channel of a fade. Channels without the fade flag snap to the scene's
// value once the fade has begun; beam-carried values of unshared channels
// already arrived through the beam setters.
// Inlined: it runs for every channel of every faded record, and the call
// costs as much as a snapping channel's work. Snaps: x != 0, known for the
// whole record.
template<bool Snaps, bool MultiBeam>
[[gnu::always_inline]] inline void fadeEntry(CDmxFixtureData &d, const SChannelValue &from, const SChannelValue &at,
                                             bool fades, float x, const CFPXBeam *onlyBeam)
{
    if (!fades) {
        if (Snaps && from.preset)
            applyEntry(d, from.preset, from.level, onlyBeam);
        return;
    }
    // The record's own entry is read here, not before the loop: applying an
    // earlier channel's entry may have written it. Not before the beam test
    // either, which most faded channels of a moving head end at.
    if (!from.preset) {
        const SChannelValue own = at;
        if (own.preset && (!isBeamCarried(own.preset) || isShared<MultiBeam>(own.preset)))
            applyEntry(d, own.preset, own.level, onlyBeam);
        return;
    }
    const int facts = factsOf(from.preset);
    if ((facts & BeamCarried) && !isShared<MultiBeam>(from.preset))
        return;
    const SChannelValue own = at;
    float level;
    if (own.preset == from.preset && isProportional(from.preset, facts))
        level = (from.level - own.level) * x + own.level;
    else
        level = from.level * x;
    applyEntry(d, from.preset, level, facts, onlyBeam);
}

[[gnu::always_inline]] inline void fadeChannel(CDmxFixtureData &d, const CDmxFixtureData &s,
                                               const FixtureFacts &fixture, int k, float x)
{
    if (k >= d.channelCount())
        return;
    const SChannelValue &from = sourceEntry(s, k);
    const SChannelValue &at = d.channelValues()[k];
    const bool fades = fixture.fadesAt(k);
    if (fixture.multiBeam) {
        if (x != 0.0f)
            fadeEntry<true, true>(d, from, at, fades, x, nullptr);
        else
            fadeEntry<false, true>(d, from, at, fades, x, nullptr);
    } else {
        if (x != 0.0f)
            fadeEntry<true, false>(d, from, at, fades, x, nullptr);
        else
            fadeEntry<false, false>(d, from, at, fades, x, nullptr);
    }
}

// Every channel of a record, in mode order. Applying entries never resizes
// a record, so the bounds are taken once; a shorter source counts as unset
// past its end.
template<bool Snaps, bool MultiBeam>
void fadeChannelsAt(CDmxFixtureData &d, const CDmxFixtureData &s, const FixtureFacts &fixture, float x)
{
    const int channels = std::min(fixture.settingCount, d.channelCount());
    const int fromCount = std::min(channels, s.channelCount());
    const SChannelValue *from = s.channelValues();
    const SChannelValue *at = d.channelValues();
    const quint8 *fades = fixture.fades;
    const CFPXBeam *onlyBeam = MultiBeam ? nullptr : onlyBeamOf(d);
    // Two channels a turn: the loop's own steps were a fifth of a channel's
    // work (four gave little more for twice the code).
    int k = 0;
#pragma GCC unroll 2
    for (; k < fromCount; ++k)
        fadeEntry<Snaps, MultiBeam>(d, from[k], at[k], fades[k], x, onlyBeam);
    for (; k < channels; ++k)
        fadeEntry<Snaps, MultiBeam>(d, kNoValue, at[k], fades[k], x, onlyBeam);
}

// The test of x for the channels that snap, taken out of the channel loop:
// the compiler kept reading x back from the stack for every channel. So is
// whether the fixture has beams to share a channel.
void fadeChannels(CDmxFixtureData &d, const CDmxFixtureData &s, const FixtureFacts &fixture, float x)
{
    if (fixture.multiBeam) {
        if (x != 0.0f)
            fadeChannelsAt<true, true>(d, s, fixture, x);
        else
            fadeChannelsAt<false, true>(d, s, fixture, x);
    } else {
        if (x != 0.0f)
            fadeChannelsAt<true, false>(d, s, fixture, x);
        else
            fadeChannelsAt<false, false>(d, s, fixture, x);
    }
}

void centreRecord(CDmxFixtureData &record, float factor)
{
    const int n = record.channelCount();
    for (int i = 0; i < n; ++i) {
        const SChannelValue &entry = record.channelValues()[i];
        if (!entry.preset || !entry.preset->isProportional())
            continue;
        SChannelValue value;
        value.preset = entry.preset;
        value.level = (0.5f - entry.level) * factor + entry.level;
        record.applyPreset(value);
    }
}

} // namespace

void mergeFixtureData(CDmxFixtureData &destination, const CDmxFixtureData &source)
{
    const int beams = std::min(destination.beamCount(), source.beamCount());
    for (int b = 0; b < beams; ++b) {
        SBeamState &d = destination.beamState(b);
        const SBeamState &s = source.beamState(b);
        d.color.apply(s.color);
        if (s.dimmer >= 0.0f)
            d.dimmer = s.dimmer;
        if (s.iris >= 0.0f)
            d.iris = s.iris;
        const float pan = float(s.pan);
        if (pan >= 0.0f)
            d.pan = pan;
        const float tilt = float(s.tilt);
        if (tilt >= 0.0f)
            d.tilt = tilt;
        if (s.shutter != SBeamState::ShutterUnset)
            d.shutter = s.shutter;
    }

    const int size = destination.channelCount();
    const int n = std::min(size, source.channelCount());
    const SChannelValue *from = source.channelValues();
    // The destination's block is read into a local before the loop: the
    // compiler cannot tell the two records apart and would read it again
    // after each store. Eight absolute scenes a tick pass here for every
    // channel, so an entry also moves as one 16-byte load and store.
    SChannelValue *to = size > 0 ? &destination.channelValueAt(0) : nullptr;
    // An entry goes to its preset's channel; a preset that belongs to no
    // channel stays where it was found. That is the rare case: the common
    // one is one bounds test, and taking two entries a turn halves the
    // loop's own count and step (i < n <= size, so a found place is always
    // in range).
    const auto mergeEntry = [&](int i) {
        const EntryBits entry = loadEntry(from[i]);
        CFPXPreset *preset = presetOf(entry);
        if (!preset)
            return;
        const int c = preset->channelIndex();
        if (unsigned(c) < unsigned(size))
            storeEntry(to[c], entry);
        else if (c == CFPXPreset::kNoChannel)
            storeEntry(to[i], entry);
    };
    int i = 0;
    for (; i + 1 < n; i += 2) {
        mergeEntry(i);
        mergeEntry(i + 1);
    }
    if (i < n)
        mergeEntry(i);
}

void mergeFixtureDataHash(FixtureDataHash &destination, const FixtureDataHash &source)
{
    constexpr int kDestinationObjectsAhead = 8;
    constexpr int kDestinationValuesAhead = 4;
    // The merge table is filled from the same fixtures as the scenes, mostly
    // in the same order: the destination is looked for next to the last one.
    int cursor = 0;
    auto ahead = lookahead(source.cbegin(), source.cend());
    for (auto it = source.cbegin(), end = source.cend(); it != end; ++it, ahead.step()) {
        // The destinations, the engine's table, lie at the cursor's next
        // positions when the tables share their order; they were last
        // written by this tick's reset and read by the plan on other cores,
        // and waited on as long as the sources did.
        if (const CDmxFixtureData *next = destination.valueAtPosition(cursor + kDestinationObjectsAhead))
            __builtin_prefetch(next, 1);
        if (const CDmxFixtureData *next = destination.valueAtPosition(cursor + kDestinationValuesAhead))
            recordprefetch::valuesToWrite(*next);
        if (!it.value())
            continue;
        CDmxFixtureData *&slot = destination.slotNear(it.key(), cursor);
        if (slot)
            mergeFixtureData(*slot, *it.value());
        else
            slot = new CDmxFixtureData(*it.value());
    }
}

void relativeMergeFixtureData(CDmxFixtureData &destination, const CDmxFixtureData &source)
{
    const int beams = std::min(destination.beamCount(), source.beamCount());
    for (int b = 0; b < beams; ++b) {
        const SBeamState &s = source.beamState(b);
        SBeamState &d = destination.beamState(b);
        d.color.applyRelative(s.color);
        // The setter takes the beam's own colour over in place (dropping the
        // components the sum left below 0) and writes its channel entries.
        destination.setBeamColor(d.color, b);

        if (d.dimmer >= 0.0f && s.dimmer >= 0.0f)
            d.dimmer = relativeSum(d.dimmer, s.dimmer);
        if (d.pan >= 0.0 && s.pan >= 0.0)
            d.pan = relativeSum(d.pan, s.pan);
        if (d.tilt >= 0.0 && s.tilt >= 0.0)
            d.tilt = relativeSum(d.tilt, s.tilt);
        if (d.iris >= 0.0f && s.iris >= 0.0f)
            d.iris = relativeSum(d.iris, s.iris);
        if (s.shutter != SBeamState::ShutterUnset)
            d.shutter = s.shutter;
    }

    const int size = destination.channelCount();
    const int n = std::min(size, source.channelCount());
    const SChannelValue *from = source.channelValues();
    // Read once: the stores below could, for all the compiler knows, move
    // the destination's block.
    SChannelValue *to = size > 0 ? &destination.channelValueAt(0) : nullptr;
    // As in the absolute merge: a preset without a channel is the rare case,
    // and two entries a turn halve the loop's own count and step.
    const auto addEntry = [&](int i) {
        CFPXPreset *preset = from[i].preset;
        if (!preset || (factsOf(preset) & LeftToColour))
            return;
        const float offset = from[i].level;
        int c = preset->channelIndex();
        if (unsigned(c) >= unsigned(size)) {
            if (c != CFPXPreset::kNoChannel)
                return;
            c = i;
        }
        SChannelValue &d = to[c];
        const float level = d.preset ? d.level : 0.0f;
        if (!(level >= 0.0f))
            return;
        d.preset = preset;
        d.level = relativeSum(level, offset);
    };
    int i = 0;
    for (; i + 1 < n; i += 2) {
        addEntry(i);
        addEntry(i + 1);
    }
    if (i < n)
        addEntry(i);
}

void relativeMergeFixtureDataHash(FixtureDataHash &destination, const FixtureDataHash &source)
{
    // The merge table is filled from the same fixtures as the scenes, mostly
    // in the same order: the destination is looked for next to the last one.
    int cursor = 0;
    auto ahead = lookahead(source.cbegin(), source.cend());
    for (auto it = source.cbegin(), end = source.cend(); it != end; ++it, ahead.step()) {
        if (!it.value())
            continue;
        CDmxFixtureData *&slot = destination.slotNear(it.key(), cursor);
        if (slot)
            relativeMergeFixtureData(*slot, *it.value());
        else
            slot = new CDmxFixtureData(*it.value());
    }
}

void fadeMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &sceneTable, float ratio)
{
    int cursor = 0;
    auto ahead = lookahead(sceneTable.cbegin(), sceneTable.cend());
    FixtureLookahead<FixtureDataHash::const_iterator> fixturesAhead(sceneTable.cbegin(), sceneTable.cend());
    for (auto it = sceneTable.cbegin(), end = sceneTable.cend(); it != end; ++it, ahead.step(), fixturesAhead.step()) {
        CFixture *fixture = it.key();
        const CDmxFixtureData *source = it.value();
        if (!fixture || !source)
            continue;
        CDmxFixtureData &d = *fadeTarget(table, fixture, *source, cursor);
        const int beams = fixture->beamCount();
        for (int b = 0; b < beams; ++b)
            beamfade::fadeBeam(d, *source, b, ratio);
        fadeChannels(d, *source, FixtureFacts(fixture), ratio);
    }
}

void phasedFadeMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &sceneTable,
                                    const CFixtureBeamSelections &selection, float ratio, float width,
                                    float step)
{
    int cursor = 0;
    const int count = selection.count();
    for (int i = 0; i < count; ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        const CFixtureBeam *beam = item ? item->beam : nullptr;
        CFixture *fixture = beam ? beam->fixture() : nullptr;
        if (!fixture)
            continue;
        const CDmxFixtureData *source = sceneTable.value(fixture);
        if (!source)
            continue;
        CDmxFixtureData &d = *fadeTarget(table, fixture, *source, cursor);
        const float g = phasedRatio(ratio, item->number, width, step);
        beamfade::fadeBeam(d, *source, beam->index(), g);
        // The beam's channels come in mode order (the profile hands them out
        // that way); a channel listed twice is faded once.
        const FixtureFacts facts(fixture);
        int last = -1;
        for (const CFPXChannel *channel : beam->channels()) {
            const int k = channel->index();
            if (k <= last)
                continue;
            last = k;
            fadeChannel(d, *source, facts, k, g);
        }
    }
}

void resetFixtureData(CDmxFixtureData &record)
{
    const int n = record.channelCount();
    for (int i = 0; i < n; ++i)
        record.channelValueAt(i) = SChannelValue();
    const int beams = record.beamCount();
    for (int b = 0; b < beams; ++b)
        record.beamState(b).setRest();
}

void resetFixtureDataHash(FixtureDataHash &table)
{
    ResetLookahead ahead(table.cbegin(), table.cend());
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it) {
        ahead.step();
        if (it.value())
            resetFixtureData(*it.value());
    }
}

void resetAndMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &source)
{
    // The tick's first merge is nearly always a plain one over most of the
    // table: each record is reset and merged while it is in the cache,
    // where the reset's walk and the merge's each waited on every record.
    // A merge touches its own record only, so record by record gives what
    // the reset of all then the merge of all gives. The table's records are
    // asked for as the reset does; the source's, which lie at the cursor's
    // positions when the tables share their order, a few ahead of it.
    constexpr int kSourceObjectsAhead = 4;
    constexpr int kSourceValuesAhead = 2;
    ResetLookahead ahead(table.cbegin(), table.cend());
    int cursor = 0;
    int merged = 0;
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it) {
        ahead.step();
        if (const CDmxFixtureData *next = source.valueAtPosition(cursor + kSourceObjectsAhead))
            __builtin_prefetch(next);
        if (const CDmxFixtureData *next = source.valueAtPosition(cursor + kSourceValuesAhead))
            recordprefetch::values(*next);
        CDmxFixtureData *record = it.value();
        if (!record)
            continue;
        resetFixtureData(*record);
        if (const CDmxFixtureData *from = source.valueNear(it.key(), cursor)) {
            mergeFixtureData(*record, *from);
            ++merged;
        }
    }
    if (merged == source.size())
        return;
    // Source records the walk did not meet: fixtures the table has no
    // record for take a copy, as the merge gives them.
    cursor = 0;
    for (auto it = source.cbegin(), sourceEnd = source.cend(); it != sourceEnd; ++it) {
        if (!it.value())
            continue;
        CDmxFixtureData *&slot = table.slotNear(it.key(), cursor);
        if (!slot)
            slot = new CDmxFixtureData(*it.value());
    }
}

void FixtureDataSnapshot::take(const FixtureDataHash &table)
{
    // Nothing to give back should the copy fail half-way.
    clear();
    for (const CDmxFixtureData *record : table) {
        if (!record)
            continue;
        const Entry entry{record, record->channelCount(), record->beamCount()};
        const size_t entryBytes = size_t(entry.channels) * sizeof(SChannelValue);
        const size_t beamBytes = size_t(entry.beams) * sizeof(SBeamState);
        const size_t at = m_values.size();
        m_values.resize(at + entryBytes + beamBytes);
        if (entryBytes)
            std::memcpy(m_values.data() + at, record->channelValues(), entryBytes);
        if (beamBytes)
            std::memcpy(m_values.data() + at + entryBytes, record->beamStates(), beamBytes);
        m_entries.push_back(entry);
    }
    m_stamp = table.stamp();
    m_taken = true;
}

bool FixtureDataSnapshot::restore(const FixtureDataHash &table) const
{
    if (!m_taken || table.stamp() != m_stamp)
        return false;
    // The records are written as the reset writes them, asked for ahead.
    ResetLookahead ahead(table.cbegin(), table.cend());
    const char *values = m_values.data();
    size_t next = 0;
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it) {
        ahead.step();
        CDmxFixtureData *record = it.value();
        if (!record)
            continue;
        if (next == m_entries.size())
            return false;
        const Entry &entry = m_entries[next++];
        if (entry.record != record || record->channelCount() != entry.channels
            || record->beamCount() != entry.beams)
            return false;
        const size_t entryBytes = size_t(entry.channels) * sizeof(SChannelValue);
        const size_t beamBytes = size_t(entry.beams) * sizeof(SBeamState);
        // Byte for byte, the states as the merge left them: a copy of a
        // colour would tidy the values it holds unset. The states follow
        // the entries in one block, which one copy fills.
        char *entries = reinterpret_cast<char *>(const_cast<SChannelValue *>(record->channelValues()));
        char *states = reinterpret_cast<char *>(const_cast<SBeamState *>(record->beamStates()));
        if (entryBytes + beamBytes == 0)
            continue;
        if (states == entries + entryBytes) {
            std::memcpy(entries, values, entryBytes + beamBytes);
        } else {
            if (entryBytes)
                std::memcpy(entries, values, entryBytes);
            if (beamBytes)
                std::memcpy(states, values + entryBytes, beamBytes);
        }
        values += entryBytes + beamBytes;
    }
    return next == m_entries.size();
}

void FixtureDataSnapshot::clear()
{
    m_entries.clear();
    m_values.clear();
    m_taken = false;
}

void centreProportionalPresets(FixtureDataHash &table, float factor)
{
    for (CDmxFixtureData *record : qAsConst(table)) {
        if (!record || !record->fixture())
            continue;
        // Once per beam: a fixture of n beams moves n times toward the centre.
        const int passes = record->fixture()->beamCount();
        for (int p = 0; p < passes; ++p)
            centreRecord(*record, factor);
    }
}

void phasedCentreProportionalPresets(FixtureDataHash &table, const CFixtureBeamSelections &selection,
                                     float ratio, float width, float step)
{
    const int count = selection.count();
    for (int i = 0; i < count; ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        const CFixtureBeam *beam = item ? item->beam : nullptr;
        CDmxFixtureData *record = beam ? table.value(beam->fixture()) : nullptr;
        if (!record)
            continue;
        centreRecord(*record, phasedRatio(ratio, item->number, width, step));
    }
}
