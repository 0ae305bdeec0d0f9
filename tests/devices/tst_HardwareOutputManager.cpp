/*
 * Drives HardwareOutputManager against simulated devices: a test plugs a device from a spec, puts
 * configurations into the project list and answers the manager's questions from scripts. News from
 * the library takes two steps, a flush of the library and a run of Qt's event loop, so tests
 * choose when it arrives, or call the manager's slots directly. init gives every test its own
 * settings file, list and manager, and cleanup takes them down with the manager first. What is
 * checked is mostly the device's open state, the configuration's flags, the port tables and the
 * stored settings.
 */
#include <QtTest>

#include "CDevice.h"
#include "CDeviceList.h"
#include "COem.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "REZErivu.h"
#include "RVK_ArtNet.h"
#include "RVK_InterCom.h"
#include "RVK_Simulator.h"
#include "QTimerLocker.h"
#include "ZenTestMain.h"

#include <QHostAddress>
#include <QProcess>
#include <QTemporaryDir>

#include <thread>

namespace {

// Questions are kept until the test answers them, as a user would.
class ScriptNewDevicePrompt : public CNewDevicePrompt
{
public:
    // The answer callback is kept with the text, so a test can call it late, for example after the
    // device or the project has gone.
    struct Question
    {
        QString title;
        QString text;
        Answer answer;
    };
    // Returns at once without an answer, so the manager has to carry on with the decision still
    // pending.
    void ask(const QString &title, const QString &text, Answer answer) override
    {
        questions.append({title, text, answer});
    }
    QList<Question> questions;
};

class ScriptPasswordPrompt : public CDevicePasswordPrompt
{
public:
    // Hands out the scripted answers in order. When none is left it returns a null string, which
    // stands for a cancelled dialog.
    QString askPassword(const QString &deviceName, const QString &serialText) override
    {
        // Noted as name/serial, so tests can count the questions and see which device each was
        // about.
        asked.append(deviceName + QLatin1Char('/') + serialText);
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    QStringList asked;
};

// Checks, while it asks, that another thread can take the engine lock, as
// the engine tick does; it may unplug the device meanwhile.
class EngineWatchingPasswordPrompt : public CDevicePasswordPrompt
{
public:
    QString askPassword(const QString &, const QString &) override
    {
        bool free = false;
        // A second thread is needed, because trying the lock from the asking thread would not show
        // whether others are shut out. It waits up to two seconds before giving up.
        std::thread tick([&free] {
            free = QTimerLocker::mutex().tryLock(2000);
            if (free)
                QTimerLocker::mutex().unlock();
        });
        // Joining first means the flag is read after the thread has finished writing it.
        tick.join();
        engineFree.append(free);
        // Zero leaves the device plugged in. Otherwise it is gone before the password is returned,
        // so the manager must look for it again before it retries.
        if (unplugSerial) {
            libRVH()->unplugDevice(unplugSerial);
            libRVH()->flush();
        }
        return QStringLiteral("pw 2");
    }
    QList<bool> engineFree;
    quint32 unplugSerial = 0;
};

QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

// Records each message and passes it on to the handler installed before, so the test's normal
// output is not lost.
void captureMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Describes a USB device that can be opened without a password. The model number 9 returns as the
// middle part of the device's identity text.
RVK_SimulatedDeviceSpec usbSpec(quint32 serial, int ports = 1, const QString &name = QStringLiteral("Sim USB"))
{
    RVK_SimulatedDeviceSpec spec;
    spec.serial = serial;
    spec.name = name;
    spec.model = 9;
    spec.busKind = RVK_Device::Usb;
    spec.dmxPorts = ports;
    return spec;
}

quint32 ipv4(const char *text)
{
    return QHostAddress(QString::fromLatin1(text)).toIPv4Address();
}

// Plugs a device and waits until the library lists it; the arrival it
// announces is still queued for the manager.
RVK_Device *plug(const RVK_SimulatedDeviceSpec &spec, const char *ip = nullptr, const char *broadcast = nullptr)
{
    RVK_Device *device = libRVH()->plugDevice(spec);
    // Without an ip the device gets no network interface. With one, the broadcast address must be
    // passed as well, since matching uses the two joined by a slash.
    if (ip) {
        device->addInterface(std::make_unique<RVK_EthernetInterface>(device, RVK_HostAddress(ipv4(ip)),
                                                                     RVK_HostAddress(ipv4(broadcast))));
    }
    libRVH()->flush();
    return device;
}

// The configuration has no universe records, so opening a device for it leaves the ports on their
// default universes. The caller owns it until it goes into a list.
CDevice *configuration(const QString &serial, const QString &address = QString(), int idKind = 0)
{
    auto *cdevice = new CDevice(QStringLiteral("configured"), 0);
    cdevice->setSerial(serial);
    cdevice->setAddress(address);
    cdevice->setIdKind(idKind);
    return cdevice;
}

// Asks the stat program for the permission bits as octal text such as "600". The text is empty if
// the program fails.
QString octalMode(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    p.waitForFinished(10000);
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed();
}

} // namespace

class TestHardwareOutputManager : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    CDeviceList *m_list = nullptr;
    HardwareOutputManager *m_manager = nullptr;
    // Shared with the manager, so the test can still read the recorded questions and change the
    // answers afterwards.
    std::shared_ptr<ScriptNewDevicePrompt> m_prompt;
    std::shared_ptr<ScriptPasswordPrompt> m_password;

    QString iniPath() const { return m_dir->filePath(QStringLiteral("_global.ini")); }
    void deliverQueued()
    {
        // The order matters: the flush lets the library finish and post its news, and the event
        // loop then delivers that news to the manager.
        libRVH()->flush();
        QCoreApplication::processEvents();
    }
    // Lists the output universe of every port in port order. A port that sends nowhere shows as
    // -1.
    QList<int> outputUniverses(RVK_Device *device)
    {
        QList<int> universes;
        RVK_DmxInterface *dmx = device->getDmxInterface();
        for (int p = 0; p < dmx->getPortCount(); ++p)
            universes.append(m_manager->outputPortUniverse(dmx->getPort(p)));
        return universes;
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        // The settings path and both prompts are in place before the manager is created, so
        // nothing it does can reach a real settings file or open a dialog.
        QGlobalIni::setFilePath(iniPath());
        m_list = new CDeviceList;
        m_prompt = std::make_shared<ScriptNewDevicePrompt>();
        m_password = std::make_shared<ScriptPasswordPrompt>();
        HardwareOutputManager::setNewDevicePrompt(m_prompt);
        HardwareOutputManager::setPasswordPrompt(m_password);
        m_manager = HardwareOutputManager::instance();
        m_manager->setDeviceList(m_list);
    }

    void cleanup()
    {
        // The manager takes the library with it, so every test starts with
        // an empty one.
        delete m_manager;
        // The manager goes before the list, because it was handed a plain pointer to it.
        m_manager = nullptr;
        delete m_list;
        m_list = nullptr;
        // The prompts are set through static functions and would outlast the manager, so they are
        // cleared here for the next test.
        HardwareOutputManager::setNewDevicePrompt(nullptr);
        HardwareOutputManager::setPasswordPrompt(nullptr);
        // Settings stop pointing into the temporary directory before that directory is removed.
        QGlobalIni::setFilePath(QString());
        delete m_dir;
        m_dir = nullptr;
        // Set by the end-to-end test alone. Left in place, it would fill the library of later
        // tests with a device.
        qunsetenv("RANVIK_SIMULATION");
    }

    // -- the new-device question --------------------------------------------

    void promptTable_data()
    {
        // The role is what the dialog returns: 5 is Yes, 6 is No and 0 means closed without a
        // button. An invalid QVariant means that the settings have no entry.
        QTest::addColumn<bool>("configuredActive");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("role"); // -1: no question expected
        QTest::addColumn<bool>("box");
        QTest::addColumn<QVariant>("storedAfter");
        QTest::addColumn<bool>("opened");

        // An active configuration already expresses consent, so the device opens without a
        // question and nothing is written to the settings.
        QTest::newRow("active configuration") << true << QVariant() << -1 << false << QVariant() << true;
        QTest::newRow("false stored") << false << QVariant(false) << -1 << false << QVariant(false) << false;
        QTest::newRow("true stored") << false << QVariant(true) << -1 << false << QVariant(true) << true;
        QTest::newRow("Yes, box ticked") << false << QVariant() << 5 << true << QVariant(true) << true;
        // With the box clear the answer holds for this time only: the device opens, but no entry
        // is stored.
        QTest::newRow("Yes, box clear") << false << QVariant() << 5 << false << QVariant() << true;
        QTest::newRow("No, box ticked") << false << QVariant() << 6 << true << QVariant(false) << false;
        QTest::newRow("closed counts as No") << false << QVariant() << 0 << false << QVariant() << false;
        // Closing the dialog is a No, and the ticked box makes that No permanent.
        QTest::newRow("closed, box ticked") << false << QVariant() << 0 << true << QVariant(false) << false;
    }

    void promptTable()
    {
        QFETCH(bool, configuredActive);
        QFETCH(QVariant, stored);
        QFETCH(int, role);
        QFETCH(bool, box);
        QFETCH(QVariant, storedAfter);
        QFETCH(bool, opened);

        // The key must be absent in the other rows, since an invalid value written under it would
        // no longer mean "not asked yet".
        if (stored.isValid())
            QGlobalIni().setValue(QStringLiteral("device/1234"), stored);
        CDevice *existing = nullptr;
        if (configuredActive) {
            existing = configuration(QStringLiteral("1234"));
            existing->setActive(true);
            m_list->insertDevice(existing);
        }
        RVK_Device *device = plug(usbSpec(1234, 2));
        deliverQueued(); // no listener yet: the arrival goes nowhere
        m_manager->onSlotDeviceArrival(device);

        // One configuration in either case: the existing one is reused, and otherwise a new one is
        // made for the device.
        QCOMPARE(m_list->deviceCount(), 1);
        CDevice *cdevice = m_list->deviceAt(0);
        if (existing)
            QCOMPARE(cdevice, existing);
        QCOMPARE(m_prompt->questions.size(), role < 0 ? 0 : 1);
        if (role >= 0) {
            // Unanswered, the configuration stays as made.
            QVERIFY(!cdevice->isActive());
            QVERIFY(!cdevice->isPersistent());
            QVERIFY(!device->isOpen());
            // The manager acts inside this call, so the results can be checked right after it.
            m_prompt->questions.at(0).answer(role, box);
        }
        QCOMPARE(device->isOpen(), opened);
        QCOMPARE(m_manager->openDevices().contains(device), opened);
        QCOMPARE(cdevice->isActive(), opened);
        // Opening makes a new configuration persistent. After a No it stays unsaved, so a device
        // the user declined leaves no trace in the project file.
        QCOMPARE(cdevice->isPersistent(), opened || configuredActive);
        QGlobalIni ini;
        QCOMPARE(ini.value(QStringLiteral("device/1234")), storedAfter);
        // Two ports without universe records go to universes 0 and 1 in port order.
        if (opened)
            QCOMPARE(outputUniverses(device), (QList<int>{0, 1}));
    }

    void questionText_data()
    {
        QTest::addColumn<int>("bus");
        QTest::addColumn<QString>("text");
        // The bus kind decides the word in brackets: 0 reads as USB, while 2 and 5 both read as
        // Network.
        QTest::newRow("USB") << 0 << "A new device was detected:\n[USB] Desk Box (1234)\nDo you wish to open it ?";
        QTest::newRow("Ethernet") << 2 << "A new device was detected:\n[Network] Desk Box (1234)\nDo you wish to open it ?";
        QTest::newRow("network") << 5 << "A new device was detected:\n[Network] Desk Box (1234)\nDo you wish to open it ?";
    }

    void questionText()
    {
        QFETCH(int, bus);
        QFETCH(QString, text);
        RVK_SimulatedDeviceSpec spec = usbSpec(1234, 1, QStringLiteral("Desk Box"));
        spec.busKind = bus;
        RVK_Device *device = plug(spec);
        // Called directly, so neither an arrival nor an enumeration is needed to produce the
        // question.
        m_manager->promptNewDevice(device);
        QCOMPARE(m_prompt->questions.size(), 1);
        QCOMPARE(m_prompt->questions.at(0).title, QStringLiteral("New device detected"));
        QCOMPARE(m_prompt->questions.at(0).text, text);
    }

    // The callback may outlive the device. It then has to do nothing at all: no stored choice
    // although the box is ticked, no active configuration and no update signal.
    void deviceGoneBeforeTheAnswer()
    {
        RVK_Device *device = plug(usbSpec(1234));
        m_manager->promptNewDevice(device);
        QCOMPARE(m_prompt->questions.size(), 1);
        QVERIFY(libRVH()->unplugDevice(1234));
        deliverQueued();
        // Created after the unplugging has been delivered, so it counts just what the answer
        // causes.
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        m_prompt->questions.at(0).answer(5, true);
        QVERIFY(!QGlobalIni().contains(QStringLiteral("device/1234")));
        QVERIFY(!m_list->deviceAt(0)->isActive());
        QVERIFY(m_manager->openDevices().isEmpty());
        QCOMPARE(updates.count(), 0);
    }

    // The device is still there but the configuration the question was about is not. The choice
    // for the device is stored, yet nothing is opened and the new project is not touched.
    void projectGoneBeforeTheAnswer()
    {
        RVK_Device *device = plug(usbSpec(1234));
        m_manager->promptNewDevice(device);
        QCOMPARE(m_prompt->questions.size(), 1);
        // A new project replaces the list that held the kept configuration.
        CDeviceList other;
        // The manager is moved to the new list before the old one is deleted, so it does not hold
        // a dead pointer in between.
        m_manager->setDeviceList(&other);
        delete m_list;
        m_list = nullptr;
        m_prompt->questions.at(0).answer(5, true);
        QCOMPARE(QGlobalIni().value(QStringLiteral("device/1234")), QVariant(true));
        QVERIFY(!device->isOpen());
        QCOMPARE(other.deviceCount(), 0);
        // The replacement list is local to this function, so the manager has to let go of it
        // before it ends.
        m_manager->setDeviceList(nullptr);
    }

    void hiddenDevicesAreLeftAlone()
    {
        RVK_SimulatedDeviceSpec spec = usbSpec(1234);
        spec.hidden = true;
        RVK_Device *device = plug(spec);
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        // Both ways a device can come to notice are tried, its arrival and the end of an
        // enumeration. Neither may signal, ask or remember it.
        m_manager->onSlotDeviceArrival(device);
        m_manager->onEndEnumeration();
        QCOMPARE(updates.count(), 0);
        QCOMPARE(m_list->deviceCount(), 0);
        QVERIFY(m_prompt->questions.isEmpty());
        QVERIFY(m_manager->knownDevices().isEmpty());
    }

    void promptingTwiceAddsOneEntry()
    {
        RVK_Device *device = plug(usbSpec(1234));
        m_manager->promptNewDevice(device);
        // The second call finds the device among the known ones and its configuration in the list,
        // and so adds neither again.
        m_manager->promptNewDevice(device);
        QCOMPARE(m_manager->knownDevices(), (QList<RVK_Device *>{device}));
        QCOMPARE(m_list->deviceCount(), 1);
    }

    void deviceWithoutSerialGetsAConfigurationOnly()
    {
        // Serial number 0 means that the device cannot be told apart from others, so no choice
        // could be stored for it.
        RVK_Device *device = plug(usbSpec(0));
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        m_manager->onSlotDeviceArrival(device);
        QCOMPARE(updates.count(), 1);
        // The arrival does send an update, but by itself adds no configuration. The explicit
        // prompt below adds one, inactive and without a question.
        QCOMPARE(m_list->deviceCount(), 0);
        m_manager->promptNewDevice(device);
        QCOMPARE(m_list->deviceCount(), 1);
        QVERIFY(m_prompt->questions.isEmpty());
        QVERIFY(!m_list->deviceAt(0)->isActive());
    }

    // -- matching -----------------------------------------------------------

    void matchUsb_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("matches");
        // USB devices are compared by number, not by text: "01234" reads as 1234 and matches,
        // "12345" is another number, and "abc" is none. The number may stand in the serial or in
        // the address field.
        QTest::newRow("serial text") << "1234" << "" << true;
        QTest::newRow("address text") << "" << "1234" << true;
        QTest::newRow("other serial") << "12345" << "" << false;
        QTest::newRow("leading zero reads as the number") << "01234" << "" << true;
        QTest::newRow("not a number") << "abc" << "" << false;
    }

    void matchUsb()
    {
        QFETCH(QString, serial);
        QFETCH(QString, address);
        QFETCH(bool, matches);
        RVK_Device *device = plug(usbSpec(1234));
        // The parts are bus kind, model and serial number.
        QCOMPARE(QString::fromStdString(device->getIdentity()), QStringLiteral("0:9:1234"));
        CDevice *cdevice = configuration(serial, address);
        // A configuration that does not match stands first, so returning simply the first entry
        // would fail.
        m_list->insertDevice(configuration(QStringLiteral("999")));
        m_list->insertDevice(cdevice);
        QCOMPARE(m_manager->findProjectDevice(device), matches ? cdevice : nullptr);
    }

    void matchNetworkAddress_data()
    {
        QTest::addColumn<int>("idKind");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("matches");
        // Two things must agree: the configuration has to be identified by address, which is
        // idKind 1, and the whole text with ip and broadcast has to be equal.
        QTest::newRow("by address") << 1 << "2.0.0.1/2.255.255.255" << true;
        QTest::newRow("idKind 0") << 0 << "2.0.0.1/2.255.255.255" << false;
        QTest::newRow("other broadcast") << 1 << "2.0.0.1/2.0.0.255" << false;
        QTest::newRow("no slash") << 1 << "2.0.0.1" << false;
    }

    void matchNetworkAddress()
    {
        QFETCH(int, idKind);
        QFETCH(QString, address);
        QFETCH(bool, matches);
        RVK_SimulatedDeviceSpec spec = usbSpec(ipv4("2.0.0.1"), 1, QStringLiteral("Node"));
        spec.busKind = RVK_Device::ArtNetNodeBus;
        RVK_Device *device = plug(spec, "2.0.0.1", "2.255.255.255");
        // The serial number as text must not match a network device.
        m_list->insertDevice(configuration(QString::number(ipv4("2.0.0.1")), QString(), 0));
        CDevice *cdevice = configuration(QString(), address, idKind);
        m_list->insertDevice(cdevice);
        QCOMPARE(m_manager->findProjectDevice(device), matches ? cdevice : nullptr);
    }

    void findDeviceByAddressAndSerial()
    {
        RVK_SimulatedDeviceSpec node = usbSpec(ipv4("2.0.0.1"));
        node.busKind = RVK_Device::ArtNetNodeBus;
        // A stored No lets the devices become known without being asked about or opened.
        QGlobalIni().setValue(QStringLiteral("device/") + QString::number(int(ipv4("2.0.0.1"))), false);
        QGlobalIni().setValue(QStringLiteral("device/1234"), false);
        RVK_Device *nodeDevice = plug(node, "2.0.0.1", "2.255.255.255");
        // Has serial number 0 and serves the lookup with a text that is no number further down.
        RVK_Device *noSerial = plug(usbSpec(0));
        RVK_Device *usb = plug(usbSpec(1234));
        for (RVK_Device *d : {nodeDevice, noSerial, usb})
            m_manager->promptNewDevice(d);
        QCOMPARE(m_manager->knownDevices().size(), 3);

        QCOMPARE(m_manager->findDeviceByAddress(QStringLiteral("2.0.0.1/2.255.255.255")), nodeDevice);
        // An address without its broadcast part, with another broadcast or with no text finds
        // nothing, even though the ip alone would be unique here.
        QCOMPARE(m_manager->findDeviceByAddress(QStringLiteral("2.0.0.1")), nullptr);
        QCOMPARE(m_manager->findDeviceByAddress(QStringLiteral("2.0.0.1/2.255.255.0")), nullptr);
        QCOMPARE(m_manager->findDeviceByAddress(QString()), nullptr);

        std::unique_ptr<CDevice> byAddress(configuration(QString(), QStringLiteral("2.0.0.1/2.255.255.255"), 1));
        // getDevice goes the other way, from configuration to device. idKind 1 looks by address
        // and idKind 0 by serial number.
        QCOMPARE(m_manager->getDevice(byAddress.get()), nodeDevice);
        std::unique_ptr<CDevice> bySerial(configuration(QStringLiteral("1234")));
        QCOMPARE(m_manager->getDevice(bySerial.get()), usb);
        // A serial text that is no number looks for serial number 0.
        std::unique_ptr<CDevice> notANumber(configuration(QStringLiteral("abc")));
        QCOMPARE(m_manager->getDevice(notANumber.get()), noSerial);
        QCOMPARE(m_manager->getDevice(nullptr), nullptr);
    }

    void createProjectDevice_data()
    {
        QTest::addColumn<int>("bus");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("idKind");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("address");
        // The bus kind settles how a device is recorded. Kinds 3 and 5 become type 1, and the
        // others stay type 0. Kind 0 is identified by serial and kinds 2, 3 and 5 by address,
        // while kind 7 gets neither.
        QTest::newRow("USB") << 0 << 0 << 0 << "1234" << "";
        QTest::newRow("Ethernet") << 2 << 0 << 1 << "" << "10.1.2.3/10.1.2.255";
        QTest::newRow("Art-Net node") << 3 << 1 << 1 << "" << "10.1.2.3/10.1.2.255";
        QTest::newRow("network") << 5 << 1 << 1 << "" << "10.1.2.3/10.1.2.255";
        QTest::newRow("other bus") << 7 << 0 << 0 << "" << "";
    }

    void createProjectDevice()
    {
        QFETCH(int, bus);
        QFETCH(int, type);
        QFETCH(int, idKind);
        QFETCH(QString, serial);
        QFETCH(QString, address);
        RVK_SimulatedDeviceSpec spec = usbSpec(1234, 4, QStringLiteral("Four Ports"));
        spec.busKind = bus;
        // Every row gets a network interface, USB included, so the empty address there shows that
        // the bus kind decides and not the presence of an interface.
        RVK_Device *device = plug(spec, "10.1.2.3", "10.1.2.255");
        // The new configuration belongs to the caller. The project list stays empty, as the last
        // check confirms.
        std::unique_ptr<CDevice> cdevice(m_manager->createProjectDevice(device));
        QCOMPARE(cdevice->getName(), QStringLiteral("Four Ports"));
        QCOMPARE(cdevice->getType(), type);
        QCOMPARE(cdevice->getIdKind(), idKind);
        QCOMPARE(cdevice->getSerial(), serial);
        QCOMPARE(cdevice->getAddress(), address);
        QCOMPARE(cdevice->getVersion(), -1);
        QVERIFY(!cdevice->isActive());
        QVERIFY(!cdevice->isPersistent());
        QCOMPARE(cdevice->universeCount(), 4);
        // One record per port, each an output that may also be an input, with target equal to
        // index. Port 3 therefore goes to universe 3.
        for (int i = 0; i < 4; ++i) {
            const DeviceUniverse *u = cdevice->universeAt(i);
            QCOMPARE(u->getIndex(), i);
            QCOMPARE(u->getType(), 1);
            QVERIFY(u->canBeInput());
            QCOMPARE(u->getTarget(), i);
        }
        QCOMPARE(m_list->deviceCount(), 0);
    }

    void addMissingProjectDevices()
    {
        // A stored No keeps both devices closed when they are prompted for, so the one opened by
        // hand below is the one that differs.
        QGlobalIni().setValue(QStringLiteral("device/1"), false);
        QGlobalIni().setValue(QStringLiteral("device/2"), false);
        RVK_Device *first = plug(usbSpec(1));
        RVK_Device *second = plug(usbSpec(2));
        // Known without a project, then one opened by hand.
        m_manager->setDeviceList(nullptr);
        m_manager->promptNewDevice(first);
        m_manager->promptNewDevice(second);
        m_manager->setDeviceList(m_list);
        QVERIFY(m_manager->openDevice(first));
        // Opening by hand does not create a configuration. That is left to the next call.
        QCOMPARE(m_list->deviceCount(), 0);

        m_manager->addMissingProjectDevices();
        // Both known devices get an entry, and its active flag follows whether the device is open:
        // the first is, the second is not.
        QCOMPARE(m_list->deviceCount(), 2);
        QCOMPARE(m_list->deviceAt(0)->getSerial(), QStringLiteral("1"));
        QVERIFY(m_list->deviceAt(0)->isActive());
        QCOMPARE(m_list->deviceAt(1)->getSerial(), QStringLiteral("2"));
        QVERIFY(!m_list->deviceAt(1)->isActive());
        // Devices that already have a configuration are skipped, so calling it again changes
        // nothing.
        m_manager->addMissingProjectDevices();
        QCOMPARE(m_list->deviceCount(), 2);
    }

    void removeProjectDevice()
    {
        RVK_Device *device = plug(usbSpec(1234));
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        // The active configuration opens the device at once, which gives the removal something to
        // close.
        m_manager->promptNewDevice(device);
        QVERIFY(device->isOpen());
        // Removing a configuration also closes its device and clears its ports from the table, so
        // no output goes on without an entry in the project.
        m_manager->removeProjectDevice(cdevice);
        QVERIFY(!device->isOpen());
        QCOMPARE(m_list->deviceCount(), 0);
        QVERIFY(m_manager->outputPortUniverses().isEmpty());
    }

    // -- opening and closing ------------------------------------------------

    void alreadyOpenCallsNothing()
    {
        RVK_Device *device = plug(usbSpec(1234));
        QVERIFY(m_manager->openDevice(device));
        // Closed behind the manager's back: a second open must not reach
        // the library, so the device stays closed.
        device->close(0, 0);
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        // The result is true because the manager goes by its own list of open devices and not by
        // the device's state.
        QVERIFY(m_manager->openDevice(device));
        QVERIFY(!device->isOpen());
        QCOMPARE(updates.count(), 0);
        QCOMPARE(m_manager->openDeviceCount(), 1);
        QCOMPARE(m_manager->deviceAt(0), device);
        // Positions outside the list give null, so callers need not check the range first.
        QCOMPARE(m_manager->deviceAt(1), nullptr);
        QCOMPARE(m_manager->deviceAt(-1), nullptr);
    }

    void openErrors_data()
    {
        QTest::addColumn<quint32>("holder");
        QTest::addColumn<int>("openError");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("message"); // empty: none

        // The holder is the number of another instance that has the device. It makes the opening
        // fail even with openError 0, and the message names that instance.
        QTest::newRow("16 with a holder") << 7u << 0 << false << "Device is actually used by Other Desk \n";
        QTest::newRow("16 without a holder") << 0u << 16 << false << "Cannot open device";
        // Codes 36 and 37 are failures in name only: the device enters the open list and no
        // message is shown.
        QTest::newRow("36 counts as open") << 0u << 36 << true << "";
        QTest::newRow("37 counts as open") << 0u << 37 << true << "";
        // Other codes make openDevice return false without a message, so a caller has to look at
        // the result.
        QTest::newRow("other error is silent") << 0u << 5 << false << "";
    }

    void openErrors()
    {
        QFETCH(quint32, holder);
        QFETCH(int, openError);
        QFETCH(bool, result);
        QFETCH(QString, message);

        // Gives instance 7 the name that the message is expected to show for the holder.
        libRVH()->getInterCom()->setInstanceName(7, RVK_WString("Other Desk"));
        RVK_SimulatedDeviceSpec spec = usbSpec(1234, 2);
        spec.holderId = holder;
        spec.openError = openError;
        RVK_Device *device = plug(spec);
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        // With no list set, the active configuration is not found and does not open the device, so
        // the first attempt happens below, where the spies can see it.
        m_manager->setDeviceList(nullptr);
        m_manager->promptNewDevice(device);
        m_manager->setDeviceList(m_list);

        QSignalSpy messages(m_manager, &HardwareOutputManager::showMessage);
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        QCOMPARE(m_manager->openDevice(device), result);
        QCOMPARE(m_manager->openDevices().contains(device), result);
        // Holds for 36 and 37 as well: they count as open, but neither get port entries nor send
        // an update.
        QVERIFY(m_manager->outputPortUniverses().isEmpty());
        QCOMPARE(updates.count(), 0);
        QCOMPARE(messages.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Could not open"));
            QCOMPARE(messages.at(0).at(1).toString(), message);
        }

        // Applying the project: a device that does not open makes its
        // configuration inactive.
        m_manager->applyProjectDevices();
        // The flag follows the outcome, so 36 and 37 leave the configuration active and the
        // remaining errors switch it off.
        QCOMPARE(cdevice->isActive(), result);
    }

    void unopenableDeviceIsDropped()
    {
        RVK_SimulatedDeviceSpec spec = usbSpec(1234);
        // A device in this state is forgotten at the first attempt to open it, not when it becomes
        // known.
        spec.state = RVK_Device::Unopenable;
        RVK_Device *device = plug(spec);
        m_manager->setDeviceList(nullptr);
        m_manager->promptNewDevice(device);
        QCOMPARE(m_manager->knownDevices().size(), 1);
        QVERIFY(!m_manager->openDevice(device));
        QVERIFY(m_manager->knownDevices().isEmpty());
    }

    void storedCredentialIsSetBeforeOpening()
    {
        RVK_SimulatedDeviceSpec spec = usbSpec(1234);
        spec.password = QStringLiteral("s3cret");
        RVK_Device *locked = plug(spec);
        // Has no password and nothing stored, to show that a credential for one device does not
        // hinder another.
        RVK_Device *other = plug(usbSpec(55));
        m_manager->storeCredential(QStringLiteral("1234"), QStringLiteral("s3cret"));
        // The simulated device checks the password when it opens, so it
        // opens only if the password came first.
        QVERIFY(m_manager->openDevice(locked));
        QVERIFY(locked->isOpen());
        QVERIFY(m_password->asked.isEmpty());
        QVERIFY(m_manager->openDevice(other));
        QCOMPARE(QFileInfo(iniPath()).exists(), true);
        // Read and write for the owner and nothing for others, since the file holds credentials.
        QCOMPARE(octalMode(iniPath()), QStringLiteral("600"));
    }

    void passwordAskedDuringOpen_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("questions");
        QTest::newRow("right at once") << QStringList{"pw 1"} << true << 1;
        QTest::newRow("wrong, then right") << QStringList{"nope", "pw 1"} << true << 2;
        // No scripted answer stands for cancelling, which ends the attempts after one question.
        QTest::newRow("cancelled") << QStringList{} << false << 1;
        // The fourth answer would be right but is not reached, because the manager stops after
        // three.
        QTest::newRow("wrong three times") << QStringList{"a", "b", "c", "pw 1"} << false << 3;
    }

    void passwordAskedDuringOpen()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, opened);
        QFETCH(int, questions);

        g_log.clear();
        // Installed before the device is plugged, so messages about the attempts are collected
        // from the start.
        g_previousHandler = qInstallMessageHandler(captureMessages);
        RVK_SimulatedDeviceSpec spec = usbSpec(1234, 1, QStringLiteral("Locked"));
        spec.password = QStringLiteral("pw 1");
        RVK_Device *device = plug(spec);
        m_password->answers = answers;
        QCOMPARE(m_manager->openDevice(device), opened);
        qInstallMessageHandler(g_previousHandler);

        QCOMPARE(m_password->asked.size(), questions);
        QCOMPARE(m_password->asked.at(0), QStringLiteral("Locked/1234"));
        const QMap<QString, QString> stored = m_manager->loadCredentials();
        // A password is stored once it has opened the device. Wrong ones and cancelled attempts
        // leave no entry.
        QCOMPARE(stored.value(QStringLiteral("1234")), opened ? QStringLiteral("pw 1") : QString());
        QCOMPARE(stored.contains(QStringLiteral("1234")), opened);
        // Looks for wrong answers too, since a mistyped password may well belong to something
        // else.
        for (const QString &line : qAsConst(g_log)) {
            for (const QString &secret : answers)
                QVERIFY2(!line.contains(secret), qPrintable(line));
        }
        // Nothing in the settings file shows a password in clear.
        QFile file(iniPath());
        // After a failed opening nothing may have been written, so a missing file is accepted.
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("pw 1"));
    }

    void passwordAskedWithTheEngineFree_data()
    {
        QTest::addColumn<bool>("unplugged");
        QTest::newRow("device still listed: opened") << false;
        QTest::newRow("device gone while asked: not retried") << true;
    }

    void passwordAskedWithTheEngineFree()
    {
        QFETCH(bool, unplugged);
        auto prompt = std::make_shared<EngineWatchingPasswordPrompt>();
        // Zero tells the prompt to leave the device plugged in.
        prompt->unplugSerial = unplugged ? 1236 : 0;
        HardwareOutputManager::setPasswordPrompt(prompt);
        RVK_SimulatedDeviceSpec spec = usbSpec(1236, 1, QStringLiteral("Locked"));
        spec.password = QStringLiteral("pw 2");
        RVK_Device *device = plug(spec);
        CDevice *cdevice = configuration(QStringLiteral("1236"));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice, -1);
        // Active already: opened through the configuration, no question.
        m_manager->promptNewDevice(device);

        // One entry means one question, and true means that another thread got the engine lock
        // while the question was open. Holding the lock there would stall the engine for as long
        // as the user types.
        QCOMPARE(prompt->engineFree, QList<bool>({true}));
        // When the device disappears during the question, the password must not be tried on it.
        // The configuration goes inactive, and the password is not stored because it was not
        // confirmed by an opening.
        QCOMPARE(device->isOpen(), !unplugged);
        QCOMPARE(cdevice->isActive(), !unplugged);
        QCOMPARE(m_manager->openDevices().contains(device), !unplugged);
        QCOMPARE(m_manager->loadCredentials().contains(QStringLiteral("1236")), !unplugged);
    }

    void credentialsRoundTrip_data()
    {
        QTest::addColumn<QString>("password");
        // The texts cover an ordinary password, one without any bytes, and one whose UTF-8 form is
        // longer than its character count.
        QTest::newRow("plain") << "s3cret";
        QTest::newRow("empty") << "";
        QTest::newRow("non-ASCII") << QStringLiteral("p\u00e4ss \u6f22\u5b57");
    }

    void credentialsRoundTrip()
    {
        QFETCH(QString, password);
        m_manager->storeCredential(QStringLiteral("77"), password);
        const QMap<QString, QString> stored = m_manager->loadCredentials();
        QCOMPARE(stored.size(), 1);
        // Tells a stored empty password from a missing one, as value() would return an empty
        // string for both.
        QVERIFY(stored.contains(QStringLiteral("77")));
        QCOMPARE(stored.value(QStringLiteral("77")), password);
        QSettings raw(iniPath(), QSettings::IniFormat);
        const QByteArray bytes = raw.value(QStringLiteral("deviceCreds/77")).toByteArray();
        // The transformation keeps the length in bytes. The non-ASCII text has 7 characters and 12
        // bytes: 1 + 2 + 1 + 1 + 1 + 3 + 3.
        QCOMPARE(bytes.size(), password.toUtf8().size());
        // An empty password has no bytes that could differ, so this check is left out for it.
        if (!password.isEmpty())
            QVERIFY(bytes != password.toUtf8());
    }

    void credentialKeyIsASettingWithTheOldDefault()
    {
        // The default must stay as it is, because existing files without a key setting can be read
        // with no other.
        QCOMPARE(HardwareOutputManager::defaultCredentialKey(), QStringLiteral("VorMilkTuba"));
        // A file written by earlier releases: the bytes enciphered with the
        // key that used to be built in.
        QByteArray old = QByteArrayLiteral("old pass");
        // Works in place, so the array holds the enciphered bytes from here on.
        REZErivu().transformBytes(QStringLiteral("VorMilkTuba"), old);
        {
            // The inner scope matters: QSettings writes its changes out when destroyed, so the
            // entry is on disk before the manager reads it.
            QSettings raw(iniPath(), QSettings::IniFormat);
            raw.setValue(QStringLiteral("deviceCreds/5"), old);
        }
        QCOMPARE(m_manager->loadCredentials().value(QStringLiteral("5")), QStringLiteral("old pass"));
        // Nothing was stored through the manager up to here, so reading credentials is enough to
        // end up with the tight permissions.
        QCOMPARE(octalMode(iniPath()), QStringLiteral("600"));

        // An installation with its own key stores and reads with it.
        QGlobalIni().setValue(HardwareOutputManager::credentialKeySetting(), QStringLiteral("Another Key"));
        // The key setting is already in place, so storing and loading both pick it up without a
        // new manager.
        m_manager->storeCredential(QStringLiteral("6"), QStringLiteral("new pass"));
        QCOMPARE(m_manager->loadCredentials().value(QStringLiteral("6")), QStringLiteral("new pass"));
        QSettings raw(iniPath(), QSettings::IniFormat);
        QByteArray bytes = raw.value(QStringLiteral("deviceCreds/6")).toByteArray();
        // Applying the transformation a second time with the same key gives the clear text back,
        // which proves which key was used.
        REZErivu().transformBytes(QStringLiteral("Another Key"), bytes);
        QCOMPARE(bytes, QByteArrayLiteral("new pass"));
    }

    void openChoice()
    {
        // Without an entry the user must be asked, and the suggested choice is to open.
        HardwareOutputManager::OpenChoice none = m_manager->openChoiceFor(-5);
        QVERIFY(none.mustAsk);
        QVERIFY(none.open);
        m_manager->setOpenChoice(-5, false);
        // 3000000000 does not fit into a signed 32-bit number and wraps to 3000000000 - 4294967296
        // = -1294967296, which is the key checked at the end.
        m_manager->setOpenChoice(int(3000000000u), true);
        HardwareOutputManager::OpenChoice stored = m_manager->openChoiceFor(-5);
        QVERIFY(!stored.mustAsk);
        QVERIFY(!stored.open);
        QSettings raw(iniPath(), QSettings::IniFormat);
        // Written as the plain words true and false, so the raw file is checked for text and not
        // for a number.
        QCOMPARE(raw.value(QStringLiteral("device/-5")).toString(), QStringLiteral("false"));
        // Serial numbers above 2^31 are written as signed numbers.
        QCOMPARE(raw.value(QStringLiteral("device/-1294967296")).toString(), QStringLiteral("true"));
    }

    void fewerRecordsThanPorts_data()
    {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<QList<int>>("universes");
        // The device has four ports and the configuration two records. Ports without a record are
        // switched off if the device was open already, but keep the universes from opening, 2 and
        // 3, if applying the project opens it.
        QTest::newRow("already open") << true << QList<int>{5, 6, -1, -1};
        QTest::newRow("opened by applying") << false << QList<int>{5, 6, 2, 3};
    }

    void fewerRecordsThanPorts()
    {
        QFETCH(bool, openFirst);
        QFETCH(QList<int>, universes);
        RVK_Device *device = plug(usbSpec(1234, 4));
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->addUniverse(new DeviceUniverse(cdevice, 0, 1, true, 5));
        cdevice->addUniverse(new DeviceUniverse(cdevice, 1, 1, true, 6));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        // Taking the list away keeps the active configuration from opening the device here, so
        // each row decides for itself when that happens.
        m_manager->setDeviceList(nullptr);
        m_manager->promptNewDevice(device);
        m_manager->setDeviceList(m_list);
        if (openFirst) {
            QVERIFY(m_manager->openDevice(device));
            // Opening by hand ignores the records and sets each port to its own number. The
            // targets 5 and 6 arrive with the project.
            QCOMPARE(outputUniverses(device), (QList<int>{0, 1, 2, 3}));
        }
        m_manager->applyProjectDevices();
        QVERIFY(device->isOpen());
        QCOMPARE(outputUniverses(device), universes);
        // The records say that the ports can be inputs, but their type is output, and the type is
        // what counts.
        QVERIFY(m_manager->inputPorts().isEmpty());
    }

    void inputRecordsListen()
    {
        RVK_Device *device = plug(usbSpec(1234, 2));
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->addUniverse(new DeviceUniverse(cdevice, 0, 1, true, 3));
        // Type 0 makes this an input record, so port 1 listens instead of sending.
        cdevice->addUniverse(new DeviceUniverse(cdevice, 1, 0, true, 0));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        m_manager->promptNewDevice(device);
        RVK_DmxPort *in = device->getDmxInterface()->getPort(1);
        // The input port gets a table entry, the input mode and exactly one listener. On the
        // output side it shows as -1.
        QCOMPARE(m_manager->inputPorts(), (QList<RVK_DmxPort *>{in}));
        QCOMPARE(in->getMode(), int(RVK_DmxPort::Input));
        QCOMPARE(in->getDmxInEvent()->listenerCount(), 1);
        QCOMPARE(outputUniverses(device), (QList<int>{3, -1}));
        // Applying again neither doubles the listener nor the entries.
        m_manager->applyProjectDevices();
        QCOMPARE(in->getDmxInEvent()->listenerCount(), 1);
        QCOMPARE(m_manager->inputPorts().size(), 1);

        // Made inactive: closed, and its ports leave both tables.
        cdevice->setActive(false);
        // Set up after the configuration changed, so the single update it counts comes from
        // applying the project.
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        m_manager->applyProjectDevices();
        QVERIFY(!device->isOpen());
        QVERIFY(m_manager->openDevices().isEmpty());
        QCOMPARE(updates.count(), 1);
        // The closed device's records still say where its ports belong.
        QCOMPARE(outputUniverses(device), (QList<int>{3, -1}));
        // Closing explicitly clears what is still noted for the ports, and the listener is taken
        // off the input port too.
        m_manager->closeDevice(device);
        QVERIFY(m_manager->outputPortUniverses().isEmpty());
        QVERIFY(m_manager->inputPorts().isEmpty());
        QCOMPARE(in->getDmxInEvent()->listenerCount(), 0);
    }

    void deviceLeavingWhileOpen()
    {
        RVK_Device *device = plug(usbSpec(1234, 2));
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        m_manager->promptNewDevice(device);
        QVERIFY(device->isOpen());
        // Both ports are entered before the loss, so the empty table at the end means something.
        QCOMPARE(m_manager->outputPortUniverses().size(), 2);
        // A lost device is not closed through the library: the simulated
        // one, still plugged, stays open. Made inactive first, so that
        // applying the project afterwards neither reopens nor closes it.
        cdevice->setActive(false);
        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        // The slot is called directly, which keeps the device pointer valid for the checks below.
        m_manager->onSlotDeviceLeft(device);
        QVERIFY(device->isOpen());
        // The manager forgets the device and its ports, and tells its listeners once.
        QVERIFY(m_manager->openDevices().isEmpty());
        QCOMPARE(updates.count(), 1);
        QVERIFY(m_manager->outputPortUniverses().isEmpty());
    }

    void unpluggedDeviceLeavesTheTables()
    {
        // Enumeration connects the manager to the library's news. Without it the plugging and
        // unplugging below would go unnoticed. The macro runs the event loop while it waits.
        m_manager->startEnumeration();
        QTRY_VERIFY(!m_manager->isEnumerating());
        CDevice *cdevice = configuration(QStringLiteral("1234"));
        cdevice->setActive(true);
        m_list->insertDevice(cdevice);
        RVK_Device *device = plug(usbSpec(1234, 2));
        // The arrival is delivered here, and the active configuration opens the device without a
        // question.
        QCoreApplication::processEvents();
        QVERIFY(device->isOpen());
        QCOMPARE(m_manager->knownDevices(), (QList<RVK_Device *>{device}));
        QVERIFY(libRVH()->unplugDevice(1234));
        deliverQueued();
        // The device pointer is not used after the unplugging. The lists themselves show that the
        // manager dropped it.
        QVERIFY(m_manager->openDevices().isEmpty());
        QVERIFY(m_manager->knownDevices().isEmpty());
        QVERIFY(m_manager->outputPortUniverses().isEmpty());
    }

    void releaseThenReacquire()
    {
        m_manager->startEnumeration();
        QTRY_VERIFY(!m_manager->isEnumerating());
        RVK_Device *a = plug(usbSpec(1, 1));
        RVK_Device *b = plug(usbSpec(2, 1));
        QCoreApplication::processEvents();
        QCOMPARE(m_prompt->questions.size(), 2);
        // Opened in the order b, a.
        QVERIFY(m_manager->openDevice(b));
        QVERIFY(m_manager->openDevice(a));
        const auto tables = m_manager->outputPortUniverses();

        m_manager->releaseAllDevices();
        QVERIFY(!a->isOpen());
        QVERIFY(!b->isOpen());
        // Releasing closes the devices but keeps the list and the port table. They are the record
        // that tells reacquiring what to open and in which order.
        QCOMPARE(m_manager->openDevices(), (QList<RVK_Device *>{b, a}));
        QCOMPARE(m_manager->outputPortUniverses(), tables);
        // While released, the library's news reach no one.
        plug(usbSpec(3));
        QCoreApplication::processEvents();
        // Neither a question nor an entry for the third device appears while the manager is
        // disconnected.
        QCOMPARE(m_prompt->questions.size(), 2);
        QCOMPARE(m_manager->knownDevices().size(), 2);

        m_manager->reacquireAllDevices();
        QVERIFY(a->isOpen());
        QVERIFY(b->isOpen());
        QCOMPARE(m_manager->openDevices(), (QList<RVK_Device *>{b, a}));
        QCOMPARE(m_manager->outputPortUniverses(), tables);
        plug(usbSpec(4));
        QCoreApplication::processEvents();
        // One more question for the fourth device shows that the manager listens again, and that
        // the third one's missed arrival was not made up for.
        QCOMPARE(m_prompt->questions.size(), 3);
    }

    // -- enumeration, end to end --------------------------------------------

    void softwareCode_data()
    {
        QTest::addColumn<QString>("oem");
        QTest::addColumn<int>("code");
        // The code depends on the branding: 29 for one OEM and 27 both for the own brand and when
        // no branding object exists.
        QTest::newRow("own brand") << "ZENTROVA" << 27;
        QTest::newRow("BRK") << "BRK" << 29;
        QTest::newRow("no branding") << "" << 27;
    }

    void softwareCode()
    {
        QFETCH(QString, oem);
        QFETCH(int, code);
        // Lives until the end of the test, so the branding is still there when the enumeration
        // looks for it.
        std::unique_ptr<COem> branding;
        if (!oem.isEmpty()) {
            branding.reset(new COem);
            QVERIFY(branding->InitSoftwareType(oem, COem::Controller));
        }
        m_manager->startEnumeration();
        QTRY_VERIFY(!m_manager->isEnumerating());
        QCOMPARE(m_manager->softwareCode(), code);
        // Asked from the library as well, since the code is of use only if it was passed on during
        // registration.
        QCOMPARE(libRVH()->getSoftware(), code);
        QCOMPARE(QString::fromStdString(libRVH()->getSoftwareName()), QCoreApplication::applicationName());
    }

    void arrivingDeviceIsPromptedMatchedOpenedAndConfigured()
    {
        // The user stored the device's password earlier; the library starts
        // with the device of the simulation file plugged in.
        delete m_manager;
        // Made absolute, so the library finds the file whatever the working directory is.
        const QString simulation = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/arriving_device.json")).absoluteFilePath();
        QVERIFY2(QFile::exists(simulation), qPrintable(simulation));
        // Must be set before the next line creates the manager, because the library reads it when
        // it starts. cleanup removes it again.
        qputenv("RANVIK_SIMULATION", QFile::encodeName(simulation));
        m_manager = HardwareOutputManager::instance();
        m_manager->setDeviceList(m_list);
        // Stored before the enumeration, so the password is at hand by the time the answer opens
        // the device.
        m_manager->storeCredential(QStringLiteral("4242"), QStringLiteral("pw42"));
        // The library fills itself from the file before the program
        // registers, so the device is met by the enumeration only.
        libRVH()->flush();

        m_manager->startEnumeration();
        QTRY_VERIFY(!m_manager->isEnumerating());
        // Waits separately, since the question may come a little after the enumeration is over.
        QTRY_COMPARE(m_prompt->questions.size(), 1);
        QVERIFY(m_prompt->questions.at(0).text.contains(QStringLiteral("[USB] Sim Two-Port (4242)")));
        RVK_Device *device = libRVH()->findDevice(4242);
        QVERIFY(device);
        QCOMPARE(m_list->deviceCount(), 1);
        CDevice *cdevice = m_list->deviceAt(0);
        // The configuration made for the device must be found again for it, or each arrival would
        // add another one.
        QCOMPARE(m_manager->findProjectDevice(device), cdevice);
        QVERIFY(!device->isOpen());

        QSignalSpy updates(m_manager, &HardwareOutputManager::updateDevices);
        // Yes with the box ticked: opens now and stores the choice that the second half of the
        // test relies on.
        m_prompt->questions.at(0).answer(5, true);
        QVERIFY(device->isOpen());
        // The stored password was enough, so the user was not asked for it.
        QVERIFY(m_password->asked.isEmpty());
        QVERIFY(cdevice->isActive());
        QVERIFY(cdevice->isPersistent());
        QCOMPARE(QGlobalIni().value(QStringLiteral("device/4242")), QVariant(true));
        QCOMPARE(outputUniverses(device), (QList<int>{0, 1}));
        QVERIFY(updates.count() >= 1);

        // Unplugged and plugged again: remembered, so opened without a
        // question, through the queued arrival.
        QVERIFY(libRVH()->unplugDevice(4242));
        // Delivers the departure first, so the manager has let go of the old device object before
        // a new one with the same serial number arrives.
        deliverQueued();
        QVERIFY(m_manager->openDevices().isEmpty());
        RVK_SimulatedDeviceSpec again = usbSpec(4242, 2, QStringLiteral("Sim Two-Port"));
        // The new device is locked like the old one, so its opening shows that the stored password
        // is used on arrival too.
        again.password = QStringLiteral("pw42");
        RVK_Device *back = plug(again);
        QCoreApplication::processEvents();
        // Still the one question from the start: the stored choice and the active configuration
        // make another needless.
        QCOMPARE(m_prompt->questions.size(), 1);
        QVERIFY(back->isOpen());
        // The serial number leads back to the same configuration, so the list does not grow with
        // each plugging.
        QCOMPARE(m_list->deviceCount(), 1);
        QCOMPARE(m_manager->openDevices(), (QList<RVK_Device *>{back}));
    }
};

ZEN_TEST_GUILESS_MAIN(TestHardwareOutputManager)
#include "tst_HardwareOutputManager.moc"
