/*
 * Checks a push button that adds momentary and latching modes, an owner-controlled check state,
 * its own colours, a wrapping label and a font that shrinks to fit. The mode tests press and
 * release the mouse separately, because the modes differ in which of the two changes the state,
 * and compare the order of toggled signals as text. The font tests repeat the measurement outside
 * the button with measured() and fitsAt(), so they hold for whatever font the machine supplies
 * instead of relying on fixed sizes.
 */
#include "QAdvancedPushButton.h"
#include "ZenTestMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtTest>

namespace {

// Turns the recorded toggled(bool) signals into text, so that their order is compared as well as
// their number: true then false gives "on off", and no signal gives an empty string.
QString states(const QSignalSpy& toggled)
{
    QStringList seen;
    for (const QList<QVariant>& args : toggled)
        seen << (args.first().toBool() ? QStringLiteral("on") : QStringLiteral("off"));
    return seen.join(QLatin1Char(' '));
}

// The text's extent as the button measures it, in the font it now has.
QRect measured(const QAdvancedPushButton& button)
{
    // A label is measured word-wrapped inside the button's rectangle, so a narrower button makes
    // its text taller. The button's own text is measured on one line.
    if (QLabel* label = button.label())
        return QFontMetrics(label->font()).boundingRect(button.rect(), Qt::TextWordWrap | Qt::AlignCenter,
                                                        label->text());
    return QFontMetrics(button.font()).boundingRect(button.text());
}

// Asks whether the text would fit at another pixel size. The size is set on a copy of the font, so
// the button itself is not changed.
bool fitsAt(const QAdvancedPushButton& button, int pixelSize)
{
    QFont font = button.label() ? button.label()->font() : button.font();
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    const QRect bounds = button.label() ? metrics.boundingRect(button.rect(), Qt::TextWordWrap | Qt::AlignCenter,
                                                               button.label()->text())
                                        : metrics.boundingRect(button.text());
    const QSize room = button.contentsRect().size();
    // Both comparisons are strict: a text exactly as wide or as high as the room does not fit.
    return bounds.width() < room.width() && bounds.height() < room.height();
}

} // namespace

class tst_QAdvancedPushButton : public QObject
{
    Q_OBJECT

private slots:
    void aFlatTouchButton()
    {
        QAdvancedPushButton button;
        QVERIFY(button.isFlat());
        QVERIFY(button.testAttribute(Qt::WA_AcceptTouchEvents));
        // A new button is latching although it is not yet checkable. The two settings affect each
        // other later: setLatching(false) makes a button checkable, and setCheckable(false) ends
        // latching.
        QVERIFY(button.isLatching());
        QVERIFY(!button.isCheckable());
    }

    void momentaryRelease_data()
    {
        // The modifier flags travel as plain int and are turned back into Qt::KeyboardModifiers
        // when the button is set up.
        QTest::addColumn<int>("latchModifiers");
        QTest::addColumn<int>("releaseModifiers");
        QTest::addColumn<bool>("staysOn");
        QTest::addColumn<QString>("toggles");
        QTest::newRow("no modifier") << int(Qt::ControlModifier) << int(Qt::NoModifier) << false << "on off";
        QTest::newRow("exactly the latch modifiers")
            << int(Qt::ControlModifier) << int(Qt::ControlModifier) << true << "on";
        QTest::newRow("latch modifiers plus Shift") << int(Qt::ControlModifier)
                                                    << int(Qt::ControlModifier | Qt::ShiftModifier) << false
                                                    << "on off";
        // The match has to be exact, not partial: with Ctrl and Alt as latch modifiers, a release
        // with Ctrl alone still switches the button off, just as Shift on top of Ctrl does in the
        // row before.
        QTest::newRow("one of two latch modifiers")
            << int(Qt::ControlModifier | Qt::AltModifier) << int(Qt::ControlModifier) << false
            << "on off";
        QTest::newRow("exactly two latch modifiers")
            << int(Qt::ControlModifier | Qt::AltModifier) << int(Qt::ControlModifier | Qt::AltModifier)
            << true << "on";
        QTest::newRow("no latch modifiers set") << int(Qt::NoModifier) << int(Qt::ControlModifier) << false << "on off";
    }

    void momentaryRelease()
    {
        QFETCH(int, latchModifiers);
        QFETCH(int, releaseModifiers);
        QFETCH(bool, staysOn);
        QFETCH(QString, toggles);
        QAdvancedPushButton button;
        button.resize(80, 30);
        button.setCheckable(true);
        button.setLatching(false);
        button.setLatchModifiers(Qt::KeyboardModifiers(latchModifiers));
        QSignalSpy toggled(&button, &QAbstractButton::toggled);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);

        // Pressed without modifiers in each row, so only those held at the release decide whether
        // the button stays on. A momentary button is already checked between press and release.
        QTest::mousePress(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::KeyboardModifiers(releaseModifiers));
        QCOMPARE(button.isChecked(), staysOn);
        QCOMPARE(states(toggled), toggles);
        // A latching release is no release at all: not even a click.
        QCOMPARE(clicked.count(), staysOn ? 0 : 1);

        if (staysOn) {
            // The next ordinary press and release turns it off.
            QTest::mouseClick(&button, Qt::LeftButton);
            // This click releases without modifiers, so it does not latch again.
            QVERIFY(!button.isChecked());
        }
    }

    void rightButtonLeavesAMomentaryButtonOff()
    {
        QAdvancedPushButton button;
        button.resize(80, 30);
        button.setLatching(false);
        // Nothing here calls setCheckable(); setLatching(false) alone has made the button
        // checkable.
        QVERIFY(button.isCheckable());
        QTest::mousePress(&button, Qt::RightButton);
        QVERIFY(!button.isChecked());
        QTest::mouseRelease(&button, Qt::RightButton);
        QVERIFY(!button.isChecked());
    }

    void latchingButtonToggles()
    {
        QAdvancedPushButton button;
        button.resize(80, 30);
        button.setCheckable(true);
        QVERIFY(button.isLatching());
        QTest::mousePress(&button, Qt::LeftButton);
        // Unlike a momentary button, a latching one changes its state on the release, so it is
        // still off while held down.
        QVERIFY(!button.isChecked());
        QTest::mouseRelease(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(!button.isChecked());

        button.setCheckable(false);
        QVERIFY(!button.isLatching());
        QVERIFY(!button.isCheckable());
    }

    void manualCheckState_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("off stays off") << false;
        QTest::newRow("on stays on") << true;
    }

    void manualCheckState()
    {
        QFETCH(bool, checked);
        QAdvancedPushButton button;
        button.resize(80, 30);
        button.setCheckable(true);
        // With this set, a click is reported through clicked but leaves the check state alone. It
        // is then up to the owner to call setChecked().
        button.setManualCheckState(true);
        // Set before the spies exist, so that the toggled it emits in the "on" row is not counted.
        button.setChecked(checked);
        QSignalSpy clicked(&button, &QAbstractButton::clicked);
        QSignalSpy toggled(&button, &QAbstractButton::toggled);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(button.isChecked(), checked);
        // The owner still can.
        button.setChecked(!checked);
        QCOMPARE(button.isChecked(), !checked);
    }

    void colours()
    {
        QAdvancedPushButton button;
        // The order is normal, a second colour that is not read back here, disabled, checked.
        button.setColors(Qt::red, Qt::green, Qt::blue, Qt::yellow);
        QCOMPARE(button.normalColor(), QColor(Qt::red));
        QCOMPARE(button.disabledColor(), QColor(Qt::blue));
        QCOMPARE(button.checkedColor(), QColor(Qt::yellow));
        // Invalid colours keep the ones before; the normal one is always taken.
        button.setColors(QColor(), Qt::green, QColor(), QColor());
        QVERIFY(!button.normalColor().isValid());
        QCOMPARE(button.disabledColor(), QColor(Qt::blue));
        QCOMPARE(button.checkedColor(), QColor(Qt::yellow));
    }

    void labelFillsTheButton()
    {
        QAdvancedPushButton button;
        button.resize(100, 60);
        QLabel* label = button.setLabelText(QStringLiteral("CHASE SPEED"));
        QCOMPARE(button.label(), label);
        QCOMPARE(label->parentWidget(), &button);
        QVERIFY(label->wordWrap());
        QCOMPARE(label->alignment(), Qt::Alignment(Qt::AlignCenter));
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(label->geometry(), button.rect());
        // A second text goes to the same label.
        QCOMPARE(button.setLabelText(QStringLiteral("RATE")), label);
        QCOMPARE(label->text(), QStringLiteral("RATE"));
        // Setting a text twice must not leave a second label lying over the first.
        QCOMPARE(button.findChildren<QLabel*>().size(), 1);
    }

    void autoFitFont_data()
    {
        QTest::addColumn<bool>("withLabel");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("shrinks");
        // The style sheet expected after shrinking, with %1 standing for the size found. The
        // selector names the widget that carries the text; QPushButton also matches classes
        // derived from it.
        QTest::addColumn<QString>("sheet");
        QTest::newRow("a label that fits") << true << "GO" << QSize(100, 40) << 12 << false << "";
        QTest::newRow("a label too tall") << true << "FLASH EVERY FIXTURE OF THE STAGE" << QSize(70, 36) << 16
                                          << true << "QLabel{font-size: %1px;}";
        QTest::newRow("a text that fits") << false << "GO" << QSize(100, 40) << 12 << false << "";
        QTest::newRow("a text too wide") << false << "INTENSITY" << QSize(48, 30) << 16 << true
                                         << "QPushButton{font-size: %1px;}";
    }

    void autoFitFont()
    {
        QFETCH(bool, withLabel);
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QFETCH(int, pixelSize);
        QFETCH(bool, shrinks);
        QFETCH(QString, sheet);
        QAdvancedPushButton button;
        QFont font = button.font();
        font.setPixelSize(pixelSize);
        // The carrier is the widget whose font gets fitted: the label if there is one, otherwise
        // the button. The style sheet is read from the button in both cases.
        QWidget* carrier = &button;
        if (withLabel) {
            carrier = button.setLabelText(text);
        } else {
            button.setText(text);
        }
        carrier->setFont(font);
        button.setAutoFitFont(true, 6);
        button.setFixedSize(size);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));

        const int now = carrier->font().pixelSize();
        // A text that already fits leaves the font as it was and sets no style sheet.
        if (!shrinks) {
            QCOMPARE(now, pixelSize);
            QCOMPARE(button.styleSheet(), QString());
            return;
        }
        QVERIFY(now < pixelSize);
        // The largest size that fits.
        QVERIFY(fitsAt(button, now));
        // Since now is below the starting size, now + 1 is still within the range to be tried. Had
        // 16 shrunk to 11, for example, 12 would have to be too large.
        QVERIFY(!fitsAt(button, now + 1));
        // Measures with the font the widget really has, whereas fitsAt() works on a copy, so this
        // shows that the size found was applied.
        const QRect bounds = measured(button);
        QVERIFY(bounds.width() < button.contentsRect().width());
        QCOMPARE(button.styleSheet(), sheet.arg(now));
    }

    void autoFitFontGivesUp_data()
    {
        QTest::addColumn<bool>("inPoints");
        QTest::addColumn<int>("expected");
        // From 14 the size goes down to 8 and stops there, although the text is still too wide for
        // a button 30 wide.
        QTest::newRow("nothing fits: the minimum stays, no sheet") << false << 8;
        // QFont::pixelSize() returns -1 for a font whose size was set in points, so there is no
        // pixel size to shrink from.
        QTest::newRow("a size in points is never shrunk") << true << -1;
    }

    void autoFitFontGivesUp()
    {
        QFETCH(bool, inPoints);
        QFETCH(int, expected);
        QAdvancedPushButton button;
        button.setText(QStringLiteral("A TEXT FAR TOO LONG FOR ITS BUTTON"));
        QFont font = button.font();
        if (inPoints)
            font.setPointSize(14);
        else
            font.setPixelSize(14);
        button.setFont(font);
        button.setAutoFitFont(true, 0);
        button.setFixedSize(30, 20);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QCOMPARE(button.font().pixelSize(), expected);
        if (inPoints)
            QCOMPARE(button.font().pointSize(), 14);
        // Giving up sets no style sheet in either row, even though the first one ends with a
        // smaller font.
        QCOMPARE(button.styleSheet(), QString());
    }
};

ZEN_TEST_MAIN(tst_QAdvancedPushButton)
#include "tst_QAdvancedPushButton.moc"
