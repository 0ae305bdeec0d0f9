#pragma once

#include "RVK_Interface.h"
#include "RVK_Listener.h"
#include "RVK_SecuredBuffer.h"

#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

class RVK_Device;
class RVK_DmxPort;

// Where a port's frames go when a back end other than the simulated
// hardware carries them (Art-Net nodes).
class RVK_DmxTransport
{
public:
    virtual ~RVK_DmxTransport() = default;
    virtual bool send(RVK_DmxPort *port) = 0;
    virtual void modeChanged(RVK_DmxPort *port, int mode) = 0;
};

// Source of DMX-input notifications of one port.
class RVK_DmxInEvent
{
public:
    class DmxInEventCallBack : public RVK_Listener
    {
    public:
        // Called on the library's thread; the buffer belongs to the port.
        virtual void onDmxIn(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer) = 0;
    };

    void addListener(DmxInEventCallBack *listener) { m_listeners.add(listener); }
    // Returns only when no call to the listener is in flight on another
    // thread; afterwards it is never called again.
    void removeListener(DmxInEventCallBack *listener) { m_listeners.remove(listener); }
    int listenerCount() const { return m_listeners.count(); }

    void deliver(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer)
    {
        m_listeners.deliver([&](DmxInEventCallBack *l) { l->onDmxIn(device, portIndex, buffer); });
    }

private:
    RVK_ListenerSet<DmxInEventCallBack> m_listeners;
};

class RVK_DmxPort
{
public:
    enum Mode { Disabled = 0, Output = 1, Input = 3 };

    RVK_DmxPort(RVK_Device *device, int index, bool canOutput, bool canInput);

    RVK_Device *getDevice() const { return m_device; }
    int getIndex() const { return m_index; }
    int getMode() const { return m_mode.load(); }
    // False when the port cannot work in that mode.
    bool setMode(int mode);
    bool canOutput() const { return m_canOutput; }
    bool canInput() const { return m_canInput; }

    RVK_SecuredBuffer *getOutputBuffer() { return &m_output; }
    RVK_SecuredBuffer *getInputBuffer() { return &m_input; }
    RVK_DmxInEvent *getDmxInEvent() { return &m_inEvent; }

    // Sends the output buffer. False when the device is not open or the port
    // is not an output.
    bool send();

    // Library side: a frame arrived on this input.
    void receive(const unsigned char *values, int count);
    // The same, for back ends whose frames carry their own length: the
    // input buffer then holds exactly count bytes (at most 512).
    void receiveFrame(const unsigned char *values, int count);
    // Set once, before the port is listed.
    void setTransport(RVK_DmxTransport *transport) { m_transport = transport; }
    bool takePending() { return m_pending.exchange(false); }
    quint64 sentFrames() const { return m_sent.load(); }
    // A frame send() counted that its transport could not deliver after all
    // (one of a batch that the system refused).
    void uncountFrame() { m_sent.fetch_sub(1); }

private:
    RVK_Device *m_device;
    int m_index;
    bool m_canOutput;
    bool m_canInput;
    RVK_DmxTransport *m_transport = nullptr;
    std::atomic<int> m_mode {Disabled};
    std::atomic<bool> m_pending {false};
    std::atomic<quint64> m_sent {0};
    RVK_SecuredBuffer m_output;
    RVK_SecuredBuffer m_input;
    RVK_DmxInEvent m_inEvent;
};

// DMX input and output (interface 3): the device's ports.
class RVK_DmxInterface : public RVK_Interface
{
public:
    // Port n can only receive when bit n of inputOnly is set.
    RVK_DmxInterface(RVK_Device *device, int portCount, quint32 inputOnly = 0);
    ~RVK_DmxInterface() override;

    int getPortCount() const;
    // Null outside 0..count-1.
    RVK_DmxPort *getPort(int index) const;
    // Library side, for nodes whose ports come and go. A removed port stays
    // alive with the device, so callers that still hold it do no harm.
    RVK_DmxPort *addPort(bool canOutput, bool canInput, RVK_DmxTransport *transport = nullptr);
    bool removePort(RVK_DmxPort *port);
    // Marks the end of a tick's sends; the argument is the cycle length the
    // caller expects, in microseconds per frame slot.
    void endOfCycle(int cycle);
    quint64 cycles() const { return m_cycles.load(); }

private:
    mutable QMutex m_portsMutex;
    std::vector<RVK_DmxPort *> m_ports;
    std::vector<std::unique_ptr<RVK_DmxPort>> m_ownedPorts;
    std::atomic<quint64> m_cycles {0};
};
