/*
 * Checks the arithmetic of a timeline manager: which tick scale it picks, how pixels map to times,
 * how times snap to grid lines and frames, and how the view and length change on scrolling, on a
 * new scene duration or when following playback. Apart from newManager, each test is a pair: QTest
 * runs the slot once for each row that its _data partner adds. The slot fetches the columns by
 * name, sets up a fresh RigManager with a view, tempo or scene, and compares the results with the
 * row. Times are in milliseconds throughout.
 */
#include "ZenTestMain.h"

#include "TimeLineManagerRig.h"

#include <QtTest>

// The "expected" column of beatScales_data holds this type, and QTest columns need a type known to
// QMetaType.
Q_DECLARE_METATYPE(QVector<double>)

class TestTimeLineGenericManager : public QObject
{
    Q_OBJECT

    static QVector<double> intervals(const QVector<STimeLineScale> &scales)
    {
        QVector<double> values;
        for (const STimeLineScale &scale : scales)
            values << scale.interval;
        return values;
    }

private slots:
    // Uses a plain QtTimeLineManager, so the values are its own defaults, with no size, view or
    // scene set beforehand.
    void newManager()
    {
        QtTimeLineManager manager;
        QCOMPARE(manager.viewStart().msecs(), 0);
        QCOMPARE(manager.viewEnd().msecs(), 40);
        QCOMPARE(manager.editTime().msecs(), -40);
        QCOMPARE(manager.tempo(), 120.0);
        QCOMPARE(manager.timeScales().size(), 20);
        QCOMPARE(manager.colorCount(), 63);
        QCOMPARE(manager.metricCount(), 51);
        QCOMPARE(manager.icons().size(), 52);
        QVERIFY(manager.selectedBlocks().isEmpty());
        QVERIFY(manager.clipboardBlocks(false).isEmpty());
        QVERIFY(manager.allowsOverlap());
        QVERIFY(manager.snapToGrid());
        QVERIFY(!manager.stretchOnResize());

        // No scale is chosen before the view's first resize.
        double interval = -1.0;
        int count = -1;
        // The index -1 means no scale, and the interval passed in keeps its old value. With no
        // grid to snap to, nearestGridTime below hands 1234 back unchanged.
        QCOMPARE(manager.currentScale(interval, count), -1);
        QCOMPARE(interval, -1.0);
        QCOMPARE(manager.nearestGridTime(VEXTime::fromMSecs(1234), VEXTime(), VEXTime::fromMSecs(-1)).msecs(), 1234);
        manager.setLength(VEXTime::fromMSecs(10000));
        // Even without a scale, one step moves the view by 40 ms.
        manager.scrollBy(1);
        QCOMPARE(manager.viewStart().msecs(), 40);
    }

    void beatScales_data()
    {
        QTest::addColumn<double>("tempo");
        QTest::addColumn<QVector<double>>("expected");

        // A beat lasts 60000 / tempo, here 500 ms. The list holds a quarter, a half and a whole
        // beat, then the whole beat again, doubled at each later entry up to 512 beats, or 256000
        // ms.
        QTest::newRow("120 BPM") << 120.0
                                 << QVector<double>{125,   250,   500,   500,    1000,   2000,  4000,
                                                    8000,  16000, 32000, 64000, 128000, 256000};
        // A tempo of zero has no beat length of its own, so the result must equal that for 120
        // BPM.
        QTest::newRow("0 BPM takes a 500 ms beat") << 0.0
                                                   << QVector<double>{125,   250,   500,   500,    1000,   2000,  4000,
                                                                      8000,  16000, 32000, 64000, 128000, 256000};
        QTest::newRow("90 BPM") << 90.0
                                << QVector<double>{666.666 / 4, 666.666 / 2, 666.666, 666.666, 1333.333, 2666.666, 5333.333,
                                                   10666.666, 21333.333, 42666.666, 85333.333, 170666.666, 341333.333};
    }

    void beatScales()
    {
        QFETCH(double, tempo);
        QFETCH(QVector<double>, expected);

        RigManager manager;
        manager.setTempo(tempo);
        const QVector<double> got = intervals(manager.beatScales());
        // QCOMPARE leaves the test on a mismatch, so the loop below can't index past the end of
        // either list.
        QCOMPARE(got.size(), expected.size());
        // The expected values for 90 BPM are cut to three decimals, hence the tolerance. A failure
        // prints the index of the entry.
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(std::abs(got.at(i) - expected.at(i)) < 0.01, qPrintable(QString::number(i)));
        // In the first three entries count times interval is one beat: 4 x 125, 2 x 250 and 1 x
        // 500 at 120 BPM. From the fourth on, the count is 4, which tells the two 500 ms entries
        // apart.
        const QVector<int> counts = {4, 2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
        for (int i = 0; i < counts.size(); ++i)
            QCOMPARE(manager.beatScales().at(i).count, counts.at(i));
    }

    void chooseScale_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("viewEnd");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("interval");

        QTest::newRow("0.6 s") << 0 << 600 << 1085 << 0 << 40.0;
        // A width of 1085 leaves 1000 pixels once the 85 of the header are taken off, so 10 s
        // gives 0.1 pixels per ms and a 200 ms tick is 20 pixels wide.
        QTest::newRow("10 s") << 0 << 10000 << 1085 << 2 << 200.0;
        QTest::newRow("10 h") << 0 << 36000000 << 1085 << 15 << 600000.0;
        // Entries 2 and 3 of the beat scales both have an interval of 500, so the index is what
        // shows that the one with count 4 was chosen.
        QTest::newRow("beats over 10 s") << 1 << 10000 << 1085 << 3 << 500.0;
        // No pixels remain beside the header, and the last of the 20 scales is the result.
        QTest::newRow("no wider than the header") << 0 << 10000 << 85 << 19 << 14400000.0;
    }

    void chooseScale()
    {
        QFETCH(int, mode);
        QFETCH(int, viewEnd);
        QFETCH(int, width);
        QFETCH(int, index);
        QFETCH(double, interval);

        RigManager manager;
        manager.setScaleMode(mode);
        manager.setSize(QSize(width, 300));
        manager.setView(0, viewEnd);
        double got = 0.0;
        int count = 0;
        QCOMPARE(manager.currentScale(got, count), index);
        QCOMPARE(got, interval);
    }

    void conversions_data()
    {
        QTest::addColumn<int>("viewStart");
        QTest::addColumn<int>("viewEnd");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("time");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("back");

        QTest::newRow("absolute") << 0 << 10000 << 1085 << 1000 << false << 100.0 << 1000;
        // Relative positions count from the view's start: (3000 - 2000) x 0.1 = 100. The absolute
        // row below leaves the start out, giving 3000 x 0.1 = 300.
        QTest::newRow("relative to a scrolled view") << 2000 << 12000 << 1085 << 3000 << true << 100.0 << 3000;
        QTest::newRow("absolute in a scrolled view") << 2000 << 12000 << 1085 << 3000 << false << 300.0 << 3000;
        // With no time span or no usable width there is no ratio to convert by. Any time then maps
        // to x = 0, and going back yields the view's start, not the time put in.
        QTest::newRow("empty range") << 5000 << 5000 << 1085 << 3000 << true << 0.0 << 5000;
        QTest::newRow("no wider than the header") << 2000 << 12000 << 80 << 3000 << true << 0.0 << 2000;
    }

    void conversions()
    {
        QFETCH(int, viewStart);
        QFETCH(int, viewEnd);
        QFETCH(int, width);
        QFETCH(int, time);
        QFETCH(bool, relative);
        QFETCH(double, x);
        QFETCH(int, back);

        RigManager manager;
        manager.setSize(QSize(width, 300));
        manager.setView(viewStart, viewEnd);
        QCOMPARE(manager.timeToX(VEXTime::fromMSecs(time), relative), x);
        // Converts the expected x, not the computed one, so each direction is checked on its own.
        QCOMPARE(manager.xToTime(x, relative).msecs(), back);
    }

    void snapping_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("tempo");
        QTest::addColumn<bool>("snap");
        QTest::addColumn<bool>("frames");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("expected");

        // 1000 and 1040 are neighbouring lines with their midpoint at 1020, so 1019 goes down and
        // 1021 goes up.
        QTest::newRow("40 ms grid, down") << 0 << 120.0 << true << true << 1019 << 1000;
        QTest::newRow("40 ms grid, up") << 0 << 120.0 << true << true << 1021 << 1040;
        QTest::newRow("40 ms grid without frames") << 0 << 120.0 << true << false << 1019 << 1000;
        QTest::newRow("frames inert with snap off") << 0 << 120.0 << false << true << 1019 << 1019;
        // At 100 BPM a beat is 600 ms and a quarter of it 150. The lines around 1019 are 900 and
        // 1050, and 1050 is nearer.
        QTest::newRow("150 ms beat grid") << 1 << 100.0 << true << false << 1019 << 1050;
        // The grid comes first, then the frame: 1019 goes to 1050, and 1050 to the 40 ms multiple
        // 1040. Rounding 1019 straight to a frame would give 1000.
        QTest::newRow("150 ms beat grid to a frame") << 1 << 100.0 << true << true << 1019 << 1040;
    }

    void snapping()
    {
        QFETCH(int, mode);
        QFETCH(double, tempo);
        QFETCH(bool, snap);
        QFETCH(bool, frames);
        QFETCH(int, time);
        QFETCH(int, expected);

        // 1 px is 1 ms here.
        RigManager manager;
        manager.setScaleMode(mode);
        manager.setTempo(tempo);
        manager.setView(0, 1000);
        manager.setSnapToGrid(snap);
        manager.setSnapToFrames(frames);
        QCOMPARE(manager.xToSnappedTime(double(time), true).msecs(), expected);
    }

    void nearestGridTime_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("expected");

        // A maximum of -1 sets no upper limit. The midpoint between the lines at 500 and 1000 is
        // 750.
        QTest::newRow("no offset, down") << 0 << 740 << 0 << -1 << 500;
        QTest::newRow("no offset, up") << 0 << 760 << 0 << -1 << 1000;
        QTest::newRow("offset 250, first line") << 250 << 300 << 0 << -1 << 250;
        QTest::newRow("offset 250, between") << 250 << 600 << 0 << -1 << 750;
        // The offset shifts the whole grid, so lines also run backwards from it: 1200, 700, 200.
        QTest::newRow("offset 1200, line below the offset") << 1200 << 180 << 0 << -1 << 200;
        QTest::newRow("offset 1200, second line below") << 1200 << 650 << 0 << -1 << 700;
        QTest::newRow("offset 1200, at the offset") << 1200 << 1150 << 0 << -1 << 1200;
        // The nearest line, 500, lies below the minimum, so the next one up is taken. The maximum
        // row mirrors this: 1000 exceeds 900, which leaves 500.
        QTest::newRow("minimum") << 0 << 740 << 600 << -1 << 1000;
        QTest::newRow("maximum") << 0 << 760 << 0 << 900 << 500;
        // 10000 would be nearest to 9990 but doesn't count as a line, so the result is the one
        // before it.
        QTest::newRow("no line at the length") << 0 << 9990 << 0 << -1 << 9500;
    }

    void nearestGridTime()
    {
        QFETCH(int, offset);
        QFETCH(int, time);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, expected);

        // Beats at 120 BPM over 10 s: a line every 500 ms.
        RigManager manager;
        manager.setScaleMode(1);
        manager.setView(0, 10000);
        manager.setGridOffset(offset);
        QCOMPARE(manager.nearestGridTime(VEXTime::fromMSecs(time), VEXTime::fromMSecs(minimum),
                                         VEXTime::fromMSecs(maximum))
                     .msecs(),
                 expected);
    }

    void scrollBy_data()
    {
        QTest::addColumn<int>("viewStart");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("newStart");
        QTest::addColumn<int>("length");

        QTest::newRow("back at 0") << 0 << -1 << 0 << 10000;
        QTest::newRow("one step forward, at least a frame") << 0 << 1 << 40 << 10040;
        // 100 steps of 2 ms make 200 ms, above the 40 ms minimum that decides the row before. The
        // length grows to the new view end, 10200.
        QTest::newRow("many steps forward") << 0 << 100 << 200 << 10200;
        QTest::newRow("many steps back") << 1000 << -100 << 800 << 11000;
        // 100 - 200 would be negative, so the view stops at 0. Scrolling back leaves the length as
        // it was.
        QTest::newRow("back, not below 0") << 100 << -100 << 0 << 10100;
    }

    void scrollBy()
    {
        QFETCH(int, viewStart);
        QFETCH(int, steps);
        QFETCH(int, newStart);
        QFETCH(int, length);

        // Small ticks of 200 ms in fives: a step scrolls 2 ms, so 40 ms.
        RigManager manager;
        // The length ends exactly where the view does, so any forward scroll has to extend it.
        manager.setLength(VEXTime::fromMSecs(viewStart + 10000));
        manager.setView(viewStart, viewStart + 10000);
        manager.scrollBy(steps);
        QCOMPARE(manager.viewStart().msecs(), newStart);
        QCOMPARE(manager.viewEnd().msecs(), newStart + 10000);
        QCOMPARE(manager.length().msecs(), length);
    }

    void updateLength_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("extent");
        QTest::addColumn<int>("viewEnd");

        // The length is the duration plus a tenth, with durations below 5 s counted as 5 s: 5000 x
        // 1.1 = 5500. The extent is twice the length in whole 40 ms frames: 5500 holds 137 of
        // them, or 5480, which doubles to 10960.
        QTest::newRow("2 s") << 2000 << 0 << 5500 << 10960 << 5500;
        QTest::newRow("100 s") << 100000 << 0 << 110000 << 220000 << 110000;
        QTest::newRow("grows with the scene") << 2000 << 10000 << 11000 << 22000 << 11000;
        // 2 s alone would give 5500, but the length reached with the first duration stays.
        QTest::newRow("never shrinks") << 100000 << 2000 << 110000 << 220000 << 110000;
    }

    void updateLength()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(int, length);
        QFETCH(int, extent);
        QFETCH(int, viewEnd);

        RigScene rig;
        rig.scene->setDuration(VEXTime::fromMSecs(first));
        // Declared after the rig, so the manager is destroyed before the scene it was given.
        RigManager manager;
        QVERIFY(manager.setScene(rig.scene.get()));
        // A second duration of 0 means the row checks what setScene alone sets up.
        if (second > 0) {
            // A view beyond the length is trimmed to it.
            manager.setView(0, 500000);
            rig.scene->setDuration(VEXTime::fromMSecs(second));
            manager.refreshLength();
        }
        QCOMPARE(manager.viewStart().msecs(), 0);
        QCOMPARE(manager.length().msecs(), length);
        QCOMPARE(manager.extent().msecs(), extent);
        QCOMPARE(manager.viewEnd().msecs(), viewEnd);
        // The view spans the length, not the longer extent, and that already counts as fully
        // visible.
        QCOMPARE(manager.visibleFraction(), 1.0);
    }

    void followCurrentTime_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<int>("viewStart");

        QTest::newRow("inside") << 3000 << false << 2000;
        // Outside the view, the position becomes the new start and the 4000 ms span is kept: 9000
        // gives a view from 9000 to 13000.
        QTest::newRow("before") << 1000 << true << 1000;
        QTest::newRow("after") << 9000 << true << 9000;
    }

    void followCurrentTime()
    {
        QFETCH(int, position);
        QFETCH(bool, moved);
        QFETCH(int, viewStart);

        RigScene rig;
        rig.scene->setDuration(VEXTime::fromMSecs(20000));
        RigManager manager;
        manager.setScene(rig.scene.get());
        manager.setView(2000, 6000);
        // Only the scene's time moves here; the view is adjusted by the followCurrentTime call
        // below, which returns whether it had to move.
        rig.scene->seek(VEXTime::fromMSecs(position));
        QCOMPARE(manager.followCurrentTime(), moved);
        QCOMPARE(manager.viewStart().msecs(), viewStart);
        QCOMPARE(manager.viewEnd().msecs(), viewStart + 4000);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included here, after
// the definition.
ZEN_TEST_MAIN(TestTimeLineGenericManager)
#include "tst_TimeLineGenericManager.moc"
