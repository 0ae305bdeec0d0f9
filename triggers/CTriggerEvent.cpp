/*
 * Turns inputs of six kinds (keyboard, MIDI, touch, OSC, DMX, port) into a state and a value that
 * mappings can use, and reads and writes what a mapping listens to. One class template carries the
 * common behaviour and hands each question to a free function chosen by the key's type. An
 * incoming event gets its state from its key when it is made; its value is worked out only when
 * asked for, from the key, that state and the mapping's settings. Absolute inputs go through
 * scaled, relative and incremental ones through step, so range limits and inversion are handled in
 * those two places.
 */
#include "CTriggerEvent.h"

#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "CheckedValue.h"
#include "LogLimit.h"

#include <QDebug>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace {

QString shortest(double v)
{
    // Writes the fewest digits that read back as the same double, so 0.1 stays "0.1" and a saved
    // value survives loading.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

int fieldInt(const QStringList &fields, int i)
{
    // A missing field and a field that is not a number both give 0.
    return i < fields.size() ? fields.at(i).toInt() : 0;
}

QString fieldText(const QStringList &fields, int i)
{
    return i < fields.size() ? fields.at(i) : QString();
}

// The last numeric argument, by type; arguments of other types leave the
// value as it was.
double lastNumericArgument(const QOscMessage &message)
{
    double x = 0.0;
    for (const QOscValue &arg : message) {
        switch (arg.type()) {
        case QOscValue::Float32:
        case QOscValue::Float64:
            x = arg.toDouble();
            break;
        case QOscValue::Int32:
            x = arg.toInt32();
            break;
        case QOscValue::Int64:
            x = double(arg.toInt64());
            break;
        case QOscValue::True:
            x = 1.0;
            break;
        case QOscValue::False:
            x = 0.0;
            break;
        default:
            break;
        }
    }
    return x;
}

// The point of minValue..maxValue that x designates, to the nearest
// thousandth. Values from outside may lie anywhere (a MIDI data byte past
// 127, an OSC infinity): x is held to 0..1 first, so the level stays within
// the range and an empty range gives its one point, not NaN. NaN stays NaN;
// the mapping drops such an input.
double scaled(double x, const CTriggerSettings &s)
{
    x = ZenValue::clampToRange(x, 0.0, 1.0);
    // Inversion mirrors the input before it is spread over the range, so the result still lies
    // between the same two ends.
    const double y = s.invert ? 1.0 - x : x;
    const double range = double(s.maxValue - s.minValue);
    // For the range 0..10, an input of 64/127 gives 5.03937, then 5039.87 after scaling and adding
    // the half, and 5.039 in the end.
    const double n = std::floor((range * y + double(s.minValue)) * 1000.0 + 0.5);
    return n / 1000.0;
}

// A step taken from an input: no larger than the whole range or the unit,
// whatever the input said. NaN stays NaN.
double step(double v, const CTriggerSettings &s)
{
    // The span never falls below 1: a range of 0..0.5 still lets a step of 1 through, while for
    // 0..10 a step of 25 is cut to 10. Taking the absolute difference keeps the limits in order
    // when the minimum is above the maximum.
    const double span = std::fmax(1.0, std::fabs(double(s.maxValue) - double(s.minValue)));
    const double held = ZenValue::clampToRange(v, -span, span);
    // Inversion turns the direction of a step round; unlike in scaled there is no range to mirror
    // it in.
    return s.invert ? -held : held;
}

// Without settings nothing says the range; only what no float can hold is
// cut.
double finiteInput(double v)
{
    return ZenValue::clampToRange(v, -double(std::numeric_limits<float>::max()),
                                  double(std::numeric_limits<float>::max()));
}

} // namespace

// ---------------------------------------------------------------- base

QString CTriggerEvent::displayText() const
{
    return QString();
}

bool CTriggerEvent::matches(const CTriggerEvent *) const
{
    // An event type that does not override this matches nothing.
    return false;
}

TriggerState CTriggerEvent::stateFor(const CTriggerSettings *) const
{
    return state();
}

CTriggerEvent *createTriggerEvent(int kind)
{
    // The caller owns the new event. Its key is at the defaults and its state is On until load and
    // setState say otherwise.
    switch (kind) {
    case TriggerEventKeyboard:
        return new CTriggerEventKeyboard;
    case TriggerEventMidi:
        return new CTriggerEventMidi;
    case TriggerEventTouch:
        return new CTriggerEventTouch;
    case TriggerEventOsc:
        return new CTriggerEventOSC;
    case TriggerEventDmx:
        return new CTriggerEventDMX;
    case TriggerEventPort:
        return new CTriggerEventPort;
    default:
        return nullptr;
    }
}

// Each key type below answers, by overload: inputState (the state an input
// of it gives), keyData and readKey (the DATA text), keyText (what the
// mapping editor shows), keysMatch (stored against incoming), keyValue and
// keyDebugText. stateFor is the stored state except where a kind says
// otherwise.

namespace {

// The keyboard's overload below is not a template and is preferred over this one; the other key
// types end up here. Functions for a new key type must stand above the template members that call
// them: they live in an unnamed namespace, where lookup by argument type does not find them later.
template <typename Key>
TriggerState keyState(const Key &, TriggerState stored, const CTriggerSettings *)
{
    return stored;
}

// ---------------------------------------------------------------- keyboard

TriggerState inputState(const CKeyboardTriggerKey &key)
{
    // Mouse moves count as Off like releases, though the key is still held; only the press itself
    // is On.
    return key.eventType == CTriggerEventKeyboard::KeyPress ? TriggerStateOn : TriggerStateOff;
}

QString keyData(const CKeyboardTriggerKey &key)
{
    return key.text;
}

void readKey(const QString &data, CKeyboardTriggerKey &key)
{
    key.text = data;
}

QString keyText(const CKeyboardTriggerKey &key)
{
    return key.text;
}

bool keysMatch(const CKeyboardTriggerKey &stored, const CKeyboardTriggerKey &incoming)
{
    return incoming.text == stored.text;
}

bool followsMouse(const CKeyboardTriggerKey &key, const CTriggerSettings *settings)
{
    // Presses and releases pass under all settings. A mouse move passes only for a mapping in
    // mouse mode, and without settings it does not pass.
    return key.eventType != CTriggerEventKeyboard::MouseMove || (settings && settings->sMode == ButtonModeMouse);
}

TriggerState keyState(const CKeyboardTriggerKey &key, TriggerState stored, const CTriggerSettings *settings)
{
    // Ignore is neither On nor Off, so a mapping outside mouse mode does not take a mouse move for
    // the key's release.
    return followsMouse(key, settings) ? stored : TriggerStateIgnore;
}

double keyValue(const CKeyboardTriggerKey &key, TriggerState state, const CTriggerSettings *settings)
{
    // The same test as in keyState: an ignored mouse move has no value, and -1 stands for that.
    if (!followsMouse(key, settings))
        return -1.0;
    if (!settings)
        return state == TriggerStateOn ? 1.0 : 0.0;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
    case ControlModeRelative:
        if (s.sMode == ButtonModeMouse) {
            // Settings of another class carry no axis choice; the horizontal axis is used then.
            // With both axes switched on, x wins.
            const auto *keyboard = dynamic_cast<const CTriggerSettingsKeyboard *>(settings);
            const bool useX = keyboard ? keyboard->useX : true;
            const bool useY = keyboard ? keyboard->useY : false;
            // Screen y grows downwards; moving up raises the value.
            if (useX)
                return step(key.mouseDelta.x() / 1000.0, s);
            // A thousand pixels make a step of 1: 250 pixels upwards is a delta of -250 and gives
            // +0.25, before step limits or inverts it.
            if (useY)
                return step(key.mouseDelta.y() / -1000.0, s);
            return 0.0;
        }
        if (s.sMode == ButtonModeValue)
            return s.maxValue;
        if (s.sMode == ButtonModeToggle)
            return state == TriggerStateOn ? 1.0 : 0.0;
        return 0.0;
    case ControlModeIncremental:
        // Only the press steps; the release gives 0, so one stroke moves the value once.
        return state == TriggerStateOn ? step(s.increment, s) : 0.0;
    default:
        return 0.0;
    }
}

QString keyDebugText(const CKeyboardTriggerKey &key, TriggerState state)
{
    return QStringLiteral("CTriggerEventKeyboard(Key(%1), state(%2))").arg(keyText(key)).arg(int(state));
}

// ---------------------------------------------------------------- MIDI

TriggerState inputState(const CMidiMessage &message)
{
    // Many keyboards send a note-on with velocity 0 instead of a note-off, so a zero second data
    // byte counts as Off too. The same holds for a controller that arrives at 0.
    const bool off = message.status() == 0x80 || message.data2() == 0;
    return off ? TriggerStateOff : TriggerStateOn;
}

QString keyData(const CMidiMessage &message)
{
    return midiMessageToData(message);
}

void readKey(const QString &data, CMidiMessage &message)
{
    message = midiMessageFromData(data);
}

QString keyText(const CMidiMessage &message)
{
    const int command = message.status();
    // Channels are kept from 0 and shown from 1: controller 7 on channel 0 reads "1/CC7", followed
    // by the name in brackets.
    const int channel = message.channel() + 1;
    if (command == 0x80 || command == 0x90 || command == 0xA0)
        return QStringLiteral("%1/%2 (%3)").arg(channel).arg(CMidiMessage::noteName(message.data1()), message.name);
    if (command == 0xB0)
        return QStringLiteral("%1/CC%2 (%3)").arg(channel).arg(message.data1()).arg(message.name);
    return QStringLiteral("%1/%2 (%3)").arg(channel).arg(message.data1()).arg(message.name);
}

bool keysMatch(const CMidiMessage &stored, const CMidiMessage &incoming)
{
    return stored.matches(incoming, false);
}

double keyValue(const CMidiMessage &message, TriggerState state, const CTriggerSettings *settings)
{
    // An invalid message gives -1 under all settings, a number the raw data byte below is not
    // expected to take.
    if (!message.isValid())
        return -1.0;
    const int v = message.data2();
    // Without settings the data byte comes back as it is, not scaled to 0..1 as the DMX value is.
    if (!settings)
        return v;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
        return state == TriggerStateOn ? 1.0 : 0.0;
    case ControlModeIncremental:
        return state == TriggerStateOn ? step(s.increment, s) : 0.0;
    case ControlModeRelative:
        // 64 is the resting point: with an increment of 0.01, a byte of 65 steps by +0.01 and 61
        // by -0.03.
        return step(float(v - 64) * s.increment, s);
    case ControlModeVRelative: {
        // An absolute knob steps the value towards its own position.
        const bool down = s.currentValue * 127.0f > float(v) || (s.currentValue == 0.0f && v == 0);
        return step(down ? -s.increment : s.increment, s);
    }
    default:
        // A data byte past 127 (a running-status slip) is held to the end
        // of the range by scaled.
        return scaled(v / 127.0, s);
    }
}

QString keyDebugText(const CMidiMessage &message, TriggerState)
{
    const QString in = QStringLiteral("CH(%1), CMD(%2), NB(%3), V(%4)")
                           .arg(message.channel())
                           .arg(message.status())
                           .arg(message.data1())
                           .arg(message.data2());
    return QStringLiteral("CTriggerEventMidi(In(%1)").arg(in);
}

// ---------------------------------------------------------------- touch

CTouchTriggerKey touchKey(CTriggerTouchControl *control, double value)
{
    CTouchTriggerKey key;
    key.value = value;
    // Without a control the UUID stays empty and the given value is kept.
    if (control) {
        key.uuid = control->controlUuid();
        if (control->controlType() != CTriggerTouchControl::IncrementalWheel)
            key.value = double(control->value());
    }
    return key;
}

TriggerState inputState(const CTouchTriggerKey &key)
{
    // A wheel's negative step is On as well; only exactly 0 is Off.
    return key.value != 0.0 ? TriggerStateOn : TriggerStateOff;
}

QString keyData(const CTouchTriggerKey &key)
{
    return QStringLiteral("%1:%2").arg(key.uuid, shortest(key.value));
}

void readKey(const QString &data, CTouchTriggerKey &key)
{
    const QStringList fields = splitTriggerData(data, 2);
    key.uuid = fieldText(fields, 0);
    key.value = fieldText(fields, 1).toDouble();
}

QString keyText(const CTouchTriggerKey &key)
{
    CTriggerTouchControl *c = resolveTouchControl(key.uuid);
    // The page and control names are looked up now, so a renamed control shows its new name, and
    // one that cannot be found shows an empty text.
    if (!c)
        return QString();
    const QString name = c->controlName();
    return QStringLiteral("%1: %2").arg(c->pageName(), name.isEmpty() ? QStringLiteral("-") : name);
}

bool keysMatch(const CTouchTriggerKey &stored, const CTouchTriggerKey &incoming)
{
    CTriggerTouchControl *mine = resolveTouchControl(stored.uuid);
    CTriggerTouchControl *theirs = resolveTouchControl(incoming.uuid);
    // Both sides must resolve to a control, so a mapping whose control is gone matches nothing,
    // even when the two UUID texts are equal.
    return mine && theirs && mine->controlUuid() == theirs->controlUuid();
}

double keyValue(const CTouchTriggerKey &key, TriggerState, const CTriggerSettings *settings)
{
    const double x = key.value;
    if (!settings)
        return finiteInput(x);
    if (settings->cMode == ControlModeRelative)
        return step(double(settings->increment) * x, *settings);
    return scaled(x, *settings);
}

QString keyDebugText(const CTouchTriggerKey &key, TriggerState)
{
    return QStringLiteral("CTriggerEventTouch(Control(%1), value(%2))").arg(keyText(key), shortest(key.value));
}

// ---------------------------------------------------------------- OSC

// The first argument as float; 0 for a message without one.
float firstValue(const QOscMessage &message)
{
    return message.isEmpty() ? 0.0f : message.first().toFloat();
}

TriggerState inputState(const QOscMessage &message)
{
    // The first argument alone decides the state, while keyValue takes the last numeric one when
    // there are several.
    const float first = firstValue(message);
    CLogLimit::debug(QStringLiteral("CTriggerEventOSC value"),
                     QStringLiteral("CTriggerEventOSC value: ") + QString::number(double(first)));
    return first != 0.0f ? TriggerStateOn : TriggerStateOff;
}

QString keyData(const QOscMessage &message)
{
    // A message without argument is written as one float64, which it reads
    // back as.
    const int type = message.isEmpty() ? int(QOscValue::Float64) : message.first().type();
    // One arg call: a chained one would fill a %N of the address itself.
    return QStringLiteral("%1:%2").arg(message.address(), QString::number(type));
}

void readKey(const QString &data, QOscMessage &message)
{
    const QStringList fields = data.split(QLatin1Char(':'));
    message = QOscMessage();
    if (fields.size() < 2) {
        // Text without a colon is taken as the address alone, with a float argument of 0.
        message.setAddress(data);
        message.append(QOscValue(0.0));
        return;
    }
    const int type = fields.at(1).toInt();
    // A type outside 0..14 leaves the message just cleared: no address and no argument.
    if (type < 0 || type > 14)
        return;
    message.setAddress(fields.at(0));
    // The argument only stands for its type, so a stored event saves the kind of argument it
    // listens to. Matching looks at the address and not at this value.
    if (type == QOscValue::Int32 || type == QOscValue::Int64)
        message.append(QOscValue(0));
    else if (type == QOscValue::True)
        message.append(QOscValue::makeTrue());
    else if (type == QOscValue::False)
        message.append(QOscValue::makeFalse());
    else
        message.append(QOscValue(0.0));
}

QString keyText(const QOscMessage &message)
{
    return message.address();
}

bool keysMatch(const QOscMessage &stored, const QOscMessage &incoming)
{
    return incoming.address() == stored.address();
}

double keyValue(const QOscMessage &message, TriggerState, const CTriggerSettings *settings)
{
    // A message carrying 1 and 0.25 gives 0.25; a message with one argument goes through
    // firstValue, and an empty one gives 0.
    const double x = message.size() < 2 ? double(firstValue(message)) : lastNumericArgument(message);
    if (!settings)
        return finiteInput(x);
    if (settings->cMode == ControlModeRelative)
        return step(double(settings->increment) * x, *settings);
    return scaled(x, *settings);
}

QString keyDebugText(const QOscMessage &message, TriggerState)
{
    return QStringLiteral("CTriggerEventOSC(Key(%1), value(%2))")
        .arg(message.address(), shortest(double(firstValue(message))));
}

// ---------------------------------------------------------------- DMX

TriggerState inputState(const CDmxTriggerKey &)
{
    // A channel at level 0 is On too, so a fader pulled down to 0 still reaches actions that act
    // only on On.
    return TriggerStateOn;
}

QString keyData(const CDmxTriggerKey &key)
{
    // The label goes in last, so a %N inside it is not filled by a later arg.
    return QStringLiteral("%1:%2:%3:%4").arg(key.deviceSerial).arg(key.universe).arg(key.channel).arg(key.deviceLabel);
}

void readKey(const QString &data, CDmxTriggerKey &key)
{
    const QStringList fields = splitTriggerData(data, 4);
    key = CDmxTriggerKey();
    // Read as unsigned: a serial above 2147483647 would fail to read as int and become 0, which
    // stands for any device.
    key.deviceSerial = uint(fieldText(fields, 0).toUInt());
    key.universe = fieldInt(fields, 1);
    key.channel = fieldInt(fields, 2);
    key.deviceLabel = fieldText(fields, 3);
}

QString keyText(const CDmxTriggerKey &key)
{
    // Universe and channel are kept from 0 and shown from 1: universe 0, channel 9 reads "U1.10".
    return QStringLiteral("U%1.%2 (%3)").arg(key.universe + 1).arg(key.channel + 1).arg(key.deviceLabel);
}

bool keysMatch(const CDmxTriggerKey &stored, const CDmxTriggerKey &incoming)
{
    // Only the stored serial may be the wildcard. An incoming serial of 0 does not match a mapping
    // bound to a particular device.
    return (stored.deviceSerial == 0 || stored.deviceSerial == incoming.deviceSerial)
           && stored.universe == incoming.universe && stored.channel == incoming.channel;
}

double keyValue(const CDmxTriggerKey &key, TriggerState state, const CTriggerSettings *settings)
{
    const int v = key.value;
    if (!settings)
        return v / 255.0;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
        // The state's own number is the value: 1 for On, 0 for Off.
        return state;
    case ControlModeIncremental:
        return state == TriggerStateOn ? step(s.increment, s) : 0.0;
    case ControlModeRelative:
        return 0.0;
    default:
        // A level of 128 on the range 0..1 is 0.50196 and comes out as 0.502.
        return scaled(v / 255.0, s);
    }
}

QString keyDebugText(const CDmxTriggerKey &key, TriggerState)
{
    return QStringLiteral("CTriggerEventDMX(Key(%1), value(%2))").arg(keyText(key)).arg(key.value);
}

// ---------------------------------------------------------------- port

TriggerState inputState(const CPortTriggerKey &key)
{
    return key.value != 0 ? TriggerStateOn : TriggerStateOff;
}

QString keyData(const CPortTriggerKey &key)
{
    return QStringLiteral("%1:%2:%3").arg(key.deviceSerial).arg(key.port).arg(key.deviceLabel);
}

void readKey(const QString &data, CPortTriggerKey &key)
{
    const QStringList fields = splitTriggerData(data, 3);
    key = CPortTriggerKey();
    key.deviceSerial = fieldInt(fields, 0);
    key.port = fieldInt(fields, 1);
    // Data of two fields keeps the label "Any" set by the reset above.
    if (fields.size() >= 3)
        key.deviceLabel = fields.at(2);
}

QString keyText(const CPortTriggerKey &key)
{
    // Button inputs may have a name of their own from the host; an empty name falls back to the
    // port number and device label.
    if (key.portKind == 1) {
        const QString name = CTriggerHost::instance()->inputPortName(key.deviceSerial, key.port);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("P%1 (%2)").arg(key.port).arg(key.deviceLabel);
}

bool keysMatch(const CPortTriggerKey &stored, const CPortTriggerKey &incoming)
{
    return (stored.deviceSerial == 0 || stored.deviceSerial == incoming.deviceSerial) && stored.port == incoming.port;
}

double keyValue(const CPortTriggerKey &, TriggerState, const CTriggerSettings *)
{
    // A port input works through its state alone; its value is 0 under all settings.
    return 0.0;
}

QString keyDebugText(const CPortTriggerKey &key, TriggerState)
{
    return QStringLiteral("CTriggerEventPort(Key(%1), value(%2))").arg(keyText(key)).arg(key.value);
}

} // namespace

// ---------------------------------------------------------------- every kind

template <typename Key, TriggerEventKind Kind>
CTriggerEventOf<Key, Kind>::CTriggerEventOf(const Key &key) : CTriggerEvent(Kind), m_key(key)
{
    // Replaces the On that the base class starts with. Events made by default for loading skip
    // this and stay On.
    m_state = inputState(key);
}

template <typename Key, TriggerEventKind Kind>
bool CTriggerEventOf<Key, Kind>::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("EVENT"));
    // Neither kind nor state is written here, so whoever loads the element must already have made
    // an event of the right kind.
    writer.writeAttribute(QStringLiteral("DATA"), keyData(m_key));
    writer.writeEndElement();
    return true;
}

template <typename Key, TriggerEventKind Kind>
bool CTriggerEventOf<Key, Kind>::load(QXmlStreamReader &reader)
{
    // A missing DATA attribute reaches readKey as empty text, which each key type turns into its
    // own fallback.
    readKey(reader.attributes().value(QLatin1String("DATA")).toString(), m_key);
    return true;
}

template <typename Key, TriggerEventKind Kind>
QString CTriggerEventOf<Key, Kind>::displayText() const
{
    return keyText(m_key);
}

template <typename Key, TriggerEventKind Kind>
bool CTriggerEventOf<Key, Kind>::matches(const CTriggerEvent *other) const
{
    // Equal kinds are what makes the cast below valid, so a kind number must belong to one key
    // type only.
    if (!other || other->kind() != kind())
        return false;
    return keysMatch(m_key, static_cast<const CTriggerEventOf *>(other)->m_key);
}

template <typename Key, TriggerEventKind Kind>
TriggerState CTriggerEventOf<Key, Kind>::stateFor(const CTriggerSettings *settings) const
{
    return keyState(m_key, state(), settings);
}

template <typename Key, TriggerEventKind Kind>
double CTriggerEventOf<Key, Kind>::valueFor(const CTriggerSettings *settings) const
{
    // The state passed on is the one seen under these settings, so Ignore can reach keyValue.
    return keyValue(m_key, stateFor(settings), settings);
}

template <typename Key, TriggerEventKind Kind>
QString CTriggerEventOf<Key, Kind>::toString() const
{
    return keyDebugText(m_key, state());
}

// The header declares these instantiations extern, so other sources link to the code made here. A
// new kind needs a line in both places, and these lines must follow the member definitions.
template class CTriggerEventOf<CKeyboardTriggerKey, TriggerEventKeyboard>;
template class CTriggerEventOf<CMidiMessage, TriggerEventMidi>;
template class CTriggerEventOf<CTouchTriggerKey, TriggerEventTouch>;
template class CTriggerEventOf<QOscMessage, TriggerEventOsc>;
template class CTriggerEventOf<CDmxTriggerKey, TriggerEventDmx>;
template class CTriggerEventOf<CPortTriggerKey, TriggerEventPort>;

// ---------------------------------------------------------------- touch

CTriggerEventTouch::CTriggerEventTouch(CTriggerTouchControl *control, double value)
    : CTriggerEventOf(touchKey(control, value))
{
}

CTriggerTouchControl *CTriggerEventTouch::control() const
{
    return resolveTouchControl(m_key.uuid);
}

QColor CTriggerEventTouch::color() const
{
    CTriggerTouchControl *c = control();
    // Colour and position are read from the control at the time of the call, while the value was
    // taken when the event was made. A control that is gone gives an invalid colour.
    return c ? c->color() : QColor();
}

QPointF CTriggerEventTouch::position() const
{
    CTriggerTouchControl *c = control();
    // A missing control gives (0, 0), which a real position may also be; control() tells the two
    // apart.
    return c ? c->position() : QPointF();
}
