/*
 * Plays a controller in this process against a visualizer in a second one and checks what each
 * learns from the other through the shared segments. A call on the controller changes a segment;
 * visualizer.poll() then has the peer run one cycle and returns the signals it fired, while ask()
 * queries its state. The other way, settings()->poll() runs the controller's cycle and SignalLog
 * gathers its signals. Since a change is noticed only in the other side's next cycle, the order of
 * the polls is part of each test. Presence rests on heartbeats that one side renews and the other
 * counts down. Controller and peer must both be gone when a test ends.
 */
#include <QtTest>

#include "CDmxDataLink.h"
#include "CFixturesLink.h"
#include "CZov3E2.h"
#include "Zov3E2TestSupport.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <memory>

#include <signal.h>

// The controller is this process, the visualizer the peer program; neither
// runs its polling thread, so every cycle is one the test runs.
class TestCZov3E2 : public QObject
{
    Q_OBJECT

    static QStringList visualizerArgs() { return {QStringLiteral("--peer"), QStringLiteral("visualizer")}; }

    // Covers the settings segment and the three data segments. Besides cleanup, launch() uses it
    // to wait for a program that ends in its own time.
    static bool noSegmentLeft()
    {
        return !segmentExists("Zov3E2_Settings") && !segmentExists("Zov3E2_DMX") && !segmentExists("Zov3E2_Fixtures")
            && !segmentExists("Zov3E2_FixturesPos");
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        CZov3E2::setPollingThreadEnabled(false);
        // Qt Test skips the remaining tests when initTestCase fails, so an unbuilt peer program
        // gives one failure naming its path instead of one for each test.
        QVERIFY2(QFileInfo::exists(peerProgram()), qPrintable(peerProgram()));
    }

    // Runs after each data row too, so a controller or peer that leaves a segment behind fails the
    // row that caused it and not a later one.
    void cleanup() { QVERIFY(noSegmentLeft()); }

    void controllerFirst()
    {
        auto controller = std::make_unique<CZov3E2>(7, QStringLiteral("Zentrova 5"), QStringLiteral("ZENTROVA"));
        // Collects the names of the controller's signals. Taking them also empties the log, so
        // each check sees only what fired since the one before.
        SignalLog log(controller.get());
        QVERIFY(!controller->settings()->isVisualizerPresent());
        QCOMPARE(CZov3E2::instance(), controller.get());
        // The first cycle attaches the three data segments, which counts as
        // news; the settings it wrote itself are not.
        controller->settings()->poll();
        QCOMPARE(log.take(), QStringLiteral("onDmxDataReceived onFixturesChanged onFixturesPosChanged"));
        controller->settings()->poll();
        QCOMPARE(log.take(), QString());

        Peer visualizer;
        // The peer marks itself present when it starts, but the controller hears of it only in its
        // own next cycle, further down.
        QVERIFY(visualizer.start(visualizerArgs()));
        // The controller's start-up flags and a full refresh for the newcomer.
        QCOMPARE(visualizer.poll(), QStringLiteral("onDmxDataReceived onFixturesChanged onFixturesPosChanged "
                                                   "onFullModeChanged onLanguageChanged onLightingSoftwareChanged "
                                                   "onOemCodeChanged"));
        // Only the beginning is compared, as the reply goes on with fields that this test leaves
        // alone. Full mode is 0 although its signal fired: the signal comes from the start-up
        // flags, not from a switch to full mode.
        QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(
            QStringLiteral("state visualizer=1 controller=1 fullmode=0 language=%1 software=Zentrova 5 oem=ZENTROVA ")
                .arg(Zov3E2_SharedSettings::defaultLanguage())));

        controller->settings()->poll();
        QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
        QVERIFY(controller->settings()->isVisualizerPresent());
        QVERIFY(!controller->isPeerAbsent());
        // Present already: nothing is started.
        QVERIFY(controller->settings()->launchVisualizer());

        QVERIFY(controller->settings()->setFullMode(true));
        QVERIFY(controller->settings()->requestShowFile(QStringLiteral("/shows/opening.ko2")));
        // Both calls were made between two of the peer's cycles, and a single cycle delivers them
        // together.
        QCOMPARE(visualizer.poll(), QStringLiteral("onFullModeChanged onShowFileRequested"));

        QVERIFY(visualizer.quit());
        controller->settings()->poll();
        // Arrival and departure share one signal, so a receiver has to ask isVisualizerPresent to
        // tell which of them happened.
        QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
        QVERIFY(!controller->settings()->isVisualizerPresent());
        controller.reset();
        // The static pointer has to be cleared with the object, or later callers would be handed a
        // deleted controller.
        QCOMPARE(CZov3E2::instance(), nullptr);
    }

    void visualizerFirst()
    {
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        QCOMPARE(visualizer.ask(QStringLiteral("opened /shows/stage.ko2")), QStringLiteral("opened 1"));
        // Alone, it attaches its segments and hears nothing else.
        QCOMPARE(visualizer.poll(), QStringLiteral("onDmxDataReceived onFixturesChanged onFixturesPosChanged"));

        // With an empty name the controller falls back to one that belongs to software type 7, as
        // the next check shows.
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        QCOMPARE(controller->softwareName(), QStringLiteral("Zentrova 5"));
        QVERIFY(controller->settings()->isVisualizerPresent());
        // Known before the first poll, so the constructor already takes in the record that the
        // visualizer left in the segment.
        QCOMPARE(controller->settings()->openedShowFile(), QStringLiteral("/shows/stage.ko2"));

        controller->settings()->poll();
        // The controller catches up in one cycle: its newly attached data segments, the
        // visualizer's presence and the show file opened before it came.
        QCOMPARE(log.take(), QStringLiteral("onDmxDataReceived onStartedClosed onFixturesChanged onFixturesPosChanged "
                                            "onShowFileOpened"));
        // No onFixturesPosChanged this time. The visualizer had attached its segments in its
        // earlier cycle, so only what the controller's arrival changed is news.
        QCOMPARE(visualizer.poll(), QStringLiteral("onDmxDataReceived onFixturesChanged onFullModeChanged "
                                                   "onLanguageChanged onLightingSoftwareChanged onOemCodeChanged"));
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    // A clean exit of the controller asks the visualizer to leave and
    // leaves it a dark frame; once both are gone no segment remains.
    void controllerExit()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        // The visualizer has to attach its segments before the controller goes, because they
        // outlive the controller only as long as somebody holds them.
        visualizer.poll();
        controller->settings()->poll();
        controller->settings()->setShutdownVisualizerOnExit(true);

        const QByteArray full(512, char(0xff));
        for (int u = 0; u < 3; ++u)
            QVERIFY(controller->dmxData()->sendUniverse(full, u));
        visualizer.poll();
        // The reply ends with the channel mark and the sum of the channels: 3 x 512 = 1536
        // channels at 255 add up to 391680.
        QCOMPARE(visualizer.ask(QStringLiteral("dmx")), QStringLiteral("dmx 1 1536 %1").arg(1536 * 255));

        // The farewell is written by the destructor. The visualizer reads it in its next cycle,
        // when no controller exists any more.
        controller.reset();
        const QString signalsAfterExit = visualizer.poll();
        QVERIFY2(signalsAfterExit.contains(QLatin1String("onShutdownRequested")), qPrintable(signalsAfterExit));
        QVERIFY(signalsAfterExit.contains(QLatin1String("onLightingSoftwareChanged")));
        QVERIFY(signalsAfterExit.startsWith(QLatin1String("onDmxDataReceived")));
        // A dark frame means a mark of 0 and not just channels at zero: the three universes sent
        // before no longer count.
        QCOMPARE(visualizer.ask(QStringLiteral("dmx")), QStringLiteral("dmx 1 0 0"));
        // The controller's name, language and OEM code are emptied along with its presence. The
        // shutdown field reads 0 again after the cycle that delivered the request.
        QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(
            QStringLiteral("state visualizer=1 controller=0 fullmode=0 language= software= oem= requested= shutdown=0")));
        QVERIFY(visualizer.quit());
    }

    void staleShutdownRequest_data()
    {
        QTest::addColumn<bool>("controllerFirst");
        QTest::newRow("controller starts first") << true;
        QTest::newRow("visualizer starts first") << false;
    }
    // A request belongs to the run in which it was made. If it survived into the next, the
    // visualizer would be told to leave as soon as it had started.
    void staleShutdownRequest()
    {
        QFETCH(bool, controllerFirst);
        // What a controller that died while asking would leave behind.
        Zov3E2_SharedSettings::Segment leftover(nullptr);
        // The object stays attached until the test returns, so the stale record is waiting for
        // whichever program starts first.
        QVERIFY(leftover.update([](zov3e2::SSettings &s) {
            s.shutdownRequest = 1;
            s.changedShutdown = 1;
            return true;
        }));

        std::unique_ptr<CZov3E2> controller;
        Peer visualizer;
        if (controllerFirst)
            controller = std::make_unique<CZov3E2>(7, QString(), QString());
        QVERIFY(visualizer.start(visualizerArgs()));
        if (!controllerFirst)
            controller = std::make_unique<CZov3E2>(7, QString(), QString());
        // The visualizer's first cycle with both sides up is the one in which an old request would
        // come through. The second check makes sure that the cycle did deliver the controller's
        // arrival, so that the silence about the shutdown means something.
        const QString heard = visualizer.poll();
        QVERIFY2(!heard.contains(QLatin1String("onShutdownRequested")), qPrintable(heard));
        QVERIFY(heard.contains(QLatin1String("onLightingSoftwareChanged")));
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    void versionMismatch_data()
    {
        QTest::addColumn<quint32>("visualizerVersion");
        QTest::addColumn<int>("comparison");
        // Version 0 means that no --version argument is passed, and the peer then reports its
        // built-in one.
        QTest::newRow("same version") << 0u << 0;
        // The sign is seen from the visualizer: one below the controller's 20220101 gives -1, one
        // above gives 1.
        QTest::newRow("visualizer older") << 20220100u << -1;
        QTest::newRow("visualizer newer") << 20220102u << 1;
    }
    void versionMismatch()
    {
        QFETCH(quint32, visualizerVersion);
        QFETCH(int, comparison);
        Peer visualizer;
        QStringList args = visualizerArgs();
        if (visualizerVersion != 0)
            args << QStringLiteral("--version") << QString::number(visualizerVersion);
        QVERIFY(visualizer.start(args));

        // Polling runs whatever the versions, to keep the heartbeats.
        CZov3E2::setPollingThreadEnabled(true);
        // The switch is read when the object is made. It is turned off again right away, and
        // isPolling still holds for this controller while the ones made later get no thread.
        auto polling = std::make_unique<CZov3E2>(7, QString(), QString());
        CZov3E2::setPollingThreadEnabled(false);
        QVERIFY(polling->isPolling());
        // Has to go before the next controller is made, since both would use the same segments and
        // the thread would add cycles of its own.
        polling.reset();

        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        QCOMPARE(controller->settings()->compareVersions(), comparison);
        QCOMPARE(controller->settings()->areVersionsCompatible(), comparison == 0);
        QCOMPARE(controller->versionsAgree(), comparison == 0);
        const QByteArray frame(512, char(7));
        // With different versions the data calls refuse and return false, so that a frame or
        // fixture is not laid out for a reader that may expect another structure.
        QCOMPARE(controller->dmxData()->sendUniverse(frame, 0), comparison == 0);
        QCOMPARE(controller->fixtures()->addFixture(QStringLiteral("a.fpx2"), 0, 0, QString(), 0, 0), comparison == 0);

        // Two live programs of different protocols keep each other's
        // heartbeat up, and nothing else passes between them.
        QVERIFY(controller->settings()->requestShowFile(QStringLiteral("/shows/other.ko2")));
        // Thirty cycles are more than the 25 that a heartbeat lasts, so a side that stopped
        // renewing its own because of the versions would be counted out before the loop ends.
        for (int cycle = 0; cycle < 30; ++cycle) {
            controller->settings()->poll();
            const QString heard = visualizer.poll();
            if (comparison != 0)
                QVERIFY2(!heard.contains(QLatin1String("onShowFileRequested"))
                             && !heard.contains(QLatin1String("onLightingSoftwareChanged")),
                         qPrintable(heard));
        }
        QVERIFY(controller->settings()->isVisualizerPresent());
        QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(QStringLiteral("state visualizer=1 controller=1 ")));
        QCOMPARE(controller->versionsAgree(), comparison == 0);
        // The frame is the same as before the loop. With equal versions the call still returns
        // true, so a repeated frame is not an error.
        QCOMPARE(controller->dmxData()->sendUniverse(frame, 0), comparison == 0);
        controller.reset();
        QVERIFY(visualizer.quit());
    }

    // The segment that a visualizer of another protocol left when it died
    // shows it running. Its heartbeat is counted out like any other; then
    // the controller is alone and the link is open to the next visualizer.
    void leftoverOfAnotherVersionCountedOut_data()
    {
        QTest::addColumn<quint32>("visualizerVersion");
        QTest::addColumn<int>("comparison");
        QTest::newRow("older visualizer") << 20220100u << -1;
        QTest::newRow("newer visualizer") << 20220102u << 1;
    }
    void leftoverOfAnotherVersionCountedOut()
    {
        QFETCH(quint32, visualizerVersion);
        QFETCH(int, comparison);
        Zov3E2_SharedSettings::Segment leftover(nullptr);
        // Writes the record straight into the segment, as no live program would produce it:
        // running, with a full heartbeat, and nobody there to renew it.
        QVERIFY(leftover.update([visualizerVersion](zov3e2::SSettings &s) {
            s.visualizerVersion = visualizerVersion;
            s.visualizerRunning = 1;
            s.visualizerHeartbeat = zov3e2::kHeartbeat;
            s.changedStartedClosed = 1;
            return true;
        }));

        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        Zov3E2_SharedSettings *settings = controller->settings();
        // A visualizer that is shown as running counts for the comparison even though it is dead,
        // which is why the frame below is refused at first.
        QCOMPARE(settings->compareVersions(), comparison);
        QVERIFY(!controller->versionsAgree());
        const QByteArray frame(512, char(9));
        QVERIFY(!controller->dmxData()->sendUniverse(frame, 0));
        // The count starts at 25, so cycles 1 to 24 leave 24 down to 1 and must be silent. The
        // poll after the loop brings it to 0 and fires the signal.
        for (int cycle = 1; cycle < zov3e2::kHeartbeat; ++cycle) {
            settings->poll();
            QVERIFY2(log.take().isEmpty(), qPrintable(QString::number(cycle)));
            QVERIFY(settings->isVisualizerPresent());
            // Present: a launch would start nothing.
            QVERIFY(settings->launchVisualizer());
        }
        settings->poll();
        QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
        QVERIFY(!settings->isVisualizerPresent());
        QVERIFY(controller->isPeerAbsent());
        // Once the visualizer is counted out its version no longer matters, and the comparison
        // gives 0 as if nobody had ever been there.
        QCOMPARE(settings->compareVersions(), 0);
        QVERIFY(controller->versionsAgree());
        // The very frame that was refused above is now accepted.
        QVERIFY(controller->dmxData()->sendUniverse(frame, 0));
        QVERIFY(controller->fixtures()->addFixture(QStringLiteral("a.fpx2"), 0, 0, QString(), 0, 0));

        // A visualizer of our protocol that comes now gets the frame.
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        visualizer.poll();
        // The frame was sent before this visualizer started and is found in its first cycle: 512
        // channels of 9 add up to 4608.
        QCOMPARE(visualizer.ask(QStringLiteral("dmx")), QStringLiteral("dmx 1 512 %1").arg(512 * 9));
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    // A visualizer that dies without a word is counted out by the
    // controller's own cycles: 25 of them from a fresh heartbeat.
    void killedVisualizerCountedOut()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        Zov3E2_SharedSettings *settings = controller->settings();
        // Uses up the signals of the first attach, so that later checks see only what the
        // visualizer causes.
        settings->poll();
        log.take();
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        visualizer.poll();
        settings->poll();
        QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
        // Its last cycle writes a fresh heartbeat of 25.
        visualizer.poll();
        visualizer.kill();

        // Twenty-four silent cycles, then the one after the loop fires. A signal a cycle early or
        // late fails the test, and the message names the cycle.
        for (int cycle = 1; cycle < 25; ++cycle) {
            settings->poll();
            QVERIFY2(log.take().isEmpty(), qPrintable(QString::number(cycle)));
            QVERIFY(settings->isVisualizerPresent());
        }
        settings->poll();
        QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
        QVERIFY(!settings->isVisualizerPresent());
        QVERIFY(controller->isPeerAbsent());

        // Gone stays gone, and the cycles go quiet again.
        Zov3E2_SharedSettings::Segment observer(nullptr);
        // Takes the record as it now stands, so that the next read reports only what the
        // controller's extra cycle wrote.
        QVERIFY(observer.read());
        settings->poll();
        // Set to true beforehand, so that a false after the read can only come from the read. An
        // idle cycle that still wrote the record would wake the other side for nothing.
        bool changed = true;
        QVERIFY(observer.read(&changed));
        QVERIFY(!changed);
        QVERIFY(log.take().isEmpty());
        controller.reset();
    }

    // A peer held up for the cycles that count it out, but alive, beats
    // again at its next cycle: the other side counts it back in with the
    // signal of an arrival (the controller's frames go to a visualizer it
    // does not count absent; a visualizer takes the controller's settings
    // afresh), rather than keeping it out until it restarts.
    void heldUpPeerCountedBackIn_data()
    {
        QTest::addColumn<bool>("visualizerHeldUp");
        QTest::newRow("visualizer held up") << true;
        QTest::newRow("controller held up") << false;
    }
    void heldUpPeerCountedBackIn()
    {
        QFETCH(bool, visualizerHeldUp);
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        Zov3E2_SharedSettings *settings = controller->settings();
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        visualizer.poll();
        settings->poll();
        // Lets the visualizer take in the controller's latest record and renew its heartbeat, so
        // that both sides begin the hold-up settled and nothing is pending.
        visualizer.poll();
        QVERIFY(!controller->isPeerAbsent());
        log.take();

        if (visualizerHeldUp) {
            // Only the controller runs here, which to it looks the same as a dead visualizer. The
            // loop ends early once the peer is absent, because how many cycles that takes depends
            // on the heartbeat left.
            for (int cycle = 0; cycle < zov3e2::kHeartbeat && !controller->isPeerAbsent(); ++cycle)
                settings->poll();
            QVERIFY(controller->isPeerAbsent());
            QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));

            // One cycle of the visualizer renews its heartbeat, and one of the controller notices
            // it. No restart comes in between.
            visualizer.poll();
            settings->poll();
            QCOMPARE(log.take(), QStringLiteral("onStartedClosed"));
            QVERIFY(!controller->isPeerAbsent());
        } else {
            // The visualizer fires this signal both when it counts the controller out and when it
            // takes it back, so the state is asked each time to tell the two apart.
            const QString fired = QStringLiteral("onLightingSoftwareChanged");
            QString heard;
            for (int cycle = 0; cycle < zov3e2::kHeartbeat && !heard.contains(fired); ++cycle)
                heard = visualizer.poll();
            QVERIFY2(heard.contains(fired), qPrintable(heard));
            // Counting out empties the same fields as a clean exit does, although the controller's
            // object is alive all the while.
            const QString away = QStringLiteral("state visualizer=1 controller=0 fullmode=0 language= software= ");
            QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(away));

            // One cycle of the controller has to bring back its heartbeat and also the name and
            // language that the visualizer had cleared.
            settings->poll();
            heard = visualizer.poll();
            QVERIFY2(heard.contains(fired) && heard.contains(QLatin1String("onLanguageChanged")), qPrintable(heard));
            const QString back =
                QStringLiteral("state visualizer=1 controller=1 fullmode=0 language=%1 software=Zentrova 5 ")
                    .arg(Zov3E2_SharedSettings::defaultLanguage());
            QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(back));
        }
        // In the first case the signals have been taken already. In the second the controller must
        // not have noticed anything, as its visualizer was there throughout.
        QVERIFY(log.take().isEmpty());
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    // A visualizer ended by a signal runs nothing of its own end: its four
    // segments stay behind, still showing it running. The next visualizer
    // takes them over as its own, a controller that comes then meets it and
    // its frames reach it, and once both leave nothing is left.
    void segmentsOfAKilledVisualizerTakenOver_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGKILL") << int(SIGKILL);
        QTest::newRow("SIGTERM") << int(SIGTERM);
    }
    void segmentsOfAKilledVisualizerTakenOver()
    {
        QFETCH(int, signal);
        {
            // The inner block destroys this Peer before the next one starts, so the segments pass
            // from a dead process to a new one and are not shared by two objects.
            Peer killed;
            QVERIFY(killed.start(visualizerArgs()));
            QCOMPARE(killed.poll(), QStringLiteral("onDmxDataReceived onFixturesChanged onFixturesPosChanged"));
            QVERIFY(::kill(pid_t(killed.process.processId()), signal) == 0);
            QVERIFY(killed.process.waitForFinished(10000));
            // CrashExit means that the signal itself ended the process. For SIGTERM this also
            // shows that the program did not catch it and leave in good order, which would have
            // removed the segments.
            QCOMPARE(killed.process.exitStatus(), QProcess::CrashExit);
        }
        for (const char *name : {"Zov3E2_Settings", "Zov3E2_DMX", "Zov3E2_Fixtures", "Zov3E2_FixturesPos"})
            QVERIFY2(segmentLeftBehind(name), name);

        Peer next;
        QVERIFY(next.start(visualizerArgs()));
        // The same signals as for a visualizer that starts alone, so nothing of its predecessor
        // shows.
        QCOMPARE(next.poll(), QStringLiteral("onDmxDataReceived onFixturesChanged onFixturesPosChanged"));
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        QVERIFY(controller->settings()->isVisualizerPresent());
        QVERIFY(controller->versionsAgree());
        const QByteArray frame(512, char(7));
        QVERIFY(controller->dmxData()->sendUniverse(frame, 0));
        next.poll();
        // The sum of 512 x 7 = 3584 proves that controller and visualizer share the segments taken
        // over, rather than each having one of its own.
        QCOMPARE(next.ask(QStringLiteral("dmx")), QStringLiteral("dmx 1 512 %1").arg(512 * 7));
        QVERIFY(next.ask(QStringLiteral("state")).startsWith(QStringLiteral("state visualizer=1 controller=1")));
        QVERIFY(next.quit());
        controller.reset();
    }

    // A segment that outlived a visualizer which died still shows it
    // running; a new controller counts it out like a silent live one, and a
    // heartbeat out of range is brought back first.
    void leftoverVisualizerCountedOut_data()
    {
        QTest::addColumn<qint32>("heartbeat");
        QTest::addColumn<int>("cyclesUntilGone");
        QTest::newRow("fresh heartbeat") << 25 << 25;
        QTest::newRow("nearly out") << 3 << 3;
        // A value above 25 is cut to 25, or the dead visualizer would seem present for a thousand
        // cycles. One below zero counts as run out, so the visualizer is absent from the start.
        QTest::newRow("heartbeat above the start value") << 1000 << 25;
        QTest::newRow("negative heartbeat") << -3 << 0;
    }
    void leftoverVisualizerCountedOut()
    {
        QFETCH(qint32, heartbeat);
        QFETCH(int, cyclesUntilGone);
        Zov3E2_SharedSettings::Segment leftover(nullptr);
        QVERIFY(leftover.update([heartbeat](zov3e2::SSettings &s) {
            s.visualizerVersion = zov3e2::kProtocolVersion;
            s.visualizerRunning = 1;
            s.visualizerHeartbeat = heartbeat;
            return true;
        }));

        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        Zov3E2_SharedSettings *settings = controller->settings();
        // Asked before any poll, so the constructor has to judge the heartbeat itself.
        QCOMPARE(settings->isVisualizerPresent(), cyclesUntilGone > 0);
        // Presence is checked before each poll and is gone after the last. With 3 cycles the
        // heartbeat goes 3, 2, 1, 0.
        for (int cycle = 1; cycle <= cyclesUntilGone; ++cycle) {
            QVERIFY(settings->isVisualizerPresent());
            QVERIFY(settings->launchVisualizer());
            settings->poll();
        }
        QVERIFY(!settings->isVisualizerPresent());
        // A visualizer that was never taken for present has no departure to report, so the signal
        // is asked for only if there was something to count down.
        if (cyclesUntilGone > 0)
            QVERIFY(log.names.contains(QStringLiteral("onStartedClosed")));
        controller.reset();
    }

    // The frames sent after every universe run cycles that do not count a
    // live visualizer down; only the periodic ones do.
    void framesDoNotCountPeerOut()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        SignalLog log(controller.get());
        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        visualizer.poll();
        controller->settings()->poll();
        log.take();
        // Five rounds of 40 universes make 200 sends, eight times the 25 that a heartbeat lasts.
        // If each send counted the visualizer down, it would be gone within the first round.
        for (int tick = 0; tick < 5; ++tick) {
            // A frame that stands still is not written again: each tick
            // brings a new one.
            const QByteArray frame(512, char(1 + tick));
            for (int u = 0; u < 40; ++u)
                QVERIFY(controller->dmxData()->sendUniverse(frame, u));
            controller->settings()->poll();
            // The visualizer's cycle renews its heartbeat once per round, to match the
            // controller's single periodic poll.
            QVERIFY(visualizer.poll().startsWith(QLatin1String("onDmxDataReceived")));
        }
        QVERIFY(controller->settings()->isVisualizerPresent());
        // Sending must not echo back: the controller hears no signal for the frames it wrote
        // itself.
        QVERIFY(log.take().isEmpty());
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    // How long the polling thread sleeps, as the record stands after a
    // cycle: the full pace whenever a heartbeat is to be kept or counted.
    void pollPeriod_data()
    {
        // The word in this column selects the set-up in pollPeriod(), and the period is the one
        // expected once that set-up is done.
        QTest::addColumn<QString>("peer");
        QTest::addColumn<int>("period");
        QTest::newRow("controller alone") << "none" << CZov3E2::kAlonePollPeriodMs;
        QTest::newRow("visualizer present") << "visualizer" << CZov3E2::kPollPeriodMs;
        QTest::newRow("visualizer has quit") << "quit" << CZov3E2::kAlonePollPeriodMs;
        QTest::newRow("visualizer of another protocol") << "other protocol" << CZov3E2::kPollPeriodMs;
        QTest::newRow("dead visualizer not yet counted out") << "leftover" << CZov3E2::kPollPeriodMs;
        QTest::newRow("dead visualizer counted out") << "counted out" << CZov3E2::kAlonePollPeriodMs;
    }
    void pollPeriod()
    {
        QFETCH(QString, peer);
        QFETCH(int, period);
        // A pointer, because only two of the rows need the dead visualizer's record. It is let go
        // after the controller at the end.
        std::unique_ptr<Zov3E2_SharedSettings::Segment> leftover;
        if (peer == QLatin1String("leftover") || peer == QLatin1String("counted out")) {
            leftover = std::make_unique<Zov3E2_SharedSettings::Segment>(nullptr);
            QVERIFY(leftover->update([](zov3e2::SSettings &s) {
                s.visualizerVersion = zov3e2::kProtocolVersion;
                s.visualizerRunning = 1;
                // Three is enough to tell the rows apart. After the shared poll below 2 are left
                // and the visualizer still counts as present, while "counted out" polls twice more
                // to reach 0.
                s.visualizerHeartbeat = 3;
                return true;
            }));
        }
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        Peer visualizer;
        if (peer == QLatin1String("visualizer") || peer == QLatin1String("quit")) {
            QVERIFY(visualizer.start(visualizerArgs()));
        } else if (peer == QLatin1String("other protocol")) {
            QVERIFY(visualizer.start(visualizerArgs() << QStringLiteral("--version") << QStringLiteral("20220102")));
        }
        // The peer's cycle comes before the controller's, so that the controller finds it settled.
        // The rows without a process skip this.
        if (visualizer.process.state() != QProcess::NotRunning)
            visualizer.poll();
        controller->settings()->poll();
        if (peer == QLatin1String("other protocol"))
            QVERIFY(!controller->versionsAgree());
        if (peer == QLatin1String("quit")) {
            // Shows that the pace was the full one while the visualizer was there, so the slow one
            // at the end is due to its leaving.
            QCOMPARE(controller->pollPeriodMs(), CZov3E2::kPollPeriodMs);
            QVERIFY(visualizer.quit());
            controller->settings()->poll();
        } else if (peer == QLatin1String("counted out")) {
            controller->settings()->poll();
            // One heartbeat is left here, and the pace must stay full until it is used up. Slowing
            // down earlier would stretch the time a dead visualizer seems present.
            QCOMPARE(controller->pollPeriodMs(), CZov3E2::kPollPeriodMs);
            controller->settings()->poll();
            QVERIFY(!controller->settings()->isVisualizerPresent());
        }
        QCOMPARE(controller->pollPeriodMs(), period);
        if (visualizer.process.state() != QProcess::NotRunning)
            QVERIFY(visualizer.quit());
        controller.reset();
        leftover.reset();
    }

    // Only a controller slows down when alone. Software type 0 makes this object the visualizer,
    // and it keeps the full pace although no controller is there.
    void pollPeriodOnVisualizer()
    {
        CZov3E2 visualizer(0, QString(), QString());
        visualizer.settings()->poll();
        QVERIFY(!visualizer.settings()->isControllerPresent());
        QCOMPARE(visualizer.pollPeriodMs(), CZov3E2::kPollPeriodMs);
    }

    // With the controller's own thread running at its slow pace, a
    // visualizer that starts is seen well within a second; from then on the
    // visualizer's cycles, each counting the controller's heartbeat down,
    // never get near counting it out.
    void threadSeesVisualizerAndKeepsHeartbeat()
    {
        // Enabled just for the making of this one object, so that the other tests still run every
        // cycle by hand.
        CZov3E2::setPollingThreadEnabled(true);
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        CZov3E2::setPollingThreadEnabled(false);
        QVERIFY(controller->isPolling());
        // Past the first cycle and into the slow ones.
        QTest::qWait(CZov3E2::kPollPeriodMs + CZov3E2::kAlonePollPeriodMs);
        // With nobody there, the thread has to have settled on the slow pace before the visualizer
        // starts. Otherwise the test would not show how a slow controller finds it.
        QCOMPARE(controller->pollPeriodMs(), CZov3E2::kAlonePollPeriodMs);
        QVERIFY(controller->isPeerAbsent());

        Peer visualizer;
        QVERIFY(visualizer.start(visualizerArgs()));
        QElapsedTimer sinceStart;
        sinceStart.start();
        // The comma runs a cycle of the visualizer on each retry and drops its signals, and only
        // the second operand decides. The controller's side is not polled here, as its thread has
        // to do the noticing.
        QTRY_VERIFY_WITH_TIMEOUT((visualizer.poll(), !controller->isPeerAbsent()), 5000);
        // A few slow cycles at most on a quiet machine.
        qInfo("the visualizer was seen after %lld ms", sinceStart.elapsed());
        QCOMPARE(controller->pollPeriodMs(), CZov3E2::kPollPeriodMs);

        // Begins at the highest value, so any lower heartbeat seen in the loop replaces it.
        qint32 lowest = zov3e2::kHeartbeat;
        {
            // The observer reads the segment on its own, without a cycle that would count
            // anything. The block detaches it before the controller and the visualizer leave.
            Zov3E2_SharedSettings::Segment observer(nullptr);
            // Fifty cycles are twice what a heartbeat lasts. A controller whose thread stayed slow
            // or stopped would have been counted out on the way.
            for (int cycle = 0; cycle < 2 * zov3e2::kHeartbeat; ++cycle) {
                visualizer.poll();
                QVERIFY(visualizer.ask(QStringLiteral("state")).startsWith(
                    QStringLiteral("state visualizer=1 controller=1 ")));
                const zov3e2::SSettings *record = observer.read();
                QVERIFY(record);
                // Read just after the visualizer's cycle has counted down, so the value shows how
                // far the heartbeat falls between two renewals by the thread.
                lowest = qMin(lowest, record->controllerHeartbeat);
                QTest::qWait(CZov3E2::kPollPeriodMs);
            }
        }
        QVERIFY2(lowest > 0, qPrintable(QString::number(lowest)));
        QVERIFY(!controller->isPeerAbsent());
        QVERIFY(visualizer.quit());
        controller.reset();
    }

    void launch()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        Zov3E2_SharedSettings *settings = controller->settings();
        QVERIFY(Zov3E2_SharedSettings::visualizerProgramExists());
        // Compared as canonical paths, since the installed visualizer may be a link to the peer
        // program.
        QCOMPARE(Zov3E2_SharedSettings::visualizerProgramPath(), QFileInfo(peerProgram()).canonicalFilePath());

        QTemporaryDir dir;
        const QString report = dir.filePath(QStringLiteral("launched"));
        // The launched program inherits the variable and writes its report to that path. It has
        // its own copy of the environment, so the variable can be removed here as soon as the
        // launch returns.
        qputenv("ZOV3E2_PEER_REPORT", report.toLocal8Bit());
        QVERIFY(settings->launchVisualizer());
        qunsetenv("ZOV3E2_PEER_REPORT");
        // The program starts on its own; we only wait for it to show up.
        QTRY_VERIFY_WITH_TIMEOUT((settings->poll(), settings->isVisualizerPresent()), 20000);
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The report holds two words, the process id and the argument that was passed on, for
        // example "4242 --myarg".
        const QStringList words = QString::fromLocal8Bit(file.readAll()).trimmed().split(QLatin1Char(' '));
        QCOMPARE(words.size(), 2);
        QCOMPARE(words.at(1), QStringLiteral("--myarg"));
        // On Linux a process has an entry under /proc as long as it exists, which lets the test
        // follow a program for which it has no QProcess.
        const QString procEntry = QStringLiteral("/proc/") + words.at(0);
        QVERIFY(QFileInfo::exists(procEntry));

        // The launched program ends only if it is asked to. Without this it would outlive the test
        // and keep its segments.
        settings->setShutdownVisualizerOnExit(true);
        controller.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(procEntry), 20000);
        // The program removes its segments in its own time, so the test waits here. The check in
        // cleanup looks only once.
        QTRY_VERIFY_WITH_TIMEOUT(noSegmentLeft(), 5000);
    }

    void launchOnVisualizer()
    {
        CZov3E2 visualizer(0, QString(), QString());
        QVERIFY(visualizer.settings()->isVisualizerPresent());
        QVERIFY(!visualizer.settings()->isControllerPresent());
        // A visualizer counts itself as present, so the call succeeds without starting a second
        // one.
        QVERIFY(visualizer.settings()->launchVisualizer());
        // The name and the type belong to the controller. With none there they stay empty and 0,
        // instead of falling back to a default as they do on a controller.
        QCOMPARE(visualizer.softwareName(), QString());
        QCOMPARE(visualizer.settings()->brandingSoftwareType(), 0);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCZov3E2)
#include "tst_CZov3E2.moc"
