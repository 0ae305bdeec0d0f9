#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "CFixtureAddr.h"
#include "QtFPX.h"
#include "QtVexCore.h"
#include "QtVexWord.h"
#include "RVK_VersionCheckHook.h"
#include "VexGlobals.h"
#include "Zentrova5FPXBuilder.h"
#include "Zentrova5VexCoreBuilder.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zentrova5"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath()
                                     + QStringLiteral("/../common/Resourcesx64"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    // Before any profile or project is read.
    CFixtureAddr::setUniverseMaximum(100);
    setBeamImageSize(36);
    QtFPX::instance()->setBuilder(new Zentrova5FPXBuilder);
    QtVexCore::instance()->setCoreBuilder(new Zentrova5VexCoreBuilder);
    QtVexCore::instance()->connectQuestion();

    QtVexWord::instance();

    QTextStream(stdout) << "Zentrova5 " << QCoreApplication::applicationVersion()
                        << ": the engine and the screens are not built yet.\n";

    QtVexWord::deleteInstance();
    return 0;
}
