/*
 * Drives a time field both from the program and from the keyboard, and checks the shown text, the
 * time carried by timeChanged and the state of the commit timer against each other. setTime writes
 * the text and reports the full time at once, while typing reports nothing until Enter or the
 * timer reads the text back. A spy does not count signals sent before it was attached, so its
 * place in a test decides the counts expected of it. Timer commits go through fire, which spares
 * the tests the real interval. One test works on pixels instead and counts the drawn separators.
 */
#include "QTimeEditingWidget.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives -1 when nothing was emitted. No time expected here is negative, so a missing signal fails
// the comparison instead of reading from an empty list.
int lastMsecs(const QSignalSpy &spy)
{
    return spy.isEmpty() ? -1 : spy.last().at(0).value<VEXTime>().msecs();
}

VEXTime msecs(int total)
{
    return VEXTime::fromMSecs(total);
}

// The commit timer fires as it would 2 s after the last key.
void fire(QTimer *timer)
{
    // Emits the signal by name and leaves the timer's running state alone. A timer found inactive
    // afterwards was therefore stopped by the widget's handling of the commit.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

class tst_QTimeEditingWidget : public QObject
{
    Q_OBJECT

private slots:
    void startsLongAtZero()
    {
        QTimeEditingWidget field;
        QCOMPARE(field.objectName(), QStringLiteral("QTimeEditingWidget"));
        QCOMPARE(field.inputMask(), QStringLiteral("99:99:99.99"));
        QCOMPARE(field.text(), QStringLiteral("00:00:00.00"));
        // Filling in the initial zeros must not count as an edit that waits for a commit.
        QVERIFY(!field.commitTimer()->isActive());
    }

    void textFromTime_data()
    {
        QTest::addColumn<bool>("longFormat");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("committed");
        // 1 h, 2 min, 3 s and 450 ms add up to 3600000 + 120000 + 3000 + 450 = 3723450.
        QTest::newRow("long") << true << 3723450 << "01:02:03.45" << 3723450;
        // Only the hundredths are shown, so a commit drops the rest.
        QTest::newRow("long, 5 ms") << true << 5 << "00:00:00.00" << 0;
        // Hundredths are cut off, not rounded: 999 ms shows as 99, which reads back as 990 ms.
        QTest::newRow("long, 999 ms") << true << 999 << "00:00:00.99" << 990;
        // The short text holds 62 minutes, 62 * 60000 = 3720000, so the 3.45 s are lost on commit.
        QTest::newRow("short") << false << 3723450 << "01:02" << 3720000;
        QTest::newRow("short, 23:59") << false << 86340000 << "23:59" << 86340000;
    }

    void textFromTime()
    {
        QFETCH(bool, longFormat);
        QFETCH(int, total);
        QFETCH(QString, shown);
        QFETCH(int, committed);
        QTimeEditingWidget field;
        // The format comes before the time, because the text is expected in the new format once a
        // time is set after the change.
        field.setLongFormat(longFormat);
        QSignalSpy changed(&field, &QTimeEditingWidget::timeChanged);
        field.setTime(msecs(total));
        QCOMPARE(field.text(), shown);
        QCOMPARE(changed.count(), 1);
        // The signal from setTime carries the time as given, including milliseconds that the text
        // cannot show. The loss appears only once Enter reads the text back.
        QCOMPARE(lastMsecs(changed), total);

        // Enter on the unchanged text.
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(lastMsecs(changed), committed);
    }

    void typedTimeCommits_data()
    {
        QTest::addColumn<bool>("longFormat");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("committed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("complete"); // every digit of the mask typed
        QTest::newRow("short 07:30") << false << "0730" << 27000000 << "07:30" << true;
        // The mask takes any digit in any place, so 75 minutes can be typed. They carry into the
        // hours: 75 * 60000 = 4500000, shown again as 01:15.
        QTest::newRow("short 00:75") << false << "0075" << 4500000 << "01:15" << true;
        QTest::newRow("long") << true << "01020345" << 3723450 << "01:02:03.45" << true;
        // The mask wants every digit before Enter takes the text; the
        // deferred commit takes blanks as 0.
        QTest::newRow("short, minutes blank") << false << "12" << 43200000 << "12:00" << false;
        // A lone hundredths digit reads as that many hundredths.
        QTest::newRow("long, one hundredths digit") << true << "0000017" << 1070 << "00:00:01.07" << false;
        QTest::newRow("nothing typed") << true << "" << 0 << "00:00:00.00" << false;
    }

    void typedTimeCommits()
    {
        QFETCH(bool, longFormat);
        QFETCH(QString, typed);
        QFETCH(int, committed);
        QFETCH(QString, shown);
        QFETCH(bool, complete);
        QTimeEditingWidget field;
        field.setLongFormat(longFormat);
        // A start other than zero makes the empty row meaningful: its 0 has to come from the
        // blanked text, not from an old value. The spy follows, so this call's signal is not
        // counted.
        field.setTime(msecs(3723450));
        QSignalSpy changed(&field, &QTimeEditingWidget::timeChanged);

        // Emptied to blanks, then typed from the first digit on.
        field.selectAll();
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClicks(&field, typed);
        QCOMPARE(changed.count(), 0);
        QVERIFY(field.commitTimer()->isActive());
        QCOMPARE(field.commitTimer()->interval(), 2000);

        QTest::keyClick(&field, Qt::Key_Enter);
        if (complete) {
            QCOMPARE(changed.count(), 1);
            QCOMPARE(lastMsecs(changed), committed);
            QCOMPARE(field.text(), shown);
        } else {
            QCOMPARE(changed.count(), 0);
        }
        // Enter leaves the deferred commit running: the same time again.
        QVERIFY(field.commitTimer()->isActive());
        fire(field.commitTimer());
        // A complete text was reported once by Enter and once by the timer; an incomplete one by
        // the timer alone.
        QCOMPARE(changed.count(), complete ? 2 : 1);
        QCOMPARE(lastMsecs(changed), committed);
        QCOMPARE(field.text(), shown);
        QVERIFY(!field.commitTimer()->isActive());
    }

    void timerCommitsWithoutEnter()
    {
        QTimeEditingWidget field;
        field.setLongFormat(false);
        field.setTime(VEXTime());
        QSignalSpy changed(&field, &QTimeEditingWidget::timeChanged);
        QTest::keyClick(&field, Qt::Key_Home);
        QTest::keyClicks(&field, QStringLiteral("08"));
        // Stopped by hand, so that a running timer after the next two digits can only have been
        // started by them.
        field.commitTimer()->stop();
        // Every key starts the wait again.
        QTest::keyClicks(&field, QStringLiteral("15"));
        QVERIFY(field.commitTimer()->isActive());
        QCOMPARE(changed.count(), 0);
        fire(field.commitTimer());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(lastMsecs(changed), 8 * 3600000 + 15 * 60000);
        QVERIFY(!field.commitTimer()->isActive());
    }

    void setTimeWritesWithoutStartingTheTimer()
    {
        QTimeEditingWidget field;
        QSignalSpy changed(&field, &QTimeEditingWidget::timeChanged);
        QSignalSpy edited(&field, &QLineEdit::textEdited);
        // QLineEdit sends textEdited for edits by the user and not for setText, so a time set by
        // the program must leave both that signal and the timer quiet.
        field.setTime(msecs(61000));
        QCOMPARE(edited.count(), 0);
        QVERIFY(!field.commitTimer()->isActive());
        QCOMPARE(changed.count(), 1);

        // Blocking silences the report but not the write: the count stays at 1 while the text
        // moves on to 62 s.
        field.blockSignals(true);
        field.setTime(msecs(62000));
        field.blockSignals(false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(field.text(), QStringLiteral("00:01:02.00"));
    }

    void separatorsDrawnBlack_data()
    {
        QTest::addColumn<bool>("longFormat");
        QTest::addColumn<int>("separators");
        // Two colons and one dot in 00:00:00.00; the short form has a single colon.
        QTest::newRow("long") << true << 3;
        QTest::newRow("short") << false << 1;
    }

    void separatorsDrawnBlack()
    {
        QFETCH(bool, longFormat);
        QFETCH(int, separators);
        QTimeEditingWidget field;
        QPalette palette = field.palette();
        palette.setColor(QPalette::Text, Qt::white);
        // Grey 128 lies well above the limit of 64 used below, so the background never counts as
        // dark.
        palette.setColor(QPalette::Base, QColor(128, 128, 128));
        field.setPalette(palette);
        field.setLongFormat(longFormat);
        field.setTime(msecs(3723450));
        field.resize(200, 30);
        const QImage image = field.grab().toImage();

        // White digits on grey never come darker than the grey; only the
        // separators do. Count the runs of columns that hold them.
        int runs = 0;
        bool inRun = false;
        for (int x = 0; x < image.width(); ++x) {
            bool dark = false;
            // The two outermost rows at the top and bottom are left out, and the scan of a column
            // ends at its first dark pixel.
            for (int y = 2; y < image.height() - 2 && !dark; ++y)
                dark = qGray(image.pixel(x, y)) < 64;
            if (dark && !inRun)
                ++runs;
            // Neighbouring dark columns count once: dark columns at 10, 11 and 20 make two runs.
            inRun = dark;
        }
        QCOMPARE(runs, separators);
    }

    void formatChangeShowsAtTheNextTime()
    {
        QTimeEditingWidget field;
        field.setTime(msecs(3723450));
        // The mask changes at once, but the text is checked only after the next setTime, which is
        // the order a caller has to keep.
        field.setLongFormat(false);
        QCOMPARE(field.inputMask(), QStringLiteral("99:99"));
        field.setTime(msecs(3723450));
        QCOMPARE(field.text(), QStringLiteral("01:02"));
        field.setLongFormat(true);
        QCOMPARE(field.inputMask(), QStringLiteral("99:99:99.99"));
        field.setTime(msecs(3723450));
        QCOMPARE(field.text(), QStringLiteral("01:02:03.45"));
    }
};

ZEN_TEST_MAIN(tst_QTimeEditingWidget)
#include "tst_QTimeEditingWidget.moc"
