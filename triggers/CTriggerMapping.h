#pragma once

#include <QColor>
#include <QPointF>

class QXmlStreamReader;
class QXmlStreamWriter;
class CMidiMessage;
class CTriggerAction;
class CTriggerEvent;
class CTriggerSettings;
class CTriggerSettingsMIDI;
class CTriggerTouchControl;

// One input tied to one action: the stored event names the input, the
// settings say how it is read. The action belongs to the mapping manager's
// pool; the mapping owns its event and settings. Written as one SHORTCUT.
class CTriggerMapping
{
public:
    CTriggerMapping() = default;
    // Takes the event and makes the default settings of its kind for the
    // action.
    CTriggerMapping(CTriggerAction *action, CTriggerEvent *event);
    ~CTriggerMapping();
    CTriggerMapping(const CTriggerMapping &) = delete;
    CTriggerMapping &operator=(const CTriggerMapping &) = delete;

    CTriggerAction *getAction() const { return m_action; }
    CTriggerEvent *getEvent() const { return m_event; }
    CTriggerSettings *getSettings() const { return m_settings; }
    // Replace without deleting: the undo commands own what they swap.
    void setEvent(CTriggerEvent *event) { m_event = event; }
    void setSettings(CTriggerSettings *settings) { m_settings = settings; }

    // The mapping must be complete.
    bool save(QXmlStreamWriter &writer);
    // The reader stands on a SHORTCUT start element. A mapping that lacks a
    // part afterwards is left empty and answers false.
    bool load(QXmlStreamReader &reader);

    // True when the action ran for the incoming event.
    bool process(const CTriggerEvent &incoming);

    // -255 means no value.
    void sendFeedback(float value);
    void refreshFeedback();
    // The off feedback of the present event, before it is replaced.
    void clearFeedback();
    void sendColorFeedback(const QColor &color);
    void sendPositionFeedback(const QPointF &point);

private:
    void makeDefaultSettings();
    void sendMidi(const CMidiMessage &message) const;
    CTriggerTouchControl *touchControl() const;

    CTriggerAction *m_action = nullptr;
    CTriggerEvent *m_event = nullptr;
    CTriggerSettings *m_settings = nullptr;
};
