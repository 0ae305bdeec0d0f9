#pragma once

#include "CDmxFixtureData.h"

#include <QVector>

#include <memory>
#include <vector>

class CFixtureGroup;
class CFPXBeam;
class CSceneLive;
class CZentrova5Project;
class PoolShare;

// The project's part of every engine tick, with what it keeps from one tick
// to the next: the merge of the playing scenes, the group mixers, the DMX
// calculation and the frames kept while nothing changes. The project owns
// one and hands it its engine calls, on the engine thread with the engine
// lock held.
class CZentrova5ProjectEngine
{
public:
    explicit CZentrova5ProjectEngine(CZentrova5Project &project);
    ~CZentrova5ProjectEngine();

    void computeScenes();
    void applySettings();
    void CalculateDmx();
    void postCycleEditMerge();
    bool startFrame(bool keepable);
    void finishFrame();
    bool frameReused() const { return m_frameReused; }
    quint64 dmxCalculations() const { return m_dmxCalculations; }
    quint64 firstMergesKept() const { return m_firstMergesKept; }

private:
    struct FadeFrame;
    // What an idle frame is made from, as far as a tick can tell cheaply.
    struct GroupMixer
    {
        const CFixtureGroup *group = nullptr;
        int members = 0;
        float hue = 0.0f;
        float saturation = 0.0f;
        float dimmer = 0.0f;
        float strobeFrequency = 0.0f;
        bool blackout = false;
        bool full = false;
        bool exclusiveFull = false;
        bool flash = false;
        bool exclusiveFlash = false;
        bool strobe = false;
        bool active = false;
        bool operator==(const GroupMixer &o) const;
    };
    struct SceneInput
    {
        const CSceneLive *scene = nullptr;
        quint64 generation = 0;
        int priority = 0;
        int valueMode = 0;
        bool operator==(const SceneInput &o) const
        {
            return scene == o.scene && generation == o.generation && priority == o.priority && valueMode == o.valueMode;
        }
    };
    struct FrameInputs
    {
        quint64 editHolds = 0;
        bool idle = false;
        bool steady = false;
        bool editMode = false;
        bool liveEditMode = false;
        const CSceneLive *editedScene = nullptr;
        int activePage = 0;
        int liveEditPriority = 0;
        int fixtures = 0;
        int universes = 0;
        int buffers = 0;
        int liveEditRecords = 0;
        int setupRecords = 0;
        int setupScenes = 0;
        std::vector<GroupMixer> mixers;
        // The playing scenes after their tick; only for a steady frame.
        std::vector<SceneInput> scenes;
        bool operator==(const FrameInputs &o) const;
    };
    bool idleInputs() const;
    bool steadyInputs() const;
    void noteSceneInputs(std::vector<SceneInput> &scenes) const;
    void noteFrameInputs(FrameInputs &inputs) const;
    FadeFrame fadeFrame(CSceneLive *scene) const;
    void mergeAbsoluteScene(CSceneLive *scene);
    void mergeRelativeScene(CSceneLive *scene);
    CSceneLive *plainFirstMerge(int liveEditLevel) const;
    void advanceFade(CSceneLive *scene, const FadeFrame &frame, int elapsed);
    void applyPendingEndsOfPlay();
    void resetAndMergeFirst(CSceneLive *first);

    CZentrova5Project &m_project;

    // What the reset and the tick's first merge are made from. Equal keys
    // make equal values in the same records: the scene's table as its tick
    // left it (an edit or a new position draws a new generation), the same
    // table objects, the same patch, no edit in between.
    struct FirstMergeKey
    {
        const CSceneLive *scene = nullptr;
        quint64 generation = 0;
        quint64 source = 0;
        quint64 table = 0;
        quint64 patch = 0;
        quint64 editHolds = 0;
        bool operator==(const FirstMergeKey &o) const;
    };
    // The first merge's key of the last tick, when it had a plain one; its
    // result is kept once two ticks in a row had the same key, and written
    // back while the key stays.
    FirstMergeKey m_firstMergeKey;
    bool m_firstMergeKeyed = false;
    FixtureDataSnapshot m_firstMergeResult;
    quint64 m_firstMergesKept = 0;

    // Reused from tick to tick, so a steady tick allocates nothing.
    QVector<CSceneLive *> m_engineWork;
    QVector<CSceneLive *> m_engineAdvance;
    std::unique_ptr<PoolShare> m_engineShare;
    QVector<CSceneLive *> m_engineEnds;
    int m_engineElapsed = 0;
    // What CalculateDmx renders, in patch order: each patched fixture's
    // record in the show's table with the facts render reads of the fixture.
    // Listed again only when the patch or the table changed.
    struct RenderItem
    {
        const CDmxFixtureData *record = nullptr;
        CDmxFixtureData::RenderFacts facts;
        // Where the fixture's profile beams start in the list's own array.
        size_t firstBeam = 0;
    };
    struct RenderList
    {
        quint64 patch = 0;
        quint64 table = 0;
        int fixtures = -1;
        std::vector<RenderItem> items;
        std::vector<const CFPXBeam *> profileBeams;
    };
    void rebuildRenderList();
    RenderList m_renderList;
    quint64 m_dmxCalculations = 0;
    // The inputs of the frame the universes hold while m_frameKept, and of
    // the tick under way; swapped, never copied, so no tick allocates.
    FrameInputs m_keptInputs;
    FrameInputs m_tickInputs;
    bool m_frameKept = false;
    bool m_frameKeepable = false;
    // startFrame found a kept frame whose inputs differ at most in the
    // scenes, which computeScenes compares once they have ticked.
    bool m_steadyCandidate = false;
    bool m_frameReused = false;
};
