#pragma once

#include "CTriggerEvent.h"
#include "CTriggerTarget.h"

#include <QString>
#include <QStringList>

class QXmlStreamReader;
class QXmlStreamWriter;
class CTriggerSettings;

// The "what" of a trigger mapping: a type code from the catalogue and the
// target it acts on. Six families implement the codes; every state an
// action shows is read from the model on demand.
class CTriggerAction
{
public:
    // No value: nothing to feed back.
    static constexpr float NoValue = -255.0f;

    explicit CTriggerAction(int type);
    virtual ~CTriggerAction() = default;

    // The ACTION element.
    virtual bool save(QXmlStreamWriter &writer) = 0;
    // Reads the attributes (and children) of the ACTION element the reader
    // stands on.
    virtual bool load(QXmlStreamReader &reader) = 0;
    virtual float currentValue(const CTriggerSettings &settings) = 0;
    // The catalogue's columns for the action's code: the families share
    // them, so none answers for itself.
    virtual bool isAnalog() const;
    virtual bool hasFeedbackState() const;
    virtual int kind() const = 0;
    virtual bool perform(const CTriggerEvent &event, CTriggerSettings &settings) = 0;
    virtual QStringList targetModes() const;
    // Index 0 is off.
    virtual QStringList stateLabels() const;

    int getType() const { return m_type; }
    const CTriggerTarget &getTarget() const { return m_target; }
    void setTarget(const CTriggerTarget &target) { m_target = target; }

    // The action with its target under the settings' target mode, as the
    // mapping editor lists it.
    QString description(const CTriggerSettings &settings) const;

    // The first control on screen of this code whose target this action's
    // target matches shows the value.
    void syncControl(double value, const CTriggerSettings &settings) const;

    // What the level and switch rules decided.
    enum RuleResult {
        RuleSet,       // the new value is to be written
        RuleRefused,   // perform answers false, nothing changes
        RuleUnchanged  // the parameter is left alone
    };

    // The shared rule of every continuous parameter on the 0..1 scale: c the
    // current value, v and s the event's value and state under the settings.
    static RuleResult levelRule(double c, double v, int s, const CTriggerSettings &settings, double &n);
    // The shared rule of every on/off parameter. The mixer switches follow
    // the value instead of toggling when flash is set.
    static RuleResult switchRule(bool b, double v, int s, const CTriggerSettings &settings, bool &n,
                                 bool flashFollowsValue = false);
    // Where a raw value a lies in minValue..maxValue, inverted when asked;
    // a range of one point reads 1 above it and 0 at or below it.
    static float normalizedValue(double a, const CTriggerSettings &settings);

protected:
    // The attributes every family shares, in file order.
    void writeTypeAttribute(QXmlStreamWriter &writer) const;
    void readTypeAttribute(QXmlStreamReader &reader);

    int m_type;
    CTriggerTarget m_target;
};

QString actionTypeName(int code);
// 0 global, 1 bank, 2 scene, 3 feature, 4 group, 5 selection, 6 none.
int actionTypeCategory(int code);
QString actionKindName(int kind);
// The catalogue's analog and feedback columns; false for unknown codes.
bool actionTypeIsAnalog(int code);
bool actionTypeHasFeedbackState(int code);

// The family of the code's category with that code; null for category 6.
CTriggerAction *createTriggerAction(int code);
