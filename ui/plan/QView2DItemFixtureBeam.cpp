#include "QView2DItemFixtureBeam.h"

#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CKeyStateTracker.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DWidget.h"
#include "QtVexWord.h"

#include <QPainter>
#include <QPixmap>

namespace {

const int kBeamLabelSide = 80;
const int kBeamActionCode = 251;

} // namespace

QView2DItemFixtureBeam::QView2DItemFixtureBeam(QView2DItemFixture *fixtureItem, CFixtureBeam *beam)
    : QView2DItem(fixtureItem ? fixtureItem->canvas() : nullptr), m_beam(beam)
{
    m_color = QColor(119, 119, 119);
    m_parentItem = fixtureItem;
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
        QList<QView2DItem *> &beams = m_canvas->selectedBeams();
        CView2DSelectionFrame &frame = m_canvas->selectionFrame();
        if (on) {
            if (!beams.contains(this))
                beams.append(this);
            if (m_parentItem && !frame.contains(m_parentItem))
                frame.addItem(m_parentItem);
        } else {
            beams.removeOne(this);
            bool otherSelected = false;
            if (m_parentItem) {
                for (const QView2DItem *sibling : m_parentItem->children())
                    otherSelected = otherSelected || (sibling != this && sibling->isSelected());
                if (!otherSelected)
                    frame.removeItem(m_parentItem);
            }
        }
    }
    // Whoever selects the beam advances the counter.
    if (on)
        setSelectionOrder(QView2DWidget::nextSelectionOrder);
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
    if (m_parentItem)
        m_parentItem->mouseMove(e);
    if (m_canvas && isSelected() && m_parentItem && (m_parentItem->flags() & ItemIsMovable))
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
    if (!m_beam || !m_canvas)
        return;
    const QImage &image = m_beam->beamImage();
    if (image.isNull())
        return;
    const double s = m_canvas->scale();
    const float screenSize = float(m_rect.width() * s);
    const QRectF bounds = m_beamOutline.boundingRect();
    const CFixture *f = fixture();
    const int shape = f ? f->shape() : -1;
    const bool rectangular = shape == CFixture::Square || shape == CFixture::Rectangle;
    const bool outlined = m_selected || (screenSize > 5.0f && f && f->beamCount() <= 1);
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
        const int side = int(screenSize / s);
        p->fillRect(QRectF(bounds.topLeft(), QSizeF(side, side)), m_beam->color());
        return;
    }

    setRenderHint(p, QPainter::Antialiasing, true);
    const qreal half = penWidth(s) / 2.0;
    const QRectF inner = bounds.adjusted(half, half, -half, -half);
    if (outlined && rectangular && outlineColour.alpha() == 255 && p->opacity() == 1.0 && unturned(p)
        && inner.isValid()) {
        // The black ground inside a frame of the outline's colour: when
        // nothing shows through, the same pixels as the ground and a stroke
        // over it, in two fills.
        p->fillRect(bounds.adjusted(-half, -half, half, half), outlineColour);
        p->fillRect(inner, Qt::black);
    } else {
        if (rectangular)
            p->fillRect(bounds, Qt::black);
        else
            p->fillPath(m_beamOutline, Qt::black);
        if (outlined)
            strokeOutline(p, rectangular, bounds, outlineColour, penWidth(s));
    }

    setRenderHint(p, QPainter::SmoothPixmapTransform, screenSize > 20.0f);
    const QRectF r = QRectF(m_rect.translated(QPointF(m_position)).toAlignedRect()).adjusted(1, 1, -1, -1);
    if (rectangular) {
        // The outline is that rectangle: the picture needs no clip.
        p->drawImage(r, image);
    } else {
        // A textured fill of the outline clips the picture without the clip
        // mask a clip path would build over the whole device. An unknown
        // shape has an empty outline and shows nothing.
        QBrush picture(image);
        picture.setTransform(QTransform::fromScale(r.width() / image.width(), r.height() / image.height())
                             * QTransform::fromTranslate(r.left(), r.top()));
        p->fillPath(m_beamOutline, picture);
    }
    // The picture depends on whole degrees alone.
    const int angle = m_parentItem ? int(m_parentItem->angle()) : 0;
    if (angle != m_labelAngle) {
        dropLabel();
        m_labelAngle = angle;
    }
    if (screenSize >= 20.0f && m_selected) {
        // Read only where a number is drawn: on a plan of thousands of
        // beams the reading is a good part of the paint.
        updateLabelColor(image);
        if (!m_labelPixmap)
            drawLabel();
        const qreal side = bounds.height();
        p->drawPixmap(QRectF(bounds.center().x() - side / 2, bounds.top(), side, side), *m_labelPixmap,
                      QRectF(0, 0, kBeamLabelSide, kBeamLabelSide));
    }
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
    setActionType(kBeamActionCode);
    CTriggerTarget target;
    target.index = 0;
    setActionTarget(target);
}

void QView2DItemFixtureBeamV5::setMappingValue(float) {}
