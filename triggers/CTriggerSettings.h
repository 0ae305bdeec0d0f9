#pragma once

#include "CMidiMessage.h"

#include <QList>
#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;

// What the input is: the ways an event turns into a value.
enum ControlMode {
    ControlModeButton = 0,
    ControlModeAbsolute = 1,
    ControlModeIncremental = 2,
    ControlModeRelative = 3,
    ControlModeVRelative = 4
};

// How a button-like input acts (the keyboard also with Relative).
enum ButtonMode {
    ButtonModeToggle = 0,
    ButtonModeValue = 1,
    ButtonModeMouse = 2
};

// How a mapping reads its input and how its action and feedback behave; one
// subclass per event kind. Written as the SETTINGS element of a SHORTCUT.
class CTriggerSettings
{
public:
    CTriggerSettings() = default;
    CTriggerSettings(const CTriggerSettings &other) = default;
    virtual ~CTriggerSettings() = default;

    virtual bool save(QXmlStreamWriter &writer);
    virtual bool load(QXmlStreamReader &reader);

    // Only the saved base fields: the run-time value and the fields of the
    // subclasses stay as they are.
    void assign(const CTriggerSettings &other);

    int sMode = ButtonModeToggle;
    int cMode = ControlModeButton;
    int tMode = 0;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float increment = 0.001f;
    bool loop = false;
    bool invert = false;
    bool flash = false;
    // The action's value after the mapping last ran; -255 for none.
    float currentValue = 0.0f;

protected:
    // The shared attributes; subclasses add theirs before the element ends.
    void writeBase(QXmlStreamWriter &writer) const;
    void readBase(QXmlStreamReader &reader);
};

class CTriggerSettingsKeyboard : public CTriggerSettings
{
public:
    CTriggerSettingsKeyboard() = default;
    CTriggerSettingsKeyboard(const CTriggerSettingsKeyboard &other) = default;

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;

    // Which mouse axis drives the value in Mouse mode; exactly one is set.
    bool useX = true;
    bool useY = false;
};

class CTriggerSettingsMIDI : public CTriggerSettings
{
public:
    CTriggerSettingsMIDI() = default;
    CTriggerSettingsMIDI(const CTriggerSettingsMIDI &other) = default;

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;

    // One message per feedback state of the action, in state-label order.
    QList<CMidiMessage> feedbackMessages;
    // "No": no feedback; "All": every device; else one device's full name.
    QString deviceOut = QStringLiteral("All");
    bool precision14Bit = false;
};

class CTriggerSettingsTouch : public CTriggerSettings
{
public:
    CTriggerSettingsTouch() = default;
    CTriggerSettingsTouch(const CTriggerSettingsTouch &other) = default;

    // Touch controls always act while held.
    bool load(QXmlStreamReader &reader) override;
};

class CTriggerSettingsOSC : public CTriggerSettings
{
public:
    CTriggerSettingsOSC() = default;
    CTriggerSettingsOSC(const CTriggerSettingsOSC &other) = default;
};

class CTriggerSettingsDMX : public CTriggerSettings
{
public:
    CTriggerSettingsDMX() = default;
    CTriggerSettingsDMX(const CTriggerSettingsDMX &other) = default;
};

class CTriggerSettingsPort : public CTriggerSettings
{
public:
    CTriggerSettingsPort() = default;
    CTriggerSettingsPort(const CTriggerSettingsPort &other) = default;
};

// The text form of a MIDI message in EVENT DATA and in the OUT attributes:
// command, channel, number, value and device name joined by ":".
QString midiMessageToData(const CMidiMessage &message);
// Reads that form; a device name may itself hold ":" (ALSA port names do),
// so the fifth field takes the rest of the text. Missing numbers read as 0.
CMidiMessage midiMessageFromData(const QString &data);
// Splits DATA-like text at ":" into at most `count` fields; the last field
// keeps every further ":".
QStringList splitTriggerData(const QString &data, int count);
