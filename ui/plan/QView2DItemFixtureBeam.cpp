#include "QView2DItemFixtureBeam.h"

#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CKeyStateTracker.h"
#include "PlanPixels.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DWidget.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstring>

namespace {

const int kBeamLabelSide = 80;
// Sizes and places of scaled pictures are told apart to 1/256 of a pixel.
const qreal kBeamPhaseSteps = 256.0;

bool g_beamPictureCache = true;

bool beamSamePixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size() || a.format() != b.format() || a.colorTable() != b.colorTable())
        return false;
    const size_t lineBytes = (size_t(a.width()) * size_t(a.depth()) + 7) / 8;
    for (int y = 0; y < a.height(); ++y) {
        if (memcmp(a.constScanLine(y), b.constScanLine(y), lineBytes) != 0)
            return false;
    }
    return true;
}

// A picture of one opaque or fully clear colour, and that colour.
bool beamFlatColour(const QImage &image, QColor &colour)
{
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRgb first = reinterpret_cast<const QRgb *>(image.constScanLine(0))[0];
    if (qAlpha(first) != 255 && first != 0)
        return false;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] != first)
                return false;
        }
    }
    colour = QColor::fromRgba(first);
    return true;
}

} // namespace

QView2DItemFixtureBeam::QView2DItemFixtureBeam(QView2DItemFixture *fixtureItem, CFixtureBeam *beam)
    : QView2DItem(fixtureItem ? fixtureItem->canvas() : nullptr), m_beam(beam)
{
    m_color = QColor(119, 119, 119);
    m_parentItem = fixtureItem;
    m_fixtureItem = fixtureItem;
    if (beam) {
        m_rect = QRectF(beam->rect());
        m_position = beam->offset();
    }
    resetOutline();
    const QRectF r = m_rect.translated(QPointF(m_position)).adjusted(1, 1, -1, -1);
    switch (fixture() ? fixture()->shape() : -1) {
    case CFixture::Round:
        m_beamOutline.addEllipse(r);
        break;
    case CFixture::Square:
    case CFixture::Rectangle:
        m_beamOutline.addRect(r);
        break;
    default:
        break;
    }
    m_beamBounds = m_beamOutline.boundingRect();
}

QView2DItemFixtureBeam::~QView2DItemFixtureBeam()
{
    delete m_labelPixmap;
}

CFixture *QView2DItemFixtureBeam::fixture() const
{
    return m_beam ? m_beam->fixture() : nullptr;
}

void QView2DItemFixtureBeam::setSelected(bool on)
{
    if (on == m_selected || !(m_flags & ItemIsSelectable))
        return;
    if (m_canvas) {
        m_canvas->updateItems();
        QList<QView2DItem *> &beams = m_canvas->selectedBeams();
        CView2DSelectionFrame &frame = m_canvas->selectionFrame();
        // Unselected until now, the beam is not listed, and a fixture with a
        // selected beam already stands in the frame: neither list is searched
        // then, so selecting a whole rig stays linear.
        if (on) {
            beams.append(this);
            if (m_fixtureItem && m_fixtureItem->selectedBeamCount() == 0 && !frame.contains(m_fixtureItem))
                frame.addItem(m_fixtureItem);
        } else {
            beams.removeOne(this);
            if (m_fixtureItem && m_fixtureItem->selectedBeamCount() == 1)
                frame.removeItem(m_fixtureItem);
        }
    }
    // Whoever selects the beam advances the counter.
    if (on)
        setSelectionOrder(QView2DWidget::nextSelectionOrder);
    if (m_fixtureItem)
        m_fixtureItem->countSelectedBeams(on ? 1 : -1);
    m_selected = on;
}

void QView2DItemFixtureBeam::setSelectionOrder(int n)
{
    if (n == m_selectionOrder)
        return;
    QView2DItem::setSelectionOrder(n);
    dropLabel();
}

void QView2DItemFixtureBeam::setPos(const QPoint &p)
{
    const QPoint bounded = boundedPosition(p);
    m_beamOutline.translate(QPointF(bounded - m_position));
    m_beamBounds = m_beamOutline.boundingRect();
    QView2DItem::setPos(bounded);
    if (m_beam)
        m_beam->setOffset(bounded);
    resetOutline();
}

QString QView2DItemFixtureBeam::text()
{
    const CFixture *f = fixture();
    if (!f)
        return m_tipText;
    if (f->beamCount() < 2)
        m_tipText = f->displayName();
    else
        m_tipText = QStringLiteral("%1\n%2: %3")
                        .arg(f->displayName(), QtVexWord::tr("Beam Index"), QString::number(m_beam->index()));
    return m_tipText;
}

void QView2DItemFixtureBeam::mousePress(QMouseEvent *e)
{
    if (m_parentItem)
        m_parentItem->mousePress(e);
    if (!m_canvas)
        return;
    m_canvas->setCursor(Qt::SizeAllCursor);
    if (CKeyStateTracker::isKeyDown(Qt::Key_F)) {
        emit m_canvas->beamLightOn(this);
        m_lightOn = true;
    }
}

void QView2DItemFixtureBeam::mouseRelease(QMouseEvent *e)
{
    if (m_parentItem)
        m_parentItem->mouseRelease(e);
    if (m_lightOn && m_canvas) {
        emit m_canvas->beamLightOff(this);
        m_lightOn = false;
    }
}

void QView2DItemFixtureBeam::mouseMove(QMouseEvent *e)
{
    if (m_parentItem && m_parentItem->type() == ItemStrip && m_canvas) {
        // The canvas hands hovers over in plan units, a strip tests its
        // control points in widget pixels, as the selection frame gives
        // them: converted, the points answer at every zoom.
        QMouseEvent onScreen(e->type(), m_canvas->viewTransform().map(e->localPos()), e->button(), e->buttons(),
                             e->modifiers());
        onScreen.setAccepted(false);
        m_parentItem->mouseMove(&onScreen);
        e->setAccepted(onScreen.isAccepted());
    } else if (m_parentItem) {
        m_parentItem->mouseMove(e);
    }
    if (!e->isAccepted() && m_canvas && isSelected() && m_parentItem && (m_parentItem->flags() & ItemIsMovable))
        m_canvas->setCursor(Qt::SizeAllCursor);
}

int QView2DItemFixtureBeam::penWidth(double scale)
{
    int n = qMin(int(4.0 / scale), 6);
    if (n < 3)
        n = 2;
    return n;
}

void QView2DItemFixtureBeam::paint(QPainter *p)
{
    if (!m_beam || !m_canvas || !m_beam->hasPicture())
        return;
    const double s = m_canvas->scale();
    const float screenSize = float(m_rect.width() * s);
    m_painted = true;
    m_paintedColour = m_beam->color().rgba();
    m_paintedPatch = screenSize <= 5.0f;
    const QRectF &bounds = m_beamBounds;
    const CFixture *f = fixture();
    const int shape = f ? f->shape() : -1;
    const bool rectangular = shape == CFixture::Square || shape == CFixture::Rectangle;
    const bool outlined = outlinedAt(screenSize, f);
    const QColor outlineColour = m_selected ? m_selectedColor : m_color;

    // A plan holds thousands of beams: no painter state is saved here, and
    // render hints are left as the beam needs them (the beams of one fixture
    // need the same, and the fixture item puts them back once).
    if (screenSize <= 5.0f) {
        // The patch covers the black ground and the picture: a small beam
        // shows as a flat colour patch. Patches of a few pixels gain nothing
        // from smoothed edges, which would cost most of a zoomed-out paint.
        setRenderHint(p, QPainter::Antialiasing, false);
        if (outlined)
            strokeOutline(p, rectangular, bounds, outlineColour, penWidth(s));
        p->fillRect(patchAt(screenSize, s), m_beam->color());
        return;
    }
    // A picture of one colour is drawn from that colour: its pixels, the
    // better part of a plan's memory, are not read at all.
    QRgb flatPixel = 0;
    const bool told = m_beam->flatPicture(&flatPixel);
    const bool modelFlat = g_beamPictureCache && told && (qAlpha(flatPixel) == 255 || flatPixel == 0);
    m_paintedFlat = told;
    m_paintedPixel = flatPixel;
    m_paintedKey = told ? 0 : m_beam->beamImage().cacheKey();

    setRenderHint(p, QPainter::Antialiasing, true);
    setRenderHint(p, QPainter::SmoothPixmapTransform, screenSize > 20.0f);
    const QRectF r = QRectF(m_rect.translated(QPointF(m_position)).toAlignedRect()).adjusted(1, 1, -1, -1);
    if (modelFlat)
        followFlatPicture(flatPixel);
    else
        followPicture(m_beam->beamImage());
    const ScaledPlace place = scaledPlace(p, r, rectangular);
    // One colour all over, as lamps without wheels and LED cells render:
    // scaled, it stays that colour. A round one, or one whose edges fall on
    // whole pixels, is filled; nothing is scaled after a zoom.
    const bool filled = m_pictureFlat && g_beamPictureCache && (!rectangular || onWholePixels(p, bounds));
    // Without an outline between them, and unless a faint fixture shows the
    // plan through both, the ground and the picture are scaled together:
    // one copy draws both.
    if (filled || outlined || p->opacity() != 1.0 || !drawScaledPicture(p, r, rectangular, true, place)) {
        const qreal half = penWidth(s) / 2.0;
        const QRectF inner = bounds.adjusted(half, half, -half, -half);
        // An opaque colour on whole pixels hides its ground entirely, unless
        // a faint fixture shows the ground through.
        const bool grounded
            = !(filled && rectangular && m_pictureColour.alpha() == 255 && p->opacity() == 1.0);
        if (outlined && rectangular && outlineColour.alpha() == 255 && p->opacity() == 1.0 && unturned(p)
            && inner.isValid()) {
            // The black ground inside a frame of the outline's colour: when
            // nothing shows through, the same pixels as the ground and a
            // stroke over it, in two fills.
            p->fillRect(bounds.adjusted(-half, -half, half, half), outlineColour);
            if (grounded)
                p->fillRect(inner, Qt::black);
        } else {
            if (grounded)
                fillGround(p, rectangular);
            if (outlined)
                strokeOutline(p, rectangular, bounds, outlineColour, penWidth(s));
        }
        if (m_pictureFlat && g_beamPictureCache) {
            if (filled || !drawScaledPicture(p, r, rectangular, false, place)) {
                if (rectangular)
                    p->fillRect(r, m_pictureColour);
                else
                    p->fillPath(m_beamOutline, m_pictureColour);
            }
        } else if (!drawScaledPicture(p, r, rectangular, false, place)) {
            drawPicture(p, m_beam->beamImage(), r, rectangular, false);
        }
    }
    if (place.valid)
        m_lastPlace = place;
    m_pictureFresh = false;
    // The picture depends on whole degrees alone.
    const int angle = m_parentItem ? int(m_parentItem->angle()) : 0;
    if (angle != m_labelAngle) {
        dropLabel();
        m_labelAngle = angle;
    }
    if (screenSize >= 20.0f && m_selected) {
        // Read only where a number is drawn: on a plan of thousands of
        // beams the reading is a good part of the paint.
        updateLabelColor(m_beam->beamImage());
        if (!m_labelPixmap)
            drawLabel();
        const qreal side = bounds.height();
        p->drawPixmap(QRectF(bounds.center().x() - side / 2, bounds.top(), side, side), *m_labelPixmap,
                      QRectF(0, 0, kBeamLabelSide, kBeamLabelSide));
    }
}

bool QView2DItemFixtureBeam::outlinedAt(float screenSize, const CFixture *f) const
{
    return m_selected || (screenSize > 5.0f && f && f->beamCount() <= 1);
}

QRectF QView2DItemFixtureBeam::patchAt(float screenSize, double scale) const
{
    const int side = int(screenSize / scale);
    return QRectF(m_beamBounds.topLeft(), QSizeF(side, side));
}

bool QView2DItemFixtureBeam::plainPatch(QRectF *patch) const
{
    if (!m_beam || !m_canvas || !m_beam->hasPicture())
        return false;
    const double s = m_canvas->scale();
    const float screenSize = float(m_rect.width() * s);
    if (screenSize > 5.0f || outlinedAt(screenSize, fixture()))
        return false;
    *patch = patchAt(screenSize, s);
    return true;
}

bool QView2DItemFixtureBeam::outlined() const
{
    return m_canvas && outlinedAt(float(m_rect.width() * m_canvas->scale()), fixture());
}

bool QView2DItemFixtureBeam::lookChanged() const
{
    if (!m_beam)
        return false;
    if (!m_painted || m_beam->color().rgba() != m_paintedColour)
        return true;
    // A patch shows the colour alone.
    if (m_paintedPatch)
        return false;
    QRgb pixel = 0;
    if (m_beam->flatPicture(&pixel))
        return !m_paintedFlat || pixel != m_paintedPixel;
    return m_paintedFlat || m_beam->beamImage().cacheKey() != m_paintedKey;
}

void QView2DItemFixtureBeam::fillGround(QPainter *p, bool rectangular) const
{
    if (rectangular)
        p->fillRect(m_beamBounds, Qt::black);
    else
        p->fillPath(m_beamOutline, Qt::black);
}

void QView2DItemFixtureBeam::drawPicture(QPainter *p, const QImage &image, const QRectF &r, bool rectangular,
                                         bool ground) const
{
    if (ground)
        fillGround(p, rectangular);
    if (rectangular) {
        // The outline is that rectangle: the picture needs no clip.
        p->drawImage(r, image);
        return;
    }
    // A textured fill of the outline clips the picture without the clip
    // mask a clip path would build over the whole device. An unknown shape
    // has an empty outline and shows nothing.
    QBrush picture(image);
    picture.setTransform(QTransform::fromScale(r.width() / image.width(), r.height() / image.height())
                         * QTransform::fromTranslate(r.left(), r.top()));
    p->fillPath(m_beamOutline, picture);
}

QView2DItemFixtureBeam::ScaledPlace QView2DItemFixtureBeam::scaledPlace(const QPainter *p, const QRectF &r,
                                                                       bool rectangular) const
{
    ScaledPlace place;
    place.device = p->deviceTransform();
    if (!g_beamPictureCache || place.device.type() > QTransform::TxScale)
        return place;
    place.area = place.device.mapRect(rectangular ? r : r | m_beamBounds);
    place.pixels = place.area.toAlignedRect();
    // The same place within a pixel gives the same pixels: a pan by whole
    // pixels keeps the scaled picture.
    place.phase = QPoint(qRound((place.area.left() - place.pixels.left()) * kBeamPhaseSteps),
                         qRound((place.area.top() - place.pixels.top()) * kBeamPhaseSteps));
    place.size = QSize(qRound(place.area.width() * kBeamPhaseSteps), qRound(place.area.height() * kBeamPhaseSteps));
    place.valid = true;
    return place;
}

bool QView2DItemFixtureBeam::drawScaledPicture(QPainter *p, const QRectF &r, bool rectangular, bool ground,
                                               const ScaledPlace &place)
{
    // Scaling a picture smoothly onto the plan costs several times more than
    // copying it: the picture is scaled once for its size on screen and
    // copied pixel for pixel until the zoom, the picture or the beam's size
    // changes. A turned fixture's pictures are drawn straight.
    if (!place.valid)
        return false;
    const QTransform &device = place.device;
    const QRect &pixels = place.pixels;
    const bool smooth = p->testRenderHint(QPainter::SmoothPixmapTransform);
    if (m_scaledPicture.isNull() || place.size != m_scaledSize || place.phase != m_scaledPhase
        || smooth != m_scaledSmooth || ground != m_scaledGround) {
        // While a zoom runs, or the picture changes at every refresh, a
        // scaled copy would serve one paint: it is made once the picture
        // and its place have stood still for a paint.
        if (m_pictureFresh || place.size != m_lastPlace.size || place.phase != m_lastPlace.phase)
            return false;
        if (m_scaledPicture.size() != pixels.size())
            m_scaledPicture = QImage(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        m_scaledPicture.setDevicePixelRatio(1.0);
        if (m_pictureFlat && rectangular) {
            fillFlatPicture(place.area, pixels.topLeft(), ground);
        } else {
            m_scaledPicture.fill(Qt::transparent);
            // Painted through a view of its pixels: a painted image keeps
            // its paint engine, thousands of them on a plan.
            QImage pixelsView(m_scaledPicture.bits(), m_scaledPicture.width(), m_scaledPicture.height(),
                              m_scaledPicture.bytesPerLine(), m_scaledPicture.format());
            QPainter painter(&pixelsView);
            painter.setRenderHints(p->renderHints());
            painter.setTransform(device * QTransform::fromTranslate(-pixels.left(), -pixels.top()));
            drawPicture(&painter, m_beam->beamImage(), r, rectangular, ground);
        }
        m_scaledSize = place.size;
        m_scaledPhase = place.phase;
        m_scaledSmooth = smooth;
        m_scaledGround = ground;
    }
    if (device.type() <= QTransform::TxTranslate) {
        // Unzoomed, the plan's own transform copies the picture as it is.
        if (m_scaledPicture.devicePixelRatio() != 1.0)
            m_scaledPicture.setDevicePixelRatio(1.0);
        p->drawImage(device.inverted().map(QPointF(pixels.topLeft())), m_scaledPicture);
        return true;
    }
    if (!smooth) {
        // Unsmoothed, a picture scaled onto its own pixels is copied.
        p->drawImage(device.inverted().mapRect(QRectF(pixels)), m_scaledPicture);
        return true;
    }
    const QTransform world = p->transform();
    p->setTransform(QTransform());
    // Left once the plan's transform is off: the device's pixel ratio and
    // the widget's offset in it.
    const QTransform toDevice = p->deviceTransform();
    const bool copied = toDevice.type() <= QTransform::TxScale && toDevice.m11() == toDevice.m22();
    if (copied) {
        m_scaledPicture.setDevicePixelRatio(toDevice.m11());
        p->drawImage(toDevice.inverted().map(QPointF(pixels.topLeft())), m_scaledPicture);
    }
    p->setTransform(world);
    return copied;
}

void QView2DItemFixtureBeam::fillFlatPicture(const QRectF &area, const QPoint &origin, bool ground)
{
    // A rectangle covers each pixel by its share across times its share
    // down: the ground and the colour are blended as the painter's smoothed
    // fills would, thousands of times cheaper than painting them.
    const std::vector<qreal> across = PlanPixels::coverage(
        m_scaledPicture.width(), {{area.left() - origin.x(), area.right() - origin.x()}});
    const std::vector<qreal> down = PlanPixels::coverage(
        m_scaledPicture.height(), {{area.top() - origin.y(), area.bottom() - origin.y()}});
    const QRgb colour = qPremultiply(m_pictureColour.rgba());
    const auto blend = [colour, ground](qreal cover) {
        const uint share = PlanPixels::level(cover);
        return PlanPixels::over(PlanPixels::byteMul(colour, share),
                                ground ? PlanPixels::byteMul(0xff000000, share) : 0);
    };
    const QRgb whole = blend(1.0);
    for (int y = 0; y < m_scaledPicture.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(m_scaledPicture.scanLine(y));
        for (int x = 0; x < m_scaledPicture.width(); ++x) {
            const qreal cover = across[size_t(x)] * down[size_t(y)];
            out[x] = cover == 1.0 ? whole : blend(cover);
        }
    }
}

void QView2DItemFixtureBeam::followPicture(const QImage &image)
{
    const qint64 key = image.cacheKey();
    if (key == m_pictureKey)
        return;
    m_pictureKey = key;
    // The model renders every beam again at each refresh, mostly to the
    // pixels it had: only a real change costs a new scaled picture.
    if (beamSamePixels(image, m_pictureCopy))
        return;
    m_scaledSize = QSize();
    m_pictureFresh = true;
    m_pictureFlat = beamFlatColour(image, m_pictureColour);
    if (m_pictureCopy.size() != image.size() || m_pictureCopy.format() != image.format()) {
        m_pictureCopy = image.copy();
        return;
    }
    // Copied into the held buffer: sharing the model's picture would make
    // its next render copy it.
    m_pictureCopy.setColorTable(image.colorTable());
    const size_t lineBytes = (size_t(image.width()) * size_t(image.depth()) + 7) / 8;
    for (int y = 0; y < image.height(); ++y)
        memcpy(m_pictureCopy.scanLine(y), image.constScanLine(y), lineBytes);
}

void QView2DItemFixtureBeam::followFlatPicture(QRgb pixel)
{
    // Read from the model's word, not from pixels: no copy is kept, so a
    // picture with pixels of its own later compares as new.
    m_pictureKey = 0;
    if (m_pictureFlat && m_pictureColour.rgba() == pixel)
        return;
    m_scaledSize = QSize();
    m_pictureFresh = true;
    m_pictureFlat = true;
    m_pictureColour = QColor::fromRgba(pixel);
    m_pictureCopy = QImage();
}

void QView2DItemFixtureBeam::setPictureCacheEnabled(bool on)
{
    g_beamPictureCache = on;
}

void QView2DItemFixtureBeam::updateLabelColor(const QImage &image)
{
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    const double luminance = 0.299 * centre.redF() + 0.587 * centre.greenF() + 0.114 * centre.blueF();
    const QColor label = centre.alpha() > 0 && 1.0 - luminance >= 0.3 ? QColor(Qt::white) : QColor(Qt::darkGray);
    if (label != m_labelColor) {
        m_labelColor = label;
        dropLabel();
    }
}

bool QView2DItemFixtureBeam::onWholePixels(const QPainter *p, const QRectF &r)
{
    const QTransform &device = p->deviceTransform();
    if (device.type() > QTransform::TxScale)
        return false;
    const QRectF area = device.mapRect(r);
    const auto whole = [](qreal v) { return qAbs(v - qRound(v)) * kBeamPhaseSteps < 1.0; };
    return whole(area.left()) && whole(area.top()) && whole(area.right()) && whole(area.bottom());
}

bool QView2DItemFixtureBeam::unturned(const QPainter *p)
{
    return p->transform().type() <= QTransform::TxScale;
}

void QView2DItemFixtureBeam::setRenderHint(QPainter *p, QPainter::RenderHint hint, bool on)
{
    // Changing a hint makes the paint engine work out its state again.
    if (p->testRenderHint(hint) != on)
        p->setRenderHint(hint, on);
}

void QView2DItemFixtureBeam::strokeOutline(QPainter *p, bool rectangular, const QRectF &bounds,
                                           const QColor &colour, int width) const
{
    // Unturned, a rectangle's outline is four bands: far cheaper than a
    // stroke, with the same square corners as the mitred stroke of a turned
    // one.
    if (rectangular && unturned(p)) {
        const qreal half = width / 2.0;
        const QRectF outer = bounds.adjusted(-half, -half, half, half);
        p->fillRect(QRectF(outer.left(), outer.top(), outer.width(), width), colour);
        p->fillRect(QRectF(outer.left(), outer.bottom() - width, outer.width(), width), colour);
        p->fillRect(QRectF(outer.left(), outer.top() + width, width, outer.height() - 2 * width), colour);
        p->fillRect(QRectF(outer.right() - width, outer.top() + width, width, outer.height() - 2 * width), colour);
        return;
    }
    const QPen pen = p->pen();
    const QBrush brush = p->brush();
    p->setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p->setBrush(Qt::NoBrush);
    if (rectangular)
        p->drawRect(bounds);
    else
        p->drawPath(m_beamOutline);
    p->setPen(pen);
    p->setBrush(brush);
}

void QView2DItemFixtureBeam::drawLabel()
{
    m_labelPixmap = new QPixmap(kBeamLabelSide, kBeamLabelSide);
    m_labelPixmap->fill(Qt::transparent);
    QPainter painter(m_labelPixmap);
    QFont font = painter.font();
    font.setPixelSize(kBeamLabelSide / 3);
    painter.setFont(font);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_labelColor);
    // Turned back against the fixture, the number reads upright.
    if (m_labelAngle != 0) {
        const qreal half = kBeamLabelSide / 2.0;
        painter.translate(half, half);
        painter.rotate(-m_labelAngle);
        painter.translate(-half, -half);
    }
    painter.drawText(QRect(0, 0, kBeamLabelSide, kBeamLabelSide), Qt::AlignCenter,
                     QString::number(uint(m_selectionOrder)));
}

void QView2DItemFixtureBeam::dropLabel()
{
    delete m_labelPixmap;
    m_labelPixmap = nullptr;
}

void QView2DItemFixtureBeam::refresh() {}

QRectF QView2DItemFixtureBeam::boundingRect() const
{
    return m_parentItem ? m_parentItem->boundingRect() : QView2DItem::boundingRect();
}

QView2DItemFixtureBeamV5::QView2DItemFixtureBeamV5(QView2DItemFixture *fixtureItem, CFixtureBeam *beam,
                                                   QView2DWidget *canvas)
    : QView2DItemFixtureBeam(fixtureItem, beam),
      CTriggerMappingControl(static_cast<CTriggerMappingControl *>(qobject_cast<QTMCView2DWidget *>(canvas)))
{
    setActionType(TriggerCode::BeamSelectOne);
    CTriggerTarget target;
    target.index = 0;
    setActionTarget(target);
}

void QView2DItemFixtureBeamV5::setMappingValue(float) {}

bool QView2DItemFixtureBeamV5::isMostlyInView(const QPainterPath &planShape) const
{
    const QView2DWidget *view = canvas();
    if (!view)
        return false;
    bool invertible = false;
    const QTransform toPlan = view->viewTransform().inverted(&invertible);
    if (!invertible)
        return false;
    const QRectF visible = toPlan.mapRect(QRectF(view->rect()));
    const QRectF seen = visible.intersected(QRectF(planShape.boundingRect().toRect()));
    return seen.width() > rect().width() / 2.0 && seen.height() > rect().height() / 2.0;
}

QRect QView2DItemFixtureBeamV5::overlayRect() const
{
    if (!isMostlyInView(shape()))
        return QRect();
    const QRectF mapped = canvas()->viewTransform().mapRect(QRectF(boundingRect().toAlignedRect()));
    return QRect(mapped.topLeft().toPoint(), mapped.size().toSize());
}

QPainterPath QView2DItemFixtureBeamV5::overlayShape() const
{
    const QPainterPath planShape = shape();
    if (!isMostlyInView(planShape))
        return QPainterPath();
    return canvas()->viewTransform().map(planShape);
}
