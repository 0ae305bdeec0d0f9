// The show compiler: one device configuration becomes the device's show,
// written into its memory.
#include "QtVexStandAloneShowWriter.h"

#include "CDevice.h"
#include "CSceneLive.h"
#include "HardwareOutputManager.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_StandAloneShow.h"

#include <algorithm>
#include <memory>

namespace {

// Devices that keep scenes at fixed places of their own table.
bool compilerInsertsScenes(const RVK_Device *device)
{
    // For these models compileInto gives each scene an explicit index through insertScene and
    // skips the final reIndexScenes; for other models it appends the scenes and re-indexes them
    // once at the end.
    const quint32 model = device->getModelNumber();
    return model == 31 || model == 33;
}

QtVexStandAloneShowWriter::eStandAloneError compilerResultOf(int libraryError)
{
    // Codes not listed become LibraryError; writeCompiled keeps the raw number in m_lastErrorCode,
    // so the detail is not lost.
    switch (libraryError) {
    case 20: return QtVexStandAloneShowWriter::MemoryFull;
    case 22: return QtVexStandAloneShowWriter::LibraryError22;
    case 24: return QtVexStandAloneShowWriter::EmptyPage;
    case 58: return QtVexStandAloneShowWriter::TooManyChannels;
    default: return QtVexStandAloneShowWriter::LibraryError;
    }
}

} // namespace

bool QtVexStandAloneShowWriter::supportsStartMode(const RVK_NsaCapabilities *capabilities, int mode)
{
    if (!capabilities)
        return false;
    const std::vector<int> modes = capabilities->startSceneModes();
    // The capabilities list these start modes as negative numbers: mode 0 is looked up as -1 and
    // mode 1 as -2.
    return std::find(modes.begin(), modes.end(), -(mode + 1)) != modes.end();
}

void QtVexStandAloneShowWriter::setStoredProject(bool store, const QByteArray &bytes)
{
    m_storeProject = store;
    m_projectBytes = store ? bytes : QByteArray();
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::compileShow(CDevice *device, RVK_Device *hardware)
{
    std::unique_ptr<RVK_NsaShow> show;
    const eStandAloneError compiled = compileForDevice(device, hardware, show);
    if (compiled != NoError)
        return compiled;
    return writeCompiled(hardware, std::move(show));
}

// On NoError the caller owns the filled show. When compileInto fails, the partial show is emptied
// and the pointer reset, and the interface channel count keeps its earlier value. Exceptions end
// here as LibraryError.
QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::compileForDevice(
    CDevice *device, RVK_Device *hardware, std::unique_ptr<RVK_NsaShow> &show)
{
    try {
        RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
        const RVK_NsaCapabilities *capabilities = nsa ? nsa->getCapabilities() : nullptr;
        if (!device || !hardware || !capabilities)
            return NoStandAloneMemory;
        // Rounds up to whole universes: a capacity of 512 gives 1, 513 gives 2.
        const QList<int> usable = device->universeTargets((capabilities->channelCapacity() + 511) / 512);
        show = std::make_unique<RVK_NsaShow>(usable.size() * 512);
        const eStandAloneError result = compileInto(*show, device, hardware, capabilities, usable);
        if (result != NoError) {
            show->deleteAndCleanContents();
            show.reset();
            return result;
        }
        m_interfaceChannels = capabilities->channelCapacity();
        return NoError;
    } catch (...) {
        show.reset();
        return LibraryError;
    }
}

QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::writeCompiled(RVK_Device *hardware,
                                                                                     std::unique_ptr<RVK_NsaShow> show)
{
    try {
        RVK_StandAloneInterface *nsa = HardwareOutputManager::nsaInterface(hardware);
        if (!nsa || !show)
            return NoStandAloneMemory;
        const bool written = nsa->writeShowToMemory(show.get(), RVK_DmxComputedStandAloneInterface::DefaultProjectDirectory(), true);
        // Read before anything else can touch the thread's last error.
        const int libraryError = RVK_Ranvik::getLastError();
        const QString description = RVK_Ranvik::getLastErrorDescription().toQString();
        show->deleteAndCleanContents();
        if (written)
            return NoError;
        m_lastErrorCode = libraryError;
        m_lastErrorDescription = description;
        return compilerResultOf(libraryError);
    } catch (...) {
        return LibraryError;
    }
}

// Builds the show in a fixed order: zones, channel map, the scenes of each zone, then triggers. On
// an early return, whatever was already added stays in the show for compileForDevice to delete.
QtVexStandAloneShowWriter::eStandAloneError QtVexStandAloneShowWriter::compileInto(
    RVK_NsaShow &show, CDevice *device, RVK_Device *hardware, const RVK_NsaCapabilities *capabilities,
    const QList<int> &usable)
{
    // compilePatchIo reads the port aliases through m_hardware, so this has to be set before it
    // runs.
    setHardwareDevice(hardware);
    m_lastErrorCode = 0;
    m_lastErrorDescription.clear();
    const std::unique_ptr<RVK_SceneIndex> sceneIndex(capabilities->sceneIndex());
    const bool patchMode = capabilities->usesPatchIo();
    const bool insertMode = compilerInsertsScenes(hardware);

    // Zones lettered by their place in the configuration: empty zones leave
    // gaps in the lettering.
    QVector<QList<CSceneLive *>> zoneScenes(device->zoneCount());
    // Maps a device zone to its show zone. With three zones and scenes only in 0 and 2, the names
    // are Zone A and Zone C, while the entries become 0, -1 and 1.
    QVector<int> showZone(device->zoneCount(), -1);
    for (int i = 0; i < device->zoneCount(); ++i) {
        zoneScenes[i] = device->zoneAt(i).liveScenes();
        if (zoneScenes.at(i).isEmpty())
            continue;
        auto *zone = new RVK_NsaZone(&show, false);
        zone->setName((tr("Zone ") + QChar(QLatin1Char('A').unicode() + i)).toLatin1().toStdString());
        show.addZone(zone);
        showZone[i] = show.getZonesCount() - 1;
    }

    QList<CChannel *> channels = collectShowChannels(device, usable, patchMode);
    if (patchMode)
        compilePatchIo(&show, device, channels, capabilities);
    const QVector<int> indexTable = compileIndexTable(device, channels, patchMode);
    // Patch mode numbers channels without gaps, so the list length is the count; otherwise the
    // count reaches up to the highest device channel, gaps included.
    show.setChannelsCount(patchMode ? channels.size() : m_showChannelCount);
    compileChannelSettings(&show, device, channels, indexTable, patchMode);

    resetConvertedScenes();
    ScenePairs pairs;
    for (int j = 0; j < device->zoneCount(); ++j) {
        const QList<CSceneLive *> &scenes = zoneScenes.at(j);
        if (scenes.isEmpty())
            continue;
        // The limit is compared with one zone's scenes at a time, not with the sum over all zones;
        // the device's table can still turn a scene away when it is placed below.
        if (capabilities->maxScenes() < scenes.size())
            return TooManyScenes;
        if (showZone.at(j) < 0)
            continue;
        RVK_NsaZone *zone = show.getZone(showZone.at(j));
        compileZoneChannels(zone, j, device, indexTable, patchMode);
        SConversion conversion;
        conversion.capabilities = capabilities;
        conversion.show = &show;
        conversion.zone = zone;
        conversion.device = device;
        conversion.channels = channels;
        conversion.indexTable = indexTable;
        conversion.patchMode = patchMode;
        setConversion(conversion);
        const eStandAloneError converted = convertZoneScenes(scenes);
        if (converted != NoError)
            return converted;
        std::vector<RVK_NsaScene *> made;
        // Taking the results out of the member makes this loop responsible for each scene until it
        // is placed in the show.
        made.swap(m_conversion.results);
        for (size_t k = 0; k < made.size(); ++k) {
            // A scene the zone lists again was converted and placed once.
            if (!made[k])
                continue;
            // j is the device zone, not the show zone, so empty zones still count in the index.
            // Without a scene index, -1 is passed.
            const bool placed = insertMode ? show.insertScene(made[k], sceneIndex ? sceneIndex->sceneIndexFor(j, int(k)) : -1)
                                           : show.addScene(made[k]);
            // Scenes before k are already in the show and are cleaned up with it; k and those
            // after it are in no show yet, so they are deleted here. Null slots among them do no
            // harm.
            if (!placed) {
                // The device's table has no room for it.
                for (size_t rest = k; rest < made.size(); ++rest)
                    delete made[rest];
                return TooManyScenes;
            }
            pairs.append(qMakePair(scenes.at(int(k)), made[k]));
        }

        // A device with a single start scene for the whole show takes it from zone 0; later zones
        // skip the choice.
        if (!capabilities->startScenePerZone() && j != 0)
            continue;
        const std::vector<RVK_NsaScene *> affected = zone->getAffectedScenes();
        // Each wish falls back to what the device offers: without blackout, the last played scene,
        // then blackout, then the zone's first scene; with blackout, blackout and then the first
        // scene. If none applies, the start scene is left unset here.
        if (!device->isBlackout()) {
            if (supportsStartMode(capabilities, 0))
                zone->setStartScene(RVK_NsaZone::kStartLastPlayed);
            else if (supportsStartMode(capabilities, 1))
                zone->setStartScene(RVK_NsaZone::kStartBlackout);
            else if (!affected.empty())
                zone->setStartScene(affected.front());
        } else if (supportsStartMode(capabilities, 1)) {
            zone->setStartScene(RVK_NsaZone::kStartBlackout);
        } else if (!affected.empty()) {
            zone->setStartScene(affected.front());
        }
    }

    QStringList warnings;
    // compileTriggers is given the converted scenes of the whole show, so this waits until pairs
    // is complete over all zones.
    for (const auto &pair : qAsConst(pairs)) {
        for (RVK_NsaTriggerConditionAction *trigger :
             compileTriggers(capabilities, &show, pair.first, pair.second, pairs, warnings))
            show.addTca(trigger);
    }
    show.setZonesMergeMode(device->isZoneMerge() ? RVK_NsaShow::ZoneLtp : RVK_NsaShow::ZoneOrder);
    if (!insertMode)
        show.reIndexScenes(sceneIndex.get());
    show.setSimulateMissingTimeTrigger(true);

    // Warnings are gathered over all scenes and reported together: the compile fails with code -1
    // and one line per warning, so compileShow writes nothing to the device.
    if (!warnings.isEmpty()) {
        m_lastErrorCode = -1;
        m_lastErrorDescription.clear();
        for (const QString &warning : qAsConst(warnings))
            m_lastErrorDescription += QLatin1Char('\n') + warning;
        return LibraryError;
    }
    if (m_storeProject) {
        // When storing is asked for but no bytes are held, the compile stops instead of producing
        // a show without its project.
        if (m_projectBytes.isEmpty())
            return ShowError;
        show.addCustomFile(RVK_WString("show.pxr"), RVK_ByteArray(m_projectBytes.constData(), size_t(m_projectBytes.size())));
    }
    return NoError;
}
