#pragma once

#include "CMidiMessage.h"
#include "QOscMessage.h"

#include <QColor>
#include <QPointF>
#include <QString>

class QXmlStreamReader;
class QXmlStreamWriter;
class CTriggerSettings;
class CTriggerTouchControl;

// Also the TYPE of a SHORTCUT and the mapping manager's list.
enum TriggerEventKind {
    TriggerEventKeyboard = 0,
    TriggerEventMidi = 1,
    TriggerEventTouch = 2,
    TriggerEventOsc = 3,
    TriggerEventDmx = 4,
    TriggerEventPort = 5
};

// Events store Off or On; Ignore only comes out of stateFor.
enum TriggerState : quint8 { TriggerStateOff = 0, TriggerStateOn = 1, TriggerStateIgnore = 2 };

// One input occurrence. The mapping's stored event says what it listens to
// and is the receiver of matches (the wildcards live on the stored side);
// the incoming event turns the input into a state and a value.
class CTriggerEvent
{
public:
    virtual ~CTriggerEvent() = default;

    // The EVENT element with its DATA attribute.
    virtual bool save(QXmlStreamWriter &writer) = 0;
    // Reads DATA of the EVENT element the reader stands on.
    virtual bool load(QXmlStreamReader &reader) = 0;
    virtual QString displayText() const;
    virtual bool matches(const CTriggerEvent *other) const;
    virtual TriggerState stateFor(const CTriggerSettings *settings) const;
    virtual double valueFor(const CTriggerSettings *settings) const = 0;
    virtual QString toString() const = 0;

    int kind() const { return m_kind; }
    TriggerState state() const { return TriggerState(m_state); }
    void setState(TriggerState state) { m_state = state; }

protected:
    explicit CTriggerEvent(int kind) : m_kind(kind) {}
    CTriggerEvent(const CTriggerEvent &other) = default;
    CTriggerEvent &operator=(const CTriggerEvent &) = default;

    quint8 m_state = TriggerStateOn;
    int m_kind;
};

// The kinds differ only in their key: how it is written, shown, compared,
// and what value and state an input of it gives. Those are defined per key
// type next to the template's members in CTriggerEvent.cpp.
template <typename Key, TriggerEventKind Kind>
class CTriggerEventOf : public CTriggerEvent
{
public:
    // As before loading: key at its defaults, state On.
    CTriggerEventOf() : CTriggerEvent(Kind) {}
    // An incoming input: the state follows from it.
    explicit CTriggerEventOf(const Key &key);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    TriggerState stateFor(const CTriggerSettings *settings) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const Key &key() const { return m_key; }

protected:
    Key m_key;
};

// A key on the computer keyboard; while it is held the mouse may drive the
// value.
struct CKeyboardTriggerKey
{
    QString text;
    // Cursor position minus the position when the key went down, pixels.
    QPointF mouseDelta;
    // 6 key press, 7 key release, 5 mouse moved while the key is held.
    int eventType = 0;
};

class CTriggerEventKeyboard : public CTriggerEventOf<CKeyboardTriggerKey, TriggerEventKeyboard>
{
public:
    enum { KeyPress = 6, KeyRelease = 7, MouseMove = 5 };

    CTriggerEventKeyboard() = default;
    CTriggerEventKeyboard(const QString &text, const QPointF &mouseDelta, int eventType)
        : CTriggerEventOf(CKeyboardTriggerKey{text, mouseDelta, eventType})
    {
    }
};

using CTriggerEventMidi = CTriggerEventOf<CMidiMessage, TriggerEventMidi>;

// A touch control moved on a touch page, named by its UUID.
struct CTouchTriggerKey
{
    QString uuid;
    double value = 0.0;
};

class CTriggerEventTouch : public CTriggerEventOf<CTouchTriggerKey, TriggerEventTouch>
{
public:
    CTriggerEventTouch() = default;
    // Takes the control's value, except for an incremental wheel, whose
    // step is the given value.
    CTriggerEventTouch(CTriggerTouchControl *control, double value);

    // A mapping's touch event is known by its control's UUID alone.
    const QString &key() const { return m_key.uuid; }
    double value() const { return m_key.value; }
    // Resolved at each call: a control that went away is not found.
    CTriggerTouchControl *control() const;
    QColor color() const;
    QPointF position() const;
};

using CTriggerEventOSC = CTriggerEventOf<QOscMessage, TriggerEventOsc>;

struct CDmxTriggerKey
{
    // 0 stands for any device.
    uint deviceSerial = 0;
    int universe = 0;
    int channel = 0;
    int value = 0;
    QString deviceLabel = QStringLiteral("Any");
};

using CTriggerEventDMX = CTriggerEventOf<CDmxTriggerKey, TriggerEventDmx>;

struct CPortTriggerKey
{
    // 1 for a device's button inputs, 0 for its single port value.
    int portKind = 0;
    // 0 stands for any device.
    int deviceSerial = 0;
    int port = 0;
    int value = 0;
    QString deviceLabel = QStringLiteral("Any");
};

using CTriggerEventPort = CTriggerEventOf<CPortTriggerKey, TriggerEventPort>;

extern template class CTriggerEventOf<CKeyboardTriggerKey, TriggerEventKeyboard>;
extern template class CTriggerEventOf<CMidiMessage, TriggerEventMidi>;
extern template class CTriggerEventOf<CTouchTriggerKey, TriggerEventTouch>;
extern template class CTriggerEventOf<QOscMessage, TriggerEventOsc>;
extern template class CTriggerEventOf<CDmxTriggerKey, TriggerEventDmx>;
extern template class CTriggerEventOf<CPortTriggerKey, TriggerEventPort>;

// The default-made event of a kind (as before loading); null outside 0..5.
CTriggerEvent *createTriggerEvent(int kind);
