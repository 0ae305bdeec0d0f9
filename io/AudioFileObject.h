#pragma once

#include <QAudioFormat>
#include <QColor>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class CAudioFileDemuxThread;
class CAudioFileOutput;
class QFileInfo;

// One audio file played beside a live timeline: a media block of a super
// scene holds one per file, and the timeline rack starts, seeks, speeds and
// mutes it in step with the scene; the timeline views draw its waveform and
// the live timeline editor takes its tempo.
//
// Playback runs on a thread of its own that decodes the file into the
// output; the position is the place in the file of what the output has
// played. Once per object a task of the global thread pool decodes the file
// again, whole, for the waveform (about one peak per millisecond of sound)
// and, when asked, the tempo.
class AudioFileObject : public QObject
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never runs backwards.
    using Clock = std::function<qint64()>;

    struct Call
    {
        QString name;
        QVariant argument;
    };

    // The output may be null: the object then plays to the system's output
    // through one of its own. The flags ask for the waveform and the tempo
    // to be computed while the file loads. A file that cannot be played
    // still answers every call.
    AudioFileObject(CAudioFileOutput *output, const QString &path, bool waveformAtLoad, bool tempoAtLoad);
    AudioFileObject(CAudioFileOutput *output, const QFileInfo &file, bool waveformAtLoad, bool tempoAtLoad);
    ~AudioFileObject() override;

    const QString &filePath() const { return m_path; }
    // Milliseconds; 0 when the file cannot be read as media.
    qint64 duration() const { return m_duration; }

    // Waits for a tempo being computed, and computes it here when none is
    // known; 0 when the file tells none.
    double bpm();
    bool isBpmCalculated() const { return m_bpmKnown.load(); }
    void setBpm(double bpm);

    int outputDevice() const { return m_outputDevice; }
    // -1 closes the output; n opens device n - 1 of the system's list, 0
    // being the default device.
    void setOutputDevice(int index);
    // The state asked for: a seek's own muting does not show here.
    void setMute(bool on);
    bool isMuted() const;
    // Negative volumes are ignored.
    void setVolume(double volume);
    double volume() const;
    // A speed of 0 or less pauses; the same speed again changes nothing.
    void setSpeed(double speed);
    double speed() const { return m_speed; }

    // Plays from the start of the file; does nothing while playing or for
    // a file that cannot be played.
    void play();
    // Always answers false.
    bool stop();
    // False again once the file has played to its end.
    bool isPlaying() const;
    // Only while playing; a negative time seeks to 0. The output is muted
    // until the playing thread has moved.
    void seek(qint64 ms);
    // Milliseconds; 0 when not playing.
    qint64 position() const;

    void setWaveformColor(const QColor &color);
    QColor waveformColor() const { return m_waveformColor; }
    // The waveform of the whole file, or of the part from..to (fractions of
    // the file); a null picture while there is none. Without analysis at
    // load the file is analysed here, first.
    QPixmap waveform(int width, int height);
    QPixmap waveform(float from, float to, int width, int height);
    // The peaks the waveform is drawn from, each in 0..1 and covering
    // rate x channels / 1000 + 1 interleaved samples.
    std::vector<float> peaks() const;

    // Decodes the file, runs on the calling thread. Does nothing when both
    // are false.
    void analyse(bool waveform, bool tempo);
    // The whole file as floats, channels interleaved; false when it cannot
    // be decoded or the flag was set while decoding.
    static bool decodeSamples(const QString &path, std::vector<float> &samples, int &sampleRate, int &channels,
                              const std::atomic<bool> *cancel = nullptr);

    // The record of calls, oldest first. Only the latest few thousand are
    // kept, so a long show does not grow it without end.
    QVector<Call> calls() const;
    void clearCalls();
    // Objects made afterwards without an output play into one driven by
    // this clock instead of the system's output; tests drive it. A null
    // function restores the system's output.
    static void setClock(Clock clock);

    // The upper-case file suffixes the player accepts, and the same as a
    // file dialog's patterns: " *.MP3 *.M4A ...".
    static QStringList supportedFormats();
    static QString fileDialogFilter();

signals:
    void waveformLoaded();
    void bpmCalculated();
    void positionChanged(qlonglong position);
    void bpmCalculationChanged(float fRatio);

protected slots:
    void stopFromDemuxerThread();
    void startNotifyTimer();
    void stopNotifyTimer();
    void seekFinished(qlonglong position);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    class LoadWorker;
    struct LoadState;

    void setUpPlayback();
    void record(const char *name, const QVariant &argument = QVariant());
    // Analyses the file here when the waveform was not asked for at load.
    bool waveformReady();
    QPixmap drawWaveform(int firstPeak, float peaksPerColumn, int width, int height) const;

    mutable QMutex m_waveformLock;
    QMutex m_tempoLock;
    QString m_path;
    // Under the waveform lock.
    std::vector<float> m_peaks;
    QPixmap m_wholePixmap;
    QPixmap m_rangePixmap;
    QColor m_waveformColor = Qt::darkGray;

    CAudioFileOutput *m_output = nullptr;
    bool m_ownsOutput = false;
    CAudioFileDemuxThread *m_demuxThread = nullptr;
    QAudioFormat m_format;
    qint64 m_duration = 0;
    int m_notifyTimerId = -1;
    // What each picture was drawn for.
    int m_wholeWidth = 0;
    int m_wholeHeight = 0;
    float m_rangeStart = 0.0f;
    float m_rangeEnd = 1.0f;
    int m_rangeWidth = 0;
    int m_rangeHeight = 0;
    int m_outputDevice = 0;

    // The mute asked for while a seek keeps the output muted.
    mutable QMutex m_muteLock;
    bool m_savedMute = false;
    bool m_seeking = false;

    bool m_waveformRequested = false;
    std::atomic<bool> m_waveformReady{false};
    std::atomic<bool> m_bpmKnown{false};
    // Under the tempo lock.
    double m_bpm = 0.0;
    double m_speed = 1.0;
    // The position while the output has played nothing since a start or a
    // seek.
    std::atomic<qint64> m_clockBase{0};
    std::shared_ptr<LoadState> m_load;

    mutable QMutex m_callsLock;
    QVector<Call> m_calls;
};
