#pragma once

#include "CTriggerMappingControl.h"
#include "QView2DItem.h"

#include <QImage>
#include <QPainter>

class CFixture;
class CFixtureBeam;
class QPixmap;
class QView2DItemFixture;

// One beam of a fixture on the plan, the unit of selection: it shows the
// beam's current picture from the model and, once selected, the number it
// was selected with. Drawn in its fixture item's coordinates.
class QView2DItemFixtureBeam : public QView2DItem
{
public:
    QView2DItemFixtureBeam(QView2DItemFixture *fixtureItem, CFixtureBeam *beam);
    ~QView2DItemFixtureBeam() override;

    CFixtureBeam *beam() const { return m_beam; }
    CFixture *fixture() const;
    void setSelected(bool on) override;
    void setSelectionOrder(int n) override;
    void setPos(const QPoint &p) override;
    QString text() override;
    void mousePress(QMouseEvent *e) override;
    void mouseRelease(QMouseEvent *e) override;
    void mouseMove(QMouseEvent *e) override;
    void paint(QPainter *p) override;
    void refresh() override;
    QRectF boundingRect() const override;

    const QPainterPath &beamOutline() const { return m_beamOutline; }
    QColor labelColor() const { return m_labelColor; }
    // The number's picture as last drawn; null until a paint needs it.
    const QPixmap *labelPixmap() const { return m_labelPixmap; }
    int labelAngle() const { return m_labelAngle; }
    // The picture as last drawn on screen, in device pixels; null until an
    // unturned paint needs it (a picture of one colour on whole pixels is
    // filled instead).
    const QImage &scaledPicture() const { return m_scaledPicture; }
    // Off, every paint scales the model's picture onto the plan anew, even
    // a picture of one colour.
    static void setPictureCacheEnabled(bool on);
    // Pen width of the outline at a scale, in plan units.
    static int penWidth(double scale);
    // The beam's colour or picture differs from what the last paint of this
    // item drew from; true before its first paint.
    bool lookChanged() const;
    // Whether the next paint strokes the beam's outline.
    bool outlined() const;
    // At the canvas's scale, the next paint draws nothing but a patch of
    // the beam's colour, *patch, with smoothing off, in the fixture item's
    // coordinates: no outline, picture or number.
    bool plainPatch(QRectF *patch) const;
    // What the last paint drew is no longer known: the beam was painted by
    // the canvas itself.
    void forgetPaint() { m_painted = false; }

private:
    bool outlinedAt(float screenSize, const CFixture *f) const;
    // The patch a beam of screenSize pixels shows at scale.
    QRectF patchAt(float screenSize, double scale) const;
    void dropLabel();
    void drawLabel();
    void updateLabelColor(const QImage &image);
    static void setRenderHint(QPainter *p, QPainter::RenderHint hint, bool on);
    // The painter neither turns nor shears: rectangles stay rectangles.
    static bool unturned(const QPainter *p);
    // The painter maps r onto whole device pixels, to 1/256 of a pixel.
    static bool onWholePixels(const QPainter *p, const QRectF &r);
    void strokeOutline(QPainter *p, bool rectangular, const QRectF &bounds, const QColor &colour,
                       int width) const;
    void fillGround(QPainter *p, bool rectangular) const;
    // The picture stretched over r, on its black ground when asked.
    void drawPicture(QPainter *p, const QImage &image, const QRectF &r, bool rectangular, bool ground) const;
    // Where a picture stretched over r lands on the device, and its size
    // and place within a pixel in 1/256 px; not valid when the painter
    // turns or shears, or the cache is off.
    struct ScaledPlace
    {
        QTransform device;
        QRectF area;
        QRect pixels;
        QPoint phase;
        QSize size;
        bool valid = false;
    };
    ScaledPlace scaledPlace(const QPainter *p, const QRectF &r, bool rectangular) const;
    // Draws the picture scaled beforehand to its size on screen; false when
    // it is drawn straight.
    bool drawScaledPicture(QPainter *p, const QRectF &r, bool rectangular, bool ground, const ScaledPlace &place);
    void followPicture(const QImage &image);
    // The model's picture is one colour, pixel.
    void followFlatPicture(QRgb pixel);
    // The flat picture's colour over area (device pixels from origin), on
    // its black ground when asked, into the scaled picture.
    void fillFlatPicture(const QRectF &area, const QPoint &origin, bool ground);

    CFixtureBeam *m_beam = nullptr;
    QView2DItemFixture *m_fixtureItem = nullptr;
    QPixmap *m_labelPixmap = nullptr;
    QPainterPath m_beamOutline;
    // Read at every paint: kept apart from the path, whose data lies
    // elsewhere in memory.
    QRectF m_beamBounds;
    bool m_lightOn = false;
    int m_labelAngle = 0;
    QImage m_scaledPicture;
    // What m_scaledPicture was made from: the model picture's pixels and key,
    // its size on screen and its place within a pixel (in 1/256 px), the
    // smoothing and whether the ground is drawn with it.
    QImage m_pictureCopy;
    qint64 m_pictureKey = 0;
    QSize m_scaledSize;
    QPoint m_scaledPhase;
    bool m_scaledSmooth = false;
    bool m_scaledGround = false;
    // The place of the last paint, and whether the picture changed since.
    ScaledPlace m_lastPlace;
    bool m_pictureFresh = false;
    // The picture is one colour, drawn as a fill.
    bool m_pictureFlat = false;
    QColor m_pictureColour;
    // What the last paint drew from: the beam's colour, and its picture as
    // a colour the model told (flat) or as the picture's cache key.
    bool m_painted = false;
    bool m_paintedPatch = false;
    bool m_paintedFlat = false;
    QRgb m_paintedColour = 0;
    QRgb m_paintedPixel = 0;
    qint64 m_paintedKey = 0;
};

// The beam item the fixture items build: a trigger mapping can target it.
class QView2DItemFixtureBeamV5 : public QView2DItemFixtureBeam, public CTriggerMappingControl
{
public:
    QView2DItemFixtureBeamV5(QView2DItemFixture *fixtureItem, CFixtureBeam *beam, QView2DWidget *canvas);

    void setMappingValue(float value) override;
    float mappingValue() const override { return 0.0f; }
    // In canvas coordinates while more than half of the beam is in view
    // each way; empty otherwise.
    QRect overlayRect() const override;
    QPainterPath overlayShape() const override;
    bool usesOverlayShape() const override { return true; }
    // The canvas's own control; null without a mappable canvas.
    CTriggerMappingControl *parentControl() const { return masterControl(); }

private:
    bool isMostlyInView(const QPainterPath &planShape) const;
};
