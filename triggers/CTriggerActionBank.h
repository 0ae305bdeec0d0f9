#pragma once

#include "CTriggerAction.h"

class CSceneBank;

// Bank actions: bank selection, pause, next and previous scenes, adding a
// scene. The bank is named by identity ("Bank") or by its place in the
// show's list ("Index"); a bank named by identity that is gone is looked up
// by the place it had.
class CTriggerActionBank : public CTriggerAction
{
public:
    explicit CTriggerActionBank(int type);
    CTriggerActionBank(CSceneBank *bank, int type);

    bool save(QXmlStreamWriter &writer) override;
    bool load(QXmlStreamReader &reader) override;
    float currentValue(const CTriggerSettings &settings) override;
    int kind() const override { return 1; }
    bool perform(const CTriggerEvent &event, CTriggerSettings &settings) override;
    QStringList targetModes() const override;
    QStringList stateLabels() const override;

    // The bank acted on under the target mode; null when there is none.
    CSceneBank *resolveBank(int tMode) const;
};
