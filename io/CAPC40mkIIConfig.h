/*
 * Replaces the generic value choices and channel names with ones that depend on the message's
 * number.
 */
#pragma once

#include "CGenericDeviceConfig.h"

class CAPC40mkIIConfig : public CGenericDeviceConfig
{
public:
    QStringList valueChoices(const CMidiMessage &message) const override;
    QStringList channelNames(const CMidiMessage &message) const override;

private:
    /* Shared by both overrides, so their pad ranges cannot drift apart. */
    static bool isRgbPad(const CMidiMessage &message);
};
