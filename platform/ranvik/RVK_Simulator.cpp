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
    spec.standAlone = object.value(QStringLiteral("standAlone")).toBool();
    spec.hidden = object.value(QStringLiteral("hidden")).toBool();
    spec.password = object.value(QStringLiteral("password")).toString();
    spec.holderId = quint32(object.value(QStringLiteral("holder")).toDouble());
    spec.openError = object.value(QStringLiteral("openError")).toInt();
    spec.state = object.value(QStringLiteral("state")).toInt();
    return spec;
}
