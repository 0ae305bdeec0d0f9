#include <QtTest>

#include "CMediaEffect.h"
#include "CVideoReader.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

struct Message
{
    QString title;
    QString text;
};

QList<Message> &messages()
{
    static QList<Message> list;
    return list;
}

const char *const TooLong = "The video file is too long to be processed on an effect (> 5 min).";
const char *const TooBig = "The video file is too big to be processed on an effect (> 1280x720).";

// The twelve frames of the test GIF: colours a palette keeps exactly.
const QRgb kGifColours[12] = {
    0xffff0000, 0xff00ff00, 0xff0000ff, 0xffffff00, 0xff00ffff, 0xffff00ff,
    0xffffffff, 0xff808080, 0xffff8000, 0xff0080ff, 0xff8000ff, 0xff404040,
};

bool ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), QStringList{QStringLiteral("-v"), QStringLiteral("error"),
                                                  QStringLiteral("-y")} + args);
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning() << "ffmpeg" << args << p.readAllStandardError();
        return false;
    }
    return true;
}

// A raw-video AVI: any frame size is allowed and the frame count is exact.
// The pictures are ffmpeg's test pattern unless another source is named.
QString rawClip(const QTemporaryDir &dir, const QString &name, const QString &size, int frames,
                const QString &source = QStringLiteral("testsrc"))
{
    const QString path = dir.filePath(name);
    if (!ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                 QStringLiteral("%1=size=%2:rate=25").arg(source, size), QStringLiteral("-frames:v"),
                 QString::number(frames), QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"), path}))
        return QString();
    return path;
}

// The clip's pictures as ffmpeg decodes them, RGB888 one after another;
// empty when ffmpeg cannot.
QByteArray decodedPictures(const QString &clip)
{
    const QString decoded = clip + QStringLiteral(".rgb");
    if (!ffmpeg({QStringLiteral("-i"), clip, QStringLiteral("-f"), QStringLiteral("rawvideo"),
                 QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"), decoded}))
        return QByteArray();
    QFile file(decoded);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every frame in play order, then backwards, then jumping `jump` frames on.
QList<int> readingOrder(int frames, int jump)
{
    QList<int> order;
    for (int f = 0; f < frames; ++f)
        order << f;
    for (int f = frames - 1; f >= 0; --f)
        order << f;
    for (int f = 0; f < frames; ++f)
        order << (f * jump) % frames;
    return order;
}

// A clip of ffmpeg's test pattern through the given encoder arguments.
QString encodedClip(const QTemporaryDir &dir, const QString &name, const QString &size, int frames,
                    const QStringList &encoding)
{
    const QString path = dir.filePath(name);
    if (!ffmpeg(QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                            QStringLiteral("testsrc2=size=%1:rate=25").arg(size), QStringLiteral("-frames:v"),
                            QString::number(frames)}
                + encoding + QStringList{path}))
        return QString();
    return path;
}

QString twelveFrameGif(const QTemporaryDir &dir)
{
    for (int i = 0; i < 12; ++i) {
        QImage frame(20, 10, QImage::Format_RGB32);
        frame.fill(kGifColours[i]);
        if (!frame.save(dir.filePath(QStringLiteral("f%1.png").arg(i, 2, 10, QLatin1Char('0')))))
            return QString();
    }
    const QString path = dir.filePath(QStringLiteral("twelve.gif"));
    // A palette made from the frames themselves and no dithering, so the
    // colours come back exactly.
    if (!ffmpeg({QStringLiteral("-framerate"), QStringLiteral("10"), QStringLiteral("-i"),
                 dir.filePath(QStringLiteral("f%02d.png")), QStringLiteral("-vf"),
                 QStringLiteral("split[a][b];[a]palettegen=reserve_transparent=0:stats_mode=full[p];"
                                "[b][p]paletteuse=dither=none"),
                 path}))
        return QString();
    return path;
}

int to255(float v)
{
    return qRound(v * 255.0f);
}

} // namespace

class TestCMediaEffect : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void videoLibraryLoadsWithTheFirstVideo();
    void parameters();
    void withoutFile();
    void videoLimits_data();
    void videoLimits();
    void sixThousandFramesAreNotCapped();
    void videoFramesAreTheClipsPictures_data();
    void videoFramesAreTheClipsPictures();
    void gifFramesSpreadOverTheDuration();
    void colorize_data();
    void colorize();
    void recomputedPicturesReplaceTheOnesReadBefore();
    void rotatedPicturesKeepTheirTransparentCorners();
    void valueMappingAnswersGrey();
    void networkAddressesAreNeverOpened_data();
    void networkAddressesAreNeverOpened();
    void notAFile();
    void garbageVideo();
    void readerFramesAreTheClipsPictures_data();
    void readerFramesAreTheClipsPictures();
    void readerSurvivesDamagedFiles_data();
    void readerSurvivesDamagedFiles();

private:
    QTemporaryDir m_dir;
    QString m_gif;
};

void TestCMediaEffect::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setApplicationName(QStringLiteral("MediaTest"));
    CMediaEffect::setMessageNotifier([](const QString &title, const QString &text) {
        messages().append({title, text});
    });
    m_gif = twelveFrameGif(m_dir);
    QVERIFY(!m_gif.isEmpty());
}

// The video libraries and the hundred-odd libraries behind them would cost
// every start of the program: they are loaded when a video opens, not before.
void TestCMediaEffect::videoLibraryLoadsWithTheFirstVideo()
{
    const auto videoLibraryMapped = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libavcodec");
    };
    QVERIFY2(!videoLibraryMapped(), "the video library is linked into the program");
    CMediaEffect still(colourEntry(3, 33));
    still.mediaPathParameter()->setText(m_gif);
    still.waitForCompute();
    QVERIFY(!videoLibraryMapped());

    const QString clip = rawClip(m_dir, QStringLiteral("first.avi"), QStringLiteral("32x24"), 3);
    QVERIFY(!clip.isEmpty());
    CMediaEffect video(colourEntry(3, 33));
    video.mediaPathParameter()->setText(clip);
    QVERIFY(video.isVideoOpen());
    QVERIFY(videoLibraryMapped());
    QVERIFY(CVideoReader::modulePath().endsWith(QLatin1String("libZenVideo.so")));
    video.waitForCompute();
}

void TestCMediaEffect::init()
{
    messages().clear();
}

void TestCMediaEffect::cleanupTestCase()
{
    CMediaEffect::setMessageNotifier(nullptr);
}

void TestCMediaEffect::parameters()
{
    CMediaEffect e(colourEntry(3, 33));
    CEffectParameter *path = e.mediaPathParameter();
    QCOMPARE(path->name(), QStringLiteral("Media Path"));
    QCOMPARE(path->id(), 10);
    QCOMPARE(path->type(), int(CEffectParameter::TypeFile));
    QVERIFY(path->text().isEmpty());
    QCOMPARE(path->fileFilters().keys(), QStringList{QStringLiteral("Multimedia")});
    const QString patterns = path->fileFilters().value(QStringLiteral("Multimedia"));
    QVERIFY(patterns.startsWith(QStringLiteral("*.gif ")));
    QVERIFY(patterns.endsWith(QStringLiteral("*.avi *.mp4 *.mov *.webm ")));
    QVERIFY(patterns.contains(QStringLiteral("*.png ")));
    // The pattern text ends with a space, which stays before the bracket.
    QVERIFY(path->fileFilter().endsWith(QStringLiteral("*.webm )")));

    QCOMPARE(e.colorizeParameter()->name(), QStringLiteral("Colorize"));
    QCOMPARE(e.colorizeParameter()->id(), 11);
    QCOMPARE(e.colorizeParameter()->floatMax(), 1.0f);
    QCOMPARE(e.colorizeParameter()->floatValue(), 0.0f);
    const QList<QVexColor> palette = e.paletteParameter()->colors();
    QCOMPARE(palette.size(), 1);
    QCOMPARE(palette.first().toQColor(), QColor(Qt::red));
    QCOMPARE(e.paletteParameter()->colorMinCount(), 1);
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 1);
}

void TestCMediaEffect::withoutFile()
{
    QVERIFY(!CMediaEffect::missingMediaPicture().isNull());
    CMediaEffect e(colourEntry(3, 33));
    e.setDuration(5000);
    QVERIFY(waitReady(e));
    QCOMPARE(e.frameCount(), 1);
    QCOMPARE(e.displayFrames().frameCount(), 1);
    // The missing-media picture is a checkerboard of 4-pixel magenta and
    // black squares on 16 x 16; scaled to 100 x 100 the squares are 25
    // pixels wide. Away from their edges the colours are pure.
    const QVexColor magenta = e.getVexColorAt(0, 12, 12);
    QCOMPARE(to255(magenta.component(QVexColor::Red)), 255);
    QCOMPARE(to255(magenta.component(QVexColor::Green)), 0);
    QCOMPARE(to255(magenta.component(QVexColor::Blue)), 255);
    QCOMPARE(magenta.component(QVexColor::Intensity), 1.0f);
    const QVexColor black = e.getVexColorAt(90, 37, 12);
    QCOMPARE(to255(black.component(QVexColor::Red)), 0);
    QCOMPARE(to255(black.component(QVexColor::Blue)), 0);
    QVERIFY(black.isComponentSet(QVexColor::Red));
    // Outside the grid nothing is set.
    QVERIFY(!e.getVexColorAt(0, 100, 0).hasAnyComponent());
    QVERIFY(messages().isEmpty());
    // The preview reads the same colours.
    const QImage preview = e.currentImage();
    QCOMPARE(preview.size(), QSize(100, 100));
    QCOMPARE(QColor(preview.pixel(12, 12)), QColor(255, 0, 255));
}

void TestCMediaEffect::videoLimits_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<int>("frames");
    QTest::addColumn<QString>("message");
    QTest::newRow("1281 wide") << QStringLiteral("1281x16") << 2 << QString::fromLatin1(TooBig);
    QTest::newRow("721 high") << QStringLiteral("16x721") << 2 << QString::fromLatin1(TooBig);
    // Larger than the reader decodes at all: still told as too big.
    QTest::newRow("beyond 4K") << QStringLiteral("3841x2161") << 1 << QString::fromLatin1(TooBig);
    QTest::newRow("6001 frames") << QStringLiteral("32x24") << 6001 << QString::fromLatin1(TooLong);
    QTest::newRow("1280 x 720") << QStringLiteral("1280x720") << 3 << QString();
    QTest::newRow("6000 frames") << QStringLiteral("32x24") << 6000 << QString();
}

void TestCMediaEffect::videoLimits()
{
    QFETCH(QString, size);
    QFETCH(int, frames);
    QFETCH(QString, message);
    const QString clip = rawClip(m_dir, QStringLiteral("clip_%1_%2.avi").arg(size).arg(frames), size, frames);
    QVERIFY(!clip.isEmpty());
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(4);
    e.mediaPathParameter()->setText(clip);
    if (message.isEmpty()) {
        QVERIFY(messages().isEmpty());
        QVERIFY(e.isVideoOpen());
        QCOMPARE(e.frameCount(), frames);
    } else {
        QCOMPARE(messages().size(), 1);
        QCOMPARE(messages().first().title, QStringLiteral("MediaTest"));
        QCOMPARE(messages().first().text, message);
        QVERIFY(!e.isVideoOpen());
        QCOMPARE(e.frameCount(), 1);
    }
    e.waitForCompute();
}

void TestCMediaEffect::sixThousandFramesAreNotCapped()
{
    const QString clip = rawClip(m_dir, QStringLiteral("long.avi"), QStringLiteral("32x24"), 6000);
    QVERIFY(!clip.isEmpty());
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(4);
    e.setDuration(5000);
    e.mediaPathParameter()->setText(clip);
    QVERIFY(waitReady(e, 120000));
    QCOMPARE(e.displayFrames().frameCount(), 6000);
    // Every frame holds a picture: no pixel reads as missing.
    const QImage last = e.framePicture(5999);
    QCOMPARE(last.format(), QImage::Format_ARGB32);
    QCOMPARE(last.size(), QSize(4, 4));
}

void TestCMediaEffect::videoFramesAreTheClipsPictures_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("frames");
    // Flat areas and a moving counter: few pixels change from one picture
    // to the next.
    QTest::newRow("test pattern") << QStringLiteral("testsrc") << QSize(16, 16) << 150;
    // Fine detail: as the zoom goes on, a third of the pixels change each
    // picture, by any amount. A grid of 2,025 pixels, whose marks for the
    // changed ones end inside a byte.
    QTest::newRow("Mandelbrot zoom") << QStringLiteral("mandelbrot") << QSize(45, 45) << 150;
}

// On a grid of the clip's own size every frame is the clip's picture, pixel
// for pixel as ffmpeg decodes it, across the chunks the frames are drawn in
// (150 frames: two whole chunks and a part): packing loses nothing.
void TestCMediaEffect::videoFramesAreTheClipsPictures()
{
    QFETCH(QString, source);
    QFETCH(QSize, size);
    QFETCH(int, frames);
    const QString sizeText = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    const QString clip = rawClip(m_dir, QStringLiteral("pictures_%1.avi").arg(source), sizeText, frames, source);
    QVERIFY(!clip.isEmpty());
    const QByteArray pictures = decodedPictures(clip);
    const int lineBytes = size.width() * 3;
    const int pictureBytes = lineBytes * size.height();
    QCOMPARE(pictures.size(), frames * pictureBytes);

    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(quint32(size.width()));
    // Two ticks a frame: tick 2f + 1 lies in the middle of frame f.
    e.setDuration(frames * 80);
    e.mediaPathParameter()->setText(clip);
    QVERIFY(waitReady(e, 60000));
    QCOMPARE(e.displayFrames().frameCount(), frames);
    // Most pictures are packed against the one before them: read in play
    // order, backwards and jumping about, each is the clip's.
    const QPoint corner(size.width() - 1, size.height() - 1);
    for (const int f : readingOrder(frames, 67)) {
        const QImage expected =
            QImage(reinterpret_cast<const uchar *>(pictures.constData()) + f * pictureBytes, size.width(),
                   size.height(), lineBytes, QImage::Format_RGB888)
                .convertToFormat(QImage::Format_ARGB32);
        QVERIFY2(e.framePicture(f) == expected, qPrintable(QStringLiteral("frame %1").arg(f)));
        const QRgb px = expected.pixel(corner);
        const QVexColor c = e.getVexColorAt(quint32(2 * f + 1), quint32(corner.x()), quint32(corner.y()));
        QCOMPARE(to255(c.component(QVexColor::Red)), qRed(px));
        QCOMPARE(to255(c.component(QVexColor::Blue)), qBlue(px));
    }
}

void TestCMediaEffect::gifFramesSpreadOverTheDuration()
{
    CMediaEffect e(colourEntry(3, 33));
    e.setDuration(5000);
    e.mediaPathParameter()->setText(m_gif);
    QVERIFY(waitReady(e));
    QVERIFY(e.isMovieValid());
    QCOMPARE(e.frameCount(), 12);
    QCOMPARE(e.displayFrames().frameCount(), 12);
    // 125 ticks over 12 frames: tick t shows frame int(12 t / 125), with no
    // blending between frames.
    const int ticks[] = {0, 10, 11, 52, 62, 63, 115, 124, 125, 136};
    const int frames[] = {0, 0, 1, 4, 5, 6, 11, 11, 0, 1};
    for (int i = 0; i < 10; ++i) {
        const QVexColor c = e.getVexColorAt(quint32(ticks[i]), 50, 50);
        const QRgb want = kGifColours[frames[i]];
        QCOMPARE(to255(c.component(QVexColor::Red)), qRed(want));
        QCOMPARE(to255(c.component(QVexColor::Green)), qGreen(want));
        QCOMPARE(to255(c.component(QVexColor::Blue)), qBlue(want));
        QCOMPARE(c.component(QVexColor::Intensity), 1.0f);
    }
    QVERIFY(messages().isEmpty());
}

void TestCMediaEffect::colorize_data()
{
    QTest::addColumn<float>("amount");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QRgb>("expected");
    // Toward red: each component becomes min(red's, own), weighted by the
    // amount; 1 keeps only the red part.
    QTest::newRow("1, yellow") << 1.0f << 3 << QRgb(0xffff0000);
    QTest::newRow("1, cyan") << 1.0f << 4 << QRgb(0xff000000);
    QTest::newRow("1, white") << 1.0f << 6 << QRgb(0xffff0000);
    QTest::newRow("1, orange") << 1.0f << 8 << QRgb(0xffff0000);
    QTest::newRow("1, grey") << 1.0f << 7 << QRgb(0xff800000);
    QTest::newRow("0, cyan") << 0.0f << 4 << QRgb(0xff00ffff);
    QTest::newRow("0, orange") << 0.0f << 8 << QRgb(0xffff8000);
    // Half way: green 255 - 255 / 2 = 127.5, rounded by the colour to 128.
    QTest::newRow("0.5, white") << 0.5f << 6 << QRgb(0xffff8080);
}

void TestCMediaEffect::colorize()
{
    QFETCH(float, amount);
    QFETCH(int, frame);
    QFETCH(QRgb, expected);
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(10);
    e.setDuration(24 * 40);
    e.colorizeParameter()->setFloat(amount);
    e.mediaPathParameter()->setText(m_gif);
    QVERIFY(waitReady(e));
    // Tick 2f + 1 of 24 lies in the middle of frame f.
    const QVexColor c = e.getVexColorAt(quint32(2 * frame + 1), 5, 5);
    QCOMPARE(to255(c.component(QVexColor::Red)), qRed(expected));
    QCOMPARE(to255(c.component(QVexColor::Green)), qGreen(expected));
    QCOMPARE(to255(c.component(QVexColor::Blue)), qBlue(expected));
}

// Pictures read once are kept unpacked for the next reads: a computation
// that draws new ones (the tint changed) must show them, on every frame.
void TestCMediaEffect::recomputedPicturesReplaceTheOnesReadBefore()
{
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(10);
    e.setDuration(24 * 40);
    e.mediaPathParameter()->setText(m_gif);
    QVERIFY(waitReady(e));
    // Frame 6 is white, frame 4 cyan.
    for (const int frame : {6, 4})
        QCOMPARE(to255(e.getVexColorAt(quint32(2 * frame + 1), 5, 5).component(QVexColor::Green)), 255);
    for (int round = 0; round < 3; ++round) {
        const bool tinted = round % 2 == 0;
        e.colorizeParameter()->setFloat(tinted ? 1.0f : 0.0f);
        QVERIFY(waitReady(e));
        for (const int frame : {6, 4}) {
            const QVexColor c = e.getVexColorAt(quint32(2 * frame + 1), 5, 5);
            QCOMPARE(to255(c.component(QVexColor::Green)), tinted ? 0 : 255);
            QCOMPARE(to255(c.component(QVexColor::Red)), frame == 6 ? 255 : 0);
        }
    }
}

// Turned by 45 degrees, the picture covers the top-left of the grid and
// leaves the far corner empty: that corner reads at no intensity, a point
// of the picture keeps the frame's colour.
void TestCMediaEffect::rotatedPicturesKeepTheirTransparentCorners()
{
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(40);
    e.setDuration(24 * 40);
    e.rotationParameter()->setInt(45);
    e.mediaPathParameter()->setText(m_gif);
    QVERIFY(waitReady(e));
    const quint32 tick = 2 * 2 + 1; // frame 2, blue
    QCOMPARE(e.getVexColorAt(tick, 39, 39).component(QVexColor::Intensity), 0.0f);
    const QVexColor covered = e.getVexColorAt(tick, 5, 5);
    QCOMPARE(covered.component(QVexColor::Intensity), 1.0f);
    QCOMPARE(to255(covered.component(QVexColor::Blue)), 255);
    QCOMPARE(to255(covered.component(QVexColor::Red)), 0);
}

void TestCMediaEffect::valueMappingAnswersGrey()
{
    CMediaEffect e(colourEntry(8, 526));
    QStringList names;
    for (const CEffectParameter *p : e.parameters())
        names << p->name();
    QCOMPARE(names, (QStringList{QStringLiteral("Transform"), QStringLiteral("Rotation"),
                                 QStringLiteral("Media Path")}));
    QVERIFY(!e.colorizeParameter());
    e.setPixelCount(10);
    e.setDuration(24 * 40);
    e.mediaPathParameter()->setText(m_gif);
    QVERIFY(waitReady(e));
    // Grey y = (11 r + 16 g + 5 b) / 32 on 8-bit values, cut toward zero.
    const int frames[] = {0, 3, 4, 8, 9};
    const int greys[] = {87, 215, 167, 151, 103};
    for (int i = 0; i < 5; ++i) {
        const quint32 tick = quint32(2 * frames[i] + 1);
        const QVexColor c = e.getVexColorAt(tick, 3, 3);
        for (int k = 0; k < 3; ++k)
            QCOMPARE(to255(c.component(k)), greys[i]);
        QCOMPARE(e.levelAt(tick, 3, 3), float(greys[i]) / 255.0f);
    }
}

void TestCMediaEffect::networkAddressesAreNeverOpened_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::newRow("http") << QStringLiteral("http");
    QTest::newRow("rtsp") << QStringLiteral("rtsp");
}

void TestCMediaEffect::networkAddressesAreNeverOpened()
{
    QFETCH(QString, scheme);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(10);
    e.setDuration(12 * 40);
    e.mediaPathParameter()->setText(
        QStringLiteral("%1://127.0.0.1:%2/clip.mp4").arg(scheme).arg(server.serverPort()));
    QVERIFY(!e.isVideoOpen());
    QCOMPARE(e.frameCount(), 1);
    QVERIFY(waitReady(e));
    // Opening is synchronous, so a connection would already be waiting.
    QVERIFY(!server.waitForNewConnection(0));
    QVERIFY(!server.hasPendingConnections());
    QVERIFY(messages().isEmpty());
    const QVexColor c = e.getVexColorAt(0, 1, 1);
    QCOMPARE(to255(c.component(QVexColor::Red)), 255);
    QCOMPARE(to255(c.component(QVexColor::Blue)), 255);
}

void TestCMediaEffect::notAFile()
{
    // A folder with a video suffix, and a missing file, are missing media;
    // a video that played before is closed.
    const QString clip = rawClip(m_dir, QStringLiteral("short.avi"), QStringLiteral("32x24"), 5);
    QVERIFY(!clip.isEmpty());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("folder.avi")));
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(10);
    e.mediaPathParameter()->setText(clip);
    QVERIFY(e.isVideoOpen());
    QCOMPARE(e.frameCount(), 5);
    e.mediaPathParameter()->setText(m_dir.filePath(QStringLiteral("folder.avi")));
    QVERIFY(!e.isVideoOpen());
    QCOMPARE(e.frameCount(), 1);
    e.mediaPathParameter()->setText(m_gif);
    QCOMPARE(e.frameCount(), 12);
    e.mediaPathParameter()->setText(m_dir.filePath(QStringLiteral("gone.gif")));
    QVERIFY(!e.isMovieValid());
    QCOMPARE(e.frameCount(), 1);
    QVERIFY(messages().isEmpty());
}

void TestCMediaEffect::garbageVideo()
{
    const QString path = m_dir.filePath(QStringLiteral("garbage.mp4"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    CMediaEffect e(colourEntry(3, 33));
    e.setPixelCount(10);
    e.mediaPathParameter()->setText(path);
    QVERIFY(!e.isVideoOpen());
    QCOMPARE(messages().size(), 1);
    QCOMPARE(messages().first().text, QStringLiteral("Unable to open the video file."));
}

void TestCMediaEffect::readerFramesAreTheClipsPictures_data()
{
    const QStringList h264{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                           QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("12"),
                           QStringLiteral("-bf"), QStringLiteral("3")};
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("encoding");
    QTest::addColumn<int>("turn");
    QTest::newRow("raw video") << QStringLiteral("reader_raw.avi")
                               << QStringList{QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
                                              QStringLiteral("-pix_fmt"), QStringLiteral("bgr24")}
                               << 0;
    // A key picture every 12 and pictures decoded out of their order: a
    // read anywhere decodes on from the key picture before it.
    QTest::newRow("H.264 with B-pictures") << QStringLiteral("reader_h264.mp4") << h264 << 0;
    // Filmed with the camera turned: read upright, as ffmpeg shows it.
    QTest::newRow("H.264 turned a quarter") << QStringLiteral("reader_turned.mp4") << h264 << 90;
    QTest::newRow("H.264 turned back a quarter") << QStringLiteral("reader_turned_back.mp4") << h264 << 270;
}

// Each frame the reader gives, read in play order, backwards and jumping
// about, is the clip's picture pixel for pixel as ffmpeg decodes it.
void TestCMediaEffect::readerFramesAreTheClipsPictures()
{
    QFETCH(QString, name);
    QFETCH(QStringList, encoding);
    QFETCH(int, turn);
    const int frames = 40;
    QString clip = encodedClip(m_dir, name, QStringLiteral("64x48"), frames, encoding);
    QVERIFY(!clip.isEmpty());
    if (turn != 0) {
        // The turn is written into the stream's display matrix on a copy.
        const QString turned = m_dir.filePath(QStringLiteral("turned_") + name);
        QVERIFY(ffmpeg({QStringLiteral("-i"), clip, QStringLiteral("-c"), QStringLiteral("copy"),
                        QStringLiteral("-metadata:s:v:0"), QStringLiteral("rotate=%1").arg(turn), turned}));
        clip = turned;
    }
    const QSize upright = turn % 180 == 0 ? QSize(64, 48) : QSize(48, 64);
    const QByteArray pictures = decodedPictures(clip);
    const int lineBytes = upright.width() * 3;
    const int pictureBytes = lineBytes * upright.height();
    QCOMPARE(pictures.size(), frames * pictureBytes);

    CVideoReader reader;
    QVERIFY(reader.open(clip));
    int n = 0, w = 0, h = 0;
    reader.info(&n, &w, &h);
    QCOMPARE(n, frames);
    QCOMPARE(QSize(w, h), upright);
    for (const int f : readingOrder(frames, 7)) {
        const QImage expected(reinterpret_cast<const uchar *>(pictures.constData()) + f * pictureBytes,
                              upright.width(), upright.height(), lineBytes, QImage::Format_RGB888);
        QVERIFY2(reader.readFrame(f) == expected, qPrintable(QStringLiteral("frame %1").arg(f)));
    }
    // Past the end there is nothing, and the start is there again after it.
    QVERIFY(reader.readFrame(frames).isNull());
    QVERIFY(reader.readFrame(frames + 5).isNull());
    QVERIFY(reader.readFrame(0) == QImage(reinterpret_cast<const uchar *>(pictures.constData()), upright.width(),
                                          upright.height(), lineBytes, QImage::Format_RGB888));
}

void TestCMediaEffect::readerSurvivesDamagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("opens");
    QTest::newRow("no video stream") << QStringLiteral("sound only") << false;
    // Its index comes last in the file: without it nothing can be found.
    QTest::newRow("cut before the index") << QStringLiteral("cut") << false;
    QTest::newRow("index first, cut short") << QStringLiteral("cut") << true;
    QTest::newRow("damaged pictures") << QStringLiteral("overwritten") << true;
}

// A file that is not a whole video is refused, or read as far as it goes:
// every read ends, with the clip's picture size or with nothing.
void TestCMediaEffect::readerSurvivesDamagedFiles()
{
    QFETCH(QString, damage);
    QFETCH(bool, opens);
    const QString name =
        QStringLiteral("damaged_%1.mp4").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QString clip;
    if (damage == QLatin1String("sound only")) {
        clip = m_dir.filePath(name);
        QVERIFY(ffmpeg({QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("sine=duration=1"), clip}));
    } else {
        QStringList encoding{QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-pix_fmt"),
                             QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("10")};
        if (opens)
            encoding << QStringLiteral("-movflags") << QStringLiteral("+faststart");
        clip = encodedClip(m_dir, name, QStringLiteral("64x48"), 40, encoding);
        QVERIFY(!clip.isEmpty());
        QFile file(clip);
        QVERIFY(file.open(QIODevice::ReadWrite));
        const qint64 size = file.size();
        if (damage == QLatin1String("cut")) {
            QVERIFY(file.resize(size / 2));
        } else {
            // Bytes overwritten all through the second half of the pictures.
            for (qint64 at = size / 2; at < size * 9 / 10; at += 97) {
                QVERIFY(file.seek(at));
                QVERIFY(file.write(QByteArray(5, char(at % 251))) == 5);
            }
        }
    }
    CVideoReader reader;
    QCOMPARE(reader.open(clip), opens);
    if (!opens)
        return;
    int n = 0, w = 0, h = 0;
    reader.info(&n, &w, &h);
    QCOMPARE(n, 40);
    QCOMPARE(QSize(w, h), QSize(64, 48));
    int pictures = 0;
    for (int f = 0; f < n; ++f) {
        for (const int at : {f, n - 1 - f}) {
            const QImage picture = reader.readFrame(at);
            if (!picture.isNull()) {
                QCOMPARE(picture.size(), QSize(64, 48));
                ++pictures;
            }
        }
    }
    // The pictures before the damage are there.
    QVERIFY(pictures >= n / 2);
}

ZEN_TEST_MAIN(TestCMediaEffect)
#include "tst_CMediaEffect.moc"
