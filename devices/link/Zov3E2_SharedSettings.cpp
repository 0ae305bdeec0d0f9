/*
 * Two programs, a controller and a visualizer, find each other and exchange settings here through
 * one shared SSettings record. A nonzero software type puts an object on the controller side, zero
 * on the visualizer side. The constructor writes this side's identity and heartbeat, and the
 * setters change a field and raise its change flag. The receiving side's poll() clears the flag
 * and emits the matching signal on the owner. The destructor withdraws this side's fields again.
 * Getters work on the local record under the segment's guard and give an empty value for fields of
 * an absent peer.
 */
#include "Zov3E2_SharedSettings.h"

#include "CDmxDataLink.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CZov3E2.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>

using zov3e2::kHeartbeat;
using zov3e2::kProtocolVersion;
using zov3e2::SSettings;

namespace {

// Returns true only if the read succeeded and brought something new. A null segment counts as
// nothing new, so poll() can pass on an owner's missing data object without a check of its own.
template<class Seg>
bool readAnew(Seg *segment)
{
    if (!segment)
        return false;
    QMutexLocker guard(&segment->guard());
    bool changed = false;
    return segment->read(&changed) != nullptr && changed;
}

} // namespace

// The role decides which half of the record is written. Either side also raises flags that its own
// next poll() consumes, so a program started second still gets signals for what the other had
// already set.
Zov3E2_SharedSettings::Zov3E2_SharedSettings(CZov3E2 *owner, int softwareType, const QString &softwareName,
                                             const QString &oemCode)
    : QObject(owner), m_owner(owner), m_softwareType(softwareType), m_segment(new Segment(owner))
{
    const bool controller = isController();
    const bool ok = m_segment->update([&](SSettings &s) {
        if (controller) {
            s.controllerVersion = kProtocolVersion;
            s.fullMode = 0;
            s.changedFullMode = 1;
            s.language.setText(defaultLanguage());
            s.changedLanguage = 1;
            s.softwareType = softwareType;
            s.controllerHeartbeat = kHeartbeat;
            s.softwareName.setText(softwareName);
            s.changedLightingSoftware = 1;
            s.oemCode.setText(oemCode);
            s.changedOemCode = 1;
            // A show file request or shutdown left by an earlier controller is dropped, and
            // flagged only where there was something to drop.
            if (!s.requestedShowFile.isEmpty()) {
                s.requestedShowFile.clear();
                s.changedRequestedShowFile = 1;
            }
            if (s.shutdownRequest) {
                s.shutdownRequest = 0;
                s.changedShutdown = 1;
            }
            // This flag is consumed by the controller's own poll(), which then reports a show file
            // the visualizer opened before the controller started.
            if (s.visualizerPresent() && !s.openedShowFile.isEmpty())
                s.changedOpenedShowFile = 1;
        } else {
            s.visualizerVersion = kProtocolVersion;
            s.visualizerHeartbeat = kHeartbeat;
            s.visualizerRunning = 1;
            s.changedStartedClosed = 1;
            if (!s.openedShowFile.isEmpty()) {
                s.openedShowFile.clear();
                s.changedOpenedShowFile = 1;
            }
            // These flags are for this visualizer's own poll(), not for the controller. Fields
            // that are empty or zero are not flagged here.
            if (s.controllerPresent()) {
                if (s.fullMode)
                    s.changedFullMode = 1;
                if (!s.language.isEmpty())
                    s.changedLanguage = 1;
                if (!s.oemCode.isEmpty())
                    s.changedOemCode = 1;
                if (!s.requestedShowFile.isEmpty())
                    s.changedRequestedShowFile = 1;
            }
            s.changedShutdown = 0;
        }
        return true;
    });
    // A failed update leaves the owner's presence as it was and skips the access to the local
    // record below.
    if (!ok) {
        if (zov3e2::warningsLogged())
            qWarning() << "Zov3E2 : Failed to initialize the shared settings.";
        return;
    }
    // applyPresence() reads the record in place, so the guard has to stay held during the call.
    QMutexLocker guard(&m_segment->guard());
    applyPresence(*m_segment->local());
}

// Withdraws this side's fields and flags the change, so that the peer hears of an orderly exit at
// a later poll() without waiting for the heartbeat to run down.
Zov3E2_SharedSettings::~Zov3E2_SharedSettings()
{
    const bool controller = isController();
    const bool shutdownOnExit = m_shutdownVisualizerOnExit;
    const bool ok = m_segment->update([&](SSettings &s) {
        if (controller) {
            s.controllerVersion = 0;
            s.softwareType = 0;
            s.controllerHeartbeat = 0;
            s.softwareName.clear();
            s.changedLightingSoftware = 1;
            s.oemCode.clear();
            s.changedOemCode = 1;
            if (s.fullMode) {
                s.fullMode = 0;
                s.changedFullMode = 1;
            }
            if (!s.language.isEmpty()) {
                s.language.clear();
                s.changedLanguage = 1;
            }
            if (!s.requestedShowFile.isEmpty()) {
                s.requestedShowFile.clear();
                s.changedRequestedShowFile = 1;
            }
            // The shutdown request outlives this object in the record, and is written only while a
            // visualizer is marked as running.
            if (shutdownOnExit && s.visualizerRunning) {
                s.shutdownRequest = 1;
                s.changedShutdown = 1;
            }
        } else {
            s.visualizerVersion = 0;
            s.visualizerHeartbeat = 0;
            s.visualizerRunning = 0;
            s.changedStartedClosed = 1;
            if (!s.openedShowFile.isEmpty()) {
                s.openedShowFile.clear();
                s.changedOpenedShowFile = 1;
            }
        }
        return true;
    });
    if (ok) {
        QMutexLocker guard(&m_segment->guard());
        applyPresence(*m_segment->local());
    } else if (zov3e2::warningsLogged()) {
        qWarning() << "Zov3E2 : Failed to release the shared settings.";
    }
    // The locker above is already out of scope here. The guard belongs to the segment, so a reset
    // inside that block would destroy a mutex that is still locked.
    m_segment.reset();
}

// This side counts as present by definition; only the peer's half of the record is consulted. On a
// controller the second argument is therefore true whatever the record says.
void Zov3E2_SharedSettings::applyPresence(const SSettings &record)
{
    m_owner->setPresence(!isController() || record.visualizerPresent(), isController() || record.controllerPresent());
}

// Works from local() without a read() first, unlike compareVersions(). A missing record means an
// absent visualizer.
bool Zov3E2_SharedSettings::isVisualizerPresent() const
{
    if (!isController())
        return true;
    QMutexLocker guard(&m_segment->guard());
    const SSettings *s = m_segment->local();
    return s && s->visualizerPresent();
}

bool Zov3E2_SharedSettings::isControllerPresent() const
{
    if (isController())
        return true;
    QMutexLocker guard(&m_segment->guard());
    const SSettings *s = m_segment->local();
    return s && s->controllerPresent();
}

// Gives -1 if the visualizer's protocol is older, 1 if it is newer: visualizer 3 against
// controller 4 gives -1. The 0 is ambiguous, as it also stands for an absent peer and an
// unreadable record.
int Zov3E2_SharedSettings::compareVersions()
{
    QMutexLocker guard(&m_segment->guard());
    const SSettings *s = m_segment->read();
    if (!s)
        return 0;
    const bool peerPresent = isController() ? s->visualizerPresent() : s->controllerPresent();
    if (!peerPresent)
        return 0;
    if (s->visualizerVersion < s->controllerVersion)
        return -1;
    if (s->visualizerVersion > s->controllerVersion)
        return 1;
    return 0;
}

// An absent peer is compatible, since there is nobody to disagree with, but an unreadable record
// is not. That last case is where this differs from testing compareVersions() for 0.
bool Zov3E2_SharedSettings::areVersionsCompatible()
{
    QMutexLocker guard(&m_segment->guard());
    const SSettings *s = m_segment->read();
    if (!s)
        return false;
    const bool peerPresent = isController() ? s->visualizerPresent() : s->controllerPresent();
    return !peerPresent || s->visualizerVersion == s->controllerVersion;
}

// The controller's block reads as empty while the controller is away, except
// on the controller itself.
#define ZOV3E2_CONTROLLER_FIELD(fallback)                                                                    \
    QMutexLocker guard(&m_segment->guard());                                                                 \
    const SSettings *s = m_segment->local();                                                                 \
    if (!s || !(isController() || s->controllerPresent()))                                                  \
        return fallback;

// The macro leaves guard and s in scope, so the returned value is built before the lock is
// released. The getters below rely on the same thing.
QString Zov3E2_SharedSettings::language() const
{
    ZOV3E2_CONTROLLER_FIELD(QString())
    return s->language.text();
}

QString Zov3E2_SharedSettings::softwareName() const
{
    ZOV3E2_CONTROLLER_FIELD(QString())
    return s->softwareName.text();
}

QString Zov3E2_SharedSettings::oemCode() const
{
    ZOV3E2_CONTROLLER_FIELD(QString())
    return s->oemCode.text();
}

QString Zov3E2_SharedSettings::requestedShowFile() const
{
    ZOV3E2_CONTROLLER_FIELD(QString())
    return s->requestedShowFile.text();
}

int Zov3E2_SharedSettings::softwareType() const
{
    ZOV3E2_CONTROLLER_FIELD(0)
    return s->softwareType;
}

bool Zov3E2_SharedSettings::isFullMode() const
{
    ZOV3E2_CONTROLLER_FIELD(false)
    return s->fullMode != 0;
}

bool Zov3E2_SharedSettings::isShutdownRequested() const
{
    ZOV3E2_CONTROLLER_FIELD(false)
    return s->shutdownRequest != 0;
}

#undef ZOV3E2_CONTROLLER_FIELD

// The mirror image of the controller's fields: the path belongs to the visualizer, which can read
// its own at any time, while a controller gets an empty string when the visualizer is absent.
QString Zov3E2_SharedSettings::openedShowFile() const
{
    QMutexLocker guard(&m_segment->guard());
    const SSettings *s = m_segment->local();
    if (!s || !(!isController() || s->visualizerPresent()))
        return QString();
    return s->openedShowFile.text();
}

int Zov3E2_SharedSettings::brandingCodeOf(int softwareType)
{
    switch (softwareType) {
    case 2:
        return 11;
    case 3:
        return 19;
    case 4:
        return 22;
    case 7:
        return 12;
    default:
        return 0;
    }
}

// With the controller absent softwareType() gives 0, which falls into the default case of
// brandingCodeOf() and stays 0.
int Zov3E2_SharedSettings::brandingSoftwareType() const
{
    return brandingCodeOf(softwareType());
}

// The change function returns true if it altered the record and false if it left it alone. The
// result handed to the caller is that of update(), not a statement that the value differed.
template<class Change>
bool Zov3E2_SharedSettings::setField(Change &&change)
{
    return m_segment->update(std::forward<Change>(change));
}

// An unchanged value raises no flag, so repeated calls with the same mode do not cause repeated
// signals in the visualizer.
bool Zov3E2_SharedSettings::setFullMode(bool on)
{
    return setField([on](SSettings &s) {
        if (s.fullMode == quint8(on))
            return false;
        s.fullMode = quint8(on);
        s.changedFullMode = 1;
        return true;
    });
}

// The visualizer's poll() clears both the request and its flag, after which a new request can be
// raised. A request withdrawn before that poll leaves the flag set with a zero value, and no
// shutdown is signalled.
bool Zov3E2_SharedSettings::setShutdownRequested(bool on)
{
    return setField([on](SSettings &s) {
        if (s.shutdownRequest == quint8(on))
            return false;
        s.shutdownRequest = quint8(on);
        s.changedShutdown = 1;
        return true;
    });
}

// Encoding and modifier are cut off before the comparison, so "de_DE.UTF-8" does not count as a
// change when "de_DE" is already stored. At most 16 characters of the base name are handed to the
// record.
bool Zov3E2_SharedSettings::setLanguage(const QString &language)
{
    const QString base = localeBaseName(language);
    return setField([&base](SSettings &s) {
        if (base.size() < 16 && s.language.equals(base))
            return false;
        s.language.setText(base.left(16));
        s.changedLanguage = 1;
        return true;
    });
}

// The flag raised here is consumed by the controller's poll(), which emits onShowFileOpened().
bool Zov3E2_SharedSettings::setOpenedShowFile(const QString &path)
{
    return setField([&path](SSettings &s) {
        if (s.openedShowFile.equals(path))
            return false;
        s.openedShowFile.setText(path);
        s.changedOpenedShowFile = 1;
        return true;
    });
}

// The visualizer's poll() clears the flag but keeps the path. Asking again for the path still in
// the record therefore changes nothing, while a different one raises the flag again.
bool Zov3E2_SharedSettings::requestShowFile(const QString &path)
{
    return setField([&path](SSettings &s) {
        if (s.requestedShowFile.equals(path))
            return false;
        s.requestedShowFile.setText(path);
        s.changedRequestedShowFile = 1;
        return true;
    });
}

// One cycle: read the data segments, trade heartbeats and flags in the settings record, then fill
// the outputs and emit the signals. The callback only collects local flags; everything visible to
// the owner happens after update() has returned.
void Zov3E2_SharedSettings::poll(bool *dmxOut, bool *fixturesOut, bool *positionsOut, bool *settingsOut,
                                 CycleKind kind)
{
    // Cleared before the early return, so a caller sees false rather than an old value when the
    // segment is not attached. Null outputs are allowed.
    for (bool *out : {dmxOut, fixturesOut, positionsOut, settingsOut}) {
        if (out)
            *out = false;
    }
    if (!m_segment->isAttached())
        return;

    // The data segments are a matter between programs of the same protocol.
    const bool agreed = m_owner->versionsAgree();
    // The agreement used here is the one from the cycle before. While it is false the data
    // segments are not read at all, so this cycle does not use up their news.
    bool dmxNew = agreed && readAnew(m_owner->dmxData() ? m_owner->dmxData()->segment() : nullptr);
    bool fixturesNew = agreed && readAnew(m_owner->fixtures() ? m_owner->fixtures()->segment() : nullptr);
    const bool positionsNew =
        agreed && readAnew(m_owner->fixturesPos() ? m_owner->fixturesPos()->segment() : nullptr);

    bool settingsNew = false;
    bool startedClosed = false, showFileOpened = false, fullModeChanged = false, languageChanged = false;
    bool lightingSoftwareChanged = false, oemChanged = false, showFileRequested = false, shutdownRequested = false;
    bool visualizerPresent = false, controllerPresent = false;
    bool versionsAgree = agreed;
    const bool controller = isController();
    const bool peerCountedOut = m_owner->isPeerAbsent();

    m_segment->update(
        [&](SSettings &s) {
            // settingsNew is also the out argument of this update() call, so the test sees a
            // change only if update() fills it before running the callback.
            const bool nothingNew = !dmxNew && !fixturesNew && !positionsNew && !settingsNew;
            // Each side winds its own heartbeat up to kHeartbeat and takes one off the peer's.
            // Finding our own below kHeartbeat means that the peer has run a cycle since, so this
            // one must go on and wind it up again.
            const qint32 own = controller ? s.controllerHeartbeat : s.visualizerHeartbeat;
            const qint32 peer = controller ? s.visualizerHeartbeat : s.controllerHeartbeat;
            // A peer that died without a last write still has to be counted
            // out, so a quiet periodic cycle goes on while the peer's
            // heartbeat is running.
            if (nothingNew && own == kHeartbeat && (kind != Periodic || peer <= 0))
                return false;

            // With a peer of another protocol only the heartbeats are kept:
            // its change flags stay where they are, and a peer that died is
            // counted out all the same.
            const bool sameVersion = s.visualizerVersion == s.controllerVersion;
            // A peer that left in order has zeroed its version, so the versions differ. Counting
            // an absent peer as open for exchange lets its last flags still be consumed.
            const bool exchange = sameVersion || !(controller ? s.visualizerPresent() : s.controllerPresent());
            if (controller) {
                s.controllerHeartbeat = kHeartbeat;
                if (exchange && s.changedStartedClosed) {
                    s.changedStartedClosed = 0;
                    startedClosed = true;
                }
                if (exchange && s.changedOpenedShowFile) {
                    s.changedOpenedShowFile = 0;
                    showFileOpened = true;
                }
                // Going from 1 to 0 reports the visualizer as closed. A heartbeat already at 0 is
                // not lowered further, so the loss is reported once and not in every later cycle.
                if (s.visualizerHeartbeat > 0 && --s.visualizerHeartbeat == 0)
                    startedClosed = true;
                // A visualizer counted out that beats again was held up, not
                // gone: it is back, as if it had started.
                if (sameVersion && peerCountedOut && s.visualizerPresent())
                    startedClosed = true;
                // A start, a return or a loss also reports a path still in the record, even if its
                // own flag was consumed earlier.
                if (startedClosed && !showFileOpened)
                    showFileOpened = !s.openedShowFile.isEmpty();
            } else {
                s.visualizerHeartbeat = kHeartbeat;
                // Clears a flag and notes its event in the same step, so one change gives one
                // signal. Without exchange both stay untouched, and the flag waits for a peer of
                // the same version.
                auto consume = [exchange](quint8 &flag, bool &event) {
                    if (exchange && flag) {
                        flag = 0;
                        event = true;
                    }
                };
                consume(s.changedFullMode, fullModeChanged);
                consume(s.changedLanguage, languageChanged);
                consume(s.changedLightingSoftware, lightingSoftwareChanged);
                consume(s.changedOemCode, oemChanged);
                consume(s.changedRequestedShowFile, showFileRequested);
                // The value is taken before both fields are cleared. A flag whose request is 0 is
                // used up without an event.
                if (exchange && s.changedShutdown) {
                    shutdownRequested = s.shutdownRequest != 0;
                    s.changedShutdown = 0;
                    s.shutdownRequest = 0;
                }
                // Losing the controller is reported as a change of lighting software and so runs
                // the refresh below as well.
                if (s.controllerHeartbeat > 0 && --s.controllerHeartbeat == 0)
                    lightingSoftwareChanged = true;
                // The same for a controller that was held up: a full refresh.
                if (sameVersion && peerCountedOut && s.controllerPresent())
                    lightingSoftwareChanged = true;
                // Full refresh: settings that hold a value are signalled even if their flags were
                // consumed before, and DMX data and fixtures are announced without new content.
                // Positions are left out and still depend on their own segment.
                if (lightingSoftwareChanged) {
                    fullModeChanged = fullModeChanged || s.fullMode != 0;
                    languageChanged = languageChanged || !s.language.isEmpty();
                    oemChanged = oemChanged || !s.oemCode.isEmpty();
                    showFileRequested = showFileRequested || !s.requestedShowFile.isEmpty();
                    shutdownRequested = shutdownRequested || s.shutdownRequest != 0;
                    dmxNew = true;
                    fixturesNew = true;
                }
            }
            // Taken after the countdown and the flags, so that the owner later gets the state this
            // cycle has produced.
            visualizerPresent = !controller || s.visualizerPresent();
            controllerPresent = controller || s.controllerPresent();
            // An absent peer counts as agreeing, as in areVersionsCompatible(), so that the data
            // segments are read in the next cycle.
            versionsAgree = sameVersion || !(controller ? s.visualizerPresent() : s.controllerPresent());
            return true;
        },
        &settingsNew);
    // The next cycle starts from this value. If the callback returned early, it is still the one
    // this cycle started with.
    m_owner->setVersionsAgree(versionsAgree);

    if (dmxOut)
        *dmxOut = dmxNew;
    if (fixturesOut)
        *fixturesOut = fixturesNew;
    if (positionsOut)
        *positionsOut = positionsNew;
    if (settingsOut)
        *settingsOut = settingsNew;

    // The signals come from local flags after update() has returned, so a directly connected slot
    // does not run inside the callback. The outputs are already filled by then.
    if (dmxNew)
        emit m_owner->onDmxDataReceived();
    if (startedClosed)
        emit m_owner->onStartedClosed();
    if (fixturesNew)
        emit m_owner->onFixturesChanged();
    if (positionsNew)
        emit m_owner->onFixturesPosChanged();
    if (fullModeChanged)
        emit m_owner->onFullModeChanged();
    if (languageChanged)
        emit m_owner->onLanguageChanged();
    if (lightingSoftwareChanged)
        emit m_owner->onLightingSoftwareChanged();
    if (oemChanged)
        emit m_owner->onOemCodeChanged();
    if (showFileOpened)
        emit m_owner->onShowFileOpened();
    if (showFileRequested)
        emit m_owner->onShowFileRequested();
    if (shutdownRequested)
        emit m_owner->onShutdownRequested();

    // Presence is passed on after the signals, so a directly connected slot runs before
    // setPresence(). Cycles without a start, stop or software change do not touch it.
    if (startedClosed || lightingSoftwareChanged)
        m_owner->setPresence(visualizerPresent, controllerPresent);
}

// The path is relative to the program's own directory, not the working directory.
// canonicalFilePath() resolves links and "..", and gives an empty string if nothing exists there.
QString Zov3E2_SharedSettings::visualizerProgramPath()
{
    const QString candidate = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Korvo2/Korvo2"));
    return QFileInfo(candidate).canonicalFilePath();
}

// A directory has a canonical path too, hence the extra test for a file.
bool Zov3E2_SharedSettings::visualizerProgramExists()
{
    const QString path = visualizerProgramPath();
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// On the visualizer side, or with a visualizer already present, there is nothing to start and the
// result is true. Otherwise true means only that the process was started; its presence shows once
// it has written its heartbeat.
bool Zov3E2_SharedSettings::launchVisualizer()
{
    if (!isController() || isVisualizerPresent())
        return true;
    const QString path = visualizerProgramPath();
    if (path.isEmpty())
        return false;
    return QProcess::startDetached(path, {QStringLiteral("--myarg")});
}

// Cuts at whichever of '.' and '@' comes first. "de_DE.UTF-8@euro" has them at 5 and 11 and gives
// "de_DE"; "ca@valencia" has no dot and gives "ca". A name with neither is returned whole.
QString Zov3E2_SharedSettings::localeBaseName(const QString &name)
{
    int end = name.size();
    const int dot = name.indexOf(QLatin1Char('.'));
    const int at = name.indexOf(QLatin1Char('@'));
    if (dot >= 0)
        end = dot;
    if (at >= 0 && at < end)
        end = at;
    return name.left(end);
}

// Only the first two letters are looked up, but the whole base name is returned: "fr_CA.UTF-8"
// gives "fr_CA". "tr_TR" and "C" are not in the list and give "en-US".
QString Zov3E2_SharedSettings::languageForLocale(const QString &localeName)
{
    static const QStringList known =
        QStringLiteral("en;fr;it;de;es;fi;ja;da;el;ko;zh;hu;ru;nl;sv;pt;sk;pl;ro").split(QLatin1Char(';'));
    const QString base = localeBaseName(localeName);
    if (known.contains(base.left(2)))
        return base;
    return QStringLiteral("en-US");
}

// The system locale is looked at once per process; a later change of it is not noticed.
QString Zov3E2_SharedSettings::defaultLanguage()
{
    static const QString language = languageForLocale(QLocale::system().name());
    return language;
}

#include "moc_Zov3E2_SharedSettings.cpp"
