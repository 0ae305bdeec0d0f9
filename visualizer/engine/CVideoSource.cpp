/*
 * Serves as the video output of a media player and turns each presented frame into a new OpenGL
 * texture. The player picks from supportedPixelFormats, calls start with the chosen format and
 * then present per frame; present reads the pixels with the image format start recorded. Each new
 * texture also marks the scene as changed.
 */
#include "CVideoSource.h"

#include "CEngine.h"

#include <QMediaPlayer>
#include <QMediaPlaylist>
#include <QOpenGLTexture>
#include <QUrl>
#include <QVideoSurfaceFormat>

CVideoSource::CVideoSource(const QString &path)
{
    m_playlist = new QMediaPlaylist(this);
    m_playlist->setPlaybackMode(QMediaPlaylist::Loop);
    m_playlist->addMedia(QUrl::fromLocalFile(path));
    m_playlist->setPlaybackMode(QMediaPlaylist::Loop);

    m_player = new QMediaPlayer;
    m_player->setMuted(true);
    m_player->setPlaylist(m_playlist);
    m_player->setVideoOutput(this);
    m_player->play();
}

CVideoSource::~CVideoSource()
{
    // The player outputs to this surface, so it is stopped and deleted while the surface still
    // exists. It has no parent and needs the explicit delete; the playlist is a child and goes
    // with the base class.
    m_player->stop();
    m_currentFrame = QVideoFrame();
    QAbstractVideoSurface::stop();
    delete m_player;
    // The texture lives in the main view's context; without it the object
    // still goes and the driver keeps the name.
    if (m_texture)
        CEngine::instance()->makeCurrent();
    delete m_texture;
}

QList<QVideoFrame::PixelFormat>
CVideoSource::supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType) const
{
    // Accept only frames in plain memory, because present maps them and reads their bits. The
    // formats listed all have a QImage counterpart, without which start refuses.
    if (handleType != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555};
}

bool CVideoSource::start(const QVideoSurfaceFormat &format)
{
    const QImage::Format imageFormat = QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat());
    const QSize size = format.frameSize();
    if (imageFormat == QImage::Format_Invalid || size.isEmpty())
        return false;
    m_imageFormat = imageFormat;
    m_frameSize = size;
    return QAbstractVideoSurface::start(format);
}

void CVideoSource::stop()
{
    m_currentFrame = QVideoFrame();
    QAbstractVideoSurface::stop();
}

bool CVideoSource::present(const QVideoFrame &frame)
{
    if (frame.pixelFormat() != surfaceFormat().pixelFormat() || frame.size() != surfaceFormat().frameSize()) {
        setError(IncorrectFormatError);
        stop();
        return false;
    }
    // Frames arrive from the player, whichever context painted last; the
    // texture belongs in the main view's.
    CEngine *engine = CEngine::instance();
    if (!engine->makeCurrent())
        return false;
    // Mapping needs a non-const frame; the member is a shallow copy sharing the same buffer.
    m_currentFrame = frame;
    if (!m_currentFrame.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    // Pointers fetched earlier through texture() end here, so callers must ask again after each
    // frame.
    delete m_texture;
    // The image wraps the mapped memory without copying it, so the texture has to be built before
    // unmap.
    const QImage image(m_currentFrame.bits(), m_currentFrame.width(), m_currentFrame.height(),
                       m_currentFrame.bytesPerLine(), m_imageFormat);
    m_texture = new QOpenGLTexture(image);
    engine->setSceneChanged(true);
    m_currentFrame.unmap();
    return true;
}
