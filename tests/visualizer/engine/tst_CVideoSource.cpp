/*
 * Checks which material owns a video source and how decoded frames become an OpenGL texture.
 * initTestCase prepares the GL rig and has ffmpeg write one short clip, whose path the copy and
 * frame tests share through m_clip. The format test and the broken-file test point their sources
 * at files that yield no picture instead. The engine singleton is shared as well: its
 * scene-changed flag tells the frame test that a picture arrived, and cleanupTestCase deletes it
 * last.
 */
#include "CVideoSource.h"
#include "GlRig.h"
#include "SMaterial.h"

#include <QMediaPlayer>
#include <QOpenGLTexture>
#include <QPointer>
#include <QTemporaryDir>
#include <QVideoSurfaceFormat>
#include <QtTest>

#include "ZenTestMain.h"

// Materials and the video textures they may own. The clip is made here by
// ffmpeg's test source, so the decoder sees a file it did not write itself.
class TestCVideoSource : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.make(error), qPrintable(error));
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("testsrc.avi"));
        QProcess ffmpeg;
        // Split at each space below, so no argument in here may hold one; the clip's path is
        // appended after the split and may. Ten frames a second for 2 seconds make 20 frames.
        const QString arguments =
            QStringLiteral("-loglevel error -f lavfi -i testsrc=size=320x240:rate=10 -t 2 -c:v mjpeg");
        ffmpeg.start(QStringLiteral("ffmpeg"), arguments.split(QLatin1Char(' ')) << m_clip);
        QVERIFY2(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0,
                 ffmpeg.readAllStandardError().constData());
    }

    void cleanupTestCase()
    {
        m_rig.release();
        delete CEngine::instance();
    }

    void newMaterial()
    {
        const SMaterial material;
        QCOMPARE(material.name, QStringLiteral("User"));
        QCOMPARE(material.colour, QColor(Qt::gray));
        QCOMPARE(material.colour.alpha(), 255);
        QCOMPARE(material.emissive, 0.0f);
        QCOMPARE(material.specular, 0.0f);
        QCOMPARE(material.transparency, 0.0f);
        QVERIFY(material.textureFile.isEmpty());
        QCOMPARE(material.textureOffset, QVector2D(0.0f, 0.0f));
        QCOMPARE(material.textureScale, QVector2D(1.0f, 1.0f));
        QVERIFY(!material.video);
    }

    void copiesLeaveTheVideoBehind()
    {
        // A QPointer turns null when its object is destroyed, so both can still be asked after the
        // materials are gone.
        QPointer<CVideoSource> sourceVideo;
        QPointer<CVideoSource> targetVideo;
        {
            SMaterial source;
            source.name = QStringLiteral("screen");
            source.colour = QColor(10, 20, 30);
            source.emissive = 40.0f;
            source.specular = 50.0f;
            source.transparency = 60.0f;
            source.textureFile = m_clip;
            source.textureOffset = QVector2D(0.25f, 0.5f);
            source.textureScale = QVector2D(2.0f, 3.0f);
            source.video = new CVideoSource(m_clip);
            sourceVideo = source.video;

            const SMaterial copy(source);
            QVERIFY(!copy.video);
            QCOMPARE(copy.name, source.name);
            QCOMPARE(copy.colour, source.colour);
            QCOMPARE(copy.emissive, 40.0f);
            QCOMPARE(copy.specular, 50.0f);
            QCOMPARE(copy.transparency, 60.0f);
            QCOMPARE(copy.textureFile, m_clip);
            QCOMPARE(copy.textureOffset, source.textureOffset);
            QCOMPARE(copy.textureScale, source.textureScale);

            SMaterial target;
            // The target owns a source of its own before the assignment, which must neither drop
            // it nor swap in the other one.
            target.video = new CVideoSource(m_clip);
            targetVideo = target.video;
            target = source;
            QCOMPARE(target.video, targetVideo.data());
            QCOMPARE(target.name, source.name);
            QCOMPARE(source.video, sourceVideo.data());
        }
        // Each material let go of its own source, later, through the event loop.
        QVERIFY(sourceVideo && targetVideo);
        // A null receiver with this event type delivers the pending deleteLater calls of all
        // objects at once; they would otherwise wait for an event loop to run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!sourceVideo);
        QVERIFY(!targetVideo);
    }

    void pixelFormats()
    {
        CVideoSource source(m_dir.filePath(QStringLiteral("absent.avi")));
        const QList<QVideoFrame::PixelFormat> plain = source.supportedPixelFormats(QAbstractVideoBuffer::NoHandle);
        QCOMPARE(plain, (QList<QVideoFrame::PixelFormat>{QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32,
                                                          QVideoFrame::Format_ARGB32_Premultiplied,
                                                          QVideoFrame::Format_RGB565, QVideoFrame::Format_RGB555}));
        QVERIFY(source.supportedPixelFormats(QAbstractVideoBuffer::GLTextureHandle).isEmpty());
        // The first format fails on its pixel format alone, the second on its size alone: RGB32 is
        // supported, but QSize() is invalid.
        QVERIFY(!source.start(QVideoSurfaceFormat(QSize(320, 240), QVideoFrame::Format_YUV420P)));
        QVERIFY(!source.start(QVideoSurfaceFormat(QSize(), QVideoFrame::Format_RGB32)));
    }

    void framesBecomeTheTexture()
    {
        // Cleared first, so that the flag read below shows a change made since this point.
        CEngine::instance()->setSceneChanged(false);
        CVideoSource source(m_clip);
        QTRY_VERIFY_WITH_TIMEOUT(source.texture() != nullptr, 20000);
        QOpenGLTexture *texture = source.texture();
        QCOMPARE(QSize(texture->width(), texture->height()), QSize(320, 240));
        QVERIFY(CEngine::instance()->isSceneChanged());
        QVERIFY(source.isActive());

        // A frame of another size stops the surface; the last good frame stays.
        const QVideoFrame odd(QImage(160, 120, QImage::Format_RGB32));
        // RGB32 is a supported format, so only 160 x 120 against the running 320 x 240 can be the
        // reason for the refusal.
        QVERIFY(!source.present(odd));
        QCOMPARE(source.error(), QAbstractVideoSurface::IncorrectFormatError);
        QVERIFY(!source.isActive());
        QCOMPARE(source.texture(), texture);
        QCOMPARE(QSize(texture->width(), texture->height()), QSize(320, 240));
    }

    void undecodableFileNeverPresents()
    {
        const QString path = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/broken.png")).absoluteFilePath();
        CVideoSource source(path);
        // Either report counts as the failure. Without waiting for one, the missing texture below
        // could just mean that nothing was tried yet.
        QTRY_VERIFY_WITH_TIMEOUT(source.player()->mediaStatus() == QMediaPlayer::InvalidMedia
                                     || source.player()->error() != QMediaPlayer::NoError,
                                 20000);
        QVERIFY(!source.texture());
    }

private:
    GlRig m_rig;
    QTemporaryDir m_dir;
    QString m_clip;
};

ZEN_TEST_MAIN(TestCVideoSource)
#include "tst_CVideoSource.moc"
