#pragma once

// Shared by the link's tests: the peer program in its own process, a record
// of the signals a link emitted, and a private segment suffix per run.

#include "CSharedMemory.h"
#include "CZov3E2.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSharedMemory>
#include <QStringList>

#include <sys/ipc.h>
#include <sys/shm.h>

inline void useOwnSegments()
{
    // ctest gives every test its own suffix; a run by hand gets one too, so
    // that it never meets a running program.
    if (qEnvironmentVariableIsEmpty("ZEN_SHM_SUFFIX"))
        qputenv("ZEN_SHM_SUFFIX", QByteArray("tst") + QByteArray::number(QCoreApplication::applicationPid()));
}

inline QString peerProgram()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvo2/Korvo2");
}

// Whether a segment of this record's name exists on the system.
inline bool segmentExists(const char *name)
{
    QSharedMemory probe(zov3e2::segmentKey(name));
    return probe.attach(QSharedMemory::ReadOnly);
}

// Whether the segment exists, asked without attaching: a probe that
// attaches and lets go removes a segment nobody else holds.
inline bool segmentLeftBehind(const char *name)
{
    const QString file = QSharedMemory(zov3e2::segmentKey(name)).nativeKey();
    const key_t key = ::ftok(QFile::encodeName(file).constData(), 'Q');
    return key != -1 && ::shmget(key, 0, 0) != -1;
}

class SignalLog
{
public:
    explicit SignalLog(CZov3E2 *link)
    {
        on(link, &CZov3E2::onDmxDataReceived, "onDmxDataReceived");
        on(link, &CZov3E2::onFixturesChanged, "onFixturesChanged");
        on(link, &CZov3E2::onFixturesPosChanged, "onFixturesPosChanged");
        on(link, &CZov3E2::onFullModeChanged, "onFullModeChanged");
        on(link, &CZov3E2::onLanguageChanged, "onLanguageChanged");
        on(link, &CZov3E2::onLightingSoftwareChanged, "onLightingSoftwareChanged");
        on(link, &CZov3E2::onOemCodeChanged, "onOemCodeChanged");
        on(link, &CZov3E2::onShowFileOpened, "onShowFileOpened");
        on(link, &CZov3E2::onShowFileRequested, "onShowFileRequested");
        on(link, &CZov3E2::onShutdownRequested, "onShutdownRequested");
        on(link, &CZov3E2::onStartedClosed, "onStartedClosed");
    }
    QString take()
    {
        const QString all = names.join(QLatin1Char(' '));
        names.clear();
        return all;
    }
    QStringList names;

private:
    void on(CZov3E2 *link, void (CZov3E2::*signal)(), const char *name)
    {
        QObject::connect(link, signal, link, [this, name] { names << QString::fromLatin1(name); },
                         Qt::DirectConnection);
    }
};

// The peer program driven line by line: each command gets one reply line.
class Peer
{
public:
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
    bool start(const QStringList &arguments, const QString &program = peerProgram())
    {
        process.setProgram(program);
        process.setArguments(arguments);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start();
        return process.waitForStarted(10000) && line() == QLatin1String("ready");
    }
    QString ask(const QString &command)
    {
        process.write(command.toUtf8() + '\n');
        return line();
    }
    // The signals of one poll cycle of the peer.
    QString poll()
    {
        const QString reply = ask(QStringLiteral("poll"));
        return reply.mid(QStringLiteral("signals ").size()).trimmed();
    }
    bool quit()
    {
        const bool said = ask(QStringLiteral("quit")) == QLatin1String("bye");
        return said && process.waitForFinished(10000) && process.exitCode() == 0;
    }
    void kill()
    {
        process.kill();
        process.waitForFinished(10000);
    }
    QString line()
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(10000))
                return QString();
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QProcess process;
};
