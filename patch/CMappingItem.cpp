/*
 * Keeps a mapping area as an outline plus placement and turns it into plan coordinates or XML.
 * load() reads the attributes, then rebuildOutline() makes the path from them; save() writes them
 * back, with points just for custom shapes. Setting position, size or angle leaves the stored
 * outline as it is: areaPath() applies them to a mapped copy on each call.
 */
#include "CMappingItem.h"

#include "VexXmlWriters.h"

#include <QPolygonF>
#include <QTransform>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

int intOf(const QXmlStreamAttributes &attributes, const char *name)
{
    return attributes.value(QLatin1String(name)).toInt();
}

} // namespace

CMappingItem::CMappingItem()
    : m_name(typeName(Rectangle))
{
}

CMappingItem::CMappingItem(const QPainterPath &outline, int type)
    : m_outline(outline)
    , m_type(type)
    , m_name(typeName(type))
{
}

// The members are copied by hand, so a new field must be added here too. Both items then list the
// same beam objects.
CMappingItem::CMappingItem(const CMappingItem &other)
    : QVexUuidManager(other)
    , m_selected(other.m_selected)
    , m_outline(other.m_outline)
    , m_beams(other.m_beams)
    , m_type(other.m_type)
    , m_pos(other.m_pos)
    , m_size(other.m_size)
    , m_angle(other.m_angle)
    , m_name(other.m_name)
    , m_locked(other.m_locked)
    , m_areaUuid(other.m_areaUuid)
{
}

CMappingItem::~CMappingItem() = default;

QString CMappingItem::typeName(int type)
{
    switch (type) {
    case Rectangle: return QStringLiteral("Rectangle");
    case Circle: return QStringLiteral("Circle");
    case Custom: return QStringLiteral("Custom");
    default: return QString();
    }
}

QPainterPath CMappingItem::areaPath() const
{
    const QRectF bounds = m_outline.boundingRect();
    // Guards the divisions below: a flat outline or a size not yet set (-1 x -1) gives an empty
    // path.
    if (bounds.width() <= 0.0 || bounds.height() <= 0.0 || m_size.width() <= 0 || m_size.height() <= 0)
        return QPainterPath();
    const QPointF centre(bounds.center().x() * m_size.width() / bounds.width(),
                         bounds.center().y() * m_size.height() / bounds.height());
    // QTransform applies the last call first: points are scaled, then turned about the scaled
    // centre. Bounds of 100 x 50 centred at (60, 45) with size 200 x 50 scale by 2 and 1 and turn
    // about (120, 45).
    QTransform transform;
    transform.translate(centre.x(), centre.y());
    transform.rotate(qreal(m_angle));
    transform.translate(-centre.x(), -centre.y());
    transform.scale(m_size.width() / bounds.width(), m_size.height() / bounds.height());
    QPainterPath path = transform.map(m_outline);
    // Measured after turning, so that the turned shape's box lands at m_pos, to within the
    // rounding of this corner.
    const QPoint corner = path.boundingRect().topLeft().toPoint();
    path.translate(QPointF(m_pos - corner));
    return path;
}

bool CMappingItem::load(QXmlStreamReader *reader)
{
    const QXmlStreamAttributes a = reader->attributes();
    m_name = a.value(QLatin1String("NAME")).toString();
    const QString uuid = a.value(QLatin1String("VEXUID")).toString();
    if (!uuid.isEmpty())
        setUuid(uuid);
    m_areaUuid = a.value(QLatin1String("AREA")).toString();
    m_type = intOf(a, "TYPE");
    // toInt() gives 0 for a missing number, so without SX and SY the size is 0 x 0 and areaPath()
    // stays empty.
    m_pos = QPoint(intOf(a, "X"), intOf(a, "Y"));
    m_size = QSize(intOf(a, "SX"), intOf(a, "SY"));
    m_angle = a.value(QLatin1String("ANGLE")).toFloat();
    m_locked = intOf(a, "LOCKED") != 0;
    // Must follow the type, position and size, which it builds from.
    rebuildOutline(a.value(QLatin1String("POINTS")).toString());
    return true;
}

void CMappingItem::rebuildOutline(const QString &points)
{
    m_outline = QPainterPath();
    const QRectF rect(QPointF(m_pos), QSizeF(m_size.width(), m_size.height()));
    switch (m_type) {
    case Rectangle:
        m_outline.addRect(rect);
        break;
    case Circle:
        m_outline.addEllipse(rect);
        break;
    case Custom: {
        QPolygonF polygon;
        // The hyphen separates points, so "-" can never be a minus sign here.
        const QStringList parts = points.split(QLatin1Char('-'));
        for (const QString &part : parts) {
            const QStringList xy = part.split(QLatin1Char('x'));
            // "0x0-10x0-10x5" yields three points; a part that does not split in two is dropped,
            // as is the empty one from a missing POINTS.
            if (xy.size() == 2)
                polygon << QPointF(xy.at(0).toFloat(), xy.at(1).toFloat());
        }
        if (!polygon.isEmpty())
            m_outline.addPolygon(polygon);
        m_outline.closeSubpath();
        if (polygon.isEmpty())
            m_outline = QPainterPath();
        break;
    }
    default:
        break;
    }
}

bool CMappingItem::save(QXmlStreamWriter *writer) const
{
    writer->writeStartElement(QStringLiteral("MAPPING"));
    writer->writeAttribute(QStringLiteral("NAME"), m_name);
    writer->writeAttribute(QStringLiteral("VEXUID"), uuid());
    if (!m_areaUuid.isEmpty())
        writer->writeAttribute(QStringLiteral("AREA"), m_areaUuid);
    writeIntAttribute(*writer, QStringLiteral("TYPE"), m_type);
    writeIntAttribute(*writer, QStringLiteral("X"), m_pos.x());
    writeIntAttribute(*writer, QStringLiteral("Y"), m_pos.y());
    writeIntAttribute(*writer, QStringLiteral("SX"), m_size.width());
    writeIntAttribute(*writer, QStringLiteral("SY"), m_size.height());
    writer->writeAttribute(QStringLiteral("ANGLE"), QString::number(double(m_angle), 'g', 6));
    writeIntAttribute(*writer, QStringLiteral("LOCKED"), m_locked ? 1 : 0);
    if (m_type == Custom) {
        // Closing the path repeats its first point, so a triangle read from three points is
        // written as four; reading those adds no fifth. Just the first subpath is stored.
        const QList<QPolygonF> polygons = m_outline.toSubpathPolygons();
        if (!polygons.isEmpty()) {
            QStringList points;
            for (const QPointF &p : polygons.first())
                points << QStringLiteral("%1x%2").arg(p.x(), 0, 'g').arg(p.y(), 0, 'g');
            writer->writeAttribute(QStringLiteral("POINTS"), points.join(QLatin1Char('-')));
        }
    }
    writer->writeEndElement();
    return true;
}
