#pragma once

#include <QString>

class CFPXBeam;
class CFPXChannel;
class CFPXFixture;
class CFPXMode;
class CFPXPreset;

// The factory of every profile object. Readers and the show create profiles,
// modes, channels, beams and presets only through the builder installed in
// QtFPX, so that a program can supply its own subclasses. Callers own what
// they get.
class QtFPXBuilder
{
public:
    QtFPXBuilder() = default;
    QtFPXBuilder(const QtFPXBuilder &) = delete;
    QtFPXBuilder &operator=(const QtFPXBuilder &) = delete;
    virtual ~QtFPXBuilder();

    // Opens a profile file; the path may be library-relative or full.
    virtual CFPXFixture *createProfile(const QString &path, bool headerOnly);
    // All defaults, creator "Unknow"; filled from a project's embedded profile.
    virtual CFPXFixture *createEmptyProfile();
    virtual CFPXMode *copyMode(const CFPXMode *mode);
    // No channel, no index, no profile.
    virtual CFPXMode *createMode();
    virtual CFPXChannel *copyChannel(const CFPXChannel *channel);
    virtual CFPXChannel *createChannel();
    virtual CFPXBeam *createBeam(CFPXFixture *profile);
    virtual CFPXPreset *copyPreset(const CFPXPreset *preset);
    virtual CFPXPreset *createPreset();
};
