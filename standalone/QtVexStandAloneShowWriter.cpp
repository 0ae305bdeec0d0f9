/*
 * Works out the channel side of a stand-alone show: which fixture channels take part, which show
 * channel each gets, and what the device is told about it. collectShowChannels runs first, filling
 * the channel list and m_showChannelCount; in patch mode compilePatchIo then reorders that list.
 * compileIndexTable turns the result into a lookup, through which compileChannelSettings and
 * compileZoneChannels find their show channels. Absolute channels count from 0, while CDmxAddr
 * counts universe and channel from 1; -1 stands for no channel.
 */
#include "QtVexStandAloneShowWriter.h"

#include "CChannel.h"
#include "CDmxFixture.h"
#include "CDevice.h"
#include "CFPXChannel.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CTriggerHost.h"
#include "HardwareOutputManager.h"
#include "RVK_StandAloneShow.h"

#include <QtDebug>

namespace {

constexpr int kUniverseSize = 512;

// Profile channel types as the show keeps them.
constexpr int kFirstPureColour = 25; // red .. yellow: 25 .. 30
constexpr int kLastPureColour = 30;
constexpr int kRangeColour = 31;
constexpr int kFirstOwnRange = 43; // warm white .. colour with its own range
constexpr int kLastOwnRange = 47;

int projectChannelCount()
{
    return CFixtureAddr::universeCount() * kUniverseSize;
}

// QColor::rgb() carries alpha in its top byte; the mask drops it, so opaque red 0xFFFF0000 becomes
// 0xFF0000.
quint32 packedRgb(const QColor &colour)
{
    return quint32(colour.rgb()) & 0xFFFFFFu;
}

bool deviceTargetsUniverse(const CDevice *device, int universe)
{
    for (int i = 0; i < device->universeCount(); ++i) {
        if (device->universeAt(i)->getTarget() == universe)
            return true;
    }
    return false;
}

} // namespace

QtVexStandAloneShowWriter::QtVexStandAloneShowWriter()
{
    connect(&m_watcher, &QFutureWatcher<eStandAloneError>::finished, this, &QtVexStandAloneShowWriter::onWriteFinished);
}

QList<CDmxAddr> QtVexStandAloneShowWriter::deviceAddressesOfChannel(const CDevice *device, int absolute)
{
    if (!device || absolute < 0)
        return {};
    // CDmxAddr takes the channel, then the universe, both from 1: absolute 512 gives 512 % 512 + 1
    // = 1 and 512 / 512 + 1 = 2, the first channel of universe 2.
    QList<CDmxAddr> result = device->deviceAddressesFor(
        CDmxAddr(quint16(absolute % kUniverseSize + 1), quint16(absolute / kUniverseSize + 1)));
    // The null address never counts.
    result.erase(std::remove_if(result.begin(), result.end(), [](const CDmxAddr &a) { return a.address == 0; }),
                 result.end());
    return result;
}

// Universe 2, address 1 gives 1 x 512 + 0 = 512. Address 0 in universe 2 would give 511 and
// collide with the last channel of universe 1, so null addresses have to be filtered out
// beforehand.
int QtVexStandAloneShowWriter::deviceAbsoluteChannel(const CDmxAddr &address)
{
    return (int(address.universe) - 1) * kUniverseSize + int(address.address) - 1;
}

QtVexStandAloneShowWriter *QtVexStandAloneShowWriter::instance()
{
    // Lives until the program ends: the memory dialog and the write task
    // both hold it across event loops.
    static QtVexStandAloneShowWriter *writer = new QtVexStandAloneShowWriter;
    return writer;
}

void QtVexStandAloneShowWriter::onProgress(const RVK_DmxComputedStandAloneInterface::Message &message)
{
    emit progressDialogUpdate(0, 0, message.text.toQString());
}

void QtVexStandAloneShowWriter::onStatus(const RVK_DmxComputedStandAloneInterface::Message &message)
{
    emit progressDialogUpdate(0, 0, message.text.toQString());
}

// A fixture that sits in two of the groups is returned twice, so callers must cope with repeats:
// collectShowChannels filters them with a set, and compileZoneChannels merely sets the same mark
// again. Empty group slots are skipped.
QList<CFixture *> QtVexStandAloneShowWriter::zoneFixtures(const DeviceZone &zone)
{
    QList<CFixtureGroup *> groups = zone.fixtureGroups();
    if (groups.isEmpty()) {
        if (CFixtureGroup *first = CTriggerHost::instance()->fixtureGroupAt(0))
            groups.append(first);
    }
    QList<CFixture *> fixtures;
    for (const CFixtureGroup *group : groups) {
        for (int i = 0; i < group->size(); ++i) {
            if (CFixture *fixture = group->at(i))
                fixtures.append(fixture);
        }
    }
    return fixtures;
}

// Also gives -1 for a null channel, address 0 or a negative index. The upper end is not checked: a
// fixture running past the last universe yields projectChannelCount() or more, so callers test
// that bound before they index a table.
int QtVexStandAloneShowWriter::projectAbsoluteChannel(const CChannel *channel)
{
    const CFixture *fixture = channel ? channel->fixture() : nullptr;
    if (!fixture || !fixture->addr())
        return -1;
    const CFixtureAddr *address = fixture->addr();
    if (address->kind != CFixtureAddr::Dmx || address->address == 0)
        return -1;
    const int index = channel->indexInFixture();
    return index < 0 ? -1 : address->absoluteChannel() + index;
}

int QtVexStandAloneShowWriter::projectChannelInShow(const CChannel *channel)
{
    const int absolute = projectAbsoluteChannel(channel);
    // A -1 passes through here too, so below this line the channel and its fixture are known to
    // exist. With 2 universes, an 8-channel fixture starting at absolute 1020 keeps 1020 to 1023;
    // its last four channels get -1.
    if (absolute < projectChannelCount())
        return absolute;
    // A fixture patched at the end of the last universe runs past it; its
    // outer channels have no DMX slot anywhere in the project.
    const CFixture *fixture = channel->fixture();
    if (!m_reportedOverruns.contains(fixture)) {
        m_reportedOverruns.insert(fixture);
        qWarning().noquote() << QStringLiteral("Stand-alone show: %1 runs past universe %2; its channels beyond are left out")
                                    .arg(fixture->displayName())
                                    .arg(CFixtureAddr::universeCount());
    }
    return -1;
}

QList<CChannel *> QtVexStandAloneShowWriter::collectShowChannels(const CDevice *device, const QList<int> &usableUniverses,
                                                                 bool patchMode)
{
    Q_UNUSED(patchMode)
    QList<CChannel *> channels;
    QSet<const CChannel *> listed;
    m_showChannelCount = 0;
    m_reportedOverruns.clear();
    if (!device)
        return channels;
    for (int z = 0; z < device->zoneCount(); ++z) {
        const DeviceZone &zone = device->zoneAt(z);
        if (zone.liveScenes().isEmpty())
            continue;
        for (const CFixture *fixture : zoneFixtures(zone)) {
            for (int i = 0; i < fixture->channelCount(); ++i) {
                CChannel *channel = fixture->channelAt(i);
                const int absolute = projectChannelInShow(channel);
                if (absolute < 0 || !usableUniverses.contains(absolute / kUniverseSize))
                    continue;
                // A channel without a device address is not listed at all. The count is raised for
                // each address, even of a channel already listed, because one project channel can
                // play on several device universes. Device channels 0 and 599 alone give a count
                // of 600.
                for (const CDmxAddr &address : deviceAddressesOfChannel(device, absolute)) {
                    if (!listed.contains(channel)) {
                        listed.insert(channel);
                        channels.append(channel);
                    }
                    m_showChannelCount = qMax(m_showChannelCount, deviceAbsoluteChannel(address) + 1);
                }
            }
        }
    }
    return channels;
}

void QtVexStandAloneShowWriter::compilePatchIo(RVK_NsaShow *show, const CDevice *device, QList<CChannel *> &channels,
                                               const RVK_NsaCapabilities *capabilities)
{
    Q_UNUSED(capabilities)
    if (!show || !device)
        return;
    show->clearPatchIoEntry();

    QVector<CChannel *> table(projectChannelCount(), nullptr);
    for (CChannel *channel : qAsConst(channels)) {
        const int absolute = projectAbsoluteChannel(channel);
        if (absolute >= 0 && absolute < table.size() && deviceTargetsUniverse(device, absolute / kUniverseSize))
            table[absolute] = channel;
    }

    // The caller's list is rebuilt in address order, without channels whose universe no device
    // port targets. From here on a channel's place in the list is its show channel; the entries
    // below and compileIndexTable rely on that.
    channels.clear();
    QSet<const CChannel *> listed;
    for (CChannel *channel : qAsConst(table)) {
        if (channel && !listed.contains(channel)) {
            listed.insert(channel);
            channels.append(channel);
        }
    }

    // The project universe each device port plays, through its alias where
    // the device pairs its outputs.
    QVector<int> portUniverse(device->universeCount(), -1);
    for (int p = 0; p < device->universeCount(); ++p) {
        int alias = -1;
        // An alias counts only when it names a port of this device. If port 1 is aliased to 0,
        // both take the target of port 0, and each run on that universe yields two entries.
        const int source = HardwareOutputManager::portAlias(m_hardware, p, alias) && alias >= 0
                                   && alias < device->universeCount()
                               ? alias
                               : p;
        portUniverse[p] = device->universeAt(source)->getTarget();
    }

    int showStart = 0;
    int runStart = -1;
    // Channels at 10 to 19 and 510 to 513 make three runs: 10 to 19 (show start 0, length 10), 510
    // to 511 (show start 10, length 2) and 512 to 513 (show start 12, offset 0 in the next
    // universe).
    const auto closeRun = [&](int last) {
        const int universe = runStart / kUniverseSize;
        for (int p = 0; p < portUniverse.size(); ++p) {
            if (portUniverse.at(p) == universe)
                show->addPatchIoEntry(new RVK_NsaPatchIoEntryDmx(showStart, runStart % kUniverseSize,
                                                                  last - runStart + 1, p, 1));
        }
        // Advances even when no port plays the run, so that show channels stay in step with list
        // positions.
        showStart += last - runStart + 1;
        runStart = -1;
    };
    for (int i = 0; i < table.size(); ++i) {
        // Closing comes before opening: at a universe border the old run ends at i - 1 and the
        // same pass starts a new one at i, so no entry spans two universes.
        if (runStart >= 0 && (!table.at(i) || i % kUniverseSize == 0))
            closeRun(i - 1);
        if (table.at(i) && runStart < 0)
            runStart = i;
    }
    if (runStart >= 0)
        closeRun(table.size() - 1);
}

QVector<int> QtVexStandAloneShowWriter::compileIndexTable(const CDevice *device, const QList<CChannel *> &channels,
                                                          bool patchMode) const
{
    if (patchMode) {
        QVector<int> table(projectChannelCount(), -1);
        for (int j = 0; j < channels.size(); ++j) {
            const int absolute = projectAbsoluteChannel(channels.at(j));
            if (absolute >= 0 && absolute < table.size())
                table[absolute] = j;
        }
        return table;
    }
    // Outside patch mode the table is an identity with holes: used device channels hold their own
    // number, the others stay -1. Its size comes from the last collectShowChannels call, which
    // must have been for the same device.
    QVector<int> table(m_showChannelCount, -1);
    if (!device)
        return table;
    for (const CChannel *channel : channels) {
        const int absolute = projectAbsoluteChannel(channel);
        if (absolute < 0 || absolute >= projectChannelCount())
            continue;
        for (const CDmxAddr &address : deviceAddressesOfChannel(device, absolute)) {
            const int d = deviceAbsoluteChannel(address);
            if (d < table.size())
                table[d] = d;
        }
    }
    return table;
}

void QtVexStandAloneShowWriter::compileChannelSettings(RVK_NsaShow *show, const CDevice *device,
                                                       const QList<CChannel *> &channels,
                                                       const QVector<int> &indexTable, bool patchMode)
{
    if (!show || !device)
        return;
    for (const CChannel *channel : channels) {
        const int absolute = projectAbsoluteChannel(channel);
        if (absolute < 0 || absolute >= projectChannelCount())
            continue;
        const CFixture *fixture = channel->fixture();
        const int position = channel->indexInFixture();
        const QList<CDmxAddr> addresses = deviceAddressesOfChannel(device, absolute);
        for (const CDmxAddr &address : addresses) {
            // Project universe 2, channel 1 (absolute 512) carried on device universe 1 has key
            // 512 in patch mode and key 0 otherwise.
            const int key = patchMode ? absolute : deviceAbsoluteChannel(address);
            const int f = key >= 0 && key < indexTable.size() ? indexTable.at(key) : -1;
            if (f < 0)
                continue;
            RVK_ChannelSetting *setting = show->channelSetting(f);
            if (!setting)
                continue;
            setting->setFadeFlag(channel->isFade());
            setting->setDimmerFlag(channel->isDimmer());

            const CFPXChannel *profileChannel = fixture ? fixture->profileChannelAt(position) : nullptr;
            if (!profileChannel)
                continue;
            const int type = profileChannel->getType();
            // Type 27 is passed on as 27, while type 45 is sent as 31 together with the profile's
            // colour range and name. Other types leave these parts of the setting untouched.
            if (type >= kFirstPureColour && type <= kLastPureColour) {
                setting->setChannelType(type);
            } else if (type == kRangeColour || (type >= kFirstOwnRange && type <= kLastOwnRange)) {
                setting->setChannelType(kRangeColour);
                setting->setColorMin(packedRgb(profileChannel->colorMin()));
                setting->setColorMax(packedRgb(profileChannel->colorMax()));
                setting->setName(RVK_WString(profileChannel->getName().toStdWString()));
            }

            if (!profileChannel->isMsb())
                continue;
            // The partner is an index within the fixture, so the fine channel counts from the
            // fixture's start, not from the coarse channel: start 100 and partner 3 give 103.
            const int fine = fixture->addr()->absoluteChannel() + profileChannel->partnerIndex();
            int fineKey = -1;
            if (patchMode) {
                fineKey = fine;
            } else if (fine >= 0 && fine < projectChannelCount()) {
                // The fine byte on the same device universe as this coarse
                // one; a pair split across project universes takes the fine
                // universe's first device address.
                const QList<CDmxAddr> fineAddresses = deviceAddressesOfChannel(device, fine);
                for (const CDmxAddr &candidate : fineAddresses) {
                    // With fine addresses on device universes 1 and 2, a coarse byte on universe 2
                    // is paired with the fine byte on universe 2.
                    if (candidate.universe == address.universe)
                        fineKey = deviceAbsoluteChannel(candidate);
                }
                if (fineKey < 0 && !fineAddresses.isEmpty())
                    fineKey = deviceAbsoluteChannel(fineAddresses.first());
            }
            // The fine channel may have no show channel, for instance when its universe is not
            // usable; the coarse channel then stays without a pair.
            if (fineKey >= 0 && fineKey < indexTable.size() && indexTable.at(fineKey) >= 0)
                show->addHighPrecisionChannel(f, indexTable.at(fineKey));
            // In patch mode every device address leads to the same show
            // channel: one pair is enough.
            if (patchMode)
                break;
        }
    }
}

// zonePosition counts the device's zones, empty ones included, not the show's. The index table
// covers all zones together, so it is the walk over this zone's own fixtures that limits which
// channels are marked.
void QtVexStandAloneShowWriter::compileZoneChannels(RVK_NsaZone *zone, int zonePosition, const CDevice *device,
                                                    const QVector<int> &indexTable, bool patchMode)
{
    if (!zone || !device || zonePosition < 0 || zonePosition >= device->zoneCount())
        return;
    for (const CFixture *fixture : zoneFixtures(device->zoneAt(zonePosition))) {
        for (int i = 0; i < fixture->channelCount(); ++i) {
            const int absolute = projectAbsoluteChannel(fixture->channelAt(i));
            if (absolute < 0 || absolute >= projectChannelCount())
                continue;
            for (const CDmxAddr &address : deviceAddressesOfChannel(device, absolute)) {
                const int key = patchMode ? absolute : deviceAbsoluteChannel(address);
                const int f = key < indexTable.size() ? indexTable.at(key) : -1;
                if (f >= 0)
                    zone->setAffectedChannel(f, true);
            }
        }
    }
}
