// The stand-alone zone's uid lists resolved into project objects. They live
// here rather than with the device configuration, whose library sits below
// the scene and patch classes.
#include "CDevice.h"

#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "QVexUuidManager.h"

QList<CSceneLive *> DeviceZone::liveScenes() const
{
    QList<CSceneLive *> result;
    for (const QString &uuid : scenes) {
        if (auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid)))
            result.append(scene);
    }
    return result;
}

QList<CFixtureGroup *> DeviceZone::fixtureGroups() const
{
    QList<CFixtureGroup *> result;
    for (const QString &uuid : groups) {
        if (auto *group = dynamic_cast<CFixtureGroup *>(QVexUuidManager::findByUuid(uuid)))
            result.append(group);
    }
    return result;
}
