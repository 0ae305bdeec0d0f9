#pragma once

#include "ZenAudioModule.h"

#include <QString>

// The audio module's functions (see audio/ZenAudioModule.h). Every user
// asks for it through instance(), which loads it on the first call; a
// module that is missing or lacks a function leaves every pointer null, and
// the users then read no file and find no beat, with a warning in the log.
struct AudioModule
{
    // Where the module was found; empty when it was not.
    QString path;
    // Why it is not loaded; empty when it is.
    QString error;

    ZenAudioFileOpenFn fileOpen = nullptr;
    ZenAudioFileCloseFn fileClose = nullptr;
    ZenAudioFileInfoFn fileInfo = nullptr;
    ZenAudioFileNextFn fileNext = nullptr;
    ZenAudioFileSeekFn fileSeek = nullptr;
    ZenAudioResamplerOpenFn resamplerOpen = nullptr;
    ZenAudioResamplerCloseFn resamplerClose = nullptr;
    ZenAudioResamplerDelayFn resamplerDelay = nullptr;
    ZenAudioResamplerRoomFn resamplerRoom = nullptr;
    ZenAudioResamplerConvertFn resamplerConvert = nullptr;
    ZenAudioTempoOpenFn tempoOpen = nullptr;
    ZenAudioTempoCloseFn tempoClose = nullptr;
    ZenAudioTempoDoFn tempoDo = nullptr;
    ZenAudioTempoLastFn tempoLast = nullptr;
    ZenAudioOnsetOpenFn onsetOpen = nullptr;
    ZenAudioOnsetCloseFn onsetClose = nullptr;
    ZenAudioOnsetSetSilenceFn onsetSetSilence = nullptr;
    ZenAudioOnsetThresholdFn onsetThreshold = nullptr;
    ZenAudioOnsetSetThresholdFn onsetSetThreshold = nullptr;
    ZenAudioOnsetDoFn onsetDo = nullptr;

    bool isLoaded() const { return error.isEmpty(); }

    // Loaded once, on the first call from any thread, and never unloaded:
    // frames and trackers handed out live in it.
    static const AudioModule &instance();
    // The module at that path, or the reason it cannot be used.
    static AudioModule load(const QString &path);
};
