/*
 * Drives a QtTimeLineTimeControl without a window: a ViewRigManager supplies size, view range,
 * tempo and colours, and the control paints into a QImage. The tests read back the label text, the
 * ruler picture, its dirty flags, the finished pixels and the cue rectangles. Drawing is what
 * brings the kept pictures up to date, so the tests draw before they look at them. Setters called
 * after a draw then show which picture each change makes stale.
 */
#include "ZenTestMain.h"

#include "TimeLineViewRig.h"

#include <QPainter>
#include <QtTest>

class TestTimeLineTimeControl : public QObject
{
    Q_OBJECT

    ViewRigStyle m_style;

private slots:
    void timeLabels_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<QString>("label");
        QTest::newRow("zero") << 0 << "00m00s00";
        // 61234 ms is 1 min, 1 s and 234 ms; the last pair of digits is hundredths of a second, so
        // 234 ms gives 23.
        QTest::newRow("minute") << 61234 << "01m01s23";
        // The 999 ms are cut to 99 and not rounded up, which would carry into the next second and
        // on to the hour.
        QTest::newRow("just under an hour") << 3599999 << "59m59s99";
        // The hours part appears from exactly 3600000 ms on and is left out below that.
        QTest::newRow("an hour") << 3600000 << "1h00m00s00";
        QTest::newRow("past an hour") << 3723450 << "1h02m03s45";
    }

    void timeLabels()
    {
        QFETCH(int, msecs);
        QFETCH(QString, label);
        QCOMPARE(QtTimeLineTimeControl::timeLabel(msecs), label);
    }

    // Between the major ticks beats are labelled only where a step is wider
    // than 100 px: the label colour is looked for right of the first minor
    // tick.
    void beatLabelsOnWideSteps_data()
    {
        QTest::addColumn<int>("stepPixels");
        QTest::addColumn<bool>("labelled");
        // The two widths lie on either side of the 100 px limit.
        QTest::newRow("99 px") << 99 << false;
        QTest::newRow("101 px") << 101 << true;
    }

    void beatLabelsOnWideSteps()
    {
        QFETCH(int, stepPixels);
        QFETCH(bool, labelled);
        ViewRigManager manager;
        manager.setTempo(120.0);
        // At tempo 120 a beat lasts 500 ms, so the 5000 ms in view hold ten beats and each step is
        // stepPixels wide.
        const int width = stepPixels * 10;
        manager.setSize(QSize(int(manager.metric(1)) + width, 300));
        manager.setView(0, 5000);
        manager.setOnlyBeatScale(500, 4);
        // Red marks the colour being looked for; the two others are made blue so that redIn cannot
        // take them for it.
        manager.color(5) = QColor(255, 0, 0);
        manager.color(4) = QColor(0, 0, 255);
        manager.color(3) = QColor(0, 0, 255);

        QtTimeLineTimeControl control(&manager, nullptr);
        control.setRect(QRectF(manager.metric(1), 20, width, 20));
        control.setViewRange(VEXTime(), VEXTime::fromMSecs(5000));
        control.setDuration(VEXTime::fromMSecs(5000));
        control.setExtension(10);
        QImage target(1200, 100, QImage::Format_ARGB32_Premultiplied);
        target.fill(Qt::transparent);
        QPainter painter(&target);
        // The checks read the ruler picture and not target; the draw is there to have that picture
        // built.
        control.draw(&painter);
        painter.end();

        const QImage ruler = control.rulerImage().toImage();
        // Looks for one clearly red pixel in the top 12 rows, from column from up to but not
        // including to. The limits let softened glyph edges count as red while blue and nearly
        // transparent pixels do not.
        auto redIn = [&](int from, int to) {
            for (int y = 0; y < 12; ++y) {
                for (int x = from; x < to; ++x) {
                    const QColor c = ruler.pixelColor(x, y);
                    if (c.alpha() > 100 && c.red() > 100 && c.blue() < 80)
                        return true;
                }
            }
            return false;
        };
        // The major tick at 0 is always labelled.
        QVERIFY(redIn(1, 40));
        // For 99 px this searches columns 100 to 158 and for 101 px columns 102 to 160. Both
        // ranges end before the second minor tick, at 198 or 202, so a label found here belongs to
        // the first one.
        QCOMPARE(redIn(stepPixels + 1, stepPixels + 60), labelled);
    }

    // Separates the two kept pictures: a cursor move may cost a new composition but not a new
    // ruler, and setting values that are already set may cost neither.
    void caches()
    {
        ViewRigManager manager;
        manager.setSize(QSize(1085, 300));
        manager.setView(0, 5000);
        QtTimeLineTimeControl control(&manager, nullptr);
        control.setRect(QRectF(85, 20, 1000, 20));
        control.setViewRange(VEXTime(), VEXTime::fromMSecs(5000));
        QImage target(1100, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        control.draw(&painter);
        QVERIFY(!control.rulerDirty());
        QVERIFY(!control.composedDirty());
        QCOMPARE(control.rulerImage().size(), QSize(1000, 20));

        // The same range and rectangle again must leave the ruler valid.
        control.setViewRange(VEXTime(), VEXTime::fromMSecs(5000));
        control.setRect(QRectF(85, 20, 1000, 20));
        QVERIFY(!control.rulerDirty());
        control.setCursorTime(VEXTime::fromMSecs(1000));
        QVERIFY(!control.rulerDirty());
        QVERIFY(control.composedDirty());
        control.draw(&painter);
        // The extension adds to the ruler's height, 20 + 200 = 220, so here the ruler itself has
        // to be rebuilt.
        control.setExtension(200);
        QVERIFY(control.rulerDirty());
        control.draw(&painter);
        QCOMPARE(control.rulerImage().size(), QSize(1000, 220));
    }

    // The cues and the cursor line are composed over a copy of the ruler in
    // a picture kept from one draw to the next: a control brought to a
    // state draws what a control made in that state draws.
    void composedPictureFollowsChanges_data()
    {
        // In the cue columns -1 means that no cue is inserted; in the cursor columns it is passed
        // on as a time of -1 ms, which stands for no cursor.
        QTest::addColumn<int>("cursorBefore");
        QTest::addColumn<int>("cueBefore");
        QTest::addColumn<int>("cursorAfter");
        QTest::addColumn<int>("cueAfter");
        QTest::newRow("cursor moves") << 1000 << -1 << 3000 << -1;
        QTest::newRow("cursor goes") << 1000 << -1 << -1 << -1;
        QTest::newRow("cue goes, cursor stays") << 1000 << 2000 << 1000 << -1;
        // At 5 ms a pixel the cursor lands 20 px right of the cue.
        QTest::newRow("cursor comes beside a cue") << -1 << 2000 << 2100 << 2000;
    }

    void composedPictureFollowsChanges()
    {
        QFETCH(int, cursorBefore);
        QFETCH(int, cueBefore);
        QFETCH(int, cursorAfter);
        QFETCH(int, cueAfter);
        ViewRigManager manager;
        manager.setSize(QSize(1085, 300));
        manager.setView(0, 5000);
        // Clearing first leaves at most one cue, whatever the control held before, so both
        // controls can be brought to a state by the same calls.
        auto bringTo = [](QtTimeLineTimeControl &control, int cursor, int cue) {
            control.setCursorTime(VEXTime::fromMSecs(cursor));
            control.clearCues();
            if (cue >= 0)
                control.insertCue(TimeLineCue{VEXTime::fromMSecs(cue), QStringLiteral("Cue"), QString(), Qt::red}, -1);
        };
        auto drawn = [](QtTimeLineTimeControl &control) {
            QImage image(1100, 260, QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(40, 50, 60));
            QPainter painter(&image);
            control.draw(&painter);
            return image;
        };
        auto made = [&](QtTimeLineTimeControl &control) {
            control.setRect(QRectF(85, 20, 1000, 20));
            control.setViewRange(VEXTime(), VEXTime::fromMSecs(5000));
            control.setDuration(VEXTime::fromMSecs(4000));
            control.setExtension(200);
        };
        QtTimeLineTimeControl changed(&manager, nullptr);
        made(changed);
        bringTo(changed, cursorBefore, cueBefore);
        // This draw fills the kept picture with the first state; without it the changed control
        // would have nothing old to leave behind.
        const QImage before = drawn(changed);
        bringTo(changed, cursorAfter, cueAfter);
        const QImage after = drawn(changed);

        QtTimeLineTimeControl fresh(&manager, nullptr);
        made(fresh);
        bringTo(fresh, cursorAfter, cueAfter);
        QCOMPARE(after, drawn(fresh));
        // Guards against a comparison that holds only because the change made no visible
        // difference.
        QVERIFY(after != before);
    }

    void cueFlags()
    {
        ViewRigManager manager;
        manager.setSize(QSize(1085, 300));
        manager.setView(0, 10000);
        QtTimeLineTimeControl control(&manager, nullptr);
        control.setRect(QRectF(85, 20, 1000, 20));
        control.insertCue(TimeLineCue{VEXTime::fromMSecs(1000), QStringLiteral("Intro"), QString(), Qt::red}, -1);
        // The live cue width is one pixel: the flag is as narrow.
        QCOMPARE(control.cueRect(0).width(), 1.0);
        // 1000 of 10000 ms over 1000 px is 100, counted from the control's left edge. The hit
        // tests below use view coordinates, so the flag is met at 85 + 100, and 185.5 is the
        // middle of its one pixel.
        QCOMPARE(control.cueRect(0).x(), 100.0);
        QCOMPARE(control.cueAt(QPointF(185.5, 25)), 0);
        QCOMPARE(control.cueAt(QPointF(300, 25)), -1);

        // An index past the end appends the cue, while removing at such an index does nothing.
        control.setCue(TimeLineCue{VEXTime::fromMSecs(2000), QStringLiteral("Verse"), QString(), Qt::blue}, 5);
        QCOMPARE(control.cueCount(), 2);
        control.removeCue(7);
        QCOMPARE(control.cueCount(), 2);
        control.removeCue(0);
        QCOMPARE(control.cueAtIndex(0).name, QStringLiteral("Verse"));
    }
};

ZEN_TEST_MAIN(TestTimeLineTimeControl)
#include "tst_TimeLineTimeControl.moc"
