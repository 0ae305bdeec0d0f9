#include "Ko2_MainWindow.h"

#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CKorvo2App.h"

#include <QLabel>
#include <QPixmap>
#include <QSplashScreen>
#include <QStatusBar>

Ko2_MainWindow *Ko2_MainWindow::s_instance = nullptr;

Ko2_MainWindow::Ko2_MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    s_instance = this;
    m_busy = new QLabel(this);
    m_busy->setAlignment(Qt::AlignCenter);
    m_busy->hide();
}

Ko2_MainWindow::~Ko2_MainWindow()
{
    delete m_splash;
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
    m_splash->finish(window());
    m_splash->deleteLater();
}

void Ko2_MainWindow::initialize()
{
    // The first 3D view makes the link once its OpenGL context is ready;
    // until the views exist the window stands in for it.
    if (CKorvo2App *app = CKorvo2App::instance())
        app->setupLink();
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
    refreshControllerStatus();
    setSaveEnabled(false);
    updateTitle();
}

void Ko2_MainWindow::applyAlwaysOnTop(bool on)
{
    QWidget *frame = window();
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
    if (CKorvo2App *app = CKorvo2App::instance())
        title = app->projectDisplayName() + QStringLiteral("[*] - ");
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        title += configuration->productTitle();
    setWindowTitle(title);
    window()->setWindowTitle(title);
}

void Ko2_MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The busy message covers the whole window, so that it reads as the state
    // of the window and not of one of its parts.
    m_busy->setGeometry(rect());
    updateRendererInfo();
}

void Ko2_MainWindow::showBusyMessage(const QString &text)
{
    m_busy->setText(text);
    m_busy->setGeometry(rect());
    m_busy->raise();
    m_busy->show();
}

void Ko2_MainWindow::hideBusyMessage()
{
    m_busy->hide();
}

bool Ko2_MainWindow::isBusy() const
{
    return !m_busy->isHidden();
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
    m_status->setText(present && configuration ? configuration->controllerTitle() : tr("Stand Alone"));
}

void Ko2_MainWindow::setFrameRate(double fps)
{
    if (!m_frameRate)
        return;
    const CEngine *engine = CEngine::instance();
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
    m_allViewsShown = !m_allViewsShown;
    for (QWidget *other : qAsConst(m_views)) {
        if (other != view)
            other->setVisible(m_allViewsShown);
    }
    updateGeometry();
}
