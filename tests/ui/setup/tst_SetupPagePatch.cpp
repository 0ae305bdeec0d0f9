#include "ui/main/MainWindowRig.h"

#include "CFPXFixture.h"
#include "CFixture.h"
#include "QControlFixtureList.h"
#include "QControlPatchGrid.h"
#include "QSetupGridWidget.h"
#include "QFixtureMenuWidget.h"
#include "QProfileWidget.h"
#include "QSetupWidget.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUndoStack>

// PATCH on the SETUP page of the real window: one undo entry, the project
// marked changed, the page's list and the panel's next address refreshed
// through the window.
class tst_SetupPagePatch : public QObject
{
    Q_OBJECT

    MainWindowRig m_rig;

private slots:
    void initTestCase()
    {
        QVERIFY(m_rig.dir.isValid());
        m_rig.setUp();
    }
    void cleanupTestCase() { m_rig.tearDown(); }

    void patchFromTheLibraryPanel()
    {
        QVERIFY(m_rig.start());
        QZentrova5MainWindow *window = m_rig.window;
        window->createNewProject();
        window->setActivePage(QZentrova5MainWindow::SetupPage);
        undoStackClear();
        window->setWindowModified(false);
        QSetupWidget *page = window->setupWidget();
        QFixtureMenuWidget *panel = page->libraryPanel();
        QControlFixtureList *list = panel->profileWidget()->fixtureList();
        list->setAnimated(false);

        const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("rgbparplain"), 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        list->expand(hits.first().parent());
        list->scrollTo(hits.first());
        QCoreApplication::processEvents();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(hits.first()).center());
        QVERIFY(panel->selectedProfile());
        QCOMPARE(panel->startingAddress(), 1);

        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);
        QVERIFY(m_rig.boxes.isEmpty());
        QCOMPARE(CZentrova5Project::instance()->GetFixtureCount(), 1);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(window->isWindowModified());
        QCOMPARE(page->fixtureList()->count(), 1);
        // Three channels of the profile's first mode are taken now.
        QCOMPARE(panel->startingAddress(), 4);
        QCOMPARE(panel->fixtureNumber(), 2);

        undoStack()->undo();
        QCOMPARE(CZentrova5Project::instance()->GetFixtureCount(), 0);
        QCOMPARE(panel->startingAddress(), 1);
        undoStackClear();
    }

    // The grid page on the page's right: a drop patches through the page, a
    // click selects in the project, the selectors keep one universe.
    void gridOnTheSetupPage()
    {
        QVERIFY(m_rig.start());
        QZentrova5MainWindow *window = m_rig.window;
        window->createNewProject();
        window->setActivePage(QZentrova5MainWindow::SetupPage);
        undoStackClear();
        window->setWindowModified(false);
        QSetupWidget *page = window->setupWidget();
        QSetupGridWidget *gridPage = page->gridPage();
        QVERIFY(gridPage->isVisibleTo(window));
        QControlPatchGrid *grid = gridPage->patchGrid();
        CZentrova5Project *project = CZentrova5Project::instance();

        CFPXFixture *profile = project->GetProfile(QStringLiteral("_imported/RgbParPlain.fpx2"), 0);
        QVERIFY(profile);
        const int channels = profile->channelCount(CFPXFixture::CurrentMode);
        QMimeData data;
        const quint64 address = quint64(quintptr(profile));
        data.setData(QStringLiteral("FPXFixture"), QByteArray(reinterpret_cast<const char *>(&address), 8));
        QVERIFY(grid->acceptProfileDrag(&data, this));
        const QPoint at = grid->cellRect(512).center();
        QDragMoveEvent move(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(grid)->event(&move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        static_cast<QObject *>(grid)->event(&drop);
        QCOMPARE(project->GetFixtureCount(), 1);
        CFixture *fixture = project->GetFixtures().first();
        QCOMPARE(int(fixture->addr()->address), 513 - channels);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(window->isWindowModified());

        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(512).center());
        QCOMPARE(project->selectedFixtures(), (QList<CFixture *>{fixture}));
        // The page handed the show's selection back.
        QCOMPARE(grid->selection(), (QList<CFixture *>{fixture}));

        gridPage->universeComboBox()->setCurrentIndex(2);
        QCOMPARE(page->universeIndex(), 2);
        QCOMPARE(page->libraryPanel()->universeComboBox()->currentIndex(), 2);
        QCOMPARE(grid->universe(), 3);
        page->libraryPanel()->universeComboBox()->setCurrentIndex(0);
        QCOMPARE(gridPage->universeComboBox()->currentIndex(), 0);

        grid->deleteAction()->trigger();
        QCOMPARE(project->GetFixtureCount(), 0);
        QVERIFY(!window->isBusyIndicatorShown());
        QCOMPARE(undoStack()->count(), 2);
        undoStackClear();
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_SetupPagePatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SetupPagePatch.moc"
