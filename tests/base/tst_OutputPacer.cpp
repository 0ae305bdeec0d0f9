/*
 * Feeds a row of readiness times to one fresh OutputPacer and compares the offset it returns for
 * each tick. The pacer remembers earlier ticks, so the order within a row matters and rows must
 * not share an instance. Rows are written in microseconds, while the pacer is given and returns
 * values 1000 times finer.
 */
#include <QtTest/QtTest>

#include "OutputPacer.h"
#include "ZenTestMain.h"

namespace {

constexpr qint64 kUs = 1000;
constexpr qint64 kLongest = 15000 * kUs;

QList<qint64> repeated(qint64 value, int times)
{
    QList<qint64> list;
    for (int i = 0; i < times; ++i)
        list << value;
    return list;
}

} // namespace

class TestOutputPacer : public QObject
{
    Q_OBJECT
private slots:
    // Readiness of successive ticks (µs after their grid time) and where
    // their frames are to leave: the latest readiness of the window, plus
    // 0.2 ms and a quarter of it.
    void sendOffsets_data()
    {
        QTest::addColumn<QList<qint64>>("ready");
        QTest::addColumn<QList<qint64>>("sent");
        QTest::newRow("steady work") << QList<qint64>{2000, 2000, 2000} << QList<qint64>{2700, 2700, 2700};
        QTest::newRow("a slower tick holds the ones after it")
            << QList<qint64>{2000, 5000, 2000, 1000} << QList<qint64>{2700, 6450, 6450, 6450};
        QTest::newRow("noise below the latest") << QList<qint64>{3000, 2500, 2900, 2100}
                                                << QList<qint64>{3950, 3950, 3950, 3950};
        QTest::newRow("past the longest offset: at once, the offset kept")
            << QList<qint64>{2000, 20000, 2000} << QList<qint64>{2700, 20000, 2700};
        // 11841 + 200 + 2960.25 is 15001.25, just over the longest offset, so the result is cut to
        // 15000.
        QTest::newRow("the margin would pass the longest") << QList<qint64>{11841, 2000} << QList<qint64>{15000, 15000};
        QTest::newRow("ready at the longest") << QList<qint64>{15000} << QList<qint64>{15000};
        // 15001 leaves at once and must not enter the window: the next tick still gets 3000 + 200
        // + 750 = 3950.
        QTest::newRow("ready past the longest") << QList<qint64>{3000, 15001, 1000}
                                                << QList<qint64>{3950, 15001, 3950};
        // Negative readiness counts as zero, which leaves just the fixed 200.
        QTest::newRow("a clock read before the grid") << QList<qint64>{-500, 0} << QList<qint64>{200, 200};
        // The window is 10 s of ticks: the late one is forgotten after it.
        const QList<qint64> ready = QList<qint64>{6000} + repeated(2000, OutputPacer::kWindow);
        // The 6000 tick gives 6000 + 200 + 1500 = 7700 for kWindow ticks, itself included; the
        // next one falls back to 2700.
        const QList<qint64> sent = repeated(7700, OutputPacer::kWindow) + QList<qint64>{2700};
        QTest::newRow("a late tick is forgotten after the window") << ready << sent;
    }
    void sendOffsets()
    {
        QFETCH(QList<qint64>, ready);
        QFETCH(QList<qint64>, sent);
        OutputPacer pacer(kLongest);
        QList<qint64> got;
        for (qint64 r : ready)
            got << pacer.sendOffset(r * kUs) / kUs;
        QCOMPARE(got, sent);
    }
};

ZEN_TEST_GUILESS_MAIN(TestOutputPacer)
#include "tst_OutputPacer.moc"
