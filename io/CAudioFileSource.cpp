/*
 * Opens a local audio file through the audio module, hands out its decoded frames and turns their
 * samples into interleaved floats. open() must succeed before nextFrame() or seek() can do
 * anything; each call goes to the module with the one handle held in m_file, which close() gives
 * back. appendSamples() is static and needs no open file: it picks a converter by sample format
 * and adds to the caller's vector.
 */
#include "CAudioFileSource.h"

#include "AudioModule.h"

#include <QFile>
#include <QFileInfo>

// Only the sample formats' names: the functions stay in the audio module.
extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

// Polled through a plain pointer to the caller's flag, which therefore has to outlive the open
// file. A nonzero answer asks for the reading to be given up.
int audioFileSourceInterrupted(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

CAudioFileSource::Status audioFileSourceStatus(int status)
{
    switch (status) {
    case ZenAudioFileOpened:
        return CAudioFileSource::Opened;
    case ZenAudioFileNoStreamInfo:
        return CAudioFileSource::NoStreamInfo;
    case ZenAudioFileNoAudioStream:
        return CAudioFileSource::NoAudioStream;
    case ZenAudioFileNoDecoder:
        return CAudioFileSource::NoDecoder;
    case ZenAudioFileDecoderNotOpened:
        return CAudioFileSource::DecoderNotOpened;
    // Any status without a counterpart here also counts as not loaded.
    default:
        return CAudioFileSource::NotLoaded;
    }
}

template <typename T, typename Convert>
void audioFileSourceInterleaved(const uint8_t *data, int count, std::vector<float> &out, Convert convert)
{
    const T *in = reinterpret_cast<const T *>(data);
    const std::size_t at = out.size();
    out.resize(at + std::size_t(count));
    // Taken after the resize, which may have moved the vector's storage.
    float *to = out.data() + at;
    for (int i = 0; i < count; ++i)
        to[i] = convert(in[i]);
}

// Writes one channel at a time, stepping over the others. In stereo, sample 3 of channel 1 lands
// at offset 1 + 3 * 2 = 7 from the old end of the vector.
template <typename T, typename Convert>
void audioFileSourcePlanar(const uint8_t *const *planes, int channels, int frames, std::vector<float> &out,
                           Convert convert)
{
    const std::size_t at = out.size();
    out.resize(at + std::size_t(frames) * std::size_t(channels));
    for (int c = 0; c < channels; ++c) {
        const T *in = reinterpret_cast<const T *>(planes[c]);
        float *to = out.data() + at + std::size_t(c);
        for (int i = 0; i < frames; ++i)
            to[std::size_t(i) * std::size_t(channels)] = convert(in[i]);
    }
}

float audioFileSourceU8(uint8_t v)
{
    return (float(v) - 128.0f) / 128.0f;
}
float audioFileSourceS16(int16_t v)
{
    // 32767 becomes exactly 1, so the lowest value, -32768, comes out slightly below -1.
    return float(v) / 32767.0f;
}
float audioFileSourceS32(int32_t v)
{
    // Scaled as a double and narrowed once at the end, since a float cannot hold every 32-bit
    // integer.
    return float(double(v) * (1.0 / 2147483648.0));
}
float audioFileSourceS64(int64_t v)
{
    return float(double(v) * (1.0 / 9223372036854775808.0));
}
float audioFileSourceFloat(float v)
{
    return v;
}
float audioFileSourceDouble(double v)
{
    return float(v);
}

} // namespace

CAudioFileSource::CAudioFileSource() = default;

CAudioFileSource::~CAudioFileSource()
{
    close();
}

// Closes any earlier file first, so after a failure the object is empty rather than still on the
// old file. Without an interrupt flag no callback is passed.
CAudioFileSource::Status CAudioFileSource::open(const QString &path, const std::atomic<bool> *interrupt)
{
    close();
    const QFileInfo info(path);
    if (!info.isFile())
        return NotLoaded;
    const AudioModule &module = AudioModule::instance();
    if (!module.isLoaded())
        return NotLoaded;
    // The explicit protocol and absolute path keep FFmpeg from reading a colon in a file name, as
    // in "a:b.wav", as the end of a protocol name.
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    int status = ZenAudioFileNotLoaded;
    m_file = module.fileOpen(url.constData(), interrupt ? audioFileSourceInterrupted : nullptr,
                             const_cast<std::atomic<bool> *>(interrupt), &status);
    if (!m_file)
        return audioFileSourceStatus(status);
    // A local of the exact type the module fills in, because qint64 and int64_t can be different
    // types whose pointers do not convert.
    int64_t durationMs = 0;
    module.fileInfo(m_file, &m_sampleRate, &m_channels, &durationMs);
    m_durationMs = durationMs;
    return Opened;
}

// Can be called with nothing open; the rate, channel count and duration go back to 0 either way.
void CAudioFileSource::close()
{
    if (m_file)
        AudioModule::instance().fileClose(m_file);
    m_file = nullptr;
    m_sampleRate = 0;
    m_channels = 0;
    m_durationMs = 0;
}

int CAudioFileSource::sampleRate() const
{
    return m_sampleRate;
}

int CAudioFileSource::channelCount() const
{
    return m_channels;
}

qint64 CAudioFileSource::durationMs() const
{
    return m_durationMs;
}

const CAudioFileSource::Frame *CAudioFileSource::nextFrame()
{
    // With no file open this gives null as well, so the result alone does not tell that case from
    // the end of the stream.
    return m_file ? AudioModule::instance().fileNext(m_file) : nullptr;
}

double CAudioFileSource::frameTimeMs(const Frame *frame) const
{
    return frame ? frame->timeMs : -1.0;
}

bool CAudioFileSource::seek(qint64 ms)
{
    return m_file && AudioModule::instance().fileSeek(m_file, ms);
}

QString CAudioFileSource::modulePath()
{
    return AudioModule::instance().path;
}

bool CAudioFileSource::appendSamples(int sampleFormat, const uint8_t *const *planes, int channels, int frames,
                                     std::vector<float> &out)
{
    // A frame without samples succeeds and appends nothing, whatever its format or planes. A
    // negative count, or samples without planes or channels, fails.
    if (!planes || channels <= 0 || frames <= 0)
        return frames == 0;
    const int count = channels * frames;
    // Interleaved formats keep all channels in planes[0], so they are converted as one run of
    // channels times frames; planar ones need a pointer for each channel. An unknown format leaves
    // out untouched.
    switch (AVSampleFormat(sampleFormat)) {
    case AV_SAMPLE_FMT_U8:
        audioFileSourceInterleaved<uint8_t>(planes[0], count, out, audioFileSourceU8);
        return true;
    case AV_SAMPLE_FMT_S16:
        audioFileSourceInterleaved<int16_t>(planes[0], count, out, audioFileSourceS16);
        return true;
    case AV_SAMPLE_FMT_S32:
        audioFileSourceInterleaved<int32_t>(planes[0], count, out, audioFileSourceS32);
        return true;
    case AV_SAMPLE_FMT_S64:
        audioFileSourceInterleaved<int64_t>(planes[0], count, out, audioFileSourceS64);
        return true;
    case AV_SAMPLE_FMT_FLT:
        audioFileSourceInterleaved<float>(planes[0], count, out, audioFileSourceFloat);
        return true;
    case AV_SAMPLE_FMT_DBL:
        audioFileSourceInterleaved<double>(planes[0], count, out, audioFileSourceDouble);
        return true;
    case AV_SAMPLE_FMT_U8P:
        audioFileSourcePlanar<uint8_t>(planes, channels, frames, out, audioFileSourceU8);
        return true;
    case AV_SAMPLE_FMT_S16P:
        audioFileSourcePlanar<int16_t>(planes, channels, frames, out, audioFileSourceS16);
        return true;
    case AV_SAMPLE_FMT_S32P:
        audioFileSourcePlanar<int32_t>(planes, channels, frames, out, audioFileSourceS32);
        return true;
    case AV_SAMPLE_FMT_S64P:
        audioFileSourcePlanar<int64_t>(planes, channels, frames, out, audioFileSourceS64);
        return true;
    case AV_SAMPLE_FMT_FLTP:
        audioFileSourcePlanar<float>(planes, channels, frames, out, audioFileSourceFloat);
        return true;
    case AV_SAMPLE_FMT_DBLP:
        audioFileSourcePlanar<double>(planes, channels, frames, out, audioFileSourceDouble);
        return true;
    default:
        return false;
    }
}
