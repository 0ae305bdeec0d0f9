/*
 * Turns objects of the simulation file into device descriptions. Missing or wrongly typed values
 * fall back to defaults instead of failing, and several counts are clamped to a fixed range. A
 * device's stand-alone setup is read by a second parser, which runs only when the file gives an
 * object for it.
 */
#include "RVK_Simulator.h"

#include <QJsonArray>

RVK_SimulatedDeviceSpec RVK_SimulatedDeviceSpec::fromJson(const QJsonObject &object)
{
    RVK_SimulatedDeviceSpec spec;
    // Read as a double because toInt() falls back to its default above 2147483647, while a double
    // holds every 32-bit value exactly.
    spec.serial = quint32(object.value(QStringLiteral("serial")).toDouble());
    spec.name = object.value(QStringLiteral("name")).toString();
    spec.model = quint32(object.value(QStringLiteral("model")).toDouble(1));
    spec.busKind = object.value(QStringLiteral("bus")).toInt(0);
    // The default applies before the bounds: a missing value gives 1, 200 gives 64 and -3 gives 0.
    spec.dmxPorts = qBound(0, object.value(QStringLiteral("dmxPorts")).toInt(1), 64);
    spec.inputOnlyPorts = quint32(object.value(QStringLiteral("inputOnlyPorts")).toDouble());
    spec.typeName = object.value(QStringLiteral("typeName")).toString();
    spec.picture = object.value(QStringLiteral("picture")).toString().toUtf8();
    const QJsonArray ioPorts = object.value(QStringLiteral("ioPorts")).toArray();
    for (const QJsonValue &name : ioPorts)
        spec.ioPorts.append(name.toString());
    spec.ioMask = quint32(object.value(QStringLiteral("ioMask")).toDouble());
    const QJsonValue standAlone = object.value(QStringLiteral("standAlone"));
    // Both tests are needed, since toBool() is false for an object. Plain true keeps the default
    // setup; an object, even an empty one, also replaces it.
    spec.standAlone = standAlone.isObject() || standAlone.toBool();
    if (standAlone.isObject())
        spec.standAloneSetup = RVK_StandAloneSetup::fromJson(standAlone.toObject());
    spec.hidden = object.value(QStringLiteral("hidden")).toBool();
    spec.password = object.value(QStringLiteral("password")).toString();
    spec.holderId = quint32(object.value(QStringLiteral("holder")).toDouble());
    spec.openError = object.value(QStringLiteral("openError")).toInt();
    spec.state = object.value(QStringLiteral("state")).toInt();
    return spec;
}

namespace {

// The fallback is for a missing or non-array value only: an empty array gives an empty list, and
// items that are not integers become 0.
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

RVK_StandAloneSetup RVK_StandAloneSetup::fromJson(const QJsonObject &object)
{
    RVK_StandAloneSetup setup;
    // Here and below, the member's own value is passed as the default, so a key left out of the
    // file keeps what the struct starts with.
    setup.channelCapacity = qBound(0, object.value(QStringLiteral("capacity")).toInt(setup.channelCapacity), 0xFFFF);
    setup.maxScenes = qBound(0, object.value(QStringLiteral("scenes")).toInt(setup.maxScenes), 0xFFFD);
    setup.zones = qBound(0, object.value(QStringLiteral("zones")).toInt(setup.zones), 26);
    setup.usesPatchIo = object.value(QStringLiteral("patchIo")).toBool(setup.usesPatchIo);
    setup.startScenePerZone = object.value(QStringLiteral("startPerZone")).toBool(setup.startScenePerZone);
    setup.startSceneModes = simulatorIntList(object.value(QStringLiteral("startModes")), setup.startSceneModes);
    setup.hasSceneFadeIn = object.value(QStringLiteral("sceneFadeIn")).toBool(setup.hasSceneFadeIn);
    setup.conditionKinds = simulatorIntList(object.value(QStringLiteral("conditions")), setup.conditionKinds);
    setup.actionKinds = simulatorIntList(object.value(QStringLiteral("actions")), setup.actionKinds);
    setup.canStoreFiles = object.value(QStringLiteral("fileStorage")).toBool(setup.canStoreFiles);
    setup.timeTriggers = object.value(QStringLiteral("timeTriggers")).toBool(setup.timeTriggers);
    setup.emptyZoneForbidden = object.value(QStringLiteral("emptyZoneForbidden")).toBool(setup.emptyZoneForbidden);
    // Goes through a double to reach beyond 32 bits, exact up to 2^53; negative sizes become 0.
    setup.memorySize = qMax<qint64>(0, qint64(object.value(QStringLiteral("memorySize")).toDouble(double(setup.memorySize))));
    // When the key is present, its list decides all three flags: [5, 27] sets computedInterface
    // and nsaInterface and clears fileInterface. Without the key the defaults stay.
    if (object.contains(QStringLiteral("interfaces"))) {
        const QList<int> interfaces = simulatorIntList(object.value(QStringLiteral("interfaces")), {});
        setup.computedInterface = interfaces.contains(5);
        setup.fileInterface = interfaces.contains(16);
        setup.nsaInterface = interfaces.contains(27);
    }
    setup.writeError = object.value(QStringLiteral("writeError")).toInt(0);
    setup.memoryFolder = object.value(QStringLiteral("memoryFolder")).toString();
    return setup;
}
