/*
 * Draws a small picture of a light beam that follows the angles it is given. The view holds one
 * scene with two items, a lamp with its cone and a two-faced light shape, and the family decides
 * which of them shows. Angles pass through the view to the items, which turn them into integer
 * points and a label at once, so painting only draws what is stored. Both items keep taking angles
 * while hidden, and neither has a shape or a label before its first angle arrives.
 */
#include "QGraphicsViewBeam.h"

#include "QVexStyle.h"

#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace {

const QColor kBeamLight(252, 195, 5);
const QColor kBeamShade(170, 127, 5);

// Falls back to the painter's current pen when no style instance exists, so call it before
// changing that pen.
QColor beamLineColor(const QPainter *painter)
{
    QVexStyle *style = QVexStyle::instance();
    return style ? style->color(4) : painter->pen().color();
}

} // namespace

QGraphicsFixtBeam::QGraphicsFixtBeam(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    // The arc starts at the top, (20, 20), and turns 180 degrees counter-clockwise to (20, 40);
    // the closing line makes a half disc whose flat side faces the cone.
    m_lamp.moveTo(20, 20);
    m_lamp.arcTo(QRectF(10, 20, 20, 20), 90, 180);
    m_lamp.lineTo(20, 20);
}

QRectF QGraphicsFixtBeam::boundingRect() const
{
    return QRectF(0, 0, 150, 60);
}

void QGraphicsFixtBeam::setAngle(int angle)
{
    // The halving is in whole degrees, so 25 opens the same cone as 24, though the label still
    // says 25. For 20 the half is 10 degrees, which gives x = 88 and the far corners (88, 6) and
    // (88, 53).
    const double half = (angle / 2) * M_PI / 180.0;
    const int x = int(10 + 80 * std::cos(half));
    m_p1 = QPoint(x, int(20 - 80 * std::sin(half)));
    m_p2 = QPoint(x, int(40 + 80 * std::sin(half)));
    m_label = QStringLiteral("%1%2").arg(angle).arg(QChar(0x00B0));
    update();
}

void QGraphicsFixtBeam::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QColor line = beamLineColor(painter);
    painter->setPen(line);
    painter->drawPath(m_lamp);
    QPainterPath cone;
    cone.moveTo(m_p1);
    cone.lineTo(21, 20);
    cone.lineTo(21, 40);
    cone.lineTo(m_p2);
    // The gradient ends at the cone's far edge, so the full shade-to-light range fits whatever x
    // the angle gave.
    QLinearGradient gradient(QPointF(21, 30), QPointF(m_p2.x(), 30));
    gradient.setColorAt(0, kBeamShade);
    gradient.setColorAt(1, kBeamLight);
    painter->setBrush(gradient);
    painter->drawPath(cone);
    painter->setBrush(Qt::NoBrush);
    painter->drawText(m_textRect, Qt::AlignCenter, m_label);
}

QGraphicsObjBeam::QGraphicsObjBeam(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
}

QRectF QGraphicsObjBeam::boundingRect() const
{
    return QRectF(0, 0, 300, 100);
}

void QGraphicsObjBeam::setAngle1(int angle)
{
    m_angle1 = angle;
    updatePoints();
}

void QGraphicsObjBeam::setAngle2(int angle)
{
    m_angle2 = angle;
    updatePoints();
}

// Points come in left and right pairs: 4 to 7 outline the light face, 0 to 3 the shaded one. With
// angles 40 and 55, g = 27, h = 5, e = 3, l = 30 and m = 25, so the light face has its top corners
// at (66, 20) and (134, 20) and its bottom ones at (63, 65) and (137, 65).
void QGraphicsObjBeam::updatePoints()
{
    m_label = QStringLiteral("%1%2x%3%4").arg(m_angle1).arg(QChar(0x00B0)).arg(m_angle2).arg(QChar(0x00B0));
    const QRectF bounds = boundingRect();
    const int f = int(bounds.left()) + 100;
    const int c = int(bounds.center().y()) + 30;
    const float t = float(m_angle1) * 0.5f * float(M_PI) / 180.0f;
    const int g = int(80 * std::sin(t));
    const int k = int(80 * std::cos(t));
    const int h = c - k;
    // Multiplying before the integer division keeps the small result: 55 * 40 * 80 / 48400 is 3,
    // while dividing first would give 0.
    const int e = m_angle2 * m_angle1 * 80 / 48400;
    // The limits at f stop the top corners from changing sides if e outgrows g.
    const int minx = std::min(f, f - g + e);
    const int maxx = std::max(f, f + g - e);
    const int l = h + m_angle2 * 50 / 110;
    const int m = c - (l + c) / 2;
    m_points[0] = QPoint((minx + f) / 2 - 10, m - 10 + (h + c) / 2);
    m_points[1] = QPoint((maxx + f) / 2 + 10, m - 10 + (h + c) / 2);
    m_points[2] = QPoint((2 * f - g) / 2 - 10, c + 10);
    m_points[3] = QPoint((2 * f + g) / 2 + 10, c + 10);
    m_points[4] = QPoint(minx - 10, m - 10 + h);
    m_points[5] = QPoint(maxx + 10, m - 10 + h);
    m_points[6] = QPoint(f - g - 10, l + 10 + m);
    m_points[7] = QPoint(f + g + 10, l + 10 + m);
    update();
}

void QGraphicsObjBeam::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QPoint *p = m_points;
    painter->setBrush(kBeamLight);
    // Walks round the face, bottom left to bottom right; plain index order would make the outline
    // cross itself.
    painter->drawPolygon(QPolygon({p[6], p[4], p[5], p[7]}));
    painter->setBrush(kBeamShade);
    painter->drawPolygon(QPolygon({p[2], p[0], p[1], p[3]}));
    painter->setBrush(Qt::NoBrush);
    painter->setPen(beamLineColor(painter));
    painter->drawLine(p[3], p[7]);
    painter->drawLine(p[2], p[6]);
    painter->drawLine(p[1], p[5]);
    painter->drawLine(p[0], p[4]);
    painter->drawText(m_textRect, Qt::AlignCenter, m_label);
}

QGraphicsViewBeam::QGraphicsViewBeam(int family, QWidget *parent)
    : QGraphicsView(parent)
    , m_family(family)
    , m_fixtBeam(new QGraphicsFixtBeam)
    , m_objBeam(new QGraphicsObjBeam)
{
    setObjectName(QStringLiteral("QGraphicsViewBeam"));
    auto *scene = new QGraphicsScene(this);
    scene->addItem(m_fixtBeam);
    scene->addItem(m_objBeam);
    setScene(scene);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setAlignment(Qt::AlignVCenter);
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFamily(family);
}

// Families other than 0 and 1 are only remembered: the scene rectangle and the items' visibility
// stay as they were.
void QGraphicsViewBeam::setFamily(int family)
{
    m_family = family;
    if (family == 0) {
        setSceneRect(0, 0, 150, 60);
        m_objBeam->hide();
        m_fixtBeam->show();
    } else if (family == 1) {
        setSceneRect(0, 0, 300, 100);
        m_fixtBeam->hide();
        m_objBeam->show();
    }
}

void QGraphicsViewBeam::setFixtAngle(int angle)
{
    m_fixtBeam->setAngle(angle);
}

void QGraphicsViewBeam::setObjAngle1(int angle)
{
    m_objBeam->setAngle1(angle);
}

void QGraphicsViewBeam::setObjAngle2(int angle)
{
    m_objBeam->setAngle2(angle);
}
