/*
 * Checks a QVexFloatEdit from outside: how it shortens the decimals it shows, and how dragging,
 * typing, the wheel and setValue() change its value. Most input goes through the gesture helpers
 * or QTest, and two signal spies tell the running changes (valueChanging) from the finished one
 * (valueChanged). The field is read-only until typing starts and again after the commit. The tests
 * create their own field, alone or in a FieldWindow, and share no state.
 */
#include "ControlGestures.h"
#include "QVexFloatEdit.h"
#include "ZenTestMain.h"

#include <QCursor>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// A field and a second widget to give the focus to.
struct FieldWindow
{
    // Declared first because the constructor passes its address to the two widgets. As their
    // parent it also deletes them, so the pointers below own nothing.
    QWidget window;
    QVexFloatEdit* field;
    QLineEdit* other;

    explicit FieldWindow(int decimals)
        : field(new QVexFloatEdit(&window, decimals))
        , other(new QLineEdit(&window))
    {
        gesture::showWithFocusPartner(&window, field, other);
    }
};

// Six significant digits: what a float value means, without its last bits.
QStringList floats(const QSignalSpy& spy)
{
    QStringList values;
    // A spy holds one argument list per emission, and the value is its first argument.
    // QString::number() defaults to six significant digits, so a 0.7 reached by adding steps still
    // gives "0.7".
    for (const QList<QVariant>& call : spy)
        values << QString::number(call.at(0).toFloat());
    return values;
}

// Formats expected values the same way as recorded ones, so both sides of a comparison are rounded
// alike. It also accepts a braced list, as in floats({1.0f}).
QStringList floats(const QList<float>& list)
{
    QStringList values;
    for (float value : list)
        values << QString::number(value);
    return values;
}

} // namespace

class tst_QVexFloatEdit : public QObject
{
    Q_OBJECT

private slots:
    // Just the last decimal is dropped, and just when it is zero: with two decimals 1 shows as
    // "1.0", not "1", and 0.25 stays whole. Fine mode keeps it. With no decimals set, six
    // significant digits are shown, so 1234.5678 gives "1234.57".
    void shortDecimalDisplay_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<float>("value");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("shown");

        QTest::newRow("2 decimals, a whole number") << 2 << 1.0f << false << QString() << "1.0";
        QTest::newRow("2 decimals, fine display") << 2 << 1.0f << true << QString() << "1.00";
        QTest::newRow("2 decimals, tenths") << 2 << 0.5f << false << QString() << "0.5";
        QTest::newRow("2 decimals, tenths, fine") << 2 << 0.5f << true << QString() << "0.50";
        QTest::newRow("2 decimals, hundredths") << 2 << 0.25f << false << QString() << "0.25";
        QTest::newRow("2 decimals, negative") << 2 << -1.5f << false << QString() << "-1.5";
        QTest::newRow("1 decimal, whole") << 1 << 3.0f << false << QString() << "3";
        QTest::newRow("1 decimal, tenths") << 1 << 3.5f << false << QString() << "3.5";
        QTest::newRow("no decimals: six digits") << 0 << 1234.5678f << false << QString() << "1234.57";
        QTest::newRow("with a suffix") << 2 << 0.5f << false << QStringLiteral(" s") << "0.5 s";
    }

    void shortDecimalDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(float, value);
        QFETCH(bool, fine);
        QFETCH(QString, suffix);
        QFETCH(QString, shown);

        QVexFloatEdit field(nullptr, decimals);
        field.setSuffix(suffix);
        field.setFineMode(fine);
        field.setValue(value);
        QCOMPARE(field.text(), shown);
    }

    void shiftShowsEveryDecimal()
    {
        FieldWindow w(2);
        w.field->setValue(1.0f);
        QTest::keyPress(w.field, Qt::Key_Shift, Qt::ShiftModifier);
        QCOMPARE(w.field->text(), QStringLiteral("1.00"));
        // Shift changes the display but does not count as the start of typing.
        QVERIFY(w.field->isReadOnly());
        QTest::keyRelease(w.field, Qt::Key_Shift);
        QCOMPARE(w.field->text(), QStringLiteral("1.0"));
    }

    // A pixel is a tenth, or a hundredth with Shift. A start between grid values goes to the next
    // one in the direction of the move, so 0.55 gives 0.6 upwards and 0.5 downwards. Infinite
    // bounds stand for no limit.
    void dragMovesOnTheGrid_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<bool>("shift");
        // Vertical pixels of each move; up is negative.
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QList<float>>("changing");
        QTest::addColumn<QString>("shown");

        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("between grid values, up: the next one up")
            << 0.55f << -inf << inf << false << QList<int>{-1} << QList<float>{0.6f} << "0.6";
        QTest::newRow("between grid values, down: the next one down")
            << 0.55f << -inf << inf << false << QList<int>{1} << QList<float>{0.5f} << "0.5";
        QTest::newRow("on the grid a pixel is a step")
            << 0.6f << -inf << inf << false << QList<int>{-1, -1, -1, 1} << QList<float>{0.7f, 0.8f, 0.9f, 0.8f}
            << "0.8";
        QTest::newRow("several pixels at once") << 1.0f << -inf << inf << false << QList<int>{-5} << QList<float>{1.5f}
                                                << "1.5";
        QTest::newRow("Shift: hundredths, every decimal shown")
            << 0.5f << -inf << inf << true << QList<int>{-1, -2} << QList<float>{0.51f, 0.53f} << "0.53";
        QTest::newRow("Shift on a tenth still shows both decimals")
            << 0.5f << -inf << inf << true << QList<int>{-10} << QList<float>{0.6f} << "0.60";
        // The second pixel up emits 1.0 again although the value is held there. The three pixels
        // down then count from 1.0 and give 0.7; had the overrun been remembered as 1.1, they
        // would give 0.8.
        QTest::newRow("held inside the range")
            << 0.95f << 0.0f << 1.0f << false << QList<int>{-1, -1, 3} << QList<float>{1.0f, 1.0f, 0.7f} << "0.7";
    }

    void dragMovesOnTheGrid()
    {
        QFETCH(float, start);
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(bool, shift);
        QFETCH(QList<int>, moves);
        QFETCH(QList<float>, changing);
        QFETCH(QString, shown);

        FieldWindow w(2);
        w.field->setRange(minimum, maximum);
        w.field->setValue(start);
        // The spies are created after setValue(), which emits valueChanged itself and would spoil
        // the count of 0 checked during the drag.
        QSignalSpy changingSpy(w.field, &QVexFloatEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexFloatEdit::valueChanged);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;

        // The cursor is back where the drag began after every move: only
        // offsets count.
        QVERIFY(gesture::heldVerticalDrag(w.field, moves, modifiers));
        QCOMPARE(floats(changingSpy), floats(changing));
        QCOMPARE(w.field->text(), shown);
        // The drag helper leaves the button down, so the running state can be checked here. The
        // release then emits valueChanged once, with the last value dragged to.
        QCOMPARE(changedSpy.count(), 0);
        gesture::release(w.field, QPointF(50, 12));
        QCOMPARE(floats(changedSpy), floats({changing.last()}));
    }

    // A touch cannot hold the cursor: each move counts from the last one.
    void touchDragFollowsTheFinger()
    {
        FieldWindow w(2);
        w.field->setValue(1.0f);
        const QPoint cursor = gesture::awayFromWindows();
        QCursor::setPos(cursor);
        const QPointF local(50, 12);
        const QPointF start(w.field->mapToGlobal(local.toPoint()));
        // Marks the mouse events as synthesized by the system, the way they arrive from a touch.
        // The distance dy is measured from the press point and shifts the local and the global
        // position alike.
        const auto touch = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, double dy) {
            gesture::mouse(w.field, type, local + QPointF(0, dy), button, buttons, Qt::NoModifier,
                           Qt::MouseEventSynthesizedBySystem, start + QPointF(0, dy));
        };

        touch(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 0);
        touch(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -2);
        QCOMPARE(w.field->value(), 1.2f);
        touch(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -3);
        // One pixel beyond the last point adds a tenth to 1.2. Counting three pixels from the
        // press point would give 1.5. Repeating the same point afterwards changes nothing.
        QCOMPARE(w.field->value(), 1.3f);
        touch(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, -3);
        QCOMPARE(w.field->value(), 1.3f);
        QCOMPARE(QCursor::pos(), cursor);
        touch(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, -3);
        QCOMPARE(w.field->text(), QStringLiteral("1.3"));
    }

    // What is typed replaces the 7.0 shown before. In the last row the third decimal is refused as
    // a keystroke, which leaves "1.25" to be committed; "12" can be typed and is brought down to
    // 10 at the commit.
    void typingCommits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<float>("committed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a comma is a decimal point") << "2,5" << 2.5f << "2.5 dB";
        QTest::newRow("a point starts typing") << ".25" << 0.25f << "0.25 dB";
        QTest::newRow("above the maximum: the nearest bound") << "12" << 10.0f << "10.0 dB";
        QTest::newRow("three decimals are refused") << "1.255" << 1.25f << "1.25 dB";
    }

    void typingCommits()
    {
        QFETCH(QString, typed);
        QFETCH(float, committed);
        QFETCH(QString, shown);

        FieldWindow w(2);
        w.field->setRange(-10.0f, 10.0f);
        w.field->setSuffix(QStringLiteral(" dB"));
        w.field->setValue(7.0f);
        w.field->setFocus();
        QSignalSpy changingSpy(w.field, &QVexFloatEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexFloatEdit::valueChanged);

        QTest::keyClicks(w.field, typed);
        // The first accepted key made the field editable; Return commits and makes it read-only
        // again.
        QVERIFY(!w.field->isReadOnly());
        QTest::keyClick(w.field, Qt::Key_Return);

        // A commit emits both signals once, with the value after the comma has been read as a
        // point and the range applied.
        QCOMPARE(floats(changingSpy), floats({committed}));
        QCOMPARE(floats(changedSpy), floats({committed}));
        QCOMPARE(w.field->value(), committed);
        QCOMPARE(w.field->text(), shown);
        QVERIFY(w.field->isReadOnly());
    }

    void wheelStepsByOne()
    {
        FieldWindow w(1);
        w.field->setValue(2.5f);
        w.field->setFocus();
        // The focus may arrive through the event loop, so the check is repeated until it holds or
        // times out.
        QTRY_VERIFY(w.field->hasFocus());
        QSignalSpy changingSpy(w.field, &QVexFloatEdit::valueChanging);
        QVERIFY(gesture::wheel(w.field, QPoint(0, 120)));
        QVERIFY(gesture::wheel(w.field, QPoint(0, 120)));
        QVERIFY(gesture::wheel(w.field, QPoint(0, -120)));
        // A notch of 120 is worth 1.0 even though the field shows tenths: 2.5, 3.5, 4.5, then back
        // to 3.5.
        QCOMPARE(floats(changingSpy), floats({3.5f, 4.5f, 3.5f}));
        QCOMPARE(w.field->text(), QStringLiteral("3.5"));

        w.other->setFocus();
        QTRY_VERIFY(!w.field->hasFocus());
        // Without the focus the field does not accept the wheel event, and its value stays as it
        // was.
        QVERIFY(!gesture::wheel(w.field, QPoint(0, 120)));
        QCOMPARE(w.field->value(), 3.5f);
    }

    void setValueEmitsTheClampedValue()
    {
        QVexFloatEdit field(nullptr, 2);
        field.setRange(0.0f, 1.0f);
        QSignalSpy changedSpy(&field, &QVexFloatEdit::valueChanged);
        field.setValue(1.5f);
        QCOMPARE(floats(changedSpy), floats({1.0f}));
        // Raises the lower bound alone: the next setValue(0) is held at 0.5, while the maximum
        // stays at 1.
        field.setMinimum(0.5f);
        field.setValue(0.0f);
        QCOMPARE(field.value(), 0.5f);
        QCOMPARE(field.maximum(), 1.0f);
    }

    // Validating turns a comma into a point; fixup() then clamps to the range and writes both
    // decimals. Numbers out of range are Intermediate, so typing them is not blocked. "1e1" is
    // Invalid, yet fixup() reads it as 10. Text that is no number, such as "." or "abc", and text
    // that is already acceptable with its suffix come back from fixup() unchanged.
    void validatorTakesCommaAndSuffix_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("validated");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("fixedUp");

        QTest::newRow("a comma becomes the point") << "2,5" << "2.5" << int(QValidator::Acceptable) << "2.50";
        QTest::newRow("with the suffix") << "2.5 dB" << "2.5 dB" << int(QValidator::Acceptable) << "2.5 dB";
        QTest::newRow("a point alone") << "." << "." << int(QValidator::Intermediate) << ".";
        QTest::newRow("above the range") << "12" << "12" << int(QValidator::Intermediate) << "10.00";
        QTest::newRow("below the range") << "-12,5" << "-12.5" << int(QValidator::Intermediate) << "-10.00";
        QTest::newRow("no exponent") << "1e1" << "1e1" << int(QValidator::Invalid) << "10.00";
        QTest::newRow("more decimals than the field") << "1.255" << "1.255" << int(QValidator::Invalid) << "1.25";
        QTest::newRow("letters") << "abc" << "abc" << int(QValidator::Invalid) << "abc";
    }

    void validatorTakesCommaAndSuffix()
    {
        QFETCH(QString, input);
        QFETCH(QString, validated);
        QFETCH(int, state);
        QFETCH(QString, fixedUp);

        QVexFloatEdit field(nullptr, 2);
        field.setSuffix(QStringLiteral(" dB"));
        field.setRange(-10.0f, 10.0f);
        auto* validator = dynamic_cast<const QVexFloatEdit::QVexFloatValidator*>(field.validator());
        QVERIFY(validator);
        QCOMPARE(validator->parent(), &field);
        // The point has to be the decimal sign whatever the system locale uses.
        QCOMPARE(validator->locale().decimalPoint(), QLatin1Char('.'));
        QString text = input;
        // validate() takes text and cursor position by reference and may rewrite them. The cursor
        // is put at the end, as after typing.
        int pos = text.size();
        QCOMPARE(int(validator->validate(text, pos)), state);
        QCOMPARE(text, validated);
        // Works on the text as validate() left it, not on the raw input: "-12,5" arrives here as
        // "-12.5" and leaves as "-10.00".
        validator->fixup(text);
        QCOMPARE(text, fixedUp);
    }
};

// The class uses Q_OBJECT in a .cpp file, so its generated .moc has to be included after the
// class.
ZEN_TEST_MAIN(tst_QVexFloatEdit)
#include "tst_QVexFloatEdit.moc"
