#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The stand-alone memory of a simulated device. `"standAlone": true` in the
// simulation file gives these defaults; an object overrides them by key.
struct RVK_StandAloneSetup
{
    int channelCapacity = 512;
    int maxScenes = 64;
    int zones = 4;
    bool usesPatchIo = false;
    bool startScenePerZone = true;
    // -1, -2, -3 stand for the start modes 0, 1 and 2.
    QList<int> startSceneModes {-1, -2, -3};
    bool hasSceneFadeIn = true;
    QList<int> conditionKinds {3, 5, 6, 7, 8, 9, 10};
    QList<int> actionKinds {0, 1};
    bool canStoreFiles = true;
    bool timeTriggers = true;
    // A zone without scenes is refused (library error 24).
    bool emptyZoneForbidden = false;
    qint64 memorySize = 4 * 1024 * 1024;
    // Interfaces 5, 16 and 27.
    bool computedInterface = false;
    bool fileInterface = true;
    bool nsaInterface = true;
    // A library error every write ends with; 0 = none.
    int writeError = 0;
    // Where the memory image lives; empty = a temporary folder of the device.
    QString memoryFolder;

    // Keys: "capacity", "scenes", "zones", "patchIo", "startPerZone",
    // "startModes", "sceneFadeIn", "conditions", "actions", "fileStorage",
    // "timeTriggers", "emptyZoneForbidden", "memorySize", "interfaces"
    // (a list of 5, 16, 27), "writeError", "memoryFolder".
    static RVK_StandAloneSetup fromJson(const QJsonObject &object);
};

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
    RVK_StandAloneSetup standAloneSetup;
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
