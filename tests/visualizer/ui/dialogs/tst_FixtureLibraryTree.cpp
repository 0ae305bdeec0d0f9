/*
 * Drives the visualizer's profile tree and its search box against a library of test profiles that
 * one rig provides for the whole run. Before each test a new project, an owner widget and a tree
 * are made, and afterwards the owner is deleted and takes the tree with it. Tests address rows by
 * their shown path, and compare whole models through a text form of their rows. The tree switches
 * between a full model, which gains mode rows as profiles are chosen, and a filtered model that
 * exists while a search is active.
 */
#include "DialogsTestRig.h"
#include "Ko2_ControlFixtureList.h"
#include "Ko2_ControlSearchBox.h"

#include "CFPXFixture.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <cstring>

#include "ZenTestMain.h"

// Lets a QVariant carry the pointer, which the signal spy needs to hand back the double-clicked
// profile.
Q_DECLARE_METATYPE(CFPXFixture *)

using Ko2::QControlFixtureList;
using Ko2::QControlSearchBox;

namespace {

// The text form of the full tree: braces hold a row's children and commas separate siblings. This
// is the state before a profile with several modes has been chosen, so threemodes has no children
// yet.
const char *const FixtureLibraryTree_full =
    "ALPHA{SUB{deep},spot.700,threemodes},BETA{big512,broken,huge600,wide200},loose";

} // namespace

// The profile library as the visualizer's tree shows it, with its search.
class tst_FixtureLibraryTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void libraryRows();
    void rowKindsAndPaths_data();
    void rowKindsAndPaths();
    void modeRowsOnce();
    void modeRowsPickTheirMode_data();
    void modeRowsPickTheirMode();
    void search_data();
    void search();
    void clearingShowsFullTreeCollapsed();
    void searchBoxModes();
    void clearButtonFollowsText();
    void foreignDragRefused();

private:
    void choose(const QString &path);

    std::unique_ptr<DialogsLibraryRig> m_rig;
    // Owns the tree and the tree's models; m_tree is just a borrowed pointer that becomes invalid
    // once this widget is deleted.
    QWidget *m_owner = nullptr;
    QControlFixtureList *m_tree = nullptr;
};

void tst_FixtureLibraryTree::initTestCase()
{
    qRegisterMetaType<CFPXFixture *>();
    m_rig.reset(new DialogsLibraryRig);
}

void tst_FixtureLibraryTree::init()
{
    DialogsLibraryRig::newProject();
    m_owner = new QWidget;
    m_tree = new QControlFixtureList(m_owner);
    m_owner->resize(300, 400);
    m_tree->resize(300, 400);
    m_owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_owner));
}

void tst_FixtureLibraryTree::cleanup()
{
    // Deleting the owner also deletes its child tree, so both pointers are cleared to keep the
    // next init() from starting with stale ones.
    delete m_owner;
    m_owner = nullptr;
    m_tree = nullptr;
}

void tst_FixtureLibraryTree::cleanupTestCase()
{
    m_rig.reset();
}

// Makes the row at a shown path, such as "ALPHA/SUB/deep", the current one, as a user's choice
// would. Choosing is what adds mode rows, so it changes the model as well as the selection. An
// unknown path is reported with its text and leaves the current row as it was.
void tst_FixtureLibraryTree::choose(const QString &path)
{
    const QModelIndex index = dialogsRow(m_tree->model(), path);
    QVERIFY2(index.isValid(), qPrintable(path));
    m_tree->setCurrentIndex(index);
}

void tst_FixtureLibraryTree::libraryRows()
{
    // Folders before profiles, "icon" folders left out at any depth, brand
    // names up to their first dot in capitals, profiles in lower case without
    // the suffix, a profile of the library folder itself at the top.
    QCOMPARE(dialogsModelText(m_tree->model()), QString::fromLatin1(FixtureLibraryTree_full));
    // Without a search the view shows the full model itself, and no filtered model exists.
    QCOMPARE(m_tree->model(), m_tree->fullModel());
    QCOMPARE(m_tree->fullModel()->parent(), m_owner);
    QVERIFY(!m_tree->filteredModel());
}

void tst_FixtureLibraryTree::rowKindsAndPaths_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("draggable");
    // An empty file column stands for a row without a profile path. The file column keeps the
    // spelling on disk: the brand shown as ALPHA lives in the folder "Alpha.2".
    QTest::newRow("brand") << "ALPHA" << "brand" << "" << false;
    QTest::newRow("folder") << "ALPHA/SUB" << "folder" << "" << false;
    QTest::newRow("profile keeps its file's name") << "ALPHA/spot.700" << "fixture" << "Alpha.2/Spot.700.FPX2" << true;
    QTest::newRow("nested profile") << "ALPHA/SUB/deep" << "fixture" << "Alpha.2/Sub/Deep.fpx2" << true;
    QTest::newRow("profile at the top") << "loose" << "fixture" << "Loose.fpx2" << true;
}

void tst_FixtureLibraryTree::rowKindsAndPaths()
{
    QFETCH(QString, row);
    QFETCH(QString, kind);
    QFETCH(QString, file);
    QFETCH(bool, draggable);
    const QModelIndex index = dialogsRow(m_tree->model(), row);
    QVERIFY(index.isValid());
    QCOMPARE(index.data(QControlFixtureList::ItemKindRole).toString(), kind);
    // The two strings are joined without a separator, so the rig's library path has to bring its
    // own.
    const QString path = file.isEmpty() ? QString() : m_rig->library + file;
    QCOMPARE(index.data(QControlFixtureList::FixturePathRole).toString(), path);
    QCOMPARE(bool(index.flags() & Qt::ItemIsDragEnabled), draggable);
    QVERIFY(!(index.flags() & Qt::ItemIsEditable));
    // The current path must follow the row, and become empty on a brand or folder.
    m_tree->setCurrentIndex(index);
    QCOMPARE(m_tree->currentFixturePath(), path);
}

void tst_FixtureLibraryTree::modeRowsOnce()
{
    // Mode rows are added when a profile with several modes is chosen. Going back and forth twice
    // shows that a second visit doesn't append them again, which would give six rows instead of
    // three.
    QSignalSpy changes(m_tree, &QControlFixtureList::patchListSelectionChanged);
    choose(QStringLiteral("ALPHA/spot.700"));
    // A profile with a single mode gets no mode row, since the profile row already stands for it.
    QCOMPARE(m_tree->model()->rowCount(dialogsRow(m_tree->model(), QStringLiteral("ALPHA/spot.700"))), 0);
    for (int i = 0; i < 2; ++i) {
        choose(QStringLiteral("ALPHA/threemodes"));
        choose(QStringLiteral("ALPHA/spot.700"));
    }
    // Five choices were made: one before the loop and two in each of its two rounds. More signals
    // are tolerated, fewer are not.
    QVERIFY(changes.size() >= 5);
    // Looked up after the choices, when the mode rows are in place.
    const QModelIndex three = dialogsRow(m_tree->model(), QStringLiteral("ALPHA/threemodes"));
    QCOMPARE(dialogsModelText(m_tree->model(), three), QStringLiteral("Mode 1,Mode 2,Mode 3"));
    QVERIFY(m_tree->isExpanded(three));
    // Only the modes drag now; a one-mode profile still drags itself.
    QVERIFY(!(three.flags() & Qt::ItemIsDragEnabled));
    for (int i = 0; i < 3; ++i) {
        const QModelIndex mode = m_tree->model()->index(i, 0, three);
        QVERIFY(mode.flags() & Qt::ItemIsDragEnabled);
        QCOMPARE(mode.data(QControlFixtureList::ItemKindRole).toString(), QStringLiteral("mode"));
        // A mode row carries its profile's path, so the path alone can't tell the modes apart.
        QCOMPARE(mode.data(QControlFixtureList::FixturePathRole), three.data(QControlFixtureList::FixturePathRole));
    }
    QVERIFY(dialogsRow(m_tree->model(), QStringLiteral("ALPHA/spot.700")).flags() & Qt::ItemIsDragEnabled);
    // Choosing a mode row adds nothing under it.
    choose(QStringLiteral("ALPHA/threemodes/Mode 2"));
    QCOMPARE(m_tree->model()->rowCount(dialogsRow(m_tree->model(), QStringLiteral("ALPHA/threemodes/Mode 2"))), 0);
}

void tst_FixtureLibraryTree::modeRowsPickTheirMode_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("channels");
    // Row names count from 1 and mode indexes from 0. The differing channel counts, 8, 4 and 16,
    // show that the right mode was loaded.
    QTest::newRow("Mode 2 is mode index 1") << "ALPHA/threemodes/Mode 2" << 1 << 8;
    QTest::newRow("Mode 3 is mode index 2") << "ALPHA/threemodes/Mode 3" << 2 << 4;
    QTest::newRow("a one-mode profile") << "ALPHA/spot.700" << 0 << 16;
}

void tst_FixtureLibraryTree::modeRowsPickTheirMode()
{
    QFETCH(QString, row);
    QFETCH(int, mode);
    QFETCH(int, channels);
    // The mode rows exist only once their profile has been chosen, so this must come before
    // choosing "Mode 2" or "Mode 3". For the one-mode row it makes no difference.
    choose(QStringLiteral("ALPHA/threemodes"));
    choose(row);
    const QString path = m_tree->currentFixturePath();
    // The project hands out a shared profile for a path and mode. The comparisons below are by
    // pointer, so an equal copy would not pass.
    CFPXFixture *expected = CKoProject::instance()->GetProfile(path, mode);
    QVERIFY(expected);
    QCOMPARE(expected->channelCount(), channels);

    QSignalSpy doubleClicks(m_tree, &QControlFixtureList::fixtureDoubleClick);
    // Mouse events of an item view go to its viewport, and visualRect() gives the row's place in
    // that widget's coordinates.
    const QRect place = m_tree->visualRect(m_tree->currentIndex());
    QTest::mouseDClick(m_tree->viewport(), Qt::LeftButton, Qt::NoModifier, place.center());
    QCOMPARE(doubleClicks.size(), 1);
    QCOMPARE(doubleClicks.first().first().value<CFPXFixture *>(), expected);

    // The drag carries the same shared profile, by address.
    std::unique_ptr<QMimeData> data(m_tree->dragMimeData());
    QVERIFY(data);
    QCOMPARE(data->formats(), QStringList{"FPXFixture"});
    const QByteArray bytes = data->data(QStringLiteral("FPXFixture"));
    // The payload is the bare address as eight bytes, without a header. It is copied out with
    // memcpy because a byte array promises no alignment for a quint64.
    QCOMPARE(bytes.size(), 8);
    quint64 address = 0;
    std::memcpy(&address, bytes.constData(), sizeof(address));
    QCOMPARE(address, quint64(reinterpret_cast<quintptr>(expected)));
}

void tst_FixtureLibraryTree::search_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("expanded");
    // The search ignores case, and the folder SUB between brand and profile is dropped from the
    // result.
    QTest::newRow("a nested profile hangs under its brand") << "fixture" << "DEEP" << "ALPHA{deep}" << "ALPHA";
    // Of the profiles, spot.700 and big512 have no "e" and are missing here; the others keep the
    // order of the full tree.
    QTest::newRow("hits keep their order, brands once")
        << "fixture" << "e" << "ALPHA{deep,threemodes},BETA{broken,huge600,wide200},loose" << "ALPHA";
    QTest::newRow("a top profile stays at the top") << "fixture" << "loose" << "loose" << "";
    // No hit still gives a filtered model, just an empty one. The empty "expanded" column skips
    // the expansion check.
    QTest::newRow("brands are no fixtures") << "fixture" << "alpha" << "" << "";
    QTest::newRow("a brand with its folders, without modes")
        << "brand" << "alp" << "ALPHA{SUB{deep},spot.700,threemodes}" << "ALPHA";
    QTest::newRow("folders are no brands") << "brand" << "sub" << "" << "";
}

void tst_FixtureLibraryTree::search()
{
    QFETCH(QString, mode);
    QFETCH(QString, text);
    QFETCH(QString, rows);
    QFETCH(QString, expanded);
    // Mode rows of the full tree are never copied.
    choose(QStringLiteral("ALPHA/threemodes"));
    // Both searches are called directly here; the path through the search box is covered by
    // searchBoxModes().
    if (mode == QLatin1String("fixture"))
        m_tree->searchFixture(text);
    else
        m_tree->searchBrand(text);
    QVERIFY(m_tree->filteredModel());
    QCOMPARE(m_tree->model(), m_tree->filteredModel());
    QCOMPARE(m_tree->filteredModel()->parent(), m_owner);
    QCOMPARE(dialogsModelText(m_tree->model()), rows);
    if (!expanded.isEmpty())
        QVERIFY(m_tree->isExpanded(dialogsRow(m_tree->model(), expanded)));
    // Searching must leave the full model alone, including the mode rows added by the choice
    // above.
    QCOMPARE(dialogsModelText(m_tree->fullModel()),
             QString::fromLatin1("ALPHA{SUB{deep},spot.700,threemodes{Mode 1,Mode 2,Mode 3}},"
                                 "BETA{big512,broken,huge600,wide200},loose"));
    // Copies keep what the rows carry: a found profile is chosen as in the
    // full tree.
    const QModelIndex first = m_tree->model()->index(0, 0);
    // Only a first row with children has a copy to inspect, so the results "loose" and nothing at
    // all pass by. For "DEEP" the copy is a draggable profile, and for "alp" it is the folder SUB,
    // which must not drag.
    if (first.isValid() && m_tree->model()->rowCount(first) > 0) {
        const QModelIndex copy = m_tree->model()->index(0, 0, first);
        QVERIFY(!copy.data(QControlFixtureList::ItemKindRole).toString().isEmpty());
        QCOMPARE(bool(copy.flags() & Qt::ItemIsDragEnabled),
                 copy.data(QControlFixtureList::ItemKindRole).toString() == QLatin1String("fixture"));
    }
}

void tst_FixtureLibraryTree::clearingShowsFullTreeCollapsed()
{
    m_tree->searchFixture(QStringLiteral("deep"));
    // A QPointer turns null when its object is destroyed. No event loop runs before the check, so
    // the old model must be deleted at once and not later.
    QPointer<QStandardItemModel> first = m_tree->filteredModel();
    QVERIFY(first);
    // A new search replaces the filtered model and deletes the old one.
    m_tree->searchFixture(QStringLiteral("dee"));
    QVERIFY(!first);
    QPointer<QStandardItemModel> second = m_tree->filteredModel();
    QVERIFY(second);
    // Expands the filtered tree first, so the collapsed rows checked below can't just be left over
    // from an unexpanded view.
    m_tree->expandAll();
    // Empty text ends the search whichever of the two searches receives it; this one ends a
    // fixture search through the brand search.
    m_tree->searchBrand(QString());
    QVERIFY(!second);
    QVERIFY(!m_tree->filteredModel());
    QCOMPARE(m_tree->model(), m_tree->fullModel());
    for (int i = 0; i < m_tree->model()->rowCount(); ++i)
        QVERIFY(!m_tree->isExpanded(m_tree->model()->index(i, 0)));
    // Clearing again keeps the full model.
    m_tree->searchFixture(QString());
    QCOMPARE(dialogsModelText(m_tree->model()), QString::fromLatin1(FixtureLibraryTree_full));
}

void tst_FixtureLibraryTree::searchBoxModes()
{
    QControlSearchBox box;
    QCOMPARE(box.objectName(), QStringLiteral("QControlSearchBox"));
    QVERIFY(box.fixtureAction()->isChecked());
    QVERIFY(!box.brandAction()->isChecked());
    connect(&box, &QControlSearchBox::searchFixture, m_tree, &QControlFixtureList::searchFixture);
    connect(&box, &QControlSearchBox::searchBrand, m_tree, &QControlFixtureList::searchBrand);
    QSignalSpy brandSearches(&box, &QControlSearchBox::searchBrand);
    box.setText(QStringLiteral("alp"));
    // The box starts in fixture mode and no profile name contains "alp", so the tree is empty
    // until the mode changes.
    QCOMPARE(dialogsModelText(m_tree->model()), QString());
    // Brand with text present: the brand search runs on that text.
    box.brandAction()->setChecked(true);
    QVERIFY(!box.fixtureAction()->isChecked());
    QVERIFY(!brandSearches.isEmpty());
    QCOMPARE(brandSearches.last().first().toString(), QStringLiteral("alp"));
    QCOMPARE(dialogsModelText(m_tree->model()), QStringLiteral("ALPHA{SUB{deep},spot.700,threemodes}"));
    // Unchecking the checked action checks the other: never none.
    box.brandAction()->setChecked(false);
    QVERIFY(box.fixtureAction()->isChecked());
    // Switching back runs the fixture search on the same text, which again finds nothing.
    QCOMPARE(dialogsModelText(m_tree->model()), QString());
    box.fixtureAction()->setChecked(false);
    QVERIFY(box.brandAction()->isChecked());
}

void tst_FixtureLibraryTree::clearButtonFollowsText()
{
    QControlSearchBox box;
    box.resize(240, box.minimumHeight());
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(!box.clearButton()->isVisible());
    // Typed as key events, so the button has to follow what a user enters and not just setText().
    QTest::keyClicks(&box, QStringLiteral("sp"));
    QVERIFY(box.clearButton()->isVisible());
    // Created after typing, so the one signal counted below comes from the clear button.
    QSignalSpy searches(&box, &QControlSearchBox::searchFixture);
    QTest::mouseClick(box.clearButton(), Qt::LeftButton);
    QVERIFY(box.text().isEmpty());
    QVERIFY(!box.clearButton()->isVisible());
    QCOMPARE(searches.size(), 1);
    QCOMPARE(searches.first().first().toString(), QString());
    // The buttons sit inside the field, clear at the right, search at the
    // left, clear of the text's padding.
    const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    // With a width of 240, rect().right() is 239; the button ends a frame's width short of that
    // edge.
    QCOMPARE(box.clearButton()->x(), box.rect().right() - frame - box.clearButton()->sizeHint().width());
    QCOMPARE(box.searchButton()->pos(), QPoint(2, 2));
    // Two pixels stay free above and below the button, hence the height less 4.
    QCOMPARE(box.searchButton()->height(), box.height() - 4);
    // The padding covers the button's offset of 2, its width and 2 more pixels, so text starts
    // beside the button.
    QVERIFY(box.styleSheet().contains(
        QStringLiteral("padding-left: %1px").arg(box.searchButton()->sizeHint().width() + 4)));
}

void tst_FixtureLibraryTree::foreignDragRefused()
{
    // A drag from another process has no source here: its address would
    // point into another program's memory.
    QMimeData data;
    // Format and size match a real payload, so the missing source is what sets this drag apart.
    // The bytes are no usable address, and reading through them would crash.
    data.setData(QStringLiteral("FPXFixture"), QByteArray(8, '\1'));
    // Built by hand with no drag running in this process, which leaves source() null as the next
    // check confirms.
    QDragEnterEvent foreign(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QVERIFY(!foreign.source());
    QApplication::sendEvent(m_tree->viewport(), &foreign);
    QVERIFY(!foreign.isAccepted());
}

ZEN_TEST_MAIN(tst_FixtureLibraryTree)

#include "tst_FixtureLibraryTree.moc"
