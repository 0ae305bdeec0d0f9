/*
 * Keeps the names, states and mask of a device's contacts behind one lock, so that one thread can
 * change them while others read. The port count follows the name list given at construction.
 */
#include "RVK_IoPortInterface.h"

// One state per name, starting at 0, so both lists accept the same indexes.
RVK_IoPortInterface::RVK_IoPortInterface(RVK_Device *device, const QStringList &names, quint32 mask)
    : RVK_Interface(device, IoPorts), m_names(names), m_states(names.size(), 0), m_mask(mask)
{
}

int RVK_IoPortInterface::getPortCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_names.size();
}

int RVK_IoPortInterface::getPortState(int index) const
{
    QMutexLocker lock(&m_mutex);
    return index >= 0 && index < m_states.size() ? m_states.at(index) : 0;
}

quint32 RVK_IoPortInterface::getMask() const
{
    QMutexLocker lock(&m_mutex);
    return m_mask;
}

QString RVK_IoPortInterface::getPortName(int index) const
{
    QMutexLocker lock(&m_mutex);
    return m_names.value(index);
}

void RVK_IoPortInterface::setPortState(int index, int state)
{
    QMutexLocker lock(&m_mutex);
    if (index >= 0 && index < m_states.size())
        m_states[index] = state;
}

void RVK_IoPortInterface::setMask(quint32 mask)
{
    QMutexLocker lock(&m_mutex);
    m_mask = mask;
}
