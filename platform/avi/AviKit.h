#pragma once

#include <cstddef>
#include <cstdint>

// Writes AVI movies: one video stream of compressed frames ("00dc") and
// optionally one PCM audio stream ("01wb"), an "idx1" index over the first
// RIFF and, past the segment limit (1 GB), further "AVIX" RIFFs indexed by
// OpenDML super and standard indexes, so that no 32-bit size ever wraps.
// Every entry point reports failures on the error output; a write that fails
// anywhere makes the next frame and the close fail.

struct gwavi_t;

// Channels, bits per sample, samples per second.
struct gwavi_audio_t
{
    unsigned int channels;
    unsigned int bits;
    unsigned int samples_per_second;
};

// Null when the file cannot be made or the arguments are unusable. fourcc
// may be empty; audio may be null (no audio stream).
gwavi_t *gwavi_open(const char *filename, unsigned int width, unsigned int height, const char *fourcc,
                    unsigned int fps, const gwavi_audio_t *audio);
// 0 on success.
int gwavi_add_frame(gwavi_t *gwavi, const unsigned char *buffer, size_t len);
// PCM samples, split into chunks of whole sample frames as needed; 0 on
// success, -1 also without an audio stream.
int gwavi_add_audio(gwavi_t *gwavi, const unsigned char *buffer, size_t len);
// The frame size written into the headers at close; 0 on success.
int gwavi_set_size(gwavi_t *gwavi, unsigned int width, unsigned int height);
// Completes the headers and indexes and closes the file; frees the movie
// in every case. 0 when the whole file was written.
int gwavi_close(gwavi_t *gwavi);
// 0 when the code is a video FOURCC the writer accepts.
int gwavi_check_fourcc(const char *fourcc);

// The size at which a RIFF is ended and the next one begun: 1 GB unless a
// test sets a smaller one on its movie.
constexpr uint64_t gwavi_default_segment_limit = 1024ull * 1024ull * 1024ull;
int gwavi_set_segment_limit(gwavi_t *gwavi, uint64_t bytes);
