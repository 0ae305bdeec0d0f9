#pragma once

#include <QList>
#include <QObject>

class CSceneBank;
class CSceneLive;

// The live scenes selected on the CONTROL page, in the order they were
// selected. Every change of the selection is announced.
class CSceneSelector : public QObject
{
    Q_OBJECT

public:
    explicit CSceneSelector(QObject *parent = nullptr);

    const QList<CSceneLive *> &selectedScenes() const { return m_selection; }
    // Exactly the scenes of the bank, in bank order; no change when that is
    // the selection already.
    void selectBank(CSceneBank *bank);
    // No change when the selection is that list already.
    void setSelection(const QList<CSceneLive *> &scenes);
    // Nothing when the scene is not selected.
    void removeScene(CSceneLive *scene);

signals:
    void sceneSelectionChanged(QList<CSceneLive *> newSelections);

private:
    QList<CSceneLive *> m_selection;
};
