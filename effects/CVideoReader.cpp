/*
 * Reads video frames through five functions looked up in a shared library. The first call that
 * needs the library loads it, and the result, good or bad, is shared by all readers. Each reader
 * holds one video handle: open() replaces it, release() closes it, and the other calls do nothing
 * useful without it.
 */
#include "CVideoReader.h"

#include "ProgramModule.h"
#include "ZenVideoModule.h"

#include <QFile>
#include <QLibrary>
#include <QtDebug>

namespace {

struct VideoModule
{
    QString path;
    ZenVideoOpenFn open = nullptr;
    ZenVideoCloseFn close = nullptr;
    ZenVideoInfoFn info = nullptr;
    ZenVideoSeekFn seek = nullptr;
    ZenVideoReadFn read = nullptr;

    // A module counts only with all five functions, so callers test once and need no check per
    // function.
    bool isLoaded() const { return open && close && info && seek && read; }
};

// Loaded once and never unloaded: frames handed out point into it.
const VideoModule &videoModule()
{
    // Runs once, even with several threads calling. A failure is kept as well, so the warning
    // appears once and a module added later is not noticed until the program restarts.
    static const VideoModule module = [] {
        VideoModule m;
        m.path = findProgramModule(QStringLiteral("libZenVideo.so"));
        if (m.path.isEmpty()) {
            qWarning() << "CVideoReader: the video module libZenVideo.so is not beside the program; videos cannot be read";
            return m;
        }
        // Destroying a QLibrary does not unload the library, so the function pointers outlive this
        // local object.
        QLibrary library(m.path);
        if (!library.load()) {
            qWarning().noquote() << "CVideoReader: cannot load the video module:" << library.errorString();
            // Cleared so that modulePath() does not name a module that could not be loaded.
            m.path.clear();
            return m;
        }
        m.open = reinterpret_cast<ZenVideoOpenFn>(library.resolve("zenVideoOpen"));
        m.close = reinterpret_cast<ZenVideoCloseFn>(library.resolve("zenVideoClose"));
        m.info = reinterpret_cast<ZenVideoInfoFn>(library.resolve("zenVideoInfo"));
        m.seek = reinterpret_cast<ZenVideoSeekFn>(library.resolve("zenVideoSeek"));
        m.read = reinterpret_cast<ZenVideoReadFn>(library.resolve("zenVideoRead"));
        if (!m.isLoaded()) {
            qWarning().noquote() << "CVideoReader: the video module" << m.path << "lacks its functions";
            // Drops the path and any functions that were found, so a partial module looks the same
            // as a missing one.
            m = VideoModule();
        }
        return m;
    }();
    return module;
}

} // namespace

CVideoReader::~CVideoReader()
{
    release();
}

QString CVideoReader::modulePath()
{
    return videoModule().path;
}

bool CVideoReader::open(const QString &localPath)
{
    // The earlier video is closed first, so it is gone even if the new one fails to open.
    release();
    const VideoModule &module = videoModule();
    if (!module.isLoaded())
        return false;
    m_video = module.open(QFile::encodeName(localPath).constData());
    return m_video != nullptr;
}

void CVideoReader::release()
{
    if (m_video)
        videoModule().close(m_video);
    // Null makes a second release harmless, such as the destructor after an explicit call.
    m_video = nullptr;
}

void CVideoReader::info(int *frames, int *width, int *height) const
{
    *frames = *width = *height = 0;
    if (m_video)
        videoModule().info(m_video, frames, width, height);
}

void CVideoReader::rewind()
{
    if (m_video)
        videoModule().seek(m_video, 0);
}

QImage CVideoReader::readFrame(int frame)
{
    // Seeks before every read, so frames can be asked for in any order.
    if (!m_video || !videoModule().seek(m_video, frame))
        return QImage();
    int w = 0, h = 0, stride = 0;
    const unsigned char *data = videoModule().read(m_video, &w, &h, &stride);
    if (!data || w <= 0 || h <= 0)
        return QImage();
    // This constructor does not copy the pixels; a caller that keeps the frame past the next call
    // has to take a copy().
    return QImage(data, w, h, stride, QImage::Format_RGB888);
}
