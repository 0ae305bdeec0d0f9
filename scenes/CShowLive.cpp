/*
 * Runs a live show tick by tick: computeScenes() ticks the playing scenes, carries out their ends
 * of play, advances the fades and merges the outputs into one fixture table. Super scenes tick
 * inside the merge, the others before it. Pulses given to setPulses() are read by the scenes and
 * cleared at the end of computeScenes(), so they last one pass. startScene() and stopScene()
 * change fade states and the playing list, so they must not run while scenes tick in parallel. The
 * show owns the banks in its list and deletes them.
 */
#include "CShowLive.h"

#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CMappingItem.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CrashThreadStack.h"

#include <QtConcurrent>

CShowLive::CShowLive() = default;

CShowLive::~CShowLive()
{
    qDeleteAll(m_banks);
    m_banks.clear();
}

CShowLive *CShowLive::liveInstance()
{
    return dynamic_cast<CShowLive *>(CShow::instance());
}

void CShowLive::UpdateMappingArea(CMappingItem *item)
{
    if (!item)
        return;
    item->beams().clear();
    const QPainterPath area = item->areaPath();
    const QRectF box = area.boundingRect();
    for (CFixture *fixture : qAsConst(m_fixtures)) {
        if (fixture->fixtureKind() != 0)
            continue;
        for (CFixtureBeam *beam : fixture->beams()) {
            const QPointF p = beam->position2D();
            // The bounding box is a cheap first test that spares most distant beams the exact path
            // test.
            if (box.contains(p) && area.contains(p))
                item->beams().append(beam);
        }
    }
}

void CShowLive::insertBank(CSceneBank *bank, int index)
{
    if (!bank)
        return;
    if (index < 0 || index > m_banks.size())
        m_banks.append(bank);
    else
        m_banks.insert(index, bank);
}

// Only takes the bank out of the list. The show's destructor no longer deletes it after this.
void CShowLive::removeBank(CSceneBank *bank)
{
    m_banks.removeAll(bank);
}

void CShowLive::startScene(CSceneLive *scene, bool)
{
    if (!scene)
        return;
    // Starting again during a fade-in cuts the fade short at full level, while a fade-out is
    // turned back into a fade-in. A new fade-in begins only if the scene is not yet playing.
    if (scene->fadeState() == CScene::FadeIn) {
        scene->setFadeState(CScene::FadeNone);
    } else if (scene->fadeState() == CScene::FadeOut) {
        scene->fadeBackIn(scene->fadeOutTime().msecs(), scene->fadeInTime().msecs());
    } else if (scene->fadeInTime().msecs() > 0 && !scene->isPlaying()) {
        scene->setFadeState(CScene::FadeIn);
    }
    addPlayingScene(scene);
}

void CShowLive::stopScene(CSceneLive *scene, bool)
{
    if (!scene)
        return;
    // A fade-in is turned into a fade-out where possible. Stopping a scene that is already fading
    // out removes it at once.
    if (scene->fadeState() == CScene::FadeIn) {
        if (!scene->fadeBackOut(scene->fadeInTime().msecs(), scene->fadeOutTime().msecs()))
            removePlayingScene(scene);
    } else if (scene->fadeOutTime().msecs() > 0 && scene->fadeState() != CScene::FadeOut) {
        scene->setFadeState(CScene::FadeOut);
    } else {
        removePlayingScene(scene);
    }
}

void CShowLive::setPulses(bool beat, bool go, bool audio)
{
    m_beatPulse = beat;
    m_goPulse = go;
    m_audioPulse = audio;
}

void CShowLive::computeScenes()
{
    const qint64 now = CSceneLive::now();
    const int elapsed = m_lastComputeTime < 0 ? 0 : int(qMax<qint64>(0, now - m_lastComputeTime));
    m_lastComputeTime = now;

    // Super scenes read the merge table, so they tick during the merge; the
    // others only touch their own scene and run side by side.
    m_pooled.resize(0);
    for (CSceneLive *scene : qAsConst(m_playingScenes)) {
        if (scene->sceneType() != CSceneWithRack::TypeSuperScene)
            m_pooled.append(scene);
    }
    if (m_parallelScenes && m_pooled.size() > 1) {
        // Blocks until every pooled scene has ticked, so the steps below see finished scenes.
        QtConcurrent::blockingMap(m_pooled, [](CSceneLive *scene) {
            CrashThreadStack::prepare();
            scene->tick();
        });
    } else {
        for (CSceneLive *scene : qAsConst(m_pooled))
            scene->tick();
    }
    // A scene that ended may release itself and start others: only here,
    // on the engine thread, may the playing list change.
    applyEndsOfPlay();
    // Comes before the merge, so the ratios match this tick and a scene whose fade-out is over is
    // no longer merged.
    advanceFades(elapsed);

    resetFixtureDataHash(m_fixtureData);
    snapshotPlaying();
    // Higher levels merge later, on top of lower ones. Within a level the relative scenes come
    // last, so they act on what the others have set. A priority outside 0 to 4 is not merged.
    for (int level = 0; level <= 4; ++level) {
        for (CSceneLive *scene : qAsConst(m_walk)) {
            if (scene->ltpPriority() == level && scene->attributeValueMode() != CScene::Relative)
                mergeScene(scene);
        }
        for (CSceneLive *scene : qAsConst(m_walk)) {
            if (scene->ltpPriority() == level && scene->attributeValueMode() == CScene::Relative)
                mergeScene(scene);
        }
    }
    // A second pass, for super scenes that reached their end while ticking in the merge.
    applyEndsOfPlay();
    setPulses(false, false, false);
}

// Fills the one shared m_walk list, so it must not be called while a loop is still walking it.
void CShowLive::snapshotPlaying()
{
    m_walk.resize(0);
    for (CSceneLive *scene : qAsConst(m_playingScenes))
        m_walk.append(scene);
}

void CShowLive::mergeScene(CSceneLive *scene)
{
    if (scene->sceneType() == CSceneWithRack::TypeSuperScene)
        scene->tick();
    FixtureDataHash &output = scene->outputFixtureDatas();
    // The share of the scene in the merge: 250 ms into a fade of 1000 gives 0.25 on the way in and
    // 0.75 on the way out. The tests for a positive time prevent a division by zero.
    float ratio = 1.0f;
    if (scene->fadeState() == CScene::FadeIn && scene->fadeInTime().msecs() > 0)
        ratio = qBound(0.0f, float(scene->fadeInElapsed().msecs()) / float(scene->fadeInTime().msecs()), 1.0f);
    else if (scene->fadeState() == CScene::FadeOut && scene->fadeOutTime().msecs() > 0)
        ratio = 1.0f - qBound(0.0f, float(scene->fadeOutElapsed().msecs()) / float(scene->fadeOutTime().msecs()), 1.0f);
    const bool fading = scene->fadeState() != CScene::FadeNone;
    if (scene->attributeValueMode() == CScene::Relative) {
        if (fading) {
            centreProportionalPresets(output, ratio);
            // The line above altered the scene's own output in place, so it no longer stands for
            // the unfaded result.
            scene->invalidateOutput();
        }
        relativeMergeFixtureDataHash(m_fixtureData, output);
    } else if (fading) {
        fadeMergeFixtureDataHash(m_fixtureData, output, ratio);
    } else {
        mergeFixtureDataHash(m_fixtureData, output);
    }
}

void CShowLive::applyEndsOfPlay()
{
    // Walks a copy: releasing and starting scenes changes the list.
    snapshotPlaying();
    for (CSceneLive *scene : qAsConst(m_walk)) {
        if (scene->hasPendingEndOfPlay())
            scene->applyEndOfPlay();
    }
}

void CShowLive::advanceFades(int elapsed)
{
    snapshotPlaying();
    for (CSceneLive *scene : qAsConst(m_walk)) {
        // Fade speed stretches time: 40 ms at 0.5 counts as 20. The product is cut to whole
        // milliseconds.
        const int step = int(float(elapsed) * scene->liveSettings().fadeSpeed());
        if (scene->fadeState() == CScene::FadeIn) {
            CAtomicTime &done = scene->fadeInElapsed();
            done = done.addMSecs(step);
            if (done.msecs() >= scene->fadeInTime().msecs())
                scene->setFadeState(CScene::FadeNone);
        } else if (scene->fadeState() == CScene::FadeOut) {
            CAtomicTime &done = scene->fadeOutElapsed();
            done = done.addMSecs(step);
            if (done.msecs() >= scene->fadeOutTime().msecs()) {
                scene->setFadeState(CScene::FadeNone);
                removePlayingScene(scene);
            }
        }
    }
}
