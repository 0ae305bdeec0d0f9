/*
 * Checks how a colour square with a hue bar and a saturation bar turns pointer input into changes
 * of two colours. SquareRig sends hand-made events to the square, moves the real cursor along with
 * them and records colorChanging, sent while a value changes, and colorChanged, sent once at the
 * end of a gesture. Both signals carry a code: 0 for hue, 1 for saturation, 2 for both. Expected
 * values follow from the geometry below, where hue grows to the right and saturation falls
 * downwards over 164 pixels. What a drag does depends on where it starts: on a marker it follows
 * the pointer, elsewhere it moves the value slowly and holds the cursor.
 */
#include "QVexColorSquare.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QTouchDevice>
#include <QtTest>

namespace {

// At ratio 1: the square spans x 28..192 and y 8..172, the hue bar lies at
// y 187..195 with tick i at x 25 + 27 i, the saturation bar at x 6..14 with
// tick j at y 5 + 41 j.
const double kSquareSide = 164.0;
// Tick 3 starts at x 25 + 27 * 3 = 106, so x 108 lies two pixels inside it. It stands for hue 3/6
// = 0.5.
const QPoint kHueTick3(108, 191);
const QPoint kHueTick4(135, 191);
// Tick 2 starts at y 5 + 41 * 2 = 87 and stands for saturation 1 - 2/4 = 0.5.
const QPoint kSaturationTick2(10, 89);

// Colours compare at QColor's own resolution of the hue (1/36000).
bool sameHue(const QColor &c, double hue)
{
    // One and a half steps let a value be off by one step of rounding, but not by two. Hue is not
    // compared around the circle: 0.0 and 1.0 count as different here, and the tests rely on that
    // at both ends of the bar.
    return qAbs(c.hsvHueF() - hue) < 1.5 / 36000.0;
}

bool sameSaturation(const QColor &c, double saturation)
{
    // Saturation is held in 16 bits, so the same margin is taken in steps of 1/65535.
    return qAbs(c.hsvSaturationF() - saturation) < 1.5 / 65535.0;
}

QColor hsv(double hue, double saturation, double value = 1.0)
{
    return QColor::fromHsvF(hue, saturation, value);
}

// Owns one square and the spies on it. The square is declared first because the spies connect to
// it as they are initialised, in the order of declaration. Setting the colours in the constructor
// comes after that, so the tests that expect no colorChanging also show that setColors sends none.
struct SquareRig
{
    QVexColorSquare *square = new QVexColorSquare;
    QSignalSpy changing{square, &QVexColorSquare::colorChanging};
    QSignalSpy changed{square, &QVexColorSquare::colorChanged};

    SquareRig(const QColor &first, const QColor &second)
    {
        square->setColors(first, second);
    }
    // The body runs before the members are destroyed, so the square goes while both spies still
    // exist.
    ~SquareRig() { delete square; }

    // The tests compare global cursor positions, so the window has to be on screen before the
    // first event.
    bool show()
    {
        square->show();
        return QTest::qWaitForWindowExposed(square);
    }

    // Builds the event by hand to choose the held buttons and the source freely. Delivery is
    // immediate, so the spies can be read as soon as this returns.
    void send(QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseEventSource source = Qt::MouseEventNotSynthesized)
    {
        // Follows Qt's convention: a move names no button of its own and reports held ones in
        // buttons.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, pos, square->mapToGlobal(pos), square->mapToGlobal(pos), button, buttons,
                          modifiers, source);
        QApplication::sendEvent(square, &event);
    }

    // The mouse arrives over the point, as before any press.
    void hover(const QPoint &pos) { send(QEvent::MouseMove, pos, Qt::NoButton); }

    // The order matters: the cursor is placed, the square sees a hover there, and only then comes
    // the button. Drag tests later compare QCursor::pos() with this point.
    void press(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QCursor::setPos(square->mapToGlobal(pos));
        hover(pos);
        send(QEvent::MouseButtonPress, pos, Qt::LeftButton, modifiers);
    }

    // The hand moves the cursor, the square reads the move.
    void moveTo(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Really moving the cursor makes the later check meaningful: if it is found on the press
        // point again, the square has put it back.
        QCursor::setPos(square->mapToGlobal(pos));
        send(QEvent::MouseMove, pos, Qt::LeftButton, modifiers);
    }

    void release(const QPoint &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Buttons are given as after the release, so none is held. The cursor is left where it is,
        // which lets a test see where the square puts it.
        send(QEvent::MouseButtonRelease, pos, Qt::NoButton, modifiers);
    }

    // The first colour can be read from the square at any time. The helpers below take the last
    // signal instead, so they need at least one to have been recorded.
    QColor first() const { return square->color(); }
    // The second colour as the last colorChanging carried it.
    QColor lastSecond() const { return changing.last().at(1).value<QColor>(); }
    int lastChanging() const { return changing.last().at(2).toInt(); }
    int lastChanged() const { return changed.last().at(0).toInt(); }

    // Empty when colorChanging reported the change (-1: never) and both
    // colours are as given; else what differs.
    QString differsFrom(int change, double firstHue, double firstSaturation, double secondHue,
                        double secondSaturation) const
    {
        // Exactly one signal is asked for, so a gesture that reports the same change twice fails
        // too.
        if (changing.count() != (change < 0 ? 0 : 1))
            return QStringLiteral("%1 colorChanging").arg(changing.count());
        if (!sameHue(first(), firstHue) || !sameSaturation(first(), firstSaturation))
            return QStringLiteral("first %1, %2").arg(first().hsvHueF()).arg(first().hsvSaturationF());
        // Without a signal there is nothing to read the second colour from, so only the first has
        // been compared.
        if (change < 0)
            return QString();
        if (lastChanging() != change)
            return QStringLiteral("change %1").arg(lastChanging());
        if (!sameHue(lastSecond(), secondHue) || !sameSaturation(lastSecond(), secondSaturation))
            return QStringLiteral("second %1, %2").arg(lastSecond().hsvHueF()).arg(lastSecond().hsvSaturationF());
        return QString();
    }
};

} // namespace

class tst_QVexColorSquare : public QObject
{
    Q_OBJECT

private slots:
    void fixedSquareTakingTouch()
    {
        QVexColorSquare square;
        QCOMPARE(square.size(), QSize(200, 200));
        QCOMPARE(square.minimumSize(), square.maximumSize());
        QVERIFY(square.hasMouseTracking());
        QCOMPARE(square.focusPolicy(), Qt::ClickFocus);
        QVERIFY(square.testAttribute(Qt::WA_AcceptTouchEvents));
        QVERIFY(square.testAttribute(Qt::WA_TranslucentBackground));
    }

    void clickWithoutMovingChangesNothing()
    {
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        // This point lies in the square but off the markers: the first colour's is at about (77,
        // 41), the second's at about (126, 106).
        rig.press(QPoint(150, 120));
        rig.release(QPoint(150, 120));
        QCOMPARE(rig.changing.count(), 0);
        QCOMPARE(rig.changed.count(), 1);
        // The code tells where the press was, not what changed: a press in the square ends with 2
        // even though both colours stay as they were.
        QCOMPARE(rig.lastChanged(), 2);
        QVERIFY(sameHue(rig.first(), 0.3));
        QVERIFY(sameSaturation(rig.first(), 0.8));
    }

    void tickClick_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("releaseAt");
        QTest::addColumn<int>("changing"); // -1: none
        QTest::addColumn<double>("firstHue");
        QTest::addColumn<double>("firstSaturation");
        QTest::addColumn<double>("secondHue");
        QTest::addColumn<double>("secondSaturation");
        // Colours before: hue 0.1, saturation 1 and hue 0.8, saturation 0.4.
        QTest::newRow("hue tick 3") << kHueTick3 << kHueTick3 << 0 << 0.5 << 1.0 << 0.5 << 0.4;
        // Tick 6 starts at x 25 + 27 * 6 = 187. Its hue must stay 1.0 and not wrap to 0.0. Press
        // and release fall on different pixels of the same tick, which still makes a click.
        QTest::newRow("hue tick 6, red again")
            << QPoint(187, 191) << QPoint(188, 192) << 0 << 1.0 << 1.0 << 1.0 << 0.4;
        QTest::newRow("saturation tick 2") << kSaturationTick2 << kSaturationTick2 << 1 << 0.1 << 0.5 << 0.8 << 0.5;
        // Tick 4 starts at y 5 + 41 * 4 = 169 and means saturation 0. Each colour must keep its
        // hue although it is now grey.
        QTest::newRow("saturation tick 4, grey") << QPoint(10, 171) << QPoint(10, 171) << 1 << 0.1 << 0.0 << 0.8
                                                 << 0.0;
        // With -1 the check stops after the first colour, so the last two columns of this row are
        // not compared.
        QTest::newRow("pressed on one tick, released on another")
            << kHueTick3 << kHueTick4 << -1 << 0.1 << 1.0 << 0.8 << 0.4;
    }

    void tickClick()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, releaseAt);
        QFETCH(int, changing);
        QFETCH(double, firstHue);
        QFETCH(double, firstSaturation);
        QFETCH(double, secondHue);
        QFETCH(double, secondSaturation);
        SquareRig rig(hsv(0.1, 1.0), hsv(0.8, 0.4));
        QVERIFY(rig.show());
        rig.press(pressAt);
        rig.release(releaseAt);

        const QString problem = rig.differsFrom(changing, firstHue, firstSaturation, secondHue, secondSaturation);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // A tick click ends as a change of both.
        QCOMPARE(rig.changed.count(), 1);
        QCOMPARE(rig.lastChanged(), 2);
    }

    void relativeDrag_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<int>("change");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int full = int(kSquareSide);
        // The colour before: hue 0.3, saturation 0.8.
        QTest::newRow("square, full width: a tenth")
            << QPoint(150, 120) << QPoint(full, 0) << none << 0.4 << 0.8 << 2;
        // Shift divides the speed by ten: 164 pixels add 0.01 instead of 0.1.
        QTest::newRow("square, Shift, full width: a hundredth")
            << QPoint(150, 120) << QPoint(full, 0) << shift << 0.31 << 0.8 << 2;
        // 100 / 164 * 0.1 = 0.06098, so the hue reaches 0.36098 and is rounded to 0.361.
        QTest::newRow("square, rounded to thousandths")
            << QPoint(150, 120) << QPoint(100, 0) << none << 0.361 << 0.8 << 2;
        // 100 / 164 * 0.01 = 0.0060976, so 0.3060976 is rounded to 0.3061, one decimal place finer
        // than without Shift.
        QTest::newRow("square, Shift, rounded to ten-thousandths")
            << QPoint(150, 120) << QPoint(100, 0) << shift << 0.3061 << 0.8 << 2;
        // Left takes 0.1 off the hue and down takes 0.1 off the saturation.
        QTest::newRow("square, both ways") << QPoint(150, 120) << QPoint(-full, full) << none << 0.2 << 0.7 << 2;
        // Four widths would give hue 0.3 - 0.4 = -0.1 and saturation 0.8 + 0.4 = 1.2; both are
        // held to the range 0 to 1.
        QTest::newRow("square, held at the edge")
            << QPoint(150, 120) << QPoint(-4 * full, -4 * full) << none << 0.0 << 1.0 << 2;
        // x 120 lies between ticks 3 and 4 and away from the marker at 77, so this is a plain drag
        // of the bar. The vertical part of the offset has no effect.
        QTest::newRow("hue bar moves the hue only")
            << QPoint(120, 191) << QPoint(full, full) << none << 0.4 << 0.8 << 0;
        QTest::newRow("saturation bar moves the saturation only")
            << QPoint(10, 110) << QPoint(full, full) << none << 0.3 << 0.7 << 1;
        // With Shift a marker is dragged like a bar, a hundredth at a time.
        QTest::newRow("hue marker, Shift") << QPoint(77, 191) << QPoint(full, 0) << shift << 0.31 << 0.8 << 0;
    }

    void relativeDrag()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, offset);
        QFETCH(int, modifiers);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(int, change);
        const Qt::KeyboardModifiers mods(modifiers);
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        rig.press(pressAt, mods);
        // Hiding the cursor on press marks a relative drag; a marker pressed without Shift keeps
        // it visible.
        QCOMPARE(rig.square->cursor().shape(), Qt::BlankCursor);
        rig.moveTo(pressAt + offset, mods);
        // The cursor is held on the press point.
        QCOMPARE(QCursor::pos(), rig.square->mapToGlobal(pressAt));
        QCOMPARE(rig.changing.count(), 1);
        QCOMPARE(rig.lastChanging(), change);
        QCOMPARE(rig.changed.count(), 0);
        // The release comes at the press point, because that is where the held cursor is.
        rig.release(pressAt, mods);

        QVERIFY2(sameHue(rig.first(), hue), qPrintable(QString::number(rig.first().hsvHueF(), 'f', 6)));
        QVERIFY2(sameSaturation(rig.first(), saturation),
                 qPrintable(QString::number(rig.first().hsvSaturationF(), 'f', 6)));
        QCOMPARE(rig.first().valueF(), 1.0);
        // Only the first colour is dragged.
        QVERIFY(sameHue(rig.lastSecond(), 0.6));
        QCOMPARE(rig.changed.count(), 1);
        QCOMPARE(rig.lastChanged(), change);
        QVERIFY(rig.square->cursor().shape() != Qt::BlankCursor);
    }

    void dragAddsUpOverMoves()
    {
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        const QPoint at(150, 120);
        rig.press(at);
        // Each move is measured from the held point, so the same position four times adds 41
        // pixels four times: 164 in all, or 0.1 of hue.
        for (int i = 0; i < 4; ++i)
            rig.moveTo(at + QPoint(41, 0));
        QCOMPARE(rig.changing.count(), 4);
        QVERIFY(sameHue(rig.first(), 0.4));
        // A move onto the held point is no move.
        rig.moveTo(at);
        QCOMPARE(rig.changing.count(), 4);
        rig.release(at);
        QCOMPARE(rig.changed.count(), 1);
    }

    void touchDragFollowsThePoint()
    {
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        const QPoint at(150, 120);
        rig.press(at);
        const QPoint cursor = QCursor::pos();
        // Synthesized moves cannot hold the cursor: each one drags from the
        // last.
        rig.send(QEvent::MouseMove, at + QPoint(82, 0), Qt::LeftButton, Qt::NoModifier,
                 Qt::MouseEventSynthesizedByApplication);
        // This move counts 82 pixels from the previous one, which makes 164 in all and hue 0.4.
        // Measured from the press point instead, the two would add up to 246 pixels and hue 0.45.
        rig.send(QEvent::MouseMove, at + QPoint(164, 0), Qt::LeftButton, Qt::NoModifier,
                 Qt::MouseEventSynthesizedByApplication);
        // A synthesized drag must leave the real cursor alone.
        QCOMPARE(QCursor::pos(), cursor);
        QVERIFY(sameHue(rig.first(), 0.4));
    }

    void touchTapOnTick()
    {
        QTouchDevice *device = QTest::createTouchDevice();
        SquareRig rig(hsv(0.1, 1.0), hsv(0.8, 0.4));
        QVERIFY(rig.show());
        // No hover is sent before this press, so the tick has to be found from the press itself.
        QTest::touchEvent(rig.square, device).press(0, kHueTick3, rig.square);
        QTest::touchEvent(rig.square, device).release(0, kHueTick3, rig.square);
        QVERIFY(sameHue(rig.first(), 0.5));
        QCOMPARE(rig.changed.count(), 1);
    }

    void markerDrag_data()
    {
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<int>("change");
        // The colour before: hue 0.3, saturation 0.8, its marker at
        // (77.2, 40.8).
        QTest::newRow("hue marker follows the mouse") << QPoint(77, 191) << QPoint(118, 150) << 0.55 << 0.8 << 0;
        // A marker covers the whole range over the 164 pixels, ten times the speed of a plain
        // drag. Past the right end the hue stops at 1.0 and does not wrap to 0.
        QTest::newRow("hue marker past the right edge") << QPoint(77, 191) << QPoint(400, 191) << 1.0 << 0.8 << 0;
        QTest::newRow("hue marker past the left edge") << QPoint(77, 191) << QPoint(-50, 191) << 0.0 << 0.8 << 0;
        QTest::newRow("saturation marker past the bottom") << QPoint(10, 41) << QPoint(10, 400) << 0.3 << 0.0 << 1;
        QTest::newRow("saturation marker past the top") << QPoint(10, 41) << QPoint(10, -20) << 0.3 << 1.0 << 1;
        // 41 pixels are a quarter of the side: the hue rises from 0.3 to 0.55 and the saturation
        // falls from 0.8 to 0.55.
        QTest::newRow("square marker") << QPoint(77, 41) << QPoint(118, 82) << 0.55 << 0.55 << 2;
        QTest::newRow("square marker into the corner")
            << QPoint(77, 41) << QPoint(300, 300) << 1.0 << 0.0 << 2;
    }

    void markerDrag()
    {
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, moveTo);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(int, change);
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        rig.press(pressAt);
        // A marker keeps the cursor in sight and under the hand.
        QVERIFY(rig.square->cursor().shape() != Qt::BlankCursor);
        rig.moveTo(moveTo);
        // Unlike in a relative drag, the cursor stays where the hand moved it, even outside the
        // square.
        QCOMPARE(QCursor::pos(), rig.square->mapToGlobal(moveTo));
        rig.release(moveTo);

        QVERIFY2(sameHue(rig.first(), hue), qPrintable(QString::number(rig.first().hsvHueF(), 'f', 6)));
        QVERIFY2(sameSaturation(rig.first(), saturation),
                 qPrintable(QString::number(rig.first().hsvSaturationF(), 'f', 6)));
        QCOMPARE(rig.changing.count(), 1);
        QCOMPARE(rig.lastChanging(), change);
        QCOMPARE(rig.changed.count(), 1);
        QCOMPARE(rig.lastChanged(), change);
    }

    void releasePutsTheCursorBack()
    {
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        // A Shift drag of the square marker ends with the cursor on it.
        rig.press(QPoint(77, 41), Qt::ShiftModifier);
        QCOMPARE(rig.square->cursor().shape(), Qt::BlankCursor);
        // With Shift the full width is worth 0.01, so the hue goes from 0.3 to 0.31 while the
        // marker moves by less than two pixels.
        rig.moveTo(QPoint(77 + 164, 41), Qt::ShiftModifier);
        rig.release(QPoint(77, 41), Qt::ShiftModifier);
        // Hue 0.31 puts the marker at x 28 + 0.31 x 164 = 78.84.
        QCOMPARE(QCursor::pos(), rig.square->mapToGlobal(QPoint(79, 41)));
        QCOMPARE(rig.square->cursor().shape(), Qt::PointingHandCursor);
    }

    void shiftReleaseOverNothingGoesToTheOrigin()
    {
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        rig.square->setFocus(Qt::MouseFocusReason);
        // x 196 is right of the square, which ends at 192, and y 100 is above the hue bar, so
        // nothing lies under the pointer.
        QCursor::setPos(rig.square->mapToGlobal(QPoint(196, 100)));
        rig.hover(QPoint(196, 100));
        QCOMPARE(rig.square->cursor().shape(), Qt::ArrowCursor);
        // Shift alone, with no button pressed, already hides the cursor.
        QTest::keyPress(rig.square, Qt::Key_Shift);
        QCOMPARE(rig.square->cursor().shape(), Qt::BlankCursor);
        QTest::keyRelease(rig.square, Qt::Key_Shift);
        // With no marker to return to, the cursor goes to the widget's own top-left corner.
        QCOMPARE(QCursor::pos(), rig.square->mapToGlobal(QPoint(0, 0)));
        QVERIFY(rig.square->cursor().shape() != Qt::BlankCursor);
    }

    void doubleClick_data()
    {
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<int>("change"); // -1: none
        QTest::addColumn<double>("firstHue");
        QTest::addColumn<double>("firstSaturation");
        QTest::addColumn<double>("secondHue");
        QTest::addColumn<double>("secondSaturation");
        // Colours before: hue 0.3, saturation 0.8 and hue 0.6, saturation 0.4.
        QTest::newRow("square: both take the point") << QPoint(110, 90) << 2 << 0.5 << 0.5 << 0.5 << 0.5;
        QTest::newRow("hue bar: each keeps its saturation") << QPoint(110, 190) << 0 << 0.5 << 0.8 << 0.5 << 0.4;
        // y 48 lies in tick 1, which starts at 5 + 41 = 46, and the tick's value 1 - 1/4 = 0.75 is
        // expected. The bare height would give 1 - 40/164, about 0.756.
        QTest::newRow("saturation bar: each keeps its hue") << QPoint(10, 48) << 1 << 0.3 << 0.75 << 0.6 << 0.75;
        QTest::newRow("outside") << QPoint(196, 100) << -1 << 0.3 << 0.8 << 0.6 << 0.4;
    }

    void doubleClick()
    {
        QFETCH(QPoint, at);
        QFETCH(int, change);
        QFETCH(double, firstHue);
        QFETCH(double, firstSaturation);
        QFETCH(double, secondHue);
        QFETCH(double, secondSaturation);
        SquareRig rig(hsv(0.3, 0.8), hsv(0.6, 0.4));
        QVERIFY(rig.show());
        rig.hover(at);
        // The double click is sent alone, without the press and release that precede it in real
        // use, so the spies count its effect only.
        rig.send(QEvent::MouseButtonDblClick, at, Qt::LeftButton);
        const QString problem = rig.differsFrom(change, firstHue, firstSaturation, secondHue, secondSaturation);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }

    void otherButtonsAreIgnored()
    {
        SquareRig rig(hsv(0.1, 1.0), hsv(0.8, 0.4));
        QVERIFY(rig.show());
        for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
            // The point is a tick that a left click would act on, so silence here is due to the
            // button and not to the place.
            QTest::mouseClick(rig.square, button, Qt::NoModifier, kHueTick3);
            QTest::mouseDClick(rig.square, button, Qt::NoModifier, kHueTick3);
        }
        QCOMPARE(rig.changing.count(), 0);
        QCOMPARE(rig.changed.count(), 0);
    }

    void achromaticColourSitsAtHueZero()
    {
        SquareRig rig(QColor(128, 128, 128), QColor(Qt::white));
        // QColor reports hue -1 for a grey. The square must give 0 instead, as a marker needs a
        // place on the bar, and must keep the value as it was.
        QCOMPARE(rig.first().hsvHueF(), 0.0);
        QCOMPARE(rig.first().valueF(), QColor(128, 128, 128).valueF());
    }

    void markersShowOnlyForFullValue_data()
    {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("drawn");
        QTest::newRow("full value") << hsv(0.3, 0.8) << true << true << true;
        // Just below full value is enough to hide the markers.
        QTest::newRow("value below 1") << hsv(0.3, 0.8, 0.99) << true << true << false;
        QTest::newRow("markers off") << hsv(0.3, 0.8) << false << true << false;
        QTest::newRow("disabled") << hsv(0.3, 0.8) << true << false << false;
    }

    void markersShowOnlyForFullValue()
    {
        QFETCH(QColor, color);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        QFETCH(bool, drawn);
        QVexColorSquare square;
        square.setMarkerColors(Qt::black, Qt::white, Qt::gray, Qt::yellow, Qt::darkGray);
        // Enabled state and colours are set before the first image, so both images share them and
        // differ only by setMarkersVisible.
        square.setEnabled(enabled);
        square.setColors(color, color);
        const QImage without = square.grab().toImage();
        square.setMarkersVisible(visible);
        const QImage with = square.grab().toImage();
        // Whole images are compared, so a single changed pixel counts as drawn.
        QCOMPARE(with != without, drawn);
    }
};

ZEN_TEST_MAIN(tst_QVexColorSquare)
#include "tst_QVexColorSquare.moc"
