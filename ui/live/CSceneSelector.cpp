/*
 * Keeps an ordered list of selected scenes without adding a scene twice, plus an anchor from which
 * ranges are built. Changes to the list end in sceneSelectionChanged, except in reset. The anchor
 * is set by selectScene and addScene only; removals and whole-list replacements leave it alone, so
 * the range methods first check that it is still in the list. appendRange does the walk across
 * banks for both selectRange and addRange.
 */
#include "CSceneSelector.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"

CSceneSelector::CSceneSelector(QObject *parent) : QObject(parent) {}

void CSceneSelector::selectScene(CSceneLive *scene)
{
    if (!scene)
        return;
    // Set before the early return, so clicking the only selected scene still makes it the anchor
    // although nothing is announced.
    m_anchor = scene;
    if (m_selection.size() == 1 && m_selection.first() == scene)
        return;
    m_selection = {scene};
    emit sceneSelectionChanged(m_selection);
}

// A scene already selected keeps its place in the list, and the anchor does not move to it.
void CSceneSelector::addScene(CSceneLive *scene)
{
    if (!scene || m_selection.contains(scene))
        return;
    m_anchor = scene;
    m_selection.append(scene);
    emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::removeScene(CSceneLive *scene)
{
    if (m_selection.removeAll(scene) > 0)
        emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::removeScenes(const QList<CSceneLive *> &scenes)
{
    bool removed = false;
    // removeAll stands left of the || so that it runs for each scene, even after one has been
    // removed. One signal then covers the whole batch.
    for (CSceneLive *scene : scenes)
        removed = m_selection.removeAll(scene) > 0 || removed;
    if (removed)
        emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::removeScenesOfBank(CSceneBank *bank)
{
    bool removed = false;
    // Walks backwards, because removeAt shifts the later entries down and a forward loop would
    // skip the one after each removal.
    for (int i = m_selection.size() - 1; i >= 0; --i) {
        if (m_selection.at(i)->bank() == bank) {
            m_selection.removeAt(i);
            removed = true;
        }
    }
    if (removed)
        emit sceneSelectionChanged(m_selection);
}

// A null bank gives an empty list and so clears the selection, silently if it was empty already.
void CSceneSelector::selectBank(CSceneBank *bank)
{
    QList<CSceneLive *> scenes;
    if (bank) {
        for (CScene *scene : qAsConst(*bank))
            scenes << static_cast<CSceneLive *>(scene);
    }
    // With equal sizes and no scene listed twice, finding each bank scene in the selection proves
    // that both hold the same scenes.
    if (scenes.size() == m_selection.size()) {
        bool all = true;
        for (CSceneLive *scene : qAsConst(scenes))
            all = all && m_selection.contains(scene);
        if (all)
            return;
    }
    m_selection = scenes;
    emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::setSelectedScenes(const QList<CSceneLive *> &scenes)
{
    if (scenes == m_selection)
        return;
    m_selection = scenes;
    emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::selectRange(CSceneLive *scene)
{
    // An anchor that was removed from the selection is not used: contains compares pointers only,
    // so the anchor is not dereferenced before this check passes.
    if (!m_anchor || !m_selection.contains(m_anchor)) {
        selectScene(scene);
        return;
    }
    // The list restarts with the anchor alone; appendRange also begins at the anchor, which
    // appendUnselected then skips.
    m_selection = {m_anchor};
    if (scene)
        appendRange(scene);
    emit sceneSelectionChanged(m_selection);
}

// Unlike selectRange, this keeps the present selection and adds the range behind it. Scenes of the
// range that were selected before keep their earlier place.
void CSceneSelector::addRange(CSceneLive *scene)
{
    if (!m_anchor || !m_selection.contains(m_anchor)) {
        selectScene(scene);
        return;
    }
    if (scene)
        appendRange(scene);
    emit sceneSelectionChanged(m_selection);
}

// Clears both members without a signal, so a caller has to refresh whatever displays the
// selection.
void CSceneSelector::reset()
{
    m_anchor = nullptr;
    m_selection.clear();
}

void CSceneSelector::appendUnselected(CSceneLive *scene)
{
    if (scene && !m_selection.contains(scene))
        m_selection.append(scene);
}

// Needs a non-null anchor and scene, which both callers ensure. Appends from the anchor to the
// scene inclusive, in walking order, and adds nothing when the project or either bank is null.
void CSceneSelector::appendRange(CSceneLive *scene)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    CSceneBank *from = m_anchor->bank();
    CSceneBank *to = scene->bank();
    if (!project || !from || !to)
        return;
    const int a = project->bankIndex(from);
    const int b = project->bankIndex(to);
    const int p = from->indexOf(m_anchor);
    const int q = to->indexOf(scene);
    auto take = [this](const CSceneBank *bank, int i) {
        appendUnselected(static_cast<CSceneLive *>(bank->sceneAt(i)));
    };
    // Within one bank the loop counts up or down toward the scene; when both are the same scene,
    // the downward loop takes it once.
    if (a == b) {
        if (p < q) {
            for (int i = p; i <= q; ++i)
                take(from, i);
        } else {
            for (int i = p; i >= q; --i)
                take(from, i);
        }
    } else if (a < b) {
        // Forward example: from index 2 of bank 0, which has 4 scenes, to index 1 of bank 2, this
        // takes 2 and 3, then all of bank 1, then 0 and 1.
        for (int i = p; i < from->count(); ++i)
            take(from, i);
        for (int k = a + 1; k < b; ++k) {
            const CSceneBank *bank = project->bankAt(k);
            for (int i = 0; bank && i < bank->count(); ++i)
                take(bank, i);
        }
        for (int i = 0; i <= q; ++i)
            take(to, i);
    } else {
        // The mirror image: from index 1 of bank 2 to index 2 of a 4-scene bank 0, this takes 1
        // and 0, bank 1 from last to first, then 3 and 2.
        for (int i = p; i >= 0; --i)
            take(from, i);
        for (int k = a - 1; k > b; --k) {
            const CSceneBank *bank = project->bankAt(k);
            for (int i = bank ? bank->count() - 1 : -1; i >= 0; --i)
                take(bank, i);
        }
        for (int i = to->count() - 1; i >= q; --i)
            take(to, i);
    }
}

#include "moc_CSceneSelector.cpp"
