/*
 * Tests a slider that has an integer mode and a float mode laid over integer steps, with custom
 * drawing for handle, fill, groove and division marks. A fixed geometry of 2 pixels per percent
 * makes positions and values easy to convert, so that gestures sent at known points can be checked
 * against values, handle edges and pixels. Two kinds of report matter throughout: valueChanged
 * follows each change, while valueHasChanged marks a completed one, which for a drag is the
 * release. Shift turns a plain drag into a fine one that hides the cursor and holds it in place.
 */
#include "ControlGestures.h"
#include "QTooltipLabel.h"
#include "QVexSlider.h"
#include "ZenTestMain.h"

#include <QCursor>
#include <QSignalSpy>
#include <QTouchDevice>
#include <QtTest>

#include <cmath>

namespace {

// A slider 210 pixels long with a handle 10 long and no border: a travel of
// 200 pixels, so that the handle's leading edge is at 2 x value on 0..100.
struct SliderWindow
{
    QWidget window;
    QVexSlider* slider;
    QWidget* other;

    // Handle metrics, range and geometry are fixed here because the numbers in the tests depend on
    // them: 210 pixels minus a 10-pixel handle leave 200 of travel. Tests that change one of them
    // work out their own expectations.
    explicit SliderWindow(Qt::Orientation orientation = Qt::Horizontal)
        : slider(new QVexSlider(orientation, &window))
        , other(new QWidget(&window))
    {
        window.setGeometry(0, 0, 260, 260);
        slider->setHandleMetrics(10, 0, 0);
        slider->setRange(0, 100);
        slider->setGeometry(10, 10, orientation == Qt::Horizontal ? 210 : 20,
                            orientation == Qt::Horizontal ? 20 : 210);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(10, 240, 10, 10);
        window.show();
        QApplication::setActiveWindow(&window);
    }

    // A point on the slider's middle line, this far along it.
    QPointF at(double along) const
    {
        // The slider is 20 pixels thick, so 10 is its middle in both orientations.
        return slider->orientation() == Qt::Horizontal ? QPointF(along, 10) : QPointF(10, along);
    }

    // The edge nearest the widget's origin, left or top, whichever way the values run. With an
    // inverted slider the value 25 therefore gives 150, not 50.
    double leadingEdge() const
    {
        const QRectF handle = slider->handleRect();
        return slider->orientation() == Qt::Horizontal ? handle.left() : handle.top();
    }
};

// Keeps the order and any repeats, so a drag can be compared with its full run of reports.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}

// Exactly what was painted, with the colours and sizes the test gives.
QImage picture(QWidget* widget)
{
    // RGB32 has no transparency, so pixel() returns opaque values that compare directly with
    // QColor::rgb().
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Compares channel by channel and ignores alpha. The tolerance absorbs the rounding of blended
// colours, where an exact match cannot be expected.
bool near(QRgb a, QRgb b, int tolerance = 3)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

class tst_QVexSlider : public QObject
{
    Q_OBJECT

    QTouchDevice* m_device = nullptr;

private slots:
    void initTestCase()
    {
        // One simulated touch device serves the whole run; touch events need one to be sent from.
        m_device = QTest::createTouchDevice();
    }

    // The edge is worked out from the travel: a quarter of 200 is 50, and inverting the slider
    // turns that into 200 - 50 = 150. A vertical slider has its maximum at the top, so there the
    // value 100 gives edge 0.
    void handleFollowsTheValue_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("border");
        QTest::addColumn<double>("edge");

        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        QTest::newRow("horizontal, minimum at the left") << h << false << 0 << 100 << 0 << 0.0 << 0.0;
        QTest::newRow("horizontal, a quarter") << h << false << 0 << 100 << 25 << 0.0 << 50.0;
        QTest::newRow("horizontal, maximum at the right") << h << false << 0 << 100 << 100 << 0.0 << 200.0;
        QTest::newRow("horizontal, inverted") << h << true << 0 << 100 << 25 << 0.0 << 150.0;
        QTest::newRow("vertical, maximum at the top") << v << false << 0 << 100 << 100 << 0.0 << 0.0;
        QTest::newRow("vertical, minimum at the bottom") << v << false << 0 << 100 << 0 << 0.0 << 200.0;
        QTest::newRow("vertical, inverted: maximum at the bottom") << v << true << 0 << 100 << 100 << 0.0 << 200.0;
        // A border of 2 takes 1 pixel from each end, which leaves 210 - 2 - 10 = 198 of travel
        // starting at 1. The value 50 then lies at 1 + 99 = 100, and 100 at 1 + 198 = 199.
        QTest::newRow("a border shortens the travel") << h << false << 0 << 100 << 50 << 2.0 << 100.0;
        QTest::newRow("a border keeps the handle inside") << h << false << 0 << 100 << 100 << 2.0 << 199.0;
        QTest::newRow("negative range") << h << false << -50 << 50 << 0 << 0.0 << 100.0;
        // With equal bounds the position within the range would be 0 divided by 0, so the handle
        // is expected at the minimum end, the bottom of a vertical slider.
        QTest::newRow("equal bounds: the minimum end") << v << false << 5 << 5 << 5 << 0.0 << 200.0;
    }

    void handleFollowsTheValue()
    {
        QFETCH(int, orientation);
        QFETCH(bool, inverted);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, value);
        QFETCH(double, border);
        QFETCH(double, edge);

        SliderWindow w{Qt::Orientation(orientation)};
        w.slider->setInvertedAppearance(inverted);
        // Replaces the metrics set by SliderWindow, because the border differs from row to row.
        w.slider->setHandleMetrics(10, border, 0);
        w.slider->setRange(minimum, maximum);
        w.slider->setValue(value);
        QCOMPARE(w.leadingEdge(), edge);
        const QRectF handle = w.slider->handleRect();
        QCOMPARE(orientation == Qt::Horizontal ? handle.width() : handle.height(), 10.0);
        // Half the border lies on each side across the slider as well, so a border of 2 makes the
        // handle 18 thick, starting at 1.
        QCOMPARE(orientation == Qt::Horizontal ? handle.top() : handle.left(), border / 2);
        QCOMPARE(orientation == Qt::Horizontal ? handle.height() : handle.width(), 20.0 - border);
    }

    // Each row names the press position, the integer value right after the press and the handle's
    // edge. In float mode the value is the step number out of 10000.
    void pressOffTheHandleJumps_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("floatMode");
        QTest::addColumn<bool>("tracking");
        QTest::addColumn<double>("pressAt");
        QTest::addColumn<int>("value");
        QTest::addColumn<double>("edge");

        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        // The handle's middle goes under the pointer: 145 of 200 is 72.5 %.
        QTest::newRow("integer") << h << false << true << 150.0 << 73 << 145.0;
        QTest::newRow("float: to 3 decimals") << h << true << true << 150.0 << 7250 << 145.0;
        // The handle stays at the exact pointer position while the value is rounded: 145.36 of 200
        // is 0.7268, which becomes 0.727 or step 7270, yet the edge remains 145.36.
        QTest::newRow("float: to the nearest thousandth") << h << true << true << 150.36 << 7270 << 145.36;
        // The edge lands at 45, and a vertical slider counts from the bottom: 1 - 45 / 200 is 77.5
        // %, rounded to 78.
        QTest::newRow("vertical: the top is the maximum") << v << false << true << 50.0 << 78 << 45.0;
        // The middle of the handle would need its edge at 203, which is past the travel, so it
        // stops at 200.
        QTest::newRow("past the end: held at the end") << h << false << true << 208.0 << 100 << 200.0;
        // The handle covers 0 to 10 here, so a press at 5 grabs it without a jump.
        QTest::newRow("on the handle: nothing moves") << h << false << true << 5.0 << 0 << 0.0;
        QTest::newRow("tracking off: only the handle moves") << h << false << false << 150.0 << 0 << 145.0;
    }

    void pressOffTheHandleJumps()
    {
        QFETCH(int, orientation);
        QFETCH(bool, floatMode);
        QFETCH(bool, tracking);
        QFETCH(double, pressAt);
        QFETCH(int, value);
        QFETCH(double, edge);

        SliderWindow w{Qt::Orientation(orientation)};
        if (floatMode)
            w.slider->setFloatRange(0.0f, 1.0f, -1);
        // The handle at the start, or in the middle of a vertical slider.
        w.slider->setValue(orientation == Qt::Horizontal ? 0 : w.slider->maximum() / 2);
        w.slider->setTracking(tracking);
        // Remembered so that rows whose press leaves the value alone, on the handle or with
        // tracking off, can expect no valueChanged.
        const int before = w.slider->value();
        QSignalSpy intSpy(w.slider, &QAbstractSlider::valueChanged);
        QSignalSpy floatSpy(w.slider, qOverload<float>(&QVexSlider::valueChanged));
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);
        QSignalSpy pressedSpy(w.slider, &QAbstractSlider::sliderPressed);

        gesture::press(w.slider, w.at(pressAt));
        QCOMPARE(w.slider->value(), value);
        QCOMPARE(w.leadingEdge(), edge);
        QCOMPARE(intSpy.count(), value == before ? 0 : 1);
        // In float mode each integer change has one float report beside it; in integer mode the
        // float signal stays silent.
        QCOMPARE(floatSpy.count(), floatMode ? intSpy.count() : 0);
        // The jump is already visible, but the change does not count as completed while the button
        // is down.
        QCOMPARE(doneSpy.count(), 0);
        QCOMPARE(pressedSpy.count(), 1);

        gesture::release(w.slider, w.at(pressAt));
        // The completion comes once per gesture, even in the rows where the press did not change
        // the value.
        QCOMPARE(doneSpy.count(), 1);
        // The release must not snap the handle back to the rounded value: in the 150.36 row it
        // stays at 145.36 instead of moving to 145.4.
        QCOMPARE(w.leadingEdge(), edge);
    }

    void plainDragStaysOnTheHandle()
    {
        SliderWindow w;
        QSignalSpy intSpy(w.slider, &QAbstractSlider::valueChanged);
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);

        // 5 pixels into the handle at 0..10.
        gesture::press(w.slider, w.at(5));
        // The press point stays 5 pixels inside the handle, so 105 puts the edge at 100, the value
        // 50. At 300 the edge is held at 200, the value 100, and 250 still asks for 245, which
        // changes nothing. Back at 105 the value is 50 again, and -40 ends at 0.
        for (double x : {105.0, 300.0, 250.0, 105.0, -40.0})
            gesture::drag(w.slider, w.at(x));
        // Past the end the handle waits until the pointer is back over its
        // press point; it does not move at 250.
        QCOMPARE(ints(intSpy), (QList<int>{50, 100, 50, 0}));
        QCOMPARE(doneSpy.count(), 0);
        gesture::release(w.slider, w.at(-40));
        QCOMPARE(doneSpy.count(), 1);
    }

    // The unit is ten integer steps expressed as a float. For -1..1 in 10000 steps one step is
    // 0.0002, so the unit is 0.002.
    void plainFloatDragTakesTensOfSteps_data()
    {
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<int>("steps");
        QTest::addColumn<double>("unit");

        QTest::newRow("0..1 in 10000 steps: thousandths") << 0.0f << 1.0f << -1 << 0.001;
        QTest::newRow("0..10 in 10000 steps") << 0.0f << 10.0f << 10000 << 0.01;
        QTest::newRow("-1..1 in 10000 steps") << -1.0f << 1.0f << 10000 << 0.002;
        QTest::newRow("0..1 in 1000 steps: hundredths") << 0.0f << 1.0f << 1000 << 0.01;
    }

    void plainFloatDragTakesTensOfSteps()
    {
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(int, steps);
        QFETCH(double, unit);

        SliderWindow w;
        w.slider->setFloatRange(minimum, maximum, steps);
        // Puts the handle at 0..10 for ranges with a negative minimum too, so that the press at 5
        // always lands on it.
        w.slider->setFloatValue(minimum);
        QSignalSpy intSpy(w.slider, &QAbstractSlider::valueChanged);
        QSignalSpy floatSpy(w.slider, qOverload<float>(&QVexSlider::valueChanged));
        gesture::press(w.slider, w.at(5));
        // 0.37 pixels are 18.5 steps out of 10000, so the raw positions rarely fall on the unit
        // and the rounding is really put to work.
        for (double x = 5.0; x <= 205.0; x += 0.37)
            gesture::drag(w.slider, w.at(x));
        // The loop stops short of 205, at about 204.8, so one more move is needed to reach the
        // maximum exactly.
        gesture::drag(w.slider, w.at(205));

        // Guards the loop below, which would pass without checking anything if no reports had
        // come.
        QVERIFY(floatSpy.count() > 50);
        // One float report with every integer change, nothing besides.
        QCOMPARE(floatSpy.count(), intSpy.count());
        for (const QList<QVariant>& call : floatSpy) {
            // Counts units from the minimum. A float widened to double is rarely an exact
            // multiple, hence the small tolerance around a whole number.
            const double units = (call.at(0).toDouble() - minimum) / unit;
            QVERIFY2(std::abs(units - std::round(units)) < 1e-3, qPrintable(call.at(0).toString()));
        }
        QCOMPARE(w.slider->floatValue(), maximum);
    }

    // The same distance has to give the same result in one move or in a hundred. Results are
    // strings so that both modes can share a column, and QString::number's six digits hide float
    // noise such as the tail of 0.51.
    void fineDragHoldsTheCursor_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("floatMode");
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("moves");
        QTest::addColumn<QString>("result");

        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        // A tenth of the range in 100 pixels: 100 on 0..1000, 0.01 on 0..1.
        QTest::newRow("integer, 100 pixels at once") << h << false << 100 << 1 << "600";
        QTest::newRow("integer, pixel by pixel") << h << false << 1 << 100 << "600";
        QTest::newRow("integer, back") << h << false << -100 << 1 << "400";
        QTest::newRow("float, 100 pixels at once") << h << true << 100 << 1 << "0.51";
        QTest::newRow("float, pixel by pixel") << h << true << 1 << 100 << "0.51";
        QTest::newRow("float, vertical: down lowers") << v << true << 100 << 1 << "0.49";
    }

    void fineDragHoldsTheCursor()
    {
        QFETCH(int, orientation);
        QFETCH(bool, floatMode);
        QFETCH(int, pixels);
        QFETCH(int, moves);
        QFETCH(QString, result);

        SliderWindow w{Qt::Orientation(orientation)};
        if (floatMode) {
            w.slider->setFloatRange(0.0f, 1.0f, -1);
            w.slider->setFloatValue(0.5f);
        } else {
            w.slider->setRange(0, 1000);
            w.slider->setValue(500);
        }
        // Both modes start in the middle, so the handle is at 100..110 and the press at 105 hits
        // its centre.
        QCOMPARE(w.leadingEdge(), 100.0);
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);
        const QPointF pressPoint = w.at(105);
        // Where on the handle it was grabbed, kept so that the cursor's return point can be
        // computed after the handle has moved.
        const QPointF offset = pressPoint - w.slider->handleRect().topLeft();
        const QPoint pressCursor = w.slider->mapToGlobal(pressPoint.toPoint());
        QCursor::setPos(pressCursor);

        gesture::press(w.slider, pressPoint, Qt::ShiftModifier);
        QCOMPARE(w.slider->cursor().shape(), Qt::BlankCursor);
        for (int i = 0; i < moves; ++i) {
            // Wherever the cursor went, it is put back on the press point.
            QCursor::setPos(gesture::awayFromWindows());
            // The target is the same in each round. As the cursor is put back on the press point,
            // every move counts as a fresh offset, and a hundred moves to 106 add up to 100
            // pixels.
            gesture::drag(w.slider, w.at(105 + pixels), Qt::ShiftModifier);
            QCOMPARE(QCursor::pos(), pressCursor);
        }
        const QString value = floatMode ? QString::number(w.slider->floatValue()) : QString::number(w.slider->value());
        QCOMPARE(value, result);
        QCOMPARE(doneSpy.count(), 0);

        gesture::release(w.slider, pressPoint, Qt::ShiftModifier);
        QCOMPARE(doneSpy.count(), 1);
        // The cursor comes back where it was pressed on the handle, which
        // now shows the new value.
        QCOMPARE(w.slider->cursor().shape(), Qt::ArrowCursor);
        const QPointF onHandle = w.slider->handleRect().topLeft() + offset;
        // On 0..1000 the value 600 puts the handle's edge at 120, so the cursor reappears at 125
        // and not at the press point, 105.
        QCOMPARE(QCursor::pos(), w.slider->mapToGlobal(onHandle.toPoint()));
        // Makes sure that the handle really moved, since otherwise the cursor check above would
        // also pass for a cursor left at the press point.
        QVERIFY(w.leadingEdge() != 100.0);
    }

    // Switches from a fine to a plain drag in the middle of a gesture, with the mouse button held
    // throughout.
    void shiftReleaseGoesOnFromTheHandle()
    {
        SliderWindow w;
        w.slider->setRange(0, 1000);
        w.slider->setValue(500);
        const QPoint pressCursor = w.slider->mapToGlobal(w.at(105).toPoint());
        QCursor::setPos(pressCursor);

        gesture::press(w.slider, w.at(105), Qt::ShiftModifier);
        gesture::drag(w.slider, w.at(155), Qt::ShiftModifier);
        // 50 pixels at a tenth of the range per 100 pixels are 50 units, so 500 becomes 550 and
        // the edge moves from 100 to 110.
        QCOMPARE(w.slider->value(), 550);
        QCOMPARE(w.leadingEdge(), 110.0);

        QTest::keyRelease(w.slider, Qt::Key_Shift);
        QCOMPARE(w.slider->cursor().shape(), Qt::ArrowCursor);
        // The new edge, 110, plus the 5 pixels at which the handle was grabbed.
        QCOMPARE(QCursor::pos(), w.slider->mapToGlobal(QPoint(115, 10)));
        // A plain drag now measures from the handle, not from the press.
        gesture::drag(w.slider, w.at(135));
        // The pointer still sits 5 pixels into the handle, so 135 gives the edge 130, which is 650
        // on 0..1000.
        QCOMPARE(w.leadingEdge(), 130.0);
        QCOMPARE(w.slider->value(), 650);
    }

    // The completions column counts the valueHasChanged reports of the double click alone. A
    // default of -1 stands for having none, so that double click changes nothing.
    void doubleClickRestoresTheDefault_data()
    {
        QTest::addColumn<int>("defaultValue");
        QTest::addColumn<double>("clickAt");
        QTest::addColumn<int>("afterClick");
        QTest::addColumn<int>("afterDoubleClick");
        QTest::addColumn<int>("completions");

        // The handle is at 40..50 for the value 20.
        QTest::newRow("on the handle, default 50") << 50 << 45.0 << 20 << 50 << 1;
        QTest::newRow("on the handle, no default") << -1 << 45.0 << 20 << 20 << 0;
        // After a jump the second click is a press again, never the default.
        QTest::newRow("off the handle: a second press") << 50 << 150.0 << 73 << 73 << 0;
    }

    void doubleClickRestoresTheDefault()
    {
        QFETCH(int, defaultValue);
        QFETCH(double, clickAt);
        QFETCH(int, afterClick);
        QFETCH(int, afterDoubleClick);
        QFETCH(int, completions);

        SliderWindow w;
        w.slider->setValue(20);
        w.slider->setDefaultValue(defaultValue);
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);
        QSignalSpy pressedSpy(w.slider, &QAbstractSlider::sliderPressed);

        // Replays the order in which Qt delivers a double click: press, release, double-click
        // event, release.
        gesture::press(w.slider, w.at(clickAt));
        gesture::release(w.slider, w.at(clickAt));
        QCOMPARE(w.slider->value(), afterClick);
        // Drops the reports of the first click, so that the counts below belong to the second one.
        doneSpy.clear();
        pressedSpy.clear();

        gesture::mouse(w.slider, QEvent::MouseButtonDblClick, w.at(clickAt), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(w.slider->value(), afterDoubleClick);
        QCOMPARE(doneSpy.count(), completions);
        // clickAt > 100 picks out the row that clicks beside the handle, the only one where the
        // second click counts as a press.
        QCOMPARE(pressedSpy.count(), completions == 0 && clickAt > 100 ? 1 : 0);
        gesture::release(w.slider, w.at(clickAt));
    }

    // The float default is stored as a step: 0.5 lies three quarters of the way from -1 to 1,
    // which is step 75 of 100. Restoring it has to give back exactly 0.5.
    void defaultFloatValueIsAStep()
    {
        SliderWindow w;
        w.slider->setFloatRange(-1.0f, 1.0f, 100);
        w.slider->setDefaultFloatValue(0.5f);
        QCOMPARE(w.slider->defaultValue(), 75);
        // Moves the handle away from the default, to the edge 20, so that restoring it is a
        // visible change.
        w.slider->setValue(10);
        const QPointF onHandle(w.leadingEdge() + 5, 10);
        gesture::press(w.slider, onHandle);
        gesture::release(w.slider, onHandle);
        gesture::mouse(w.slider, QEvent::MouseButtonDblClick, onHandle, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(w.slider->floatValue(), 0.5f);
    }

    // Equal float bounds would divide by zero; their one value is step 0.
    void equalFloatBoundsHoldTheMinimum()
    {
        SliderWindow w;
        w.slider->setFloatRange(0.5f, 0.5f, 100);
        // Neither a step of 40 nor a float of 0.7 can leave the only position there is: the value
        // stays 0, which reads as 0.5.
        w.slider->setValue(40);
        w.slider->setFloatValue(0.7f);
        QCOMPARE(w.slider->value(), 0);
        QCOMPARE(w.slider->floatValue(), 0.5f);
        w.slider->setDefaultFloatValue(0.5f);
        QCOMPARE(w.slider->defaultValue(), 0);
    }

    // In the float rows the maximum column is passed as the step count, with -1 asking for the
    // default 10000, and the minimum column is not used. A page is a hundredth of the range, so
    // 1000 gives 10, while 50 would give 0 and is raised to 1. In float mode the single step is
    // that same hundredth.
    void rangesSetTheSteps_data()
    {
        QTest::addColumn<bool>("floatMode");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("singleStep");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("top");

        QTest::newRow("integer 0..1000") << false << 0 << 1000 << 1 << 10 << 1000;
        QTest::newRow("integer 0..50: a page is at least 1") << false << 0 << 50 << 1 << 1 << 50;
        QTest::newRow("float, default steps") << true << 0 << -1 << 100 << 100 << 10000;
        QTest::newRow("float, 500 steps") << true << 0 << 500 << 5 << 5 << 500;
    }

    void rangesSetTheSteps()
    {
        QFETCH(bool, floatMode);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(int, singleStep);
        QFETCH(int, pageStep);
        QFETCH(int, top);

        QVexSlider slider(Qt::Horizontal);
        if (floatMode)
            slider.setFloatRange(0.0f, 2.0f, maximum);
        else
            slider.setRange(minimum, maximum);
        QCOMPARE(slider.isFloatMode(), floatMode);
        QCOMPARE(slider.singleStep(), singleStep);
        QCOMPARE(slider.pageStep(), pageStep);
        QCOMPARE(slider.maximum(), top);
        // A step count of 0 goes together with integer mode.
        QCOMPARE(slider.stepCount(), floatMode ? top : 0);
    }

    // In integer mode the float passed in is a share of the range: 0.25 of 100..300 is 100 + 50 =
    // 150. Reading does not mirror this, as floatValue() returns 0 there.
    void setFloatValueInIntegerModeIsAFraction()
    {
        QVexSlider slider(Qt::Horizontal);
        slider.setRange(100, 300);
        slider.setFloatValue(0.25f);
        QCOMPARE(slider.value(), 150);
        QSignalSpy floatSpy(&slider, qOverload<float>(&QVexSlider::valueChanged));
        QSignalSpy doneSpy(&slider, &QVexSlider::valueHasChanged);
        slider.setValue(200);
        // Integer mode reports through valueChanged(int) alone.
        QCOMPARE(floatSpy.count(), 0);
        // A change made by code counts as completed at once, with no press or release around it.
        QCOMPARE(doneSpy.count(), 1);
        QCOMPARE(slider.floatValue(), 0.0f);
    }

    // The handle's position must not depend on receiving the slider's own valueChanged signal,
    // since callers block signals to update a slider silently. Otherwise the drawn handle would
    // stay at the old value.
    void blockedSignalsStillMoveTheHandle()
    {
        SliderWindow w;
        QSignalSpy intSpy(w.slider, &QAbstractSlider::valueChanged);
        w.slider->blockSignals(true);
        w.slider->setValue(75);
        w.slider->blockSignals(false);
        QCOMPARE(intSpy.count(), 0);
        QCOMPARE(w.leadingEdge(), 150.0);
    }

    // Only Alt by itself makes the slider ignore the mouse; together with Shift the gesture is
    // handled. The modifiers are stored as an int and turned back into flags in the test.
    void altClickIsLeftAlone_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");

        QTest::newRow("Alt") << int(Qt::AltModifier) << false;
        QTest::newRow("Alt and Shift") << int(Qt::AltModifier | Qt::ShiftModifier) << true;
        QTest::newRow("Control") << int(Qt::ControlModifier) << true;
    }

    void altClickIsLeftAlone()
    {
        QFETCH(int, modifiers);
        QFETCH(bool, handled);

        SliderWindow w;
        QSignalSpy intSpy(w.slider, &QAbstractSlider::valueChanged);
        QSignalSpy pressedSpy(w.slider, &QAbstractSlider::sliderPressed);
        QSignalSpy releasedSpy(w.slider, &QAbstractSlider::sliderReleased);
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);
        const Qt::KeyboardModifiers held(modifiers);

        gesture::press(w.slider, w.at(150), held);
        // The press at 150 is off the handle, so a handled gesture is sure to change the value,
        // and an ignored one leaves the edge at 0.
        gesture::drag(w.slider, w.at(170), held);
        gesture::release(w.slider, w.at(170), held);
        QCOMPARE(pressedSpy.count(), handled ? 1 : 0);
        QCOMPARE(releasedSpy.count(), handled ? 1 : 0);
        QCOMPARE(doneSpy.count(), handled ? 1 : 0);
        QCOMPARE(intSpy.isEmpty(), !handled);
        if (!handled)
            QCOMPARE(w.leadingEdge(), 0.0);
    }

    // Float values are shown as a percentage of the range. With 10000 steps, 5012 is 50.12 %; a
    // second decimal appears only when it is needed or when Shift is held. Integer mode shows the
    // plain number.
    void valueTipText_data()
    {
        QTest::addColumn<bool>("floatMode");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QString>("tip");

        QTest::newRow("a float on a tenth") << true << 5000 << false << "50.0%";
        QTest::newRow("a float between tenths") << true << 5012 << false << "50.12%";
        QTest::newRow("Shift shows hundredths") << true << 5000 << true << "50.00%";
        QTest::newRow("the ends") << true << 10000 << false << "100.0%";
        QTest::newRow("an integer") << false << 42 << false << "42";
    }

    void valueTipText()
    {
        QFETCH(bool, floatMode);
        QFETCH(int, value);
        QFETCH(bool, shift);
        QFETCH(QString, tip);

        SliderWindow w;
        if (floatMode)
            w.slider->setFloatRange(0.0f, 1.0f, -1);
        w.slider->setValue(value);
        // Shift arrives as a key event, and the text has to follow it before any mouse button is
        // pressed.
        if (shift)
            QTest::keyPress(w.slider, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(w.slider->valueTipText(), tip);

        // The one tooltip label shows it while the handle is pressed.
        QTooltipLabel::createInstance(&w.window);
        const QPointF onHandle = w.at(w.leadingEdge() + 5);
        gesture::press(w.slider, onHandle);
        QCOMPARE(QTooltipLabel::instance()->text(), tip);
        gesture::release(w.slider, onHandle);
        // The label is a single shared instance created on this test's window, so it is taken down
        // before that window is destroyed.
        QTooltipLabel::destroyInstance();
    }

    void hiddenValueTipIsNotShown()
    {
        SliderWindow w;
        w.slider->setValue(30);
        w.slider->setValueTipVisible(false);
        QTooltipLabel::createInstance(&w.window);
        // A marker text: if the slider wrote its tip during the press or the drag, this would be
        // overwritten.
        QTooltipLabel::setText(QStringLiteral("before"));
        gesture::press(w.slider, w.at(65));
        gesture::drag(w.slider, w.at(85));
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("before"));
        gesture::release(w.slider, w.at(85));
        QTooltipLabel::destroyInstance();
    }

    // Without the focus a wheel turn leaves the value alone, so scrolling past a slider does not
    // change it by accident.
    void wheelAndKeysNeedFocus()
    {
        SliderWindow w;
        w.slider->setValue(50);
        w.other->setFocus();
        QTRY_VERIFY(w.other->hasFocus());
        QVERIFY(!gesture::wheel(w.slider, QPoint(0, 120)));
        QCOMPARE(w.slider->value(), 50);

        w.slider->setFocus();
        QTRY_VERIFY(w.slider->hasFocus());
        QVERIFY(gesture::wheel(w.slider, QPoint(0, 120)));
        // Only the direction of the step is checked, not its size.
        QVERIFY(w.slider->value() > 50);
        QTest::keyClick(w.slider, Qt::Key_End);
        QCOMPARE(w.slider->value(), 100);
        QCOMPARE(w.leadingEdge(), 200.0);
    }

    void focusLossByKeyboardDropsTheDrag()
    {
        SliderWindow w;
        w.slider->setFocus();
        QTRY_VERIFY(w.slider->hasFocus());
        gesture::press(w.slider, w.at(5));
        gesture::drag(w.slider, w.at(25));
        QCOMPARE(w.slider->value(), 10);

        // The focus moves away while the button is still down, with the reason a Tab key would
        // give.
        w.other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!w.slider->hasFocus());
        // If the drag were still alive, this move would set the edge to 60 and the value to 30.
        gesture::drag(w.slider, w.at(65));
        QCOMPARE(w.slider->value(), 10);
    }

    // The touch-to-mouse filter turns one finger into press, move, release.
    void oneFingerDrags()
    {
        SliderWindow w;
        QSignalSpy doneSpy(w.slider, &QVexSlider::valueHasChanged);
        // The temporary touch sequence sends its event when it is destroyed at the end of the
        // statement, so the value can be checked on the next line. The press at 150 jumps as a
        // mouse press does, putting the edge at 145.
        QTest::touchEvent(w.slider, m_device).press(0, w.at(150).toPoint(), w.slider);
        QCOMPARE(w.slider->value(), 73);
        QTest::touchEvent(w.slider, m_device).move(0, w.at(110).toPoint(), w.slider);
        // The finger keeps its 5 pixels into the handle: 110 gives the edge 105, which is 52.5 and
        // rounds to 53.
        QCOMPARE(w.slider->value(), 53);
        QCOMPARE(doneSpy.count(), 0);
        QTest::touchEvent(w.slider, m_device).release(0, w.at(110).toPoint(), w.slider);
        QCOMPARE(doneSpy.count(), 1);
    }

    // The filled and empty columns list positions along the slider whose pixels must show the fill
    // or the bare groove. They keep clear of the handle, which would hide both.
    void fillRunsToTheRightEnd_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("fromMaximum");
        QTest::addColumn<bool>("inverted");
        QTest::addColumn<bool>("spreadMode");
        QTest::addColumn<float>("spread");
        QTest::addColumn<QList<int>>("filled");
        QTest::addColumn<QList<int>>("empty");

        const int h = Qt::Horizontal;
        const int v = Qt::Vertical;
        // The value is 50: the handle is at 100..110 along the slider.
        QTest::newRow("horizontal: from the left") << h << false << false << false << 0.0f << QList<int>{20, 90}
                                                   << QList<int>{120, 180};
        QTest::newRow("horizontal: from the maximum")
            << h << true << false << false << 0.0f << QList<int>{120, 180} << QList<int>{20, 90};
        QTest::newRow("horizontal, inverted: from the right")
            << h << false << true << false << 0.0f << QList<int>{120, 180} << QList<int>{20, 90};
        QTest::newRow("vertical: from the bottom")
            << v << false << false << false << 0.0f << QList<int>{120, 180} << QList<int>{20, 90};
        QTest::newRow("vertical: from the maximum")
            << v << true << false << false << 0.0f << QList<int>{20, 90} << QList<int>{120, 180};
        // A quarter of the travel each way around the handle's middle.
        QTest::newRow("spread") << h << false << false << true << 0.25f << QList<int>{60, 95, 120, 150}
                                << QList<int>{20, 180};
        // Only the size of the spread counts: a quarter of 200 is 50 to each side of the middle at
        // 105, so 55..155 is filled with either sign.
        QTest::newRow("negative spread") << h << false << false << true << -0.25f << QList<int>{60, 150}
                                         << QList<int>{20, 180};
        // A spread of 0 leaves no fill at all, not even right beside the handle at 95.
        QTest::newRow("no spread") << h << false << false << true << 0.0f << QList<int>{} << QList<int>{60, 95, 150};
    }

    void fillRunsToTheRightEnd()
    {
        QFETCH(int, orientation);
        QFETCH(bool, fromMaximum);
        QFETCH(bool, inverted);
        QFETCH(bool, spreadMode);
        QFETCH(float, spread);
        QFETCH(QList<int>, filled);
        QFETCH(QList<int>, empty);

        SliderWindow w{Qt::Orientation(orientation)};
        const QColor groove(20, 20, 20);
        const QColor fill(200, 40, 40);
        w.slider->setGroove(6, groove, 0);
        w.slider->setFillMetrics(6, 0);
        // The hover and disabled colours differ from the normal one, so a fill painted in the
        // wrong state would fail the exact comparison.
        w.slider->setFillColors(fill, Qt::green, Qt::gray);
        w.slider->setFillFromMaximum(fromMaximum);
        w.slider->setInvertedAppearance(inverted);
        w.slider->setSpreadMode(spreadMode);
        w.slider->setSpread(spread);
        w.slider->setValue(50);

        const QImage image = picture(w.slider);
        // Each position is also the failure message, since the line number alone would not tell
        // which sample failed.
        for (int along : filled)
            QVERIFY2(image.pixel(w.at(along).toPoint()) == fill.rgb(), qPrintable(QString::number(along)));
        for (int along : empty)
            QVERIFY2(image.pixel(w.at(along).toPoint()) == groove.rgb(), qPrintable(QString::number(along)));
    }

    void coloursFollowHoverAndState()
    {
        SliderWindow w;
        w.slider->setGroove(6, QColor(20, 20, 20), 2);
        w.slider->setFillMetrics(4, 0);
        w.slider->setFillColors(QColor(200, 40, 40), QColor(240, 90, 90), QColor(90, 90, 90));
        w.slider->setColors(QColor(1, 2, 3), QColor(4, 5, 6), QColor(7, 8, 9), QColor(60, 60, 160),
                            QColor(80, 80, 200));
        w.slider->setIndicatorMetrics(4, 6, 1);
        w.slider->setIndicatorColors(QColor(250, 250, 250), QColor(255, 255, 0), QColor(120, 120, 120));
        w.slider->setValue(50);
        // Three sample points for the value 50, whose handle covers 100..110: one on the fill, one
        // near the handle's corner away from the indicator, and one on the indicator in its
        // centre.
        const QPoint fillPoint = w.at(50).toPoint();
        const QPoint handleFill = w.at(101).toPoint() + QPoint(0, -6);
        const QPoint indicator = w.at(105).toPoint();

        QImage image = picture(w.slider);
        QCOMPARE(image.pixel(fillPoint), QColor(200, 40, 40).rgb());
        QCOMPARE(image.pixel(handleFill), QColor(60, 60, 160).rgb());
        QCOMPARE(image.pixel(indicator), QColor(250, 250, 250).rgb());

        // Enter and Leave are sent by hand, so hovering does not depend on where the real cursor
        // is.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(w.slider, &enter);
        image = picture(w.slider);
        QCOMPARE(image.pixel(fillPoint), QColor(240, 90, 90).rgb());
        QCOMPARE(image.pixel(handleFill), QColor(80, 80, 200).rgb());
        QCOMPARE(image.pixel(indicator), QColor(255, 255, 0).rgb());

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w.slider, &leave);
        w.slider->setEnabled(false);
        // Entering a disabled slider must not light it up: the disabled colours win over the hover
        // colours.
        QApplication::sendEvent(w.slider, &enter);
        image = picture(w.slider);
        QCOMPARE(image.pixel(fillPoint), QColor(90, 90, 90).rgb());
        QCOMPARE(image.pixel(indicator), QColor(120, 120, 120).rgb());

        // Inactive: everything at a fifth of its strength over the
        // background, and still taking input.
        w.slider->setEnabled(true);
        w.slider->setActive(false);
        image = picture(w.slider);
        // Sampled 8 pixels above the middle line, clear of the groove and the fill.
        const QColor background(image.pixel(w.at(50).toPoint() + QPoint(0, -8)));
        // The colour expected from painting at 20 % opacity, channel by channel: a groove of 20
        // over a background of 100 gives 4 + 80 = 84.
        const auto faintOver = [](const QColor& top, const QColor& below) {
            return QColor(qRound(0.2 * top.red() + 0.8 * below.red()), qRound(0.2 * top.green() + 0.8 * below.green()),
                          qRound(0.2 * top.blue() + 0.8 * below.blue()));
        };
        const QColor faintGroove = faintOver(QColor(20, 20, 20), background);
        QVERIFY(near(image.pixel(w.at(150).toPoint()), faintGroove.rgb()));
        // The fill lies over a groove that is itself faint, so the blend is applied twice, first
        // groove on background, then fill on the result.
        QVERIFY(near(image.pixel(fillPoint), faintOver(QColor(200, 40, 40), faintGroove).rgb()));
        // Inactive affects only the look: the press still jumps to 73, as it does on an active
        // slider.
        gesture::press(w.slider, w.at(150));
        QCOMPARE(w.slider->value(), 73);
        gesture::release(w.slider, w.at(150));
    }

    // Four divisions put marks at the three inner quarters. The expected positions are 5 + 50, 5 +
    // 100 and 5 + 150, because a mark lines up with the middle of the handle and not with its
    // edge.
    void divisionsMarkTheTravel()
    {
        SliderWindow w;
        const QColor groove(20, 20, 20);
        const QColor across(250, 200, 0);
        const QColor second(0, 200, 250);
        w.slider->setGroove(6, groove, 0);
        w.slider->setDivisions(4);
        w.slider->setDivisionStyle(across, 2, second, 1, 4);
        // Keeps the handle at 0..10, away from all the sampled points.
        w.slider->setValue(0);

        const QImage image = picture(w.slider);
        // Quarters of the 200-pixel travel, from the handle's middle at 5.
        for (int at : {55, 105, 155}) {
            // The first colour is used where the mark crosses the groove on the middle line, the
            // second one further out, at 2 pixels from the top.
            QCOMPARE(image.pixel(at, 10), across.rgb());
            QCOMPARE(image.pixel(at, 2), second.rgb());
        }
        // Halfway between two marks the plain groove must show, which rules out marks that are too
        // wide or too many.
        QCOMPARE(image.pixel(80, 10), groove.rgb());
    }
};

ZEN_TEST_MAIN(tst_QVexSlider)
#include "tst_QVexSlider.moc"
