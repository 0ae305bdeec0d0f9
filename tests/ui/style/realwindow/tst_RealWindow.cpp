/*
 * Drives frameless windows with the xdotool program and checks where the X server then has them. A
 * test shows a window, lets it settle, measures it with xGeometry(), sends a drag or click and
 * compares the new geometry with the old. The measuring has to come after the settling, because
 * the window manager may still be placing the window. initTestCase() skips the run without a
 * suitable display and points QGlobalIni at a file in the test's temporary folder.
 */
#include "QBorderlessMessageBox.h"
#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QPXR5MainWindowBorderless.h"
#include "TestRequirements.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The pointer and keyboard of a person, through the X server's test
// extension, so that the window manager sees real presses.
bool xdotool(const QStringList &arguments)
{
    // execute() waits for the program to end. It answers -2 when the program cannot start and -1
    // when it crashes, so both count as false.
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The window manager needs the press before the pointer moves on: each step
// lets both sides handle what the last one sent.
void settle()
{
    // qWait() keeps the event loop running, so Qt handles its own events meanwhile; a plain sleep
    // would hold them back.
    QTest::qWait(150);
}

void pointerTo(const QPoint &global)
{
    xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    settle();
}

void drag(const QPoint &from, const QPoint &by)
{
    pointerTo(from);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    settle();
    // In steps, as a hand moves.
    for (int i = 1; i <= 4; ++i) {
        // Multiplied before it is divided, so the last step lands exactly on from + by. A drag by
        // (100, 50) passes offsets (25, 13), (50, 25), (75, 38) and (100, 50), as QPoint rounds to
        // whole pixels.
        const QPoint p = from + by * i / 4;
        xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())});
        settle();
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    settle();
}

// Where the X server has the window: Qt's own idea of a dialog's position
// can lag behind the window manager's placement.
QRect xGeometry(QWidget *window)
{
    // With --shell the answer comes as one KEY=value line for each value. "X=200" has its sign at
    // index 1 and becomes the entry "X" with 200.
    QProcess query;
    query.start(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window->winId())});
    query.waitForFinished(5000);
    QHash<QString, int> values;
    for (const QByteArray &line : query.readAllStandardOutput().split('\n')) {
        // Passes over lines without a key, such as the empty piece after the last line break.
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    // A key that never came reads as 0, so a failed query gives an empty rectangle at the origin
    // instead of stopping the test.
    return QRect(values.value(QStringLiteral("X")), values.value(QStringLiteral("Y")),
                 values.value(QStringLiteral("WIDTH")), values.value(QStringLiteral("HEIGHT")));
}

QLabel *content(const QSize &size)
{
    auto *label = new QLabel(QStringLiteral("content"));
    label->setMinimumSize(size);
    return label;
}

} // namespace

// The frameless windows under a real X server and window manager: moved by
// the title, resized by a corner (a message box not), maximized by a caption
// double-click, their place remembered unless Ctrl is held.
class tst_RealWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The dialog is handed back hidden. setWindowFlags() hides a window that is showing, so the
    // flags have to be set before the caller's show().
    std::unique_ptr<QDialogBorderless> resizableDialog(QWidget *parent = nullptr)
    {
        auto dialog = std::make_unique<QDialogBorderless>(parent, QDialogButtonBox::Ok);
        dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
        dialog->setTitle(QStringLiteral("Patch list"));
        dialog->setContentWidget(content(QSize(300, 200)));
        dialog->setResizable(true);
        dialog->setModal(false);
        return dialog;
    }

    // A screen point on the title bar, 40 pixels from its left end and halfway down. With the
    // dialog at (200, 150) and a bar 30 high at its top left, that is (240, 165). It holds only
    // until the dialog moves, so it is worked out anew for each press.
    QPoint titlePoint(QDialogBorderless *dialog)
    {
        return xGeometry(dialog).topLeft() + dialog->titleBar()->mapTo(dialog, QPoint(40, dialog->titleBar()->height() / 2));
    }

private slots:
    void initTestCase()
    {
        // Both are needed: Qt running on xcb and the variable set. Its value does not matter.
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !qEnvironmentVariableIsSet("ZEN_WINDOW_MANAGER"))
            ZEN_SKIP_WITHOUT("xserver", "needs an X server with a window manager: run through realwindow/run.sh");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QSKIP("needs xdotool (scripts/install-deps.sh)");
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }

    // Runs while m_dir still exists; the folder goes later, with the test object.
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void titleDragMoves()
    {
        auto dialog = resizableDialog();
        dialog->move(200, 150);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        // Measured rather than taken from move(), as the window manager may put the window
        // elsewhere.
        const QPoint start = xGeometry(dialog.get()).topLeft();
        drag(titlePoint(dialog.get()), QPoint(100, 50));
        QTRY_COMPARE(xGeometry(dialog.get()).topLeft(), start + QPoint(100, 50));
        // Qt learns of the move from a later event, so its own position is polled separately from
        // the server's.
        QTRY_COMPARE(dialog->pos(), start + QPoint(100, 50));
    }

    void cornerDragResizes()
    {
        auto dialog = resizableDialog();
        dialog->move(150, 120);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        const QRect before = xGeometry(dialog.get());
        // Two pixels inside the bottom right corner: for a 300 by 200 dialog, the point (298, 198)
        // from its top left.
        drag(before.topLeft() + QPoint(before.width() - 2, before.height() - 2), QPoint(60, 40));
        QTRY_COMPARE(dialog->size(), before.size() + QSize(60, 40));
        // The top left must stay put; only the size may grow.
        QCOMPARE(xGeometry(dialog.get()), QRect(before.topLeft(), before.size() + QSize(60, 40)));
    }

    void messageBoxKeepsItsSize()
    {
        QBorderlessMessageBox box(nullptr, QStringLiteral("Warning"), QStringLiteral("Fixed size."),
                                  QDialogButtonBox::Ok);
        box.setModal(false);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        settle();
        const QSize size = box.size();
        // The same drag that enlarges the dialog in cornerDragResizes(). No polling follows, since
        // nothing should change and drag() has already settled after the release.
        drag(xGeometry(&box).topLeft() + QPoint(box.width() - 2, box.height() - 2), QPoint(60, 40));
        QCOMPARE(box.size(), size);
        QCOMPARE(xGeometry(&box).size(), size);
    }

    void captionDoubleClickMaximizes()
    {
        auto dialog = resizableDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        pointerTo(titlePoint(dialog.get()));
        // Both clicks go in one command, 80 ms apart. Starting the program twice could stretch the
        // gap beyond the double-click time.
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("80"), QStringLiteral("1")});
        QTRY_VERIFY(dialog->isMaximized());
        QCOMPARE(dialog->maximizeButton()->toolTip(), QStringLiteral("Show Normal"));
        QVERIFY(!dialog->maximizeButton()->property("isMaximizeIcon").toBool());
    }

    void placeIsRememberedUnlessCtrl()
    {
        QWidget parent;
        parent.setGeometry(100, 100, 700, 500);
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        // The parent also owns these dialogs, so the pointer must be destroyed before it.
        // Declaring the dialog after the parent sees to that.
        const auto make = [&parent] {
            auto dialog = std::make_unique<QDialogBorderless>(&parent, QDialogButtonBox::Ok);
            dialog->setTitle(QStringLiteral("Fixture Properties"));
            dialog->setSaveGeometry(true);
            dialog->setContentWidget(content(QSize(200, 100)));
            dialog->setModal(false);
            return dialog;
        };
        auto dialog = make();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        settle();
        // The starting place with nothing remembered yet; the later checks all measure from it.
        const QPoint centred = xGeometry(dialog.get()).topLeft();
        drag(titlePoint(dialog.get()), QPoint(120, 60));
        QTRY_COMPARE(xGeometry(dialog.get()).topLeft(), centred + QPoint(120, 60));
        QTRY_COMPARE(dialog->pos(), centred + QPoint(120, 60));
        dialog->hide();

        // A new object with the same title, so the moved place can only come from something kept
        // outside the first dialog.
        dialog = make();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_COMPARE(xGeometry(dialog.get()).topLeft(), centred + QPoint(120, 60));
        dialog->hide();

        // Ctrl held while it opens: back in the middle of its parent.
        dialog = make();
        // Ctrl is released straight after show(), ahead of the checks: a failing check returns at
        // once and would leave the key pressed in the X server for the tests that follow.
        xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
        dialog->show();
        xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QTRY_COMPARE(xGeometry(dialog.get()).topLeft(), centred);
    }

    void mainFrameMovesAndResizes()
    {
        QPXR5MainWindowBorderless frame(QStringLiteral("Zentrova5"));
        frame.setMainWidget(content(QSize(400, 300)));
        frame.setGeometry(100, 100, 600, 400);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        settle();
        const QPoint start = xGeometry(&frame).topLeft();
        // The frame is grabbed at a fixed point, 60 pixels in and 15 down, as titlePoint() takes
        // only a QDialogBorderless.
        drag(start + QPoint(60, 15), QPoint(100, 50));
        QTRY_COMPARE(xGeometry(&frame).topLeft(), start + QPoint(100, 50));
        const QSize size = frame.size();
        // The corner is measured again because the frame has just moved.
        drag(xGeometry(&frame).topLeft() + QPoint(frame.width() - 2, frame.height() - 2), QPoint(60, 40));
        QTRY_COMPARE(frame.size(), size + QSize(60, 40));
    }
};

ZEN_TEST_MAIN(tst_RealWindow)
#include "tst_RealWindow.moc"
