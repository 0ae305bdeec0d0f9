#pragma once

#include "CTriggerTarget.h"

#include <QList>

// Mix-in of every control on screen that a trigger mapping can be made from
// and that shows what a trigger did: it carries its own action type code
// and target and is known to the mapping manager while it exists.
class CTriggerMappingControl
{
public:
    CTriggerMappingControl();
    virtual ~CTriggerMappingControl();
    CTriggerMappingControl(const CTriggerMappingControl &) = delete;
    CTriggerMappingControl &operator=(const CTriggerMappingControl &) = delete;

    // Shows or applies a value coming from a trigger.
    virtual void setMappingValue(float value) = 0;
    // Buttons answer whether they latch; other controls are always toggles.
    virtual bool isToggleControl() const { return true; }
    virtual void setOverlayVisible(bool visible) { Q_UNUSED(visible) }

    int actionType() const { return m_actionType; }
    void setActionType(int type) { m_actionType = type; }
    // Its valid flag tells whether the control can be mapped.
    const CTriggerTarget &actionTarget() const { return m_actionTarget; }
    void setActionTarget(const CTriggerTarget &target) { m_actionTarget = target; }
    bool acceptsEventKind(int kind) const { return m_acceptedKinds.contains(kind); }
    void setAcceptedEventKinds(const QList<int> &kinds) { m_acceptedKinds = kinds; }

private:
    int m_actionType = -1;
    CTriggerTarget m_actionTarget;
    QList<int> m_acceptedKinds;
};
