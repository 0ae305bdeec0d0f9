#pragma once

#include <QString>
#include <QThread>

#include <atomic>

class CAudioFileOutput;

// The thread that plays an audio file: it reads the file's first audio
// stream from its beginning, decodes it, resamples it to the output's
// format at the rate the speed asks for, and writes it to the output, whose
// device it services while it waits. It ends at the end of the file once
// the output has played everything, or when told to stop.
class CAudioFileDemuxThread : public QThread
{
    Q_OBJECT
public:
    CAudioFileDemuxThread(const QString &path, CAudioFileOutput *output, QObject *parent = nullptr);
    ~CAudioFileDemuxThread() override;

    // Plays from the start of the file into the output's current epoch,
    // which the caller has just flushed.
    void startPlaying(quint64 epoch, double speed);
    // Returns once the thread has ended.
    void stopPlaying();
    // Milliseconds from the start of the file; the caller flushes the
    // output afterwards, so no frame of the old place is heard.
    void requestSeek(qint64 ms);
    bool isSeekPending() const { return m_seek.load() >= 0; }
    // Only a positive speed changes the resampling.
    void setSpeed(double speed);

signals:
    void seekFinished(qint64 position);

protected:
    void run() override;

private:
    class Converter;

    // False when the rest is not to be written: the thread stops, a seek
    // waits, or the output's format changed.
    bool writeAll(const char *data, qint64 bytes, int frameBytes, double fileMs, double msPerFrame, int serial);

    const QString m_path;
    CAudioFileOutput *const m_output;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_seek{-1};
    std::atomic<double> m_speed{1.0};
    quint64 m_epoch = 0;
};
