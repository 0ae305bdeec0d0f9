#pragma once

#include "RVK_StandAloneInterface.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QVector>

class CChannel;
class CDevice;
class CFixture;
class RVK_Device;
class RVK_NsaShow;
class RVK_NsaZone;
struct DeviceZone;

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
        NoSpecification = 11,
    };
    Q_ENUM(eStandAloneError)

    static QtVexStandAloneShowWriter *instance();

    // The hardware device of the current write; its port aliases shape the
    // patch entries.
    void setHardwareDevice(RVK_Device *device) { m_hardware = device; }
    RVK_Device *hardwareDevice() const { return m_hardware; }

    // The distinct channels of the zones that have scenes, on the usable
    // project universes; sets the show channel count (the highest device
    // absolute channel in use + 1).
    QList<CChannel *> collectShowChannels(const CDevice *device, const QList<int> &usableUniverses, bool patchMode);
    int showChannelCount() const { return m_showChannelCount; }
    // Patch mode: puts the channels in project address order and adds one
    // DMX entry per run of consecutive channels and device universe.
    void compilePatchIo(RVK_NsaShow *show, const CDevice *device, QList<CChannel *> &channels,
                        const RVK_NsaSpecification *specification);
    // Show channel of every key, -1 for none: keys are project absolute
    // channels in patch mode, device absolute channels otherwise.
    QVector<int> compileIndexTable(const CDevice *device, const QList<CChannel *> &channels, bool patchMode) const;
    void compileChannelSettings(RVK_NsaShow *show, const CDevice *device, const QList<CChannel *> &channels,
                                const QVector<int> &indexTable, bool patchMode);
    void compileZoneChannels(RVK_NsaZone *zone, int zonePosition, const CDevice *device,
                             const QVector<int> &indexTable, bool patchMode);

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

private:
    QtVexStandAloneShowWriter();

    // The channel's absolute channel when it lies on a universe of the
    // project; a fixture running past the last universe is reported once.
    int projectChannelInShow(const CChannel *channel);

    RVK_Device *m_hardware = nullptr;
    int m_showChannelCount = 0;
    QSet<const CFixture *> m_reportedOverruns;
};
