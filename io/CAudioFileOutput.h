#pragma once

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <deque>
#include <functional>
#include <vector>

class QAudioOutput;
class QIODevice;

// Where an audio-file player's sound goes. The player's thread writes
// frames in the output's format, each run of them tagged with the place in
// the file it shows; the device side takes them as it plays. What has been
// heard is the player's clock, so the time of the last frame played is the
// player's position. Volume and mute act on frames as they are taken, so
// they reach what is about to be heard rather than what is queued.
//
// A closed output sounds nothing but goes on taking frames at its pace, so
// the player keeps its place; frames written stay in the format last opened.
// Every operation may be called from any thread. The device itself is only
// touched on the player's thread, which services it while it waits.
class CAudioFileOutput : public QObject
{
    Q_OBJECT
public:
    explicit CAudioFileOutput(QObject *parent = nullptr);
    ~CAudioFileOutput() override;

    // device: 0 the system's default output, n the (n - 1)th output of the
    // system's list. The format granted may differ from the one asked for.
    // Both drop the frames queued and begin a new epoch.
    bool open(const QAudioFormat &format, int device);
    void close();
    bool isOpen() const;
    // Invalid until an open succeeded.
    QAudioFormat format() const;
    int device() const;
    // Grows with every open and close, so a writer sees the format change.
    int formatSerial() const;

    // Negative volumes are ignored.
    void setVolume(double volume);
    double volume() const;
    void setMute(bool on);
    bool isMuted() const;
    // A paused output takes nothing; what it holds waits for it.
    void setPaused(bool on);
    bool isPaused() const;

    // Drops what has not been played yet, and refuses frames written for an
    // earlier epoch; the new epoch is returned.
    quint64 flush();
    quint64 epoch() const;
    // Where the frames heard since the last flush show the file, in ms;
    // false when none has been heard since.
    bool playedTime(double *ms) const;
    // Lets an output that plays by its owner's clock catch up with it.
    virtual void update() {}

    // The player's thread. Takes as many whole frames as there is room for
    // and answers the bytes taken, or -1 when the epoch has moved on. The
    // first frame shows the file at fileMs, each next one msPerFrame later.
    qint64 write(const char *data, qint64 bytes, quint64 epoch, double fileMs, double msPerFrame);
    // Each returns when its condition holds, the epoch moves on, or wake()
    // is called (a wake that finds nobody waiting ends the next wait).
    void waitForRoom(quint64 epoch);
    // True once everything written has been heard.
    bool waitForDrain(quint64 epoch);
    void wake();
    // The player's thread is done with the device until it writes again.
    void detach();

signals:
    // Emitted on the thread that changed it.
    void mutedChanged(bool muted);

protected:
    // Checks that the device exists and can play the format, which it may
    // change to the nearest one it can.
    virtual bool acceptDevice(QAudioFormat &format, int device) = 0;
    // Called on the player's thread while it waits.
    virtual void serviceDevice() {}
    virtual void releaseDevice() {}
    // Milliseconds between services while the player's thread waits; -1
    // waits until the frames are taken from elsewhere.
    virtual int serviceInterval() const { return -1; }
    virtual void flushed() {}

    // The device side: moves up to maxBytes of whole frames out, volume and
    // mute applied, and wakes the writer.
    qint64 take(char *data, qint64 maxBytes);
    // Frames taken that the device has not played yet.
    void setUnheardFrames(qint64 frames);
    qint64 queuedBytes() const;
    int bytesPerFrame() const;

private:
    struct Mark
    {
        qint64 end; // taken-frame count at the run's end
        double fileMs; // at the run's first frame
        double msPerFrame;
        qint64 frames;
    };

    qint64 playedFramesLocked() const;
    void clearQueueLocked();
    void serviceAndWait(QMutexLocker &lock, int timeoutMs);

    mutable QMutex m_mutex;
    QWaitCondition m_changed;
    QAudioFormat m_format;
    int m_device = 0;
    int m_formatSerial = 0;
    bool m_open = false;
    double m_volume = 1.0;
    bool m_muted = false;
    bool m_paused = false;
    bool m_woken = false;
    quint64 m_epoch = 0;

    std::vector<char> m_ring;
    qint64 m_ringStart = 0;
    qint64 m_ringBytes = 0;
    // Frames written and taken over the output's life.
    qint64 m_written = 0;
    qint64 m_taken = 0;
    qint64 m_unheard = 0;
    std::deque<Mark> m_marks;
    // The time the last frame heard showed, once one was.
    double m_heardMs = 0.0;
    bool m_heard = false;
};

// The system's audio output through Qt Multimedia: a stream in push mode
// made on the player's thread when it starts writing, and gone when it ends.
// Without a stream the frames go at the pace of the monotonic clock.
class CAudioFileDeviceOutput : public CAudioFileOutput
{
    Q_OBJECT
public:
    explicit CAudioFileDeviceOutput(QObject *parent = nullptr);
    ~CAudioFileDeviceOutput() override;

protected:
    bool acceptDevice(QAudioFormat &format, int device) override;
    void serviceDevice() override;
    void releaseDevice() override;
    int serviceInterval() const override;

private:
    void openStream();
    void feedStream();
    void discardByClock();

    mutable QMutex m_infoMutex;
    QAudioDeviceInfo m_info;
    // Only the player's thread touches these.
    QAudioOutput *m_audio = nullptr;
    QIODevice *m_stream = nullptr;
    int m_streamSerial = -1;
    bool m_suspended = false;
    QByteArray m_chunk;
    QElapsedTimer m_idle;
    qint64 m_idleFrames = 0;
};

// An output without a device that plays at the pace of a clock: each
// millisecond the clock runs while the output is not paused, it takes a
// millisecond of frames, as soon as there are frames to take. The clock is
// read on the owner's thread only, in update(), which the player calls
// before it pauses or resumes the output. Tests drive the player with it;
// it can keep what it heard while open for them.
class CAudioFileClockOutput : public CAudioFileOutput
{
    Q_OBJECT
public:
    // Milliseconds of a clock that never runs backwards.
    using Clock = std::function<qint64()>;

    explicit CAudioFileClockOutput(Clock clock, QObject *parent = nullptr);

    void update() override;
    // The bytes taken since the last call, while keeping is on.
    void setKeepHeard(bool on);
    QByteArray takeHeard();
    // Whether the frames taken have kept up with the clock at the last
    // update.
    bool hasCaughtUp() const;

protected:
    bool acceptDevice(QAudioFormat &format, int device) override;
    void flushed() override;

private:
    Clock m_clock;
    mutable QMutex m_clockMutex;
    qint64 m_last = 0;
    bool m_started = false;
    // Frames times 1000 the clock has run for and that were not taken yet.
    qint64 m_owed = 0;
    bool m_keep = false;
    QByteArray m_heard;
    std::vector<char> m_scratch;
};
