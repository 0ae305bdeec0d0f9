/*
 * Checks the panel that picks a profile, finds a free address for it and asks the page to patch
 * it, along with the import of profile files. Each test gets a temporary library folder first and
 * then a show that loads profiles from it. Taken addresses are made by patching filler fixtures
 * straight into the show, so the panel searches real occupancy. Some tests drive the panel or its
 * profile tab alone; others go through the whole page, where a request becomes fixtures and an
 * undo command. The universe count and the settings path are process-wide, so cleanup puts the
 * count back and resets the path after each test.
 */
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QBusyIndicator.h"
#include "QControlFixtureList.h"
#include "QControlSearchBox.h"
#include "QElideLabel.h"
#include "QFixtureMenuWidget.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QProfileWidget.h"
#include "QSetupWidget.h"
#include "QSortFixtureProxyModel.h"
#include "QVexIntEdit.h"
#include "QVexUndoCommand.h"
#include "QZentrova5Style.h"
#include "FileSizeLimit.h"
#include "SetupLibraryFixtures.h"
#include "ZenTestMain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QTemporaryDir>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using setuplibrary::MessageAnswer;
using setuplibrary::writeProfile;

// One block of channels a fixture takes: universe, first channel, size.
struct TakenBlock
{
    // Universe and address count from 1, as in the show. The combo box and the page count
    // universes from 0.
    int universe;
    int address;
    int channels;
};
// QTest keeps data columns as QVariant, which needs the list type registered. The macro must stand
// at global scope, after the struct is complete.
Q_DECLARE_METATYPE(QList<TakenBlock>)

// What the panel asked the page to patch.
struct Patch
{
    CFPXFixture *profile;
    int address;
    int universe;
    int number;
    // Number carried by the first new fixture; the first patch into an empty show has 1.
    int index;
};

// Records each patch request in the order it is emitted. The connection holds a pointer to this
// object, so it must neither be copied to be used elsewhere nor end before the panel's last
// request.
class Patches : public QList<Patch>
{
public:
    explicit Patches(QFixtureMenuWidget *panel)
    {
        // The panel is also the context object, so the connection ends with the panel.
        QObject::connect(panel, &QFixtureMenuWidget::fixtureAdded, panel,
                         [this](CFPXFixture *profile, const CDmxAddr &address, int number, int index) {
                             append({profile, address.address, address.universe, number, index});
                         });
    }
};

// The library panel of the SETUP page: where the next patch goes, how many
// fixtures fit, PATCH, and importing profiles into the library.
class tst_QFixtureMenuWidget : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Declared before the show, and so destroyed after it should cleanup not run: members go in
    // reverse order.
    std::unique_ptr<setuplibrary::TemporaryLibrary> m_library;
    std::unique_ptr<CShow> m_show;
    // The universe count found at the start of the run. It is a static of CFixtureAddr that tests
    // change freely, so it is kept here to be restored.
    int m_universeCount = 1;

    QString root() const { return m_library->path(); }

    // Fixtures of a profile of that many channels over the blocks.
    void take(const QList<TakenBlock> &blocks)
    {
        // Each block becomes a real fixture with a profile exactly as wide as the block. Blocks of
        // equal width share one file, f16.fpx2 for 16 channels, which is simply written again. A
        // failing check leaves this helper but not the calling test, which runs on although it
        // already counts as failed.
        for (const TakenBlock &block : blocks) {
            const QString path = QStringLiteral("Filler/f%1.fpx2").arg(block.channels);
            QVERIFY(writeProfile(root(), path, {block.channels}));
            CFPXFixture *profile = m_show->GetProfile(path, 0);
            QVERIFY(profile);
            auto *fixture = new CDmxFixture(profile);
            fixture->setAddress(CDmxAddr(quint16(block.address), quint16(block.universe)));
            QVERIFY(m_show->AddFixture(fixture));
        }
    }

    static QList<TakenBlock> fullUniverse(int universe)
    {
        QList<TakenBlock> blocks;
        // Starts run 1, 17, 33 up to 497: 32 blocks of 16 channels cover all 512 addresses without
        // a gap.
        for (int address = 1; address <= 512; address += 16)
            blocks.append({universe, address, 16});
        return blocks;
    }

    // Writes and loads the profile to be patched. Its folder differs from the fillers' one, so a
    // choice of the same width as a filler is still a file of its own. A failed write gives null.
    CFPXFixture *profile(int channels)
    {
        const QString path = QStringLiteral("Acme/p%1.fpx2").arg(channels);
        if (!writeProfile(root(), path, {channels}))
            return nullptr;
        return m_show->GetProfile(path, 0);
    }

    // Goes down one level per text, such as brand and then file. A text missing at its level gives
    // an invalid index, and an empty list does too. The comparison is exact, so brands have to be
    // given in the capitals in which the tree shows them.
    static QModelIndex findRow(const QAbstractItemModel *model, const QStringList &texts)
    {
        QModelIndex parent;
        for (const QString &text : texts) {
            const QModelIndexList hits
                = model->match(model->index(0, 0, parent), Qt::DisplayRole, text, 1, Qt::MatchExactly);
            if (hits.isEmpty())
                return QModelIndex();
            // The hit becomes the parent for the next text, which limits the search to that
            // branch.
            parent = hits.first();
        }
        return parent;
    }

    static void clickRow(QControlFixtureList *list, const QModelIndex &index, bool twice = false)
    {
        list->setAnimated(false);
        list->scrollTo(index);
        // Lets pending layout and scrolling finish, so that visualRect gives the place where the
        // row really is when the click is sent.
        QCoreApplication::processEvents();
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // The double click follows a plain click at the same point, as it does with a real mouse.
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Return commits the number. Typing 20 while the field shows 1 has to give 20, so the helper
    // counts on the field replacing its old value instead of adding to it.
    static void type(QVexIntEdit *field, const QString &text)
    {
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        m_style = new QZentrova5Style;
        // Read before any test changes it.
        m_universeCount = CFixtureAddr::universeCount();
    }
    void cleanupTestCase() { delete m_style; }
    void init()
    {
        // An assignment alone would build the new library before the old one is destroyed.
        // Resetting first keeps two from existing at once.
        m_library.reset();
        m_library = std::make_unique<setuplibrary::TemporaryLibrary>();
        QVERIFY(m_library->isValid());
        // The show comes after the library, because profiles are looked up by paths relative to
        // the library's folder.
        m_show = std::make_unique<CShow>();
        CFixtureAddr::setUniverseCount(1);
    }
    void cleanup()
    {
        // Commands refer to fixtures of the show, so the stack is emptied while the show still
        // exists. The library goes after the show that loaded profiles from it.
        undoStackClear();
        m_show.reset();
        m_library.reset();
        CFixtureAddr::setUniverseCount(m_universeCount);
        // Two tests point the settings at a file in a temporary folder that is removed when they
        // return, so that path must not carry over into the next test.
        QGlobalIni::setFilePath(QString());
    }

    void startingAddress_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<TakenBlock>>("taken");
        QTest::addColumn<int>("universeIndex");
        QTest::addColumn<bool>("search");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("address");
        QTest::newRow("empty universe") << 16 << QList<TakenBlock>{} << 0 << true << 1 << 1;
        QTest::newRow("first block taken") << 16 << QList<TakenBlock>{{1, 1, 16}} << 0 << true << 1 << 17;
        // Blocks at 1 to 16 and 33 to 48 leave 17 to 32 free. These 16 channels are too few for
        // 20, so the search goes on to 49; the next row fits 16 channels into the same gap.
        QTest::newRow("gap too small")
            << 20 << QList<TakenBlock>{{1, 1, 16}, {1, 33, 16}} << 0 << true << 1 << 49;
        QTest::newRow("gap that fits")
            << 16 << QList<TakenBlock>{{1, 1, 16}, {1, 33, 16}} << 0 << true << 1 << 17;
        QTest::newRow("last channels") << 16 << QList<TakenBlock>{{1, 1, 496}} << 0 << true << 1 << 497;
        // Address 0 stands for no place found. With the search on, a full universe 1 moves the
        // panel to universe 2; with it off, the panel stays in universe 1 and reports 0.
        QTest::newRow("universe 1 full, 2 empty") << 16 << fullUniverse(1) << 0 << true << 2 << 1;
        QTest::newRow("full, no search") << 16 << fullUniverse(1) << 0 << false << 1 << 0;
        QTest::newRow("universe 98 is the last searched") << 16 << QList<TakenBlock>{} << 97 << true << 98 << 1;
        // Universe 99 exists and is empty, yet the result is 0: the search ends at 98. The row
        // before shows that 98 itself is still searched.
        QTest::newRow("universe 99") << 16 << QList<TakenBlock>{} << 98 << true << 99 << 0;
        // 513 channels exceed the 512 of a universe, so no universe can take them. The panel must
        // come back to the one it started in instead of stopping at the last one tried.
        QTest::newRow("wider than a universe") << 513 << QList<TakenBlock>{} << 0 << true << 1 << 0;
    }
    void startingAddress()
    {
        QFETCH(int, channels);
        QFETCH(QList<TakenBlock>, taken);
        QFETCH(int, universeIndex);
        QFETCH(bool, search);
        QFETCH(int, universe);
        QFETCH(int, address);
        // High enough for universes 98 and 99 to exist as entries of the selector. It must be set
        // before the page is built.
        CFixtureAddr::setUniverseCount(100);
        take(taken);
        QSetupWidget page;
        QFixtureMenuWidget *panel = page.libraryPanel();
        // The universe is set on the panel and on the page, so both start from the same one and a
        // later difference comes from the search.
        panel->setUniverse(universeIndex);
        page.setUniverse(universeIndex);
        CFPXFixture *chosen = profile(channels);
        QVERIFY(chosen);
        panel->onProfileSelectionChanged(chosen);
        // The flag allows the search to go on into later universes; without it the current
        // universe alone is looked at.
        panel->updateProfileInfo(search);

        // The same universe in two countings: the panel reports it from 1, the combo box and the
        // page from 0.
        QCOMPARE(panel->universe(), universe);
        QCOMPARE(panel->universeComboBox()->currentIndex(), universe - 1);
        QCOMPARE(page.universeIndex(), universe - 1);
        QCOMPARE(panel->startingAddress(), address);
        // No place is shown as an empty field, not as 0.
        QCOMPARE(panel->addressEdit()->text(), address ? QString::number(address) : QString());
        // arg fills both %1 marks with the same number, so 16 gives "p16 (16 Channels)".
        QCOMPARE(panel->profileLabel()->text(), QStringLiteral("p%1 (%1 Channels)").arg(channels));
        // The address field stays usable even when no place was found, so another address can
        // still be typed.
        QVERIFY(panel->addressEdit()->isEnabled());
    }

    // Choosing a universe moves the page there and looks for room in it.
    void universeSelector()
    {
        CFixtureAddr::setUniverseCount(2);
        take(fullUniverse(1));
        QSetupWidget page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QFixtureMenuWidget *panel = page.libraryPanel();
        panel->onProfileSelectionChanged(profile(16));
        // Choosing a profile looks in the current universe alone: universe 2 is empty, but the
        // panel stays in the full universe 1 without an address.
        QCOMPARE(panel->startingAddress(), 0);
        QCOMPARE(panel->addressEdit()->text(), QString());

        // The change of the combo box is all that happens here; page, panel universe and address
        // have to follow from its signal.
        panel->universeComboBox()->setCurrentIndex(1);
        QCOMPARE(page.universeIndex(), 1);
        QCOMPARE(panel->universe(), 2);
        QCOMPARE(panel->startingAddress(), 1);
        QCOMPARE(panel->addressEdit()->text(), QStringLiteral("1"));
    }

    // Counts 10-channel fixtures in an unbroken run from address 1. One universe holds 51, as 512
    // / 10 leaves 2 channels over. A block at 25 to 30 stops the run after 1 to 10 and 11 to 20.
    // Two universes give 51 + 51 = 102, since no fixture crosses the border. With 1 to 6 of
    // universe 2 taken, the run ends at 51 instead of skipping the block.
    void numberLimit_data()
    {
        QTest::addColumn<int>("universes");
        QTest::addColumn<QList<TakenBlock>>("taken");
        QTest::addColumn<int>("maximum");
        QTest::newRow("one empty universe") << 1 << QList<TakenBlock>{} << 51;
        QTest::newRow("block 25 to 30 taken") << 1 << QList<TakenBlock>{{1, 25, 6}} << 2;
        QTest::newRow("on into the next universe") << 2 << QList<TakenBlock>{} << 102;
        QTest::newRow("next universe starts taken") << 2 << QList<TakenBlock>{{2, 1, 6}} << 51;
    }
    void numberLimit()
    {
        QFETCH(int, universes);
        QFETCH(QList<TakenBlock>, taken);
        QFETCH(int, maximum);
        CFixtureAddr::setUniverseCount(universes);
        take(taken);
        QFixtureMenuWidget panel;
        panel.onProfileSelectionChanged(profile(10));
        QCOMPARE(panel.startingAddress(), 1);
        QCOMPARE(panel.numberEdit()->maximum(), maximum);
        // The limit changes but the number asked for stays at 1.
        QCOMPARE(panel.numberEdit()->value(), 1);
        QCOMPARE(panel.numberOfFixtures(), 1);
    }

    // A typed address on a taken block turns the field red; a free one
    // limits the number from there.
    void typedAddress()
    {
        take({{1, 25, 6}, {1, 101, 6}});
        QFixtureMenuWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        panel.onProfileSelectionChanged(profile(10));
        QVERIFY(!panel.addressEdit()->styleSheet().contains(QLatin1String("red")));

        // 10 channels from 20 reach 29 and run into the block at 25 to 30. The typed address is
        // kept all the same; the colour is what tells the user.
        type(panel.addressEdit(), QStringLiteral("20"));
        QCOMPARE(panel.startingAddress(), 20);
        QCOMPARE(panel.addressEdit()->styleSheet(), QStringLiteral("color: red;selection-color: red;"));

        type(panel.addressEdit(), QStringLiteral("31"));
        QCOMPARE(panel.startingAddress(), 31);
        // Only the beginning is compared, which leaves the exact normal colour open.
        QVERIFY(panel.addressEdit()->styleSheet().startsWith(QLatin1String("QVexIntEdit{color: #")));
        // 31, 41, ..., 91: the block at 101 is taken.
        QCOMPARE(panel.numberEdit()->maximum(), 7);
    }

    void patchWithoutProfileWarns()
    {
        QFixtureMenuWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        Patches added(&panel);
        // The message is modal, so its answer has to be ready before the click that opens it.
        MessageAnswer answer(QDialogButtonBox::Ok);
        QTest::mouseClick(panel.patchButton(), Qt::LeftButton);
        QCOMPARE(answer.texts, QStringList{QStringLiteral("Please select a fixture.")});
        QCOMPARE(answer.titles, QStringList{QStringLiteral("WARNING!")});
        // The warning replaces the request: the signal must not go out with a null profile.
        QCOMPARE(added.count(), 0);
    }

    // From the SETUP page: PATCH makes the number asked for, a double click
    // or Return exactly one; the number returns to 1 and the address moves
    // past the new fixtures.
    void patchFromThePage()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/sixteen.fpx2"), {16}));
        CFixtureAddr::setUniverseCount(2);
        // A stored answer: no group question.
        QTemporaryDir settings;
        QGlobalIni::setFilePath(settings.filePath(QStringLiteral("global.ini")));
        QGlobalIni().setValue(QStringLiteral("StartupPreferences/DoNotShowDisplayWarnings"), false);
        QSetupWidget page;
        page.resize(900, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QFixtureMenuWidget *panel = page.libraryPanel();
        QControlFixtureList *list = panel->profileWidget()->fixtureList();
        // Listens beside the page, so the tests below can compare what the panel asked for with
        // what the show received.
        Patches added(panel);

        list->setAnimated(false);
        const QModelIndex brand = findRow(list->model(), {QStringLiteral("ACME")});
        // The file row has a place to be clicked only once its brand is expanded.
        list->expand(brand);
        clickRow(list, findRow(list->model(), {QStringLiteral("ACME"), QStringLiteral("sixteen")}));
        QVERIFY(panel->selectedProfile());
        QCOMPARE(panel->profileLabel()->text(), QStringLiteral("sixteen (16 Channels)"));
        type(panel->numberEdit(), QStringLiteral("3"));
        QCOMPARE(panel->numberOfFixtures(), 3);
        QTest::mouseClick(panel->patchButton(), Qt::LeftButton);

        // Three fixtures are one request carrying the number 3, not three requests, and the page
        // turns it into one undo command.
        QCOMPARE(added.count(), 1);
        QCOMPARE(added.at(0).number, 3);
        QCOMPARE(added.at(0).index, 1);
        QCOMPARE(added.at(0).address, 1);
        QCOMPARE(m_show->GetFixtureCount(), 3);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(panel->numberEdit()->value(), 1);
        QCOMPARE(panel->numberOfFixtures(), 1);
        // Three fixtures of 16 channels fill 1 to 48, so the next free address is 49.
        QCOMPARE(panel->startingAddress(), 49);

        // The 5 must not count: a double click patches one fixture, which takes the show from 3 to
        // 4, and Return adds the fifth.
        type(panel->numberEdit(), QStringLiteral("5"));
        clickRow(list, findRow(list->model(), {QStringLiteral("ACME"), QStringLiteral("sixteen")}), true);
        QCOMPARE(added.count(), 2);
        QCOMPARE(added.at(1).number, 1);
        QCOMPARE(m_show->GetFixtureCount(), 4);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(m_show->GetFixtureCount(), 5);
        QCOMPARE(panel->numberEdit()->value(), 1);

        // A brand is no profile: Return patches nothing.
        clickRow(list, brand);
        QVERIFY(!panel->selectedProfile());
        QTest::keyClick(list, Qt::Key_Return);
        // Still the three earlier requests: PATCH, the double click and Return on the file.
        QCOMPARE(added.count(), 3);

        // Undo takes back the last command alone, the single fixture added by Return, so 5 becomes
        // 4.
        undoStack()->undo();
        QCOMPARE(m_show->GetFixtureCount(), 4);
    }

    void sourceButtonsAndSearch()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/sixteen.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Other/wash.fpx2")));
        // The public list asks the service: a closed loopback port answers,
        // and its failure message is closed.
        QTemporaryDir settings;
        QGlobalIni::setFilePath(settings.filePath(QStringLiteral("global.ini")));
        // Stored before the tab is built, so that a request made by the tab finds this address.
        QGlobalIni().setValue(QStringLiteral("CloudLibrary/ServiceAddress"), QStringLiteral("https://127.0.0.1:9"));
        MessageAnswer answer(QDialogButtonBox::Ok);
        QProfileWidget tab;
        tab.show();
        QVERIFY(QTest::qWaitForWindowExposed(&tab));
        QControlFixtureList *list = tab.fixtureList();
        QCOMPARE(tab.sourceButtons()->checkedId(), 0);
        // Button 0 is checked from the start, so it comes last: each click then really changes the
        // mode, and the search below runs on the same list the tab began with.
        for (int mode : {3, 2, 1, 0}) {
            QTest::mouseClick(tab.sourceButtons()->button(mode), Qt::LeftButton);
            QCOMPARE(list->listMode(), mode);
        }
        // The request ends on its own time. Waiting for it here makes sure that its failure
        // message arrives while the answer object is still alive to close it.
        QVERIFY(QTest::qWaitFor([list] { return !list->isListPending(QControlFixtureList::PublicCloudMode); }, 10000));
        QTest::keyClicks(tab.searchBox(), QStringLiteral("wash"));
        // Brands without a match disappear too: ACME holds just sixteen, which leaves OTHER as the
        // single top row.
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->index(0, 0).data().toString(), QStringLiteral("OTHER"));
        QCOMPARE(tab.refreshButton()->toolTip(), QStringLiteral("Refresh the library"));
        QCOMPARE(tab.importButton()->toolTip(), QStringLiteral("Import a fixture file from your disk"));
    }

    void importSelectsTheFirstFile()
    {
        QTemporaryDir source;
        QVERIFY(writeProfile(source.path(), QStringLiteral("Wash.fpx2"), {3, 5}));
        QVERIFY(writeProfile(source.path(), QStringLiteral("spot.fpx2")));
        QFixtureMenuWidget panel;
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QProfileWidget *tab = panel.profileWidget();
        // Wash is given first and must be selected, although spot comes before it in the alphabet:
        // the order of the call decides, not the order of the tree.
        tab->importFiles({source.filePath(QStringLiteral("Wash.fpx2")), source.filePath(QStringLiteral("spot.fpx2"))});

        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/_imported/Wash.fpx2")));
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/_imported/spot.fpx2")));
        QControlFixtureList *list = tab->fixtureList();
        // The tree shows the name in small letters, while the file and the profile's path keep the
        // capital W.
        QCOMPARE(list->currentIndex().data().toString(), QStringLiteral("wash"));
        QCOMPARE(list->currentIndex().parent().data().toString(), QStringLiteral("_IMPORTED"));
        QVERIFY(panel.selectedProfile());
        QCOMPARE(panel.selectedProfile()->path(), QStringLiteral("_imported/Wash.fpx2"));
        // Checked without waiting: the import and its scan are over when importFiles returns.
        QVERIFY(!list->busyIndicator()->isRunning());
    }

    void importOverExistingFiles_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void importOverExistingFiles()
    {
        QFETCH(bool, overwrite);
        // The file in the library has 3 channels and the one to import 7, so their bytes differ
        // and the comparison can tell which one stands there.
        QVERIFY(writeProfile(root(), QStringLiteral("_imported/wash.fpx2"), {3}));
        QFile existing(root() + QStringLiteral("/_imported/wash.fpx2"));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        const QByteArray before = existing.readAll();
        // Closed during the import so that an open handle can't stand in the way. Opening it again
        // goes by the path and reads whichever file is there by then.
        existing.close();
        QTemporaryDir source;
        QVERIFY(writeProfile(source.path(), QStringLiteral("wash.fpx2"), {7}));

        QProfileWidget tab;
        // A rescan builds new rows, without this mark.
        tab.fixtureList()->sourceModel(QControlFixtureList::LocalMode)->item(0)->setData(true, Qt::UserRole + 10);
        MessageAnswer answer(overwrite ? QDialogButtonBox::Yes : QDialogButtonBox::No);
        tab.importFiles({source.filePath(QStringLiteral("wash.fpx2"))});
        QCOMPARE(answer.titles, QStringList{QStringLiteral("IMPORT FIXTURE")});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        // The file and the mark on the row have to agree: No leaves both as they were, Yes changes
        // the bytes and loses the mark through the rescan.
        QCOMPARE(existing.readAll() == before, !overwrite);
        // Without a copy the tree keeps its rows: nothing was scanned.
        QCOMPARE(tab.fixtureList()->sourceModel(QControlFixtureList::LocalMode)->item(0)->data(Qt::UserRole + 10).isValid(),
                 !overwrite);
    }

    // The library's own file chosen again, by its name or through a link,
    // is not copied onto itself: it stays whole and the user is told.
    void importOntoItself_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::newRow("the file itself") << false;
        QTest::newRow("a link to it") << true;
    }
    void importOntoItself()
    {
        QFETCH(bool, throughLink);
        const QString own = root() + QStringLiteral("/_imported/wash.fpx2");
        QVERIFY(writeProfile(root(), QStringLiteral("_imported/wash.fpx2"), {3}));
        QFile existing(own);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        const QByteArray before = existing.readAll();
        existing.close();
        QTemporaryDir elsewhere;
        // The link has the same file name in another folder, so comparing the two path texts would
        // not show that both are one file.
        const QString chosen = throughLink ? elsewhere.filePath(QStringLiteral("wash.fpx2")) : own;
        if (throughLink)
            QVERIFY(QFile::link(own, chosen));

        QProfileWidget tab;
        tab.fixtureList()->sourceModel(QControlFixtureList::LocalMode)->item(0)->setData(true, Qt::UserRole + 10);
        // Yes would allow an overwrite if the question were asked. The single expected text below
        // proves that the user gets the notice instead.
        MessageAnswer answer(QDialogButtonBox::Yes);
        tab.importFiles({chosen});
        QCOMPARE(answer.titles, QStringList{QStringLiteral("IMPORT FIXTURE")});
        // The message names the path that was chosen, which in the second row is the link and not
        // the library's file.
        QCOMPARE(answer.texts, QStringList{QStringLiteral("This fixture file is already in the library: ") + chosen});
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), before);
        // Nothing was copied, so nothing was scanned.
        const QStandardItem *first = tab.fixtureList()->sourceModel(QControlFixtureList::LocalMode)->item(0);
        QVERIFY(first->data(Qt::UserRole + 10).isValid());
    }

    // A copy that fails says so and the other files are still imported.
    void importFailureGoesOn()
    {
        // Root may write anywhere: a folder in the target's place is what
        // makes the copy fail.
        QVERIFY(QDir().mkpath(root() + QStringLiteral("/_imported/bad.fpx2")));
        QTemporaryDir source;
        QVERIFY(writeProfile(source.path(), QStringLiteral("good.fpx2")));
        QVERIFY(writeProfile(source.path(), QStringLiteral("bad.fpx2")));
        QProfileWidget tab;
        MessageAnswer answer(QDialogButtonBox::Yes);
        const QString bad = source.filePath(QStringLiteral("bad.fpx2"));
        tab.importFiles({source.filePath(QStringLiteral("good.fpx2")), bad});
        // The last message is compared, since the folder already has an entry of that name and
        // another message may come before the failure.
        QCOMPARE(answer.titles.last(), QStringLiteral("AN ERROR OCCURRED"));
        QCOMPARE(answer.texts.last(), QStringLiteral("Unable to import selected file ") + bad);
        QVERIFY(QFileInfo::exists(root() + QStringLiteral("/_imported/good.fpx2")));
        // The failed file does not take the selection from the one that was imported.
        QCOMPARE(tab.fixtureList()->currentIndex().data().toString(), QStringLiteral("good"));
    }

    // A disk that fills amid the copy over a library file leaves that file
    // as it was, and no part of the new one beside it.
    void importCutShortKeepsTheOldFile()
    {
        // The target folder is listed at the end, so the setup puts exactly one file into it.
        const QString folder = root() + QStringLiteral("/_imported");
        QVERIFY(writeProfile(root(), QStringLiteral("_imported/wash.fpx2"), {3}));
        QFile existing(folder + QStringLiteral("/wash.fpx2"));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        const QByteArray before = existing.readAll();
        existing.close();
        QTemporaryDir source;
        const QString chosen = source.filePath(QStringLiteral("wash.fpx2"));
        QFile big(chosen);
        QVERIFY(big.open(QIODevice::WriteOnly));
        // 256 KiB is 64 times the limit of 4096 bytes set below, so the copy is certain to be cut
        // off partway.
        QCOMPARE(big.write(QByteArray(256 * 1024, 'x')), qint64(256 * 1024));
        big.close();

        QProfileWidget tab;
        MessageAnswer answer(QDialogButtonBox::Yes);
        {
            // The limit lives just for the import. The large source file is written before it and
            // the results are read after it.
            zentest::FileSizeLimit full(4096);
            // Without a working limit the copy would go through and the test would say nothing
            // about a full disk.
            QVERIFY(full.isActive());
            tab.importFiles({chosen});
        }
        QCOMPARE(answer.texts.last(), QStringLiteral("Unable to import selected file ") + chosen);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), before);
        // Hidden entries are listed too, so a leftover temporary file with a leading dot would
        // show up here.
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("wash.fpx2")});
    }
};

// Stands above the moc include, which needs the complete class from this same source file.
ZEN_TEST_MAIN(tst_QFixtureMenuWidget)
#include "tst_QFixtureMenuWidget.moc"
