// The controller's start-up with eyes: every message box is printed instead
// of shown, and once start-up is done the probe reports what it sees, logs
// from several threads when asked, and ends the event loop so that the
// whole shut-down runs.

#include "Zentrova5.h"
#include "Zentrova5Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <thread>
#include <vector>

namespace {

QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

void say(const QString &line)
{
    QTextStream out(stdout);
    out << line << '\n';
    out.flush();
}

class ProbeHooks : public Zentrova5StartupHooks
{
public:
    void applicationCreated(Zentrova5 &app) override
    {
        app.setMessageAnswer([](QWidget *, QMessageBox::Icon icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons) {
            say(QStringLiteral("box %1|%2|%3|windows %4")
                    .arg(int(icon))
                    .arg(title, text)
                    .arg(QApplication::topLevelWidgets().size()));
            return int(QMessageBox::Ok);
        });
    }

    void started(Zentrova5 &app, QWidget *frame) override
    {
        say(QStringLiteral("started"));
        say(QStringLiteral("minimum %1x%2").arg(frame->minimumWidth()).arg(frame->minimumHeight()));
        say(QStringLiteral("threads %1").arg(threadNames().join(QLatin1Char('|'))));

        const int threads = qEnvironmentVariableIntValue("ZEN_PROBE_LOG_THREADS");
        const int lines = qEnvironmentVariableIntValue("ZEN_PROBE_LOG_LINES");
        const QByteArray filler(200, 'x');
        std::vector<std::thread> loggers;
        for (int t = 0; t < threads; ++t) {
            loggers.emplace_back([t, lines, &filler] {
                for (int i = 0; i < lines; ++i)
                    qWarning("probe-line %d %d %s", t, i, filler.constData());
            });
        }
        for (std::thread &logger : loggers)
            logger.join();

        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    ProbeHooks hooks;
    const int rc = zentrova5Main(argc, argv, &hooks);
    say(QStringLiteral("exit %1").arg(rc));
    return rc;
}
