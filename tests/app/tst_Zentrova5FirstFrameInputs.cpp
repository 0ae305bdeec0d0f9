// The real controller reads its inputs from its first frame on: the program
// (stage/Zentrova5/Zentrova5, offscreen, in a program folder and home of its
// own) opens a project whose Art-Net node sits on a loopback address of the
// test's network namespace and whose OSC mappings play two scenes, each
// lighting an RGB cell of its own. The first message goes out as soon as the
// node has the first frame, the second once the program asks its sound
// server for the audio devices; that server (the test's) accepts and never
// answers, as a sound server that hangs does. A start-up that listed the
// devices before its event loop ran read the messages only once the server
// gave up (the sound client's half a minute), the first one at best where
// the profile library's scan happened to let events through: the second
// must show while the listing's connection still waits, and each well
// before the client could have given up.
//
// The program runs in wall time: how long each message took goes to the log;
// the bounds only catch a program that does not answer, and hold on a busy
// machine of two processors.
#include "StagedController.h"

#include "CDevice.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerTarget.h"
#include "HardwareOutputManager.h"
#include "QVexApplication.h"
#include "QVexColor.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The mappings' action (Scene Play), as the project file stores it.
constexpr int kFirstFrameScenePlay = 107;
// Where the project's node listens: a loopback address of the test's own
// namespace, at the Art-Net port.
const char kFirstFrameNode[] = "127.0.0.20";
constexpr quint16 kArtNetPort = 6454;
// An ArtDmx packet: "Art-Net\0", opcode 0x5000, ..., the levels from byte 18.
constexpr int kArtDmxHeader = 18;
// Channels of one RGB cell.
constexpr int kCellChannels = 3;
// A message shows in the frames within some ten ticks on a quiet machine,
// sanitized builds included, and about a second on a busy one; a sound
// client gives up on a silent server after thirty.
constexpr int kFirstFrameAnswerMs = 20000;

// The OSC message "address f 1", spelt out: the address padded to four,
// the type tags ",f" padded to four, the float big-endian.
QByteArray oscMessage(const char *address)
{
    QByteArray bytes(address);
    bytes.append(QByteArray(4 - bytes.size() % 4, '\0'));
    return bytes + QByteArray(",f\0\0", 4) + QByteArray("\x3f\x80\x00\x00", 4);
}

} // namespace

class tst_Zentrova5FirstFrameInputs : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    StagedController m_controller{m_dir.path()};

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Two RGB cells at universe 1, addresses 1 and 4, dark until the scene
    // of the cell plays it white; "/first/one" and "/first/two" with the
    // float 1 start the scenes. The node sends project universe 1.
    bool writeProject(const QString &file)
    {
        return StagedController::writeProject(
            file, path(QStringLiteral("writer/_global.ini")),
            [](CZentrova5Project &project, QtVexMappingManager &manager) {
                CFPXFixture *profile = project.GetProfile(QStringLiteral(":/FPXFiles/RGB.fpx2"), 0);
                if (!profile || profile->channelCount() != kCellChannels)
                    return false;
                auto *bank = new CSceneBank;
                bank->setUniqueName(QStringLiteral("Stage"));
                for (int i = 0; i < 2; ++i) {
                    auto *cell = new CDmxFixture(profile);
                    cell->setAddress(CDmxAddr(quint16(1 + i * kCellChannels), 1));
                    cell->setName(QStringLiteral("Cell %1").arg(i + 1));
                    project.AddFixture(cell);
                    auto *scene = new CSceneLive;
                    scene->setName(QStringLiteral("Light %1").arg(i + 1));
                    scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
                    auto *record = new CDmxFixtureData(cell);
                    record->setBeamColor(QVexColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f), -1);
                    record->setBeamDimmer(1.0f, -1);
                    scene->fixtureDatas().insert(cell, record);
                    bank->addScene(scene);
                    StagedController::mapOsc(manager, kFirstFrameScenePlay, CTriggerTarget::fromScene(scene),
                                             i == 0 ? QStringLiteral("/first/one") : QStringLiteral("/first/two"));
                }
                project.appendBank(bank);

                HardwareOutputManager *hardware = HardwareOutputManager::instance();
                const QHostAddress node{QString::fromLatin1(kFirstFrameNode)};
                // The node's address stands in for the broadcast address:
                // nothing leaves for anywhere else.
                RVK_Device *device = hardware->createVirtualArtNetDevice(node, node, QStringLiteral("Test"));
                RVK_DmxPort *port = device ? hardware->addArtNetPort(device, 0) : nullptr;
                CDevice *configuration = device ? hardware->findProjectDevice(device) : nullptr;
                if (!port || !configuration)
                    return false;
                hardware->setOutputPortUniverse(port, 0);
                configuration->setActive(true);
                return project.deviceCount() == 1;
            });
    }

    // The levels of the next ArtDmx packet the node receives before the
    // clock reaches the time; null when none came.
    static QByteArray nextLevels(QUdpSocket &node, const QElapsedTimer &clock, qint64 untilMs)
    {
        while (clock.elapsed() < untilMs) {
            if (!node.hasPendingDatagrams()
                && !node.waitForReadyRead(int(qMin<qint64>(untilMs - clock.elapsed(), 100))))
                continue;
            while (node.hasPendingDatagrams()) {
                const QByteArray data = node.receiveDatagram().data();
                if (data.size() > kArtDmxHeader && data.startsWith(QByteArray("Art-Net\0", 8))
                    && data.mid(8, 2) == QByteArray("\x00\x50", 2))
                    return data.mid(kArtDmxHeader);
            }
        }
        return QByteArray();
    }

    static bool cellLit(const QByteArray &levels, int cell)
    {
        const QByteArray channels = levels.mid(cell * kCellChannels, kCellChannels);
        return channels.size() == kCellChannels && channels != QByteArray(kCellChannels, '\0');
    }

    // Sends the message and returns how long the cell took to light in the
    // node's frames; -1 when it did not within the bound.
    qint64 answerTo(QUdpSocket &node, quint16 port, const char *address, int cell)
    {
        QUdpSocket sender;
        const QByteArray message = oscMessage(address);
        QElapsedTimer clock;
        clock.start();
        if (sender.writeDatagram(message, QHostAddress::LocalHost, port) != message.size())
            return -1;
        for (;;) {
            const QByteArray levels = nextLevels(node, clock, kFirstFrameAnswerMs);
            if (levels.isNull())
                return -1;
            if (cellLit(levels, cell))
                return clock.elapsed();
        }
    }

private slots:
    void initTestCase()
    {
        // The node takes the Art-Net port: never on the machine's own
        // network, where a controller a person runs may need it.
        if (qEnvironmentVariableIsEmpty("ZEN_NETNS"))
            ZEN_SKIP_WITHOUT("netns",
                             "binds the Art-Net port: runs only in a network namespace of its own (zen_netns)");
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFileInfo(StagedController::builtProgram()).isExecutable(),
                 qPrintable(StagedController::builtProgram()));
        QVERIFY(QDir().mkpath(path(QStringLiteral("writer"))));
    }
    void cleanupTestCase() { m_controller.stop(10000); }

    void oscFromTheFirstFrameOn()
    {
        const QString project = path(QStringLiteral("first.pxr"));
        QVERIFY(writeProject(project));
        const quint16 port = StagedController::freeUdpPort();
        QVERIFY(port != 0);
        QVERIFY(m_controller.makeProgramFolder(port, {QStringLiteral("common"), QStringLiteral("Tessary")}));

        // The sound server that never answers: it takes its connections and
        // reads nothing.
        QTcpServer soundServer;
        QVERIFY(soundServer.listen(QHostAddress::LocalHost, 0));
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PULSE_SERVER"),
                           QStringLiteral("tcp:127.0.0.1:%1").arg(soundServer.serverPort()));

        // Bound before the program starts, so that its first frame is seen.
        QUdpSocket node;
        QVERIFY2(node.bind(QHostAddress(QString::fromLatin1(kFirstFrameNode)), kArtNetPort),
                 qPrintable(node.errorString()));
        QVERIFY2(m_controller.start(project, environment), qPrintable(m_controller.process().errorString()));
        QElapsedTimer clock;
        clock.start();
        const QByteArray first = nextLevels(node, clock, 120000);
        QVERIFY2(!first.isNull(), qPrintable(m_controller.output()));
        QVERIFY2(!cellLit(first, 0) && !cellLit(first, 1), first.toHex().constData());

        const qint64 firstAnswer = answerTo(node, port, "/first/one", 0);
        qInfo("sent with the first frame, the scene showed after %lld ms", firstAnswer);
        QVERIFY2(firstAnswer >= 0, qPrintable(m_controller.output()));

        // The MIDI scan before the first frame knocked at the server too;
        // the next knock is the audio devices' listing.
        while (soundServer.waitForNewConnection(0))
            delete soundServer.nextPendingConnection();
        QVERIFY2(soundServer.waitForNewConnection(60000), qPrintable(m_controller.output()));
        std::unique_ptr<QTcpSocket> listing(soundServer.nextPendingConnection());
        QVERIFY(listing);
        const qint64 laterAnswer = answerTo(node, port, "/first/two", 1);
        qInfo("sent while the sound server is asked, the scene showed after %lld ms", laterAnswer);
        QVERIFY2(laterAnswer >= 0, qPrintable(m_controller.output()));
        // The listing still waits for its answer: the program did not give
        // up on the server first. Reading takes in a close the program sent.
        while (listing->waitForReadyRead(0))
            listing->readAll();
        QCOMPARE(listing->state(), QAbstractSocket::ConnectedState);
        QVERIFY2(m_controller.process().state() == QProcess::Running, qPrintable(m_controller.output()));
        m_controller.stop(10000);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_Zentrova5FirstFrameInputs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Zentrova5FirstFrameInputs.moc"
