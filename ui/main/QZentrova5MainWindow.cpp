/*
 * Runs the program's main window: it builds the pages, passes project work to its ProjectSession
 * and keeps the views in step with the engine. Start-up has two stages, first a project without
 * any page and then the pages. Until the pages exist, selection, bank and group are held in
 * members of the window, which is why the page pointers are tested for null throughout.
 * OnUpdateView brings the pages in line after a change, while a separate timer paces their regular
 * refresh and sleeps when neither engine nor user does anything. Work on the project's shared
 * state is bracketed by a QTimerLocker.
 */
#include "QZentrova5MainWindow.h"

#include "CEffectParameter.h"
#include "CEngineActivity.h"
#include "CMediaEffect.h"
#include "CMidiManager.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CSceneWithRack.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CTimeLine.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "ProjectSession.h"
#include "QBpmWidget.h"
#include "QBusyIndicator.h"
#include "QControlPanelWidget.h"
#include "QTMCView2DWidget.h"
#include "QFeatureBoardWidget.h"
#include "QSceneEditingToolsView.h"
#include "QSuperSceneProperties.h"
#include "QGlobalIni.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowBorderless.h"
#include "QSetupWidget.h"
#include "QTimerLocker.h"
#include "QTooltipLabel.h"
#include "QTouchWidget.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QWidgetDmxLevels.h"
#include "QZentrova5ProjectFileHandler.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "Zentrova5.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Timer period in milliseconds, 25 refreshes a second while it runs. With three quiet refreshes
// needed, sleep comes about 120 ms after the last refresh that saw the engine's tick count change.
constexpr int kRefreshMs = 40;
// Refreshes in a row that found nothing new before the refresh sleeps: the
// views see the last change at least twice, and a tick that was late by one
// period does not put them to sleep in the middle of a fade.
constexpr int kQuietRefreshesBeforeSleep = 3;
// Unscaled height; OnUpdateView passes it through QVexStyle::scaledLength before using it as the
// panel's maximum.
constexpr int kAttachedPanelHeight = 441;

} // namespace

// A person at the window may be about to look at something the refresh
// shows: any input keeps it awake or wakes it.
class RefreshInputWatcher : public QObject
{
public:
    // The window is also the QObject parent, so the watcher cannot outlive the pointer it keeps.
    explicit RefreshInputWatcher(QZentrova5MainWindow *window) : QObject(window), m_window(window) {}

    // Installed on the application object, so it sees events for every object on the main thread.
    // One key press may pass here several times on its way through the widgets, which does no
    // harm: the first pass wakes the refresh and the others only set the quiet count back to zero.
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::Drop:
            // While holdRefresh has stopped the timer the asleep flag is false, so input during a
            // long operation takes the other branch and leaves the timer stopped.
            if (m_window->m_refreshAsleep)
                m_window->wakeRefresh();
            else
                m_window->m_quietRefreshes = 0;
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; true would swallow the user's input for the
        // whole program.
        return false;
    }

private:
    QZentrova5MainWindow *m_window;
};

QZentrova5MainWindow::QZentrova5MainWindow(QWidget *parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
    , m_session(std::make_unique<ProjectSession>(*this))
{
    setObjectName(QStringLiteral("QZentrova5MainWindow"));
    setAcceptDrops(true);
    // Running from the constructor on, at first without an engine to watch; onRefreshPaced then
    // returns at once and the timer never sleeps.
    m_refreshTimer = new QTimer(this);
    // Before the views' own connections: each refresh is counted before
    // they read anything.
    connect(m_refreshTimer, &QTimer::timeout, this, &QZentrova5MainWindow::onRefreshPaced);
    // Whoever emits updateView thereby also wakes a sleeping refresh, so a change made by the user
    // is shown even over an idle engine.
    connect(this, &QZentrova5MainWindow::updateView, this, &QZentrova5MainWindow::wakeRefresh);
    m_refreshTimer->start(kRefreshMs);
    // Before the pages: they find the window while they are being built.
    IControllerWindow::install(this);
    CSceneSelectionView::install(this);
}

// Replaces the engine counter the refresh is paced by; null detaches it, as the destructor does.
// The old counter loses its callback before the new one is stored, so an engine that has been let
// go can no longer post to this window.
void QZentrova5MainWindow::setEngineActivity(CEngineActivity *activity)
{
    if (m_engineActivity == activity)
        return;
    if (m_engineActivity) {
        m_engineActivity->setWake(CEngineActivity::Wake());
        m_engineActivity->awake();
    }
    // Deleting a QObject also takes it out of the application's event filters, so no separate
    // removal is needed.
    delete m_refreshInputWatcher;
    m_refreshInputWatcher = nullptr;
    m_engineActivity = activity;
    m_quietRefreshes = 0;
    if (!activity) {
        // Without an engine nothing would wake a sleeping refresh: the callback is gone and so is
        // the input watcher. The timer is therefore started again and runs without pause.
        if (m_refreshAsleep)
            startRefresh();
        return;
    }
    // Starting from the present count keeps the first refresh from taking ticks that happened
    // before the attachment for new activity.
    m_seenEngineTicks = activity->ticks();
    // The engine thread posts; the window takes it on its own thread.
    activity->setWake([this] { QMetaObject::invokeMethod(this, &QZentrova5MainWindow::wakeRefresh, Qt::QueuedConnection); });
    m_refreshInputWatcher = new RefreshInputWatcher(this);
    qApp->installEventFilter(m_refreshInputWatcher);
}

// Either restarts a sleeping refresh or, when it is awake, just gives it three more quiet
// refreshes. It does not start a timer that holdRefresh stopped, because that state is not marked
// as asleep.
void QZentrova5MainWindow::wakeRefresh()
{
    if (!m_refreshAsleep) {
        m_quietRefreshes = 0;
        return;
    }
    startRefresh();
}

// Starts the timer whatever state it was in, held, asleep or running, which is why the end of a
// long operation calls this and not wakeRefresh.
void QZentrova5MainWindow::startRefresh()
{
    m_refreshAsleep = false;
    m_quietRefreshes = 0;
    if (m_engineActivity) {
        m_engineActivity->awake();
        // Read after the engine was told the refresh is awake, so that the next comparison counts
        // from this moment on.
        m_seenEngineTicks = m_engineActivity->ticks();
    }
    m_refreshTimer->start(kRefreshMs);
}

// Stopped for a long operation: neither the engine nor an input starts it
// again, hideBusyIndicator does.
void QZentrova5MainWindow::holdRefresh()
{
    // Stopped yet not marked asleep: wakeRefresh and the input watcher start the timer only when
    // the flag is set, so a false flag is what keeps them from doing it.
    m_refreshTimer->stop();
    m_refreshAsleep = false;
    if (m_engineActivity)
        m_engineActivity->awake();
}

// Decides at each timeout whether the refresh goes on. If the count moves from 70 to 71, the quiet
// count is 0; if it then stays at 71, the next three timeouts make it 1, 2 and 3, and the third
// asks the engine to agree to sleep.
void QZentrova5MainWindow::onRefreshPaced()
{
    if (!m_engineActivity)
        return;
    const quint64 ticks = m_engineActivity->ticks();
    if (ticks != m_seenEngineTicks) {
        m_seenEngineTicks = ticks;
        m_quietRefreshes = 0;
        return;
    }
    if (++m_quietRefreshes < kQuietRefreshesBeforeSleep)
        return;
    // The count just compared goes with the request. If the engine refuses, the timer keeps
    // running and three new quiet refreshes are needed before it is asked again.
    if (!m_engineActivity->sleep(ticks)) {
        m_quietRefreshes = 0;
        return;
    }
    // Stopping the timer here does not cut short the current timeout: the slots connected after
    // this one still run, so the views get this last refresh.
    m_refreshTimer->stop();
    m_refreshAsleep = true;
}

// Undoes in order what reaches the window from outside: saved layout, separate windows, callbacks,
// engine, undo steps and the project's edit state. All of it has to happen here, while the members
// are still valid, since QWidget deletes the child widgets only after this body.
QZentrova5MainWindow::~QZentrova5MainWindow()
{
    // Only a window that was built has a layout to remember.
    if (m_splitter) {
        QGlobalIni ini;
        ini.setValue(QStringLiteral("MainWindowSplitter"), m_splitter->saveState());
        if (m_controlPanelWindow) {
            // The mere presence of this key tells the next buildScreens to detach the panel, so an
            // attached panel has to remove it in the other branch.
            ini.setValue(QStringLiteral("ControlPanelWindowPos"), m_controlPanelWindow->saveGeometry());
            delete m_controlPanelWindow;
            m_controlPanelWindow = nullptr;
            m_controlPanel = nullptr;
        } else {
            ini.remove(QStringLiteral("ControlPanelWindowPos"));
        }
    }
    if (m_dmxLevels) {
        if (m_dmxLevels->isVisible())
            m_dmxLevels->close();
        delete m_dmxLevels;
    }
    if (m_bpmWidget) {
        // These callbacks are set on the class and not on one widget, so they would stay behind
        // after the window has gone.
        QBpmWidget::setPreferencesOpener(QBpmWidget::PreferencesOpener());
        QBpmWidget::setViewRefresh(QBpmWidget::ViewRefresh());
    }
    // The hook would post to the window's receiver, which goes with it.
    if (m_serviceReceiver) {
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->setInputIndicator(QtVexMappingManager::InputIndicator());
    }
    // Detaching can start the timer again if the refresh was asleep, so the timer is stopped after
    // this and not before.
    setEngineActivity(nullptr);
    m_refreshTimer->stop();
    QTooltipLabel::deleteShared();
    undoStackClear();
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        QTimerLocker lock("QZentrova5MainWindow::~QZentrova5MainWindow");
        // The project is not deleted here, so what its edit state holds for choosing a step is
        // cleared under the lock while the window still exists.
        project->editState().selectStep = nullptr;
    }
    // QWidget deletes the pages after this: they find no window by then.
    IControllerWindow::uninstall(this);
    CSceneSelectionView::uninstall(this);
}

// Null when the window has no parent or its parent is another kind of widget, so callers have to
// test the result.
QPXR5MainWindowBorderless *QZentrova5MainWindow::frame() const
{
    return qobject_cast<QPXR5MainWindowBorderless *>(parentWidget());
}

// Both stages in a row. They can also be called apart, for instance to read a project between
// them; the second stage then shows whatever the window holds by that time.
void QZentrova5MainWindow::initialize()
{
    startWithoutScreens();
    buildScreens();
}

// First stage: a project, an active page and the edit lock, all without a page widget.
// setActivePage and applyLock are called here already, so the page number is on record before
// there is anything to show.
void QZentrova5MainWindow::startWithoutScreens()
{
    // The mapping editor opens over this window and hands the keyboard back
    // to it.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->setMainWindow(this);

    // A project read before the screens shows its progress over the bare
    // window.
    if (!m_busyIndicator)
        m_busyIndicator = new QBusyIndicator(this);

    // Comes before the page is chosen because setActivePage also writes the page into the
    // project's edit state.
    createNewProject();

    QGlobalIni ini;
    if (readLockSettings()) {
        // Lock index 2 starts on the CONTROL page, any other stored lock on the TOUCH page.
        // Without a lock the start-up preference chooses between TOUCH and SETUP.
        setActivePage(m_lockIndex == 2 ? ControlPage : TouchPage);
        applyLock();
    } else {
        const bool touch = ini.value(QStringLiteral("StartupPreferences/TouchFullScreen"), false).toBool();
        setActivePage(touch ? TouchPage : SetupPage);
    }
    const QVariant lockEdit = ini.value(QStringLiteral("LockEditMode"));
    // A key that was never written counts as switched on, so only a stored false leaves this block
    // out.
    if (!lockEdit.isValid() || lockEdit.toBool()) {
        m_lockEditMode = true;
        // Nothing to reload yet: the flag alone.
        if (CZentrova5Project *project = CZentrova5Project::instance()) {
            QTimerLocker engineLock("QZentrova5MainWindow::startWithoutScreens");
            project->editState().editMode = true;
        }
    }

    connect(CMidiManager::instance(), &CMidiManager::deviceListChanged, this,
            &QZentrova5MainWindow::onMidiDeviceListChanged);
}

// Second stage; calling it again does nothing once the screens exist. Layout, menus and
// connections come first because the steps after them fill widgets and actions that these create.
void QZentrova5MainWindow::buildScreens()
{
    if (hasScreens())
        return;
    buildLayout();
    createMenus();
    createConnections();

    showProjectOnScreens();
    showActivePage();
    if (m_lockIndex != 0)
        showLock();

    QGlobalIni ini;
    if (ini.value(QStringLiteral("ControlPanelHidden"), false).toBool())
        setControlPanelHidden(true);
    // Present only if the panel had a window of its own when the program last closed. The panel
    // must be detached first, since the geometry is restored on the window that this creates.
    const QString panelKey = QStringLiteral("ControlPanelWindowPos");
    if (ini.contains(panelKey)) {
        onDetachControlPanelWindow();
        restoreGeometryOnScreens(m_controlPanelWindow, ini.value(panelKey).toByteArray());
    }
    OnUpdateView();
    // The refresh may have gone to sleep over an idle engine before there
    // was anything to refresh: the new views take their first look now.
    startRefresh();
}

// Hands the state gathered before the pages existed to the new widgets. A project from a file also
// gets its touch layout and freshly reset views, as in initProject, while a new project only has
// its differences from the defaults applied.
void QZentrova5MainWindow::showProjectOnScreens()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // The engine's side (edit mode, edited scene, steps) stands as the open
    // or whatever came after it left it; the screens only take it up.
    const QList<CSceneLive *> selection = m_selectedLiveScenes;
    const int bank = m_currentBankIndex;
    const int group = m_currentFixtureGroupIndex;
    QTimerLocker lock("QZentrova5MainWindow::showProjectOnScreens");
    if (m_projectFromFile) {
        // As initProject shows a project read from a file.
        applyTouchLayout();
        resetPageViews();
    }
    showTouchPageButton();
    if (m_controlPanel)
        m_controlPanel->setBackgroundImage(project->backgroundImagePath());
    setSelectedLiveScenes(selection);
    // A new project leaves the bank tabs as they are, as createNewProject does.
    if (m_projectFromFile || bank != 0)
        setCurrentBankIndex(bank);
    // For a new project group 0 is left alone, while a group 3 chosen before the screens existed
    // is applied. A project from a file has its group set in both cases, as the views have just
    // been reset.
    if (m_controlPanel && (m_projectFromFile || group != 0))
        m_controlPanel->setCurrentGroup(group);
    if (m_projectFromFile && m_controlPanel)
        m_controlPanel->view2D()->fitUntilMoved();
    // The tabs a trigger chose before there were any.
    if (m_sceneTools)
        m_sceneTools->setCurrentTab(m_sceneToolsTab);
    if (m_featureBoard)
        m_featureBoard->setCurrentPage(m_featureGroup);
}

void QZentrova5MainWindow::applyLanguage()
{
    const QGlobalIni ini;
    const QVariant language = ini.value(QStringLiteral("language"));
    // Without a stored choice language 0 is used.
    QtVexWord::instance()->setLanguage(language.isValid() ? language.toInt() : 0);
}

// --- project -------------------------------------------------------------------------------

void QZentrova5MainWindow::setProjectFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler)
{
    // Ownership passes on to the session; the caller's pointer is empty afterwards.
    m_session->setFileHandler(std::move(handler));
}

const QString &QZentrova5MainWindow::projectPath() const
{
    return m_session->path();
}

void QZentrova5MainWindow::createNewProject()
{
    m_session->createNew();
}

// Counterpart of initProject for a project that was not read from a file. The project must exist
// by now. It differs on purpose in its end state: the first bank's scenes are selected and edit
// mode is on, whereas an opened file starts with edit mode off.
void QZentrova5MainWindow::showNewProject()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    m_projectFromFile = false;

    showTouchPageButton();
    if (m_controlPanel)
        m_controlPanel->setBackgroundImage(project->backgroundImagePath());
    m_mappingMode = NoMapping;
    installStepSelection();

    // A new project opens on its one scene, ready to be edited.
    if (m_liveWidget) {
        // Blocked so that the selector's listeners do not react to a half-prepared window; the
        // control panel is given the same scenes explicitly further down.
        const QSignalBlocker blocker(m_liveWidget->sceneSelector());
        m_liveWidget->sceneSelector()->selectBank(project->bankAt(0));
    } else {
        // Without the live page the window keeps the selection itself. A missing first bank is
        // treated as an empty one and leaves nothing selected.
        m_selectedLiveScenes.clear();
        for (CScene *scene : project->bankAt(0) ? *project->bankAt(0) : CScenes())
            m_selectedLiveScenes << static_cast<CSceneLive *>(scene);
    }
    const QList<CSceneLive *> selection = selectedLiveScenes();
    // On an empty list value(0) yields a null pointer, so a project without scenes ends up with no
    // edited scene.
    setEditedScene(selection.value(0));
    setEditMode(true);
    if (m_controlPanel)
        m_controlPanel->setScenes(selection);

    OnUpdateView();
    Zentrova5::sendPatchToVisualizer();
}

bool QZentrova5MainWindow::saveProject(const QString &path)
{
    return m_session->save(path);
}

bool QZentrova5MainWindow::openProject(const QString &path)
{
    return m_session->open(path);
}

void QZentrova5MainWindow::addRecentFile(const QString &path)
{
    m_session->addRecentFile(path);
}

// Fits the fixed set of menu entries to the list: with two recent files, the entries from the
// third on are hidden and keep their old text unseen.
void QZentrova5MainWindow::updateRecentFileActions()
{
    const QStringList recent = ProjectSession::recentFiles();
    for (int i = 0; i < m_recentFileActions.size(); ++i) {
        QAction *action = m_recentFileActions.at(i);
        action->setVisible(i < recent.size());
        if (i >= recent.size())
            continue;
        // The number is filled in before the name, so a file name containing %1 or %2 is not taken
        // for a place marker. For the first entry and a file tour.x this gives "&1 tour.x".
        action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(recent.at(i)).fileName()));
        // The text shows the bare file name only; the full path travels in the data, where
        // onActionOpenRecentProject picks it up.
        action->setData(recent.at(i));
    }
}

bool QZentrova5MainWindow::closeProject()
{
    return m_session->confirmClose();
}

bool QZentrova5MainWindow::loadProject(const QString &path)
{
    return m_session->load(path);
}

// Runs the given read with view updates put off: OnUpdateView then merely notes that it was asked.
// The old flag value comes back on every way out, including an exception, and nested calls stay
// closed until the outermost ends. The caller has to follow up with updateViewIfPending.
void QZentrova5MainWindow::whileProjectOpens(const std::function<void()> &read)
{
    // Rebuilding and first painting a large plan (every beam's item and
    // picture) takes longer than the read itself: only the busy indicator
    // paints meanwhile.
    QScopedValueRollback<bool> later(m_openingProject, true);
    read();
}

// Makes up for the updates put off while a project was opening; many requests end in one pass. It
// works only after whileProjectOpens has returned, as OnUpdateView would otherwise just set the
// pending mark again.
void QZentrova5MainWindow::updateViewIfPending()
{
    if (m_viewUpdatePending)
        OnUpdateView();
}

// Brings a project that has been read onto the screen. The order matters: missing media first,
// since that can change the banks, then the pages, and last the general check for missing files,
// which may open a dialog of its own.
void QZentrova5MainWindow::finishProjectLoad()
{
    // Before the screens take the project up: a super scene whose media
    // stays missing leaves its bank.
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        project->offerMissingLegacyMedia([this](const QList<QPair<QString, CSuperSceneTLBlockMedia *>> &missing) {
            QtVexBrokenLinkFixerDialog dialog(this);
            for (const auto &entry : missing)
                dialog.addMediaBlock(entry.first, entry.second);
            dialog.exec();
        });
    }
    initProject();
    if (m_controlPanel) {
        m_controlPanel->setCurrentGroup(0);
        // Whatever the plan showed before, the opened patch is all in view.
        m_controlPanel->view2D()->fitUntilMoved();
    }
    checkForMissingFiles(false);
}

bool QZentrova5MainWindow::loadPatch(const QString &path)
{
    return m_session->importPatch(path);
}

bool QZentrova5MainWindow::loadScenes(const QString &path)
{
    return m_session->importScenes(path);
}

// Without a touch page the configuration stays as it is, so a layout already held there is neither
// lost nor overwritten before showProjectOnScreens applies it.
void QZentrova5MainWindow::storeTouchLayout()
{
    if (m_touchWidget)
        m_touchWidget->storeLayout(m_viewConfiguration.touchDockState, m_viewConfiguration.touchZooms);
}

void QZentrova5MainWindow::applyTouchLayout()
{
    if (m_touchWidget)
        m_touchWidget->applyLayout(m_viewConfiguration.touchDockState, m_viewConfiguration.touchZooms);
}

bool QZentrova5MainWindow::writeProjectFile(QXmlStreamWriter &writer)
{
    return m_session->write(writer);
}

bool QZentrova5MainWindow::readProjectFile(QXmlStreamReader &reader)
{
    return m_session->read(reader);
}

void QZentrova5MainWindow::loadPreviousProject()
{
    m_session->loadPrevious();
}

// Switches the window over to a project from a file. Everything that refers to the earlier scenes
// is reset first; then selection, edited scene, bank and edit mode are set from the project. With
// no project it does nothing.
void QZentrova5MainWindow::initProject()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker lock("QZentrova5MainWindow::initProject ");
    m_projectFromFile = true;
    resetPages();
    showTouchPageButton();
    if (m_controlPanel)
        m_controlPanel->setBackgroundImage(project->backgroundImagePath());
    startRefresh();
    m_mappingMode = NoMapping;

    setSelectedLiveScenes(project->selectedLiveScenes());
    // The scene the file marks for editing (its button carries the edit bar)
    // is the one EDIT works on, as after a click on it.
    // A project of one scene and no mark opens with that scene in the editor.
    QList<CSceneLive *> selection = selectedLiveScenes();
    // Two scenes are enough to know that there is no single one, so the search ends there. One
    // scene in the third bank becomes the edited scene; with two scenes and no mark, none does.
    // The scene goes into the local list only, for the setEditedScene call below.
    if (selection.isEmpty()) {
        QList<CScene *> scenes;
        for (int b = 0; b < project->bankCount() && scenes.size() < 2; ++b)
            scenes += *project->bankAt(b);
        if (scenes.size() == 1)
            selection << static_cast<CSceneLive *>(scenes.first());
    }
    if (!selection.isEmpty())
        setEditedScene(selection.first());
    installStepSelection();
    setCurrentBankIndex(project->selectedLiveBank());
    setEditMode(false);
    OnUpdateView();
}

// Clears the widgets only and leaves the window's own members and the edited scene alone.
// showProjectOnScreens relies on that, as it resets the views in the middle of restoring those
// values.
void QZentrova5MainWindow::resetPageViews()
{
    if (m_controlPanel)
        m_controlPanel->clearViews();
    if (m_sceneTools)
        m_sceneTools->reset();
    if (m_setupWidget)
        m_setupWidget->initPage();
    if (m_liveWidget)
        m_liveWidget->reset();
}

void QZentrova5MainWindow::resetPages()
{
    // The edited scene is let go before the views are cleared and before new scenes are chosen.
    setEditedScene(nullptr);
    resetPageViews();
    m_selectedLiveScenes.clear();
    m_currentBankIndex = 0;
    m_currentFixtureGroupIndex = 0;
    // As the tools' own reset goes back to FEATURES.
    m_sceneToolsTab = QSceneEditingToolsView::TabFeatures;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // OnUpdateView would also end a recording, but while a project opens it only notes the
    // request, so it is stopped here directly.
    if (manager && manager->isRecording())
        manager->stopRecording();
}

bool QZentrova5MainWindow::canQuit()
{
    return m_session->confirmQuit();
}

// An empty path does not clear the session's path; it only builds the title anew.
void QZentrova5MainWindow::setCurrentFile(const QString &path)
{
    if (path.isEmpty())
        updateWindowTitle(isWindowModified());
    else
        m_session->setPath(path);
}

void QZentrova5MainWindow::updateWindowTitle(bool)
{
    // Qt draws the "*" in place of the mark while the window is modified.
    setWindowTitle(m_session->title() + QStringLiteral("[*]"));
}

QDialogMessage *QZentrova5MainWindow::createVersionWarning()
{
    return m_session->createVersionWarning();
}

bool QZentrova5MainWindow::onActionSaveProject(bool)
{
    return m_session->saveFromMenu();
}

bool QZentrova5MainWindow::onActionSaveProjectAs(bool)
{
    return m_session->saveAsFromMenu();
}

void QZentrova5MainWindow::onActionNewProject()
{
    m_session->newFromMenu();
}

void QZentrova5MainWindow::onActionOpenExistingProject()
{
    m_session->openFromDialog();
}

void QZentrova5MainWindow::onActionOpenRecentProject()
{
    // sender() is set only while a signal is being delivered, so this slot does nothing when
    // called directly.
    if (auto *action = qobject_cast<QAction *>(sender()))
        m_session->openRecent(action->data().toString());
}

void QZentrova5MainWindow::onActionImportPatchProject()
{
    m_session->importPatchFromDialog();
}

void QZentrova5MainWindow::onActionImportScenesProject()
{
    m_session->importScenesFromDialog();
}

void QZentrova5MainWindow::onActionCheckForMissingFile()
{
    checkForMissingFiles(true);
}

void QZentrova5MainWindow::onClose()
{
    if (canQuit())
        QCoreApplication::quit();
}

// --- pages and refresh -----------------------------------------------------------------------

QPXR5AdvancedPushButton *QZentrova5MainWindow::pageButton(int page) const
{
    // Button ids in the group are the page numbers. Null before the buttons exist or for a number
    // without a button.
    return m_pageButtons ? static_cast<QPXR5AdvancedPushButton *>(m_pageButtons->button(page)) : nullptr;
}

// Records the page in the window and in the project's edit state, and shows it if there are
// widgets. Entering SETUP also empties that page's scenes and fixture data, even if SETUP was
// already active; onMainMenuChanged filters out such repeats.
void QZentrova5MainWindow::setActivePage(int page)
{
    QTimerLocker lock("QZentrova5MainWindow::setActivePage ");
    m_activePage = page;
    showActivePage();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    project->editState().activePage = page;
    if (page == SetupPage) {
        // A reference, so the project's own list is emptied. Between the deletion and clear() it
        // holds pointers to deleted scenes, which is why the lock taken at the top spans both
        // steps.
        QList<CScene *> &scenes = project->setupPageScenes();
        // The SETUP page keeps one scene at a time; whatever is listed goes.
        qDeleteAll(scenes);
        scenes.clear();
        clearFixtureDataHash(project->setupPageData());
    }
}

void QZentrova5MainWindow::showActivePage()
{
    const int page = m_activePage;
    if (m_pageButtons) {
        // Checking the button from code must not come back as a page change by the user.
        const QSignalBlocker blocker(m_pageButtons);
        if (QAbstractButton *button = m_pageButtons->button(page))
            button->setChecked(true);
    }
    // One test stands for all three pages, and the one on m_lockAction below also covers
    // m_lockButton, so these have to be created together.
    if (m_setupWidget) {
        m_setupWidget->setVisible(page == SetupPage);
        m_liveWidget->setVisible(page == ControlPage);
        m_touchWidget->setVisible(page == TouchPage);
    }
    if (m_lockAction) {
        m_lockAction->setEnabled(page != SetupPage);
        m_lockButton->setEnabled(page != SetupPage);
    }
    updateLockButtonStyle();
}

// Choosing the page already shown is ignored; going on would clear the SETUP page's scenes for
// nothing.
void QZentrova5MainWindow::onMainMenuChanged(int page)
{
    if (page == m_activePage)
        return;
    setActivePage(page);
    OnUpdateView();
}

// Takes the mapping mode, the active page, the touch page and the panels from the current state in
// one pass, and can be called as often as needed. During an opening it only sets the pending mark,
// and updateViewIfPending makes up for it later.
void QZentrova5MainWindow::OnUpdateView()
{
    if (m_openingProject) {
        m_viewUpdatePending = true;
        return;
    }
    m_viewUpdatePending = false;
    for (int i = 0; i < m_mappingActions.size(); ++i) {
        QAction *action = m_mappingActions.at(i);
        const QSignalBlocker blocker(action);
        // An action's place in the list is its mapping mode: in mode 1 the second action is
        // checked and the others are not. Signals are blocked so that this is not taken for a
        // click.
        action->setChecked(i == m_mappingMode);
    }
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        if (m_mappingMode != NoMapping) {
            manager->startRecording(m_mappingMode);
        } else if (manager->isRecording()) {
            // Recording ends only once, when the mode has gone back to none; the focus then
            // returns to the window so that its keys work again.
            manager->stopRecording();
            setFocus();
        }
    }

    if (m_activePage == SetupPage && m_setupWidget) {
        m_setupWidget->refreshView();
        // Only an attached panel is limited in height; in a window of its own it may grow freely.
        if (m_controlPanel && !isControlPanelDetached())
            m_controlPanel->setMaximumHeight(QVexStyle::scaledLength(kAttachedPanelHeight));
    } else if (m_activePage == ControlPage && m_liveWidget) {
        m_liveWidget->updateSceneSelection();
    }
    if (m_touchWidget)
        m_touchWidget->refresh();
    if (m_controlPanel)
        m_controlPanel->updateView();
    if (m_sceneTools) {
        m_sceneTools->setScenes(selectedLiveScenes());
        m_sceneTools->updateView();
    }
    if (m_blockProperties)
        m_blockProperties->OnUpdateView();

    // A scene an undone addition or a removal took out of the project must
    // not stay selected.
    const CZentrova5Project *project = CZentrova5Project::instance();
    if (m_liveWidget && project) {
        CSceneSelector *selector = m_liveWidget->sceneSelector();
        // A copy is walked because removeScene changes the selector's own selection. If A and B
        // are selected and B no longer belongs to a bank, only A remains selected.
        const QList<CSceneLive *> selection = selector->selectedScenes();
        for (CSceneLive *scene : selection) {
            if (!project->bankOfScene(scene))
                selector->removeScene(scene);
        }
    }
}

// If the page being hidden is the active one, the window moves to CONTROL, so the user is not left
// on a page without a button.
void QZentrova5MainWindow::hideTouchPage()
{
    if (m_touchButton)
        m_touchButton->hide();
    if (m_activePage == TouchPage) {
        setActivePage(ControlPage);
        OnUpdateView();
    }
}

void QZentrova5MainWindow::showTouchPageButton()
{
    if (m_touchButton)
        m_touchButton->show();
}

// Two sources: the live page's selector once it exists, before that the window's own list. The
// window's list is not kept up to date afterwards, so read the selection through this method.
QList<CSceneLive *> QZentrova5MainWindow::selectedLiveScenes() const
{
    return m_liveWidget ? m_liveWidget->sceneSelector()->selectedScenes() : m_selectedLiveScenes;
}

IUndoCommandView *QZentrova5MainWindow::liveSceneView() const
{
    return m_liveWidget;
}

// The selector's signals are left on here, so its listeners follow the change;
// setSelectedLiveScenes blocks them and informs the control panel itself. Before the live page
// exists this has no effect.
void QZentrova5MainWindow::chooseLiveScenes(const QList<CSceneLive *> &scenes)
{
    if (m_liveWidget)
        m_liveWidget->sceneSelector()->setSelectedScenes(scenes);
}

void QZentrova5MainWindow::updateLiveSceneSelection()
{
    if (m_liveWidget)
        m_liveWidget->updateSceneSelection();
}

// With several scenes selected the last in the list counts as the current one; null if none is
// selected.
CSceneLive *QZentrova5MainWindow::currentLiveScene() const
{
    const QList<CSceneLive *> scenes = selectedLiveScenes();
    return scenes.isEmpty() ? nullptr : scenes.last();
}

void QZentrova5MainWindow::setSelectedLiveScenes(const QList<CSceneLive *> &scenes)
{
    if (!m_liveWidget) {
        m_selectedLiveScenes = scenes;
        return;
    }
    {
        const QSignalBlocker blocker(m_liveWidget->sceneSelector());
        m_liveWidget->sceneSelector()->setSelectedScenes(scenes);
    }
    if (m_controlPanel)
        m_controlPanel->setScenes(scenes);
}

int QZentrova5MainWindow::currentBankIndex() const
{
    return m_liveWidget ? m_liveWidget->currentBankIndex() : m_currentBankIndex;
}

void QZentrova5MainWindow::setCurrentBankIndex(int index)
{
    if (m_liveWidget)
        m_liveWidget->setCurrentBankIndex(index);
    else
        m_currentBankIndex = index;
}

// -1 stands for no effect: on another page, before the live page exists, without a selector or
// with no button checked.
int QZentrova5MainWindow::selectedFxIndex() const
{
    if (m_activePage != ControlPage || !m_liveWidget)
        return -1;
    const QButtonGroup *selector = m_liveWidget->effectSelector();
    return selector ? selector->checkedId() : -1;
}

void QZentrova5MainWindow::onMidiDeviceListChanged()
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshAllFeedback();
}

// --- mapping, edit modes and lock -------------------------------------------------------------

void QZentrova5MainWindow::setMappingMode(int kind)
{
    m_mappingMode = kind;
    OnUpdateView();
}

void QZentrova5MainWindow::onMappingButtonClicked(bool)
{
    auto *action = qobject_cast<QAction *>(sender());
    if (!action)
        return;
    const int requested = m_mappingActions.indexOf(action);
    // Clicking the active mode again switches it off: in mode 2, a click on action 2 gives no
    // mapping, and a click on action 1 changes straight to mode 1.
    setMappingMode(requested == m_mappingMode ? int(NoMapping) : requested);
}

// --- busy indicator and splash -----------------------------------------------------------------

void QZentrova5MainWindow::showBusyIndicator(const QString &text)
{
    if (m_splash && m_splash->isVisible())
        return;
    m_busyShown = true;
    setCursor(Qt::WaitCursor);
    if (m_busyIndicator) {
        m_busyIndicator->setGeometry(rect());
        m_busyIndicator->start(text);
    }
    holdRefresh();
}

void QZentrova5MainWindow::setBusyIndicatorText(const QString &text)
{
    if (m_busyIndicator && m_busyIndicator->isVisible())
        m_busyIndicator->addMessage(text);
}

void QZentrova5MainWindow::hideBusyIndicator()
{
    if (m_splash && m_splash->isVisible())
        return;
    m_busyShown = false;
    setCursor(Qt::ArrowCursor);
    // While a project is still opening the indicator is told so through its argument, and the
    // event processing below is left out as well.
    if (m_busyIndicator)
        m_busyIndicator->stop(!m_openingProject);
    startRefresh();
    // The views paint what the long operation left, once the engine is free;
    // what the user did meanwhile waits until the operation has ended.
    if (!m_openingProject)
        QTimerLocker::processEventsWhenFree();
}

void QZentrova5MainWindow::showSplashScreen(int kind)
{
    if (m_splash)
        m_splash->deleteLater();
    m_splash = new QZentrova5SplashScreen(kind == 1, this);
    m_splash->show();
    m_splash->raise();
    m_splash->setFocus();
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents, 10);
}

// accept() makes the dialog emit finished, and that signal also queues a missing-file check that
// was put off.
void QZentrova5MainWindow::hideSplashScreen()
{
    if (!m_splash)
        return;
    m_splash->accept();
    m_splash->hide();
}

void QZentrova5MainWindow::closeSplashScreen()
{
    hideSplashScreen();
    // The window manager focuses the start-up splash as it comes up, and the
    // program may read that only after the splash has gone: the hidden splash
    // would become the active window and take every key. Without a window of
    // its own that late news reaches nothing, and the frame's focus counts.
    if (m_splash)
        m_splash->releaseWindow();
    // The queued call from the splash's finished signal may still arrive later; it finds the flag
    // cleared and returns, so the check runs once.
    runDeferredMissingFileCheck();
}

void QZentrova5MainWindow::runDeferredMissingFileCheck()
{
    if (!m_deferredMissingFileCheck)
        return;
    // Cleared before the check, because the check may open a dialog whose event loop delivers the
    // queued second call, and because a visible splash would have to set the flag anew.
    m_deferredMissingFileCheck = false;
    checkForMissingFiles(false);
}

QZentrova5SplashScreen *QZentrova5MainWindow::splashScreen() const
{
    return m_splash;
}

// With reportNone the user is also told when nothing is missing, as the menu command wants; the
// check after loading stays silent in that case.
void QZentrova5MainWindow::checkForMissingFiles(bool reportNone)
{
    if (m_splash && m_splash->isVisible()) {
        // However the splash goes (closed by start-up, clicked away, run
        // out), the check follows it once; the dialog would open under it.
        if (!m_deferredMissingFileCheck)
            connect(m_splash, &QDialog::finished, this, &QZentrova5MainWindow::runDeferredMissingFileCheck,
                    Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
        m_deferredMissingFileCheck = true;
        return;
    }
    QtVexBrokenLinkFixerDialog *dialog = createMissingFilesDialog();
    if (!dialog)
        return;
    if (!dialog->isEmpty()) {
        dialog->exec();
        // The repairs may have changed the background path, so it is read again from the project
        // after the dialog.
        if (CZentrova5Project *project = CZentrova5Project::instance(); project && m_controlPanel)
            m_controlPanel->setBackgroundImage(project->backgroundImagePath());
    } else if (reportNone) {
        if (QVexApplication *app = QVexApplication::instance())
            app->information(this, QtVexWord::tr("Check for missing files"), QtVexWord::tr("No missing file found"));
    }
    dialog->deleteLater();
}

// Collects the background, timeline media, file parameters of effects and touch icons whose files
// are absent. The result can be empty but is null only without a project. The caller shows the
// dialog and disposes of it, as checkForMissingFiles does with deleteLater.
QtVexBrokenLinkFixerDialog *QZentrova5MainWindow::createMissingFilesDialog()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return nullptr;
    // The repairs are the project's: the dialog hands them to the targets
    // the application installed.
    auto *dialog = new QtVexBrokenLinkFixerDialog(this);
    // An empty path means that no file was chosen and is not reported. A path that leads to a
    // folder is, since only a regular file counts as present.
    auto missing = [](const QString &path) { return !path.isEmpty() && !QFileInfo(path).isFile(); };
    const QString background = project->backgroundImagePath();
    if (missing(background))
        dialog->addBackgroundImage(background);
    // Large projects hold many timeline items and touch controls: the
    // window keeps painting while they are looked at.
    for (int b = 0; b < project->bankCount(); ++b) {
        for (CScene *scene : *project->bankAt(b)) {
            auto *withRacks = dynamic_cast<CSceneWithRack *>(scene);
            if (!withRacks)
                continue;
            for (CRackForScene *rack : withRacks->racks()) {
                if (auto *timeline = dynamic_cast<CRackForSceneWithTimeline *>(rack)) {
                    for (CTimeLine *track : timeline->timeLines()) {
                        for (CTimeLineBlock *block : track->blocks()) {
                            QTimerLocker::processEventsWhenFree();
                            auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(block);
                            if (media && missing(media->mediaPath()))
                                dialog->addMediaBlock(media->mediaPath(), media);
                        }
                    }
                } else if (auto *effectRack = dynamic_cast<CRackForSceneWithEffect *>(rack)) {
                    const QSharedPointer<CEffect> effect = effectRack->effect();
                    if (!effect)
                        continue;
                    for (CEffectParameter *parameter : effect->parameters()) {
                        // Other parameter types may hold text as well; only for a file parameter
                        // is the text treated as a path.
                        if (parameter->type() == CEffectParameter::TypeFile && missing(parameter->text()))
                            dialog->addEffectParameter(parameter->text(), parameter);
                    }
                }
            }
        }
    }
    for (CTouchPage *page : project->touchPages()) {
        for (CTouchControl *control : page->controls()) {
            QTimerLocker::processEventsWhenFree();
            // A control with a preset icon does not depend on its icon path, so a stale path there
            // is passed over.
            if (!control->presetIcon() && missing(control->iconPath()))
                dialog->addTouchControl(control->iconPath(), control);
        }
    }
    return dialog;
}

QWidgetDmxLevels *QZentrova5MainWindow::dmxLevelsWindow() const
{
    return m_dmxLevels;
}

void QZentrova5MainWindow::onActionOpenDmxOut()
{
    QTimerLocker lock("QZentrova5MainWindow::onActionOpenDmxOut ");
    // Created on first use and then kept, so closing the window and opening it again shows the
    // same one.
    if (!m_dmxLevels)
        m_dmxLevels = new QWidgetDmxLevels(this);
    if (!m_dmxLevels->isVisible())
        m_dmxLevels->show();
}

// --- events ------------------------------------------------------------------------------------

void QZentrova5MainWindow::keyPressEvent(QKeyEvent *event)
{
    // Space toggles each selected scene on its own: if A plays and B stands still, A stops and B
    // starts. In edit mode a scene is placed at its current time before it starts, or with Ctrl at
    // the beginning; outside edit mode Ctrl makes no difference.
    if (event->key() == Qt::Key_Space) {
        {
            QTimerLocker lock("QZentrova5MainWindow::keyPressEvent ");
            CZentrova5Project *project = CZentrova5Project::instance();
            const bool fromStart = event->modifiers() & Qt::ControlModifier;
            for (CSceneLive *scene : selectedLiveScenes()) {
                if (!project)
                    break;
                if (project->isPlayingScene(scene)) {
                    project->stopScene(scene, false);
                    continue;
                }
                if (isEditMode())
                    scene->seek(fromStart ? VEXTime() : scene->currentTime());
                project->startScene(scene, false);
            }
        }
        // Emitted after the inner block has released the lock, so the receivers do not run under
        // it.
        emit updateView();
    } else if ((event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11) && m_touchFullScreen) {
        setTouchFullScreen(false);
    }
    QMainWindow::keyPressEvent(event);
}

void QZentrova5MainWindow::resizeEvent(QResizeEvent *event)
{
    if (m_busyIndicator) {
        // The indicator lies over the window outside any layout, so it has to be fitted by hand
        // whenever the size changes.
        m_busyIndicator->setGeometry(rect());
        m_busyIndicator->move(rect().topLeft());
    }
    QMainWindow::resizeEvent(event);
}

void QZentrova5MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing is the application's decision: the questions first, then quit.
    event->ignore();
    onClose();
}

void QZentrova5MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // A drag without a project is not accepted, so Qt does not offer its drop to this window.
    if (ProjectSession::droppedProject(event->mimeData()).isEmpty())
        return;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void QZentrova5MainWindow::dropEvent(QDropEvent *event)
{
    m_session->openDropped(ProjectSession::droppedProject(event->mimeData()));
}

void QZentrova5MainWindow::changeEvent(QEvent *event)
{
    // Qt sends this event when setWindowModified changes the state, so the title follows without
    // the callers having to see to it.
    if (event->type() == QEvent::ModifiedChange)
        updateWindowTitle(isWindowModified());
    QMainWindow::changeEvent(event);
}

#include "moc_QZentrova5MainWindow.cpp"
