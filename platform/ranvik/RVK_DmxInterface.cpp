#include "RVK_DmxInterface.h"

#include "RVK_Device.h"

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
    m_mode.store(mode);
    return true;
}

bool RVK_DmxPort::send()
{
    if (m_mode.load() != Output || !m_device->isOpen())
        return false;
    ++m_sent;
    m_device->loopBack(this);
    return true;
}

void RVK_DmxPort::receive(const unsigned char *values, int count)
{
    m_input.setValues(values, count);
    m_pending.store(true);
}

RVK_DmxInterface::RVK_DmxInterface(RVK_Device *device, int portCount) : RVK_Interface(device, DmxInOut)
{
    for (int i = 0; i < portCount; ++i)
        m_ports.push_back(std::make_unique<RVK_DmxPort>(device, i, true, true));
}

RVK_DmxInterface::~RVK_DmxInterface() = default;

RVK_DmxPort *RVK_DmxInterface::getPort(int index) const
{
    return index >= 0 && index < int(m_ports.size()) ? m_ports[size_t(index)].get() : nullptr;
}

void RVK_DmxInterface::endOfCycle(int)
{
    ++m_cycles;
}
