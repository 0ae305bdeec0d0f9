#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CKeyStateTracker.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QTMCView2DWidget.h"
#include "QTimerLocker.h"
#include "QView2DItemFixtureBeam.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QMouseEvent>

// F held on a beam of the SETUP page's plan lights the fixture in the next
// engine tick; releasing the mouse darkens it again. On CONTROL the key
// lights nothing.
class tst_PlanBeamLight : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }

    // Channels 1 to 3 of universe 1 after one whole engine tick.
    static QList<int> tick()
    {
        CZentrova5Project *project = CZentrova5Project::instance();
        QTimerLocker lock("tst_PlanBeamLight::tick", QTimerLocker::EngineTick);
        Zentrova5::runTick(*project, Zentrova5::TickServices());
        const QByteArray &universe = project->universeBuffers().buffers.at(0);
        return {quint8(universe.at(0)), quint8(universe.at(1)), quint8(universe.at(2))};
    }

private slots:
    void heldKeyLightsTheBeam_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QList<int>>("lit");
        QTest::newRow("SETUP") << int(QZentrova5MainWindow::SetupPage) << QList<int>{255, 255, 255};
        QTest::newRow("CONTROL") << int(QZentrova5MainWindow::ControlPage) << QList<int>{0, 0, 0};
    }

    void heldKeyLightsTheBeam()
    {
        QFETCH(int, page);
        QFETCH(QList<int>, lit);
        QVERIFY(m_rig.open());
        CKeyStateTracker::install();
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project);
        CFPXFixture *profile = project->GetProfile(QStringLiteral("_user/RgbPar.fpx2"), 0);
        QVERIFY(profile);
        auto *par = new CDmxFixture(profile);
        par->setAddress(CDmxAddr(1, 1));
        par->setPosition(QPoint(100, 100));
        project->AddFixture(par);
        window()->setActivePage(page);
        window()->OnUpdateView();
        QTMCView2DWidget *canvas = window()->controlPanel()->fixtureView()->view2D();
        QCOMPARE(canvas->beamItems().size(), 1);
        auto *beam = static_cast<QView2DItemFixtureBeam *>(canvas->beamItems().first());
        QCOMPARE(tick(), (QList<int>{0, 0, 0}));

        QTest::keyPress(canvas, Qt::Key_F);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        beam->mousePress(&press);
        QTest::keyRelease(canvas, Qt::Key_F);
        QCOMPARE(tick(), lit);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        beam->mouseRelease(&release);
        QCOMPARE(tick(), (QList<int>{0, 0, 0}));
        m_rig.close();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_PlanBeamLight test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PlanBeamLight.moc"
