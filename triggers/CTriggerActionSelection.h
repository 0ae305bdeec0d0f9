#pragma once

#include "CTriggerAction.h"

class CFixtureBeam;
class CFixtureBeamSelectionsShow;
class CFixtureGroup;

// Selection actions on the project's current beam selection: one of the
// current group's stored selections, one beam of the current group, or one
// of the plan view's select-menu operations.
class CTriggerActionSelection : public CTriggerAction
{
public:
    explicit CTriggerActionSelection(int type);
    CTriggerActionSelection(int index, int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    int kind() const override { return 5; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

    // The stored selection a Beam Selection action (250) names: the one at
    // its index in the current group's list the first time it is asked
    // for, followed from then on, so that a selection removed or moved is
    // never taken for its neighbour. Null for the other codes and while the
    // index names none.
    CFixtureBeamSelectionsShow *namedSelection();

    // The control panel's group; null when there is none.
    static CFixtureGroup *currentGroup();
    // Beam n of the group, its beams numbered from 0 across its fixtures in
    // group order; null when the group has fewer beams.
    static CFixtureBeam *beamOfGroup(const CFixtureGroup *group, int n);
};
