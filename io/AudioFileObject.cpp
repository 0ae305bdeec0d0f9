#include "AudioFileObject.h"

#include "CAudioFileDemuxThread.h"
#include "CAudioFileOutput.h"
#include "CAudioFileSource.h"
#include "CTempoEstimator.h"

#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QRunnable>
#include <QThreadPool>
#include <QTimerEvent>

#include <algorithm>
#include <cmath>

namespace {

AudioFileObject::Clock g_audioFileClock;

constexpr int kAudioFileKeptCalls = 4096;
// Mono frames the tempo estimator is fed at a time, between progress
// reports and looks at the closing flag.
constexpr int kAudioFileTempoBlock = 1000;

// Four running maxima, which the compiler keeps in one register.
float audioFileLargestMagnitude(const float *samples, std::size_t count)
{
    float lanes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = std::max(lanes[lane], std::fabs(samples[i + std::size_t(lane)]));
    }
    for (; i < count; ++i)
        lanes[0] = std::max(lanes[0], std::fabs(samples[i]));
    return std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}

} // namespace

// What the object and its analysis task share: the task may start after
// the object is gone, and then finds no owner; the destructor waits for a
// running one, which stops at its next look at the closing flag.
struct AudioFileObject::LoadState
{
    QMutex guard;
    AudioFileObject *owner = nullptr;
    std::atomic<bool> closing{false};
};

class AudioFileObject::LoadWorker : public QRunnable
{
public:
    LoadWorker(std::shared_ptr<LoadState> state, bool waveform, bool tempo)
        : m_state(std::move(state)), m_waveform(waveform), m_tempo(tempo)
    {
    }
    void run() override
    {
        QMutexLocker lock(&m_state->guard);
        if (m_state->owner && !m_state->closing.load())
            m_state->owner->analyse(m_waveform, m_tempo);
    }

private:
    std::shared_ptr<LoadState> m_state;
    const bool m_waveform;
    const bool m_tempo;
};

AudioFileObject::AudioFileObject(CAudioFileOutput *output, const QString &path, bool waveformAtLoad,
                                 bool tempoAtLoad)
    : m_path(QFileInfo(path).absoluteFilePath()),
      m_output(output),
      m_waveformRequested(waveformAtLoad),
      m_load(std::make_shared<LoadState>())
{
    if (!m_output) {
        if (g_audioFileClock)
            m_output = new CAudioFileClockOutput(g_audioFileClock);
        else
            m_output = new CAudioFileDeviceOutput;
        m_ownsOutput = true;
    }
    setUpPlayback();
    m_load->owner = this;
    auto *worker = new LoadWorker(m_load, waveformAtLoad, tempoAtLoad);
    worker->setAutoDelete(true);
    QThreadPool::globalInstance()->start(worker, 0);
}

AudioFileObject::AudioFileObject(CAudioFileOutput *output, const QFileInfo &file, bool waveformAtLoad,
                                 bool tempoAtLoad)
    : AudioFileObject(output, file.absoluteFilePath(), waveformAtLoad, tempoAtLoad)
{
}

AudioFileObject::~AudioFileObject()
{
    m_load->closing = true;
    {
        QMutexLocker lock(&m_load->guard);
        m_load->owner = nullptr;
    }
    // Stops the thread first: its end still reaches this object.
    delete m_demuxThread;
    m_demuxThread = nullptr;
    if (m_ownsOutput)
        delete m_output;
    else
        m_output->close();
}

void AudioFileObject::setUpPlayback()
{
    CAudioFileSource source;
    const CAudioFileSource::Status status = source.open(m_path);
    if (status == CAudioFileSource::NotLoaded) {
        qWarning().noquote() << QStringLiteral("Failed to load file ") + m_path;
        return;
    }
    m_duration = source.durationMs();
    switch (status) {
    case CAudioFileSource::Opened:
        break;
    case CAudioFileSource::NoStreamInfo:
    case CAudioFileSource::NoAudioStream:
        qWarning() << "failed to create audio decoder";
        return;
    default:
        qWarning() << "Audio codec not found";
        return;
    }
    if (source.sampleRate() <= 0 || source.channelCount() <= 0) {
        qWarning() << "invalid audio format. audio stream will be disabled";
        return;
    }
    m_format.setSampleRate(source.sampleRate());
    m_format.setChannelCount(source.channelCount());
    m_format.setSampleSize(32);
    m_format.setSampleType(QAudioFormat::Float);
    m_format.setByteOrder(QAudioFormat::LittleEndian);
    m_format.setCodec(QStringLiteral("audio/pcm"));
    m_output->close();
    if (!m_output->open(m_format, m_outputDevice)) {
        qWarning() << "problem with audio output";
        return;
    }
    m_demuxThread = new CAudioFileDemuxThread(m_path, m_output, this);
    connect(m_demuxThread, &QThread::finished, this, &AudioFileObject::stopFromDemuxerThread, Qt::DirectConnection);
    connect(m_demuxThread, &CAudioFileDemuxThread::seekFinished, this, &AudioFileObject::seekFinished,
            Qt::DirectConnection);
    m_clockBase = 0;
}

QStringList AudioFileObject::supportedFormats()
{
    return {QStringLiteral("MP3"), QStringLiteral("M4A"), QStringLiteral("WAV"), QStringLiteral("FLAC")};
}

QString AudioFileObject::fileDialogFilter()
{
    QString filter;
    for (const QString &format : supportedFormats())
        filter += QStringLiteral(" *.") + format;
    return filter;
}

void AudioFileObject::setClock(Clock clock)
{
    g_audioFileClock = std::move(clock);
}

void AudioFileObject::record(const char *name, const QVariant &argument)
{
    QMutexLocker lock(&m_callsLock);
    if (m_calls.size() >= kAudioFileKeptCalls)
        m_calls.erase(m_calls.begin(), m_calls.begin() + kAudioFileKeptCalls / 2);
    m_calls.append(Call{QString::fromLatin1(name), argument});
}

QVector<AudioFileObject::Call> AudioFileObject::calls() const
{
    QMutexLocker lock(&m_callsLock);
    return m_calls;
}

void AudioFileObject::clearCalls()
{
    QMutexLocker lock(&m_callsLock);
    m_calls.clear();
}

// --- playback ---------------------------------------------------------------

void AudioFileObject::play()
{
    record("play");
    if (!m_demuxThread || m_demuxThread->isRunning())
        return;
    m_clockBase = 0;
    m_output->update();
    const quint64 epoch = m_output->flush();
    m_output->setPaused(m_speed <= 0.0);
    m_demuxThread->startPlaying(epoch, m_speed);
    if (m_notifyTimerId < 0)
        QMetaObject::invokeMethod(this, "startNotifyTimer", Qt::AutoConnection);
}

bool AudioFileObject::stop()
{
    record("stop");
    m_notifyTimerId = -1;
    if (m_demuxThread)
        m_demuxThread->stopPlaying();
    return false;
}

bool AudioFileObject::isPlaying() const
{
    m_output->update();
    return m_demuxThread && m_demuxThread->isRunning();
}

void AudioFileObject::seek(qint64 ms)
{
    record("seek", ms);
    if (!isPlaying())
        return;
    const qint64 target = qMax<qint64>(0, ms);
    // Held until the old frames are gone, so the thread's report of the
    // seek cannot unmute them.
    QMutexLocker lock(&m_muteLock);
    if (!m_seeking) {
        m_savedMute = m_output->isMuted();
        m_seeking = true;
    }
    m_output->setMute(true);
    m_clockBase = target;
    // Asked before the flush: a write the flush refuses finds the seek.
    m_demuxThread->requestSeek(target);
    m_output->flush();
}

void AudioFileObject::seekFinished(qlonglong)
{
    QMutexLocker lock(&m_muteLock);
    // A later seek keeps the output muted until it is made too.
    if (m_seeking && !m_demuxThread->isSeekPending()) {
        m_seeking = false;
        m_output->setMute(m_savedMute);
    }
}

qint64 AudioFileObject::position() const
{
    m_output->update();
    double ms = 0.0;
    if (m_output->playedTime(&ms))
        return qint64(ms);
    return m_clockBase;
}

void AudioFileObject::setSpeed(double speed)
{
    record("setSpeed", speed);
    if (speed == m_speed)
        return;
    // Time the output played at the old speed is counted before it pauses.
    m_output->update();
    if (speed <= 0.0)
        m_output->setPaused(true);
    else if (m_speed <= 0.0)
        m_output->setPaused(false);
    m_speed = speed;
    if (m_demuxThread)
        m_demuxThread->setSpeed(speed);
}

void AudioFileObject::setVolume(double volume)
{
    record("setVolume", volume);
    m_output->setVolume(volume);
}

double AudioFileObject::volume() const
{
    return m_output->volume();
}

void AudioFileObject::setMute(bool on)
{
    record("setMute", on);
    QMutexLocker lock(&m_muteLock);
    if (m_seeking)
        m_savedMute = on;
    else
        m_output->setMute(on);
}

bool AudioFileObject::isMuted() const
{
    QMutexLocker lock(&m_muteLock);
    return m_seeking ? m_savedMute : m_output->isMuted();
}

void AudioFileObject::setOutputDevice(int index)
{
    record("setOutputDevice", index);
    m_outputDevice = index;
    if (m_output->isOpen())
        m_output->close();
    if (index < 0 || !m_format.isValid())
        return;
    if (!m_output->open(m_format, index))
        qWarning() << "problem with audio output";
}

void AudioFileObject::stopFromDemuxerThread()
{
    m_clockBase = 0;
    m_output->flush();
    {
        QMutexLocker lock(&m_muteLock);
        if (m_seeking) {
            m_seeking = false;
            m_output->setMute(m_savedMute);
        }
    }
    QMetaObject::invokeMethod(this, "stopNotifyTimer", Qt::QueuedConnection);
}

// The position is not announced: nothing listens for it, and the timeline
// asks for it on every tick.
void AudioFileObject::startNotifyTimer() {}

void AudioFileObject::stopNotifyTimer()
{
    m_notifyTimerId = -1;
}

void AudioFileObject::timerEvent(QTimerEvent *event)
{
    if (m_notifyTimerId >= 0 && event->timerId() == m_notifyTimerId)
        emit positionChanged(position());
    else
        QObject::timerEvent(event);
}

// --- analysis ---------------------------------------------------------------

bool AudioFileObject::decodeSamples(const QString &path, std::vector<float> &samples, int &sampleRate, int &channels,
                                    const std::atomic<bool> *cancel)
{
    samples.clear();
    CAudioFileSource source;
    switch (source.open(path, cancel)) {
    case CAudioFileSource::Opened:
        break;
    case CAudioFileSource::NotLoaded:
        qDebug() << "Could not open file";
        return false;
    case CAudioFileSource::NoStreamInfo:
        qDebug() << "Could not find file info";
        return false;
    case CAudioFileSource::NoAudioStream:
        qDebug() << "Could not find Audio Stream";
        return false;
    case CAudioFileSource::NoDecoder:
        qDebug() << "cannot find codec!";
        return false;
    case CAudioFileSource::DecoderNotOpened:
        qDebug() << "Codec cannot be found";
        return false;
    }
    sampleRate = source.sampleRate();
    channels = source.channelCount();
    if (source.durationMs() > 0)
        samples.reserve(std::size_t((source.durationMs() + 1000) * sampleRate / 1000) * std::size_t(channels));
    while (const CAudioFileSource::Frame *frame = source.nextFrame()) {
        // A change of layout inside the stream would scramble the
        // interleaving: such frames are left out.
        if (frame->channels == channels)
            CAudioFileSource::appendSamples(frame->format, frame->planes, channels, frame->samples, samples);
    }
    return !(cancel && cancel->load());
}

void AudioFileObject::analyse(bool waveform, bool tempo)
{
    if (!waveform && !tempo)
        return;
    // Each lock guards what this analysis stores, so a tempo restored from
    // a project does not wait for a waveform being decoded.
    QMutexLocker waveformLock(waveform ? &m_waveformLock : nullptr);
    QMutexLocker tempoLock(tempo ? &m_tempoLock : nullptr);
    std::vector<float> samples;
    int rate = 0;
    int channels = 0;
    if (!decodeSamples(m_path, samples, rate, channels, &m_load->closing) || m_load->closing.load() || rate <= 0
        || channels <= 0)
        return;

    if (waveform) {
        // Each peak covers block + 1 samples; the last sample closes the
        // last, shorter one.
        const std::size_t span = std::size_t(rate * channels / 1000) + 1;
        const std::size_t count = samples.size();
        m_peaks.clear();
        m_peaks.reserve(count / span + 1);
        for (std::size_t at = 0; at < count; at += span)
            m_peaks.push_back(audioFileLargestMagnitude(samples.data() + at, std::min(span, count - at)));
        // Pictures are only made and dropped on the owner's thread; new
        // peaks make the cached ones stale.
        m_wholeWidth = -1;
        m_rangeWidth = -1;
        m_waveformReady = true;
        waveformLock.unlock();
        emit waveformLoaded();
    }

    if (tempo) {
        // The estimator counts time in frames: fed interleaved channels it
        // would hear a stereo file at half its tempo. Beats need no more
        // than about 22 kHz, and the estimator's work grows with the rate,
        // so frames are averaged down to that (44.1 kHz in pairs).
        const int factor = std::max(1, rate / 22050);
        CTempoEstimator estimator{float(rate) / float(factor), CTempoEstimator::kWholeFileStep};
        const std::size_t frames = samples.size() / std::size_t(channels);
        std::vector<float> mono(kAudioFileTempoBlock);
        const int group = factor * channels;
        const float share = 1.0f / float(group);
        for (std::size_t at = 0; at < frames; at += kAudioFileTempoBlock) {
            emit bpmCalculationChanged(float(double(at) / double(frames)));
            if (m_load->closing.load())
                return;
            const int n = int(std::min<std::size_t>(kAudioFileTempoBlock, frames - at)) / factor;
            const float *in = samples.data() + at * std::size_t(channels);
            for (int i = 0; i < n; ++i) {
                float sum = 0.0f;
                for (int k = 0; k < group; ++k)
                    sum += in[i * group + k];
                mono[std::size_t(i)] = sum * share;
            }
            estimator.process(mono.data(), n);
        }
        m_bpm = estimator.estimateTempo();
        m_bpmKnown = true;
        tempoLock.unlock();
        emit bpmCalculationChanged(1.0f);
        emit bpmCalculated();
    }
}

double AudioFileObject::bpm()
{
    {
        QMutexLocker lock(&m_tempoLock);
        if (m_bpmKnown.load())
            return m_bpm;
    }
    analyse(false, true);
    QMutexLocker lock(&m_tempoLock);
    return m_bpm;
}

void AudioFileObject::setBpm(double bpm)
{
    record("setBpm", bpm);
    QMutexLocker lock(&m_tempoLock);
    m_bpm = bpm;
    m_bpmKnown = true;
}

std::vector<float> AudioFileObject::peaks() const
{
    QMutexLocker lock(&m_waveformLock);
    return m_peaks;
}

// --- waveform pictures ------------------------------------------------------

void AudioFileObject::setWaveformColor(const QColor &color)
{
    record("setWaveformColor", color);
    QMutexLocker lock(&m_waveformLock);
    m_waveformColor = color;
    m_wholeWidth = -1;
    m_wholeHeight = -1;
    m_rangeStart = -1.0f;
    m_rangeEnd = -1.0f;
    m_rangeWidth = -1;
    m_rangeHeight = -1;
}

QPixmap AudioFileObject::drawWaveform(int firstPeak, float peaksPerColumn, int width, int height) const
{
    // Every column is a bar standing on the bottom edge, and bars of one
    // length are alike wherever they stand: the bars of every length are
    // drawn once, line by line as a picture always drew them, and a picture
    // copies its columns from there. A zoom draws many pictures of new
    // widths, one line per column each. Players of one colour and height
    // share the bars.
    static QMutex barsLock;
    static QImage bars;
    static QRgb barsColour = 0;
    QMutexLocker barsLocker(&barsLock);
    const QRgb colour = m_waveformColor.rgba();
    if (bars.height() != height || barsColour != colour) {
        // One column per length from none to the full height, and one for
        // every longer bar, which the picture's edge cuts the same.
        bars = QImage(height + 2, height, QImage::Format_ARGB32_Premultiplied);
        bars.fill(Qt::transparent);
        QPainter painter(&bars);
        painter.translate(0, height);
        painter.scale(1, -1);
        painter.setPen(m_waveformColor);
        for (int length = 0; length <= height + 1; ++length)
            painter.drawLine(length, 0, length, length);
        barsColour = colour;
    }
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    uchar *const to = picture.bits();
    const uchar *const from = bars.constBits();
    const qsizetype toLine = picture.bytesPerLine();
    const qsizetype fromLine = bars.bytesPerLine();
    const int count = int(m_peaks.size());
    for (int x = 0; x < width; ++x) {
        const int first = std::max(0, firstPeak + int(float(x) * peaksPerColumn));
        const int last = std::min(count, firstPeak + int(float(x + 1) * peaksPerColumn));
        float value = 0.0f;
        for (int i = first; i < last; ++i)
            value = std::max(value, m_peaks[std::size_t(i)]);
        const int length = std::min(height + 1, int(float(height) * value));
        for (int y = 0; y < height; ++y)
            reinterpret_cast<QRgb *>(to + y * toLine)[x] = reinterpret_cast<const QRgb *>(from + y * fromLine)[length];
    }
    return QPixmap::fromImage(std::move(picture));
}

bool AudioFileObject::waveformReady()
{
    if (!m_waveformRequested) {
        m_waveformRequested = true;
        analyse(true, false);
    }
    return m_waveformReady.load();
}

QPixmap AudioFileObject::waveform(int width, int height)
{
    if (!waveformReady())
        return m_wholePixmap;
    QMutexLocker lock(&m_waveformLock);
    if (width <= 0 || height <= 0)
        return QPixmap();
    if (m_wholePixmap.isNull() || width != m_wholeWidth || height != m_wholeHeight) {
        const int perColumn = int(m_peaks.size()) / width;
        m_wholePixmap = drawWaveform(0, float(perColumn), width, height);
        m_wholeWidth = width;
        m_wholeHeight = height;
    }
    return m_wholePixmap;
}

QPixmap AudioFileObject::waveform(float from, float to, int width, int height)
{
    if (!waveformReady())
        return m_rangePixmap;
    QMutexLocker lock(&m_waveformLock);
    if (width <= 0 || height <= 0)
        return QPixmap();
    if (m_rangePixmap.isNull() || from != m_rangeStart || to != m_rangeEnd || width != m_rangeWidth
        || height != m_rangeHeight) {
        const int count = int(m_peaks.size());
        const int firstPeak = int(float(count) * from);
        const float perColumn = float(int(float(count) * to) - firstPeak) / float(width);
        m_rangePixmap = drawWaveform(firstPeak, perColumn, width, height);
        m_rangeStart = from;
        m_rangeEnd = to;
        m_rangeWidth = width;
        m_rangeHeight = height;
    }
    return m_rangePixmap;
}

#include "moc_AudioFileObject.cpp"
