#include "ui/main/MainWindowRig.h"

#include "QControlFixtureList.h"
#include "QFixtureMenuWidget.h"
#include "QProfileWidget.h"
#include "QSetupWidget.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QListWidget>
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
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_SetupPagePatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SetupPagePatch.moc"
