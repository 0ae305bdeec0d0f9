/*
 * Decodes audio files through FFmpeg, converts the decoded frames with libswresample and runs
 * aubio's beat and onset detection, all behind C functions that work on opaque handles. An opened
 * file is pulled frame by frame; what comes back is a view into the handle's own reused frame, so
 * it has to be consumed before the next call. Such a frame also serves as the pattern for setting
 * up a resampler, which then accepts further frames. The tempo and onset handles know nothing of
 * files and take plain float samples step by step. Each handle is released by its own close
 * function, which accepts null.
 */
#include "ZenAudioModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include <aubio/aubio.h>

#include <type_traits>

// The detectors hand the caller's float buffer to aubio without copying it, which works only while
// smpl_t is float.
static_assert(std::is_same<smpl_t, float>::value, "aubio must be built for single-precision samples");

// C linkage keeps the names unmangled, so they can be looked up by name in the loaded module;
// default visibility keeps them exported even in a build that hides symbols.
#define ZEN_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

// Owns the four FFmpeg objects, while opaque stays the caller's and is only passed back to
// interrupted.
struct ZenAudioFile
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    int (*interrupted)(void *) = nullptr;
    void *opaque = nullptr;
    // Index of the chosen audio stream. During opening it can briefly hold a negative FFmpeg error
    // code, in which case the open fails.
    int stream = -1;
    // Set when the decoder has been told that no more packets follow; from then on a request for
    // more input counts as the end.
    bool draining = false;
    // Once set, further reads answer null without touching the decoder, until a seek clears it.
    bool ended = false;
    // Rewritten for each frame handed out. Its pointers lead into frame, so it is a view and not a
    // copy.
    ZenAudioFrame current{};
};

struct ZenAudioResampler
{
    SwrContext *swr = nullptr;
};

struct ZenAudioTempo
{
    aubio_tempo_t *tempo = nullptr;
    fvec_t *result = nullptr;
};

struct ZenAudioOnset
{
    aubio_onset_t *onset = nullptr;
    fvec_t *result = nullptr;
};

namespace {

// FFmpeg calls this while it blocks on input. It is installed only when the caller gave a
// callback, which is why there is no null check here.
int zenAudioFileInterrupted(void *file)
{
    const auto *f = static_cast<const ZenAudioFile *>(file);
    return f->interrupted(f->opaque) ? 1 : 0;
}

// The same question asked between packets, since FFmpeg's own callback covers input and not
// decoding. Without a callback the answer is false.
bool zenAudioFileStopped(const ZenAudioFile *file)
{
    return file->interrupted && file->interrupted(file->opaque);
}

// Also works on a half-opened file: FFmpeg's free functions accept pointers that are still null.
void zenAudioFileRelease(ZenAudioFile *file)
{
    av_frame_free(&file->frame);
    av_packet_free(&file->packet);
    avcodec_free_context(&file->codec);
    if (file->format)
        avformat_close_input(&file->format);
}

// Common exit of a failed open: frees what exists so far, reports the reason and gives the null
// that the caller returns directly.
ZenAudioFile *zenAudioFileFailed(ZenAudioFile *file, int *status, ZenAudioFileStatus why)
{
    zenAudioFileRelease(file);
    delete file;
    *status = why;
    return nullptr;
}

// The container counts in AV_TIME_BASE units, microseconds: a start of 1400000 gives 1400 ms. An
// unknown start counts as 0.
int64_t zenAudioFileStartMs(const ZenAudioFile *file)
{
    if (file->format->start_time == AV_NOPTS_VALUE)
        return 0;
    return file->format->start_time * 1000 / AV_TIME_BASE;
}

// Converts from the stream's time base and subtracts the container's start, so that playback
// begins near 0. With a time base of 1/44100, timestamp 88200 is 2000 ms; a start of 23 ms makes
// it 1977.
double zenAudioFileFrameMs(const ZenAudioFile *file, const AVFrame *frame)
{
    if (frame->best_effort_timestamp == AV_NOPTS_VALUE)
        return -1.0;
    const AVRational base = file->format->streams[file->stream]->time_base;
    const double ms = double(frame->best_effort_timestamp) * av_q2d(base) * 1000.0;
    return ms - double(zenAudioFileStartMs(file));
}

// Copies no samples. The planes come from extended_data because the frame's data array has room
// for only eight pointers, too few for planar audio with more channels.
const ZenAudioFrame *zenAudioFileCurrent(ZenAudioFile *file)
{
    const AVFrame *frame = file->frame;
    ZenAudioFrame &current = file->current;
    current.format = frame->format;
    current.sampleRate = frame->sample_rate;
    current.channels = frame->ch_layout.nb_channels;
    current.samples = frame->nb_samples;
    current.planes = frame->extended_data;
    current.timeMs = zenAudioFileFrameMs(file, frame);
    current.native = frame;
    return &current;
}

} // namespace

// Each stage that fails has its own status, and the handle is freed before null is returned. The
// handle lives on the heap from the beginning because FFmpeg keeps its address for the interrupt
// callback.
ZEN_AUDIO_EXPORT ZenAudioFile *zenAudioFileOpen(const char *url, int (*interrupted)(void *), void *opaque,
                                                int *status)
{
    auto *file = new ZenAudioFile;
    file->interrupted = interrupted;
    file->opaque = opaque;
    file->format = avformat_alloc_context();
    if (!file->format)
        return zenAudioFileFailed(file, status, ZenAudioFileNotLoaded);
    // Has to be in place before the input is opened, since opening already reads and may block.
    if (interrupted) {
        file->format->interrupt_callback.callback = zenAudioFileInterrupted;
        file->format->interrupt_callback.opaque = file;
    }
    // Only the file protocol: a project naming "http://..." must not make
    // the player reach out anywhere.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&file->format, url, nullptr, &options);
    // FFmpeg takes out the options it used and leaves the rest, so the dictionary is freed whether
    // or not the open succeeded.
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context when it fails.
        file->format = nullptr;
        return zenAudioFileFailed(file, status, ZenAudioFileNotLoaded);
    }
    if (avformat_find_stream_info(file->format, nullptr) < 0)
        return zenAudioFileFailed(file, status, ZenAudioFileNoStreamInfo);
    const AVCodec *decoder = nullptr;
    file->stream = av_find_best_stream(file->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (file->stream == AVERROR_STREAM_NOT_FOUND)
        return zenAudioFileFailed(file, status, ZenAudioFileNoAudioStream);
    // Other negative codes mean that audio is there but cannot be decoded, for example when no
    // decoder exists for its codec.
    if (file->stream < 0 || !decoder)
        return zenAudioFileFailed(file, status, ZenAudioFileNoDecoder);
    file->codec = avcodec_alloc_context3(decoder);
    if (!file->codec
        || avcodec_parameters_to_context(file->codec, file->format->streams[file->stream]->codecpar) < 0)
        return zenAudioFileFailed(file, status, ZenAudioFileNoDecoder);
    // A count without a layout gets the usual layout for that count.
    if (file->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && file->codec->ch_layout.nb_channels > 0) {
        // Read before the uninit, which resets the layout and its count. A bare count of 2 becomes
        // stereo.
        const int channels = file->codec->ch_layout.nb_channels;
        av_channel_layout_uninit(&file->codec->ch_layout);
        av_channel_layout_default(&file->codec->ch_layout, channels);
    }
    // Gives the decoder the unit of the packet timestamps, which it needs to correct times when it
    // drops samples, such as encoder padding at the start.
    file->codec->pkt_timebase = file->format->streams[file->stream]->time_base;
    if (avcodec_open2(file->codec, decoder, nullptr) < 0)
        return zenAudioFileFailed(file, status, ZenAudioFileDecoderNotOpened);
    file->packet = av_packet_alloc();
    file->frame = av_frame_alloc();
    *status = ZenAudioFileOpened;
    return file;
}

// Frames obtained from this file become invalid too, as they point into it.
ZEN_AUDIO_EXPORT void zenAudioFileClose(ZenAudioFile *file)
{
    if (!file)
        return;
    zenAudioFileRelease(file);
    delete file;
}

// Rate and channel count are the decoder's values as they stand now; each frame carries its own. A
// duration of 2500000 microseconds is reported as 2500 ms, an unknown or non-positive one as 0.
ZEN_AUDIO_EXPORT void zenAudioFileInfo(ZenAudioFile *file, int *sampleRate, int *channels, int64_t *durationMs)
{
    *sampleRate = file->codec->sample_rate;
    *channels = file->codec->ch_layout.nb_channels;
    const int64_t duration = file->format->duration;
    *durationMs = duration == AV_NOPTS_VALUE || duration <= 0 ? 0 : duration * 1000 / AV_TIME_BASE;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants one, because one
// packet may yield several frames or none.
ZEN_AUDIO_EXPORT const ZenAudioFrame *zenAudioFileNext(ZenAudioFile *file)
{
    if (file->ended)
        return nullptr;
    for (;;) {
        const int received = avcodec_receive_frame(file->codec, file->frame);
        if (received == 0)
            return zenAudioFileCurrent(file);
        // Only EAGAIN before draining means that more input helps; the end of the stream and
        // decoding errors finish the file.
        if (received != AVERROR(EAGAIN) || file->draining) {
            file->ended = true;
            return nullptr;
        }
        int read = 0;
        // Packets of other streams are released at once, since the same packet object is used for
        // the next read.
        while ((read = av_read_frame(file->format, file->packet)) >= 0 && file->packet->stream_index != file->stream)
            av_packet_unref(file->packet);
        if (read < 0) {
            // The decoder gives back what it still holds.
            file->draining = true;
            avcodec_send_packet(file->codec, nullptr);
            continue;
        }
        // A damaged packet is left out; the stream goes on.
        avcodec_send_packet(file->codec, file->packet);
        // Sending leaves the caller's reference in place, so it is dropped here whether or not the
        // decoder took the packet.
        av_packet_unref(file->packet);
        if (zenAudioFileStopped(file)) {
            file->ended = true;
            return nullptr;
        }
    }
}

// Negative times are treated as 0. The request is turned into microseconds and shifted by the
// container's start, the reverse of the frame times: 1500 ms with a start of 23000 gives 1523000.
ZEN_AUDIO_EXPORT int zenAudioFileSeek(ZenAudioFile *file, int64_t ms)
{
    int64_t target = av_rescale(ms < 0 ? 0 : ms, AV_TIME_BASE, 1000);
    if (file->format->start_time != AV_NOPTS_VALUE)
        target += file->format->start_time;
    // Stream -1 means that the target is in AV_TIME_BASE units. Seeking backward lands at or
    // before the target, so the first frames may be earlier than asked for.
    const bool moved = av_seek_frame(file->format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0;
    // Drops frames from the old position and lets a drained decoder accept packets again. Both
    // flags must be cleared with it, or reading would stay at its end.
    avcodec_flush_buffers(file->codec);
    file->draining = false;
    file->ended = false;
    return moved ? 1 : 0;
}

// Takes the input side from one decoded frame, which must still be valid during this call. Later
// frames have to share its format, rate and layout.
ZEN_AUDIO_EXPORT ZenAudioResampler *zenAudioResamplerOpen(const ZenAudioFrame *like, int outFormat, int outRate,
                                                          int outChannels)
{
    const auto *frame = static_cast<const AVFrame *>(like->native);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, outChannels);
    AVChannelLayout inLayout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
    else
        av_channel_layout_copy(&inLayout, &frame->ch_layout);
    SwrContext *swr = nullptr;
    const int made = swr_alloc_set_opts2(&swr, &outLayout, AVSampleFormat(outFormat), outRate, &inLayout,
                                         AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    // The resampler has made its own copies of both layouts by now.
    av_channel_layout_uninit(&outLayout);
    av_channel_layout_uninit(&inLayout);
    if (made < 0 || swr_init(swr) < 0) {
        swr_free(&swr);
        return nullptr;
    }
    auto *resampler = new ZenAudioResampler;
    resampler->swr = swr;
    return resampler;
}

ZEN_AUDIO_EXPORT void zenAudioResamplerClose(ZenAudioResampler *resampler)
{
    if (!resampler)
        return;
    swr_free(&resampler->swr);
    delete resampler;
}

ZEN_AUDIO_EXPORT int64_t zenAudioResamplerDelay(ZenAudioResampler *resampler, int64_t base)
{
    return swr_get_delay(resampler->swr, base);
}

// The estimate includes samples the resampler still holds, not just the new input.
ZEN_AUDIO_EXPORT int zenAudioResamplerRoom(ZenAudioResampler *resampler, int inFrames)
{
    return swr_get_out_samples(resampler->swr, inFrames);
}

// Output goes to a single plane, hence interleaved formats only. room counts samples per channel,
// not bytes; input that does not fit stays buffered in the resampler.
ZEN_AUDIO_EXPORT int zenAudioResamplerConvert(ZenAudioResampler *resampler, uint8_t *out, int room,
                                              const ZenAudioFrame *frame)
{
    const int in = frame ? frame->samples : 0;
    const uint8_t **input = frame ? const_cast<const uint8_t **>(frame->planes) : nullptr;
    return swr_convert(resampler->swr, &out, room, input, in);
}

// The handle is created only after aubio has accepted the sizes, so a refusal leaves nothing to
// free.
ZEN_AUDIO_EXPORT ZenAudioTempo *zenAudioTempoOpen(unsigned window, unsigned step, unsigned sampleRate)
{
    aubio_tempo_t *tempo = new_aubio_tempo("default", window, step, sampleRate);
    if (!tempo)
        return nullptr;
    auto *t = new ZenAudioTempo;
    t->tempo = tempo;
    t->result = new_fvec(2);
    return t;
}

ZEN_AUDIO_EXPORT void zenAudioTempoClose(ZenAudioTempo *tempo)
{
    if (!tempo)
        return;
    del_aubio_tempo(tempo->tempo);
    del_fvec(tempo->result);
    delete tempo;
}

// Wraps the caller's buffer in a vector on the stack, without a copy. count should equal the step
// given at opening, as aubio works in hops of that fixed size.
ZEN_AUDIO_EXPORT int zenAudioTempoDo(ZenAudioTempo *tempo, float *samples, unsigned count)
{
    const fvec_t step{count, samples};
    aubio_tempo_do(tempo->tempo, &step, tempo->result);
    return tempo->result->data[0] != 0.0f ? 1 : 0;
}

ZEN_AUDIO_EXPORT unsigned zenAudioTempoLast(ZenAudioTempo *tempo)
{
    return aubio_tempo_get_last(tempo->tempo);
}

ZEN_AUDIO_EXPORT ZenAudioOnset *zenAudioOnsetOpen(unsigned window, unsigned step, unsigned sampleRate)
{
    aubio_onset_t *onset = new_aubio_onset("default", window, step, sampleRate);
    if (!onset)
        return nullptr;
    auto *o = new ZenAudioOnset;
    o->onset = onset;
    o->result = new_fvec(1);
    return o;
}

ZEN_AUDIO_EXPORT void zenAudioOnsetClose(ZenAudioOnset *onset)
{
    if (!onset)
        return;
    del_aubio_onset(onset->onset);
    del_fvec(onset->result);
    delete onset;
}

// Level in decibels below which aubio treats the input as silence and reports no onset.
ZEN_AUDIO_EXPORT void zenAudioOnsetSetSilence(ZenAudioOnset *onset, float db)
{
    aubio_onset_set_silence(onset->onset, db);
}

ZEN_AUDIO_EXPORT float zenAudioOnsetThreshold(ZenAudioOnset *onset)
{
    return aubio_onset_get_threshold(onset->onset);
}

ZEN_AUDIO_EXPORT void zenAudioOnsetSetThreshold(ZenAudioOnset *onset, float threshold)
{
    aubio_onset_set_threshold(onset->onset, threshold);
}

// Works like the tempo step: the buffer is only borrowed, count should match the step from
// opening, and the first result value tells whether something was found.
ZEN_AUDIO_EXPORT int zenAudioOnsetDo(ZenAudioOnset *onset, float *samples, unsigned count)
{
    const fvec_t step{count, samples};
    aubio_onset_do(onset->onset, &step, onset->result);
    return onset->result->data[0] != 0.0f ? 1 : 0;
}
