#pragma once

#include "IUndoCommandView.h"

#include <QList>
#include <QWidget>

#include <functional>

class CFixture;
class CRackForSceneWithTimeline;
class CSceneLive;
class CZentrova5Project;
class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QFeatureBoardWidget;
class QMenu;
class QMixerWidget;
class QPXR5AdvancedPushButton;
class QToolBar;
class QToolButton;
class QtTimeLineLiveWidget;
class QVexFloatEdit;
class QVexIntEdit;
class IControllerWindow;

// The lower half of the control panel: the editing modes (EDIT, BLIND,
// LIVE), the tabs FEATURES, TIMELINE and MIXER with their panels, and the
// tool bar of the shown tab. The scene list and the editing flags belong to
// the control panel and the main window; this view reads and sets them.
class QSceneEditingToolsView : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    enum Tab { TabFeatures = 0, TabTimeLine = 1, TabMixer = 2 };

    explicit QSceneEditingToolsView(QWidget *parent = nullptr);
    ~QSceneEditingToolsView() override;

    // No refresh of its own.
    void setScenes(const QList<CSceneLive *> &scenes);
    const QList<CSceneLive *> &scenes() const { return m_scenes; }

    void updateView();
    void reset();
    int currentTab() const { return m_currentTab; }
    // Shows the tab's panel without a refresh.
    void setCurrentTab(int tab);
    void updateCommandStates();
    void refreshFeatureBoard();
    int featureBoardPage() const;
    void setFeatureBoardPage(int page);
    void setMixerFolded(bool folded);

    QFeatureBoardWidget *featureBoard() const { return m_featureBoard; }
    QMixerWidget *mixer() const { return m_mixer; }
    QtTimeLineLiveWidget *timeLineWidget() const { return m_timeLine; }
    QAbstractButton *modeButton(int id) const;
    QAbstractButton *tabButton(int id) const;
    QToolBar *beamToolBar() const { return m_beamToolBar; }
    QToolBar *timeLineToolBar() const { return m_timeLineToolBar; }
    QMenu *gridMenu() const { return m_gridMenu; }
    // The command actions by their trigger codes 19 to 26, 51 to 53 and 57;
    // null for any other code.
    QAction *commandAction(int triggerActionCode) const;
    QAction *snapAction() const { return m_snapAction; }
    // Beat divisions a scene of that length spans at the tempo; at least 1.
    static int beatDivisionsFor(qint64 durationMs, double bpm);

public slots:
    // Commands given the tool bar as their view refresh it through this.
    void OnUpdateView() override { updateView(); }
    void onTabButtonPressed(int id);
    void onModeButtonClicked(int id);
    void onGlobalPreviousButtonClicked();
    void onGlobalNextButtonClicked();
    void onGlobalPauseButtonToggled(bool bPaused);
    void onGlobalStopButtonClicked();
    void onBeamOffButtonClicked();
    void onBeamOnButtonClicked();
    void onBeamCenterButtonClicked();
    void onResetAllFixturesClicked();
    void onResetSelectedFixturesClicked();
    void onSnapshotAllValuesClicked();
    void onSnapshotAdjustedValuesClicked();
    void onSaveAdjustedValuesClicked();
    void onTimeLinePlayClicked();
    void onTimeLineStopClicked();
    void onTimeLinePlayFromCurrentTime();
    void onTimeLineSnapClicked();
    void onTimeLineEasyEditingActiveClicked();
    void onBpmValueChanging(float fValue);
    void onBpmValueChanged(float fValue);
    void onOffsetChanging(int value);
    void onTimerUpdate();
    void onEditModeMenu(QPoint pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QToolBar *addToolBar(QLayout *layout);
    QAction *addCommand(QToolBar *bar, const QString &text, int icon, int triggerActionCode, bool checkable = false);
    QAction *addTimeLineAction(QToolBar *bar, const QString &text, int icon, bool checkable);
    void buildGridMenu();
    void updateSaveAndSnapshotStates();
    void updateFeaturesTabText(bool editMode);
    // The first scene in the timeline, editable only while it is the edited one.
    void updateTimeLine(const CSceneLive *editedScene);
    void updateControlPanelHeight();
    void applyBeamChange(const char *label, int kind);
    // The timeline buttons' step on the first scene in the timeline, under
    // the engine lock; the window's view follows.
    void driveTimeLineScene(const char *label, const std::function<void(CZentrova5Project *, CSceneLive *)> &step);
    void resetFixtures(const QList<CFixture *> &fixtures);
    QList<CFixture *> groupFixtures() const;
    QList<CFixture *> selectedFixtures() const;
    void snapshotIntoNewScene(CSceneLive *scene, const QString &text);
    IControllerWindow *window() const;
    CRackForSceneWithTimeline *shownTimeLineRack() const;
    void setGridMode(int mode);
    // Selects the scenes on the live page and edits the last one.
    void editScenes(const QList<CSceneLive *> &scenes);

    QList<CSceneLive *> m_scenes;
    int m_currentTab = -1;
    QPXR5AdvancedPushButton *m_editButton = nullptr;
    QPXR5AdvancedPushButton *m_blindButton = nullptr;
    QPXR5AdvancedPushButton *m_liveButton = nullptr;
    QButtonGroup *m_modeGroup = nullptr;
    QMenu *m_editMenu = nullptr;
    QAction *m_lockEditAction = nullptr;
    QButtonGroup *m_tabGroup = nullptr;
    QPXR5AdvancedPushButton *m_tabs[3] = {};
    QList<QPair<int, QAction *>> m_commands;
    QPXR5AdvancedPushButton *m_playButton = nullptr;
    QAction *m_snapAction = nullptr;
    QAction *m_overlapAction = nullptr;
    QAction *m_stretchAction = nullptr;
    QAction *m_loopAction = nullptr;
    QAction *m_autoScrollAction = nullptr;
    QActionGroup *m_resizeModeGroup = nullptr;
    QFeatureBoardWidget *m_featureBoard = nullptr;
    QtTimeLineLiveWidget *m_timeLine = nullptr;
    QMixerWidget *m_mixer = nullptr;
    QToolBar *m_beamToolBar = nullptr;
    QToolBar *m_scenesToolBar = nullptr;
    QToolBar *m_timeLineToolBar = nullptr;
    QToolButton *m_gridButton = nullptr;
    QMenu *m_gridMenu = nullptr;
    QToolButton *m_timeViewButton = nullptr;
    QToolButton *m_beatsViewButton = nullptr;
    QWidget *m_tempoRow = nullptr;
    QWidget *m_offsetRow = nullptr;
    QVexFloatEdit *m_tempoEdit = nullptr;
    QVexIntEdit *m_offsetEdit = nullptr;
};
