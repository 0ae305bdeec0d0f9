#include "CSceneSelector.h"

#include "CSceneBank.h"
#include "CSceneLive.h"

CSceneSelector::CSceneSelector(QObject *parent) : QObject(parent) {}

void CSceneSelector::selectBank(CSceneBank *bank)
{
    QList<CSceneLive *> scenes;
    if (bank) {
        for (CScene *scene : qAsConst(*bank)) {
            if (auto *live = dynamic_cast<CSceneLive *>(scene))
                scenes << live;
        }
    }
    setSelection(scenes);
}

void CSceneSelector::setSelection(const QList<CSceneLive *> &scenes)
{
    if (scenes == m_selection)
        return;
    m_selection = scenes;
    emit sceneSelectionChanged(m_selection);
}

void CSceneSelector::removeScene(CSceneLive *scene)
{
    if (m_selection.removeAll(scene) > 0)
        emit sceneSelectionChanged(m_selection);
}

#include "moc_CSceneSelector.cpp"
