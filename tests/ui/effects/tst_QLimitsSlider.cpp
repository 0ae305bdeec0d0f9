/*
 * Drives the vertical limits slider with synthetic mouse and key events and checks its two limits,
 * the signals it sends, the field texts and the pointer. A fresh window and slider are built
 * around each test and data row, starting from a minimum of 0.2 and a maximum of 0.6, so expected
 * numbers follow from that pair. Positions are worked out from the track's actual geometry, then
 * used both to place the real pointer and to send events. Signal spies are created just before the
 * step they measure, since earlier signals would spoil their counts.
 */
#include "../controls/ControlGestures.h"
#include "QLimitsSlider.h"
#include "QTooltipLabel.h"
#include "QVexFloatEdit.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

#include <limits>

// The setup screen's dimmer slider at scale 1: 42 × 282, vertical, a field
// at each end; the max handle (19 × 12) sits left of the line at x 21, the
// min handle right of it.
class tst_QLimitsSlider : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    QWidget *m_window = nullptr;
    QLimitsSlider *m_slider = nullptr;

    // Finds the track by elimination, as the first direct child that is not a number field. If the
    // slider gained another kind of child ahead of it, yOf would measure from the wrong widget. An
    // empty rectangle comes back when there is no such child.
    QRect track() const
    {
        for (QWidget *child : m_slider->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QVexFloatEdit *>(child))
                return child->geometry();
        }
        return QRect();
    }
    // Whole pixels, where a person's pointer would be.
    qreal yOf(double value) const { return qRound(track().top() + (1 - value) * track().height()); }
    // The x values decide which handle is hit: 12 lies left of the line at x 21 and 30 lies right
    // of it. The two handles can therefore be told apart even when both limits share one y.
    QPointF maxHandleAt(double value) const { return {12, yOf(value)}; }
    QPointF minHandleAt(double value) const { return {30, yOf(value)}; }
    QPoint global(const QPointF &local) const { return m_slider->mapToGlobal(QPoint(int(local.x()), int(local.y()))); }
    // Sorting by y makes the result independent of the order in which the fields were created: the
    // upper one belongs to the maximum. Both fields must exist, because first() and last() need a
    // non-empty list.
    QVexFloatEdit *field(bool maximum) const
    {
        QList<QVexFloatEdit *> fields = m_slider->findChildren<QVexFloatEdit *>();
        std::sort(fields.begin(), fields.end(), [](QVexFloatEdit *a, QVexFloatEdit *b) { return a->y() < b->y(); });
        return maximum ? fields.first() : fields.last();
    }
    // Moves the real pointer before sending the event, so that QCursor::pos() and the event
    // position agree.
    void hoverAt(const QPointF &local)
    {
        QCursor::setPos(global(local));
        gesture::mouse(m_slider, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
    }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        QTooltipLabel::createInstance(nullptr);
    }
    void cleanupTestCase()
    {
        QTooltipLabel::destroyInstance();
        delete m_style;
    }
    // Runs before each test function and each data row, so no test sees limits left by another.
    void init()
    {
        m_window = new QWidget;
        m_window->setGeometry(0, 0, 100, 300);
        m_slider = new QLimitsSlider(m_window, Qt::Vertical, true, false);
        m_slider->setObjectName(QStringLiteral("Dimmer Slider"));
        m_slider->setFixedSize(42, 282);
        m_slider->move(0, 0);
        m_window->show();
        QApplication::setActiveWindow(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        // Lives until init returns and keeps the two starting values from being signalled.
        const QSignalBlocker blocker(m_slider);
        m_slider->setMinValue(0.2, true);
        m_slider->setMaxValue(0.6, true);
    }
    // The slider is a child of the window and is deleted with it, so its pointer is only cleared.
    void cleanup()
    {
        delete m_window;
        m_slider = nullptr;
    }

    void layout()
    {
        const QRect t = track();
        QVERIFY(field(true)->geometry().bottom() < t.top());
        QVERIFY(field(false)->geometry().top() > t.bottom());
        QCOMPARE(field(true)->objectName(), QStringLiteral("SliderLineEdit"));
        QCOMPARE(field(true)->text(), QStringLiteral("60.0%"));
        QCOMPARE(field(false)->text(), QStringLiteral("20.0%"));
    }

    void setters_data()
    {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        QTest::addColumn<int>("emitted");
        // The limits are clamped to 0 to 1 and may not pass each other: 127 becomes 1.0, and a
        // maximum of 0.1 stops at the minimum, 0.2. A clamped call still signals once, whereas NaN
        // changes nothing and stays silent.
        QTest::newRow("max 127") << true << 127.0 << 0.2 << 1.0 << 1;
        QTest::newRow("max below min") << true << 0.1 << 0.2 << 0.2 << 1;
        QTest::newRow("max negative") << true << -4.0 << 0.2 << 0.2 << 1;
        QTest::newRow("min above max") << false << 0.9 << 0.6 << 0.6 << 1;
        QTest::newRow("min negative") << false << -1.0 << 0.0 << 0.6 << 1;
        QTest::newRow("max NaN") << true << nan << 0.2 << 0.6 << 0;
        QTest::newRow("min NaN") << false << nan << 0.2 << 0.6 << 0;
    }
    void setters()
    {
        QFETCH(bool, maximum);
        QFETCH(double, value);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        QFETCH(int, emitted);
        QSignalSpy maxSpy(m_slider, &QLimitsSlider::maxValueChanging);
        QSignalSpy minSpy(m_slider, &QLimitsSlider::minValueChanging);
        if (maximum)
            m_slider->setMaxValue(value, true);
        else
            m_slider->setMinValue(value, true);
        QCOMPARE(m_slider->minValue(), expectedMin);
        QCOMPARE(m_slider->maxValue(), expectedMax);
        QCOMPARE((maximum ? maxSpy : minSpy).size(), emitted);
        // The limit that was not set must stay silent, even when it was the one that stopped the
        // other.
        QCOMPARE((maximum ? minSpy : maxSpy).size(), 0);
        QCOMPARE(field(true)->text(), QStringLiteral("%1%").arg(QLimitsSlider::valueText(expectedMax, false)));
    }

    // Minimum first, so a pair below the shown one lands exactly; silently.
    void setValuesBelowMinimum()
    {
        // Puts the minimum at 0.6, above the whole next pair. Were the maximum applied first, 0.2
        // would be held up at 0.6.
        m_slider->setValues(0.6f, 0.9f);
        QSignalSpy maxSpy(m_slider, &QLimitsSlider::maxValueChanging);
        QSignalSpy minSpy(m_slider, &QLimitsSlider::minValueChanging);
        m_slider->setValues(0.1f, 0.2f);
        // Compared as float because 0.1f widened to double is not the double 0.1.
        QCOMPARE(float(m_slider->minValue()), 0.1f);
        QCOMPARE(float(m_slider->maxValue()), 0.2f);
        QCOMPARE(maxSpy.size() + minSpy.size(), 0);
        // NaN in one argument skips that limit alone: the minimum stays at 0.1 while the maximum
        // still moves to 0.5.
        m_slider->setValues(std::numeric_limits<float>::quiet_NaN(), 0.5f);
        QCOMPARE(float(m_slider->minValue()), 0.1f);
        QCOMPARE(float(m_slider->maxValue()), 0.5f);
    }

    void maxHandleStopsAtMinHandle()
    {
        const QPointF press = maxHandleAt(0.6);
        hoverAt(press);
        gesture::press(m_slider, press);
        const QPointF to(press.x(), 270);
        QCursor::setPos(global(to));
        gesture::drag(m_slider, to);
        // Created after the drag, so the single signal counted below comes from the release.
        QSignalSpy ended(m_slider, &QLimitsSlider::valueHasChanged);
        gesture::release(m_slider, to);
        QCOMPARE(m_slider->maxValue(), m_slider->minValue());
        QCOMPARE(m_slider->minValue(), 0.2);
        QCOMPARE(ended.size(), 1);
    }

    // One fast move far up: both limits shift by the same step and the
    // maximum stops at 1.
    void fastUpwardRangeDragKeepsWidth()
    {
        // x 21 at the value 0.4 is on the line midway between the handles, which grabs the range
        // instead of one limit. The maximum has 0.4 left to travel, so 0.2 and 0.6 end as 0.6 and
        // 1.0.
        const QPointF press(21, yOf(0.4));
        hoverAt(press);
        gesture::press(m_slider, press);
        const QPointF to(21, -500);
        QCursor::setPos(global(to));
        gesture::drag(m_slider, to);
        gesture::release(m_slider, to);
        QCOMPARE(m_slider->maxValue(), 1.0);
        QCOMPARE(m_slider->minValue(), 0.6);
    }

    void fineDrag()
    {
        const QPointF press = minHandleAt(0.2);
        hoverAt(press);
        gesture::press(m_slider, press);
        // Shift arrives after the press here, so a drag already under way must switch to fine
        // mode: the pointer disappears and the text gains a second decimal.
        QTest::keyPress(m_slider, Qt::Key_Shift);
        QCOMPARE(m_slider->cursor().shape(), Qt::BlankCursor);
        QCOMPARE(field(false)->text(), QStringLiteral("20.00%"));
        // Down lowers the value.
        QCursor::setPos(global(press) + QPoint(0, 12));
        gesture::drag(m_slider, press + QPointF(0, 12), Qt::ShiftModifier);
        // The pointer is put back after the move, so a fine drag cannot run out of screen. The 12
        // pixels count as 12/10000, which takes 0.2 to 0.1988.
        QCOMPARE(QCursor::pos(), global(press));
        QCOMPARE(m_slider->minValue(), 0.1988);
        // Released at the press position, because that is where the pointer was pinned. It must
        // then reappear on the handle's new place, give or take a pixel of rounding.
        gesture::release(m_slider, press, Qt::ShiftModifier);
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        QVERIFY((QCursor::pos() - global(minHandleAt(0.1988))).manhattanLength() <= 1);
        QTest::keyRelease(m_slider, Qt::Key_Shift);
        // The second decimal stays once the grab and Shift are both over; with one decimal this
        // would read 19.9%.
        QCOMPARE(field(false)->text(), QStringLiteral("19.88%"));
    }

    // Shift counts only during a grab, and the slider leaves every key to
    // its parent.
    void shiftWithoutGrab()
    {
        // A spot near the left border and above the maximum handle, so that the press grabs
        // nothing.
        const QPointF empty(2, yOf(0.9));
        hoverAt(empty);
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        QApplication::sendEvent(m_slider, &shift);
        // A key event starts out accepted, so this shows that it was explicitly ignored.
        QVERIFY(!shift.isAccepted());
        QSignalSpy maxSpy(m_slider, &QLimitsSlider::maxValueChanging);
        QSignalSpy ended(m_slider, &QLimitsSlider::valueHasChanged);
        gesture::press(m_slider, empty, Qt::ShiftModifier);
        QCOMPARE(m_slider->cursor().shape(), Qt::ArrowCursor);
        gesture::drag(m_slider, empty - QPointF(0, 20), Qt::ShiftModifier);
        gesture::release(m_slider, empty - QPointF(0, 20), Qt::ShiftModifier);
        QCOMPARE(maxSpy.size(), 0);
        QCOMPARE(ended.size(), 0);
    }

    void onlyLeftReleaseEndsDrag()
    {
        QSignalSpy ended(m_slider, &QLimitsSlider::valueHasChanged);
        const QPointF press = maxHandleAt(0.6);
        hoverAt(press);
        gesture::press(m_slider, press);
        // The right button goes up while the left is still reported as held, so the drag must
        // survive it.
        gesture::mouse(m_slider, QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::LeftButton);
        QCOMPARE(ended.size(), 0);
        gesture::release(m_slider, press);
        QCOMPARE(ended.size(), 1);
    }

    void typedValue_data()
    {
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("expectedMin");
        QTest::addColumn<double>("expectedMax");
        QTest::newRow("min 25") << false << "25" << 0.25 << 0.6;
        QTest::newRow("max 90") << true << "90" << 0.2 << 0.9;
        // 10 means 10%, which is below the minimum of 20%, so the maximum stops at 0.2 just as it
        // does through the setter.
        QTest::newRow("max below min") << true << "10" << 0.2 << 0.2;
    }
    void typedValue()
    {
        QFETCH(bool, maximum);
        QFETCH(QString, typed);
        QFETCH(double, expectedMin);
        QFETCH(double, expectedMax);
        QSignalSpy ended(m_slider, &QLimitsSlider::valueHasChanged);
        QVexFloatEdit *edit = field(maximum);
        edit->setFocus();
        // The expected values hold only if the typed digits replace the text already shown, which
        // depends on the field taking focus first.
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(float(m_slider->minValue()), float(expectedMin));
        QCOMPARE(float(m_slider->maxValue()), float(expectedMax));
        QCOMPARE(ended.size(), 1);
    }

    void tooltipsOff()
    {
        m_slider->setTooltipsVisible(false);
        // The label is one instance shared by the whole run, so text from an earlier hover has to
        // be cleared before its absence can prove anything.
        QTooltipLabel::instance()->setText(QString());
        hoverAt(maxHandleAt(0.6));
        QCOMPARE(QTooltipLabel::instance()->text(), QString());
        m_slider->setTooltipsVisible(true);
        // Between the handles the tooltip names both limits, which also shows that switching
        // tooltips back on takes effect.
        hoverAt(QPointF(21, yOf(0.4)));
        QCOMPARE(QTooltipLabel::instance()->text(), QStringLiteral("Min value: 20.0%\nMax value: 60.0%"));
    }
};

ZEN_TEST_MAIN(tst_QLimitsSlider)
#include "tst_QLimitsSlider.moc"
