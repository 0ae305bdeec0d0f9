/*
 * Runs two drag and drop tests with the X server's own pointer, moved by the xdotool program. The
 * same executable plays both sides of the foreign drag: started with "--offer" it becomes a small
 * source window, otherwise it runs the tests. The two processes talk over the child's standard
 * output, first "ready x y" with the point to press, then "dropped n" with the result. Both tests
 * end in xdotoolDrag(), which keeps the event loop turning while the pointer moves, and then look
 * at what the page's fixtureAdded signal recorded.
 */
#include "../PatchGridRig.h"

#include "QControlFixtureList.h"
#include "QControlPatchGrid.h"
#include "QFixtureMenuWidget.h"
#include "QProfileWidget.h"
#include "QSetupGridWidget.h"
#include "QZentrova5Style.h"
#include "ZenTestMain.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

// QSignalSpy keeps signal arguments as QVariant, which needs these types declared here and
// registered in initTestCase() before a spy is made.
Q_DECLARE_METATYPE(CDmxAddr)
Q_DECLARE_METATYPE(CFPXFixture *)

namespace {

// The other program of the foreign drag: a window that offers
// "FPXFixture" with eight bytes of its own when pressed.
class ForeignOffer : public QWidget
{
public:
    ForeignOffer()
    {
        setWindowTitle(QStringLiteral("Foreign offer"));
        resize(160, 120);
    }

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        // The drag takes over the mime data, and Qt deletes the drag itself once it is done, so
        // neither is deleted here.
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(QStringLiteral("FPXFixture"), QByteArray("\x10\x32\x54\x76\x98\xba\xdc\xfe", 8));
        drag->setMimeData(data);
        // Blocks in a loop of its own until the button is released, so the line printed below
        // always reports a finished drag.
        const Qt::DropAction action = drag->exec(Qt::MoveAction | Qt::CopyAction);
        std::printf("dropped %d\n", int(action));
        // Output into a pipe is buffered in blocks; without the flush the parent would wait in
        // vain for the line.
        std::fflush(stdout);
    }
};

int runForeignOffer(int argc, char **argv)
{
    QApplication app(argc, argv);
    ForeignOffer window;
    window.move(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt());
    window.show();
    // Without a "ready" line the parent's wait runs out and its test fails.
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    // The centre is measured, not worked out from the requested position, because a window manager
    // may place the window elsewhere.
    const QPoint centre = window.mapToGlobal(window.rect().center());
    std::printf("ready %d %d\n", centre.x(), centre.y());
    std::fflush(stdout);
    return app.exec();
}

// Presses at one point, moves in steps to the other, releases: the server's
// own pointer, so Qt sees a drag like a person's.
bool xdotoolDrag(const QPoint &from, const QPoint &to)
{
    QStringList arguments{"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3",
                          "mousedown", "1"};
    for (int step = 1; step <= 10; ++step) {
        // Multiplied before it is divided, so step 10 lands exactly on the target. From x 100 to
        // 400 the stops are 130, 160 and so on up to 400.
        const QPoint at = from + (to - from) * step / 10;
        arguments << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.1";
    }
    // One more pixel at the target gives the grid another move event before the release.
    arguments << "mousemove" << QString::number(to.x() + 1) << QString::number(to.y()) << "sleep" << "0.3"
              << "mouseup" << "1";
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted())
        return false;
    // The drag's own loop runs inside this one.
    QElapsedTimer clock;
    clock.start();
    // Waits by handling events. A blocking wait would keep this program's widgets from seeing the
    // press, the moves and the drop.
    while (xdotool.state() != QProcess::NotRunning && clock.elapsed() < 20000)
        QTest::qWait(20);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}

} // namespace

// Drags under a real X server: a profile row of the library tree onto the
// grid patches there; "FPXFixture" offered by another program is refused.
class tst_RealDrag : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    PatchGridRig m_rig;

private slots:
    void initTestCase()
    {
        qRegisterMetaType<CDmxAddr>();
        qRegisterMetaType<CFPXFixture *>();
        m_style = new QZentrova5Style;
    }
    void cleanupTestCase()
    {
        // Releases the project and library before the style goes. The rig's destructor calls
        // endCase() again, which then finds nothing left to release.
        m_rig.endCase();
        delete m_style;
    }
    void init() { m_rig.startCase(); }

    void profileRowOntoChannel100()
    {
        QVERIFY(setuplibrary::writeProfile(m_rig.library->path(), QStringLiteral("Brand/Spot.fpx2"), {4}));
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        auto *panel = new QFixtureMenuWidget(&window);
        panel->setFixedWidth(300);
        auto *page = new QSetupGridWidget(&window);
        layout->addWidget(panel);
        layout->addWidget(page);
        window.move(0, 0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QControlFixtureList *list = panel->profileWidget()->fixtureList();
        // Without the animation the rows are at their final places right after expandAll(), so the
        // position read below is the one pressed.
        list->setAnimated(false);
        list->expandAll();
        // The match is case sensitive: the row reads "spot" although the file is Spot.fpx2. It has
        // to search recursively because the row lies below its folder.
        const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("spot"), 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        list->scrollTo(hits.first());
        QCoreApplication::processEvents();
        const QPoint from = list->viewport()->mapToGlobal(list->visualRect(hits.first()).center());
        QControlPatchGrid *grid = page->patchGrid();
        const QPoint to = grid->mapToGlobal(grid->cellRect(100).center());
        QSignalSpy added(page, &QSetupGridWidget::fixtureAdded);
        QVERIFY(xdotoolDrag(from, to));
        // The drop may be handled only after xdotool has ended, so the signal is waited for.
        QTRY_COMPARE(added.count(), 1);
        const CDmxAddr address = added.first().at(1).value<CDmxAddr>();
        QCOMPARE(int(address.address), 100);
        QCOMPARE(int(address.universe), 1);
        // The four channels written into the profile at the top show that the dragged row's
        // profile arrived.
        QCOMPARE(added.first().at(0).value<CFPXFixture *>()->channelCount(CFPXFixture::CurrentMode), 4);
    }

    void foreignPointerIsRefused()
    {
        QSetupGridWidget page;
        page.move(0, 0);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QControlPatchGrid *grid = page.patchGrid();
        QSignalSpy added(&page, &QSetupGridWidget::fixtureAdded);

        QProcess offer;
        // The child reads 960 and 600 as its window position, away from the page's corner at 0,0.
        offer.start(QCoreApplication::applicationFilePath(),
                    zentest::childArguments({QStringLiteral("--offer"), "960", "600"}));
        QVERIFY(offer.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(offer.canReadLine(), 10000);
        const QList<QByteArray> ready = offer.readLine().trimmed().split(' ');
        QCOMPARE(ready.value(0), QByteArray("ready"));
        const QPoint from(ready.value(1).toInt(), ready.value(2).toInt());
        const QPoint to = grid->mapToGlobal(grid->cellRect(100).center());
        QVERIFY(xdotoolDrag(from, to));
        // The other program's drag ends without a drop on the grid.
        QTRY_VERIFY_WITH_TIMEOUT(offer.canReadLine(), 10000);
        // 0 is Qt::IgnoreAction: no target accepted the offer, although its format name is one the
        // grid knows.
        QCOMPARE(offer.readLine().trimmed(), QByteArray("dropped 0"));
        QCOMPARE(added.count(), 0);
        QVERIFY(grid->dropPreview().isEmpty());
        QVERIFY(page.isVisible());
        // The child stays in its event loop after the drag, so it has to be ended from here.
        offer.kill();
        offer.waitForFinished();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Decided before anything else, because a process may have only one QApplication and QTest
    // would read "--offer" as an option of its own. The count of 4 guarantees both coordinates.
    if (argc == 4 && qstrcmp(argv[1], "--offer") == 0)
        return runForeignOffer(argc, argv);
    QApplication app(argc, argv);
    tst_RealDrag test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_RealDrag.moc"
