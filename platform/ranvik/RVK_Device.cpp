/*
 * Builds a device from its spec, with the interfaces the spec asks for, and keeps its open state,
 * name and password. Opening and closing go through setDeviceState, which passes each real change
 * to the library; deliverStateChange is the step that calls the listeners. DMX data also moves in
 * two steps: loopBack puts a sent frame into the input ports and wakes the library, and
 * deliverPendingInput hands waiting frames to the DMX listeners.
 */
#include "RVK_Device.h"

#include "RVK_DmxInterface.h"
#include "RVK_IoPortInterface.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "RVK_StandAloneInterface.h"

RVK_Device::RVK_Device(RVK_Ranvik *library, const RVK_SimulatedDeviceSpec &spec)
    : m_library(library), m_serial(spec.serial), m_model(spec.model), m_busKind(spec.busKind),
      m_name(spec.name.toStdWString()), m_picture(spec.picture.toStdString()), m_password(spec.password)
{
    if (!spec.typeName.isEmpty()) {
        m_typeName = RVK_WString(spec.typeName.toStdWString());
    } else {
        switch (spec.busKind) {
        case Usb:
            m_typeName = RVK_WString("USB DMX Interface");
            break;
        case EthernetBus:
            m_typeName = RVK_WString("Ethernet DMX Interface");
            break;
        case ArtNetNodeBus:
            m_typeName = RVK_WString("Art-Net Node");
            break;
        default:
            m_typeName = RVK_WString("DMX Interface");
            break;
        }
    }
    m_state.store(spec.state);
    m_holderId.store(spec.holderId);
    m_openError.store(spec.openError);
    // Made even when the spec has no ports, because loopBack and deliverPendingInput rely on this
    // interface being there.
    m_interfaces.push_back(std::make_unique<RVK_DmxInterface>(this, spec.dmxPorts, spec.inputOnlyPorts));
    if (!spec.ioPorts.isEmpty())
        m_interfaces.push_back(std::make_unique<RVK_IoPortInterface>(this, spec.ioPorts, spec.ioMask));
    if (spec.standAlone) {
        const RVK_StandAloneSetup &sa = spec.standAloneSetup;
        // The stand-alone interfaces below are all handed this same memory object.
        auto memory = std::make_shared<RVK_StandAloneMemory>(sa);
        if (sa.computedInterface)
            m_interfaces.push_back(std::make_unique<RVK_DmxComputedStandAloneInterface>(this, memory));
        if (sa.fileInterface)
            m_interfaces.push_back(std::make_unique<RVK_FileManagerInterface>(this, memory));
        // The port mask lives on interface 27, which devices with contact
        // inputs always offer.
        if (sa.nsaInterface)
            m_interfaces.push_back(std::make_unique<RVK_StandAloneInterface>(this, memory));
    }
    if (spec.hidden)
        m_interfaces.push_back(std::make_unique<RVK_Interface>(this, RVK_Interface::Hidden));
}

RVK_Device::~RVK_Device() = default;

RVK_WString RVK_Device::getName() const
{
    QMutexLocker lock(&m_nameMutex);
    return m_name;
}

RVK_WString RVK_Device::getDeviceTypeName() const
{
    return m_typeName;
}

void RVK_Device::setName(const RVK_WString &name)
{
    QMutexLocker lock(&m_nameMutex);
    m_name = name;
}

void RVK_Device::addInterface(std::unique_ptr<RVK_Interface> interface)
{
    // An interface whose id is already present is dropped and destroyed; the first one stays.
    if (interface && !getInterface(interface->getId()))
        m_interfaces.push_back(std::move(interface));
}

RVK_Interface *RVK_Device::getInterface(int id) const
{
    for (const auto &interface : m_interfaces) {
        if (interface->getId() == id)
            return interface.get();
    }
    return nullptr;
}

RVK_DmxInterface *RVK_Device::getDmxInterface() const
{
    return static_cast<RVK_DmxInterface *>(getInterface(RVK_Interface::DmxInOut));
}

bool RVK_Device::open(bool)
{
    const int state = m_state.load();
    // Covers 11 to 13: Lost, Unopenable and Removed. Opened (1) passes, so an open device can be
    // opened again.
    if (state >= Lost && state <= Removed) {
        RVK_Ranvik::setLastError(RVK_Ranvik::DeviceNotAvailable, QStringLiteral("Device not available"));
        return false;
    }
    if (m_holderId.load() != 0) {
        RVK_Ranvik::setLastError(RVK_Ranvik::DeviceInUse, QStringLiteral("Device used by another program"));
        return false;
    }
    if (const int error = m_openError.load()) {
        RVK_Ranvik::setLastError(error, QStringLiteral("Device refused to open"));
        return false;
    }
    // An empty password means no check. Otherwise the credential must match at each open, even
    // when the device is already open.
    if (!m_password.isEmpty()) {
        QMutexLocker lock(&m_credentialMutex);
        if (m_credential != m_password) {
            RVK_Ranvik::setLastError(RVK_Ranvik::BadCredential, QStringLiteral("Wrong password"));
            return false;
        }
    }
    RVK_Ranvik::setLastError(RVK_Ranvik::NoError);
    // The exchange lets just one of several callers announce the change; a repeated open returns
    // true without a notification.
    if (!m_open.exchange(true))
        setDeviceState(Opened);
    return true;
}

int RVK_Device::close(int, int)
{
    // A device lost while open has had m_open cleared by setDeviceState, so closing it leaves its
    // state at, say, 11 instead of turning it Available.
    if (m_open.exchange(false) && m_state.load() == Opened)
        setDeviceState(Available);
    return 0;
}

void RVK_Device::setCredential(const std::string &password, const std::string &)
{
    QMutexLocker lock(&m_credentialMutex);
    m_credential = QString::fromStdString(password);
}

std::string RVK_Device::getIdentity() const
{
    return QStringLiteral("%1:%2:%3").arg(m_busKind).arg(m_model).arg(m_serial).toStdString();
}

void RVK_Device::setDeviceState(int state)
{
    // Swapping and comparing in one step means two threads setting the same state cause one
    // notification.
    if (m_state.exchange(state) == state)
        return;
    // Cleared before the library is told, so whoever reacts to the notification already finds
    // isOpen false.
    if (state >= Lost && state <= Removed)
        m_open.store(false);
    m_library->notifyStateChange(this, state);
}

void RVK_Device::deliverStateChange(int state)
{
    m_stateListeners.deliver([this, state](DeviceStateChangeListener *l) { l->onDeviceStateChanged(this, state); });
}

// The simulated hardware wires each output back to the device's inputs, so
// that a program can test its DMX input with its own output.
void RVK_Device::loopBack(RVK_DmxPort *from)
{
    RVK_DmxInterface *dmx = getDmxInterface();
    unsigned char frame[512];
    const int n = from->getOutputBuffer()->copyTo(frame, int(sizeof frame));
    bool any = false;
    for (int i = 0; i < dmx->getPortCount(); ++i) {
        RVK_DmxPort *port = dmx->getPort(i);
        if (port != from && port->getMode() == RVK_DmxPort::Input) {
            port->receive(frame, n);
            any = true;
        }
    }
    // Woken once after the inputs are filled, and not at all when no other port is in Input mode.
    if (any)
        m_library->wakeForDmx();
}

void RVK_Device::deliverPendingInput()
{
    RVK_DmxInterface *dmx = getDmxInterface();
    for (int i = 0; i < dmx->getPortCount(); ++i) {
        RVK_DmxPort *port = dmx->getPort(i);
        // Pending is a flag, not a count: several frames received between two passes give one
        // delivery, with what the buffer then holds.
        if (port->takePending())
            port->getDmxInEvent()->deliver(this, i, port->getInputBuffer());
    }
}
