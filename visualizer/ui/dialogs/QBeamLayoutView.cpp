/*
 * Copies the beam positions out of a profile once and draws them as numbered discs, so the profile
 * is not needed after construction. The constructor works out the bounds and the smallest spacing;
 * cell() turns these into pixels for the current size, and the disc radius and centres follow from
 * it. Nothing scaled is stored, so a resize needs no extra work.
 */
#include "QBeamLayoutView.h"

#include "CFPXBeam.h"
#include "CFPXFixture.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal QBeamLayoutView_margin = 16.0;
// A disc's radius against the side of its square.
constexpr qreal QBeamLayoutView_fill = 0.4;

} // namespace

QBeamLayoutView::QBeamLayoutView(const CFPXFixture *profile, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QBeamLayoutView"));
    if (profile) {
        for (const CFPXBeam *beam : profile->beams())
            m_places.append(QPointF(beam->posX(), beam->posY()));
    }
    if (m_places.isEmpty())
        m_places.append(QPointF());
    // Points, not rectangles: uniting empty rectangles would drop them.
    QPointF low = m_places.first();
    QPointF high = low;
    for (const QPointF &place : qAsConst(m_places)) {
        low = QPointF(std::min(low.x(), place.x()), std::min(low.y(), place.y()));
        high = QPointF(std::max(high.x(), place.x()), std::max(high.y(), place.y()));
    }
    m_bounds = QRectF(low, high);
    // 0 means that no distance has been found yet. Beams at the same place are passed over, as a
    // spacing of 0 would later be divided by; with a single place the default of 1 stays.
    qreal spacing = 0.0;
    for (int i = 0; i < m_places.size(); ++i) {
        for (int j = i + 1; j < m_places.size(); ++j) {
            const QPointF d = m_places.at(i) - m_places.at(j);
            const qreal distance = std::hypot(d.x(), d.y());
            if (distance > 0.0 && (spacing == 0.0 || distance < spacing))
                spacing = distance;
        }
    }
    if (spacing > 0.0)
        m_spacing = spacing;
    setMinimumSize(160, 160);
}

qreal QBeamLayoutView::cell() const
{
    // Room for half a square round the outer discs.
    const qreal across = std::max(m_bounds.width(), m_bounds.height()) / m_spacing + 1.0;
    const qreal room = std::min(width(), height()) - 2.0 * QBeamLayoutView_margin;
    // Three beams in a row 0.1 apart span 0.2 / 0.1 + 1 = 3 squares; a view of 280 leaves 248,
    // about 82.7 for each. The floor of 5 keeps discs visible even if they no longer all fit.
    return std::max(5.0, room / across);
}

qreal QBeamLayoutView::beamRadius() const
{
    return QBeamLayoutView_fill * cell();
}

QPointF QBeamLayoutView::beamCentre(int index) const
{
    const qreal scale = cell() / m_spacing;
    const QPointF fromCorner = (m_places.value(index) - m_bounds.topLeft()) * scale;
    const QPointF extent = QPointF(m_bounds.width(), m_bounds.height()) * scale;
    // Half the extent is taken off the view's centre, so the group as a whole is centred wherever
    // its coordinates lie.
    return QPointF(width() / 2.0, height() / 2.0) - extent / 2.0 + fromCorner;
}

void QBeamLayoutView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Lamps seen lit in a dark room, as the 3D preview beside the button.
    painter.fillRect(rect(), QColor(24, 24, 28));
    const qreal radius = beamRadius();
    QFont font = painter.font();
    // The digits scale with the disc but stay at least 8 pixels high.
    font.setPixelSize(std::max(8, int(radius * 0.8)));
    painter.setFont(font);
    for (int i = 0; i < m_places.size(); ++i) {
        const QPointF centre = beamCentre(i);
        QRadialGradient light(centre, radius);
        light.setColorAt(0.0, QColor(255, 250, 220));
        light.setColorAt(1.0, QColor(230, 190, 90));
        painter.setPen(QPen(QColor(120, 100, 60), 1.0));
        painter.setBrush(light);
        painter.drawEllipse(centre, radius, radius);
        painter.setPen(QColor(40, 40, 40));
        painter.drawText(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), Qt::AlignCenter,
                         QString::number(i + 1));
    }
}
