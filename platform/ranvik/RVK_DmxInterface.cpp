/*
 * Moves DMX frames out of and into a device's ports. A sent frame goes to the port's transport if
 * it has one, else back to the device's own inputs; a received frame is stored and marked pending
 * until the device delivers it. The interface owns the ports and lists those in use.
 */
#include "RVK_DmxInterface.h"

#include "RVK_Device.h"

#include <algorithm>

RVK_DmxPort::RVK_DmxPort(RVK_Device *device, int index, bool canOutput, bool canInput)
    : m_device(device), m_index(index), m_canOutput(canOutput), m_canInput(canInput),
      m_output(512, QStringLiteral("RVK_DmxSecuredBuffer")), m_input(512, QStringLiteral("RVK_DmxInBuffer"))
{
}

bool RVK_DmxPort::setMode(int mode)
{
    if ((mode == Output && !m_canOutput) || (mode == Input && !m_canInput))
        return false;
    if (mode != Disabled && mode != Output && mode != Input)
        return false;
    // The transport hears of real changes only; setting the current mode again succeeds silently.
    if (m_mode.exchange(mode) != mode && m_transport)
        m_transport->modeChanged(this, mode);
    return true;
}

bool RVK_DmxPort::send()
{
    if (m_mode.load() != Output || !m_device->isOpen())
        return false;
    if (m_transport) {
        const bool sent = m_transport->send(this);
        if (sent)
            ++m_sent;
        return sent;
    }
    ++m_sent;
    m_device->loopBack(this);
    return true;
}

void RVK_DmxPort::receive(const unsigned char *values, int count)
{
    m_input.setValues(values, count);
    // Set after the values are stored, so a reader that sees the flag finds the new frame.
    m_pending.store(true);
}

void RVK_DmxPort::receiveFrame(const unsigned char *values, int count)
{
    m_input.assign(values, count);
    m_pending.store(true);
}

RVK_DmxInterface::RVK_DmxInterface(RVK_Device *device, int portCount, quint32 inputOnly)
    : RVK_Interface(device, DmxInOut)
{
    // Bit i makes port i input-only: with inputOnly 2, port 0 can do both and port 1 only input.
    // Ports from 32 on have no bit and can always output; the test also avoids an undefined shift.
    for (int i = 0; i < portCount; ++i)
        addPort(i >= 32 || !(inputOnly & (1u << i)), true);
}

RVK_DmxInterface::~RVK_DmxInterface() = default;

int RVK_DmxInterface::getPortCount() const
{
    QMutexLocker lock(&m_portsMutex);
    return int(m_ports.size());
}

RVK_DmxPort *RVK_DmxInterface::getPort(int index) const
{
    QMutexLocker lock(&m_portsMutex);
    return index >= 0 && index < int(m_ports.size()) ? m_ports[size_t(index)] : nullptr;
}

RVK_DmxPort *RVK_DmxInterface::addPort(bool canOutput, bool canInput, RVK_DmxTransport *transport)
{
    QMutexLocker lock(&m_portsMutex);
    m_ownedPorts.push_back(std::make_unique<RVK_DmxPort>(getDevice(), int(m_ports.size()), canOutput, canInput));
    m_ownedPorts.back()->setTransport(transport);
    m_ports.push_back(m_ownedPorts.back().get());
    return m_ports.back();
}

bool RVK_DmxInterface::removePort(RVK_DmxPort *port)
{
    QMutexLocker lock(&m_portsMutex);
    auto it = std::find(m_ports.begin(), m_ports.end(), port);
    if (it == m_ports.end())
        return false;
    // Only the listing goes: the port stays in m_ownedPorts, so pointers to it remain valid while
    // the interface lives. Later ports move down one index.
    m_ports.erase(it);
    return true;
}

void RVK_DmxInterface::endOfCycle(int)
{
    ++m_cycles;
}
