/*
 * Exercises an integer field that rests as read-only text and can be changed by vertical drag,
 * mouse wheel or typing. The tests separate two signals: valueChanging reports a value while it is
 * still being adjusted, and valueChanged reports the committed one, on mouse release, Return or
 * focus loss. Interactive tests build a fresh FieldWindow, set the field up, attach spies, send
 * events through the gesture helpers or QTest, then compare the reported values, the stored value
 * and the displayed text. Changes made by code are expected to stay silent, and the field's
 * validator is tested on its own without a window.
 */
#include "ControlGestures.h"
#include "QVexIntEdit.h"
#include "ZenTestMain.h"

#include <QCursor>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

// A field and a second widget to give the focus to.
struct FieldWindow
{
    QWidget window;
    QVexIntEdit* field;
    // Takes the focus in the tests where the field must lose it or never have it.
    QLineEdit* other;

    // The members are initialised in declaration order, so window already exists when it becomes
    // the parent of both edits. It also owns them, which is why nothing here deletes them.
    FieldWindow()
        : field(new QVexIntEdit(&window))
        , other(new QLineEdit(&window))
    {
        gesture::showWithFocusPartner(&window, field, other);
    }
};

// Takes the first argument of each recorded emission, in order. Comparing the resulting list
// checks the number, the order and the values of the reports at once, so a duplicate report fails
// as well.
QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}

} // namespace

class tst_QVexIntEdit : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives a start value, a range, the pixel moves and the exact valueChanging reports
    // expected. Without Shift one pixel is worth a tenth, so 5 pixels up from 7 make 7.5, which
    // rounds to 8; with Shift it is worth a hundredth.
    void dragChangesByRoundedSteps_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<bool>("shift");
        // Vertical pixels of each move; up is negative.
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QList<int>>("changing");

        // The widest int range keeps clamping out of the rows that only test rounding.
        const int least = std::numeric_limits<int>::min();
        const int most = std::numeric_limits<int>::max();
        // QVector is used for its constructor that takes a count and a value: repeat(-1, 4) gives
        // {-1, -1, -1, -1}.
        const auto repeat = [](int dy, int count) { return QList<int>(QVector<int>(count, dy).toList()); };
        QTest::newRow("up 4 pixels: 7.4 stays 7") << 7 << least << most << false << repeat(-1, 4) << QList<int>{};
        QTest::newRow("up 5 pixels: 7.5 rounds up to 8")
            << 7 << least << most << false << repeat(-1, 5) << QList<int>{8};
        // The fraction has to add up across moves: 7.5, 8.5 and 9.5 are reached at pixels 5, 15
        // and 25, and each crossing is reported once. If every move were rounded by itself, single
        // pixels would never change the value.
        QTest::newRow("up 25 pixels one by one: 9.5 rounds up to 10")
            << 7 << least << most << false << repeat(-1, 25) << QList<int>{8, 9, 10};
        // 7 minus 0.6 is 6.4, which rounds to 6.
        QTest::newRow("down 6 pixels at once") << 7 << least << most << false << QList<int>{6} << QList<int>{6};
        QTest::newRow("Shift: a hundredth a pixel, 49 pixels")
            << 7 << least << most << true << QList<int>{-49} << QList<int>{};
        QTest::newRow("Shift: a hundredth a pixel, 50 pixels")
            << 7 << least << most << true << QList<int>{-50} << QList<int>{8};
        // Below the bound the value is put back, and said again, each time
        // the rounded drag leaves it; back up, it moves within 10 pixels.
        QTest::newRow("held at the minimum and recovering")
            << 1 << 1 << 512 << false << repeat(1, 10) + repeat(-1, 10) << QList<int>{1, 1, 2};
        // 50 pixels up would make 13, so the one report carries the bound, 10.
        QTest::newRow("held at the maximum") << 8 << 0 << 10 << false << QList<int>{-50} << QList<int>{10};
    }

    // Drags with the button still held, checks the intermediate state, then releases and checks
    // the commit. Splitting the gesture this way is what shows that valueChanged waits for the
    // release.
    void dragChangesByRoundedSteps()
    {
        QFETCH(int, start);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(bool, shift);
        QFETCH(QList<int>, moves);
        QFETCH(QList<int>, changing);

        FieldWindow w;
        // The range goes in before the value, because setValue clamps to the range in force at
        // that moment.
        w.field->setRange(minimum, maximum);
        w.field->setValue(start);
        QSignalSpy changingSpy(w.field, &QVexIntEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;

        // The cursor is back where the drag began after every move: only
        // offsets count.
        QVERIFY(gesture::heldVerticalDrag(w.field, moves, modifiers));
        // The hidden cursor is an application-wide override, so it has to be gone again after the
        // release, or the pointer would stay invisible everywhere.
        QVERIFY(QGuiApplication::overrideCursor());
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);
        QCOMPARE(ints(changingSpy), changing);
        QCOMPARE(changedSpy.count(), 0);
        // Without any report the value must still be the start: after 4 pixels up the drag stands
        // at 7.4, but both value and text say 7.
        const int last = changing.isEmpty() ? start : changing.last();
        QCOMPARE(w.field->value(), last);
        QCOMPARE(w.field->text(), QString::number(last));

        gesture::release(w.field, QPointF(50, 12));
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(w.field->cursor().shape(), Qt::SizeVerCursor);
        // The commit is a single report of the last value. A drag that never changed the rounded
        // value commits nothing.
        QCOMPARE(ints(changedSpy), changing.isEmpty() ? QList<int>{} : QList<int>{last});
    }

    void wheelStepsOnlyWithFocus_data()
    {
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QPoint>("angleDelta");
        QTest::addColumn<int>("expected");

        QTest::newRow("up") << true << QPoint(0, 120) << 8;
        QTest::newRow("down") << true << QPoint(0, -120) << 6;
        // The vertical part of this delta is 0, and that counts as a step down, from 7 to 6.
        QTest::newRow("horizontal only lowers") << true << QPoint(120, 0) << 6;
        QTest::newRow("no focus: left to the parent") << false << QPoint(0, 120) << 7;
    }

    // The event is sent straight to the field in each row, so the focus alone decides whether it
    // reacts. The suffix is set to show that a step rebuilds the whole display, for example "8
    // ch".
    void wheelStepsOnlyWithFocus()
    {
        QFETCH(bool, focus);
        QFETCH(QPoint, angleDelta);
        QFETCH(int, expected);

        FieldWindow w;
        w.field->setSuffix(QStringLiteral(" ch"));
        w.field->setValue(7);
        (focus ? static_cast<QWidget*>(w.field) : w.other)->setFocus();
        // A focus change may need the event loop to run, so the check is retried until it holds.
        QTRY_COMPARE(w.field->hasFocus(), focus);
        QSignalSpy changingSpy(w.field, &QVexIntEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);

        QCOMPARE(gesture::wheel(w.field, angleDelta), focus);
        QCOMPARE(w.field->value(), expected);
        QCOMPARE(w.field->text(), QString::number(expected) + QStringLiteral(" ch"));
        QCOMPARE(ints(changingSpy), focus ? QList<int>{expected} : QList<int>{});

        // The step is committed by the next Return.
        QTest::keyClick(w.field, Qt::Key_Return);
        // Return reaches the field even without focus, but with no step pending there is nothing
        // to commit.
        QCOMPARE(ints(changedSpy), focus ? QList<int>{expected} : QList<int>{});
    }

    // The typed text never includes the suffix; the shown column holds the display after Return,
    // with the suffix added again and the number clamped.
    void typingCommits_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("committed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("a digit replaces the display") << QString() << 512 << "42" << 42 << "42";
        QTest::newRow("with a suffix") << QStringLiteral("%") << 512 << "12" << 12 << "12%";
        QTest::newRow("above the maximum: the nearest bound") << QString() << 512 << "600" << 512 << "512";
    }

    void typingCommits()
    {
        QFETCH(QString, suffix);
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(int, committed);
        QFETCH(QString, shown);

        FieldWindow w;
        w.field->setRange(1, maximum);
        w.field->setSuffix(suffix);
        w.field->setValue(7);
        w.field->setFocus();
        QSignalSpy changingSpy(w.field, &QVexIntEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);

        // The field is read-only until the first digit opens the edit. That digit replaces the old
        // 7 instead of being appended to it, so typing 42 gives "42" and not "742".
        QVERIFY(w.field->isReadOnly());
        QTest::keyClicks(w.field, typed);
        QVERIFY(!w.field->isReadOnly());
        // While the edit is open the text is left as typed: "600" stays although the maximum is
        // 512, and no suffix appears.
        QCOMPARE(w.field->text(), typed);
        QTest::keyClick(w.field, Qt::Key_Return);

        // Both lists hold just one entry, so the single keystrokes reported nothing: typing "42"
        // never announces 4. The value is clamped before it is reported, so 600 arrives as 512 in
        // both signals.
        QCOMPARE(ints(changingSpy), QList<int>{committed});
        QCOMPARE(ints(changedSpy), QList<int>{committed});
        QCOMPARE(w.field->value(), committed);
        QCOMPARE(w.field->text(), shown);
        QVERIFY(w.field->isReadOnly());
    }

    // A minus sign does not open the edit of a resting field. It can be typed once the edit is
    // open, as doubleClickMakesEditable does.
    void onlyDigitsStartTyping()
    {
        FieldWindow w;
        w.field->setValue(7);
        QTest::keyClick(w.field, Qt::Key_Minus);
        QVERIFY(w.field->isReadOnly());
        QCOMPARE(w.field->text(), QStringLiteral("7"));
    }

    void focusLossCommitsTyping()
    {
        FieldWindow w;
        w.field->setValue(7);
        w.field->setFocus();
        // The field must really hold the focus first, since otherwise moving it away would send no
        // focus-out event and nothing would be committed.
        QTRY_VERIFY(w.field->hasFocus());
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);

        QTest::keyClicks(w.field, QStringLiteral("35"));
        w.other->setFocus();
        QTRY_VERIFY(!w.field->hasFocus());
        QCOMPARE(ints(changedSpy), QList<int>{35});
        QVERIFY(w.field->isReadOnly());
    }

    void clickWhileTypingKeepsTheEditOpen()
    {
        FieldWindow w;
        w.field->setValue(7);
        w.field->setFocus();
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);

        QTest::keyClicks(w.field, QStringLiteral("4"));
        // Placing the text cursor with the mouse is part of typing.
        QTest::mouseClick(w.field, Qt::LeftButton, Qt::NoModifier, QPoint(60, 12));
        QCOMPARE(changedSpy.count(), 0);
        // End puts the text cursor behind the 4 wherever the click left it, so that the next digit
        // makes 42 and not 24.
        QTest::keyClick(w.field, Qt::Key_End);
        QTest::keyClicks(w.field, QStringLiteral("2"));
        QTest::keyClick(w.field, Qt::Key_Return);
        QCOMPARE(ints(changedSpy), QList<int>{42});
    }

    // A double click opens the edit with all the text selected, the suffix included, so the next
    // key replaces "250 ms" as a whole. No range is set here, so the field's initial range has to
    // admit both 250 and -9.
    void doubleClickMakesEditable()
    {
        FieldWindow w;
        w.field->setSuffix(QStringLiteral(" ms"));
        w.field->setValue(250);
        w.field->setFocus();
        QTest::mouseDClick(w.field, Qt::LeftButton, Qt::NoModifier, QPoint(20, 12));
        QVERIFY(!w.field->isReadOnly());
        QCOMPARE(w.field->selectedText(), QStringLiteral("250 ms"));
        QCOMPARE(w.field->cursor().shape(), Qt::IBeamCursor);

        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);
        QTest::keyClicks(w.field, QStringLiteral("-9"));
        QTest::keyClick(w.field, Qt::Key_Return);
        QCOMPARE(ints(changedSpy), QList<int>{-9});
        QCOMPARE(w.field->text(), QStringLiteral("-9 ms"));
        QVERIFY(w.field->isReadOnly());
    }

    void setValueClampsAndEmitsNothing()
    {
        FieldWindow w;
        // The spies are attached before the first setter, so a signal from setRange, setValue or
        // setMaximum would be counted too.
        QSignalSpy changingSpy(w.field, &QVexIntEdit::valueChanging);
        QSignalSpy changedSpy(w.field, &QVexIntEdit::valueChanged);
        w.field->setRange(0, 100);
        w.field->setValue(250);
        QCOMPARE(w.field->value(), 100);
        QCOMPARE(w.field->text(), QStringLiteral("100"));
        // Lowers the bound below the current value of 100, and the minimum has to stay as it was.
        w.field->setMaximum(50);
        QCOMPARE(w.field->minimum(), 0);
        QCOMPARE(w.field->maximum(), 50);
        w.field->setValue(-3);
        QCOMPARE(w.field->value(), 0);
        QCOMPARE(changingSpy.count(), 0);
        QCOMPARE(changedSpy.count(), 0);
    }

    // The validator state travels as an int, which spares registering QValidator::State as a
    // metatype. The range is 1 to 512 and the suffix " %" in each row.
    void validatorTakesTheSuffix_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("fixedUp");

        QTest::newRow("number and suffix") << "12 %" << int(QValidator::Acceptable) << "12 %";
        QTest::newRow("number alone") << "12" << int(QValidator::Acceptable) << "12";
        QTest::newRow("empty") << "" << int(QValidator::Intermediate) << "";
        // A number outside the range is only Intermediate, so it can still be typed, and fixup
        // moves it to the nearest bound: 600 to 512, and 0 to 1.
        QTest::newRow("above the range") << "600" << int(QValidator::Intermediate) << "512";
        QTest::newRow("below the range") << "0" << int(QValidator::Intermediate) << "1";
        QTest::newRow("negative, with a positive range") << "-5" << int(QValidator::Invalid) << "1";
        // Fixup changes plain numbers only. With the suffix attached the text comes back
        // unchanged, although 600 is too large.
        QTest::newRow("above, with the suffix: left alone") << "600 %" << int(QValidator::Intermediate) << "600 %";
        QTest::newRow("letters") << "abc" << int(QValidator::Invalid) << "abc";
    }

    void validatorTakesTheSuffix()
    {
        QFETCH(QString, input);
        QFETCH(int, state);
        QFETCH(QString, fixedUp);

        QVexIntEdit field;
        field.setSuffix(QStringLiteral(" %"));
        field.setRange(1, 512);
        auto* validator = dynamic_cast<const QVexIntEdit::QVexIntValidator*>(field.validator());
        QVERIFY(validator);
        // Being a child of the field, the validator is deleted together with it.
        QCOMPARE(validator->parent(), &field);
        // validate and fixup take their text by non-const reference, so they work on a copy.
        QString text = input;
        int pos = text.size();
        QCOMPARE(int(validator->validate(text, pos)), state);
        // Fixup runs whatever state was returned, so the rows also show that acceptable text such
        // as "12 %" passes through it unaltered.
        validator->fixup(text);
        QCOMPARE(text, fixedUp);
    }
};

ZEN_TEST_MAIN(tst_QVexIntEdit)
#include "tst_QVexIntEdit.moc"
