#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "QtVexWord.h"

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zentrova5"));
    QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../common/Resourcesx64"));
    QDir::setCurrent(QCoreApplication::applicationDirPath());

    QtVexWord::instance();

    QTextStream(stdout) << "Zentrova5 " << QCoreApplication::applicationVersion()
                        << ": the engine and the screens are not built yet.\n";

    QtVexWord::deleteInstance();
    return 0;
}
