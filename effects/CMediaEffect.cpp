#include "CMediaEffect.h"

#include "CEffectParameter.h"
#include "CVideoReader.h"
#include "EffectResources.h"
#include "QtVexWord.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QMutexLocker>
#include <QtDebug>

#include <cstring>


namespace {

QMutex &notifierMutex()
{
    static QMutex mutex;
    return mutex;
}

CMediaEffect::MessageNotifier &notifier()
{
    static CMediaEffect::MessageNotifier n;
    return n;
}

bool isVideoSuffix(const QString &ext)
{
    return ext == QLatin1String("avi") || ext == QLatin1String("mp4")
           || ext == QLatin1String("mov") || ext == QLatin1String("webm");
}

// A picture packs into its width and height (16 bits each), its kind and
// the zlib stream of its pixels, each pixel's bytes side by side. A key
// picture stores each byte as its difference from the same byte of the pixel
// to its left: neighbouring pixels of a scaled picture differ little. The
// pictures between keys store a bit per pixel, set where the pixel differs
// from the picture before, and then only the pixels so marked, each byte as
// its difference from the one before: a video mostly repeats its picture,
// and a zoom into fine detail, where a third of the pixels change, packs to
// about a third. The pixels of a picture without transparency keep no alpha
// byte. Lossless, and fast enough at zlib's lowest level to pack thousands
// of frames in the time their decoding takes. The array is allocated to its
// exact size: grown by appending, it kept up to a third more than it held.
constexpr int kPackedHeader = 5;
enum PackedKind : uchar { KeyPicture = 0, NextPicture = 1, OpaquePicture = 2 };
// A reader of a frame unpacks at most this many pictures.
constexpr int kKeyPictureEvery = 32;

// The bytes of a pixel as packed: blue, green, red (and alpha).
inline void putPixel(uchar *&out, QRgb value, QRgb from, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        *out++ = uchar((value >> (8 * i)) - (from >> (8 * i)));
}

inline QRgb addPixel(const uchar *&in, QRgb from, int bytes)
{
    QRgb value = bytes == 3 ? 0xff000000u : 0u;
    for (int i = 0; i < bytes; ++i)
        value |= QRgb(uchar((from >> (8 * i)) + *in++)) << (8 * i);
    return value;
}

QByteArray packPicture(const QImage &picture, const QImage *before)
{
    const QImage image = picture.format() == QImage::Format_ARGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width();
    const int h = image.height();
    if (image.isNull() || w > 0xffff || h > 0xffff)
        return QByteArray();
    const bool next = before && before->size() == image.size() && before->format() == QImage::Format_ARGB32;
    bool opaque = true;
    for (int y = 0; y < h && opaque; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            opaque = opaque && qAlpha(line[x]) == 0xff;
    }
    const int bytes = opaque ? 3 : 4;
    const int maskBytes = next ? (w * h + 7) / 8 : 0;
    QByteArray pixels(maskBytes + bytes * w * h, Qt::Uninitialized);
    uchar *mask = reinterpret_cast<uchar *>(pixels.data());
    std::memset(mask, 0, size_t(maskBytes));
    uchar *out = mask + maskBytes;
    int index = 0;
    for (int y = 0; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        if (!next) {
            QRgb left = 0;
            for (int x = 0; x < w; ++x) {
                putPixel(out, line[x], left, bytes);
                left = line[x];
            }
            continue;
        }
        const QRgb *above = reinterpret_cast<const QRgb *>(before->constScanLine(y));
        for (int x = 0; x < w; ++x, ++index) {
            if (line[x] == above[x])
                continue;
            mask[index >> 3] |= uchar(1u << (index & 7));
            putPixel(out, line[x], above[x], bytes);
        }
    }
    pixels.truncate(int(out - reinterpret_cast<uchar *>(pixels.data())));
    const QByteArray compressed = qCompress(pixels, 1);
    QByteArray packed(kPackedHeader + compressed.size(), Qt::Uninitialized);
    packed[0] = char(w & 0xff);
    packed[1] = char(w >> 8);
    packed[2] = char(h & 0xff);
    packed[3] = char(h >> 8);
    packed[4] = char((next ? NextPicture : KeyPicture) | (opaque ? OpaquePicture : 0));
    std::memcpy(packed.data() + kPackedHeader, compressed.constData(), size_t(compressed.size()));
    return packed;
}

bool isKeyPicture(const QByteArray &packed)
{
    return packed.size() > kPackedHeader && (uchar(packed.at(4)) & NextPicture) == 0;
}

// A picture between keys needs the one before it; null when that is not
// given or the packed bytes are damaged.
QImage unpackPicture(const QByteArray &packed, const QImage *before)
{
    if (packed.size() <= kPackedHeader)
        return QImage();
    const uchar *head = reinterpret_cast<const uchar *>(packed.constData());
    const int w = head[0] | (head[1] << 8);
    const int h = head[2] | (head[3] << 8);
    const bool next = head[4] & NextPicture;
    const int bytes = (head[4] & OpaquePicture) ? 3 : 4;
    if (w == 0 || h == 0 || (head[4] & ~(NextPicture | OpaquePicture)) != 0)
        return QImage();
    if (next && (!before || before->size() != QSize(w, h) || before->format() != QImage::Format_ARGB32))
        return QImage();
    const QByteArray pixels = qUncompress(head + kPackedHeader, packed.size() - kPackedHeader);
    const uchar *in = reinterpret_cast<const uchar *>(pixels.constData());
    const uchar *end = in + pixels.size();
    QImage image(w, h, QImage::Format_ARGB32);
    if (!next) {
        if (pixels.size() != bytes * w * h)
            return QImage();
        for (int y = 0; y < h; ++y) {
            QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            QRgb left = 0;
            for (int x = 0; x < w; ++x)
                left = line[x] = addPixel(in, left, bytes);
        }
        return image;
    }
    const int maskBytes = (w * h + 7) / 8;
    if (pixels.size() < maskBytes)
        return QImage();
    const uchar *mask = in;
    in += maskBytes;
    int index = 0;
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const QRgb *above = reinterpret_cast<const QRgb *>(before->constScanLine(y));
        for (int x = 0; x < w; ++x, ++index) {
            if (!(mask[index >> 3] & (1u << (index & 7)))) {
                line[x] = above[x];
            } else {
                if (end - in < bytes)
                    return QImage();
                line[x] = addPixel(in, above[x], bytes);
            }
        }
    }
    return in == end ? image : QImage();
}

} // namespace

CMediaEffect::CMediaEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry), m_capture(std::make_unique<CVideoReader>())
{
    setReadsOwnFrames();
    initEffectResources();
    m_missing = missingMediaPicture();

    m_pathParam = new CEffectParameter;
    m_pathParam->initText(QString(), QStringLiteral("Media Path"), this, MediaPathId);
    m_pathParam->setType(CEffectParameter::TypeFile);
    m_pathParam->addFileFilter(QStringLiteral("Multimedia"), multimediaPatterns());

    if (isValueEffect()) {
        CEffectParameter *palette = paletteParameter();
        if (takeParameter(palette))
            m_hiddenPalette.reset(palette);
    } else {
        m_colorizeParam = new CEffectParameter;
        m_colorizeParam->initFloat(0.0f, 0.0f, 1.0f, QStringLiteral("Colorize"), this, ColorizeId);
        setDefaultColors({QVexColor::fromGlobalColor(Qt::red)}, 1, 1);
    }
    m_grey.store(isValueEffect());
}

CMediaEffect::~CMediaEffect()
{
    waitForCompute();
    releaseCapture();
}

void CMediaEffect::setMessageNotifier(MessageNotifier n)
{
    QMutexLocker locker(&notifierMutex());
    notifier() = std::move(n);
}

void CMediaEffect::refuse(const char *text)
{
    const QString title = QCoreApplication::applicationName();
    const QString message = QtVexWord::tr(text);
    MessageNotifier n;
    {
        QMutexLocker locker(&notifierMutex());
        n = notifier();
    }
    if (n)
        n(title, message);
    else
        qWarning().noquote() << title << ":" << message;
}

QString CMediaEffect::multimediaPatterns()
{
    QString text;
    for (const QByteArray &format : QMovie::supportedFormats())
        text += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        text += QStringLiteral("*.%1 ").arg(QString::fromLatin1(format));
    text += QLatin1String("*.avi *.mp4 *.mov *.webm ");
    return text;
}

QImage CMediaEffect::missingMediaPicture()
{
    initEffectResources();
    return QImage(QStringLiteral(":/missing_tex.bmp"));
}

bool CMediaEffect::isVideoOpen() const
{
    return m_capture && m_capture->isOpened();
}

void CMediaEffect::releaseCapture()
{
    if (!m_capture)
        return;
    m_capture->release();
    m_videoFrames = 0;
}

void CMediaEffect::openMedia(const QString &path)
{
    const QFileInfo info(path);
    // Only a file on this machine is read: a project naming rtsp:// or
    // http:// must not make the capture open a network stream.
    if (path.isEmpty() || !info.isFile()) {
        m_movie.setFileName(QString());
        releaseCapture();
        if (!path.isEmpty())
            qWarning().noquote() << "CMediaEffect: no media file at" << path;
        return;
    }
    // An absolute path keeps the video library from reading a protocol out
    // of a relative name.
    const QString local = info.absoluteFilePath();
    const QString ext = info.suffix().toLower();
    if (!isVideoSuffix(ext)) {
        m_movie.setFileName(local);
        m_movie.setCacheMode(QMovie::CacheAll);
        return;
    }

    m_movie.setFileName(QString());
    releaseCapture();
    if (!m_capture->open(local)) {
        refuse("Unable to open the video file.");
        releaseCapture();
        return;
    }
    int n = 0, w = 0, h = 0;
    m_capture->info(&n, &w, &h);
    bool refused = false;
    if (n <= 0) {
        refuse("Unable to open the video file.");
        refused = true;
    }
    if (n > MaxVideoFrames) {
        refuse("The video file is too long to be processed on an effect (> 5 min).");
        refused = true;
    }
    if (w > MaxVideoWidth || h > MaxVideoHeight) {
        refuse("The video file is too big to be processed on an effect (> 1280x720).");
        refused = true;
    }
    if (refused)
        releaseCapture();
    else
        m_videoFrames = n;
}

void CMediaEffect::updateFrameCount()
{
    m_useMovie = !m_movie.fileName().isEmpty() && m_movie.isValid();
    m_movieFrames = m_useMovie ? m_movie.frameCount() : 0;
    int frames = 1;
    if (m_useMovie)
        frames = qMax(1, m_movieFrames);
    else if (isVideoOpen())
        frames = qMax(1, m_videoFrames);
    m_frameCount.store(frames);
}

void CMediaEffect::recompute(CEffectParameter *changed)
{
    if (changed && changed->type() == CEffectParameter::TypeFile)
        openMedia(changed->text());
    if (isVideoOpen())
        m_capture->rewind();
    updateFrameCount();
    CEffectParameter *grayscale = grayscaleParameter();
    m_grey.store(isValueEffect() || (grayscale && grayscale->boolValue()));
    CEffectColor::recompute(changed);
}

int CMediaEffect::frameCount() const
{
    // Not capped at 750 like the other colour effects: a video of 6000
    // frames gets 6000, spread over the duration.
    return m_frameCount.load();
}

void CMediaEffect::putPicture(QImage *layer, const QImage &picture) const
{
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    if (picture.isNull() || w <= 0 || h <= 0)
        return;
    *layer = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                 .convertToFormat(QImage::Format_ARGB32);
}

bool CMediaEffect::readVideoFrame(int frame, QImage *layer)
{
    const QImage wrapped = m_capture->readFrame(frame);
    if (wrapped.isNull())
        return false;
    // Scaling copies, so nothing keeps pointing into the reader's buffer.
    putPicture(layer, wrapped);
    return true;
}

void CMediaEffect::renderFrame(int a)
{
    if (!beginFrame(a))
        return;
    // Drawn aside, not into the frame's slot: only the packed picture stays.
    QImage picture(int(gridWidth()), int(gridHeight()), QImage::Format_ARGB32);
    QImage *layer = &picture;
    layer->fill(QColor(Qt::black));

    const int frames = qMax(1, frameCount());
    if (m_useMovie) {
        const int target = int(qint64(a) * m_movieFrames / frames);
        if (m_movie.jumpToFrame(target)) {
            const QImage movieFrame = m_movie.currentImage();
            if (movieFrame.isNull()) {
                putPicture(layer, m_missing);
            } else {
                putPicture(layer, movieFrame);
                colorize(layer);
            }
        }
    } else if (isVideoOpen()) {
        const int f = int(qint64(a) * m_videoFrames / frames);
        if (readVideoFrame(f, layer)) {
            colorize(layer);
        } else {
            qDebug() << "problem with image frame #" << f;
            putPicture(layer, m_missing);
        }
    } else {
        if (m_missing.isNull())
            qDebug("null");
        putPicture(layer, m_missing);
    }
    applyTransform(layer);

    PackedFrames &store = m_packed[frameSetIndex(renderFrames())];
    if (a >= store.pictures.size())
        store.pictures.resize(a + 1);
    const bool follows = a % kKeyPictureEvery != 0 && m_packedBefore == a - 1;
    store.pictures[a] = packPicture(picture, follows ? &m_pictureBefore : nullptr);
    m_pictureBefore = picture;
    m_packedBefore = a;
}

void CMediaEffect::compute()
{
    // The store beside the set about to be drawn is neither on show nor
    // read: it starts over under a generation of its own, so that no
    // unpacked picture of its earlier content is taken for the new one.
    PackedFrames &store = m_packed[frameSetIndex(renderFrames())];
    store.generation = ++m_generations;
    store.pictures = QVector<QByteArray>(frameCount());
    m_packedBefore = -1;
    CEffectColor::compute();
    m_pictureBefore = QImage();
    m_packedBefore = -1;
}

const QImage *CMediaEffect::unpackedLocked(int frame) const
{
    const PackedFrames &store = m_packed[frameSetIndex(displayFrames())];
    if (frame < 0 || frame >= store.pictures.size() || store.pictures.at(frame).isEmpty())
        return nullptr;
    const auto cached = [&](int f) -> UnpackedPicture * {
        for (UnpackedPicture &u : m_unpacked) {
            if (u.frame == f && u.generation == store.generation && !u.image.isNull())
                return &u;
        }
        return nullptr;
    };
    if (UnpackedPicture *u = cached(frame))
        return &u->image;
    // Back to the nearest key, or to a picture unpacked before.
    int from = frame;
    while (from > 0 && !isKeyPicture(store.pictures.at(from)) && !cached(from - 1))
        --from;
    QImage picture;
    if (!isKeyPicture(store.pictures.at(from))) {
        const UnpackedPicture *before = from > 0 ? cached(from - 1) : nullptr;
        if (!before)
            return nullptr;
        picture = before->image;
    }
    for (int f = from; f <= frame; ++f) {
        picture = unpackPicture(store.pictures.at(f), picture.isNull() ? nullptr : &picture);
        if (picture.isNull())
            return nullptr;
    }
    UnpackedPicture &u = m_unpacked[m_nextUnpacked];
    m_nextUnpacked = 1 - m_nextUnpacked;
    u.image = picture;
    u.frame = frame;
    u.generation = store.generation;
    return &u.image;
}

bool CMediaEffect::framePixel(int frame, int x, int y, QRgb *pixel) const
{
    QMutexLocker locker(&m_unpackMutex);
    const QImage *picture = unpackedLocked(frame);
    if (!picture || x < 0 || y < 0 || x >= picture->width() || y >= picture->height())
        return false;
    *pixel = reinterpret_cast<const QRgb *>(picture->constScanLine(y))[x];
    return true;
}

QImage CMediaEffect::framePicture(int frame) const
{
    QMutexLocker locker(&m_unpackMutex);
    const QImage *picture = unpackedLocked(frame);
    return picture ? *picture : QImage();
}

void CMediaEffect::colorize(QImage *image) const
{
    if (!image || image->format() != QImage::Format_ARGB32)
        return;
    const float k = m_colorizeParam ? m_colorizeParam->floatValue() : 0.0f;
    QVexColor tint;
    if (k != 0.0f && !palette().isEmpty())
        tint = palette().first();
    const bool tinted = k != 0.0f && !palette().isEmpty();
    for (int y = 0; y < image->height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image->scanLine(y));
        for (int x = 0; x < image->width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            QVexColor c = QVexColor::fromQColor(QColor::fromRgba(line[x]));
            if (tinted) {
                for (int i = 0; i < QVexColor::Intensity; ++i) {
                    if (!c.isComponentSet(i))
                        continue;
                    const float ci = c.component(i);
                    c.setComponent(i, (qMin(tint.component(i), ci) - ci) * k + ci);
                }
            }
            line[x] = c.toQColor(true).rgba();
        }
    }
}

QVexColor CMediaEffect::getVexColorAt(quint32 tick, quint32 x, quint32 y)
{
    // Never waits: while a computation swaps its frames in, the pixel reads
    // unset for this tick.
    if (!lock().tryLockForRead())
        return QVexColor();
    QVexColor c;
    const qint32 d = durationTicks();
    const ColorFrameSet &set = displayFrames();
    const int frames = set.frameCount();
    if (x < gridWidth() && y < gridHeight() && d > 0 && frames > 0) {
        const float share = float(tick % quint32(d)) / float(d);
        const int f = qBound(0, int(float(frames) * share), frames - 1);
        QRgb px = 0;
        if (framePixel(f, int(x), int(y), &px)) {
            c = QVexColor::fromRgbF(float(qRed(px)) / 255.0f, float(qGreen(px)) / 255.0f,
                                    float(qBlue(px)) / 255.0f, float(qAlpha(px)) / 255.0f);
        }
    }
    lock().unlock();
    if (m_grey.load() && c.hasAnyComponent())
        return c.toGrey();
    return c;
}

QImage CMediaEffect::previewImage(quint32 tick)
{
    if (durationTicks() <= 0)
        return QImage();
    QImage image(int(gridWidth()), int(gridHeight()), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = getVexColorAt(tick, quint32(x), quint32(y)).toRgba(false);
    }
    return image;
}

EffectValue CMediaEffect::valueAtTick(quint32 tick)
{
    EffectValue v;
    v.image = previewImage(tick);
    return v;
}

QImage CMediaEffect::currentImage()
{
    return previewImage(position());
}

#include "moc_CMediaEffect.cpp"
