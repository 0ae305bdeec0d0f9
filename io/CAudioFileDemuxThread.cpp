#include "CAudioFileDemuxThread.h"

#include "AudioModule.h"
#include "CAudioFileOutput.h"
#include "CAudioFileSource.h"

#include <QAudioFormat>

#include <cmath>
#include <vector>

// Only the sample formats' names: the resampler lies in the audio module.
extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

AVSampleFormat audioFileDemuxSampleFormat(const QAudioFormat &format)
{
    switch (format.sampleType()) {
    case QAudioFormat::UnSignedInt:
        return AV_SAMPLE_FMT_U8;
    case QAudioFormat::SignedInt:
        return format.sampleSize() == 16 ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float:
        return AV_SAMPLE_FMT_FLT;
    default:
        return AV_SAMPLE_FMT_NONE;
    }
}

} // namespace

// The resampler from the decoded frames to the output: the speed is a
// change of rate, so twice the speed gives half the frames (and the pitch
// an octave up).
class CAudioFileDemuxThread::Converter
{
public:
    ~Converter() { reset(); }

    // Rebuilt when the input, the output's format or the speed changed.
    bool prepare(const CAudioFileSource::Frame *frame, const QAudioFormat &out, double speed)
    {
        const int rate = qMax(1, int(std::lround(double(out.sampleRate()) / speed)));
        if (m_resampler && frame->format == m_inFormat && frame->sampleRate == m_inRate && frame->channels == m_inChannels
            && rate == m_outRate && out == m_out)
            return true;
        reset();
        m_inFormat = frame->format;
        m_inRate = frame->sampleRate;
        m_inChannels = frame->channels;
        m_outRate = rate;
        m_out = out;
        m_resampler = module().resamplerOpen(frame, audioFileDemuxSampleFormat(out), rate, out.channelCount());
        return m_resampler != nullptr;
    }
    void reset()
    {
        if (m_resampler)
            module().resamplerClose(m_resampler);
        m_resampler = nullptr;
    }
    bool isReady() const { return m_resampler != nullptr; }

    // Milliseconds of input the resampler holds back.
    double delayMs() const { return m_resampler ? double(module().resamplerDelay(m_resampler, 1000000)) / 1000.0 : 0.0; }
    double msPerFrame() const { return 1000.0 / double(m_outRate); }

    // Converts a frame, or with none flushes what is held; the result lies
    // in data() until the next call. Answers the frames made.
    int convert(const CAudioFileSource::Frame *frame)
    {
        if (!m_resampler)
            return 0;
        const int in = frame ? frame->samples : 0;
        const int room = module().resamplerRoom(m_resampler, in);
        if (room <= 0)
            return 0;
        m_data.resize(std::size_t(room) * std::size_t(m_out.bytesPerFrame()));
        const int made = module().resamplerConvert(m_resampler, m_data.data(), room, frame);
        return qMax(0, made);
    }
    const char *data() const { return reinterpret_cast<const char *>(m_data.data()); }

private:
    // Loaded already: the frames come from a file it opened.
    static const AudioModule &module() { return AudioModule::instance(); }

    ZenAudioResampler *m_resampler = nullptr;
    int m_inFormat = -1;
    int m_inRate = 0;
    int m_inChannels = 0;
    int m_outRate = 0;
    QAudioFormat m_out;
    std::vector<uint8_t> m_data;
};

CAudioFileDemuxThread::CAudioFileDemuxThread(const QString &path, CAudioFileOutput *output, QObject *parent)
    : QThread(parent), m_path(path), m_output(output)
{
}

CAudioFileDemuxThread::~CAudioFileDemuxThread()
{
    stopPlaying();
}

void CAudioFileDemuxThread::startPlaying(quint64 epoch, double speed)
{
    if (isRunning())
        return;
    m_epoch = epoch;
    m_stop = false;
    m_seek = -1;
    setSpeed(speed);
    start();
}

void CAudioFileDemuxThread::stopPlaying()
{
    // A read blocked in FFmpeg gives up at its next look at the flag.
    while (isRunning()) {
        m_stop = true;
        m_output->wake();
        wait(500);
    }
}

void CAudioFileDemuxThread::requestSeek(qint64 ms)
{
    m_seek = qMax<qint64>(0, ms);
}

void CAudioFileDemuxThread::setSpeed(double speed)
{
    if (speed > 0.0)
        m_speed = speed;
}

bool CAudioFileDemuxThread::writeAll(const char *data, qint64 bytes, int frameBytes, double fileMs,
                                     double msPerFrame, int serial)
{
    qint64 done = 0;
    while (done < bytes) {
        if (m_stop || m_output->formatSerial() != serial)
            return false;
        const qint64 n = m_output->write(data + done, bytes - done, m_epoch,
                                         fileMs + double(done / frameBytes) * msPerFrame, msPerFrame);
        if (n < 0) {
            if (isSeekPending())
                return false;
            // Flushed for a seek this thread has already made: the frames
            // are of the new place (a reopened output changed the serial,
            // which ends this loop).
            m_epoch = m_output->epoch();
            continue;
        }
        done += n;
        if (done < bytes)
            m_output->waitForRoom(m_epoch);
    }
    return true;
}

void CAudioFileDemuxThread::run()
{
    CAudioFileSource source;
    if (source.open(m_path, &m_stop) != CAudioFileSource::Opened) {
        m_output->detach();
        return;
    }
    Converter converter;
    // Where the next decoded frame starts when it carries no time.
    double nextMs = 0.0;
    // After a seek, what comes before the place asked for is left out.
    double skipUntilMs = -1.0;
    bool ended = false;
    while (!m_stop) {
        // The epoch first: a seek asked after this reading flushes again,
        // so nothing of an older place is written into the new epoch. A
        // new epoch without a seek is a flush for a seek already made, or
        // the output reopened.
        m_epoch = m_output->epoch();
        const qint64 seekTo = m_seek.exchange(-1);
        if (seekTo >= 0) {
            source.seek(seekTo);
            converter.reset();
            nextMs = double(seekTo);
            skipUntilMs = double(seekTo);
            ended = false;
            emit seekFinished(seekTo);
        }
        if (ended) {
            if (m_output->waitForDrain(m_epoch))
                break;
            continue;
        }
        const QAudioFormat format = m_output->format();
        const int serial = m_output->formatSerial();
        if (!format.isValid()) {
            // A closed output holds playback where it is.
            m_output->waitForRoom(m_epoch);
            continue;
        }
        const CAudioFileSource::Frame *frame = source.nextFrame();
        int made = 0;
        double startMs = nextMs - converter.delayMs();
        if (frame) {
            if (!converter.prepare(frame, format, m_speed.load()))
                continue;
            const double frameMs = source.frameTimeMs(frame);
            if (frameMs >= 0.0)
                nextMs = frameMs;
            startMs = nextMs - converter.delayMs();
            nextMs += double(frame->samples) * 1000.0 / double(qMax(1, frame->sampleRate));
            made = converter.convert(frame);
        } else {
            made = converter.convert(nullptr);
            ended = true;
        }
        if (made <= 0)
            continue;
        const int frameBytes = format.bytesPerFrame();
        const double msPerFrame = converter.msPerFrame();
        int skip = 0;
        if (skipUntilMs >= 0.0) {
            skip = int(qBound(0.0, std::ceil((skipUntilMs - startMs) / msPerFrame - 1e-6), double(made)));
            if (skip < made)
                skipUntilMs = -1.0;
        }
        if (skip < made)
            writeAll(converter.data() + qint64(skip) * frameBytes, qint64(made - skip) * frameBytes, frameBytes,
                     startMs + double(skip) * msPerFrame, msPerFrame, serial);
    }
    m_output->detach();
}
