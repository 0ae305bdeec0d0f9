#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>

// A 16-bit PCM file of silence lasting ms, written by hand so the tests need
// no sample file.
inline bool writeWav(const QString &path, int ms, int rate = 8000, int channels = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 frames = quint32(qint64(rate) * ms / 1000);
    const quint32 dataBytes = frames * quint32(channels) * 2;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(channels) << quint32(rate)
        << quint32(rate * channels * 2) << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataBytes;
    const QByteArray silence(int(dataBytes), '\0');
    out.writeRawData(silence.constData(), silence.size());
    return out.status() == QDataStream::Ok;
}
