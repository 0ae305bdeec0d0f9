/*
 * Checks a set of small input widgets: a float spin box whose number can be dragged or typed, a
 * text box, a titled group box with a grid, and two functions that make buttons. The spin box
 * reports through valueChanging while its number moves and through valueChanged when a step or an
 * edit is finished. Both signals carry a float and a flag that marks the float as a difference
 * rather than a new value, and the tests record them with spies and compare them as lists of
 * points. One style object is installed before the first test and removed after the last.
 */
#include "CFloatSpinBox.h"
#include "CGroupBox.h"
#include "CTextBox.h"
#include "Ko2_Style.h"
#include "Ko_Buttons.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpacerItem>
#include <QStyleOptionSpinBox>
#include <QtTest>

#include "ZenTestMain.h"

// Test data columns store their values through Qt's meta type system, and stepSilence_data() has
// columns of this list type.
Q_DECLARE_METATYPE(QList<QPointF>)

namespace {

// The pairs a spy of (float, bool) recorded, as (value, difference) points.
QList<QPointF> valueWidgetsPairs(const QSignalSpy &spy)
{
    // Packing value and flag into one point lets a single QCOMPARE check the values, the flags,
    // their order and how many signals came.
    QList<QPointF> pairs;
    for (const QList<QVariant> &arguments : spy)
        pairs << QPointF(double(arguments.at(0).toFloat()), arguments.at(1).toBool() ? 1.0 : 0.0);
    return pairs;
}

// Moves the real pointer and then delivers a matching mouse event. Both are needed, because drag()
// also checks where the pointer ends up. The event is sent, not posted, so its effects are
// complete on return. "button" is the one that caused the event and "buttons" those held
// afterwards: a move has no button of its own, and a release holds none.
void valueWidgetsMouse(QWidget *widget, QEvent::Type type, const QPoint &global, Qt::MouseButton button,
                       Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QCursor::setPos(global);
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, modifiers);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestValueWidgets : public QObject
{
    Q_OBJECT

    Ko2_Style *m_style = nullptr;

    // Centre of the up arrow in the box's own coordinates, as its current style lays it out. The
    // option repeats the box's symbols and frame, because the protected initStyleOption() cannot
    // be called from here.
    static QPoint upArrow(CFloatSpinBox *box)
    {
        QStyleOptionSpinBox option;
        option.initFrom(box);
        option.subControls = QStyle::SC_SpinBoxUp;
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        option.buttonSymbols = box->buttonSymbols();
        option.frame = box->hasFrame();
        return box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box).center();
    }

private slots:
    void initTestCase()
    {
        // Installed before any widget exists, so that every test runs with the same style.
        m_style = new Ko2_Style;
        Ko2_Style::setInstance(m_style);
    }

    void cleanupTestCase()
    {
        // The instance is cleared before the style is deleted, so that it never points to a
        // destroyed object.
        Ko2_Style::setInstance(nullptr);
        delete m_style;
    }

    // The wheel belongs to the panel until the box has the focus.
    void wheelOnlyWithFocus()
    {
        QWidget window;
        // Some other widget has to hold the focus, or the box could get it when the window becomes
        // active.
        auto *other = new QLineEdit(&window);
        auto *box = new CFloatSpinBox(&window, 10.0f, 0.0f, 100.0f);
        box->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QSignalSpy changing(box, &CFloatSpinBox::valueChanging);

        const QPoint centre = box->rect().center();
        // An angle delta of 120 is one notch of an ordinary wheel.
        QWheelEvent away(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &away);
        // The event must stay unaccepted, because that is how Qt passes a wheel event on to the
        // parent, which can then scroll.
        QVERIFY(!away.isAccepted());
        QCOMPARE(box->value(), 10.0);
        QVERIFY(changing.isEmpty());

        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        QWheelEvent focused(centre, box->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton,
                            Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(box, &focused);
        // One notch is one single step, from 10 to 11.
        QCOMPARE(box->value(), 11.0);
        QCOMPARE(valueWidgetsPairs(changing).last(), QPointF(11.0, 0.0));
    }

    // A click on the up arrow: the step as a difference for objects that
    // differ, the new value otherwise.
    void upClick_data()
    {
        QTest::addColumn<bool>("multiple");
        QTest::addColumn<QPointF>("expected");
        // With multipleValues set, the signal carries the step 0.5 and the flag, so that each
        // object can add it to its own value. Without it the signal carries 3 + 0.5 = 3.5.
        QTest::newRow("differing objects") << true << QPointF(0.5, 1.0);
        QTest::newRow("one value") << false << QPointF(3.5, 0.0);
    }

    void upClick()
    {
        QFETCH(bool, multiple);
        QFETCH(QPointF, expected);
        CFloatSpinBox box(nullptr, 3.0f, 0.0f, 10.0f);
        box.setDecimals(1);
        box.setSingleStep(0.5);
        box.multipleValues = multiple;
        box.resize(65, 19);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changing(&box, &CFloatSpinBox::valueChanging);
        QSignalSpy changed(&box, &CFloatSpinBox::valueChanged);
        QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, upArrow(&box));
        // The box's own number moves to 3.5 in both rows; only what is reported differs.
        QCOMPARE(box.value(), 3.5);
        QCOMPARE(valueWidgetsPairs(changed), QList<QPointF>({expected}));
        // Only the last entry is compared, since a single step can emit valueChanging twice, as
        // the first row of stepSilence_data() shows.
        QCOMPARE(valueWidgetsPairs(changing).last(), expected);
    }

    // Steps silence the value change that follows them: "s" steps up, "v<n>"
    // sets the value as typing or dragging does.
    void stepSilence_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<QPointF>>("changing");
        QTest::addColumn<QList<QPointF>>("changed");
        // The second coordinate is the flag; 0 means an absolute value.
        const QPointF one(1, 0), two(2, 0), five(5, 0), six(6, 0);
        // A step gives two valueChanging signals, one from the value change and one of its own,
        // and a single valueChanged.
        QTest::newRow("first step") << QStringList{"s"} << QList<QPointF>{one, one} << QList<QPointF>{one};
        // The first step has silenced the next value change, so the second one adds only its own
        // signal: 1, 1, then 2.
        QTest::newRow("two steps") << QStringList{"s", "s"} << QList<QPointF>{one, one, two}
                                   << QList<QPointF>{one, two};
        // The silence also swallows a typed value: the 5 is set but not reported at all.
        QTest::newRow("typed after a step") << QStringList{"s", "v5"} << QList<QPointF>{one, one}
                                            << QList<QPointF>{one};
        // It lasts for one change only. The 5 uses it up, and the 6 is reported again.
        QTest::newRow("second typed after a step")
            << QStringList{"s", "v5", "v6"} << QList<QPointF>{one, one, six} << QList<QPointF>{one};
        // Typing silences nothing, so the step after it gives its full pair of signals.
        QTest::newRow("step after typing") << QStringList{"v5", "s"} << QList<QPointF>{five, six, six}
                                           << QList<QPointF>{six};
    }

    void stepSilence()
    {
        QFETCH(QStringList, actions);
        QFETCH(QList<QPointF>, changing);
        QFETCH(QList<QPointF>, changed);
        CFloatSpinBox box(nullptr, 0.0f, 0.0f, 10.0f);
        QSignalSpy changingSpy(&box, &CFloatSpinBox::valueChanging);
        QSignalSpy changedSpy(&box, &CFloatSpinBox::valueChanged);
        for (const QString &action : actions) {
            if (action == QLatin1String("s"))
                box.stepBy(1);
            else
                box.setValue(action.mid(1).toDouble());
        }
        QCOMPARE(valueWidgetsPairs(changingSpy), changing);
        QCOMPARE(valueWidgetsPairs(changedSpy), changed);
    }

    // Dragging the number: up is more, Ctrl is finer, the pointer goes back
    // to where the drag began and the release ends the edit once.
    void drag_data()
    {
        QTest::addColumn<int>("dy");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<double>("expected");
        // Screen y grows downwards, so -10 is upwards. Each pixel is worth 0.1, which makes 5 + 10
        // * 0.1 = 6.0.
        QTest::newRow("10 px up") << -10 << int(Qt::NoModifier) << 6.0;
        // With Ctrl a pixel is worth a tenth of that: 5 + 10 * 0.01 = 5.1.
        QTest::newRow("10 px up with Ctrl") << -10 << int(Qt::ControlModifier) << 5.1;
        QTest::newRow("20 px down") << 20 << int(Qt::NoModifier) << 3.0;
        QTest::newRow("sideways") << 0 << int(Qt::NoModifier) << 5.0;
    }

    void drag()
    {
        QFETCH(int, dy);
        QFETCH(int, modifiers);
        QFETCH(double, expected);
        CFloatSpinBox box(nullptr, 5.0f, 0.0f, 100.0f);
        // Two decimals leave room for the steps of 0.01 that Ctrl gives; fewer would round them
        // away.
        box.setDecimals(2);
        box.setValue(5.0);
        box.setGeometry(200, 200, 65, 19);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        DoubleSpinBoxLabel *label = box.label();
        QVERIFY(label->isReadOnly());
        QSignalSpy changed(&box, &CFloatSpinBox::valueChanged);

        const QPoint start = label->mapToGlobal(label->rect().center());
        const auto keys = Qt::KeyboardModifiers(modifiers);
        valueWidgetsMouse(label, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // This move covers no distance. It only turns the press into a drag, so the whole change
        // of value comes from the next move.
        valueWidgetsMouse(label, QEvent::MouseMove, start, Qt::NoButton, Qt::LeftButton, keys);
        QVERIFY(label->isDragging());
        // The 7 pixels sideways must not count towards the value in any row.
        valueWidgetsMouse(label, QEvent::MouseMove, start + QPoint(7, dy), Qt::NoButton, Qt::LeftButton, keys);
        QCOMPARE(box.value(), expected);
        // After a vertical move the pointer is put back to the start, so a drag cannot run out of
        // screen. A purely sideways move leaves it where it went.
        QCOMPARE(QCursor::pos(), dy ? start : start + QPoint(7, 0));
        // The edit is not finished while the button is down, so valueChanged has to wait for the
        // release.
        QVERIFY(changed.isEmpty());

        valueWidgetsMouse(label, QEvent::MouseButtonRelease, QCursor::pos(), Qt::LeftButton, Qt::NoButton);
        // The signal carries a float, so the expected value goes through float as well: 5.1 as a
        // float is not equal to 5.1 as a double.
        QCOMPARE(valueWidgetsPairs(changed), QList<QPointF>({QPointF(double(float(expected)), 0)}));
        QVERIFY(!label->isDragging());
        QVERIFY(label->isReadOnly());
    }

    // A click without a drag ends no edit.
    void clickWithoutDrag()
    {
        CFloatSpinBox box(nullptr, 5.0f, 0.0f, 100.0f);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QSignalSpy changed(&box, &CFloatSpinBox::valueChanged);
        // Press and release come at one spot with no move between them, so no drag begins and
        // there is nothing to report.
        QTest::mouseClick(box.label(), Qt::LeftButton);
        QVERIFY(changed.isEmpty());
        QCOMPARE(box.value(), 5.0);
    }

    // A digit on the resting number replaces it; other keys do nothing.
    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("editable");
        QTest::newRow("digit") << "5" << "5" << true;
        // Only the first digit replaces the 42. The second is added to it, giving 52 and not 2.
        QTest::newRow("two digits") << "52" << "52" << true;
        QTest::newRow("letter") << "a" << "42" << false;
        // A minus does not start an edit either, so the number stays read-only.
        QTest::newRow("minus") << "-" << "42" << false;
    }

    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(bool, editable);
        CFloatSpinBox box(nullptr, 42.0f, 0.0f, 100.0f);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        DoubleSpinBoxLabel *label = box.label();
        QCOMPARE(label->text(), QStringLiteral("42"));
        QTest::keyClicks(label, keys);
        QCOMPARE(label->text(), text);
        QCOMPARE(!label->isReadOnly(), editable);
    }

    // Return after typing ends the edit once, with the typed value, and the
    // number rests again.
    void typedValueEndsOnReturn()
    {
        QWidget window;
        auto *box = new CFloatSpinBox(&window, 42.0f, 0.0f, 100.0f);
        window.show();
        // Real focus changes need an active window, so the box sits in one instead of standing
        // alone.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QSignalSpy changed(box, &CFloatSpinBox::valueChanged);
        // The keys reach the box, which hands them to its number.
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, QStringLiteral("7"));
        QCOMPARE(box->label()->text(), QStringLiteral("7"));
        QTest::keyClick(box, Qt::Key_Return);
        // Return also takes the focus from the box, as checked below, and losing the focus ends an
        // edit too. The two together must still give one signal.
        QCOMPARE(valueWidgetsPairs(changed), QList<QPointF>({QPointF(7, 0)}));
        QVERIFY(box->label()->isReadOnly());
        QVERIFY(!box->label()->isTyping());
        QVERIFY(!box->hasFocus());
    }

    // Typing and then leaving the box ends the edit once as well.
    void typedValueEndsOnFocusOut()
    {
        QWidget window;
        auto *box = new CFloatSpinBox(&window, 42.0f, 0.0f, 100.0f);
        auto *other = new QLineEdit(&window);
        other->move(0, 40);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QSignalSpy changed(box, &CFloatSpinBox::valueChanged);
        QTest::keyClicks(box, QStringLiteral("12"));
        other->setFocus();
        // In an active window setFocus() delivers the focus change at once, so there is no need to
        // wait here.
        QCOMPARE(valueWidgetsPairs(changed), QList<QPointF>({QPointF(12, 0)}));
        QVERIFY(box->label()->isReadOnly());
    }

    // The star of differing values is painted over the field.
    void multipleValuesMark()
    {
        CTextBox text;
        text.resize(80, 20);
        // grab() paints the widget into a pixmap without its being shown, and paints it anew each
        // time, so the second picture picks up the changed flag.
        const QImage plain = text.grab().toImage();
        text.multipleValues = true;
        const QImage marked = text.grab().toImage();
        QVERIFY(plain != marked);
        // Only the top-left corner carries the mark.
        QCOMPARE(plain.copy(40, 0, 40, 20), marked.copy(40, 0, 40, 20));
    }

    void groupBox()
    {
        CGroupBox box;
        QVERIFY(box.title().isEmpty());
        box.setTitle(QStringLiteral("Light beam"));
        QCOMPARE(box.title(), QStringLiteral("Light beam"));
        QCOMPARE(box.titleLabel()->text(), QStringLiteral("Light beam"));
        auto *label = new QLabel(QStringLiteral("Zoom"));
        box.addWidget(label, 1, 2, 1, 1, Qt::AlignRight);
        QCOMPARE(box.grid()->itemAtPosition(1, 2)->widget(), label);
        QCOMPARE(box.grid()->itemAtPosition(1, 2)->alignment(), Qt::AlignRight);
        // The grid may belong to an inner widget of the box, so the label's parent is compared
        // with the grid's, not with the box.
        QCOMPARE(label->parentWidget(), box.grid()->parentWidget());
        auto *spacer = new QSpacerItem(10, 10);
        box.addItem(spacer, 0, 0, 1, 3);
        // The spacer starts at column 0 and spans three columns, so it is found at column 1 as
        // well.
        QCOMPARE(box.grid()->itemAtPosition(0, 1), spacer);
        box.removeWidget(label);
        QVERIFY(!box.grid()->itemAtPosition(1, 2));
        // Removing the label takes it out of the grid but does not destroy it, so it can still be
        // deleted here.
        delete label;
    }

    void iconicButton_data()
    {
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("name");
        // A size of 0 or less falls back to 12. The 20 of the last row does not come through
        // unchanged either: the icon is 16 on a side.
        QTest::newRow("no size") << 0 << false << 12 << "iconic";
        QTest::newRow("negative size") << -3 << false << 12 << "iconic";
        QTest::newRow("20") << 20 << true << 16 << "iconicChk";
    }

    void iconicButton()
    {
        QFETCH(int, iconSize);
        QFETCH(bool, checkable);
        QFETCH(int, side);
        QFETCH(QString, name);
        QWidget parent;
        QPushButton *button = makeIconicButton(0xE900, iconSize, QSize(24, 22), &parent, checkable);
        QCOMPARE(button->parentWidget(), &parent);
        QCOMPARE(button->iconSize(), QSize(side, side));
        // The object name depends on whether the button is checkable.
        QCOMPARE(button->objectName(), name);
        QCOMPARE(button->isCheckable(), checkable);
        QCOMPARE(button->size(), QSize(24, 22));
        // Equal minimum and maximum sizes mean that a layout cannot stretch or shrink the button.
        QCOMPARE(button->minimumSize(), button->maximumSize());
        QVERIFY(button->isFlat());
        QVERIFY(!button->icon().isNull());
    }

    void standardButton_data()
    {
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<int>("iconSize");
        QTest::addColumn<bool>("icon");
        QTest::newRow("glyph") << 0xE900 << 16 << true;
        // An icon needs both a code point and a size above zero; the last two rows each lack one
        // of them.
        QTest::newRow("no glyph") << -1 << 16 << false;
        QTest::newRow("no size") << 0xE900 << 0 << false;
    }

    void standardButton()
    {
        QFETCH(int, codePoint);
        QFETCH(int, iconSize);
        QFETCH(bool, icon);
        QWidget parent;
        QPushButton *button =
            makeStandardButton(QStringLiteral("Apply"), codePoint, iconSize, Qt::red, QSize(80, 24), &parent);
        QCOMPARE(button->text(), QStringLiteral("Apply"));
        QCOMPARE(button->objectName(), QStringLiteral("std"));
        QCOMPARE(button->size(), QSize(80, 24));
        QCOMPARE(!button->icon().isNull(), icon);
        if (icon) {
            QCOMPARE(button->iconSize(), QSize(iconSize, iconSize));
            // The glyph is drawn in the given colour.
            const QImage image = button->icon().pixmap(iconSize, iconSize).toImage();
            // Looks for one pixel that is nearly opaque and nearly pure red, and stops at the
            // first. The limits leave some room because smoothed glyph edges are partly
            // transparent.
            bool red = false;
            for (int y = 0; y < image.height() && !red; ++y)
                for (int x = 0; x < image.width() && !red; ++x)
                    red = image.pixelColor(x, y).alpha() > 200 && image.pixelColor(x, y).red() > 200
                          && image.pixelColor(x, y).green() < 50;
            QVERIFY(red);
        }
    }
};

ZEN_TEST_MAIN(TestValueWidgets)
#include "tst_ValueWidgets.moc"
