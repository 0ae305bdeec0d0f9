#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstring>

// The click track of the tempo tests, written by ffmpeg: a 10 ms beep of
// 1 kHz on every beat from 0 s on, mono, 44.1 kHz unless told, 20 s. The
// outputs are ffmpeg's output options and files, so one decoding can write
// several forms. Empty on success, else what went wrong.
inline QString writeClickTrack(int bpm, const QStringList &outputs, int rate = 44100)
{
    const QString source =
        QStringLiteral("aevalsrc=if(lt(mod(t\\,60/%1)\\,0.01)\\,sin(2*PI*1000*t)\\,0):s=%2:d=20").arg(bpm).arg(rate);
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", source} + outputs);
    if (!ffmpeg.waitForFinished(60000)) {
        ffmpeg.kill();
        ffmpeg.waitForFinished(5000);
        return QStringLiteral("ffmpeg did not end");
    }
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return QStringLiteral("ffmpeg failed: ") + QString::fromLocal8Bit(ffmpeg.readAllStandardError());
    return QString();
}

// The samples of a track written with "-f f32le"; empty when it cannot be
// read.
inline QVector<float> readClickTrack(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    QVector<float> s(bytes.size() / int(sizeof(float)));
    std::memcpy(s.data(), bytes.constData(), size_t(s.size()) * sizeof(float));
    return s;
}
