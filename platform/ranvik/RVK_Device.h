#pragma once

#include "RVK_Listener.h"
#include "RVK_WString.h"

#include <QMutex>
#include <QString>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

class RVK_Interface;
class RVK_DmxInterface;
class RVK_DmxPort;
class RVK_Ranvik;
struct RVK_SimulatedDeviceSpec;

// One device the library found. The library owns it, also after it has left
// (its state then says so), until the library itself is destroyed.
class RVK_Device
{
public:
    class DeviceStateChangeListener : public RVK_Listener
    {
    public:
        virtual void onDeviceStateChanged(RVK_Device *device, int state) = 0;
    };

    enum BusKind { Usb = 0, EthernetBus = 2, ArtNetNodeBus = 3, NetworkBus = 5 };
    enum State {
        Available = 0,
        Opened = 1,
        Lost = 11,
        Unopenable = 12,
        Removed = 13,
    };

    RVK_Device(RVK_Ranvik *library, const RVK_SimulatedDeviceSpec &spec);
    ~RVK_Device();
    RVK_Device(const RVK_Device &) = delete;
    RVK_Device &operator=(const RVK_Device &) = delete;

    bool hasInterface(int id) const { return getInterface(id) != nullptr; }
    RVK_Interface *getInterface(int id) const;
    RVK_DmxInterface *getDmxInterface() const;

    // On failure the calling thread's last error of the library says why.
    bool open(bool exclusive);
    bool isOpen() const { return m_open.load(); }
    int close(int flags, int timeout);
    int getDeviceState() const { return m_state.load(); }
    // The password is checked at the next open.
    void setCredential(const std::string &password, const std::string &user);

    int getBusKind() const { return m_busKind; }
    RVK_WString getName() const;
    // What kind of device it is, for people.
    RVK_WString getDeviceTypeName() const;
    // An SVG drawing of the device; empty when there is none.
    std::string getPictureData() const { return m_picture; }
    // "<bus>:<model>:<serial>"; callers take the text after the last colon.
    std::string getIdentity() const;
    quint32 getSerialNumber() const { return m_serial; }
    quint32 getModelNumber() const { return m_model; }
    // Id of the program instance that holds the device, 0 = none.
    quint32 getHolderId() const { return m_holderId.load(); }

    void addStateChangeListener(DeviceStateChangeListener *listener) { m_stateListeners.add(listener); }
    void removeStateChangeListener(DeviceStateChangeListener *listener) { m_stateListeners.remove(listener); }

    // Library side: the simulated hardware.
    void setDeviceState(int state);
    // Before the device is listed: nothing reads the interfaces unlocked
    // until then.
    void addInterface(std::unique_ptr<RVK_Interface> interface);
    void setName(const RVK_WString &name);
    void loopBack(RVK_DmxPort *from);
    void deliverPendingInput();
    void deliverStateChange(int state);

private:
    RVK_Ranvik *m_library;
    quint32 m_serial;
    quint32 m_model;
    int m_busKind;
    mutable QMutex m_nameMutex;
    RVK_WString m_name;
    RVK_WString m_typeName;
    std::string m_picture;
    QString m_password;
    QMutex m_credentialMutex;
    QString m_credential;
    std::atomic<bool> m_open {false};
    std::atomic<int> m_state {Available};
    std::atomic<quint32> m_holderId {0};
    std::atomic<int> m_openError {0};
    std::vector<std::unique_ptr<RVK_Interface>> m_interfaces;
    RVK_ListenerSet<DeviceStateChangeListener> m_stateListeners;
};
