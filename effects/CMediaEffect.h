#pragma once

#include "CEffectColor.h"

#include <QImage>
#include <QMovie>
#include <QMutex>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

class CVideoReader;

// "Media": an image file (animated or still) or a video over a mapping
// grid, one picture of the media per precomputed frame. Unlike the other
// colour effects its frames hold real ARGB colours, not palette references.
//
// Only existing local regular files are opened: anything else (a missing
// file, a folder, an rtsp:// or http:// address) counts as missing media.
class CMediaEffect : public CEffectColor
{
    Q_OBJECT
public:
    // Shows a refusal to the user: title, then the translated text.
    using MessageNotifier = std::function<void(const QString &title, const QString &text)>;

    static constexpr int MaxVideoFrames = 6000;
    static constexpr int MaxVideoWidth = 1280;
    static constexpr int MaxVideoHeight = 720;
    enum ParameterId { MediaPathId = 10, ColorizeId = 11 };

    explicit CMediaEffect(const EffectCatalogueEntry &entry);
    ~CMediaEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CMediaEffect(entry); }

    // The effects library shows no window: the application installs what
    // shows the refusals (a modal critical box). It is called on the thread
    // that changed the media path, while the effect's lock is held for
    // reading. With none installed the refusals go to the log.
    static void setMessageNotifier(MessageNotifier notifier);

    QVexColor getVexColorAt(quint32 tick, quint32 x, quint32 y) override;
    void compute() override;
    int frameCount() const override;
    void recompute(CEffectParameter *changed) override;
    void renderFrame(int frame) override;
    EffectValue valueAtTick(quint32 tick) override;
    QImage currentImage() override;

    // The grid as shown at a tick, read through this effect's own colours.
    QImage previewImage(quint32 tick);

    // Tints an ARGB32 picture in place toward the first palette colour.
    void colorize(QImage *image) const;

    static QString multimediaPatterns();
    static QImage missingMediaPicture();

    // The picture of a frame on show (a null image for none). Read under
    // lock() for reading.
    QImage framePicture(int frame) const;

    bool isVideoOpen() const;
    bool isMovieValid() const { return m_useMovie; }

    CEffectParameter *mediaPathParameter() const { return m_pathParam; }
    // Null for the value types (7 and 8).
    CEffectParameter *colorizeParameter() const { return m_colorizeParam; }

private:
    void openMedia(const QString &path);
    void refuse(const char *text);
    void releaseCapture();
    void updateFrameCount();
    void putPicture(QImage *layer, const QImage &picture) const;
    bool readVideoFrame(int frame, QImage *layer);
    // The pixel (x, y) of a frame on show, through the small cache of
    // unpacked pictures; false when the frame has no picture or the point
    // lies outside it.
    bool framePixel(int frame, int x, int y, QRgb *pixel) const;
    // The picture of a frame on show, unpacked from its key on, or from a
    // picture unpacked before; null for none. Under m_unpackMutex.
    const QImage *unpackedLocked(int frame) const;

    // Up to 6000 pictures of the grid's size would take hundreds of
    // megabytes as they are drawn; each is kept packed instead, one store
    // beside each of the two frame sets, and unpacked when read. Most are
    // packed against the picture before them (see packPicture).
    struct PackedFrames
    {
        quint64 generation = 0;
        QVector<QByteArray> pictures;
    };
    PackedFrames m_packed[2];
    quint64 m_generations = 0;
    struct UnpackedPicture
    {
        quint64 generation = 0;
        int frame = -1;
        QImage image;
    };
    // Readers on several threads (the engine, a preview) share it.
    mutable QMutex m_unpackMutex;
    mutable UnpackedPicture m_unpacked[2];
    mutable int m_nextUnpacked = 0;

    // The last picture drawn, which the next one is packed against.
    QImage m_pictureBefore;
    int m_packedBefore = -1;

    QMovie m_movie;
    std::unique_ptr<CVideoReader> m_capture;
    CEffectParameter *m_pathParam = nullptr;
    CEffectParameter *m_colorizeParam = nullptr;
    // The value types keep their palette out of the parameter list.
    std::unique_ptr<CEffectParameter> m_hiddenPalette;
    QImage m_missing;
    bool m_useMovie = false;
    int m_movieFrames = 0;
    int m_videoFrames = 0;
    std::atomic<int> m_frameCount{1};
    std::atomic<bool> m_grey{false};
};
