#pragma once

#include "IUndoCommandView.h"

#include <QList>
#include <QString>
#include <QWidget>

class CSceneLive;
class IUndoCommandView;
class QAction;
class QFixtureView;
class QGroupTabBar;
class QLabel;
class QPXR5AdvancedPushButton;
class QSplitter;
class QTMCView2DWidget;

// The lower part of the main window: one tab per fixture group of the
// project over the 2D plan and, beside it, the scene editing tool bar on the
// CONTROL and TOUCH pages or the setup limitations panel on SETUP. Choosing a tab makes that group the current one
// of the whole window. It can be detached into a window of its own.
class QControlPanelWidget : public QWidget, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QControlPanelWidget(QWidget *parent = nullptr);
    ~QControlPanelWidget() override;

    // The full refresh from the project; nothing while the panel is hidden.
    void updateView();
    // Before the project is replaced: nothing of the old one stays on the
    // plan (the main window resets the scene tools it built).
    void clearViews();
    // Makes the group current: its tab, its fixtures enabled on the plan and
    // all their beams selected.
    void setCurrentGroup(int index);
    int currentGroupIndex() const;
    // After the project's beam selection changed: the plan shows it (the
    // main window refreshes the feature board it built).
    void refreshSelection();
    // The live scenes selected on the CONTROL page, for the scene tools.
    void setScenes(const QList<CSceneLive *> &scenes);
    const QList<CSceneLive *> &scenes() const { return m_scenes; }
    // The scene editing tool bar the main window builds; it stands beside
    // the plan on the CONTROL and TOUCH pages.
    void setSceneToolsView(QWidget *tools, IUndoCommandView *listener);
    // The setup limitations panel the SETUP page builds; it stands beside
    // the plan on the SETUP page in place of the scene tools.
    void setLimitationsPanel(QWidget *limitations);
    // The scene editing tool bar, the view its commands refresh; null until
    // the main window gives it.
    QWidget *sceneToolsView() const;
    // The tool bar as the screen a command refreshes.
    IUndoCommandView *sceneToolsListener() const { return m_sceneToolsListener; }
    // Refreshes the tool bar (its feature board included) from the project.
    void updateSceneTools();
    void setBackgroundImage(const QString &path);
    const QString &backgroundImage() const { return m_backgroundImage; }
    // Opens the in-place rename of a group's tab.
    void renameGroupTab(int index);

    // Detached, the panel has no height limit and no detach action.
    void setDetached(bool detached);
    bool isDetached() const { return m_detached; }

    QGroupTabBar *tabBar() const { return m_tabBar; }
    QAction *detachAction() const { return m_detachAction; }
    QPXR5AdvancedPushButton *newGroupButton() const { return m_newGroupButton; }
    QWidget *previousGroupButton() const { return m_previousButton; }
    QWidget *nextGroupButton() const { return m_nextButton; }
    QSplitter *splitter() const { return m_splitter; }
    QTMCView2DWidget *view2D() const { return m_view2D; }
    QFixtureView *fixtureView() const { return m_fixtureView; }
    // What the scene names show.

signals:
    void detachWindow();

public slots:
    void OnUpdateView() override;
    void onSceneSelectionChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private slots:
    void onCloseTab(int index);
    void onTabRenamed(int index);
    void onCurrentChanged(int index);
    void onTabMoved(int fromIndex, int toIndex);
    void onNewGroup();
    void onDetachPressed();

private:
    void buildLayout();
    void connectSignals();
    void restoreSplitter();
    // One tab per group, each mapped to its group.
    void refreshTabs();
    // Sends the tabs' mappings their feedback: on for the current group.
    void sendGroupFeedback(int current);
    static void markModified();
    static QObject *mainWindow();

    QWidget *m_labelArea = nullptr;
    QGroupTabBar *m_tabBar = nullptr;
    QWidget *m_previousButton = nullptr;
    QWidget *m_nextButton = nullptr;
    QPXR5AdvancedPushButton *m_newGroupButton = nullptr;
    QAction *m_detachAction = nullptr;
    QSplitter *m_splitter = nullptr;
    QFixtureView *m_fixtureView = nullptr;
    QTMCView2DWidget *m_view2D = nullptr;
    QWidget *m_toolsArea = nullptr;
    QWidget *m_sceneTools = nullptr;
    IUndoCommandView *m_sceneToolsListener = nullptr;
    QWidget *m_limitations = nullptr;
    QList<CSceneLive *> m_scenes;
    QString m_backgroundImage;
    bool m_detached = false;
    bool m_equalShares = false;
};
