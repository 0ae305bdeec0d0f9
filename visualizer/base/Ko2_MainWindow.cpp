/*
 * Builds the main window in two steps and keeps its docks, status bar, title and overlays up to
 * date. The constructor makes only the overlays; initialize then asks for the link and adds the
 * docks, the tool bar and the status labels. Events and slots can arrive between the two, so the
 * methods that write to a label or move a dock test the pointer first. The view mode switch, the
 * layout reset and the layout record all work on the one dock array, indexed by DockIndex.
 */
#include "Ko2_MainWindow.h"

#include "CDockWidget.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "QBusyIndicator.h"
#include "QMainWindowBorderless.h"
#include "QMessageWidget.h"
#include "Ko2_Style.h"
#include "QtVexWord.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QSplashScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>

Ko2_MainWindow *Ko2_MainWindow::s_instance = nullptr;

Ko2_MainWindow::Ko2_MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    s_instance = this;
    // The overlays exist from the start: the link slots ask whether the
    // window is busy before the window is initialised.
    m_busyIndicator = new QBusyIndicator(this);
    m_busyIndicator->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_messageOverlay = new QMessageWidget(this);
    m_messageOverlay->setWindowFlag(Qt::WindowStaysOnTopHint);
    m_messageOverlay->hide();
}

Ko2_MainWindow::~Ko2_MainWindow()
{
    // The splash has no parent to delete it. The QPointer reads null once a deferred deletion has
    // run, so it is not deleted twice.
    delete m_splash;
    // A window made later has already put itself here and must stay.
    if (s_instance == this)
        s_instance = nullptr;
}

void Ko2_MainWindow::showSplashScreen()
{
    if (m_splash)
        return;
    m_splash = new QSplashScreen(QPixmap(QStringLiteral(":/images/background")).scaled(480, 270));
    m_splash->setObjectName(QStringLiteral("Ko2Splash"));
    m_splash->show();
}

void Ko2_MainWindow::closeSplashScreen()
{
    if (!m_splash)
        return;
    // finish waits for the top-level window to appear before it closes the splash.
    m_splash->finish(window());
    // The object lives until the event loop deletes it; only then does m_splash become null and
    // hasSplashScreen return false.
    m_splash->deleteLater();
}

void Ko2_MainWindow::initialize()
{
    // The first 3D view makes the link once its OpenGL context is ready;
    // until the views exist the window stands in for it.
    if (CKorvo2App *app = CKorvo2App::instance())
        app->setupLink();
    createDocks();
    // The view mode action alone stands for the tool bar until its other
    // actions come.
    auto *toolBar = addToolBar(QStringLiteral("Main"));
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setMovable(false);
    m_viewModeAction = toolBar->addAction(QtVexWord::tr("Build view"), this, &Ko2_MainWindow::toggleViewMode);
    m_viewModeAction->setObjectName(QStringLiteral("actionViewMode"));
    if (Ko2_Style *style = Ko2_Style::instance())
        m_viewModeAction->setIcon(*style->glyphIcon(0xE93F));
    m_status = new QLabel(this);
    statusBar()->addWidget(m_status);
    m_points = new QLabel(this);
    statusBar()->addPermanentWidget(m_points);
    m_frameRate = new QLabel(this);
    statusBar()->addPermanentWidget(m_frameRate);
    m_renderer = new QLabel(this);
    statusBar()->addPermanentWidget(m_renderer);
    m_openGL = new QLabel(this);
    statusBar()->addPermanentWidget(m_openGL);
    // Comes after the labels are made, since it returns without effect while m_status is null.
    refreshControllerStatus();
    setSaveEnabled(false);
    updateTitle();
}

void Ko2_MainWindow::createDocks()
{
    // Title, id, whether the panel scrolls; the panels come with their own
    // pieces, the docks hold empty places meanwhile.
    const struct
    {
        const char *title;
        int id;
        bool scrolls;
    } docks[DockCount] = {{"Visual Settings", 1, false},
                          {"Objects", 2, false},
                          {"Properties", 4, true},
                          {"Positions wizard", 8, true},
                          {"Fixtures", 16, true}};
    // The table must keep the order of DockIndex, because the row number is the index in m_docks.
    // The id is a separate number: the positions wizard is m_docks[3] but has id 8 and the name
    // "dock8".
    for (int i = 0; i < DockCount; ++i) {
        auto *dock = new CDockWidget(QString::fromLatin1(docks[i].title), docks[i].id, this, docks[i].scrolls);
        dock->setObjectName(QStringLiteral("dock%1").arg(docks[i].id));
        dock->setContentWidget(new QWidget);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        m_docks[i] = dock;
    }
    // Each call lays the second dock over the first, so the three share one place with tabs in the
    // order Properties, Fixtures, Positions wizard.
    tabifyDockWidget(m_docks[PropertiesDock], m_docks[FixturesDock]);
    tabifyDockWidget(m_docks[FixturesDock], m_docks[PositionsWizardDock]);
    setTabPosition(Qt::AllDockWidgetAreas, QTabWidget::North);
    // Hidden docks match m_buildView, which starts false.
    for (CDockWidget *dock : m_docks)
        dock->hide();
}

QMenuBar *Ko2_MainWindow::frameMenuBar()
{
    if (auto *frame = qobject_cast<QMainWindowBorderless *>(parentWidget()))
        return frame->menuBar();
    // QMainWindow makes an empty menu bar on the first call if there is none, so the result is not
    // null.
    return menuBar();
}

void Ko2_MainWindow::toggleViewMode()
{
    // Stands in for the whole switch, which also rearranges the 3D views.
    m_buildView = !m_buildView;
    for (CDockWidget *dock : m_docks) {
        if (dock)
            dock->setVisible(m_buildView);
    }
    // Properties shares its place with two other docks and would otherwise stay behind whichever
    // tab was last in front.
    if (m_buildView && m_docks[PropertiesDock])
        m_docks[PropertiesDock]->raise();
    // The text names the view the next press leads to: once the build view is on, it reads "Live
    // view".
    if (m_viewModeAction)
        m_viewModeAction->setText(m_buildView ? QtVexWord::tr("Live view") : QtVexWord::tr("Build view"));
}

void Ko2_MainWindow::onResetAllWindowToDefaultTriggered()
{
    CDockWidget *const arranged[] = {m_docks[VisualSettingsDock], m_docks[ObjectsDock], m_docks[PropertiesDock],
                                     m_docks[PositionsWizardDock]};
    // All four leave the layout before any returns, so the old splits and tabs do not shape the
    // new one. Before initialize the first null entry ends the call with nothing moved.
    for (CDockWidget *dock : arranged) {
        if (!dock)
            return;
        removeDockWidget(dock);
    }
    for (CDockWidget *dock : arranged) {
        addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->setFloating(false);
        // removeDockWidget also hides the dock, so it has to be shown again.
        dock->show();
    }
    tabifyDockWidget(m_docks[PropertiesDock], m_docks[PositionsWizardDock]);
    m_docks[PropertiesDock]->raise();
}

void Ko2_MainWindow::recordDockLayout()
{
    // The Fixtures dock keeps no record.
    for (int i = VisualSettingsDock; i <= PositionsWizardDock; ++i) {
        if (m_docks[i])
            m_docks[i]->recordLayout();
    }
}

void Ko2_MainWindow::onExitTriggered()
{
    recordDockLayout();
    QCoreApplication::quit();
}

void Ko2_MainWindow::closeEvent(QCloseEvent *event)
{
    recordDockLayout();
    event->accept();
}

void Ko2_MainWindow::applyAlwaysOnTop(bool on)
{
    if (auto *frame = qobject_cast<QMainWindowBorderless *>(parentWidget())) {
        frame->setStayOnTop(on);
        return;
    }
    QWidget *frame = window();
    // Changing a window flag hides the window. One that was visible is shown again, one not yet
    // shown stays hidden.
    const bool visible = frame->isVisible();
    frame->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        frame->show();
}

bool Ko2_MainWindow::openLastProject()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    if (!configuration || configuration->lastProject.isEmpty())
        return false;
    // Reading project files comes with the project commands.
    CKoProject::instance()->newProject();
    return true;
}

void Ko2_MainWindow::setSaveEnabled(bool enabled)
{
    m_saveEnabled = enabled;
}

void Ko2_MainWindow::updateTitle()
{
    QString title;
    // Qt replaces "[*]" with an asterisk while the window is marked modified and with nothing
    // otherwise. A project "Tour" gives "Tour[*] - " followed by the product title.
    if (CKorvo2App *app = CKorvo2App::instance())
        title = app->projectDisplayName() + QStringLiteral("[*] - ");
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        title += configuration->productTitle();
    setWindowTitle(title);
    // When the window sits in a frame, the frame is the top-level window whose title the desktop
    // shows.
    window()->setWindowTitle(title);
}

void Ko2_MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The overlays cover the whole window, so that they read as the state of
    // the window and not of one of its parts.
    m_busyIndicator->setGeometry(rect());
    m_messageOverlay->reposition();
    // A resize may come before initialize; the call then returns because its label does not exist
    // yet.
    updateRendererInfo();
}

void Ko2_MainWindow::showBusyMessage(const QString &text)
{
    setCursor(Qt::WaitCursor);
    m_busyIndicator->setGeometry(rect());
    m_busyIndicator->start(text);
    // Lets the message be painted before the caller's long work blocks the event loop. Other
    // pending events run here too, so slots may be entered before this returns.
    QCoreApplication::processEvents();
}

void Ko2_MainWindow::hideBusyMessage()
{
    m_busyIndicator->stop();
    setCursor(Qt::ArrowCursor);
    QCoreApplication::processEvents();
}

bool Ko2_MainWindow::isBusy() const
{
    // isHidden asks about the indicator alone. isVisible would also be false whenever the main
    // window itself is not on screen.
    return !m_busyIndicator->isHidden();
}

int Ko2_MainWindow::execInOverlay(QDialog *dialog)
{
    return m_messageOverlay->execInOverlay(dialog);
}

void Ko2_MainWindow::showPointCount(quint32 count)
{
    if (m_points)
        m_points->setText(tr("Points: %1").arg(count));
}

void Ko2_MainWindow::refreshControllerStatus()
{
    if (!m_status)
        return;
    CKorvo2App *app = CKorvo2App::instance();
    const bool present = app && app->isControllerPresent();
    CKoConfiguration *configuration = CKoConfiguration::instance();
    // Without the application object, a controller or the configuration the label falls back to
    // "Stand Alone".
    m_status->setText(present && configuration ? configuration->controllerTitle() : tr("Stand Alone"));
}

void Ko2_MainWindow::setFrameRate(double fps)
{
    if (!m_frameRate)
        return;
    const CEngine *engine = CEngine::instance();
    // 59.7 frames at a render size of 1920 by 1080 read "60 (1920x1080)". A negative rate clears
    // the label.
    m_frameRate->setText(fps < 0.0 ? QString()
                                   : QString::number(fps, 'f', 0)
                                         + QStringLiteral(" (%0x%1)")
                                               .arg(double(engine->renderWidth()))
                                               .arg(double(engine->renderHeight())));
}

void Ko2_MainWindow::updateRendererInfo()
{
    if (!m_renderer)
        return;
    const CEngine *engine = CEngine::instance();
    m_renderer->setText(engine->rendererName());
    m_openGL->setText(QStringLiteral("%1").arg(engine->glVersion()));
}

void Ko2_MainWindow::toggleViewMaximized(QWidget *view)
{
    // Only the build layout has more than the one view.
    if (m_views.size() < 2 || !m_views.contains(view))
        return;
    // One flag serves all views. With four views the first call hides the other three, and the
    // next shows them again; the view passed in keeps its own visibility.
    m_allViewsShown = !m_allViewsShown;
    for (QWidget *other : qAsConst(m_views)) {
        if (other != view)
            other->setVisible(m_allViewsShown);
    }
    updateGeometry();
}
