#pragma once

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

class QFileInfo;

// The player of one audio file beside a live timeline: a media block of a
// super scene holds one per file and the timeline rack starts, seeks, speeds
// and mutes it in step with the scene.
//
// This body sounds nothing yet. It reads the file's length from its header,
// moves its position by a clock at its speed while it plays, and keeps a
// record of every call made to it, so the timeline's audio sync can be
// followed and checked before the audio pipeline exists.
class AudioFileObject : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;

    struct Call
    {
        QString name;
        QVariant argument;
    };

    // The two flags ask for the waveform and for the tempo to be computed
    // while the file loads.
    AudioFileObject(QObject *parent, const QString &path, bool waveformAtLoad, bool tempoAtLoad);
    AudioFileObject(QObject *parent, const QFileInfo &file, bool waveformAtLoad, bool tempoAtLoad);
    ~AudioFileObject() override;

    const QString &filePath() const { return m_path; }
    // Milliseconds; 0 when the file cannot be read as media.
    qint64 duration() const { return m_duration; }

    // 0 while no tempo is known.
    double bpm() const { return m_bpm; }
    bool isBpmCalculated() const { return m_bpmKnown; }
    void setBpm(double bpm);

    int outputDevice() const { return m_outputDevice; }
    // -1 closes the output; n opens device n - 1 of the system's list, 0
    // being the default device.
    void setOutputDevice(int index);
    void setMute(bool on);
    bool isMuted() const { return m_muted; }
    void setVolume(double volume);
    double volume() const { return m_volume; }
    // A speed of 0 or less pauses; the same speed again changes nothing.
    void setSpeed(double speed);
    double speed() const { return m_speed; }

    // Does nothing for a file without media.
    void play();
    // Always answers false, as the player it stands for does.
    bool stop();
    // False again once the position has reached the end of the file.
    bool isPlaying() const;
    // Only while playing; a negative time seeks to 0.
    void seek(qint64 ms);
    // Milliseconds; 0 when not playing.
    qint64 position() const;

    void setWaveformColor(const QColor &color);
    QColor waveformColor() const { return m_waveformColor; }
    // No waveform is computed yet: both answer an empty picture.
    QPixmap waveform(int width, int height);
    QPixmap waveform(float from, float to, int width, int height);

    // The record of calls, oldest first. Only the latest few thousand are
    // kept, so a long show does not grow it without end.
    const QVector<Call> &calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }
    // Milliseconds of a clock that never runs backwards; tests drive it. A
    // null function restores the monotonic clock.
    static void setClock(Clock clock);

    // The upper-case file suffixes the player accepts.
    static QStringList supportedFormats();

signals:
    void waveformLoaded();
    void bpmCalculated();
    void positionChanged(qlonglong position);
    void bpmCalculationChanged(float fRatio);

private:
    void record(const char *name, const QVariant &argument = QVariant());
    // Folds the time run so far into the base position and notes the end of
    // the file.
    void settle() const;
    static qint64 now();

    QString m_path;
    qint64 m_duration = 0;
    bool m_waveformAtLoad = false;
    bool m_tempoAtLoad = false;
    double m_bpm = 0.0;
    bool m_bpmKnown = false;
    int m_outputDevice = 0;
    bool m_muted = false;
    double m_volume = 1.0;
    double m_speed = 1.0;
    QColor m_waveformColor = Qt::darkGray;

    mutable bool m_playing = false;
    mutable double m_basePosition = 0.0;
    mutable qint64 m_baseTime = 0;

    QVector<Call> m_calls;
};
