/*
 * Brings the hardware the library finds into line with the project's device configurations.
 * Library callbacks only emit signals; the connected slots pair each device with a configuration,
 * settle whether it should be open, and call applyProjectDevices, which opens or closes devices
 * and rebuilds the port tables. The engine lock guards the open list and the port tables, while
 * m_deviceLock guards the project's list and is taken inside the engine lock. Questions to the
 * user are put after the locked pass, so a device or configuration pointer has to be checked again
 * once the answer is there.
 */
#include "HardwareOutputManager.h"

#include "CDevice.h"
#include "CDeviceList.h"
#include "COem.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QtVexWord.h"
#include "REZErivu.h"
#include "RVK_InterCom.h"
#include "RVK_SoftwareProfile.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace {

HardwareOutputManager *g_manager = nullptr;

// A local static is built on first use, so a prompt can be set before the manager exists and
// regardless of static initialisation order.
QMutex &promptMutex()
{
    static QMutex m;
    return m;
}

// Read and replaced under promptMutex only. Readers take a copy of the shared pointer, which keeps
// a prompt alive while it is being used even if another one is set meanwhile.
std::shared_ptr<CNewDevicePrompt> &newDevicePromptSlot()
{
    static std::shared_ptr<CNewDevicePrompt> p;
    return p;
}

std::shared_ptr<CDevicePasswordPrompt> &passwordPromptSlot()
{
    static std::shared_ptr<CDevicePasswordPrompt> p;
    return p;
}

const QString kCredentialGroup = QStringLiteral("deviceCreds");
// The role answerNewDevice takes as a yes; every other role, such as a closed dialog's, counts as
// a no.
constexpr int kYesRole = 5;
// Counted for one call of askCredentialAndOpen; the next call starts again from zero.
constexpr int kMaxPasswordAttempts = 3;

// The library asks a registered program what it takes care of itself.
class CZentrova5SoftwareProfile : public RVK_StandardSoftwareProfile
{
public:
    bool handlesHotPlug() const override { return true; }
    bool handlesDmxInput() const override { return true; }
    bool sharesDevices() const override { return true; }
};

RVK_ArtNetInterface *artNetOf(const RVK_Device *device)
{
    return device ? static_cast<RVK_ArtNetInterface *>(device->getInterface(RVK_Interface::ArtNet)) : nullptr;
}

RVK_EthernetInterface *ethernetOf(const RVK_Device *device)
{
    return device ? static_cast<RVK_EthernetInterface *>(device->getInterface(RVK_Interface::Ethernet)) : nullptr;
}

// refreshKnownDevices drops a device in one of these states even while the library still lists it.
bool isGoneState(int state)
{
    return state == RVK_Device::Lost || state == RVK_Device::Unopenable || state == RVK_Device::Removed;
}

// A program running on a plain QCoreApplication has no override cursor to restore, so the call is
// made only under a GUI application.
void restoreCursor()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}

// Passing through QHostAddress gives one spelling per address, so that the texts can be compared
// as strings. Text that is no address becomes empty.
QString normalisedAddress(const QString &text)
{
    return QHostAddress(text).toString();
}

} // namespace

// ---------------------------------------------------------------------------
// Life cycle, enumeration and hot plug

HardwareOutputManager *HardwareOutputManager::instance()
{
    if (!g_manager)
        g_manager = new HardwareOutputManager;
    return g_manager;
}

// Null before instance() has made the manager and after its destructor, which lets callers look
// for a manager without creating one.
HardwareOutputManager *HardwareOutputManager::existingInstance()
{
    return g_manager;
}

HardwareOutputManager::HardwareOutputManager()
{
    // Queued connections copy their arguments by registered type; without this a deviceArrival
    // signal could not be delivered.
    qRegisterMetaType<RVK_Device *>("RVK_Device*");
    qRegisterMetaType<QList<QPair<int, uchar>>>("QList<QPair<int,uchar> >");
    connectInternal(true);
}

HardwareOutputManager::~HardwareOutputManager()
{
    // The registration task uses this object as the library's listener.
    m_enumerationTask.waitForFinished();
    // The devices are closed through the library, so this has to come before its instance is
    // destroyed.
    releaseAllDevices();
    RVK_Ranvik::destroyInstance();
    if (g_manager == this)
        g_manager = nullptr;
}

void HardwareOutputManager::setNewDevicePrompt(std::shared_ptr<CNewDevicePrompt> prompt)
{
    QMutexLocker lock(&promptMutex());
    newDevicePromptSlot() = std::move(prompt);
}

void HardwareOutputManager::setPasswordPrompt(std::shared_ptr<CDevicePasswordPrompt> prompt)
{
    QMutexLocker lock(&promptMutex());
    passwordPromptSlot() = std::move(prompt);
}

std::shared_ptr<CNewDevicePrompt> HardwareOutputManager::newDevicePrompt()
{
    QMutexLocker lock(&promptMutex());
    return newDevicePromptSlot();
}

std::shared_ptr<CDevicePasswordPrompt> HardwareOutputManager::passwordPrompt()
{
    QMutexLocker lock(&promptMutex());
    return passwordPromptSlot();
}

// Sets up the manager's own signal-to-slot links. The unique flag makes a repeated call harmless:
// a link that already exists is not doubled, so one arrival does not run its slot twice. With a
// queued arrival the slot runs later from the event loop; the automatic kind queues only when the
// signal comes from another thread.
void HardwareOutputManager::connectInternal(bool queuedArrival)
{
    const auto unique = [](Qt::ConnectionType type) { return Qt::ConnectionType(type | Qt::UniqueConnection); };
    connect(this, &HardwareOutputManager::deviceArrival, this, &HardwareOutputManager::onSlotDeviceArrival,
            unique(queuedArrival ? Qt::QueuedConnection : Qt::AutoConnection));
    connect(this, &HardwareOutputManager::deviceLeft, this, &HardwareOutputManager::onSlotDeviceLeft,
            unique(Qt::AutoConnection));
    connect(this, &HardwareOutputManager::endEnumeration, this, &HardwareOutputManager::onEndEnumeration,
            unique(Qt::AutoConnection));
}

void HardwareOutputManager::disconnectInternal()
{
    disconnect(this, &HardwareOutputManager::deviceArrival, this, &HardwareOutputManager::onSlotDeviceArrival);
    disconnect(this, &HardwareOutputManager::deviceLeft, this, &HardwareOutputManager::onSlotDeviceLeft);
    disconnect(this, &HardwareOutputManager::endEnumeration, this, &HardwareOutputManager::onEndEnumeration);
}

// Starts from empty lists and lets a worker thread register the program and begin the search. The
// results come back through the callbacks, and onEndEnumeration does the pairing.
void HardwareOutputManager::startEnumeration()
{
    {
        QTimerLocker engine("HardwareOutputManager::startEnumeration");
        m_knownDevices.clear();
        m_openDevices.clear();
    }
    const COem *oem = COem::instance();
    m_softwareCode = oem && oem->GetStringCodeOem() == QLatin1String("BRK") ? 29 : 27;
    // Copied to a local, so the worker gets the value and does not read the member from another
    // thread.
    const int code = m_softwareCode;
    // Overwriting the future of a running task would lose the handle the destructor waits on, and
    // two registrations could overlap.
    m_enumerationTask.waitForFinished();
    m_enumerationTask = QtConcurrent::run([this, code] {
        CrashThreadStack::prepare();
        RVK_Ranvik *library = libRVH();
        // The answer -1 stands for no program registered yet. Registration and the two listeners
        // are therefore set once, and a later enumeration goes straight to the search.
        if (library->getSoftware() == -1) {
            const std::string name = QCoreApplication::applicationName().toStdString();
            library->setSoftware(code, name, new CZentrova5SoftwareProfile);
            library->addCallBackEnumerate(this);
            library->addCallBackHotPlug(this);
        }
        library->enumerateAssyncStart(true, false, false);
    });
}

// The library may call from a thread of its own. The signal's automatic connection then moves the
// work to the manager's thread.
void HardwareOutputManager::onEnumerateFinished()
{
    emit endEnumeration();
}

bool HardwareOutputManager::onDeviceArrival(RVK_Device *device)
{
    emit deviceArrival(device);
    return true;
}

bool HardwareOutputManager::onDeviceLeft(RVK_Device *device)
{
    emit deviceLeft(device);
    return true;
}

void HardwareOutputManager::onDmxIn(RVK_Device *device, int portIndex, RVK_SecuredBuffer *buffer)
{
    compareDmxIn(device, portIndex, buffer);
}

// Goes through the library's whole list once the search is over. Hidden devices are passed over,
// and a network node is exchanged for its virtual device before the user is asked about it.
void HardwareOutputManager::onEndEnumeration()
{
    m_enumerating.store(false);
    refreshKnownDevices();
    RVK_Ranvik *library = libRVH();
    for (int i = 0; i < library->getDeviceCount(); ++i) {
        RVK_Device *device = library->getDevice(i);
        if (!device || device->hasInterface(RVK_Interface::Hidden))
            continue;
        if (device->getBusKind() == RVK_Device::ArtNetNodeBus && !isVirtualArtNetDevice(device)) {
            // The library lists the virtual device right after its node.
            device = replaceArtNetNode(device);
            // With a node at index 2 its virtual device sits at 3 and the loop goes on at 4;
            // without this step the virtual device would be handled a second time on its own.
            ++i;
        }
        if (device)
            promptNewDevice(device);
    }
}

void HardwareOutputManager::onSlotDeviceArrival(RVK_Device *device)
{
    if (!device || device->hasInterface(RVK_Interface::Hidden))
        return;
    // A device without a serial number gets no configuration here, but the listeners are still
    // told and the cursor is still restored.
    if (device->getSerialNumber() != 0) {
        if (device->getBusKind() == RVK_Device::ArtNetNodeBus && !isVirtualArtNetDevice(device))
            device = replaceArtNetNode(device);
        if (device)
            promptNewDevice(device);
    }
    emit updateDevices();
    restoreCursor();
}

// Takes a device into the known list, finds or creates its configuration, and settles whether to
// open it. An active configuration opens without a question; an inactive one, which includes a
// newly created one, follows the stored choice for its serial or waits for the user's answer.
void HardwareOutputManager::promptNewDevice(RVK_Device *device)
{
    if (!device)
        return;
    if (!m_knownDevices.contains(device))
        m_knownDevices.append(device);

    CDevice *cdevice = findProjectDevice(device);
    if (!cdevice) {
        QMutexLocker lock(&m_deviceLock);
        if (m_deviceList) {
            cdevice = createProjectDevice(device);
            m_deviceList->insertDevice(cdevice, -1);
        }
    }
    if (!cdevice)
        return;

    const quint32 serial = device->getSerialNumber();
    // Choices are stored by serial number, so a device without one keeps its configuration but is
    // neither asked about nor opened from here.
    if (serial == 0)
        return;

    bool open = true;
    if (!cdevice->isActive()) {
        const OpenChoice choice = openChoiceFor(int(serial));
        if (choice.mustAsk) {
            const std::shared_ptr<CNewDevicePrompt> prompt = newDevicePrompt();
            if (!prompt) {
                qWarning("HardwareOutputManager: no one to ask about new device %u; it stays closed", serial);
                return;
            }
            const QString kind = device->getBusKind() == RVK_Device::Usb ? QtVexWord::tr("USB")
                                                                          : QtVexWord::tr("Network");
            const QString text = QtVexWord::tr("A new device was detected")
                + QStringLiteral(":\n[%1] %2 (%3)\n").arg(kind, cdevice->getName(), QString::number(serial))
                + QtVexWord::tr("Do you wish to open it ?");
            // The answer may come after the manager is gone, hence the guarded pointer. The device
            // and configuration are held as bare pointers, which answerNewDevice looks up before
            // it uses them.
            QPointer<HardwareOutputManager> self(this);
            prompt->ask(QtVexWord::tr("New device detected"), text,
                        [self, device, serial, cdevice](int role, bool doNotShowAgain) {
                            if (self)
                                self->answerNewDevice(device, int(serial), cdevice, role, doNotShowAgain);
                        });
            return;
        }
        open = choice.open;
    }
    cdevice->setActive(open);
    applyProjectDevices();
}

void HardwareOutputManager::answerNewDevice(RVK_Device *device, int serial, CDevice *cdevice, int role,
                                            bool doNotShowAgain)
{
    // The device may have been unplugged while the question was up. The pointer is only compared
    // here, not followed.
    if (!libraryLists(device))
        return;
    const bool yes = role == kYesRole;
    // Stored ahead of the project check: the choice belongs to the device's serial and holds even
    // if the project has changed since.
    if (doNotShowAgain)
        setOpenChoice(serial, yes);
    // A project opened or closed while the question was up took the kept
    // configuration with it.
    if (!projectHolds(cdevice))
        return;
    cdevice->setActive(yes);
    applyProjectDevices();
}

// Compares addresses only and never follows the argument, so it can be asked about a pointer to a
// device that no longer exists.
bool HardwareOutputManager::libraryLists(RVK_Device *device) const
{
    RVK_Ranvik *library = libRVH();
    for (int i = 0; i < library->getDeviceCount(); ++i) {
        if (library->getDevice(i) == device)
            return true;
    }
    return false;
}

// Like libraryLists, this only compares pointers, so a configuration that has been deleted can be
// passed in.
bool HardwareOutputManager::projectHolds(CDevice *cdevice) const
{
    QMutexLocker lock(&m_deviceLock);
    if (!m_deviceList || !cdevice)
        return false;
    for (int i = 0; i < m_deviceList->deviceCount(); ++i) {
        if (m_deviceList->deviceAt(i) == cdevice)
            return true;
    }
    return false;
}

// Recreates the network nodes the project knows of. The count is read again in each round because
// promptNewDevice may append a configuration.
void HardwareOutputManager::restoreArtNetProjectDevices()
{
    for (int i = 0;; ++i) {
        CDevice *cdevice = nullptr;
        {
            // Held for the lookup only, because promptNewDevice takes the same lock itself and may
            // put a question to the user.
            QMutexLocker lock(&m_deviceLock);
            if (!m_deviceList || i >= m_deviceList->deviceCount())
                break;
            cdevice = m_deviceList->deviceAt(i);
        }
        // Type 1 is CDevice::ArtNetNode; other devices have to be found by the library.
        if (cdevice->getType() != 1)
            continue;
        if (RVK_Device *device = recreateVirtualArtNetNode(cdevice))
            promptNewDevice(device);
    }
}

// A port is in the output table or the input list, not in both, so it leaves the first before it
// joins the second; addOutputPort does the reverse. A port already in the list is left alone,
// which keeps the listener from being added twice.
void HardwareOutputManager::listenToInputPort(RVK_DmxPort *port)
{
    if (!port || m_inputPorts.contains(port))
        return;
    QTimerLocker engine("HardwareOutputManager::listenToInputPort");
    removeOutputPort(port);
    if (port->getMode() != RVK_DmxPort::Input)
        port->setMode(RVK_DmxPort::Input);
    m_inputPorts.append(port);
    port->getDmxInEvent()->addListener(this);
}

// ---------------------------------------------------------------------------
// Opening, closing, credentials

void HardwareOutputManager::refreshKnownDevices()
{
    // This lock is also taken while applyProjectDevicesLocked holds the engine lock. Code that
    // holds m_deviceLock must therefore not wait for the engine lock, or the two could block each
    // other.
    QMutexLocker lock(&m_deviceLock);
    RVK_Ranvik *library = libRVH();
    QList<RVK_Device *> listed;
    for (int i = 0; i < library->getDeviceCount(); ++i)
        listed.append(library->getDevice(i));
    QList<RVK_Device *> kept;
    for (RVK_Device *device : qAsConst(m_knownDevices)) {
        // The order of the tests matters: the state is asked only of a device the library still
        // lists, since another pointer may lead to a deleted object.
        if (listed.contains(device) && !isGoneState(device->getDeviceState()))
            kept.append(device);
    }
    m_knownDevices = kept;
}

// Tries without the user first and asks for a password only when the device refused for want of a
// valid one.
bool HardwareOutputManager::openDevice(RVK_Device *device)
{
    int error = RVK_Ranvik::NoError;
    if (openWithoutAsking(device, error))
        return true;
    return error == RVK_Ranvik::BadCredential && askCredentialAndOpen(device);
}

// Only a device in use brings up a message. Other failures are left to the caller through error,
// so that a refused password can lead to a question instead.
bool HardwareOutputManager::openWithoutAsking(RVK_Device *device, int &error)
{
    error = RVK_Ranvik::NoError;
    if (!device)
        return false;
    if (!attemptOpen(device, nullptr, error)) {
        if (error == RVK_Ranvik::DeviceInUse) {
            // A holder id of zero names no program, so the general message is shown instead.
            if (const quint32 holder = device->getHolderId()) {
                const QString name = libRVH()->getInterCom()->getRvkInstanceById(holder).toQString();
                emit showMessage(QtVexWord::tr("Could not open"),
                                 QStringLiteral("Device is actually used by %1 \n").arg(name));
            } else {
                emit showMessage(QtVexWord::tr("Could not open"), QtVexWord::tr("Cannot open device"));
            }
        }
        return false;
    }
    return true;
}

// A null password means the one stored for the device's serial, if there is one. The result is
// true as well when the library answers AlreadyOpen or FirmwareOutdated, so a caller that needs a
// working device has to check isOpen() too.
bool HardwareOutputManager::attemptOpen(RVK_Device *device, const QString *password, int &error)
{
    bool announce = false;
    {
        QTimerLocker engine("HardwareOutputManager::openDevice");
        if (m_openDevices.contains(device))
            return true;
        if (device->getDeviceState() == RVK_Device::Unopenable) {
            // Leaving the known list keeps later passes from trying this device again.
            // applyProjectDevicesLocked, which walks that list by index, allows for the removal.
            m_knownDevices.removeAll(device);
            error = RVK_Ranvik::DeviceNotAvailable;
            return false;
        }
        if (password) {
            applyCredential(device, *password);
        } else {
            const QString serialText = deviceSerialText(device);
            if (!serialText.isEmpty()) {
                const QMap<QString, QString> credentials = loadCredentials();
                const auto it = credentials.constFind(serialText);
                if (it != credentials.constEnd())
                    applyCredential(device, it.value());
            }
        }
        device->open(true);
        // Fetched directly after open, before another library call comes between the attempt and
        // its result.
        error = RVK_Ranvik::getLastError();
        if (device->isOpen()) {
            if (!m_openDevices.contains(device))
                m_openDevices.append(device);
            if (RVK_ArtNetInterface *artNet = artNetOf(device))
                artNet->addConfigurationChangedListener(this);
            if (RVK_DmxInterface *dmx = device->getDmxInterface()) {
                for (int p = 0; p < dmx->getPortCount(); ++p) {
                    RVK_DmxPort *port = dmx->getPort(p);
                    if (!port)
                        continue;
                    // Every port starts as an output with a provisional universe. When the call
                    // comes from applyProjectDevicesLocked, the project's directions and targets
                    // replace these in the same pass.
                    port->setMode(RVK_DmxPort::Output);
                    addOutputPort(port);
                }
            }
            announce = true;
        } else {
            m_openDevices.removeAll(device);
            // The device counts as open, so later passes do not try it again, but its ports are
            // not mapped here, no listener is added and nothing is announced.
            if (error == RVK_Ranvik::AlreadyOpen || error == RVK_Ranvik::FirmwareOutdated) {
                m_openDevices.append(device);
                return true;
            }
        }
    }
    if (!announce)
        return false;
    restoreCursor();
    emit updateDevices();
    return true;
}

bool HardwareOutputManager::askCredentialAndOpen(RVK_Device *device)
{
    // Asked with the engine lock free: DMX output goes on while the user
    // types. Only a password the device took is kept; a mistyped one would
    // be offered again at every later open.
    const std::shared_ptr<CDevicePasswordPrompt> prompt = passwordPrompt();
    const QString serialText = deviceSerialText(device);
    // Without a prompt the loop does not run and the device stays closed. A third refused password
    // ends it too.
    for (int attempt = 0; prompt && attempt < kMaxPasswordAttempts; ++attempt) {
        const QString password = prompt->askPassword(device->getName().toQString(), serialText);
        // An empty password means the user gave up. The device may also have left while the
        // question was up, and attemptOpen would follow its pointer.
        if (password.isEmpty() || !libraryLists(device))
            return false;
        int error = RVK_Ranvik::NoError;
        if (attemptOpen(device, &password, error)) {
            // attemptOpen also answers true for a device it could not really open, and that says
            // nothing about the password; hence the second test.
            if (device->isOpen() && !serialText.isEmpty())
                storeCredential(serialText, password);
            return true;
        }
        // The refusal has another cause, so a different password would not help.
        if (error != RVK_Ranvik::BadCredential)
            return false;
    }
    return false;
}

// Each port is offered to both tables, as it may be in either; the remove functions ignore a port
// they do not hold.
void HardwareOutputManager::takePortsOff(RVK_Device *device)
{
    RVK_DmxInterface *dmx = device ? device->getDmxInterface() : nullptr;
    if (!dmx)
        return;
    for (int p = 0; p < dmx->getPortCount(); ++p) {
        RVK_DmxPort *port = dmx->getPort(p);
        removeOutputPort(port);
        removeInputPort(port);
    }
}

void HardwareOutputManager::closeDevice(RVK_Device *device)
{
    if (!device)
        return;
    {
        QTimerLocker engine("HardwareOutputManager::closeDevice");
        if (RVK_ArtNetInterface *artNet = artNetOf(device))
            artNet->removeConfigurationChangedListener(this);
        // The ports leave the tables before the device closes, so output and input no longer reach
        // them through a closed device.
        takePortsOff(device);
        device->close(0, 0);
        m_openDevices.removeOne(device);
    }
    emit updateDevices();
}

// Works in two steps. The locked pass opens, closes and maps, and collects the devices that
// refused their password; those are asked about afterwards with the engine lock released. A
// success needs another pass to map its ports. This ends, because an opened device is in the open
// list and is not collected again.
void HardwareOutputManager::applyProjectDevices()
{
    QList<RVK_Device *> askCredential;
    applyProjectDevicesLocked(askCredential);
    bool reapply = false;
    for (RVK_Device *device : qAsConst(askCredential)) {
        if (!askCredentialAndOpen(device))
            continue;
        // The configuration may have gone with a project opened meanwhile.
        if (CDevice *cdevice = findProjectDevice(device)) {
            // The locked pass had set this to false when the device refused, and without the
            // change the next pass would close it again.
            cdevice->setActive(true);
            reapply = true;
        }
    }
    if (reapply)
        applyProjectDevices();
}

void HardwareOutputManager::applyProjectDevicesLocked(QList<RVK_Device *> &askCredential)
{
    // Held for the whole pass, so the tick does not meet half-built tables. The functions called
    // below take the lock again, so it has to allow nesting.
    QTimerLocker engine("HardwareOutputManager::applyProjectDevices");
    refreshKnownDevices();
    // The table is rebuilt from the project below. An open device without a configuration is
    // therefore left without output ports.
    m_outputPortUniverses.clear();
    // Loops over a copy because removeInputPort takes entries out of m_inputPorts.
    for (RVK_DmxPort *port : QList<RVK_DmxPort *>(m_inputPorts))
        removeInputPort(port);

    for (int i = 0; i < m_knownDevices.size(); ++i) {
        RVK_Device *device = m_knownDevices.at(i);
        CDevice *cdevice = findProjectDevice(device);
        if (!cdevice)
            continue;
        if (RVK_ArtNetInterface *artNet = artNetOf(device)) {
            if (artNet->getBrodcastSending() != cdevice->isBroadcast())
                artNet->setBrodcastSending(cdevice->isBroadcast());
        }
        const bool open = m_openDevices.contains(device);
        if (cdevice->isActive() && !open) {
            int error = RVK_Ranvik::NoError;
            if (!openWithoutAsking(device, error)) {
                // Switched off so that later passes do not try, and report, the same failure
                // again.
                cdevice->setActive(false);
                if (error == RVK_Ranvik::BadCredential && passwordPrompt() && !askCredential.contains(device))
                    askCredential.append(device);
                // A device that can never open has left the known list.
                if (m_knownDevices.value(i) != device) {
                    // The next device has moved into this place. With i at 2 it becomes 1, and the
                    // loop's own step returns to 2, so no device is skipped.
                    --i;
                    continue;
                }
            }
        } else if (!cdevice->isActive() && open) {
            closeDevice(device);
        }
        if (RVK_DmxInterface *dmx = device->getDmxInterface()) {
            // Port j takes its direction and target from the configuration's universe j; if either
            // is missing, the port is passed over.
            for (int j = 0; j < dmx->getPortCount(); ++j) {
                RVK_DmxPort *port = dmx->getPort(j);
                DeviceUniverse *universe = cdevice->universeAt(j);
                if (!port || !universe)
                    continue;
                // Type 0 is DeviceUniverse::Input; anything else is treated as an output.
                if (universe->getType() != 0)
                    setOutputPortUniverse(port, universe->getTarget());
                else
                    setInputPort(port);
            }
        }
        if (isVirtualArtNetDevice(device)) {
            auto *artNet = static_cast<RVK_ArtNetInterface *>(device->getInterface(RVK_Interface::VirtualArtNet));
            const int n = qMin(cdevice->universeCount(), artNet->getPortCount());
            for (int j = 0; j < n; ++j) {
                // A record's index names the SubUni within the port's net,
                // or, above 255, the whole Net/SubUni address the port was
                // made with; adding the net to that would move the port on.
                const int index = cdevice->universeAt(j)->getIndex();
                // For example, index 3 on net 2 gives 2 * 256 + 3 = 515, while a stored index of
                // 515 is used as it is.
                artNet->setPortAddress(j, index > 0xFF ? index : artNet->getPortNet(j) * 256 + index);
            }
        }
    }
}

void HardwareOutputManager::onSlotDeviceLeft(RVK_Device *device)
{
    {
        QTimerLocker engine("HardwareOutputManager::onSlotDeviceLeft");
        // The device is gone: nothing is closed through the library.
        if (m_openDevices.contains(device)) {
            takePortsOff(device);
            m_openDevices.removeAll(device);
        }
    }
    // This drops the device from the known list and rebuilds the tables for those that remain.
    applyProjectDevices();
    emit updateDevices();
}

// Does nothing for a real device, so callers may pass one without checking.
void HardwareOutputManager::removeVirtualDevice(RVK_Device *device)
{
    if (!isVirtualArtNetDevice(device))
        return;
    closeDevice(device);
    m_knownDevices.removeAll(device);
    emit updateDevices();
}

void HardwareOutputManager::closeVirtualDevices()
{
    // Runs backwards because removeVirtualDevice takes the entry out of this list, which would
    // shift the ones still to come.
    for (int i = m_openDevices.size() - 1; i >= 0; --i) {
        RVK_Device *device = m_openDevices.value(i);
        if (isVirtualArtNetDevice(device))
            removeVirtualDevice(device);
    }
}

// Lets go of the hardware so that reacquireAllDevices can take it back later. The links and
// callbacks go first, so that no arrival or departure is handled while devices are being closed.
// Virtual devices leave the open list altogether and are not reopened from it.
void HardwareOutputManager::releaseAllDevices()
{
    QTimerLocker engine("HardwareOutputManager::releaseAllDevices");
    disconnectInternal();
    RVK_Ranvik *library = libRVH();
    library->removeCallBackEnumerate(this);
    library->removeCallBackHotPlug(this);
    closeVirtualDevices();
    // The devices stay in the open list with their ports mapped; output
    // skips them while they are closed.
    for (RVK_Device *device : qAsConst(m_openDevices)) {
        if (RVK_ArtNetInterface *artNet = artNetOf(device))
            artNet->removeConfigurationChangedListener(this);
        device->close(0, 0);
    }
}

void HardwareOutputManager::reacquireAllDevices()
{
    QTimerLocker engine("HardwareOutputManager::reacquireAllDevices");
    for (RVK_Device *device : qAsConst(m_openDevices)) {
        device->open(true);
        if (RVK_ArtNetInterface *artNet = artNetOf(device))
            artNet->addConfigurationChangedListener(this);
    }
    // Linked before the callbacks are added, so the first arrival the library reports already
    // finds its slot.
    connectInternal(false);
    RVK_Ranvik *library = libRVH();
    library->addCallBackEnumerate(this);
    library->addCallBackHotPlug(this);
}

QString HardwareOutputManager::credentialKeySetting()
{
    return QStringLiteral("deviceCredentialKey");
}

QString HardwareOutputManager::defaultCredentialKey()
{
    return QStringLiteral("VorMilkTuba");
}

// Used both for storing and for loading, so the cipher has to undo itself when applied twice with
// the same key. Passwords stored under one key setting cannot be read back after the setting
// changes.
QByteArray HardwareOutputManager::transformCredential(const QByteArray &bytes)
{
    QString key = QGlobalIni().value(credentialKeySetting(), defaultCredentialKey()).toString();
    if (key.isEmpty())
        key = defaultCredentialKey();
    // The cipher works in place; the copy leaves the caller's bytes as they were.
    QByteArray result = bytes;
    REZErivu cipher;
    cipher.transformBytes(key, result);
    return result;
}

// Read from the settings at each call, so a password stored a moment ago is seen at the next open.
// The result maps the serial text to the password.
QMap<QString, QString> HardwareOutputManager::loadCredentials() const
{
    QMap<QString, QString> credentials;
    QGlobalIni ini;
    ini.beginGroup(kCredentialGroup);
    const QStringList keys = ini.childKeys();
    for (const QString &key : keys)
        credentials.insert(key, QString::fromUtf8(transformCredential(ini.value(key).toByteArray())));
    ini.endGroup();
    // Files written before passwords were kept private become so now.
    if (!credentials.isEmpty())
        ini.restrictToOwner();
    return credentials;
}

void HardwareOutputManager::storeCredential(const QString &serialText, const QString &password)
{
    QGlobalIni ini;
    ini.beginGroup(kCredentialGroup);
    ini.setValue(serialText, transformCredential(password.toUtf8()));
    ini.endGroup();
    // A failure is only logged; the password stays stored.
    if (!ini.restrictToOwner())
        qWarning("HardwareOutputManager: the settings file holding device passwords could not be made private");
}

void HardwareOutputManager::applyCredential(RVK_Device *device, const QString &password)
{
    if (device)
        device->setCredential(password.toStdString(), "software");
}

// Without an entry the choice keeps its defaults. An entry, even one that says no, means the user
// is not asked again.
HardwareOutputManager::OpenChoice HardwareOutputManager::openChoiceFor(int serial) const
{
    const QString key = QStringLiteral("device/") + QString::number(serial);
    QGlobalIni ini;
    OpenChoice choice;
    if (ini.contains(key)) {
        choice.mustAsk = false;
        choice.open = ini.value(key).toBool();
    }
    return choice;
}

// The serial arrives as a signed int, so 3000000000 is filed under "device/-1294967296".
// openChoiceFor gets the same conversion, and both have to keep it for the keys to match.
void HardwareOutputManager::setOpenChoice(int serial, bool open)
{
    QGlobalIni ini;
    ini.setValue(QStringLiteral("device/") + QString::number(serial), open);
}

// ---------------------------------------------------------------------------
// Matching hardware devices and project configurations

bool HardwareOutputManager::isVirtualArtNetDevice(const RVK_Device *device)
{
    return device && device->hasInterface(RVK_Interface::VirtualArtNet);
}

bool HardwareOutputManager::isNetworkDevice(const RVK_Device *device)
{
    const int kind = device ? device->getBusKind() : -1;
    return kind == RVK_Device::EthernetBus || kind == RVK_Device::ArtNetNodeBus || kind == RVK_Device::NetworkBus;
}

// Empty for a device without a serial, which callers take to mean that no password can be looked
// up or stored for it.
QString HardwareOutputManager::deviceSerialText(const RVK_Device *device)
{
    if (!device || device->getSerialNumber() == 0)
        return QString();
    return QString::number(device->getSerialNumber());
}

QString HardwareOutputManager::identitySerialText(const RVK_Device *device)
{
    if (!device)
        return QString();
    const QString identity = QString::fromStdString(device->getIdentity());
    // Takes what follows the last colon: "A:B:1234" gives "1234". Without a colon lastIndexOf
    // answers -1, and the text is kept whole from position 0.
    return identity.mid(identity.lastIndexOf(QLatin1Char(':')) + 1);
}

// Builds the IP address and the broadcast address joined by a slash, the form findDeviceByAddress
// splits again. Configurations are compared with this text as a string, so a change of format
// would part saved projects from their devices.
QString HardwareOutputManager::addressText(const RVK_Device *device)
{
    const RVK_EthernetInterface *ethernet = ethernetOf(device);
    if (!ethernet)
        return QString();
    return QStringLiteral("%1/%2").arg(normalisedAddress(ethernet->getIpAddress().toString()),
                                      normalisedAddress(ethernet->getBroadcastAddress().toString()));
}

// Network devices match by address text, and only with configurations identified that way; others
// match by identity text or serial number. The first match in list order wins. The list keeps
// ownership, and the lock no longer protects the result after the return.
CDevice *HardwareOutputManager::findProjectDevice(RVK_Device *device)
{
    if (!device)
        return nullptr;
    QMutexLocker lock(&m_deviceLock);
    if (!m_deviceList)
        return nullptr;
    const bool network = isNetworkDevice(device);
    const QString serialText = network ? QString() : identitySerialText(device);
    const QString address = network ? addressText(device) : QString();
    const quint32 serial = device->getSerialNumber();
    for (int i = 0; i < m_deviceList->deviceCount(); ++i) {
        CDevice *cdevice = m_deviceList->deviceAt(i);
        if (!network) {
            if (cdevice->getAddress() == serialText)
                return cdevice;
            // toUInt() gives 0 for an empty or non-numeric serial, so without the first test a
            // device with serial 0 would match such a configuration.
            if (serial != 0 && cdevice->getSerial().toUInt() == serial)
                return cdevice;
        } else if (cdevice->getIdKind() == 1 && !address.isEmpty() && cdevice->getAddress() == address) {
            return cdevice;
        }
    }
    return nullptr;
}

// The way back from a configuration to its hardware. It searches the known devices only, so null
// means the device is not present at the moment.
RVK_Device *HardwareOutputManager::getDevice(CDevice *cdevice) const
{
    if (!cdevice)
        return nullptr;
    if (cdevice->getIdKind() == 1)
        return findDeviceByAddress(cdevice->getAddress());
    return findDeviceBySerial(int(cdevice->getSerial().toUInt()));
}

RVK_Device *HardwareOutputManager::findDeviceByAddress(const QString &address) const
{
    const QStringList parts = address.split(QLatin1Char('/'));
    if (parts.size() < 2)
        return nullptr;
    // Compared as parsed addresses, so the spelling in the project file does not matter.
    const QHostAddress ip(parts.at(0));
    const QHostAddress broadcast(parts.at(1));
    const QList<RVK_Device *> known = m_knownDevices;
    for (RVK_Device *device : known) {
        const RVK_EthernetInterface *ethernet = ethernetOf(device);
        if (ethernet && QHostAddress(ethernet->getIpAddress().toString()) == ip
            && QHostAddress(ethernet->getBroadcastAddress().toString()) == broadcast)
            return device;
    }
    return nullptr;
}

RVK_Device *HardwareOutputManager::findDeviceBySerial(int serial) const
{
    for (RVK_Device *device : m_knownDevices) {
        // The cast undoes the caller's conversion to int, so serials above the signed range still
        // match.
        if (device->getSerialNumber() == quint32(serial))
            return device;
    }
    return nullptr;
}

// The caller owns the result. It starts inactive, and a device of an unlisted bus kind gets an
// empty serial.
CDevice *HardwareOutputManager::createProjectDevice(RVK_Device *device) const
{
    if (!device)
        return nullptr;
    const int kind = device->getBusKind();
    const bool artNetNode = kind == RVK_Device::ArtNetNodeBus || kind == RVK_Device::NetworkBus;
    auto *cdevice = new CDevice(device->getName().toQString(), artNetNode ? 1 : 0);
    switch (kind) {
    case RVK_Device::Usb:
        cdevice->setIdKind(0);
        cdevice->setSerial(identitySerialText(device));
        break;
    case RVK_Device::EthernetBus:
        cdevice->setIdKind(1);
        cdevice->setAddress(addressText(device));
        cdevice->setVersion(-1);
        cdevice->setBroadcast(false);
        break;
    case RVK_Device::ArtNetNodeBus:
    case RVK_Device::NetworkBus:
        cdevice->setIdKind(1);
        cdevice->setAddress(addressText(device));
        if (const RVK_ArtNetInterface *artNet = artNetOf(device)) {
            cdevice->setVersion(artNet->getVersion());
            cdevice->setBroadcast(artNet->getBrodcastSending());
        }
        break;
    default:
        cdevice->setIdKind(0);
        cdevice->setSerial(QString());
        break;
    }
    if (const RVK_DmxInterface *dmx = device->getDmxInterface()) {
        // Each port becomes an output carrying the universe of its own number, so a two-port
        // device starts with universes 0 and 1.
        for (int i = 0; i < dmx->getPortCount(); ++i)
            cdevice->addUniverse(new DeviceUniverse(cdevice, i, 1, true, i));
    }
    return cdevice;
}

void HardwareOutputManager::addMissingProjectDevices()
{
    refreshKnownDevices();
    for (int i = 0; i < m_knownDevices.size(); ++i) {
        RVK_Device *device = m_knownDevices.at(i);
        if (findProjectDevice(device))
            continue;
        // Deleted again by the pointer if there is no project list to take it over.
        std::unique_ptr<CDevice> cdevice(createProjectDevice(device));
        // Copies the present state; a device that is open would otherwise be closed by the next
        // applyProjectDevices.
        cdevice->setActive(m_openDevices.contains(device));
        QMutexLocker lock(&m_deviceLock);
        if (m_deviceList)
            m_deviceList->insertDevice(cdevice.release(), -1);
    }
}

// Does the same for a single device, but leaves the configuration inactive.
void HardwareOutputManager::addProjectDeviceFor(RVK_Device *device)
{
    if (!device || findProjectDevice(device))
        return;
    std::unique_ptr<CDevice> cdevice(createProjectDevice(device));
    QMutexLocker lock(&m_deviceLock);
    if (m_deviceList)
        m_deviceList->insertDevice(cdevice.release(), -1);
}

void HardwareOutputManager::removeProjectDevice(CDevice *cdevice)
{
    if (!cdevice)
        return;
    // Looked up first, because the search needs the configuration that is deleted further down.
    RVK_Device *device = getDevice(cdevice);
    if (device)
        closeDevice(device);
    {
        QMutexLocker lock(&m_deviceLock);
        if (m_deviceList)
            m_deviceList->removeDevice(cdevice);
    }
    // removeDevice has handed ownership back, and no list refers to the configuration any more.
    delete cdevice;
    if (device)
        removeVirtualDevice(device);
}

void HardwareOutputManager::forgetVirtualDevices()
{
    // Weeds out pointers to vanished devices before the loop below follows them.
    refreshKnownDevices();
    // A copy, since forgetVirtualDevice changes m_knownDevices.
    const QList<RVK_Device *> known = m_knownDevices;
    for (int i = known.size() - 1; i >= 0; --i) {
        if (isVirtualArtNetDevice(known.at(i)))
            forgetVirtualDevice(known.at(i));
    }
}

// The configuration is found through the device, so it is deleted before the device itself leaves
// the known list.
void HardwareOutputManager::forgetVirtualDevice(RVK_Device *device)
{
    closeDevice(device);
    if (CDevice *cdevice = findProjectDevice(device)) {
        {
            QMutexLocker lock(&m_deviceLock);
            if (m_deviceList)
                m_deviceList->removeDevice(cdevice);
        }
        delete cdevice;
    }
    removeVirtualDevice(device);
}

// ---------------------------------------------------------------------------
// Port tables

int HardwareOutputManager::outputPortUniverse(RVK_DmxPort *port) const
{
    for (const auto &entry : m_outputPortUniverses) {
        if (entry.first == port)
            return entry.second;
    }
    // Tells addOutputPort that the port is not in the table yet.
    return -1;
}

void HardwareOutputManager::addOutputPort(RVK_DmxPort *port)
{
    if (!port || outputPortUniverse(port) >= 0)
        return;
    QTimerLocker engine("HardwareOutputManager::addOutputPort");
    if (m_inputPorts.removeAll(port) > 0)
        port->getDmxInEvent()->removeListener(this);
    if (port->getMode() != RVK_DmxPort::Output)
        port->setMode(RVK_DmxPort::Output);
    // The provisional universe is the table's size before the append, so the third port added gets
    // 2.
    m_outputPortUniverses.append(qMakePair(port, m_outputPortUniverses.size()));
}

void HardwareOutputManager::setOutputPortUniverse(RVK_DmxPort *port, int universe)
{
    if (!port)
        return;
    QTimerLocker engine("HardwareOutputManager::setOutputPortUniverse");
    // Makes sure there is an entry, whose provisional number the loop then replaces: a port
    // entered with 2 and configured for 7 ends with 7.
    addOutputPort(port);
    for (auto &entry : m_outputPortUniverses) {
        if (entry.first == port)
            entry.second = universe;
    }
    if (port->getMode() != RVK_DmxPort::Output)
        port->setMode(RVK_DmxPort::Output);
}

void HardwareOutputManager::setInputPort(RVK_DmxPort *port)
{
    if (!port)
        return;
    listenToInputPort(port);
    // listenToInputPort returns early for a port it already holds, without looking at its mode, so
    // the mode is checked here as well.
    if (port->getMode() != RVK_DmxPort::Input)
        port->setMode(RVK_DmxPort::Input);
}

void HardwareOutputManager::removeOutputPort(RVK_DmxPort *port)
{
    QTimerLocker engine("HardwareOutputManager::removeOutputPort");
    // Runs backwards so that a removal does not shift entries still to be looked at.
    for (int i = m_outputPortUniverses.size() - 1; i >= 0; --i) {
        if (m_outputPortUniverses.at(i).first == port)
            m_outputPortUniverses.remove(i);
    }
}

void HardwareOutputManager::removeInputPort(RVK_DmxPort *port)
{
    // The listener is taken off only for a port that was in the list, matching the one time it was
    // added.
    if (!port || !m_inputPorts.contains(port))
        return;
    QTimerLocker engine("HardwareOutputManager::removeInputPort");
    m_inputPorts.removeAll(port);
    port->getDmxInEvent()->removeListener(this);
    forgetLastInput(port);
}

#include "moc_HardwareOutputManager.cpp"
