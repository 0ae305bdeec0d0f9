#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "IProjectObserver.h"
#include "Ko2_MainWindow.h"
#include "Ko2_Style.h"
#include "QDialogBorderless.h"
#include "QDialogLibrarySettings.h"
#include "QMainWindowBorderless.h"
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>

int main(int argc, char *argv[])
{
    if (argc > 0)
        QCoreApplication::addLibraryPath(QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath()
                                         + QStringLiteral("/../common/Resourcesx64"));
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    int exitCode = -1;
    {
        CKorvo2App app(argc, argv);
        // A kill ends it as quitting does: the settings are saved on the way.
        quitOnTerminationSignals(app);
        QCoreApplication::setApplicationName(QStringLiteral("Korvo 2"));
        QCoreApplication::setOrganizationName(QString());
        QGuiApplication::setApplicationDisplayName(QStringLiteral("KORVO 2"));
        QCoreApplication::setApplicationVersion(QStringLiteral("2.0.3"));

        // The application owns its style.
        auto *style = new Ko2_Style;
        Ko2_Style::setInstance(style);
        QApplication::setStyle(style);

        CKoFixture::installFactories();
        // Projects name the built-in models before any dialog has opened.
        QDialogLibrarySettings::initModelResources();
        if (!app.init())
            return -1;

        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/title")));
        auto *window = new Ko2_MainWindow;
        QMainWindowBorderless frame(30);
        frame.setMainWindow(window);
        frame.setMinimumSize(300, 200);
        const QRect room = frame.screen() ? frame.screen()->availableGeometry() : QRect();
        frame.setGeometry(QMainWindowBorderlessBase::firstStartGeometry(room));
        // A geometry saved on another set of screens is brought back onto these.
        const QByteArray geometry = CKoConfiguration::instance()->geometry;
        if (!geometry.isEmpty())
            restoreGeometryOnScreens(&frame, geometry);

        if (CKorvo2App::showsSplash(QCoreApplication::arguments()))
            window->showSplashScreen(false);
        window->initialize();
        frame.show();
        window->setWindowIcon(QIcon(QStringLiteral(":/icons/title")));
        window->applyAlwaysOnTop(CKoConfiguration::instance()->alwaysOnTop);
        app.startRenderTimer();
        window->closeSplashScreen();
        if (CKoConfiguration::instance()->startWithLastShow) {
            window->openLastProject();
        } else {
            CKoProject::instance()->newProject();
            // The first project was made on first use, not made current:
            // the panels learn of it here.
            IProjectObserver::notifyAll(CKoProject::instance(), IProjectObserver::Current);
            app.setWindowModified(false);
        }

        // exec starts by forgetting a quit asked before it.
        exitCode = app.isShutdownRequested() || terminationRequested() ? 0 : QApplication::exec();

        delete CKoProject::instance();
        delete CEngine::instance();
        CKoConfiguration::instance()->saveGeometry(&frame);
    }
    return exitCode;
}
