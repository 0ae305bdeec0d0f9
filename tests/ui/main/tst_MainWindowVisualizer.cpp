#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixturesLink.h"
#include "CZov3E2.h"
#include "QtVexRemoteProtocolManager.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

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
        QCOMPARE(link->fixtures()->count(), 0);
        window()->onPatchChanged();
        QCOMPARE(link->fixtures()->count(), 1);
        QCOMPARE(link->fixtures()->entries()[0].dmxAddress, fixture->dmxAddr().absoluteChannel());
        m_rig.close();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    Zentrova5 app(argc, argv);
    tst_MainWindowVisualizer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainWindowVisualizer.moc"
