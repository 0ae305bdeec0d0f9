#include "RVK_Simulator.h"

#include <QJsonArray>

RVK_SimulatedDeviceSpec RVK_SimulatedDeviceSpec::fromJson(const QJsonObject &object)
{
    RVK_SimulatedDeviceSpec spec;
    spec.serial = quint32(object.value(QStringLiteral("serial")).toDouble());
    spec.name = object.value(QStringLiteral("name")).toString();
    spec.model = quint32(object.value(QStringLiteral("model")).toDouble(1));
    spec.busKind = object.value(QStringLiteral("bus")).toInt(0);
    spec.dmxPorts = qBound(0, object.value(QStringLiteral("dmxPorts")).toInt(1), 64);
    spec.inputOnlyPorts = quint32(object.value(QStringLiteral("inputOnlyPorts")).toDouble());
    spec.typeName = object.value(QStringLiteral("typeName")).toString();
    spec.picture = object.value(QStringLiteral("picture")).toString().toUtf8();
    const QJsonArray ioPorts = object.value(QStringLiteral("ioPorts")).toArray();
    for (const QJsonValue &name : ioPorts)
        spec.ioPorts.append(name.toString());
    spec.ioMask = quint32(object.value(QStringLiteral("ioMask")).toDouble());
    const QJsonValue standAlone = object.value(QStringLiteral("standAlone"));
    spec.standAlone = standAlone.isObject() || standAlone.toBool();
    if (standAlone.isObject())
        spec.standAloneSpec = RVK_StandAloneSpec::fromJson(standAlone.toObject());
    spec.hidden = object.value(QStringLiteral("hidden")).toBool();
    spec.password = object.value(QStringLiteral("password")).toString();
    spec.holderId = quint32(object.value(QStringLiteral("holder")).toDouble());
    spec.openError = object.value(QStringLiteral("openError")).toInt();
    spec.state = object.value(QStringLiteral("state")).toInt();
    return spec;
}

namespace {

QList<int> simulatorIntList(const QJsonValue &value, const QList<int> &fallback)
{
    if (!value.isArray())
        return fallback;
    QList<int> result;
    for (const QJsonValue &item : value.toArray())
        result.append(item.toInt());
    return result;
}

} // namespace

RVK_StandAloneSpec RVK_StandAloneSpec::fromJson(const QJsonObject &object)
{
    RVK_StandAloneSpec spec;
    spec.channelCapacity = qBound(0, object.value(QStringLiteral("capacity")).toInt(spec.channelCapacity), 0xFFFF);
    spec.maxScenes = qBound(0, object.value(QStringLiteral("scenes")).toInt(spec.maxScenes), 0xFFFD);
    spec.zones = qBound(0, object.value(QStringLiteral("zones")).toInt(spec.zones), 26);
    spec.usesPatchIo = object.value(QStringLiteral("patchIo")).toBool(spec.usesPatchIo);
    spec.startScenePerZone = object.value(QStringLiteral("startPerZone")).toBool(spec.startScenePerZone);
    spec.startSceneModes = simulatorIntList(object.value(QStringLiteral("startModes")), spec.startSceneModes);
    spec.hasSceneFadeIn = object.value(QStringLiteral("sceneFadeIn")).toBool(spec.hasSceneFadeIn);
    spec.conditionKinds = simulatorIntList(object.value(QStringLiteral("conditions")), spec.conditionKinds);
    spec.actionKinds = simulatorIntList(object.value(QStringLiteral("actions")), spec.actionKinds);
    spec.canStoreFiles = object.value(QStringLiteral("fileStorage")).toBool(spec.canStoreFiles);
    spec.timeTriggers = object.value(QStringLiteral("timeTriggers")).toBool(spec.timeTriggers);
    spec.emptyZoneForbidden = object.value(QStringLiteral("emptyZoneForbidden")).toBool(spec.emptyZoneForbidden);
    spec.memorySize = qMax<qint64>(0, qint64(object.value(QStringLiteral("memorySize")).toDouble(double(spec.memorySize))));
    if (object.contains(QStringLiteral("interfaces"))) {
        const QList<int> interfaces = simulatorIntList(object.value(QStringLiteral("interfaces")), {});
        spec.computedInterface = interfaces.contains(5);
        spec.fileInterface = interfaces.contains(16);
        spec.nsaInterface = interfaces.contains(27);
    }
    spec.writeError = object.value(QStringLiteral("writeError")).toInt(0);
    spec.memoryFolder = object.value(QStringLiteral("memoryFolder")).toString();
    return spec;
}
