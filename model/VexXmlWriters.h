#pragma once

#include <QByteArray>
#include <QString>
#include <QXmlStreamWriter>

class QIODevice;

// Every numeric attribute of a project or profile file goes through these, so
// that a number has exactly one text form whatever the user's locale is.
void writeIntAttribute(QXmlStreamWriter &writer, const QString &name, int value);
void writeUIntAttribute(QXmlStreamWriter &writer, const QString &name, unsigned value);
// The float is widened to double and written as C's "%g": 6 significant
// digits, 0.1, 12, 1e+06. Readers parse it with the C-locale float parser.
void writeFloatAttribute(QXmlStreamWriter &writer, const QString &name, float value);
void writeDoubleAttribute(QXmlStreamWriter &writer, const QString &name, double value);

// The "%g" text of a value, decimal point whatever the process locale says.
QByteArray formatGeneral(double value);

// A stream writer on a byte array or a device whose attributes may also be
// written from text that is already formatted.
class QVexXmlStreamWriter : public QXmlStreamWriter
{
public:
    explicit QVexXmlStreamWriter(QByteArray *array);
    explicit QVexXmlStreamWriter(QIODevice *device);

    void writeTextAttribute(const QString &name, const QString &text);
};
