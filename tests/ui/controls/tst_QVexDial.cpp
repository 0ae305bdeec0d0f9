/*
 * Drives a QVexDial with synthetic mouse, touch, wheel, key and focus events, then checks its
 * value, signals, cursor, tip text and painted pixels. Helpers in the unnamed namespace send the
 * events and sort the pixels of a grabbed image into quarters. Qt Test runs a slot ending in _data
 * first, then calls its partner once per row added there. The tests build their own dials but
 * share the tooltip label, a touch device and the application palette, so initTestCase() must come
 * first and cleanup() puts the palette back.
 */
#include "QTooltipLabel.h"
#include "QVexDial.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QTouchDevice>
#include <QtTest>

#include <cmath>

namespace {

// Where on the dial to grab it; the dial sits clear of the screen's edges so
// that the tip is never pushed aside.
const QPoint kDialPlace(200, 200);
const QPoint kCentre(21, 21);

// QTest::mousePress() sends the event without moving the real cursor, so the cursor is placed
// first. Tests that compare QCursor::pos() with the press point would otherwise see a stale
// position.
void pressAt(QWidget* w, QPoint local, Qt::MouseButton button = Qt::LeftButton)
{
    QCursor::setPos(w->mapToGlobal(local));
    QTest::mousePress(w, button, Qt::NoModifier, local);
}

// A mouse drag step as the platform delivers it: the cursor is there, then
// the move arrives with the button held.
void dragTo(QWidget* w, QPoint local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCursor::setPos(w->mapToGlobal(local));
    // A move has no button that caused it, so the held left button goes in the button state alone.
    // sendEvent() returns after the handler has run, which lets a test check the value on its next
    // line.
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(w, &move);
}

void releaseAt(QWidget* w, QPoint local)
{
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, local);
}

void sendPlain(QWidget* w, QEvent::Type type)
{
    QEvent e(type);
    QCoreApplication::sendEvent(w, &e);
}

// Pixels of one colour family in the four quarters around the centre,
// leaving out a band along the axes where a line's round end may spill over;
// "none" when there is no such pixel even in that band.
QString quartersWith(const QImage& image, const std::function<bool(QColor)>& match, double minRadius,
                     double maxRadius)
{
    // Set before the band test below, so a shape lying wholly in the band gives an empty string
    // while a missing shape gives "none".
    bool any = false;
    const double cx = image.width() / 2.0;
    const double cy = image.height() / 2.0;
    int counts[4] = {0, 0, 0, 0}; // UL, UR, LL, LR
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Measures from the middle of the pixel, with y growing downwards. In a 168 pixel
            // image the centre is 84, so pixel (84, 8) has dx 0.5 and dy -75.5.
            const double dx = x + 0.5 - cx;
            const double dy = y + 0.5 - cy;
            const double r = std::hypot(dx, dy);
            if (r < minRadius || r > maxRadius || !match(image.pixelColor(x, y)))
                continue;
            any = true;
            // Below the centre adds 2 and right of it adds 1, in the order of names: dx = -10, dy
            // = 10 gives index 2, the lower left.
            if (std::abs(dx) >= 4 && std::abs(dy) >= 4)
                ++counts[(dy > 0 ? 2 : 0) + (dx > 0 ? 1 : 0)];
        }
    }
    const char* names[4] = {"UL", "UR", "LL", "LR"};
    QStringList found;
    for (int i = 0; i < 4; ++i) {
        if (counts[i] > 0)
            found << QLatin1String(names[i]);
    }
    return any ? found.join(QLatin1Char(' ')) : QStringLiteral("none");
}

// The limits allow slight blending at an edge: (0, 220, 0) mixed half and half with (40, 40, 40)
// has green 130 and no longer counts.
bool isArcGreen(QColor c)
{
    return c.green() > 150 && c.red() < 80 && c.blue() < 80;
}

bool isNeedleRed(QColor c)
{
    return c.red() > 150 && c.green() < 80 && c.blue() < 80;
}

// The green and red entries suit the two matchers above. The grey and blue ones pass neither, so
// parts painted with them are not counted.
const QVexDial::ColorSet kTestColours = {QColor(40, 40, 40), QColor(220, 0, 0), QColor(0, 0, 200),
                                         QColor(0, 220, 0)};

} // namespace

// QCOMPARE and QVERIFY return from the slot on failure, so anything to be undone after a test
// belongs in cleanup(). Dials live on the stack or under a parent that does, so an early return
// still destroys them.
class tst_QVexDial : public QObject
{
    Q_OBJECT

    QTouchDevice* m_device = nullptr;
    QWidget* m_tipOwner = nullptr;
    QPalette m_palette;

    QString labelText() const { return QTooltipLabel::instance()->text(); }

private slots:
    void initTestCase()
    {
        m_device = QTest::createTouchDevice();
        m_tipOwner = new QWidget;
        QTooltipLabel::createInstance(m_tipOwner);
        QVERIFY(QTooltipLabel::instance());
        m_palette = QGuiApplication::palette();
    }

    void cleanupTestCase()
    {
        // The label goes first, while the widget it was created with still exists.
        QTooltipLabel::destroyInstance();
        delete m_tipOwner;
    }

    // Runs after each test and each data row, failed ones included. Without it the colours
    // installed by colourSets() would carry over into whatever runs next.
    void cleanup() { QApplication::setPalette(m_palette); }

    // The wheel test relies on the page step being equal to the single step, and
    // touchDragFollowsTheFinger() on WA_AcceptTouchEvents, which lets Qt deliver touch events to
    // the widget.
    void defaults()
    {
        QVexDial dial;
        QCOMPARE(dial.size(), QSize(42, 42));
        QCOMPARE(dial.minimum(), 0);
        QCOMPARE(dial.maximum(), 10000);
        QCOMPARE(dial.singleStep(), 100);
        QCOMPARE(dial.pageStep(), 100);
        QVERIFY(!dial.wrapping());
        QVERIFY(dial.testAttribute(Qt::WA_AcceptTouchEvents));
    }

    // Without Shift a pixel is worth 100 and the result lands on a multiple of 100: from 5550 one
    // pixel down gives 5500 and one up gives 5600, not 5450 or 5650. With Shift a pixel is worth 1
    // and the start is not rounded, so 5550 less two pixels gives 5548.
    void dragSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pixelsUp");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<int>("expected");
        QTest::newRow("5500, one pixel down") << 5500 << -1 << false << 5400;
        QTest::newRow("5550, one pixel down lands on the grid") << 5550 << -1 << false << 5500;
        QTest::newRow("5550, one pixel up") << 5550 << 1 << false << 5600;
        QTest::newRow("5500, three pixels up") << 5500 << 3 << false << 5800;
        QTest::newRow("Shift, one pixel up is one step") << 5500 << 1 << true << 5501;
        QTest::newRow("Shift, two pixels down") << 5550 << -2 << true << 5548;
        QTest::newRow("held at the maximum") << 9950 << 5 << false << 10000;
        QTest::newRow("held at the minimum") << 50 << -3 << false << 0;
    }

    void dragSteps()
    {
        QFETCH(int, start);
        QFETCH(int, pixelsUp);
        QFETCH(bool, shift);
        QFETCH(int, expected);
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setValue(start);
        // The spies come after setValue(), whose own signals would otherwise be counted. qOverload
        // picks the double version, since QAbstractSlider has a valueChanged(int) as well.
        QSignalSpy floats(&dial, qOverload<double>(&QVexDial::valueChanged));
        QSignalSpy done(&dial, &QVexDial::valueHasChanged);
        QSignalSpy pressed(&dial, &QAbstractSlider::sliderPressed);
        QSignalSpy released(&dial, &QAbstractSlider::sliderReleased);

        pressAt(&dial, kCentre);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(dial.cursor().shape(), Qt::BlankCursor);
        dragTo(&dial, kCentre - QPoint(0, pixelsUp), shift ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(dial.value(), expected);
        // The cursor is held where the press was.
        QCOMPARE(QCursor::pos(), dial.mapToGlobal(kCentre));
        // One move gives one signal however many steps it crosses: the three pixel row goes from
        // 5500 to 5800 in a single emission.
        QCOMPARE(floats.count(), 1);
        QCOMPARE(floats.last().first().toDouble(), double(dial.floatValue()));
        // valueHasChanged marks a finished change, so it is silent while the button is held and
        // comes once with the release.
        QCOMPARE(done.count(), 0);

        releaseAt(&dial, kCentre);
        QCOMPARE(done.count(), 1);
        QCOMPARE(released.count(), 1);
        QCOMPARE(dial.cursor().shape(), Qt::ArrowCursor);
    }

    // The three moves go to the same point, one pixel above the press. The dial puts the cursor
    // back after a move, so each counts as a fresh pixel: 5100, 5200, 5300. Counting from the
    // previous event would give nothing for the second and third.
    void everyMoveCountsFromThePressPoint()
    {
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setValue(5000);
        QSignalSpy floats(&dial, qOverload<double>(&QVexDial::valueChanged));
        QSignalSpy done(&dial, &QVexDial::valueHasChanged);

        pressAt(&dial, kCentre);
        dragTo(&dial, kCentre - QPoint(0, 1));
        dragTo(&dial, kCentre - QPoint(0, 1));
        dragTo(&dial, kCentre - QPoint(0, 1));
        QCOMPARE(dial.value(), 5300);
        QCOMPARE(floats.count(), 3);
        // A move that comes back to the press point changes nothing.
        dragTo(&dial, kCentre);
        QCOMPARE(dial.value(), 5300);
        releaseAt(&dial, kCentre);
        QCOMPARE(done.count(), 1);
    }

    void touchDragFollowsTheFinger()
    {
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setValue(5000);
        const QPoint elsewhere(5, 5);
        // Parked outside the dial, so the check below can show that a touch drag, unlike a mouse
        // drag, leaves the cursor alone.
        QCursor::setPos(elsewhere);
        QSignalSpy done(&dial, &QVexDial::valueHasChanged);

        // The touch sequence is a temporary that commits its event when destroyed at the end of
        // the statement, so press, moves and release arrive separately.
        QTest::touchEvent(&dial, m_device).press(0, kCentre, &dial);
        QTest::touchEvent(&dial, m_device).move(0, kCentre - QPoint(0, 2), &dial);
        QCOMPARE(dial.value(), 5200);
        // From the finger's last point, not from where it went down.
        QTest::touchEvent(&dial, m_device).move(0, kCentre - QPoint(0, 3), &dial);
        // One pixel further adds one step to 5200. Counting all three pixels from the press point
        // would have given 5500.
        QCOMPARE(dial.value(), 5300);
        QCOMPARE(QCursor::pos(), elsewhere);
        QCOMPARE(done.count(), 0);
        QTest::touchEvent(&dial, m_device).release(0, kCentre - QPoint(0, 3), &dial);
        QCOMPARE(done.count(), 1);
    }

    // With a travel of 360 the ends of the range meet and the value is taken modulo 10000: 9900
    // plus 200 gives 100, 9900 plus 100 gives 0, and 0 less 100 gives 9900. At 300 and 359 it is
    // clamped instead.
    void wrapping_data()
    {
        QTest::addColumn<int>("travel");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("pixelsUp");
        QTest::addColumn<bool>("wraps");
        QTest::addColumn<int>("expected");
        QTest::newRow("360: past the top") << 360 << 9900 << 2 << true << 100;
        QTest::newRow("360: onto the maximum") << 360 << 9900 << 1 << true << 0;
        QTest::newRow("360: below zero") << 360 << 0 << -1 << true << 9900;
        QTest::newRow("300: held at the maximum") << 300 << 9900 << 2 << false << 10000;
        QTest::newRow("300: held at zero") << 300 << 0 << -1 << false << 0;
        QTest::newRow("359: held at the maximum") << 359 << 9900 << 2 << false << 10000;
    }

    void wrapping()
    {
        QFETCH(int, travel);
        QFETCH(int, start);
        QFETCH(int, pixelsUp);
        QFETCH(bool, wraps);
        QFETCH(int, expected);
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setAngles(travel, 90);
        QCOMPARE(dial.wrapping(), wraps);
        dial.setValue(start);
        pressAt(&dial, kCentre);
        dragTo(&dial, kCentre - QPoint(0, pixelsUp));
        QCOMPARE(dial.value(), expected);
        releaseAt(&dial, kCentre);
    }

    void otherButtonsDoNothing()
    {
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setValue(5000);
        QSignalSpy pressed(&dial, &QAbstractSlider::sliderPressed);
        pressAt(&dial, kCentre, Qt::RightButton);
        // dragTo() reports the left button as held although the right one was pressed, so the
        // value stays at 5000 because no drag was started, not because of the move's button state.
        dragTo(&dial, kCentre - QPoint(0, 5));
        QCOMPARE(dial.value(), 5000);
        QCOMPARE(pressed.count(), 0);
        QVERIFY(dial.cursor().shape() != Qt::BlankCursor);
    }

    // Type and reason are stored as int so that one table serves both kinds of event; the Leave
    // row makes no use of its reason. Losing the focus to a click keeps the drag running, while
    // the other causes listed end it.
    void dragEnds_data()
    {
        QTest::addColumn<int>("eventType");
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("dragGoesOn");
        QTest::newRow("focus lost to the keyboard") << int(QEvent::FocusOut) << int(Qt::TabFocusReason) << false;
        QTest::newRow("focus lost to another window") << int(QEvent::FocusOut) << int(Qt::ActiveWindowFocusReason)
                                                      << false;
        QTest::newRow("focus lost to a click") << int(QEvent::FocusOut) << int(Qt::MouseFocusReason) << true;
        QTest::newRow("the pointer leaves") << int(QEvent::Leave) << 0 << false;
    }

    void dragEnds()
    {
        QFETCH(int, eventType);
        QFETCH(int, reason);
        QFETCH(bool, dragGoesOn);
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setValue(5000);
        pressAt(&dial, kCentre);
        if (eventType == QEvent::FocusOut) {
            QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
            QCoreApplication::sendEvent(&dial, &out);
            // The cursor comes back even in the row where the drag goes on.
            QCOMPARE(dial.cursor().shape(), Qt::ArrowCursor);
        } else {
            sendPlain(&dial, QEvent::Type(eventType));
        }
        // Probes whether the drag is still alive: one pixel up gives 5100 if it is and leaves 5000
        // if it has ended.
        dragTo(&dial, kCentre - QPoint(0, 1));
        QCOMPARE(dial.value(), dragGoesOn ? 5100 : 5000);
    }

    // A negative default tells the test to set none; the double click then changes nothing and
    // reports nothing. With 0.25 the value jumps to 0.25 * 10000 = 2500 and one finished change is
    // reported.
    void doubleClick_data()
    {
        QTest::addColumn<float>("defaultValue");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("ends");
        QTest::newRow("default 0.25") << 0.25f << 2500 << 1;
        QTest::newRow("no default") << -1.0f << 7000 << 0;
    }

    void doubleClick()
    {
        QFETCH(float, defaultValue);
        QFETCH(int, expected);
        QFETCH(int, ends);
        QVexDial dial;
        dial.setValue(7000);
        if (defaultValue >= 0)
            dial.setDefaultFloatValue(defaultValue);
        QSignalSpy done(&dial, &QVexDial::valueHasChanged);
        QMouseEvent click(QEvent::MouseButtonDblClick, kCentre, dial.mapToGlobal(kCentre), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&dial, &click);
        QCOMPARE(dial.value(), expected);
        QCOMPARE(done.count(), ends);
    }

    // Without a default the reset goes to the minimum, whereas a double click does nothing.
    void resetToDefault_data()
    {
        QTest::addColumn<float>("defaultValue");
        QTest::addColumn<int>("travel");
        QTest::addColumn<int>("expected");
        QTest::newRow("default 0.3") << 0.3f << 300 << 3000;
        QTest::newRow("no default: the minimum") << -1.0f << 300 << 0;
        QTest::newRow("no default on a wrapping dial: still the minimum") << -1.0f << 360 << 0;
    }

    void resetToDefault()
    {
        QFETCH(float, defaultValue);
        QFETCH(int, travel);
        QFETCH(int, expected);
        QVexDial dial;
        dial.setAngles(travel, 90);
        dial.setValue(6000);
        if (defaultValue >= 0)
            dial.setDefaultFloatValue(defaultValue);
        dial.resetToDefault();
        QCOMPARE(dial.value(), expected);
    }

    // A float maps to (value - lower) / (upper - lower) * steps, so between -1 and 1 with 200
    // steps 0.5 becomes 1.5 / 2 * 200 = 150. The single step is a hundredth of the step count: 2
    // of 200, 100 of 10000. setFloatValue() returns the value held before the call.
    void floatRange()
    {
        QVexDial dial;
        dial.setFloatRange(-1.0f, 1.0f, 200);
        QCOMPARE(dial.maximum(), 200);
        QCOMPARE(dial.singleStep(), 2);
        QCOMPARE(dial.pageStep(), 2);
        QCOMPARE(dial.floatValue(), -1.0f);

        QSignalSpy floats(&dial, qOverload<double>(&QVexDial::valueChanged));
        QSignalSpy done(&dial, &QVexDial::valueHasChanged);
        QCOMPARE(dial.setFloatValue(0.5f), -1.0f);
        QCOMPARE(dial.value(), 150);
        QCOMPARE(dial.floatValue(), 0.5f);
        QCOMPARE(floats.count(), 1);
        QCOMPARE(floats.first().first().toDouble(), 0.5);
        // Outside a drag every change is complete at once.
        QCOMPARE(done.count(), 1);
        // The same value again changes nothing.
        QCOMPARE(dial.setFloatValue(0.5f), 0.5f);
        QCOMPARE(floats.count(), 1);
        // Halfway between two steps rounds up.
        dial.setFloatRange(0.0f, 1.0f, 4);
        // With 4 steps 0.125 maps to exactly 0.5 and 0.375 to exactly 1.5, as both are exact in
        // binary. Rounding halves to even would give 0 for the first.
        dial.setFloatValue(0.125f);
        QCOMPARE(dial.value(), 1);
        dial.setFloatValue(0.375f);
        QCOMPARE(dial.value(), 2);

        dial.setFloatRange(0.0f, 1.0f);
        QCOMPARE(dial.maximum(), 10000);
        QCOMPARE(dial.singleStep(), 100);
    }

    // Equal bounds leave a span of zero, and dividing by it would give infinity or NaN. The dial
    // has to answer with step 0 and the bound itself.
    void equalFloatBoundsHoldTheMinimum()
    {
        QVexDial dial;
        dial.setFloatRange(0.5f, 0.5f, 100);
        // Moves off 0 first, so that the 0 checked below has to come from setFloatValue(). The
        // same is done again before the reset.
        dial.setValue(40);
        dial.setFloatValue(0.7f);
        QCOMPARE(dial.value(), 0);
        QCOMPARE(dial.floatValue(), 0.5f);
        dial.setValue(40);
        dial.setDefaultFloatValue(0.7f);
        dial.resetToDefault();
        QCOMPARE(dial.value(), 0);
        QVERIFY(!std::isnan(dial.floatValue()));
    }

    // The tip shows the value divided by 100 as a percentage, so 5501 gives 55.01%. Decimals that
    // are both zero are dropped unless Shift is held.
    void tipText_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("whole percent") << 5500 << false << "55%";
        QTest::newRow("between whole percents") << 5501 << false << "55.01%";
        QTest::newRow("Shift held") << 5500 << true << "55.00%";
        QTest::newRow("the minimum") << 0 << false << "0%";
        QTest::newRow("the maximum") << 10000 << false << "100%";
    }

    void tipText()
    {
        QFETCH(int, value);
        QFETCH(bool, fine);
        QFETCH(QString, expected);
        QVexDial dial;
        dial.setValue(value);
        if (fine)
            QTest::keyPress(&dial, Qt::Key_Shift);
        else
            sendPlain(&dial, QEvent::Enter);
        QCOMPARE(labelText(), expected);
        if (fine) {
            QTest::keyRelease(&dial, Qt::Key_Shift);
            // Taking two characters turns "55.00%" into "55", which suits a row with a two digit
            // whole percent; a fine row for 0 or 10000 would need another way.
            QCOMPARE(labelText(), expected.left(2) + QLatin1Char('%'));
        }
    }

    // Points are in dial coordinates, and a null offset selects the default place. The second row
    // counts from (20, 20), which is what QRect::center() gives for 42 pixels, so (0, -30) ends at
    // (20, -10).
    void tipPlace_data()
    {
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<QPoint>("expected");
        QTest::newRow("default: towards the lower right corner") << QPoint() << QPoint(36, 36);
        QTest::newRow("offset from the centre") << QPoint(0, -30) << QPoint(20, -10);
    }

    void tipPlace()
    {
        QFETCH(QPoint, offset);
        QFETCH(QPoint, expected);
        QVexDial dial;
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        dial.setTipOffset(offset);
        sendPlain(&dial, QEvent::Enter);
        QCOMPARE(QTooltipLabel::instance()->pos(), dial.mapToGlobal(expected));
        dial.showTipText(QStringLiteral("Speed"));
        QCOMPARE(labelText(), QStringLiteral("Speed"));
        QCOMPARE(QTooltipLabel::instance()->pos(), dial.mapToGlobal(expected));
    }

    void wheelStepsWithoutFocus()
    {
        QVexDial dial;
        dial.setValue(5000);
        QVERIFY(!dial.hasFocus());
        QWheelEvent up(QPointF(kCentre), QPointF(dial.mapToGlobal(kCentre)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&dial, &up);
        // One step a notch: the base never scrolls more than a page, and a
        // page is one step.
        QCOMPARE(dial.value(), 5100);
        QCOMPARE(labelText(), QStringLiteral("51%"));
    }

    // Mode 0 paints the whole travel whatever the value, mode 1 the part from the minimum to the
    // value, and mode 2 the part between the middle and the value. Where both ends coincide,
    // "none" demands that not even a dot is left.
    void arcModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("quarters");
        QTest::newRow("0: the whole travel at the minimum") << 0 << 0 << "UL UR LL LR";
        QTest::newRow("1 at the minimum: nothing") << 1 << 0 << "none";
        QTest::newRow("1 at the middle: lower left to the top") << 1 << 5000 << "UL LL";
        QTest::newRow("1 at the maximum") << 1 << 10000 << "UL UR LL LR";
        QTest::newRow("2 at the middle: nothing") << 2 << 5000 << "none";
        QTest::newRow("2 below the middle: counter-clockwise") << 2 << 2500 << "UL";
        QTest::newRow("2 above the middle: clockwise") << 2 << 7500 << "UR";
        QTest::newRow("2 at the minimum") << 2 << 0 << "UL LL";
        QTest::newRow("any other mode: nothing") << 5 << 10000 << "none";
    }

    void arcModes()
    {
        QFETCH(int, mode);
        QFETCH(int, value);
        QFETCH(QString, quarters);
        QVexDial dial;
        dial.setColors(kTestColours);
        dial.setDialSize(168);
        dial.setArcMode(mode);
        dial.setValue(value);
        // The arc lies on a circle of 76 pixels, well outside knob and needle.
        QCOMPARE(quartersWith(dial.grab().toImage(), isArcGreen, 65, 84), quarters);
    }

    void needleFollowsANewSizeAtOnce_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("quarter");
        QTest::newRow("minimum: lower left") << 0 << "LL";
        QTest::newRow("maximum: lower right") << 10000 << "LR";
    }

    void needleFollowsANewSizeAtOnce()
    {
        QFETCH(int, value);
        QFETCH(QString, quarter);
        QVexDial dial;
        dial.setColors(kTestColours);
        dial.setArcMode(-1);
        dial.setValue(value);
        dial.move(kDialPlace);
        dial.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dial));
        // Paints the dial small once before it grows, so a needle position kept from that paint
        // would show up in the check after the resize.
        dial.grab();
        dial.setDialSize(168);
        QCOMPARE(dial.size(), QSize(168, 168));
        // Four times as far out as on the small dial.
        QCOMPARE(quartersWith(dial.grab().toImage(), isNeedleRed, 30, 56), quarter);
    }

    // Normally the knob is painted in Base, the needle in Button, the outline in AlternateBase and
    // the arc in HighlightedText. Hovering turns needle and outline to HighlightedText. An accent
    // colour replaces needle and arc but leaves the outline.
    void colourSets_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QColor>("knob");
        QTest::addColumn<QColor>("needle");
        QTest::addColumn<QColor>("outline");
        QTest::addColumn<QColor>("arc");
        const QColor base(10, 20, 30), button(200, 0, 0), alternate(0, 0, 200), highlighted(0, 200, 0);
        const QColor disabledButton(90, 90, 0), disabledAlternate(0, 90, 90);
        QTest::newRow("normal") << "normal" << base << button << alternate << highlighted;
        QTest::newRow("hovered") << "hover" << base << highlighted << highlighted << highlighted;
        QTest::newRow("hovered, then left") << "left" << base << button << alternate << highlighted;
        // The knob keeps the active Base; the rest comes from the disabled group.
        QTest::newRow("disabled") << "disabled" << base << disabledButton << disabledAlternate << disabledButton;
        QTest::newRow("disabled with its parent")
            << "parent disabled" << base << disabledButton << disabledAlternate << disabledButton;
        QTest::newRow("hovered while disabled")
            << "hover disabled" << base << disabledButton << disabledAlternate << disabledButton;
        QTest::newRow("accent colour") << "accent" << base << QColor(255, 128, 0) << alternate << QColor(255, 128, 0);
        QTest::newRow("accent, then reset") << "reset" << base << button << alternate << highlighted;
    }

    void colourSets()
    {
        QFETCH(QString, state);
        QFETCH(QColor, knob);
        QFETCH(QColor, needle);
        QFETCH(QColor, outline);
        QFETCH(QColor, arc);
        QPalette palette = QGuiApplication::palette();
        // setColor() without a group sets the colour for all groups, so the Disabled colours must
        // come afterwards or be overwritten. The disabled Base differs from the active one to show
        // which of them the knob takes.
        palette.setColor(QPalette::Base, QColor(10, 20, 30));
        palette.setColor(QPalette::Button, QColor(200, 0, 0));
        palette.setColor(QPalette::AlternateBase, QColor(0, 0, 200));
        palette.setColor(QPalette::HighlightedText, QColor(0, 200, 0));
        palette.setColor(QPalette::Disabled, QPalette::Base, QColor(40, 40, 40));
        palette.setColor(QPalette::Disabled, QPalette::Button, QColor(90, 90, 0));
        palette.setColor(QPalette::Disabled, QPalette::AlternateBase, QColor(0, 90, 90));
        QApplication::setPalette(palette);

        QWidget parent;
        auto* dial = new QVexDial(&parent);
        dial->setDialSize(168);
        dial->setArcMode(0);
        dial->setValue(10000);
        if (state == QLatin1String("hover") || state == QLatin1String("left"))
            sendPlain(dial, QEvent::Enter);
        if (state == QLatin1String("left"))
            sendPlain(dial, QEvent::Leave);
        if (state == QLatin1String("disabled"))
            dial->setEnabled(false);
        if (state == QLatin1String("parent disabled"))
            parent.setEnabled(false);
        // Disabling comes before Enter, to show that hovering does not light up a dial that is
        // already disabled.
        if (state == QLatin1String("hover disabled")) {
            dial->setEnabled(false);
            sendPlain(dial, QEvent::Enter);
        }
        if (state == QLatin1String("accent") || state == QLatin1String("reset"))
            dial->setAccentColor(QColor(255, 128, 0));
        if (state == QLatin1String("reset"))
            dial->resetColors();

        // grab() renders the widget without its being shown. The centre is at (84, 84), and the
        // colours are compared exactly, so the points read must lie in flat colour, away from
        // blended edges.
        const QImage image = dial->grab().toImage();
        // Knob above right of the centre (the needle points down right), the
        // outline on its rim, the needle halfway along, the arc at the top.
        QCOMPARE(image.pixelColor(94, 74), knob);
        QCOMPARE(image.pixelColor(119, 49), outline);
        QCOMPARE(image.pixelColor(104, 118), needle);
        QCOMPARE(image.pixelColor(84, 8), arc);
    }
};

ZEN_TEST_MAIN(tst_QVexDial)
#include "tst_QVexDial.moc"
