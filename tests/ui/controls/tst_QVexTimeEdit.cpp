/*
 * Drives a time edit made of four line edits the way a person would: by double-click and typing,
 * by vertical drag, by wheel and by Tab. A rig puts the edit between two plain fields and finds
 * its inner fields by object name, while helpers send the drag and wheel events. A typical test
 * sets a start time, attaches a spy to userTimeChanged, acts on a field and then compares the
 * stored time, the shown text and the number of reports. The spy comes after setTime, and the
 * window must be active before focus is tested.
 */
#include "QVexTimeEdit.h"
#include "ZenTestMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Positions in the list of found fields, so the order must be the one in which findChildren
// returns them.
enum { Hours, Minutes, Seconds, Hundredths };

// A time edit between two other fields, so that Tab has somewhere to go.
struct TimeEditRig
{
    // Owns the layout and the three widgets as their Qt parent, so the pointers below must not be
    // deleted and are valid as long as the rig lives.
    QWidget window;
    QLineEdit *before;
    QVexTimeEdit *edit;
    QLineEdit *after;
    QList<QLineEdit *> fields;

    explicit TimeEditRig(bool hoursVisible = false)
    {
        auto *layout = new QHBoxLayout(&window);
        before = new QLineEdit(&window);
        edit = new QVexTimeEdit(&window);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(edit);
        layout->addWidget(after);
        edit->setHoursVisible(hoursVisible);
        // The unit labels bear the same object name, so the type in the search is what keeps them
        // out. Hidden fields are found too, which keeps the positions the same with and without
        // hours.
        fields = edit->findChildren<QLineEdit *>(QStringLiteral("QVexTimeEdit"));
    }

    // A widget has the keyboard focus only while its window is active, so a test that types or
    // checks hasFocus() must see true from here first.
    bool show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }

    QLineEdit *field(int f) const { return fields.at(f); }

    // A double-click opens a field for typing with all of it selected.
    void openForTyping(int f) { QTest::mouseDClick(field(f), Qt::LeftButton); }
};

// A vertical drag with the held cursor: the test moves the cursor, as the
// person's hand would, and the field reads it and puts it back. True when
// the cursor was back on the press point after every move.
bool dragField(QLineEdit *field, const QList<int> &moves, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint local = field->rect().center();
    const QPoint press = field->mapToGlobal(local);
    QCursor::setPos(press);
    QTest::mousePress(field, Qt::LeftButton, modifiers, local);
    // A failed move does not end the loop, so the remaining moves and the release are still sent
    // and the field is not left in a pressed state.
    bool held = true;
    for (int dy : moves) {
        // Each distance counts from the press point and not from the move before. The field puts
        // the cursor back in between, so {-20, -20} is a drag of 40 px upwards in all.
        QCursor::setPos(press + QPoint(0, dy));
        // A move has no button that caused it, hence NoButton, while the held left button belongs
        // in the set of pressed ones.
        QMouseEvent move(QEvent::MouseMove, local + QPoint(0, dy), press + QPoint(0, dy), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(field, &move);
        held = held && QCursor::pos() == press;
    }
    QTest::mouseRelease(field, Qt::LeftButton, modifiers, local);
    return held;
}

// As from the window system, so that an ignored notch goes on to the parent.
void sendWheel(QWidget *target, int angle)
{
    const QPoint local = target->rect().center();
    // 120 is one notch of a common wheel. The empty pixel delta leaves the angle as the only
    // measure of the turn.
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // sendEvent would clear the mark again.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(target, &event);
}

// Sees what the time edit passes on to its parent.
class WheelCatcher : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        ++wheels;
        // An accepted wheel event ends here and is not offered to a further parent.
        event->accept();
    }
};

// Without a report the result is a null QTime, which matches no expected time, so the comparison
// fails cleanly where last() on an empty list would not be allowed.
QTime lastTime(const QSignalSpy &spy)
{
    return spy.isEmpty() ? QTime() : spy.last().at(0).toTime();
}

} // namespace

// Each test builds its own edit, so no time, focus or pending change is carried from one test or
// data row to the next.
class tst_QVexTimeEdit : public QObject
{
    Q_OBJECT

private slots:
    void startsAtZeroWithoutHours()
    {
        TimeEditRig rig;
        // isVisible() is false for the children of a window that is not shown, so the checks below
        // mean something only after this.
        QVERIFY(rig.show());
        QCOMPARE(rig.fields.size(), 4);
        QCOMPARE(rig.edit->time(), QTime(0, 0));
        QVERIFY(!rig.field(Hours)->isVisible());
        for (int f = Minutes; f <= Hundredths; ++f) {
            QVERIFY(rig.field(f)->isVisible());
            QVERIFY(rig.field(f)->isReadOnly());
            QCOMPARE(rig.field(f)->text(), QStringLiteral("00"));
        }
        const QList<QLabel *> units = rig.edit->findChildren<QLabel *>(QStringLiteral("QVexTimeEdit"));
        // Three labels serve four fields. The first belongs to the hours and is hidden along with
        // their field.
        QCOMPARE(units.size(), 3);
        QCOMPARE(units.at(0)->text(), QStringLiteral("h"));
        QVERIFY(!units.at(0)->isVisible());
    }

    // setTime keeps the milliseconds as given and only the text is cut to hundredths: 999 ms stay
    // 999 and show as 99. With hours hidden a time of one hour is refused as a whole, so the edit
    // stays at the midnight it started with.
    void setTimeRefusesHoursWhileHidden_data()
    {
        QTest::addColumn<bool>("hoursVisible");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QTime>("kept");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("under an hour, hours hidden")
            << false << QTime(0, 59, 30, 480) << QTime(0, 59, 30, 480) << QStringList{"00", "59", "30", "48"};
        QTest::newRow("an hour, hours hidden") << false << QTime(1, 0) << QTime(0, 0)
                                               << QStringList{"00", "00", "00", "00"};
        QTest::newRow("hours shown") << true << QTime(23, 4, 5, 999) << QTime(23, 4, 5, 999)
                                     << QStringList{"23", "04", "05", "99"};
    }

    void setTimeRefusesHoursWhileHidden()
    {
        QFETCH(bool, hoursVisible);
        QFETCH(QTime, time);
        QFETCH(QTime, kept);
        QFETCH(QStringList, shown);
        TimeEditRig rig(hoursVisible);
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        rig.edit->setTime(time);
        QCOMPARE(rig.edit->time(), kept);
        for (int f = 0; f < 4; ++f)
            QCOMPARE(rig.field(f)->text(), shown.at(f));
        // Only the user's own changes are reported.
        QCOMPARE(changed.count(), 0);
    }

    // The rows start from 0:01:02.120, and 120 ms are three whole ticks, so the parts not typed
    // come back unchanged. 50 hundredths are 500 ms, and 500 / 40 = 12.5 is cut to 12 ticks, which
    // is 480 ms and shows as 48. 3 hundredths are 30 ms, less than one tick, and give 0.
    void typedValueReplacesItsPart_data()
    {
        QTest::addColumn<bool>("hoursVisible");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("expected");
        QTest::addColumn<QString>("shown");
        // Hundredths are cut back to a whole engine tick of 40 ms.
        QTest::newRow("50 hundredths") << false << int(Hundredths) << "50" << QTime(0, 1, 2, 480) << "48";
        QTest::newRow("99 hundredths") << false << int(Hundredths) << "99" << QTime(0, 1, 2, 960) << "96";
        QTest::newRow("3 hundredths") << false << int(Hundredths) << "3" << QTime(0, 1, 2, 0) << "00";
        QTest::newRow("seconds") << false << int(Seconds) << "45" << QTime(0, 1, 45, 120) << "45";
        QTest::newRow("minutes") << false << int(Minutes) << "7" << QTime(0, 7, 2, 120) << "07";
        QTest::newRow("hours") << true << int(Hours) << "23" << QTime(23, 1, 2, 120) << "23";
    }

    void typedValueReplacesItsPart()
    {
        QFETCH(bool, hoursVisible);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QTime, expected);
        QFETCH(QString, shown);
        TimeEditRig rig(hoursVisible);
        QVERIFY(rig.show());
        rig.edit->setTime(QTime(0, 1, 2, 120));
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);

        rig.openForTyping(field);
        QVERIFY(!rig.field(field)->isReadOnly());
        QVERIFY(rig.field(field)->hasFocus());
        QCOMPARE(rig.field(field)->selectedText(), rig.field(field)->text());
        QTest::keyClicks(rig.field(field), typed);
        QTest::keyClick(rig.field(field), Qt::Key_Return);

        // Return commits and also gives up the focus, and losing the focus commits too. The two
        // together must still make a single report.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lastTime(changed), expected);
        QCOMPARE(rig.edit->time(), expected);
        QCOMPARE(rig.field(field)->text(), shown);
        QVERIFY(rig.field(field)->isReadOnly());
        QVERIFY(!rig.field(field)->hasFocus());
    }

    void clearedFieldCountsAsZero()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        rig.edit->setTime(QTime(0, 3, 30));
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        rig.openForTyping(Seconds);
        // The 4 replaces the selected 30 and Backspace then empties the field. The empty text is
        // read as 0, so 3:30 becomes 3:00.
        QTest::keyClick(rig.field(Seconds), Qt::Key_4);
        QTest::keyClick(rig.field(Seconds), Qt::Key_Backspace);
        QCOMPARE(rig.field(Seconds)->text(), QString());
        // Leaving the field commits what it holds.
        rig.after->setFocus(Qt::MouseFocusReason);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lastTime(changed), QTime(0, 3, 0));
        QCOMPARE(rig.field(Seconds)->text(), QStringLiteral("00"));
        QVERIFY(rig.field(Seconds)->isReadOnly());
    }

    void pressNeverPlacesTheTextCursor()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        rig.edit->setTime(QTime(0, 0, 42));
        QLineEdit *seconds = rig.field(Seconds);
        rig.openForTyping(Seconds);
        QCOMPARE(seconds->selectedText(), QStringLiteral("42"));
        // x = 1 is at the left edge of the field, where a plain line edit would put its cursor and
        // drop the selection.
        QTest::mouseClick(seconds, Qt::LeftButton, Qt::NoModifier, QPoint(1, seconds->height() / 2));
        QCOMPARE(seconds->selectedText(), QStringLiteral("42"));
        // So the first digit still replaces the whole field.
        QTest::keyClick(seconds, Qt::Key_7);
        QCOMPARE(seconds->text(), QStringLiteral("7"));
    }

    void digitsOnADisplayDoNothing()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        // Focus that arrives for a mouse reason leaves the field a read-only display, so the
        // digits are dropped and Return finds nothing to commit. Focus by Tab would open it.
        rig.field(Seconds)->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(rig.field(Seconds), QStringLiteral("12"));
        QTest::keyClick(rig.field(Seconds), Qt::Key_Return);
        QCOMPARE(rig.field(Seconds)->text(), QStringLiteral("00"));
        QCOMPARE(rig.edit->time(), QTime(0, 0));
        QCOMPARE(changed.count(), 0);
    }

    // One unit is a step of the dragged field, for hundredths a tick of 40 ms. It takes 20 px, or
    // 100 px with Shift held.
    void dragSteps_data()
    {
        QTest::addColumn<bool>("hoursVisible");
        QTest::addColumn<QTime>("start");
        QTest::addColumn<int>("field");
        QTest::addColumn<QList<int>>("moves"); // each from the press point, in pixels down
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QTime>("expected");
        QTest::addColumn<bool>("reported");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("20 px up, one second")
            << false << QTime(0, 0, 10) << int(Seconds) << QList<int>{-20} << none << QTime(0, 0, 11) << true;
        QTest::newRow("20 px down, one second back")
            << false << QTime(0, 0, 10) << int(Seconds) << QList<int>{20} << none << QTime(0, 0, 9) << true;
        QTest::newRow("hundredths move a tick") << false << QTime(0, 0, 10, 400) << int(Hundredths)
                                                << QList<int>{-20, -20} << none << QTime(0, 0, 10, 480) << true;
        QTest::newRow("60 px up, three minutes")
            << false << QTime(0, 10) << int(Minutes) << QList<int>{-60} << none << QTime(0, 13) << true;
        // Half a unit rounds up, never down.
        QTest::newRow("10 px up rounds to a unit")
            << false << QTime(0, 0, 10) << int(Seconds) << QList<int>{-10} << none << QTime(0, 0, 11) << true;
        // The first 10 px make -0.5, which rounds up to 0, and the next 10 px bring the sum to -1.
        // The part of a unit that is left over must therefore be kept from one move to the next.
        QTest::newRow("10 px down twice")
            << false << QTime(0, 0, 10) << int(Seconds) << QList<int>{10, 10} << none << QTime(0, 0, 9) << true;
        QTest::newRow("Shift: 20 px is a fifth")
            << false << QTime(0, 0, 10) << int(Seconds) << QList<int>{-20} << shift << QTime(0, 0, 10) << false;
        // The moves are worth 0.4, 0.4 and 0.2 of a unit. None would round to a unit by itself,
        // but their sum is one second.
        QTest::newRow("Shift: 100 px a unit") << false << QTime(0, 0, 10) << int(Seconds)
                                              << QList<int>{-40, -40, -20} << shift << QTime(0, 0, 11) << true;
        // A step that is dropped or refused still leaves a change to report.
        QTest::newRow("below midnight is dropped") << false << QTime(0, 0, 0, 400) << int(Seconds)
                                                   << QList<int>{20} << none << QTime(0, 0, 0, 400) << true;
        // One minute more would be 1:00:30, which needs an hour, so the edit keeps 0:59:30. In the
        // next row 23:59:59 plus one second passes the end of the day and starts again at 0:00:00.
        QTest::newRow("hours hidden refuse the hour")
            << false << QTime(0, 59, 30) << int(Minutes) << QList<int>{-20} << none << QTime(0, 59, 30) << true;
        QTest::newRow("hours shown wrap at midnight")
            << true << QTime(23, 59, 59) << int(Seconds) << QList<int>{-20} << none << QTime(0, 0, 0) << true;
    }

    void dragSteps()
    {
        QFETCH(bool, hoursVisible);
        QFETCH(QTime, start);
        QFETCH(int, field);
        QFETCH(QList<int>, moves);
        QFETCH(int, modifiers);
        QFETCH(QTime, expected);
        QFETCH(bool, reported);
        TimeEditRig rig(hoursVisible);
        QVERIFY(rig.show());
        rig.edit->setTime(start);
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);

        // True also means that the cursor was held at the press point, without which a long drag
        // would run into the edge of the screen.
        QVERIFY(dragField(rig.field(field), moves, Qt::KeyboardModifiers(modifiers)));

        QCOMPARE(rig.edit->time(), expected);
        // The number of moves does not matter: a drag gives one report at its release, or none
        // when no whole step was reached.
        QCOMPARE(changed.count(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(lastTime(changed), expected);
        QVERIFY(rig.field(field)->isReadOnly());
    }

    void dragReportsOnlyAtRelease()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        QLineEdit *seconds = rig.field(Seconds);
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        const QPoint local = seconds->rect().center();
        const QPoint press = seconds->mapToGlobal(local);
        QCursor::setPos(press);
        // The events are sent here one by one and not through dragField, so that the edit can be
        // looked at between the last move and the release.
        QTest::mousePress(seconds, Qt::LeftButton, Qt::NoModifier, local);
        QCOMPARE(seconds->cursor().shape(), Qt::BlankCursor);
        for (int i = 0; i < 3; ++i) {
            // The field puts the cursor back after each move, so it is set 20 px up anew. Three
            // rounds make three steps of one second, although the local position in the event
            // stays at the press point.
            QCursor::setPos(press + QPoint(0, -20));
            QMouseEvent move(QEvent::MouseMove, local, press + QPoint(0, -20), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(seconds, &move);
        }
        QCOMPARE(rig.edit->time(), QTime(0, 0, 3));
        QCOMPARE(seconds->text(), QStringLiteral("03"));
        QCOMPARE(changed.count(), 0);
        QTest::mouseRelease(seconds, Qt::LeftButton, Qt::NoModifier, local);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(seconds->cursor().shape(), Qt::SizeVerCursor);
        // A plain click is no change.
        QTest::mouseClick(seconds, Qt::LeftButton, Qt::NoModifier, local);
        // The release of the drag has used up the pending change, so the next press and release
        // find nothing to report.
        QCOMPARE(changed.count(), 1);
    }

    void disabledDoesNotDrag()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        rig.edit->setTime(QTime(0, 0, 10));
        rig.edit->setEnabled(false);
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        // False shows that the cursor stayed 40 px above the press point: a disabled field neither
        // counts the move nor puts the cursor back.
        QVERIFY(!dragField(rig.field(Seconds), {-40}));
        QCOMPARE(rig.edit->time(), QTime(0, 0, 10));
        QCOMPARE(changed.count(), 0);
    }

    // Unlike a drag, the wheel reports after each notch. Up and down therefore gives two reports
    // although the time ends where it began.
    void wheel_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<QList<int>>("notches");
        QTest::addColumn<QTime>("expected");
        QTest::addColumn<int>("reports");
        QTest::newRow("two notches up") << true << QList<int>{120, 120} << QTime(0, 0, 2) << 2;
        QTest::newRow("up and down") << true << QList<int>{120, -120} << QTime(0, 0, 0) << 2;
        // Below midnight the step is dropped, yet the notch is reported.
        QTest::newRow("down at zero") << true << QList<int>{-120} << QTime(0, 0, 0) << 1;
        QTest::newRow("field without focus") << false << QList<int>{120} << QTime(0, 0, 0) << 0;
    }

    void wheel()
    {
        QFETCH(bool, focused);
        QFETCH(QList<int>, notches);
        QFETCH(QTime, expected);
        QFETCH(int, reports);
        // Stands in for the rig's window because it counts the wheel events that come through to
        // it.
        WheelCatcher parent;
        auto *layout = new QHBoxLayout(&parent);
        auto *edit = new QVexTimeEdit(&parent);
        // Takes the focus in the last row, so that the wheel is turned over a field that is not in
        // use.
        auto *other = new QLineEdit(&parent);
        layout->addWidget(edit);
        layout->addWidget(other);
        parent.show();
        QApplication::setActiveWindow(&parent);
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        QLineEdit *seconds = edit->findChildren<QLineEdit *>(QStringLiteral("QVexTimeEdit")).at(Seconds);
        (focused ? static_cast<QWidget *>(seconds) : other)->setFocus(Qt::MouseFocusReason);
        QSignalSpy changed(edit, &QVexTimeEdit::userTimeChanged);

        for (int angle : notches)
            sendWheel(seconds, angle);

        QCOMPARE(edit->time(), expected);
        QCOMPARE(changed.count(), reports);
        // A view around the edit scrolls only when no field is in use.
        QCOMPARE(parent.wheels, focused ? 0 : notches.size());
        // The shown text always has two digits, so 2 seconds are expected as 02.
        QCOMPARE(seconds->text(), QStringLiteral("%1").arg(expected.second(), 2, 10, QLatin1Char('0')));
    }

    void wheelChangeIsReportedAgainAtRelease()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        rig.field(Minutes)->setFocus(Qt::MouseFocusReason);
        sendWheel(rig.field(Minutes), 120);
        // The wheel reports at once but leaves the change marked as pending. The next release
        // therefore reports the same time again, which makes two.
        QCOMPARE(changed.count(), 1);
        // The pending change spans fields: a click on another one reports it.
        QTest::mouseClick(rig.field(Seconds), Qt::LeftButton);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(lastTime(changed), QTime(0, 1, 0));
    }

    void tabHandsOverFieldByField()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        QSignalSpy changed(rig.edit, &QVexTimeEdit::userTimeChanged);
        rig.openForTyping(Minutes);
        QTest::keyClicks(rig.field(Minutes), QStringLiteral("5"));
        QTest::keyClick(rig.field(Minutes), Qt::Key_Tab);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lastTime(changed), QTime(0, 5, 0));
        QVERIFY(rig.field(Seconds)->hasFocus());
        QVERIFY(!rig.field(Seconds)->isReadOnly());
        // The next field is open with its text selected, so typing can go on without the mouse and
        // replaces the old value.
        QCOMPARE(rig.field(Seconds)->selectedText(), QStringLiteral("00"));

        QTest::keyClicks(rig.field(Seconds), QStringLiteral("30"));
        QTest::keyClick(rig.field(Seconds), Qt::Key_Tab);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(lastTime(changed), QTime(0, 5, 30));
        QVERIFY(rig.field(Hundredths)->hasFocus());

        // The last field commits and lets Tab go on to the next widget.
        QTest::keyClicks(rig.field(Hundredths), QStringLiteral("25"));
        // 25 hundredths are 250 ms, which hold 6 whole ticks of 40 ms. That leaves 240 ms, shown
        // as 24.
        QTest::keyClick(rig.field(Hundredths), Qt::Key_Tab);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(lastTime(changed), QTime(0, 5, 30, 240));
        QVERIFY(rig.after->hasFocus());
        QVERIFY(rig.field(Hundredths)->isReadOnly());
        QCOMPARE(rig.field(Hundredths)->text(), QStringLiteral("24"));

        // Without a change nothing is reported on the way through.
        rig.openForTyping(Minutes);
        // The fields hold values from the typing above, but passing through them unchanged must
        // not commit them as new, so the count stays at 3.
        QTest::keyClick(rig.field(Minutes), Qt::Key_Tab);
        QTest::keyClick(rig.field(Seconds), Qt::Key_Tab);
        QTest::keyClick(rig.field(Hundredths), Qt::Key_Tab);
        QVERIFY(rig.after->hasFocus());
        QCOMPARE(changed.count(), 3);
    }

    // With hours hidden the minutes are the first field in use, so Backtab leaves the edit there
    // and does not stop at the hidden hours. With hours shown it goes on to them.
    void backtab_data()
    {
        QTest::addColumn<bool>("hoursVisible");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to"); // -1: the widget before the edit
        QTest::newRow("hundredths to seconds") << false << int(Hundredths) << int(Seconds);
        QTest::newRow("seconds to minutes") << false << int(Seconds) << int(Minutes);
        QTest::newRow("minutes to hours") << true << int(Minutes) << int(Hours);
        QTest::newRow("minutes out, hours hidden") << false << int(Minutes) << -1;
        QTest::newRow("hours out") << true << int(Hours) << -1;
    }

    void backtab()
    {
        QFETCH(bool, hoursVisible);
        QFETCH(int, from);
        QFETCH(int, to);
        TimeEditRig rig(hoursVisible);
        QVERIFY(rig.show());
        rig.openForTyping(from);
        QTest::keyClick(rig.field(from), Qt::Key_Backtab);
        // The field that is left becomes a display again whether the focus goes to another field
        // or out of the edit.
        QVERIFY(rig.field(from)->isReadOnly());
        if (to < 0) {
            QVERIFY(rig.before->hasFocus());
            return;
        }
        QVERIFY(rig.field(to)->hasFocus());
        QVERIFY(!rig.field(to)->isReadOnly());
        QCOMPARE(rig.field(to)->selectedText(), rig.field(to)->text());
    }

    void tabIntoTheEditOpensTheField()
    {
        TimeEditRig rig;
        QVERIFY(rig.show());
        // The mouse reason only sets the starting point. What counts is the Tab that follows,
        // which passes over the hidden hours and opens the minutes.
        rig.before->setFocus(Qt::MouseFocusReason);
        QVERIFY(!rig.edit->fieldHasFocus());
        QTest::keyClick(rig.before, Qt::Key_Tab);
        QVERIFY(rig.field(Minutes)->hasFocus());
        QVERIFY(rig.edit->fieldHasFocus());
        QVERIFY(!rig.field(Minutes)->isReadOnly());
        // A field left without a change becomes a display again.
        rig.after->setFocus(Qt::MouseFocusReason);
        QVERIFY(rig.field(Minutes)->isReadOnly());
        QVERIFY(!rig.edit->fieldHasFocus());
    }

    void alignment_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QString>("side");
        QTest::newRow("centred") << 0 << "centre";
        QTest::newRow("left") << 1 << "left";
        QTest::newRow("right") << 2 << "right";
        QTest::newRow("anything else centres") << 7 << "centre";
    }

    void alignment()
    {
        QFETCH(int, alignment);
        QFETCH(QString, side);
        // Used without a parent, so the edit is a window itself and the width of 300 set below is
        // the one its fields are laid out in.
        QVexTimeEdit edit(nullptr, alignment);
        edit.resize(300, 30);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        const QList<QLineEdit *> fields = edit.findChildren<QLineEdit *>(QStringLiteral("QVexTimeEdit"));
        // The minutes are the leftmost visible field, as hours are not switched on here, and the
        // hundredths are the rightmost.
        const int left = fields.at(Minutes)->geometry().left();
        const int right = fields.at(Hundredths)->geometry().right();
        if (side == QLatin1String("left")) {
            QCOMPARE(left, 5);
        } else if (side == QLatin1String("right")) {
            // QRect::right() is the last column inside the field, not the one after it. With a
            // margin of 5 in a width of 300 that is column 294.
            QCOMPARE(right, 300 - 5 - 1);
        } else {
            // Compares the free columns on both sides: "left" of them before the minutes and 300 -
            // 1 - right after the hundredths. An odd rest cannot be halved, so a difference of one
            // is allowed.
            QVERIFY(qAbs(left - (300 - 1 - right)) <= 1);
        }
    }
};

ZEN_TEST_MAIN(tst_QVexTimeEdit)
#include "tst_QVexTimeEdit.moc"
