#include "VexXmlWriters.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// A "C" locale made once and never freed: uselocale() switches only the
// calling thread, so formatting stays right while another thread (or a
// plugin) has changed the process locale to one with a decimal comma.
locale_t cLocale()
{
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

} // namespace

QByteArray formatGeneral(double value)
{
    char text[32];
    const locale_t c = cLocale();
    const locale_t previous = c ? uselocale(c) : locale_t(nullptr);
    const int n = std::snprintf(text, sizeof text, "%g", value);
    if (c)
        uselocale(previous);
    return QByteArray(text, n > 0 ? qMin(n, int(sizeof text) - 1) : 0);
}

void writeIntAttribute(QXmlStreamWriter &writer, const QString &name, int value)
{
    writer.writeAttribute(name, QString::number(value));
}

void writeUIntAttribute(QXmlStreamWriter &writer, const QString &name, unsigned value)
{
    writer.writeAttribute(name, QString::number(value));
}

void writeFloatAttribute(QXmlStreamWriter &writer, const QString &name, float value)
{
    writer.writeAttribute(name, QString::fromLatin1(formatGeneral(double(value))));
}

void writeDoubleAttribute(QXmlStreamWriter &writer, const QString &name, double value)
{
    writer.writeAttribute(name, QString::fromLatin1(formatGeneral(value)));
}

QVexXmlStreamWriter::QVexXmlStreamWriter(QByteArray *array) : QXmlStreamWriter(array) {}

QVexXmlStreamWriter::QVexXmlStreamWriter(QIODevice *device) : QXmlStreamWriter(device) {}

void QVexXmlStreamWriter::writeTextAttribute(const QString &name, const QString &text)
{
    writeAttribute(name, text);
}
