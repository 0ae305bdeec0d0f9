/*
 * Plays scripted steps into the dialog and compares the comma-separated text that comes out.
 * drive() splits a step into a verb and its arguments, finds the widget by object name or button
 * text, and sends it key and mouse events; accepted() then shows the dialog, presses Ok and reads
 * the trigger back. Other tests load a trigger first, or look at which widgets a choice enables.
 * Each test builds its own dialog, so no state passes between rows.
 */
#include <QtTest>

#include "CTimeTrigger.h"
#include "QTimeEditingWidget.h"
#include "QtVexTimeTriggerDialog.h"
#include "ZenTestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>

#include <memory>

// The time-trigger dialog driven as a person would: choice buttons clicked,
// lists stepped with keys, times typed, Ok with Return. Each result is read
// as the trigger's text, and loaded back into a dialog of its own.

class tst_TimeTriggerDialog : public QObject
{
    Q_OBJECT

    static QPushButton *choice(QtVexTimeTriggerDialog &dialog, const QString &text)
    {
        // The choice buttons share one object name, so their text tells them apart. A text that
        // matches no button gives nullptr, which click() reports as a failed check.
        const QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>(QStringLiteral("QRoundedDialogCheckBox"));
        for (QPushButton *button : buttons) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }
    template <class T>
    static T *named(QtVexTimeTriggerDialog &dialog, const char *name)
    {
        return dialog.findChild<T *>(QLatin1String(name));
    }
    // Down from the first item, n times.
    static void pick(QComboBox *list, int n)
    {
        // Home makes the count start at index 0 whatever the list showed before, so n is the index
        // reached.
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < n; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    static void type(QTimeEditingWidget *edit, const QString &digits)
    {
        // Home takes the cursor to the first digit, so that 0130 becomes 01:30. The commit timer's
        // signal is invoked by name instead of waited for, so the time is taken over before the
        // next step runs.
        QTest::keyClick(edit, Qt::Key_Home);
        QTest::keyClicks(edit, digits);
        QVERIFY(QMetaObject::invokeMethod(edit->commitTimer(), "timeout"));
    }
    static void click(QAbstractButton *button)
    {
        // The null check has to come before isEnabled(). A failed QVERIFY returns from this helper
        // only: the test is marked failed, but drive() goes on with its next step.
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }

    // Runs the steps of a row; each step is "verb argument ...".
    void drive(QtVexTimeTriggerDialog &dialog, const QStringList &steps)
    {
        for (const QString &step : steps) {
            // A button text may hold spaces itself, so "choose" joins the words after the verb
            // again. For a missing argument value() gives an empty string.
            const QStringList w = step.split(QLatin1Char(' '));
            const QString verb = w.value(0);
            if (verb == QLatin1String("choose"))
                click(choice(dialog, w.mid(1).join(QLatin1Char(' '))));
            else if (verb == QLatin1String("check"))
                click(named<QCheckBox>(dialog, qPrintable(w.value(1))));
            else if (verb == QLatin1String("pick"))
                pick(named<QComboBox>(dialog, qPrintable(w.value(1))), w.value(2).toInt());
            else if (verb == QLatin1String("type"))
                type(named<QTimeEditingWidget>(dialog, qPrintable(w.value(1))), w.value(2));
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }

    // Return on the dialog's Ok button.
    static QString accepted(QtVexTimeTriggerDialog &dialog)
    {
        dialog.show();
        auto *buttons = dialog.findChild<QDialogButtonBox *>();
        QPushButton *ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        // QVERIFY fails with a plain return, which a function returning a string cannot use, so a
        // missing button comes back as a text that the caller's QCOMPARE shows.
        if (!ok)
            return QStringLiteral("no Ok button");
        QTest::keyClick(ok, Qt::Key_Return);
        return dialog.trigger() ? dialog.trigger()->toText() : QString();
    }

private slots:
    void writesAndReloads_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("new, accepted at once") << QStringList() << "4,2,0,0,0,0,0,0,0,0";
        // The fifth field counts minutes around 720, which stands for no offset: 1:30 is 90
        // minutes, so minus gives 720 - 90 = 630 and plus gives 720 + 90 = 810. The last field is
        // 1 with a sunrise offset and 0 in the sunset row.
        QTest::newRow("sunrise minus 1:30")
            << QStringList{"choose Sunrise", "check offsetBox", "pick offsetSignList 1", "type offsetEdit 0130"}
            << "4,4,0,0,630,0,0,0,0,1";
        QTest::newRow("sunrise plus 1:30")
            << QStringList{"choose Sunrise", "check offsetBox", "type offsetEdit 0130"} << "4,4,0,0,810,0,0,0,0,1";
        QTest::newRow("sunset without offset") << QStringList{"choose Sunset"} << "4,4,0,0,720,0,0,0,0,0";
        QTest::newRow("all day") << QStringList{"choose All day"} << "4,1,0,0,0,1439,1,0,0,0";
        // 08:00 is minute 8 * 60 = 480. A month limit puts the month times 100 before the weekday
        // code: weekday index 1 has code 33, so March gives 3 * 100 + 33 = 333 and May gives 533.
        QTest::newRow("mondays, March to May, 08:00")
            << QStringList{"type timeEdit 0800",           "choose Every week",         "pick weekdayList 1",
                           "check rangeBox",               "pick rangeFromMonthList 2", "pick rangeToMonthList 4"}
            << "1,2,333,533,480,0,0,0,0,0";
        QTest::newRow("last Saturday of the month")
            << QStringList{"choose Every month", "pick monthOrdinalList 4", "pick monthWeekdayList 6"}
            << "1,2,86,86,0,0,0,0,0,0";
        QTest::newRow("25 December")
            << QStringList{"choose Specific date", "pick dateMonthList 11", "pick dateDayList 24"}
            << "2,2,1225,0,0,0,0,0,0,0";
        QTest::newRow("repeat 08:00 to 20:00 every 00:30")
            << QStringList{"type timeEdit 0800", "check repeatBox", "type everyEdit 0030", "type stopEdit 2000"}
            << "4,1,0,0,480,1200,30,0,0,0";
        // List indexes count from 0 and dates are month * 100 + day: indexes 5 and 9 mean June 10,
        // written 610, and 7 and 30 mean August 31, written 831.
        QTest::newRow("every day in a range")
            << QStringList{"check rangeBox", "pick rangeFromMonthList 5", "pick rangeFromDayList 9",
                           "pick rangeToMonthList 7", "pick rangeToDayList 30"}
            << "1,2,610,831,0,0,0,0,0,0";
        QTest::newRow("tuesday to thursday")
            << QStringList{"choose Every week between", "pick weekFromList 2", "pick weekToList 4"}
            << "1,2,34,36,0,0,0,0,0,0";
    }
    void writesAndReloads()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, text);
        QtVexTimeTriggerDialog dialog;
        drive(dialog, steps);
        QCOMPARE(accepted(dialog), text);

        // Loaded back into a dialog, the same view writes the same text.
        CTimeTrigger stored(text);
        QCOMPARE(stored.toText(), text);
        QtVexTimeTriggerDialog again;
        again.setTrigger(&stored);
        QCOMPARE(accepted(again), text);
        // Ok has to write into the trigger that was handed in, not into a copy of it.
        QCOMPARE(again.trigger(), &stored);
    }

    void loadedOffsetShowsSignAndTime()
    {
        CTimeTrigger sunrise(QStringLiteral("4,4,0,0,630,0,0,0,0,1"));
        QtVexTimeTriggerDialog dialog;
        dialog.setTrigger(&sunrise);
        QCOMPARE(dialog.dayTimeChoice(), 1);
        QVERIFY(named<QCheckBox>(dialog, "offsetBox")->isChecked());
        // 630 lies 90 minutes below 720, hence the minus sign at index 1 and the 01:30 beside it.
        QCOMPARE(named<QComboBox>(dialog, "offsetSignList")->currentIndex(), 1);
        QCOMPARE(named<QTimeEditingWidget>(dialog, "offsetEdit")->text(), QStringLiteral("01:30"));
        CTimeTrigger noon(QStringLiteral("4,4,0,0,720,0,0,0,0,0"));
        dialog.setTrigger(&noon);
        QCOMPARE(dialog.dayTimeChoice(), 2);
        QVERIFY(!named<QCheckBox>(dialog, "offsetBox")->isChecked());
    }

    void wrongDayCodeStopsLoadingAndKeepsTheView()
    {
        QtVexTimeTriggerDialog dialog;
        drive(dialog, {"choose Specific date", "pick dateMonthList 3"});
        CTimeTrigger wrong(QStringLiteral("1,2,99,99,0,0,0,0,0,0"));
        // Announced before the call, and the test also fails if the message does not arrive. The
        // dialog does not accept 99 as a day code, so the choice and the month picked above must
        // stay.
        QTest::ignoreMessage(QtDebugMsg, "Month1 : wrong value.");
        dialog.setTrigger(&wrong);
        QCOMPARE(dialog.dateChoice(), 1);
        QCOMPARE(named<QComboBox>(dialog, "dateMonthList")->currentIndex(), 3);
    }

    void choicesEnableTheirWidgets_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::newRow("specific date")
            << "Specific date" << QStringList{"dateMonthList", "dateDayList"}
            << QStringList{"rangeBox", "rangeFromMonthList", "rangeFromDayList", "weekdayList"};
        // The setup leaves rangeBox checked, so the month lists are enabled here, while the day
        // lists stay disabled for a weekly choice.
        QTest::newRow("every week, range on")
            << "Every week" << QStringList{"weekdayList", "rangeBox", "rangeFromMonthList", "rangeToMonthList"}
            << QStringList{"rangeFromDayList", "rangeToDayList", "dateMonthList"};
        // From sunset to sunrise the offset stays as it was.
        QTest::newRow("sunrise") << "Sunrise" << QStringList{"offsetBox", "offsetEdit"}
                                 << QStringList{"repeatBox", "everyEdit", "timeEdit"};
        QTest::newRow("time") << "Time (hh:mm)" << QStringList{"timeEdit", "repeatBox"}
                              << QStringList{"offsetBox", "offsetEdit", "offsetSignList"};
    }
    void choicesEnableTheirWidgets()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        QtVexTimeTriggerDialog dialog;
        // Options set beforehand, to see them cleared where they do not apply.
        drive(dialog, {"check repeatBox", "choose Sunset", "check offsetBox", "type offsetEdit 0200",
                       "choose Every day", "check rangeBox"});
        click(choice(dialog, chosen));
        for (const QString &name : enabled)
            QVERIFY2(dialog.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
        for (const QString &name : disabled)
            QVERIFY2(!dialog.findChild<QWidget *>(name)->isEnabled(), qPrintable(name));
        // Repeat was checked while a clock time was chosen, so the box must have been cleared by
        // now and not merely disabled.
        if (chosen == QLatin1String("Sunrise"))
            QVERIFY(!named<QCheckBox>(dialog, "repeatBox")->isChecked());
        if (chosen.startsWith(QLatin1String("Time"))) {
            QVERIFY(!named<QCheckBox>(dialog, "offsetBox")->isChecked());
            QCOMPARE(named<QTimeEditingWidget>(dialog, "offsetEdit")->text(), QStringLiteral("00:00"));
        }
    }

    void offsetStopsBeforeTwelveHours()
    {
        QtVexTimeTriggerDialog dialog;
        drive(dialog, {"choose Sunrise", "check offsetBox", "type offsetEdit 1230"});
        // 12:30 is cut to 11:59, which is 719 minutes, and 720 + 719 = 1439 is the last minute of
        // a day. A full twelve hours would reach 1440.
        QCOMPARE(named<QTimeEditingWidget>(dialog, "offsetEdit")->text(), QStringLiteral("11:59"));
        QCOMPARE(accepted(dialog), QStringLiteral("4,4,0,0,1439,0,0,0,0,1"));
    }

    void aTriggerSetHidesAllDayAndMonthly()
    {
        QtVexTimeTriggerDialog dialog;
        // isVisible() is true only inside a shown window, so without show() the checks for hidden
        // buttons would pass by themselves.
        dialog.show();
        QVERIFY(choice(dialog, QStringLiteral("All day"))->isVisible());
        QVERIFY(choice(dialog, QStringLiteral("Every month"))->isVisible());
        CTimeTrigger stored;
        dialog.setTrigger(&stored);
        QVERIFY(!choice(dialog, QStringLiteral("All day"))->isVisible());
        QVERIFY(!choice(dialog, QStringLiteral("Every month"))->isVisible());
        QVERIFY(!choice(dialog, QStringLiteral("Every month between"))->isVisible());
        QVERIFY(choice(dialog, QStringLiteral("Every week between"))->isVisible());
    }

    void radioIconHasItsStates()
    {
        QtVexTimeTriggerDialog dialog;
        const QIcon &icon = dialog.radioIcon();
        const QImage off = icon.pixmap(13, 13, QIcon::Normal, QIcon::Off).toImage();
        const QImage on = icon.pixmap(13, 13, QIcon::Normal, QIcon::On).toImage();
        // (6, 6) is the middle of the 13 by 13 picture: empty when off, filled when on.
        QCOMPARE(off.pixelColor(6, 6).alpha(), 0);
        QCOMPARE(on.pixelColor(6, 6), QColor(0x2D, 0x8C, 0xEB));
        QCOMPARE(choice(dialog, QStringLiteral("Sunrise"))->icon().cacheKey(), icon.cacheKey());
    }

    void cancelWritesNothing()
    {
        CTimeTrigger stored(QStringLiteral("4,2,0,0,0,0,0,0,0,0"));
        QtVexTimeTriggerDialog dialog;
        dialog.setTrigger(&stored);
        // The dialog works on a pointer to stored, so a choice written before Ok would show up in
        // its text.
        drive(dialog, {"choose Sunset"});
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(stored.toText(), QStringLiteral("4,2,0,0,0,0,0,0,0,0"));
    }
};

ZEN_TEST_MAIN(tst_TimeTriggerDialog)

#include "tst_TimeTriggerDialog.moc"
