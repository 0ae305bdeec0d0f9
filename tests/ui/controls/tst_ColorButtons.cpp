/*
 * Tests two colour controls: a single swatch button and a row of small buttons that reports the
 * colour clicked. The swatch is driven with synthetic mouse, enter and leave events, then judged
 * by its signals and by single pixels of a picture taken on a black window. The row is judged
 * through its push button children, collected again after each change of the list because a new
 * list replaces the old buttons.
 */
#include "QButtonColor.h"
#include "QColorListSelector.h"
#include "ZenTestMain.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QColor kMarkGrey(0x95, 0x98, 0x9A);

QVexColor red()
{
    return QVexColor::fromQColor(QColor(255, 0, 0));
}

// Expected fills are read back with toQColor(), so no test depends on how the extra component
// changes the visible colour.
QVexColor redWith(QVexColor::Component extra)
{
    QVexColor c = red();
    c.setComponent(extra, 0.5f);
    return c;
}

// Compares each channel on its own and ignores alpha. The default tolerance absorbs rounding, such
// as 0.3 of 255 being 76.5.
bool near(QRgb a, const QColor &b, int tolerance = 3)
{
    return qAbs(qRed(a) - b.red()) <= tolerance && qAbs(qGreen(a) - b.green()) <= tolerance
           && qAbs(qBlue(a) - b.blue()) <= tolerance;
}

// The swatch on a black window, as the user sees it.
QImage paint(QButtonColor &button)
{
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::black);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.resize(button.size());
    // The button is only borrowed. setParent() also hides it, which is why show() follows.
    QWidget *owner = button.parentWidget();
    button.setParent(&window);
    button.move(0, 0);
    button.show();
    const QImage image = window.grab().toImage();
    // Must happen before the window is destroyed: a widget deletes its children, and the callers'
    // buttons live on the stack.
    button.setParent(owner);
    return image;
}

// The buttons the selector shows now, left to right.
QList<QPushButton *> shownButtons(QColorListSelector &selector)
{
    // A button given up with deleteLater() stays a child until this event is delivered, and would
    // be counted with the new ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<QPushButton *> shown;
    for (QPushButton *b : selector.findChildren<QPushButton *>()) {
        // Not isVisible(): selectorButtons asks before the selector itself is shown, when none of
        // its children counts as visible.
        if (!b->isHidden())
            shown << b;
    }
    // findChildren() follows the object tree, while the tests match position i to colour i.
    std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    return shown;
}

} // namespace

// Each test builds its own widgets and the class has no fields, so no test depends on another
// having run.
class tst_ColorButtons : public QObject
{
    Q_OBJECT

private slots:
    void swatchStartsBlack()
    {
        QButtonColor button;
        QCOMPARE(button.color().toQColor(), QColor(0, 0, 0));
    }

    void onlyTheLeftButtonReports_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("toggled");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }

    void onlyTheLeftButtonReports()
    {
        QFETCH(int, button);
        QFETCH(int, toggled);
        QButtonColor swatch;
        swatch.resize(20, 20);
        swatch.setColor(red());
        QSignalSpy toggledSpy(&swatch, &QButtonColor::buttonToggled);
        QSignalSpy doubleSpy(&swatch, &QButtonColor::buttonDoubleClicked);
        QTest::mouseClick(&swatch, Qt::MouseButton(button));
        QCOMPARE(toggledSpy.count(), toggled);
        if (toggled)
            QCOMPARE(toggledSpy.first().at(0).value<QVexColor>(), red());
        if (button != Qt::LeftButton) {
            QTest::mouseDClick(&swatch, Qt::MouseButton(button));
            QCOMPARE(toggledSpy.count(), 0);
        }
        QCOMPARE(doubleSpy.count(), 0);
    }

    // The four events come in the order of a real double click. One shared list records both
    // signals, since two separate spies would give counts but not show that the double click is
    // reported after both toggles.
    void doubleClickTogglesTwiceThenReports()
    {
        QButtonColor swatch;
        swatch.resize(20, 20);
        swatch.setColor(redWith(QVexColor::Amber));
        QStringList order;
        connect(&swatch, &QButtonColor::buttonToggled, this, [&](const QVexColor &) { order << "toggled"; });
        connect(&swatch, &QButtonColor::buttonDoubleClicked, this, [&](const QVexColor &c) {
            QCOMPARE(c, redWith(QVexColor::Amber));
            order << "double";
        });
        QTest::mousePress(&swatch, Qt::LeftButton);
        QTest::mouseRelease(&swatch, Qt::LeftButton);
        QTest::mouseDClick(&swatch, Qt::LeftButton);
        QTest::mouseRelease(&swatch, Qt::LeftButton);
        QCOMPARE(order, (QStringList{"toggled", "toggled", "double"}));
    }

    // The mark needs both an extra component and a display type that allows it: the same red with
    // amber is marked at type 1 but not at types 0 and 3.
    void cornerMark_data()
    {
        QTest::addColumn<int>("displayType");
        QTest::addColumn<QVexColor>("color");
        QTest::addColumn<bool>("marked");
        QTest::newRow("plain red") << 1 << red() << false;
        QTest::newRow("plain green") << 1 << QVexColor::fromQColor(QColor(0, 255, 0)) << false;
        QTest::newRow("red with amber") << 1 << redWith(QVexColor::Amber) << true;
        QTest::newRow("red with white") << 1 << redWith(QVexColor::White) << true;
        QTest::newRow("type 5, red with warm white") << 5 << redWith(QVexColor::WarmWhite) << true;
        QTest::newRow("type 0 shows the plain swatch") << 0 << redWith(QVexColor::Amber) << false;
        QTest::newRow("type 3 shows the temperature instead") << 3 << redWith(QVexColor::Amber) << false;
    }

    void cornerMark()
    {
        QFETCH(int, displayType);
        QFETCH(QVexColor, color);
        QFETCH(bool, marked);
        QButtonColor swatch;
        swatch.resize(30, 30);
        swatch.setDisplayType(displayType);
        swatch.setColor(color);
        const QImage image = paint(swatch);
        const QColor fill = color.toQColor();
        // Deep in the bottom-right corner, and on the white diagonal edge.
        QVERIFY(near(image.pixel(27, 27), marked ? kMarkGrey : fill));
        // The wider tolerance leaves room for blending along a slanted edge. The cases stay apart:
        // white differs from plain red by 255 in green and blue.
        QVERIFY(near(image.pixel(22, 22), marked ? QColor(Qt::white) : fill, 40));
        // The rest is the colour itself.
        QVERIFY(near(image.pixel(8, 8), fill));
    }

    // Thousands are cut off, not rounded: 5600 gives 5, and 999 gives 0.
    void temperatureLabel_data()
    {
        QTest::addColumn<int>("kelvin");
        QTest::addColumn<QString>("text");
        QTest::newRow("5600 K") << 5600 << "5k";
        QTest::newRow("3200 K") << 3200 << "3k";
        QTest::newRow("999 K") << 999 << "0k";
    }

    void temperatureLabel()
    {
        QFETCH(int, kelvin);
        QFETCH(QString, text);
        QButtonColor swatch;
        swatch.resize(30, 30);
        swatch.setDisplayType(3);
        swatch.setColor(QVexColor::fromTemperature(quint32(kelvin)));
        const QImage image = paint(swatch);
        QCOMPARE(swatch.temperatureText(), text);
        // The label is drawn in its dark grey over the swatch's middle.
        bool dark = false;
        // One dark pixel on the middle row is enough, because where the strokes fall depends on
        // the font.
        for (int x = 5; x < 25 && !dark; ++x)
            dark = qGray(image.pixel(x, 15)) < 160;
        QVERIFY(dark);

        // The same colour without display type 3 must give no text, even after painting.
        QButtonColor plain;
        plain.resize(30, 30);
        plain.setColor(QVexColor::fromTemperature(quint32(kelvin)));
        paint(plain);
        QVERIFY(plain.temperatureText().isEmpty());
    }

    // Checked shows the border whether enabled or not; hovering shows it only while enabled.
    void border_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("entered");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<bool>("border");
        QTest::newRow("plain") << true << false << false << false;
        QTest::newRow("hovered") << true << true << false << true;
        QTest::newRow("checked") << true << false << true << true;
        QTest::newRow("disabled, hovered") << false << true << false << false;
        QTest::newRow("disabled, checked") << false << false << true << true;
    }

    void border()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, entered);
        QFETCH(bool, checked);
        QFETCH(bool, border);
        QButtonColor swatch;
        swatch.resize(30, 30);
        // Qt's buttons ignore setChecked() until they are checkable, so this comes first.
        swatch.setCheckable(true);
        swatch.setChecked(checked);
        swatch.setEnabled(enabled);
        swatch.setColor(red());
        // A bare Enter event stands for the hover, so the result does not depend on where the
        // cursor is.
        if (entered) {
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&swatch, &enter);
        }
        const QImage image = paint(swatch);
        // Disabled, everything is drawn at 30 % over the black window.
        // The swatch lies over the white border's fill.
        const double opacity = enabled ? 1.0 : 0.3;
        const QColor white = QColor::fromRgbF(opacity, opacity, opacity);
        const QColor swatchRed = QColor::fromRgbF(opacity, 0, 0);
        // What is left of the white fill under the swatch. Disabled and checked, it is 0.7 * 0.3 =
        // 0.21, so the middle is 0.51 red and 0.21 green and blue, about (130, 54, 54). Enabled,
        // the swatch covers it fully and this is 0.
        const double under = border ? (1 - opacity) * opacity : 0.0;
        QVERIFY(near(image.pixel(0, 15), border ? white : swatchRed));
        QVERIFY(near(image.pixel(15, 15), QColor::fromRgbF(opacity + under, under, under)));

        // With the hover over, only the checked state decides: the hovered row's edge goes from
        // white to red, and the checked rows keep theirs.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&swatch, &leave);
        QVERIFY(near(paint(swatch).pixel(0, 15), checked ? white : swatchRed));
    }

    void selectorButtons()
    {
        QColorListSelector selector(nullptr, Qt::red);
        QVERIFY(shownButtons(selector).isEmpty());
        selector.setColors({QColor(255, 0, 0), QColor(0, 128, 255)});
        const QList<QPushButton *> buttons = shownButtons(selector);
        QCOMPARE(buttons.size(), 2);
        for (QPushButton *b : buttons) {
            QCOMPARE(b->objectName(), QStringLiteral("ColorListSelector"));
            QCOMPARE(b->size(), QSize(14, 14));
        }
        // 128 is 80 in hex, giving #0080ff. The disabled form puts an alpha of 80 in front, which
        // is the same colour at about half opacity.
        QCOMPARE(buttons.at(1)->styleSheet(),
                 QStringLiteral("QPushButton{background:#0080ff;}QPushButton:disabled{background:#800080ff;}"));
        QCOMPARE(selector.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QCOMPARE(selector.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }

    void selectorReportsTheColourClicked()
    {
        QColorListSelector selector(nullptr, Qt::red);
        QSignalSpy changed(&selector, &QColorListSelector::colorChanged);
        selector.setColors({Qt::red, Qt::green, Qt::blue});
        // A second list replaces the first; its ids start again from 0.
        const QList<QColor> second = {Qt::cyan, Qt::magenta};
        selector.setColors(second);
        // Shown and exposed first, so that the layout has placed the buttons before they are
        // sorted by x and clicked.
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        const QList<QPushButton *> buttons = shownButtons(selector);
        QCOMPARE(buttons.size(), 2);
        for (int i = 0; i < buttons.size(); ++i) {
            QTest::mouseClick(buttons.at(i), Qt::LeftButton);
            QCOMPARE(changed.count(), i + 1);
            QCOMPARE(changed.last().at(0).value<QColor>(), second.at(i));
        }

        // An empty list removes the buttons without reporting a colour: the count stays at the two
        // clicks above.
        selector.setColors({});
        QVERIFY(shownButtons(selector).isEmpty());
        QCOMPARE(changed.count(), 2);
    }

    void selectorSpacing_data()
    {
        QTest::addColumn<int>("spacing");
        // A negative value means setSpacing() is not called, so this row checks the spacing the
        // selector starts with.
        QTest::newRow("1 at first") << -1;
        QTest::newRow("6") << 6;
    }

    void selectorSpacing()
    {
        QFETCH(int, spacing);
        QColorListSelector selector(nullptr, Qt::red);
        selector.setColors({Qt::red, Qt::green});
        // Set after the colours on purpose of the check: the new spacing has to reach buttons that
        // already exist.
        if (spacing >= 0)
            selector.setSpacing(spacing);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        const QList<QPushButton *> buttons = shownButtons(selector);
        QCOMPARE(buttons.at(0)->pos(), QPoint(1, 1));
        // Margin, first button's width, then the gap: 1 + 14 + 1 = 16 at first, and 1 + 14 + 6 =
        // 21 with a spacing of 6.
        QCOMPARE(buttons.at(1)->x(), 1 + 14 + (spacing >= 0 ? spacing : 1));
    }
};

ZEN_TEST_MAIN(tst_ColorButtons)
#include "tst_ColorButtons.moc"
