#pragma once

#include <QList>

class CSceneLive;

// A screen that shows the live scene selection. The scene commands change
// the selection through this, so that they know no screen's class.
class CSceneSelectionView
{
public:
    virtual ~CSceneSelectionView() = default;

    virtual QList<CSceneLive *> selectedLiveScenes() const = 0;
    // The selection as it is shown, nothing else follows it.
    virtual void setSelectedLiveScenes(const QList<CSceneLive *> &scenes) = 0;
    // The selection an undo step brings back: the screen follows it as it
    // follows the user's own choice (edited scene, steps).
    virtual void followSceneSelection(const QList<CSceneLive *> &scenes) = 0;
};
