#pragma once

// A small project for the stand-alone writer's tests: profiles, patched
// fixtures, groups, scenes and one device configuration, and the channel
// map the compile builds from them.

#include "CChannel.h"
#include "CDevice.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "CTriggerHost.h"
#include "QtVexStandAloneShowWriter.h"
#include "RVK_StandAloneShow.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace standalonetest {

inline QString channelMapData(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

// The project's group list as the application's host answers it.
class GroupHost : public CTriggerHost
{
public:
    CFixtureGroup *first = nullptr;
    CFixtureGroup *fixtureGroupAt(int index) const override { return index == 0 ? first : nullptr; }
};

// A small project: profiles, patched fixtures, groups, scenes and one device
// configuration.
struct MapRig
{
    std::unique_ptr<CFPXFixture> mixer;
    std::unique_ptr<CFPXFixture> dimmer;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::vector<std::unique_ptr<CFixtureGroup>> groups;
    std::vector<std::unique_ptr<CSceneLive>> scenes;
    CDevice device {QStringLiteral("Box"), 0};
    QTemporaryDir stepsFolder;

    MapRig()
    {
        mixer = std::make_unique<CFPXFixture>(channelMapData(QStringLiteral("Mixer.xml")), false);
        mixer->setCurrentMode(0);
        dimmer = std::make_unique<CFPXFixture>(
            QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/Dimmer.xml")).absoluteFilePath(), false);
        dimmer->setCurrentMode(0);
    }

    CDmxFixture *patch(CFPXFixture *profile, int universe, int address)
    {
        fixtures.push_back(std::make_unique<CDmxFixture>(profile));
        CDmxFixture *fixture = fixtures.back().get();
        fixture->setAddress(CDmxAddr(quint16(address), quint16(universe)));
        for (int i = 0; i < fixture->channelCount(); ++i)
            fixture->channelAt(i)->setFlags(0);
        return fixture;
    }

    CFixtureGroup *group(const QList<CDmxFixture *> &members)
    {
        groups.push_back(std::make_unique<CFixtureGroup>());
        for (CDmxFixture *fixture : members)
            groups.back()->append(fixture);
        return groups.back().get();
    }

    // Device universes in order, each carrying the given project universe.
    void deviceUniverses(const QList<int> &targets)
    {
        for (int i = 0; i < targets.size(); ++i)
            device.addUniverse(new DeviceUniverse(&device, i, DeviceUniverse::Output, false, targets.at(i)));
    }

    // A zone playing the groups; with scenes unless told otherwise.
    void zone(const QList<CFixtureGroup *> &zoneGroups, bool withScene = true, int sceneCount = 1)
    {
        device.setZoneCount(device.zoneCount() + 1);
        DeviceZone &z = device.zoneAt(device.zoneCount() - 1);
        for (CFixtureGroup *g : zoneGroups)
            z.groups << g->uuid();
        if (withScene) {
            for (int i = 0; i < sceneCount; ++i) {
                scenes.push_back(std::make_unique<CSceneLive>());
                z.scenes << scenes.back()->uuid();
            }
        } else {
            z.scenes << QStringLiteral("4b0c7d2e-0000-4000-8000-000000000000");
        }
    }
};

// Every scene of the rig gets a steps file of one step (a 40 ms wait, the
// first universe at 50), written by Python from the file's table.
inline bool writeRigSteps(MapRig &rig)
{
    QJsonArray files;
    for (size_t i = 0; i < rig.scenes.size(); ++i) {
        const QString path = rig.stepsFolder.filePath(QStringLiteral("%1.emp").arg(i));
        const QJsonArray record {0, 0, 1, 1, QJsonObject{{"0", 50}}};
        files.append(QJsonArray{path, QJsonObject{{"records", QJsonArray{record}}}});
        rig.scenes[i]->setStepsFile(new QFile(path));
    }
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../write_steps.py"), QStringLiteral("--many")});
    python.write(QJsonDocument(files).toJson(QJsonDocument::Compact));
    python.closeWriteChannel();
    return python.waitForFinished(30000) && python.exitCode() == 0;
}

// What the compile does with the channel map for one show zone.
struct CompiledMap
{
    std::unique_ptr<RVK_NsaShow> show;
    QList<CChannel *> channels;
    QVector<int> index;
    int showChannels = 0;
};

inline CompiledMap compileMap(const CDevice &device, int capacity, bool patchMode)
{
    QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
    CompiledMap map;
    const QList<int> usable = device.universeTargets((capacity + 511) / 512);
    map.show = std::make_unique<RVK_NsaShow>(usable.size() * 512);
    auto *zone = new RVK_NsaZone(map.show.get(), false);
    zone->setName("Zone A");
    map.show->addZone(zone);
    map.channels = writer->collectShowChannels(&device, usable, patchMode);
    if (patchMode)
        writer->compilePatchIo(map.show.get(), &device, map.channels, nullptr);
    map.index = writer->compileIndexTable(&device, map.channels, patchMode);
    map.showChannels = patchMode ? map.channels.size() : writer->showChannelCount();
    map.show->setChannelsCount(map.showChannels);
    writer->compileChannelSettings(map.show.get(), &device, map.channels, map.index, patchMode);
    for (int z = 0; z < device.zoneCount(); ++z) {
        if (!device.zoneAt(z).liveScenes().isEmpty())
            writer->compileZoneChannels(zone, z, &device, map.index, patchMode);
    }
    return map;
}

} // namespace standalonetest
