#pragma once

#include "CEffect.h"
#include "ColorFrameSet.h"
#include "QVexColor.h"

#include <QImage>
#include <QMutex>
#include <QRgba64>
#include <QVarLengthArray>
#include <QVector>

#include <atomic>

// Base of the pixel and mapping colour effects. The whole cycle is drawn on
// the thread pool into frames of palette references; at play time a pixel is
// one or two frame lookups and a palette lookup per layer.
//
// Frames are double-buffered: the computation draws into renderSet while
// readers (engine and GUI threads, under the read lock) only ever touch
// displaySet and the palette. A cancelled computation never swaps, so the
// previous frames stay on show.
class CEffectColor : public CEffect
{
    Q_OBJECT
public:
    static constexpr int MaxFrames = 750;
    static constexpr int RandomTableSize = 5000;

    enum ParameterId { PaletteId = 1, GrayscaleId = 2, TransformId = 3, RotationId = 4 };
    enum Transform { TransformNone = 0, VerticalSymmetry = 1, HorizontalSymmetry = 2 };

    explicit CEffectColor(const EffectCatalogueEntry &entry);
    ~CEffectColor() override;

    virtual QVexColor getVexColorAt(quint32 tick, quint32 x, quint32 y);
    virtual void setPixelCount(quint32 count);
    virtual int frameCount() const;
    virtual void renderFrame(int frame);
    virtual void buildPalette();
    virtual void resetRender();
    virtual int layerCount() const;

    void setCount(quint32 n) override;
    EffectValue valueAtTick(quint32 tick) override;
    bool isInterpolated() const override;
    void recompute(CEffectParameter *changed) override;
    QImage currentImage() override;
    void compute() override;

    // Fills the preview image for a tick. The pointer stays valid for the
    // effect's life, but another call may refill it: callers on other
    // threads take frameImageCopy instead.
    QImage *frameImage(quint32 tick);
    QImage frameImageCopy(quint32 tick);

    QVexColor colorAtTime(float tick, quint32 x, quint32 y);
    class PixelReader;
    float levelAtTime(float tick, quint32 x, quint32 y);
    float levelAt(quint32 tick, quint32 x, quint32 y);
    QVexColor currentColorAt(quint32 x, quint32 y);

    QRgba64 indexColor(quint32 v) const;
    QVexColor paletteColor(quint32 r, quint32 level) const;
    float randomFromTableA(int i, float low, float high) const;
    float randomFromTableB(int i, float low, float high) const;
    void applyTransform(QImage *image);

    quint32 gridWidth() const { return m_gridWidth; }
    quint32 gridHeight() const { return m_gridHeight; }
    bool isMapping() const;
    bool isValueEffect() const;
    const QVector<QVexColor> &palette() const { return m_palette; }
    float gradientBlend() const { return m_gradientBlend; }
    bool gradientCyclic() const { return m_gradientCyclic; }
    bool antialiased() const { return m_antialiased; }
    int renderedFrames() const { return m_renderedFrames; }

    CEffectParameter *paletteParameter() const { return m_paletteParam; }
    CEffectParameter *grayscaleParameter() const { return m_grayscaleParam; }
    CEffectParameter *transformParameter() const { return m_transformParam; }
    CEffectParameter *rotationParameter() const { return m_rotationParam; }

    // Frames on show; read them only under lock() for reading.
    const ColorFrameSet &displayFrames() const { return *m_displaySet; }

protected:
    // The frame-once guard: true when frame k is to be drawn now, counted.
    bool beginFrame(int frame);
    // The image of (frame, layer) in the render set, created (filled with
    // index 0 at full level) when its slot is empty.
    QImage *renderImage(int frame, int layer);
    // beginFrame, then layer 0 of the frame made the current layer; null
    // when the frame is not drawn now or has no image.
    QImage *beginLayerFrame(int frame);
    // beginFrame, then layer 0 made the current layer and filled with
    // palette index 0 as the background of the layers above it.
    bool beginBackgroundFrame(int frame);
    QImage *newLayerImage() const;
    ColorFrameSet &renderFrames() { return *m_renderSet; }
    // 0 or 1: which of the two stores a set is, for effects that keep a
    // store of their own beside each.
    int frameSetIndex(const ColorFrameSet &set) const { return &set == &m_frameSets[0] ? 0 : 1; }

    void setGradient(float blend, bool cyclic);
    void setAntialiased(bool on) { m_antialiased = on; }
    // For an effect whose getVexColorAt reads frames of its own making:
    // readers then go through it pixel by pixel.
    void setReadsOwnFrames() { m_readsOwnFrames = true; }
    // Replaces the palette parameter's colours without notifying; for
    // constructors.
    void setDefaultColors(const QList<QVexColor> &colors, int minCount, int maxCount);
    // A palette colour given as 8-bit RGB, as the default palettes are.
    static QVexColor rgb(int r, int g, int b);
    const QVector<float> &randomTableA() const { return m_randomTableA; }

    QImage *m_currentLayerImage = nullptr;

private:
    QVexColor colorAtUnlocked(quint32 tick, quint32 x, quint32 y) const;
    void frameColorAt(int frame, int pixel, QVexColor &out) const;
    void setListPaletteValues();
    void fillGridImage(quint32 tick);
    // Frames whose empty slots are filled at a time before they are drawn.
    static constexpr int RenderChunkFrames = 64;
    void fillEmptySlots(int first, int end);
    bool swapWhenFree();

    bool m_antialiased = false;
    QImage m_gridImage;
    QMutex m_gridMutex;
    quint32 m_gridWidth = 0;
    quint32 m_gridHeight = 0;
    ColorFrameSet m_frameSets[2];
    ColorFrameSet *m_renderSet = nullptr;
    ColorFrameSet *m_displaySet = nullptr;
    quint32 m_nextDisplay = 0;
    CEffectParameter *m_paletteParam = nullptr;
    CEffectParameter *m_grayscaleParam = nullptr;
    CEffectParameter *m_transformParam = nullptr;
    CEffectParameter *m_rotationParam = nullptr;
    int m_renderedFrames = 0;
    QVector<QVexColor> m_palette;
    // What PixelReader reads instead of the palette's colours: a list
    // palette as nine values an entry (a negative value for a component left
    // unset); a gradient as the steps its entries are computed from.
    static constexpr int GradientStepSize = 2 * QVexColor::ComponentCount;
    QVector<float> m_paletteValues;
    QVector<float> m_gradientSteps;
    int m_gradientPerSegment = 1;
    int m_gradientFlat = 0;
    float m_gradientBlend = -1.0f;
    bool m_gradientCyclic = true;
    QVector<float> m_randomTableA;
    QVector<float> m_randomTableB;
    // Parameter values change under the read lock, next to readers; the
    // read path takes this copy instead.
    std::atomic<bool> m_grayscale{false};
    bool m_holdRecompute = false;
    bool m_readsOwnFrames = false;
};

// The colours of one effect time for many pixels, each as
// colorAtTime(tick, x, y) gives it: the frames, the palette and the weights
// between frames and ticks are looked up once, not for every pixel. The read
// lock is held only while the reader takes its own references to the frames
// and the palette (shared copies, no pixel is copied): a computation that
// swaps in new frames meanwhile waits for no walk over thousands of beams,
// and the reader goes on with the frames it took. A reader serves the
// thread that made it (a render).
class CEffectColor::PixelReader
{
public:
    PixelReader(CEffectColor &effect, float tick);
    ~PixelReader();
    PixelReader(const PixelReader &) = delete;
    PixelReader &operator=(const PixelReader &) = delete;

    // colour.blend(colorAtTime(tick, x, y)), to the bit.
    void blendOver(QVexColor &colour, quint32 x, quint32 y) const;
    // colour = QVexColor(), then blendOver: a colour rack's usual case, a
    // beam the scene gives no colour of its own.
    void blendOverUnset(QVexColor &colour, quint32 x, quint32 y) const;

private:
    // A colour as nine values and their set flags.
    struct Pixel
    {
        float value[QVexColor::ComponentCount];
        bool set[QVexColor::ComponentCount];
    };
    // Nine values padded with zeros to a whole number of vector registers,
    // so that a lerp of all of them compiles to a few vector operations.
    static constexpr int ValueLanes = 12;
    struct Layer
    {
        const uchar *bits;
        qsizetype bytesPerLine;
        int width;
        int height;
    };
    // Where a whole tick falls among the frames on show.
    struct Tick
    {
        bool hasFrames = false;
        int first = 0;
        int second = -1;
        float fraction = 0.0f;
    };
    static constexpr int MaxFrames = 4;
    // The colour a pixel's reference (red r and level, 16 bits each) stands
    // for.
    struct PaletteEntry
    {
        quint64 reference;
        Pixel colour;
        // The values with -1 for an unset one, as QVexColor::setComponents
        // takes them: a lerp between two -1 stays -1 exactly.
        float lanes[ValueLanes];
        // The set flags as bits: pixels of one mask crossfade as plain
        // lerps of all their values.
        quint32 mask;
    };
    static constexpr int MemoSize = 256;
    static constexpr quint64 NoReference = ~quint64(0);

    void placeTick(Tick &tick, quint32 whole);
    int frameSlot(int frame);
    void framePixel(int slot, quint32 x, quint32 y, Pixel &out) const;
    void paletteColour(quint32 r, quint32 level, Pixel &out) const;
    const PaletteEntry &memoEntry(quint32 r, quint32 level) const;
    void refillMemo(PaletteEntry &entry, quint64 reference) const;
    // The lanes of the pixel's colour (-1 for an unset value) when every
    // frame it is read from has one layer and one set mask.
    bool singleLayerValues(quint32 x, quint32 y, float (&values)[ValueLanes]) const;
    // out = (b - a) * x + a, lane by lane, as crossfadePixel computes a value.
    static void lerpValues(const float *a, const float *b, float x, float *out);
    static void pixelLerp(const Tick &tick, const PaletteEntry *const *entries, float *out);
    void resolve(quint32 r, quint32 level, Pixel &out) const;
    void tickPixel(const Tick &tick, const Pixel *frames, Pixel &out) const;

    CEffectColor &m_effect;
    float m_time = 0.0f;
    // Media and its like are read through colorAtTime.
    bool m_direct = false;
    bool m_interpolated = false;
    bool m_grey = false;
    bool m_gradient = false;
    qint32 m_durationTicks = 0;
    quint32 m_gridWidth = 0;
    quint32 m_gridHeight = 0;
    quint32 m_paletteSize = 0;
    const float *m_palette = nullptr;
    const float *m_gradientSteps = nullptr;
    int m_gradientPerSegment = 1;
    int m_gradientFlat = 0;
    Pixel m_black;
    Tick m_ticks[2];
    bool m_blendTicks = false;
    float m_tickFraction = 0.0f;
    int m_frames[MaxFrames];
    int m_frameLayers[MaxFrames + 1];
    int m_frameCount = 0;
    // Every frame read has one layer and no grey: the common case, read
    // with one load and a memo lookup per frame.
    bool m_singleLayers = false;
    QVarLengthArray<Layer, 64> m_layers;
    // What the pointers above read, kept alive after the lock is let go.
    QVector<float> m_paletteKept;
    QVector<float> m_gradientKept;
    QVarLengthArray<QImage, 8> m_imagesKept;
    mutable PaletteEntry m_memo[MemoSize];
    // The pixel handed to QVexColor::blend, kept to spare its construction.
    mutable QVexColor m_colour;
};
