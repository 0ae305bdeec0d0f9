// The main window's refresh while the engine's activity paces it: it stops
// after a few refreshes that found nothing new, wakes at the first engine
// tick that did more than send its kept frame again, at any input, at
// updateView and at a mapped input, stays stopped while the busy indicator
// holds it, and a view it refreshes follows a change made while it slept
// at the first refresh after the wake. Refreshes that find nothing new
// paint nothing anywhere in the window.
#include "MainWindowRig.h"

#include "CEngineActivity.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTimerLocker.h"
#include "ZenTestMain.h"

#include <QTimer>

#include <thread>

namespace {

// The class of every widget of the application that paints, and how many
// of them are scene buttons.
class PaintedWidgets : public QObject
{
public:
    PaintedWidgets() { qApp->installEventFilter(this); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            classes.append(QString::fromLatin1(watched->metaObject()->className()));
            if (watched->inherits("QButtonScene"))
                ++sceneButtons;
        }
        return false;
    }
    QStringList classes;
    int sceneButtons = 0;
};

// As the engine's worker does it: from a thread of its own.
void engineTick(CEngineActivity &activity)
{
    std::thread worker([&activity] { activity.noteTick(); });
    worker.join();
}

} // namespace

class tst_MainWindowRefresh : public MainWindowTestCase
{
    Q_OBJECT

    CEngineActivity m_activity;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    QTimer *timer() const { return window()->refreshTimer(); }
    void refresh() { QMetaObject::invokeMethod(timer(), "timeout"); }

    // Opened with the activity attached and the refresh run into sleep.
    bool openAsleep()
    {
        if (!m_rig.open())
            return false;
        window()->setEngineActivity(&m_activity);
        for (int k = 0; k < 3; ++k)
            refresh();
        return !timer()->isActive() && window()->isRefreshAsleep() && m_activity.isAsleep();
    }

private slots:
    void cleanup()
    {
        if (window())
            window()->setEngineActivity(nullptr);
        m_rig.close();
        m_activity.awake();
    }

    // What each step does to a running refresh: R a refresh, E an engine
    // tick that did more, I a mouse move over the window, V updateView.
    void sleepsOnlyAfterQuietRefreshes_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("asleep");
        QTest::newRow("two quiet refreshes") << "RR" << false;
        QTest::newRow("three quiet refreshes") << "RRR" << true;
        QTest::newRow("a tick before the third") << "RRER" << false;
        QTest::newRow("three more after the tick's refresh") << "RRERRRR" << true;
        QTest::newRow("an input before the third") << "RRIR" << false;
        QTest::newRow("three after the input") << "RRIRRR" << true;
        QTest::newRow("updateView before the third") << "RRVR" << false;
    }
    void sleepsOnlyAfterQuietRefreshes()
    {
        QFETCH(QString, steps);
        QFETCH(bool, asleep);
        QVERIFY(m_rig.open());
        window()->setEngineActivity(&m_activity);
        QVERIFY(timer()->isActive());
        for (const QChar step : steps) {
            if (step == QLatin1Char('R'))
                refresh();
            else if (step == QLatin1Char('E'))
                engineTick(m_activity);
            else if (step == QLatin1Char('I'))
                QTest::mouseMove(window(), window()->rect().center() + QPoint(steps.size(), 1));
            else
                emit window()->updateView();
        }
        QCOMPARE(window()->isRefreshAsleep(), asleep);
        QCOMPARE(timer()->isActive(), !asleep);
        QCOMPARE(m_activity.isAsleep(), asleep);
    }

    void wakes_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::newRow("engine tick") << "tick";
        QTest::newRow("mouse click") << "click";
        QTest::newRow("key press") << "key";
        QTest::newRow("updateView") << "view";
        QTest::newRow("mapped input") << "mapped";
        QTest::newRow("busy indicator ends") << "busy";
    }
    void wakes()
    {
        QFETCH(QString, cause);
        QVERIFY(openAsleep());
        const quint64 ticks = m_activity.ticks();
        if (cause == QLatin1String("tick"))
            engineTick(m_activity);
        else if (cause == QLatin1String("click"))
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, QPoint(5, window()->height() - 5));
        else if (cause == QLatin1String("key"))
            QTest::keyClick(window(), Qt::Key_Shift);
        else if (cause == QLatin1String("view"))
            emit window()->updateView();
        else if (cause == QLatin1String("mapped")) {
            // Inputs reach the manager on threads of their own; this one maps
            // to nothing and is shown on the tool bar all the same.
            std::thread input([] { QtVexMappingManager::instance()->processTouch(nullptr, 1.0); });
            input.join();
        }
        else {
            window()->showBusyIndicator(QStringLiteral("Opening project ..."));
            QVERIFY(!timer()->isActive());
            window()->hideBusyIndicator();
        }
        QTRY_VERIFY(timer()->isActive());
        QCOMPARE(timer()->interval(), 40);
        QVERIFY(!window()->isRefreshAsleep());
        QVERIFY(!m_activity.isAsleep());
        // Awake, it sleeps again once quiet; a tick it woke for is not
        // counted as new once more.
        if (cause != QLatin1String("tick"))
            QCOMPARE(m_activity.ticks(), ticks);
        for (int k = 0; k < 3; ++k)
            refresh();
        QVERIFY(window()->isRefreshAsleep());
    }

    // The busy indicator's hold outlasts any tick: only its end restarts.
    void busyHoldIgnoresTicks()
    {
        QVERIFY(openAsleep());
        window()->showBusyIndicator(QStringLiteral("Opening project ..."));
        QVERIFY(!window()->isRefreshAsleep());
        QVERIFY(!m_activity.isAsleep());
        engineTick(m_activity);
        QCoreApplication::processEvents();
        QVERIFY(!timer()->isActive());
        window()->hideBusyIndicator();
        QVERIFY(timer()->isActive());
    }

    // A scene started the way a mapping starts it, under the engine lock,
    // while the refresh slept: the CONTROL page's play button shows it at
    // the first refresh after the engine's tick, and its stop likewise.
    void aSleepingViewFollowsTheNextTick()
    {
        QVERIFY(openAsleep());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project);
        CSceneLive *scene = static_cast<CSceneLive *>(project->bankAt(0)->at(0));
        window()->liveWidget()->sceneSelector()->setSelectedScenes({scene});
        QPXR5AdvancedPushButton *play = window()->liveWidget()->playButton();
        QVERIFY(play->isVisible());
        for (int k = 0; k < 3; ++k)
            refresh();
        QVERIFY(window()->isRefreshAsleep());
        QVERIFY(!play->isChecked());

        for (bool playing : {true, false}) {
            {
                QTimerLocker lock("tst_MainWindowRefresh::aSleepingViewFollowsTheNextTick");
                if (playing)
                    project->startScene(scene, false);
                else
                    project->stopScene(scene, true);
            }
            // Nothing refreshes while it sleeps.
            QCoreApplication::processEvents();
            QCOMPARE(play->isChecked(), !playing);
            engineTick(m_activity);
            QTRY_VERIFY(timer()->isActive());
            QCOMPARE(timer()->interval(), 40);
            refresh();
            QCOMPARE(play->isChecked(), playing);
            for (int k = 0; k < 3; ++k)
                refresh();
            QVERIFY(window()->isRefreshAsleep());
        }
    }

    // A refresh that finds nothing new paints nothing: with a scene playing
    // the refresh runs every tick, and a view repainted by each one costs a
    // window repaint a tick while nothing shown moves. In the live mode: the
    // edit mode's plan is read and painted afresh on every refresh, for the
    // mapping previews that follow an effect.
    void quietRefreshesPaintNothing()
    {
        QVERIFY(m_rig.open());
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        CZentrova5Project *project = CZentrova5Project::instance();
        QVERIFY(project);
        CSceneLive *scene = static_cast<CSceneLive *>(project->bankAt(0)->at(0));
        window()->liveWidget()->sceneSelector()->setSelectedScenes({scene});
        {
            QTimerLocker lock("tst_MainWindowRefresh::quietRefreshesPaintNothing");
            project->startScene(scene, false);
        }
        // What the start changed is painted by these.
        for (int k = 0; k < 3; ++k) {
            refresh();
            QCoreApplication::processEvents();
        }
        QVERIFY(window()->liveWidget()->playButton()->isChecked());

        PaintedWidgets painted;
        // No engine tick: the scene's time stands, and so does everything shown.
        for (int k = 0; k < 3; ++k) {
            refresh();
            QCoreApplication::processEvents();
        }
        QCOMPARE(painted.classes, QStringList());

        // What a refresh finds changed it paints: the scene's stop.
        {
            QTimerLocker lock("tst_MainWindowRefresh::quietRefreshesPaintNothing");
            project->stopScene(scene, true);
        }
        refresh();
        QCoreApplication::processEvents();
        QCOMPARE(painted.sceneButtons, 1);
    }

    // Without the engine's activity the refresh never stops.
    void withoutActivityNeverSleeps()
    {
        QVERIFY(m_rig.open());
        for (int k = 0; k < 10; ++k)
            refresh();
        QVERIFY(timer()->isActive());
        QVERIFY(!window()->isRefreshAsleep());
        // Taken away while asleep, it runs again.
        window()->setEngineActivity(&m_activity);
        for (int k = 0; k < 3; ++k)
            refresh();
        QVERIFY(window()->isRefreshAsleep());
        window()->setEngineActivity(nullptr);
        QVERIFY(timer()->isActive());
        QVERIFY(!window()->isRefreshAsleep());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MainWindowRefresh test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindowRefresh.moc"
