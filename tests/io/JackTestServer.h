#pragma once

#include <QProcess>
#include <QStringList>

// What the tests that run JACK's dummy server share.
namespace jacktest {

// Whether the server answers jack_lsp; its port list when asked for.
inline bool serverAnswers(QStringList *ports = nullptr)
{
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), QStringList());
    if (!lsp.waitForFinished(2000)) {
        lsp.kill();
        lsp.waitForFinished(1000);
        return false;
    }
    if (ports)
        *ports = QString::fromLocal8Bit(lsp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lsp.exitStatus() == QProcess::NormalExit && lsp.exitCode() == 0;
}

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

} // namespace jacktest
