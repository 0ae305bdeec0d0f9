/*
 * Writes the settings of a mapping as one SETTINGS element, reads them back, and turns MIDI
 * messages into text joined by colons and back. Each save opens the element, writes the shared
 * attributes, adds those of its subclass if there are any, and then closes it, since attributes
 * cannot follow the end of an element. The load methods read only the attributes of the element
 * the reader stands on and do not move the reader, so advancing it is left to the caller.
 */
#include "CTriggerSettings.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString floatText(float v)
{
    // Six significant digits keep the text short: 0.001f is written as 0.001, without the digits
    // that widening to double brings in. A value with more digits comes back rounded, 0.1234567 as
    // 0.123457.
    return QString::asprintf("%g", double(v));
}

QString flagText(bool v)
{
    return v ? QStringLiteral("1") : QStringLiteral("0");
}

QString outName(int i)
{
    // The first message has no number, so the names run OUT, OUT1, OUT2.
    return i == 0 ? QStringLiteral("OUT") : QStringLiteral("OUT%1").arg(i);
}

} // namespace

QStringList splitTriggerData(const QString &data, int count)
{
    QStringList fields;
    int from = 0;
    // Looks for at most count - 1 separators. With a count of 5, "1:2:3:4:A:B" gives 1, 2, 3, 4
    // and "A:B". Text with fewer separators gives fewer fields, and empty text gives one empty
    // field, so callers must check the size.
    while (fields.size() < count - 1) {
        const int at = data.indexOf(QLatin1Char(':'), from);
        if (at < 0)
            break;
        fields.append(data.mid(from, at - from));
        from = at + 1;
    }
    fields.append(data.mid(from));
    return fields;
}

namespace {

CMidiMessage messageFromFields(const QStringList &f)
{
    // A field that is missing or is not a number becomes 0.
    auto number = [&f](int i) { return i < f.size() ? f.at(i).toInt() : 0; };
    CMidiMessageData data(number(0), number(1), number(2), number(3));
    return CMidiMessage(data, f.size() >= 5 ? f.at(4) : QString());
}

} // namespace

QString midiMessageToData(const CMidiMessage &message)
{
    // The name is filled in last, because a further arg call would also replace a place marker
    // such as %1 inside the name.
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(message.status())
        .arg(message.channel())
        .arg(message.data1())
        .arg(message.data2())
        .arg(message.name);
}

CMidiMessage midiMessageFromData(const QString &data)
{
    return messageFromFields(splitTriggerData(data, 5));
}

void CTriggerSettings::writeBase(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("SMODE"), QString::number(sMode));
    writer.writeAttribute(QStringLiteral("CMODE"), QString::number(cMode));
    writer.writeAttribute(QStringLiteral("TMODE"), QString::number(tMode));
    writer.writeAttribute(QStringLiteral("MIN"), floatText(minValue));
    writer.writeAttribute(QStringLiteral("MAX"), floatText(maxValue));
    writer.writeAttribute(QStringLiteral("INC"), floatText(increment));
    writer.writeAttribute(QStringLiteral("LOOP"), flagText(loop));
    writer.writeAttribute(QStringLiteral("FLASH"), flagText(flash));
    writer.writeAttribute(QStringLiteral("INV"), flagText(invert));
}

// A missing attribute reads as 0 or false and not as the member's default: without MAX the maximum
// becomes 0, although a new object has 1.
void CTriggerSettings::readBase(QXmlStreamReader &reader)
{
    const QXmlStreamAttributes a = reader.attributes();
    sMode = a.value(QLatin1String("SMODE")).toInt();
    cMode = a.value(QLatin1String("CMODE")).toInt();
    tMode = a.value(QLatin1String("TMODE")).toInt();
    minValue = a.value(QLatin1String("MIN")).toFloat();
    maxValue = a.value(QLatin1String("MAX")).toFloat();
    increment = a.value(QLatin1String("INC")).toFloat();
    loop = a.value(QLatin1String("LOOP")).toInt() != 0;
    flash = a.value(QLatin1String("FLASH")).toInt() != 0;
    invert = a.value(QLatin1String("INV")).toInt() != 0;
}

bool CTriggerSettings::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SETTINGS"));
    writeBase(writer);
    writer.writeEndElement();
    return true;
}

bool CTriggerSettings::load(QXmlStreamReader &reader)
{
    readBase(reader);
    return true;
}

void CTriggerSettings::assign(const CTriggerSettings &other)
{
    sMode = other.sMode;
    cMode = other.cMode;
    tMode = other.tMode;
    minValue = other.minValue;
    maxValue = other.maxValue;
    increment = other.increment;
    loop = other.loop;
    invert = other.invert;
    flash = other.flash;
}

bool CTriggerSettingsKeyboard::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SETTINGS"));
    writeBase(writer);
    // Only useX is written, 0 for the horizontal axis and 1 for the vertical one; load sets both
    // flags from it, so they stay opposite. A missing XY reads as horizontal.
    writer.writeAttribute(QStringLiteral("XY"), useX ? QStringLiteral("0") : QStringLiteral("1"));
    writer.writeEndElement();
    return true;
}

bool CTriggerSettingsKeyboard::load(QXmlStreamReader &reader)
{
    readBase(reader);
    const bool vertical = reader.attributes().value(QLatin1String("XY")).toInt() != 0;
    useX = !vertical;
    useY = vertical;
    return true;
}

bool CTriggerSettingsMIDI::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SETTINGS"));
    writeBase(writer);
    writer.writeAttribute(QStringLiteral("PRECISION"), flagText(precision14Bit));
    writer.writeAttribute(QStringLiteral("DEVICEOUT"), deviceOut);
    for (int i = 0; i < feedbackMessages.size(); ++i)
        writer.writeAttribute(outName(i), midiMessageToData(feedbackMessages.at(i)));
    writer.writeEndElement();
    return true;
}

bool CTriggerSettingsMIDI::load(QXmlStreamReader &reader)
{
    readBase(reader);
    const QXmlStreamAttributes a = reader.attributes();
    precision14Bit = a.value(QLatin1String("PRECISION")).toInt() != 0;
    // Only a missing attribute falls back to "All"; one that is present but empty is kept as it
    // is.
    deviceOut = a.hasAttribute(QLatin1String("DEVICEOUT")) ? a.value(QLatin1String("DEVICEOUT")).toString()
                                                           : QStringLiteral("All");
    // Loading into an object that already has messages replaces them instead of adding to them.
    feedbackMessages.clear();
    // Reading ends at the first missing name: with OUT, OUT1 and OUT3 present, OUT3 is not
    // reached.
    for (int i = 0; a.hasAttribute(outName(i)); ++i) {
        const QStringList fields = splitTriggerData(a.value(outName(i)).toString(), 5);
        // A message needs its four numbers; a short one keeps its place in
        // the numbering but adds nothing.
        if (fields.size() >= 4)
            feedbackMessages.append(messageFromFields(fields));
    }
    return true;
}

bool CTriggerSettingsTouch::load(QXmlStreamReader &reader)
{
    readBase(reader);
    // Has to come after readBase, which would otherwise overwrite it with the FLASH attribute.
    flash = true;
    return true;
}
