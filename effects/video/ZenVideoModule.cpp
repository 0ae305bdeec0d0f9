#include "ZenVideoModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#define ZEN_VIDEO_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The effect decodes a clip once, frame after frame, on a compute thread of
// its own next to the other effects'. Every further decoding thread holds
// a copy of the decoder's state and pictures of its own in flight (some
// 6 MB more for a second one on a 1280 x 720 H.264 clip); one keeps the
// memory of a clip to the pictures it actually references.
constexpr int kDecoderThreads = 1;
// Larger pictures than any the media effect takes (it refuses more than
// 1280 x 720 once it has read the size): a damaged or hostile stream must
// not make the decoder allocate gigabytes for pictures that grow mid-way.
constexpr int64_t kMaxPixels = 3840 * 2160;
// Packets one read may go through without a picture: those of other
// streams, damaged ones the decoder refuses, those it takes in without
// giving a picture yet. A file that never yields one ends the read.
constexpr int kMaxStepsPerRead = 4096;
// Rates below this count as none: frame counts and positions come out as
// they always have.
constexpr double kNoRate = 0.000025;

double rateOf(AVRational r)
{
    return r.num == 0 || r.den == 0 ? 0.0 : double(r.num) / double(r.den);
}

} // namespace

struct ZenVideo
{
    AVFormatContext *format = nullptr;
    AVCodecContext *codec = nullptr;
    AVPacket *packet = nullptr;
    AVFrame *frame = nullptr;
    AVFrame *bgr = nullptr;
    SwsContext *scaler = nullptr;
    int scalerWidth = 0;
    int scalerHeight = 0;
    int scalerFormat = AV_PIX_FMT_NONE;
    // Where the picture is turned upright (see upright()).
    std::vector<unsigned char> turned;
    int stream = -1;
    // Degrees clockwise the pictures are turned by to stand upright.
    int turn = 0;
    double fps = 0.0;
    int64_t frames = 0;
    // The frame the next read gives.
    int64_t position = 0;
    // A seek decodes the frame it went to: that one is in `frame`, not yet
    // handed over.
    bool held = false;
    bool draining = false;
    // The index of the first picture the file gives (from its timestamp):
    // frames are counted from it, as a reader going through from the start
    // counts them.
    bool firstKnown = false;
    int64_t firstIndex = 0;
};

namespace {

void release(ZenVideo *video)
{
    sws_freeContext(video->scaler);
    video->scaler = nullptr;
    av_frame_free(&video->bgr);
    av_frame_free(&video->frame);
    av_packet_free(&video->packet);
    avcodec_free_context(&video->codec);
    if (video->format)
        avformat_close_input(&video->format);
}

ZenVideo *failed(ZenVideo *video)
{
    release(video);
    delete video;
    return nullptr;
}

const AVStream *videoStream(const ZenVideo *video)
{
    return video->format->streams[video->stream];
}

int64_t streamStart(const ZenVideo *video)
{
    const int64_t start = videoStream(video)->start_time;
    return start == AV_NOPTS_VALUE ? 0 : start;
}

double framesPerSecond(AVFormatContext *format, AVStream *stream)
{
    double fps = rateOf(stream->avg_frame_rate);
    if (fps < kNoRate)
        fps = rateOf(av_guess_frame_rate(format, stream, nullptr));
    if (fps < kNoRate && rateOf(stream->time_base) > 0.0)
        fps = 1.0 / rateOf(stream->time_base);
    return fps;
}

// The count the container states, else the duration at the frame rate.
int64_t frameCount(const AVFormatContext *format, const AVStream *stream, double fps)
{
    if (stream->nb_frames > 0)
        return std::min<int64_t>(stream->nb_frames, INT_MAX);
    double seconds = format->duration == AV_NOPTS_VALUE ? 0.0 : double(format->duration) / AV_TIME_BASE;
    if (seconds < kNoRate && stream->duration != AV_NOPTS_VALUE)
        seconds = double(stream->duration) * rateOf(stream->time_base);
    const double frames = std::floor(seconds * fps + 0.5);
    return frames > 0.0 ? int64_t(std::min(frames, double(INT_MAX))) : 0;
}

// The frame a timestamp of the video stream stands for, counted from the
// stream's start at its frame rate.
int64_t indexAt(const ZenVideo *video, int64_t timestamp)
{
    const double seconds = double(timestamp - streamStart(video)) * rateOf(videoStream(video)->time_base);
    return int64_t(std::floor(seconds * video->fps + 0.5));
}

int64_t timestampOf(const ZenVideo *video, int64_t index)
{
    const double base = rateOf(videoStream(video)->time_base);
    if (base <= 0.0 || video->fps < kNoRate)
        return streamStart(video);
    return streamStart(video) + int64_t(std::floor(double(index) / video->fps / base + 0.5));
}

// The next picture into `frame`; false at the end, or when the file gives
// none within the bound above.
bool decodeNext(ZenVideo *video)
{
    for (int step = 0; step < kMaxStepsPerRead; ++step) {
        const int received = avcodec_receive_frame(video->codec, video->frame);
        if (received == 0)
            return true;
        if (received == AVERROR_EOF || (received == AVERROR(EAGAIN) && video->draining))
            return false;
        // A picture the decoder could not make (threaded decoders say so
        // here, not on the packet): the stream goes on.
        if (received != AVERROR(EAGAIN))
            continue;
        const int read = av_read_frame(video->format, video->packet);
        if (read == AVERROR(EAGAIN))
            continue;
        if (read < 0) {
            // The end, or a file that cannot be read on: the decoder gives
            // back what it still holds.
            video->draining = true;
            avcodec_send_packet(video->codec, nullptr);
            continue;
        }
        // A damaged packet is left out; the stream goes on.
        if (video->packet->stream_index == video->stream)
            avcodec_send_packet(video->codec, video->packet);
        av_packet_unref(video->packet);
    }
    return false;
}

// Notes where the counting starts: the first picture the file gives.
void noteFirst(ZenVideo *video)
{
    if (video->firstKnown)
        return;
    const int64_t timestamp = video->frame->best_effort_timestamp;
    video->firstIndex = timestamp == AV_NOPTS_VALUE ? 0 : indexAt(video, timestamp);
    video->firstKnown = true;
}

// Back to the key frame at or before the given frame; the decoder starts
// over from there.
bool restartAt(ZenVideo *video, int64_t index)
{
    const int64_t timestamp = index <= 0 ? streamStart(video) : timestampOf(video, index + video->firstIndex);
    if (av_seek_frame(video->format, video->stream, timestamp, AVSEEK_FLAG_BACKWARD) < 0
        && avformat_seek_file(video->format, video->stream, INT64_MIN, timestamp, timestamp, 0) < 0)
        return false;
    avcodec_flush_buffers(video->codec);
    video->held = false;
    video->draining = false;
    return true;
}

enum class Landing { OnTarget, PastTarget, Untimed };

// Decodes on from a restart to the target frame and holds it. A picture
// past the target right after the restart means the container's key frame
// lay after it; a gap in the timestamps (a frame left out) lands on the
// frame after the gap.
Landing decodeTo(ZenVideo *video, int64_t target)
{
    bool before = false;
    while (decodeNext(video)) {
        const int64_t timestamp = video->frame->best_effort_timestamp;
        if (timestamp == AV_NOPTS_VALUE)
            return Landing::Untimed;
        const int64_t index = indexAt(video, timestamp) - video->firstIndex;
        if (index < target) {
            before = true;
            continue;
        }
        if (index > target && !before)
            return Landing::PastTarget;
        video->held = true;
        video->position = target;
        return Landing::OnTarget;
    }
    // Past the last picture: the next read says so.
    video->position = target;
    return Landing::OnTarget;
}

// For a stream without timestamps: from the start, counting pictures.
bool countFromStart(ZenVideo *video, int64_t target)
{
    if (!restartAt(video, 0))
        return false;
    video->position = 0;
    while (video->position < target && decodeNext(video))
        ++video->position;
    video->position = target;
    return true;
}

bool seekTo(ZenVideo *video, int64_t target)
{
    if (target == 0) {
        if (!restartAt(video, 0))
            return false;
        video->position = 0;
        return true;
    }
    // A stream whose key frames the container places later than they are
    // is asked again from further back, up to its start.
    for (int64_t back = 0;; back = back == 0 ? 16 : back * 2) {
        const int64_t from = std::max<int64_t>(target - back, 0);
        if (!restartAt(video, from))
            break;
        const Landing landing = decodeTo(video, target);
        if (landing == Landing::OnTarget)
            return true;
        if (landing == Landing::Untimed || from == 0)
            break;
    }
    return countFromStart(video, target);
}

// The converter is made for the decoder's coded size, not the picture's
// (the rows and columns beyond it are decoded too), and writes BGR, turned
// to RGB afterwards: its choice of method, its filters at the edges and its
// rounding are those of the reader before this one, so the pixels stay
// what they were (RGB straight from the converter differs for pictures of
// more than 8 bits). The colour matrix is the converter's default (BT.601)
// whatever the clip names, as the effect has always shown clips.
bool prepareConverter(ZenVideo *video, const AVFrame *frame)
{
    int width = std::max(frame->width, video->codec->coded_width);
    const int height = std::max(frame->height, video->codec->coded_height);
    // Never read past a line of the decoder's picture.
    int lines[4] = {};
    if (av_image_fill_linesizes(lines, AVPixelFormat(frame->format), width) < 0)
        return false;
    for (int plane = 0; plane < 4 && frame->data[plane]; ++plane) {
        if (lines[plane] > std::abs(frame->linesize[plane]))
            width = frame->width;
    }
    if (video->scaler && video->scalerWidth == width && video->scalerHeight == height
        && video->scalerFormat == frame->format)
        return true;
    sws_freeContext(video->scaler);
    video->scalerFormat = AV_PIX_FMT_NONE;
    video->scaler = sws_getContext(width, height, AVPixelFormat(frame->format), width, height, AV_PIX_FMT_BGR24,
                                   SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!video->scaler)
        return false;
    av_frame_unref(video->bgr);
    video->bgr->format = AV_PIX_FMT_BGR24;
    video->bgr->width = width;
    video->bgr->height = height;
    if (av_frame_get_buffer(video->bgr, 32) < 0) {
        sws_freeContext(video->scaler);
        video->scaler = nullptr;
        return false;
    }
    video->scalerWidth = width;
    video->scalerHeight = height;
    video->scalerFormat = frame->format;
    return true;
}

// The BGR picture of `width` x `height` as RGB, turned upright where the
// clip says it was filmed turned (a phone held upright), as ffmpeg shows it.
const unsigned char *upright(ZenVideo *video, int width, int height, int *stride)
{
    unsigned char *bgr = video->bgr->data[0];
    const int bgrStride = video->bgr->linesize[0];
    if (video->turn == 0) {
        for (int y = 0; y < height; ++y) {
            unsigned char *p = bgr + std::ptrdiff_t(y) * bgrStride;
            for (int x = 0; x < width; ++x, p += 3)
                std::swap(p[0], p[2]);
        }
        *stride = bgrStride;
        return bgr;
    }
    const bool sideways = video->turn != 180;
    const int outWidth = sideways ? height : width;
    const int outHeight = sideways ? width : height;
    video->turned.resize(std::size_t(outWidth) * std::size_t(outHeight) * 3);
    unsigned char *out = video->turned.data();
    for (int row = 0; row < outHeight; ++row) {
        for (int column = 0; column < outWidth; ++column, out += 3) {
            // The source pixel of this one, for a quarter turn clockwise,
            // one anticlockwise, or a half turn.
            int x = width - 1 - column;
            int y = height - 1 - row;
            if (video->turn == 90) {
                x = row;
                y = height - 1 - column;
            } else if (video->turn == 270) {
                x = width - 1 - row;
                y = column;
            }
            const unsigned char *in = bgr + std::ptrdiff_t(y) * bgrStride + std::ptrdiff_t(x) * 3;
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    *stride = outWidth * 3;
    return video->turned.data();
}

const unsigned char *convert(ZenVideo *video, int *width, int *height, int *stride)
{
    const AVFrame *frame = video->frame;
    if (!frame->data[0] || frame->width <= 0 || frame->height <= 0 || !prepareConverter(video, frame))
        return nullptr;
    if (sws_scale(video->scaler, frame->data, frame->linesize, 0, frame->height, video->bgr->data,
                  video->bgr->linesize)
        <= 0)
        return nullptr;
    const bool sideways = video->turn == 90 || video->turn == 270;
    *width = sideways ? frame->height : frame->width;
    *height = sideways ? frame->width : frame->height;
    return upright(video, frame->width, frame->height, stride);
}

// Degrees clockwise (90, 180 or 270) that stand the picture upright, from
// the stream's display matrix; 0 for none, or for any other angle.
int turnOf(const AVStream *stream)
{
    const auto *matrix =
        reinterpret_cast<const int32_t *>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
    if (!matrix)
        return 0;
    const double anticlockwise = av_display_rotation_get(matrix);
    if (std::isnan(anticlockwise))
        return 0;
    int degrees = -int(std::lround(anticlockwise));
    if (degrees < 0)
        degrees += 360;
    return degrees == 90 || degrees == 180 || degrees == 270 ? degrees : 0;
}

} // namespace

ZEN_VIDEO_EXPORT ZenVideo *zenVideoOpen(const char *path)
{
    // The library's warnings are about the files (damaged packets, odd
    // timestamps), of no use in the program's log; its errors still show.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_ERROR);
        return true;
    }();
    (void)quiet;

    auto *video = new ZenVideo;
    // Only the file protocol: a file that names others (a playlist, a
    // reference movie) must not make the reader reach out anywhere.
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int opened = avformat_open_input(&video->format, path, nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context when it fails.
        video->format = nullptr;
        return failed(video);
    }
    // Probing keeps to the library's bounds (5 MB and 5 s of the file).
    if (avformat_find_stream_info(video->format, nullptr) < 0)
        return failed(video);
    // The first video stream, as the reader before this one took it.
    for (unsigned i = 0; i < video->format->nb_streams; ++i) {
        if (video->format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            video->stream = int(i);
            break;
        }
    }
    if (video->stream < 0)
        return failed(video);
    AVStream *stream = video->format->streams[video->stream];
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return failed(video);
    video->codec = avcodec_alloc_context3(decoder);
    if (!video->codec || avcodec_parameters_to_context(video->codec, stream->codecpar) < 0)
        return failed(video);
    video->codec->pkt_timebase = stream->time_base;
    video->codec->thread_count = kDecoderThreads;
    // A stream that states a larger size still opens, so that the effect
    // can tell it is too big; its pictures never grow past that size.
    const int64_t stated = int64_t(stream->codecpar->width) * stream->codecpar->height;
    video->codec->max_pixels = std::max(kMaxPixels, stated);
    if (avcodec_open2(video->codec, decoder, nullptr) < 0)
        return failed(video);
    video->packet = av_packet_alloc();
    video->frame = av_frame_alloc();
    video->bgr = av_frame_alloc();
    if (!video->packet || !video->frame || !video->bgr)
        return failed(video);
    video->fps = framesPerSecond(video->format, stream);
    video->frames = frameCount(video->format, stream, video->fps);
    video->turn = turnOf(stream);
    return video;
}

ZEN_VIDEO_EXPORT void zenVideoClose(ZenVideo *video)
{
    if (!video)
        return;
    release(video);
    delete video;
}

ZEN_VIDEO_EXPORT bool zenVideoInfo(ZenVideo *video, int *frames, int *width, int *height)
{
    *frames = *width = *height = 0;
    if (!video)
        return false;
    const AVCodecParameters *parameters = videoStream(video)->codecpar;
    *frames = int(video->frames);
    const bool sideways = video->turn == 90 || video->turn == 270;
    *width = sideways ? parameters->height : parameters->width;
    *height = sideways ? parameters->width : parameters->height;
    return true;
}

ZEN_VIDEO_EXPORT bool zenVideoSeek(ZenVideo *video, int frame)
{
    if (!video)
        return false;
    // Past the last frame is at its end, as a read there finds it.
    const int64_t target = std::min<int64_t>(std::max(frame, 0), video->frames);
    if (target == video->position)
        return true;
    // Counting starts at the first picture: it is read before leaving it.
    if (!video->firstKnown && video->position == 0 && !video->held && decodeNext(video)) {
        noteFirst(video);
        video->held = true;
    }
    return seekTo(video, target);
}

ZEN_VIDEO_EXPORT const unsigned char *zenVideoRead(ZenVideo *video, int *width, int *height, int *stride)
{
    if (!video)
        return nullptr;
    if (video->held)
        video->held = false;
    else if (!decodeNext(video))
        return nullptr;
    noteFirst(video);
    ++video->position;
    return convert(video, width, height, stride);
}
