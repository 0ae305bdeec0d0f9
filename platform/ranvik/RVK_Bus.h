#pragma once

#include "RVK_Listener.h"

class RVK_Device;
class RVK_HostAddress;

// A kind of connection devices come through (USB, network, Art-Net nodes).
class RVK_Bus
{
public:
    class CallBackHotPlug : public RVK_Listener
    {
    public:
        virtual bool onDeviceArrival(RVK_Device *device) = 0;
        virtual bool onDeviceLeft(RVK_Device *device) = 0;
        virtual bool onBusChanged() { return true; }
    };

    explicit RVK_Bus(int kind) : m_kind(kind) {}
    virtual ~RVK_Bus() = default;
    RVK_Bus(const RVK_Bus &) = delete;
    RVK_Bus &operator=(const RVK_Bus &) = delete;
    int getKind() const { return m_kind; }

    // A device the user names by its network addresses rather than one
    // found by enumeration. Only network buses make them; null elsewhere.
    virtual RVK_Device *addManualDevice(const RVK_HostAddress &, const RVK_HostAddress &) { return nullptr; }

private:
    int m_kind;
};
