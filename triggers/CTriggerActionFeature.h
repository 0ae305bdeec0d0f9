#pragma once

#include "CTriggerAction.h"

// Feature actions: channels, presets, colours and positions of beams.
// What each code does to the model comes with the family's own work; until
// then perform changes nothing and currentValue has no value.
class CTriggerActionFeature : public CTriggerAction
{
public:
    explicit CTriggerActionFeature(int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    bool isAnalog() const override;
    bool hasFeedbackState() const override;
    int kind() const override { return 3; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;
};
