/*
 * Checks a switch button by its look and by its signals. A style whose table slots hold easily
 * told colours is made before the first test and deleted after the last; no test hands it to a
 * button, yet the expected colours come from its table. The tests put a button into a state, grab
 * its image and compare three pixels with the knob place and colours they expect. Signal spies
 * tell a real change of the check state from a change of the look alone. Hovering is played by
 * sent events, so it needs no pointer and no window on screen.
 */
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The switch's colours of the style table, each told apart at a glance.
const QColor kGroove(40, 40, 200);
const QColor kOffKnob(200, 40, 40);
const QColor kOnKnob(40, 200, 40);
const QColor kHoverKnob(250, 250, 250);
const QColor kFixedGroove(90, 90, 90);
const QColor kFixedKnob(160, 160, 0);

// Slots 46 to 51 carry the test colours and the others are black, so a button that reads a wrong
// slot fails the pixel check.
class SwitchTableStyle : public QVexStyle
{
public:
    SwitchTableStyle()
    {
        // The size argument makes the table 60 entries long, so the slots written below exist
        // before they are indexed.
        m_colors.fill(QColor(0, 0, 0), 60);
        m_colors[46] = kGroove;
        m_colors[47] = kOffKnob;
        m_colors[48] = kOnKnob;
        m_colors[49] = kHoverKnob;
        m_colors[50] = kFixedGroove;
        m_colors[51] = kFixedKnob;
    }
};

// Watches a widget from outside as an event filter. It has to be installed on the widget to count
// anything.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the button; true would swallow it and the button would
        // never paint.
        return false;
    }
};

// Goes through the data tables as int, since a Qt Test column needs a registered type; the test
// casts it back.
enum Knob { Left, Middle, Right };

// Three steps of slack per channel absorb the rounding of blended colours. The test colours lie
// much further apart than that.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// The knob, a circle of 16 on the 30 x 18 switch, starts at x = 1, 7 or
// 13: only the left one covers x = 4, only the right one x = 26, and every
// one covers x = 15. The groove shows where the knob is not.
bool showsKnob(QVexSwitchButton& button, Knob knob, QColor knobColour, QColor grooveColour = kGroove)
{
    // grab() renders the button even when it is not shown. It also sends a paint event, which an
    // installed PaintCounter counts.
    const QImage image = button.grab().toImage();
    const struct
    {
        int x;
        bool covered;
    } samples[] = {{4, knob == Left}, {15, true}, {26, knob == Right}};
    for (const auto& sample : samples) {
        // Row 9 is the middle of the 18 rows, where the circle is widest. The samples are image
        // pixels, so they fit the switch's own coordinates at a pixel ratio of 1.
        const QColor seen = image.pixelColor(sample.x, 9);
        const QColor expected = sample.covered ? knobColour : grooveColour;
        if (!near(seen, expected)) {
            qWarning() << "at x" << sample.x << "seen" << seen << "expected" << expected;
            return false;
        }
    }
    return true;
}

// Lays one colour over an opaque one by the alpha of the upper. For the off knob at alpha 100 over
// the groove, a is 100 / 255 = 0.392, so red is 200 * 0.392 + 40 * 0.608 = 102.7, rounded to 103,
// and the result is (103, 40, 137).
QColor blend(QColor over, QColor under)
{
    const double a = over.alphaF();
    const auto mix = [a](int o, int u) { return int(o * a + u * (1.0 - a) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

void enter(QWidget* widget, bool in)
{
    QEvent event(in ? QEvent::Enter : QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test calls the private slots in turn, and one with a _data partner once for each row of its
// table.
class tst_QVexSwitchButton : public QObject
{
    Q_OBJECT

    SwitchTableStyle* m_style = nullptr;

private slots:
    void initTestCase() { m_style = new SwitchTableStyle; }
    void cleanupTestCase() { delete m_style; }

    void defaultLook()
    {
        QVexSwitchButton button;
        QCOMPARE(button.size(), QSize(30, 18));
        QVERIFY(button.isCheckable());
        QVERIFY(!button.isChecked());
        QVERIFY(!button.isUndetermined());
        QVERIFY(showsKnob(button, Left, kOffKnob));
    }

    void undeterminedRepaintsOnce()
    {
        QVexSwitchButton button;
        PaintCounter counter;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        // Paints caused by showing the window must be over before the filter goes in, or they
        // would spoil the first count.
        QCoreApplication::processEvents();
        button.installEventFilter(&counter);
        QSignalSpy toggled(&button, &QAbstractButton::toggled);

        button.setState(QVexSwitchButton::undeterminedValue);
        QTRY_COMPARE(counter.paints, 1);
        QVERIFY(button.isUndetermined());
        QVERIFY(showsKnob(button, Middle, kOffKnob));
        // The grab in showsKnob has added a paint of its own, so the count starts again from zero.
        counter.paints = 0;

        button.setState(QVexSwitchButton::undeterminedValue);
        // Two rounds, so that an update posted during the first one would still be delivered
        // before the count is read.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);

        // Off again although the switch never was on.
        button.setState(0);
        QTRY_COMPARE(counter.paints, 1);
        QVERIFY(!button.isUndetermined());
        QVERIFY(!button.isChecked());
        QVERIFY(showsKnob(button, Left, kOffKnob));
        QCOMPARE(toggled.count(), 0);
    }

    // The values in "before" are set before the spy starts, so "toggles" counts only what "value"
    // causes. Of the values used here 0 unchecks, -1 gives the middle look and the rest check.
    void setState_data()
    {
        QTest::addColumn<QList<int>>("before");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("toggles");
        QTest::addColumn<int>("knob");
        QTest::addColumn<QColor>("knobColour");

        QTest::newRow("1 checks") << QList<int>{} << 1 << true << 1 << int(Right) << kOnKnob;
        QTest::newRow("5 checks like 1") << QList<int>{} << 5 << true << 1 << int(Right) << kOnKnob;
        QTest::newRow("-7 checks too") << QList<int>{} << -7 << true << 1 << int(Right) << kOnKnob;
        QTest::newRow("0 unchecks") << QList<int>{1} << 0 << false << 1 << int(Left) << kOffKnob;
        QTest::newRow("on again changes nothing") << QList<int>{1} << 1 << true << 0 << int(Right) << kOnKnob;
        // The middle look is off-coloured whatever the state under it.
        QTest::newRow("undetermined while on") << QList<int>{1} << -1 << true << 0 << int(Middle) << kOffKnob;
        // After 1 and -1 the switch is still checked under the middle look. Setting 1 therefore
        // toggles nothing, while 0 in the next row is a real change and toggles once.
        QTest::newRow("defined again after undetermined")
            << QList<int>{1, -1} << 1 << true << 0 << int(Right) << kOnKnob;
        QTest::newRow("undetermined, then off") << QList<int>{1, -1} << 0 << false << 1 << int(Left) << kOffKnob;
    }

    void setState()
    {
        QFETCH(QList<int>, before);
        QFETCH(int, value);
        QFETCH(bool, checked);
        QFETCH(int, toggles);
        QFETCH(int, knob);
        QFETCH(QColor, knobColour);

        QVexSwitchButton button;
        for (int v : before)
            button.setState(v);
        QSignalSpy toggled(&button, &QAbstractButton::toggled);
        button.setState(value);
        QCOMPARE(button.isChecked(), checked);
        QCOMPARE(toggled.count(), toggles);
        QVERIFY(showsKnob(button, Knob(knob), knobColour));
    }

    void disabledKnobIsFaded_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("knob");
        QTest::addColumn<bool>("throughChangeEvent");
        QTest::newRow("off") << 0 << int(Left) << false;
        QTest::newRow("on") << 1 << int(Right) << false;
        QTest::newRow("undetermined") << -1 << int(Middle) << false;
        QTest::newRow("on, plain setEnabled") << 1 << int(Right) << true;
    }

    void disabledKnobIsFaded()
    {
        QFETCH(int, state);
        QFETCH(int, knob);
        QFETCH(bool, throughChangeEvent);

        QVexSwitchButton button;
        button.setState(state);
        const QColor groove = kGroove;
        if (throughChangeEvent)
            button.setEnabled(false);
        else
            button.setEnabledState(false);
        // The off colour is the base in each state: a disabled switch that is on keeps its knob at
        // the right but loses the on colour.
        QColor faded = kOffKnob;
        faded.setAlpha(100);
        QVERIFY(showsKnob(button, Knob(knob), blend(faded, groove), groove));

        button.setEnabledState(true);
        QVERIFY(showsKnob(button, Knob(knob), state == 1 ? kOnKnob : kOffKnob));
    }

    void hover()
    {
        QVexSwitchButton button;
        button.setState(1);
        enter(&button, true);
        QVERIFY(showsKnob(button, Right, kHoverKnob));
        enter(&button, false);
        QVERIFY(showsKnob(button, Right, kOnKnob));

        // A disabled switch does not light up under the pointer.
        button.setEnabledState(false);
        enter(&button, true);
        QColor faded = kOffKnob;
        faded.setAlpha(100);
        QVERIFY(showsKnob(button, Right, blend(faded, kGroove)));
        // The Enter sent while disabled must not be remembered, so the knob comes back in the on
        // colour and not in the hover colour.
        button.setEnabledState(true);
        QVERIFY(showsKnob(button, Right, kOnKnob));
    }

    void notCheckable()
    {
        QVexSwitchButton button;
        button.setCheckableState(false);
        QVERIFY(!button.isCheckable());
        QVERIFY(showsKnob(button, Left, kFixedKnob, kFixedGroove));
        button.setCheckableState(true);
        QVERIFY(showsKnob(button, Left, kOffKnob));
    }

    void ownColours()
    {
        QVexSwitchButton button;
        const QColor offGroove(10, 10, 10), offKnob(20, 200, 200), onGroove(200, 0, 200), onKnob(250, 120, 0);
        // Off and on get different grooves here, while the style table has one for both. The last
        // four arguments repeat colours of the table.
        button.setColors(offGroove, offKnob, onGroove, onKnob, kGroove, kHoverKnob, kFixedGroove, kFixedKnob);
        QVERIFY(showsKnob(button, Left, offKnob, offGroove));
        button.setState(1);
        QVERIFY(showsKnob(button, Right, onKnob, onGroove));
    }

    void clickToggles()
    {
        QVexSwitchButton button;
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy toggled(&button, &QAbstractButton::toggled);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QCOMPARE(toggled.count(), 1);
        QCOMPARE(clicked.count(), 1);

        // A click leaves the middle look until a value is set.
        button.setState(-1);
        QTest::mouseClick(&button, Qt::LeftButton);
        // The click works on the check state under the middle look, which was on and is now off.
        // That is the second toggle; setState(-1) added none.
        QVERIFY(!button.isChecked());
        QVERIFY(button.isUndetermined());
        QCOMPARE(toggled.count(), 2);
    }
};

ZEN_TEST_MAIN(tst_QVexSwitchButton)
#include "tst_QVexSwitchButton.moc"
