/*
 * Runs the Ranvik library against simulated devices and checks what callers and listeners get to
 * see: enumeration, hot plug, opening, last error, DMX loopback, state changes and software
 * registration. The tests share the process-wide object behind libRVH(), which is torn down after
 * each of them, so state does not carry over from one to the next. Notifications come on a library
 * thread, so the usual order is to register the recorder, trigger something, call flush() and only
 * then read the recorded events. The simulated devices come from specs built here or, in the last
 * test, from a JSON file.
 */
#include <QtTest>

#include "RVK_Device.h"
#include "RVK_DmxInterface.h"
#include "RVK_InterCom.h"
#include "RVK_IoPortInterface.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "RVK_SoftwareProfile.h"
#include "ZenTestMain.h"

#include <set>
#include <thread>

namespace {

// Records every notification with the thread it came on.
class Recorder : public RVK_Ranvik::CallBackEnumerate,
                 public RVK_Bus::CallBackHotPlug,
                 public RVK_Device::DeviceStateChangeListener,
                 public RVK_DmxInEvent::DmxInEventCallBack
{
public:
    QStringList events;
    std::set<std::thread::id> threads;
    QByteArray lastInput;
    // Guards events, threads and lastInput while callbacks write them. Tests read threads and
    // lastInput directly, without this lock, so they do it after flush().
    mutable QMutex mutex;

    // Runs on whichever thread delivers the notification, so the id stored in threads is that of
    // the caller.
    void record(const QString &event)
    {
        QMutexLocker lock(&mutex);
        events << event;
        threads.insert(std::this_thread::get_id());
    }
    // Copies and clears under one lock, so each comparison covers just the events since the
    // previous take(). The threads set is left alone and keeps growing.
    QStringList take()
    {
        QMutexLocker lock(&mutex);
        const QStringList result = events;
        events.clear();
        return result;
    }

    void onEnumerateStarted() override { record(QStringLiteral("start")); }
    void onDeviceEnumerated(RVK_Device *d) override
    {
        record(QStringLiteral("found %1").arg(d->getSerialNumber()));
    }
    void onEnumerateFinished() override { record(QStringLiteral("finished")); }
    bool onDeviceArrival(RVK_Device *d) override
    {
        record(QStringLiteral("arrived %1").arg(d->getSerialNumber()));
        return true;
    }
    bool onDeviceLeft(RVK_Device *d) override
    {
        record(QStringLiteral("left %1").arg(d->getSerialNumber()));
        return true;
    }
    void onDeviceStateChanged(RVK_Device *d, int state) override
    {
        record(QStringLiteral("state %1 %2").arg(d->getSerialNumber()).arg(state));
    }
    void onDmxIn(RVK_Device *d, int port, RVK_SecuredBuffer *buffer) override
    {
        {
            // The inner scope releases the mutex before record() locks it again. QMutex is not
            // recursive by default, so holding it across that call would deadlock.
            QMutexLocker lock(&mutex);
            lastInput = buffer->toByteArray();
        }
        record(QStringLiteral("dmx %1 %2").arg(d->getSerialNumber()).arg(port));
    }
};

// The base spec for the tests: model 7 and two DMX ports, numbered 0 and 1. Several tests depend
// on these values, for example the identity string and the loop from port 0 to port 1.
RVK_SimulatedDeviceSpec usb(quint32 serial)
{
    RVK_SimulatedDeviceSpec spec;
    spec.serial = serial;
    spec.name = QStringLiteral("Sim %1").arg(serial);
    spec.model = 7;
    spec.dmxPorts = 2;
    return spec;
}

// Reports its own destruction through a flag owned by the test, so the flag has to outlive the
// profile.
class CountingProfile : public RVK_StandardSoftwareProfile
{
public:
    explicit CountingProfile(bool *deleted) : m_deleted(deleted) {}
    ~CountingProfile() override { *m_deleted = true; }
    bool *m_deleted;
};

} // namespace

class TestRVK_Ranvik : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("RANVIK_SIMULATION"); }
    // Runs after each test function. The next libRVH() call then builds a new library, with no
    // devices or registered software left over.
    void cleanup() { RVK_Ranvik::destroyInstance(); }

    void enumerationOnLibraryThread()
    {
        Recorder recorder;
        libRVH()->plugDevice(usb(1234));
        libRVH()->plugDevice(usb(5678));
        // Both devices have to be in place before the enumeration starts, since the expected list
        // names them in the order they were plugged.
        libRVH()->flush();
        libRVH()->addCallBackEnumerate(&recorder);
        libRVH()->enumerateAssyncStart(true, false, false);
        libRVH()->flush();
        QCOMPARE(recorder.take(),
                 (QStringList {"start", "found 1234", "found 5678", "finished"}));
        // One id in the set means that all four notifications came on the same thread, and the
        // next check shows that it is not the test's own.
        QCOMPARE(int(recorder.threads.size()), 1);
        QVERIFY(!recorder.threads.count(std::this_thread::get_id()));
        libRVH()->removeCallBackEnumerate(&recorder);
        // A second enumeration with nobody registered shows that the removal took effect: the
        // recorder stays empty.
        libRVH()->enumerateAssyncStart(true, false, false);
        libRVH()->flush();
        QVERIFY(recorder.take().isEmpty());
    }

    void arrivalAndDeparture()
    {
        Recorder recorder;
        libRVH()->addCallBackHotPlug(&recorder);
        RVK_Device *device = libRVH()->plugDevice(usb(1234));
        libRVH()->flush();
        QCOMPARE(recorder.take(), QStringList {"arrived 1234"});
        QCOMPARE(libRVH()->getDeviceCount(), 1);
        QCOMPARE(libRVH()->getDevice(0), device);
        // With one device the only valid index is 0. Both 1, just past the end, and -1 give a null
        // pointer.
        QCOMPARE(libRVH()->getDevice(1), nullptr);
        QCOMPARE(libRVH()->getDevice(-1), nullptr);
        // Opened first, so that isOpen() being false after the unplug is a result of the
        // departure.
        QVERIFY(device->open(true));

        QVERIFY(libRVH()->unplugDevice(1234));
        libRVH()->flush();
        QCOMPARE(recorder.take(), QStringList {"left 1234"});
        QCOMPARE(libRVH()->getDeviceCount(), 0);
        // The departed device stays readable until the library goes.
        QCOMPARE(device->getDeviceState(), int(RVK_Device::Removed));
        QVERIFY(!device->isOpen());
        // The serial number is already gone, so a second unplug reports false.
        QVERIFY(!libRVH()->unplugDevice(1234));
        libRVH()->removeCallBackHotPlug(&recorder);
    }

    void identityAndInterfaces()
    {
        RVK_SimulatedDeviceSpec spec = usb(4021);
        spec.ioPorts = QStringList {QStringLiteral("IN 1"), QStringLiteral("IN 2")};
        spec.ioMask = 0x3;
        spec.standAlone = true;
        RVK_Device *device = libRVH()->plugDevice(spec);
        libRVH()->flush();
        // The identity is bus kind, model and serial number joined by colons: 0, 7 and 4021 give
        // "0:7:4021".
        QCOMPARE(QString::fromStdString(device->getIdentity()), QStringLiteral("0:7:4021"));
        QCOMPARE(device->getName().toQString(), QStringLiteral("Sim 4021"));
        QCOMPARE(device->getBusKind(), 0);
        QCOMPARE(device->getModelNumber(), 7u);
        QVERIFY(device->hasInterface(RVK_Interface::DmxInOut));
        QVERIFY(device->hasInterface(RVK_Interface::IoPorts));
        QVERIFY(device->hasInterface(RVK_Interface::StandAlone));
        QVERIFY(!device->hasInterface(RVK_Interface::Hidden));
        QCOMPARE(device->getInterface(99), nullptr);

        // A static_cast is not checked at run time, so the requested interface id must match the
        // type cast to.
        auto *io = static_cast<RVK_IoPortInterface *>(device->getInterface(RVK_Interface::IoPorts));
        QCOMPARE(io->getPortCount(), 2);
        QCOMPARE(io->getPortName(1), QStringLiteral("IN 2"));
        QCOMPARE(io->getMask(), 3u);
        io->setPortState(1, 1);
        QCOMPARE(io->getPortState(1), 1);
        // Ports are 0 and 1 here, so 2 and -1 are out of range and read as 0.
        QCOMPARE(io->getPortState(2), 0);
        QCOMPARE(io->getPortState(-1), 0);

        RVK_DmxInterface *dmx = device->getDmxInterface();
        QCOMPARE(dmx->getPortCount(), 2);
        QCOMPARE(dmx->getPort(2), nullptr);
        QCOMPARE(dmx->getPort(0)->getOutputBuffer()->objectName(), QStringLiteral("RVK_DmxSecuredBuffer"));
        QCOMPARE(dmx->getPort(0)->getOutputBuffer()->getSize(), 512);
        QCOMPARE(dmx->getPort(0)->getDevice(), device);

        RVK_SimulatedDeviceSpec hidden = usb(1);
        hidden.hidden = true;
        QVERIFY(libRVH()->plugDevice(hidden)->hasInterface(RVK_Interface::Hidden));
    }

    // What opening a device gives, and the error the caller's thread sees.
    void open_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("credential");
        // Holder 0 means that nobody has the device. A non-zero id, such as 5 below, makes open()
        // fail with error 16.
        QTest::addColumn<int>("holder");
        QTest::addColumn<int>("openError");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<int>("error");
        QTest::newRow("plain") << QString() << QString() << 0 << 0 << 0 << true << 0;
        QTest::newRow("password missing") << "secret" << QString() << 0 << 0 << 0 << false << 21;
        // Differs from the right password only in the capital letter, so the comparison must be
        // case-sensitive.
        QTest::newRow("password wrong") << "secret" << "Secret" << 0 << 0 << 0 << false << 21;
        QTest::newRow("password right") << "secret" << "secret" << 0 << 0 << 0 << true << 0;
        QTest::newRow("held by another program") << QString() << QString() << 5 << 0 << 0 << false << 16;
        // An openError from the spec reaches the caller unchanged, 36 as 36, whereas the non-zero
        // states 12 and 11 below both end as error 5.
        QTest::newRow("error 36") << QString() << QString() << 0 << 36 << 0 << false << 36;
        QTest::newRow("error 37") << QString() << QString() << 0 << 37 << 0 << false << 37;
        QTest::newRow("state 12") << QString() << QString() << 0 << 0 << 12 << false << 5;
        QTest::newRow("state 11") << QString() << QString() << 0 << 0 << 11 << false << 5;
    }
    void open()
    {
        QFETCH(QString, password);
        QFETCH(QString, credential);
        QFETCH(int, holder);
        QFETCH(int, openError);
        QFETCH(int, state);
        RVK_SimulatedDeviceSpec spec = usb(99);
        spec.password = password;
        spec.holderId = quint32(holder);
        spec.openError = openError;
        spec.state = state;
        RVK_Device *device = libRVH()->plugDevice(spec);
        // In the "password missing" row no credential is set at all, rather than an empty one.
        if (!credential.isEmpty())
            device->setCredential(credential.toStdString(), "software");
        // A leftover value that no row expects. A successful open() must reset it to 0, which
        // would go unnoticed if the error were 0 already.
        RVK_Ranvik::setLastError(99);
        QTEST(device->open(true), "opened");
        QTEST(RVK_Ranvik::getLastError(), "error");
        QTEST(device->isOpen(), "opened");
        // Opening does not alter the holder id, whether it succeeds or fails.
        QCOMPARE(device->getHolderId(), quint32(holder));
    }

    // This thread fails with 16 and another then opens a free device and reads 0. The 16 must
    // still be here afterwards, which a shared error variable would have lost.
    void lastErrorIsPerThread()
    {
        RVK_SimulatedDeviceSpec held = usb(1);
        held.holderId = 5;
        RVK_Device *busy = libRVH()->plugDevice(held);
        RVK_Device *free = libRVH()->plugDevice(usb(2));
        QVERIFY(!busy->open(true));
        int otherError = -1;
        std::thread other([&] {
            free->open(true);
            otherError = RVK_Ranvik::getLastError();
        });
        // The join makes otherError safe to read. Its initial -1 would show up if the thread had
        // never stored a result.
        other.join();
        QCOMPARE(otherError, 0);
        QCOMPARE(RVK_Ranvik::getLastError(), 16);
        QVERIFY(!RVK_Ranvik::getLastErrorDescription().toQString().isEmpty());
        libRVH()->getInterCom()->setInstanceName(5, RVK_WString("Gearwell"));
        QCOMPARE(libRVH()->getInterCom()->getRvkInstanceById(busy->getHolderId()).toQString(),
                 QStringLiteral("Gearwell"));
        // No name was set for id 6, so the lookup gives an empty string.
        QVERIFY(libRVH()->getInterCom()->getRvkInstanceById(6).toQString().isEmpty());
    }

    // Output sent on one port comes back as input on the device's input
    // ports, on the library thread.
    void outputLoopsToInput()
    {
        Recorder recorder;
        RVK_Device *device = libRVH()->plugDevice(usb(77));
        libRVH()->flush();
        RVK_DmxPort *out = device->getDmxInterface()->getPort(0);
        RVK_DmxPort *in = device->getDmxInterface()->getPort(1);
        QVERIFY(out->setMode(RVK_DmxPort::Output));
        QVERIFY(in->setMode(RVK_DmxPort::Input));
        in->getDmxInEvent()->addListener(&recorder);
        // The buffer has 512 slots, 0 to 511. The first and last are filled, while the write to
        // 512 is dropped and reading it gives 0.
        out->getOutputBuffer()->setValue(0, 255);
        out->getOutputBuffer()->setValue(511, 7);
        out->getOutputBuffer()->setValue(512, 9);
        QCOMPARE(out->getOutputBuffer()->getValue(512), uchar(0));
        QVERIFY(!out->send()); // not open yet
        QVERIFY(device->open(true));
        // Tried after the device is open, so the refusal can only come from the port's mode.
        QVERIFY(!in->send()); // an input does not send
        QVERIFY(out->send());
        device->getDmxInterface()->endOfCycle(1000);
        libRVH()->flush();
        // Of the three send() calls just one succeeded, hence a single event, for serial 77 on
        // port 1.
        QCOMPARE(recorder.take(), QStringList {"dmx 77 1"});
        QCOMPARE(recorder.lastInput.size(), 512);
        // QByteArray holds plain char, which may be signed. Without the cast, 255 could compare as
        // -1.
        QCOMPARE(uchar(recorder.lastInput.at(0)), uchar(255));
        QCOMPARE(uchar(recorder.lastInput.at(511)), uchar(7));
        QCOMPARE(device->getDmxInterface()->cycles(), quint64(1));
        in->getDmxInEvent()->removeListener(&recorder);
    }

    void stateChanges()
    {
        Recorder recorder;
        RVK_Device *device = libRVH()->plugDevice(usb(8));
        libRVH()->flush();
        device->addStateChangeListener(&recorder);
        QVERIFY(device->open(true));
        device->close(0, 0);
        libRVH()->flush();
        // Opening reports state 1 and closing reports state 0, in that order.
        QCOMPARE(recorder.take(), (QStringList {"state 8 1", "state 8 0"}));
        // The recorder lives on this function's stack, while the library lasts until cleanup(), so
        // it is taken off the list before it goes out of scope.
        device->removeStateChangeListener(&recorder);
    }

    void softwareRegistration()
    {
        QCOMPARE(libRVH()->getSoftware(), -1);
        bool deleted = false;
        // The library takes ownership of the profile: the test never deletes it, and the flag
        // turns true when the instance is destroyed.
        libRVH()->setSoftware(27, "Zentrova5", new CountingProfile(&deleted));
        QCOMPARE(libRVH()->getSoftware(), 27);
        QCOMPARE(QString::fromStdString(libRVH()->getSoftwareName()), QStringLiteral("Zentrova5"));
        QVERIFY(!deleted);
        RVK_Ranvik::destroyInstance();
        QVERIFY(deleted);
        // This call creates a fresh library, where -1 again means that no software is registered.
        QCOMPARE(libRVH()->getSoftware(), -1);
    }

    // The file a user names in RANVIK_SIMULATION fills a new library.
    void simulationFile()
    {
        const QString path = QStringLiteral(ZEN_TEST_DATA "/two_devices.json");
        QVERIFY(QFileInfo::exists(path));
        // Must be set before the first libRVH() call of this test, because the variable is used
        // when the library is created.
        qputenv("RANVIK_SIMULATION", QFile::encodeName(path));
        RVK_Ranvik *library = libRVH();
        // Cleared ahead of the checks, since a failing one returns from the function at once and
        // would leave the variable set for later libraries.
        qunsetenv("RANVIK_SIMULATION");
        library->flush();
        QCOMPARE(library->getDeviceCount(), 2);
        RVK_Device *first = library->getDevice(0);
        QCOMPARE(first->getSerialNumber(), 1234u);
        QCOMPARE(first->getName().toQString(), QStringLiteral("Sim DMX 2"));
        QCOMPARE(first->getDmxInterface()->getPortCount(), 2);
        QVERIFY(first->hasInterface(RVK_Interface::IoPorts));
        QVERIFY(first->hasInterface(RVK_Interface::StandAlone));
        // The first device in the file has a password: without a credential it fails with 21, and
        // with the right one it opens.
        QVERIFY(!first->open(true));
        QCOMPARE(RVK_Ranvik::getLastError(), 21);
        first->setCredential("open sesame", "software");
        QVERIFY(first->open(true));
        RVK_Device *second = library->getDevice(1);
        QCOMPARE(second->getHolderId(), 5u);
        // The file also supplies the name for holder id 5, so nothing is set through the intercom
        // here.
        QCOMPARE(library->getInterCom()->getRvkInstanceById(5).toQString(), QStringLiteral("Gearwell"));
        QVERIFY(!second->open(true));
        QCOMPARE(RVK_Ranvik::getLastError(), 16);
    }
};

ZEN_TEST_GUILESS_MAIN(TestRVK_Ranvik)
#include "tst_RVK_Ranvik.moc"
