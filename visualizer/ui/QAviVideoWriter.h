#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

class QImage;
class QPixmap;
struct gwavi_t;

// Writes the recorder's movie: one encoded image per frame into an AVI
// file, with an optional PCM audio track taken from a WAV file.
class QAviVideoWriter : public QObject
{
    Q_OBJECT
public:
    // The codec is kept only when the writer accepts it.
    QAviVideoWriter(const QString &fileName, const QSize &size, int framesPerSecond, const QString &codec,
                    QObject *parent = nullptr);
    // Closes a movie still open.
    ~QAviVideoWriter() override;

    // Virtual so that a test can stand in a writer that fails.
    virtual bool open();
    bool isOpen() const { return m_movie; }
    bool addFrame(const char *data, int length);
    // The image saved in that format ("JPG") at that quality (-1: the
    // format's own) becomes one frame.
    virtual bool addFrame(QImage image, const char *format, int quality);
    bool addFrame(QPixmap pixmap, const char *format, int quality);
    // The last image frame once more, for a tick the picture missed; false
    // when no image frame was added yet.
    virtual bool repeatFrame();
    // The samples of the WAV file's "data" chunk.
    bool addAudio(const QString &path);
    // Used by the next open (format) and by close (samples).
    void setAudioFile(const QString &path);
    bool setCodec(const QString &codec);
    bool setSize(const QSize &size);
    virtual bool close();

    QString codec() const { return m_codec; }
    QSize size() const { return m_size; }
    // 0 without an audio file.
    int audioChannels() const;
    int audioBits() const;
    int audioSampleRate() const;

    static QList<QByteArray> supportedAudioFormats();
    static QList<QByteArray> supportedVideoFormats();
    static bool isCodecSupported(const QString &codec);

    // The samples of a WAV file's "data" chunk, found by walking its RIFF
    // chunks; empty when it has none.
    static QByteArray wavDataSamples(const QByteArray &wav);

private:
    bool readWavHeader();
    bool writeAudio(const QString &path);
    bool addEncoded(const QByteArray &bytes);

    QString m_fileName;
    QString m_audioFileName;
    QString m_codec;
    QSize m_size;
    int m_framesPerSecond;
    gwavi_t *m_movie = nullptr;
    QByteArray m_lastFrame;
    // Channels, bits per sample, samples per second.
    int m_audioFormat[3] = {};
};
