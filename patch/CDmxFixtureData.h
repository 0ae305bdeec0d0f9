#pragma once

#include "FixtureDataHash.h"
#include "QVexColor.h"

#include <QHash>
#include <QPointF>
#include <QVector>

#include <vector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CDmxBufferSet;
class CDmxFixtureData;
class CFixture;
class CFPXBeam;
class CFPXFixture;
class CFPXPreset;

// The value one channel holds: a position inside the DMX range of a preset.
// A null preset means the channel holds nothing; a negative level stands for
// the preset's default DMX value.
struct SChannelValue
{
    CFPXPreset *preset = nullptr;
    float level = 0.0f;
};

// What one beam shows, as editors, effects and triggers think of it. Unset
// values are carried in the value itself: negative numbers, shutter 0, a
// colour without any component set.
struct SBeamState
{
    enum Shutter { ShutterUnset = 0, ShutterClosed = 1, ShutterOpen = 2, ShutterStrobe = 3 };

    QVexColor color;
    float dimmer = -1.0f;
    double pan = -1.0;
    double tilt = -1.0;
    float iris = -1.0f;
    qint32 shutter = ShutterUnset;

    void unset();
    // Black at full intensity, dimmer 0, iris 1, open, pan and tilt unset
    // (rendered where the profile centres the head): what a
    // merge table starts every tick from.
    void setRest();
};

// A fixture-data table (FixtureDataHash): one owned record per fixture.
// Scenes, steps, the live-edit state and the engine's merge table each keep
// one.

// The values one patched fixture is to show: one entry per channel of the
// fixture's current mode and one state per beam. Accessors do not check
// indexes; records always have the fixture's sizes.
//
// Records made with new live in slots of their own (RecordSlab): each
// starts on a cache line, so that an RGB cell's record (header, three
// entries, one beam state) fills three lines exactly where one placed
// anywhere reached into a fourth, and a table's records lie side by side.
// Every merge, rack, render and plan refresh reads them whole, every tick.
class CDmxFixtureData
{
public:
    static void *operator new(size_t bytes);
    static void operator delete(void *record) noexcept;

    explicit CDmxFixtureData(CFixture *fixture = nullptr);
    CDmxFixtureData(const CDmxFixtureData &other);
    CDmxFixtureData &operator=(const CDmxFixtureData &other);
    ~CDmxFixtureData();

    CFixture *fixture() const { return m_fixture; }
    // Gives the record the fixture's sizes, every value unset.
    void setFixture(CFixture *fixture);
    bool writesChannels() const { return m_writesChannels; }
    void setWritesChannels(bool on) { m_writesChannels = on; }

    int channelCount() const { return m_channelCount; }
    int beamCount() const { return m_beamCount; }
    SChannelValue &channelValueAt(int c) { return m_channels[c]; }
    const SChannelValue &channelValueAt(int c) const { return m_channels[c]; }
    SBeamState &beamState(int b) { return m_beams[b]; }
    const SBeamState &beamState(int b) const { return m_beams[b]; }
    // channelCount() entries in mode order, beamCount() states.
    const SChannelValue *channelValues() const { return m_channels; }
    const SBeamState *beamStates() const { return m_beams; }
    // Every entry and beam state unset; the sizes stay.
    void unsetValues();

    // --- queries -------------------------------------------------------
    bool isChannelUnset(int c) const { return m_channels[c].preset == nullptr; }
    QVexColor beamColor(int b) const;
    // Negative (unset) values read as 0.
    float beamDimmer(int b) const;
    float beamPan(int b) const;
    float beamTilt(int b) const;
    float beamIris(int b) const;
    // Unset reads as closed.
    int beamShutter(int b) const;
    bool isDimmerUnset(int b) const { return m_beams[b].dimmer < 0.0f; }
    bool isPanUnset(int b) const { return m_beams[b].pan < 0.0; }
    bool isTiltUnset(int b) const { return m_beams[b].tilt < 0.0; }
    bool isIrisUnset(int b) const { return m_beams[b].iris < 0.0f; }
    bool isShutterUnset(int b) const { return m_beams[b].shutter == 0; }
    bool isColorUnset(int b) const { return !m_beams[b].color.hasAnyComponent(); }
    bool isRedUnset(int b) const { return !m_beams[b].color.isComponentSet(QVexColor::Red); }
    bool isGreenUnset(int b) const { return !m_beams[b].color.isComponentSet(QVexColor::Green); }
    bool isBlueUnset(int b) const { return !m_beams[b].color.isComponentSet(QVexColor::Blue); }
    float beamValueForPresetType(int presetType, int b) const;
    // The DMX byte the channel's entry stands for (the fine partner's entry
    // for the coarse half of a 16-bit pair); 0 without a preset.
    quint8 channelDmxValue(int c) const;

    // --- beam setters; a negative beam number means every beam ----------
    void setBeamDimmer(float value, int b);
    void setBeamIris(float value, int b);
    void setBeamShutter(int mode, int b);
    void setBeamPan(double value, int b);
    void setBeamTilt(double value, int b);
    void setBeamPosition(const QPointF &position, int b);
    void setBeamColor(const QVexColor &color, int b);
    void setBeamRed(float value, int b);
    void setBeamGreen(float value, int b);
    void setBeamBlue(float value, int b);
    void setBeamHue(double hue, int b);
    void setBeamSaturation(double saturation, int b);
    void setBeamValueByPresetType(const CFPXPreset *preset, float value, int b);
    void setBeamOff(int b);
    void setBeamOn(int b);
    // Beams behind a fixture-wide dimmer stay dark unless it opens too: its
    // entry alone goes to full, so no other beam's values change with it.
    void openMasterDimmer();

    // --- channel side --------------------------------------------------
    // From a channel entry to the beam states; a null preset does nothing.
    void applyPreset(const SChannelValue &value);
    void applyPresetLevel(CFPXPreset *preset, float level);
    void setChannelDmx(int c, quint8 value);

    // --- turning values off ------------------------------------------------
    void turnOffDimmer(int b);
    void turnOffPan(int b);
    void turnOffTilt(int b);
    void turnOffColor(int b);
    void turnOffRed(int b);
    void turnOffGreen(int b);
    void turnOffBlue(int b);
    void turnOffChannel(int c);

    // --- rendering -----------------------------------------------------
    // What render reads of the fixture. By the time the engine renders, the
    // screens and the pool have pushed the fixtures out of the cache, and
    // waiting on each one cost more than the render itself; these facts are
    // taken once while the patch stands (see patchgeneration) and read from
    // one array in patch order. The profile is read as it stands, as it is
    // shared by many fixtures and stays in the cache.
    struct RenderFacts
    {
        const CFixture *fixture = nullptr;
        const CFPXFixture *profile = nullptr;
        // The profile beam of each of the fixture's beams, in beam order.
        const CFPXBeam *const *profileBeams = nullptr;
        int beamCount = 0;
        int universe = 0;
        int address = 0;
        float minDimmer = 0.0f;
        float maxDimmer = 1.0f;
        float minPan = 0.0f;
        float maxPan = 1.0f;
        float minTilt = 0.0f;
        float maxTilt = 1.0f;
        bool invertPan = false;
        bool invertTilt = false;
        bool swapPanTilt = false;

        // Everything but profileBeams, which lives where the caller keeps it.
        static RenderFacts of(const CFixture &fixture);
    };

    // Writes the record's DMX bytes at the fixture's address; writes that
    // fall outside the set's universes or past channel 512 are dropped.
    void render(CDmxBufferSet &output) const;
    // The same from facts taken from the record's fixture.
    void render(CDmxBufferSet &output, const RenderFacts &facts) const;

    // --- stored form -----------------------------------------------------
    void save(QXmlStreamWriter &writer) const;
    // Reads the FIXTUREDATA element the reader stands on, to its end. False
    // when the fixture is unknown (the caller drops the record).
    bool load(QXmlStreamReader &reader);
    // The binary payload of the DATA attribute before compression.
    QByteArray payload() const;
    // Reads a payload; false when it is damaged (the record keeps the
    // fixture's sizes, values unset where the payload gave none).
    bool readPayload(const QByteArray &payload);

private:
    template<typename F> void forBeams(int b, F f);
    template<typename ProfileBeamAt>
    void renderWith(CDmxBufferSet &output, const RenderFacts &facts, ProfileBeamAt profileBeamAt) const;
    void loadLegacyChildren(QXmlStreamReader &reader);
    void fitToFixture();
    // Keeps the values of the positions both sizes have; new ones are unset.
    void resizeValues(int channels, int beams);
    // Storage for fresh values, unset; the record holds none before.
    void placeValues(int channels, int beams);
    void releaseValues();
    void clearValues();

    // The merges walk every record of a table on each tick: the entries and
    // the beam states share one block, inside the record itself for the
    // fixtures most rigs are made of, so that a record costs one trip to
    // memory instead of three.
    static constexpr int kInlineBytes = 512;

    // The block is m_inline or, when the values do not fit there, one of
    // its own on the heap; m_channels points to its start either way.
    CFixture *m_fixture = nullptr;
    SChannelValue *m_channels = nullptr;
    SBeamState *m_beams = nullptr;
    int m_channelCount = 0;
    int m_beamCount = 0;
    bool m_writesChannels = true;
    alignas(SBeamState) alignas(SChannelValue) char m_inline[kInlineBytes];
};

// --- tables ---------------------------------------------------------------
FixtureDataHash copyFixtureDataHash(const FixtureDataHash &source);
// Deletes every record of the target, then deep-copies the source into it.
void assignFixtureDataHash(FixtureDataHash &target, const FixtureDataHash &source);
void freeFixtureDataHash(FixtureDataHash &table);
void clearFixtureDataHash(FixtureDataHash &table);
// Every record keeps its fixture and sizes; every value becomes unset.
void clearFixtureDataValues(FixtureDataHash &table);
// Channel entries only, the tables' records paired in iteration order.
bool fixtureDataEqual(const FixtureDataHash &a, const FixtureDataHash &b, float tolerance);

void saveFixtureDatas(const FixtureDataHash &table, QXmlStreamWriter &writer);
void loadFixtureDatas(FixtureDataHash &table, QXmlStreamReader &reader);

// --- merging --------------------------------------------------------------
class CFixtureBeamSelections;

void mergeFixtureData(CDmxFixtureData &destination, const CDmxFixtureData &source);
void mergeFixtureDataHash(FixtureDataHash &destination, const FixtureDataHash &source);
void relativeMergeFixtureData(CDmxFixtureData &destination, const CDmxFixtureData &source);
void relativeMergeFixtureDataHash(FixtureDataHash &destination, const FixtureDataHash &source);
void fadeMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &sceneTable, float ratio);
void phasedFadeMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &sceneTable,
                                    const CFixtureBeamSelections &selection, float ratio, float width,
                                    float step);
void resetFixtureData(CDmxFixtureData &record);
void resetFixtureDataHash(FixtureDataHash &table);
// resetFixtureDataHash(table), then mergeFixtureDataHash(table, source), in
// one walk of the table.
void resetAndMergeFixtureDataHash(FixtureDataHash &table, const FixtureDataHash &source);
void centreProportionalPresets(FixtureDataHash &table, float factor);

// The values of every record of a table as they stood, written back into
// the same records later. While the source of the engine's first merge
// holds still, the reset and that merge make the same values tick after
// tick; writing them back reads one flat array in order, where the merge
// waited on the source's records one by one and blended every beam.
class FixtureDataSnapshot
{
public:
    // Keeps its memory: taking the snapshot again allocates nothing.
    void take(const FixtureDataHash &table);
    // False when the table no longer holds the records taken, with the
    // same sizes: some may have been written, and the caller computes the
    // table afresh.
    bool restore(const FixtureDataHash &table) const;
    void clear();
    bool isEmpty() const { return !m_taken; }

private:
    struct Entry
    {
        const CDmxFixtureData *record;
        int channels;
        int beams;
    };
    std::vector<Entry> m_entries;
    std::vector<char> m_values;
    quint64 m_stamp = 0;
    bool m_taken = false;
};
void phasedCentreProportionalPresets(FixtureDataHash &table, const CFixtureBeamSelections &selection,
                                     float ratio, float width, float step);
