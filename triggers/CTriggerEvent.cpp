#include "CTriggerEvent.h"

#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"

#include <QDebug>
#include <QLocale>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

QString shortest(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

int fieldInt(const QStringList &fields, int i)
{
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

} // namespace

// ---------------------------------------------------------------- base

QString CTriggerEvent::displayText() const
{
    return QString();
}

bool CTriggerEvent::matches(const CTriggerEvent *) const
{
    return false;
}

TriggerState CTriggerEvent::stateFor(const CTriggerSettings *) const
{
    return state();
}

double CTriggerEvent::scaled(double x, const CTriggerSettings &s)
{
    const double y = s.invert ? 1.0 - x : x;
    const double range = double(s.maxValue - s.minValue);
    const double n = std::floor((range * y + double(s.minValue)) * 1000.0 + 0.5);
    return n / 1000.0;
}

double CTriggerEvent::step(double v, const CTriggerSettings &s)
{
    return s.invert ? -v : v;
}

QString CTriggerEvent::readData(QXmlStreamReader &reader)
{
    return reader.attributes().value(QLatin1String("DATA")).toString();
}

void CTriggerEvent::writeData(QXmlStreamWriter &writer, const QString &data)
{
    writer.writeStartElement(QStringLiteral("EVENT"));
    writer.writeAttribute(QStringLiteral("DATA"), data);
    writer.writeEndElement();
}

CTriggerEvent *createTriggerEvent(int kind)
{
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

// ---------------------------------------------------------------- keyboard

CTriggerEventKeyboard::CTriggerEventKeyboard() : CTriggerEvent(TriggerEventKeyboard) {}

CTriggerEventKeyboard::CTriggerEventKeyboard(const QString &text, const QPointF &mouseDelta, int eventType)
    : CTriggerEvent(TriggerEventKeyboard)
{
    m_key.text = text;
    m_key.mouseDelta = mouseDelta;
    m_key.eventType = eventType;
    m_state = eventType == KeyPress ? TriggerStateOn : TriggerStateOff;
}

bool CTriggerEventKeyboard::save(QXmlStreamWriter &writer)
{
    writeData(writer, m_key.text);
    return true;
}

bool CTriggerEventKeyboard::load(QXmlStreamReader &reader)
{
    m_key.text = readData(reader);
    return true;
}

QString CTriggerEventKeyboard::displayText() const
{
    return m_key.text;
}

bool CTriggerEventKeyboard::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    return static_cast<const CTriggerEventKeyboard *>(other)->m_key.text == m_key.text;
}

TriggerState CTriggerEventKeyboard::stateFor(const CTriggerSettings *settings) const
{
    if (m_key.eventType == MouseMove && !(settings && settings->sMode == ButtonModeMouse))
        return TriggerStateIgnore;
    return state();
}

double CTriggerEventKeyboard::valueFor(const CTriggerSettings *settings) const
{
    if (m_key.eventType == MouseMove && !(settings && settings->sMode == ButtonModeMouse))
        return -1.0;
    if (!settings)
        return stateFor(settings) == TriggerStateOn ? 1.0 : 0.0;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
    case ControlModeRelative:
        if (s.sMode == ButtonModeMouse) {
            const auto *keyboard = dynamic_cast<const CTriggerSettingsKeyboard *>(settings);
            const bool useX = keyboard ? keyboard->useX : true;
            const bool useY = keyboard ? keyboard->useY : false;
            // Screen y grows downwards; moving up raises the value.
            if (useX)
                return m_key.mouseDelta.x() / (s.invert ? -1000.0 : 1000.0);
            if (useY)
                return m_key.mouseDelta.y() / (s.invert ? 1000.0 : -1000.0);
            return 0.0;
        }
        if (s.sMode == ButtonModeValue)
            return s.maxValue;
        if (s.sMode == ButtonModeToggle)
            return stateFor(settings) == TriggerStateOn ? 1.0 : 0.0;
        return 0.0;
    case ControlModeIncremental:
        return stateFor(settings) == TriggerStateOn ? step(s.increment, s) : 0.0;
    default:
        return 0.0;
    }
}

QString CTriggerEventKeyboard::toString() const
{
    return QStringLiteral("CTriggerEventKeyboard(Key(%1), state(%2))").arg(displayText()).arg(int(m_state));
}

// ---------------------------------------------------------------- MIDI

CTriggerEventMidi::CTriggerEventMidi() : CTriggerEvent(TriggerEventMidi) {}

CTriggerEventMidi::CTriggerEventMidi(const CMidiMessage &message)
    : CTriggerEvent(TriggerEventMidi), m_key(message)
{
    const bool off = message.status() == 0x80 || message.data2() == 0;
    m_state = off ? TriggerStateOff : TriggerStateOn;
}

bool CTriggerEventMidi::save(QXmlStreamWriter &writer)
{
    writeData(writer, midiMessageToData(m_key));
    return true;
}

bool CTriggerEventMidi::load(QXmlStreamReader &reader)
{
    m_key = midiMessageFromData(readData(reader));
    return true;
}

QString CTriggerEventMidi::displayText() const
{
    const int command = m_key.status();
    const int channel = m_key.channel() + 1;
    if (command == 0x80 || command == 0x90 || command == 0xA0)
        return QStringLiteral("%1/%2 (%3)").arg(channel).arg(CMidiMessage::noteName(m_key.data1()), m_key.name);
    if (command == 0xB0)
        return QStringLiteral("%1/CC%2 (%3)").arg(channel).arg(m_key.data1()).arg(m_key.name);
    return QStringLiteral("%1/%2 (%3)").arg(channel).arg(m_key.data1()).arg(m_key.name);
}

bool CTriggerEventMidi::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    return m_key.matches(static_cast<const CTriggerEventMidi *>(other)->m_key, false);
}

double CTriggerEventMidi::valueFor(const CTriggerSettings *settings) const
{
    if (!m_key.isValid())
        return -1.0;
    const int v = m_key.data2();
    if (!settings)
        return v;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
        return stateFor(settings) == TriggerStateOn ? 1.0 : 0.0;
    case ControlModeIncremental:
        return stateFor(settings) == TriggerStateOn ? step(s.increment, s) : 0.0;
    case ControlModeRelative:
        return step(float(v - 64) * s.increment, s);
    case ControlModeVRelative: {
        // An absolute knob steps the value towards its own position.
        const bool down = s.currentValue * 127.0f > float(v) || (s.currentValue == 0.0f && v == 0);
        return step(down ? -s.increment : s.increment, s);
    }
    default:
        return scaled(v / 127.0, s);
    }
}

QString CTriggerEventMidi::toString() const
{
    const QString in = QStringLiteral("CH(%1), CMD(%2), NB(%3), V(%4)")
                           .arg(m_key.channel())
                           .arg(m_key.status())
                           .arg(m_key.data1())
                           .arg(m_key.data2());
    return QStringLiteral("CTriggerEventMidi(In(%1)").arg(in);
}

// ---------------------------------------------------------------- touch

CTriggerEventTouch::CTriggerEventTouch() : CTriggerEvent(TriggerEventTouch) {}

CTriggerEventTouch::CTriggerEventTouch(CTriggerTouchControl *control, double value)
    : CTriggerEvent(TriggerEventTouch), m_value(value)
{
    if (control) {
        m_uuid = control->controlUuid();
        if (control->controlType() != CTriggerTouchControl::IncrementalWheel)
            m_value = double(control->value());
    }
    m_state = m_value != 0.0 ? TriggerStateOn : TriggerStateOff;
}

bool CTriggerEventTouch::save(QXmlStreamWriter &writer)
{
    writeData(writer, QStringLiteral("%1:%2").arg(m_uuid, shortest(m_value)));
    return true;
}

bool CTriggerEventTouch::load(QXmlStreamReader &reader)
{
    const QStringList fields = splitTriggerData(readData(reader), 2);
    m_uuid = fieldText(fields, 0);
    m_value = fieldText(fields, 1).toDouble();
    return true;
}

CTriggerTouchControl *CTriggerEventTouch::control() const
{
    return resolveTouchControl(m_uuid);
}

QColor CTriggerEventTouch::color() const
{
    CTriggerTouchControl *c = control();
    return c ? c->color() : QColor();
}

QPointF CTriggerEventTouch::position() const
{
    CTriggerTouchControl *c = control();
    return c ? c->position() : QPointF();
}

QString CTriggerEventTouch::displayText() const
{
    CTriggerTouchControl *c = control();
    if (!c)
        return QString();
    const QString name = c->controlName();
    return QStringLiteral("%1: %2").arg(c->pageName(), name.isEmpty() ? QStringLiteral("-") : name);
}

bool CTriggerEventTouch::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    CTriggerTouchControl *mine = control();
    CTriggerTouchControl *theirs = static_cast<const CTriggerEventTouch *>(other)->control();
    return mine && theirs && mine->controlUuid() == theirs->controlUuid();
}

double CTriggerEventTouch::valueFor(const CTriggerSettings *settings) const
{
    if (!settings)
        return m_value;
    if (settings->cMode == ControlModeRelative)
        return step(double(settings->increment) * m_value, *settings);
    return scaled(m_value, *settings);
}

QString CTriggerEventTouch::toString() const
{
    return QStringLiteral("CTriggerEventTouch(Control(%1), value(%2))").arg(displayText(), shortest(m_value));
}

// ---------------------------------------------------------------- OSC

CTriggerEventOSC::CTriggerEventOSC() : CTriggerEvent(TriggerEventOsc) {}

CTriggerEventOSC::CTriggerEventOSC(const QOscMessage &message)
    : CTriggerEvent(TriggerEventOsc), m_key(message)
{
    const float first = firstValue();
    qDebug().noquote() << QStringLiteral("CTriggerEventOSC value: ") + QString::number(double(first));
    m_state = first != 0.0f ? TriggerStateOn : TriggerStateOff;
}

float CTriggerEventOSC::firstValue() const
{
    return m_key.isEmpty() ? 0.0f : m_key.first().toFloat();
}

bool CTriggerEventOSC::save(QXmlStreamWriter &writer)
{
    // A message without argument is written as one float64, which it reads
    // back as.
    const int type = m_key.isEmpty() ? int(QOscValue::Float64) : m_key.first().type();
    // One arg call: a chained one would fill a %N of the address itself.
    writeData(writer, QStringLiteral("%1:%2").arg(m_key.address(), QString::number(type)));
    return true;
}

bool CTriggerEventOSC::load(QXmlStreamReader &reader)
{
    const QString data = readData(reader);
    const QStringList fields = data.split(QLatin1Char(':'));
    m_key = QOscMessage();
    if (fields.size() < 2) {
        m_key.setAddress(data);
        m_key.append(QOscValue(0.0));
        return true;
    }
    const int type = fields.at(1).toInt();
    if (type < 0 || type > 14)
        return true;
    m_key.setAddress(fields.at(0));
    if (type == QOscValue::Int32 || type == QOscValue::Int64)
        m_key.append(QOscValue(0));
    else if (type == QOscValue::True)
        m_key.append(QOscValue::makeTrue());
    else if (type == QOscValue::False)
        m_key.append(QOscValue::makeFalse());
    else
        m_key.append(QOscValue(0.0));
    return true;
}

QString CTriggerEventOSC::displayText() const
{
    return m_key.address();
}

bool CTriggerEventOSC::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    return static_cast<const CTriggerEventOSC *>(other)->m_key.address() == m_key.address();
}

double CTriggerEventOSC::valueFor(const CTriggerSettings *settings) const
{
    const double x = m_key.size() < 2 ? double(firstValue()) : lastNumericArgument(m_key);
    if (!settings)
        return x;
    if (settings->cMode == ControlModeRelative)
        return step(double(settings->increment) * x, *settings);
    return scaled(x, *settings);
}

QString CTriggerEventOSC::toString() const
{
    return QStringLiteral("CTriggerEventOSC(Key(%1), value(%2))").arg(m_key.address(), shortest(double(firstValue())));
}

// ---------------------------------------------------------------- DMX

CTriggerEventDMX::CTriggerEventDMX() : CTriggerEvent(TriggerEventDmx) {}

CTriggerEventDMX::CTriggerEventDMX(const CDmxTriggerKey &key) : CTriggerEvent(TriggerEventDmx), m_key(key) {}

bool CTriggerEventDMX::save(QXmlStreamWriter &writer)
{
    writeData(writer, QStringLiteral("%1:%2:%3:%4")
                          .arg(m_key.deviceSerial)
                          .arg(m_key.universe)
                          .arg(m_key.channel)
                          .arg(m_key.deviceLabel));
    return true;
}

bool CTriggerEventDMX::load(QXmlStreamReader &reader)
{
    const QStringList fields = splitTriggerData(readData(reader), 4);
    m_key = CDmxTriggerKey();
    m_key.deviceSerial = uint(fieldText(fields, 0).toUInt());
    m_key.universe = fieldInt(fields, 1);
    m_key.channel = fieldInt(fields, 2);
    m_key.deviceLabel = fieldText(fields, 3);
    return true;
}

QString CTriggerEventDMX::displayText() const
{
    return QStringLiteral("U%1.%2 (%3)").arg(m_key.universe + 1).arg(m_key.channel + 1).arg(m_key.deviceLabel);
}

bool CTriggerEventDMX::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    const CDmxTriggerKey &o = static_cast<const CTriggerEventDMX *>(other)->m_key;
    return (m_key.deviceSerial == 0 || m_key.deviceSerial == o.deviceSerial) && m_key.universe == o.universe
           && m_key.channel == o.channel;
}

double CTriggerEventDMX::valueFor(const CTriggerSettings *settings) const
{
    const int v = m_key.value;
    if (!settings)
        return v / 255.0;
    const CTriggerSettings &s = *settings;
    switch (s.cMode) {
    case ControlModeButton:
        return stateFor(settings);
    case ControlModeIncremental:
        return stateFor(settings) == TriggerStateOn ? step(s.increment, s) : 0.0;
    case ControlModeRelative:
        return 0.0;
    default:
        return scaled(v / 255.0, s);
    }
}

QString CTriggerEventDMX::toString() const
{
    return QStringLiteral("CTriggerEventDMX(Key(%1), value(%2))").arg(displayText()).arg(m_key.value);
}

// ---------------------------------------------------------------- port

CTriggerEventPort::CTriggerEventPort() : CTriggerEvent(TriggerEventPort) {}

CTriggerEventPort::CTriggerEventPort(const CPortTriggerKey &key) : CTriggerEvent(TriggerEventPort), m_key(key)
{
    m_state = key.value != 0 ? TriggerStateOn : TriggerStateOff;
}

bool CTriggerEventPort::save(QXmlStreamWriter &writer)
{
    writeData(writer, QStringLiteral("%1:%2:%3").arg(m_key.deviceSerial).arg(m_key.port).arg(m_key.deviceLabel));
    return true;
}

bool CTriggerEventPort::load(QXmlStreamReader &reader)
{
    const QStringList fields = splitTriggerData(readData(reader), 3);
    m_key = CPortTriggerKey();
    m_key.deviceSerial = fieldInt(fields, 0);
    m_key.port = fieldInt(fields, 1);
    if (fields.size() >= 3)
        m_key.deviceLabel = fields.at(2);
    return true;
}

QString CTriggerEventPort::displayText() const
{
    if (m_key.portKind == 1) {
        const QString name = CTriggerHost::instance()->inputPortName(m_key.deviceSerial, m_key.port);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("P%1 (%2)").arg(m_key.port).arg(m_key.deviceLabel);
}

bool CTriggerEventPort::matches(const CTriggerEvent *other) const
{
    if (!other || other->kind() != kind())
        return false;
    const CPortTriggerKey &o = static_cast<const CTriggerEventPort *>(other)->m_key;
    return (m_key.deviceSerial == 0 || m_key.deviceSerial == o.deviceSerial) && m_key.port == o.port;
}

double CTriggerEventPort::valueFor(const CTriggerSettings *) const
{
    return 0.0;
}

QString CTriggerEventPort::toString() const
{
    return QStringLiteral("CTriggerEventPort(Key(%1), value(%2))").arg(displayText()).arg(m_key.value);
}
