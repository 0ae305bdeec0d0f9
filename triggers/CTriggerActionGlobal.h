#pragma once

#include "CTriggerAction.h"

class CFixture;

// Show-wide actions: pages, panels, new banks and groups, the selected
// beams, resets and snapshots of the edit data, stepping through feature
// groups, fixture groups and banks, and the master controls. perform holds
// the engine lock and hands each code to one of four operations.
class CTriggerActionGlobal : public CTriggerAction
{
public:
    explicit CTriggerActionGlobal(int type);
    CTriggerActionGlobal(int index, int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    int kind() const override { return 0; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

    virtual bool performOnScene(const CTriggerEvent &event, CTriggerSettings &settings);
    virtual bool performOnTouch(const CTriggerEvent &event, CTriggerSettings &settings);
    virtual bool performOnSelection(const CTriggerEvent &event, CTriggerSettings &settings);
    virtual bool performTouch(const CTriggerEvent &event, CTriggerSettings &settings);

    // The master speed's 0..1 control scale onto 0..7, 0.5 at normal speed.
    static float masterSpeedOf(double x);

private:
    bool resetFixtures(const QList<CFixture *> &fixtures, bool allOfGroup, bool groupExists,
                       const CTriggerSettings &settings);
    bool snapshot(int s, bool withPlayingScenes, const CTriggerSettings &settings);
    bool saveAdjustedValues(int s, const CTriggerSettings &settings);
    bool masterSpeed(int s, double v, const CTriggerSettings &settings);
    bool pulseThreshold(int s, double v, const CTriggerSettings &settings);
};
