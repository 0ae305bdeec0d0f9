#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>
#include <QVector>

// A 16-bit PCM file of the given samples, channels interleaved, written by
// hand so the tests need no sample file.
inline bool writeWavSamples(const QString &path, const QVector<qint16> &samples, int rate, int channels = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 dataBytes = quint32(samples.size()) * 2;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (const qint16 sample : samples)
        out << sample;
    return out.status() == QDataStream::Ok;
}

// Silence lasting ms.
inline bool writeWav(const QString &path, int ms, int rate = 8000, int channels = 1)
{
    const int frames = int(qint64(rate) * ms / 1000);
    return writeWavSamples(path, QVector<qint16>(frames * channels, 0), rate, channels);
}
