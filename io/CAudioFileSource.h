#pragma once

#include "ZenAudioModule.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

// The first audio stream of a local file, opened through FFmpeg with its
// decoder, frame by frame. The audio-file player reads a file through one
// of these to analyse it and, on its own thread, to play it. FFmpeg lies in
// the audio module, loaded with the first file opened (AudioModule.h);
// without the module no file opens.
class CAudioFileSource
{
public:
    using Frame = ZenAudioFrame;

    enum Status {
        Opened,
        // The container cannot be read (or is not a local regular file).
        NotLoaded,
        NoStreamInfo,
        NoAudioStream,
        NoDecoder,
        DecoderNotOpened,
    };

    CAudioFileSource();
    ~CAudioFileSource();
    CAudioFileSource(const CAudioFileSource &) = delete;
    CAudioFileSource &operator=(const CAudioFileSource &) = delete;

    // Only a regular local file is handed to FFmpeg: a project naming
    // "http://..." or a pipe must not make the player reach out anywhere.
    // While the flag is set, reading gives up instead of blocking.
    Status open(const QString &path, const std::atomic<bool> *interrupt = nullptr);
    void close();

    int sampleRate() const;
    int channelCount() const;
    // Milliseconds the container announces; 0 when it announces none.
    qint64 durationMs() const;

    // The next decoded frame, or null at the end of the stream (the
    // decoder's last frames included) or on a read error. The frame stays
    // valid until the next call.
    const Frame *nextFrame();
    // Milliseconds from the start of the stream to the frame's first
    // sample; -1 when the frame carries no time.
    double frameTimeMs(const Frame *frame) const;
    // Starts reading again at the packet that holds the given time (or the
    // one before it), the decoder emptied.
    bool seek(qint64 ms);

    // Appends a frame's samples as floats, channels interleaved: unsigned
    // 8-bit as (v - 128) / 128, signed 16-bit / 32767, signed 32-bit and
    // 64-bit scaled by 2^-31 and 2^-63, floats as they come, doubles
    // narrowed. Planar forms are interleaved on the way. False for a
    // format that is not one of these.
    static bool appendSamples(int sampleFormat, const uint8_t *const *planes, int channels, int frames,
                              std::vector<float> &out);

    // Where the audio module was found; empty when it was not.
    static QString modulePath();

private:
    ZenAudioFile *m_file = nullptr;
    int m_sampleRate = 0;
    int m_channels = 0;
    qint64 m_durationMs = 0;
};
