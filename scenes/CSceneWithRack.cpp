/*
 * Keeps a scene's list of racks and derives the scene's type, content name and duration from the
 * first one. Inserting at the front can therefore change what kind of scene it is. The scene owns
 * its racks and deletes them.
 */
#include "CSceneWithRack.h"

#include "CRack.h"

CSceneWithRack::~CSceneWithRack()
{
    qDeleteAll(m_racks);
    m_racks.clear();
}

VEXTime CSceneWithRack::duration() const
{
    if (m_racks.isEmpty())
        return VEXTime::fromEngineTicks(1);
    return m_racks.first()->duration();
}

void CSceneWithRack::play()
{
    // Set before isPlaying() is asked, so the racks get their first tick at once unless the scene
    // is paused.
    m_playing = 1;
    if (isPlaying() && !m_paused) {
        for (CRackForScene *r : qAsConst(m_racks))
            r->onSceneTick();
    }
}

void CSceneWithRack::stop()
{
    // The racks' tick hook would follow here, but never runs once stopped.
    m_playing = 0;
}

void CSceneWithRack::setDuration(const VEXTime &duration)
{
    for (CRackForScene *r : qAsConst(m_racks))
        r->setDuration(duration);
}

void CSceneWithRack::insertRack(CRackForScene *rack, int index)
{
    if (!rack)
        return;
    if (index < 0 || index >= m_racks.size())
        m_racks.append(rack);
    else
        m_racks.insert(index, rack);
}

int CSceneWithRack::sceneType() const
{
    if (m_racks.isEmpty())
        return TypeStatic;
    switch (m_racks.first()->type()) {
    case CRackForScene::KindTimeline: return TypeSuperScene;
    case CRackForScene::KindSteps: return TypeSteps;
    default: return TypeEffects;
    }
}

QString CSceneWithRack::contentName() const
{
    switch (sceneType()) {
    case TypeStatic: return QStringLiteral("STATIC");
    case TypeEffects: return QStringLiteral("FX");
    // Reached only with at least one rack, because an empty list counts as TypeStatic, so first()
    // is valid.
    default: return m_racks.first()->typeText();
    }
}

void CSceneWithRack::setSelectedRackIndex(int i)
{
    if (i >= 0 && i < m_racks.size())
        m_selectedRack = i;
}
