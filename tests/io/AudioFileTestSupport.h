#pragma once

#include "CAudioFileOutput.h"

#include <QByteArray>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

// Runs one of the tools the audio-file tests make and measure their files
// with (ffmpeg, ffprobe, sox). Empty on success, else what went wrong; the
// tool's standard output and error go to the given arrays.
inline QString runAudioTool(const QString &program, const QStringList &arguments, QByteArray *out = nullptr,
                            QByteArray *err = nullptr, int timeoutMs = 120000)
{
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(5000);
        return program + QStringLiteral(" did not end");
    }
    const QByteArray error = tool.readAllStandardError();
    if (out)
        *out = tool.readAllStandardOutput();
    if (err)
        *err = error;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(error);
    return QString();
}

// One figure of sox's "stat" effect on a file, its channels mixed to one
// (stat reads channels as a single stream otherwise); NaN when missing.
inline double soxStat(const QString &file, const QString &name, const QStringList &input = QStringList())
{
    QByteArray err;
    if (!runAudioTool(QStringLiteral("sox"), input + QStringList{file, "-n", "remix", "-", "stat"}, nullptr, &err)
             .isEmpty())
        return qQNaN();
    const QRegularExpression line(QRegularExpression::escape(name) + QStringLiteral(":\\s*(-?[0-9.]+)"));
    const QRegularExpressionMatch match = line.match(QString::fromLocal8Bit(err));
    return match.hasMatch() ? match.captured(1).toDouble() : qQNaN();
}

// The mute states an output was given, in order, from whichever thread.
class MuteLog
{
public:
    explicit MuteLog(CAudioFileOutput *output)
    {
        QObject::connect(
            output, &CAudioFileOutput::mutedChanged, output,
            [this](bool muted) {
                QMutexLocker lock(&m_mutex);
                m_changes << muted;
            },
            Qt::DirectConnection);
    }
    // A copy of its own: a shared one is read after the lock is let go,
    // while the output's thread appends in place once the copy is gone.
    QVector<bool> changes() const
    {
        QMutexLocker lock(&m_mutex);
        return QVector<bool>(m_changes.cbegin(), m_changes.cend());
    }

private:
    mutable QMutex m_mutex;
    QVector<bool> m_changes;
};
