/*
 * Runs PoolShare::forChunks over a range of items and checks that each item is visited exactly
 * once per run, that chunks stay within bounds, and that the number of helpers fits the amount of
 * work. One instance serves 200 rounds, and the visit counters are never reset, so after round n
 * each must read n.
 */
#include <QtTest>

#include "PoolShare.h"
#include "ZenTestMain.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

class TestPoolShare : public QObject
{
    Q_OBJECT

private slots:
    void everyItemOnceAndHelpersOnlyForLargeWork_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("perHelper");   // 0: the caller alone
        QTest::addColumn<int>("poolThreads");
        QTest::addColumn<int>("mostHelpers"); // -1: the pool's threads

        QTest::newRow("nothing") << 0 << 4 << 1 << 4 << 0;
        QTest::newRow("one item") << 1 << 4 << 1 << 4 << 0;
        QTest::newRow("one item per helper, one chunk") << 3 << 4 << 1 << 4 << 0;
        QTest::newRow("below what pays for a helper") << 63 << 4 << 32 << 4 << 0;
        // 64 items make two shares of 32, one for the caller and one for a helper; the 63 above
        // fall short of that.
        QTest::newRow("just enough for one helper") << 64 << 4 << 32 << 4 << 1;
        QTest::newRow("last chunk shorter") << 1001 << 16 << 100 << 4 << -1;
        QTest::newRow("chunks of one item") << 2 << 1 << 1 << 4 << 1;
        QTest::newRow("more helpers wanted than the pool has") << 4096 << 8 << 8 << 2 << 2;
        QTest::newRow("caller alone") << 4096 << 8 << 0 << 4 << 0;
        QTest::newRow("chunk of zero taken as one") << 50 << 0 << 10 << 4 << -1;
    }

    void everyItemOnceAndHelpersOnlyForLargeWork()
    {
        QFETCH(int, count);
        QFETCH(int, chunk);
        QFETCH(int, perHelper);
        QFETCH(int, poolThreads);
        QFETCH(int, mostHelpers);

        QThreadPool pool;
        pool.setMaxThreadCount(poolThreads);
        if (mostHelpers < 0)
            mostHelpers = poolThreads;
        const size_t longest = size_t(qMax(chunk, 1));
        // The trailing parentheses start the counters at zero; the extra slot keeps the array
        // non-empty when count is 0.
        std::unique_ptr<std::atomic<int>[]> visits(new std::atomic<int>[size_t(count) + 1]());
        // Chunks may run on several threads, and QVERIFY inside the lambda would only return from
        // the lambda, so a bad chunk is noted here and checked after the run.
        std::atomic<bool> badChunk{false};

        // The same instance run after run, as a call site uses it tick
        // after tick: a helper of one run must not claim or miss items of
        // the next.
        PoolShare share(&pool);
        int mostSeen = 0;
        for (int round = 1; round <= 200; ++round) {
            share.forChunks(size_t(count), size_t(chunk), size_t(perHelper), [&](size_t first, size_t end) {
                if (first >= end || end > size_t(count) || end - first > longest)
                    badChunk = true;
                for (size_t i = first; i < end; ++i)
                    visits[i].fetch_add(1, std::memory_order_relaxed);
            });
            QVERIFY(!badChunk);
            QVERIFY(share.lastHelpers() <= mostHelpers);
            // The upper limit holds in each round, but a helper is required only in some round, so
            // the largest number seen is kept.
            mostSeen = qMax(mostSeen, share.lastHelpers());
            for (int i = 0; i < count; ++i)
                QCOMPARE(visits[size_t(i)].load(), round);
        }
        // Large work that never woke a helper would leave the caller alone.
        QCOMPARE(mostSeen > 0, mostHelpers > 0);
    }
};

ZEN_TEST_GUILESS_MAIN(TestPoolShare)
#include "tst_PoolShare.moc"
