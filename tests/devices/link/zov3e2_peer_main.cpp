// The other side of the visualizer link in its own process. With --peer it
// follows commands from standard input, one reply line each, and polls only
// when told; as the controller it also publishes frames, the patch (also
// entry by entry with profiles and plan places), the
// positions, a language and a shutdown request; with --myarg (as the controller launches the visualizer) it
// polls on its own thread and leaves when asked to or when the controller
// goes; with --default-language it prints the language of its system locale.

#include "CDmxDataLink.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QStringList g_signals;

void recordSignals(CZov3E2 *link)
{
    auto on = [link](void (CZov3E2::*signal)(), const char *name) {
        QObject::connect(link, signal, link, [name] { g_signals << QString::fromLatin1(name); }, Qt::DirectConnection);
    };
    on(&CZov3E2::onDmxDataReceived, "onDmxDataReceived");
    on(&CZov3E2::onFixturesChanged, "onFixturesChanged");
    on(&CZov3E2::onFixturesPosChanged, "onFixturesPosChanged");
    on(&CZov3E2::onFullModeChanged, "onFullModeChanged");
    on(&CZov3E2::onLanguageChanged, "onLanguageChanged");
    on(&CZov3E2::onLightingSoftwareChanged, "onLightingSoftwareChanged");
    on(&CZov3E2::onOemCodeChanged, "onOemCodeChanged");
    on(&CZov3E2::onShowFileOpened, "onShowFileOpened");
    on(&CZov3E2::onShowFileRequested, "onShowFileRequested");
    on(&CZov3E2::onShutdownRequested, "onShutdownRequested");
    on(&CZov3E2::onStartedClosed, "onStartedClosed");
}

void reply(const QString &line)
{
    std::cout << line.toStdString() << std::endl;
}

int runCommands(int softwareType, quint32 version)
{
    CZov3E2::setPollingThreadEnabled(false);
    auto *link = new CZov3E2(softwareType, QString(), QString());
    recordSignals(link);
    if (version != 0) {
        link->settings()->segment()->update([version, softwareType](zov3e2::SSettings &s) {
            if (softwareType != 0)
                s.controllerVersion = version;
            else
                s.visualizerVersion = version;
            return true;
        });
    }
    reply(QStringLiteral("ready"));

    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString command = words.first();
        Zov3E2_SharedSettings *settings = link->settings();
        if (command == QLatin1String("poll")) {
            g_signals.clear();
            settings->poll();
            reply(QStringLiteral("signals %1").arg(g_signals.join(QLatin1Char(' '))));
        } else if (command == QLatin1String("state")) {
            reply(QStringLiteral("state visualizer=%1 controller=%2 fullmode=%3 language=%4 software=%5 oem=%6 "
                                 "requested=%7 shutdown=%8 compare=%9")
                      .arg(settings->isVisualizerPresent())
                      .arg(settings->isControllerPresent())
                      .arg(settings->isFullMode())
                      .arg(settings->language(), settings->softwareName(), settings->oemCode(),
                           settings->requestedShowFile())
                      .arg(settings->isShutdownRequested())
                      .arg(settings->compareVersions()));
        } else if (command == QLatin1String("dmx")) {
            static quint8 buffer[zov3e2::kLevelBytes];
            quint32 mark = 0;
            const bool ok = link->dmxData()->copyTo(buffer, int(sizeof(buffer)), &mark);
            quint64 sum = 0;
            for (quint32 i = 0; i < mark; ++i)
                sum += buffer[i];
            reply(QStringLiteral("dmx %1 %2 %3").arg(ok).arg(mark).arg(sum));
        } else if (command == QLatin1String("fixtures")) {
            reply(QStringLiteral("fixtures %1 %2").arg(link->fixtures()->count()).arg(link->fixturesPos()->count()));
        } else if (command == QLatin1String("universe") && words.size() > 2) {
            // universe <index from 0> <level> [length]: one universe of equal levels.
            const int length = words.size() > 3 ? words.at(3).toInt() : 512;
            const QByteArray levels(length, char(words.at(2).toInt()));
            reply(QStringLiteral("universe %1").arg(link->dmxData()->sendUniverse(levels, words.at(1).toInt())));
        } else if (command == QLatin1String("patch") && words.size() > 2) {
            // patch <address> <uuid>...: the whole patch, published at once.
            bool ok = true;
            for (int i = 2; i < words.size(); ++i)
                ok = link->fixtures()->addFixture(QString(), words.at(1).toInt(), 0, words.at(i), 0, 0) && ok;
            reply(QStringLiteral("patch %1").arg(link->fixtures()->commit() && ok));
        } else if (command == QLatin1String("entries")) {
            // entries <channel>,<uuid>,<x>,<y>,<mode>,<profile path>...: the
            // whole patch, channels linear from 0; none publishes it empty.
            bool ok = true;
            for (int i = 1; i < words.size(); ++i) {
                const QStringList f = words.at(i).split(QLatin1Char(','));
                ok = f.size() == 6
                    && link->fixtures()->addFixture(f.at(5), f.at(0).toInt(), f.at(4).toInt(), f.at(1),
                                                    f.at(2).toInt(), f.at(3).toInt())
                    && ok;
            }
            reply(QStringLiteral("entries %1").arg(link->fixtures()->commit() && ok));
        } else if (command == QLatin1String("positions") && words.size() > 1) {
            // positions <uuid>...: one entry without beams per fixture.
            bool ok = true;
            for (int i = 1; i < words.size(); ++i)
                ok = link->fixturesPos()->addFixture(words.at(i), 0, 0, {}) && ok;
            reply(QStringLiteral("positions %1").arg(link->fixturesPos()->commit() && ok));
        } else if (command == QLatin1String("position") && words.size() > 1) {
            // position <index>: the count of positions and that entry's place.
            const int index = words.at(1).toInt();
            const int count = link->fixturesPos()->count();
            const zov3e2::SFixturePosEntry *entries = link->fixturesPos()->entries();
            if (index >= 0 && index < count && entries)
                reply(QStringLiteral("position %1 %2 %3").arg(count).arg(entries[index].x).arg(entries[index].y));
            else
                reply(QStringLiteral("position %1").arg(count));
        } else if (command == QLatin1String("language")) {
            reply(QStringLiteral("language %1").arg(settings->setLanguage(words.value(1))));
        } else if (command == QLatin1String("shutdown")) {
            reply(QStringLiteral("shutdown %1").arg(settings->setShutdownRequested(true)));
        } else if (command == QLatin1String("opened") && words.size() > 1) {
            reply(QStringLiteral("opened %1").arg(settings->setOpenedShowFile(words.at(1))));
        } else if (command == QLatin1String("quit")) {
            delete link;
            reply(QStringLiteral("bye"));
            return 0;
        } else {
            reply(QStringLiteral("unknown %1").arg(command));
        }
    }
    delete link;
    return 0;
}

// As launched by the controller: report how we were started, then follow
// the link until the controller asks us to leave or goes away.
int runLaunched(QCoreApplication &app)
{
    const QString report = qEnvironmentVariable("ZOV3E2_PEER_REPORT");
    if (!report.isEmpty()) {
        QFile file(report);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QTextStream(&file) << QCoreApplication::applicationPid() << ' '
                               << QCoreApplication::arguments().mid(1).join(QLatin1Char(' ')) << '\n';
    }
    auto *link = new CZov3E2(0, QString(), QString(), &app);
    QObject::connect(link, &CZov3E2::onShutdownRequested, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(
        link, &CZov3E2::onLightingSoftwareChanged, &app,
        [link, &app] {
            if (!link->settings()->isControllerPresent())
                app.quit();
        },
        Qt::QueuedConnection);
    // Never outlive a test that failed half-way.
    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
    const int code = app.exec();
    delete link;
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.contains(QLatin1String("--default-language"))) {
        reply(Zov3E2_SharedSettings::defaultLanguage());
        return 0;
    }
    const int peer = args.indexOf(QLatin1String("--peer"));
    if (peer >= 0 && peer + 1 < args.size()) {
        const int type = args.at(peer + 1) == QLatin1String("controller") ? 7 : 0;
        const int versionAt = args.indexOf(QLatin1String("--version"));
        const quint32 version = versionAt >= 0 && versionAt + 1 < args.size() ? args.at(versionAt + 1).toUInt() : 0;
        return runCommands(type, version);
    }
    if (args.contains(QLatin1String("--myarg")))
        return runLaunched(app);
    return 2;
}
