#pragma once

#include <QList>
#include <QObject>

class CSceneBank;
class CSceneLive;

// The live scenes selected on the CONTROL page, in the order they were
// selected, possibly across banks, and the anchor Shift ranges start from.
// Every change of the list is announced with the list itself; the last
// selected scene is the one the main window edits.
class CSceneSelector : public QObject
{
    Q_OBJECT

public:
    explicit CSceneSelector(QObject *parent = nullptr);

    const QList<CSceneLive *> &selectedScenes() const { return m_selection; }
    int count() const { return m_selection.size(); }
    bool isSelected(CSceneLive *scene) const { return m_selection.contains(scene); }
    // Null past the end.
    CSceneLive *sceneAt(int index) const { return m_selection.value(index); }

    // The scene alone, and the anchor; announced only when the list changed.
    void selectScene(CSceneLive *scene);
    // Appended and made the anchor unless already selected.
    void addScene(CSceneLive *scene);
    void removeScene(CSceneLive *scene);
    void removeScenes(const QList<CSceneLive *> &scenes);
    void removeScenesOfBank(CSceneBank *bank);
    // Exactly the scenes of the bank, in bank order; no change when the
    // selection holds them all already, in whatever order.
    void selectBank(CSceneBank *bank);
    // No change when the selection is that list already, in that order.
    void setSelectedScenes(const QList<CSceneLive *> &scenes);
    // From the anchor to the scene, across banks, in the direction of the
    // click so that the clicked scene ends the list. Without a selected
    // anchor they select the scene alone.
    void selectRange(CSceneLive *scene);
    void addRange(CSceneLive *scene);
    // Nothing selected and no anchor, silently: the project is replaced.
    void reset();

signals:
    void sceneSelectionChanged(const QList<CSceneLive *> &newSelections);

private:
    void appendRange(CSceneLive *scene);
    void appendUnselected(CSceneLive *scene);

    QList<CSceneLive *> m_selection;
    CSceneLive *m_anchor = nullptr;
};
