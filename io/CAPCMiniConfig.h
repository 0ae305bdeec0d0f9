/*
 * Overrides only the value choices; channel names stay with the base class.
 */
#pragma once

#include "CGenericDeviceConfig.h"

class CAPCMiniConfig : public CGenericDeviceConfig
{
public:
    QStringList valueChoices(const CMidiMessage &message) const override;
};
