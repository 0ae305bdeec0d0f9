/*
 * Chooses the value list from the message's number alone: coloured entries below 64, a number list
 * for 98, and off, on and blink for the others.
 */
#include "CAPCMiniConfig.h"

QStringList CAPCMiniConfig::valueChoices(const CMidiMessage &message) const
{
    const int number = numberOf(message);
    if (number < 64) {
        // After "None", the value behind the bar runs from 0 to 6, so value 2 is at index 3.
        QStringList list{QStringLiteral("None"),           QStringLiteral("#000000|0"),
                         QStringLiteral("#00FF00|1"),      QStringLiteral("#00FF00|2 - Blink"),
                         QStringLiteral("#FF0000|3"),      QStringLiteral("#FF0000|4 - Blink"),
                         QStringLiteral("#FFFF00|5"),      QStringLiteral("#FFFF00|6 - Blink")};
        return fillNumbers(list);
    }
    if (number == 98) {
        QStringList list{QStringLiteral("None")};
        return fillNumbers(list);
    }
    return offOnBlinkValues();
}
