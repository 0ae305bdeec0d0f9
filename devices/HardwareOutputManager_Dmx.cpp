// The real-time side of the hardware output manager: DMX output on every
// engine tick, DMX input compared with the previous delivery, and the
// polling of contact inputs.
#include "HardwareOutputManager.h"

#include "CDmxBufferSet.h"
#include "CFixtureAddr.h"
#include "RVK_IoPortInterface.h"
#include "RVK_StandAloneInterface.h"

#include <QtDebug>

#include <algorithm>
#include <climits>
#include <cstring>
#include <exception>

// Only the pointer is kept: every tick reads the buffers through it, so the set must stay alive
// while it is installed. With null, sendDmx sends zeros on each port it serves.
void HardwareOutputManager::setUniverseBuffers(const CDmxBufferSet *universes)
{
    m_universes = universes;
}

QList<RVK_DmxPort *> HardwareOutputManager::outputPortsForUniverse(int universe)
{
    // The result is a copy because the next collectOutputPorts call clears m_universePorts.
    collectOutputPorts(universe);
    QList<RVK_DmxPort *> result;
    for (RVK_DmxPort *port : m_universePorts)
        result.append(port);
    return result;
}

// The tick's own form of outputPortsForUniverse: it fills a member that
// keeps its capacity, so a tick allocates nothing once ports exist.
void HardwareOutputManager::collectOutputPorts(int universe)
{
    m_universePorts.clear();
    for (const auto &entry : m_outputPortUniverses) {
        RVK_DmxPort *port = entry.first;
        if (entry.second != universe || !port || !m_openDevices.contains(port->getDevice()))
            continue;
        // Looking ports up also changes them: a matching port in another mode is switched to
        // output here.
        if (port->getMode() != RVK_DmxPort::Output)
            port->setMode(RVK_DmxPort::Output);
        // A port entered twice for the same universe is listed once.
        if (std::find(m_universePorts.begin(), m_universePorts.end(), port) == m_universePorts.end())
            m_universePorts.push_back(port);
    }
}

void HardwareOutputManager::sendDmx()
{
    // While m_enumerating is set the tick is dropped whole, before the device list or the port
    // table is read.
    if (m_enumerating.load())
        return;
    auto *artNet = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
    try {
        const int deviceCount = m_openDevices.size();
        // The budgets run parallel to m_openDevices by index, so that list must not change before
        // the sending loop ends. Assigning anew each tick means unspent bytes do not carry over.
        m_sendBudgets.assign(size_t(deviceCount), 0);
        for (int i = 0; i < deviceCount; ++i) {
            RVK_Device *device = m_openDevices.at(i);
            RVK_DmxInterface *dmx = dmxIoInterface(device);
            // The budget is in bytes, 512 per port: a device with two ports gets 1024, so after
            // two successful sends a third table entry for it is skipped. A virtual Art-Net device
            // gets INT_MAX, in practice no limit, and a device without a DMX interface gets 0 and
            // sends nothing.
            if (isVirtualArtNetDevice(device))
                m_sendBudgets[size_t(i)] = INT_MAX;
            else
                m_sendBudgets[size_t(i)] = dmx ? 512 * dmx->getPortCount() : 0;
        }

        // Frames leave universe by universe, in table order within one. The
        // table is nearly always in that order already: an insertion sort
        // into a member that keeps its capacity costs one pass and allocates
        // nothing.
        const int universeCount = CFixtureAddr::universeCount();
        m_sendOrder.clear();
        for (int i = 0; i < m_outputPortUniverses.size(); ++i) {
            const auto &entry = m_outputPortUniverses.at(i);
            // Entries dropped here never reach the sending loop, which therefore uses the port
            // without a null test.
            if (!entry.first || entry.second < 0 || entry.second >= universeCount)
                continue;
            size_t at = m_sendOrder.size();
            m_sendOrder.push_back(i);
            // The strict comparison keeps entries of the same universe in table order. Entries for
            // universes 2, 0, 2, 1 give the index order 1, 3, 0, 2.
            while (at > 0 && m_outputPortUniverses.at(m_sendOrder[at - 1]).second > entry.second) {
                m_sendOrder[at] = m_sendOrder[at - 1];
                --at;
            }
            m_sendOrder[at] = i;
        }

        if (artNet)
            artNet->beginBatch();
        static const QByteArray silence(512, '\0');
        for (const int i : m_sendOrder) {
            RVK_DmxPort *port = m_outputPortUniverses.at(i).first;
            const int k = m_outputPortUniverses.at(i).second;
            RVK_Device *device = port->getDevice();
            // The table may still name a port whose device is no longer in the open list; such an
            // entry is passed over and stays in the table.
            const int index = m_openDevices.indexOf(device);
            if (index < 0)
                continue;
            if (port->getMode() != RVK_DmxPort::Output)
                port->setMode(RVK_DmxPort::Output);
            if (!port->canOutput() || !device->isOpen())
                continue;
            // A reference, so what one port spends is missing for the next port of the same
            // device.
            int &budget = m_sendBudgets[size_t(index)];
            if (budget < 1)
                continue;
            // setValues is told to read 512 bytes, so a shorter buffer would be read past its end.
            // A missing or short universe is sent as zeros instead of being skipped.
            const QByteArray &universe = m_universes && k < m_universes->buffers.size()
                    && m_universes->buffers.at(k).size() >= 512
                ? m_universes->buffers.at(k)
                : silence;
            port->getOutputBuffer()->setValues(reinterpret_cast<const unsigned char *>(universe.constData()), 512);
            // A failed send costs no budget, so a later entry of the same device still gets its
            // turn.
            if (port->send())
                budget -= 512;
            else
                reportFailedSend();
        }
        // The Art-Net frames of the tick leave here, together.
        if (artNet) {
            // endBatch runs once, in the loop's initialiser; the loop then logs one failure for
            // each element it returned.
            for (size_t n = artNet->endBatch().size(); n > 0; --n)
                reportFailedSend();
        }

        // The cycle is closed only after all frames of the tick have been handed over, and for
        // every open device with a DMX interface, including those that sent nothing.
        for (RVK_Device *device : m_openDevices) {
            if (RVK_DmxInterface *dmx = dmxIoInterface(device))
                dmx->endOfCycle(1000);
        }
    } catch (...) {
        // An exception from the sending loop would otherwise leave the batch open for the next
        // tick's beginBatch. The exception ends here and does not reach the caller.
        if (artNet)
            artNet->endBatch();
        qWarning("Exception PXR5::sendDmx()");
    }
}

void HardwareOutputManager::reportFailedSend()
{
    // The description is the library's last recorded error, so this belongs directly after the
    // send that failed.
    qDebug("DmxOut failed");
    qDebug("Open again failed %s", qPrintable(RVK_Ranvik::getLastErrorDescription().toQString()));
}

// Turns a delivery into pairs of channel index and new value. If the first delivery is 0, 10, 20,
// all three are reported; if 0, 12, 20 follows, only the pair (1, 12) is.
void HardwareOutputManager::compareDmxIn(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer)
{
    if (!device || !buffer || device->getSerialNumber() == 0)
        return;
    RVK_DmxInterface *dmx = dmxIoInterface(device);
    if (!dmx)
        return;
    RVK_DmxPort *port = dmx->getPort(portIndex);
    const QByteArray delivered = buffer->toByteArray();
    const int n = std::min(delivered.size(), 512);

    QList<QPair<int, uchar>> changes;
    {
        // The lock covers the comparison and the storing together, so two deliveries cannot both
        // be compared with the same predecessor. It is released before the signal, so a directly
        // connected slot can call forgetLastInput.
        QMutexLocker lock(&m_inputLock);
        auto last = m_lastInputBuffers.find(port);
        if (last != m_lastInputBuffers.end()) {
            const QByteArray &previous = last.value();
            const int compared = std::min(n, previous.size());
            for (int i = 0; i < compared; ++i) {
                if (delivered.at(i) != previous.at(i))
                    changes.append(qMakePair(i, uchar(delivered.at(i))));
            }
            last.value() = delivered;
        } else {
            // With no earlier delivery there is nothing to compare with, so every channel is
            // reported, zeros included.
            changes.reserve(n);
            for (int i = 0; i < n; ++i)
                changes.append(qMakePair(i, uchar(delivered.at(i))));
            m_lastInputBuffers.insert(port, delivered);
        }
    }
    if (!changes.isEmpty())
        emit dmxInChanged(device->getName().toQString(), device->getSerialNumber(), portIndex, changes);
}

void HardwareOutputManager::forgetLastInput(RVK_DmxPort *port)
{
    QMutexLocker lock(&m_inputLock);
    // The next delivery from this port counts as its first and is reported in full. Entries are
    // keyed by address, so a stale one would be compared with the input of a new port created at
    // the same address.
    m_lastInputBuffers.remove(port);
}

int HardwareOutputManager::pollPorts()
{
    // Masks go first, so within one poll the signals with kind 0 precede those with kind 1. The
    // result is the number of open devices, not of changes.
    pollPortMasks();
    return pollPortStates();
}

// Devices whose contact inputs the manager follows.
static bool pollsPorts(RVK_Device *device)
{
    // Both polling loops use the interfaces without a null test and rely on this check having
    // passed.
    return device && !HardwareOutputManager::isVirtualArtNetDevice(device)
        && device->hasInterface(RVK_Interface::StandAlone) && device->hasInterface(RVK_Interface::IoPorts)
        && device->getSerialNumber() != 0;
}

int HardwareOutputManager::pollPortStates()
{
    for (int i = 0; i < m_openDevices.size(); ++i) {
        RVK_Device *device = m_openDevices.at(i);
        if (!pollsPorts(device))
            continue;
        RVK_IoPortInterface *io = ioPortInterface(device);
        const QString name = device->getName().toQString();
        const qint32 serial = qint32(device->getSerialNumber());
        for (int j = 0; j < io->getPortCount(); ++j) {
            const int state = io->getPortState(j);
            // Only on or off is remembered, while the record carries the raw state: a change from
            // 1 to 5 sends no signal.
            const quint8 on = quint8(state != 0);
            const CPortValue record(name, serial, j, state);
            auto known = m_portStates.find(device);
            // A device seen for the first time is taken to have all contacts off, so only those
            // that are on get reported. With only contact 2 on, the zeros are stored at j = 0 and
            // the signal comes from the ordinary comparison at j = 2.
            if (known == m_portStates.end()) {
                m_portStates.insert(device, QVector<quint8>(io->getPortCount(), 0));
                m_portStates[device][j] = on;
                if (on)
                    emit portValueChanged(1, record);
                continue;
            }
            QVector<quint8> &states = known.value();
            // If the port count has grown since the vector was made, the added contacts start as
            // off.
            if (states.size() <= j)
                states.resize(std::max(io->getPortCount(), j + 1));
            if (states.at(j) != on) {
                states[j] = on;
                emit portValueChanged(1, record);
            }
        }
    }
    return m_openDevices.size();
}

int HardwareOutputManager::pollPortMasks()
{
    for (int i = 0; i < m_openDevices.size(); ++i) {
        RVK_Device *device = m_openDevices.at(i);
        if (!pollsPorts(device) || nsaInterface(device)->getPortMaskCapability() == 0)
            continue;
        // Only the low 16 bits are followed; a change above them goes unnoticed.
        const qint32 mask = qint32(ioPortInterface(device)->getMask() & 0xffff);
        const CPortValue record(device->getName().toQString(), qint32(device->getSerialNumber()), mask,
                                mask != 0 ? 255 : 0);
        auto known = m_portMaskStates.find(device);
        if (known != m_portMaskStates.end()) {
            if (known.value() == record)
                continue;
            // A changed mask is first released under its old value, then the new one is announced.
            // Going from 3 to 5 sends mask 3 with value 0, then mask 5 with value 255; going on to
            // 0 sends only the release of 5.
            CPortValue released = known.value();
            released.value = 0;
            emit portValueChanged(0, released);
            known.value() = record;
        } else {
            // A first mask of 0 is stored without a signal.
            m_portMaskStates.insert(device, record);
        }
        if (record.value != 0)
            emit portValueChanged(0, record);
    }
    return m_openDevices.size();
}
