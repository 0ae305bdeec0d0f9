#pragma once

#include "CFixtureAddr.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamReader;
class QXmlStreamWriter;
class CDevice;

// One universe (port) of a device and the project universe it carries.
class DeviceUniverse
{
public:
    enum Type { Input = 0, Output = 1 };

    // A negative target means "the universe of the same number".
    DeviceUniverse(CDevice *device, int index, int type, bool canBeInput, int target);

    CDevice *getDevice() const { return device; }
    int getType() const { return type; }
    void setType(int value) { type = value; }
    int getIndex() const { return index; }
    void setIndex(int value) { index = value; }
    int getTarget() const { return target; }
    void setTarget(int value) { target = value; }
    bool canBeInput() const { return m_canBeInput; }
    int getPatchKind() const { return patchKind; }
    QString getHostAddress() const { return hostAddress; }

    bool save(QXmlStreamWriter &writer) const;

private:
    CDevice *device;
    qint32 type;
    qint32 patchKind = 0;
    qint32 index;
    qint32 target;
    bool m_canBeInput;
    QString hostAddress;
};

class CFixtureGroup;
class CSceneLive;

// A stand-alone zone: what the device plays by itself, by uid.
struct DeviceZone
{
    QStringList scenes;
    QStringList groups;
    bool blackout = false;

    // The zone's scenes and groups resolved through the uid registry, in
    // order; uids that name nothing of the kind are dropped. Defined with
    // the stand-alone show writer, which links the scene and patch classes
    // this library cannot.
    QList<CSceneLive *> liveScenes() const;
    QList<CFixtureGroup *> fixtureGroups() const;
};

// The project's configuration of one hardware device: how it is recognised,
// whether it is used, which project universes its ports carry, its Art-Net
// settings and its stand-alone zones.
class CDevice
{
public:
    enum IdKind { BySerial = 0, ByAddress = 1 };
    enum DeviceType { OtherDevice = 0, ArtNetNode = 1 };

    // Zone counts come from files; anything above this is not a real device.
    static constexpr int kMaxZones = 4096;

    CDevice(const QString &name, int type);
    ~CDevice();
    CDevice(const CDevice &) = delete;
    CDevice &operator=(const CDevice &) = delete;

    QString getName() const { return name; }
    void setName(const QString &value);
    QString getSerial() const { return serial; }
    void setSerial(const QString &value) { serial = value; }
    QString getAddress() const { return address; }
    void setAddress(const QString &value) { address = value; }
    int getIdKind() const { return idKind; }
    void setIdKind(int value) { idKind = value; }
    bool isActive() const { return active; }
    void setActive(bool value);
    int getType() const { return type; }
    bool isBroadcast() const { return broadcast; }
    void setBroadcast(bool value) { broadcast = value; }
    int getVersion() const { return version; }
    void setVersion(int value) { version = value; }
    // Stand-alone start: true = blackout, false = the last played scene.
    bool isBlackout() const { return blackout; }
    void setBlackout(bool on) { blackout = on; }
    // Stand-alone zone merge: true = latest takes precedence, false = zone order.
    bool isZoneMerge() const { return zoneMerge; }
    void setZoneMerge(bool on) { zoneMerge = on; }
    bool isPersistent() const { return persistent; }

    int universeCount() const { return universes.size(); }
    DeviceUniverse *universeAt(int i) const;
    void addUniverse(DeviceUniverse *universe);
    int removeUniverse(DeviceUniverse *universe);
    int indexOfUniverse(DeviceUniverse *universe) const { return universes.indexOf(universe); }
    // The device-side addresses of a fixture: one per port carrying its
    // universe, numbered from 1 by port position.
    QList<CDmxAddr> deviceAddressesFor(const CFixtureAddr &fixtureAddress) const;
    QList<int> universeTargets(int limit) const;

    int zoneCount() const { return zones.size(); }
    DeviceZone &zoneAt(int i) { return zones[i]; }
    const DeviceZone &zoneAt(int i) const { return zones[i]; }
    // Negative counts give no zones; counts above kMaxZones are capped.
    void setZoneCount(int n);

    bool load(QXmlStreamReader &reader);
    bool save(QXmlStreamWriter &writer) const;

private:
    bool loadUniverses(QXmlStreamReader &reader);
    bool loadStandAlone(QXmlStreamReader &reader);
    bool saveUniverses(QXmlStreamWriter &writer) const;
    bool saveStandAlone(QXmlStreamWriter &writer) const;

    QString address;
    QString serial;
    QString name;
    QList<DeviceUniverse *> universes;
    qint32 idKind = BySerial;
    bool active = false;
    qint32 type;
    bool broadcast = false;
    bool blackout = true;
    bool zoneMerge = true;
    QVector<DeviceZone> zones;
    bool persistent = false;
    qint32 version = -1;
};
