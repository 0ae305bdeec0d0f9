#include <QtTest>

#include "RVK_ArtNet.h"
#include "RVK_Device.h"
#include "RVK_DmxInterface.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "ZenTestMain.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUdpSocket>

#include <atomic>
#include <memory>
#include <vector>

// Every address here is on the loopback network: 127.0.0.x stand for nodes
// and for the program's own bound address.
namespace {

RVK_HostAddress address(const char *text)
{
    return RVK_HostAddress(QHostAddress(QString::fromLatin1(text)).toIPv4Address());
}

RVK_ArtNetBus *artNetBus()
{
    return static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
}

RVK_VirtualArtNetInterface *virtualInterface(RVK_Device *device)
{
    return static_cast<RVK_VirtualArtNetInterface *>(device->getInterface(RVK_Interface::VirtualArtNet));
}

RVK_ArtNetInterface *artNetInterface(RVK_Device *device)
{
    return static_cast<RVK_ArtNetInterface *>(device->getInterface(RVK_Interface::ArtNet));
}

int listIndex(RVK_Device *device)
{
    for (int i = 0; i < libRVH()->getDeviceCount(); ++i) {
        if (libRVH()->getDevice(i) == device)
            return i;
    }
    return -1;
}

// Waits for one datagram: a bounded wait for an event, not for time.
QByteArray nextDatagram(QUdpSocket &socket, QHostAddress *sender = nullptr, quint16 *senderPort = nullptr)
{
    if (!socket.hasPendingDatagrams() && !socket.waitForReadyRead(5000))
        return QByteArray();
    QByteArray datagram(int(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(datagram.data(), datagram.size(), sender, senderPort);
    return datagram;
}

// One tick's frames of the given ports, sent as the output manager does.
std::vector<RVK_DmxPort *> sendBatch(const std::vector<RVK_DmxPort *> &ports)
{
    RVK_ArtNetBus *bus = artNetBus();
    bus->beginBatch();
    for (RVK_DmxPort *port : ports) {
        if (!port->send())
            return {port};
    }
    return bus->endBatch();
}

class InputRecorder : public RVK_DmxInEvent::DmxInEventCallBack, public RVK_Bus::CallBackHotPlug
{
public:
    void onDmxIn(RVK_Device *, int, RVK_SecuredBuffer *buffer) override
    {
        QMutexLocker lock(&mutex);
        frames << buffer->toByteArray();
    }
    bool onDeviceArrival(RVK_Device *device) override
    {
        QMutexLocker lock(&mutex);
        arrivals << device;
        return true;
    }
    bool onDeviceLeft(RVK_Device *) override { return true; }

    QList<QByteArray> takeFrames()
    {
        QMutexLocker lock(&mutex);
        const QList<QByteArray> result = frames;
        frames.clear();
        return result;
    }
    int arrivalCount()
    {
        QMutexLocker lock(&mutex);
        return arrivals.size();
    }

    QMutex mutex;
    QList<QByteArray> frames;
    QList<RVK_Device *> arrivals;
};

QByteArray ramp(int count)
{
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; ++i)
        bytes[i] = char((i * 7 + 3) % 256);
    return bytes;
}

} // namespace

class TestRVK_ArtNet : public QObject
{
    Q_OBJECT

private slots:
    // The writer starts once: on a busy machine each start of Python costs
    // seconds.
    void initTestCase()
    {
        m_writer.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/artdmx_writer.py")});
        QVERIFY(m_writer.waitForStarted(30000));
    }
    void cleanupTestCase()
    {
        m_writer.closeWriteChannel();
        QVERIFY(m_writer.waitForFinished(30000));
        QCOMPARE(m_writer.exitCode(), 0);
    }
    void init()
    {
        m_recorder.takeFrames();
        QMutexLocker lock(&m_recorder.mutex);
        m_recorder.arrivals.clear();
    }
    // Also after a failure: the library and its threads go before the
    // recorder they may still call.
    void cleanup() { RVK_Ranvik::destroyInstance(); }

    // The ArtDmx packet as the protocol lays it out, byte for byte; the
    // sequence runs 1..255 and starts again at 1, never 0.
    void artDmxPacket()
    {
        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address("127.0.0.4"));
        QUdpSocket node;
        QVERIFY(node.bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        RVK_Device *device = bus->addManualDevice(address("127.0.0.3"), address("127.0.0.9"));
        QVERIFY(device);
        QCOMPARE(virtualInterface(device)->addPort(0, 0, 0, 1, 0x0123), 0);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        QVERIFY(device->open(true));
        QVERIFY(port->setMode(RVK_DmxPort::Output));
        for (int i = 0; i < 512; ++i)
            port->getOutputBuffer()->setValue(i, uchar(255 - i % 256));
        QByteArray channels(512, '\0');
        for (int i = 0; i < 512; ++i)
            channels[i] = char(255 - i % 256);

        // "Art-Net" NUL, OpCode 0x5000 low byte first, ProtVer 14 high byte
        // first, Sequence, Physical 0, SubUni 0x23, Net 0x01, Length 512
        // high byte first.
        const QByteArray golden255 = QByteArray::fromHex("4172742d4e657400" "0050" "000e" "ff" "00" "23" "01" "0200")
            + channels;
        const QByteArray golden1 = QByteArray::fromHex("4172742d4e657400" "0050" "000e" "01" "00" "23" "01" "0200")
            + channels;

        for (int n = 1; n <= 256; ++n) {
            QVERIFY(port->send());
            QHostAddress sender;
            const QByteArray datagram = nextDatagram(node, &sender);
            QCOMPARE(datagram.size(), 530);
            QCOMPARE(sender, QHostAddress(QStringLiteral("127.0.0.4")));
            QCOMPARE(int(uchar(datagram.at(12))), n <= 255 ? n : 1);
            if (n == 1 || n == 256)
                QCOMPARE(datagram.toHex(), golden1.toHex());
            if (n == 255)
                QCOMPARE(datagram.toHex(), golden255.toHex());
        }
        QCOMPARE(port->sentFrames(), quint64(256));
    }

    // A second port says which one it is in Physical; with the broadcast
    // flag on the frame goes to the broadcast address instead.
    void broadcastAndPhysical()
    {
        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address("127.0.0.4"));
        QUdpSocket node;
        QUdpSocket broadcast;
        QVERIFY(node.bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        QVERIFY(broadcast.bind(QHostAddress(QStringLiteral("127.0.0.9")), 6454));
        RVK_Device *device = bus->addManualDevice(address("127.0.0.3"), address("127.0.0.9"));
        virtualInterface(device)->addPort(0, 0, 0, 1, 0);
        QCOMPARE(virtualInterface(device)->addPort(0, 0, 0, 1, 0x7fff), 1);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(1);
        QVERIFY(device->open(true));
        QVERIFY(port->setMode(RVK_DmxPort::Output));

        QVERIFY(port->send());
        QByteArray datagram = nextDatagram(node);
        QCOMPARE(datagram.mid(12, 6).toHex(), QByteArray("0101ff7f0200"));

        artNetInterface(device)->setBrodcastSending(true);
        QVERIFY(artNetInterface(device)->getBrodcastSending());
        QVERIFY(port->send());
        datagram = nextDatagram(broadcast);
        QCOMPARE(datagram.mid(12, 6).toHex(), QByteArray("0201ff7f0200"));
        QVERIFY(!node.hasPendingDatagrams());
    }

    // A socket that cannot be set up, or a port that is gone, fails the send
    // at once and says why; the next good setting sends again.
    void failedSends()
    {
        RVK_ArtNetBus *bus = artNetBus();
        RVK_Device *device = bus->addManualDevice(address("127.0.0.3"), address("127.0.0.9"));
        virtualInterface(device)->addPort(0, 0, 0, 1, 0);
        virtualInterface(device)->addPort(0, 0, 0, 1, 1);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        RVK_DmxPort *last = device->getDmxInterface()->getPort(1);
        QVERIFY(device->open(true));
        QVERIFY(port->setMode(RVK_DmxPort::Output));
        QVERIFY(last->setMode(RVK_DmxPort::Output));

        // An address of no interface of this machine (TEST-NET-1): the bind
        // fails, so nothing leaves at all.
        bus->setLocalAddress(address("192.0.2.1"));
        QVERIFY(!port->send());
        QVERIFY(RVK_Ranvik::getLastErrorDescription().toQString().contains(QStringLiteral("192.0.2.1")));
        QCOMPARE(port->sentFrames(), quint64(0));

        bus->setLocalAddress(address("127.0.0.4"));
        QUdpSocket node;
        QVERIFY(node.bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        QVERIFY(port->send());
        QCOMPARE(nextDatagram(node).size(), 530);

        QVERIFY(virtualInterface(device)->removePort(1));
        QVERIFY(!last->send());
        QVERIFY(port->send());
        QCOMPARE(nextDatagram(node).size(), 530);
    }

    // One virtual node per (ip, broadcast): asking again gives the same
    // device, so a node that arrives twice never sends twice.
    void manualDevices()
    {
        RVK_ArtNetBus *bus = artNetBus();
        QCOMPARE(bus->getKind(), int(RVK_Device::ArtNetNodeBus));
        const int before = libRVH()->getDeviceCount();
        RVK_Device *device = bus->addManualDevice(address("2.0.0.1"), address("2.255.255.255"));
        QVERIFY(device);
        QCOMPARE(bus->addManualDevice(address("2.0.0.1"), address("2.255.255.255")), device);
        QCOMPARE(libRVH()->getDeviceCount(), before + 1);
        QCOMPARE(libRVH()->getDevice(before), device);

        QCOMPARE(device->getSerialNumber(), quint32(0x02000001));
        QCOMPARE(device->getBusKind(), int(RVK_Device::ArtNetNodeBus));
        for (int id : {1, 2, 3, 18})
            QVERIFY2(device->hasInterface(id), qPrintable(QString::number(id)));
        QVERIFY(!device->hasInterface(RVK_Interface::Hidden));
        auto *ethernet = static_cast<RVK_EthernetInterface *>(device->getInterface(RVK_Interface::Ethernet));
        QCOMPARE(ethernet->getIpAddress().toString(), QStringLiteral("2.0.0.1"));
        QCOMPARE(ethernet->getBroadcastAddress().toString(), QStringLiteral("2.255.255.255"));
        QCOMPARE(device->getDmxInterface()->getPortCount(), 0);

        artNetInterface(device)->setNodeName(RVK_WString("Stage left"));
        QCOMPARE(device->getName().toQString(), QStringLiteral("Stage left"));
        QCOMPARE(virtualInterface(device)->getNodeName().toQString(), QStringLiteral("Stage left"));
        virtualInterface(device)->setVersion(3);
        QCOMPARE(artNetInterface(device)->getVersion(), 3);

        RVK_Device *other = bus->addManualDevice(address("2.0.0.1"), address("2.0.0.255"));
        QVERIFY(other && other != device);
        QCOMPARE(other->getSerialNumber(), quint32(0x02000001));
        QCOMPARE(libRVH()->getDeviceCount(), before + 2);

        // Ports 0, 1, 2 of net 0; removing address 2 leaves the others.
        RVK_VirtualArtNetInterface *ports = virtualInterface(device);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(ports->addPort(0, 0, 0, 1, ports->getNet() * 256 + i), i);
        QCOMPARE(device->getDmxInterface()->getPortCount(), 3);
        QVERIFY(ports->removePort(2));
        QVERIFY(!ports->removePort(2));
        QCOMPARE(ports->getPortCount(), 2);
        QCOMPARE(device->getDmxInterface()->getPortCount(), 2);
        QCOMPARE(ports->getPortAddress(0), 0);
        QCOMPARE(ports->getPortAddress(1), 1);
        QCOMPARE(ports->getPortAddress(2), -1);
        QVERIFY(ports->setPortAddress(1, 0x0305));
        QCOMPARE(ports->getPortNet(1), quint8(3));
        QVERIFY(!ports->setPortAddress(2, 0));
        QVERIFY(device->open(true));
        QVERIFY(device->isOpen());

        // Other buses make no such devices.
        QVERIFY(!libRVH()->getBusConfiguration(RVK_Device::Usb)->addManualDevice(address("2.0.0.1"),
                                                                                   address("2.255.255.255")));
    }

    // UDP 6454 is held only while some Art-Net port is an input.
    void listensOnlyForInputPorts()
    {
        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address("127.0.0.6"));
        QVERIFY(!bus->isDiscoveryEnabled());
        RVK_Device *device = bus->addManualDevice(address("127.0.0.5"), address("127.0.0.9"));
        virtualInterface(device)->addPort(0, 0, 0, 1, 0x0123);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        QVERIFY(!bus->isListening());
        QVERIFY(port->setMode(RVK_DmxPort::Output));
        QVERIFY(!bus->isListening());
        QVERIFY(port->setMode(RVK_DmxPort::Input));
        QVERIFY(bus->isListening());
        QUdpSocket competitor;
        QVERIFY(!competitor.bind(QHostAddress(QStringLiteral("127.0.0.6")), 6454));
        QVERIFY(port->setMode(RVK_DmxPort::Output));
        QVERIFY(!bus->isListening());
        QVERIFY(competitor.bind(QHostAddress(QStringLiteral("127.0.0.6")), 6454));
        competitor.close();
        QVERIFY(port->setMode(RVK_DmxPort::Input));
        QVERIFY(bus->isListening());
        QVERIFY(virtualInterface(device)->removePort(0x0123));
        QVERIFY(!bus->isListening());
    }

    // Input names its sender: only ArtDmx of version 14 from the node's own
    // address, for one of its input ports, with 2 to 512 channels that all
    // arrived, reaches the port. The packets come from an independent
    // writer (Python's struct and socket).
    void receiveFilter_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("delivered");
        auto row = [](const char *name, QJsonObject fields, bool accepted, int delivered = 0) {
            fields.insert(QStringLiteral("dst"), QStringLiteral("127.0.0.6"));
            if (!fields.contains(QStringLiteral("src")))
                fields.insert(QStringLiteral("src"), QStringLiteral("127.0.0.5"));
            if (!fields.contains(QStringLiteral("net")))
                fields.insert(QStringLiteral("net"), 1);
            if (!fields.contains(QStringLiteral("subuni")))
                fields.insert(QStringLiteral("subuni"), 0x23);
            QTest::newRow(name) << fields << accepted << delivered;
        };
        row("full universe", {}, true, 512);
        row("two channels", {{"length", 2}}, true, 2);
        row("odd length", {{"length", 101}}, true, 101);
        row("other sender", {{"src", "127.0.0.7"}}, false);
        row("protocol 13", {{"ver", 13}}, false);
        row("protocol 0x0e00", {{"ver", 0x0e00}}, false);
        row("other SubUni", {{"subuni", 0x24}}, false);
        row("other Net", {{"net", 2}}, false);
        row("the output port's address", {{"net", 0}, {"subuni", 0x45}}, false);
        row("no port of that address", {{"net", 0}, {"subuni", 0}}, false);
        row("one channel", {{"length", 1}}, false);
        row("no channel", {{"length", 0}}, false);
        row("513 channels", {{"length", 513}}, false);
        row("length beyond the datagram", {{"length", 512}, {"count", 100}}, false);
        row("header cut short", {{"length", 512}, {"count", 0}}, false);
        row("other identifier", {{"id", "Art-Mex"}}, false);
        row("ArtPoll operation", {{"op", 0x2000}}, false);
        row("operation in the wrong byte order", {{"op", 0x0050}}, false);
    }

    void receiveFilter()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(bool, accepted);
        QFETCH(int, delivered);

        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address("127.0.0.6"));
        RVK_Device *device = bus->addManualDevice(address("127.0.0.5"), address("127.0.0.9"));
        virtualInterface(device)->addPort(0, 0, 0, 1, 0x0123);
        virtualInterface(device)->addPort(0, 0, 0, 1, 0x0045);
        RVK_DmxPort *input = device->getDmxInterface()->getPort(0);
        RVK_DmxPort *output = device->getDmxInterface()->getPort(1);
        QVERIFY(device->open(true));
        QVERIFY(output->setMode(RVK_DmxPort::Output));
        QVERIFY(input->setMode(RVK_DmxPort::Input));
        QVERIFY(bus->isListening());
        InputRecorder &recorder = m_recorder;
        input->getDmxInEvent()->addListener(&recorder);
        output->getDmxInEvent()->addListener(&recorder);

        // Behind a dropped packet comes a good one, so that its arrival
        // shows the dropped one was looked at first.
        QJsonArray packets {fields};
        if (!accepted) {
            packets.append(QJsonObject {{"src", "127.0.0.5"}, {"dst", "127.0.0.6"}, {"net", 1},
                                        {"subuni", 0x23}, {"fill", 0x5a}});
        }
        QVERIFY(m_writer.state() == QProcess::Running);
        m_writer.write(QJsonDocument(packets).toJson(QJsonDocument::Compact) + '\n');
        while (!m_writer.canReadLine())
            QVERIFY2(m_writer.waitForReadyRead(30000), m_writer.readAllStandardError().constData());
        QCOMPARE(m_writer.readLine(), QByteArray("sent\n"));

        QTRY_COMPARE_WITH_TIMEOUT(bus->acceptedFrames(), quint64(1), 5000);
        QCOMPARE(bus->droppedFrames(), quint64(accepted ? 0 : 1));
        libRVH()->flush();
        const QList<QByteArray> frames = recorder.takeFrames();
        QCOMPARE(frames.size(), 1);
        if (accepted)
            QCOMPARE(frames.at(0).toHex(), ramp(delivered).toHex());
        else
            QCOMPARE(frames.at(0), QByteArray(512, char(0x5a)));
        QCOMPARE(output->getInputBuffer()->toByteArray(), QByteArray(512, '\0'));
        input->getDmxInEvent()->removeListener(&recorder);
        output->getDmxInEvent()->removeListener(&recorder);
    }

    // Discovery is off until a setting turns it on. Then an ArtPoll goes to
    // the poll address, a node that answers arrives as a device of bus
    // kind 3, and the virtual device standing for it is listed right
    // after it.
    void discovery()
    {
        RVK_ArtNetBus *bus = artNetBus();
        QVERIFY(!bus->isDiscoveryEnabled());
        QVERIFY(!bus->poll());
        QVERIFY(!bus->isListening());

        bus->setLocalAddress(address("127.0.0.11"));
        bus->setDiscoveryEnabled(true, address("127.0.0.12"));
        QVERIFY(bus->isListening());
        QUdpSocket node;
        QVERIFY(node.bind(QHostAddress(QStringLiteral("127.0.0.12")), 6454));
        InputRecorder &recorder = m_recorder;
        libRVH()->addCallBackHotPlug(&recorder);
        libRVH()->enumerateAssyncStart(true, false, false);

        QHostAddress poller;
        const QByteArray poll = nextDatagram(node, &poller);
        // "Art-Net" NUL, OpCode 0x2000 low byte first, ProtVer 14, Flags 0,
        // DiagPriority 0.
        QCOMPARE(poll.toHex(), QByteArray("4172742d4e657400" "0020" "000e" "00" "00"));
        QCOMPARE(poller, QHostAddress(QStringLiteral("127.0.0.11")));

        QByteArray reply(239, '\0');
        reply.replace(0, 8, QByteArray("Art-Net\0", 8));
        reply[8] = 0x00;
        reply[9] = 0x21;
        reply.replace(10, 4, QByteArray::fromHex("7f00000c"));
        reply[14] = char(0x36); // 6454, low byte first
        reply[15] = char(0x19);
        reply.replace(26, 11, QByteArray("Dimmer rack"));
        reply.replace(44, 16, QByteArray("Dimmer rack west"));
        QCOMPARE(node.writeDatagram(reply, QHostAddress(QStringLiteral("127.0.0.11")), 6454), qint64(239));
        QTRY_COMPARE_WITH_TIMEOUT(recorder.arrivalCount(), 1, 5000);

        RVK_Device *found = recorder.arrivals.at(0);
        QCOMPARE(found->getSerialNumber(), quint32(0x7f00000c));
        QCOMPARE(found->getBusKind(), int(RVK_Device::ArtNetNodeBus));
        QVERIFY(!found->hasInterface(RVK_Interface::VirtualArtNet));
        QVERIFY(found->hasInterface(RVK_Interface::ArtNet));
        QCOMPARE(found->getName().toQString(), QStringLiteral("Dimmer rack"));

        RVK_SimulatedDeviceSpec later;
        later.serial = 77;
        libRVH()->plugDevice(later);
        libRVH()->flush();
        const int nodeIndex = listIndex(found);
        QCOMPARE(listIndex(libRVH()->findDevice(77)), nodeIndex + 1);

        RVK_Device *standIn = bus->addManualDevice(address("127.0.0.12"), address("127.0.0.12"));
        QVERIFY(standIn != found);
        QVERIFY(standIn->hasInterface(RVK_Interface::VirtualArtNet));
        QCOMPARE(listIndex(standIn), nodeIndex + 1);
        QCOMPARE(listIndex(libRVH()->findDevice(77)), nodeIndex + 2);

        // The same node answering again is no new device. A stray ArtDmx
        // behind the answer shows when both were looked at.
        const int count = libRVH()->getDeviceCount();
        QCOMPARE(node.writeDatagram(reply, QHostAddress(QStringLiteral("127.0.0.11")), 6454), qint64(239));
        const QByteArray stray = QByteArray::fromHex("4172742d4e657400" "0050" "000e" "01" "00" "00" "00" "0002" "ffff");
        QCOMPARE(node.writeDatagram(stray, QHostAddress(QStringLiteral("127.0.0.11")), 6454), qint64(20));
        QTRY_COMPARE_WITH_TIMEOUT(bus->droppedFrames(), quint64(1), 5000);
        libRVH()->flush();
        QCOMPARE(recorder.arrivalCount(), 2); // the node and device 77
        QCOMPARE(libRVH()->getDeviceCount(), count);
        libRVH()->removeCallBackHotPlug(&recorder);
    }

    // A tick's frames reach each node in the order sent, all from the one
    // address and port that unbatched sends leave from, also when a node
    // takes a new address between ticks. layout names each frame's node
    // (0: 127.0.0.3, 1: 127.0.0.5), one port per frame; after the second
    // tick node 0 moves to 127.0.0.7 when readdressed. Bound to no address,
    // the system picks the sender's address per route.
    void batchedFramesReachTheirNodes_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<bool>("readdressed");
        QTest::addColumn<QString>("local");
        QTest::newRow("one node") << "000" << false << "127.0.0.4";
        QTest::newRow("two nodes one after the other") << "00011" << false << "127.0.0.4";
        QTest::newRow("two nodes in turn") << "01010" << false << "127.0.0.4";
        QTest::newRow("two nodes in turn, bound to no address") << "01010" << false << "0.0.0.0";
        QTest::newRow("one node, readdressed") << "00" << true << "127.0.0.4";
        QTest::newRow("two nodes in turn, one readdressed") << "0101" << true << "127.0.0.4";
    }

    void batchedFramesReachTheirNodes()
    {
        QFETCH(QString, layout);
        QFETCH(bool, readdressed);
        QFETCH(QString, local);
        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address(qPrintable(local)));
        QUdpSocket first;
        QUdpSocket second;
        QUdpSocket moved;
        QVERIFY(first.bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        QVERIFY(second.bind(QHostAddress(QStringLiteral("127.0.0.5")), 6454));
        QVERIFY(moved.bind(QHostAddress(QStringLiteral("127.0.0.7")), 6454));
        RVK_Device *nodes[2] = {bus->addManualDevice(address("127.0.0.3"), address("127.0.0.9")),
                                bus->addManualDevice(address("127.0.0.5"), address("127.0.0.9"))};
        // Port address k for the k-th frame of the layout; 0x7f0 stands
        // apart for the unbatched frame.
        std::vector<RVK_DmxPort *> ports;
        for (int k = 0; k < layout.size(); ++k) {
            RVK_Device *node = nodes[layout.at(k) == QLatin1Char('1')];
            const int index = virtualInterface(node)->addPort(0, 0, 0, 1, k);
            ports.push_back(node->getDmxInterface()->getPort(index));
        }
        const int probeIndex = virtualInterface(nodes[0])->addPort(0, 0, 0, 1, 0x7f0);
        RVK_DmxPort *probe = nodes[0]->getDmxInterface()->getPort(probeIndex);
        for (RVK_Device *node : nodes)
            QVERIFY(node->open(true));
        for (RVK_DmxPort *port : ports)
            QVERIFY(port->setMode(RVK_DmxPort::Output));
        QVERIFY(probe->setMode(RVK_DmxPort::Output));

        QVERIFY(probe->send());
        QHostAddress sender;
        quint16 senderPort = 0;
        QCOMPARE(nextDatagram(first, &sender, &senderPort).mid(14, 2).toHex(), QByteArray("f007"));
        if (local != QLatin1String("0.0.0.0"))
            QCOMPARE(sender, QHostAddress(local));
        QVERIFY(senderPort != 0);

        for (int tick = 1; tick <= 4; ++tick) {
            if (readdressed && tick == 3) {
                auto *ethernet = static_cast<RVK_EthernetInterface *>(nodes[0]->getInterface(RVK_Interface::Ethernet));
                QVERIFY(ethernet->setConfiguration(false, false, false, address("127.0.0.7"), address("127.0.0.9"),
                                                   RVK_HostAddress(0u), {}, {}));
            }
            QVERIFY(sendBatch(ports).empty());
            for (int k = 0; k < layout.size(); ++k) {
                const bool toFirst = layout.at(k) == QLatin1Char('0');
                QUdpSocket &node = toFirst ? (readdressed && tick >= 3 ? moved : first) : second;
                QHostAddress from;
                quint16 fromPort = 0;
                const QByteArray datagram = nextDatagram(node, &from, &fromPort);
                QCOMPARE(datagram.size(), 530);
                QCOMPARE(int(uchar(datagram.at(14))), k);
                QCOMPARE(int(uchar(datagram.at(12))), tick);
                QCOMPARE(from, sender);
                QCOMPARE(fromPort, senderPort);
            }
        }
        QVERIFY(!first.hasPendingDatagrams());
        QVERIFY(!second.hasPendingDatagrams());
        QVERIFY(!moved.hasPendingDatagrams());
    }

    // A node whose port is closed answers with ICMP errors, which the sender
    // never counted as failures: its frames are still sent and counted,
    // nothing is refused, and once the port opens again the next tick's
    // frames all arrive.
    void closedNodePortKeepsSending()
    {
        RVK_ArtNetBus *bus = artNetBus();
        bus->setLocalAddress(address("127.0.0.4"));
        auto node = std::make_unique<QUdpSocket>();
        QVERIFY(node->bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        RVK_Device *device = bus->addManualDevice(address("127.0.0.3"), address("127.0.0.9"));
        std::vector<RVK_DmxPort *> ports;
        for (int k = 0; k < 3; ++k)
            ports.push_back(device->getDmxInterface()->getPort(virtualInterface(device)->addPort(0, 0, 0, 1, k)));
        QVERIFY(device->open(true));
        for (RVK_DmxPort *port : ports)
            QVERIFY(port->setMode(RVK_DmxPort::Output));
        QVERIFY(sendBatch(ports).empty());
        for (int k = 0; k < 3; ++k)
            QCOMPARE(nextDatagram(*node).size(), 530);

        node.reset();
        RVK_Ranvik::setLastError(RVK_Ranvik::DeviceNotAvailable, QStringLiteral("before"));
        const int closedTicks = 5;
        for (int tick = 0; tick < closedTicks; ++tick)
            QCOMPARE(sendBatch(ports).size(), size_t(0));
        QCOMPARE(RVK_Ranvik::getLastErrorDescription().toQString(), QStringLiteral("before"));

        node = std::make_unique<QUdpSocket>();
        QVERIFY(node->bind(QHostAddress(QStringLiteral("127.0.0.3")), 6454));
        for (int tick = 0; tick < 2; ++tick) {
            QVERIFY(sendBatch(ports).empty());
            for (int k = 0; k < 3; ++k) {
                const QByteArray datagram = nextDatagram(*node);
                QCOMPARE(datagram.size(), 530);
                QCOMPARE(int(uchar(datagram.at(14))), k);
                QCOMPARE(int(uchar(datagram.at(12))), 2 + closedTicks + tick);
            }
        }
        for (RVK_DmxPort *port : ports)
            QCOMPARE(port->sentFrames(), quint64(3 + closedTicks));
    }

    void pollReplyNames_data()
    {
        QTest::addColumn<QByteArray>("shortField"); // 18 bytes at offset 26
        QTest::addColumn<QByteArray>("longField"); // 64 bytes at offset 44
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QString>("longName");
        const QByteArray shortFull("Dimmer rack, left");  // 17 characters
        const QByteArray longFull = QByteArray("Dimmer rack on the left truss, ").repeated(3).left(64);
        QTest::newRow("both shorter than their fields")
            << QByteArray("Rack") << QByteArray("Rack west") << "Rack" << "Rack west";
        // A name that fills its field has no NUL: it ends with the field.
        QTest::newRow("short name fills its field")
            << shortFull + "!" << QByteArray("Long") << QString::fromLatin1(shortFull + "!") << "Long";
        QTest::newRow("long name fills its field")
            << QByteArray("Rack") << longFull << "Rack" << QString::fromLatin1(longFull);
        QTest::newRow("both fill their fields")
            << shortFull + "!" << longFull << QString::fromLatin1(shortFull + "!") << QString::fromLatin1(longFull);
    }

    // The names are read within their fields; the report text that follows
    // the long name is no part of it.
    void pollReplyNames()
    {
        QFETCH(QByteArray, shortField);
        QFETCH(QByteArray, longField);
        QByteArray reply(239, '\0');
        reply.replace(0, 8, QByteArray("Art-Net\0", 8));
        reply[9] = 0x21;
        reply.replace(10, 4, QByteArray::fromHex("7f00000c"));
        reply.replace(26, shortField.size(), shortField);
        reply.replace(44, longField.size(), longField);
        reply.replace(108, 17, QByteArray("#0001 [0042] Ok. "));
        for (int size : {239, int(RVK_ArtNetProtocol::PollReplyMinimumSize)}) {
            RVK_ArtNetProtocol::PollReplyView view;
            QVERIFY(RVK_ArtNetProtocol::readPollReply(reinterpret_cast<const unsigned char *>(reply.constData()), size,
                                                      &view));
            QCOMPARE(view.ip, quint32(0x7f00000c));
            QTEST(view.shortName, "shortName");
            QTEST(view.longName, "longName");
        }
    }

private:
    QProcess m_writer;
    InputRecorder m_recorder;
};

ZEN_TEST_GUILESS_MAIN(TestRVK_ArtNet)
#include "tst_RVK_ArtNet.moc"
