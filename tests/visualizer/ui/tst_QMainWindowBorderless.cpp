#include "QDialogBorderless.h"
#include "QElideLabel.h"
#include "QMainWindowBorderless.h"
#include "QMainWindowBorderlessTitleBar.h"
#include "Win32WindowHelper.h"

#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Records what the frame asks of the window system, which answers nothing
// without a window manager.
class RecordingWindowHelper : public Win32WindowHelper
{
public:
    using Win32WindowHelper::Win32WindowHelper;

    QStringList requests;

protected:
    bool requestSystemMove(QWindow *) override
    {
        requests << QStringLiteral("move");
        return true;
    }
    bool requestSystemResize(QWindow *, Qt::Edges edges) override
    {
        requests << QStringLiteral("resize %1").arg(int(edges));
        return true;
    }
};

// A main window whose close can be refused, as the save prompt does.
class RefusingMainWindow : public QMainWindow
{
public:
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        if (refuse)
            event->ignore();
        else
            QMainWindow::closeEvent(event);
    }
};

} // namespace

class TestQMainWindowBorderless : public QObject
{
    Q_OBJECT

    QMainWindowBorderless *m_frame = nullptr;
    RefusingMainWindow *m_window = nullptr;

    QMainWindowBorderlessTitleBar *titleBar() const { return m_frame->titleBar(); }

private slots:
    void initTestCase()
    {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("KORVO 2"));
        // No translation library: the texts stay as written.
        setBorderlessTranslationLibrary(QStringLiteral("/nonexistent/libQtVexWord.so"));
    }

    void cleanupTestCase() { setBorderlessTranslationLibrary(QString()); }

    void init()
    {
        m_frame = new QMainWindowBorderless(30);
        m_window = new RefusingMainWindow;
        m_window->menuBar()->addMenu(QStringLiteral("File"));
        m_window->addToolBar(QStringLiteral("Tools"))->addAction(QStringLiteral("Build view"));
        m_window->statusBar()->showMessage(QStringLiteral("Stand Alone"));
        m_window->setCentralWidget(new QWidget);
        m_frame->setMainWindow(m_window);
        m_frame->menuBar()->addMenu(QStringLiteral("Camera"));
        m_frame->setGeometry(100, 100, 800, 600);
    }

    void cleanup()
    {
        delete m_frame;
        m_frame = nullptr;
    }

    void construction()
    {
        QCOMPARE(m_frame->titleBarHeight(), 30);
        QCOMPARE(QMainWindowBorderless().titleBarHeight(), 40);
        QCOMPARE(m_frame->borderWidth(), 6);
        QVERIFY(m_frame->isWindow());
        QVERIFY(m_frame->windowFlags() & Qt::FramelessWindowHint);
        // A dialog top level would be kept above others as a transient.
        QCOMPARE(m_frame->windowFlags() & Qt::WindowType_Mask, Qt::Window);
        QCOMPARE(m_window->parentWidget(), m_frame);
        QCOMPARE(m_frame->menuBar(), titleBar()->menuBar());
        QCOMPARE(titleBar()->height(), 30);
        QCOMPARE(titleBar()->closeButton()->size(), QSize(30, 30));
    }

    // The program's name, then " - " and the main window's title; "*"
    // before the first title, and the modified mark as Qt shows it.
    void titles()
    {
        QCOMPARE(titleBar()->applicationName()->text(), QStringLiteral("KORVO 2"));
        QCOMPARE(titleBar()->projectName()->text(), QStringLiteral("*"));
        m_window->setWindowTitle(QStringLiteral("Festival[*] - Korvo 2"));
        QCOMPARE(titleBar()->projectName()->text(), QStringLiteral(" - Festival - Korvo 2"));
        m_window->setWindowModified(true);
        QCOMPARE(titleBar()->projectName()->text(), QStringLiteral(" - Festival* - Korvo 2"));
    }

    // Without the translation library the tool tips are English.
    void toolTips()
    {
        QCOMPARE(titleBar()->minimizeButton()->toolTip(), QStringLiteral("Minimize"));
        QCOMPARE(titleBar()->maximizeButton()->toolTip(), QStringLiteral("Maximize"));
        QCOMPARE(titleBar()->closeButton()->toolTip(), QStringLiteral("Close"));
    }

    // F11 leaves only the main window's content; Escape brings the bars
    // back, and does nothing outside full screen.
    void fullScreen()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_frame->isFullScreen());
        QVERIFY(titleBar()->isVisible());

        QTest::keyClick(m_window, Qt::Key_F11);
        QVERIFY(m_frame->isFullScreen());
        QVERIFY(!titleBar()->isVisible());
        QVERIFY(!m_window->menuBar()->isVisible());
        QVERIFY(!m_window->findChild<QToolBar *>()->isVisible());
        QVERIFY(!m_window->statusBar()->isVisible());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_frame->isFullScreen());
        QVERIFY(titleBar()->isVisible());
        QVERIFY(m_window->menuBar()->isVisible());
        QVERIFY(m_window->findChild<QToolBar *>()->isVisible());
        QVERIFY(m_window->statusBar()->isVisible());
        QVERIFY(titleBar()->closeButton()->isVisible());
    }

    // Maximising turns the button into restore, restoring turns it back.
    void maximize()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QToolButton *button = titleBar()->maximizeButton();
        button->click();
        QVERIFY(m_frame->isMaximized());
        QCOMPARE(button->toolTip(), QStringLiteral("Show Normal"));
        QCOMPARE(button->property("isMaximizeIcon").toBool(), false);
        QCOMPARE(button->icon().pixmap(15).toImage(), QIcon(titleBar()->restorePixmap()).pixmap(15).toImage());
        button->click();
        QVERIFY(!m_frame->isMaximized());
        QCOMPARE(button->toolTip(), QStringLiteral("Maximize"));
        QCOMPARE(button->property("isMaximizeIcon").toBool(), true);
        titleBar()->minimizeButton()->click();
        QVERIFY(m_frame->isMinimized());
    }

    // A press on the caption moves the window, on an edge resizes it; the
    // menu bar and the buttons stay clickable.
    void systemMoves_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("request");
        QTest::newRow("caption") << QPoint(400, 15) << "move";
        QTest::newRow("right edge") << QPoint(797, 300) << QStringLiteral("resize %1").arg(int(Qt::RightEdge));
        QTest::newRow("bottom left corner")
            << QPoint(2, 597) << QStringLiteral("resize %1").arg(int(Qt::BottomEdge | Qt::LeftEdge));
        QTest::newRow("top edge") << QPoint(400, 2) << QStringLiteral("resize %1").arg(int(Qt::TopEdge));
        QTest::newRow("menu bar") << QPoint(-1, -1) << "";
        QTest::newRow("close button") << QPoint(-2, -2) << "";
        QTest::newRow("main window") << QPoint(400, 300) << "";
    }

    void systemMoves()
    {
        QFETCH(QPoint, point);
        QFETCH(QString, request);
        // The close button's click must not end the program's event loop.
        m_window->refuse = true;
        auto *helper = new RecordingWindowHelper(m_frame, m_frame->titleBarHeight());
        m_frame->setNativeFrame(helper);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QCOMPARE(m_frame->size(), QSize(800, 600));
        if (point == QPoint(-1, -1))
            point = titleBar()->menuBar()->mapTo(m_frame, QPoint(5, 5));
        else if (point == QPoint(-2, -2))
            point = titleBar()->closeButton()->mapTo(m_frame, QPoint(10, 10));
        QTest::mousePress(m_frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        QTest::mouseRelease(m_frame->windowHandle(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(helper->requests, request.isEmpty() ? QStringList() : QStringList{request});
        QVERIFY(m_frame->isVisible());
    }

    // A refused close keeps the frame and the program; an accepted one
    // hides the frame and ends the event loop.
    void close_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::newRow("refused") << true;
        QTest::newRow("accepted") << false;
    }

    void close()
    {
        QFETCH(bool, refuse);
        m_window->refuse = refuse;
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        QEventLoop loop;
        bool closed = false;
        // Queued behind the close: reached only when the close did not end
        // the loop.
        QTimer::singleShot(0, &loop, [&] {
            closed = m_frame->close();
            QMetaObject::invokeMethod(&loop, [&] { loop.exit(7); }, Qt::QueuedConnection);
        });
        const int code = loop.exec();
        QCOMPARE(closed, !refuse);
        QCOMPARE(code, refuse ? 7 : 0);
        QCOMPARE(m_frame->isVisible(), refuse);
        QCOMPARE(m_window->isVisible(), refuse);
    }

    // Stay on top takes the hint and shows the frame again.
    void stayOnTop()
    {
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame));
        m_frame->setStayOnTop(true);
        QVERIFY(m_frame->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(m_frame->windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(m_frame->isVisible());
        m_frame->setStayOnTop(false);
        QVERIFY(!(m_frame->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(m_frame->isVisible());
    }

    // The main window's icon appears in the title bar.
    void icon()
    {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::green);
        m_window->setWindowIcon(QIcon(pixmap));
        const QPixmap *shown = titleBar()->appIcon()->pixmap();
        QVERIFY(shown && !shown->isNull());
        QCOMPARE(shown->size() / shown->devicePixelRatio(), QSize(24, 24));
        QCOMPARE(shown->toImage().pixelColor(12, 12), QColor(Qt::green));
    }
};

ZEN_TEST_MAIN(TestQMainWindowBorderless)
#include "tst_QMainWindowBorderless.moc"
