/*
 * Checks a panel of six indicators that light up when flashed and go dark at most 150 ms later,
 * without waiting in real time. A rig replaces the widget's clock with a number and delivers the
 * expiry timer's timeout by hand, so a timing case is just a list of moments to flash and to look.
 * The painting and tooltip tests rely on fixed geometry instead: a 16 by 24 widget holding two
 * columns of three squares. One style object supplies the unlit colour for the whole run.
 */
#include "ControlGestures.h"
#include "QInputIndicatorWidget.h"
#include "QVexStyle.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

const QColor kDark(30, 30, 30);

class IndicatorTableStyle : public QVexStyle
{
public:
    // Entries other than 26 are light grey, so a square painted from a wrong index fails the
    // comparison with kDark.
    IndicatorTableStyle() { m_colors.fill(QColor(200, 200, 200), 60); m_colors[26] = kDark; }
};

// The widget on a clock the test sets; its timer is fired when the clock
// reaches the moment the timer was set for.
struct IndicatorRig
{
    QInputIndicatorWidget widget;
    qint64 now = 0;
    // -1 stands for a timer that is not running; otherwise this is a moment on the scale of `now`.
    qint64 due = -1;

    IndicatorRig()
    {
        // The lambda keeps the rig's address, so a rig has to stay where it was built.
        widget.setClock([this] { return now; });
    }

    void rearm()
    {
        // interval() is the full length, not the time left, so the sum is right only just after
        // the widget has started its timer at `now`.
        QTimer* timer = widget.expiryTimer();
        due = timer->isActive() ? now + timer->interval() : -1;
    }

    void flash(int index)
    {
        widget.flash(index);
        rearm();
    }

    void advanceTo(qint64 t)
    {
        // One advance may cross several expiries, because a timeout can arm the timer for the next
        // flash. With `<=`, an expiry at exactly t has happened before the test looks.
        while (due >= 0 && due <= t) {
            // The clock must stand at the due moment while the handler runs; at t the widget would
            // see later flashes as expired too.
            now = due;
            // timeout is a private signal of QTimer, so it is invoked by name through the
            // meta-object.
            QVERIFY(QMetaObject::invokeMethod(widget.expiryTimer(), "timeout"));
            rearm();
        }
        now = t;
    }
};

// Centre of indicator i: two columns of three squares of 6 with gaps of 2,
// one pixel in from the corner.
QPoint centreOf(int i)
{
    // Indices run down a column first: indicator 4 is in column 1, row 1, which gives (12, 12).
    return QPoint((i / 3) * 8 + 4, (i % 3) * 8 + 4);
}

} // namespace

class tst_QInputIndicatorWidget : public QObject
{
    Q_OBJECT

    IndicatorTableStyle* m_style = nullptr;

private slots:
    // The widgets are locals of their tests, so they are gone before the cleanup deletes the
    // style.
    void initTestCase() { m_style = new IndicatorTableStyle; }
    void cleanupTestCase() { delete m_style; }

    void flashRunsOut_data()
    {
        QTest::addColumn<QList<int>>("flashes");
        // Moments to look at, and whether the indicator is lit then.
        QTest::addColumn<QList<int>>("moments");
        QTest::addColumn<QList<bool>>("lit");

        // A flash covers 0 up to but not including 150: lit at 149, dark at 150.
        QTest::newRow("one flash") << QList<int>{0} << QList<int>{0, 149, 150, 400}
                                   << QList<bool>{true, true, false, false};
        // The second flash does not make the first last longer.
        QTest::newRow("two flashes 100 ms apart")
            << QList<int>{0, 100} << QList<int>{100, 149, 150, 200, 249, 250}
            << QList<bool>{true, true, false, false, false, false};
        // Lit again at 200: the flash of 100 still runs and darkens it at 250.
        QTest::newRow("a third flash after the dark")
            << QList<int>{0, 100, 200} << QList<int>{150, 200, 249, 250, 349, 350}
            << QList<bool>{false, true, true, false, false, false};
        QTest::newRow("flashes far apart") << QList<int>{0, 500} << QList<int>{150, 499, 500, 649, 650}
                                           << QList<bool>{false, false, true, true, false};
    }

    void flashRunsOut()
    {
        QFETCH(QList<int>, flashes);
        QFETCH(QList<int>, moments);
        QFETCH(QList<bool>, lit);

        IndicatorRig rig;
        int nextFlash = 0;
        for (int m = 0; m < moments.size(); ++m) {
            // Flashes of the same moment come before the look.
            while (nextFlash < flashes.size() && flashes.at(nextFlash) <= moments.at(m)) {
                // Time moves before the flash, so expiries up to that moment are handled first: a
                // flash at 200 finds the indicator already darkened at 150.
                rig.advanceTo(flashes.at(nextFlash));
                rig.flash(1);
                ++nextFlash;
            }
            rig.advanceTo(moments.at(m));
            QVERIFY2(rig.widget.isLit(1) == lit.at(m), qPrintable(QString::number(moments.at(m))));
            for (int other : {0, 2, 3, 4, 5})
                QVERIFY(!rig.widget.isLit(other));
        }
        // Long after the last expiry, 650 at the latest, the timer must have stopped.
        rig.advanceTo(10000);
        QVERIFY(!rig.widget.expiryTimer()->isActive());
    }

    void kindsRunOutApart()
    {
        // Both indicators share one timer: the timeout at 150 darkens 0 and must leave the timer
        // set for 3 at 250.
        IndicatorRig rig;
        rig.flash(0);
        rig.advanceTo(100);
        rig.flash(3);
        rig.advanceTo(150);
        QVERIFY(!rig.widget.isLit(0));
        QVERIFY(rig.widget.isLit(3));
        rig.advanceTo(250);
        QVERIFY(!rig.widget.isLit(3));
    }

    void indexOutsideChangesNothing()
    {
        IndicatorRig rig;
        // -1 and 6 are the nearest indices on either side of the valid 0 to 5.
        rig.flash(-1);
        rig.flash(6);
        for (int i = 0; i < QInputIndicatorWidget::indicatorCount; ++i)
            QVERIFY(!rig.widget.isLit(i));
        QVERIFY(!rig.widget.expiryTimer()->isActive());
    }

    void paintsLitInItsColour()
    {
        IndicatorRig rig;
        // centreOf depends on this size: two columns and three rows with a pitch of 8.
        QCOMPARE(rig.widget.size(), QSize(16, 24));
        rig.flash(2);
        QImage image = rig.widget.grab().toImage();
        QCOMPARE(image.pixelColor(centreOf(2)), QColor(Qt::red));
        for (int i : {0, 1, 3, 4, 5})
            QCOMPARE(image.pixelColor(centreOf(i)), kDark);

        const QVector<QColor> kinds = {QColor(255, 73, 92),       QColor(0x85, 0x60, 0xA8), QColor(0x10, 0x60, 0x30),
                                       QColor(0x0B, 0x7C, 0xC1), QColor(0x10, 0xBD, 0xCD), QColor(0xF7, 0x91, 0x30)};
        // Five colours are no set of six.
        rig.widget.setColors(kinds.mid(0, 5));
        // Indicator 2 is still lit because the rig's clock has stayed at 0, so a refused set shows
        // as the old red.
        QCOMPARE(rig.widget.grab().toImage().pixelColor(centreOf(2)), QColor(Qt::red));
        rig.widget.setColors(kinds + QVector<QColor>{Qt::white});
        QCOMPARE(rig.widget.grab().toImage().pixelColor(centreOf(2)), QColor(Qt::red));

        rig.widget.setColors(kinds);
        for (int i = 0; i < 6; ++i)
            rig.flash(i);
        image = rig.widget.grab().toImage();
        for (int i = 0; i < 6; ++i)
            QCOMPARE(image.pixelColor(centreOf(i)), kinds.at(i));
    }

    void toolTips_data()
    {
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QString>("tip");
        QTest::newRow("keyboard") << QList<QPoint>{{3, 3}} << "Keyboard input indicator";
        QTest::newRow("midi") << QList<QPoint>{{4, 12}} << "MIDI input indicator";
        // The double space is part of the text and is compared exactly.
        QTest::newRow("touch") << QList<QPoint>{{2, 18}} << "Touch input  indicator";
        QTest::newRow("osc") << QList<QPoint>{{12, 3}} << "OSC input indicator";
        QTest::newRow("dmx") << QList<QPoint>{{10, 13}} << "DMX input indicator";
        QTest::newRow("port") << QList<QPoint>{{14, 21}} << "Port input indicator";
        // Gaps keep the last tip.
        QTest::newRow("into the gap") << QList<QPoint>{{12, 3}, {8, 3}, {12, 8}} << "OSC input indicator";
        // The squares begin at 1 and the last one ends at (14, 22), so both points lie in the
        // outer margin.
        QTest::newRow("never over one") << QList<QPoint>{{0, 0}, {15, 23}} << "";
    }

    void toolTips()
    {
        QFETCH(QList<QPoint>, path);
        QFETCH(QString, tip);
        QInputIndicatorWidget widget;
        // Without tracking Qt sends no move events while no button is held, and the tips would not
        // follow the pointer.
        QVERIFY(widget.hasMouseTracking());
        for (const QPoint& p : path)
            gesture::mouse(&widget, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
        QCOMPARE(widget.toolTip(), tip);
    }
};

ZEN_TEST_MAIN(tst_QInputIndicatorWidget)
#include "tst_QInputIndicatorWidget.moc"
