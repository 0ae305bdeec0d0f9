/*
 * Checks how a timer trigger moves between its comma-separated text, its ten number fields and the
 * month/day and hour/minute pairs read from them. The parsing and clock tests run once per row of
 * their _data slot, while the others build a trigger directly. Each test makes its own triggers,
 * so no state passes between them and their order doesn't matter. Dates are packed as month * 100
 * + day and clock times as minutes since midnight.
 */
#include "CTimeTrigger.h"
#include "ZenTestMain.h"

#include <QtTest>

class tst_CTimeTrigger : public QObject
{
    Q_OBJECT

private slots:
    void defaultText()
    {
        // The defaults 720 and 1439 are 12:00 and 23:59.
        QCOMPARE(CTimeTrigger().toText(), QStringLiteral("4,1,0,0,720,1439,10,0,0,0"));
    }

    // Each row: the stored text, then the ten fields in text order (date
    // kind, time kind, date 1, date 2, time 1, time 2, interval, reserved 1,
    // reserved 2, sun) and the text the trigger writes back.
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<QString>("written");

        QTest::newRow("sunrise, 12 March to 24 December")
            << "1,4,312,1224,0,0,0,0,0,1" << QList<int>{1, 4, 312, 1224, 0, 0, 0, 0, 0, 1}
            << "1,4,312,1224,0,0,0,0,0,1";
        QTest::newRow("reserved values travel")
            << "2,2,1232,0,810,0,5,7,9,0" << QList<int>{2, 2, 1232, 0, 810, 0, 5, 7, 9, 0}
            << "2,2,1232,0,810,0,5,7,9,0";
        // Once no comma is left, the rest stands for every remaining field.
        QTest::newRow("two values") << "4,1" << QList<int>{4, 1, 1, 1, 1, 1, 1, 1, 1, 1}
                                    << "4,1,1,1,1,1,1,1,1,1";
        QTest::newRow("one value") << "2" << QList<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2}
                                   << "2,2,2,2,2,2,2,2,2,2";
        QTest::newRow("empty") << "" << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0} << "0,0,0,0,0,0,0,0,0,0";
        // A field that can't be read becomes 0 but keeps its place, so the 3 after the empty field
        // still lands in date 2.
        QTest::newRow("not numbers") << "x,1,,3,a,5,6,7,8,9" << QList<int>{0, 1, 0, 3, 0, 5, 6, 7, 8, 9}
                                     << "0,1,0,3,0,5,6,7,8,9";
        // Surplus values all end up in the last field, which then reads 0.
        QTest::newRow("eleven values") << "4,1,0,0,720,1439,10,0,0,1,5"
                                       << QList<int>{4, 1, 0, 0, 720, 1439, 10, 0, 0, 0}
                                       << "4,1,0,0,720,1439,10,0,0,0";
    }

    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, fields);
        QFETCH(QString, written);
        const CTimeTrigger t(text);
        // The getters must stand in text order, since the comparison with the row's fields goes by
        // position.
        const QList<int> read{t.dateKind(), t.timeKind(), t.date1Value(), t.date2Value(), t.time1Value(),
                              t.time2Value(), t.intervalValue(), t.reserved1(), t.reserved2(), t.sun()};
        QCOMPARE(read, fields);
        QCOMPARE(t.toText(), written);
        // Parsing the written text must give an equal trigger, even where the input was short or
        // malformed.
        QCOMPARE(CTimeTrigger(written), t);
    }

    void sunriseOffset()
    {
        const CTimeTrigger t(QStringLiteral("1,4,312,1224,0,0,0,0,0,1"));
        QCOMPARE(t.date1(), qMakePair(3, 12));
        QCOMPARE(t.date2(), qMakePair(12, 24));
        QCOMPARE(t.timeKind(), int(CTimeTrigger::TimeSun));
        QCOMPARE(t.sun(), 1);
        // A sun offset is stored with 720 as its zero point, so a stored 0 means 720 minutes
        // before the event.
        QCOMPARE(int(t.time1Value()) - 720, -720);
    }

    void clockSetters_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("stored");
        QTest::newRow("in range") << 13 << 30 << 810;
        // 25:75 would make 1575 minutes, but storage stops at 23 * 60 + 59 = 1439.
        QTest::newRow("too late") << 25 << 75 << 1439;
        QTest::newRow("negative") << -1 << -5 << 0;
        // 10 * 60 + 30 = 630, and 630 - 720 = -90 minutes.
        QTest::newRow("minus 1 h 30 as sun offset") << 10 << 30 << 630;
    }

    void clockSetters()
    {
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, stored);
        CTimeTrigger t;
        t.setTime1(hours, minutes);
        t.setTime2(hours, minutes);
        t.setInterval(hours, minutes);
        QCOMPARE(int(t.time1Value()), stored);
        QCOMPARE(int(t.time2Value()), stored);
        QCOMPARE(int(t.intervalValue()), stored);
        // The pair is expected from the stored minutes, not the input, so the clamped row gives 23
        // and 59.
        QCOMPARE(t.time1(), qMakePair(stored / 60, stored % 60));
    }

    void dates()
    {
        CTimeTrigger t;
        t.setDate1(12, 32); // every Sunday in December
        t.setDate2(0, 40 + 10 * 4 + 6); // the last Saturday of any month
        // The time kind is passed first here, whereas the text starts with the date kind.
        t.setKinds(CTimeTrigger::TimeOnce, CTimeTrigger::DateBetween);
        QCOMPARE(int(t.date1Value()), 1232);
        QCOMPARE(t.date1(), qMakePair(12, 32));
        QCOMPARE(t.date2(), qMakePair(0, 86));
        QCOMPARE(t.toText(), QStringLiteral("1,2,1232,86,720,1439,10,0,0,0"));
        // No bounds on dates: what the dialog gives is stored.
        t.setDate1(13, 99);
        // 13 * 100 + 99 = 1399.
        QCOMPARE(int(t.date1Value()), 1399);
    }
};

ZEN_TEST_APPLESS_MAIN(tst_CTimeTrigger)
#include "tst_CTimeTrigger.moc"
