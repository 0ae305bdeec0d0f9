/*
 * Checks a 32 by 32 button that shows a preset: the image it takes from the preset, when it
 * repaints, which fill lies behind the image and what a mouse press does. Repaint tests count
 * paint events on a shown button, and colour tests read pixels from a grab. A grab paints the
 * widget as well, so where a test does both, the count is read first. The press tests record the
 * selection and menu signals and whether the event was accepted.
 */
#include "CFPXPreset.h"
#include "ControlGestures.h"
#include "QPreset.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Counts the paints a widget gets once the posted updates are delivered.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget *widget)
    {
        // Paints still pending from building and showing the widget are delivered before the
        // filter is installed, so they are not counted.
        QCoreApplication::processEvents();
        widget->installEventFilter(this);
    }

    int paints()
    {
        // Updates are posted and merged, so changes made between two calls add a single paint. The
        // count runs on and is not reset by reading it.
        QCoreApplication::processEvents();
        return m_paints;
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return false;
    }

private:
    int m_paints = 0;
};

// A shown button, so that updates turn into paints.
struct ShownPreset
{
    QPreset button;

    ShownPreset()
    {
        button.move(300, 300);
        button.show();
    }

    // Inside the frame, above the image.
    QColor fill() { return button.grab().toImage().pixelColor(16, 1); }
};

void makePreset(CFPXPreset &preset, int type, const QString &name, const QColor &color)
{
    preset.setType(type);
    preset.setName(name);
    preset.setColor1(color);
}

} // namespace

class tst_QPreset : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        QPreset button;
        QCOMPARE(button.size(), QSize(32, 32));
        QVERIFY(button.image().isNull());
        QVERIFY(!button.preset());
        QVERIFY(!button.isSelectable());
    }

    // Fixed dimmers and extra emitters show their colour; every other preset
    // its icon, asked for at the image's width.
    void image_data()
    {
        // Filled rows expect a plain area of the preset's colour, the others the preset's own
        // icon.
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("filled");
        QTest::newRow("fixed dimmer") << int(CFPXPreset::DimmerFixed) << true;
        QTest::newRow("extra emitter") << int(CFPXPreset::EmitterExtra) << true;
        QTest::newRow("colour slot") << int(CFPXPreset::ColorSlot) << false;
        QTest::newRow("red mix") << int(CFPXPreset::MixRed) << false;
    }

    void image()
    {
        QFETCH(int, type);
        QFETCH(bool, filled);
        CFPXPreset preset;
        makePreset(preset, type, QStringLiteral("Amber %1").arg(type), QColor(255, 160, 0));
        QPreset button;
        button.setPreset(nullptr, &preset, 0.5);
        QCOMPARE(button.preset(), &preset);
        QCOMPARE(button.toolTip(), preset.name());
        if (filled) {
            // The image is smaller than the 32 by 32 button, which leaves room for the frame and
            // for the fill above it.
            QCOMPARE(button.image().size(), QSize(28, 27));
            QCOMPARE(button.image().pixelColor(0, 0), QColor(255, 160, 0));
            // The opposite corner has the colour too, so the fill reaches across the whole image.
            QCOMPARE(button.image().pixelColor(27, 26), QColor(255, 160, 0));
        } else {
            // Equal cache keys mean the same image data, not a lookalike: the button must use the
            // icon as the preset hands it out, and asking again at width 28 must return that same
            // one.
            QCOMPARE(button.image().cacheKey(), preset.icon(28).cacheKey());
        }
    }

    void samePresetRepaintsWithoutANewImage()
    {
        CFPXPreset preset;
        makePreset(preset, CFPXPreset::EmitterExtra, QStringLiteral("Lime"), QColor(180, 255, 0));
        ShownPreset shown;
        shown.button.setPreset(nullptr, &preset, 0.0);
        const qint64 image = shown.button.image().cacheKey();
        PaintCounter counter(&shown.button);

        // Same preset with another value: one repaint is due, but the image must not be built
        // again.
        shown.button.setPreset(nullptr, &preset, 1.0);
        QCOMPARE(counter.paints(), 1);
        QCOMPARE(shown.button.image().cacheKey(), image);

        // Equal to the first preset in type, name and colour. The button goes by the object and
        // not its contents, so a new image is expected.
        CFPXPreset other;
        makePreset(other, CFPXPreset::EmitterExtra, QStringLiteral("Lime"), QColor(180, 255, 0));
        shown.button.setPreset(nullptr, &other, 1.0);
        // The total since the counter was made: one paint for each of the two calls.
        QCOMPARE(counter.paints(), 2);
        QVERIFY(shown.button.image().cacheKey() != image);
    }

    void nullPresetEmptiesWithoutRepaint()
    {
        CFPXPreset preset;
        makePreset(preset, CFPXPreset::EmitterExtra, QStringLiteral("Lime"), QColor(180, 255, 0));
        ShownPreset shown;
        shown.button.setPreset(nullptr, &preset, 0.0);
        // Set before the counter starts, so that the blue fill's own repaint is not counted and
        // its reset can be seen at the end.
        shown.button.setBackgroundColor(QColor(0, 0, 200));
        PaintCounter counter(&shown.button);

        shown.button.setPreset(nullptr, nullptr, 0.0);
        // Read before fill(), whose grab would add a paint.
        QCOMPARE(counter.paints(), 0);
        QVERIFY(!shown.button.preset());
        QVERIFY(shown.button.toolTip().isEmpty());
        // Emptying leaves a black image of the usual size, not the null image of a new button.
        QCOMPARE(shown.button.image().size(), QSize(28, 27));
        QCOMPARE(shown.button.image().pixelColor(10, 10), QColor(Qt::black));
        // The blue background is gone as well: the fill is back at the dark grey a new button
        // starts with.
        QCOMPARE(shown.fill(), QColor(20, 20, 20));
    }

    void repaintsOnlyOnChange()
    {
        ShownPreset shown;
        PaintCounter counter(&shown.button);
        // Both calls set what a new button already has, so neither may cause a paint.
        shown.button.setSelected(false);
        shown.button.setBackgroundColor(QColor(20, 20, 20));
        QCOMPARE(counter.paints(), 0);
        shown.button.setSelected(true);
        QCOMPARE(counter.paints(), 1);
        // Selecting again changes nothing, so the one further paint comes from the new background.
        shown.button.setSelected(true);
        shown.button.setBackgroundColor(QColor(0, 90, 0));
        QCOMPARE(counter.paints(), 2);
    }

    void fill_data()
    {
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("expected");
        const QColor background(0, 0, 200);
        QTest::newRow("at rest") << true << false << false << true << background;
        QTest::newRow("selected") << true << true << false << true << QColor(255, 255, 255);
        // Hovering replaces the background with a grey of its own.
        QTest::newRow("hovered") << true << false << true << true << QColor(65, 65, 65);
        // Selection wins over hovering.
        QTest::newRow("selected and hovered") << true << true << true << true << QColor(255, 255, 255);
        // A button that cannot be selected gives no hover response.
        QTest::newRow("hovered, not selectable") << false << false << true << true << background;
        // Disabling hides the selection, though the button was selected before.
        QTest::newRow("selected, disabled") << true << true << false << false << background;
    }

    void fill()
    {
        QFETCH(bool, selectable);
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(bool, enabled);
        QFETCH(QColor, expected);
        ShownPreset shown;
        shown.button.setBackgroundColor(QColor(0, 0, 200));
        shown.button.setSelectable(selectable);
        shown.button.setSelected(selected);
        shown.button.setEnabled(enabled);
        if (hovered) {
            // The event is sent directly, so the result does not depend on where the real pointer
            // is.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(&shown.button, &enter);
        }
        QCOMPARE(shown.fill(), expected);
        if (hovered) {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&shown.button, &leave);
            // After leaving, an enabled selected button stays white and the others fall back to
            // blue. The hovered grey must not remain.
            QCOMPARE(shown.fill(), selected && enabled ? expected : QColor(0, 0, 200));
        }
    }

    // The band across the middle darkens the image under it.
    void fineMarker()
    {
        CFPXPreset preset;
        makePreset(preset, CFPXPreset::EmitterExtra, QStringLiteral("Red"), QColor(255, 0, 0));
        ShownPreset shown;
        shown.button.setPreset(nullptr, &preset, 0.0);
        // The band covers height 20 but not height 6, which is read at the end to show that the
        // rest of the image is untouched.
        const QPoint inBand(4, 20);
        QCOMPARE(shown.button.grab().toImage().pixelColor(inBand), QColor(255, 0, 0));
        shown.button.setFineMarkerVisible(true);
        const QColor marked = shown.button.grab().toImage().pixelColor(inBand);
        // A limit instead of an exact colour, as the test asks only that the full red of 255
        // becomes much darker.
        QVERIFY2(marked.red() < 80, qPrintable(marked.name()));
        QCOMPARE(shown.button.grab().toImage().pixelColor(4, 6), QColor(255, 0, 0));
    }

    void presses_data()
    {
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("selectedAfter");
        QTest::addColumn<int>("selectionChanges");
        QTest::addColumn<int>("menus");
        QTest::addColumn<bool>("accepted");
        // Each row starts selected, so a toggle ends unselected with one change reported.
        QTest::newRow("left on a selectable one toggles") << true << int(Qt::LeftButton) << false << 1 << 0 << true;
        QTest::newRow("right on a selectable one keeps the selection")
            << true << int(Qt::RightButton) << true << 0 << 1 << true;
        // A press without effect is left unaccepted, which lets Qt offer it to a parent widget.
        QTest::newRow("left on a plain one") << false << int(Qt::LeftButton) << true << 0 << 0 << false;
        // The menu does not depend on the button being selectable.
        QTest::newRow("right on a plain one") << false << int(Qt::RightButton) << true << 0 << 1 << true;
        QTest::newRow("middle") << true << int(Qt::MiddleButton) << true << 0 << 0 << false;
    }

    void presses()
    {
        QFETCH(bool, selectable);
        QFETCH(int, button);
        QFETCH(bool, selectedAfter);
        QFETCH(int, selectionChanges);
        QFETCH(int, menus);
        QFETCH(bool, accepted);
        QPreset preset;
        preset.setSelectable(selectable);
        // Selected before the signals are connected, so this call is not among the recorded
        // changes. It works on a button that is not selectable too, which is why those rows end
        // selected.
        preset.setSelected(true);
        QList<QPair<QPreset *, Qt::MouseButton>> changes;
        connect(&preset, &QPreset::selectionChanged, this,
                [&](QPreset *sender, Qt::MouseButton pressed) { changes.append({sender, pressed}); });
        QSignalSpy menu(&preset, &QPreset::showMenu);
        // Owners of the form without argument hear the same emission.
        QSignalSpy plainMenu(&preset, SIGNAL(showMenu()));

        const auto mouseButton = Qt::MouseButton(button);
        QCOMPARE(gesture::mouse(&preset, QEvent::MouseButtonPress, QPointF(16, 16), mouseButton, mouseButton),
                 accepted);

        QCOMPARE(preset.isSelected(), selectedAfter);
        QCOMPARE(changes.count(), selectionChanges);
        if (selectionChanges) {
            QCOMPARE(changes.first().first, &preset);
            // The right button opens the menu and does not toggle, so a reported change must name
            // the left one.
            QCOMPARE(changes.first().second, Qt::LeftButton);
        }
        QCOMPARE(menu.count(), menus);
        QCOMPARE(plainMenu.count(), menus);
        // The signal carries its sender, so an owner of several buttons can tell which one asked
        // for the menu.
        if (menus)
            QCOMPARE(menu.first().first().value<QPreset *>(), &preset);
    }
};

ZEN_TEST_MAIN(tst_QPreset)
#include "tst_QPreset.moc"
