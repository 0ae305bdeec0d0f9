/*
 * Binds a shared library's C functions to the typed pointers of one struct, so that callers need
 * no link-time dependency on it. instance() looks for the library beside the program and hands its
 * path to load(), which resolves each symbol by name. The outcome is all or nothing: either every
 * pointer is set and the error is empty, or every pointer is null and the error says why.
 */
#include "AudioModule.h"

#include "ProgramModule.h"

#include <QLibrary>
#include <QtDebug>

namespace {

const char kAudioModuleName[] = "libZenAudio.so";

// The cast takes its signature from the field passed as fn, and nothing checks it against the
// library: a symbol must be paired with a field of exactly its type.
template <typename Fn>
bool resolveAudioModule(QLibrary &library, const char *symbol, Fn &fn, QStringList &missing)
{
    fn = reinterpret_cast<Fn>(library.resolve(symbol));
    if (!fn)
        missing << QLatin1String(symbol);
    return fn != nullptr;
}

} // namespace

AudioModule AudioModule::load(const QString &path)
{
    AudioModule m;
    m.path = path;
    // Destroying a QLibrary does not unload what it loaded, so the pointers stay valid after this
    // local object is gone.
    QLibrary library(path);
    if (!library.load()) {
        m.error = QStringLiteral("cannot load the audio module %1: %2").arg(path, library.errorString());
        return m;
    }
    // Gathered over all the lookups, so that one message names every absent function: with two
    // absent it ends in "lacks zenAudioTempoLast, zenAudioOnsetDo".
    QStringList missing;
    resolveAudioModule(library, "zenAudioFileOpen", m.fileOpen, missing);
    resolveAudioModule(library, "zenAudioFileClose", m.fileClose, missing);
    resolveAudioModule(library, "zenAudioFileInfo", m.fileInfo, missing);
    resolveAudioModule(library, "zenAudioFileNext", m.fileNext, missing);
    resolveAudioModule(library, "zenAudioFileSeek", m.fileSeek, missing);
    resolveAudioModule(library, "zenAudioResamplerOpen", m.resamplerOpen, missing);
    resolveAudioModule(library, "zenAudioResamplerClose", m.resamplerClose, missing);
    resolveAudioModule(library, "zenAudioResamplerDelay", m.resamplerDelay, missing);
    resolveAudioModule(library, "zenAudioResamplerRoom", m.resamplerRoom, missing);
    resolveAudioModule(library, "zenAudioResamplerConvert", m.resamplerConvert, missing);
    resolveAudioModule(library, "zenAudioTempoOpen", m.tempoOpen, missing);
    resolveAudioModule(library, "zenAudioTempoClose", m.tempoClose, missing);
    resolveAudioModule(library, "zenAudioTempoDo", m.tempoDo, missing);
    resolveAudioModule(library, "zenAudioTempoLast", m.tempoLast, missing);
    resolveAudioModule(library, "zenAudioOnsetOpen", m.onsetOpen, missing);
    resolveAudioModule(library, "zenAudioOnsetClose", m.onsetClose, missing);
    resolveAudioModule(library, "zenAudioOnsetSetSilence", m.onsetSetSilence, missing);
    resolveAudioModule(library, "zenAudioOnsetThreshold", m.onsetThreshold, missing);
    resolveAudioModule(library, "zenAudioOnsetSetThreshold", m.onsetSetThreshold, missing);
    resolveAudioModule(library, "zenAudioOnsetDo", m.onsetDo, missing);
    if (!missing.isEmpty()) {
        const QString path = m.path;
        // Drops the pointers that did resolve, which would dangle after the unload below. The path
        // is copied first because this assignment clears it too.
        m = AudioModule();
        m.path = path;
        m.error = QStringLiteral("the audio module %1 lacks %2").arg(path, missing.join(QStringLiteral(", ")));
        // Nothing of it is used; a library of other functions goes again.
        library.unload();
    }
    return m;
}

const AudioModule &AudioModule::instance()
{
    // The initialiser of a local static runs once, and other threads calling meanwhile wait for
    // it. A failure is kept as well: a library put in place later is not noticed until the program
    // restarts.
    static const AudioModule module = [] {
        const QString path = findProgramModule(QLatin1String(kAudioModuleName));
        AudioModule m;
        if (path.isEmpty())
            m.error = QStringLiteral("the audio module %1 is not beside the program; audio files cannot be read "
                                     "nor their tempo found")
                          .arg(QLatin1String(kAudioModuleName));
        else
            m = load(path);
        // Inside the initialiser, so the reason is logged once and not at every call.
        if (!m.isLoaded())
            qWarning().noquote() << "AudioModule:" << m.error;
        return m;
    }();
    return module;
}
