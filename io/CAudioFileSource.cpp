#include "CAudioFileSource.h"

#include <QFile>
#include <QFileInfo>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/samplefmt.h>
}

namespace {

int audioFileSourceInterrupted(void *flag)
{
    return static_cast<const std::atomic<bool> *>(flag)->load() ? 1 : 0;
}

template <typename T, typename Convert>
void audioFileSourceInterleaved(const uint8_t *data, int count, std::vector<float> &out, Convert convert)
{
    const T *in = reinterpret_cast<const T *>(data);
    const std::size_t at = out.size();
    out.resize(at + std::size_t(count));
    float *to = out.data() + at;
    for (int i = 0; i < count; ++i)
        to[i] = convert(in[i]);
}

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
    return float(v) / 32767.0f;
}
float audioFileSourceS32(int32_t v)
{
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

CAudioFileSource::Status CAudioFileSource::open(const QString &path, const std::atomic<bool> *interrupt)
{
    close();
    const QFileInfo info(path);
    if (!info.isFile())
        return NotLoaded;
    m_interrupt = interrupt;
    m_format = avformat_alloc_context();
    if (!m_format)
        return NotLoaded;
    if (interrupt) {
        m_format->interrupt_callback.callback = audioFileSourceInterrupted;
        m_format->interrupt_callback.opaque = const_cast<std::atomic<bool> *>(interrupt);
    }
    const QByteArray url = "file:" + QFile::encodeName(info.absoluteFilePath());
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&m_format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context when it fails.
        m_format = nullptr;
        return NotLoaded;
    }
    if (avformat_find_stream_info(m_format, nullptr) < 0) {
        close();
        return NoStreamInfo;
    }
    const AVCodec *decoder = nullptr;
    m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (m_stream == AVERROR_STREAM_NOT_FOUND) {
        close();
        return NoAudioStream;
    }
    if (m_stream < 0 || !decoder) {
        close();
        return NoDecoder;
    }
    m_codec = avcodec_alloc_context3(decoder);
    if (!m_codec || avcodec_parameters_to_context(m_codec, m_format->streams[m_stream]->codecpar) < 0) {
        close();
        return NoDecoder;
    }
    // A count without a layout gets the usual layout for that count.
    if (m_codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && m_codec->ch_layout.nb_channels > 0) {
        const int channels = m_codec->ch_layout.nb_channels;
        av_channel_layout_uninit(&m_codec->ch_layout);
        av_channel_layout_default(&m_codec->ch_layout, channels);
    }
    m_codec->pkt_timebase = m_format->streams[m_stream]->time_base;
    if (avcodec_open2(m_codec, decoder, nullptr) < 0) {
        close();
        return DecoderNotOpened;
    }
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    return Opened;
}

void CAudioFileSource::close()
{
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_codec);
    if (m_format)
        avformat_close_input(&m_format);
    m_stream = -1;
    m_draining = false;
    m_ended = false;
}

int CAudioFileSource::sampleRate() const
{
    return m_codec ? m_codec->sample_rate : 0;
}

int CAudioFileSource::channelCount() const
{
    return m_codec ? m_codec->ch_layout.nb_channels : 0;
}

qint64 CAudioFileSource::durationMs() const
{
    if (!m_format || m_format->duration == AV_NOPTS_VALUE || m_format->duration <= 0)
        return 0;
    return m_format->duration * 1000 / AV_TIME_BASE;
}

qint64 CAudioFileSource::startTimeMs() const
{
    if (!m_format || m_format->start_time == AV_NOPTS_VALUE)
        return 0;
    return m_format->start_time * 1000 / AV_TIME_BASE;
}

const AVFrame *CAudioFileSource::nextFrame()
{
    if (!m_codec || m_ended)
        return nullptr;
    for (;;) {
        const int received = avcodec_receive_frame(m_codec, m_frame);
        if (received == 0)
            return m_frame;
        if (received != AVERROR(EAGAIN) || m_draining) {
            m_ended = true;
            return nullptr;
        }
        int read = 0;
        while ((read = av_read_frame(m_format, m_packet)) >= 0 && m_packet->stream_index != m_stream)
            av_packet_unref(m_packet);
        if (read < 0) {
            // The decoder gives back what it still holds.
            m_draining = true;
            avcodec_send_packet(m_codec, nullptr);
            continue;
        }
        // A damaged packet is left out; the stream goes on.
        avcodec_send_packet(m_codec, m_packet);
        av_packet_unref(m_packet);
        if (m_interrupt && m_interrupt->load()) {
            m_ended = true;
            return nullptr;
        }
    }
}

double CAudioFileSource::frameTimeMs(const AVFrame *frame) const
{
    if (!frame || !m_format || frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return -1.0;
    const AVRational base = m_format->streams[m_stream]->time_base;
    const double ms = double(frame->best_effort_timestamp) * av_q2d(base) * 1000.0;
    return ms - double(startTimeMs());
}

bool CAudioFileSource::seek(qint64 ms)
{
    if (!m_codec)
        return false;
    qint64 target = av_rescale(qMax<qint64>(0, ms), AV_TIME_BASE, 1000);
    if (m_format->start_time != AV_NOPTS_VALUE)
        target += m_format->start_time;
    const bool moved = av_seek_frame(m_format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0;
    avcodec_flush_buffers(m_codec);
    m_draining = false;
    m_ended = false;
    return moved;
}

bool CAudioFileSource::appendSamples(int sampleFormat, const uint8_t *const *planes, int channels, int frames,
                                     std::vector<float> &out)
{
    if (!planes || channels <= 0 || frames <= 0)
        return frames == 0;
    const int count = channels * frames;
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
