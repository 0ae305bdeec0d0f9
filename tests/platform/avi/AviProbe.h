#pragma once

#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <functional>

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

// The indexes of a movie read by the test itself (ffmpeg finds its chunks
// without them, so it says nothing of a wrong entry): every chunk of the
// movie lists in file order, the "idx1" entries of the first RIFF, and
// for each stream the OpenDML super index with the standard indexes it
// points at.
struct AviChunk
{
    QByteArray id;
    qint64 header; // file offset of the chunk's FOURCC
    quint32 size;
};

struct AviIndexes
{
    QStringList problems;
    // The chunks of each stream ("00dc", "01wb"), per RIFF.
    QList<QList<AviChunk>> streamChunks[2];
    // The first RIFF's "movi" type FOURCC, from which idx1 counts.
    qint64 firstMovi = -1;
    QList<AviChunk> idx1;
    // Per stream: the super index's entries (offset, size, duration).
    struct SuperEntry
    {
        quint64 offset;
        quint32 size;
        quint32 duration;
    };
    QList<SuperEntry> superIndex[2];
    int streamCount = 0;
};

inline quint32 u32At(const QByteArray &bytes, qint64 at)
{
    return at >= 0 && at + 4 <= bytes.size() ? qFromLittleEndian<quint32>(bytes.constData() + at) : 0;
}

inline AviIndexes readIndexes(const QByteArray &bytes)
{
    AviIndexes out;
    const auto fail = [&out](const QString &what) { out.problems << what; };
    const auto u16At = [&bytes](qint64 at) {
        return at >= 0 && at + 2 <= bytes.size() ? qFromLittleEndian<quint16>(bytes.constData() + at) : quint16(0);
    };
    const auto u64At = [&bytes](qint64 at) {
        return at >= 0 && at + 8 <= bytes.size() ? qFromLittleEndian<quint64>(bytes.constData() + at) : quint64(0);
    };
    // The chunks of [begin, end), lists entered.
    std::function<void(qint64, qint64, int)> walk = [&](qint64 begin, qint64 end, int riff) {
        for (qint64 at = begin; at + 8 <= end;) {
            const QByteArray id = bytes.mid(int(at), 4);
            const quint32 size = u32At(bytes, at + 4);
            if (at + 8 + qint64(size) > end) {
                fail(QStringLiteral("chunk %1 at %2 runs past its list").arg(QString::fromLatin1(id)).arg(at));
                return;
            }
            if (id == "LIST") {
                const QByteArray type = bytes.mid(int(at) + 8, 4);
                if (type == "movi" && riff == 0)
                    out.firstMovi = at + 8;
                if (type == "strl")
                    ++out.streamCount;
                walk(at + 12, at + 8 + size, riff);
            } else if (id == "00dc" || id == "01wb") {
                QList<QList<AviChunk>> &perRiff = out.streamChunks[id == "00dc" ? 0 : 1];
                while (perRiff.size() <= riff)
                    perRiff.append(QList<AviChunk>());
                perRiff[riff].append({id, at, size});
            } else if (id == "indx") {
                const int stream = out.streamCount - 1;
                if (stream < 0 || stream > 1 || u16At(at + 8) != 4 || bytes.at(int(at) + 11) != 0) {
                    fail(QStringLiteral("a super index of no stream or of another kind at %1").arg(at));
                } else {
                    const quint32 entries = u32At(bytes, at + 12);
                    for (quint32 e = 0; e < entries; ++e) {
                        const qint64 entry = at + 8 + 24 + 16 * qint64(e);
                        out.superIndex[stream].append(
                            {u64At(entry), u32At(bytes, entry + 8), u32At(bytes, entry + 12)});
                    }
                }
            } else if (id == "idx1" && riff == 0) {
                for (qint64 e = at + 8; e + 16 <= at + 8 + size; e += 16)
                    out.idx1.append({bytes.mid(int(e), 4), qint64(u32At(bytes, e + 8)), u32At(bytes, e + 12)});
            }
            at += 8 + size + (size & 1);
        }
    };
    int riff = 0;
    for (qint64 at = 0; at + 12 <= bytes.size(); ++riff) {
        if (bytes.mid(int(at), 4) != "RIFF") {
            fail(QStringLiteral("no RIFF at %1").arg(at));
            break;
        }
        const quint32 size = u32At(bytes, at + 4);
        walk(at + 12, qMin<qint64>(bytes.size(), at + 8 + size), riff);
        at += 8 + size;
    }
    return out;
}

// Whether a chunk of the id and data size begins at the offset.
inline bool chunkAt(const QByteArray &bytes, qint64 at, const QByteArray &id, quint32 size)
{
    return at >= 0 && at + 8 <= bytes.size() && bytes.mid(int(at), 4) == id && u32At(bytes, at + 4) == size;
}

// What is wrong with the indexes: each idx1 entry must name the chunk at
// its offset (from the first "movi" FOURCC), the first RIFF's chunks in
// file order; each super index entry must point at a standard index of the
// stream whose entries point at the stream's chunks of that RIFF, in order,
// with the duration of those chunks: frames for video, block-aligned
// sample frames for audio.
inline QStringList indexProblems(const QByteArray &bytes, unsigned int audioBlockAlign)
{
    const AviIndexes read = readIndexes(bytes);
    QStringList problems = read.problems;
    if (read.firstMovi < 0)
        return problems << QStringLiteral("no movie list");

    QList<AviChunk> first;
    for (int stream = 0; stream < 2; ++stream) {
        if (!read.streamChunks[stream].isEmpty())
            first += read.streamChunks[stream].first();
    }
    std::sort(first.begin(), first.end(), [](const AviChunk &a, const AviChunk &b) { return a.header < b.header; });
    if (read.idx1.size() != first.size())
        problems << QStringLiteral("idx1 has %1 entries for %2 chunks").arg(read.idx1.size()).arg(first.size());
    for (int k = 0; k < qMin(read.idx1.size(), first.size()); ++k) {
        const AviChunk &entry = read.idx1.at(k);
        if (!chunkAt(bytes, read.firstMovi + entry.header, entry.id, entry.size)
            || read.firstMovi + entry.header != first.at(k).header)
            problems << QStringLiteral("idx1 entry %1 (%2 at %3, %4 bytes) is not the chunk at %5")
                            .arg(k)
                            .arg(QString::fromLatin1(entry.id))
                            .arg(entry.header)
                            .arg(entry.size)
                            .arg(first.at(k).header - read.firstMovi);
    }

    const char *const ids[2] = {"00dc", "01wb"};
    const char *const indexIds[2] = {"ix00", "ix01"};
    for (int stream = 0; stream < read.streamCount && stream < 2; ++stream) {
        const QList<QList<AviChunk>> &perRiff = read.streamChunks[stream];
        QList<QList<AviChunk>> filled;
        for (const QList<AviChunk> &chunks : perRiff) {
            if (!chunks.isEmpty())
                filled << chunks;
        }
        const QList<AviIndexes::SuperEntry> &super = read.superIndex[stream];
        if (super.size() != filled.size()) {
            problems << QStringLiteral("stream %1: %2 super index entries for %3 RIFFs with its chunks")
                            .arg(stream)
                            .arg(super.size())
                            .arg(filled.size());
            continue;
        }
        for (int e = 0; e < super.size(); ++e) {
            const AviIndexes::SuperEntry &entry = super.at(e);
            const qint64 at = qint64(entry.offset);
            const QString where = QStringLiteral("stream %1, super index entry %2: ").arg(stream).arg(e);
            if (at < 0 || at + 32 > bytes.size() || bytes.mid(int(at), 4) != indexIds[stream]
                || entry.size != 8 + u32At(bytes, at + 4)) {
                problems << where
                                + QStringLiteral("no %1 of %2 bytes at %3")
                                      .arg(QLatin1String(indexIds[stream]))
                                      .arg(entry.size)
                                      .arg(at);
                continue;
            }
            const quint32 count = u32At(bytes, at + 12);
            const quint64 base = qFromLittleEndian<quint64>(bytes.constData() + at + 20);
            const QList<AviChunk> &chunks = filled.at(e);
            if (bytes.mid(int(at) + 16, 4) != ids[stream] || count != quint32(chunks.size()))
                problems << where + QStringLiteral("%1 entries for %2 chunks").arg(count).arg(chunks.size());
            quint64 duration = 0;
            for (quint32 k = 0; k < count && int(k) < chunks.size(); ++k) {
                const qint64 data = qint64(base) + u32At(bytes, at + 32 + 8 * k);
                const quint32 size = u32At(bytes, at + 36 + 8 * k) & 0x7fffffffu;
                if (data - 8 != chunks.at(int(k)).header || !chunkAt(bytes, data - 8, ids[stream], size))
                    problems << where + QStringLiteral("entry %1 does not point at chunk %1").arg(k);
                duration += stream == 0 ? 1 : size / qMax(audioBlockAlign, 1u);
            }
            if (entry.duration != duration)
                problems << where + QStringLiteral("duration %1, its chunks last %2").arg(entry.duration).arg(duration);
        }
    }
    return problems;
}

// The durations of a stream's super index entries, summed.
inline quint64 superIndexDuration(const QByteArray &bytes, int stream)
{
    quint64 sum = 0;
    for (const AviIndexes::SuperEntry &entry : readIndexes(bytes).superIndex[stream])
        sum += entry.duration;
    return sum;
}

} // namespace aviprobe
