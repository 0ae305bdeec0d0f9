// The project's part of every engine tick: the playing scenes advanced and
// merged by priority with their fades, the overlays of live editing, scene
// editing and the SETUP page, the group mixers, and the rendering of the
// merged table into the universes. Everything here runs on the scheduler's
// worker with the engine lock held, and nothing here may touch a widget: what
// the main window shows of its editing reaches the engine through the edit
// state it writes under the same lock.
#include "CZentrova5ProjectEngine.h"

#include "CZentrova5Project.h"

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "PoolShare.h"
#include "QTimerLocker.h"
#include "PatchGeneration.h"
#include "QVexColor.h"
#include "RecordPrefetch.h"
#include "CrashThreadStack.h"

#include <algorithm>
#include <limits>

namespace {

constexpr int kLevels = 5;

// Survives projects: a new project must not make the next tick measure the
// time since the first project's first tick, nor start again from 0.
qint64 g_lastTickTime = -1;

// The milliseconds since the previous tick on the scenes' own clock, which
// never runs backwards: a change of the system time can make no fade jump.
int takeElapsed()
{
    const qint64 now = CSceneLive::now();
    if (g_lastTickTime < 0)
        g_lastTickTime = now;
    const int elapsed = int(qBound<qint64>(0, now - g_lastTickTime, std::numeric_limits<int>::max()));
    g_lastTickTime = now;
    return elapsed;
}

// A staggered ratio as the merges compute it: 1 above 1, 0 below 0 and for
// what is not a number.
float staggered(float x, int n, float width, float step)
{
    float g = (x - float(n - 1) * step) / width;
    if (g > 1.0f)
        g = 1.0f;
    if (!(g > 0.0f))
        g = 0.0f;
    return g;
}

// Moves every proportional level of the record toward the neutral 0.5 of a
// relative scene by the factor.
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

// The phased centring of a relative fade-in: beam n is centred by 1 - r(n),
// so each beam starts neutral and comes in at its own time.
void phasedCentreInverse(FixtureDataHash &table, const CFixtureBeamSelections &selection, float ratio,
                         float width, float step)
{
    const int count = selection.count();
    for (int i = 0; i < count; ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        const CFixtureBeam *beam = item ? item->beam : nullptr;
        CDmxFixtureData *record = beam ? table.value(beam->fixture()) : nullptr;
        if (!record)
            continue;
        centreRecord(*record, 1.0f - staggered(ratio, item->number, width, step));
    }
}

// How far ahead of the record being rendered the DMX calculation asks for
// it, and then for its values.
constexpr size_t kRecordAhead = 8;
constexpr size_t kValuesAhead = 4;

bool isSuperScene(const CSceneLive *scene)
{
    return scene->sceneType() == CSceneWithRack::TypeSuperScene;
}

} // namespace

CZentrova5ProjectEngine::CZentrova5ProjectEngine(CZentrova5Project &project) : m_project(project) {}

CZentrova5ProjectEngine::~CZentrova5ProjectEngine() = default;

// Where a running fade stands this tick, in the terms the merges take.
struct CZentrova5ProjectEngine::FadeFrame
{
    int state = CScene::FadeNone;
    // Position and total length in milliseconds; the fade ends once the
    // position reaches the total.
    qint64 position = 0;
    qint64 total = 0;
    // Whole-table fades: the ratio x of position to length.
    double x = 1.0;
    // Beam by beam along the scene's selection: the ratio, width and step
    // the staggered merges take.
    bool phased = false;
    float ratio = 0.0f;
    float width = 1.0f;
    float step = 0.0f;
};

CZentrova5ProjectEngine::FadeFrame CZentrova5ProjectEngine::fadeFrame(CSceneLive *scene) const
{
    FadeFrame f;
    f.state = scene->fadeState();
    if (f.state != CScene::FadeIn && f.state != CScene::FadeOut)
        return f;
    const bool in = f.state == CScene::FadeIn;
    const qint64 length = qMax(0, (in ? scene->fadeInTime() : scene->fadeOutTime()).msecs());
    const CLiveSettings &settings = scene->liveSettings();
    const qint64 phase = qMax(0, (in ? settings.phaseIn() : settings.phaseOut()).msecs());
    const int beams = scene->beamSelection().count();
    f.position = qMax(0, (in ? scene->fadeInElapsed() : scene->fadeOutElapsed()).msecs());

    if (phase == 0 || beams == 0) {
        // Without a phase, or without beams to stagger, the scene fades as
        // a whole; a fade of no length is complete at once.
        f.total = length;
        f.x = length > 0 ? qBound(0.0, double(f.position) / double(length), 1.0) : 1.0;
        return f;
    }

    f.phased = true;
    f.total = phase * (beams - 1) + length;
    if (length == 0) {
        // Every beam would divide by a length of 0: each one steps instead,
        // at its own phase time. Counted in milliseconds and compared with
        // an infinitely narrow width, beam n is in once the position reaches
        // (n - 1) x phase (fade-in) and out once what remains no longer
        // exceeds it (fade-out, the last beam first).
        f.width = std::numeric_limits<float>::min();
        f.step = float(phase);
        if (in)
            f.ratio = float(f.position) + 0.5f;
        else
            f.ratio = scene->attributeValueMode() == CScene::Relative ? float(f.position) + 0.5f
                                                              : float(f.total - f.position);
        return f;
    }
    const float t = float(f.total);
    const float x = qBound(0.0f, float(f.position) / t, 1.0f);
    f.width = float(length) / t;
    f.step = float(phase) / t;
    // An absolute fade-out runs the stagger backwards so that the last beam
    // leaves first; a relative one fades its beams out in order.
    f.ratio = (in || scene->attributeValueMode() == CScene::Relative) ? x : 1.0f - x;
    return f;
}

void CZentrova5ProjectEngine::mergeAbsoluteScene(CSceneLive *scene)
{
    if (isSuperScene(scene))
        scene->tick();
    const FadeFrame frame = fadeFrame(scene);
    FixtureDataHash &output = scene->outputFixtureDatas();
    if (frame.state == CScene::FadeNone) {
        mergeFixtureDataHash(m_project.m_fixtureData, output);
        return;
    }
    if (frame.phased) {
        phasedFadeMergeFixtureDataHash(m_project.m_fixtureData, output, scene->beamSelection(), frame.ratio,
                                       frame.width, frame.step);
    } else {
        const double x = frame.state == CScene::FadeIn ? frame.x : 1.0 - frame.x;
        fadeMergeFixtureDataHash(m_project.m_fixtureData, output, float(x));
    }
    advanceFade(scene, frame, m_engineElapsed);
}

// The scene whose merge comes first this tick when that merge is a plain
// one (an absolute scene, not fading, not a super scene, which reads the
// table as it stands): the reset and it go in one walk. Null when the first
// merge is anything else.
CSceneLive *CZentrova5ProjectEngine::plainFirstMerge(int liveEditLevel) const
{
    for (int level = 0; level < kLevels; ++level) {
        bool relative = false;
        for (CSceneLive *scene : qAsConst(m_engineWork)) {
            if (scene->ltpPriority() != level)
                continue;
            if (scene->attributeValueMode() == CScene::Relative) {
                relative = true;
                continue;
            }
            return !isSuperScene(scene) && scene->fadeState() == CScene::FadeNone ? scene : nullptr;
        }
        if (relative || level == liveEditLevel)
            return nullptr;
    }
    return nullptr;
}

void CZentrova5ProjectEngine::mergeRelativeScene(CSceneLive *scene)
{
    // A relative super scene is not advanced by the pool either: it is
    // ticked in its own pass, as absolute ones are in theirs.
    if (isSuperScene(scene))
        scene->tick();
    const FadeFrame frame = fadeFrame(scene);
    FixtureDataHash &output = scene->outputFixtureDatas();
    if (frame.state != CScene::FadeNone) {
        // Scaled toward the neutral 0.5: nothing at the start of a fade-in,
        // everything at the start of a fade-out.
        if (frame.phased) {
            if (frame.state == CScene::FadeIn)
                phasedCentreInverse(output, scene->beamSelection(), frame.ratio, frame.width, frame.step);
            else
                phasedCentreProportionalPresets(output, scene->beamSelection(), frame.ratio, frame.width,
                                                frame.step);
        } else {
            const double f = frame.state == CScene::FadeIn ? 1.0 - frame.x : frame.x;
            centreProportionalPresets(output, float(f));
        }
        // Centred in place: the scene's next tick computes its table afresh.
        scene->invalidateOutput();
        advanceFade(scene, frame, m_engineElapsed);
    }
    relativeMergeFixtureDataHash(m_project.m_fixtureData, output);
}

void CZentrova5ProjectEngine::advanceFade(CSceneLive *scene, const FadeFrame &frame, int elapsed)
{
    const float w = scene->liveSettings().fadeSpeed() * float(elapsed);
    const qint64 next = qint64(double(frame.position) + double(w));
    const qint64 stored = qBound<qint64>(0, next, std::numeric_limits<int>::max());
    if (frame.state == CScene::FadeIn)
        scene->fadeInElapsed() = VEXTime::fromMSecs(int(stored));
    else
        scene->fadeOutElapsed() = VEXTime::fromMSecs(int(stored));
    if (next < frame.total)
        return;

    // This tick still merged the fade at its last position; from the next
    // one the scene plays plainly, or is gone.
    scene->setFadeState(CScene::FadeNone);
    if (frame.state == CScene::FadeIn)
        m_project.applyReleaseMode(scene);
    else
        m_project.removePlayingScene(scene);
    m_project.refreshScenePlayFeedback(scene);
}

void CZentrova5ProjectEngine::applyPendingEndsOfPlay()
{
    // Releasing and jumping change the playing list: walk a copy.
    m_engineEnds.resize(0);
    for (CSceneLive *scene : qAsConst(m_project.m_playingScenes)) {
        if (scene->hasPendingEndOfPlay())
            m_engineEnds.append(scene);
    }
    for (CSceneLive *scene : qAsConst(m_engineEnds))
        scene->applyEndOfPlay();
}

void CZentrova5ProjectEngine::computeScenes()
{
    const bool steadyCandidate = m_steadyCandidate && m_frameKeepable;
    m_steadyCandidate = false;
    m_frameKept = false;
    m_frameReused = false;
    m_engineElapsed = takeElapsed();

    CSceneLive *edited = m_project.m_editState.sceneInEdit();
    m_engineWork.resize(0);
    m_engineAdvance.resize(0);
    for (CSceneLive *scene : qAsConst(m_project.m_playingScenes)) {
        if (scene == edited)
            continue;
        m_engineWork.append(scene);
        // Super scenes read the table as it stands when they are merged, so
        // they tick then, one at a time on this thread.
        if (!isSuperScene(scene))
            m_engineAdvance.append(scene);
    }
    if (m_project.parallelScenes() && m_engineAdvance.size() > 1) {
        if (!m_engineShare)
            m_engineShare = std::make_unique<PoolShare>();
        // A scene apiece: one that renders a pixel effect takes milliseconds,
        // and the engine thread ticking them all in turn measured slower in
        // total than a helper beside it.
        m_engineShare->forChunks(size_t(m_engineAdvance.size()), 1, 1, [this](size_t first, size_t end) {
            CrashThreadStack::prepare();
            for (size_t i = first; i < end; ++i)
                m_engineAdvance.at(int(i))->tick();
        });
    } else {
        for (CSceneLive *scene : qAsConst(m_engineAdvance))
            scene->tick();
    }
    // A scene that reached its end may release itself and start others;
    // only here, on the engine thread, may the playing list change.
    applyPendingEndsOfPlay();

    if (m_frameKeepable && m_tickInputs.steady) {
        noteSceneInputs(m_tickInputs.scenes);
        if (steadyCandidate && m_tickInputs == m_keptInputs) {
            // The table and the universes already hold this frame.
            m_frameKept = true;
            m_frameReused = true;
            return;
        }
    }

    m_project.noteTableChanged();
    const int liveEditLevel = qBound(0, m_project.m_liveEditPriority, kLevels - 1);
    CSceneLive *first = plainFirstMerge(liveEditLevel);
    if (first) {
        resetAndMergeFirst(first);
    } else {
        m_firstMergeKeyed = false;
        resetFixtureDataHash(m_project.m_fixtureData);
    }
    for (int level = 0; level < kLevels; ++level) {
        for (CSceneLive *scene : qAsConst(m_engineWork)) {
            if (scene != first && scene->ltpPriority() == level && scene->attributeValueMode() != CScene::Relative)
                mergeAbsoluteScene(scene);
        }
        for (CSceneLive *scene : qAsConst(m_engineWork)) {
            if (scene->ltpPriority() == level && scene->attributeValueMode() == CScene::Relative)
                mergeRelativeScene(scene);
        }
        if (level == liveEditLevel)
            mergeFixtureDataHash(m_project.m_fixtureData, m_project.m_liveEditData);
    }

    if (edited && !m_project.m_editState.isLiveEditMode()) {
        edited->tick();
        if (edited->attributeValueMode() == CScene::Relative)
            relativeMergeFixtureDataHash(m_project.m_fixtureData, edited->outputFixtureDatas());
        else
            mergeFixtureDataHash(m_project.m_fixtureData, edited->outputFixtureDatas());
    }

    if (m_project.m_editState.activePage == CEngineEditState::SetupPage) {
        mergeFixtureDataHash(m_project.m_fixtureData, m_project.m_setupPageData);
        for (CScene *scene : qAsConst(m_project.m_setupPageScenes)) {
            if (!scene)
                continue;
            scene->tick();
            mergeFixtureDataHash(m_project.m_fixtureData, scene->outputFixtureDatas());
        }
    }

    // Super scenes ticked during the merge may have reached their end.
    applyPendingEndsOfPlay();

    applySettings();
}

bool CZentrova5ProjectEngine::FirstMergeKey::operator==(const FirstMergeKey &o) const
{
    return scene == o.scene && generation == o.generation && source == o.source && table == o.table
        && patch == o.patch && editHolds == o.editHolds;
}

void CZentrova5ProjectEngine::resetAndMergeFirst(CSceneLive *first)
{
    const FixtureDataHash &source = first->outputFixtureDatas();
    FirstMergeKey key;
    key.scene = first;
    key.generation = first->outputGeneration();
    key.source = source.stamp();
    key.table = m_project.m_fixtureData.stamp();
    key.patch = patchgeneration::current();
    key.editHolds = QTimerLocker::editHolds();
    const bool same = m_firstMergeKeyed && key == m_firstMergeKey;
    if (same && m_firstMergeResult.restore(m_project.m_fixtureData)) {
        ++m_firstMergesKept;
        return;
    }
    resetAndMergeFixtureDataHash(m_project.m_fixtureData, source);
    // Records the merge added give the table a new stamp.
    key.table = m_project.m_fixtureData.stamp();
    m_firstMergeKey = key;
    m_firstMergeKeyed = true;
    // Kept only once the source held still over two ticks: a scene that
    // follows its clock would pay for the copy every tick and never use it.
    if (same)
        m_firstMergeResult.take(m_project.m_fixtureData);
    else
        m_firstMergeResult.clear();
}

void CZentrova5ProjectEngine::applySettings()
{
    m_frameKept = false;
    const int count = m_project.m_fixtureGroups.size();
    int exclusiveFull = -1;
    int exclusiveFlash = -1;
    for (int n = count - 1; n >= 0; --n) {
        CFixtureGroup *group = m_project.m_fixtureGroups.at(n);
        if (!group)
            continue;
        // The screens move a mixer while the tick runs: it is read once, so
        // that every member of the group gets the same values.
        const bool active = group->active();
        const float dimmer = group->dimmer();
        const float hue = group->hue();
        const float saturation = group->saturation();
        const bool blackout = group->blackout();
        const bool full = group->full();
        const bool exclusiveFullOn = group->exclusiveFull();
        const bool flash = group->flash();
        const bool exclusiveFlashOn = group->exclusiveFlash();
        const bool strobe = group->strobe();
        const float strobeFrequency = group->strobeFrequency();
        // Members mostly lie in patch order, as the table does: each record
        // is looked for next to the one before it, and hashed only where
        // that fails.
        int cursor = 0;
        for (CFixture *fixture : qAsConst(*group)) {
            if (!fixture)
                continue;
            // Made when missing, so a mixer also acts on fixtures that no
            // scene drives.
            CDmxFixtureData *record = m_project.m_fixtureData.valueNear(fixture, cursor);
            if (!record)
                record = CShow::GetFixtureData(m_project.m_fixtureData, fixture);
            // A neutral mixer changes nothing on the record.
            if (!active)
                continue;
            const CFPXFixture *profile = fixture->profile();
            const int beams = record->beamCount();
            for (int b = 0; b < beams; ++b) {
                // Scales what this tick's merge gave; a beam no scene lit
                // stays dark, on the first tick as on every later one.
                if (dimmer < 1.0f && !record->isDimmerUnset(b))
                    record->setBeamDimmer(record->beamDimmer(b) * dimmer, b);
                if (hue >= 0.0f)
                    record->setBeamHue(hue, b);
                if (saturation >= 0.0f)
                    record->setBeamSaturation(saturation, b);

                if (blackout) {
                    record->setBeamDimmer(0.0f, b);
                } else if (full) {
                    record->setBeamDimmer(1.0f, b);
                    if (exclusiveFullOn && n > 0)
                        exclusiveFull = n;
                } else if (exclusiveFullOn) {
                    record->setBeamDimmer(1.0f, b);
                    if (n > 0)
                        exclusiveFull = n;
                } else if (flash || exclusiveFlashOn) {
                    record->setBeamDimmer(1.0f, b);
                    QVexColor white = record->beamState(b).color;
                    white.setComponent(QVexColor::Red, 1.0f);
                    white.setComponent(QVexColor::Green, 1.0f);
                    white.setComponent(QVexColor::Blue, 1.0f);
                    record->setBeamColor(white, b);
                    record->setBeamShutter(SBeamState::ShutterOpen, b);
                    record->setBeamIris(1.0f, b);
                    if (exclusiveFlashOn && n > 0)
                        exclusiveFlash = n;
                }

                if (strobe && profile) {
                    const CFPXBeam *beam = profile->beamAt(b);
                    if (beam && beam->strobePreset()) {
                        record->setBeamShutter(SBeamState::ShutterStrobe, b);
                        record->applyPresetLevel(beam->strobePreset(), strobeFrequency);
                    }
                }
            }
        }
    }

    if ((exclusiveFull <= 0 && exclusiveFlash <= 0) || count < 2)
        return;
    for (int i = 1; i < count; ++i) {
        if (i == exclusiveFull || i == exclusiveFlash)
            continue;
        CFixtureGroup *group = m_project.m_fixtureGroups.at(i);
        if (!group)
            continue;
        int cursor = 0;
        for (CFixture *fixture : qAsConst(*group)) {
            if (!fixture)
                continue;
            CDmxFixtureData *record = m_project.m_fixtureData.valueNear(fixture, cursor);
            if (!record)
                record = CShow::GetFixtureData(m_project.m_fixtureData, fixture);
            const int beams = record->beamCount();
            for (int b = 0; b < beams; ++b)
                record->setBeamDimmer(0.0f, b);
        }
    }
}

void CZentrova5ProjectEngine::rebuildRenderList()
{
    RenderList &list = m_renderList;
    list.items.clear();
    list.profileBeams.clear();
    // Patch order, not the table's: where fixtures overlap the output is the
    // same every tick, and a record left behind by a fixture that has since
    // left the patch is never rendered.
    const int count = m_project.m_fixtures.size();
    int cursor = 0;
    for (int i = 0; i < count; ++i) {
        CFixture *fixture = m_project.m_fixtures.at(i);
        if (!fixture || !fixture->isPatched())
            continue;
        const CDmxFixtureData *record = m_project.m_fixtureData.valueNear(fixture, cursor);
        if (!record || !record->fixture())
            continue;
        RenderItem item;
        item.record = record;
        item.facts = CDmxFixtureData::RenderFacts::of(*record->fixture());
        item.firstBeam = list.profileBeams.size();
        for (const CFixtureBeam *beam : record->fixture()->beams())
            list.profileBeams.push_back(beam->profileBeam());
        list.items.push_back(item);
    }
    for (RenderItem &item : list.items)
        item.facts.profileBeams = list.profileBeams.data() + item.firstBeam;
}

void CZentrova5ProjectEngine::CalculateDmx()
{
    m_frameKept = false;
    ++m_dmxCalculations;
    CDmxBufferSet &universes = m_project.universeBuffers();
    for (QByteArray &buffer : universes.buffers) {
        if (!buffer.isEmpty())
            std::fill_n(buffer.data(), buffer.size(), char(0));
    }
    const quint64 patch = patchgeneration::current();
    const quint64 table = m_project.m_fixtureData.stamp();
    RenderList &list = m_renderList;
    if (patch != list.patch || table != list.table || m_project.m_fixtures.size() != list.fixtures) {
        rebuildRenderList();
        list.patch = patch;
        list.table = table;
        list.fixtures = m_project.m_fixtures.size();
    }
    // The records were written by this tick's merges and are mostly still in
    // the cache; a few ahead is enough for those that are not.
    const size_t count = list.items.size();
    const RenderItem *items = list.items.data();
    for (size_t i = 0; i < count; ++i) {
        if (i + kRecordAhead < count)
            __builtin_prefetch(items[i + kRecordAhead].record);
        if (i + kValuesAhead < count)
            recordprefetch::values(*items[i + kValuesAhead].record);
        const RenderItem &item = items[i];
        // A record handed to another fixture without a change of the
        // table's layout renders as that fixture, as it always did.
        if (item.record->fixture() == item.facts.fixture)
            item.record->render(universes, item.facts);
        else
            item.record->render(universes);
    }
}

void CZentrova5ProjectEngine::postCycleEditMerge()
{
    if (!m_project.m_editState.isLiveEditMode())
        return;
    CSceneLive *edited = m_project.m_editState.currentEditedScene();
    if (!edited)
        return;
    if (edited->isPlaying())
        edited->tick();
    m_project.noteTableChanged();
    mergeFixtureDataHash(m_project.m_fixtureData, edited->outputFixtureDatas());
}

bool CZentrova5ProjectEngine::GroupMixer::operator==(const GroupMixer &o) const
{
    // Plain float comparison: a value that is not a number never matches,
    // and such a mixer is applied afresh every tick.
    return group == o.group && members == o.members && hue == o.hue && saturation == o.saturation
        && dimmer == o.dimmer && strobeFrequency == o.strobeFrequency && blackout == o.blackout && full == o.full
        && exclusiveFull == o.exclusiveFull && flash == o.flash && exclusiveFlash == o.exclusiveFlash
        && strobe == o.strobe && active == o.active;
}

bool CZentrova5ProjectEngine::FrameInputs::operator==(const FrameInputs &o) const
{
    return editHolds == o.editHolds && idle == o.idle && steady == o.steady && editMode == o.editMode
        && liveEditMode == o.liveEditMode
        && editedScene == o.editedScene && activePage == o.activePage && liveEditPriority == o.liveEditPriority
        && fixtures == o.fixtures && universes == o.universes && buffers == o.buffers
        && liveEditRecords == o.liveEditRecords && setupRecords == o.setupRecords && setupScenes == o.setupScenes
        && mixers == o.mixers && scenes == o.scenes;
}

bool CZentrova5ProjectEngine::idleInputs() const
{
    if (!m_project.m_playingScenes.isEmpty() || m_project.m_editState.sceneInEdit())
        return false;
    if (m_project.m_editState.activePage == CEngineEditState::SetupPage) {
        for (const CScene *scene : qAsConst(m_project.m_setupPageScenes)) {
            if (scene)
                return false;
        }
    }
    return true;
}

bool CZentrova5ProjectEngine::steadyInputs() const
{
    // A scene in edit, the live-edit merge after the send and the SETUP
    // page's scenes change the table outside the scenes' own output.
    if (m_project.m_editState.sceneInEdit() || m_project.m_editState.isLiveEditMode())
        return false;
    if (m_project.m_editState.activePage == CEngineEditState::SetupPage) {
        for (const CScene *scene : qAsConst(m_project.m_setupPageScenes)) {
            if (scene)
                return false;
        }
    }
    // A fade moves every tick; a super scene merges while the table builds.
    for (const CSceneLive *scene : qAsConst(m_project.m_playingScenes)) {
        if (!scene || scene->fadeState() != CScene::FadeNone || isSuperScene(scene))
            return false;
    }
    return true;
}

void CZentrova5ProjectEngine::noteSceneInputs(std::vector<SceneInput> &scenes) const
{
    scenes.resize(size_t(m_project.m_playingScenes.size()));
    for (int i = 0; i < m_project.m_playingScenes.size(); ++i) {
        const CSceneLive *scene = m_project.m_playingScenes.at(i);
        SceneInput &input = scenes[size_t(i)];
        input.scene = scene;
        input.generation = scene ? scene->outputGeneration() : 0;
        input.priority = scene ? scene->ltpPriority() : 0;
        input.valueMode = scene ? scene->attributeValueMode() : 0;
    }
}

void CZentrova5ProjectEngine::noteFrameInputs(FrameInputs &inputs) const
{
    inputs.editHolds = QTimerLocker::editHolds();
    inputs.idle = idleInputs();
    inputs.steady = !inputs.idle && steadyInputs();
    inputs.scenes.clear();
    inputs.editMode = m_project.m_editState.editMode;
    inputs.liveEditMode = m_project.m_editState.liveEditMode;
    inputs.editedScene = m_project.m_editState.editedScene;
    inputs.activePage = m_project.m_editState.activePage;
    inputs.liveEditPriority = m_project.m_liveEditPriority;
    inputs.fixtures = m_project.m_fixtures.size();
    inputs.universes = m_project.GetUniverseCount();
    inputs.buffers = m_project.m_universeBuffers.buffers.size();
    inputs.liveEditRecords = m_project.m_liveEditData.size();
    inputs.setupRecords = m_project.m_setupPageData.size();
    inputs.setupScenes = m_project.m_setupPageScenes.size();
    inputs.mixers.resize(size_t(m_project.m_fixtureGroups.size()));
    for (int i = 0; i < m_project.m_fixtureGroups.size(); ++i) {
        GroupMixer &mixer = inputs.mixers[size_t(i)];
        mixer = GroupMixer();
        const CFixtureGroup *group = m_project.m_fixtureGroups.at(i);
        if (!group)
            continue;
        mixer.group = group;
        mixer.members = group->size();
        mixer.hue = group->hue();
        mixer.saturation = group->saturation();
        mixer.dimmer = group->dimmer();
        mixer.strobeFrequency = group->strobeFrequency();
        mixer.blackout = group->blackout();
        mixer.full = group->full();
        mixer.exclusiveFull = group->exclusiveFull();
        mixer.flash = group->flash();
        mixer.exclusiveFlash = group->exclusiveFlash();
        mixer.strobe = group->strobe();
        mixer.active = group->active();
    }
}

bool CZentrova5ProjectEngine::startFrame(bool keepable)
{
    // Taken before anything is computed: a mixer the screens move while the
    // frame is computed then differs at the next tick.
    noteFrameInputs(m_tickInputs);
    m_frameReused = false;
    if (keepable && m_frameKept && m_tickInputs.idle && m_tickInputs == m_keptInputs) {
        m_engineElapsed = takeElapsed();
        return true;
    }
    // The scenes are compared by computeScenes once they have ticked.
    m_steadyCandidate = keepable && m_frameKept && m_tickInputs.steady && m_keptInputs.steady;
    if (m_steadyCandidate) {
        // Everything but the scenes, which this tick has not noted yet.
        std::vector<SceneInput> keptScenes;
        keptScenes.swap(m_keptInputs.scenes);
        m_steadyCandidate = m_tickInputs == m_keptInputs;
        keptScenes.swap(m_keptInputs.scenes);
    }
    m_frameKept = false;
    m_frameKeepable = keepable && (m_tickInputs.idle || m_tickInputs.steady);
    return false;
}

void CZentrova5ProjectEngine::finishFrame()
{
    // Anything started or edited while the frame was computed shows in the
    // next tick's comparison; a frame that did not begin idle is not kept.
    const bool keep = m_frameKeepable && (m_tickInputs.idle ? idleInputs() : steadyInputs());
    m_frameKeepable = false;
    m_steadyCandidate = false;
    m_frameReused = false;
    if (!keep)
        return;
    std::swap(m_keptInputs, m_tickInputs);
    m_frameKept = true;
}
