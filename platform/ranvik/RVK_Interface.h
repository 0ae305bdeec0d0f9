/*
 * Base class that ties a function block to its device and a numeric id, both fixed at
 * construction.
 */
#pragma once

#include <QtGlobal>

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
        ComputedStandAlone = 5,
        Hidden = 11,
        FileManager = 16,
        VirtualArtNet = 18,
        StandAlone = 27,
    };

    RVK_Interface(RVK_Device *device, int id) : m_device(device), m_id(id) {}
    // Virtual so that a derived block can be deleted through a pointer to this base.
    virtual ~RVK_Interface() = default;
    RVK_Interface(const RVK_Interface &) = delete;
    RVK_Interface &operator=(const RVK_Interface &) = delete;

    int getId() const { return m_id; }
    RVK_Device *getDevice() const { return m_device; }

private:
    // Not owned: this class never deletes it.
    RVK_Device *m_device;
    int m_id;
};
