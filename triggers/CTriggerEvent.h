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

    // The point of minValue..maxValue that x (0..1) designates, to the
    // nearest thousandth.
    static double scaled(double x, const CTriggerSettings &settings);
    static double step(double s, const CTriggerSettings &settings);
    // DATA of the EVENT element the reader stands on.
    static QString readData(QXmlStreamReader &reader);
    static void writeData(QXmlStreamWriter &writer, const QString &data);

    quint8 m_state = TriggerStateOn;
    int m_kind;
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

class CTriggerEventKeyboard : public CTriggerEvent
{
public:
    enum { KeyPress = 6, KeyRelease = 7, MouseMove = 5 };

    CTriggerEventKeyboard();
    CTriggerEventKeyboard(const QString &text, const QPointF &mouseDelta, int eventType);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    TriggerState stateFor(const CTriggerSettings *settings) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const CKeyboardTriggerKey &key() const { return m_key; }

private:
    CKeyboardTriggerKey m_key;
};

class CTriggerEventMidi : public CTriggerEvent
{
public:
    CTriggerEventMidi();
    explicit CTriggerEventMidi(const CMidiMessage &message);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const CMidiMessage &key() const { return m_key; }

private:
    CMidiMessage m_key;
};

class CTriggerEventTouch : public CTriggerEvent
{
public:
    CTriggerEventTouch();
    // Takes the control's value, except for an incremental wheel, whose
    // step is the given value.
    CTriggerEventTouch(CTriggerTouchControl *control, double value);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const QString &key() const { return m_uuid; }
    double value() const { return m_value; }
    // Resolved at each call: a control that went away is not found.
    CTriggerTouchControl *control() const;
    QColor color() const;
    QPointF position() const;

private:
    QString m_uuid;
    double m_value = 0.0;
};

class CTriggerEventOSC : public CTriggerEvent
{
public:
    CTriggerEventOSC();
    explicit CTriggerEventOSC(const QOscMessage &message);
    CTriggerEventOSC(const CTriggerEventOSC &other) = default;

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const QOscMessage &key() const { return m_key; }

private:
    // The first argument as float; 0 for a message without one.
    float firstValue() const;

    QOscMessage m_key;
};

struct CDmxTriggerKey
{
    // 0 stands for any device.
    uint deviceSerial = 0;
    int universe = 0;
    int channel = 0;
    int value = 0;
    QString deviceLabel = QStringLiteral("Any");
};

class CTriggerEventDMX : public CTriggerEvent
{
public:
    CTriggerEventDMX();
    explicit CTriggerEventDMX(const CDmxTriggerKey &key);
    CTriggerEventDMX(const CTriggerEventDMX &other) = default;

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const CDmxTriggerKey &key() const { return m_key; }

private:
    CDmxTriggerKey m_key;
};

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

class CTriggerEventPort : public CTriggerEvent
{
public:
    CTriggerEventPort();
    explicit CTriggerEventPort(const CPortTriggerKey &key);
    CTriggerEventPort(const CTriggerEventPort &other) = default;

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    QString displayText() const override;
    bool matches(const CTriggerEvent *other) const override;
    double valueFor(const CTriggerSettings *settings) const override;
    QString toString() const override;

    const CPortTriggerKey &key() const { return m_key; }

private:
    CPortTriggerKey m_key;
};

// The default-made event of a kind (as before loading); null outside 0..5.
CTriggerEvent *createTriggerEvent(int kind);
