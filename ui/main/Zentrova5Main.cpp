#include "Zentrova5Main.h"

#include "BreakpadQt.h"
#include "CFixtureAddr.h"
#include "CMediaEffect.h"
#include "CMidiManager.h"
#include "QGlobalIni.h"
#include "TerminationSignals.h"
#include "QPXR5MainWindowBorderless.h"
#include "QVexDevicePrompts.h"
#include "QVexMissingProfileDialogs.h"
#include "QVexTimer.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "QZentrova5Style.h"
#include "ThreadPoolFit.h"
#include "QtFPX.h"
#include "QtVexCore.h"
#include "QtVexWord.h"
#include "UserFolders.h"
#include "QVersionCheckDialogs.h"
#include "VersionCheck.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "Zentrova5BuildId.h"
#include "Zentrova5FPXBuilder.h"
#include "Zentrova5ProjectFileProcedures.h"
#include "Zentrova5VexCoreBuilder.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// argv[0] may carry no folder at all; the kernel knows where the program is.
QString programFolder(const char *argv0)
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QFileInfo(QString::fromLocal8Bit(argv0 ? argv0 : "")).absolutePath();
}

// Runs the steps in order, each in a pass of the event loop of its own, for
// as long as the context lives.
void runInPasses(QObject *context, QList<std::function<void()>> steps)
{
    if (steps.isEmpty())
        return;
    QTimer::singleShot(0, context, [context, steps]() mutable {
        const std::function<void()> step = steps.takeFirst();
        step();
        runInPasses(context, std::move(steps));
    });
}

// Where a window's activation puts the focus when nothing in it has it: the
// first widget of its tab chain that takes the focus.
void focusFirstWidget(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && w->window() == window
            && w->isVisibleTo(window) && w->isEnabled()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

} // namespace

int zentrova5Main(int argc, char *argv[], Zentrova5StartupHooks *hooks)
{
    QCoreApplication::addLibraryPath(programFolder(argc > 0 ? argv[0] : nullptr)
                                     + QStringLiteral("/../common/Resourcesx64"));
    // The resource bundles register themselves when the program is loaded.

    CFixtureAddr::setUniverseMaximum(100);
    setBeamImageSize(36);

    CMidiManager::instance();

    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    int rc = 0;
    Zentrova5 app(argc, argv);
    // Before the project read, whose effects are the pool's first tasks.
    fitThreadPoolToAllowedCpus();
    if (hooks)
        hooks->applicationCreated(app);
    quitOnTerminationSignals(app);

    QPXR5MainWindowBorderless *frame = nullptr;
    std::unique_ptr<QVexTimer> timer;
    if (app.initOem()) {
        const QString title = app.getOem()->GetTitle();
        QCoreApplication::setApplicationName(title);
        QGuiApplication::setApplicationDisplayName(title);
        QCoreApplication::setOrganizationName(app.getOem()->GetWeb());
        QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));

        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

        QGuiApplication::setWindowIcon(app.getOem()->GetIcon());
        installMessageHandler();

        loadProgramFonts();
        QThread::currentThread()->setObjectName(QStringLiteral("Main"));

        QtFPX::instance()->setBuilder(new Zentrova5FPXBuilder);
        QtVexCore::instance()->setCoreBuilder(new Zentrova5VexCoreBuilder);
        // A worker thread that meets a missing profile asks on this thread
        // and waits for the answer.
        QtVexCore::instance()->connectQuestion();
        installMissingProfileDialogs();
        installDevicePrompts();
        // A refusal may come from whichever thread changed the media path; the
        // box always shows on this one, without holding up that thread.
        CMediaEffect::setMessageNotifier([&app](const QString &title, const QString &text) {
            QMetaObject::invokeMethod(&app, [&app, title, text] { app.critical(app.mainWindow(), title, text); },
                                      QThread::currentThread() == app.thread() ? Qt::DirectConnection
                                                                                : Qt::QueuedConnection);
        });

        auto *style = new QZentrova5Style;
        {
            const QGlobalIni ini;
            // A hand-edited ratio that is no positive number would shrink
            // every size to a pixel.
            bool ok = false;
            const float ratio = ini.value(QStringLiteral("ratio")).toFloat(&ok);
            style->setRatio(ok && ratio > 0.0f ? ratio : 1.0f);
        }

        auto *mainWindow = new QZentrova5MainWindow;
        Zentrova5ProjectFileProcedures::install(*mainWindow);
        app.setMainWindow(mainWindow);

        app.createServices();

        style->styleSheet();
        QApplication::setStyle(style);
        mainWindow->applyLanguage();

        frame = new QPXR5MainWindowBorderless(QCoreApplication::applicationName());
        frame->setMainWidget(mainWindow);
        frame->setMinimumSize(QMainWindowBorderlessBase::minimumOnScreen(
            QSize(int(style->scaled(1000)), int(style->scaled(700))),
            frame->screen() ? frame->screen()->availableGeometry() : QRect()));
        style->applyTo(mainWindow);
        mainWindow->showSplashScreen(0);
        // The screens come after the project's first frame: for a large
        // patch building them takes about as long as reading it.
        mainWindow->startWithoutScreens();
        mainWindow->setEngineActivity(&app.engineActivity);
        frame->restoreWindowGeometry();
        frame->show();
        // The frame came up over the splash; the splash goes back on top
        // until start-up closes it.
        if (QZentrova5SplashScreen *splash = mainWindow->splashScreen())
            splash->onTimer();

        BreakpadQt &crashes = BreakpadQt::instance();
        // The program folder may be read-only: dumps go where the user's
        // state lives.
        crashes.setDumpPath(userfolders::stateFolder(QStringLiteral("Zentrova5")) + QStringLiteral("crashes"));
        crashes.setSoftName(QStringLiteral("ZenTrova5"));
        crashes.setProductName(QCoreApplication::applicationName());
        crashes.setOem(app.getOem()->GetStringCodeOem());
        crashes.setVersion(QCoreApplication::applicationVersion());
        crashes.setBuildId(QString::fromLatin1(kZentrova5BuildId));

        timer = std::make_unique<QVexTimer>(&Zentrova5::processTask, 0);
        mainWindow->closeSplashScreen();

        app.openMidiAndOscDevices();

        // The rest of start-up runs from the event loop, a step a pass: the
        // inputs just opened are read from the project's first frame on,
        // between the steps, not once the screens, the sound devices and
        // the version check are done.
        // A file the system asks to open meanwhile is the start-up project
        // when it comes first, and opens as start-up's last step otherwise.
        app.holdFileOpens();
        const auto openProject = [&app, mainWindow] {
            // The window holds a new project from startWithoutScreens on; a
            // project that does not open leaves it.
            const QStringList arguments = QCoreApplication::arguments();
            const QString asked = app.takeHeldFileOpen();
            if (!asked.isEmpty())
                mainWindow->openProject(asked);
            else if (arguments.size() < 2)
                mainWindow->loadPreviousProject();
            else
                mainWindow->openProject(arguments.at(1));
        };
        const auto buildScreens = [mainWindow] { mainWindow->buildScreens(); };
        const auto finish = [&app, mainWindow, frame, hooks] {
            // Keys go to the focus widget. The window manager may activate
            // the frame before its screens exist, when there is nothing to
            // focus; the screens then get the focus activation gives.
            if (frame->isActiveWindow() && !QApplication::focusWidget())
                focusFirstWidget(frame);
            if (QGlobalIni().value(QStringLiteral("StartupPreferences/TouchFullScreen"), false).toBool())
                mainWindow->setTouchFullScreen(true);
            app.scanAudioDevices();
            VersionCheck::start(true, std::make_unique<QVersionCheckDialogs>(), &app);
            mainWindow->OnUpdateView();
            app.releaseFileOpens();
            if (hooks)
                hooks->started(app, frame);
        };
        const auto step = [&app, hooks](Zentrova5StartupHooks::StartStep which, std::function<void()> run) {
            return std::function<void()>([&app, hooks, which, run] {
                if (hooks)
                    hooks->beforeStartStep(app, which);
                run();
            });
        };
        runInPasses(mainWindow, {step(Zentrova5StartupHooks::OpenProject, openProject),
                                 step(Zentrova5StartupHooks::BuildScreens, buildScreens),
                                 step(Zentrova5StartupHooks::Finish, finish)});
        rc = terminationRequested() ? 0 : app.exec();
    }

    CMediaEffect::setMessageNotifier(nullptr);
    QtVexWord::deleteInstance();
    if (timer)
        timer->stop();
    if (frame) {
        frame->saveWindowGeometry();
        delete frame;
    }
    app.deleteProjectAndMappings();
    CMidiManager::deleteInstance();
    timer.reset();
    return rc;
}
