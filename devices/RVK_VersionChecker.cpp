#include "RVK_VersionChecker.h"

#include "RVK_AssertTest.h"
#include "RVK_Ranvik.h"

#include <cstdio>
#include <cstdlib>

const char *const RVK_VersionChecker::kVersionText = "1.16.14-31209";
const char *const RVK_VersionChecker::kCaption = "RVK Link Error";

RVK_VersionChecker::Decision RVK_VersionChecker::decide(quint32 major, quint32 minor, quint32 correction,
                                                        quint32 build)
{
    Decision decision;
    if (major != kMajor || minor < kMinor) {
        decision.refuse = true;
        return decision;
    }
    decision.warn = minor == kMinor && correction > kCorrection;
    decision.buildTooOld = build < kBuild;
    return decision;
}

RVK_WString RVK_VersionChecker::mismatchText(const std::string &loadedVersionName)
{
    return RVK_WString("use RVK version: ") + RVK_WString(loadedVersionName) +
           RVK_WString(" but application build with ") + RVK_WString(kVersionText);
}

const char *RVK_VersionChecker::cautionText()
{
    return "That is allowed with DLL build, but be careful!";
}

RVK_VersionChecker::RVK_VersionChecker()
{
    check();
}

void RVK_VersionChecker::check()
{
    const Decision decision =
        decide(RVK_Ranvik::getMajorVersion(), RVK_Ranvik::getMinorVersion(), RVK_Ranvik::getBugCorrectionVersion(),
               RVK_Ranvik::getBuildVersion());
    if (decision.refuse) {
        // Before main there is no window to own a message box; the refusal
        // goes to standard error under the box's caption instead.
        const std::string text = mismatchText(RVK_Ranvik::getVersionName()).toStdString();
        std::fprintf(stderr, "%s\n%s\n", kCaption, text.c_str());
        std::fflush(stderr);
        RVK_AssertTest(false, "false", "devices/RVK_VersionChecker.h", 59);
        std::exit(RefusedExit);
    }
    // C streams, not iostreams: this runs before main, when the standard
    // streams of other translation units may not be set up yet.
    if (decision.warn) {
        std::printf("%s\n", mismatchText(RVK_Ranvik::getVersionName()).toStdString().c_str());
        std::fflush(stdout);
        std::printf("%s\n", cautionText());
    }
    if (decision.buildTooOld) {
        // Ended here, on the starting thread: a thread left to end the
        // process later would run the static destructors while start-up
        // goes on constructing.
        std::exit(OldBuildExit);
    }
}
