#include "CZentrova5Project.h"

#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CTimeLine.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"
#include "Zentrova5Engine.h"
#include "TriggerActionCode.h"

#include <QCoreApplication>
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
    return beams > 0 ? phase * (beams - 1) + fade : fade;
}

// Whether the super scene's timeline rack plays the scene in one of its
// blocks.
bool rackReferencesScene(const CRackForScene *rack, const CSceneLive *scene)
{
    const auto *timeline = dynamic_cast<const CRackForSceneWithTimeline *>(rack);
    if (!timeline)
        return false;
    for (const CTimeLine *track : timeline->timeLines()) {
        for (const CTimeLineBlock *block : track->blocks()) {
            const auto *played = dynamic_cast<const CSuperSceneTLBlockScene *>(block);
            if (played && played->scene() == scene)
                return true;
        }
    }
    return false;
}

// Release and protection lists hold bank identities.
bool bankListed(const QStringList &list, const CSceneBank *bank)
{
    return bank && list.contains(bank->uuid());
}

} // namespace

// --- starting and stopping ----------------------------------------------------------

void CZentrova5Project::startScene(CSceneLive *scene, bool noRelease)
{
    if (!scene)
        return;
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
            scene->fadeBackIn(totalFadeTime(scene, false), totalFadeTime(scene, true));
        } else if (totalFadeTime(scene, true) != 0 && !isPlayingScene(scene) && scene != m_editState.sceneInEdit()) {
            scene->setFadeState(CScene::FadeIn);
        }
        if (!noRelease)
            applyReleaseMode(scene);
    }
    if (m_liveEditOptions == 1)
        clearFixtureDataHash(m_liveEditData);
    addPlayingScene(scene);
    refreshScenePlayFeedback(scene);
}

void CZentrova5Project::stopScene(CSceneLive *scene, bool noRelease)
{
    if (!scene || !isPlayingScene(scene))
        return;
    const bool edited = scene == m_editState.sceneInEdit();
    if (scene->fadeState() == CScene::FadeIn) {
        // The fade-in never reaches its end, where it would release the
        // others: it does so now.
        scene->setFadeState(CScene::FadeNone);
        if (!noRelease)
            applyReleaseMode(scene);
        if (edited || !scene->fadeBackOut(totalFadeTime(scene, true), totalFadeTime(scene, false)))
            removePlayingScene(scene);
    } else if (totalFadeTime(scene, false) != 0 && scene->fadeState() != CScene::FadeOut && !edited) {
        scene->setFadeState(CScene::FadeOut);
    } else {
        removePlayingScene(scene);
    }

    if (edited && scene->sceneType() == CSceneWithRack::TypeSteps && m_editState.selectStep) {
        auto *steps = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        const int total = steps ? steps->duration().msecs() : 0;
        if (total > 0) {
            const int at = int(std::fmod(qMax(0.0, scene->position()), double(total)));
            if (CStep *step = steps->stepAt(VEXTime::fromMSecs(at)))
                m_editState.selectStep(step);
        }
    }
    refreshScenePlayFeedback(scene);
}

bool CZentrova5Project::mayRelease(const CSceneLive *releaser, const CSceneLive *other) const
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

void CZentrova5Project::applyReleaseMode(CSceneLive *scene)
{
    if (!scene)
        return;
    const SceneReleaseSettings &release = scene->releaseSettings();
    const int mode = release.releaseMode;
    if (mode == SceneReleaseSettings::Off)
        return;

    QList<CSceneLive *> candidates;
    for (CSceneLive *other : qAsConst(m_playingScenes)) {
        if (other != scene && mayRelease(scene, other))
            candidates.append(other);
    }
    for (int i = candidates.size() - 1; i >= 0; --i) {
        const CSceneBank *bank = candidates.at(i)->bank();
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
            stopScene(other, false);
    }
}

void CZentrova5Project::stopScenes(CSceneBank *bank)
{
    QList<CSceneBank *> which;
    if (bank)
        which.append(bank);
    else
        which = banks();
    for (CSceneBank *b : qAsConst(which)) {
        const CScenes scenes = *b;
        for (CScene *s : scenes) {
            auto *scene = dynamic_cast<CSceneLive *>(s);
            if (!scene || !isPlayingScene(scene))
                continue;
            scene->setFadeState(CScene::FadeNone);
            stopScene(scene, false);
        }
    }
}

// The scene after (direction 1) or before (-1) the given one: within its
// bank, then at the other end of the given bank, or else in the nearest bank
// with scenes, going round the bank list back to the scene's own bank.
CSceneLive *CZentrova5Project::neighbourScene(CSceneLive *scene, CSceneBank *within, int direction) const
{
    CSceneBank *bank = scene->bank();
    const int i = bank ? bank->indexOf(scene) : -1;
    if (i < 0)
        return nullptr;
    const int next = i + direction;
    if (next >= 0 && next < bank->count())
        return dynamic_cast<CSceneLive *>(bank->sceneAt(next));

    auto endOf = [direction](const CSceneBank *b) {
        return dynamic_cast<CSceneLive *>(direction > 0 ? b->sceneAt(0) : b->sceneAt(b->count() - 1));
    };
    if (within)
        return within->isEmpty() ? nullptr : endOf(within);
    const int n = bankCount();
    const int home = bankIndex(bank);
    if (home < 0)
        return nullptr;
    for (int k = 1; k <= n; ++k) {
        const CSceneBank *candidate = bankAt(((home + direction * k) % n + n) % n);
        if (candidate && !candidate->isEmpty())
            return endOf(candidate);
    }
    return nullptr;
}

void CZentrova5Project::playNextScenes(CSceneBank *bank)
{
    QList<CSceneLive *> collected;
    const QList<CSceneLive *> playing = m_playingScenes;
    for (CSceneLive *scene : playing) {
        if (bank && scene->bank() != bank)
            continue;
        CSceneLive *next = neighbourScene(scene, bank, 1);
        if (next && !isPlayingScene(next) && !collected.contains(next))
            collected.append(next);
    }
    for (CSceneLive *scene : qAsConst(collected))
        startScene(scene, false);
}

void CZentrova5Project::playPreviousScenes(CSceneBank *bank)
{
    QList<CSceneLive *> collected;
    const QList<CSceneLive *> playing = m_playingScenes;
    for (CSceneLive *scene : playing) {
        if (bank && scene->bank() != bank)
            continue;
        CSceneLive *previous = neighbourScene(scene, bank, -1);
        if (previous && !isPlayingScene(previous) && !collected.contains(previous))
            collected.append(previous);
    }
    for (CSceneLive *scene : qAsConst(collected))
        startScene(scene, false);
}

// --- scenes ------------------------------------------------------------------------

void CZentrova5Project::addScene(CSceneBank *bank, CSceneLive *scene)
{
    if (!scene)
        return;
    QTimerLocker lock("CZentrova5Project::addScene ");
    if (!m_scenes.contains(scene))
        InsertScene(scene, -1);
    if (bank)
        bank->addScene(scene);
}

bool CZentrova5Project::deleteScene(CSceneLive *scene)
{
    if (!scene)
        return false;
    QTimerLocker lock("CZentrova5Project::deleteScene ");
    if (CSceneBank *bank = scene->bank())
        bank->removeScene(scene);
    if (isPlayingScene(scene))
        removePlayingScene(scene);
    if (!m_scenes.contains(scene)) {
        qWarning() << "CShow::DeleteScene";
        return false;
    }
    return DeleteScene(scene);
}

void CZentrova5Project::insertSceneInBank(CSceneLive *scene, int index)
{
    if (!scene)
        return;
    if (!m_scenes.contains(scene))
        InsertScene(scene, -1);
    if (CSceneBank *bank = scene->bank())
        bank->insertScene(index, scene);
}

CSceneLive *CZentrova5Project::copyScene(const CSceneLive *scene) const
{
    return scene ? new CSceneLive(*scene) : nullptr;
}

void CZentrova5Project::moveScene(CSceneLive *scene, CSceneBank *target, int index)
{
    if (!scene || !target)
        return;
    CSceneBank *old = scene->bank();
    if (old == target && target->contains(scene)) {
        const int to = qBound(0, index, target->count() - 1);
        const int from = target->indexOf(scene);
        if (from != to)
            target->move(from, to);
        retargetSceneMappings(target, false);
        return;
    }
    if (old) {
        old->removeScene(scene);
        retargetSceneMappings(old, true);
    }
    target->insertScene(index, scene);
    retargetSceneMappings(target, true);
}

// --- banks ------------------------------------------------------------------------

int CZentrova5Project::bankIndex(const CSceneBank *bank) const
{
    return const_cast<CZentrova5Project *>(this)->banks().indexOf(const_cast<CSceneBank *>(bank));
}

CSceneBank *CZentrova5Project::bankOfScene(const CScene *scene) const
{
    for (int i = 0; i < bankCount(); ++i) {
        CSceneBank *bank = bankAt(i);
        if (bank->contains(const_cast<CScene *>(scene)))
            return bank;
    }
    return nullptr;
}

QString CZentrova5Project::newBankName(const QString &base) const
{
    const QString stem = base.isEmpty() ? QCoreApplication::translate("CZentrova5Project", "Bank") : base;
    int n = 1;
    QString candidate = QStringLiteral("%1 %2").arg(stem).arg(n);
    for (int i = 0; i < bankCount(); ++i) {
        if (bankAt(i)->name() == candidate) {
            candidate = QStringLiteral("%1 %2").arg(stem).arg(++n);
            i = -1;
        }
    }
    return candidate;
}

CSceneBank *CZentrova5Project::appendNewBank()
{
    auto *scene = new CSceneLive;
    auto *bank = new CSceneBank;
    bank->addScene(scene);
    bank->setUniqueName(newBankName(bank->name()));
    bank->setColor(Zentrova5Engine::defaultColorAt(bankCount()));
    scene->setColor(bank->color());
    appendBank(bank);
    return bank;
}

void CZentrova5Project::insertBank(CSceneBank *bank, int index)
{
    if (!bank || banks().contains(bank))
        return;
    CShowLive::insertBank(bank, index);
    // Banks read from a file have put their scenes into the list already.
    for (CScene *scene : qAsConst(*bank)) {
        if (scene && !m_scenes.contains(scene))
            InsertScene(scene, -1);
    }
}

void CZentrova5Project::removeBank(CSceneBank *bank)
{
    if (!bank || !banks().contains(bank))
        return;
    for (CScene *s : qAsConst(*bank)) {
        auto *scene = dynamic_cast<CSceneLive *>(s);
        if (scene && isPlayingScene(scene))
            removePlayingScene(scene);
        if (s && m_scenes.contains(s))
            DeleteScene(s);
    }
    CShowLive::removeBank(bank);
}

void CZentrova5Project::moveBank(int from, int to)
{
    const int n = bankCount();
    if (from < 0 || from >= n || to < 0 || to >= n || from == to)
        return;
    banks().move(from, to);

    // The show's list follows the banks; scenes of no bank stay, after them,
    // since the list owns every scene it holds.
    CScenes ordered;
    for (CSceneBank *bank : qAsConst(banks())) {
        for (CScene *scene : qAsConst(*bank)) {
            if (m_scenes.contains(scene) && !ordered.contains(scene))
                ordered.append(scene);
        }
    }
    for (CScene *scene : qAsConst(m_scenes)) {
        if (!ordered.contains(scene))
            ordered.append(scene);
    }
    static_cast<QList<CScene *> &>(m_scenes) = ordered;

    // Every bank between the two places changed its index, and scene
    // targets carry the bank index.
    for (int i = qMin(from, to); i <= qMax(from, to); ++i)
        retargetSceneMappings(bankAt(i), true);
}

bool CZentrova5Project::sceneUsedBySuperScene(const CSceneLive *scene) const
{
    if (!scene)
        return false;
    for (int i = 0; i < bankCount(); ++i) {
        for (CScene *s : qAsConst(*bankAt(i))) {
            auto *super = dynamic_cast<CSceneLive *>(s);
            if (super && super != scene && super->sceneType() == CSceneWithRack::TypeSuperScene
                && rackReferencesScene(super->rack(0), scene))
                return true;
        }
    }
    return false;
}

// --- trigger mappings ------------------------------------------------------------------

void CZentrova5Project::refreshScenePlayFeedback(CSceneLive *scene)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !scene)
        return;
    manager->refreshFeedbackOf(manager->feedbackMappingsFor(TriggerCode::ScenePlay, CTriggerTarget::fromScene(scene)));
}

// Scene targets carry the scene's bank index and place; after a move they
// are rebuilt from the scene they name.
void CZentrova5Project::retargetSceneMappings(CSceneBank *bank, bool skipTouch)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !bank)
        return;
    for (CTriggerMapping *mapping : manager->mappingsOfCategory(CTriggerTarget::Scene)) {
        CTriggerAction *action = mapping ? mapping->getAction() : nullptr;
        if (!action)
            continue;
        if (skipTouch && mapping->getEvent() && mapping->getEvent()->kind() == TriggerEventTouch)
            continue;
        const CTriggerTarget target = action->getTarget();
        CSceneLive *scene = target.getSceneLive();
        if (scene && scene->bank() == bank)
            action->setTarget(CTriggerTarget::fromSceneParameter(scene, target.index2));
    }
}
