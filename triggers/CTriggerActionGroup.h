#pragma once

#include "CTriggerAction.h"

// Group actions: the control panel's current fixture group and the group
// mixers that the engine applies at the end of every tick. The group is
// named by identity ("Group") or by its place in the project's list
// ("Index"); a group named by identity that is gone is looked up by the
// place it had.
class CTriggerActionGroup : public CTriggerAction
{
public:
    explicit CTriggerActionGroup(int type);
    CTriggerActionGroup(CFixtureGroup *group, int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    int kind() const override { return 4; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

    // The group acted on under the target mode; null when there is none.
    CFixtureGroup *resolveGroup(int tMode) const;
};
