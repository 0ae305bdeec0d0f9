/*
 * Checks QFxLimitsSlider, which holds a minimum and a maximum between 0 and 1, with -1 switching
 * the minimum off. The tests turn values into pixels with at(), send mouse and key events there
 * and compare the limits, the signals, the tooltip and the cursor. Along with the events they move
 * the real cursor, since a drag with Shift puts it back and that is checked too. In the tests
 * valueChanging reports changes of the limits and valueHasChanged the end of a user's action.
 * Every test function and data row gets a new window and slider, while the style and the tooltip
 * last for the whole run.
 */
#include "../controls/ControlGestures.h"
#include "QFxLimitsSlider.h"
#include "QTooltipLabel.h"
#include "QVexFloatEdit.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// The slider at scale 1, 214 × 16: the track runs from x 7 to 207, so a
// value v sits at x 7 + 200 v; handles are 12 px squares centred on y 8.
class tst_QFxLimitsSlider : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Made in init and gone after cleanup; the window is the slider's parent and owns it.
    QWidget *m_window = nullptr;
    QFxLimitsSlider *m_slider = nullptr;

    // For example 0.3 gives x 67. Values outside 0 to 1 are allowed and give points beyond the
    // track, such as x 607 for 3.0, which the range drags use.
    static QPointF at(double value) { return {7 + value * 200, 8}; }
    // Whole pixels by truncation, as the slider puts the pointer back.
    QPoint global(const QPointF &local) const
    {
        // For 0.503 x is 107.6 and becomes 107; rounding would give 108 and miss the slider's own
        // position by a pixel.
        return m_slider->mapToGlobal(QPoint(int(local.x()), int(local.y())));
    }
    // Moves the real cursor as well as sending the event, so that later checks of QCursor::pos()
    // start from a known place.
    void hoverAt(const QPointF &local)
    {
        QCursor::setPos(global(local));
        gesture::mouse(m_slider, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
    }
    // A press, one move to the point and a release there.
    void dragFromTo(const QPointF &from, const QPointF &to)
    {
        hoverAt(from);
        gesture::press(m_slider, from);
        // The cursor goes first, so that it and the event agree on the position while the slider
        // handles the move.
        QCursor::setPos(global(to));
        gesture::drag(m_slider, to);
        gesture::release(m_slider, to);
    }
    // Sets both limits without any signal reaching a spy. Expects a minimum no greater than the
    // maximum.
    void setLimits(double minimum, double maximum)
    {
        const QSignalBlocker blocker(m_slider);
        // Each setter is bound by the other limit, so the maximum is opened to 1 first. With the
        // limits at 0.3 and 0.6, a new minimum of 0.9 would otherwise stop at 0.6.
        m_slider->setMaxValue(1, true);
        m_slider->setMinValue(minimum, true);
        m_slider->setMaxValue(maximum, true);
    }
    // grab() paints the widget at once, so the colour shows the current state without waiting for
    // a repaint. The point is used directly as an image pixel, which holds at scale 1.
    QColor pixel(const QPoint &point) const { return m_slider->grab().toImage().pixelColor(point); }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        QTooltipLabel::createInstance(nullptr);
    }
    void cleanupTestCase()
    {
        // Taken down in reverse order: the style was made first and goes last.
        QTooltipLabel::destroyInstance();
        delete m_style;
    }
    void init()
    {
        m_window = new QWidget;
        m_window->setGeometry(0, 0, 240, 60);
        m_slider = new QFxLimitsSlider(m_window, Qt::Horizontal, false, false);
        // The size that at() counts on: 7 px on either side of a track of 200.
        m_slider->setGeometry(0, 0, 214, 16);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // Deletes the slider as well, so its pointer is cleared and not left dangling.
        delete m_window;
        m_slider = nullptr;
    }

    void valueText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QString>("text");
        QTest::newRow("one decimal") << 0.5 << false << "50.0";
        // 50.55 needs its second decimal, so it is shown even without fine mode; 50.0 and 12.3
        // lose nothing with one.
        QTest::newRow("hundredths shown when set") << 0.5055 << false << "50.55";
        QTest::newRow("fine mode") << 0.5 << true << "50.00";
        QTest::newRow("thousandth") << 0.123 << false << "12.3";
        QTest::newRow("full") << 1.0 << false << "100.0";
    }
    void valueText()
    {
        QFETCH(double, value);
        QFETCH(bool, fine);
        QFETCH(QString, text);
        QCOMPARE(QFxLimitsSlider::valueText(value, fine), text);
    }

    // Setters bound by the other limit; what is not a number is refused
    // before any comparison could let it through.
    void setters_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        QTest::addColumn<int>("emitted");
        // Too large but finite, so it is bounded to 1 and reported; the infinite row below is
        // refused and changes nothing.
        QTest::newRow("max 127") << true << 127.0 << 0.3 << 1.0 << 1;
        QTest::newRow("max below min") << true << 0.1 << 0.3 << 0.3 << 1;
        QTest::newRow("min above max") << false << 0.9 << 0.6 << 0.6 << 1;
        // Setting the value already held sends no signal.
        QTest::newRow("min unchanged") << false << 0.3 << 0.3 << 0.6 << 0;
        QTest::newRow("max NaN") << true << nan << 0.3 << 0.6 << 0;
        QTest::newRow("min NaN") << false << nan << 0.3 << 0.6 << 0;
        QTest::newRow("max infinite") << true << inf << 0.3 << 0.6 << 0;
        // -1 is taken as it is and not raised to 0, because it stands for a minimum that is off.
        QTest::newRow("min off") << false << -1.0 << -1.0 << 0.6 << 1;
    }
    void setters()
    {
        QFETCH(bool, maximum);
        QFETCH(double, value);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        QFETCH(int, emitted);
        setLimits(0.3, 0.6);
        QSignalSpy spy(m_slider, &QFxLimitsSlider::valueChanging);
        if (maximum)
            m_slider->setMaxValue(value, true);
        else
            m_slider->setMinValue(value, true);
        QCOMPARE(m_slider->minValue(), expectedMin);
        QCOMPARE(m_slider->maxValue(), expectedMax);
        QCOMPARE(spy.size(), emitted);
        if (emitted) {
            // The arguments are read as floats, so the expected doubles are narrowed in the same
            // way; 0.3 as a double and as a float are different numbers.
            QCOMPARE(spy.last().at(0).toFloat(), float(expectedMin));
            QCOMPARE(spy.last().at(1).toFloat(), float(expectedMax));
        }
    }

    void maxHandleStopsAtMinHandle()
    {
        setLimits(0.3, 0.7);
        QSignalSpy changing(m_slider, &QFxLimitsSlider::valueChanging);
        QSignalSpy ended(m_slider, &QFxLimitsSlider::valueHasChanged);
        // Goes from x 147 to x 17 in one move, past the min handle at x 67. The maximum stops at
        // 0.3 and does not push the minimum along.
        dragFromTo(at(0.7), at(0.05));
        QCOMPARE(m_slider->minValue(), 0.3);
        QCOMPARE(m_slider->maxValue(), 0.3);
        // Checks every reported pair and not just the last, so a listener never sees the limits
        // crossed during the drag.
        for (const QList<QVariant> &args : changing)
            QVERIFY(args.at(1).toFloat() >= args.at(0).toFloat());
        QCOMPARE(ended.size(), 1);
    }

    // With both limits at 1 the handles overlap: the min handle is taken, so
    // the pair can be parted again.
    void overlappingHandlesAtOneGiveMin()
    {
        // The max handle would be stuck here: the minimum blocks it on the left and the end of the
        // track on the right.
        setLimits(1, 1);
        dragFromTo(at(1), at(0.5));
        QCOMPARE(m_slider->minValue(), 0.5);
        QCOMPARE(m_slider->maxValue(), 1.0);
    }

    void rangeDragKeepsWidth_data()
    {
        QTest::addColumn<double>("to");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        // One move far beyond the track: the range stops at the end and keeps its width of 0.2,
        // giving 0.8 to 1.0, and is not squeezed against it.
        QTest::newRow("fast right to the end") << 3.0 << 0.8 << 1.0;
        QTest::newRow("fast left to the start") << -3.0 << 0.0 << 0.2;
        // The pointer moves by 0.2, from 0.3 to 0.5, and both limits move by the same amount.
        QTest::newRow("inside") << 0.5 << 0.4 << 0.6;
    }
    void rangeDragKeepsWidth()
    {
        QFETCH(double, to);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        setLimits(0.2, 0.4);
        // 0.3 is x 67, midway between the handles at x 47 and 87 and clear of their 12 px squares,
        // so the press takes the range.
        dragFromTo(at(0.3), at(to));
        QCOMPARE(m_slider->minValue(), expectedMin);
        QCOMPARE(m_slider->maxValue(), expectedMax);
    }

    void minimumOff()
    {
        setLimits(0.3, 0.6);
        // The point (67, 4) is inside the handle, which covers y 2 to 14. It is off the centre
        // line because the bar runs along that line through x 67 once the minimum is off.
        const QPoint aboveMinHandle = at(0.3).toPoint() - QPoint(0, 4);
        const QColor handleColor = pixel(aboveMinHandle);
        QSignalSpy changing(m_slider, &QFxLimitsSlider::valueChanging);
        QSignalSpy ended(m_slider, &QFxLimitsSlider::valueHasChanged);
        m_slider->setMinValue(-1, true);
        QCOMPARE(changing.size(), 1);
        QCOMPARE(changing.first().at(0).toFloat(), -1.0f);
        QCOMPARE(changing.first().at(1).toFloat(), 0.6f);
        QVERIFY(pixel(aboveMinHandle) != handleColor);
        // The bar now starts at the left end, outside the track.
        QCOMPARE(pixel(QPoint(2, 8)), pixel(at(0.45).toPoint()));
        // The comparison before this would also hold if no bar were drawn at either point; this
        // one shows that x 2 differs from the background.
        QVERIFY(pixel(QPoint(2, 8)) != pixel(QPoint(2, 2)));

        // Neither the hidden min handle nor the range moves.
        dragFromTo(at(0.3), at(0.1));
        dragFromTo(at(0.45), at(0.2));
        // Still the one signal from setMinValue, so neither drag reported anything.
        QCOMPARE(changing.size(), 1);
        QCOMPARE(m_slider->minValue(), -1.0);
        QCOMPARE(m_slider->maxValue(), 0.6);
        // The max handle has the whole track.
        dragFromTo(at(0.6), at(0.05));
        // 0.05 is below the old minimum of 0.3, which no longer holds the maximum back.
        QCOMPARE(m_slider->maxValue(), 0.05);
        QCOMPARE(m_slider->minValue(), -1.0);

        // The drag of the max handle has added signals to both spies; the counts below are for the
        // double-click alone.
        ended.clear();
        changing.clear();
        // mouseDClick sends ordinary presses and releases too. At 0.8 they are far from the max
        // handle at 0.05 and take hold of nothing, so only one end is reported. The double-click
        // also switches the minimum on again, at 0.
        QTest::mouseDClick(m_slider, Qt::LeftButton, Qt::NoModifier, at(0.8).toPoint());
        QCOMPARE(m_slider->minValue(), 0.0);
        QCOMPARE(m_slider->maxValue(), 1.0);
        QCOMPARE(changing.last().at(0).toFloat(), 0.0f);
        QCOMPARE(changing.last().at(1).toFloat(), 1.0f);
        QCOMPARE(ended.size(), 1);
    }

    void doubleClick_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        QTest::addColumn<int>("ended");
        // A double-click on a handle resets that limit alone, the maximum to 1 or the minimum to
        // 0; on the free track it resets both.
        QTest::newRow("max handle") << at(0.6) << 0.3 << 1.0 << 1;
        QTest::newRow("min handle") << at(0.3) << 0.0 << 0.6 << 1;
        QTest::newRow("track") << at(0.9) << 0.0 << 1.0 << 1;
        // y 1 is above the handles, whose top edge is at y 2, so nothing is hit and nothing is
        // reported.
        QTest::newRow("beside the track") << QPointF(at(0.9).x(), 1) << 0.3 << 0.6 << 0;
    }
    void doubleClick()
    {
        QFETCH(QPointF, point);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        QFETCH(int, ended);
        setLimits(0.3, 0.6);
        QSignalSpy spy(m_slider, &QFxLimitsSlider::valueHasChanged);
        // Sends the double-click event alone, without the press and release that mouseDClick adds;
        // on a handle those would count as a drag of their own.
        gesture::mouse(m_slider, QEvent::MouseButtonDblClick, point, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(m_slider->minValue(), expectedMin);
        QCOMPARE(m_slider->maxValue(), expectedMax);
        QCOMPARE(spy.size(), ended);
    }

    // Shift: 0.0001 per pixel with the pointer pinned, two decimals in the
    // tooltip, and the pointer back on the handle at the release.
    void fineDrag()
    {
        setLimits(0.2, 0.5);
        const QPointF press = at(0.5);
        hoverAt(press);
        QTest::keyPress(m_slider, Qt::Key_Shift);
        // Pressing Shift is enough to show the second decimal, before any button or move.
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("Max value: 50.00%"));
        gesture::press(m_slider, press, Qt::ShiftModifier);
        QCOMPARE(m_slider->cursor().shape(), Qt::BlankCursor);
        // Each offset counts from the press point, because the pointer is put back after every
        // move. The steps add up: 4 + 3 = 7 px at 0.0001 make 0.0007, where an ordinary drag of 7
        // px would make 0.035.
        for (int step : {4, 3}) {
            QCursor::setPos(global(press) + QPoint(step, 0));
            gesture::drag(m_slider, press + QPointF(step, 0), Qt::ShiftModifier);
            QCOMPARE(QCursor::pos(), global(press));
        }
        QCOMPARE(m_slider->maxValue(), 0.5007);
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("Max value: 50.07%"));
        // Created after the moves, so it counts what the release reports.
        QSignalSpy ended(m_slider, &QFxLimitsSlider::valueHasChanged);
        gesture::release(m_slider, press, Qt::ShiftModifier);
        QCOMPARE(ended.size(), 1);
        // 0.5007 is x 107.14, which truncates to 107, the same pixel as the press.
        QCOMPARE(QCursor::pos(), global(at(0.5007)));
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        QTest::keyRelease(m_slider, Qt::Key_Shift);
        // The second decimal stays after Shift is let go, because 50.07 cannot be shown without
        // it.
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("Max value: 50.07%"));
    }

    // The platform reports the warp back as a move onto the press point;
    // warping again there would feed itself for ever.
    void warpEchoIsNotWarpedAgain()
    {
        setLimits(0.2, 0.5);
        const QPointF press = at(0.5);
        hoverAt(press);
        gesture::press(m_slider, press, Qt::ShiftModifier);
        // The cursor is parked elsewhere while the event reports the press point. If the slider
        // warped on this event, the cursor would leave that place and the comparison would fail.
        const QPoint away = gesture::awayFromWindows();
        QCursor::setPos(away);
        gesture::drag(m_slider, press, Qt::ShiftModifier);
        QCOMPARE(QCursor::pos(), away);
        QCOMPARE(m_slider->maxValue(), 0.5);
        gesture::release(m_slider, press, Qt::ShiftModifier);
    }

    // Letting Shift go mid-drag shows the pointer on the handle and the drag
    // goes on absolutely from there.
    void shiftReleasedMidDrag()
    {
        setLimits(0.2, 0.5);
        const QPointF press = at(0.5);
        hoverAt(press);
        QTest::keyPress(m_slider, Qt::Key_Shift);
        gesture::press(m_slider, press, Qt::ShiftModifier);
        QCursor::setPos(global(press) + QPoint(30, 0));
        gesture::drag(m_slider, press + QPointF(30, 0), Qt::ShiftModifier);
        // 30 px at 0.0001 each make 0.003.
        QCOMPARE(m_slider->maxValue(), 0.503);
        // The key alone has to bring the cursor back; no mouse move is sent before the checks.
        QTest::keyRelease(m_slider, Qt::Key_Shift);
        QCOMPARE(QCursor::pos(), global(at(0.503)));
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        QCursor::setPos(global(at(0.7)));
        // The maximum follows the pointer straight to 0.7, with nothing left over from the fine
        // part of the drag.
        gesture::drag(m_slider, at(0.7));
        QCOMPARE(m_slider->maxValue(), 0.7);
        gesture::release(m_slider, at(0.7));
    }

    void shiftPressOnNothing()
    {
        setLimits(0.2, 0.5);
        // Right of the max handle and above the handles' top edge at y 2, so the press takes
        // nothing.
        const QPointF empty(at(0.8).x(), 1);
        hoverAt(empty);
        QTest::keyPress(m_slider, Qt::Key_Shift);
        QSignalSpy changing(m_slider, &QFxLimitsSlider::valueChanging);
        QSignalSpy ended(m_slider, &QFxLimitsSlider::valueHasChanged);
        gesture::press(m_slider, empty, Qt::ShiftModifier);
        // The cursor is hidden only when a press takes hold of something; hidden here, it would
        // have no drag to bring it back.
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        QCursor::setPos(global(empty) + QPoint(20, 0));
        gesture::drag(m_slider, empty + QPointF(20, 0), Qt::ShiftModifier);
        gesture::release(m_slider, empty + QPointF(20, 0), Qt::ShiftModifier);
        QTest::keyRelease(m_slider, Qt::Key_Shift);
        QCOMPARE(changing.size(), 0);
        QCOMPARE(ended.size(), 0);
    }

    void anyButtonReleaseEndsDrag()
    {
        setLimits(0.2, 0.5);
        QSignalSpy ended(m_slider, &QFxLimitsSlider::valueHasChanged);
        hoverAt(at(0.5));
        gesture::press(m_slider, at(0.5));
        // The right button is released while the left is still reported as held, and the drag ends
        // all the same.
        gesture::mouse(m_slider, QEvent::MouseButtonRelease, at(0.5), Qt::RightButton, Qt::LeftButton);
        QCOMPARE(ended.size(), 1);
    }

    void tooltips_data()
    {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("hover");
        QTest::addColumn<QString>("text");
        QTest::newRow("max") << 0.2 << 0.5 << "Max value: 50.0%";
        QTest::newRow("min") << 0.2 << 0.2 << "Min value: 20.0%";
        // 0.35 is midway between the handles, so the pointer is on the range and both limits are
        // shown.
        QTest::newRow("range") << 0.2 << 0.35 << "Min value: 20.0%\nMax value: 50.0%";
        // With the minimum off the bar begins at the left end, so the same point is still on the
        // range.
        QTest::newRow("range, off") << -1.0 << 0.35 << "Min value: OFF\nMax value: 50.0%";
    }
    void tooltips()
    {
        QFETCH(double, minimum);
        QFETCH(double, hover);
        QFETCH(QString, text);
        setLimits(0.2, 0.5);
        m_slider->setMinValue(minimum, true);
        hoverAt(at(hover));
        QCOMPARE(QTooltipLabel::instance()->text(), text);
    }

    void focusOutEndsDrag()
    {
        setLimits(0.2, 0.5);
        m_slider->setFocus();
        hoverAt(at(0.5));
        // Pressed with Shift so that the hidden cursor shows the drag has begun, and its return
        // shows it has ended.
        gesture::press(m_slider, at(0.5), Qt::ShiftModifier);
        QCOMPARE(m_slider->cursor().shape(), Qt::BlankCursor);
        QFocusEvent out(QEvent::FocusOut);
        // Sent straight to the slider, so the test does not depend on another widget or window
        // taking the focus.
        QApplication::sendEvent(m_slider, &out);
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        QSignalSpy changing(m_slider, &QFxLimitsSlider::valueChanging);
        // No release was sent, yet the move must change nothing, because losing the focus has
        // already ended the drag.
        gesture::drag(m_slider, at(0.9));
        QCOMPARE(changing.size(), 0);
    }

    void withFields_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::newRow("horizontal") << int(Qt::Horizontal);
        QTest::newRow("vertical") << int(Qt::Vertical);
    }
    void withFields()
    {
        QFETCH(int, orientation);
        // A child of the window but on the stack: it is destroyed when the test returns, before
        // cleanup deletes the window, and so is not deleted twice.
        QFxLimitsSlider slider(m_window, orientation, true, false);
        slider.setGeometry(0, 0, orientation == Qt::Horizontal ? 200 : 40, orientation == Qt::Horizontal ? 30 : 200);
        slider.show();
        QList<QVexFloatEdit *> fields = slider.findChildren<QVexFloatEdit *>();
        QCOMPARE(fields.size(), 2);
        for (QVexFloatEdit *field : fields)
            QCOMPARE(field->objectName(), QStringLiteral("SliderLineEdit"));
        // Sorted by place, as the order of findChildren says nothing about the layout. The sum x +
        // y serves both orientations, since the fields lie apart along one axis.
        std::sort(fields.begin(), fields.end(), [](QVexFloatEdit *a, QVexFloatEdit *b) {
            return a->x() + a->y() < b->x() + b->y();
        });
        // Horizontal: min field first; vertical: max field on top.
        QVexFloatEdit *minField = orientation == Qt::Horizontal ? fields.first() : fields.last();
        QVexFloatEdit *maxField = orientation == Qt::Horizontal ? fields.last() : fields.first();
        if (orientation == Qt::Horizontal)
            QCOMPARE(minField->width(), 24);
        // Nothing has set a limit yet, so this is the maximum a new slider starts with.
        QCOMPARE(maxField->text(), QStringLiteral("100.0"));
        slider.setMinValue(0.5055, true);
        QCOMPARE(minField->text(), QStringLiteral("50.55"));
        slider.setMinValue(-1, true);
        QCOMPARE(minField->text(), QStringLiteral("OFF"));

        // Created after the setters, so it counts only the typed change.
        QSignalSpy ended(&slider, &QFxLimitsSlider::valueHasChanged);
        maxField->setFocus();
        QTest::keyClicks(maxField, QStringLiteral("40"));
        QTest::keyClick(maxField, Qt::Key_Return);
        // The field takes percent, so 40 becomes 0.4. The minimum is off at this point and does
        // not hold the maximum up.
        QCOMPARE(slider.maxValue(), 0.4);
        QCOMPARE(ended.size(), 1);
    }
};

ZEN_TEST_MAIN(tst_QFxLimitsSlider)
#include "tst_QFxLimitsSlider.moc"
