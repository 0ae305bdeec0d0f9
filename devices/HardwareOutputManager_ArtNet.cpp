// Device interfaces, virtual Art-Net devices and the small device texts of
// the hardware output manager.
#include "HardwareOutputManager.h"

#include "CDevice.h"
#include "COem.h"
#include "QtVexWord.h"
#include "RVK_IoPortInterface.h"
#include "RVK_StandAloneInterface.h"

#include <QHostAddress>
#include <QSettings>

// With force the interface is fetched without asking hasInterface first. Without it, a device that
// does not report Ethernet gives null. Callers test the result in both cases.
RVK_EthernetInterface *HardwareOutputManager::ethernetInterface(RVK_Device *device, bool force)
{
    if (!device || (!force && !device->hasInterface(RVK_Interface::Ethernet)))
        return nullptr;
    return static_cast<RVK_EthernetInterface *>(device->getInterface(RVK_Interface::Ethernet));
}

// Works like ethernetInterface. The maker texts pass force as false, so that they speak only for
// devices reporting Art-Net; the code handling nodes passes true and relies on the null test
// alone.
RVK_ArtNetInterface *HardwareOutputManager::artNetInterface(RVK_Device *device, bool force)
{
    if (!device || (!force && !device->hasInterface(RVK_Interface::ArtNet)))
        return nullptr;
    return static_cast<RVK_ArtNetInterface *>(device->getInterface(RVK_Interface::ArtNet));
}

RVK_DmxInterface *HardwareOutputManager::dmxIoInterface(RVK_Device *device)
{
    return device ? device->getDmxInterface() : nullptr;
}

RVK_IoPortInterface *HardwareOutputManager::ioPortInterface(RVK_Device *device)
{
    return device ? static_cast<RVK_IoPortInterface *>(device->getInterface(RVK_Interface::IoPorts)) : nullptr;
}

// Accepts null, so recreateVirtualArtNetNode can pass on the result of a failed creation untested.
RVK_VirtualArtNetInterface *HardwareOutputManager::virtualArtNetInterface(RVK_Device *device)
{
    return device ? static_cast<RVK_VirtualArtNetInterface *>(device->getInterface(RVK_Interface::VirtualArtNet))
                  : nullptr;
}

RVK_StandAloneInterface *HardwareOutputManager::nsaInterface(RVK_Device *device)
{
    return device ? static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone))
                  : nullptr;
}

bool HardwareOutputManager::portAlias(RVK_Device *device, int port, int &alias)
{
    // Model 61 drives its outputs in pairs: a port it cannot drive itself
    // plays on its partner.
    if (!device || !device->isOpen() || device->getModelNumber() != kPairedOutputModel) {
        alias = -1;
        return false;
    }
    RVK_DmxPort *own = port >= 0 ? dmxPortAt(device, unsigned(port)) : nullptr;
    // The partner is the port folded to 0 or 1: port 5 without output plays on 1, port 4 on 0.
    // Adding 2 before the second modulo keeps a negative port in that range, since -1 % 2 is -1 in
    // C++ and the sum brings it to 1.
    alias = own && own->canOutput() ? port : ((port % 2) + 2) % 2;
    return true;
}

int HardwareOutputManager::dmxPortCount(RVK_Device *device)
{
    RVK_DmxInterface *dmx = dmxIoInterface(device);
    return dmx ? dmx->getPortCount() : 0;
}

// The unsigned comparison also rejects a negative number that was cast by the caller, because it
// becomes a huge index.
RVK_DmxPort *HardwareOutputManager::dmxPortAt(RVK_Device *device, unsigned i)
{
    RVK_DmxInterface *dmx = dmxIoInterface(device);
    return dmx && i < unsigned(dmx->getPortCount()) ? dmx->getPort(int(i)) : nullptr;
}

// Runs the whole path of a new device: make it on the bus, list it, name it, ask about it, mark
// its configuration active, open it. openDevice may ask for a password, so the caller must not
// hold the engine lock. The device is returned even when opening it failed; null means only that
// the bus did not supply one.
RVK_Device *HardwareOutputManager::createVirtualArtNetDevice(const QHostAddress &ip, const QHostAddress &broadcast,
                                                             const QString &name)
{
    RVK_Bus *bus = libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus);
    RVK_Device *device = bus ? bus->addManualDevice(RVK_HostAddress(ip.toIPv4Address()),
                                                    RVK_HostAddress(broadcast.toIPv4Address()))
                             : nullptr;
    if (!device)
        return nullptr;
    // The bus can hand back a node it made earlier for the same address, which must not be listed
    // twice.
    if (!m_knownDevices.contains(device))
        m_knownDevices.append(device);
    if (RVK_ArtNetInterface *artNet = artNetInterface(device, true))
        artNet->setNodeName(RVK_WString(name.toStdWString()));
    promptNewDevice(device);
    // Looked up only after the prompt, which may leave the project with or without a configuration
    // for this device.
    if (CDevice *cdevice = findProjectDevice(device))
        cdevice->setActive(true);
    openDevice(device);
    return device;
}

// Makes a virtual device with the node's addresses and name, then copies its version and broadcast
// setting. Ports are not copied.
RVK_Device *HardwareOutputManager::replaceArtNetNode(RVK_Device *node)
{
    if (!node)
        return nullptr;
    const bool wasOpen = node->isOpen();
    if (!wasOpen)
        node->open(true);
    RVK_EthernetInterface *ethernet = ethernetInterface(node, true);
    const QHostAddress ip(ethernet ? ethernet->getIpAddress().toString() : QString());
    const QHostAddress broadcast(ethernet ? ethernet->getBroadcastAddress().toString() : QString());
    RVK_Device *device = createVirtualArtNetDevice(ip, broadcast, node->getName().toQString());
    RVK_ArtNetInterface *nodeArtNet = artNetInterface(node, true);
    if (device && nodeArtNet) {
        if (RVK_VirtualArtNetInterface *virtualArtNet = virtualArtNetInterface(device))
            virtualArtNet->setVersion(nodeArtNet->getVersion());
        if (RVK_ArtNetInterface *artNet = artNetInterface(device, true))
            artNet->setBrodcastSending(nodeArtNet->getBrodcastSending());
    }
    // Restores the state found on entry: a node that was open stays open. This comes last because
    // the version and broadcast setting are read from the node above.
    if (!wasOpen)
        node->close(0, 0);
    return device;
}

RVK_Device *HardwareOutputManager::recreateVirtualArtNetNode(CDevice *cdevice)
{
    if (!cdevice || cdevice->getType() != CDevice::ArtNetNode)
        return nullptr;
    // A device already listed is returned as it is; the name, version and ports of the
    // configuration are not applied to it.
    if (RVK_Device *known = findDeviceByAddress(cdevice->getAddress()))
        return known;
    const QStringList parts = cdevice->getAddress().split(QLatin1Char('/'));
    if (parts.size() < 2)
        return nullptr;
    RVK_Device *device = createVirtualArtNetDevice(QHostAddress(parts.at(0)), QHostAddress(parts.at(1)),
                                                   cdevice->getName());
    RVK_VirtualArtNetInterface *artNet = virtualArtNetInterface(device);
    // Returns null if the creation failed, otherwise a device that gets no ports.
    if (!artNet)
        return device;
    artNet->setVersion(cdevice->getVersion());
    artNet->setBrodcastSending(cdevice->isBroadcast());
    // The library hands back the node it made for this address before, with
    // the ports of the project that had it: the project's ports replace them.
    for (int i = artNet->getPortCount() - 1; i >= 0; --i) {
        // Counting down keeps the positions still to be visited valid while ports disappear. The
        // port leaves the output table first, while its position still finds it.
        removeOutputPort(dmxPortAt(device, unsigned(i)));
        artNet->removePort(artNet->getPortAddress(i));
    }
    for (int i = 0; i < cdevice->universeCount(); ++i) {
        const DeviceUniverse *universe = cdevice->universeAt(i);
        // The port address combines net and universe: net 2 with index 5 gives 2 * 256 + 5 = 517.
        // A negative position means that no port was added, and the loop goes on with the next
        // universe.
        const int position = artNet->addPort(0, 0, 0, 1, artNet->getNet() * 256 + universe->getIndex());
        if (position >= 0)
            addOutputPort(dmxPortAt(device, unsigned(position)));
    }
    return device;
}

RVK_DmxPort *HardwareOutputManager::addArtNetPort(RVK_Device *device, int universe)
{
    RVK_VirtualArtNetInterface *artNet = virtualArtNetInterface(device);
    CDevice *cdevice = artNet ? findProjectDevice(device) : nullptr;
    // Both are required before anything changes, so a device without a project configuration gets
    // no port.
    if (!artNet || !cdevice)
        return nullptr;
    const int position = artNet->addPort(0, 0, 0, 1, universe + 256 * artNet->getNet());
    RVK_DmxPort *port = position >= 0 ? dmxPortAt(device, unsigned(position)) : nullptr;
    if (!port)
        return nullptr;
    addOutputPort(port);
    // The entry carries the port's position, and removeArtNetPort later finds it by position, so
    // the configuration's universes must stay in the same order as the node's ports.
    cdevice->addUniverse(new DeviceUniverse(cdevice, position, DeviceUniverse::Output, true, position));
    return port;
}

void HardwareOutputManager::removeArtNetPort(RVK_Device *device, unsigned position)
{
    RVK_VirtualArtNetInterface *artNet = virtualArtNetInterface(device);
    if (!artNet)
        return;
    if (CDevice *cdevice = findProjectDevice(device)) {
        // A port the configuration has no entry for skips this part and is still taken off the
        // node.
        if (position < unsigned(cdevice->universeCount())) {
            DeviceUniverse *universe = cdevice->universeAt(int(position));
            cdevice->removeUniverse(universe);
            // Frees the entry addArtNetPort allocated, once the configuration no longer lists it.
            delete universe;
        }
    }
    // Must precede removePort, since the lookup by position needs the port to be there still.
    removeOutputPort(dmxPortAt(device, position));
    // By the address the port has now: the user may have moved it off the
    // one it was made with.
    const int address = artNet->getPortAddress(int(position));
    if (address >= 0)
        artNet->removePort(address);
}

bool HardwareOutputManager::isBroadcastSending(RVK_Device *device)
{
    RVK_ArtNetInterface *artNet = artNetInterface(device, true);
    return artNet && artNet->getBrodcastSending();
}

QString HardwareOutputManager::deviceMakerName(RVK_Device *device)
{
    // An Art-Net device names its own maker. For others the OEM code picks one of two fixed texts,
    // the second also when there is no COem instance.
    if (RVK_ArtNetInterface *artNet = artNetInterface(device, false))
        return artNet->getManufacturer().toQString();
    const COem *oem = COem::instance();
    return oem && oem->GetStringCodeOem() == QLatin1String("BRK") ? QStringLiteral("Brisbeck")
                                                                 : QStringLiteral("Zentrova");
}

QString HardwareOutputManager::portLabel(int serial, unsigned port) const
{
    // A serial that finds no device passes null through ioPortInterface and ends as an empty
    // label.
    RVK_IoPortInterface *io = ioPortInterface(findDeviceBySerial(serial));
    if (!io || port >= unsigned(io->getPortCount()))
        return QString();
    return QtVexWord::tr("Button") + QStringLiteral(": ") + io->getPortName(int(port));
}

bool HardwareOutputManager::canPortOutput(RVK_Device *device, unsigned port)
{
    if (!device || !device->isOpen() || port >= unsigned(dmxPortCount(device)))
        return false;
    RVK_DmxPort *dmxPort = dmxPortAt(device, port);
    return dmxPort && dmxPort->canOutput();
}

bool HardwareOutputManager::isOutputPort(RVK_Device *device, int port)
{
    // The sign is tested before the cast to unsigned.
    return port >= 0 && canPortOutput(device, unsigned(port));
}

int HardwareOutputManager::mirroredPort(RVK_Device *device, int port)
{
    if (!device || !device->isOpen() || device->getModelNumber() != 61 || port < 0)
        return -1;
    // Does not test whether the port itself can output; effectivePortIndex does. Port 3 gives 1.
    return port % 2;
}

QString HardwareOutputManager::manufacturerName(RVK_Device *device)
{
    RVK_ArtNetInterface *artNet = artNetInterface(device, false);
    return artNet ? artNet->getManufacturer().toQString() : QString();
}

bool HardwareOutputManager::effectivePortIndex(RVK_Device *device, int port, int &out)
{
    // Set first, so the caller reads -1 whenever the result is false.
    out = -1;
    if (!device || !device->isOpen() || device->getModelNumber() != 61)
        return false;
    // A port that can output keeps its number, others fold onto the pair: port 6 without output
    // gives 0.
    out = port >= 0 && canPortOutput(device, unsigned(port)) ? port : port % 2;
    return true;
}

void HardwareOutputManager::applyArtNetSettings(const QSettings &settings)
{
    auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
    // Only text that parses as IPv4 counts. An IPv6 address or a host name leads to 0, the same as
    // no address set.
    const QHostAddress local(settings.value(QStringLiteral("ArtNet/LocalAddress")).toString());
    // The controller finds its nodes by their configurations, never by
    // polling the network: no key of the settings turns discovery on, and no
    // port is opened for it.
    bus->setLocalAddress(
        RVK_HostAddress(local.protocol() == QAbstractSocket::IPv4Protocol ? local.toIPv4Address() : 0));
}
