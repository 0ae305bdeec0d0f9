#pragma once

#include "RVK_StandAloneInterface.h"

#include <QByteArray>
#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <memory>
#include <vector>

class CChannel;
class CDmxAddr;
class CDevice;
class CFixture;
class CSceneLive;
class RVK_Device;
class RVK_NsaScene;
class RVK_NsaStep;
class RVK_NsaShow;
class RVK_NsaTriggerConditionAction;
class RVK_NsaZone;
struct DeviceZone;

// What the writer needs of the program around it: the project as a file's
// bytes (written on the GUI thread), a project replaced by stored bytes, the
// window its messages and its test box belong to. The program installs one;
// without one no project is stored or read back and no test runs.
class IStandAloneProjectHost
{
public:
    virtual ~IStandAloneProjectHost() = default;
    // The whole project file; false when it cannot be written.
    virtual bool writeProject(QByteArray &bytes) = 0;
    // Replaces the current project by the one the bytes hold and finishes
    // loading it; false when they do not read (an empty project is left).
    virtual bool replaceProject(const QByteArray &bytes) = 0;
    virtual int fixtureCount() const = 0;
    // The notices and questions of a memory transfer, asked of the person
    // at the program's window. defaultYes: the answer Enter gives.
    virtual void information(const QString &title, const QString &text) = 0;
    virtual bool question(const QString &title, const QString &text, bool defaultYes) = 0;
    // Returns when the person stops the memory test (the program's modal
    // "Testing memory..." box). The writer keeps the engine lock meanwhile,
    // so the controller's own output stands still while the device plays.
    virtual void waitForTestStop() = 0;
};

// Turns a device configuration of the project into the show of a device
// that plays on its own, and reaches the device's stand-alone memory.
//
// The channel map decides which fixture channels enter the show and their
// show channel numbers. Two numberings exist: a device that routes channels
// through patch entries numbers them 0.. in project address order; any
// other device plays its own output channels, so a show channel is the
// device absolute channel ((device universe position - 1) x 512 + channel
// - 1). In that second numbering every lookup (settings, 16-bit partners,
// zone marks) is keyed by the device address, so a device universe that
// carries a project universe of another number stays consistent.
class QtVexStandAloneShowWriter : public QObject, public RVK_DmxComputedStandAloneInterface::CallBackOnProgress
{
    Q_OBJECT

public:
    enum eStandAloneError {
        NoError = 0,
        NoScene = 1,
        NoActiveChannel = 2,
        TooManyScenes = 3,
        MemoryFull = 4,
        TooManyChannels = 5,
        LibraryError = 6,
        ShowError = 7,
        ReadFailure = 8,
        EmptyPage = 9,
        LibraryError22 = 10,
        NoStandAloneMemory = 11,
    };
    Q_ENUM(eStandAloneError)

    static QtVexStandAloneShowWriter *instance();
    // Not owned; null removes it.
    static void setProjectHost(IStandAloneProjectHost *host);
    static IStandAloneProjectHost *projectHost();

    // The text a result reaches the user with (empty above 9).
    static QString errorMessage(int error);
    static bool supportsStartMode(const RVK_NsaCapabilities *capabilities, int mode);

    // -- device memory tasks (GUI thread) --

    // Starts writing the configuration's show into the device's memory;
    // true when the write task ran (its outcome arrives by readWriteFinished).
    bool writeMemory(CDevice *device, RVK_Device *hardware);
    // Reads the project stored beside the show back, after asking.
    bool readMemory(CDevice *device, RVK_Device *hardware);
    // Plays the stored show on the device until the user stops it.
    bool testMemory(RVK_Device *hardware);

    // The whole compile of one configuration into the device's memory.
    eStandAloneError compileShow(CDevice *device, RVK_Device *hardware);
    // Whether the project's file goes into the device's memory with the show,
    // and its bytes (made on the GUI thread before the write task runs).
    void setStoredProject(bool store, const QByteArray &bytes = QByteArray());
    int interfaceChannelCount() const { return m_interfaceChannels; }
    int lastErrorCode() const { return m_lastErrorCode; }
    QString lastErrorDescription() const { return m_lastErrorDescription; }

    // The hardware device of the current write; its port aliases shape the
    // patch entries.
    void setHardwareDevice(RVK_Device *device) { m_hardware = device; }

    // The distinct channels of the zones that have scenes, on the usable
    // project universes; sets the show channel count (the highest device
    // absolute channel in use + 1).
    QList<CChannel *> collectShowChannels(const CDevice *device, const QList<int> &usableUniverses, bool patchMode);
    int showChannelCount() const { return m_showChannelCount; }
    // Patch mode: puts the channels in project address order and adds one
    // DMX entry per run of consecutive channels and device universe.
    void compilePatchIo(RVK_NsaShow *show, const CDevice *device, QList<CChannel *> &channels,
                        const RVK_NsaCapabilities *capabilities);
    // Show channel of every key, -1 for none: keys are project absolute
    // channels in patch mode, device absolute channels otherwise.
    QVector<int> compileIndexTable(const CDevice *device, const QList<CChannel *> &channels, bool patchMode) const;
    void compileChannelSettings(RVK_NsaShow *show, const CDevice *device, const QList<CChannel *> &channels,
                                const QVector<int> &indexTable, bool patchMode);
    void compileZoneChannels(RVK_NsaZone *zone, int zonePosition, const CDevice *device,
                             const QVector<int> &indexTable, bool patchMode);

    // -- scene conversion --

    // What every conversion of one zone reads (and the slots it fills).
    // Set before the zone's tasks start; the tasks only read it, each
    // writes its own slot, and the counter is shared by the whole compile.
    struct SConversion
    {
        const RVK_NsaCapabilities *capabilities = nullptr;
        RVK_NsaShow *show = nullptr;
        RVK_NsaZone *zone = nullptr;
        const CDevice *device = nullptr;
        QList<CChannel *> channels;
        QVector<int> indexTable;
        bool patchMode = false;
        std::vector<RVK_NsaScene *> results;
    };
    // Also works out once where each show channel's byte sits in a step
    // record, so that reading a step is a copy per channel.
    void setConversion(const SConversion &conversion);
    const SConversion &conversion() const { return m_conversion; }
    // Scenes converted since the compile began.
    int convertedScenes() const { return m_converted.load(); }
    void resetConvertedScenes() { m_converted.store(0); }

    // One live scene into slot `position` of the conversion's results:
    // NoError, TooManyScenes or ShowError (its steps file is missing or
    // damaged; no scene is left then).
    eStandAloneError convertScene(CSceneLive *scene, int position);
    // Every scene of the zone at once, one task per scene on threads of
    // the writer's own, waiting in 100 ms slices. The first failure in
    // task order wins and the zone's new scenes are deleted; on success
    // the conversion's results hold them in position order.
    eStandAloneError convertZoneScenes(const QList<CSceneLive *> &scenes);

    // -- triggers --

    using ScenePairs = QList<QPair<CSceneLive *, RVK_NsaScene *>>;
    // The triggers that play a converted scene on the device: port inputs,
    // its time trigger, its jump at the end, in that order. A time trigger
    // the device cannot hold adds a warning and no trigger.
    QList<RVK_NsaTriggerConditionAction *> compileTriggers(const RVK_NsaCapabilities *capabilities,
                                                           RVK_NsaShow *show, CSceneLive *scene,
                                                           RVK_NsaScene *standAloneScene, const ScenePairs &pairs,
                                                           QStringList &warnings);
    static QString timeTriggerWarning();

    // The fixtures a device zone plays: those of its groups, or the
    // project's first group when none of its groups exists.
    static QList<CFixture *> zoneFixtures(const DeviceZone &zone);
    // The project absolute channel of a fixture channel; -1 when the
    // fixture is not patched on DMX.
    static int projectAbsoluteChannel(const CChannel *channel);

    // Progress of the device's memory write, from the writing thread.
    void onProgress(const RVK_DmxComputedStandAloneInterface::Message &message) override;
    void onStatus(const RVK_DmxComputedStandAloneInterface::Message &message) override;

signals:
    void progressDialogUpdate(uint current, uint max, const QString &Message);
    void readWriteFinished(QString);
    void readWriteStarted(QString);

public slots:
    eStandAloneError onReadASync(CDevice *device, RVK_Device *hardware);
    void onReadFinished();
    eStandAloneError onWriteASync(CDevice *device, RVK_Device *hardware);
    void onWriteFinished();

private:
    QtVexStandAloneShowWriter();

    // The channel's absolute channel when it lies on a universe of the
    // project; a fixture running past the last universe is reported once.
    int projectChannelInShow(const CChannel *channel);

    // The device addresses of a project absolute channel, in device universe
    // order, and a device address as a device absolute channel.
    static QList<CDmxAddr> deviceAddressesOfChannel(const CDevice *device, int absolute);
    static int deviceAbsoluteChannel(const CDmxAddr &address);

    // The value of one show channel step by step: the channel's byte in a
    // step record of `universes` universes (0 beyond them).
    void fillStep(RVK_NsaStep *step, const QByteArray &record, int universes) const;

    eStandAloneError compileInto(RVK_NsaShow &show, CDevice *device, RVK_Device *hardware,
                                 const RVK_NsaCapabilities *capabilities, const QList<int> &usable);
    // The two halves of compileShow: the show built from the project (under
    // the engine lock, it reads the scenes), then written to the device (the
    // long wait, which needs nothing of the project). The show is given to
    // the write, which frees it.
    eStandAloneError compileForDevice(CDevice *device, RVK_Device *hardware, std::unique_ptr<RVK_NsaShow> &show);
    eStandAloneError writeCompiled(RVK_Device *hardware, std::unique_ptr<RVK_NsaShow> show);
    void informUser(const QString &title, const QString &text) const;

    RVK_Device *m_hardware = nullptr;
    bool m_storeProject = false;
    QByteArray m_projectBytes;
    int m_interfaceChannels = 0;
    int m_lastErrorCode = 0;
    QString m_lastErrorDescription;
    QFutureWatcher<eStandAloneError> m_watcher;
    SConversion m_conversion;
    // (project absolute channel, show channel) for every show channel of
    // the conversion.
    QVector<QPair<int, int>> m_stepMap;
    std::atomic<int> m_converted {0};
    int m_showChannelCount = 0;
    QSet<const CFixture *> m_reportedOverruns;
};
