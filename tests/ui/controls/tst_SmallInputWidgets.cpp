/*
 * Drives QWidgetIntInput, QWidgetRename and QTimeStepWindow with real key, mouse and wheel events
 * and checks what they report afterwards. Each test builds its own widgets on the stack, so no
 * state passes from one test or data row to the next. A slot ending in _data fills the table that
 * the slot of the same name reads through QFETCH, once per row. Tests that send input wait for the
 * window to be active first, because keyboard focus depends on it.
 */
#include "ControlGestures.h"
#include "QTimeStepWindow.h"
#include "QVexIntEdit.h"
#include "QVexTimeEdit.h"
#include "QWidgetIntInput.h"
#include "QWidgetRename.h"
#include "ZenTestMain.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

namespace {

// The two times a steps-rack step offers the window.
struct StepTimes
{
    // Both members have the same type and are filled by position, fade first, so swapping them
    // would still compile and would exchange the two times in the tests.
    VEXTime fade;
    VEXTime wait;
    const VEXTime& fadeTime() const { return fade; }
    const VEXTime& waitTime() const { return wait; }
};

// The values double as indices into the boxes that typeTime finds, from 0 for Hours to 3 for
// Hundredths, so their order must follow the order of the boxes.
enum TimeField { Hours, Minutes, Seconds, Hundredths };

// Gives false if the window is not active within Qt's default timeout; callers wrap it in QVERIFY
// so that no input is sent to a window without focus.
bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// The window's two time edits, wait then fade.
QList<QVexTimeEdit*> timeEdits(QTimeStepWindow& window)
{
    // The order comes from the window's object tree and not from any name, so creating the edits
    // in another order would exchange the indices 0 and 1 used below.
    return window.findChildren<QVexTimeEdit*>();
}

// Types into one field of a time edit as a person does: a double-click
// opens it with all of it selected, Return takes it.
void typeTime(QVexTimeEdit* edit, int field, const QString& digits)
{
    // The boxes share one object name and are told apart by position alone; at() needs an index
    // that exists.
    QLineEdit* box = edit->findChildren<QLineEdit*>(QStringLiteral("QVexTimeEdit")).at(field);
    QTest::mouseDClick(box, Qt::LeftButton);
    QTest::keyClicks(box, digits);
    QTest::keyClick(box, Qt::Key_Return);
}

} // namespace

class tst_SmallInputWidgets : public QObject
{
    Q_OBJECT

private slots:
    void intInputLayout()
    {
        // After the label come the start value and the two ends of the range, which the checks
        // read back as 3, 1 and 8.
        QWidgetIntInput input(QStringLiteral("Number"), 3, 1, 8);
        QCOMPARE(input.value(), 3);
        QCOMPARE(input.lineEdit()->minimum(), 1);
        QCOMPARE(input.lineEdit()->maximum(), 8);
        QCOMPARE(input.lineEdit()->alignment(), Qt::AlignCenter);
        auto* label = input.findChild<QLabel*>();
        QVERIFY(label);
        // The widget adds the colon and the space to the name it was given.
        QCOMPARE(label->text(), QStringLiteral("Number: "));
        QCOMPARE(input.layout()->contentsMargins(), QMargins(5, 0, 5, 0));
    }

    // The minimum is 1 in every row, so only the maximum is a column. The rows type below, inside
    // and above a range of one value, then inside and above a wider one.
    void intInputKeepsItsRange_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("1..1, typed 5") << 1 << "5" << 1;
        QTest::newRow("1..1, typed 1") << 1 << "1" << 1;
        QTest::newRow("1..1, typed 0") << 1 << "0" << 1;
        QTest::newRow("1..1, typed 40") << 1 << "40" << 1;
        QTest::newRow("1..10, typed 5") << 10 << "5" << 5;
        QTest::newRow("1..10, typed 40") << 10 << "40" << 10;
    }

    void intInputKeepsItsRange()
    {
        QFETCH(int, maximum);
        QFETCH(QString, typed);
        QFETCH(int, value);
        QWidget window;
        // Input and partner are children of the stack window and are deleted with it.
        auto* input = new QWidgetIntInput(QStringLiteral("Number"), 1, 1, maximum, &window);
        auto* other = new QLineEdit(&window);
        gesture::showWithFocusPartner(&window, input, other);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        input->lineEdit()->setFocus();
        // Focus may arrive only after events are handled, so the check is retried.
        QTRY_VERIFY(input->lineEdit()->hasFocus());

        QTest::keyClicks(input->lineEdit(), typed);
        QTest::keyClick(input->lineEdit(), Qt::Key_Return);
        // Read only after Return, so it does not matter whether a digit is refused as it is typed
        // or the number is bounded at the end: 40 with a maximum of 10 must give 10 either way.
        QCOMPARE(input->value(), value);

        // Neither way does the wheel leave the range.
        gesture::wheel(input->lineEdit(), QPoint(0, 120));
        gesture::wheel(input->lineEdit(), QPoint(0, 120));
        QVERIFY(input->value() <= maximum);
        // One notch more down than up, so the wheel is pushed past the value it started from.
        gesture::wheel(input->lineEdit(), QPoint(0, -120));
        gesture::wheel(input->lineEdit(), QPoint(0, -120));
        gesture::wheel(input->lineEdit(), QPoint(0, -120));
        QVERIFY(input->value() >= 1);
        // A range of one value leaves a single possible result; in the wider range the size of a
        // wheel step is left open.
        if (maximum == 1)
            QCOMPARE(input->value(), 1);
    }

    void renameStartsSelected()
    {
        QWidgetRename rename(QStringLiteral("Front wash"));
        QLineEdit* edit = rename.lineEdit();
        QCOMPARE(edit->objectName(), QStringLiteral("RenameLineEdit"));
        QCOMPARE(edit->alignment(), Qt::AlignCenter);
        QCOMPARE(rename.layout()->contentsMargins(), QMargins(5, 0, 5, 0));
        // Checked before the window is shown, so the selection has to come from construction and
        // not from gaining focus.
        QCOMPARE(edit->selectedText(), QStringLiteral("Front wash"));

        QVERIFY(showActive(&rename));
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        // The first key replaces the selected name. Had the selection been lost on focus, the old
        // name would still be part of the text.
        QTest::keyClicks(edit, QStringLiteral("Back light"));
        QCOMPARE(rename.text(), QStringLiteral("Back light"));
    }

    void timeStepStartsWithOneSecondWait()
    {
        QTimeStepWindow window;
        QCOMPARE(window.size(), QSize(260, 180));
        QCOMPARE(window.waitTime().msecs(), 1000);
        QCOMPARE(window.fadeTime().msecs(), 0);
        QVERIFY(window.isWaitTimeApplied());
        QVERIFY(window.isFadeTimeApplied());
        QVERIFY(window.isSelectedStepsOnly());
        // The wait box comes before the fade box, the same order as the labels and the time edits.
        const QList<QCheckBox*> boxes = window.findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes.at(0)->toolTip(), QStringLiteral("Apply Wait Time"));
        QCOMPARE(boxes.at(1)->toolTip(), QStringLiteral("Apply Fade Time"));
        QStringList labels;
        for (QLabel* label : window.findChildren<QLabel*>(QStringLiteral("TimeStepLabel")))
            labels << label->text();
        QCOMPARE(labels, (QStringList{"Wait time", "Fade time"}));
        QStringList titles;
        for (QLabel* label : window.findChildren<QLabel*>(QStringLiteral("GroupBoxLabel")))
            titles << label->text();
        QCOMPARE(titles, (QStringList{"AFFECT TIME", "AFFECT TO STEPS"}));
    }

    void timeStepShowsTheStep()
    {
        QTimeStepWindow window;
        // The wait of 3 min 5 s is 3 × 60000 + 5 × 1000 = 185000 ms.
        window.setStep(StepTimes{VEXTime::fromMSecs(2480), VEXTime::fromMinSecMsec(3, 5, 0)});
        QCOMPARE(window.fadeTime().msecs(), 2480);
        QCOMPARE(window.waitTime().msecs(), 185000);
        QCOMPARE(timeEdits(window).at(1)->time(), QTime(0, 0, 2, 480));
        // Shown as it was, even at zero both: only the user's change is held to a tick.
        window.setStep(StepTimes{VEXTime(), VEXTime()});
        QCOMPARE(window.waitTime().msecs(), 0);
    }

    // Fade and wait are the times before the edit, in milliseconds; digits go into one field of
    // one edit, and the last two columns are the times expected after it.
    void neverBothZero_data()
    {
        QTest::addColumn<int>("fade");
        QTest::addColumn<int>("wait");
        QTest::addColumn<bool>("typeIntoFade");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<int>("fadeAfter");
        QTest::addColumn<int>("waitAfter");

        // The half second sits in the hundredths, so typing 00 there makes the fade 0. The wait is
        // then raised to 40 ms, although the fade was the one edited.
        QTest::newRow("fade to 0 while the wait is 0") << 500 << 0 << true << int(Hundredths) << "00" << 0 << 40;
        QTest::newRow("wait to 0 while the fade is 0") << 0 << 2000 << false << int(Seconds) << "00" << 0 << 40;
        // One time may be 0 as long as the other is not, so nothing is raised here.
        QTest::newRow("wait to 0 beside a fade of 500 ms") << 500 << 2000 << false << int(Seconds) << "00" << 500 << 0;
        QTest::newRow("fade to 0 beside a wait") << 3000 << 2000 << true << int(Seconds) << "00" << 0 << 2000;
        QTest::newRow("wait changed, fade 0") << 0 << 2000 << false << int(Seconds) << "05" << 0 << 5000;
    }

    void neverBothZero()
    {
        QFETCH(int, fade);
        QFETCH(int, wait);
        QFETCH(bool, typeIntoFade);
        QFETCH(int, field);
        QFETCH(QString, digits);
        QFETCH(int, fadeAfter);
        QFETCH(int, waitAfter);

        QTimeStepWindow window;
        window.setStep(StepTimes{VEXTime::fromMSecs(fade), VEXTime::fromMSecs(wait)});
        QVERIFY(showActive(&window));
        const QList<QVexTimeEdit*> edits = timeEdits(window);
        typeTime(typeIntoFade ? edits.at(1) : edits.at(0), field, digits);
        QCOMPARE(window.fadeTime().msecs(), fadeAfter);
        QCOMPARE(window.waitTime().msecs(), waitAfter);
        // The edit shows the tick it was given.
        QCOMPARE(edits.at(0)->time(), QTime(0, 0).addMSecs(waitAfter));
    }

    void timeStepChoices()
    {
        QTimeStepWindow window;
        QVERIFY(showActive(&window));
        // Both boxes start ticked, so one click on each clears it.
        for (QCheckBox* box : window.findChildren<QCheckBox*>())
            QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!window.isWaitTimeApplied());
        QVERIFY(!window.isFadeTimeApplied());

        QRadioButton* all = nullptr;
        for (QRadioButton* radio : window.findChildren<QRadioButton*>()) {
            if (radio->text() == QLatin1String("All steps"))
                all = radio;
        }
        // Stops the test here if no button has that text, before the pointer is used.
        QVERIFY(all);
        // On its round button: the label does not reach across the whole row.
        QTest::mouseClick(all, Qt::LeftButton, Qt::NoModifier, QPoint(6, all->height() / 2));
        QVERIFY(!window.isSelectedStepsOnly());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// after it.
ZEN_TEST_MAIN(tst_SmallInputWidgets)
#include "tst_SmallInputWidgets.moc"
