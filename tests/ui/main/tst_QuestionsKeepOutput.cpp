#include "MainWindowRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "NetworkNamespaceChild.h"
#include "QTimerLocker.h"
#include "QVexTimer.h"
#include "QtVexCore.h"
#include "QtVexBrokenLinkFixerDialog.h"
#include "RVK_ArtNet.h"
#include "TestRequirements.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"
#include "ZenTestRegistry.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QMenu>
#include <QProcess>
#include <QUdpSocket>

// Every question a person can meet in the places that once asked it with
// the engine lock held, asked with a show playing over Art-Net: while it is
// open the frames keep coming (25 a second; how many came in how long goes
// to the log), and the GUI thread does not hold the lock. The places:
// - an open that fails ("Could not open file!", "Warning"), and the patch
//   import's refusal;
// - a save that fails ("An error occurred");
// - the broken-link dialog of a previous-generation project's missing media;
// - the stand-alone dialog, with its Write and Read questions;
// - the missing-profile question of a project whose patch names a profile
//   file the library lacks (asked before the load takes the engine);
// and, asked outside any lock from the start: the save question before New,
// the quit question over playing scenes, the Open file dialog and the
// missing-file check's report.
// Runs in a network namespace of its own: the frames go to 127.0.0.3 and
// are heard on Art-Net's port there.
namespace {

constexpr char kInNamespace[] = "ZEN_QUESTIONS_IN_NETNS";

QString legacyWithMissingMedia()
{
    return QFileInfo(QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/../../../../fuzz/corpus/legacy/"
                                                    "seed-app_data_legacy_basic.pxr")))
        .absoluteFilePath();
}

// Half a second of frames: a show whose output stops sends none.
constexpr int kFramesSeen = 12;

struct Sighting
{
    QString question;
    bool locked = true;
    int frames = 0;
};

} // namespace

class tst_QuestionsKeepOutput : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    std::unique_ptr<QUdpSocket> m_receiver;
    std::unique_ptr<QVexTimer> m_engine;
    QList<Sighting> m_seen;

    // The Art-Net frames heard from now on, up to kFramesSeen; fewer when
    // the output stopped (a guard that only a stopped output runs into).
    int framesWhileAsked()
    {
        while (m_receiver->hasPendingDatagrams())
            m_receiver->receiveDatagram();
        constexpr qint64 guardMs = 20000;
        int frames = 0;
        QElapsedTimer clock;
        clock.start();
        while (frames < kFramesSeen && clock.elapsed() < guardMs) {
            if (!m_receiver->hasPendingDatagrams()
                && !m_receiver->waitForReadyRead(int(qMin<qint64>(guardMs - clock.elapsed(), 100))))
                continue;
            while (m_receiver->hasPendingDatagrams()) {
                if (m_receiver->receiveDatagram().data().size() == RVK_ArtNetProtocol::DmxPacketSize)
                    ++frames;
            }
        }
        qInfo("%d frames in %lld ms", frames, clock.elapsed());
        return frames;
    }

    // The Art-Net node the show plays to, on universe 0.
    bool addStageNode()
    {
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        RVK_Device *node = manager->createVirtualArtNetDevice(QHostAddress(QStringLiteral("127.0.0.3")),
                                                              QHostAddress(QStringLiteral("127.0.0.255")),
                                                              QStringLiteral("Stage"));
        RVK_DmxPort *port = node ? manager->addArtNetPort(node, 0) : nullptr;
        if (!port)
            return false;
        manager->setOutputPortUniverse(port, 0);
        return true;
    }

    void see(const QString &question)
    {
        Sighting sighting;
        sighting.question = question;
        sighting.locked = QTimerLocker::heldByThisThread();
        sighting.frames = framesWhileAsked();
        m_seen << sighting;
    }

    // Measures the next modal dialog once it shows, then closes it.
    void watchNextDialog(const std::function<void()> &first = {})
    {
        answerNextModal(this, [this, first](QWidget *dialog) {
            if (first)
                first();
            see(QString::fromLatin1(dialog->metaObject()->className()) + QLatin1Char(' ') + dialog->windowTitle());
            if (auto *d = qobject_cast<QDialog *>(dialog))
                d->reject();
            else
                dialog->close();
        });
    }

private slots:
    // The questions are asked in one child of this program inside a network
    // namespace of its own.
    void questionsLeaveTheOutputRunning()
    {
        if (qEnvironmentVariableIsSet(kInNamespace))
            QSKIP("the rows run in this child");
        const zentest::NamespaceChild child = zentest::runInNetworkNamespace(
            kInNamespace, QStringLiteral("askedWithTheShowPlaying"), QStringLiteral("Totals: 13 passed, 0 failed"),
            {QStringLiteral("unshare"), QStringLiteral("ip")}, 55000);
        if (!child.skip.isEmpty())
            QSKIP(qPrintable(child.skip));
        QVERIFY2(child.passed, qPrintable(child.output.right(6000)));
    }

    void askedWithTheShowPlaying_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("question");
        QTest::newRow("open of a damaged file") << "open" << "Could not open file!";
        QTest::newRow("open of a later file version") << "later" << "Warning";
        QTest::newRow("patch import of a damaged file") << "patch" << "Could not open file!";
        QTest::newRow("save that fails") << "save" << "An error occurred";
        QTest::newRow("stand-alone dialog") << "standalone" << "QDialogStandAlone";
        QTest::newRow("save question before New") << "new" << "Save";
        QTest::newRow("quit over playing scenes") << "quit" << "Quit";
        QTest::newRow("Open file dialog") << "dialog" << "QFileDialog";
        QTest::newRow("missing-file check") << "check" << "Check for missing files";
        // Last but one: the opened project replaces the show.
        QTest::newRow("missing media of a previous-generation project") << "legacy" << "QtVexBrokenLinkFixerDialog";
        // After it: the project that asks replaces the show once answered.
        QTest::newRow("missing profile of an opened project") << "profile" << "missing profile _user/Gone.fpx2";
    }
    void askedWithTheShowPlaying()
    {
        QFETCH(QString, place);
        QFETCH(QString, question);
        if (!qEnvironmentVariableIsSet(kInNamespace))
            ZEN_RUNS_IN_CHILD_ONLY("runs in the network namespace of questionsLeaveTheOutputRunning");
        QProcess up;
        up.start(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")});
        if (!up.waitForFinished(10000) || up.exitCode() != 0)
            QSKIP("SETUP-FAILED: lo could not be brought up");

        QtVexBrokenLinkFixerDialog::setAnswer([this](const QString &) {
            see(QStringLiteral("broken links"));
            return QString();
        });
        static_cast<QVexApplication *>(QCoreApplication::instance())
            ->setMessageAnswer([this](QWidget *, QMessageBox::Icon, const QString &title, const QString &,
                                      QMessageBox::StandardButtons) {
                see(title);
                return int(title == QLatin1String("Quit") ? QMessageBox::No : QMessageBox::Cancel);
            });

        // One show for every row, playing from the first on.
        if (!m_engine) {
            QVERIFY(m_rig.open());
            QVERIFY(window()->openProject(projectData(QStringLiteral("sample.pxr"))));
            m_receiver = std::make_unique<QUdpSocket>();
            QVERIFY(m_receiver->bind(QHostAddress::AnyIPv4, RVK_ArtNetProtocol::Port));
            HardwareOutputManager::instance()->onEndEnumeration();
            auto *bus = static_cast<RVK_ArtNetBus *>(libRVH()->getBusConfiguration(RVK_Device::ArtNetNodeBus));
            bus->setLocalAddress(RVK_HostAddress(0));
            QVERIFY(addStageNode());
            {
                QTimerLocker lock("tst_QuestionsKeepOutput ");
                project()->startScene(static_cast<CSceneLive *>(project()->bankAt(0)->first()), false);
            }
            m_engine = std::make_unique<QVexTimer>([] {
                if (CZentrova5Project *playing = CZentrova5Project::instance()) {
                    Zentrova5::TickServices services;
                    services.output = HardwareOutputManager::instance();
                    Zentrova5::runTick(*playing, services);
                }
            });
        }
        // The show plays before anything is asked.
        QVERIFY2(m_receiver->waitForReadyRead(2000), "the show does not play");
        window()->setWindowModified(false);
        m_seen.clear();

        const QString damaged = m_rig.dir.filePath(QStringLiteral("damaged.pxr"));
        if (place == QLatin1String("open") || place == QLatin1String("patch")) {
            QFile file(damaged);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<HVXFILE VERSION=\"5\" VERSIONFILE=\"2\"><PATCHS");
            file.close();
            if (place == QLatin1String("open"))
                window()->openProject(damaged);
            else
                window()->loadPatch(damaged);
        } else if (place == QLatin1String("later")) {
            window()->openProject(projectData(QStringLiteral("versionfile3.pxr")));
        } else if (place == QLatin1String("save")) {
            window()->saveProject(m_rig.dir.filePath(QStringLiteral("gone/show.pxr")));
        } else if (place == QLatin1String("legacy")) {
            // The opened project plays to the node as well: the node is made
            // again for it before the question is measured.
            QtVexBrokenLinkFixerDialog::setAnswer(nullptr);
            watchNextDialog([this] { addStageNode(); });
            window()->openProject(legacyWithMissingMedia());
        } else if (place == QLatin1String("standalone")) {
            watchNextDialog();
            window()->standAloneAction()->trigger();
        } else if (place == QLatin1String("new")) {
            window()->setWindowModified(true);
            window()->onActionNewProject();
        } else if (place == QLatin1String("quit")) {
            QVERIFY(!window()->canQuit());
        } else if (place == QLatin1String("dialog")) {
            watchNextDialog();
            window()->onActionOpenExistingProject();
        } else if (place == QLatin1String("check")) {
            window()->onActionCheckForMissingFile();
        } else if (place == QLatin1String("profile")) {
            QtVexCore::instance()->connectQuestion();
            QtVexCore::instance()->setMissingProfileAnswer([this](const QString &name) {
                see(QStringLiteral("missing profile ") + name);
                return QString();
            });
            const QString named = m_rig.dir.filePath(QStringLiteral("gone_profile.pxr"));
            QFile file(named);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<HVXFILE VERSION=\"5\" VERSIONFILE=\"2\"><PATCH NBFIXTURE=\"0\"><FIXTURES>"
                       "<LIBRARY NAME=\"_user/Gone.fpx\"/></FIXTURES></PATCH></HVXFILE>");
            file.close();
            QVERIFY(window()->openProject(named));
            QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
        }

        QVERIFY2(!m_seen.isEmpty(), "no question was asked");
        const Sighting &sighting = m_seen.first();
        QVERIFY2(sighting.question.contains(question), qPrintable(sighting.question));
        QVERIFY2(!sighting.locked, "the question was asked with the engine lock held");
        QVERIFY2(sighting.frames >= kFramesSeen,
                 qPrintable(QStringLiteral("only %1 frames while the question was open").arg(sighting.frames)));
    }

    void cleanupTestCase()
    {
        m_engine.reset();
        HardwareOutputManager::instance()->forgetVirtualDevices();
        m_receiver.reset();
        m_rig.tearDown();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QuestionsKeepOutput test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QuestionsKeepOutput.moc"
