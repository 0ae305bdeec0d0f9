// The engine tick reads the mapping lists on its own thread, under the
// engine lock, while the GUI thread changes them. Built with ZEN_TSAN this
// is the race check of that pair; without it, a crash check.

#include <QtTest>

#include "CMidiManager.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <atomic>
#include <thread>

namespace {

class PlayAction : public CTriggerAction
{
public:
    explicit PlayAction(int index) : CTriggerAction(107) { m_target = CTriggerTarget::fromIndex(index, CTriggerTarget::Scene); }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    float currentValue(const CTriggerSettings &) override { return 1.0f; }
    bool isAnalog() const override { return false; }
    bool hasFeedbackState() const override { return true; }
    int kind() const override { return 2; }
    bool perform(const CTriggerEvent &, CTriggerSettings &) override { return true; }
    QStringList stateLabels() const override { return {QStringLiteral("Off"), QStringLiteral("On")}; }
};

CMidiMessage note(int number)
{
    return CMidiMessage(CMidiMessageData(0x90, 0, number, 127), QStringLiteral("Pads"));
}

} // namespace

class TestMappingManagerThreads : public QObject
{
    Q_OBJECT
private slots:
    void tickReadsWhileTheGuiThreadChangesTheLists()
    {
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        FakeTouchControl fader(CTriggerTouchControl::Fader, QStringLiteral("Fader"));
        auto *play = new PlayAction(1);
        auto *parkedNow = new PlayAction(1);
        manager->registerAction(play);
        manager->registerAction(parkedNow);
        manager->addMapping(1, new CTriggerMapping(parkedNow, new CTriggerEventMidi(note(1))));

        const CTriggerTarget scene = CTriggerTarget::fromIndex(1, CTriggerTarget::Scene);
        std::atomic<bool> stop{false};
        std::atomic<int> ticks{0};
        std::atomic<int> seen{0};
        // One tick per round of the GUI thread, run while that round works:
        // a free-running loop would starve the GUI thread of the lock.
        std::atomic<int> allowed{0};
        std::thread engine([&] {
            while (!stop.load()) {
                if (ticks.load() >= allowed.load()) {
                    QThread::yieldCurrentThread();
                    continue;
                }
                QtVexMappingEngineLock lock("TestMappingManagerThreads::tick ");
                const QList<CTriggerMapping *> found = manager->feedbackMappingsFor(107, scene);
                manager->refreshFeedbackOf(found);
                seen += found.size();
                ++ticks;
            }
        });

        QList<CTriggerMapping *> added;
        for (int round = 0; round < 400; ++round) {
            ++allowed;
            auto *viaMidi = new CTriggerMapping(play, new CTriggerEventMidi(note(round % 100)));
            auto *viaTouch = new CTriggerMapping(play, new CTriggerEventTouch(&fader, 0.0));
            manager->addMapping(1, viaMidi);
            manager->addMapping(2, viaTouch);
            added << viaMidi << viaTouch;
            if (round % 3 == 0) {
                CTriggerMapping *gone = added.takeFirst();
                manager->removeMapping(kindOfEvent(gone), gone);
                delete gone;
            }
            if (round % 50 == 0) {
                // The fixture deletion's way: the GUI thread holds the lock
                // while a pool task parks and restores.
                QtVexMappingEngineLock lock("TestMappingManagerThreads::park ");
                std::thread task([&] {
                    manager->parkAction(parkedNow);
                    manager->restoreAction(parkedNow);
                });
                task.join();
            }
            if (round % 10 == 0)
                QCoreApplication::processEvents();
        }
        // Let the engine see the final lists at least once.
        allowed += 2;
        while (ticks.load() < allowed.load())
            QThread::yieldCurrentThread();
        stop = true;
        engine.join();
        QCoreApplication::processEvents();

        QVERIFY(ticks.load() > 0);
        QVERIFY(seen.load() > 0);
        QVERIFY(fader.log.contains(QStringLiteral("state 1")));
        QCOMPARE(manager->feedbackMappingsFor(107, scene).size(), added.size() + 1);
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

private:
    static int kindOfEvent(const CTriggerMapping *mapping) { return mapping->getEvent()->kind(); }
};

#if defined(__SANITIZE_THREAD__)
// QtTest's watchdog thread ends through QThread::wait, which Qt orders with
// a mutex the sanitizer cannot see, so the watchdog's teardown in qRun (its
// wait condition, then the object) seems to race with the thread's last
// steps. Both frames are QtTest's and Qt's alone; nothing here destroys a
// wait condition or runs inside qRun.
extern "C" const char *__tsan_default_suppressions()
{
    return "race:QTest::qRun\n"
           "race:QWaitCondition::~QWaitCondition\n";
}
#endif

ZEN_TEST_MAIN(TestMappingManagerThreads)
#include "tst_MappingManagerThreads.moc"
