#pragma once

#include "IUndoCommandView.h"

#include <QList>
#include <QString>

class CDmxFixtureData;
class CFixture;
class CFixtureBeam;
class CFPXChannel;
class CFPXPreset;
class CSceneLive;
class CStep;
class CTriggerMappingControl;
class CZentrovaTouchControl;
class FixtureDataHash;
class IFixtureDataView;
class QControlPanelWidget;
class QLiveWidget;
class QObject;
class QSceneEditingToolsView;
class QTimer;
class QTouchWidget;
class QWidget;

// What the pages ask of the controller's main window, which hosts them: its
// pages, edit modes, lock, selections and refresh. The window installs
// itself on construction; the pages ask installed(), which is null while no
// window is up (a page on its own in a test), and must answer null then.
// The pages' own classes are only named here: a page reaches another
// page's widget through its accessor only when it may link that page.
class IControllerWindow : public IUndoCommandView
{
public:
    enum Page { SetupPage = 0, ControlPage = 1, TouchPage = 2 };
    // The trigger kinds mapped from the tool bar and the menu; NoMapping
    // when none is.
    enum { NoMapping = 6 };

    virtual ~IControllerWindow() = default;

    // The window constructed last of those still alive.
    static IControllerWindow *installed();
    // installed()'s own widget, or null.
    static QWidget *installedWidget();
    // installed() as the screen that shows the fixture-data tables, or null.
    static IFixtureDataView *installedFixtureDataView();
    static void install(IControllerWindow *window);
    static void uninstall(IControllerWindow *window);

    // The window as a widget: the parent of its dialogs, the widget whose
    // "modified" mark the title shows.
    virtual QWidget *windowWidget() = 0;

    // --- pages --------------------------------------------------------------------
    virtual int activePage() const = 0;
    // Null until the screens are built, and for a page the window does not show.
    virtual QLiveWidget *liveWidget() const = 0;
    virtual QControlPanelWidget *controlPanel() const = 0;
    virtual QSceneEditingToolsView *sceneTools() const = 0;
    virtual QTouchWidget *getTouchWidget() const = 0;
    virtual bool isControlPanelDetached() const = 0;
    virtual void hideTouchPage() = 0;
    virtual void showTouchPageButton() = 0;
    virtual void resetPages() = 0;
    // Views connect its timeout to their own periodic update.
    virtual QTimer *refreshTimer() const = 0;
    // Every view updates from the project (the window's updateView signal).
    virtual void requestViewUpdate() = 0;
    // OnUpdateView, the refresh every command gives the window, redraws the
    // window's own controls only.
    virtual void showBusyIndicator(const QString &text) = 0;
    virtual void hideBusyIndicator() = 0;

    // --- the CONTROL page's scenes -------------------------------------------------
    virtual QList<CSceneLive *> selectedLiveScenes() const = 0;
    virtual CSceneLive *currentLiveScene() const = 0;
    virtual int currentBankIndex() const = 0;
    // For the libraries below the CONTROL page, which cannot name it: the
    // page as the view live-scene commands report to, the scenes chosen on
    // it as a click would (the window hears of it), and its selection shown
    // again.
    virtual IUndoCommandView *liveSceneView() const = 0;
    virtual void chooseLiveScenes(const QList<CSceneLive *> &scenes) = 0;
    virtual void updateLiveSceneSelection() = 0;

    // --- edit modes, lock and selections ---------------------------------------------
    virtual CSceneLive *editedScene() const = 0;
    virtual void setEditedScene(CSceneLive *scene) = 0;
    virtual bool isEditMode() const = 0;
    virtual void setEditMode(bool on) = 0;
    virtual bool isBlindEditMode() const = 0;
    virtual void setBlindEditMode(bool on) = 0;
    virtual bool lockEditMode() const = 0;
    virtual void setLockEditMode(bool on) = 0;
    // 0 while the edit lock is off, 2 with CONTROL locked, 4 with TOUCH.
    virtual int lockIndex() const = 0;
    virtual void setMappingMode(int kind) = 0;
    virtual const QList<CStep *> &selectedSteps() const = 0;
    virtual void onStepSelectionChanged(QList<CStep *> steps) = 0;
    virtual void onSetupSelectionChanged(QList<CFixture *> fixtures) = 0;
    virtual int currentFixtureGroupIndex() const = 0;
    virtual void setCurrentFixtureGroupIndex(int index) = 0;

    // --- fixture data of the current mode -----------------------------------------------
    virtual IFixtureDataView *fixtureDataView() = 0;
    virtual CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create) = 0;
    virtual void changeFixtureData(const FixtureDataHash &changes) = 0;
    virtual void turnOfFeature(const QList<CFixtureBeam *> &beams, int kind) = 0;
    virtual void turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel) = 0;
    virtual void turnOffColor(const QList<CFixtureBeam *> &beams) = 0;
    virtual void turnOffDimmer(const QList<CFixtureBeam *> &beams) = 0;
    virtual void turnOffPanTilt(const QList<CFixtureBeam *> &beams) = 0;
    virtual void turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset) = 0;

    // --- touch links -------------------------------------------------------------------
    virtual CZentrovaTouchControl *createTouchControl(int kind) = 0;
    virtual bool linkTouchControl(CZentrovaTouchControl *touch, CTriggerMappingControl *control) = 0;
    virtual CZentrovaTouchControl *addMappingControlToTouch(int kind, CTriggerMappingControl *control) = 0;
};
