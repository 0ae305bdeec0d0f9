/*
 * Makes plain base-class profile objects with new; a program changes what callers receive by
 * overriding these methods.
 */
#include "QtFPXBuilder.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"

QtFPXBuilder::~QtFPXBuilder() = default;

CFPXFixture *QtFPXBuilder::createProfile(const QString &path, bool headerOnly)
{
    return new CFPXFixture(path, headerOnly);
}

CFPXFixture *QtFPXBuilder::createEmptyProfile()
{
    return new CFPXFixture;
}

// The copy is a plain CFPXMode, so anything a subclass adds is lost unless its builder overrides
// this; the mode must not be null. The channel and preset copies work the same way.
CFPXMode *QtFPXBuilder::copyMode(const CFPXMode *mode)
{
    return new CFPXMode(*mode);
}

CFPXMode *QtFPXBuilder::createMode()
{
    return new CFPXMode;
}

CFPXChannel *QtFPXBuilder::copyChannel(const CFPXChannel *channel)
{
    return new CFPXChannel(*channel);
}

CFPXChannel *QtFPXBuilder::createChannel()
{
    return new CFPXChannel;
}

CFPXBeam *QtFPXBuilder::createBeam(CFPXFixture *profile)
{
    return new CFPXBeam(profile);
}

CFPXPreset *QtFPXBuilder::copyPreset(const CFPXPreset *preset)
{
    return new CFPXPreset(*preset);
}

CFPXPreset *QtFPXBuilder::createPreset()
{
    return new CFPXPreset;
}
