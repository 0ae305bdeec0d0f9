#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

// What the independent tools say of a movie: ffprobe's stream fields,
// ffmpeg's complaints, and the samples ffmpeg takes back out of it. Each
// tool runs bounded in time.
namespace aviprobe {

inline QByteArray run(const QString &program, const QStringList &arguments, QByteArray *errors = nullptr,
                      int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (errors)
        *errors = process.readAllStandardError();
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// The fields of each stream, in stream order.
inline QList<QMap<QString, QString>> streams(const QString &movie)
{
    const QByteArray out = run(QStringLiteral("ffprobe"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                                QStringLiteral("-show_streams"), movie});
    QList<QMap<QString, QString>> result;
    for (const QByteArray &line : out.split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text == QLatin1String("[STREAM]"))
            result.append(QMap<QString, QString>());
        else if (!result.isEmpty() && text.contains(QLatin1Char('=')))
            result.last().insert(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
    }
    return result;
}

// A video stream in one line: codec, rate, size and the frames counted,
// as in "mjpeg 25/1 320x240 50".
inline QString describeVideo(const QMap<QString, QString> &stream)
{
    return QStringLiteral("%1 %2 %3x%4 %5")
        .arg(stream.value(QStringLiteral("codec_name")), stream.value(QStringLiteral("r_frame_rate")),
             stream.value(QStringLiteral("width")), stream.value(QStringLiteral("height")),
             stream.value(QStringLiteral("nb_read_frames")));
}

// What ffmpeg prints while decoding the whole movie; empty when it is clean.
inline QByteArray decodeErrors(const QString &movie)
{
    QByteArray errors;
    int code = 0;
    run(QStringLiteral("ffmpeg"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), movie, QStringLiteral("-f"),
         QStringLiteral("null"), QStringLiteral("-")},
        &errors, &code);
    if (code != 0)
        errors.append("exit code " + QByteArray::number(code));
    return errors;
}

// The samples of the "data" chunk of a WAV file, found by walking its chunks.
inline QByteArray wavSamples(const QByteArray &wav)
{
    for (int at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (id == "data")
            return wav.mid(at + 8, int(size));
        at += 8 + int(size) + int(size & 1);
    }
    return QByteArray();
}

// The audio track taken back out of the movie by ffmpeg, as WAV samples.
inline QByteArray extractedSamples(const QString &movie, const QString &wav)
{
    run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                   QStringLiteral("-i"), movie, QStringLiteral("-map"), QStringLiteral("0:a"),
                                   QStringLiteral("-c"), QStringLiteral("copy"), wav});
    QFile file(wav);
    return file.open(QIODevice::ReadOnly) ? wavSamples(file.readAll()) : QByteArray();
}

// A WAV file written by Python's wave module: the samples are bytes
// 0, 1, 2, ... repeated.
inline bool makeWav(const QString &path, int channels, int bytesPerSample, int rate, int frames)
{
    const QString script = QStringLiteral(
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'wb')\n"
        "w.setnchannels(int(sys.argv[2])); w.setsampwidth(int(sys.argv[3])); w.setframerate(int(sys.argv[4]))\n"
        "n = int(sys.argv[5]) * int(sys.argv[2]) * int(sys.argv[3])\n"
        "w.writeframes(bytes(i % 251 for i in range(n)))\n"
        "w.close()\n");
    int code = -1;
    run(QStringLiteral("python3"),
        {QStringLiteral("-c"), script, path, QString::number(channels), QString::number(bytesPerSample),
         QString::number(rate), QString::number(frames)},
        nullptr, &code);
    return code == 0;
}

} // namespace aviprobe
