#pragma once

#include <QStringList>

class CMidiMessage;

// What a controller makes of a feedback message: the values it can be sent
// (plain text or "#RRGGBB|label" colour entries, position 0 being "None" and
// position k the value k - 1) and what each of the 16 channels means.
class CGenericDeviceConfig
{
public:
    virtual ~CGenericDeviceConfig() = default;
    virtual QStringList valueChoices(const CMidiMessage &message) const;
    virtual QStringList channelNames(const CMidiMessage &message) const;

protected:
    // Appends the decimal text of each entry's value until the list has 128
    // entries, so that every numeric entry reads as its value.
    static QStringList &fillNumbers(QStringList &list);
    static QStringList numberedChannels();
    static QStringList offOnBlinkValues();
    // The 128 colour entries shared by the controllers with RGB pads.
    static const QStringList &rgbPalette();
    // Byte 1 of a message, or -1 for a message without one, which falls in
    // the first range each controller names.
    static int numberOf(const CMidiMessage &message);
};
