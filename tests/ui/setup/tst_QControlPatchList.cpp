/*
 * Checks the patch list against a show that the rig rebuilds for each test. Most tests patch
 * fixtures into the rig's project, let the list build its rows with updateView(true), then read
 * cells through the tree model. Edits are driven by simulated clicks, by setData or by calling the
 * list's slots, and are judged by the fixture, the cell and the shared undo stack together.
 * updateView(false) refreshes in place: it carries limits, names and the stored selection into the
 * view and must neither emit signals nor push commands. Tests that click need the list shown,
 * exposed and without animation first.
 */
#include "PatchGridRig.h"

#include "CChannel.h"
#include "CShow.h"
#include "QControlPatchList.h"
#include "QFixtureTreeItem.h"
#include "QFixtureTreeModel.h"
#include "QSetupListWidget.h"
#include "QWidgetRename.h"
#include "QZentrova5Style.h"
#include "SetupFixtureActions.h"
#include "ZenTestMain.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

// The patch list: the rows and cells of the fixture tree, edits turned into
// commands, the rename rule and the selection between view and show.
class tst_QControlPatchList : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Shared by all tests: init starts it anew for each one, and the exact row, fixture and undo
    // counts below rely on beginning with an empty show and an empty undo stack.
    PatchGridRig m_rig;

    // Channel 0 is a pan channel, the others generic.
    CFPXFixture *panProfile(int channels)
    {
        QByteArray xml = setuplibrary::profileDocument({channels});
        // The replacement works on the literal attribute text that profileDocument writes.
        // QByteArray::replace changes nothing when the text is not found, so a different attribute
        // order or channel name there would leave channel 0 generic without an error here.
        xml.replace("FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Ch0\"", "FPXCHANNELTYPE=\"1\" FPXCHANNELNAME=\"Pan\"");
        QFile file(m_rig.library->path() + QStringLiteral("/pan.fpx2"));
        // A file that can't be written gives a null profile, which the caller has to check before
        // building a fixture on it.
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) <= 0)
            return nullptr;
        // Closing flushes the buffered bytes; GetProfile opens the file by its name and would
        // otherwise risk reading an incomplete document.
        file.close();
        return m_rig.project->GetProfile(QStringLiteral("pan.fpx2"), 0);
    }

    // A channelRow of -1 addresses the fixture's own row; from 0 on it addresses a channel row
    // below it. So (0, -1, 1) is the first fixture's name and (0, 3, 1) the name of its fourth
    // channel.
    QModelIndex cell(const QControlPatchList &list, int fixtureRow, int channelRow, int column)
    {
        // Channel rows hang from the fixture's column 0 index, so this index is the parent
        // whichever column is asked for.
        const QModelIndex fixture = list.model()->index(fixtureRow, 0);
        if (channelRow < 0)
            return list.model()->index(fixtureRow, column);
        return list.model()->index(channelRow, column, fixture);
    }

private slots:
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase()
    {
        // The rig ends its case while the style still exists; the style is deleted last.
        m_rig.endCase();
        delete m_style;
    }
    void init() { m_rig.startCase(); }

    void fixtureAndChannelRows()
    {
        m_rig.project->SetUniverseCount(2);
        m_rig.patch(16, 1, 1, QStringLiteral("Spot"));
        // Three channels from 500 take 500, 501 and 502: the address cell has to show the last
        // channel taken, not the first free one.
        m_rig.patch(3, 500, 2, QStringLiteral("Par"));
        QSetupListWidget page;
        QControlPatchList *list = page.patchList();
        list->updateView(true);
        QAbstractItemModel *model = list->model();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->columnCount(), 11);
        // Address text is universe, first and last channel, both padded to three digits. The last
        // is first + size - 1, here 1 + 16 - 1 = 16.
        QCOMPARE(cell(*list, 0, -1, 0).data().toString(), QStringLiteral("U1: 001 - 016"));
        QCOMPARE(cell(*list, 0, -1, 1).data().toString(), QStringLiteral("1.Spot"));
        // The rig's profile files are named after their channel count, so 16 channels give
        // p16.fpx2.
        QCOMPARE(cell(*list, 0, -1, 2).data().toString(), QStringLiteral("p16.fpx2"));
        QCOMPARE(cell(*list, 1, -1, 0).data().toString(), QStringLiteral("U2: 500 - 502"));
        QCOMPARE(model->rowCount(model->index(0, 0)), 16);
        for (int channel = 0; channel < 16; ++channel)
            QCOMPARE(cell(*list, 0, channel, 0).data().toInt(), channel + 1);
        // The number column counts from 1 while rows and the profile's channel names count from 0:
        // row 3 shows number 4 and the name Ch3.
        QCOMPARE(cell(*list, 0, 3, 1).data().toString(), QStringLiteral("Ch3"));
        // Only the fixture's name opens the rename dialog.
        QVERIFY(model->flags(cell(*list, 0, -1, 1)) & Qt::ItemIsEditable);
        QVERIFY(!(model->flags(cell(*list, 0, 0, 1)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(cell(*list, 0, 0, 4)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(model->flags(cell(*list, 0, -1, 4)) & Qt::ItemIsUserCheckable));
        // The eleven columns are 0 to 10, so column 11 gives an index outside the model, which
        // must carry no flags.
        QVERIFY(!model->flags(model->index(0, 11)));
        // No pan/tilt beam: no values and no boxes in the pan/tilt columns.
        for (int column = 8; column <= 10; ++column) {
            // Both halves matter: a valid check state makes an item view draw a box even when the
            // flag that lets the user tick it is missing.
            QVERIFY(!cell(*list, 0, -1, column).data(Qt::CheckStateRole).isValid());
            QVERIFY(!(model->flags(cell(*list, 0, -1, column)) & Qt::ItemIsUserCheckable));
        }
        // Check cells draw no text.
        QVERIFY(!cell(*list, 0, 0, 4).data(Qt::DisplayRole).isValid());
        // The expected tick is read from the channel instead of being assumed, so the test holds
        // whatever fade setting the profile gives. 2 and 0 are Qt::Checked and Qt::Unchecked.
        const bool fade = m_rig.project->GetFixtures().first()->channelAt(0)->isFade();
        QCOMPARE(cell(*list, 0, 0, 4).data(Qt::CheckStateRole).toInt(), fade ? 2 : 0);
        QCOMPARE(model->headerData(4, Qt::Horizontal, Qt::ToolTipRole).toString(), QStringLiteral("Fade"));
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }

    // The text keeps up to two decimals here and at least one: 0.1234 gives 12.34%, while 0.5
    // gives 50.0% and not 50% or 50.00%.
    void percentText_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << 0.5f << QStringLiteral("50.0%");
        QTest::newRow("fine") << 0.1234f << QStringLiteral("12.34%");
        QTest::newRow("whole") << 1.0f << QStringLiteral("100.0%");
        QTest::newRow("none") << 0.0f << QStringLiteral("0.0%");
    }
    void percentText()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(QFixtureTreeModel::percentText(value), text);
    }

    // Pan and tilt limits win over the dimmer's; other channels show none.
    void rangesOfChannelRows()
    {
        CFPXFixture *profile = panProfile(3);
        QVERIFY(profile);
        auto *fixture = new CDmxFixture(profile);
        fixture->setIndex(1);
        fixture->setAddress(CDmxAddr(1, 1));
        m_rig.project->AddFixture(fixture);
        // The pan limits differ from the dimmer limits at both ends, so each cell tells which pair
        // it was read from.
        fixture->setMinPan(0.1234f);
        fixture->setMaxPan(0.5f);
        fixture->setMinDimmer(0.0f);
        fixture->setMaxDimmer(1.0f);
        // Channel 0 is now both pan and dimmer, which puts the precedence to the test. Channel 1
        // is a dimmer alone, and channel 2 is neither and must leave its cells empty.
        fixture->channelAt(0)->setDimmer(true);
        fixture->channelAt(1)->setDimmer(true);
        fixture->channelAt(2)->setDimmer(false);
        QControlPatchList list;
        list.updateView(true);
        // Column 6 holds the lower limit and column 7 the upper one. Channel 0 shows 12.34% and
        // 50.0% from pan; the dimmer pair would have given 0.0% and 100.0%.
        QCOMPARE(cell(list, 0, 0, 6).data().toString(), QStringLiteral("12.34%"));
        QCOMPARE(cell(list, 0, 0, 7).data().toString(), QStringLiteral("50.0%"));
        QCOMPARE(cell(list, 0, 1, 6).data().toString(), QStringLiteral("0.0%"));
        QCOMPARE(cell(list, 0, 1, 7).data().toString(), QStringLiteral("100.0%"));
        QVERIFY(!cell(list, 0, 2, 6).data().isValid());
        QCOMPARE(cell(list, 0, 0, 6).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

        // A refresh in place follows the limits and the name without a
        // dataChanged, which would become a command.
        QSignalSpy changes(list.model(), &QAbstractItemModel::dataChanged);
        // Both changes go straight to the fixture, past the undo stack. The spy was set up after
        // the rows were built, so what it counts can come from the refresh alone.
        fixture->setMaxDimmer(0.25f);
        fixture->setName(QStringLiteral("Moved"));
        list.updateView(false);
        QCOMPARE(cell(list, 0, 1, 7).data().toString(), QStringLiteral("25.0%"));
        QCOMPARE(cell(list, 0, -1, 1).data().toString(), QStringLiteral("1.Moved"));
        QCOMPARE(changes.count(), 0);
        QCOMPARE(undoStack()->count(), 0);
    }

    // A click on the Fade box becomes one command; its undo clears the tick
    // through the list's own refresh.
    void fadeTickIsACommand()
    {
        CDmxFixture *fixture = m_rig.patch(4, 1);
        // Starting from a known unticked state means the click has to tick the box and the undo
        // has to clear it.
        fixture->channelAt(1)->setFade(false);
        QControlPatchList list;
        list.resize(1000, 400);
        list.updateView(true);
        // With animation on, expand would still be moving rows when visualRect is read, and the
        // click could land on another row.
        list.setAnimated(false);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.expand(list.model()->index(0, 0));
        // This plain index is read again after the click and after the undo. That works because
        // the refresh keeps the rows; a rebuild of the tree would leave it pointing at nothing
        // valid.
        const QModelIndex fade = cell(list, 0, 1, 4);
        list.scrollTo(fade);
        const QRect rect = list.visualRect(fade);
        const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        // Moving the left edge by twice the margin moves the centre right by one margin: with a
        // metric of 2 the margin is 3, the edge moves 6 pixels and the centre 3. The click must
        // hit the box itself, since Qt's own delegate ignores a press beside it.
        const QPoint centre = rect.adjusted(2 * margin, 0, 0, 0).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change channel params"));
        QVERIFY(fixture->channelAt(1)->isFade());
        QCOMPARE(fade.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // Nothing calls updateView here, so the cleared tick proves that undoing the command
        // refreshes the list as well as the channel.
        undoStack()->undo();
        QVERIFY(!fixture->channelAt(1)->isFade());
        QCOMPARE(fade.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    // One final dot with digits behind it is cut, and just once: A.1.2 becomes A.1, not A. A dot
    // followed by letters or by nothing belongs to the name.
    void renamedText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("trailing number") << QStringLiteral("Spot.12") << QStringLiteral("Spot");
        QTest::newRow("letters") << QStringLiteral("Spot.A") << QStringLiteral("Spot.A");
        QTest::newRow("bare dot") << QStringLiteral("Spot.") << QStringLiteral("Spot.");
        QTest::newRow("last dot only") << QStringLiteral("A.1.2") << QStringLiteral("A.1");
        QTest::newRow("no dot") << QStringLiteral("Spot") << QStringLiteral("Spot");
    }
    void renamedText()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(QControlPatchList::renamedText(typed), name);
    }

    // The count covers the room behind the fixture. 16 channels at 497 end at 512, so universe 2
    // gives 512 / 16 = 32. 10 channels at 1 leave 11 to 512, 502 channels or 50 whole blocks. 10
    // channels at 503 end at 512, and with one universe nothing follows.
    void largestDuplicate_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("universes");
        QTest::addColumn<int>("largest");
        QTest::newRow("16 at 497 of two") << 16 << 497 << 2 << 32;
        QTest::newRow("room behind") << 10 << 1 << 1 << 50;
        QTest::newRow("last block") << 10 << 503 << 1 << 0;
    }
    void largestDuplicate()
    {
        QFETCH(int, channels);
        QFETCH(int, address);
        QFETCH(int, universes);
        QFETCH(int, largest);
        // The universe count comes before the measurement, because room in later universes is part
        // of the result.
        m_rig.project->SetUniverseCount(universes);
        QCOMPARE(setupLargestDuplicateCount(m_rig.patch(channels, address)), largest);
    }

    // A click reports the fixtures once; a refresh from the show selects
    // fixture rows only and reports nothing.
    void selectionBothWays()
    {
        CDmxFixture *first = m_rig.patch(4, 1);
        CDmxFixture *second = m_rig.patch(4, 5);
        QControlPatchList list;
        list.resize(1000, 400);
        list.updateView(true);
        list.setAnimated(false);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The string form spells out the signature. Item views already have a selectionChanged
        // slot with other arguments, so the bare name would be ambiguous. The spy starts after the
        // rows are built and counts the click alone.
        QSignalSpy spy(&list, SIGNAL(selectionChanged(QList<CFixture *>)));
        list.expand(list.model()->index(1, 0));
        // The click lands on a channel row, the third of the second fixture; the list must report
        // the fixture that owns it.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          list.visualRect(cell(list, 1, 2, 0)).center());
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list.selectedFixtures(), (QList<CFixture *>{second}));

        spy.clear();
        // This stores the selection and the refresh below carries it into the view. Neither step
        // may emit, or a selection coming from the show would be sent back to it.
        list.setSelectedFixtures({first, second});
        list.updateView(false);
        QCOMPARE(spy.count(), 0);
        // Exactly two parentless rows also proves that the channel row selected by the earlier
        // click is gone; left selected, it would be a third row with a valid parent.
        const QModelIndexList rows = list.selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 2);
        for (const QModelIndex &row : rows)
            QVERIFY(!row.parent().isValid());
        QCOMPARE(list.selectedFixtures(), (QList<CFixture *>{first, second}));
    }

    // Renaming gives every selected fixture the same name.
    void renameSelected()
    {
        QList<CFixture *> fixtures{m_rig.patch(4, 1), m_rig.patch(4, 5), m_rig.patch(4, 9)};
        QControlPatchList list;
        list.updateView(true);
        setupRenameFixtures(fixtures, QControlPatchList::renamedText(QStringLiteral("Spot.12")), &list);
        // Three renamed fixtures make one command, so a single undo step covers them all.
        QCOMPARE(undoStack()->count(), 1);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(cell(list, row, -1, 1).data().toString(), QStringLiteral("%1.Spot").arg(row + 1));
    }
    // The menu's states as it opens; a right click runs it, Escape closes.
    void menuStates_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<bool>("select");
        QTest::addColumn<bool>("groupMenus");
        QTest::newRow("only All") << 0 << true << false;
        QTest::newRow("no selection") << 2 << false << false;
        QTest::newRow("selection and groups") << 2 << true << true;
    }
    void menuStates()
    {
        QFETCH(int, groups);
        QFETCH(bool, select);
        QFETCH(bool, groupMenus);
        CDmxFixture *fixture = m_rig.patch(4, 1);
        for (int i = 0; i < groups; ++i)
            m_rig.project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("G%1").arg(i + 1)), -1);
        // The show's group 0 is All, so G1 is at 1 and G2 at 2. The submenus leave All out, which
        // puts G1 at action 0 and G2 at action 1.
        if (groups > 0)
            m_rig.project->fixtureGroupAt(2)->append(fixture);
        QControlPatchList list;
        list.setSelectedFixtures(select ? QList<CFixture *>{fixture} : QList<CFixture *>());
        list.updateView(true);
        // Queued before the menu opens, because the menu runs its own event loop and the next call
        // does not return until it closes. The timer fires inside that loop.
        QTimer::singleShot(0, list.contextMenu(), [&list] { list.contextMenu()->close(); });
        list.onControlPatchMenuRequested(QPoint(5, 5));
        const QList<QAction *> actions = list.contextMenu()->actions();
        // Actions are taken by position, and QMenu counts separators too. An entry added above one
        // of these shifts the numbers.
        QCOMPARE(actions.at(1)->isEnabled(), select); // Delete
        QCOMPARE(actions.at(4)->isEnabled(), false); // Paste, nothing copied
        QCOMPARE(list.addToGroupMenu()->isEnabled(), groupMenus);
        QCOMPARE(list.removeFromGroupMenu()->isEnabled(), groupMenus);
        if (!groupMenus)
            return;
        // One fixture in group 2: it may join group 1 and leave group 2.
        const QList<QAction *> add = list.addToGroupMenu()->actions();
        const QList<QAction *> remove = list.removeFromGroupMenu()->actions();
        QCOMPARE(add.size(), 2);
        QCOMPARE(add.at(0)->text(), QStringLiteral("G1"));
        QVERIFY(add.at(0)->isEnabled());
        QVERIFY(!add.at(1)->isEnabled());
        QVERIFY(!remove.at(0)->isEnabled());
        QVERIFY(remove.at(1)->isEnabled());
        // The handler gets the action itself and has to find the group from it; action 1 must
        // reach group 2 of the show.
        list.onRemoveFromGroupMenu(remove.at(1));
        QVERIFY(!m_rig.project->groupsContaining(fixture).contains(m_rig.project->fixtureGroupAt(2)));
        QCOMPARE(undoStack()->text(0), QStringLiteral("Remove Fixtures From Group"));
    }

    // Paste puts the copies at address 1 of the first copied fixture's
    // universe, or the first free block after it.
    void copyAndPaste()
    {
        m_rig.project->SetUniverseCount(2);
        // The source takes 100 to 103 of universe 2, so address 1 there is free. Universe 1 is
        // empty too, which shows that the copy follows the source's universe and not the first one
        // with room.
        CDmxFixture *source = m_rig.patch(4, 100, 2);
        QControlPatchList list;
        list.setSelectedFixtures({source});
        list.updateView(true);
        list.onCopyFixture();
        QVERIFY(list.pasteAction()->isEnabled());
        list.onPasteFixure();
        QCOMPARE(m_rig.project->GetFixtureCount(), 2);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Duplicate Fixture(s)"));
        QStringList places;
        for (const CFixture *fixture : m_rig.project->GetFixtures())
            places << PatchGridRig::where(fixture);
        // Sorting makes the comparison independent of the order in which the show lists its
        // fixtures.
        places.sort();
        QCOMPARE(places, (QStringList{"2.1", "2.100"}));
        // A copied fixture deleted since is dropped: nothing left to paste.
        undoStack()->clear();
        list.onDeleteFixture();
        QCOMPARE(list.selectedFixtures(), QList<CFixture *>());
        QCOMPARE(m_rig.project->GetFixtureCount(), 1);
        // The stack was cleared before the delete, so index 0 is the delete command and not the
        // paste.
        QCOMPARE(undoStack()->text(0), QStringLiteral("Delete Fixture(s)"));
        list.onPasteFixure();
        // The paste itself notices that its source is gone and switches the action off; no menu is
        // opened in between to do it.
        QVERIFY(!list.pasteAction()->isEnabled());
        QCOMPARE(m_rig.project->GetFixtureCount(), 1);
    }

    // A double click on a fixture's name opens the rename dialog, never an
    // editor in the cell; the typed trailing number is dropped.
    void doubleClickRenames()
    {
        CDmxFixture *fixture = m_rig.patch(4, 1, 1, QStringLiteral("Wash"));
        QControlPatchList list;
        list.setAnimated(false);
        list.resize(1000, 400);
        list.updateView(true);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QPoint name = list.visualRect(list.model()->index(0, 1)).center();
        // A real double click starts with a plain click, which selects the row first.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, name);
        QString shown;
        // Set up before the double click, since the dialog is modal and the double click returns
        // after it has closed.
        setuplibrary::ModalAnswer answer([&](QWidget *dialog) {
            auto *page = dialog->findChild<QWidgetRename *>(QStringLiteral("DialogMainWidget"));
            // A failing QVERIFY leaves just this lambda, not the test. The text in shown then
            // stays empty and the comparison after the double click fails too.
            QVERIFY(page);
            shown = page->text();
            page->lineEdit()->setText(QStringLiteral("Spot.12"));
            QTest::keyClick(page->lineEdit(), Qt::Key_Return);
        });
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, name);
        QCOMPARE(shown, QStringLiteral("Wash"));
        QCOMPARE(fixture->name(), QStringLiteral("Spot"));
        // findChild looks through all descendants, so an editor opened inside the viewport would
        // be found as well.
        QVERIFY(!list.findChild<QLineEdit *>());
        QCOMPARE(list.model()->index(0, 1).data().toString(), QStringLiteral("1.Spot"));
    }

    // Duplicate offers nothing for a fixture without channels.
    void duplicateWithoutChannels()
    {
        // Without a profile the fixture has no channels, so there is no block size to divide the
        // free room by.
        auto *empty = new CDmxFixture(nullptr);
        empty->setIndex(1);
        m_rig.project->AddFixture(empty);
        QCOMPARE(setupLargestDuplicateCount(empty), 0);
        QControlPatchList list;
        list.setSelectedFixtures({empty});
        // No ModalAnswer waits here: the call has to return by itself, without a dialog asking for
        // a number.
        list.onDuplicateFixture();
        QCOMPARE(undoStack()->count(), 0);
    }
    // Pan/tilt flags show for any pan/tilt beam, and take a tick only when
    // the last beam has pan/tilt, which the flags act on.
    void panTiltColumns_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("checkable");
        const QString library = QStringLiteral("../../../profiles/data/Tessary/_user/");
        QTest::newRow("moving head") << library + QStringLiteral("MovingHead.fpx2") << true << true;
        QTest::newRow("par") << library + QStringLiteral("RgbPar.fpx2") << false << false;
        // This name has no folder part, so it is found directly in the test data folder, while the
        // other two go up from there to the library's own profiles.
        QTest::newRow("pan/tilt on the first beam only") << QStringLiteral("PanFirstBeam.fpx2") << true << false;
    }
    void panTiltColumns()
    {
        QFETCH(QString, file);
        QFETCH(bool, shown);
        QFETCH(bool, checkable);
        // cleanPath removes the ".." steps from the joined text before it becomes an absolute path
        // for GetProfile.
        const QString path = QFileInfo(QDir::cleanPath(QStringLiteral(ZEN_TEST_DATA "/") + file)).absoluteFilePath();
        CFPXFixture *profile = m_rig.project->GetProfile(path, 0);
        QVERIFY(profile);
        auto *fixture = new CDmxFixture(profile);
        fixture->setIndex(1);
        fixture->setAddress(CDmxAddr(1, 1));
        m_rig.project->AddFixture(fixture);
        QControlPatchList list;
        list.updateView(true);
        const QModelIndex invertPan = list.model()->index(0, 8);
        // A visible box and a tickable box are checked apart, because the beam that has pan/tilt
        // may not be the last one: then the box shows but takes no tick.
        QCOMPARE(invertPan.data(Qt::CheckStateRole).isValid(), shown);
        QCOMPARE(bool(invertPan.flags() & Qt::ItemIsUserCheckable), checkable);
        if (!checkable)
            return;
        // Setting the check state on the model stands in for a click, and the list must turn it
        // into one command whose undo clears the flag again.
        QVERIFY(list.model()->setData(invertPan, true, Qt::CheckStateRole));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Change Fixture(s) params"));
        QVERIFY(fixture->invertPan());
        undoStack()->undo();
        QVERIFY(!fixture->invertPan());
    }
};

// The test class is declared in this source file, so the output of moc has to be included below it
// for its signals and slots to link.
ZEN_TEST_MAIN(tst_QControlPatchList)
#include "tst_QControlPatchList.moc"
