#pragma once

#include "RVK_WString.h"

#include <QtGlobal>

#include <string>

// Compares the loaded hardware library with the release the program was
// built against, before the program's main entry point runs. A program
// registers the check by including RVK_VersionCheckHook.h.
class RVK_VersionChecker
{
public:
    static constexpr quint32 kMajor = 1;
    static constexpr quint32 kMinor = 16;
    static constexpr quint32 kCorrection = 14;
    static constexpr quint32 kBuild = 31209;
    static const char *const kVersionText;
    static const char *const kCaption;

    enum ExitCode { RefusedExit = 53, OldBuildExit = 27 };

    struct Decision
    {
        bool refuse = false; // another major release, or a minor one too old
        bool warn = false; // a newer correction release of the same minor one
        bool buildTooOld = false;
        bool operator==(const Decision &o) const
        {
            return refuse == o.refuse && warn == o.warn && buildTooOld == o.buildTooOld;
        }
    };

    // Pure: what the check does for a loaded library of this version. A
    // refused library is never tested further.
    static Decision decide(quint32 major, quint32 minor, quint32 correction, quint32 build);
    // "use RVK version: <name> but application build with 1.16.14-31209"
    static RVK_WString mismatchText(const std::string &loadedVersionName);
    static const char *cautionText();

    // Runs the whole check against the loaded library: refusal text under
    // the caption on standard error and exit 53, two warning lines on
    // standard output, or exit 27 on the calling thread.
    RVK_VersionChecker();
    static void check();
};
