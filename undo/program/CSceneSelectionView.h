#pragma once

#include <QList>

class CSceneLive;

// A screen that shows the live scene selection. The scene commands change
// the selection through this, so that they know no screen's class. The main
// window installs itself; installed() is null while no such screen is up.
class CSceneSelectionView
{
public:
    virtual ~CSceneSelectionView() = default;

    // The view installed last of those still installed.
    static CSceneSelectionView *installed();
    static void install(CSceneSelectionView *view);
    static void uninstall(CSceneSelectionView *view);

    virtual QList<CSceneLive *> selectedLiveScenes() const = 0;
    // The selection as it is shown, nothing else follows it.
    virtual void setSelectedLiveScenes(const QList<CSceneLive *> &scenes) = 0;
    // The selection an undo step brings back: the screen follows it as it
    // follows the user's own choice (edited scene, steps).
    virtual void followSceneSelection(const QList<CSceneLive *> &scenes) = 0;
};
