/*
 * Checks the style's colours and icons, then the buttons, combo box and dialog, against fixed
 * colours, sizes and states. One style object is built before the first test and shared through
 * m_style. Tests may change its ratio, and cleanup() sets it back to 1 after each test and each
 * data row. colorOutsideTable() replaces the object midway, so a pointer to it must not be kept
 * from one test to the next. The pixel tests read single points known to lie on or off an arrow's
 * stroke.
 */
#include "QAdvancedPushButton.h"
#include "QCustomComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexDialog.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

// The style's colour table and numbered icons, and the small controls the
// DMX levels window is built from.
class tst_StyleControls : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    // The test object owns the style; by now m_style may point to the one built in
    // colorOutsideTable().
    void cleanupTestCase() { delete m_style; }
    // Qt Test calls this after a failed test too, so a test that stops early at ratio 2 does not
    // scale the sizes expected by the next one.
    void cleanup() { m_style->setRatio(1.0f); }

    void colors_data()
    {
        // Rows 0 and 76 are the two ends of the table; the indexes just beyond them are tested in
        // colorOutsideTable().
        QTest::addColumn<int>("index");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("first") << 0 << QColor(0x21, 0x1E, 0x1C);
        QTest::newRow("text") << 7 << QColor(255, 255, 255);
        QTest::newRow("cell back") << 28 << QColor(0x46, 0x40, 0x3B);
        QTest::newRow("border") << 30 << QColor(0x6F, 0x68, 0x63);
        // Comparing two QColor values includes the alpha, so the 100 has to come through as well.
        QTest::newRow("with alpha") << 58 << QColor(80, 80, 80, 100);
        QTest::newRow("level bar") << 72 << QColor(0x2D, 0x8C, 0xEB);
        QTest::newRow("last") << 76 << QColor(0x46, 0x40, 0x3B);
    }
    void colors()
    {
        QFETCH(int, index);
        QFETCH(QColor, colour);
        QCOMPARE(m_style->color(index), colour);
    }

    void colorOutsideTable()
    {
        // An index outside the table gives the standard palette's disabled text colour instead of
        // an invalid colour.
        const QColor fallback = m_style->standardPalette().color(QPalette::Disabled, QPalette::Text);
        QVERIFY(fallback.isValid());
        QCOMPARE(m_style->color(77), fallback);
        QCOMPARE(m_style->color(-1), fallback);
        // The plain base style has no table at all. Building it makes it the
        // instance, so the controller's style is built again afterwards.
        {
            // Index 7 is white in the controller's style but falls back here. The braces end the
            // object's life before the instance is looked at below.
            QVexStyle plain;
            QCOMPARE(plain.color(7), plain.standardPalette().color(QPalette::Disabled, QPalette::Text));
        }
        // The style that was the instance is gone: nobody may reach it.
        QCOMPARE(QVexStyle::instance(), nullptr);
        // The first style still exists but is no longer the instance. The tests that follow need
        // m_style and the instance to be the same object again, so it is replaced.
        delete m_style;
        m_style = new QZentrova5Style;
        QCOMPARE(QVexStyle::instance(), m_style);
    }

    void iconPath_data()
    {
        // Ids 50 to 65 are a numbered run, the name's number being the id less 49: 65 gives
        // Matrix16. The rows on either side, 49 and 66, pin down where the run starts and ends.
        // Ids outside the list, 179 and -1, give an empty path.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("path");
        QTest::newRow("0") << 0 << ":/Icons/WindowHide";
        QTest::newRow("49") << 49 << ":/Icons/Search";
        QTest::newRow("50") << 50 << ":/Icons/Matrix1";
        QTest::newRow("65") << 65 << ":/Icons/Matrix16";
        QTest::newRow("66") << 66 << ":/Icons/patchView";
        QTest::newRow("105") << 105 << ":/Icons/ArrowLeft";
        QTest::newRow("106") << 106 << ":/Icons/ArrowRight";
        QTest::newRow("178") << 178 << ":Icons/autoScroll";
        QTest::newRow("179") << 179 << "";
        QTest::newRow("-1") << -1 << "";
    }
    void iconPath()
    {
        QFETCH(int, id);
        QFETCH(QString, path);
        QCOMPARE(QVexStyle::iconPath(id), path);
    }

    void iconPixmapIsTinted()
    {
        // The right arrow's drawing is 16 x 16; its stroke crosses y = 8
        // between x = 8.2 and 11.
        const QPixmap pixmap = m_style->iconPixmap(106, QColor(0xEF, 0x53, 0x2E), QSize(32, 32), 1.0f);
        // At 32 x 32 the drawing is doubled: the stroke crosses y = 16 between x = 16.4 and 22, so
        // the point (19, 16) lies well inside it and away from its soft edges.
        QCOMPARE(pixmap.size(), QSize(32, 32));
        const QImage image = pixmap.toImage();
        QCOMPARE(image.pixelColor(19, 16).rgb(), QColor(0xEF, 0x53, 0x2E).rgb());
        // rgb() leaves the alpha out of the comparison above, so it is checked by itself: full on
        // the stroke, zero in the corners.
        QCOMPARE(image.pixelColor(19, 16).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        QCOMPARE(image.pixelColor(31, 31).alpha(), 0);
    }

    void iconPixmapSizes()
    {
        // With no size given, the drawing's own size is multiplied by the ratio: 16 * 2 = 32.
        m_style->setRatio(2.0f);
        QCOMPARE(m_style->iconPixmap(105, Qt::white, QSize(), 1.0f).size(), QSize(32, 32));
        // Ids without a drawing: transparent at a given size, null without one.
        const QPixmap missing = m_style->iconPixmap(179, Qt::white, QSize(8, 8), 1.0f);
        // A given size is taken as it is: 8 x 8 stays 8 x 8 although the ratio is still 2.
        QCOMPARE(missing.size(), QSize(8, 8));
        QCOMPARE(missing.toImage().pixelColor(4, 4).alpha(), 0);
        // A null pixmap has no size or pixels, so a caller passing neither a known id nor a size
        // has to be ready for it.
        QVERIFY(m_style->iconPixmap(500, Qt::white, QSize(), 1.0f).isNull());
    }

    void buttonIconSize_data()
    {
        QTest::addColumn<bool>("twoPictures");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("result");
        // The default side is 15 times the ratio, and a requested size is multiplied too: 20 * 1.5
        // = 30.
        QTest::newRow("one: default") << false << 1.0f << QSize() << QSize(15, 15);
        QTest::newRow("one: default scaled") << false << 2.0f << QSize() << QSize(30, 30);
        // One negative side makes the whole size invalid, so the 20 is dropped as well and the
        // default is used.
        QTest::newRow("one: a negative side") << false << 1.0f << QSize(20, -1) << QSize(15, 15);
        QTest::newRow("one: 20 at 1.5") << false << 1.5f << QSize(20, 20) << QSize(30, 30);
        // QSize(0, 0) counts as valid in Qt, unlike QSize(), whose sides are -1. With two pictures
        // the first asks for the default of 15 and the second leaves the size to the style.
        QTest::newRow("two: 0 x 0") << true << 1.0f << QSize(0, 0) << QSize(15, 15);
        QTest::newRow("two: 0 x 0 scaled") << true << 2.0f << QSize(0, 0) << QSize(30, 30);
        QTest::newRow("two: 20 at 1.5") << true << 1.5f << QSize(20, 20) << QSize(30, 30);
        // Left invalid: the style's own button icon size.
        QTest::newRow("two: invalid") << true << 1.0f << QSize() << QSize();
    }
    void buttonIconSize()
    {
        QFETCH(bool, twoPictures);
        QFETCH(float, ratio);
        QFETCH(QSize, requested);
        QFETCH(QSize, result);
        m_style->setRatio(ratio);
        QPXR5AdvancedPushButton button;
        // -1 stands for a button that has not been given an icon.
        QCOMPARE(button.iconId(), -1);
        if (twoPictures)
            button.setStyleIcons(105, 106, requested);
        else
            button.setStyleIcon(105, requested);
        // With two pictures the id reported is that of the first, the unchecked one.
        QCOMPARE(button.iconId(), 105);
        // An invalid size in the table means the expected value depends on the style in use, so it
        // is asked for here. QFETCH made a local copy, which may be overwritten.
        if (!result.isValid()) {
            const int side = button.style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, &button);
            result = QSize(side, side);
        }
        QCOMPARE(button.iconSize(), result);
        QVERIFY(!button.icon().isNull());
    }

    // Which picture each look of the icon shows, and in which colour: the
    // left arrow's stroke crosses y = 8 left of the middle, the right
    // arrow's right of it.
    void buttonPictures_data()
    {
        QTest::addColumn<bool>("twoPictures");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("rightArrow");
        QTest::addColumn<QColor>("colour");
        const QColor normal(0xAD, 0xA4, 0x9E);
        const QColor checked(0xFF, 0xFF, 0xFF);
        const QColor disabled(0x5F, 0x58, 0x52);
        const int on = QIcon::On;
        const int off = QIcon::Off;
        // With one picture the checked state changes only the colour, and disabled wins over
        // checked.
        QTest::newRow("one: normal") << false << int(QIcon::Normal) << off << true << normal;
        QTest::newRow("one: checked colour") << false << int(QIcon::Normal) << on << true << checked;
        QTest::newRow("one: disabled") << false << int(QIcon::Disabled) << off << true << disabled;
        QTest::newRow("one: disabled, checked") << false << int(QIcon::Disabled) << on << true << disabled;
        // With two pictures the checked state swaps the left arrow for the right one and keeps the
        // normal colour. Disabled changes the colour but not the choice of picture.
        QTest::newRow("two: normal") << true << int(QIcon::Normal) << off << false << normal;
        QTest::newRow("two: checked picture, normal colour") << true << int(QIcon::Normal) << on << true << normal;
        QTest::newRow("two: disabled") << true << int(QIcon::Disabled) << off << false << disabled;
        QTest::newRow("two: disabled, checked") << true << int(QIcon::Disabled) << on << true << disabled;
    }
    void buttonPictures()
    {
        QFETCH(bool, twoPictures);
        QFETCH(int, mode);
        QFETCH(int, state);
        QFETCH(bool, rightArrow);
        QFETCH(QColor, colour);
        QPXR5AdvancedPushButton button;
        // The colours live in the base, where the icon buttons' subclasses
        // read them.
        QAdvancedPushButton *base = qobject_cast<QAdvancedPushButton *>(&button);
        // The cast gives null if the button does not derive from QAdvancedPushButton; the three
        // colours are then read through the base class alone.
        QVERIFY(base);
        QCOMPARE(base->normalColor(), m_style->color(34));
        QCOMPARE(base->disabledColor(), m_style->color(37));
        QCOMPARE(base->checkedColor(), m_style->color(21));
        if (twoPictures)
            button.setStyleIcons(105, 106, QSize(16, 16));
        else
            button.setStyleIcon(106, QSize(16, 16));
        const QImage picture =
            button.icon().pixmap(QSize(16, 16), QIcon::Mode(mode), QIcon::State(state)).toImage();
        // The two points mirror each other in a picture 16 wide: 15 - 9 = 6. The right arrow's
        // stroke covers x = 9, the left arrow's x = 6.
        const QPoint stroke = rightArrow ? QPoint(9, 8) : QPoint(6, 8);
        const QPoint other = rightArrow ? QPoint(6, 8) : QPoint(9, 8);
        QCOMPARE(picture.pixelColor(stroke).rgb(), colour.rgb());
        QCOMPARE(picture.pixelColor(stroke).alpha(), 255);
        // The mirrored point has to be empty, or both arrows drawn on top of each other would
        // pass.
        QCOMPARE(picture.pixelColor(other).alpha(), 0);
    }

    void buttonKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("clicks");
        // A plain QPushButton is clicked by the space bar, this one is not. Only Return with Ctrl
        // works; Enter, the keypad key, does nothing even with Ctrl.
        QTest::newRow("space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 0;
        QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 0;
        QTest::newRow("enter with ctrl") << int(Qt::Key_Enter) << int(Qt::ControlModifier) << 0;
        QTest::newRow("ctrl+return") << int(Qt::Key_Return) << int(Qt::ControlModifier) << 1;
    }
    void buttonKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, clicks);
        QPXR5AdvancedPushButton button;
        // A whole click: a checkable button toggles too.
        button.setCheckable(true);
        QSignalSpy spy(&button, &QPushButton::clicked);
        QSignalSpy pressed(&button, &QPushButton::pressed);
        // Qt buttons usually click when the key is released, so both events are sent to catch a
        // click at either moment.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&button, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(&button, &release);
        QCOMPARE(spy.count(), clicks);
        QCOMPARE(pressed.count(), clicks);
        // The button starts unchecked, so exactly one click leaves it checked; a second would
        // switch it back.
        QCOMPARE(button.isChecked(), clicks == 1);
        // A key that does not click must be left ignored, so that a surrounding widget still gets
        // the chance to handle it.
        QCOMPARE(press.isAccepted(), clicks == 1);
    }

    void comboWheelOnlyWithFocus()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *other = new QLineEdit(&window);
        auto *combo = new QCustomComboBox(&window);
        layout->addWidget(other);
        layout->addWidget(combo);
        combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // StrongFocus takes the focus by Tab and click but not by wheel. With WheelFocus, turning
        // the wheel over the box could itself give it the focus.
        QCOMPARE(combo->focusPolicy(), Qt::StrongFocus);
        window.show();
        // hasFocus() is true only inside the active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QVERIFY(!combo->hasFocus());

        const QPoint centre = combo->rect().center();
        // Sends one wheel notch downwards, -120, which stands for the next item, and tells whether
        // it was accepted. Each call builds a new event, so an earlier accepted flag does not
        // carry over.
        const auto wheel = [&] {
            QWheelEvent event(centre, combo->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(combo, &event);
            return event.isAccepted();
        };
        // Left unaccepted without focus, the notch can go on to a parent, such as a scroll area
        // that the pointer happens to cross.
        QVERIFY(!wheel());
        QCOMPARE(combo->currentIndex(), 0);
        combo->setFocus();
        QVERIFY(combo->hasFocus());
        wheel();
        QCOMPARE(combo->currentIndex(), 1);
    }

    void dialogTitleAndContent()
    {
        QVexDialog dialog(nullptr);
        dialog.setTitle(QStringLiteral("Dmx Levels"));
        // The window title is the given text in capitals.
        QCOMPARE(dialog.windowTitle(), QStringLiteral("DMX LEVELS"));
        QVERIFY(!dialog.nonModalDialogFlag());
        dialog.setNonModalDialogFlag(true);
        QVERIFY(dialog.nonModalDialogFlag());

        auto *content = new QVBoxLayout;
        auto *label = new QLabel(QStringLiteral("x"));
        label->setFixedSize(200, 100);
        content->addWidget(label);
        dialog.setContentLayout(content);
        // This constraint ties the dialog to its layout's size hint, so the content alone decides
        // the size and the user cannot drag it larger.
        QCOMPARE(dialog.layout()->sizeConstraint(), QLayout::SetFixedSize);
        dialog.show();
        // The content's size plus the content margins of 3 and the frame of 1
        // on each side, under the title bar of 30.
        QCOMPARE(dialog.size(), QSize(208, 138));
        // Margin and frame add 3 + 1 = 4 on each side: 200 + 8 = 208 wide and 100 + 8 + 30 = 138
        // high. The label therefore starts 4 from the left and 4 + 30 = 34 from the top.
        QCOMPARE(label->mapTo(&dialog, QPoint(0, 0)), QPoint(4, 34));
    }

    void dialogHideFocusesParent()
    {
        QWidget parent;
        auto *edit = new QLineEdit(&parent);
        Q_UNUSED(edit);
        parent.show();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        QVexDialog dialog(&parent);
        dialog.setNonModalDialogFlag(true);
        dialog.show();
        dialog.activateWindow();
        // The dialog has to be active before it is hidden; otherwise the parent might never have
        // lost activation and the check below would prove nothing.
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        dialog.hide();
        // Activation is settled with the window system, so it may arrive some time after hide()
        // returns and has to be waited for.
        QTRY_VERIFY(parent.isActiveWindow());
        // The focus may be on the parent itself or on a child such as the line edit; either will
        // do.
        QVERIFY(parent.hasFocus() || parent.focusWidget());
    }
};

ZEN_TEST_MAIN(tst_StyleControls)
#include "tst_StyleControls.moc"
