/*
 * Builds the lists of choices for a controller without a layout of its own, and the pieces from
 * which other configurations can build theirs. The two virtual methods ignore the message here and
 * answer the same for any of them. The lists are positional: where "None" stands first, an entry's
 * value is its position less one.
 */
#include "CGenericDeviceConfig.h"

#include "CMidiMessage.h"

// The number comes from the size before the append, so the caller must have put "None" and any
// named values in first. The four entries of offOnBlinkValues() are followed by "3" at position 4,
// and the list ends with "126" at position 127.
QStringList &CGenericDeviceConfig::fillNumbers(QStringList &list)
{
    while (list.size() < 128)
        list.append(QString::number(list.size() - 1));
    return list;
}

QStringList CGenericDeviceConfig::numberedChannels()
{
    QStringList list;
    for (int channel = 1; channel <= 16; ++channel)
        list.append(QString::number(channel));
    return list;
}

QStringList CGenericDeviceConfig::offOnBlinkValues()
{
    QStringList list{QStringLiteral("None"), QStringLiteral("0 - Off"), QStringLiteral("1 - On"),
                     QStringLiteral("2 - Blink")};
    return fillNumbers(list);
}

const QStringList &CGenericDeviceConfig::rgbPalette()
{
    // Built once, on the first call, and shared by reference afterwards. There is no "None" here,
    // so position and value agree: entry 5 reads "#FF0000|5".
    static const QStringList palette = [] {
        static const char *const colours[128] = {
            "000000", "1E1E1E", "7F7F7F", "FFFFFF", "FF4C4C", "FF0000", "590000", "190000",
            "FFBD6C", "FF5400", "591D00", "271B00", "FFFF4C", "FFFF00", "595900", "191900",
            "88FF4C", "54FF00", "1D5900", "142B00", "4CFF4C", "00FF00", "005900", "001900",
            "4CFF5E", "00FF19", "00590D", "001902", "4CFF88", "00FF55", "00591D", "001F12",
            "4CFFB7", "00FF99", "005935", "001912", "4CC3FF", "00A9FF", "004152", "001019",
            "4C88FF", "0055FF", "001D59", "000819", "4C4CFF", "0000FF", "000059", "000019",
            "874CFF", "5400FF", "190064", "0F0030", "FF4CFF", "FF00FF", "590059", "190019",
            "FF4C87", "FF0054", "59001D", "220013", "FF1500", "993500", "795100", "436400",
            "033900", "005735", "00547F", "0000FF", "00454F", "2500CC", "7F7F7F", "202020",
            "FF0000", "BDFF2D", "AFED06", "64FF09", "108B00", "00FF87", "00A9FF", "002AFF",
            "3F00FF", "7A00FF", "B21A7D", "402100", "FF4A00", "88E106", "72FF15", "00FF00",
            "3BFF26", "59FF71", "38FFCC", "5B8AFF", "3151C6", "877FE9", "D31DFF", "FF005D",
            "FF7F00", "B9B000", "90FF00", "835D07", "392b00", "144C10", "0D5038", "15152A",
            "16205A", "693C1C", "A8000A", "DE513D", "D86A1C", "FFE126", "9EE12F", "67B50F",
            "1E1E30", "DCFF6B", "80FFBD", "9A99FF", "8E66FF", "404040", "757575", "E0FFFF",
            "A00000", "350000", "1AD000", "074200", "B9B000", "3F3100", "B35F00", "4B1502"};
        QStringList list;
        for (int value = 0; value < 128; ++value) {
            QString entry = QLatin1Char('#') + QLatin1String(colours[value]) + QLatin1Char('|')
                            + QString::number(value);
            // The controllers' own tables carry these two with a blank;
            // stored feedback texts may depend on it.
            if (value == 20 || value == 73)
                entry += QLatin1Char(' ');
            list.append(entry);
        }
        return list;
    }();
    return palette;
}

int CGenericDeviceConfig::numberOf(const CMidiMessage &message)
{
    // The size is checked first, since a message of one byte has no byte 1 to read.
    return message.bytes().size() < 2 ? -1 : message.data1();
}

QStringList CGenericDeviceConfig::valueChoices(const CMidiMessage &) const
{
    QStringList list{QStringLiteral("None")};
    // One entry more than fillNumbers() makes, so that after "None" all of 0 to 127 fit: "0" lands
    // at position 1 and "127" at 128.
    while (list.size() < 129)
        list.append(QString::number(list.size() - 1));
    return list;
}

QStringList CGenericDeviceConfig::channelNames(const CMidiMessage &) const
{
    return numberedChannels();
}
