/*
 * Checks that fitThreadPoolToAllowedCpus() brings the global thread pool down to the number of
 * CPUs the scheduler allows, and returns the limit it leaves. A row narrows the affinity mask,
 * sets the pool's limit, then makes the call. Mask and limit both outlive a row, so the values
 * recorded once at the start are put back after each one.
 */
#include <QtTest>

#include "ThreadPoolFit.h"
#include "ZenTestMain.h"

#include <QThreadPool>

#include <sched.h>

namespace {

// The first n CPUs of a set, in the set's own order.
cpu_set_t firstOf(const cpu_set_t &set, int n)
{
    cpu_set_t out;
    CPU_ZERO(&out);
    // Stops as soon as n CPUs are copied. A set with fewer than n comes back whole, which the test
    // rules out by skipping such rows first.
    for (int cpu = 0; cpu < CPU_SETSIZE && n > 0; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            CPU_SET(cpu, &out);
            --n;
        }
    }
    return out;
}

} // namespace

class TestThreadPoolFit : public QObject
{
    Q_OBJECT

    cpu_set_t m_allowed;
    int m_default = 0;

private slots:
    void initTestCase()
    {
        CPU_ZERO(&m_allowed);
        QVERIFY(::sched_getaffinity(0, sizeof m_allowed, &m_allowed) == 0);
        m_default = QThread::idealThreadCount();
    }

    // Also runs after a failed or skipped row, so a narrowed mask never becomes the next row's
    // starting point.
    void cleanup()
    {
        ::sched_setaffinity(0, sizeof m_allowed, &m_allowed);
        QThreadPool::globalInstance()->setMaxThreadCount(m_default);
    }

    void poolKeepsToTheAllowedCpus_data()
    {
        QTest::addColumn<int>("cpus");      // allowed to the process; 0: as it was started
        QTest::addColumn<int>("poolBefore"); // 0: the pool's own default
        QTest::addColumn<int>("expected");   // -1: the smaller of the allowed CPUs and the pool before

        QTest::newRow("one cpu") << 1 << 0 << -1;
        QTest::newRow("two cpus") << 2 << 0 << -1;
        QTest::newRow("as started") << 0 << 0 << -1;
        QTest::newRow("a pool already smaller is not raised") << 0 << 1 << 1;
        QTest::newRow("a larger pool asked for is cut") << 1 << 64 << 1;
    }

    void poolKeepsToTheAllowedCpus()
    {
        QFETCH(int, cpus);
        QFETCH(int, poolBefore);
        QFETCH(int, expected);
        const int available = CPU_COUNT(&m_allowed);
        if (cpus > available)
            QSKIP("fewer CPUs allowed to this test than the row needs");
        if (cpus > 0) {
            const cpu_set_t some = firstOf(m_allowed, cpus);
            QVERIFY(::sched_setaffinity(0, sizeof some, &some) == 0);
        }
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(poolBefore > 0 ? poolBefore : m_default);
        // Read before the call under test, since the call may lower it. One CPU and a limit of 64
        // must give 1; a limit of 1 stays 1 however many CPUs are allowed.
        const int before = pool->maxThreadCount();
        const int allowed = cpus > 0 ? cpus : available;
        if (expected < 0)
            expected = qMin(allowed, before);

        QCOMPARE(fitThreadPoolToAllowedCpus(), expected);
        QCOMPARE(pool->maxThreadCount(), expected);
    }
};

ZEN_TEST_GUILESS_MAIN(TestThreadPoolFit)
#include "tst_ThreadPoolFit.moc"
