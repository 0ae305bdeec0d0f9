#pragma once

#include "CTriggerEvent.h"

// A button pressed on some input, for the actions a running window performs.
class TriggerPress : public CTriggerEvent
{
public:
    TriggerPress() : CTriggerEvent(TriggerEventOsc) { m_state = TriggerStateOn; }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    double valueFor(const CTriggerSettings *) const override { return 1.0; }
    QString toString() const override { return QString(); }
};
