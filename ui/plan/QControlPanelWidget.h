#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class CSceneLive;
class CZentrova5Project;
class QAction;
class QFixtureView;
class QLabel;
class QSplitter;
class QTabBar;
class QTMCView2DWidget;

// The lower part of the main window: one tab per fixture group of the
// project over the 2D plan and the scene editing tool bar. It can be
// detached into a window of its own.
//
// Until the full panel is built it shows the fixture view, whose canvas
// holds every fixture of the project with those outside the current group
// disabled, and a tool bar that names the scenes it was given.
class QControlPanelWidget : public QWidget
{
    Q_OBJECT

public:
    explicit QControlPanelWidget(QWidget *parent = nullptr);

    // The full refresh from the project; nothing while the panel is hidden.
    void updateView();
    // Before the project is replaced: nothing of the old one stays on screen.
    void clearViews();
    // Shows the group's tab and refreshes.
    void setCurrentGroup(int index);
    int currentGroupIndex() const;
    // The live scenes selected on the CONTROL page, for the scene tools.
    void setScenes(const QList<CSceneLive *> &scenes);
    const QList<CSceneLive *> &scenes() const { return m_scenes; }
    // The scene editing tool view, refreshed at once after every change of
    // fixture data.
    QWidget *sceneToolsView() const;
    void updateSceneTools();
    void setBackgroundImage(const QString &path);
    const QString &backgroundImage() const { return m_backgroundImage; }

    // Detached, the panel has no height limit and no detach action.
    void setDetached(bool detached);
    bool isDetached() const { return m_detached; }

    QTabBar *tabBar() const { return m_tabBar; }
    QAction *detachAction() const { return m_detachAction; }
    QTMCView2DWidget *view2D() const { return m_view2D; }
    QFixtureView *fixtureView() const { return m_fixtureView; }
    // What the stand-in tool bar shows.
    QString toolsText() const;

signals:
    void detachWindow();

public slots:
    void OnUpdateView();

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void onCurrentChanged(int index);
    void onDetachPressed();

private:
    void rebuildPlan();

    QWidget *m_labelArea = nullptr;
    QTabBar *m_tabBar = nullptr;
    QAction *m_detachAction = nullptr;
    QSplitter *m_splitter = nullptr;
    QFixtureView *m_fixtureView = nullptr;
    QTMCView2DWidget *m_view2D = nullptr;
    QLabel *m_tools = nullptr;
    QList<CSceneLive *> m_scenes;
    QString m_backgroundImage;
    bool m_detached = false;
};
