/*
 * Holds what a show needs to play: the scenes it owns, borrowed lists of playing scenes and
 * mapping areas, and the universe buffers. InsertScene and NewScene list a scene and set its show;
 * DeleteScene undoes both. Playing is tracked apart from that, by addPlayingScene and
 * removePlayingScene, which also run the scene's play and stop.
 */
#include "CShowWithScene.h"

#include "CMappingItem.h"
#include "CSceneLive.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexWord.h"

#include <QDebug>

#include <exception>

CShowWithScene::CShowWithScene()
    : m_universeBuffers(GetUniverseCount())
{
}

CShowWithScene::~CShowWithScene()
{
    // Every area belongs to its mapping rack, which deletes it; the show
    // only lists them for the plan and the refresh after fixture moves.
    m_mappingItems.clear();
    // These are plain pointers that the list does not own, so it is emptied without deleting; only
    // m_scenes deletes scenes.
    m_playingScenes.clear();
    qDeleteAll(m_scenes);
    m_scenes.clear();
}

void CShowWithScene::DeleteUniverse()
{
    CShow::DeleteUniverse();
    m_universeBuffers.ensureUniverses(GetUniverseCount());
}

void CShowWithScene::AddUniverse()
{
    // The count must rise before the buffers are sized from it, or the new universe could be left
    // without one.
    CShow::AddUniverse();
    m_universeBuffers.ensureUniverses(GetUniverseCount());
}

void CShowWithScene::SetUniverseCount(int count)
{
    CShow::SetUniverseCount(count);
    m_universeBuffers.ensureUniverses(GetUniverseCount());
}

// A null scene is listed too, which is why the walks over m_scenes test each pointer and why the
// unfiltered count includes such entries.
CScene *CShowWithScene::InsertScene(CScene *scene, int index)
{
    try {
        if (index < 0)
            m_scenes.append(scene);
        else
            m_scenes.insertScene(index, scene);
        if (scene)
            scene->setShow(this);
        return scene;
    } catch (const std::exception &) {
        qWarning() << "CShow::InsertScene";
        return nullptr;
    }
}

CScene *CShowWithScene::NewScene()
{
    try {
        QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
        CScene *scene = builder ? builder->createScene() : nullptr;
        if (!scene)
            return nullptr;
        scene->setName(QtVexWord::tr("New Scene"));
        m_scenes.append(scene);
        scene->setShow(this);
        return scene;
    } catch (const std::exception &) {
        qWarning() << "CShow::InsertScene";
        return nullptr;
    }
}

bool CShowWithScene::DeleteScene(CScene *scene)
{
    try {
        m_scenes.removeOne(scene);
        if (scene)
            scene->setShow(nullptr);
        return true;
    } catch (const std::exception &) {
        qWarning() << "CShow::DeleteScene";
        return false;
    }
}

int CShowWithScene::GetNumberofScene(bool enabledOnly) const
{
    if (!enabledOnly)
        return m_scenes.count();
    int n = 0;
    for (const CScene *scene : m_scenes) {
        if (scene && scene->isEnabled())
            ++n;
    }
    return n;
}

CScene *CShowWithScene::GetScene(int index) const
{
    return m_scenes.sceneAt(index);
}

// The first match wins when names repeat. With enabledOnly the index still counts disabled scenes:
// with A disabled and B enabled, B gives 1, which suits GetScene but not the list from
// getScenes(true), where B is at 0.
int CShowWithScene::GetSceneIndex(const QString &name, bool enabledOnly) const
{
    for (int i = 0; i < m_scenes.size(); ++i) {
        const CScene *scene = m_scenes.at(i);
        if (scene && scene->name() == name && (!enabledOnly || scene->isEnabled()))
            return i;
    }
    return -1;
}

CScenes CShowWithScene::getScenes(bool enabledOnly) const
{
    if (!enabledOnly)
        return m_scenes;
    CScenes result;
    for (CScene *scene : m_scenes) {
        if (scene && scene->isEnabled())
            result.append(scene);
    }
    return result;
}

void CShowWithScene::addPlayingScene(CSceneLive *scene)
{
    if (!scene)
        return;
    if (!m_playingScenes.contains(scene))
        m_playingScenes.append(scene);
    scene->play();
}

void CShowWithScene::removePlayingScene(CSceneLive *scene)
{
    if (!scene)
        return;
    // The scene leaves the list before its stop runs, so isPlayingScene is already false during
    // that call.
    m_playingScenes.removeAll(scene);
    scene->stop();
}

bool CShowWithScene::isPlayingScene(const CSceneLive *scene) const
{
    return m_playingScenes.contains(const_cast<CSceneLive *>(scene));
}

QByteArray *CShowWithScene::GetUniverseBuffer(int universe)
{
    // The second modulo brings negative numbers into range, as % keeps the sign: -1 becomes 255,
    // and 256 becomes 0.
    const int i = ((universe % 256) + 256) % 256;
    return i < m_universeBuffers.buffers.size() ? &m_universeBuffers.buffers[i] : nullptr;
}

void CShowWithScene::insertMappingItem(CMappingItem *item, int index)
{
    if (!item)
        return;
    // An index equal to the size is valid and also appends. Duplicates are not checked for.
    if (index < 0 || index > m_mappingItems.size())
        m_mappingItems.append(item);
    else
        m_mappingItems.insert(index, item);
}

void CShowWithScene::removeMappingItem(CMappingItem *item)
{
    m_mappingItems.removeAll(item);
}

void CShowWithScene::RefreshMappingAreas()
{
    for (CMappingItem *item : qAsConst(m_mappingItems))
        UpdateMappingArea(item);
}
