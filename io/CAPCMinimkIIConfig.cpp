/*
 * Sorts messages by number to pick their value choices and channel names. Numbers below 64 get the
 * palette and channels named after brightness or effect; from 64 up the channels are merely
 * numbered, and the values depend on whether the number is 122.
 */
#include "CAPCMinimkIIConfig.h"

QStringList CAPCMinimkIIConfig::valueChoices(const CMidiMessage &message) const
{
    const int number = numberOf(message);
    if (number < 64)
        return QStringList{QStringLiteral("None")} + rgbPalette();
    // Tested before the fallback, which would otherwise give 122 the off, on and blink values.
    if (number == 122) {
        QStringList list{QStringLiteral("None")};
        return fillNumbers(list);
    }
    return offOnBlinkValues();
}

QStringList CAPCMinimkIIConfig::channelNames(const CMidiMessage &message) const
{
    // Must split at the same number as valueChoices(): 63 still gets the effect names, 64 does
    // not.
    if (numberOf(message) >= 64)
        return numberedChannels();
    return {QStringLiteral("1 - On 10% brightness "), QStringLiteral("2 - 25% brightness"),
            QStringLiteral("3 - 50% brightness"),     QStringLiteral("4 - 65% brightness"),
            QStringLiteral("5 - 75% brightness"),     QStringLiteral("6 - 90% brightness"),
            QStringLiteral("7 - 100% brightness"),    QStringLiteral("8 - Pulsing 1/16"),
            QStringLiteral("9 - Pulsing 1/8"),        QStringLiteral("10- Pulsing 1/4"),
            QStringLiteral("11 - Pulsing 1/2"),       QStringLiteral("12 - Blinking 1/24"),
            QStringLiteral("13 - Blinking 1/16"),     QStringLiteral("14 - Blinking 1/8"),
            QStringLiteral("15 - Blinking 1/4"),      QStringLiteral("16 - Blinking 1/2")};
}
