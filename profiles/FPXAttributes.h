#pragma once

#include <QColor>
#include <QLatin1String>
#include <QXmlStreamAttributes>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "FPXFunctions.h"

// Profile files come from outside: an attribute that is missing or does not
// parse as a base-10 integer counts as 0, never as an error.
inline int fpxIntAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok, 10);
    return ok ? value : 0;
}

inline quint8 fpxByteAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    return quint8(fpxIntAttribute(attributes, name) & 0xFF);
}

inline bool fpxFlagAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    return fpxIntAttribute(attributes, name) != 0;
}

// Colours packed red + green * 256 + blue * 65536; missing reads as black.
inline QColor fpxColorAttribute(const QXmlStreamAttributes &attributes, QLatin1String name)
{
    return colorFromInt(fpxIntAttribute(attributes, name));
}

inline void fpxWriteFlag(QXmlStreamWriter &writer, QLatin1String name, bool on)
{
    writer.writeAttribute(name, on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Calls visit() on every child element of the element the reader stands on
// and ends on that element's own end element. visit may read its child whole
// or leave the reader where it found it; whatever it leaves is skipped, so a
// damaged child never carries the reading past its parent. False when the
// document is broken.
template<typename Visitor>
bool fpxReadChildren(QXmlStreamReader &reader, Visitor visit)
{
    while (reader.readNext() != QXmlStreamReader::Invalid) {
        if (reader.isEndElement())
            break;
        if (!reader.isStartElement())
            continue;
        visit();
        if (reader.isStartElement())
            reader.skipCurrentElement();
    }
    return !reader.hasError();
}
