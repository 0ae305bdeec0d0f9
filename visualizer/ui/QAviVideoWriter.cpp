/*
 * Wraps the gwavi C library to write an AVI movie frame by frame. open() creates the movie and,
 * when an audio file is set, declares its sound format from the WAV header; frames then arrive
 * either as ready bytes or as images encoded in memory. The samples of the audio file are added in
 * close(), just before the library finishes the movie. A non-null m_movie means a movie is open,
 * and the writing calls return false without one.
 */
#include "QAviVideoWriter.h"

#include "AviKit.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QtEndian>

#include <cstdio>

QAviVideoWriter::QAviVideoWriter(const QString &fileName, const QSize &size, int framesPerSecond,
                                 const QString &codec, QObject *parent)
    : QObject(parent)
    , m_fileName(fileName)
    , m_size(size)
    , m_framesPerSecond(framesPerSecond)
{
    // A codec the library refuses is not stored; setCodec() can still supply another before
    // open().
    if (codec != m_codec && isCodecSupported(codec))
        m_codec = codec;
}

QAviVideoWriter::~QAviVideoWriter()
{
    // Inside a destructor the virtual call runs this class's close(), even when the object is of a
    // derived class.
    if (m_movie)
        close();
}

bool QAviVideoWriter::open()
{
    if (m_movie)
        return false;
    gwavi_audio_t audio = {};
    // The library wants the audio format at opening time, so the header is read first. If that
    // fails, the movie is opened without an audio description.
    const bool withAudio = !m_audioFileName.isEmpty() && readWavHeader();
    if (withAudio) {
        audio.channels = unsigned(m_audioFormat[0]);
        audio.bits = unsigned(m_audioFormat[1]);
        audio.samples_per_second = unsigned(m_audioFormat[2]);
    }
    // An invalid QSize holds -1, which would turn into a huge unsigned number; qMax() makes it 0.
    m_movie = gwavi_open(m_fileName.toUtf8().constData(), unsigned(qMax(0, m_size.width())),
                         unsigned(qMax(0, m_size.height())), m_codec.toLatin1().constData(),
                         unsigned(qMax(0, m_framesPerSecond)), withAudio ? &audio : nullptr);
    return m_movie;
}

bool QAviVideoWriter::addFrame(const char *data, int length)
{
    if (!m_movie || length < 0)
        return false;
    return gwavi_add_frame(m_movie, reinterpret_cast<const unsigned char *>(data), size_t(length)) == 0;
}

bool QAviVideoWriter::addEncoded(const QByteArray &bytes)
{
    return addFrame(bytes.constData(), bytes.size());
}

bool QAviVideoWriter::addFrame(QImage image, const char *format, int quality)
{
    if (!m_movie)
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return false;
    // The encoded bytes are kept, so repeatFrame() can write the same picture again without
    // compressing it a second time. Frames given as raw bytes are not remembered.
    m_lastFrame = bytes;
    return addEncoded(bytes);
}

bool QAviVideoWriter::repeatFrame()
{
    return m_movie && !m_lastFrame.isEmpty() && addEncoded(m_lastFrame);
}

bool QAviVideoWriter::addFrame(QPixmap pixmap, const char *format, int quality)
{
    return addFrame(pixmap.toImage(), format, quality);
}

QByteArray QAviVideoWriter::wavDataSamples(const QByteArray &wav)
{
    if (wav.size() < 12 || !wav.startsWith("RIFF") || wav.mid(8, 4) != "WAVE")
        return QByteArray();
    // The position is 64 bits wide, so a huge chunk size cannot overflow it, and the loop stops
    // when no full 8-byte chunk header is left. With a 16-byte format chunk at 12, the next chunk
    // is at 12 + 8 + 16 = 36, and if that is "data", the samples begin at 44. A chunk of 5 bytes
    // takes 8 + 5 + 1 = 14.
    for (qint64 at = 12; at + 8 <= wav.size();) {
        const quint32 size = qFromLittleEndian<quint32>(wav.constData() + at + 4);
        if (wav.mid(int(at), 4) == "data")
            // A file cut short keeps the samples it has.
            return wav.mid(int(at) + 8, int(qMin<qint64>(size, wav.size() - at - 8)));
        // Chunks are padded to an even length.
        at += 8 + qint64(size) + (size & 1);
    }
    return QByteArray();
}

bool QAviVideoWriter::writeAudio(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray samples = wavDataSamples(file.readAll());
    if (samples.isEmpty())
        return false;
    // m_movie must be open here; addAudio() and close() both check it before they call.
    return gwavi_add_audio(m_movie, reinterpret_cast<const unsigned char *>(samples.constData()),
                           size_t(samples.size()))
        == 0;
}

bool QAviVideoWriter::addAudio(const QString &path)
{
    if (!m_movie || path.isEmpty())
        return false;
    return writeAudio(path);
}

void QAviVideoWriter::setAudioFile(const QString &path)
{
    m_audioFileName = path;
}

bool QAviVideoWriter::setCodec(const QString &codec)
{
    // False also means that nothing changed because the codec is already the current one.
    if (codec == m_codec || !isCodecSupported(codec))
        return false;
    m_codec = codec;
    return true;
}

bool QAviVideoWriter::setSize(const QSize &size)
{
    if (size == m_size)
        return false;
    // The size can only be changed on an open movie, and m_size follows only after the library has
    // accepted it, so size() keeps matching the movie.
    if (!m_movie || gwavi_set_size(m_movie, unsigned(qMax(0, size.width())), unsigned(qMax(0, size.height()))) != 0)
        return false;
    m_size = size;
    return true;
}

bool QAviVideoWriter::close()
{
    if (!m_movie)
        return false;
    if (!m_audioFileName.isEmpty())
        writeAudio(m_audioFileName);
    // The kit frees the movie whether or not its last writes succeeded:
    // there is nothing left to close again.
    const bool closed = gwavi_close(m_movie) == 0;
    m_movie = nullptr;
    return closed;
}

int QAviVideoWriter::audioChannels() const
{
    // The format comes from the last header read successfully, so with a file set but not yet read
    // by open() this is still 0. The two getters below work alike.
    return m_audioFileName.isEmpty() ? 0 : m_audioFormat[0];
}

int QAviVideoWriter::audioBits() const
{
    return m_audioFileName.isEmpty() ? 0 : m_audioFormat[1];
}

int QAviVideoWriter::audioSampleRate() const
{
    return m_audioFileName.isEmpty() ? 0 : m_audioFormat[2];
}

QList<QByteArray> QAviVideoWriter::supportedAudioFormats()
{
    return {QByteArrayLiteral("WAV")};
}

QList<QByteArray> QAviVideoWriter::supportedVideoFormats()
{
    return {QByteArrayLiteral("AVI")};
}

bool QAviVideoWriter::isCodecSupported(const QString &codec)
{
    return gwavi_check_fourcc(codec.toLatin1().constData()) == 0;
}

// The format fields at the offsets of a canonical WAV file, whose format
// chunk follows the RIFF header.
bool QAviVideoWriter::readWavHeader()
{
    QFile file(m_audioFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs("Error opening the input audio file!\n", stdout);
        std::fflush(stdout);
        return false;
    }
    // 36 bytes reach just past the bits per sample at offset 34. A file too short to hold the
    // format tag counts as format 0 and is refused with the non-PCM ones.
    const QByteArray header = file.read(36);
    file.close();
    const quint16 format = header.size() >= 22 ? qFromLittleEndian<quint16>(header.constData() + 20) : 0;
    if (format != 1 || header.size() < 36) {
        std::fputs("The input audio file is not a PCM type file!\n", stdout);
        std::fflush(stdout);
        return false;
    }
    // The fields are stored only after the checks, so a refused file leaves the earlier values
    // alone. The file order is channels, rate, bits; the array order is channels, bits, rate.
    m_audioFormat[0] = qFromLittleEndian<quint16>(header.constData() + 22);
    m_audioFormat[2] = int(qFromLittleEndian<quint32>(header.constData() + 24));
    m_audioFormat[1] = qFromLittleEndian<quint16>(header.constData() + 34);
    return true;
}
