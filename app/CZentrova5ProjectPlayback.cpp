/*
 * Starts and stops scenes by changing their fade state and the project's list of playing scenes. A
 * start or stop settles the scene's own fade state first, because the release step reads it to
 * decide whether the others stop now or stay at full. Releasing goes back through the project's
 * stopScene, so a released scene gets its own fade-out. A scene that fades out stays in the
 * playing list, and a further stop takes it out at once.
 */
#include "CZentrova5ProjectPlayback.h"

#include "CZentrova5Project.h"

#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerTarget.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"
#include "TriggerActionCode.h"

#include <QDebug>

#include <cmath>

namespace {

// The whole time a fade takes when each beam starts one phase after the
// previous one.
qint64 totalFadeTime(const CSceneLive *scene, bool fadeIn)
{
    const CLiveSettings &settings = scene->liveSettings();
    const qint64 fade = fadeIn ? scene->fadeInTime().msecs() : scene->fadeOutTime().msecs();
    const qint64 phase = fadeIn ? settings.phaseIn().msecs() : settings.phaseOut().msecs();
    const int beams = scene->beamSelection().count();
    // With a phase of 100 ms, 5 beams and a fade of 2000 ms, the last beam starts at 400 ms and
    // the whole takes 2400 ms. Without beams the phase is left out, as beams - 1 would make its
    // share negative.
    return beams > 0 ? phase * (beams - 1) + fade : fade;
}

// Release and protection lists hold bank identities.
bool bankListed(const QStringList &list, const CSceneBank *bank)
{
    // A scene without a bank passes null and counts as not listed: a SpecificBanks protection
    // doesn't hold it off, and a SpecificBanks release doesn't reach it.
    return bank && list.contains(bank->uuid());
}

} // namespace

// --- starting and stopping ----------------------------------------------------------

void CZentrova5ProjectPlayback::startScene(CSceneLive *scene, bool noRelease)
{
    if (!scene)
        return;
    // Starting a scene again during its fade-in cuts the fade short. The state has to be FadeNone
    // before applyReleaseMode runs, which would otherwise only put the others back to full.
    if (scene->fadeState() == CScene::FadeIn) {
        scene->setFadeState(CScene::FadeNone);
        if (!noRelease) {
            // The first pass starts the others' fade-outs, the second one
            // finds them fading and removes them at once.
            applyReleaseMode(scene);
            applyReleaseMode(scene);
        }
    } else {
        if (scene->fadeState() == CScene::FadeOut) {
            // A scene caught fading out turns round. The running fade's total goes first and the
            // new one's second; stopScene passes them the other way round.
            scene->fadeBackIn(totalFadeTime(scene, false), totalFadeTime(scene, true));
        } else if (totalFadeTime(scene, true) != 0 && !m_project.isPlayingScene(scene)
                   && scene != m_project.m_editState.sceneInEdit()) {
            // A scene that already plays, is being edited or has no fade-in time keeps its state,
            // so the call below releases the others at once.
            scene->setFadeState(CScene::FadeIn);
        }
        if (!noRelease)
            applyReleaseMode(scene);
    }
    if (m_project.m_liveEditOptions == 1)
        clearFixtureDataHash(m_project.m_liveEditData);
    m_project.addPlayingScene(scene);
    refreshScenePlayFeedback(scene);
}

// With a fade-out of 2000 ms, the first stop only sets FadeOut and a second one removes the scene.
// The scene in edit never fades here: whatever its state, the first stop removes it.
void CZentrova5ProjectPlayback::stopScene(CSceneLive *scene, bool noRelease)
{
    if (!scene || !m_project.isPlayingScene(scene))
        return;
    const bool edited = scene == m_project.m_editState.sceneInEdit();
    if (scene->fadeState() == CScene::FadeIn) {
        // The fade-in never reaches its end, where it would release the
        // others: it does so now.
        scene->setFadeState(CScene::FadeNone);
        if (!noRelease)
            applyReleaseMode(scene);
        // The edited test comes first, so fadeBackOut isn't called for the scene in edit. For the
        // others, a false result means removal now.
        if (edited || !scene->fadeBackOut(totalFadeTime(scene, true), totalFadeTime(scene, false)))
            m_project.removePlayingScene(scene);
    } else if (totalFadeTime(scene, false) != 0 && scene->fadeState() != CScene::FadeOut && !edited) {
        scene->setFadeState(CScene::FadeOut);
    } else {
        m_project.removePlayingScene(scene);
    }

    if (edited && scene->sceneType() == CSceneWithRack::TypeSteps && m_project.m_editState.selectStep) {
        auto *steps = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        const int total = steps ? steps->duration().msecs() : 0;
        if (total > 0) {
            // The position is folded into one round of the steps: at 9500 ms, with steps lasting
            // 4000 ms in all, the step at 1500 ms is selected. A negative position counts as 0.
            const int at = int(std::fmod(qMax(0.0, scene->position()), double(total)));
            if (CStep *step = steps->stepAt(VEXTime::fromMSecs(at)))
                m_project.m_editState.selectStep(step);
        }
    }
    refreshScenePlayFeedback(scene);
}

// Protection is judged from the side of the scene to be released: Bank shields it from its own
// bank, OutsideBank from the other ones. Banks are compared by pointer, so two scenes without a
// bank count as sharing one.
bool CZentrova5ProjectPlayback::mayRelease(const CSceneLive *releaser, const CSceneLive *other) const
{
    const SceneReleaseSettings &protection = other->releaseSettings();
    switch (protection.protectMode) {
    case SceneReleaseSettings::All:
        return false;
    case SceneReleaseSettings::Bank:
        return other->bank() != releaser->bank();
    case SceneReleaseSettings::OutsideBank:
        return other->bank() == releaser->bank();
    case SceneReleaseSettings::SpecificBanks:
        return !bankListed(protection.protectBanks, releaser->bank());
    default:
        return true;
    }
}

void CZentrova5ProjectPlayback::applyReleaseMode(CSceneLive *scene)
{
    if (!scene)
        return;
    const SceneReleaseSettings &release = scene->releaseSettings();
    const int mode = release.releaseMode;
    if (mode == SceneReleaseSettings::Off)
        return;

    // The scenes are collected before one is stopped, because stopScene can remove entries from
    // m_playingScenes, which must not change during the loop over it.
    QList<CSceneLive *> candidates;
    for (CSceneLive *other : qAsConst(m_project.m_playingScenes)) {
        if (other != scene && mayRelease(scene, other))
            candidates.append(other);
    }
    // Going backwards, removeAt doesn't shift the entries still to be checked.
    for (int i = candidates.size() - 1; i >= 0; --i) {
        const CSceneBank *bank = candidates.at(i)->bank();
        // True means the scene stays among those to release, not that it goes on playing.
        bool keep;
        switch (mode) {
        case SceneReleaseSettings::All:
            keep = true;
            break;
        case SceneReleaseSettings::Bank:
            keep = bank == scene->bank();
            break;
        case SceneReleaseSettings::OutsideBank:
            keep = bank != scene->bank();
            break;
        case SceneReleaseSettings::SpecificBanks:
            keep = bankListed(release.releaseBanks, bank);
            break;
        default:
            keep = false;
            break;
        }
        if (!keep)
            candidates.removeAt(i);
    }

    const bool fadingIn = scene->fadeState() == CScene::FadeIn;
    for (CSceneLive *other : qAsConst(candidates)) {
        // While the scene fades in, the others stay at full; its fade-in end
        // releases them.
        if (fadingIn)
            other->setFadeState(CScene::FadeNone);
        else
            m_project.stopScene(other, false);
    }
}

// A null bank stands for all banks of the project.
void CZentrova5ProjectPlayback::stopScenes(CSceneBank *bank)
{
    QList<CSceneBank *> which;
    if (bank)
        which.append(bank);
    else
        which = m_project.banks();
    for (CSceneBank *b : qAsConst(which)) {
        const CScenes scenes = *b;
        for (CScene *s : scenes) {
            auto *scene = dynamic_cast<CSceneLive *>(s);
            if (!scene || !m_project.isPlayingScene(scene))
                continue;
            // Clearing the state keeps stopScene out of its FadeIn branch, which would release
            // further scenes. A scene already fading out isn't cut off either, but set to FadeOut
            // anew if it has a fade-out time.
            scene->setFadeState(CScene::FadeNone);
            m_project.stopScene(scene, false);
        }
    }
}

// The scene after (direction 1) or before (-1) the given one: within its
// bank, then at the other end of the given bank, or else in the nearest bank
// with scenes, going round the bank list back to the scene's own bank.
CSceneLive *CZentrova5ProjectPlayback::neighbourScene(CSceneLive *scene, CSceneBank *within, int direction) const
{
    CSceneBank *bank = scene->bank();
    const int i = bank ? bank->indexOf(scene) : -1;
    if (i < 0)
        return nullptr;
    const int next = i + direction;
    if (next >= 0 && next < bank->count())
        return dynamic_cast<CSceneLive *>(bank->sceneAt(next));

    // Going forward enters a bank at its first scene, going back at its last. Both callers rule
    // out an empty bank first.
    auto endOf = [direction](const CSceneBank *b) {
        return dynamic_cast<CSceneLive *>(direction > 0 ? b->sceneAt(0) : b->sceneAt(b->count() - 1));
    };
    if (within)
        return within->isEmpty() ? nullptr : endOf(within);
    const int n = m_project.bankCount();
    const int home = m_project.bankIndex(bank);
    if (home < 0)
        return nullptr;
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index from going negative: with 4 banks, one step back from bank 0
        // gives -1, then 3. At k = n it is the home bank again.
        const CSceneBank *candidate = m_project.bankAt(((home + direction * k) % n + n) % n);
        if (candidate && !candidate->isEmpty())
            return endOf(candidate);
    }
    return nullptr;
}

// All neighbours are found before the first one starts, so a scene started here isn't itself
// advanced. If scenes 1 and 2 of three play, 1 leads to 2, which already plays, and only 3 starts.
// The old scenes stop only through the release settings of the new ones.
void CZentrova5ProjectPlayback::playNextScenes(CSceneBank *bank)
{
    QList<CSceneLive *> collected;
    const QList<CSceneLive *> playing = m_project.m_playingScenes;
    for (CSceneLive *scene : playing) {
        if (bank && scene->bank() != bank)
            continue;
        CSceneLive *next = neighbourScene(scene, bank, 1);
        if (next && !m_project.isPlayingScene(next) && !collected.contains(next))
            collected.append(next);
    }
    for (CSceneLive *scene : qAsConst(collected))
        m_project.startScene(scene, false);
}

// Mirrors playNextScenes, including the collecting before the first start.
void CZentrova5ProjectPlayback::playPreviousScenes(CSceneBank *bank)
{
    QList<CSceneLive *> collected;
    const QList<CSceneLive *> playing = m_project.m_playingScenes;
    for (CSceneLive *scene : playing) {
        if (bank && scene->bank() != bank)
            continue;
        CSceneLive *previous = neighbourScene(scene, bank, -1);
        if (previous && !m_project.isPlayingScene(previous) && !collected.contains(previous))
            collected.append(previous);
    }
    for (CSceneLive *scene : qAsConst(collected))
        m_project.startScene(scene, false);
}

// --- scenes ------------------------------------------------------------------------

void CZentrova5ProjectPlayback::addScene(CSceneBank *bank, CSceneLive *scene)
{
    if (!scene)
        return;
    QTimerLocker lock("CZentrova5Project::addScene ");
    // Adding a scene the project already has doesn't insert it twice, so the call also serves to
    // put it into a bank.
    if (!m_project.m_scenes.contains(scene))
        m_project.InsertScene(scene, -1);
    if (bank)
        bank->addScene(scene);
}

// The scene leaves its bank and the playing list before DeleteScene gets it. It is removed
// directly rather than through stopScene, so it neither fades out nor releases others. For a scene
// the project doesn't hold, the result is false although these removals have been done.
bool CZentrova5ProjectPlayback::deleteScene(CSceneLive *scene)
{
    if (!scene)
        return false;
    QTimerLocker lock("CZentrova5Project::deleteScene ");
    if (CSceneBank *bank = scene->bank())
        bank->removeScene(scene);
    if (m_project.isPlayingScene(scene))
        m_project.removePlayingScene(scene);
    if (!m_project.m_scenes.contains(scene)) {
        qWarning() << "CShow::DeleteScene";
        return false;
    }
    return m_project.DeleteScene(scene);
}

// --- trigger mappings ------------------------------------------------------------------

void CZentrova5ProjectPlayback::refreshScenePlayFeedback(CSceneLive *scene)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !scene)
        return;
    // startScene and stopScene call this last, once the playing list is up to date.
    manager->refreshFeedbackOf(manager->feedbackMappingsFor(TriggerCode::ScenePlay, CTriggerTarget::fromScene(scene)));
}
