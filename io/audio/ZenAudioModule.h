#pragma once

// Audio files are decoded and resampled through FFmpeg, and the tempo and
// onsets are found by aubio, which is built on FFmpeg as well: together they
// bind some hundred shared libraries, more than the rest of the program, and
// every start of the program waited for them before its first frame. They
// live in this module, loaded the first time an audio file is opened or
// audio is analysed. The interface is plain C so that nothing of the
// libraries' types crosses the boundary.

#include <stdint.h>

extern "C" {

struct ZenAudioFile;
struct ZenAudioResampler;
struct ZenAudioTempo;
struct ZenAudioOnset;

// Why a file did not open; the same order as CAudioFileSource::Status.
enum ZenAudioFileStatus {
    ZenAudioFileOpened,
    ZenAudioFileNotLoaded,
    ZenAudioFileNoStreamInfo,
    ZenAudioFileNoAudioStream,
    ZenAudioFileNoDecoder,
    ZenAudioFileDecoderNotOpened,
};

// A decoded frame, valid until the next call on its file.
struct ZenAudioFrame
{
    // The decoder's sample format, an AVSampleFormat value.
    int format;
    int sampleRate;
    int channels;
    int samples;
    // One plane per channel for a planar format, else one.
    const uint8_t *const *planes;
    // Milliseconds from the start of the stream; -1 when the frame carries
    // no time.
    double timeMs;
    // The decoder's own frame, which the resampler reads the channel layout
    // from.
    const void *native;
};

// Null with the status when the file cannot be read. While interrupted
// answers non-zero, reading gives up instead of blocking.
typedef ZenAudioFile *(*ZenAudioFileOpenFn)(const char *url, int (*interrupted)(void *), void *opaque, int *status);
typedef void (*ZenAudioFileCloseFn)(ZenAudioFile *file);
// Milliseconds the container announces; 0 when it announces none.
typedef void (*ZenAudioFileInfoFn)(ZenAudioFile *file, int *sampleRate, int *channels, int64_t *durationMs);
// Null at the end of the stream (the decoder's last frames included), on a
// read error or once interrupted.
typedef const ZenAudioFrame *(*ZenAudioFileNextFn)(ZenAudioFile *file);
// To the packet that holds the time (or the one before), the decoder emptied.
typedef int (*ZenAudioFileSeekFn)(ZenAudioFile *file, int64_t ms);

// From the frames' format to the given one (an AVSampleFormat value,
// channels in the usual layout for their count, interleaved); null when the
// resampler cannot be set up.
typedef ZenAudioResampler *(*ZenAudioResamplerOpenFn)(const ZenAudioFrame *like, int outFormat, int outRate,
                                                      int outChannels);
typedef void (*ZenAudioResamplerCloseFn)(ZenAudioResampler *resampler);
// Input held back, in 1/base seconds.
typedef int64_t (*ZenAudioResamplerDelayFn)(ZenAudioResampler *resampler, int64_t base);
// Room a conversion of that many input frames needs at most.
typedef int (*ZenAudioResamplerRoomFn)(ZenAudioResampler *resampler, int inFrames);
// Converts a frame, or with none flushes what is held; answers the frames
// made, negative on error.
typedef int (*ZenAudioResamplerConvertFn)(ZenAudioResampler *resampler, uint8_t *out, int room,
                                          const ZenAudioFrame *frame);

// aubio's beat tracker and onset detector with the "default" method; null
// when aubio refuses the sizes.
typedef ZenAudioTempo *(*ZenAudioTempoOpenFn)(unsigned window, unsigned step, unsigned sampleRate);
typedef void (*ZenAudioTempoCloseFn)(ZenAudioTempo *tempo);
// One step of samples; non-zero when a beat fell in it.
typedef int (*ZenAudioTempoDoFn)(ZenAudioTempo *tempo, float *samples, unsigned count);
// Where the last beat fell, in samples from the start.
typedef unsigned (*ZenAudioTempoLastFn)(ZenAudioTempo *tempo);

typedef ZenAudioOnset *(*ZenAudioOnsetOpenFn)(unsigned window, unsigned step, unsigned sampleRate);
typedef void (*ZenAudioOnsetCloseFn)(ZenAudioOnset *onset);
typedef void (*ZenAudioOnsetSetSilenceFn)(ZenAudioOnset *onset, float db);
typedef float (*ZenAudioOnsetThresholdFn)(ZenAudioOnset *onset);
typedef void (*ZenAudioOnsetSetThresholdFn)(ZenAudioOnset *onset, float threshold);
// One step of samples; non-zero when an onset was found in it.
typedef int (*ZenAudioOnsetDoFn)(ZenAudioOnset *onset, float *samples, unsigned count);

ZenAudioFile *zenAudioFileOpen(const char *url, int (*interrupted)(void *), void *opaque, int *status);
void zenAudioFileClose(ZenAudioFile *file);
void zenAudioFileInfo(ZenAudioFile *file, int *sampleRate, int *channels, int64_t *durationMs);
const ZenAudioFrame *zenAudioFileNext(ZenAudioFile *file);
int zenAudioFileSeek(ZenAudioFile *file, int64_t ms);

ZenAudioResampler *zenAudioResamplerOpen(const ZenAudioFrame *like, int outFormat, int outRate, int outChannels);
void zenAudioResamplerClose(ZenAudioResampler *resampler);
int64_t zenAudioResamplerDelay(ZenAudioResampler *resampler, int64_t base);
int zenAudioResamplerRoom(ZenAudioResampler *resampler, int inFrames);
int zenAudioResamplerConvert(ZenAudioResampler *resampler, uint8_t *out, int room, const ZenAudioFrame *frame);

ZenAudioTempo *zenAudioTempoOpen(unsigned window, unsigned step, unsigned sampleRate);
void zenAudioTempoClose(ZenAudioTempo *tempo);
int zenAudioTempoDo(ZenAudioTempo *tempo, float *samples, unsigned count);
unsigned zenAudioTempoLast(ZenAudioTempo *tempo);

ZenAudioOnset *zenAudioOnsetOpen(unsigned window, unsigned step, unsigned sampleRate);
void zenAudioOnsetClose(ZenAudioOnset *onset);
void zenAudioOnsetSetSilence(ZenAudioOnset *onset, float db);
float zenAudioOnsetThreshold(ZenAudioOnset *onset);
void zenAudioOnsetSetThreshold(ZenAudioOnset *onset, float threshold);
int zenAudioOnsetDo(ZenAudioOnset *onset, float *samples, unsigned count);
}
