#pragma once

#include <QtGlobal>

#include <atomic>

class RVK_Device;

// One function block of a device, known by a fixed id.
class RVK_Interface
{
public:
    enum Id {
        Ethernet = 1,
        ArtNet = 2,
        DmxInOut = 3,
        IoPorts = 4,
        Hidden = 11,
        VirtualArtNet = 18,
        StandAlone = 27,
    };

    RVK_Interface(RVK_Device *device, int id) : m_device(device), m_id(id) {}
    virtual ~RVK_Interface() = default;
    RVK_Interface(const RVK_Interface &) = delete;
    RVK_Interface &operator=(const RVK_Interface &) = delete;

    int getId() const { return m_id; }
    RVK_Device *getDevice() const { return m_device; }

private:
    RVK_Device *m_device;
    int m_id;
};

// Stand-alone memory of a device; the show objects come with the export.
class RVK_StandAloneInterface : public RVK_Interface
{
public:
    explicit RVK_StandAloneInterface(RVK_Device *device) : RVK_Interface(device, StandAlone) {}

    // Which contact inputs the device reads as one mask; 0 = it cannot.
    quint16 getPortMaskCapability() const { return m_portMaskCapability.load(); }
    void setPortMaskCapability(quint16 mask) { m_portMaskCapability.store(mask); }

private:
    std::atomic<quint16> m_portMaskCapability {0xffff};
};
