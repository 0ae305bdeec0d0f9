/*
 * Patches fixtures through the SETUP page of the main window and checks what follows in the
 * project, the undo stack, the groups, the list, the grid and the DMX output. Some cases click or
 * drop as a user would; the table-driven ones call the page's onFixtureAdded directly with
 * profiles written on the spot. The cases share one rig and the program's stored settings, so a
 * case begins by restarting the window with a new project and emptying the undo stack, and sets or
 * removes the stored group answer before it patches. Undo counts checked in a case are therefore
 * its own.
 */
#include "ui/main/MainWindowRig.h"
#include "SetupLibraryFixtures.h"

#include "CFPXFixture.h"
#include "CDmxFixture.h"
#include "CFixture.h"
#include "CFixtureGroup.h"
#include "FixtureGroupCommands.h"
#include "QControlPatchList.h"
#include "QSetupListWidget.h"
#include "QControlFixtureList.h"
#include "QControlPatchGrid.h"
#include "QSetupGridWidget.h"
#include "QFixtureMenuWidget.h"
#include "QProfileWidget.h"
#include "QSetupLimitationsWidget.h"
#include "QSetupWidget.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <QComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QUndoStack>

// PATCH on the SETUP page of the real window: one undo entry, the project
// marked changed, the page's list and the panel's next address refreshed
// through the window.
class tst_SetupPagePatch : public QObject
{
    Q_OBJECT

    MainWindowRig m_rig;
    // Three states matter to the cases: stored true makes a group, stored false makes none, and a
    // missing key lets the question come up.
    const QString AskGroupKey = QStringLiteral("StartupPreferences/DoNotShowDisplayWarnings");

    // A profile file beside the rig's settings, read by its full path.
    CFPXFixture *profileFile(const QString &name, int channels, int type = 3)
    {
        // The document is written with type 3 and the attribute is swapped as text for another
        // one, so type 3 leaves it unchanged. A name used again overwrites its file, because
        // WriteOnly truncates.
        QByteArray xml = setuplibrary::profileDocument({channels});
        xml.replace("FPXFIXTTYPE=\"3\"", "FPXFIXTTYPE=\"" + QByteArray::number(type) + "\"");
        const QString path = m_rig.dir.filePath(name + QStringLiteral(".fpx2"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) <= 0)
            return nullptr;
        file.close();
        return CZentrova5Project::instance()->GetProfile(path, 0);
    }

    // Gives a case an empty project on the SETUP page. The undo stack and the recorded boxes are
    // cleared last, so nothing from the setup is counted. Returns null when the window does not
    // start, which callers check before going on.
    QZentrova5MainWindow *freshWindow()
    {
        if (!m_rig.start())
            return nullptr;
        QZentrova5MainWindow *window = m_rig.window;
        window->createNewProject();
        window->setActivePage(QZentrova5MainWindow::SetupPage);
        undoStackClear();
        m_rig.boxes.clear();
        return window;
    }

    // A group made before the case, its tab current.
    void addGroup(QZentrova5MainWindow *window, const QString &name)
    {
        pushUndoCommand(new AddFixturesGroupCommand(name, -1, nullptr, window));
        // With the stack emptied the group cannot be undone, so a later undo takes back the patch
        // alone and this group stays.
        undoStackClear();
    }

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
        // Cleared so that the modified flag seen after PATCH can only come from the patch.
        window->setWindowModified(false);
        QGlobalIni().setValue(AskGroupKey, false);
        QSetupWidget *page = window->setupWidget();
        QFixtureMenuWidget *panel = page->libraryPanel();
        QControlFixtureList *list = panel->profileWidget()->fixtureList();
        list->setAnimated(false);

        const QModelIndexList hits = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                          QStringLiteral("rgbparplain"), 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(hits.size(), 1);
        // The row must be expanded, scrolled to and laid out before visualRect gives a point that
        // a click can hit.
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
        QCOMPARE(page->listPage()->patchList()->model()->rowCount(), 1);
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
        QGlobalIni().setValue(AskGroupKey, false);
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
        // Channel 512 is the last of the universe, so the block has to be moved back to fit and
        // ends there. With n channels it starts at 513 - n; three channels would take 510 to 512.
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

        // The clicked cell is the last channel of the fixture, not its first, so the grid has to
        // find the fixture by its whole block.
        QTest::mouseClick(grid, Qt::LeftButton, Qt::NoModifier, grid->cellRect(512).center());
        QCOMPARE(project->selectedFixtures(), (QList<CFixture *>{fixture}));
        // The page handed the show's selection back.
        QCOMPARE(grid->selection(), (QList<CFixture *>{fixture}));

        // Combo boxes and universeIndex() count from 0 and the grid from 1, so index 2 is universe
        // 3. The change is made once on the grid's selector and once on the panel's to show that
        // both directions work.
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
    void patchTable_data()
    {
        // taken is the address of a six-channel blocker, with 0 for none. address, number and
        // index are passed to the page, and placed lists the expected start addresses counted
        // through the universes. An empty placed means that the patch is refused.
        QTest::addColumn<int>("universes");
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("index");
        QTest::addColumn<QList<int>>("placed");
        QTest::addColumn<int>("firstNumber");
        QTest::newRow("address 0") << 1 << 0 << 0 << 1 << 1 << QList<int>{} << 0;
        // Ten channels from 505 would end at 514, past the end of the universe. Having a second
        // universe does not help the first block.
        QTest::newRow("first block past 512") << 2 << 0 << 505 << 3 << 1 << QList<int>{} << 0;
        // The blocker covers 25 to 30 and the block 21 to 30, so they overlap although 21 itself
        // is free.
        QTest::newRow("first block taken") << 1 << 25 << 21 << 1 << 1 << QList<int>{} << 0;
        // Blocks at 1 and 11 fit; the third, 21 to 30, meets the blocker at 25 and ends the batch
        // with two of four.
        QTest::newRow("stops at a taken block") << 1 << 25 << 1 << 4 << 1 << QList<int>{1, 11} << 1;
        // After 501 to 510 two channels are left, too few for ten, so the second block opens
        // universe 2 at address 1, which counts as 513.
        QTest::newRow("into the next universe") << 2 << 0 << 501 << 2 << 5 << QList<int>{501, 513} << 5;
        // An index of -1 asks for the next number, 8 after the blocker's 7.
        QTest::newRow("next number") << 1 << 25 << 1 << 1 << -1 << QList<int>{1} << 8;
        // 51 blocks of ten fill 1 to 510. The remaining two channels hold no block, so 9 of the 60
        // are left out.
        QList<int> full;
        for (int address = 1; address <= 501; address += 10)
            full << address;
        QTest::newRow("one universe fills") << 1 << 0 << 1 << 60 << 1 << full << 1;
    }
    // A 10-channel profile through the page's patch: the first block must
    // be free, the batch stops where the command says, one undo takes all.
    void patchTable()
    {
        QFETCH(int, universes);
        QFETCH(int, taken);
        QFETCH(int, address);
        QFETCH(int, number);
        QFETCH(int, index);
        QFETCH(QList<int>, placed);
        QFETCH(int, firstNumber);
        QZentrova5MainWindow *window = freshWindow();
        QVERIFY(window);
        QGlobalIni().setValue(AskGroupKey, true);
        CZentrova5Project *project = CZentrova5Project::instance();
        project->SetUniverseCount(universes);
        // The patch command stops at the highest universe the program
        // offers.
        CFixtureAddr::setUniverseMaximum(universes);
        CFPXFixture *profile = profileFile(QStringLiteral("bar"), 10);
        QVERIFY(profile);
        CDmxFixture *blocker = nullptr;
        if (taken > 0) {
            blocker = new CDmxFixture(profileFile(QStringLiteral("Six"), 6));
            blocker->setIndex(7);
            blocker->setAddress(CDmxAddr(quint16(taken), 1));
            // Added straight to the project, not through the page, so it leaves no undo entry; the
            // page is refreshed below to take it in.
            project->AddFixture(blocker);
            project->firstFixtureGroup()->append(blocker);
        }
        QSetupWidget *page = window->setupWidget();
        page->refreshView();
        const int before = project->GetFixtureCount();
        const int groups = project->fixtureGroupCount();

        // Put in place before the patch, because a message would come up inside the call. It also
        // records the texts shown.
        setuplibrary::MessageAnswer answer(QDialogButtonBox::Ok);
        page->onFixtureAdded(profile, CDmxAddr(quint16(address), 1), number, index);
        if (placed.isEmpty()) {
            QCOMPARE(answer.texts, QStringList{QStringLiteral(
                                       "Cannot patch. There are not enough channels available in this universe.")});
            QCOMPARE(undoStack()->count(), 0);
            QCOMPARE(project->GetFixtureCount(), before);
            // The maximum is static and would carry over to other cases, so it goes back to 100
            // here and at the end of the other path.
            CFixtureAddr::setUniverseMaximum(100);
            return;
        }
        QVERIFY(answer.texts.isEmpty());
        QList<int> linear;
        QList<int> numbers;
        for (CFixture *fixture : project->GetFixtures()) {
            if (fixture == blocker)
                continue;
            // One running number across universes: universe 2, address 1 becomes 512 + 1 = 513.
            linear << (fixture->addr()->universe - 1) * 512 + fixture->addr()->address;
            numbers << fixture->index();
        }
        QCOMPARE(linear, placed);
        QCOMPARE(numbers.first(), firstNumber);
        // The stored yes adds one group, named after the profile and made current. As it comes
        // last, its index equals the old count.
        QCOMPARE(project->fixtureGroupCount(), groups + 1);
        QCOMPARE(project->fixtureGroupAt(groups)->name(), QStringLiteral("bar"));
        QCOMPARE(window->currentFixtureGroupIndex(), groups);
        QVERIFY(!window->isBusyIndicatorShown());
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Patch Fixtures"));
        QCOMPARE(page->listPage()->patchList()->model()->rowCount(), project->GetFixtureCount());
        // A single undo has to remove the fixtures and the group together; the blocker remains.
        undoStack()->undo();
        QCOMPARE(project->GetFixtureCount(), before);
        QCOMPARE(project->fixtureGroupCount(), groups);
        undoStackClear();
        CFixtureAddr::setUniverseMaximum(100);
    }

    void groupOfThePatch_data()
    {
        // groups are made before the patch and follow the project's first group, so A and B have
        // indexes 1 and 2. An invalid stored means no stored answer. target is the group expected
        // to be current afterwards; with 0 the fixtures' group is not checked.
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<int>("current");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<int>("target");
        QTest::addColumn<int>("size");
        QTest::newRow("current group of the profile's name")
            << 3 << QStringList{QStringLiteral("spot")} << 1 << QVariant() << false << false
            << QStringLiteral("spot") << 1 << 30;
        QTest::newRow("stored yes") << 3 << QStringList{} << 0 << QVariant(true) << false << false
                                    << QStringLiteral("spot") << 1 << 30;
        // The prepared answer is the opposite of the stored one: if the question came up, the
        // remembered decision would turn out true instead of false.
        QTest::newRow("stored no") << 3 << QStringList{} << 0 << QVariant(false) << true << false << QString() << 0
                                   << 30;
        QTest::newRow("no keeps the current group")
            << 3 << QStringList{QStringLiteral("A"), QStringLiteral("B")} << 2 << QVariant() << false << true
            << QStringLiteral("B") << 2 << 30;
        QTest::newRow("yes makes one") << 3 << QStringList{} << 0 << QVariant() << true << true
                                       << QStringLiteral("spot") << 1 << 30;
        // Types 11 and 10 name the group Matrix and Strip instead of after the profile; the
        // strip's fixtures also get size 10 where the other rows get 30.
        QTest::newRow("matrix") << 11 << QStringList{} << 0 << QVariant(true) << false << false
                                << QStringLiteral("Matrix") << 1 << 30;
        QTest::newRow("strip") << 10 << QStringList{} << 0 << QVariant(true) << false << false
                               << QStringLiteral("Strip") << 1 << 10;
    }
    // The group question: skipped for a current group of the same name or
    // a stored answer, its decision remembered either way.
    void groupOfThePatch()
    {
        QFETCH(int, type);
        QFETCH(QStringList, groups);
        QFETCH(int, current);
        QFETCH(QVariant, stored);
        QFETCH(bool, answerYes);
        QFETCH(bool, asked);
        QFETCH(QString, groupName);
        QFETCH(int, target);
        QFETCH(int, size);
        QZentrova5MainWindow *window = freshWindow();
        QVERIFY(window);
        CZentrova5Project *project = CZentrova5Project::instance();
        for (const QString &name : groups)
            addGroup(window, name);
        window->setCurrentFixtureGroupIndex(current);
        QCOMPARE(window->currentFixtureGroupIndex(), current);
        if (stored.isValid())
            QGlobalIni().setValue(AskGroupKey, stored);
        else
            QGlobalIni().remove(AskGroupKey);
        CFPXFixture *profile = profileFile(QStringLiteral("spot"), 4, type);
        QVERIFY(profile);

        setuplibrary::MessageAnswer answer(answerYes ? QDialogButtonBox::Yes : QDialogButtonBox::No);
        window->setupWidget()->onFixtureAdded(profile, CDmxAddr(1, 1), 2, 1);
        QCOMPARE(answer.titles, asked ? QStringList{QStringLiteral("NEW GROUP")} : QStringList());
        QCOMPARE(project->GetFixtureCount(), 2);
        // The decision is kept under a second key. A stored answer decides its value, otherwise
        // the prepared one does; the first row, which is not asked, expects false.
        QCOMPARE(m_rig.setting(QStringLiteral("StartupPreferences/CreateGroupWithFixture")).toBool(),
                 stored.isValid() ? stored.toBool() : answerYes);
        for (CFixture *fixture : project->GetFixtures())
            QCOMPARE(fixture->size(), size);
        QCOMPARE(window->currentFixtureGroupIndex(), target);
        if (target > 0) {
            const CFixtureGroup *group = project->fixtureGroupAt(target);
            QCOMPARE(group->name(), groupName);
            for (CFixture *fixture : project->GetFixtures())
                QVERIFY(project->groupsContaining(fixture).contains(const_cast<CFixtureGroup *>(group)));
        }
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(project->GetFixtureCount(), 0);
        // Only the group made by the patch goes. The project's first group and those added before
        // the patch remain.
        QCOMPARE(project->fixtureGroupCount(), 1 + groups.size());
        undoStackClear();
        // Removed so that the answer of this row does not reach a later one.
        QGlobalIni().remove(AskGroupKey);
    }

    // The list follows the show: rebuilt after a patch while GRID shows, a
    // click there reaches the show's selection and comes back as fixture
    // rows; the universe chosen in the panel reaches the grid.
    void listPageOnTheSetupPage()
    {
        QZentrova5MainWindow *window = freshWindow();
        QVERIFY(window);
        QGlobalIni().setValue(AskGroupKey, false);
        CZentrova5Project *project = CZentrova5Project::instance();
        project->SetUniverseCount(4);
        QSetupWidget *page = window->setupWidget();
        QCOMPARE(page->currentTab(), int(QSetupWidget::GridTab));
        QVERIFY(!page->listPage()->isVisibleTo(window));
        CFPXFixture *profile = profileFile(QStringLiteral("Spot"), 16);
        page->onFixtureAdded(profile, CDmxAddr(1, 1), 2, 1);
        QControlPatchList *list = page->listPage()->patchList();
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("U1: 001 - 016"));

        QTest::mouseClick(page->tabButton(QSetupWidget::ListTab), Qt::LeftButton);
        QCOMPARE(page->currentTab(), int(QSetupWidget::ListTab));
        QVERIFY(page->listPage()->isVisibleTo(window));
        QVERIFY(!page->gridPage()->isVisibleTo(window));
        QVERIFY(page->tabButton(QSetupWidget::ListTab)->isChecked());
        QCoreApplication::processEvents();
        list->setAnimated(false);
        // Connected after the patch, so only what the click causes is counted.
        QSignalSpy spy(list, SIGNAL(selectionChanged(QList<CFixture *>)));
        list->expand(list->model()->index(1, 0));
        // The click lands on a child row, the fourth below the second fixture, not on the
        // fixture's own row. The selection must still come back as the one top-level row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(3, 0, list->model()->index(1, 0))).center());
        CFixture *second = project->GetFixtures().at(1);
        QCOMPARE(project->selectedFixtures(), (QList<CFixture *>{second}));
        QCOMPARE(spy.count(), 1);
        const QModelIndexList rows = list->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QVERIFY(!rows.first().parent().isValid());
        QCOMPARE(rows.first().row(), 1);

        QTest::mouseClick(page->tabButton(QSetupWidget::GridTab), Qt::LeftButton);
        QVERIFY(page->gridPage()->isVisibleTo(window));
        page->libraryPanel()->universeComboBox()->setCurrentIndex(2);
        QCOMPARE(page->gridPage()->universeComboBox()->currentIndex(), 2);
        QCOMPARE(page->gridPage()->patchGrid()->universe(), 3);
        page->gridPage()->universeComboBox()->setCurrentIndex(0);
        QCOMPARE(page->libraryPanel()->universeComboBox()->currentIndex(), 0);

        page->initPage();
        QCOMPARE(page->currentTab(), int(QSetupWidget::GridTab));
        QVERIFY(page->tabButton(QSetupWidget::GridTab)->isChecked());
        undoStackClear();
    }

    // "Turn beam on" on the panel drives the output while SETUP shows, and
    // entering SETUP again forgets it.
    void beamTestOnTheOutput()
    {
        QZentrova5MainWindow *window = freshWindow();
        QVERIFY(window);
        QGlobalIni().setValue(AskGroupKey, false);
        CZentrova5Project *project = CZentrova5Project::instance();
        const QString path = m_rig.dir.filePath(QStringLiteral("Head.fpx2"));
        // QFile::copy does not overwrite, so a file of that name has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(QStringLiteral(ZEN_TEST_DATA "/../../../patch/data/beams/Head16.xml"), path));
        CFPXFixture *profile = project->GetProfile(path, 0);
        QVERIFY(profile);
        QSetupWidget *page = window->setupWidget();
        page->onFixtureAdded(profile, CDmxAddr(1, 1), 1, 1);
        QCOMPARE(project->GetFixtures().size(), 1);
        CFixture *head = project->GetFixtures().first();
        window->onSetupSelectionChanged({head});

        QSetupLimitationsWidget *panel = page->limitationsPanel();
        QVERIFY(panel->beamOnAction()->isEnabled());
        // A toolbar makes its own button for an action. It is found by its default action so that
        // a real click is tested and not just trigger().
        QToolButton *button = nullptr;
        for (QToolButton *candidate : panel->toolBar()->findChildren<QToolButton *>()) {
            if (candidate->defaultAction() == panel->beamOnAction())
                button = candidate;
        }
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The profile's dimmer is its seventh channel.
        const int dimmerChannel = 6;
        project->computeScenes();
        project->CalculateDmx();
        // The fixture starts at address 1 of universe 1, so its seventh channel is byte 6 of the
        // first buffer. The cast to quint8 keeps 255 from reading as -1 where the byte is signed.
        // Scenes are computed first, then the DMX values, before the buffer is read.
        QCOMPARE(int(quint8(project->universeBuffers().buffers.at(0).at(dimmerChannel))), 255);

        window->setActivePage(QZentrova5MainWindow::ControlPage);
        window->setActivePage(QZentrova5MainWindow::SetupPage);
        QVERIFY(project->setupPageData().isEmpty());
        // The output is computed again before it is read, so the 0 shows the new state and not the
        // earlier 255.
        project->computeScenes();
        project->CalculateDmx();
        QCOMPARE(int(quint8(project->universeBuffers().buffers.at(0).at(dimmerChannel))), 0);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Set before the application is created, because Qt chooses its platform plugin then. The test
    // so runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_SetupPagePatch test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_SetupPagePatch.moc"
