/*
 * Overrides both lists, since value choices and channel names vary with the number.
 */
#pragma once

#include "CGenericDeviceConfig.h"

class CAPCMinimkIIConfig : public CGenericDeviceConfig
{
public:
    QStringList valueChoices(const CMidiMessage &message) const override;
    QStringList channelNames(const CMidiMessage &message) const override;
};
