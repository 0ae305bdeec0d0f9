#pragma once

#include "CDmxBufferSet.h"
#include "CScene.h"
#include "CShow.h"

#include <QList>

class CMappingItem;
class CSceneLive;

// The show as it plays: every scene, the scenes that play in the order they
// were started, the universe buffers the engine renders into and the
// pixel-mapping areas of the plan.
class CShowWithScene : public CShow
{
public:
    CShowWithScene();
    ~CShowWithScene() override;

    // The universe buffers only ever grow: a lower count keeps the extra ones.
    void DeleteUniverse() override;
    void AddUniverse() override;
    void SetUniverseCount(int count) override;
    // The project reads and writes the show.
    bool LoadFile(QXmlStreamReader &) override { return false; }
    bool Save(QXmlStreamWriter &) override { return false; }

    // A negative index appends. The show owns the scene from then on.
    virtual CScene *InsertScene(CScene *scene, int index);
    // Null when the installed core builder makes no scenes.
    virtual CScene *NewScene();
    // Takes the scene out of the list without deleting it; the caller owns it.
    virtual bool DeleteScene(CScene *scene);
    virtual void UpdateMappingArea(CMappingItem *) {}

    int GetNumberofScene(bool enabledOnly) const;
    CScene *GetScene(int index) const;
    int GetSceneIndex(const QString &name, bool enabledOnly) const;
    CScenes getScenes(bool enabledOnly) const;

    // Appends once; the scene's play runs on every call.
    void addPlayingScene(CSceneLive *scene);
    // Every occurrence goes; the scene's stop runs on every call.
    void removePlayingScene(CSceneLive *scene);
    const QList<CSceneLive *> &playingScenes() const { return m_playingScenes; }
    bool isPlayingScene(const CSceneLive *scene) const;

    // Universe from 0, taken modulo 256; null for one the show has no
    // buffer for.
    QByteArray *GetUniverseBuffer(int universe);
    CDmxBufferSet &universeBuffers() { return m_universeBuffers; }

    const QList<CMappingItem *> &mappingItems() const { return m_mappingItems; }
    // A negative or too large index appends. The item stays its rack's.
    void insertMappingItem(CMappingItem *item, int index);
    void appendMappingItem(CMappingItem *item) { insertMappingItem(item, -1); }
    // Every occurrence; the item is not deleted.
    void removeMappingItem(CMappingItem *item);
    bool containsMappingItem(const CMappingItem *item) const { return m_mappingItems.contains(const_cast<CMappingItem *>(item)); }
    void RefreshMappingAreas();

protected:
    CScenes m_scenes;
    QList<CMappingItem *> m_mappingItems;
    CDmxBufferSet m_universeBuffers;
    QList<CSceneLive *> m_playingScenes;
};
