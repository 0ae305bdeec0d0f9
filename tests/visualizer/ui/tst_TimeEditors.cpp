/*
 * Checks two widgets for entering a time: one takes typed text in several notations and has six
 * step buttons that repeat while held, the other has separate spin boxes for seconds and
 * hundredths. Times go in and come out as milliseconds, and the small step of both is 40 ms. For
 * the text editor a typed text counts only once it is validated, which happens on a direct call,
 * on Return or on hiding; the tests watch this through its validate and timeChanged signals.
 */
#include "QTimeEditCustom.h"
#include "QTimeEditor.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

VEXTime timeEditorsAt(int minutes, int seconds, int msecs)
{
    return VEXTime::fromMinSecMsec(minutes, seconds, msecs);
}

// One click on an arrow of a spin box.
void timeEditorsArrow(QSpinBox *spin, QStyle::SubControl arrow)
{
    // The style option is built by hand because a spin box's own initStyleOption() is protected.
    // Button symbols and frame influence where the style puts the arrows, so they are copied from
    // the widget; otherwise the click could miss.
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = arrow;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    option.buttonSymbols = spin->buttonSymbols();
    option.frame = spin->hasFrame();
    const QRect rect = spin->style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, spin);
    QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier, rect.center());
}

} // namespace

class TestTimeEditors : public QObject
{
    Q_OBJECT

private slots:
    // What each typed text becomes, from 00m10s00 and between 0 and 30
    // minutes; texts that are no notation leave the time as it was.
    void parsing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("msecs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seconds") << "90" << 90000 << "01m30s00";
        // In the notations without minutes a single digit after the separator means tenths, so 5.4
        // is 5400 ms, while 5.04 is 5040 ms.
        QTest::newRow("tenths") << "5.4" << 5400 << "00m05s40";
        QTest::newRow("hundredths") << "5.04" << 5040 << "00m05s04";
        // The short notations are not rounded to the 40 ms step: 5250 is no multiple of 40.
        QTest::newRow("s separator") << "5s25" << 5250 << "00m05s25";
        QTest::newRow("colon") << "5:5" << 5500 << "00m05s50";
        // With minutes the time is rounded down to a multiple of 40 ms: 65410 becomes 1635 * 40 =
        // 65400.
        QTest::newRow("minutes, down to the tick") << "01m05s41" << 65400 << "01m05s40";
        // Here the lone 3 counts as 3 hundredths, not 3 tenths: 65030 ms goes down to 1625 * 40 =
        // 65000.
        QTest::newRow("short minutes") << "1m5s3" << 65000 << "01m05s00";
        QTest::newRow("dots") << "2.30.80" << 150800 << "02m30s80";
        // Seconds of 60 or more are refused once a separator follows, although a bare 90 is taken
        // as 1 minute 30.
        QTest::newRow("75 seconds") << "75s10" << 10000 << "00m10s00";
        QTest::newRow("61 minutes") << "61m00s00" << 10000 << "00m10s00";
        QTest::newRow("empty") << "" << 10000 << "00m10s00";
        QTest::newRow("letters") << "abc" << 10000 << "00m10s00";
        QTest::newRow("five digits") << "12345" << 10000 << "00m10s00";
        // A well-formed time above the maximum is clamped to it, unlike 61 minutes, which is
        // refused and leaves the old 10 seconds.
        QTest::newRow("beyond the maximum") << "45m00s00" << 1800000 << "30m00s00";
        QTest::newRow("hours shown") << "1h05m30" << 10000 << "00m10s00";
    }

    void parsing()
    {
        QFETCH(QString, typed);
        QFETCH(int, msecs);
        QFETCH(QString, shown);
        QTimeEditor editor(nullptr, VEXTime(), timeEditorsAt(30, 0, 0));
        editor.setTime(timeEditorsAt(0, 10, 0));
        // The spy is made after setTime(), so it counts only what the validation itself emits.
        QSignalSpy validated(&editor, &QTimeEditor::validate);
        editor.text()->setText(typed);
        editor.onValidate();
        QCOMPARE(editor.time().msecs(), msecs);
        QCOMPARE(editor.text()->text(), shown);
        // The signal comes once even when the text was refused and the time did not change.
        QCOMPARE(validated.count(), 1);
    }

    // The minimum holds too, and an hour or more shows in hours, which no
    // notation reads back.
    void bounds()
    {
        QTimeEditor editor(nullptr, timeEditorsAt(0, 2, 0), VEXTime::fromMSecs(3 * 3600 * 1000));
        // Until a time is set the text stays empty; the minimum is not shown in its place.
        QVERIFY(editor.text()->text().isEmpty());
        editor.setTime(VEXTime::fromMSecs(500));
        QCOMPARE(editor.time().msecs(), 2000);
        editor.setTime(VEXTime::fromMSecs((3600 + 5 * 60 + 30) * 1000));
        QCOMPARE(editor.text()->text(), QStringLiteral("1h05m30"));
        // The editor now reads back its own "1h05m30", which it cannot parse. The time must
        // survive that, or merely leaving the field would lose it.
        editor.onValidate();
        QCOMPARE(editor.time().msecs(), (3600 + 5 * 60 + 30) * 1000);
    }

    // Each button's step, clamped at the bounds; a press emits at once.
    void buttons_data()
    {
        // Even ids step up and odd ids step down: 0 and 1 by a minute, 2 and 3 by a second, 4 and
        // 5 by 40 ms.
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("minute up") << 0 << 10000 << 70000;
        // 10 s less a minute would be -50 s, so the result is held at 0.
        QTest::newRow("minute down at 10 s") << 1 << 10000 << 0;
        QTest::newRow("second up") << 2 << 10000 << 11000;
        QTest::newRow("second down") << 3 << 10000 << 9000;
        QTest::newRow("tick up") << 4 << 10000 << 10040;
        QTest::newRow("tick down") << 5 << 10000 << 9960;
        QTest::newRow("minute up at the maximum") << 0 << 120000 << 120000;
    }

    void buttons()
    {
        QFETCH(int, id);
        QFETCH(int, from);
        QFETCH(int, to);
        QTimeEditor editor(nullptr, VEXTime(), timeEditorsAt(2, 0, 0));
        editor.setTime(VEXTime::fromMSecs(from));
        QSignalSpy changed(&editor, &QTimeEditor::timeChanged);
        QCOMPARE(editor.buttons()->buttons().size(), 6);
        QAbstractButton *button = editor.buttons()->button(id);
        QCOMPARE(button->text(), id % 2 ? QStringLiteral("-") : QStringLiteral("+"));
        // Press and release are sent apart, so that the repeat timer can be seen running in
        // between.
        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(editor.time().msecs(), to);
        // The row at the maximum expects this signal too, although its time stays at 120000.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().value<VEXTime>().msecs(), to);
        QVERIFY(editor.repeatTimer()->isActive());
        QTest::mouseRelease(button, Qt::LeftButton);
        QVERIFY(!editor.repeatTimer()->isActive());
    }

    // A held button repeats at 500 ms, at 200 ms from the 6th repeat and at
    // 90 ms from the 9th, each repeat stepping and emitting; the timer's
    // signal drives it, no time passes.
    void repeat()
    {
        QTimeEditor editor(nullptr, VEXTime(), timeEditorsAt(30, 0, 0));
        editor.setTime(VEXTime());
        QSignalSpy changed(&editor, &QTimeEditor::timeChanged);
        // The press itself already makes one step, before any repeat.
        editor.buttonGroupPressed(4);
        QTimer *timer = editor.repeatTimer();
        QCOMPARE(timer->interval(), 500);
        QList<int> intervals;
        for (int repeat = 1; repeat <= 12; ++repeat) {
            // QTimer::timeout is a private signal that outside code cannot emit, but it can be
            // invoked by name. The direct connection finishes the step before the interval is
            // read, and with no event loop running the timer cannot fire by itself.
            QVERIFY(QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection));
            intervals << timer->interval();
        }
        QCOMPARE(intervals, QList<int>({500, 500, 500, 500, 500, 200, 200, 200, 90, 90, 90, 90}));
        // One press and twelve repeats make 13 changes of 40 ms, 520 ms in all.
        QCOMPARE(changed.count(), 13);
        QCOMPARE(editor.time().msecs(), 13 * 40);
        editor.buttonGroupReleased(4);
        QVERIFY(!timer->isActive());
    }

    // Return in the text validates once; Escape empties it and leaves the
    // time, which the text shows again once it loses the focus.
    void keys()
    {
        QWidget window;
        // The window owns both children. The line edit is there only to take the focus away later.
        auto *editor = new QTimeEditor(&window, VEXTime(), timeEditorsAt(30, 0, 0));
        auto *other = new QLineEdit(&window);
        other->move(0, 60);
        editor->setTime(timeEditorsAt(0, 10, 0));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        editor->setFocus();
        QTRY_VERIFY(editor->text()->hasFocus());
        // Gaining the focus selects the whole text, which is why the 90 typed below replaces it
        // instead of being added to it.
        QCOMPARE(editor->text()->selectedText(), QStringLiteral("00m10s00"));

        QSignalSpy validated(editor, &QTimeEditor::validate);
        QSignalSpy changed(editor, &QTimeEditor::timeChanged);
        QTest::keyClicks(editor->text(), QStringLiteral("90"));
        QTest::keyClick(editor->text(), Qt::Key_Return);
        QCOMPARE(validated.count(), 1);
        QCOMPARE(editor->time().msecs(), 90000);
        QCOMPARE(changed.last().first().value<VEXTime>().msecs(), 90000);

        editor->focusText();
        // Escape is sent to the editor itself, while the earlier keys went to its text field.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(editor->time().msecs(), 90000);
        other->setFocus();
        QTRY_COMPARE(editor->text()->text(), QStringLiteral("01m30s00"));
    }

    // Hiding the editor validates what was typed.
    void hideValidates()
    {
        QTimeEditor editor(nullptr, VEXTime(), timeEditorsAt(30, 0, 0));
        editor.setTime(VEXTime());
        editor.show();
        // The editor must really be on screen, since a widget that was never shown gets no hide
        // event.
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QSignalSpy validated(&editor, &QTimeEditor::validate);
        editor.text()->setText(QStringLiteral("12"));
        editor.hide();
        QCOMPARE(validated.count(), 1);
        QCOMPARE(editor.time().msecs(), 12000);
    }

    // Seconds and hundredths: the 40 ms step carries across the second and
    // never goes below zero.
    void timeEditCustom()
    {
        QTimeEditCustom edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        edit.setTime(1234);
        QCOMPARE(edit.display()->text(), QStringLiteral("01s23"));
        // Only whole hundredths are kept: of 1234 ms the last 4 are dropped.
        QCOMPARE(edit.time(), 1230);

        edit.setTime(3000);
        QCOMPARE(edit.display()->text(), QStringLiteral("03s00"));
        timeEditorsArrow(edit.hundredthsSpin(), QStyle::SC_SpinBoxDown);
        // 3000 - 40 borrows from the seconds, giving 2 s and 96 hundredths; the up arrow then
        // carries back to 3 s.
        QCOMPARE(edit.time(), 2960);
        QCOMPARE(edit.display()->text(), QStringLiteral("02s96"));
        timeEditorsArrow(edit.hundredthsSpin(), QStyle::SC_SpinBoxUp);
        QCOMPARE(edit.time(), 3000);
        QCOMPARE(edit.display()->text(), QStringLiteral("03s00"));

        edit.setTime(40);
        timeEditorsArrow(edit.hundredthsSpin(), QStyle::SC_SpinBoxDown);
        QCOMPARE(edit.time(), 0);
        // At zero both down arrows are off. Setting 2 seconds further down must switch the one for
        // seconds on again.
        QVERIFY(!edit.hundredthsSpin()->isDownEnabled());
        QVERIFY(!edit.secondsSpin()->isDownEnabled());
        edit.setMSeconds(-4);
        QCOMPARE(edit.time(), 0);
        QCOMPARE(edit.display()->text(), QStringLiteral("00s00"));
        edit.setSeconds(2);
        QVERIFY(edit.secondsSpin()->isDownEnabled());
        edit.setFocus();
        // Focus given to the whole widget is passed on to the hundredths.
        QTRY_VERIFY(edit.hundredthsSpin()->hasFocus());
    }
};

ZEN_TEST_MAIN(TestTimeEditors)
#include "tst_TimeEditors.moc"
