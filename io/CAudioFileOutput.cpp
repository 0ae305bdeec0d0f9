/*
 * Queues decoded audio between the thread that writes it and the device or clock that plays it,
 * and works out from the frames played which place in the file is heard. Frames go from write()
 * through a ring buffer to take(), while a list of marks ties running frame counts to file times
 * for playedTime(). One mutex guards this shared state, and waiting writers sleep on one
 * condition. Each flush, open and close starts a new epoch, which turns away frames meant for the
 * old one. One subclass feeds a Qt stream or, without one, discards by elapsed time; the other
 * takes frames when update() is called.
 */
#include "CAudioFileOutput.h"

#include <QAbstractEventDispatcher>
#include <QAudioOutput>
#include <QDebug>
#include <QElapsedTimer>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// What the player's thread may queue ahead of the device. Speed changes are
// heard this much later; seeks drop it.
constexpr qint64 kAudioFileOutputQueueUs = 200000;
// What the device's own stream holds: the delay of volume and mute.
constexpr qint64 kAudioFileDeviceBufferUs = 100000;
// A tenth of the device buffer's 100 ms, so the stream is topped up several times before it could
// run dry.
constexpr int kAudioFileDeviceServiceMs = 10;
// A device that has taken nothing for this long while it should be playing
// has stopped: what it still holds counts as played.
constexpr qint64 kAudioFileOutputStallMs = 2000;

// Admits just the layouts that audioFileOutputScale() can scale. open() applies it to the granted
// format, so a device whose nearest format is, say, 24-bit is refused.
bool audioFileOutputUsable(const QAudioFormat &format)
{
    if (!format.isValid() || format.codec() != QLatin1String("audio/pcm")
        || format.byteOrder() != QAudioFormat::LittleEndian)
        return false;
    switch (format.sampleType()) {
    case QAudioFormat::UnSignedInt:
        return format.sampleSize() == 8;
    case QAudioFormat::SignedInt:
        return format.sampleSize() == 16 || format.sampleSize() == 32;
    case QAudioFormat::Float:
        return format.sampleSize() == 32;
    default:
        return false;
    }
}

// Clamps because a volume above 1 can leave the type's range: a 16-bit 30000 at gain 1.5 gives
// 45000 and is stored as 32767. The copies through memcpy make no demand on the alignment of data.
template <typename T>
void audioFileOutputScaleInt(char *data, qint64 bytes, double gain)
{
    const qint64 count = bytes / qint64(sizeof(T));
    for (qint64 i = 0; i < count; ++i) {
        T v;
        std::memcpy(&v, data + i * qint64(sizeof(T)), sizeof(T));
        const double scaled = std::round(double(v) * gain);
        v = T(qBound(double(std::numeric_limits<T>::min()), scaled, double(std::numeric_limits<T>::max())));
        std::memcpy(data + i * qint64(sizeof(T)), &v, sizeof(T));
    }
}

// Scales in place. Floats are not clamped, so a gain above 1 may carry them past full scale.
void audioFileOutputScale(const QAudioFormat &format, char *data, qint64 bytes, double gain)
{
    if (gain == 1.0)
        return;
    switch (format.sampleType()) {
    case QAudioFormat::Float: {
        const qint64 count = bytes / qint64(sizeof(float));
        for (qint64 i = 0; i < count; ++i) {
            float v;
            std::memcpy(&v, data + i * 4, 4);
            v = float(double(v) * gain);
            std::memcpy(data + i * 4, &v, 4);
        }
        break;
    }
    case QAudioFormat::SignedInt:
        if (format.sampleSize() == 16)
            audioFileOutputScaleInt<qint16>(data, bytes, gain);
        else
            audioFileOutputScaleInt<qint32>(data, bytes, gain);
        break;
    case QAudioFormat::UnSignedInt:
        for (qint64 i = 0; i < bytes; ++i) {
            // Unsigned samples rest at 128, so the gain acts on the distance from there: 192 at
            // gain 0.5 becomes 160, and gain 0 gives 128, which is silence, rather than 0.
            const double v = 128.0 + std::round((double(quint8(data[i])) - 128.0) * gain);
            data[i] = char(quint8(qBound(0.0, v, 255.0)));
        }
        break;
    default:
        break;
    }
}

} // namespace

CAudioFileOutput::CAudioFileOutput(QObject *parent) : QObject(parent) {}

CAudioFileOutput::~CAudioFileOutput() = default;

// Even a refused open moves the serial and the epoch, drops the queue and leaves the output
// closed. The old format and ring then stay, so a writer can go on in that format.
bool CAudioFileOutput::open(const QAudioFormat &format, int device)
{
    QAudioFormat granted = format;
    const bool accepted = device >= 0 && acceptDevice(granted, device) && audioFileOutputUsable(granted);
    QMutexLocker lock(&m_mutex);
    m_device = device;
    ++m_formatSerial;
    // A writer still holding frames of the old format has them refused.
    ++m_epoch;
    m_open = accepted;
    if (accepted) {
        m_format = granted;
        // At 48000 Hz this is 9600 frames, or 38400 bytes of 16-bit stereo. The ring holds a whole
        // number of frames, at least one, so no frame is ever split where it wraps.
        const qint64 frames = qMax<qint64>(1, qint64(granted.sampleRate()) * kAudioFileOutputQueueUs / 1000000);
        m_ring.assign(std::size_t(frames * granted.bytesPerFrame()), 0);
    }
    // Must follow the resizing above: a start offset left from a larger ring could lie outside the
    // new one.
    clearQueueLocked();
    m_changed.wakeAll();
    return accepted;
}

void CAudioFileOutput::close()
{
    QMutexLocker lock(&m_mutex);
    m_open = false;
    ++m_formatSerial;
    ++m_epoch;
    clearQueueLocked();
    m_changed.wakeAll();
}

bool CAudioFileOutput::isOpen() const
{
    QMutexLocker lock(&m_mutex);
    return m_open;
}

QAudioFormat CAudioFileOutput::format() const
{
    QMutexLocker lock(&m_mutex);
    return m_format;
}

int CAudioFileOutput::device() const
{
    QMutexLocker lock(&m_mutex);
    return m_device;
}

int CAudioFileOutput::formatSerial() const
{
    QMutexLocker lock(&m_mutex);
    return m_formatSerial;
}

void CAudioFileOutput::setVolume(double volume)
{
    // Written as a negation so that NaN is turned away as well as negative values.
    if (!(volume >= 0.0))
        return;
    QMutexLocker lock(&m_mutex);
    m_volume = volume;
}

double CAudioFileOutput::volume() const
{
    QMutexLocker lock(&m_mutex);
    return m_volume;
}

void CAudioFileOutput::setMute(bool on)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_muted == on)
            return;
        m_muted = on;
    }
    // Emitted with the mutex released, since a directly connected slot may call back into this
    // object and the mutex is not recursive.
    emit mutedChanged(on);
}

bool CAudioFileOutput::isMuted() const
{
    QMutexLocker lock(&m_mutex);
    return m_muted;
}

void CAudioFileOutput::setPaused(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_paused = on;
    m_changed.wakeAll();
}

bool CAudioFileOutput::isPaused() const
{
    QMutexLocker lock(&m_mutex);
    return m_paused;
}

quint64 CAudioFileOutput::flush()
{
    quint64 epoch = 0;
    {
        QMutexLocker lock(&m_mutex);
        clearQueueLocked();
        m_heard = false;
        epoch = ++m_epoch;
        m_changed.wakeAll();
    }
    // Called without m_mutex held. The clock output's override locks m_clockMutex, and its
    // update() locks m_mutex while holding that one, so calling this under m_mutex could deadlock.
    flushed();
    return epoch;
}

quint64 CAudioFileOutput::epoch() const
{
    QMutexLocker lock(&m_mutex);
    return m_epoch;
}

qint64 CAudioFileOutput::playedFramesLocked() const
{
    return qMax<qint64>(0, m_taken - m_unheard);
}

// Finds the mark in which the played count falls and interpolates. With a mark of 4800 frames
// starting at 1000 ms, 1/48 ms per frame and 2400 of them played, the answer is 1050 ms. If no
// remaining mark has begun, the time saved by take() stands.
bool CAudioFileOutput::playedTime(double *ms) const
{
    QMutexLocker lock(&m_mutex);
    const qint64 played = playedFramesLocked();
    double heardMs = m_heardMs;
    bool heard = m_heard;
    // Marks wholly heard are dropped as frames are taken; those still here
    // may have been heard in part.
    for (const Mark &mark : m_marks) {
        const qint64 start = mark.end - mark.frames;
        if (played <= start)
            break;
        heard = true;
        heardMs = mark.fileMs + double(qMin(played, mark.end) - start) * mark.msPerFrame;
    }
    if (heard && ms)
        *ms = heardMs;
    return heard;
}

qint64 CAudioFileOutput::write(const char *data, qint64 bytes, quint64 epoch, double fileMs, double msPerFrame)
{
    QMutexLocker lock(&m_mutex);
    if (epoch != m_epoch)
        return -1;
    if (m_ring.empty())
        return 0;
    const qint64 frame = m_format.bytesPerFrame();
    const qint64 size = qint64(m_ring.size());
    const qint64 n = qMin((size - m_ringBytes) / frame, bytes / frame) * frame;
    if (n <= 0)
        return 0;
    // The free space may wrap round the end of the ring. With 40 bytes, start 28 and 8 queued,
    // writing 12 puts 4 bytes at offset 36 and the other 8 at offset 0.
    const qint64 end = (m_ringStart + m_ringBytes) % size;
    const qint64 first = qMin(n, size - end);
    std::memcpy(m_ring.data() + end, data, std::size_t(first));
    std::memcpy(m_ring.data(), data + first, std::size_t(n - first));
    m_ringBytes += n;
    const qint64 frames = n / frame;
    m_written += frames;
    // The mark records the running count after these frames, so its first frame is found again as
    // end minus frames.
    m_marks.push_back(Mark{m_written, fileMs, msPerFrame, frames});
    return n;
}

// Copies out in up to two pieces, as write() copies in. While paused it gives nothing and leaves
// the queue and the counts as they are.
qint64 CAudioFileOutput::take(char *data, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    if (m_paused || m_ring.empty())
        return 0;
    const qint64 frame = m_format.bytesPerFrame();
    const qint64 size = qint64(m_ring.size());
    const qint64 n = qMin(maxBytes / frame * frame, m_ringBytes);
    if (n <= 0)
        return 0;
    const qint64 first = qMin(n, size - m_ringStart);
    std::memcpy(data, m_ring.data() + m_ringStart, std::size_t(first));
    std::memcpy(data + first, m_ring.data(), std::size_t(n - first));
    m_ringStart = (m_ringStart + n) % size;
    m_ringBytes -= n;
    m_taken += n / frame;
    audioFileOutputScale(m_format, data, n, m_muted ? 0.0 : m_volume);
    const qint64 played = playedFramesLocked();
    while (!m_marks.empty() && m_marks.front().end <= played) {
        const Mark &mark = m_marks.front();
        m_heardMs = mark.fileMs + double(mark.frames) * mark.msPerFrame;
        m_heard = true;
        m_marks.pop_front();
    }
    m_changed.wakeAll();
    return n;
}

void CAudioFileOutput::setUnheardFrames(qint64 frames)
{
    QMutexLocker lock(&m_mutex);
    m_unheard = qBound<qint64>(0, frames, m_taken);
    m_changed.wakeAll();
}

qint64 CAudioFileOutput::queuedBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_ringBytes;
}

int CAudioFileOutput::bytesPerFrame() const
{
    QMutexLocker lock(&m_mutex);
    return m_format.bytesPerFrame();
}

// The caller holds m_mutex. The written count falls back to the taken count, so the next mark
// starts at the next frame to be taken: with 9600 written and 4800 taken, a following run of 1000
// frames ends at 5800. m_taken itself keeps growing, because frames still in the device are
// counted back from it.
void CAudioFileOutput::clearQueueLocked()
{
    m_ringStart = 0;
    m_ringBytes = 0;
    m_written = m_taken;
    m_marks.clear();
}

void CAudioFileOutput::serviceAndWait(QMutexLocker &lock, int timeoutMs)
{
    if (timeoutMs < 0) {
        m_changed.wait(&m_mutex);
        return;
    }
    // serviceDevice() calls methods that lock this mutex, so it has to be free here. A change
    // signalled meanwhile is not waited on, but the timeout bounds the delay and the callers test
    // their conditions again.
    lock.unlock();
    serviceDevice();
    lock.relock();
    m_changed.wait(&m_mutex, ulong(timeoutMs));
}

void CAudioFileOutput::waitForRoom(quint64 epoch)
{
    const int interval = serviceInterval();
    QMutexLocker lock(&m_mutex);
    for (;;) {
        // Tested before the wake flag, so a wake() that coincides with a new epoch is kept for the
        // next wait.
        if (m_epoch != epoch)
            return;
        if (m_woken) {
            m_woken = false;
            return;
        }
        if (!m_ring.empty() && qint64(m_ring.size()) - m_ringBytes >= m_format.bytesPerFrame())
            return;
        serviceAndWait(lock, interval);
    }
}

// Drained means that both the ring and the device are empty. A new epoch or a wake gives false, so
// the caller can tell being interrupted from having reached the end.
bool CAudioFileOutput::waitForDrain(quint64 epoch)
{
    const int interval = serviceInterval();
    QMutexLocker lock(&m_mutex);
    qint64 taken = m_taken;
    qint64 unheard = m_unheard;
    QElapsedTimer still;
    still.start();
    for (;;) {
        if (m_epoch != epoch)
            return false;
        if (m_woken) {
            m_woken = false;
            return false;
        }
        if (m_ringBytes == 0 && m_unheard == 0)
            return true;
        // Any progress, and any pause, restarts the stall timer. Outputs with a negative interval
        // never time out, since their owner's clock may stand still for as long as it likes.
        if (taken != m_taken || unheard != m_unheard || m_paused) {
            taken = m_taken;
            unheard = m_unheard;
            still.restart();
        } else if (interval >= 0 && still.hasExpired(kAudioFileOutputStallMs)) {
            return true;
        }
        serviceAndWait(lock, interval);
    }
}

void CAudioFileOutput::wake()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_changed.wakeAll();
}

void CAudioFileOutput::detach()
{
    // Runs before the lock is taken, on the thread that used the device. What the device still
    // held then counts as played, and a leftover wake is cleared so that it cannot end the first
    // wait of the next playback.
    releaseDevice();
    QMutexLocker lock(&m_mutex);
    m_unheard = 0;
    m_woken = false;
}

// --- the system's output ----------------------------------------------------

CAudioFileDeviceOutput::CAudioFileDeviceOutput(QObject *parent) : CAudioFileOutput(parent) {}

CAudioFileDeviceOutput::~CAudioFileDeviceOutput()
{
    releaseDevice();
}

bool CAudioFileDeviceOutput::acceptDevice(QAudioFormat &format, int device)
{
    QAudioDeviceInfo info;
    if (device == 0) {
        info = QAudioDeviceInfo::defaultOutputDevice();
    } else {
        const QList<QAudioDeviceInfo> outputs = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
        // A number past the end of the list leaves info null, and the device is refused below.
        if (device - 1 < outputs.size())
            info = outputs.at(device - 1);
    }
    if (info.isNull())
        return false;
    if (!info.isFormatSupported(format))
        format = info.nearestFormat(format);
    QMutexLocker lock(&m_infoMutex);
    m_info = info;
    return true;
}

int CAudioFileDeviceOutput::serviceInterval() const
{
    return kAudioFileDeviceServiceMs;
}

// Brings the stream in line with the latest open or close, then moves frames. The serial starts at
// -1, which formatSerial() never returns, so the first service always tries to open an open
// output.
void CAudioFileDeviceOutput::serviceDevice()
{
    const int serial = formatSerial();
    if (serial != m_streamSerial) {
        releaseDevice();
        // Set after releaseDevice(), which resets it to -1. It is set even if opening then fails,
        // so a broken device is not tried again every 10 ms but only after the next open, close or
        // detach.
        m_streamSerial = serial;
        if (isOpen())
            openStream();
    }
    if (m_audio)
        feedStream();
    else
        discardByClock();
    // The stream's own timers and Qt's notices of a lost sound server.
    if (QAbstractEventDispatcher *events = QAbstractEventDispatcher::instance())
        events->processEvents(QEventLoop::AllEvents);
}

// Runs on the player's thread, so the stream belongs to it. On failure m_audio stays null and
// serviceDevice() falls back to discarding by the clock.
void CAudioFileDeviceOutput::openStream()
{
    QAudioDeviceInfo info;
    {
        QMutexLocker lock(&m_infoMutex);
        info = m_info;
    }
    const QAudioFormat streamFormat = format();
    m_audio = new QAudioOutput(info, streamFormat);
    m_audio->setBufferSize(streamFormat.bytesForDuration(kAudioFileDeviceBufferUs));
    m_stream = m_audio->start();
    if (!m_stream || m_audio->error() != QAudio::NoError) {
        qWarning() << "problem with audio output";
        delete m_audio;
        m_audio = nullptr;
        m_stream = nullptr;
    }
}

void CAudioFileDeviceOutput::feedStream()
{
    const bool paused = isPaused();
    if (paused != m_suspended) {
        if (paused)
            m_audio->suspend();
        else
            m_audio->resume();
        m_suspended = paused;
    }
    // While suspended the stream reports no room at all, which says nothing
    // of what it holds.
    if (m_suspended)
        return;
    const int room = m_audio->bytesFree();
    if (room > 0) {
        m_chunk.resize(room);
        const qint64 n = take(m_chunk.data(), room);
        if (n > 0)
            m_stream->write(m_chunk.constData(), n);
    }
    // The filled part of the device buffer is what has been taken but not heard. With a buffer of
    // 19200 bytes, 4800 free and 4 bytes a frame, that is 3600 frames, or 75 ms at 48000 Hz.
    const int frame = bytesPerFrame();
    if (frame > 0)
        setUnheardFrames(qMax(0, m_audio->bufferSize() - m_audio->bytesFree()) / frame);
}

// Keeps the position moving when there is no stream. The timer is dropped on pause and started
// afresh afterwards, so paused time is never charged.
void CAudioFileDeviceOutput::discardByClock()
{
    setUnheardFrames(0);
    if (isPaused()) {
        m_idle.invalidate();
        return;
    }
    if (!m_idle.isValid()) {
        m_idle.start();
        m_idleFrames = 0;
        return;
    }
    const QAudioFormat playing = format();
    // Frames due since the timer started, less those already charged: 10 ms at 48000 Hz makes 480.
    // All are charged even when fewer are queued.
    const qint64 due = m_idle.nsecsElapsed() * playing.sampleRate() / 1000000000 - m_idleFrames;
    if (due <= 0)
        return;
    // Like a device that ran dry, it does not make up for the time.
    m_idleFrames += due;
    m_chunk.resize(int(qMin<qint64>(due * playing.bytesPerFrame(), queuedBytes())));
    take(m_chunk.data(), m_chunk.size());
}

// May be called repeatedly. Resetting the serial makes the next serviceDevice() open a stream
// again if the output is open.
void CAudioFileDeviceOutput::releaseDevice()
{
    if (m_audio) {
        m_audio->stop();
        delete m_audio;
    }
    m_audio = nullptr;
    m_stream = nullptr;
    m_streamSerial = -1;
    m_suspended = false;
    m_idle.invalidate();
}

// --- playing by a clock -----------------------------------------------------

CAudioFileClockOutput::CAudioFileClockOutput(Clock clock, QObject *parent)
    : CAudioFileOutput(parent), m_clock(std::move(clock))
{
}

bool CAudioFileClockOutput::acceptDevice(QAudioFormat &, int)
{
    return true;
}

void CAudioFileClockOutput::update()
{
    QMutexLocker lock(&m_clockMutex);
    const qint64 now = m_clock ? m_clock() : 0;
    if (!m_started) {
        m_last = now;
        m_started = true;
    }
    const qint64 elapsed = qMax<qint64>(0, now - m_last);
    // Moved on even while paused, so the time spent in a pause is not owed afterwards.
    m_last = now;
    if (isPaused())
        return;
    const QAudioFormat playing = format();
    // Milliseconds times rate keeps fractions of a frame without rounding: 1 ms at 44100 Hz owes
    // 44100, of which 44 frames are taken and 100 remains. What an empty queue cannot supply stays
    // owed too.
    m_owed += elapsed * playing.sampleRate();
    const int frame = playing.bytesPerFrame();
    const qint64 bytes = qMin(m_owed / 1000 * frame, queuedBytes());
    if (bytes <= 0)
        return;
    m_scratch.resize(std::size_t(bytes));
    const qint64 n = take(m_scratch.data(), bytes);
    m_owed -= n / frame * 1000;
    if (m_keep && isOpen())
        m_heard.append(m_scratch.data(), int(n));
}

void CAudioFileClockOutput::flushed()
{
    // Forgets the debt of the old place. m_last stays, so time since the last update() still
    // counts towards the new frames.
    QMutexLocker lock(&m_clockMutex);
    m_owed = 0;
}

void CAudioFileClockOutput::setKeepHeard(bool on)
{
    QMutexLocker lock(&m_clockMutex);
    m_keep = on;
    if (!on)
        m_heard.clear();
}

QByteArray CAudioFileClockOutput::takeHeard()
{
    QMutexLocker lock(&m_clockMutex);
    QByteArray heard;
    heard.swap(m_heard);
    return heard;
}

bool CAudioFileClockOutput::hasCaughtUp() const
{
    QMutexLocker lock(&m_clockMutex);
    // Less than 1000 is less than one whole frame, so nothing more could have been taken.
    return m_owed < 1000;
}
