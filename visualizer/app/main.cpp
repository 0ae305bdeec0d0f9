#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Korvo2"));
    QTextStream(stdout) << "Korvo2: the visualizer is not built yet.\n";
    return 0;
}
