#pragma once

// The video reader lives in a module of its own, loaded the first time a
// media effect opens a video: FFmpeg's libraries drag some hundred and
// thirty shared libraries behind them, and binding them made every start of
// the program wait for them, video or not. The interface is plain C so that
// nothing of the library's types crosses the boundary.

extern "C" {

struct ZenVideo;

// Null when the file cannot be opened as a video.
typedef ZenVideo *(*ZenVideoOpenFn)(const char *path);
typedef void (*ZenVideoCloseFn)(ZenVideo *video);
// Frame count and size (of the pictures as read: upright); false when the
// library cannot tell.
typedef bool (*ZenVideoInfoFn)(ZenVideo *video, int *frames, int *width, int *height);
// Goes to the frame unless the next read would give it anyway.
typedef bool (*ZenVideoSeekFn)(ZenVideo *video, int frame);
// The next frame as 8-bit RGB, valid until the next call on the video; null
// at the end or on a frame that cannot be decoded or converted.
typedef const unsigned char *(*ZenVideoReadFn)(ZenVideo *video, int *width, int *height, int *stride);

ZenVideo *zenVideoOpen(const char *path);
void zenVideoClose(ZenVideo *video);
bool zenVideoInfo(ZenVideo *video, int *frames, int *width, int *height);
bool zenVideoSeek(ZenVideo *video, int frame);
const unsigned char *zenVideoRead(ZenVideo *video, int *width, int *height, int *stride);
}
