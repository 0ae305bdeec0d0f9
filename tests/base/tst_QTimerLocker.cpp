/*
 * Exercises the engine lock through real threads and one child process, checking who holds it,
 * what it blocks and what it counts. The lock, its holder label and its edit count are reached
 * through static calls and so are shared by the cases, which is why lockers here live in scopes or
 * optionals that end before a case does. Threads are lined up with semaphores instead of sleeps,
 * and their results are read once the thread has been waited for. The question check can end the
 * process, so that case starts this same program again and judges it by exit status and output.
 */
#include <QtTest>

#include "QTimerLocker.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <memory>
#include <optional>

namespace {

// Whether another thread could take the engine lock right now.
bool freeForOtherThreads()
{
    bool taken = false;
    // The probe needs a thread of its own: the lock nests, so a tryLock from the thread that
    // already holds it would succeed and prove nothing.
    std::unique_ptr<QThread> t(QThread::create([&taken] {
        taken = QTimerLocker::mutex().tryLock();
        if (taken)
            QTimerLocker::mutex().unlock();
    }));
    t->start();
    // Waiting for the thread to end also makes its write to taken visible here.
    t->wait();
    return taken;
}

// The case the child process of questionsWaitForAFreeLock runs.
constexpr char kQuestionChild[] = "ZEN_QUESTION_CHILD";

} // namespace

class TestQTimerLocker : public QObject
{
    Q_OBJECT
private slots:
    // A question begun with the lock held stops the program under test (the
    // runner sets ZEN_LOCKED_QUESTION_FATAL), naming the holder; free, or
    // in a pause meant to hold the output, it goes on.
    void questionsWaitForAFreeLock_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<bool>("stops");
        QTest::newRow("free") << "free" << false;
        QTest::newRow("held") << "held" << true;
        // Two lockers are alive in this row, yet the expected message is the same as for "held":
        // it names the outer one.
        QTest::newRow("held twice, from a nested locker") << "nested" << true;
        QTest::newRow("an intended pause") << "paused" << false;
    }
    void questionsWaitForAFreeLock()
    {
        QFETCH(QString, hold);
        QFETCH(bool, stops);
        // A child that reached this slot would otherwise start a child of its own.
        if (qEnvironmentVariableIsSet(kQuestionChild))
            QSKIP("the child runs askInChild");
        QVERIFY(qEnvironmentVariableIsSet("ZEN_LOCKED_QUESTION_FATAL"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The row's hold value travels in the environment, while the arguments pick the slot that
        // reads it.
        environment.insert(QString::fromLatin1(kQuestionChild), hold);
        child.setProcessEnvironment(environment);
        // QtTest reports a fatal message in its log, on the output.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), zentest::childArguments({QStringLiteral("askInChild")}));
        QVERIFY(child.waitForFinished(60000));
        const QByteArray errors = child.readAll();
        // Either a crash or a nonzero exit code counts as stopped. The message is checked
        // separately below, so a child that fails for some other reason does not pass as a stop.
        QCOMPARE(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0, stops);
        QCOMPARE(errors.contains("A test question asked with the engine lock held by tst_QTimerLocker holder"), stops);
    }
    void askInChild()
    {
        const QString hold = qEnvironmentVariable(kQuestionChild);
        // An unset variable reads as an empty string, so this catches askInChild being run as an
        // ordinary case of the parent.
        if (hold.isEmpty())
            ZEN_RUNS_IN_CHILD_ONLY("runs in the child of questionsWaitForAFreeLock");
        std::optional<QTimerLocker> outer;
        std::optional<QTimerLocker> inner;
        std::optional<QTimerLocker::IntendedPause> pause;
        // "held", "nested" and "paused" all take this lock; the last two then add something on top
        // of it.
        if (hold != QLatin1String("free"))
            outer.emplace("tst_QTimerLocker holder");
        if (hold == QLatin1String("nested"))
            inner.emplace("tst_QTimerLocker inner");
        if (hold == QLatin1String("paused"))
            pause.emplace();
        // For "held" and "nested" the process is expected to end in this call; for "free" and
        // "paused" it returns and the slot passes.
        QTimerLocker::checkFreeForQuestion("A test question");
    }

    // A pass of the event loop serves nothing while this thread holds the
    // lock, at any depth; the lock held by another thread does not hold
    // this one's events back. The event stays posted until the lock goes.
    void processEventsOnlyWhenFree_data()
    {
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("otherThread");
        QTest::addColumn<bool>("served");
        QTest::newRow("free") << 0 << false << true;
        QTest::newRow("held") << 1 << false << false;
        QTest::newRow("held twice") << 2 << false << false;
        QTest::newRow("held by another thread") << 1 << true << true;
    }
    void processEventsOnlyWhenFree()
    {
        QFETCH(int, depth);
        QFETCH(bool, otherThread);
        QFETCH(bool, served);
        QObject receiver;
        int calls = 0;
        // A queued call is posted to this thread's event queue, so calls can change only when a
        // pass of the event loop delivers it.
        QMetaObject::invokeMethod(
            &receiver, [&calls] { ++calls; }, Qt::QueuedConnection);

        QSemaphore taken;
        QSemaphore release;
        std::unique_ptr<QThread> holder;
        std::vector<std::unique_ptr<QTimerLocker>> lockers;
        if (otherThread) {
            // The thread keeps the lock until release is signalled. It uses both semaphores by
            // reference, so it has to end before they go out of scope.
            holder.reset(QThread::create([&] {
                QTimerLocker l("tst_QTimerLocker other thread");
                taken.release();
                release.acquire();
            }));
            holder->start();
            // Without this handshake the passes below could run before the other thread has the
            // lock, and the row would test the free case.
            taken.acquire();
        } else {
            for (int i = 0; i < depth; ++i)
                lockers.push_back(std::make_unique<QTimerLocker>("tst_QTimerLocker holder"));
        }
        QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
        QTimerLocker::processEventsWhenFree();
        QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents, 10);
        // The value is stored now and compared after the release: a failing QCOMPARE returns from
        // the function, which would leave the holder thread blocked on its semaphore.
        const int seenWhileHeld = calls;
        // Innermost first, as scopes end.
        while (!lockers.empty())
            lockers.pop_back();
        if (holder) {
            release.release();
            QVERIFY(holder->wait(60000));
        }
        QCOMPARE(seenWhileHeld, served ? 1 : 0);
        // With depth 2, seenWhileHeld is 0 and this pass brings calls to 1. In the free row the
        // event was already served, and calls stays at 1 because it was posted once.
        QTimerLocker::processEventsWhenFree();
        QCOMPARE(calls, 1);
    }

    // A handler holding the lock calls project operations that take it again.
    void nestingOnOneThread()
    {
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
        QVERIFY(freeForOtherThreads());
        {
            QTimerLocker outer("Handler::onClick ");
            QCOMPARE(QByteArray(QTimerLocker::holder()), QByteArray("Handler::onClick "));
            {
                QTimerLocker inner("CZentrova5Project::addScene ");
                QTimerLocker innermost("CShow::RenderFixtureBeams");
                // The label belongs to the outermost locker; nested ones leave it alone.
                QCOMPARE(QByteArray(QTimerLocker::holder()), QByteArray("Handler::onClick "));
                QVERIFY(!freeForOtherThreads());
            }
            QCOMPARE(QByteArray(QTimerLocker::holder()), QByteArray("Handler::onClick "));
            // Two of three lockers are gone by now, and the lock has to stay taken until the
            // outermost one ends.
            QVERIFY(!freeForOtherThreads());
        }
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
        QVERIFY(freeForOtherThreads());
    }

    // Every locker counts as an edit, nested ones too, from whichever
    // thread; only the engine tick's own hold does not, while a locker
    // taken inside it does.
    void editHoldsCountEveryLockerButTheTick()
    {
        // The count runs on through the whole process, so the checks are relative to its value
        // here.
        const quint64 start = QTimerLocker::editHolds();
        {
            QTimerLocker outer("Handler::onClick ");
            QTimerLocker inner("CZentrova5Project::addScene ");
        }
        QCOMPARE(QTimerLocker::editHolds(), start + 2);
        std::unique_ptr<QThread> other(QThread::create([] { QTimerLocker edit("Osc::action "); }));
        other->start();
        other->wait();
        QCOMPARE(QTimerLocker::editHolds(), start + 3);
        {
            QTimerLocker tick("QVexTimerWorker::processFunction ", QTimerLocker::EngineTick);
            QCOMPARE(QByteArray(QTimerLocker::holder()), QByteArray("QVexTimerWorker::processFunction "));
            // Still start + 3: the tick's own hold added nothing. The nested locker that follows
            // makes it start + 4.
            QCOMPARE(QTimerLocker::editHolds(), start + 3);
            QTimerLocker nested("CZentrova5Project::addScene ");
        }
        QCOMPARE(QTimerLocker::editHolds(), start + 4);
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
    }

    void unlabelledHolderStillShows()
    {
        {
            QTimerLocker l(nullptr);
            // A null label must not make a held lock look free, since a null holder is what the
            // other cases read as nobody holding it.
            QVERIFY(QTimerLocker::holder() != nullptr);
            QTimerLocker nested("Nested::call ");
            QCOMPARE(QByteArray(QTimerLocker::holder()), QByteArray());
        }
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
    }

    // The tick thread waits while the GUI thread edits, and sees the whole
    // edit once it gets in.
    void otherThreadWaitsForTheHolder()
    {
        // An optional lets the lock be dropped in mid-function, while the tick thread is waiting
        // for it.
        std::optional<QTimerLocker> gui;
        gui.emplace("Gui::edit ");
        int editStep = 0; // guarded by the engine lock

        bool couldTakeWhileHeld = true;
        QByteArray holderSeenWhileWaiting;
        int editStepSeenInside = -1;
        QByteArray holderSeenInside;
        QSemaphore aboutToWait;

        std::unique_ptr<QThread> tick(QThread::create([&] {
            couldTakeWhileHeld = QTimerLocker::mutex().tryLock();
            if (couldTakeWhileHeld)
                QTimerLocker::mutex().unlock();
            holderSeenWhileWaiting = QTimerLocker::holder();
            // This has to come before the locker below. That one blocks until gui is reset, and
            // the main thread does not get that far until it is signalled.
            aboutToWait.release();
            QTimerLocker l("QVexTimerWorker::processFunction ");
            editStepSeenInside = editStep;
            holderSeenInside = QTimerLocker::holder();
        }));
        tick->start();
        aboutToWait.acquire();
        for (int i = 0; i < 1000; ++i)
            ++editStep;
        // True whether the thread is already blocked or just about to be, as it cannot end without
        // the lock.
        QVERIFY(!tick->isFinished());
        gui.reset();
        QVERIFY(tick->wait(60000));

        QVERIFY(!couldTakeWhileHeld);
        QCOMPARE(holderSeenWhileWaiting, QByteArray("Gui::edit "));
        QCOMPARE(editStepSeenInside, 1000);
        QCOMPARE(holderSeenInside, QByteArray("QVexTimerWorker::processFunction "));
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
    }

    // Threads that nest lockers around a plain counter never lose an update.
    void excludesAcrossThreads()
    {
        constexpr int threadCount = 4;
        constexpr int rounds = 5000;
        long counter = 0;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back(QThread::create([&counter] {
                for (int i = 0; i < rounds; ++i) {
                    QTimerLocker outer("Worker::outer ");
                    // The read and the write sit on either side of a nested lock. If taking or
                    // ending the inner locker let another thread in, both could read 7 and both
                    // write 8, losing one update.
                    const long seen = counter;
                    QTimerLocker inner("Worker::inner ");
                    counter = seen + 1;
                }
            }));
        }
        for (auto &t : threads)
            t->start();
        for (auto &t : threads)
            QVERIFY(t->wait(60000));
        // 4 threads of 5000 rounds must give exactly 20000; a lost update leaves it lower.
        QCOMPARE(counter, long(threadCount * rounds));
        // After 20000 nested pairs, one release too few would leave the lock taken here.
        QVERIFY(freeForOtherThreads());
    }
};

ZEN_TEST_GUILESS_MAIN(TestQTimerLocker)
#include "tst_QTimerLocker.moc"
