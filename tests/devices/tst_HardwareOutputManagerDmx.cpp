/*
 * The cases run HardwareOutputManager against simulated devices and virtual Art-Net nodes and read
 * the results from port counters, received UDP datagrams and signal spies. Around each case init()
 * and cleanup() build and tear down the manager, its device list, a settings file in a temporary
 * directory and the universe buffers. A case plugs and opens devices, maps their ports to
 * universes, then calls sendDmx(), compareDmxIn() or one of the polls itself, so a tick happens
 * only when the test asks for it. Sending needs onEndEnumeration() first. The cases that need real
 * datagrams run once more in a child process with its own network namespace.
 */
#include <QtTest>

#include "CDevice.h"
#include "CDeviceList.h"
#include "CDmxBufferSet.h"
#include "CFixtureAddr.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "RVK_ArtNet.h"
#include "RVK_IoPortInterface.h"
#include "RVK_StandAloneInterface.h"
#include "RVK_Simulator.h"
#include "NetworkNamespaceChild.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QNetworkDatagram>
#include <QUdpSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "AllocationCounting.h"
#include "ZenTestRegistry.h"

// DMX output on the tick, DMX input compared with the last delivery, port
// polling, and the Art-Net operations of the manager. Virtual Art-Net
// devices here use addresses of 2.0.0.0/8 but never send: no sendDmx runs
// while one is open.
namespace {

using Changes = QList<QPair<int, uchar>>;

// Set in the copy of this program that runs inside the test's own network
// namespace.
constexpr char kInNamespace[] = "ZEN_ARTNET_IN_NETNS";

// The name is built from the serial, so a test can expect "Sim 20" for serial 20. ioPorts and
// standAlone keep their defaults here; the port polling cases set them before plugging.
RVK_SimulatedDeviceSpec spec(quint32 serial, int dmxPorts, quint32 model = 9)
{
    RVK_SimulatedDeviceSpec s;
    s.serial = serial;
    s.name = QStringLiteral("Sim %1").arg(serial);
    s.model = model;
    s.dmxPorts = dmxPorts;
    return s;
}

// Channel i holds (i * 13 + seed) % 256, so pattern(1) starts 1, 14, 27. Two seeds less than 256
// apart differ in every channel, which is how a test tells one universe's bytes from another's.
// Within one pattern the values repeat after 256 channels.
QByteArray pattern(int seed)
{
    QByteArray bytes(512, '\0');
    for (int i = 0; i < 512; ++i)
        bytes[i] = char((i * 13 + seed) % 256);
    return bytes;
}

// Builds the change list expected when every channel is reported, in ascending channel order,
// because comparing two lists also compares their order. count must not exceed the size of bytes.
Changes allPairs(const QByteArray &bytes, int count)
{
    Changes pairs;
    for (int i = 0; i < count; ++i)
        pairs.append(qMakePair(i, uchar(bytes.at(i))));
    return pairs;
}

} // namespace

// The Art-Net cases bind the port on any address and send to nodes no route
// leads to: run in the test process, a case runs itself again in a network
// namespace of its own and reports how it went there; in that child it goes
// on with loopback up.
#define ZEN_ARTNET_CASE_IN_OWN_NAMESPACE(function, passLine)                                               \
    do {                                                                                                   \
        if (!qEnvironmentVariableIsSet(kInNamespace)) {                                                    \
            const zentest::NamespaceChild child = zentest::runInNetworkNamespace(                          \
                kInNamespace, function, passLine, {QStringLiteral("unshare"), QStringLiteral("ip")}, 60000); \
            if (!child.skip.isEmpty())                                                                     \
                QSKIP(qPrintable(child.skip));                                                             \
            QVERIFY2(child.passed, qPrintable(child.output));                                              \
            return;                                                                                        \
        }                                                                                                  \
        QProcess up;                                                                                       \
        up.start(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), \
                                        QStringLiteral("up")});                                            \
        if (!up.waitForFinished(10000) || up.exitCode() != 0)                                              \
            QSKIP("SETUP-FAILED: lo could not be brought up");                                             \
    } while (false)

// Everything a case uses hangs on the members below, which are rebuilt for each case, so no case
// may count on devices or mappings made by another.
class TestHardwareOutputManagerDmx : public QObject
{
    Q_OBJECT

private:
    // Holds the settings file of one case and has to exist as long as QGlobalIni points into it.
    QTemporaryDir *m_dir = nullptr;
    CDeviceList *m_list = nullptr;
    HardwareOutputManager *m_manager = nullptr;
    // The manager is given the address of this member, not a set of its own choosing, so the
    // member may be assigned anew but must stay in place while the manager lives.
    CDmxBufferSet m_universes {3};

    // Takes the usual path of a device into a test: plug it, flush the library, then open it
    // through the manager. The result of opening is not checked here; a case that depends on it
    // asks isOpen().
    RVK_Device *plugAndOpen(const RVK_SimulatedDeviceSpec &s)
    {
        RVK_Device *device = libRVH()->plugDevice(s);
        libRVH()->flush();
        m_manager->openDevice(device);
        return device;
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        // The settings path is set before the manager is fetched, so whatever it reads from
        // QGlobalIni comes from the case's own file.
        QGlobalIni::setFilePath(m_dir->filePath(QStringLiteral("_global.ini")));
        m_list = new CDeviceList;
        // cleanup() deletes this object, so the call here relies on instance() giving a new
        // manager after the old one is gone.
        m_manager = HardwareOutputManager::instance();
        m_manager->setDeviceList(m_list);
        CFixtureAddr::setUniverseCount(3);
        // Assigned again for each case because artNetRunsToOneNode() leaves a set of another size
        // behind.
        m_universes = CDmxBufferSet(3);
        // Universe k carries pattern(k + 1), so universe 0 is checked against pattern(1) and
        // universe 2 against pattern(3).
        for (int k = 0; k < 3; ++k)
            m_universes.buffers[k] = pattern(k + 1);
        m_manager->setUniverseBuffers(&m_universes);
    }

    // The manager goes first because it was given pointers to the list and the buffers. The
    // settings path is reset before the directory it points into is removed, and the universe
    // count returns to 1 for whatever runs next.
    void cleanup()
    {
        delete m_manager;
        m_manager = nullptr;
        delete m_list;
        m_list = nullptr;
        QGlobalIni::setFilePath(QString());
        delete m_dir;
        m_dir = nullptr;
        CFixtureAddr::setUniverseCount(1);
    }

    // Nothing leaves before the first enumeration has ended: no sends, no
    // end-of-cycle calls.
    void nothingBeforeEnumeration()
    {
        RVK_Device *device = plugAndOpen(spec(10, 1));
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        QVERIFY(device->isOpen());
        // The mapping is made while sending is still held back. It has to survive
        // onEndEnumeration(), since it is not repeated before the second tick.
        m_manager->setOutputPortUniverse(port, 0);
        m_manager->sendDmx();
        QCOMPARE(port->sentFrames(), quint64(0));
        // cycles() counts the end-of-cycle calls a device's DMX interface got, so it shows a tick
        // reaching the device even where no port sends.
        QCOMPARE(device->getDmxInterface()->cycles(), quint64(0));

        m_manager->onEndEnumeration();
        m_manager->sendDmx();
        // Both counters go from 0 to exactly 1: the tick held back earlier is not made up for.
        QCOMPARE(port->sentFrames(), quint64(1));
        QCOMPARE(device->getDmxInterface()->cycles(), quint64(1));
    }

    // With 3 universes, a port on universe 5 is never served; the port on
    // universe 0 sends universe 0's bytes every tick. Two devices on one
    // universe get the same bytes in the same tick.
    void sendToMappedPorts()
    {
        m_manager->onEndEnumeration();
        RVK_Device *first = plugAndOpen(spec(11, 2));
        RVK_Device *second = plugAndOpen(spec(12, 2));
        RVK_DmxPort *onZero = first->getDmxInterface()->getPort(0);
        RVK_DmxPort *onFive = first->getDmxInterface()->getPort(1);
        // Both ports of the second device take universe 1, so one buffer has to reach two ports in
        // the same tick.
        RVK_DmxPort *firstOnOne = second->getDmxInterface()->getPort(0);
        RVK_DmxPort *secondOnOne = second->getDmxInterface()->getPort(1);
        m_manager->setOutputPortUniverse(onZero, 0);
        // The universe count is 3, so valid indexes are 0 to 2. Mapping to 5 is accepted and kept,
        // but there is no buffer to send from.
        m_manager->setOutputPortUniverse(onFive, 5);
        m_manager->setOutputPortUniverse(firstOnOne, 1);
        m_manager->setOutputPortUniverse(secondOnOne, 1);

        m_manager->sendDmx();
        m_manager->sendDmx();
        QCOMPARE(onZero->sentFrames(), quint64(2));
        QCOMPARE(onFive->sentFrames(), quint64(0));
        QCOMPARE(onZero->getOutputBuffer()->toByteArray(), pattern(1));
        QCOMPARE(firstOnOne->sentFrames(), quint64(2));
        QCOMPARE(secondOnOne->sentFrames(), quint64(2));
        QCOMPARE(firstOnOne->getOutputBuffer()->toByteArray(), pattern(2));
        QCOMPARE(secondOnOne->getOutputBuffer()->toByteArray(), pattern(2));
        // The cycle is ended once per device and tick, not once per port: the second device sends
        // four frames in two ticks but counts 2 cycles.
        QCOMPARE(first->getDmxInterface()->cycles(), quint64(2));
        QCOMPARE(second->getDmxInterface()->cycles(), quint64(2));

        // This lookup follows the mapping and not what was sent, which is why universe 5 still
        // lists its port although that port has sent nothing.
        const QList<RVK_DmxPort *> ports = m_manager->outputPortsForUniverse(1);
        QCOMPARE(ports.size(), 2);
        QVERIFY(ports.contains(firstOnOne) && ports.contains(secondOnOne));
        QVERIFY(m_manager->outputPortsForUniverse(5).contains(onFive));
    }

    // A port whose send fails costs the two debug lines, and the tick goes
    // on with the next port. The Art-Net node's socket cannot be bound to
    // an address of no interface here (TEST-NET-1), so nothing leaves.
    void failedSendGoesOn()
    {
        m_manager->onEndEnumeration();
        auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
        bus->setLocalAddress(RVK_HostAddress(QHostAddress(QStringLiteral("192.0.2.1")).toIPv4Address()));
        RVK_Device *node = m_manager->createVirtualArtNetDevice(QHostAddress(QStringLiteral("127.0.0.3")),
                                                                QHostAddress(QStringLiteral("127.0.0.9")),
                                                                QStringLiteral("Unreachable"));
        // The node counts as open although its local address cannot be bound; the failure first
        // shows when a frame is to be sent.
        QVERIFY(node && node->isOpen());
        RVK_DmxPort *broken = m_manager->addArtNetPort(node, 0);
        QVERIFY(broken);
        RVK_Device *device = plugAndOpen(spec(13, 1));
        RVK_DmxPort *good = device->getDmxInterface()->getPort(0);
        // The failing and the working port share universe 0, so one buffer has to be handled for
        // both in the same tick.
        m_manager->setOutputPortUniverse(broken, 0);
        m_manager->setOutputPortUniverse(good, 0);

        // An announced message that does not arrive fails the test, so announcing the pair again
        // for each tick proves that both lines are written every time and not just at the first
        // failure.
        for (int tick = 0; tick < 2; ++tick) {
            QTest::ignoreMessage(QtDebugMsg, "DmxOut failed");
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Open again failed .*192\\.0\\.2\\.1")));
            m_manager->sendDmx();
        }
        QCOMPARE(broken->sentFrames(), quint64(0));
        QCOMPARE(good->sentFrames(), quint64(2));
        // A failed send neither closes the node nor skips its end-of-cycle call: after two ticks
        // it has 0 frames but 2 cycles.
        QVERIFY(node->isOpen());
        QCOMPARE(node->getDmxInterface()->cycles(), quint64(2));
    }

    // A tick's Art-Net frames leave together: every port's frame once a
    // tick, universe by universe, with its own bytes and sequence number;
    // a frame the system refuses (a node no route leads to) is reported and
    // not counted, and the frames behind it still leave. Runs in a network
    // namespace of its own, where 192.0.2.7 is unreachable and a socket on
    // any address hears every node.
    void artNetFramesLeaveTogether()
    {
        // In the test process the macro returns from the function once the child has passed, so
        // everything below runs only in the child. The expected line contains the class and
        // function names and has to be changed together with them.
        ZEN_ARTNET_CASE_IN_OWN_NAMESPACE(QStringLiteral("artNetFramesLeaveTogether"),
                                         QStringLiteral("PASS   : TestHardwareOutputManagerDmx::artNetFramesLeaveTogether()"));
        // Bound before the first tick, because a datagram sent to a port nobody has bound is lost.
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::AnyIPv4, RVK_ArtNetProtocol::Port));

        m_manager->onEndEnumeration();
        auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
        // Address 0 stands for any local address, so the bus is not tied to one interface and the
        // system picks the source for each node.
        bus->setLocalAddress(RVK_HostAddress(0));
        const auto node = [this](const char *ip, const char *name) {
            return m_manager->createVirtualArtNetDevice(QHostAddress(QLatin1String(ip)),
                                                        QHostAddress(QStringLiteral("127.0.0.9")),
                                                        QLatin1String(name));
        };
        RVK_Device *first = node("127.0.0.3", "First");
        RVK_Device *lost = node("192.0.2.7", "Lost");
        RVK_Device *second = node("127.0.0.4", "Second");
        QVERIFY(first && lost && second);
        // The expected packets below use the plain port addresses 0, 1 and 2, which holds only
        // while the node is on net 0.
        QCOMPARE(HardwareOutputManager::virtualArtNetInterface(first)->getNet(), quint8(0));
        // Listed out of universe order on purpose; the tick sends by universe.
        RVK_DmxPort *firstTwo = m_manager->addArtNetPort(first, 2);
        // The unreachable node shares universe 1 with the second node, so its refused frame falls
        // between frames that must arrive, not at the end of the tick.
        RVK_DmxPort *lostOne = m_manager->addArtNetPort(lost, 1);
        RVK_DmxPort *firstZero = m_manager->addArtNetPort(first, 0);
        RVK_DmxPort *secondOne = m_manager->addArtNetPort(second, 1);
        QVERIFY(firstTwo && lostOne && firstZero && secondOne);
        m_manager->setOutputPortUniverse(firstTwo, 2);
        m_manager->setOutputPortUniverse(lostOne, 1);
        m_manager->setOutputPortUniverse(firstZero, 0);
        m_manager->setOutputPortUniverse(secondOne, 1);

        // Describes one datagram that has to arrive. The port for universe 0 was added to the
        // first node after the one for universe 2, so its place there is 1, and the first entry is
        // {1, 0, 0} with the bytes of pattern(1).
        struct Expected
        {
            quint8 physical;
            quint16 address;
            int universe;
        };
        // The port's place on its node, its Art-Net address and its universe.
        const QList<Expected> order{{1, 0, 0}, {0, 1, 1}, {0, 2, 2}};
        // The tick number is also the expected sequence number. It starts at 1 and counts for each
        // port separately, so all three frames of the first tick carry 1 and those of the second
        // carry 2.
        for (int tick = 1; tick <= 2; ++tick) {
            QTest::ignoreMessage(QtDebugMsg, "DmxOut failed");
            QTest::ignoreMessage(QtDebugMsg,
                                 QRegularExpression(QStringLiteral("^Open again failed .*192\\.0\\.2\\.7")));
            m_manager->sendDmx();
            for (const Expected &e : order) {
                // Pending datagrams are asked for first, because waitForReadyRead() waits for a
                // new arrival and could time out although the frame is already queued.
                QVERIFY(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000));
                // Sized by the datagram itself, so a frame that is too long fails the length
                // comparison instead of being cut to fit.
                QByteArray got(int(receiver.pendingDatagramSize()), '\0');
                QCOMPARE(receiver.readDatagram(got.data(), got.size()), qint64(RVK_ArtNetProtocol::DmxPacketSize));
                QByteArray expected(RVK_ArtNetProtocol::DmxPacketSize, '\0');
                // The expected packet comes from the protocol's own writer, so this checks the
                // sequence, place, address and channel data handed to it, not the packet layout.
                // The temporary pattern lives until the call has ended, which keeps the pointer
                // valid.
                RVK_ArtNetProtocol::writeDmx(reinterpret_cast<unsigned char *>(expected.data()), quint8(tick),
                                             e.physical, e.address,
                                             reinterpret_cast<const unsigned char *>(pattern(e.universe + 1).constData()));
                QCOMPARE(got, expected);
            }
            // A fourth datagram in the tick would mean a port sent twice.
            QVERIFY(!receiver.hasPendingDatagrams());
        }
        // Gives a late frame another 100 ms to turn up before the counters are compared.
        QVERIFY(!receiver.waitForReadyRead(100));
        QCOMPARE(firstZero->sentFrames(), quint64(2));
        QCOMPARE(secondOne->sentFrames(), quint64(2));
        QCOMPARE(firstTwo->sentFrames(), quint64(2));
        QCOMPARE(lostOne->sentFrames(), quint64(0));
        QVERIFY(lost->isOpen());
    }

    // Frames in a row to one node leave together as one datagram the system
    // cuts up again: each still arrives once, whole, in universe order,
    // also past the most one datagram carries, between runs to another
    // node, and around a run to a node no route leads to, whose frames are
    // each reported and not counted. A letter per universe names its port's
    // node: A 127.0.0.3, B 127.0.0.4, L 192.0.2.7 (unreachable).
    void artNetRunsToOneNode_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("one node") << QStringLiteral("AAA");
        QTest::newRow("more than one datagram") << QString(70, QLatin1Char('A'));
        // Universes 0 and 1 go to A, 2 to 4 to B, 5 to A and 6 to B: runs of 2, 3, 1 and 1 frames,
        // so a node is returned to after a run to the other one.
        QTest::newRow("two nodes") << QStringLiteral("AABBBAB");
        // Universes 2 to 4 are refused. The frames of universes 5 and 6 behind them must still
        // leave, as places 2 and 3 on node A.
        QTest::newRow("unreachable between") << QStringLiteral("AALLLAA");
        // The refused run is universes 2 and 3 with nothing behind it, so its failures have to be
        // noticed at the end of the tick.
        QTest::newRow("unreachable last") << QStringLiteral("BALL");
    }

    // The position of a letter in the layout is the universe and also the port address, so the
    // layout alone determines the nodes, the ports, the messages to expect and the frames to wait
    // for.
    void artNetRunsToOneNode()
    {
        QFETCH(QString, layout);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        // The child is started with "function:tag", which makes Qt Test run just this data row.
        // The tag therefore also appears in the pass line that is looked for.
        ZEN_ARTNET_CASE_IN_OWN_NAMESPACE(
            QStringLiteral("artNetRunsToOneNode:") + tag,
            QStringLiteral("PASS   : TestHardwareOutputManagerDmx::artNetRunsToOneNode(%1)").arg(tag));
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::AnyIPv4, RVK_ArtNetProtocol::Port));

        const int universes = layout.size();
        // init() prepared 3 universes, but a layout needs one per letter, up to 70. The count, the
        // buffers and the pointer given to the manager are all renewed before the first port is
        // mapped.
        CFixtureAddr::setUniverseCount(universes);
        m_universes = CDmxBufferSet(universes);
        for (int k = 0; k < universes; ++k)
            m_universes.buffers[k] = pattern(k + 1);
        m_manager->setUniverseBuffers(&m_universes);
        m_manager->onEndEnumeration();
        auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
        bus->setLocalAddress(RVK_HostAddress(0));
        const QHash<QChar, QString> ips{{QLatin1Char('A'), QStringLiteral("127.0.0.3")},
                                        {QLatin1Char('B'), QStringLiteral("127.0.0.4")},
                                        {QLatin1Char('L'), QStringLiteral("192.0.2.7")}};
        QHash<QChar, RVK_Device *> nodes;
        QHash<QChar, int> placesTaken;
        QList<RVK_DmxPort *> ports;
        QList<quint8> physical;
        for (int k = 0; k < universes; ++k) {
            const QChar letter = layout.at(k);
            // A node is made when its letter first appears; later letters add ports to that same
            // node.
            if (!nodes.contains(letter)) {
                nodes.insert(letter, m_manager->createVirtualArtNetDevice(QHostAddress(ips.value(letter)),
                                                                          QHostAddress(QStringLiteral("127.0.0.9")),
                                                                          QString(letter)));
                QVERIFY(nodes.value(letter));
            }
            // The largest address is 69, below 0x100, so all ports stay on net 0 and the address
            // can be compared as plain k.
            RVK_DmxPort *port = m_manager->addArtNetPort(nodes.value(letter), k);
            QVERIFY(port);
            m_manager->setOutputPortUniverse(port, k);
            ports << port;
            // The subscript inserts 0 for a new letter, and the place is taken before it is
            // counted up. For AABBBAB the places are 0, 1, 0, 1, 2, 2, 3.
            physical << quint8(placesTaken[letter]++);
        }

        for (int tick = 1; tick <= 2; ++tick) {
            // Each refused frame needs its own pair of messages: AALLLAA announces three pairs per
            // tick. They have to be announced before sendDmx(), which writes them.
            for (int k = 0; k < universes; ++k) {
                if (layout.at(k) != QLatin1Char('L'))
                    continue;
                QTest::ignoreMessage(QtDebugMsg, "DmxOut failed");
                QTest::ignoreMessage(QtDebugMsg,
                                     QRegularExpression(QStringLiteral("^Open again failed .*192\\.0\\.2\\.7")));
            }
            m_manager->sendDmx();
            // Reading in ascending k makes the order of arrival part of the test; a frame that
            // overtakes another no longer matches the packet expected for its universe.
            for (int k = 0; k < universes; ++k) {
                if (layout.at(k) == QLatin1Char('L'))
                    continue;
                QVERIFY2(receiver.hasPendingDatagrams() || receiver.waitForReadyRead(2000),
                         qPrintable(QStringLiteral("tick %1, universe %2 missing").arg(tick).arg(k)));
                const QNetworkDatagram got = receiver.receiveDatagram();
                QByteArray expected(RVK_ArtNetProtocol::DmxPacketSize, '\0');
                RVK_ArtNetProtocol::writeDmx(reinterpret_cast<unsigned char *>(expected.data()), quint8(tick),
                                             physical.at(k), quint16(k),
                                             reinterpret_cast<const unsigned char *>(pattern(k + 1).constData()));
                QCOMPARE(got.data().toHex(), expected.toHex());
                // Both reachable nodes end at this one socket, so only the destination tells them
                // apart. It is compared where the platform reports it and left out where it is
                // null.
                if (!got.destinationAddress().isNull())
                    QCOMPARE(got.destinationAddress(), QHostAddress(ips.value(layout.at(k))));
            }
            QVERIFY(!receiver.hasPendingDatagrams());
        }
        QVERIFY(!receiver.waitForReadyRead(100));
        // Refused frames must not be counted, so ports on L end at 0 and all others at 2, one
        // frame per tick.
        for (int k = 0; k < universes; ++k)
            QCOMPARE(ports.at(k)->sentFrames(), quint64(layout.at(k) == QLatin1Char('L') ? 0 : 2));
    }

    // Once ports exist, a tick allocates nothing: not for the simulated
    // devices, not for a virtual Art-Net node sending to loopback (port
    // address 0x7f7f, which no test's peer listens to).
    void tickAllocatesNothing()
    {
        m_manager->onEndEnumeration();
        RVK_Device *first = plugAndOpen(spec(14, 2));
        RVK_Device *second = plugAndOpen(spec(15, 1));
        RVK_Device *node = m_manager->createVirtualArtNetDevice(QHostAddress(QStringLiteral("127.0.0.3")),
                                                                QHostAddress(QStringLiteral("127.0.0.9")),
                                                                QStringLiteral("Loopback"));
        QVERIFY(node && node->isOpen());
        // The port is added only if the node is on net 0. Otherwise the pointer stays null and the
        // check below ends the test, because 0x7f7f already contains a net of its own in its upper
        // byte.
        RVK_DmxPort *artNet = HardwareOutputManager::virtualArtNetInterface(node)->getNet() == 0
            ? m_manager->addArtNetPort(node, 0x7f7f)
            : nullptr;
        QVERIFY(artNet);
        m_manager->setOutputPortUniverse(artNet, 2);
        m_manager->setOutputPortUniverse(second->getDmxInterface()->getPort(0), 2);
        // Two ticks run uncounted, so anything set up at the first send does not show in the
        // measurement.
        m_manager->sendDmx();
        m_manager->sendDmx();
        const quint64 before = artNet->sentFrames();

        // The counter is cleared before counting starts and counting stops before the comparisons,
        // which may allocate themselves. Between the two switches nothing but sendDmx() is called.
        zentest::allocationCount = 0;
        zentest::countingAllocations = true;
        for (int tick = 0; tick < 20; ++tick)
            m_manager->sendDmx();
        zentest::countingAllocations = false;
        QCOMPARE(zentest::allocationCount, 0L);
        // Shows that the 20 counted ticks really sent; a tick that does nothing would allocate
        // nothing either.
        QCOMPARE(artNet->sentFrames(), before + 20);
        // 2 uncounted and 20 counted ticks make 22. The test never maps this port itself, so the
        // number also shows that opening the device after the enumeration gave it a universe that
        // is served.
        QCOMPARE(first->getDmxInterface()->getPort(0)->sentFrames(), quint64(22));
    }

    // The first delivery reports every channel, later ones the changes
    // only; channels from 512 on are neither compared nor reported.
    void dmxInput()
    {
        RVK_Device *device = plugAndOpen(spec(20, 1));
        // The signal carries the device name, the serial, the port index and the list of changed
        // channels with their new values.
        QSignalSpy spy(m_manager, &HardwareOutputManager::dmxInChanged);
        const QByteArray first = pattern(7);

        RVK_SecuredBuffer full(512);
        full.setValues(reinterpret_cast<const unsigned char *>(first.constData()), 512);
        m_manager->compareDmxIn(device, 0, &full);
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("Sim 20"));
        QCOMPARE(spy.at(0).at(1).toUInt(), 20u);
        QCOMPARE(spy.at(0).at(2).toInt(), 0);
        QCOMPARE(spy.at(0).at(3).value<Changes>(), allPairs(first, 512));

        // The same bytes again give no signal at all, rather than one with an empty list.
        m_manager->compareDmxIn(device, 0, &full);
        QCOMPARE(spy.size(), 1);

        // Flipping every bit is sure to change the value: channel 300 of pattern(7) is 3907 % 256
        // = 67 and becomes 188.
        full.setValue(300, uchar(first.at(300)) ^ 0xff);
        m_manager->compareDmxIn(device, 0, &full);
        QCOMPARE(spy.size(), 2);
        // The outer cast is needed because the exclusive or yields an int, and the parentheses
        // keep the macro from splitting the braces at their comma.
        QCOMPARE(spy.at(1).at(3).value<Changes>(), (Changes {qMakePair(300, uchar(uchar(first.at(300)) ^ 0xff))}));

        // 100 channels after 512: only 0..99 are compared.
        RVK_SecuredBuffer shorter(100);
        QByteArray hundred = first.left(100);
        // Channel 99 goes from 14 to 15. Channel 300 still has its changed value from the delivery
        // before, but lies beyond the 100 channels delivered and must not be reported.
        hundred[99] = char(hundred.at(99) ^ 0x01);
        shorter.setValues(reinterpret_cast<const unsigned char *>(hundred.constData()), 100);
        m_manager->compareDmxIn(device, 0, &shorter);
        QCOMPARE(spy.size(), 3);
        QCOMPARE(spy.at(2).at(3).value<Changes>(), (Changes {qMakePair(99, uchar(hundred.at(99)))}));

        // A fresh port delivering 600 bytes reports channels 0..511.
        m_manager->forgetLastInput(device->getDmxInterface()->getPort(0));
        RVK_SecuredBuffer longer(600);
        // 512 + 88 = 600 bytes. The last 88 would show up as channels 512 to 599 if the limit were
        // not applied.
        QByteArray sixHundred = first + first.left(88);
        longer.setValues(reinterpret_cast<const unsigned char *>(sixHundred.constData()), 600);
        m_manager->compareDmxIn(device, 0, &longer);
        QCOMPARE(spy.size(), 4);
        QCOMPARE(spy.at(3).at(3).value<Changes>(), allPairs(first, 512));
    }

    // A first delivery normally reports every channel, as dmxInput() shows, so the absence of any
    // signal means that input was dropped: once for a device with serial 0, once for a null
    // device.
    void dmxInputIgnored()
    {
        RVK_Device *noSerial = plugAndOpen(spec(0, 1));
        QSignalSpy spy(m_manager, &HardwareOutputManager::dmxInChanged);
        RVK_SecuredBuffer buffer(512);
        m_manager->compareDmxIn(noSerial, 0, &buffer);
        m_manager->compareDmxIn(nullptr, 0, &buffer);
        QCOMPARE(spy.size(), 0);
    }

    // States 0,1,0: one event for port 1; the same states again: none.
    void portStates()
    {
        RVK_SimulatedDeviceSpec s = spec(30, 1);
        s.ioPorts = QStringList {QStringLiteral("Door"), QStringLiteral("Go"), QStringLiteral("Stop")};
        // Port states are polled only on devices with a stand-alone interface; the second half of
        // this test covers a device without one.
        s.standAlone = true;
        RVK_Device *device = plugAndOpen(s);
        auto *io = static_cast<RVK_IoPortInterface *>(device->getInterface(RVK_Interface::IoPorts));
        // Set before the first poll. Ports 0 and 2 are at 0 and give no event even on that first
        // poll, so a port's state is taken to be 0 until it is seen otherwise.
        io->setPortState(1, 1);
        QSignalSpy spy(m_manager, &CPortManager::portValueChanged);
        // pollPorts() returns how many devices are open, not how many events it raised.
        QCOMPARE(m_manager->pollPorts(), m_manager->openDeviceCount());
        QCOMPARE(spy.size(), 1);
        // The first argument tells the two kinds of event apart: 1 for a state change as here, 0
        // for the press and release events in portMasks().
        QCOMPARE(spy.at(0).at(0).toInt(), 1);
        const CPortValue value = spy.at(0).at(1).value<CPortValue>();
        QCOMPARE(value.deviceName, QStringLiteral("Sim 30"));
        QCOMPARE(value.deviceSerial, 30);
        QCOMPARE(value.port, 1);
        QCOMPARE(value.value, 1);
        m_manager->pollPortStates();
        QCOMPARE(spy.size(), 1);
        io->setPortState(1, 0);
        m_manager->pollPortStates();
        QCOMPARE(spy.size(), 2);
        QCOMPARE(spy.at(1).at(1).value<CPortValue>().value, 0);

        // Without the stand-alone interface the device is not polled.
        RVK_SimulatedDeviceSpec plain = spec(31, 1);
        plain.ioPorts = QStringList {QStringLiteral("A")};
        RVK_Device *other = plugAndOpen(plain);
        // A state of 1 would raise an event if the device were polled, so the unchanged count
        // below does prove that it is passed over.
        static_cast<RVK_IoPortInterface *>(other->getInterface(RVK_Interface::IoPorts))->setPortState(0, 1);
        m_manager->pollPortStates();
        QCOMPARE(spy.size(), 2);
    }

    // Masks 3, 1, 0, 0: press 3; release 3 then press 1; release 1; nothing.
    void portMasks()
    {
        RVK_SimulatedDeviceSpec s = spec(40, 1);
        s.ioPorts = QStringList {QStringLiteral("A"), QStringLiteral("B")};
        s.standAlone = true;
        RVK_Device *device = plugAndOpen(s);
        auto *io = static_cast<RVK_IoPortInterface *>(device->getInterface(RVK_Interface::IoPorts));
        QSignalSpy spy(m_manager, &CPortManager::portValueChanged);
        // Writes each event as "first argument:port:value" and empties the spy, so every
        // comparison sees only the events since the one before.
        auto events = [&spy] {
            QStringList list;
            for (const QList<QVariant> &call : spy) {
                const CPortValue v = call.at(1).value<CPortValue>();
                list << QStringLiteral("%1:%2:%3").arg(call.at(0).toInt()).arg(v.port).arg(v.value);
            }
            spy.clear();
            return list;
        };
        // The mask is reported as one number in the port field: bits 0 and 1 give a single press
        // of 3, not two presses. 255 means pressed and 0 released.
        io->setMask(3);
        m_manager->pollPortMasks();
        QCOMPARE(events(), QStringList {QStringLiteral("0:3:255")});
        // Going from 3 to 1 releases the whole old mask before the new one is pressed, although
        // bit 0 stayed set throughout. The order of the two events matters to the comparison.
        io->setMask(1);
        m_manager->pollPortMasks();
        QCOMPARE(events(), (QStringList {QStringLiteral("0:3:0"), QStringLiteral("0:1:255")}));
        io->setMask(0);
        m_manager->pollPortMasks();
        QCOMPARE(events(), QStringList {QStringLiteral("0:1:0")});
        m_manager->pollPortMasks();
        QCOMPARE(events(), QStringList());

        // A stand-alone interface that reads no mask is passed over.
        static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone))
            ->setPortMaskCapability(0);
        // 2 differs from the last mask read, which was 0, so reading it would give the event
        // "0:2:255".
        io->setMask(2);
        m_manager->pollPortMasks();
        QCOMPARE(events(), QStringList());
    }

    void portValueRecord()
    {
        const CPortValue empty;
        QCOMPARE(empty.deviceName, QString());
        QCOMPARE(empty.deviceSerial, 0);
        QCOMPARE(empty.port, 0);
        // -1 marks a record without a value, since 0 is already the value of a released port.
        QCOMPARE(empty.value, -1);
        // Equality looks at serial and port only. These two records differ in name and value and
        // are still the same port; the next two checks change just the port and just the serial.
        QVERIFY(CPortValue(QStringLiteral("a"), 5, 3, 255) == CPortValue(QStringLiteral("b"), 5, 3, 0));
        QVERIFY(CPortValue(QStringLiteral("a"), 5, 3, 255) != CPortValue(QStringLiteral("a"), 5, 1, 255));
        QVERIFY(CPortValue(QStringLiteral("a"), 5, 3, 255) != CPortValue(QStringLiteral("a"), 6, 3, 255));
    }

    void effectivePortIndex_data()
    {
        QTest::addColumn<quint32>("model");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("out");
        QTest::newRow("port that can output") << 61u << true << 1 << true << 1;
        // For the open device of model 61 the results of the redirected ports equal a C++
        // remainder by 2: 3 gives 1, -3 gives -1 because the sign follows the dividend, and 4
        // gives 0.
        QTest::newRow("port 3 that cannot") << 61u << true << 3 << true << 1;
        QTest::newRow("port -3") << 61u << true << -3 << true << -1;
        QTest::newRow("port 4 that cannot") << 61u << true << 4 << true << 0;
        // A closed device and one of another model both return false and set the index to -1.
        QTest::newRow("closed") << 61u << false << 1 << false << -1;
        QTest::newRow("another model") << 9u << true << 1 << false << -1;
    }

    void effectivePortIndex()
    {
        QFETCH(quint32, model);
        QFETCH(bool, open);
        QFETCH(int, port);
        QFETCH(bool, result);
        QFETCH(int, out);
        RVK_Device *device = libRVH()->plugDevice(spec(50, 2, model));
        libRVH()->flush();
        // The device is opened directly and not through the manager, because effectivePortIndex()
        // is static and takes just the device.
        if (open)
            QVERIFY(device->open(true));
        // No row expects 7, so a result of -1 proves that the index is written even when the
        // function returns false.
        int index = 7;
        QCOMPARE(HardwareOutputManager::effectivePortIndex(device, port, index), result);
        QCOMPARE(index, out);
    }

    void portLabelAndTexts()
    {
        RVK_SimulatedDeviceSpec s = spec(60, 1);
        s.ioPorts = QStringList {QStringLiteral("Door"), QStringLiteral("Go")};
        // plugAndOpen() is not used here because promptNewDevice() has to run between plugging and
        // opening.
        RVK_Device *device = libRVH()->plugDevice(s);
        libRVH()->flush();
        m_manager->promptNewDevice(device);
        m_manager->openDevice(device);
        // Ports are looked up by serial and index: index 1 is the second name, "Go". An index past
        // the two names or a serial that is not known gives an empty string.
        QCOMPARE(m_manager->portLabel(60, 1), QStringLiteral("Button: Go"));
        QCOMPARE(m_manager->portLabel(60, 2), QString());
        QCOMPARE(m_manager->portLabel(61, 0), QString());
        QCOMPARE(HardwareOutputManager::deviceMakerName(device), QStringLiteral("Zentrova"));
        QVERIFY(!HardwareOutputManager::isBroadcastSending(device));
        // The device was made with one DMX port, so index 0 can output and index 1 is past the
        // end, where canPortOutput() is false and dmxPortAt() returns null.
        QVERIFY(HardwareOutputManager::canPortOutput(device, 0));
        QVERIFY(!HardwareOutputManager::canPortOutput(device, 1));
        QCOMPARE(HardwareOutputManager::dmxPortCount(device), 1);
        QVERIFY(!HardwareOutputManager::dmxPortAt(device, 1));
        QVERIFY(!HardwareOutputManager::virtualArtNetInterface(device));
        QVERIFY(!HardwareOutputManager::ethernetInterface(device, false));
    }

    // A project's Art-Net node comes back as a virtual device whose ports
    // carry the project's universes; one already known is taken as it is.
    void recreateVirtualArtNetNode()
    {
        m_manager->onEndEnumeration();
        auto *usb = new CDevice(QStringLiteral("usb"), CDevice::OtherDevice);
        m_list->insertDevice(usb);
        // A record that is not an Art-Net node gives null, although it is in the project's list.
        QVERIFY(!m_manager->recreateVirtualArtNetNode(usb));

        auto *node = new CDevice(QStringLiteral("Truss"), CDevice::ArtNetNode);
        // Holds the node's own address and, after the slash, its broadcast address.
        node->setAddress(QStringLiteral("2.0.0.1/2.255.255.255"));
        node->setIdKind(CDevice::ByAddress);
        node->setVersion(3);
        for (int i = 0; i < 3; ++i)
            node->addUniverse(new DeviceUniverse(node, i, DeviceUniverse::Output, true, i));
        m_list->insertDevice(node);
        // Counted before the call, so the test does not depend on devices the library already has.
        const int before = libRVH()->getDeviceCount();
        RVK_Device *device = m_manager->recreateVirtualArtNetNode(node);
        QVERIFY(device);
        QCOMPARE(libRVH()->getDeviceCount(), before + 1);
        QVERIFY(HardwareOutputManager::isVirtualArtNetDevice(device));
        // The serial number is the node's address with one byte per part: 2, 0, 0 and 1 give
        // 0x02000001.
        QCOMPARE(device->getSerialNumber(), quint32(0x02000001));
        QCOMPARE(device->getName().toQString(), QStringLiteral("Truss"));
        QCOMPARE(HardwareOutputManager::deviceMakerName(device), QStringLiteral("Art-Net"));
        RVK_VirtualArtNetInterface *artNet = HardwareOutputManager::virtualArtNetInterface(device);
        QCOMPARE(artNet->getVersion(), 3);
        QCOMPARE(artNet->getPortCount(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(artNet->getPortAddress(i), i);
            // Any universe from 0 up will do here; -1 is the answer for a port without a mapping,
            // as seen after the removal below.
            QVERIFY(m_manager->outputPortUniverse(HardwareOutputManager::dmxPortAt(device, unsigned(i))) >= 0);
        }
        QVERIFY(device->isOpen());

        // A second call returns the same device and leaves the device count alone.
        QCOMPARE(m_manager->recreateVirtualArtNetNode(node), device);
        QCOMPARE(libRVH()->getDeviceCount(), before + 1);

        // Removing the last port takes Art-Net address 2 and its record.
        RVK_DmxPort *last = HardwareOutputManager::dmxPortAt(device, 2);
        m_manager->removeArtNetPort(device, 2);
        QCOMPARE(artNet->getPortCount(), 2);
        QCOMPARE(artNet->getPortAddress(0), 0);
        QCOMPARE(artNet->getPortAddress(1), 1);
        QCOMPARE(m_manager->outputPortUniverse(last), -1);
        // The project record shrinks together with the device, and adding a port below makes it
        // grow again, so the two have to be kept in step.
        QCOMPARE(m_manager->findProjectDevice(device)->universeCount(), 2);

        // And adding one again gives position 2, mapped and recorded.
        RVK_DmxPort *added = m_manager->addArtNetPort(device, 2);
        QVERIFY(added);
        QCOMPARE(artNet->getPortAddress(2), 2);
        QVERIFY(m_manager->outputPortUniverse(added) >= 0);
        CDevice *record = m_manager->findProjectDevice(device);
        QCOMPARE(record->universeCount(), 3);
        QCOMPARE(record->universeAt(2)->getIndex(), 2);
        QCOMPARE(record->universeAt(2)->getType(), int(DeviceUniverse::Output));

        // Port addresses without a node to send to make no second device.
        QVERIFY(!m_manager->addArtNetPort(libRVH()->plugDevice(spec(70, 1)), 0));
    }

    void recreatedNodeKeepsAddressesAndBroadcast_data()
    {
        QTest::addColumn<bool>("active");
        // An active configuration is applied as soon as its device is made,
        // before it has ports; an inactive one waits for the question
        // nobody is there to answer here.
        QTest::newRow("active") << true;
        QTest::newRow("inactive") << false;
    }

    // A project's Art-Net node comes back from the file with each port on
    // the Net/SubUni address its record names, 0x103 being net 1, SubUni 3,
    // and sending to the broadcast address as it did; applying the project's
    // configurations afterwards keeps both.
    void recreatedNodeKeepsAddressesAndBroadcast()
    {
        QFETCH(bool, active);
        m_manager->onEndEnumeration();
        QFile file(QStringLiteral(ZEN_TEST_DATA "/artnet_node.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray xml = file.readAll();
        // If the file did not contain this exact text, the replacement would do nothing, the
        // configuration would stay active and the announced warning would not come, so the test
        // would fail rather than pass unnoticed.
        if (!active)
            xml.replace("VEXTLACTIVE=\"TRUE\"", "VEXTLACTIVE=\"FALSE\"");
        QXmlStreamReader reader(xml);
        QVERIFY(m_list->readXml(reader));
        QCOMPARE(m_list->deviceCount(), 1);
        CDevice *node = m_list->deviceAt(0);
        QVERIFY(node->isBroadcast());
        // Announced before the node is made, so it is in place for all the calls below. The number
        // 33554439 is 0x02000007, the node's address packed into a serial number.
        if (!active)
            QTest::ignoreMessage(QtWarningMsg,
                                 "HardwareOutputManager: no one to ask about new device 33554439; it stays closed");

        RVK_Device *device = m_manager->recreateVirtualArtNetNode(node);
        QVERIFY(device);
        RVK_VirtualArtNetInterface *artNet = HardwareOutputManager::virtualArtNetInterface(device);
        QVERIFY(artNet);
        // The upper byte is the net: 0x002 is on net 0, 0x103 on net 1 and 0x7f0e on net 0x7f.
        // With three different nets, one net shared by the whole node could not give the right
        // addresses.
        const QList<int> addresses{0x002, 0x103, 0x7f0e};
        // A failing QCOMPARE returns only from this lambda. The test therefore asks
        // currentTestFailed() after the first call; after the last one there is nothing left to
        // skip.
        auto check = [&] {
            QCOMPARE(artNet->getPortCount(), addresses.size());
            for (int i = 0; i < addresses.size(); ++i) {
                QCOMPARE(artNet->getPortAddress(i), addresses.at(i));
                QCOMPARE(int(artNet->getPortNet(i)), addresses.at(i) >> 8);
            }
            QVERIFY(HardwareOutputManager::isBroadcastSending(device));
        };
        check();
        if (QTest::currentTestFailed())
            return;

        // What opening the project does next.
        m_manager->restoreArtNetProjectDevices();
        m_manager->applyProjectDevices();
        check();
    }

    // The bound address comes from the settings; discovery is none of
    // theirs: a key asking for it leaves it off.
    void artNetSettings()
    {
        auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
        const QStringList keys{QStringLiteral("ArtNet/LocalAddress"), QStringLiteral("ArtNet/Discovery")};
        // Takes only the keys that are present, so the guard can tell a key to be put back from
        // one to be removed.
        QVariantMap before;
        {
            // Each QGlobalIni lives in a block of its own, so it is gone before the next one is
            // created.
            QGlobalIni ini;
            for (const QString &key : keys) {
                if (ini.contains(key))
                    before.insert(key, ini.value(key));
            }
            // With both keys gone, the first part of the test sees what applies when nothing is
            // set.
            for (const QString &key : keys)
                ini.remove(key);
        }
        // However the test ends, the settings and the bus are left as they
        // were found.
        const auto restore = qScopeGuard([&keys, &before] {
            // Runs when the function is left, including the early return of a failing QCOMPARE.
            // That is still before cleanup() changes the settings path, so it writes to the same
            // file the test used.
            QGlobalIni ini;
            for (const QString &key : keys) {
                if (before.contains(key))
                    ini.setValue(key, before.value(key));
                else
                    ini.remove(key);
            }
            // Restoring the keys alone would leave the bus with the tested address, since the bus
            // comes from the library and not from the manager.
            HardwareOutputManager::applyArtNetSettings(ini);
        });
        {
            QGlobalIni ini;
            HardwareOutputManager::applyArtNetSettings(ini);
        }
        // Without a configured address the bus uses 0, which means any local address.
        QCOMPARE(bus->getLocalAddress().toIPv4(), quint32(0));
        QVERIFY(!bus->isDiscoveryEnabled());
        {
            QGlobalIni ini;
            ini.setValue(QStringLiteral("ArtNet/LocalAddress"), QStringLiteral("127.0.0.2"));
            ini.setValue(QStringLiteral("ArtNet/Discovery"), true);
            HardwareOutputManager::applyArtNetSettings(ini);
        }
        QCOMPARE(bus->getLocalAddress().toString(), QStringLiteral("127.0.0.2"));
        QVERIFY(!bus->isDiscoveryEnabled());
        // With discovery off, poll() has to return false.
        QVERIFY(!bus->poll());
    }
};

// The test class is declared with Q_OBJECT in this source file, so its moc output is included
// after the class, where the declaration is complete.
ZEN_TEST_GUILESS_MAIN(TestHardwareOutputManagerDmx)
#include "tst_HardwareOutputManagerDmx.moc"
