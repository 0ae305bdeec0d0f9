#pragma once

#include <functional>

class CSceneLive;
class CStep;

// What the engine needs to know of the main window's editing: the window
// writes it under the engine lock whenever its mode, page or edited scene
// changes, and the engine and the playback code read only this record, never
// a widget.
struct CEngineEditState
{
    enum Page { SetupPage = 0, ControlPage = 1, TouchPage = 2 };

    // Scene edit mode of the main window.
    bool editMode = false;
    // LIVE EDIT: the edited scene is shown in the views but kept out of the
    // DMX output.
    bool liveEditMode = false;
    // The scene open in the editor; the window clears it before the scene
    // goes away.
    CSceneLive *editedScene = nullptr;
    int activePage = ControlPage;

    // Asked to select the step a stopped edited scene stood on. It may be
    // called on the engine thread (a fade-out ending), so the window queues
    // the selection to itself.
    std::function<void(CStep *step)> selectStep;

    // The edited scene as the window reports it: only while the CONTROL or
    // TOUCH page is active.
    CSceneLive *currentEditedScene() const
    {
        return activePage == ControlPage || activePage == TouchPage ? editedScene : nullptr;
    }
    bool isSceneEditMode() const { return editMode; }
    bool isLiveEditMode() const { return editMode && liveEditMode; }
    // The scene being edited in scene edit mode, null otherwise.
    CSceneLive *sceneInEdit() const { return editMode ? currentEditedScene() : nullptr; }
};
