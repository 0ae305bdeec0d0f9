/*
 * Ties one input event to one action: it tests incoming events, performs the action and reports
 * the resulting value back to the device or control. A mapping is either built from an action and
 * an event, which gives it default settings, or filled by load(). process() checks an incoming
 * event against the stored one, lets the action perform with the settings and records the current
 * value. Feedback runs the other way, from a value to a MIDI message, a touch control or an OSC
 * message, chosen by the kind of the stored event. The mapping owns its event and settings, but
 * not the action.
 */
#include "CTriggerMapping.h"

#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "CTriggerTouchControl.h"
#include "QOscMessage.h"
#include "TriggerActionCode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// The class must match the event kind, since the default settings are filled through a static_cast
// for MIDI. An unknown kind gives null.
CTriggerSettings *createSettings(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return new CTriggerSettingsKeyboard;
    case TriggerEventMidi:
        return new CTriggerSettingsMIDI;
    case TriggerEventTouch:
        return new CTriggerSettingsTouch;
    case TriggerEventOsc:
        return new CTriggerSettingsOSC;
    case TriggerEventDmx:
        return new CTriggerSettingsDMX;
    case TriggerEventPort:
        return new CTriggerSettingsPort;
    default:
        return nullptr;
    }
}

void setModes(CTriggerSettings *s, int sMode, int cMode)
{
    s->sMode = sMode;
    s->cMode = cMode;
}

// The on/off state an analog value stands for, by the button mode; -1 when
// the mode gives none.
int analogState(float value, const CTriggerSettings &s)
{
    // With minValue 0, a toggle shows 0.3 as on and 0 as off. In value mode with maxValue 1 just
    // the exact 1.0 is on, so 0.99 is off.
    if (s.sMode == ButtonModeToggle)
        return value > s.minValue ? 1 : 0;
    if (s.sMode == ButtonModeValue)
        return value == s.maxValue ? 1 : 0;
    return -1;
}

} // namespace

CTriggerMapping::CTriggerMapping(CTriggerAction *action, CTriggerEvent *event) : m_action(action), m_event(event)
{
    makeDefaultSettings();
}

CTriggerMapping::~CTriggerMapping()
{
    // The action is left alone, because it belongs to the pool it was registered with.
    delete m_event;
    delete m_settings;
}

void CTriggerMapping::makeDefaultSettings()
{
    // A mapping created without an event or action gets no settings here; load() can supply all
    // three.
    if (!m_event || !m_action)
        return;
    const bool analog = m_action->isAnalog();
    const int code = m_action->getType();
    CTriggerSettings *s = createSettings(m_event->kind());
    if (!s)
        return;
    m_settings = s;

    switch (m_event->kind()) {
    case TriggerEventMidi: {
        auto *midi = static_cast<CTriggerSettingsMIDI *>(s);
        const CMidiMessage &message = static_cast<CTriggerEventMidi *>(m_event)->key();
        // One feedback message for each state label, its value being the state's index: an action
        // with three labels gets copies of the event's message with values 0, 1 and 2.
        // sendFeedback picks from this list by state.
        const int states = m_action->stateLabels().size();
        for (int i = 0; i < states; ++i) {
            CMidiMessage copy = message;
            copy.setValue(i);
            midi->feedbackMessages.append(copy);
        }
        // Feedback goes to the device the event came from when its output is open, otherwise to
        // every device.
        CMidiDevice *device = CMidiManager::instance()->deviceByName(message.name);
        midi->deviceOut = device && device->isOutputOpen() ? message.name : QStringLiteral("All");
        if (message.isNote()) {
            setModes(s, ButtonModeToggle, ControlModeButton);
        } else if (message.isControlChange()) {
            // Feedback scales 1.0 to byte 127, so the full controller travel corresponds to 0 to
            // 1.
            s->minValue = 0.0f;
            s->maxValue = 1.0f;
            if (analog)
                setModes(s, ButtonModeValue, ControlModeAbsolute);
            else
                setModes(s, ButtonModeToggle, ControlModeButton);
        }
        break;
    }
    case TriggerEventTouch: {
        CTriggerTouchControl *control = static_cast<CTriggerEventTouch *>(m_event)->control();
        // An event without a control takes the default branch, which leaves the modes as the
        // settings class set them.
        switch (control ? control->controlType() : -1) {
        case CTriggerTouchControl::Button:
            setModes(s, ButtonModeToggle, ControlModeButton);
            break;
        case CTriggerTouchControl::Fader:
        case CTriggerTouchControl::Dial:
            setModes(s, ButtonModeValue, ControlModeAbsolute);
            break;
        case CTriggerTouchControl::IncrementalWheel:
            // A wheel reports movement, so an analog action is changed relative to its present
            // value; another action treats the wheel like a button.
            setModes(s, ButtonModeValue, analog ? ControlModeRelative : ControlModeButton);
            s->increment = 1.0f;
            break;
        default:
            break;
        }
        s->flash = true;
        break;
    }
    case TriggerEventOsc:
        if (analog)
            setModes(s, ButtonModeValue, ControlModeAbsolute);
        else
            setModes(s, ButtonModeToggle, ControlModeButton);
        break;
    case TriggerEventDmx:
        setModes(s, analog ? ButtonModeValue : ButtonModeToggle, ControlModeAbsolute);
        break;
    case TriggerEventPort:
        setModes(s, analog ? ButtonModeValue : ButtonModeToggle, ControlModeButton);
        break;
    default:
        break;
    }

    // A scene set to flash passes this on to the settings and, for a touch event, to the control
    // as well, so both behave alike. A ScenePlay action never reaches the hasFeedbackState test
    // below.
    if (code == TriggerCode::ScenePlay) {
        CSceneLive *scene = m_action->getTarget().getSceneLive();
        if (scene && scene->liveSettings().flash()) {
            s->flash = true;
            if (CTriggerTouchControl *control = touchControl())
                control->setFlashMode(true);
        }
    } else if (!m_action->hasFeedbackState()) {
        s->flash = true;
    }

    // These four actions start with tMode 1 whatever the event kind; the others keep the value
    // from the settings class.
    if (code == TriggerCode::FeatureFan || code == TriggerCode::PreviousPreset || code == TriggerCode::NextPreset
        || code == TriggerCode::FeatureValue)
        s->tMode = 1;
}

bool CTriggerMapping::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("SHORTCUT"));
    // The event kind goes on the outer element because load() needs it before the children, to
    // create the right event and settings classes. The event, action and settings must all exist
    // when saving.
    writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_event->kind()));
    m_event->save(writer);
    m_action->save(writer);
    m_settings->save(writer);
    writer.writeEndElement();
    return true;
}

bool CTriggerMapping::load(QXmlStreamReader &reader)
{
    // The reader must stand on the SHORTCUT start tag, as the attributes are taken from the
    // current element.
    const int kind = reader.attributes().value(QLatin1String("TYPE")).toInt();
    CTriggerEvent *event = nullptr;
    CTriggerAction *action = nullptr;
    CTriggerSettings *settings = nullptr;
    bool eventLoaded = false;
    bool settingsLoaded = false;

    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        // Stopping at the closing tag leaves the reader ready for the caller's next element.
        if (reader.isEndElement() && reader.name() == QLatin1String("SHORTCUT"))
            break;
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("EVENT")) {
            // If an element occurs twice the last one wins, and the earlier object is freed first.
            delete event;
            event = createTriggerEvent(kind);
            // An event that fails to load is kept and only lowers the return value, whereas an
            // action that fails is dropped, which makes the whole mapping fail below.
            eventLoaded = event && event->load(reader);
        } else if (reader.name() == QLatin1String("ACTION")) {
            delete action;
            action = createTriggerAction(reader.attributes().value(QLatin1String("TYPE")).toInt());
            if (action && !action->load(reader)) {
                delete action;
                action = nullptr;
            }
        } else if (reader.name() == QLatin1String("SETTINGS")) {
            delete settings;
            settings = createSettings(kind);
            settingsLoaded = settings && settings->load(reader);
        } else {
            reader.skipCurrentElement();
        }
    }

    // All three parts are needed. The action is deleted here too, because it has not been
    // registered and no pool holds it yet.
    if (!event || !action || !settings) {
        delete event;
        delete action;
        delete settings;
        m_event = nullptr;
        m_action = nullptr;
        m_settings = nullptr;
        return false;
    }

    m_event = event;
    m_action = action;
    m_settings = settings;
    if (CTriggerHost *host = CTriggerHost::instance())
        host->registerAction(action);

    if (auto *midi = dynamic_cast<CTriggerSettingsMIDI *>(settings)) {
        if (event->kind() == TriggerEventMidi) {
            const CMidiMessage &message = static_cast<CTriggerEventMidi *>(event)->key();
            const int states = action->stateLabels().size();
            // Files may hold fewer messages than the action has states. With one stored message
            // and two states, one copy of the event's message is added, so that state 1 also finds
            // an entry in sendFeedback.
            while (midi->feedbackMessages.size() < states)
                midi->feedbackMessages.append(message);
        }
    }
    // False can also mean that the mapping is complete and registered but its event or settings
    // did not load fully.
    return eventLoaded && settingsLoaded;
}

bool CTriggerMapping::process(const CTriggerEvent &incoming)
{
    if (!m_action || !m_event || !m_settings)
        return false;
    // The incoming event is read through this mapping's own settings, so one event can be ignored
    // here and still act through another mapping.
    if (incoming.stateFor(m_settings) == TriggerStateIgnore)
        return false;
    if (!m_event->matches(&incoming))
        return false;
    // A value that is not a number sets nothing: no level, time or state
    // can be taken from it.
    if (std::isnan(incoming.valueFor(m_settings)))
        return false;
    const bool result = m_action->perform(incoming, *m_settings);
    // Read back from the action, not copied from the event, so it holds what the action actually
    // reached, even when perform returned false.
    m_settings->currentValue = m_action->currentValue(*m_settings);
    return result;
}

CTriggerTouchControl *CTriggerMapping::touchControl() const
{
    // The kind check is what makes the static_cast below valid; other events give null, which
    // callers use as "no touch control".
    if (!m_event || m_event->kind() != TriggerEventTouch)
        return nullptr;
    return static_cast<CTriggerEventTouch *>(m_event)->control();
}

void CTriggerMapping::sendMidi(const CMidiMessage &message) const
{
    const auto *midi = dynamic_cast<const CTriggerSettingsMIDI *>(m_settings);
    // An empty name or "No" turns feedback off, "All" reaches every device, and anything else must
    // equal a device's full name. Null settings end here too, since the cast of a null pointer
    // gives null.
    if (!midi || midi->deviceOut.isEmpty() || midi->deviceOut == QLatin1String("No"))
        return;
    const bool all = midi->deviceOut == QLatin1String("All");
    const QList<CMidiDevice *> devices = CMidiManager::instance()->devices();
    for (CMidiDevice *device : devices) {
        if (all || device->fullName() == midi->deviceOut)
            device->send(message);
    }
}

void CTriggerMapping::sendFeedback(float value)
{
    if (!m_event || !m_action || !m_settings)
        return;
    const CTriggerSettings &s = *m_settings;
    const bool analog = m_action->isAnalog();
    const bool noValue = value == CTriggerAction::NoValue;

    switch (m_event->kind()) {
    case TriggerEventMidi: {
        const auto *midi = dynamic_cast<const CTriggerSettingsMIDI *>(m_settings);
        if (!midi || midi->feedbackMessages.isEmpty())
            return;
        const QList<CMidiMessage> &messages = midi->feedbackMessages;
        const CMidiMessage &stored = static_cast<CTriggerEventMidi *>(m_event)->key();
        CMidiMessage message;
        if (analog) {
            if (noValue)
                return;
            if (stored.isNote()) {
                const int state = analogState(value, s);
                // A note can only show on or off. If the button mode gives no state, any value
                // above 0 counts as on, so 0.2 picks message 1 and 0 picks message 0.
                const int index = state >= 0 ? state : (value > 0.0f ? 1 : 0);
                if (index >= messages.size())
                    return;
                message = messages.at(index);
            } else {
                // Values outside 0..1 would wrap into another byte on the wire.
                const int byte = int(std::floor(value * 127.0f + 0.5f));
                // The first message serves as a template and just its value changes. A level of
                // 0.5 gives 63.5 + 0.5, so 64; 1.0 gives 127; 1.2 gives 152 and is limited to 127.
                message = messages.first();
                message.setValue(std::max(0, std::min(127, byte)));
            }
        } else {
            const int i = int(value);
            // NoValue is tested before the range, as it is a marker and not a state: the first
            // message goes out with value 0. Otherwise the value is the index, so 1 sends the
            // second message and an index past the list sends nothing.
            if (i == int(CTriggerAction::NoValue)) {
                message = messages.first();
                message.setValue(0);
            } else if (i >= 0 && i < messages.size()) {
                message = messages.at(i);
            } else {
                return;
            }
        }
        if (message.isValid())
            sendMidi(message);
        return;
    }
    case TriggerEventTouch: {
        CTriggerTouchControl *control = touchControl();
        if (noValue || !control)
            return;
        if (analog) {
            float shown = value;
            // A button cannot show a level, so the value is reduced to on or off. When the mode
            // gives no state the button keeps its value and the app is just notified. Faders and
            // the other controls take the value as it is.
            if (control->controlType() == CTriggerTouchControl::Button) {
                const int state = analogState(value, s);
                if (state < 0) {
                    control->notifyApp();
                    return;
                }
                shown = float(state);
            }
            control->setValue(shown);
        } else {
            control->setState(int(value) != 0);
        }
        control->notifyApp();
        return;
    }
    case TriggerEventOsc: {
        if (noValue)
            return;
        CTriggerHost *host = CTriggerHost::instance();
        if (!host)
            return;
        // The reply goes to the address the event listens on. Actions with states send an integer,
        // analog ones a float, except in toggle mode, where 0.4 above a minValue of 0 is sent as
        // the integer 1.
        QOscMessage message(static_cast<CTriggerEventOSC *>(m_event)->key().address());
        if (!analog)
            message.append(QOscValue(int(value)));
        else if (s.sMode == ButtonModeToggle)
            message.append(QOscValue(int(value > s.minValue)));
        else
            message.append(QOscValue(value));
        host->sendOsc(message);
        return;
    }
    default:
        return;
    }
}

void CTriggerMapping::refreshFeedback()
{
    // Takes the value fresh from the action, not from the stored currentValue, which is as old as
    // the last process() call.
    if (m_action && m_settings)
        sendFeedback(m_action->currentValue(*m_settings));
}

void CTriggerMapping::clearFeedback()
{
    if (!m_event || !m_action)
        return;
    switch (m_event->kind()) {
    case TriggerEventMidi: {
        // Clearing uses the event's own message with value 0, not the feedback list, so it works
        // even when that list is empty.
        CMidiMessage message = static_cast<CTriggerEventMidi *>(m_event)->key();
        message.setValue(0);
        sendMidi(message);
        return;
    }
    case TriggerEventTouch:
        if (CTriggerTouchControl *control = touchControl()) {
            // The same split as in sendFeedback: analog actions drive the control's value, the
            // others its on/off state.
            if (m_action->isAnalog())
                control->setValue(0.0f);
            else
                control->setState(false);
            control->refreshWidget();
        }
        return;
    case TriggerEventOsc:
        if (CTriggerHost *host = CTriggerHost::instance()) {
            QOscMessage message(static_cast<CTriggerEventOSC *>(m_event)->key().address());
            message.append(QOscValue(0));
            host->sendOsc(message);
        }
        return;
    // Keyboard, DMX and port events have no feedback path, so there is nothing to clear.
    default:
        return;
    }
}

void CTriggerMapping::sendColorFeedback(const QColor &color)
{
    // touchControl() is null for other event kinds, so this can be called on any mapping; only a
    // colour wheel reacts.
    CTriggerTouchControl *control = touchControl();
    if (control && control->controlType() == CTriggerTouchControl::ColorWheel) {
        control->setColor(color);
        control->refreshWidget();
    }
}

void CTriggerMapping::sendPositionFeedback(const QPointF &point)
{
    // Works like the colour feedback, but for the XY grid. Neither method touches the settings or
    // the stored current value.
    CTriggerTouchControl *control = touchControl();
    if (control && control->controlType() == CTriggerTouchControl::XYGrid) {
        control->setPosition(point);
        control->refreshWidget();
    }
}
