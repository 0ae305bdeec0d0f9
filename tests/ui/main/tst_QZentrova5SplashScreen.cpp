/*
 * Checks the splash screen that doubles as the click-to-close about box: its text lines, its size
 * and text area at several style ratios, the pen colour picked from the picture, and how it is
 * shown, closed and faded. The style and the brand are created once and shared by the tests, so a
 * changed ratio has to be put back after each row. Layout and painting are tested on a splash made
 * directly; showing, replacing and hiding go through the main window. Fades are paused and moved
 * by hand, so opacity checks do not depend on real time.
 */
#include "COem.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "QZentrova5SplashScreen.h"
#include "RVK_Ranvik.h"
#include "ZenTestMain.h"

#include <QScreen>
#include <QtTest>

namespace {

// The default size has to contain the point (25, 65) that penColour() samples; 64 x 96 does.
QImage filled(const QColor &colour, const QSize &size = QSize(64, 96))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Pixels of the area whose colour lies within a few steps of the given one.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    // Each channel may differ by 2 and alpha is ignored, so the blended edges of antialiased text
    // mostly do not count. QRect's bottom() and right() are the last row and column inside the
    // rectangle, hence the <= in both loops.
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= 2 && qAbs(c.green() - colour.green()) <= 2
                && qAbs(c.blue() - colour.blue()) <= 2)
                ++count;
        }
    }
    return count;
}

} // namespace

class tst_QZentrova5SplashScreen : public QObject
{
    Q_OBJECT

private:
    QVexStyle *m_style = nullptr;
    COem *m_oem = nullptr;

private slots:
    void initTestCase()
    {
        m_style = new QVexStyle;
        m_oem = new COem;
        // The controller's own brand: a 640 x 360 picture, dark at the top.
        QVERIFY(m_oem->InitSoftwareType(QStringLiteral("ZENTROVA"), COem::Controller));
        // versionLine() begins with the application version, so it has to be set before
        // textLines() makes a splash.
        QCoreApplication::setApplicationVersion(QStringLiteral("5.0.6.2"));
    }
    void cleanupTestCase()
    {
        delete m_oem;
        delete m_style;
    }
    // Qt Test calls this after each data row, also a failed one, so a ratio of 1.5 or 2 does not
    // leak into the tests that expect ratio 1.
    void cleanup() { m_style->setRatio(1.0f); }

    void textLines()
    {
        // The override is taken back before hardwareLine() is read, so the line has to be fixed
        // while the splash is constructed: 3, 14, 2 and 77 become "3.14.2-77".
        RVK_Ranvik::setVersionForTesting(3, 14, 2, 77);
        QZentrova5SplashScreen splash(false);
        RVK_Ranvik::resetVersionForTesting();
        QCOMPARE(splash.versionLine(), QStringLiteral("Version 5.0.6.2 (25.0905.165.111) from Sep 05 2025"));
        QCOMPARE(splash.hardwareLine(), QStringLiteral("3.14.2-77"));
        QVERIFY(splash.message().isEmpty());
        splash.setMessage(QStringLiteral("Loading profiles"));
        QCOMPARE(splash.message(), QStringLiteral("Loading profiles"));
        QCOMPARE(splash.objectName(), QStringLiteral("QZentrova5SplashScreen"));
        QVERIFY(splash.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(splash.windowModality(), Qt::ApplicationModal);
    }

    void size_data()
    {
        // The picture is scaled by the ratio and rounded, then halved and rounded again: at 1.5,
        // 640 x 360 becomes 960 x 540 and then 480 x 270.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<QSize>("size");
        QTest::newRow("ratio 1: half the picture") << 1.0f << QSize(320, 180);
        QTest::newRow("ratio 1.5") << 1.5f << QSize(480, 270);
        // 641.92 -> 642 -> 321; 361.08 -> 361 -> 180.5 -> 181.
        QTest::newRow("both roundings") << 1.003f << QSize(321, 181);
    }
    void size()
    {
        QFETCH(float, ratio);
        m_style->setRatio(ratio);
        QZentrova5SplashScreen splash(false);
        QTEST(splash.size(), "size");
        // Equal minimum and maximum mean that the user cannot resize the splash.
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
    }

    void textArea()
    {
        // At ratio 2 the offsets 25 and 65 become 50 and 130, the width is 640 - 20 = 620, and a
        // line is 360 / 15 = 24 high, so two lines take 48.
        m_style->setRatio(2.0f);
        QZentrova5SplashScreen splash(false);
        QCOMPARE(splash.size(), QSize(640, 360));
        // Left 25 and top 65 scaled, width less 10 scaled, twice 360 / 15.
        QCOMPARE(splash.textArea(), QRect(50, 130, 620, 48));
    }

    void penColour_data()
    {
        // The light pen #77716e goes on dark pixels and the dark pen #2c2825 on the others; the
        // two greys pin the limit between darkness 0.698 and 0.702. Only alpha 0 counts as not
        // dark: black with alpha 1 already gets the light pen.
        QTest::addColumn<QColor>("pixel");
        QTest::addColumn<QString>("pen");
        QTest::newRow("black") << QColor(Qt::black) << "#77716e";
        QTest::newRow("white") << QColor(Qt::white) << "#2c2825";
        QTest::newRow("transparent") << QColor(0, 0, 0, 0) << "#2c2825";
        QTest::newRow("almost transparent black") << QColor(0, 0, 0, 1) << "#77716e";
        // Grey 76: luminance 0.298, darkness 0.702; grey 77: darkness 0.698.
        QTest::newRow("grey 76") << QColor(76, 76, 76) << "#77716e";
        QTest::newRow("grey 77") << QColor(77, 77, 77) << "#2c2825";
        // Weights 0.299, 0.587, 0.114.
        QTest::newRow("red") << QColor(255, 0, 0) << "#77716e";
        // Darkness is one less the weighted sum: green gives 1 - 0.587 = 0.413, blue 0.886, and
        // red 0.701, which is only just dark.
        QTest::newRow("green") << QColor(0, 255, 0) << "#2c2825";
        QTest::newRow("blue") << QColor(0, 0, 255) << "#77716e";
    }
    void penColour()
    {
        QFETCH(QColor, pixel);
        // All other pixels stay white, so a light pen can only come from the sampled pixel itself.
        QImage image = filled(Qt::white);
        image.setPixelColor(25, 65, pixel);
        QTEST(QZentrova5SplashScreen::penColorAt(image, QPoint(25, 65)).name(), "pen");
    }

    void penColourOutsideThePicture()
    {
        // The image is black on purpose: clamping the point to the nearest edge pixel would give
        // the light pen, while a point outside has to give the dark one, as does a null image.
        const QImage image = filled(Qt::black, QSize(20, 20));
        QCOMPARE(QZentrova5SplashScreen::penColorAt(image, QPoint(25, 65)).name(), QStringLiteral("#2c2825"));
        QCOMPARE(QZentrova5SplashScreen::penColorAt(QImage(), QPoint(25, 65)).name(), QStringLiteral("#2c2825"));
    }

    void paintsTheLinesInThePenOfTheCorner()
    {
        QZentrova5SplashScreen splash(false);
        // Wide letters leave enough pixels in the full pen colour to pass the limit of 20.
        splash.setMessage(QStringLiteral("WWWWWWWWWWWW"));
        const QImage frame = splash.grab().toImage();
        const QRect area = splash.textArea();
        QVERIFY(pixelsNear(frame, area, QColor(QStringLiteral("#77716E"))) > 20);
        QCOMPARE(pixelsNear(frame, area, QColor(QStringLiteral("#2C2825"))), 0);
    }

    // The brand's large title keeps out of the band the lines are written
    // in (the About box drew the title over the version line): no white
    // pixel of the title lies in the text area, and the title is there.
    void titleLeavesTheTextAreaFree()
    {
        m_style->setRatio(2.0f);
        QZentrova5SplashScreen splash(false);
        const QImage frame = splash.grab().toImage();
        const QRect area = splash.textArea();
        QCOMPARE(pixelsNear(frame, area, QColor(Qt::white)), 0);
        // The rectangle starts just below the text area, at row 178, and runs to the bottom of the
        // frame. Without this check a missing title would pass the one above.
        QVERIFY(pixelsNear(frame, frame.rect().adjusted(0, area.bottom() + 1, 0, 0), QColor(Qt::white)) > 100);
    }

    void centredWhileTheParentIsHidden()
    {
        QZentrova5MainWindow window;
        window.showSplashScreen(false);
        QZentrova5SplashScreen *splash = window.splashScreen();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // One pixel of slack, because the centre of an even-sized QRect is rounded to whole
        // coordinates.
        QVERIFY2((splash->geometry().center() - screen.center()).manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(splash->x()).arg(splash->y())));
    }

    void showingAgainReplacesTheSplash()
    {
        QZentrova5MainWindow window;
        window.showSplashScreen(false);
        QPointer<QZentrova5SplashScreen> first = window.splashScreen();
        window.showSplashScreen(true);
        QVERIFY(window.splashScreen() != first);
        // Outside an event loop deleteLater() has no effect until its events are sent explicitly,
        // so the old splash goes here and the QPointer turns null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(first.isNull());
        QVERIFY(window.splashScreen());
    }

    void hideWithoutSplashDoesNothing()
    {
        QZentrova5MainWindow window;
        window.hideSplashScreen();
        QVERIFY(!window.splashScreen());
    }

    void click_data()
    {
        // A fadedMs of -1 means that no fade has begun before the click; other values are the
        // position in milliseconds of a fade already under way.
        QTest::addColumn<bool>("clickToClose");
        QTest::addColumn<int>("fadedMs");
        QTest::addColumn<bool>("closes");
        QTest::newRow("start-up splash ignores clicks") << false << -1 << false;
        QTest::newRow("about box at full opacity") << true << -1 << true;
        QTest::newRow("about box during the fade") << true << 500 << false;
        QTest::newRow("about box at the fade's first step") << true << 1 << false;
    }
    void click()
    {
        QFETCH(bool, clickToClose);
        QFETCH(int, fadedMs);
        QFETCH(bool, closes);
        QZentrova5MainWindow window;
        window.showSplashScreen(clickToClose);
        QZentrova5SplashScreen *splash = window.splashScreen();
        QVERIFY(splash);
        if (fadedMs >= 0) {
            splash->done(QDialog::Accepted);
            QVERIFY(splash->fadeAnimation());
            // Paused first, so that the opacity stays where setCurrentTime() puts it while the
            // click is delivered.
            splash->fadeAnimation()->pause();
            splash->fadeAnimation()->setCurrentTime(fadedMs);
            QVERIFY(splash->windowOpacity() < 1.0);
        }
        QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QCOMPARE(!splash->isVisible(), closes);
        // A click that closes hides the box at once but only starts the fade; isFinished() stays
        // false until the fade ends.
        if (closes) {
            QVERIFY(splash->fadeAnimation());
            QCOMPARE(splash->fadeAnimation()->state(), QAbstractAnimation::Running);
            QVERIFY(!splash->isFinished());
        } else if (fadedMs < 0) {
            QVERIFY(!splash->fadeAnimation());
        }
    }

    void fadeOut()
    {
        QZentrova5MainWindow window;
        window.showSplashScreen(false);
        QZentrova5SplashScreen *splash = window.splashScreen();
        window.hideSplashScreen();
        QVERIFY(!splash->isVisible());
        QPropertyAnimation *fade = splash->fadeAnimation();
        QVERIFY(fade);
        QCOMPARE(fade->duration(), 1000);
        QCOMPARE(fade->propertyName(), QByteArray("windowOpacity"));
        fade->pause();
        fade->setCurrentTime(0);
        QCOMPARE(splash->windowOpacity(), 1.0);
        fade->setCurrentTime(250);
        // The opacity falls linearly over 1000 ms: 1 - 250 / 1000 = 0.75, with a little room for
        // rounding.
        QVERIFY(qAbs(splash->windowOpacity() - 0.75) < 0.01);
        // A second close while fading keeps the one fade.
        splash->done(QDialog::Rejected);
        QCOMPARE(splash->fadeAnimation(), fade);
        QVERIFY(!splash->isFinished());
        fade->setCurrentTime(1000);
        QVERIFY(splash->isFinished());
        // The first close decides the result: it stays 1 (Accepted) although the second one passed
        // Rejected, which is 0.
        QCOMPARE(splash->result(), 1);
        QVERIFY(!splash->isVisible());
        // Once faded, the timer no longer brings it back.
        splash->onTimer();
        QVERIFY(!splash->isVisible());
    }

    void timerBringsBackAnUnfinishedSplash()
    {
        // The counterpart to the end of fadeOut(): a splash that has not finished is shown by the
        // timer.
        QZentrova5SplashScreen splash(false);
        QVERIFY(!splash.isVisible());
        splash.onTimer();
        QVERIFY(splash.isVisible());
    }
};

ZEN_TEST_MAIN(tst_QZentrova5SplashScreen)
#include "tst_QZentrova5SplashScreen.moc"
