#pragma once

#include <QImage>
#include <QString>

struct ZenVideo;

// One open video of a media effect, read through the video module (loaded on
// first use). Without the module every open fails, with a warning in the log.
class CVideoReader
{
public:
    CVideoReader() = default;
    ~CVideoReader();
    CVideoReader(const CVideoReader &) = delete;
    CVideoReader &operator=(const CVideoReader &) = delete;

    bool open(const QString &localPath);
    void release();
    bool isOpened() const { return m_video != nullptr; }

    // Frame count and size; zeros when unknown.
    void info(int *frames, int *width, int *height) const;
    // The frame as RGB888 wrapped around the module's buffer: valid until the
    // next call; a null image at the end or on failure.
    QImage readFrame(int frame);
    void rewind();

    // Where the module was found; empty when it was not.
    static QString modulePath();

private:
    ZenVideo *m_video = nullptr;
};
