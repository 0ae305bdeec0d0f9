/*
 * Walks one project through the SETUP page of the main window, from an empty show to a saved and
 * reopened one. The steps build on each other in a single test: the fixture places, the limit and
 * the group count recorded before saving are what the reopened project is compared with. Helpers
 * above the class type into number fields, answer the modal save dialog from a timer and, when
 * ZEN_SETUP_REAL_X is defined, drive the pointer through xdotool. Without that define the drop is
 * made by sending the grid its drag events directly.
 */
#include "ui/main/MainWindowRig.h"
#include "SetupLibraryFixtures.h"

#include "CFPXFixture.h"
#include "CFixture.h"
#include "CFixtureGroup.h"
#include "ProfileLibrary.h"
#include "QControlFixtureList.h"
#include "QControlPatchGrid.h"
#include "QControlPatchList.h"
#include "QControlSearchBox.h"
#include "QFixtureMenuWidget.h"
#include "QGlobalIni.h"
#include "QLimitsSlider.h"
#include "QMatrixWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QProfileWidget.h"
#include "QSetupGridWidget.h"
#include "QSetupLimitationsWidget.h"
#include "QSetupListWidget.h"
#include "QSetupWidget.h"
#include "QSortFixtureProxyModel.h"
#include "QVexIntEdit.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QMenu>
#include <QMimeData>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// Answers the next file dialog with a path (bounded: 2 s).
void setupEndToEndSaveAs(const QString &path, bool *seen)
{
    // The save dialog blocks its caller in a modal loop, so it is answered by a polling timer that
    // has to be started before the dialog is opened. The try counter is shared because this
    // function returns long before the last tick. The caller's flag has to outlive the timer.
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, path, seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog && ++*tries < 200)
            return;
        timer->stop();
        timer->deleteLater();
        if (!dialog)
            return;
        *seen = true;
        dialog->selectFile(path);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    timer->start();
}

// Selects the old text first, so the typed digits replace it instead of joining it: 3 typed after
// a 1 would read 13. Return then commits the number.
void setupEndToEndType(QVexIntEdit *field, int value)
{
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QString::number(value));
    QTest::keyClick(field, Qt::Key_Return);
}

#ifdef ZEN_SETUP_REAL_X
// The server's own pointer: pressed on one point, held over another for a
// while, released on a third (the drag's loop runs inside this wait).
bool setupEndToEndXDrag(const QPoint &from, const QPoint &via, double holdSeconds, const QPoint &to)
{
    QStringList arguments{"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.3",
                          "mousedown", "1"};
    // Two legs of ten steps, 0.1 seconds apart, so the pointer passes through points in between as
    // a hand would. From x 100 to 200, step 3 lies at 130 and step 10 on the target itself.
    for (const QPoint &target : {via, to}) {
        const QPoint start = target == via ? from : via;
        for (int step = 1; step <= 10; ++step) {
            const QPoint at = start + (target - start) * step / 10;
            arguments << "mousemove" << QString::number(at.x()) << QString::number(at.y()) << "sleep" << "0.1";
        }
        if (target == via)
            arguments << "sleep" << QString::number(holdSeconds);
    }
    arguments << "mousemove" << QString::number(to.x() + 1) << QString::number(to.y()) << "sleep" << "0.3"
              << "mouseup" << "1";
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), arguments);
    if (!xdotool.waitForStarted())
        return false;
    QElapsedTimer clock;
    clock.start();
    // qWait keeps the application's events running, which a blocking wait for the process would
    // stop. With a hold of 1.5 seconds the sleeps add up to about 4.1 seconds, well inside the
    // limit of 30.
    while (xdotool.state() != QProcess::NotRunning && clock.elapsed() < 30000)
        QTest::qWait(20);
    return xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0;
}
#endif

} // namespace

// A new user's way through SETUP: search the library, patch with PATCH,
// drop one more on another universe, patch a matrix, limit a dimmer, save,
// start again and open the file from Open Recent.
class tst_SetupEndToEnd : public QObject
{
    Q_OBJECT

    MainWindowRig m_rig;
    std::unique_ptr<setuplibrary::TemporaryLibrary> m_library;

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    QAction *fileAction(const QString &text) const
    {
        for (QAction *action : window()->fileMenu()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Universe and address as text, such as 2.100, to compare fixtures across a restart.
    static QString placeOf(const CFixture *fixture)
    {
        return QStringLiteral("%1.%2").arg(fixture->addr()->universe).arg(fixture->addr()->address);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_rig.dir.isValid());
        m_rig.setUp();
    }
    void cleanupTestCase() { m_rig.tearDown(); }

    void patchSaveAndReopen()
    {
        m_library = std::make_unique<setuplibrary::TemporaryLibrary>();
        // One mode of six channels, from which the addresses further down follow.
        QVERIFY(setuplibrary::writeProfile(m_library->path(), QStringLiteral("Acme/Spot.fpx2"), {6}));
        QVERIFY(m_rig.open());
        // The page's question about groups, answered Yes once for good.
        QGlobalIni().setValue(QStringLiteral("StartupPreferences/DoNotShowDisplayWarnings"), true);
        window()->setActivePage(QZentrova5MainWindow::SetupPage);
        QSetupWidget *page = window()->setupWidget();
        QFixtureMenuWidget *panel = page->libraryPanel();
        QControlFixtureList *tree = panel->profileWidget()->fixtureList();
        tree->rescanLocalLibrary();
        // Without animation a row is at its final place as soon as it is expanded, so visualRect
        // gives a point that can be clicked.
        tree->setAnimated(false);

        // Search, choose, three of them with PATCH in universe 1.
        QTest::keyClicks(panel->profileWidget()->searchBox(), QStringLiteral("spot"));
        // An exact match compares case too, so the tree has to show the name as spot although the
        // file is Spot.fpx2. The search stops at the first hit.
        const QModelIndexList hits = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("spot"), 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        tree->scrollTo(hits.first());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualRect(hits.first()).center());
        QVERIFY(panel->selectedProfile());
        setupEndToEndType(panel->numberEdit(), 3);
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QCOMPARE(project()->GetFixtureCount(), 3);

        // One more dropped on channel 100 of universe 2, reached with Next.
        QSetupGridWidget *gridPage = page->gridPage();
        QControlPatchGrid *grid = gridPage->patchGrid();
#ifdef ZEN_SETUP_REAL_X
        // Held over Next, the drag steps to universe 2 before the drop.
        tree->scrollTo(hits.first());
        QCoreApplication::processEvents();
        const QPoint from = tree->viewport()->mapToGlobal(tree->visualRect(hits.first()).center());
        const QPoint next = gridPage->nextButton()->mapToGlobal(gridPage->nextButton()->rect().center());
        const QPoint to = grid->mapToGlobal(grid->cellRect(100).center());
        QVERIFY(setupEndToEndXDrag(from, next, 1.5, to));
        QTRY_COMPARE(project()->GetFixtureCount(), 4);
        QCOMPARE(grid->universe(), 2);
#else
        QTest::mouseClick(gridPage->nextButton(), Qt::LeftButton);
        QCOMPARE(grid->universe(), 2);
        QMimeData data;
        // The drag data holds the profile's pointer as eight raw bytes, which mean something only
        // inside this process and while the profile exists.
        const quint64 address = quint64(quintptr(panel->selectedProfile()));
        data.setData(QStringLiteral("FPXFixture"), QByteArray(reinterpret_cast<const char *>(&address), 8));
        // What entering with the tree's own drag tells the grid; the drag
        // itself needs a window system (the X11 run of this test has it).
        QVERIFY(grid->acceptProfileDrag(&data, tree));
        const QPoint at = grid->cellRect(100).center();
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        // event() is protected in QWidget but public in QObject; being virtual, it still reaches
        // the grid's own handler. The move comes before the drop, as in a real drag.
        static_cast<QObject *>(grid)->event(&move);
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(grid)->event(&drop);
#endif
        QCOMPARE(project()->GetFixtureCount(), 4);

        // A 4 x 2 RGB matrix from the MATRIX tab, back in universe 1.
        panel->universeComboBox()->setCurrentIndex(0);
        QAbstractButton *matrixTab = panel->tabButtons()->button(QFixtureMenuWidget::MatrixTab);
        QTest::mouseClick(matrixTab, Qt::LeftButton);
        setupEndToEndType(panel->matrixWidget()->widthEdit(), 4);
        QCOMPARE(panel->matrixWidget()->matrixHeight(), 2);
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QCOMPARE(project()->GetFixtureCount(), 5);

        QStringList places;
        for (const CFixture *fixture : project()->GetFixtures())
            places << placeOf(fixture);
        places.sort();
        // Three blocks of six start at 1, 7 and 13, which leaves 19 as the next free address for
        // the matrix. Sorting is by text, so 1.19 stands before 1.7.
        QCOMPARE(places, (QStringList{"1.1", "1.13", "1.19", "1.7", "2.100"}));

        // A dimmer limit on the first fixture, on the limitations panel.
        CFixture *first = project()->GetFixtures().first();
        window()->onSetupSelectionChanged({first});
        QLimitsSlider *slider = page->limitationsPanel()->dimmerSlider();
        QVERIFY(slider->isEnabled());
        // The slider's signals are emitted in the order of a drag: the new value first, then the
        // end of the change.
        emit slider->minValueChanging(0.25f);
        emit slider->valueHasChanged();
        QCOMPARE(first->minDimmer(), 0.25f);
        // The place is kept as text because the restarted project is filled with new fixture
        // objects, so the pointer cannot identify the fixture later.
        const QString firstPlace = placeOf(first);
        const int groups = project()->fixtureGroupCount();
        QVERIFY(groups >= 2);

        // File > Save As, quit, start again, Open Recent.
        const QString saved = m_rig.dir.filePath(QStringLiteral("setup.pxr"));
        bool asked = false;
        setupEndToEndSaveAs(saved, &asked);
        fileAction(QStringLiteral("Save As..."))->trigger();
        QVERIFY(asked);
        QVERIFY(QFileInfo::exists(saved));
        QVERIFY(window()->canQuit());

        QVERIFY(m_rig.start());
        QCOMPARE(project()->GetFixtureCount(), 0);
        window()->recentFileActions().first()->trigger();
        QCOMPARE(project()->GetFixtureCount(), 5);
        QStringList reopened;
        CFixture *limited = nullptr;
        for (CFixture *fixture : project()->GetFixtures()) {
            reopened << placeOf(fixture);
            if (placeOf(fixture) == firstPlace)
                limited = fixture;
        }
        reopened.sort();
        QCOMPARE(reopened, places);
        QVERIFY(limited);
        QCOMPARE(limited->minDimmer(), 0.25f);
        QCOMPARE(project()->fixtureGroupCount(), groups);

        window()->setActivePage(QZentrova5MainWindow::SetupPage);
        // Fetched again, since the earlier pointer came from the window before the restart.
        page = window()->setupWidget();
        QTest::mouseClick(page->tabButton(QSetupWidget::ListTab), Qt::LeftButton);
        QCOMPARE(page->listPage()->patchList()->model()->rowCount(), 5);
        m_library.reset();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    QVexApplication app(argc, argv);
    // Declared after the application, so the test and the rig it holds are destroyed before it.
    tst_SetupEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_SetupEndToEnd.moc"
