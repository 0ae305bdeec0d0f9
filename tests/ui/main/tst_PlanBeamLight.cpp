/*
 * Patches fixtures into the running project, runs the engine by hand and compares the bytes of
 * universe 1 with what the tests set up. One test starts a scene on two moving heads and looks at
 * both the output and the beams' drawn state. The other presses F and the mouse on a beam of the
 * plan and watches the first three channels. In both, the output is read after a call to tick(),
 * which stands in for the running engine.
 */
#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFixtureBeam.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "ProfileLibrary.h"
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
#include <QScopeGuard>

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
        // The engine lock is held over the tick and the reading of the buffer, so the three values
        // belong to the same frame.
        QTimerLocker lock("tst_PlanBeamLight::tick", QTimerLocker::EngineTick);
        Zentrova5::runTick(*project, Zentrova5::TickServices());
        const QByteArray &universe = project->universeBuffers().buffers.at(0);
        // QByteArray holds plain chars; where these are signed, a full channel would read as -1
        // instead of 255 without the cast.
        return {quint8(universe.at(0)), quint8(universe.at(1)), quint8(universe.at(2))};
    }

private slots:
private slots:
    // Two spots of the Generic library (the mode with an iris, whose range
    // runs from open at 0 to small at 255) in a scene at full dimmer: with
    // the shutter left unset it goes out at 0, closed, and the plan draws
    // them dark; with the shutter opened in the scene they go out lit, the
    // unset iris at 0, open, and the plan draws them lit.
    void headsOnThePlanFollowTheirOutput_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("shutter");
        QTest::newRow("dimmer alone") << false << 0;
        QTest::newRow("dimmer and shutter open") << true << 255;
    }
    void headsOnThePlanFollowTheirOutput()
    {
        QFETCH(bool, open);
        QFETCH(int, shutter);
        const QString library = qEnvironmentVariable("ZEN_GENERIC_LIBRARY");
        // The library's place comes from the environment, and a machine without it skips the test
        // instead of failing it.
        if (library.isEmpty())
            QSKIP("needs the staged Generic library (ZEN_GENERIC_LIBRARY)");
        QVERIFY(m_rig.open());
        setProfileLibraryPathOverride(library);
        // The override outlives the test, so a scope guard puts the test data's library back even
        // when a failed check returns early.
        const auto restore = qScopeGuard([] {
            setProfileLibraryPathOverride(QDir::cleanPath(
                QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../../profiles/data/Tessary")).absoluteFilePath()));
        });
        CZentrova5Project *project = CZentrova5Project::instance();
        CFPXFixture *profile = project->GetProfile(QStringLiteral("Generic/Moving Head Spot.fpx2"), 0);
        QVERIFY(profile);
        QHash<QString, int> channels;
        for (int c = 0; c < profile->channelCount(); ++c)
            channels.insert(profile->channelAt(c)->getName(), c);
        // QHash::value gives 0 for a missing name, which would silently point the iris check below
        // at the first channel.
        QVERIFY(channels.contains(QStringLiteral("Iris")));
        auto *bank = new CSceneBank;
        project->appendBank(bank);
        auto *scene = new CSceneLive;
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        QList<CDmxFixture *> heads;
        for (int i = 0; i < 2; ++i) {
            auto *head = new CDmxFixture(profile);
            // The heads start at addresses 1 and 33, which are bytes 0 and 32 of the universe. The
            // step of 32 has to stay the same as in the out lambda below.
            head->setAddress(CDmxAddr(1 + 32 * i, 1));
            head->setPosition(QPoint(100 + 100 * i, 100));
            project->AddFixture(head);
            heads << head;
            auto *record = new CDmxFixtureData(head);
            record->setBeamDimmer(1.0f, -1);
            if (open)
                record->setBeamShutter(2, -1);
            scene->fixtureDatas().insert(head, record);
        }
        project->addScene(bank, scene);
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->OnUpdateView();
        project->startScene(scene, false);
        tick();
        QCOMPARE(window()->controlPanel()->fixtureView()->view2D()->beamItems().size(), 2);
        // The view is refreshed after the tick, so that the beams can follow the values just put
        // out.
        window()->controlPanel()->fixtureView()->onTimerUpdate();
        const QByteArray &universe = project->universeBuffers().buffers.at(0);
        // Head and channel both count from 0: channel 3 of the second head is byte 32 * 1 + 3 =
        // 35.
        const auto out = [&universe](int head, int channel) { return int(quint8(universe.at(32 * head + channel))); };
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(out(i, channels.value(QStringLiteral("Dimmer"))), 255);
            QCOMPARE(out(i, channels.value(QStringLiteral("Shutter"))), shutter);
            QCOMPARE(out(i, channels.value(QStringLiteral("Iris"))), 0);
            auto *beam = static_cast<CDmxFixtureBeam *>(heads.at(i)->beamAt(0));
            // The dimmer is at 255 in both rows, so the shutter alone decides here: at 0 the beam
            // is dark and drawn black, at 255 it is neither.
            QCOMPARE(beam->isDark(), !open);
            QCOMPARE(beam->color() != QColor(Qt::black), open);
        }
        m_rig.close();
    }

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
        // Installed before the key press below, so that the tracker is in place when F goes down.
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
        // The fixture is dark before the key and the mouse are used, so light in a later tick
        // comes from them.
        QCOMPARE(tick(), (QList<int>{0, 0, 0}));

        QTest::keyPress(canvas, Qt::Key_F);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        beam->mousePress(&press);
        // F is let go before the tick, yet SETUP still expects full light: the key counts at the
        // moment of the mouse press, and from then on the held button keeps the beam lit.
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
