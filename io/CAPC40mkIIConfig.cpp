/*
 * Picks the value choices and channel names for a MIDI message by one test of its number, so a pad
 * that offers palette colours also has its channels named after light effects.
 */
#include "CAPC40mkIIConfig.h"

bool CAPC40mkIIConfig::isRgbPad(const CMidiMessage &message)
{
    const int number = numberOf(message);
    // Two ranges, ends included: 39, 82 and 86 pass, 40 and 87 do not.
    return number < 40 || (number >= 82 && number <= 86);
}

QStringList CAPC40mkIIConfig::valueChoices(const CMidiMessage &message) const
{
    // Goes in first, so "None" heads the list whichever branch completes it.
    QStringList list{QStringLiteral("None")};
    if (isRgbPad(message))
        return list + rgbPalette();
    return fillNumbers(list);
}

QStringList CAPC40mkIIConfig::channelNames(const CMidiMessage &message) const
{
    if (!isRgbPad(message))
        return numberedChannels();
    // The label numbers follow the list order: entry 7 sits at index 6.
    return {QStringLiteral("1 - Primary Color"),   QStringLiteral("2 - Oneshot 1/24"),
            QStringLiteral("3 - Oneshot 1/16"),    QStringLiteral("4 - Oneshot 1/8"),
            QStringLiteral("5 - Oneshot 1/4"),     QStringLiteral("6 - Oneshot 1/2"),
            QStringLiteral("7 - Pulsing 1/24"),    QStringLiteral("8 - Pulsing 1/16"),
            QStringLiteral("9 - Pulsing 1/8"),     QStringLiteral("10 - Pulsing 1/4"),
            QStringLiteral("11 - Pulsing 1/2"),    QStringLiteral("12 - Blinking 1/24"),
            QStringLiteral("13 - Blinking 1/16"),  QStringLiteral("14 - Blinking 1/8"),
            QStringLiteral("15 - Blinking 1/4"),   QStringLiteral("16 - Blinking 1/2")};
}
