/*
 * Drives a colour popup the way a held mouse button does and checks the colours it reports.
 * PickerRig builds the popup with spies on its two signals: colorChanging is read after moves,
 * colorChanged after the release. A test makes a rig, shows it, sends moves as offsets from a held
 * cursor point, and compares the last reported colour in HSV. Offsets are chosen as fractions of
 * the bar height and slide width, so the expected hue, saturation or value follows by division.
 */
#include "ControlGestures.h"
#include "QColorPicker.h"
#include "ZenTestMain.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// At ratio 1 in its usual 170 by 290: the bar is 238 pixels high and the
// slide 80 wide.
const int kBarHeight = 238;
// Both lengths are the pixels of travel for a full range without modifiers: 238 down takes the hue
// or the grey value from one end to the other, and 80 sideways takes value or saturation from 1 to
// 0.
const int kSlideWidth = 80;

const int kColorMode = 0;
const int kGreyMode = 1;
// Both signals must hand this back as their first argument.
const int kIndex = 3;

// The editor opens the popup over an entry of its list while the button is
// down there; the cursor is held on that entry, outside the popup.
struct PickerRig
{
    // Declared first, so it is set before the constructor body places the cursor there.
    QPoint held = gesture::awayFromWindows();
    // A QPointer, because the popup deletes itself after a release; it turns null then and can be
    // tested.
    QPointer<QColorPicker> picker;
    std::unique_ptr<QSignalSpy> changing;
    std::unique_ptr<QSignalSpy> changed;

    PickerRig(const QColor &color, int mode)
    {
        // The cursor stands at the held point before the popup exists, as it does when a button
        // press opens it.
        QCursor::setPos(held);
        picker = new QColorPicker(kIndex, color, mode);
        picker->setFrameColors(Qt::darkGray, Qt::lightGray);
        // kBarHeight and kSlideWidth hold only at this size.
        picker->setFixedSize(170, 290);
        picker->move(0, 0);
        changing = std::make_unique<QSignalSpy>(picker.data(), &QColorPicker::colorChanging);
        changed = std::make_unique<QSignalSpy>(picker.data(), &QColorPicker::colorChanged);
    }
    // After a release that has already deleted the popup this deletes null, which does nothing.
    ~PickerRig() { delete picker.data(); }

    bool show()
    {
        picker->show();
        return QTest::qWaitForWindowExposed(picker);
    }

    // The hand moves the cursor by the offset from where it is held, the
    // popup reads the move; false unless the popup held the cursor again.
    bool move(const QPoint &offset, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The real cursor is displaced first, so finding it at the held point afterwards shows
        // that the popup put it back. With a zero offset it never left, and the result is true
        // either way.
        QCursor::setPos(held + offset);
        gesture::mouse(picker, QEvent::MouseMove, picker->mapFromGlobal(held + offset), Qt::NoButton,
                       Qt::LeftButton, modifiers, Qt::MouseEventNotSynthesized, held + offset);
        return QCursor::pos() == held;
    }

    void release()
    {
        gesture::mouse(picker, QEvent::MouseButtonRelease, picker->mapFromGlobal(held), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier, Qt::MouseEventNotSynthesized, held);
    }

    // Needs at least one colorChanging before it, since last() on an empty spy is invalid.
    QColor last() const
    {
        // The unique_ptr does not pass on this method's const, so the const reference is what
        // selects the read-only last().
        const QSignalSpy &spy = *changing;
        return spy.last().at(1).value<QColor>();
    }
};

// Colours compare at QColor's own resolution.
bool sameHsv(const QColor &c, double hue, double saturation, double value)
{
    // QColor stores hue in steps of 1/36000 and saturation and value in steps of 1/65535; one and
    // a half steps forgive a rounding difference of one. Hue 0 and hue 1 are both red but count as
    // different here.
    return qAbs(c.hsvHueF() - hue) < 1.5 / 36000 && qAbs(c.hsvSaturationF() - saturation) < 1.5 / 65535
           && qAbs(c.valueF() - value) < 1.5 / 65535 && c.alpha() == 255;
}

QString describe(const QColor &c)
{
    return QStringLiteral("hue %1, saturation %2, value %3, alpha %4")
        .arg(c.hsvHueF())
        .arg(c.hsvSaturationF())
        .arg(c.valueF())
        .arg(c.alpha());
}

} // namespace

class tst_QColorPicker : public QObject
{
    Q_OBJECT

private slots:
    void framelessPopupHidingTheCursor()
    {
        // Never shown: these properties must already be set on construction.
        PickerRig rig(Qt::red, kColorMode);
        QCOMPARE(rig.picker->objectName(), QStringLiteral("ColorPickerPopup"));
        QVERIFY(rig.picker->windowFlags() & Qt::Popup);
        QVERIFY(rig.picker->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(rig.picker->testAttribute(Qt::WA_TranslucentBackground));
        QCOMPARE(rig.picker->cursor().shape(), Qt::BlankCursor);
    }

    void releaseWithoutMovingReportsTheColor()
    {
        const QColor color = QColor::fromHsvF(0.3, 0.6, 0.9);
        PickerRig rig(color, kColorMode);
        QVERIFY(rig.show());
        // Putting the cursor back arrives as a move onto the held point.
        QVERIFY(rig.move(QPoint()));
        QCOMPARE(rig.changing->count(), 0);

        rig.release();
        QCOMPARE(rig.changed->count(), 1);
        QCOMPARE(rig.changed->first().at(0).toInt(), kIndex);
        // QColor equality also compares the colour model, so the start colour must come back as
        // HSV, not converted to RGB.
        QCOMPARE(rig.changed->first().at(1).value<QColor>(), color);
        QCOMPARE(QCursor::pos(), rig.held);
        QVERIFY(!rig.picker->isVisible());
        // The release hides the popup at once but deletes it through a deferred delete, which
        // needs this push to run inside the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(rig.picker.isNull());
    }

    void verticalMovesTurnTheHue_data()
    {
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("modifiers");
        // 238 / 7 is exactly 34 pixels, so seven moves cover the bar without a remainder.
        QTest::newRow("a seventh of the bar a move") << kBarHeight / 7 << int(Qt::NoModifier);
        QTest::newRow("Shift: ten times as far") << kBarHeight / 7 * 10 << int(Qt::ShiftModifier);
    }

    // Red, through every hue, back to red, and held there.
    void verticalMovesTurnTheHue()
    {
        QFETCH(int, step);
        QFETCH(int, modifiers);
        PickerRig rig(Qt::red, kColorMode);
        QVERIFY(rig.show());
        // The eighth move runs past the end: 8/7 is bounded to 1.0, and the move is still
        // reported.
        for (int i = 1; i <= 8; ++i) {
            QVERIFY2(rig.move(QPoint(0, step), Qt::KeyboardModifiers(modifiers)), "cursor not held");
            QCOMPARE(rig.changing->count(), i);
            QCOMPARE(rig.changing->last().at(0).toInt(), kIndex);
            const double hue = std::min(i / 7.0, 1.0);
            QVERIFY2(sameHsv(rig.last(), hue, 1.0, 1.0), qPrintable(describe(rig.last())));
        }
        rig.release();
        QCOMPARE(rig.changed->count(), 1);
        // The hue must stay at 1.0 and not wrap to 0, although both look red.
        QVERIFY2(sameHsv(rig.changed->last().at(1).value<QColor>(), 1.0, 1.0, 1.0),
                 qPrintable(describe(rig.changed->last().at(1).value<QColor>())));
    }

    // Sideways travel follows one path: from pure red, right lowers the value at full saturation
    // and left lowers the saturation at full value. Going back retraces it, so 16 pixels right and
    // 8 left give 1 - 0.2 + 0.1 = 0.9.
    void horizontalMoves_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QList<QPoint>>("moves");
        QTest::addColumn<QList<int>>("modifiers");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<double>("value");
        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        const QColor red(Qt::red);
        const int quarter = kSlideWidth / 4;
        const int fifth = kSlideWidth / 5;
        QTest::newRow("right darkens a saturated colour")
            << red << QList<QPoint>{{fifth, 0}} << QList<int>{none} << 0.0 << 1.0 << 0.8;
        QTest::newRow("left pales a bright colour")
            << red << QList<QPoint>{{-fifth, 0}} << QList<int>{none} << 0.0 << 0.8 << 1.0;
        QTest::newRow("left brightens a dark colour")
            << red << QList<QPoint>{{fifth, 0}, {-fifth / 2, 0}} << QList<int>{none, none} << 0.0 << 1.0 << 0.9;
        QTest::newRow("right saturates a pale colour")
            << red << QList<QPoint>{{-fifth, 0}, {fifth / 2, 0}} << QList<int>{none, none} << 0.0 << 0.9 << 1.0;
        QTest::newRow("Shift: a tenth")
            << red << QList<QPoint>{{fifth * 10, 0}} << QList<int>{shift} << 0.0 << 1.0 << 0.8;
        // Twice the width needed, so the value must stop at 0; hue and saturation are kept in the
        // black.
        QTest::newRow("as far as black") << red << QList<QPoint>{{2 * kSlideWidth, 0}} << QList<int>{none} << 0.0
                                         << 1.0 << 0.0;
        QTest::newRow("Ctrl, a quarter right")
            << red << QList<QPoint>{{quarter, 0}} << QList<int>{ctrl} << 0.0 << 1.0 << 0.75;
        QTest::newRow("Ctrl, a quarter left")
            << red << QList<QPoint>{{-quarter, 0}} << QList<int>{ctrl} << 0.0 << 0.75 << 1.0;
        // The snap starts from where the free drag left the colour.
        QTest::newRow("0.8, then Ctrl") << red << QList<QPoint>{{fifth, 0}, {1, 0}} << QList<int>{none, ctrl}
                                        << 0.0 << 1.0 << 0.75;
        // Ctrl rounds to quarters. One move of 8 gives 0.9, which rounds back to 1.0; both
        // together give 0.8, which rounds to 0.75. The unrounded position must therefore survive
        // between moves.
        QTest::newRow("Ctrl, small moves add up")
            << red << QList<QPoint>{{8, 0}, {8, 0}} << QList<int>{ctrl, ctrl} << 0.0 << 1.0 << 0.75;
        // One pixel down gives 0.3 + 1/238, about 0.304, and the nearest sixth is 2/6.
        QTest::newRow("Ctrl snaps the hue to sixths")
            << QColor::fromHsvF(0.3, 1.0, 1.0) << QList<QPoint>{{0, 1}} << QList<int>{ctrl} << 2.0 / 6 << 1.0
            << 1.0;
        // One pixel right gives 0.4 + 1/80 = 0.4125, nearer to 0.5 than to 0.25; the hue is
        // already on a sixth.
        QTest::newRow("Ctrl from a pale colour") << QColor::fromHsvF(0.5, 0.4, 1.0) << QList<QPoint>{{1, 0}}
                                                 << QList<int>{ctrl} << 0.5 << 0.5 << 1.0;
    }

    void horizontalMoves()
    {
        QFETCH(QColor, start);
        QFETCH(QList<QPoint>, moves);
        QFETCH(QList<int>, modifiers);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, value);
        PickerRig rig(start, kColorMode);
        QVERIFY(rig.show());
        for (int i = 0; i < moves.size(); ++i)
            QVERIFY2(rig.move(moves.at(i), Qt::KeyboardModifiers(modifiers.at(i))), "cursor not held");
        // One report per move, also where the colour has reached its bound.
        QCOMPARE(rig.changing->count(), moves.size());
        QVERIFY2(sameHsv(rig.last(), hue, saturation, value), qPrintable(describe(rig.last())));
    }

    void greyMode_data()
    {
        QTest::addColumn<QColor>("start");
        QTest::addColumn<QPoint>("move");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("value");
        // Orange has value 1.0, and 119 of 238 pixels down take away 0.5.
        QTest::newRow("down half the bar from orange")
            << QColor(255, 128, 0) << QPoint(0, kBarHeight / 2) << int(Qt::NoModifier) << 0.5;
        QTest::newRow("up half the bar from a dark grey")
            << QColor::fromHsvF(0.0, 0.0, 0.25) << QPoint(0, -kBarHeight / 2) << int(Qt::NoModifier) << 0.75;
        // The value stays at 0.5, but the hue and saturation of the start colour are dropped.
        QTest::newRow("sideways changes nothing")
            << QColor::fromHsvF(0.6, 0.5, 0.5) << QPoint(40, 0) << int(Qt::NoModifier) << 0.5;
        QTest::newRow("Shift: a tenth") << QColor(Qt::white) << QPoint(0, kBarHeight) << int(Qt::ShiftModifier)
                                        << 0.9;
        // 50 / 238 is about 0.21, leaving 0.79, which rounds to 0.75.
        QTest::newRow("Ctrl: quarters") << QColor(Qt::white) << QPoint(0, 50) << int(Qt::ControlModifier) << 0.75;
        QTest::newRow("past the end: black")
            << QColor(Qt::white) << QPoint(0, 2 * kBarHeight) << int(Qt::NoModifier) << 0.0;
    }

    void greyMode()
    {
        QFETCH(QColor, start);
        QFETCH(QPoint, move);
        QFETCH(int, modifiers);
        QFETCH(double, value);
        PickerRig rig(start, kGreyMode);
        QVERIFY(rig.show());
        QVERIFY2(rig.move(move, Qt::KeyboardModifiers(modifiers)), "cursor not held");
        QCOMPARE(rig.changing->count(), 1);
        // The grey must carry hue 0: QColor gives -1 for a grey converted from RGB, and that would
        // fail here.
        QVERIFY2(sameHsv(rig.last(), 0.0, 0.0, value), qPrintable(describe(rig.last())));
    }
};

ZEN_TEST_MAIN(tst_QColorPicker)
#include "tst_QColorPicker.moc"
