/*
 * Exercises the main window's frameless frame on Qt's offscreen platform, so window states, hit
 * tests and focus are checked without a real desktop. Most tests build a BareFrame, which is the
 * frame around a plain label with one button in its title area. The last two open the whole
 * program through the m_rig fixture instead. Tests with a _data partner run once per row, and
 * cleanup() follows each run, so neither an open rig nor a changed ratio reaches the next. Window
 * state changes may arrive late, which is why they are awaited with the QTRY macros rather than
 * compared at once.
 */
#include "MainWindowRig.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowTitleBar.h"
#include "Win32WindowHelper.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>

namespace {

// A frame of the program's kind around a plain widget, its title widget in
// the left area as the main window puts its page buttons there.
struct BareFrame
{
    // The string given here is what the title bar later shows as its application name.
    QPXR5MainWindowBorderless frame{QStringLiteral("Zentrova5")};
    // Has no parent until the constructor hands it to the title bar, and the button below is its
    // child.
    QWidget *title = new QWidget;
    QPXR5AdvancedPushButton *titleButton = new QPXR5AdvancedPushButton(title);

    BareFrame()
    {
        // The button covers only the left 60 of these 120 pixels, and the whole widget ends well
        // left of x = 512, the middle of the frame where the caption points are taken.
        title->setFixedSize(120, 40);
        titleButton->setGeometry(0, 0, 60, 40);
        frame.titleBar()->insertLeftWidget(title, 0);
        frame.setMainWidget(new QLabel(QStringLiteral("content")));
        // Same rectangle as the expected first start on a roomy screen; tests of restored geometry
        // therefore need a different one to prove anything.
        frame.setGeometry(100, 100, 1024, 768);
    }
};

} // namespace

// The frameless frame of the main window: the regions its hit test gives the
// window system, the title it shows, its keys, its geometry in the settings
// and the quit question on close.
class tst_QPXR5MainWindowBorderless : public MainWindowTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this after every test function and every data row, also after a failed one.
    // The ratio must go back to 1 because hitTest() raises it to 1.25 on the shared style.
    void cleanup()
    {
        m_rig.close();
        m_rig.style->setRatio(1.0f);
    }

    void hitTest_data()
    {
        // The names and types of these columns must match the QFETCH lines in hitTest(), and
        // "where" must be a key of the points table there.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<bool>("fixedWidth");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("code");
        QTest::newRow("top-left corner") << 1.0f << false << false << "corner" << int(Win32WindowHelper::HTTOPLEFT);
        QTest::newRow("right edge") << 1.0f << false << false << "right" << int(Win32WindowHelper::HTRIGHT);
        // With the width fixed, the side edge offers no resizing and counts as content, while the
        // top edge in the next row still resizes the height.
        QTest::newRow("right edge, fixed width") << 1.0f << true << false << "right" << int(Win32WindowHelper::HTCLIENT);
        QTest::newRow("top edge, fixed width") << 1.0f << true << false << "top" << int(Win32WindowHelper::HTTOP);
        // The caption is 40 pixels high times the ratio: at 1.25 that is 50, so y 49 is its last
        // row and y 50 the first below it. At ratio 1 the same border lies between y 39 and y 40.
        QTest::newRow("caption at 1.25, y 49") << 1.25f << false << false << "y49" << int(Win32WindowHelper::HTCAPTION);
        QTest::newRow("below the caption at 1.25, y 50")
            << 1.25f << false << false << "y50" << int(Win32WindowHelper::HTCLIENT);
        QTest::newRow("caption at 1, y 39") << 1.0f << false << false << "y39" << int(Win32WindowHelper::HTCAPTION);
        QTest::newRow("below the caption at 1, y 40")
            << 1.0f << false << false << "y40" << int(Win32WindowHelper::HTCLIENT);
        // Buttons in the title bar must answer as client area, otherwise the window system would
        // take the press as the start of a drag and the button would get no click. The name label
        // is no button, so it drags the window like the bare caption.
        QTest::newRow("close button") << 1.0f << false << false << "close" << int(Win32WindowHelper::HTCLIENT);
        QTest::newRow("inserted button") << 1.0f << false << false << "inserted" << int(Win32WindowHelper::HTCLIENT);
        QTest::newRow("application name") << 1.0f << false << false << "name" << int(Win32WindowHelper::HTCAPTION);
        // A full screen window is neither resized nor dragged, so the spots that gave a corner and
        // the caption above are plain client area here.
        QTest::newRow("full screen corner") << 1.0f << false << true << "corner" << int(Win32WindowHelper::HTCLIENT);
        QTest::newRow("full screen caption") << 1.0f << false << true << "y39" << int(Win32WindowHelper::HTCLIENT);
    }
    void hitTest()
    {
        QFETCH(float, ratio);
        QFETCH(bool, fixedWidth);
        QFETCH(bool, fullScreen);
        QFETCH(QString, where);
        QFETCH(int, code);
        // Set before the frame is built, so that the title bar is created at this ratio.
        m_rig.style->setRatio(ratio);
        BareFrame bare;
        QPXR5MainWindowBorderless &frame = bare.frame;
        if (fixedWidth)
            frame.setFixedWidth(1024);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        if (fullScreen) {
            frame.showFullScreen();
            QTRY_VERIFY(frame.isFullScreen());
        }
        // Taken only after the switch to full screen, since that changes the width; the right edge
        // and the button centres below depend on the final layout too.
        const int middle = frame.width() / 2;
        const auto centreOf = [&frame](const QWidget *widget) {
            return widget->mapTo(&frame, widget->rect().center());
        };
        const QHash<QString, QPoint> points{
            {QStringLiteral("corner"), QPoint(2, 2)},
            {QStringLiteral("right"), QPoint(frame.width() - 3, 400)},
            {QStringLiteral("top"), QPoint(middle, 2)},
            {QStringLiteral("y49"), QPoint(middle, 49)},
            {QStringLiteral("y50"), QPoint(middle, 50)},
            {QStringLiteral("y39"), QPoint(middle, 39)},
            {QStringLiteral("y40"), QPoint(middle, 40)},
            {QStringLiteral("close"), centreOf(frame.titleBar()->closeButton())},
            {QStringLiteral("inserted"), centreOf(bare.titleButton)},
            {QStringLiteral("name"), centreOf(frame.titleBar()->applicationLabel())},
        };
        // QHash::value() returns the point (0, 0) for an unknown key, so a mistyped row would
        // quietly test the top-left corner without this check.
        QVERIFY(points.contains(where));
        QCOMPARE(frame.windowHelper()->hitTestLocal(points.value(where)), code);
    }

    void titleBarFollowsTheMainWidget()
    {
        BareFrame bare;
        QPXR5MainWindowTitleBar *bar = bare.frame.titleBar();
        QCOMPARE(bar->objectName(), QStringLiteral("MainWindowTitleBar"));
        QCOMPARE(bar->applicationLabel()->text(), QStringLiteral("Zentrova5"));
        QCOMPARE(bar->projectLabel()->text(), QStringLiteral("*"));
        // Mouse events pass through the label to the bar beneath it, which fits its hit test
        // result as caption.
        QVERIFY(bar->applicationLabel()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The bar takes the project text from the window title of the main widget, not of the
        // frame, and puts " - " in front of it. Before any title is set it shows just "*".
        bare.frame.mainWidget()->setWindowTitle(QStringLiteral("Festival.pxr*"));
        QCOMPARE(bar->projectLabel()->text(), QStringLiteral(" - Festival.pxr*"));
        for (QPXR5AdvancedPushButton *button : {bar->minimizeButton(), bar->maximizeButton(), bar->closeButton()}) {
            QCOMPARE(button->objectName(), QStringLiteral("WindowsButton"));
            QCOMPARE(button->size(), QSize(40, 40));
            // Without focus the window buttons stay out of the tab chain, on which
            // focusEntersAtTheFirstTabStop() relies.
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
    }

    void windowButtonsFollowTheState()
    {
        BareFrame bare;
        QPXR5MainWindowBorderless &frame = bare.frame;
        QPXR5AdvancedPushButton *maximize = frame.titleBar()->maximizeButton();
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(frame.isMaximized());
        QCOMPARE(maximize->property("isMaximizeIcon").toBool(), false);
        QCOMPARE(maximize->toolTip(), QStringLiteral("Show Normal"));

        // The key goes to the content, not to the frame, so this also shows that the frame gets
        // keys pressed while its main widget is the target.
        QTest::keyClick(frame.mainWidget(), Qt::Key_F11);
        QTRY_VERIFY(frame.isFullScreen());
        // isHidden() tells whether the button itself was hidden, independent of whether its
        // parents are visible.
        QVERIFY(maximize->isHidden());
        QVERIFY(frame.titleBar()->closeButton()->isHidden());
        // Full screen left, the window is maximised again as it was.
        QTest::keyClick(frame.mainWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!frame.isFullScreen());
        QTRY_VERIFY(frame.isMaximized());
        QVERIFY(!maximize->isHidden());
        QCOMPARE(maximize->property("isMaximizeIcon").toBool(), false);
        QCOMPARE(maximize->toolTip(), QStringLiteral("Show Normal"));

        // From a normal window it comes back normal.
        QTest::mouseClick(maximize, Qt::LeftButton);
        QTRY_VERIFY(!frame.isMaximized());
        QTest::keyClick(frame.mainWidget(), Qt::Key_F11);
        QTRY_VERIFY(frame.isFullScreen());
        QTest::keyClick(frame.mainWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!frame.isFullScreen());
        QVERIFY(!frame.isMaximized());
        QCOMPARE(maximize->property("isMaximizeIcon").toBool(), true);
        QCOMPARE(maximize->toolTip(), QStringLiteral("Maximize"));

        // Escape while not full screen changes nothing.
        const QRect normal = frame.geometry();
        QTest::keyClick(frame.mainWidget(), Qt::Key_Escape);
        QCOMPARE(frame.geometry(), normal);
    }

    void geometryComesFromTheSettings()
    {
        // Starts from empty settings, so the first restore finds no saved geometry and has to fall
        // back on the first start placement.
        QVERIFY(m_rig.writeIni(QByteArray()));
        {
            BareFrame bare;
            // The test platform's screen is 800 x 600.
            const QRect screen = bare.frame.screen()->availableGeometry();
            // The minimum is cut to the screen first, because Qt enlarges any geometry below the
            // minimum size: 1000 x 700 would push the frame past an 800 x 600 screen.
            bare.frame.setMinimumSize(QMainWindowBorderlessBase::minimumOnScreen(QSize(1000, 700), screen));
            bare.frame.restoreWindowGeometry();
            QCOMPARE(bare.frame.geometry(),
                     screen.contains(QRect(100, 100, 1024, 768)) ? QRect(100, 100, 1024, 768) : screen);
            // Lowered so that the 700 x 500 set next is not enlarged.
            bare.frame.setMinimumSize(600, 400);
            bare.frame.setGeometry(60, 70, 700, 500);
            bare.frame.show();
            QVERIFY(QTest::qWaitForWindowExposed(&bare.frame));
            bare.frame.saveWindowGeometry();
        }
        QVERIFY(m_rig.hasSetting(QStringLiteral("window/wGeometry")));
        // The first frame is gone by now and this one starts at 100, 100 with 1024 x 768, so the
        // rectangle compared below can only come from the settings.
        BareFrame bare;
        bare.frame.restoreWindowGeometry();
        QCOMPARE(bare.frame.geometry(), QRect(60, 70, 700, 500));
    }

    // The first start and the smallest size on screens of every size: on
    // one with room the place the frame always had, else the frame inside
    // the screen, none of it past an edge.
    void fitsItsScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("firstStart");
        QTest::addColumn<QSize>("minimum");

        QTest::newRow("full HD") << QRect(0, 0, 1920, 1050) << QRect(100, 100, 1024, 768) << QSize(1000, 700);
        // Too small for 1024 x 768, so the frame fills the area. The minimum is cut per dimension:
        // the width 1000 becomes 983, while 700 fits into 737 and stays.
        QTest::newRow("1024 x 768 at 100 dpi") << QRect(0, 0, 983, 737) << QRect(0, 0, 983, 737) << QSize(983, 700);
        // The size fits but not at 100, 100, so the frame moves back until it touches the far
        // edges: 1100 - 1024 = 76 and 800 - 768 = 32.
        QTest::newRow("a little more than the frame")
            << QRect(0, 0, 1100, 800) << QRect(76, 32, 1024, 768) << QSize(1000, 700);
        QTest::newRow("a panel at the top") << QRect(0, 30, 1024, 738) << QRect(0, 30, 1024, 738) << QSize(1000, 700);
        // The area spans x -1280 to -1, so x = 100 is pulled back to 0 - 1024 = -1024, while y =
        // 100 fits and is kept.
        QTest::newRow("a screen left of the primary")
            << QRect(-1280, 0, 1280, 1024) << QRect(-1024, 100, 1024, 768) << QSize(1000, 700);
        // An empty area sets no limits: default place and full minimum are kept.
        QTest::newRow("no screen") << QRect() << QRect(100, 100, 1024, 768) << QSize(1000, 700);
    }
    void fitsItsScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, firstStart);
        QFETCH(QSize, minimum);
        const QRect placed = QMainWindowBorderlessBase::firstStartGeometry(available);
        QCOMPARE(placed, firstStart);
        // The empty area is let through first, as an empty rectangle contains nothing.
        QVERIFY(available.isEmpty() || available.contains(placed));
        QCOMPARE(QMainWindowBorderlessBase::minimumOnScreen(QSize(1000, 700), available), minimum);
    }

    // Tab into the frame lands on its first tab stop; at the end of the
    // chain the focus stays where it is.
    void focusEntersAtTheFirstTabStop()
    {
        BareFrame bare;
        auto *content = new QWidget;
        auto *first = new QLineEdit(content);
        auto *second = new QLineEdit(content);
        first->move(0, 0);
        second->move(0, 40);
        // Takes the place of the label that BareFrame had set as main widget.
        bare.frame.setMainWidget(content);
        bare.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare.frame));
        // QApplication::focusWidget() reports only focus within the active window, so the frame
        // has to be active before the focus is set.
        QApplication::setActiveWindow(&bare.frame);
        // The title's own button comes first; the window buttons take no focus.
        bare.frame.setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), bare.titleButton);
        // The attribute marks focus that came by keyboard, which the Tab reason above must carry
        // through to the button.
        QVERIFY(bare.titleButton->testAttribute(Qt::WA_KeyboardFocusChange));
        QTest::keyClick(bare.titleButton, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second);
    }

    // The quit question keeps the frame open when the answer is No.
    void closeAsksTheMainWindow()
    {
        QVERIFY(m_rig.open());
        CZentrova5Project *project = CZentrova5Project::instance();
        // The cast is unchecked, so the rig's first bank must begin with a live scene.
        project->startScene(static_cast<CSceneLive *>(project->bankAt(0)->first()), false);
        // Set before the click, because the question is asked and answered while the click is
        // still being handled; the count of boxes is compared right after it.
        m_rig.answer = QMessageBox::No;
        QTest::mouseClick(m_rig.frame->titleBar()->closeButton(), Qt::LeftButton);
        QCOMPARE(m_rig.boxes.size(), 1);
        QCOMPARE(m_rig.boxes.first().title, QStringLiteral("Quit"));
        QVERIFY(m_rig.frame->isVisible());
    }

    // The main window's page title and tool bar stand in the title bar,
    // which heads the pages inside the main window.
    void mainWindowMovesTheTitleBarAboveItsPages()
    {
        QVERIFY(m_rig.open());
        QPXR5MainWindowTitleBar *bar = m_rig.frame->titleBar();
        QVERIFY(m_rig.window->isAncestorOf(bar));
        // The bar begins one pixel below the top of the frame.
        QCOMPARE(bar->mapTo(m_rig.frame, QPoint()).y(), 1);
        QVERIFY(bar->isAncestorOf(m_rig.window->titleWidget()));
        // The centre is in the button's own coordinates, whereas hitTestLocal() wants those of the
        // frame, hence the mapping below.
        const QPoint page = m_rig.window->pageButton(QZentrova5MainWindow::ControlPage)->rect().center();
        QCOMPARE(m_rig.frame->windowHelper()->hitTestLocal(
                     m_rig.window->pageButton(QZentrova5MainWindow::ControlPage)->mapTo(m_rig.frame, page)),
                 int(Win32WindowHelper::HTCLIENT));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QPXR5MainWindowBorderless test;
    // qExec() returns the number of failed tests, so the exit code is zero only when all passed.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QPXR5MainWindowBorderless.moc"
