#pragma once

#include "CMidiBackend.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

// What the tests that run JACK's dummy server share.
namespace jacktest {

// Whether the server answers jack_lsp; its port list when asked for. A
// busy machine takes seconds to start the tool: only a hang runs out.
inline bool serverAnswers(QStringList *ports = nullptr)
{
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), QStringList());
    if (!lsp.waitForFinished(20000)) {
        lsp.kill();
        lsp.waitForFinished(1000);
        return false;
    }
    if (ports)
        *ports = QString::fromLocal8Bit(lsp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lsp.exitStatus() == QProcess::NormalExit && lsp.exitCode() == 0;
}

// Two JACK servers started at the same moment on one machine can both hang
// before they answer (they share one registry), even under names of their
// own: the tests of every clone on the machine start theirs one at a time,
// each holding its turn until its server answers or fails.
class StartTurn
{
public:
    StartTurn()
        : m_lock(QDir::temp().filePath(QStringLiteral("zentest-jackd-start.lock")))
    {
        // A holder that died leaves no turn behind: the lock names its process.
        m_lock.setStaleLockTime(0);
        m_lock.tryLock(60000);
    }

private:
    QLockFile m_lock;
};

// Terminated, and killed when it does not end within 3 s.
inline void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A dummy server of this process's own, which the MIDI back end then uses;
// an empty text when it answers, else why not.
inline QString startDummyServer(QProcess &server)
{
    const QByteArray name = "zentest_midi_" + QByteArray::number(QCoreApplication::applicationPid());
    const StartTurn turn;
    qputenv("JACK_DEFAULT_SERVER", name);
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    qputenv(CMidiBackend::apiVariable(), "jack");

    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(QStringLiteral("jackd"),
                 {QStringLiteral("-n"), QString::fromLatin1(name), QStringLiteral("-r"), QStringLiteral("-d"),
                  QStringLiteral("dummy"), QStringLiteral("-r"), QStringLiteral("48000"), QStringLiteral("-p"),
                  QStringLiteral("128")});
    if (!server.waitForStarted(5000))
        return QStringLiteral("jackd cannot be started here");
    QDeadlineTimer deadline(10000);
    while (!serverAnswers() && !deadline.hasExpired() && server.state() == QProcess::Running)
        QTest::qWait(100);
    if (serverAnswers())
        return QString();
    const QString log = QString::fromLocal8Bit(server.readAll()).trimmed();
    stop(server);
    return QStringLiteral("the JACK dummy server does not answer: ") + log;
}

} // namespace jacktest
