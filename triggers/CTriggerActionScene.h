#pragma once

#include "CTriggerAction.h"

#include <QList>

class CSceneLive;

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
    int kind() const override { return 2; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

private:
    // perform by family of codes.
    bool performLevel(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    bool performSize(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    bool performProgress(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    bool performDivision(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    bool performPlay(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    // Direction, pause and back and forth.
    bool performPlayMode(const QList<CSceneLive *> &scenes, const CTriggerEvent &event, CTriggerSettings &settings);
    bool performEffectParameter(const QList<CSceneLive *> &scenes, const CTriggerEvent &event,
                                CTriggerSettings &settings);
};
