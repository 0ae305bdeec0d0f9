#include "ZenVideoModule.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <string>

struct ZenVideo
{
    cv::VideoCapture capture;
    cv::Mat bgr;
    cv::Mat rgb;
};

// The library throws on damaged files; no exception may leave the module.

extern "C" __attribute__((visibility("default"))) ZenVideo *zenVideoOpen(const char *path)
{
    auto *video = new ZenVideo;
    try {
        if (video->capture.open(std::string(path), cv::CAP_FFMPEG) && video->capture.isOpened())
            return video;
    } catch (...) {
    }
    delete video;
    return nullptr;
}

extern "C" __attribute__((visibility("default"))) void zenVideoClose(ZenVideo *video)
{
    if (!video)
        return;
    try {
        video->capture.release();
    } catch (...) {
    }
    delete video;
}

extern "C" __attribute__((visibility("default"))) bool zenVideoInfo(ZenVideo *video, int *frames, int *width,
                                                                   int *height)
{
    try {
        *frames = int(video->capture.get(cv::CAP_PROP_FRAME_COUNT));
        *width = int(video->capture.get(cv::CAP_PROP_FRAME_WIDTH));
        *height = int(video->capture.get(cv::CAP_PROP_FRAME_HEIGHT));
        return true;
    } catch (...) {
        *frames = *width = *height = 0;
        return false;
    }
}

extern "C" __attribute__((visibility("default"))) bool zenVideoSeek(ZenVideo *video, int frame)
{
    try {
        if (int(video->capture.get(cv::CAP_PROP_POS_FRAMES)) != frame)
            video->capture.set(cv::CAP_PROP_POS_FRAMES, frame);
        return true;
    } catch (...) {
        return false;
    }
}

extern "C" __attribute__((visibility("default"))) const unsigned char *zenVideoRead(ZenVideo *video, int *width,
                                                                                   int *height, int *stride)
{
    try {
        if (!video->capture.read(video->bgr) || video->bgr.empty() || video->bgr.depth() != CV_8U)
            return nullptr;
        switch (video->bgr.channels()) {
        case 1: cv::cvtColor(video->bgr, video->rgb, cv::COLOR_GRAY2RGB); break;
        case 3: cv::cvtColor(video->bgr, video->rgb, cv::COLOR_BGR2RGB); break;
        case 4: cv::cvtColor(video->bgr, video->rgb, cv::COLOR_BGRA2RGB); break;
        default: return nullptr;
        }
        *width = video->rgb.cols;
        *height = video->rgb.rows;
        *stride = int(video->rgb.step);
        return video->rgb.data;
    } catch (...) {
        return nullptr;
    }
}
