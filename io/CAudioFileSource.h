#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;

// The first audio stream of a local file, opened through FFmpeg with its
// decoder, frame by frame. The audio-file player reads a file through one
// of these to analyse it and, on its own thread, to play it.
class CAudioFileSource
{
public:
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
    const AVFrame *nextFrame();
    // Milliseconds from the start of the stream to the frame's first
    // sample; -1 when the frame carries no time.
    double frameTimeMs(const AVFrame *frame) const;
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

private:
    qint64 startTimeMs() const;

    AVFormatContext *m_format = nullptr;
    AVCodecContext *m_codec = nullptr;
    AVPacket *m_packet = nullptr;
    AVFrame *m_frame = nullptr;
    const std::atomic<bool> *m_interrupt = nullptr;
    int m_stream = -1;
    bool m_draining = false;
    bool m_ended = false;
};
