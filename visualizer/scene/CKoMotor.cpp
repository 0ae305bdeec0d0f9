/*
 * Reads and writes a motor joint as a MOTOR element, adding axis, limits, speed and direction to
 * what CKoObject stores for a node. CKoObject::readChildren creates the motor and calls readXml
 * while the reader stands on the start element.
 */
#include "CKoMotor.h"

#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Written in "%g", so read as a number: integer parsing turned 37.5 or
// 1e+06 into 0.
float CKoMotor_number(const QXmlStreamAttributes &attributes, const char *name)
{
    bool ok = false;
    const float value = attributes.value(QLatin1String(name)).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

} // namespace

CKoMotor::CKoMotor()
{
    m_type = MotorType;
}

void CKoMotor::readXml(QXmlStreamReader &reader, int version)
{
    // Taken before CKoObject::readXml, which moves the reader on through the children. A missing
    // attribute reads as 0 and replaces the default, so a motor without AXIS turns nothing.
    const QXmlStreamAttributes a = reader.attributes();
    m_axis = a.value(QLatin1String("AXIS")).toInt();
    m_maxAngle = CKoMotor_number(a, "MAXANGLE");
    m_minAngle = CKoMotor_number(a, "MINANGLE");
    m_degreesPerSecond = CKoMotor_number(a, "DEGREEPERSECOND");
    m_inverted = a.value(QLatin1String("INVERTED")).toInt() != 0;
    CKoObject::readXml(reader, version);
}

void CKoMotor::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(QStringLiteral("MOTOR"));
    writeAttributes(writer);
    writeIntAttribute(writer, QStringLiteral("AXIS"), m_axis);
    writeFloatAttribute(writer, QStringLiteral("MAXANGLE"), m_maxAngle);
    writeFloatAttribute(writer, QStringLiteral("MINANGLE"), m_minAngle);
    writeFloatAttribute(writer, QStringLiteral("DEGREEPERSECOND"), m_degreesPerSecond);
    writeIntAttribute(writer, QStringLiteral("INVERTED"), m_inverted ? 1 : 0);
    // Children come last: an element takes no more attributes once a child has been written.
    writeChildren(writer);
    writer.writeEndElement();
}
