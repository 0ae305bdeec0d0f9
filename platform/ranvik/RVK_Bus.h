#pragma once

#include "RVK_Listener.h"

class RVK_Device;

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
    int getKind() const { return m_kind; }

private:
    int m_kind;
};
