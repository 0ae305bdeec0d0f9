/*
 * Checks a small round checkable button whose fill colour shows its mode. Most checks render the
 * button onto a transparent image and read the centre pixel, which keeps the button's own opacity
 * visible. An event filter counts paint events to show that setting the same mode again costs
 * nothing, and simulated pointer moves test the hover ring. The style stub gives hover and border
 * clearly different colours, so a lit ring changes the picture.
 */
#include "QModeButton.h"
#include "QVexStyle.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// The two colours the button takes from the style: hover (20) and border (30).
class ModeButtonStyle : public QVexStyle
{
public:
    ModeButtonStyle()
    {
        // 31 entries make 30 the last valid index, the border colour set below.
        m_colors.fill(QColor(0x33, 0x2E, 0x2C), 31);
        m_colors[20] = QColor(0xFF, 0xFF, 0xFF);
        m_colors[30] = QColor(0x6F, 0x68, 0x63);
    }
};

// The button alone on a transparent ground.
QImage picture(QModeButton &button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the ground unpainted; otherwise a half
    // transparent fill would blend with it and its alpha would be lost.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QColor centre(QModeButton &button)
{
    const QImage image = picture(button);
    return image.pixelColor(image.rect().center());
}

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False passes the event on, so the button still paints itself.
        return false;
    }
};

// The pointer comes over the button and, with `leave`, goes away again.
void hoverOver(QModeButton &button, bool leave = false)
{
    // The tests use a button without a parent, so button.window() is the button itself and (-50,
    // -50) lies outside it.
    QTest::mouseMove(&button, button.rect().center());
    if (leave)
        QTest::mouseMove(button.window(), QPoint(-50, -50));
}

} // namespace

// The round indicator of off, on, edit and unknown.
class tst_QModeButton : public QObject
{
    Q_OBJECT

    ModeButtonStyle *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new ModeButtonStyle; }
    void cleanupTestCase() { delete m_style; }

    void modeColours_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("off") << 0 << QColor(0x21, 0x1E, 0x1C);
        QTest::newRow("on") << 1 << QColor(0x53, 0xC7, 0x36);
        QTest::newRow("edit") << 2 << QColor(0xD8, 0xBF, 0x37);
        QTest::newRow("unknown") << 3 << QColor(0xEC, 0x1A, 0x53);
        QTest::newRow("past the table") << 4 << QColor();
        QTest::newRow("negative") << -1 << QColor();
    }
    void modeColours()
    {
        QFETCH(int, mode);
        QFETCH(QColor, colour);
        QCOMPARE(QModeButton::modeColor(mode), colour);
        // Modes outside 0 to 3 have an invalid colour, and the check ends here for them without
        // building a button.
        if (!colour.isValid())
            return;
        QModeButton button;
        button.setMode(mode);
        QCOMPARE(button.mode(), mode);
        QCOMPARE(centre(button), colour);
    }

    void startsOffAndSmall()
    {
        QModeButton button;
        QCOMPARE(button.mode(), 0);
        QCOMPARE(centre(button), QColor(0x21, 0x1E, 0x1C));
        QCOMPARE(button.size(), QSize(14, 14));
        QVERIFY(button.isCheckable());
        // The owner sets the mode; a click only checks.
        QTest::mouseClick(&button, Qt::LeftButton);
        QVERIFY(button.isChecked());
        QCOMPARE(button.mode(), 0);
        QCOMPARE(centre(button), QColor(0x21, 0x1E, 0x1C));
    }

    void sameModeDoesNotRepaint()
    {
        QModeButton button;
        button.show();
        // The first paint belongs to showing the window, so it should be over before the counter
        // is installed.
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        PaintCounter counter;
        button.installEventFilter(&counter);
        button.setMode(2);
        // The repaint is posted, not immediate; QTRY_VERIFY runs the event loop until it arrives.
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(centre(button), QColor(0xD8, 0xBF, 0x37));
        // Reset after centre(), since rendering sends the button a paint event that the filter
        // counts as well.
        counter.paints = 0;
        button.setMode(2);
        // Gives a wrongly posted update the chance to arrive before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints, 0);
    }

    // Hovering lights the ring of an enabled button only; a disabled one
    // keeps its fill at half opacity.
    void hoverAndDisabled_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void hoverAndDisabled()
    {
        QFETCH(bool, enabled);
        QModeButton button;
        button.setMode(1);
        button.setEnabled(enabled);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QImage resting = picture(button);
        const QColor fill = resting.pixelColor(resting.rect().center());
        const QColor on(0x53, 0xC7, 0x36);
        // Painting at half opacity rounds the channels, so each may be off by 2.
        QVERIFY(qAbs(fill.red() - on.red()) <= 2 && qAbs(fill.green() - on.green()) <= 2
                && qAbs(fill.blue() - on.blue()) <= 2);
        QVERIFY(qAbs(fill.alpha() - (enabled ? 255 : 128)) <= 1);

        hoverOver(button);
        // One comparison serves both rows: the picture must change when enabled and must stay the
        // same when disabled.
        QCOMPARE(picture(button) != resting, enabled);
        hoverOver(button, true);
        QCOMPARE(picture(button), resting);
    }
};

ZEN_TEST_MAIN(tst_QModeButton)
#include "tst_QModeButton.moc"
