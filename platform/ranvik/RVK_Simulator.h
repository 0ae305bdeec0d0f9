#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// A simulated device: what it is, what it offers and how it misbehaves.
struct RVK_SimulatedDeviceSpec
{
    quint32 serial = 0;
    QString name;
    quint32 model = 1;
    int busKind = 0;
    int dmxPorts = 1;
    // Ports (bit n for port n) that can only receive.
    quint32 inputOnlyPorts = 0;
    // Empty: the bus kind's own type name.
    QString typeName;
    // An SVG drawing of the device; empty when it has none.
    QByteArray picture;
    QStringList ioPorts;
    quint32 ioMask = 0;
    bool standAlone = false;
    // Interface 11: devices the controller passes over.
    bool hidden = false;
    QString password;
    quint32 holderId = 0;
    int openError = 0;
    int state = 0;

    // Keys as in the simulation file: "serial", "name", "model", "bus",
    // "dmxPorts", "inputOnlyPorts", "typeName", "picture" (SVG text),
    // "ioPorts" (names), "ioMask", "standAlone", "hidden", "password",
    // "holder", "openError", "state".
    static RVK_SimulatedDeviceSpec fromJson(const QJsonObject &object);
};
