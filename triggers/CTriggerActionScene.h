#pragma once

#include "CTriggerAction.h"

// Scene actions: start and release, pause, direction, jumps and the play
// settings of live scenes. One action reaches one scene, the selected one, a
// scene by number, a whole bank or a place in the bank on screen, by the
// mapping's target mode; perform runs under the engine lock.
class CTriggerActionScene : public CTriggerAction
{
public:
    explicit CTriggerActionScene(int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    bool isAnalog() const override;
    bool hasFeedbackState() const override;
    int kind() const override { return 2; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;
};
