/*
 * Drives the add-fixture dialog the way a user would and checks both what it offers and what lands
 * in the project. A typical test calls makeDialog for a new project and dialog, picks a library
 * row, universe, first channel or count, patches by button, slot or double click, then reads the
 * fixtures back from CKoProject::instance() and the steps from undoStack(). Project and undo stack
 * are global, so every test begins with a new project. The library rig lives for the whole run,
 * m_dialog for one test or data row.
 */
#include "DialogsTestRig.h"
#include "Ko2_ControlFixtureList.h"
#include "Ko2_ControlSearchBox.h"
#include "Ko2_DialogAddFixture.h"
#include "QCustomComboBox.h"
#include "QDialogBorderless.h"

#include "CFPXFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include "ZenTestMain.h"

using Ko2::QControlFixtureList;
using Ko2::QDialogAddFixture;

namespace {

// Gives the start address as channel/universe, so "188/2" is channel 188 of universe 2. The cast
// is unchecked: hand in only nodes taken from koFixtures().
QString AddFixture_address(const CKoObject *node)
{
    const auto *fixture = static_cast<const CKoFixture *>(node);
    return QStringLiteral("%1/%2").arg(fixture->addr()->address).arg(fixture->addr()->universe);
}

} // namespace

// The add-fixture dialog on a visualizer project of the test library.
class tst_DialogAddFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void layoutAndTexts();
    void channelsAndCounts_data();
    void channelsAndCounts();
    void indexMovesOn_data();
    void indexMovesOn();
    void fixturesFollowEachOther();
    void numbersFollowOn_data();
    void numbersFollowOn();
    void modeRowPatchesThatMode();
    void doubleClicks_data();
    void doubleClicks();
    void refusedProfileReported();
    void openedFromTheSceneTree();
    void nextFreeChannelOffered_data();
    void nextFreeChannelOffered();
    void overlapIsAsked_data();
    void overlapIsAsked();
    void newRowsStandBehind();

private:
    QDialogAddFixture *makeDialog(int universes = 40);
    void choose(const QString &row);
    void chooseUniverse(int row);
    void chooseFirstChannel(int row);

    // Held by pointer so that it can be built in initTestCase and released in cleanupTestCase,
    // both inside the test run, instead of living as long as the test object.
    std::unique_ptr<DialogsLibraryRig> m_rig;
    // Owned by the test class and deleted in cleanup. A test that wants another dialog on the same
    // project deletes the old one first and puts the new one here.
    QDialogAddFixture *m_dialog = nullptr;
};

void tst_DialogAddFixture::initTestCase()
{
    m_rig.reset(new DialogsLibraryRig);
}

// QTest calls this after each test function and after each data row, so no dialog is carried into
// the next row. The pointer is nulled because a test such as openedFromTheSceneTree never sets it,
// and the next call would delete the old address again.
void tst_DialogAddFixture::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
}

void tst_DialogAddFixture::cleanupTestCase()
{
    m_rig.reset();
}

QDialogAddFixture *tst_DialogAddFixture::makeDialog(int universes)
{
    // The project has to exist before the dialog: channelsAndCounts expects the universe list to
    // have as many entries as the project just made.
    DialogsLibraryRig::newProject(universes);
    m_dialog = new QDialogAddFixture;
    m_dialog->show();
    return m_dialog;
}

// Takes a path as the tree shows it, such as "ALPHA/threemodes" for a profile or
// "ALPHA/threemodes/Mode 2" for one of its modes. Making the row current is the whole choice; the
// tests expect the label, channel list and count list to follow from it.
void tst_DialogAddFixture::choose(const QString &row)
{
    QControlFixtureList *tree = m_dialog->libraryTree();
    const QModelIndex index = dialogsRow(tree->model(), row);
    QVERIFY2(index.isValid(), qPrintable(row));
    tree->setCurrentIndex(index);
}

// The user's choices come through "activated"; setting a row alone calls
// nothing.
void tst_DialogAddFixture::chooseUniverse(int row)
{
    m_dialog->universeCombo()->setCurrentIndex(row);
    emit m_dialog->universeCombo()->activated(row);
}

// Rows count from 0 and channels from 1, so row 299 chooses channel 300.
void tst_DialogAddFixture::chooseFirstChannel(int row)
{
    m_dialog->firstChannelCombo()->setCurrentIndex(row);
    emit m_dialog->firstChannelCombo()->activated(row);
}

void tst_DialogAddFixture::layoutAndTexts()
{
    makeDialog();
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Add fixture"));
    QVERIFY(!m_dialog->isModal());
    // No fixture is chosen yet, so there is nothing to patch and no width to place in a universe;
    // both controls wait for a choice.
    QVERIFY(!m_dialog->patchButton()->isEnabled());
    QVERIFY(!m_dialog->universeCombo()->isEnabled());
    QCOMPARE(m_dialog->universeCombo()->count(), 40);
    QCOMPARE(m_dialog->universeCombo()->itemText(2), QStringLiteral("Universe 3"));
    QCOMPARE(m_dialog->indexSpin()->minimum(), 1);
    QCOMPARE(m_dialog->indexSpin()->maximum(), 999);
    QCOMPARE(m_dialog->indexSpin()->value(), 1);
    QStringList labels;
    // The labels are collected in the order of the dialog's children, so the comparison checks
    // their sequence as well as their wording.
    for (const QLabel *label : m_dialog->findChildren<QLabel *>(QStringLiteral("LabelPatch")))
        labels << label->text();
    QCOMPARE(labels, QStringList({"DMX universe", "First DMX channel", "Number of fixtures", "Index number"}));
    QCOMPARE(m_dialog->fixtureLabel()->objectName(), QStringLiteral("labelFixture"));
    QCOMPARE(m_dialog->patchButton()->text(), QStringLiteral("Patch"));
    // The search box drives the dialog's tree.
    m_dialog->searchBox()->setText(QStringLiteral("deep"));
    QCOMPARE(dialogsModelText(m_dialog->libraryTree()->model()), QStringLiteral("ALPHA{deep}"));
}

// A first channel is offered only if one fixture fits behind it in the universe: 512 - 16 + 1 =
// 497, one for 512 channels, none for 600. The count is the number of channels left up to the end
// of the last universe, divided by the width and rounded down. From 40/200 that is 313 / 16, so
// 19; from 1/2 of four universes it is 2047 / 16, so 127 instead of 128.
void tst_DialogAddFixture::channelsAndCounts_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("universes");
    QTest::addColumn<int>("universeRow");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("firstChannels");
    QTest::addColumn<int>("counts");
    QTest::addColumn<bool>("patchable");
    QTest::newRow("16 channels at universe 1") << "ALPHA/spot.700" << 40 << 0 << 0 << 497 << 1280 << true;
    QTest::newRow("16 channels at universe 40") << "ALPHA/spot.700" << 40 << 39 << 0 << 497 << 32 << true;
    QTest::newRow("16 channels at 40/497: the last fits once") << "ALPHA/spot.700" << 40 << 39 << 496 << 497 << 1
                                                               << true;
    QTest::newRow("16 channels at 40/200") << "ALPHA/spot.700" << 40 << 39 << 199 << 497 << 19 << true;
    QTest::newRow("16 channels at universe 2 of 4") << "ALPHA/spot.700" << 4 << 1 << 0 << 497 << 96 << true;
    QTest::newRow("16 channels at 1/2 of 4 loses the last") << "ALPHA/spot.700" << 4 << 0 << 1 << 497 << 127
                                                            << true;
    QTest::newRow("512 channels: only channel 1") << "BETA/big512" << 40 << 0 << 0 << 1 << 40 << true;
    QTest::newRow("600 channels: nothing to offer") << "BETA/huge600" << 40 << 0 << 0 << 0 << 0 << false;
}

void tst_DialogAddFixture::channelsAndCounts()
{
    QFETCH(QString, profile);
    QFETCH(int, universes);
    QFETCH(int, universeRow);
    QFETCH(int, firstRow);
    QFETCH(int, firstChannels);
    QFETCH(int, counts);
    QFETCH(bool, patchable);
    makeDialog(universes);
    QCOMPARE(m_dialog->universeCombo()->count(), universes);
    choose(profile);
    chooseUniverse(universeRow);
    // Row 0 is what an empty project offers by itself, so only the other rows have to be chosen.
    if (firstRow > 0)
        chooseFirstChannel(firstRow);
    QCOMPARE(m_dialog->firstChannelCombo()->count(), firstChannels);
    if (firstChannels > 0) {
        QCOMPARE(m_dialog->firstChannelCombo()->itemData(0).toInt(), 1);
        QCOMPARE(m_dialog->firstChannelCombo()->itemData(firstChannels - 1).toInt(), firstChannels);
    }
    QCOMPARE(m_dialog->fixtureCountCombo()->count(), counts);
    if (counts > 0) {
        QCOMPARE(m_dialog->fixtureCountCombo()->currentData().toInt(), 1);
        QCOMPARE(m_dialog->fixtureCountCombo()->itemData(counts - 1).toInt(), counts);
    }
    QCOMPARE(m_dialog->patchButton()->isEnabled(), patchable);
    // The most offered still ends inside the last universe.
    if (counts > 0) {
        m_dialog->fixtureCountCombo()->setCurrentIndex(counts - 1);
        // Taken just before the patch, so the check below shows that the whole batch, even 1280
        // fixtures, is a single undo step.
        const int steps = undoStack()->count();
        m_dialog->OnButtonPatch();
        QCOMPARE(undoStack()->count(), steps + 1);
        QCOMPARE(CKoProject::instance()->koFixtures().size(), counts);
        for (const CKoObject *node : CKoProject::instance()->koFixtures())
            QVERIFY(static_cast<const CKoFixture *>(node)->addr()->universe <= universes);
    }
}

void tst_DialogAddFixture::indexMovesOn_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("after");
    QTest::newRow("10 + 5") << 10 << 15;
    // 998 + 5 would be 1003, which is above the spin box's maximum of 999.
    QTest::newRow("998 + 5 stops at 999") << 998 << 999;
}

void tst_DialogAddFixture::indexMovesOn()
{
    QFETCH(int, index);
    QFETCH(int, after);
    makeDialog();
    choose(QStringLiteral("ALPHA/spot.700"));
    chooseUniverse(3);
    // Row 4 means five fixtures. No "activated" is sent for this list: its current row is expected
    // to count at the moment of patching.
    m_dialog->fixtureCountCombo()->setCurrentIndex(4);
    m_dialog->indexSpin()->setValue(index);
    QTest::mouseClick(m_dialog->patchButton(), Qt::LeftButton);
    QCOMPARE(m_dialog->indexSpin()->value(), after);
    QCOMPARE(CKoProject::instance()->koFixtures().size(), 5);
    QCOMPARE(CKoProject::instance()->koFixtures().first()->name(), QStringLiteral("spot.700.%1").arg(index));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Add Fixture(s)"));
    // The universe stays; the first channel offered is the one after the
    // five patched.
    QCOMPARE(m_dialog->universeCombo()->currentIndex(), 3);
    // Five fixtures of 16 channels fill channels 1 to 80 of universe 4.
    QCOMPARE(m_dialog->firstChannelCombo()->currentData().toInt(), 81);
    // One undo has to take back all five, as they were added in one step.
    undoStack()->undo();
    QVERIFY(CKoProject::instance()->koFixtures().isEmpty());
}

void tst_DialogAddFixture::fixturesFollowEachOther()
{
    makeDialog();
    choose(QStringLiteral("BETA/wide200"));
    QCOMPARE(m_dialog->fixtureLabel()->text(), QStringLiteral("wide200 (200 Channels)"));
    // Row 299 is channel 300, and row 3 of the count list is four fixtures.
    chooseFirstChannel(299);
    m_dialog->fixtureCountCombo()->setCurrentIndex(3);
    m_dialog->OnButtonPatch();
    QStringList addresses;
    for (const CKoObject *node : CKoProject::instance()->koFixtures())
        addresses << AddFixture_address(node);
    // The addresses run on over the end of a universe: 500 + 200 = 700, and 700 - 512 = 188 in
    // universe 2. Only the first fixture has to fit whole into its universe; the second one here
    // lies across the border.
    QCOMPARE(addresses, QStringList({"300/1", "500/1", "188/2", "388/2"}));
}

void tst_DialogAddFixture::numbersFollowOn_data()
{
    // Each step patches that many fixtures; 0 undoes the last patch.
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("one at a time") << QList<int>{1, 1, 1} << false << QStringList{"1", "2", "3"};
    QTest::newRow("a row, then one") << QList<int>{2, 1} << false << QStringList{"1", "2", "3"};
    QTest::newRow("in a new dialog") << QList<int>{1, 1, 2} << true << QStringList{"1", "2", "3", "4"};
    QTest::newRow("undone while open") << QList<int>{1, 1, 1, 0, 2} << false << QStringList{"1", "2", "3", "4"};
    // The steps give number 1, then 2 and 3; the undo removes both of these together, so the last
    // patch gets number 2 again.
    QTest::newRow("a row undone while open") << QList<int>{1, 2, 0, 1} << false << QStringList{"1", "2"};
}

// Fixtures patched one after the other, in one dialog or a new one each
// time, are numbered on from the patch as it stands, without a gap, also
// when a patch was undone while the dialog stayed open.
void tst_DialogAddFixture::numbersFollowOn()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, reopen);
    QFETCH(QStringList, numbers);
    makeDialog();
    for (int count : steps) {
        if (count == 0) {
            undoStack()->undo();
            continue;
        }
        // The first patch uses the dialog from makeDialog. Later ones get a new dialog on the same
        // project; calling makeDialog again would start a new project and lose the numbers under
        // test.
        if (reopen && !CKoProject::instance()->koFixtures().isEmpty()) {
            delete m_dialog;
            m_dialog = new QDialogAddFixture;
            m_dialog->show();
        }
        choose(QStringLiteral("ALPHA/spot.700"));
        m_dialog->fixtureCountCombo()->setCurrentIndex(count - 1);
        QTest::mouseClick(m_dialog->patchButton(), Qt::LeftButton);
    }
    // Only the part after the last dot is the number, because the profile name has a dot of its
    // own: "spot.700.3" gives "3".
    QStringList names;
    for (const CKoObject *node : CKoProject::instance()->koFixtures())
        names << node->name().section(QLatin1Char('.'), -1);
    QCOMPARE(names, numbers);
    QCOMPARE(m_dialog->indexSpin()->value(), numbers.size() + 1);
    // A number the user typed is the user's: an undo leaves it.
    m_dialog->indexSpin()->setValue(40);
    undoStack()->undo();
    QCOMPARE(m_dialog->indexSpin()->value(), 40);
}

void tst_DialogAddFixture::modeRowPatchesThatMode()
{
    makeDialog();
    choose(QStringLiteral("ALPHA/threemodes"));
    QCOMPARE(m_dialog->fixtureLabel()->text(), QStringLiteral("threemodes (16 Channels)"));
    choose(QStringLiteral("ALPHA/threemodes/Mode 2"));
    QCOMPARE(m_dialog->fixtureLabel()->text(), QStringLiteral("threemodes (8 Channels)"));
    // 512 - 8 + 1 = 505, so the lists follow the width of the chosen mode and not the 16 channels
    // of the profile row.
    QCOMPARE(m_dialog->firstChannelCombo()->count(), 505);
    m_dialog->OnButtonPatch();
    QCOMPARE(CKoProject::instance()->koFixtures().size(), 1);
    const auto *fixture = static_cast<const CKoFixture *>(CKoProject::instance()->koFixtures().first());
    // Modes count from 0, so "Mode 2" has index 1.
    QCOMPARE(fixture->profile()->currentModeIndex(), 1);
    QCOMPARE(fixture->profile()->channelCount(), 8);
}

void tst_DialogAddFixture::doubleClicks_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("made");
    QTest::newRow("a profile patches it") << "ALPHA/spot.700" << 1;
    QTest::newRow("a brand patches nothing") << "BETA" << 0;
    QTest::newRow("a folder patches nothing") << "ALPHA/SUB" << 0;
    // This profile has no first channel to offer and a disabled Patch button; the double click
    // must not be a way round that limit.
    QTest::newRow("600 channels patch nothing") << "BETA/huge600" << 0;
}

void tst_DialogAddFixture::doubleClicks()
{
    QFETCH(QString, row);
    QFETCH(int, made);
    makeDialog();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    QControlFixtureList *tree = m_dialog->libraryTree();
    // A row inside a closed branch has an empty visualRect, and the clicks below need a real place
    // in the viewport.
    tree->expandAll();
    choose(row);
    const QRect place = tree->visualRect(tree->currentIndex());
    QVERIFY(!place.isEmpty());
    // As a hand does it: the first click, then the second as a double click.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCOMPARE(CKoProject::instance()->koFixtures().size(), made);
    // A double click that patches nothing must not leave an empty step on the undo stack either.
    QCOMPARE(undoStack()->count(), made);
}

void tst_DialogAddFixture::refusedProfileReported()
{
    // Created before anything is chosen, so that it is already there when the patch gives its
    // warning.
    DialogsWarnings log;
    makeDialog();
    choose(QStringLiteral("BETA/broken"));
    // An unreadable profile is still chosen: no modes, no channels.
    QVERIFY(m_dialog->selectedProfile());
    QCOMPARE(m_dialog->fixtureLabel()->text(), QStringLiteral("broken (0 Channels)"));
    // Unlike the 600-channel profile, this one leaves the button enabled; the refusal comes only
    // when patching is tried.
    QVERIFY(m_dialog->patchButton()->isEnabled());
    QStringList box;
    // Has to be set up before the patch: the box opens while OnButtonPatch is still running, so a
    // later line would come too late to close it.
    dialogsCloseNextBox(&box);
    m_dialog->OnButtonPatch();
    const QString text = QStringLiteral("Failed to load the library %1.").arg(m_rig->library + "Beta/Broken.fpx2");
    QVERIFY2(box.contains(text), qPrintable(box.join(QLatin1Char('|'))));
    QCOMPARE(log.warnings.count(text), 1);
    QVERIFY(CKoProject::instance()->koFixtures().isEmpty());
    QCOMPARE(undoStack()->count(), 0);
    // A refused patch uses up no number.
    QCOMPARE(m_dialog->indexSpin()->value(), 1);
}

void tst_DialogAddFixture::openedFromTheSceneTree()
{
    DialogsLibraryRig::newProject();
    QWidget window;
    // Each call makes a dialog of its own, so two can be open side by side. Both belong to the
    // window and m_dialog stays null, so cleanup has nothing to delete here.
    QDialogAddFixture *first = QDialogAddFixture::openNew(&window);
    QDialogAddFixture *second = QDialogAddFixture::openNew(&window);
    QVERIFY(first != second);
    for (QDialogAddFixture *dialog : {first, second}) {
        QCOMPARE(dialog->parentWidget(), &window);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isModal());
        QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    }
    QPointer<QDialogAddFixture> closed = first;
    first->close();
    // Deletion on close is left to the event loop, hence the wait. The QPointer turns null once
    // the dialog is gone.
    QTRY_VERIFY(!closed);
}

void tst_DialogAddFixture::nextFreeChannelOffered_data()
{
    // Patches of `counts` fixtures of the profile, one after the other, each
    // at what the dialog offers; a new dialog for each when asked.
    QTest::addColumn<QString>("profile");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<bool>("newDialogs");
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("the same dialog") << "ALPHA/spot.700" << QList<int>{1, 2} << false << 1 << 49
                                     << QStringList{"1/1", "17/1", "33/1"};
    QTest::newRow("a new dialog each time")
        << "ALPHA/spot.700" << QList<int>{2, 1} << true << 1 << 49 << QStringList{"1/1", "17/1", "33/1"};
    // Two fixtures of 200 channels end at channel 400. The 112 channels left are too few for a
    // third, so the dialog must move on to channel 1 of universe 2.
    QTest::newRow("a full universe goes on in the next")
        << "BETA/wide200" << QList<int>{1, 1} << false << 2 << 1 << QStringList{"1/1", "201/1"};
}

// Each patch lands after the last one, never over it.
void tst_DialogAddFixture::nextFreeChannelOffered()
{
    QFETCH(QString, profile);
    QFETCH(QList<int>, counts);
    QFETCH(bool, newDialogs);
    QFETCH(int, universe);
    QFETCH(int, channel);
    QFETCH(QStringList, addresses);
    makeDialog();
    // No question about channels in use: none are.
    QStringList boxes;
    // A modal box would keep OnButtonPatch from returning. The timer still fires in the box's own
    // event loop, notes the title and closes it, so an unwanted question fails the test instead of
    // hanging it.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&boxes] {
        if (QWidget *box = QApplication::activeModalWidget()) {
            boxes << box->windowTitle();
            box->close();
        }
    });
    watch.start(10);
    for (int count : counts) {
        if (newDialogs && !CKoProject::instance()->koFixtures().isEmpty()) {
            delete m_dialog;
            m_dialog = new QDialogAddFixture;
            m_dialog->show();
        }
        choose(profile);
        m_dialog->fixtureCountCombo()->setCurrentIndex(count - 1);
        m_dialog->OnButtonPatch();
    }
    watch.stop();
    QCOMPARE(boxes, QStringList());
    QStringList patched;
    for (const CKoObject *node : CKoProject::instance()->koFixtures())
        patched << AddFixture_address(node);
    QCOMPARE(patched, addresses);
    // The list counts from 0 and the expected universe from 1.
    QCOMPARE(m_dialog->universeCombo()->currentIndex() + 1, universe);
    QCOMPARE(m_dialog->firstChannelCombo()->currentData().toInt(), channel);
}

void tst_DialogAddFixture::overlapIsAsked_data()
{
    // The answer is a standard button stored as an int; NoButton stands for closing the box
    // without pressing any button.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("fixtures");
    QTest::newRow("no keeps the patch") << int(QDialogButtonBox::No) << 1;
    QTest::newRow("closed keeps the patch") << int(QDialogButtonBox::NoButton) << 1;
    QTest::newRow("yes patches over") << int(QDialogButtonBox::Yes) << 2;
}

// A wash chosen at channels a spot already uses is patched only when the
// user says so, the spot named.
void tst_DialogAddFixture::overlapIsAsked()
{
    QFETCH(int, answer);
    QFETCH(int, fixtures);
    makeDialog();
    choose(QStringLiteral("ALPHA/spot.700"));
    m_dialog->OnButtonPatch();
    QCOMPARE(CKoProject::instance()->koFixtures().size(), 1);
    choose(QStringLiteral("ALPHA/threemodes"));
    // Row 9 is channel 10, so the 16 channels chosen are 10 to 25. The spot holds 1 to 16, and the
    // two meet at 10 to 16.
    chooseFirstChannel(9);
    QStringList texts;
    QTimer reply;
    connect(&reply, &QTimer::timeout, this, [&] {
        // Until a box of this type is the active modal window, the lambda returns and the timer
        // tries again 10 ms later. Once it is found, the timer stops first, so the question is
        // answered only once.
        auto *box = qobject_cast<QDialogBorderless *>(QApplication::activeModalWidget());
        if (!box)
            return;
        reply.stop();
        for (const QLabel *label : box->findChildren<QLabel *>())
            if (!label->text().isEmpty())
                texts << label->text();
        if (answer == QDialogButtonBox::NoButton)
            box->close();
        else
            box->buttonBox()->button(QDialogButtonBox::StandardButton(answer))->click();
    });
    reply.start(10);
    m_dialog->OnButtonPatch();
    // Needed when no question came up, because then the lambda has not stopped the timer itself.
    reply.stop();
    QVERIFY2(texts.contains(QStringLiteral("The chosen DMX channels are already used by spot.700.1.\nPatch anyway?")),
             qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(CKoProject::instance()->koFixtures().size(), fixtures);
    // The spot is one step and an accepted wash the second; a refused one adds no step.
    QCOMPARE(undoStack()->count(), fixtures);
}

// A second row of fixtures stands behind the first, not inside it.
void tst_DialogAddFixture::newRowsStandBehind()
{
    makeDialog();
    choose(QStringLiteral("ALPHA/spot.700"));
    m_dialog->fixtureCountCombo()->setCurrentIndex(1);
    m_dialog->OnButtonPatch();
    m_dialog->fixtureCountCombo()->setCurrentIndex(1);
    m_dialog->OnButtonPatch();
    const QList<CKoObject *> &made = CKoProject::instance()->koFixtures();
    QCOMPARE(made.size(), 4);
    QSet<QString> places;
    // Positions are gathered as text, so four entries in the set mean that no two fixtures share a
    // place.
    for (const CKoObject *node : made)
        places.insert(CKoObject::tripleText(node->position()));
    QCOMPARE(places.size(), 4);
    QCOMPARE(made.at(0)->position(), QVector3D(-50, 400, 0));
    // The third fixture opens the second row: same x and y as the first, 50 further along z.
    QCOMPARE(made.at(2)->position(), QVector3D(-50, 400, 50));
}

ZEN_TEST_MAIN(tst_DialogAddFixture)

#include "tst_DialogAddFixture.moc"
