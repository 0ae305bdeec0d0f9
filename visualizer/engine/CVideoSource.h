#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QSize>
#include <QVideoFrame>

class QMediaPlayer;
class QMediaPlaylist;
class QOpenGLTexture;

// A video file played in a loop, muted, as a texture: every presented frame
// replaces the texture in the main view's context. A file that never decodes
// never presents, and the texture stays null.
class CVideoSource : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    explicit CVideoSource(const QString &path);
    ~CVideoSource() override;

    QList<QVideoFrame::PixelFormat>
    supportedPixelFormats(QAbstractVideoBuffer::HandleType handleType) const override;
    bool start(const QVideoSurfaceFormat &format) override;
    void stop() override;
    // A frame of another format or size than negotiated stops the surface;
    // the texture keeps the last good frame.
    bool present(const QVideoFrame &frame) override;

    QOpenGLTexture *texture() const { return m_texture; }
    QMediaPlayer *player() const { return m_player; }

private:
    QOpenGLTexture *m_texture = nullptr;
    QMediaPlayer *m_player = nullptr;
    QMediaPlaylist *m_playlist = nullptr;
    QVideoFrame m_currentFrame;
    QImage::Format m_imageFormat = QImage::Format_Invalid;
    QSize m_frameSize;
};
