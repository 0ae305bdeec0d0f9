#pragma once

#include "CTriggerAction.h"

// Show-wide actions: pages, panels, snapshots, master speed and pause, tempo.
// What each code does to the model comes with the family's own work; until
// then perform changes nothing and currentValue has no value.
class CTriggerActionGlobal : public CTriggerAction
{
public:
    explicit CTriggerActionGlobal(int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    bool isAnalog() const override;
    bool hasFeedbackState() const override;
    int kind() const override { return 0; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;
};
