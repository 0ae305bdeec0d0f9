/*
 * Drives the program's own application object and main window offscreen and checks what comes out
 * on the visualizer's side of the link. One test reads the link's fixture segment in this process
 * after a patch change; the other moves a fixture on the 2D plan and asks a separate peer process
 * for its position over stdin and stdout. Polling switch, discovery address and port are set
 * before createServices(), and the services exist before the window opens. The application object
 * outlives both tests, so services made by one are reused by the next.
 */
#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixturesLink.h"
#include "CZov3E2.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QTMCView2DWidget.h"
#include "QView2DItem.h"
#include "QtVexRemoteProtocolManager.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QProcess>

// What the main window hands the visualizer: the program's own application
// object holds the link.
class tst_MainWindowVisualizer : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

private slots:
    // A changed patch reaches the link's fixture segment: the visualizer's
    // stage follows the patch.
    void patchChangeReachesTheVisualizer()
    {
        Zentrova5 *app = Zentrova5::instance();
        QVERIFY(app);
        CZov3E2::setPollingThreadEnabled(false);
        // The remote-app server listens on loopback only, on any free port.
        QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
        app->createServices();
        CZov3E2 *link = app->visualizerLink();
        QVERIFY(link);
        QVERIFY(m_rig.open());
        QCOMPARE(link->fixtures()->count(), 0);

        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(5, 1));
        project()->AddFixture(fixture);
        // Adding the fixture to the project publishes nothing by itself. This pins the later count
        // of 1 on onPatchChanged().
        QCOMPARE(link->fixtures()->count(), 0);
        window()->onPatchChanged();
        QCOMPARE(link->fixtures()->count(), 1);
        // Compared with the fixture's own absolute channel, so the test repeats no address
        // arithmetic.
        QCOMPARE(link->fixtures()->entries()[0].dmxAddress, fixture->dmxAddr().absoluteChannel());
        m_rig.close();
    }

    // A fixture moved on the plan reaches the visualizer's positions
    // segment, as the visualizer itself reads it: the link's peer program
    // in a process of its own, on this test's segments.
    void movedFixtureReachesThePeer()
    {
        Zentrova5 *app = Zentrova5::instance();
        QVERIFY(app);
        // Run after the first test, the link already exists and this is skipped; run alone, the
        // test has to create the services itself.
        if (!app->visualizerLink()) {
            CZov3E2::setPollingThreadEnabled(false);
            QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
            QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
            app->createServices();
        }
        QVERIFY(app->visualizerLink());
        QVERIFY(m_rig.open());
        CFPXFixture *profile = project()->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(9, 1));
        project()->AddFixture(fixture);
        window()->onPatchChanged();

        QFixtureView *view = window()->controlPanel()->fixtureView();
        view->updateView();
        QCOMPARE(view->view2D()->fixtureItems().size(), 1);
        QView2DItem *item = view->view2D()->fixtureItems().first();
        item->setSelected(true);
        item->setPos(QPoint(321, 123));
        // The test emits the signal itself after setPos(); the fixture must have taken the
        // coordinates before the peer is asked for them.
        emit view->view2D()->positionChanged();
        QCOMPARE(fixture->position(), QPoint(321, 123));

        QProcess peer;
        peer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvo2/Korvo2"),
                   {QStringLiteral("--peer"), QStringLiteral("visualizer")});
        QVERIFY(peer.waitForStarted(10000));
        // Waits up to 10 seconds per chunk for a whole line. On a timeout or a dead peer the loop
        // ends and the text comes back short or empty, so the comparison fails instead of hanging.
        const auto line = [&peer]() {
            while (!peer.canReadLine() && peer.waitForReadyRead(10000)) {
            }
            return QString::fromUtf8(peer.readLine()).trimmed();
        };
        QCOMPARE(line(), QStringLiteral("ready"));
        peer.write("poll\n");
        // This reply must be consumed, or the next line() would return it in place of the
        // position.
        QVERIFY(line().startsWith(QLatin1String("signals")));
        peer.write("position 0\n");
        QCOMPARE(line(), QStringLiteral("position 1 321 123"));
        peer.write("quit\n");
        QCOMPARE(line(), QStringLiteral("bye"));
        // A QProcess destroyed while running kills its child, so the peer is given time to exit by
        // itself.
        QVERIFY(peer.waitForFinished(10000));
        m_rig.close();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must precede the application object, which picks the platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Zentrova5 app(argc, argv);
    tst_MainWindowVisualizer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowVisualizer.moc"
