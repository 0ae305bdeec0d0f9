/*
 * Exercises the profile tree, QControlFixtureList, against a temporary library folder that is made
 * afresh for each test. A test writes its profile files below root() first and then builds the
 * list, which has scanned the folder by the time its constructor returns; a file written later
 * needs a refresh. The rows are read back through the model the view shows, or through the source
 * model where filtering would get in the way, with shownRows and find turning them into comparable
 * texts. Clicks, keys, drags and timers then drive the list, and signals, roles and paths are
 * checked.
 */
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QBusyIndicator.h"
#include "QControlFixtureList.h"
#include "QSortFixtureProxyModel.h"
#include "QZentrova5Style.h"
#include "SetupLibraryFixtures.h"
#include "ZenTestMain.h"

#include <QDrag>
#include <QMimeData>
#include <QSemaphore>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <memory>

using setuplibrary::writeProfile;

// The profile library tree: the folder scan, the search, the sorting, the
// mode rows and what the tree hands on by keyboard and drag.
class tst_QControlFixtureList : public QObject
{
    Q_OBJECT

    QZentrova5Style *m_style = nullptr;
    // Lists are built without being told a path, so this object has to be alive before a list is
    // constructed and for as long as that list is used.
    std::unique_ptr<setuplibrary::TemporaryLibrary> m_library;

    // Follows m_library without a check, so it may be called from init() until cleanup() and not
    // from the _data functions, which must not count on a library being there.
    QString root() const { return m_library->path(); }

    // Every row the view's proxy shows, as its chain of texts.
    static QStringList shownRows(const QAbstractItemModel *model, const QModelIndex &parent = QModelIndex(),
                                 const QString &prefix = QString())
    {
        // Walks depth first, a parent before its children, so both nesting and sort order show up
        // in one flat list. A profile "led par" in PAR in ACME gives "ACME", "ACME/PAR",
        // "ACME/PAR/led par". The recursion ends at rows without children.
        QStringList rows;
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QString path = prefix + index.data().toString();
            rows << path;
            rows << shownRows(model, index, path + QLatin1Char('/'));
        }
        return rows;
    }

    // Goes down one level per text and takes the first row there whose text is exactly equal, case
    // included. The index belongs to the model that was passed in, so one found in a source model
    // must not be handed to the view. An empty list of texts gives the invalid index.
    static QModelIndex find(const QAbstractItemModel *model, const QStringList &texts)
    {
        QModelIndex parent;
        for (const QString &text : texts) {
            QModelIndex found;
            for (int row = 0; row < model->rowCount(parent) && !found.isValid(); ++row) {
                if (model->index(row, 0, parent).data().toString() == text)
                    found = model->index(row, 0, parent);
            }
            // An invalid index also stands for the top level. Without this return the next text
            // would be searched among the top rows, and a missing parent could go unnoticed.
            if (!found.isValid())
                return QModelIndex();
            parent = found;
        }
        return parent;
    }

    // Clicks the centre of a row as a user would, with index taken from the list's current model.
    // The tests that call it show the list at a fixed size first, so the row has a real place in
    // the viewport.
    static void clickRow(QControlFixtureList &list, const QModelIndex &index)
    {
        // Rows in the middle of an expanding animation are not where they
        // will be.
        list.setAnimated(false);
        // Scrolling comes before visualRect is asked, because a row below a closed parent or
        // outside the viewport has no position that can be clicked. Processing events lets a
        // pending layout settle in between.
        list.scrollTo(index);
        QCoreApplication::processEvents();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(index).center());
    }

private slots:
    // One style serves the whole run. It is held by a plain pointer, so cleanupTestCase has to
    // delete it.
    void initTestCase() { m_style = new QZentrova5Style; }
    void cleanupTestCase() { delete m_style; }

    void init()
    {
        // Emptied before the new one is made: in a plain assignment the new library would be
        // constructed while the old one still existed, and their lifetimes would overlap.
        m_library.reset();
        m_library = std::make_unique<setuplibrary::TemporaryLibrary>();
        QVERIFY(m_library->isValid());
    }
    void cleanup() { m_library.reset(); }

    // The brands, folders and profiles of the library, and the folders the
    // tree leaves out.
    void scanReadsTheLibraryFolder()
    {
        // Of the nine files three are to appear: led par, Spot and root. The others are left out
        // by a folder name, such as Icon in any case and also below a brand, or, like notes.txt,
        // by their suffix. Spot.FPX2 shows that the suffix is matched without regard to case.
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/Par/led par.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("_user/a.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("_cloud/b.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("_temp/c.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("icon/x.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/Icon/y.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("_imported/Spot.FPX2")));
        QVERIFY(writeProfile(root(), QStringLiteral("root.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("notes.txt")));

        QControlFixtureList list;
        // No scan is asked for here, so the rows compared next prove that construction alone fills
        // the local list. Folder texts are expected in upper case and profile texts in lower case.
        QCOMPARE(list.listMode(), int(QControlFixtureList::LocalMode));
        // Locale-aware order: the underscore does not count.
        QCOMPARE(shownRows(list.model()), (QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/PAR"),
                                                       QStringLiteral("ACME/PAR/led par"), QStringLiteral("_IMPORTED"),
                                                       QStringLiteral("_IMPORTED/spot"), QStringLiteral("root")}));

        const QStandardItemModel *model = list.sourceModel(QControlFixtureList::LocalMode);
        const QModelIndex ledPar = find(model, {QStringLiteral("ACME"), QStringLiteral("PAR"), QStringLiteral("led par")});
        // The Path role keeps the spelling on disk, relative to the library folder and without a
        // leading slash, unlike the upper and lower case texts of the rows.
        QCOMPARE(ledPar.data(FixtureListRole::Path).toString(), QStringLiteral("Acme/Par/led par.fpx2"));
        QCOMPARE(ledPar.data(FixtureListRole::Kind).toString(), QStringLiteral("fixture"));
        QCOMPARE(ledPar.parent().data(FixtureListRole::Kind).toString(), QStringLiteral("folder"));
        // The kind of a folder depends on its depth: a top folder is a brand, one further down a
        // plain folder. That makes _IMPORTED a brand too.
        QCOMPARE(ledPar.parent().parent().data(FixtureListRole::Kind).toString(), QStringLiteral("brand"));
        QCOMPARE(find(model, {QStringLiteral("_IMPORTED")}).data(FixtureListRole::Kind).toString(),
                 QStringLiteral("brand"));
        QCOMPARE(find(model, {QStringLiteral("root")}).data(FixtureListRole::Path).toString(),
                 QStringLiteral("root.fpx2"));
        // A profile row must not open an editor in place, yet it needs the drag flag, which Qt's
        // views require before they start a drag.
        QVERIFY(!(model->flags(ledPar) & Qt::ItemIsEditable));
        QVERIFY(model->flags(ledPar) & Qt::ItemIsDragEnabled);
    }

    // Each case gives the text typed and the rows that must remain, in their sorted order, for the
    // five profiles the test body writes.
    void searchFiltersByWords_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        // Every word must be found, in any order and case, but the words may come from different
        // levels. For "led par" the row itself holds "par" and its grandparent ACME holds "acme".
        QTest::newRow("word in the row and the grandparent")
            << QStringLiteral("par acme")
            << QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/PAR"), QStringLiteral("ACME/PAR/DEEP"),
                           QStringLiteral("ACME/PAR/led par")};
        // spot lies three levels below the brand: its own, its parent's and
        // its grandparent's texts do not hold the word.
        QTest::newRow("brand") << QStringLiteral("acme")
                               << QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/PAR"),
                                              QStringLiteral("ACME/PAR/DEEP"), QStringLiteral("ACME/PAR/led par")};
        // Spot passes with its own text and its grandparent PAR. ACME, PAR and DEEP do not hold
        // both words themselves; they stay because a row below them passes, as the tree could not
        // show spot otherwise.
        QTest::newRow("three levels below the brand")
            << QStringLiteral("SPOT par")
            << QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/PAR"), QStringLiteral("ACME/PAR/DEEP"),
                           QStringLiteral("ACME/PAR/DEEP/spot")};
        // Read as a regular expression, "a[b" would be an unclosed character class. Here it has to
        // match the bracket itself, so the neighbour "ab" drops out.
        QTest::newRow("taken literally") << QStringLiteral("a[b")
                                         << QStringList{QStringLiteral("OTHER"), QStringLiteral("OTHER/a[b")};
        // One word that is found nowhere empties the tree, even though "acme" alone would match.
        QTest::newRow("no such word") << QStringLiteral("acme wash") << QStringList{};
        QTest::newRow("no filter") << QString()
                                   << QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/PAR"),
                                                  QStringLiteral("ACME/PAR/DEEP"), QStringLiteral("ACME/PAR/DEEP/spot"),
                                                  QStringLiteral("ACME/PAR/led par"), QStringLiteral("OTHER"),
                                                  QStringLiteral("OTHER/a[b"), QStringLiteral("OTHER/ab"),
                                                  QStringLiteral("root")};
    }
    void searchFiltersByWords()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/Par/led par.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/Par/Deep/spot.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Other/a[b.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Other/ab.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("root.fpx2")));

        QControlFixtureList list;
        // A first search opens the tree, so that the "no filter" case has open rows to close. On a
        // fresh list all rows are closed anyway and the check below would prove nothing.
        list.onSearch(QStringLiteral("acme"));
        list.onSearch(text);
        const QAbstractItemModel *proxy = list.model();
        QCOMPARE(shownRows(proxy), shown);
        // A filter opens the top rows and their children; none closes all.
        for (const QString &row : shown) {
            // The slashes in a path give its depth: ACME is 0, ACME/PAR is 1 and ACME/PAR/DEEP is
            // 2. With "SPOT par", DEEP therefore stays closed although the row that matched lies
            // inside it. Rows without children are passed over, as they cannot be opened.
            const int depth = row.count(QLatin1Char('/'));
            const QModelIndex index = find(proxy, row.split(QLatin1Char('/')));
            if (proxy->rowCount(index) > 0)
                QCOMPARE(list.isExpanded(index), !text.isEmpty() && depth < 2);
        }
    }

    // Within one parent, folders come before profiles whatever their names: in ZED the folder ZZZ
    // precedes the profile aaa. Mode rows have to follow their number instead of their text.
    void sortingPutsFoldersFirstAndCountsModes()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Zed/aaa.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Zed/zzz/b.fpx2")));
        // Each number in the braces makes one mode with that many channels, so this file has ten
        // modes.
        QVERIFY(writeProfile(root(), QStringLiteral("aaa.fpx2"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The brand stays before the profile at the top although "aaa" sorts
        // first: kinds that differ keep their model order.
        QCOMPARE(shownRows(list.model()), (QStringList{QStringLiteral("ZED"), QStringLiteral("ZED/ZZZ"),
                                                       QStringLiteral("ZED/ZZZ/b"), QStringLiteral("ZED/aaa"),
                                                       QStringLiteral("aaa")}));

        // The mode rows are not there after the scan. Selecting the profile adds them, so the
        // click has to come before the rows are counted.
        clickRow(list, find(list.model(), {QStringLiteral("aaa")}));
        const QModelIndex profile = find(list.model(), {QStringLiteral("aaa")});
        QStringList modes;
        for (int row = 0; row < list.model()->rowCount(profile); ++row)
            modes << list.model()->index(row, 0, profile).data().toString();
        QCOMPARE(modes.size(), 10);
        // Compared as text, "Mode 10" would sort right after "Mode 1". Looking at the last two of
        // the ten rows is enough to tell that order from the numeric one.
        QCOMPARE(modes.mid(8), (QStringList{QStringLiteral("Mode 9"), QStringLiteral("Mode 10")}));
    }

    // Selecting a profile: a tool tip for one mode, mode rows for several,
    // added once however often the row is selected.
    void selectingAProfile()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/single.fpx2"), {16}));
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/triple.fpx2"), {4, 8, 12}));

        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.expand(find(list.model(), {QStringLiteral("ACME")}));
        // The spy is attached after the brand is expanded, so the count of 1 below belongs to the
        // first click on a profile.
        QSignalSpy changed(&list, &QControlFixtureList::patchListSelectionChanged);

        const QModelIndex single = find(list.model(), {QStringLiteral("ACME"), QStringLiteral("single")});
        clickRow(list, single);
        QCOMPARE(single.data(Qt::ToolTipRole).toString(), QStringLiteral("single (16 channels)"));
        QCOMPARE(list.model()->rowCount(single), 0);
        QCOMPARE(list.selectedPath(), QStringLiteral("Acme/single.fpx2"));
        QCOMPARE(changed.count(), 1);

        const QModelIndex triple = find(list.model(), {QStringLiteral("ACME"), QStringLiteral("triple")});
        // The clicks alternate because a second click on the row already selected would change
        // nothing. Triple is thus newly selected three times; adding its modes each time would
        // leave 9 rows instead of 3.
        for (int pass = 0; pass < 3; ++pass) {
            clickRow(list, single);
            clickRow(list, triple);
        }
        QCOMPARE(list.model()->rowCount(triple), 3);
        // With modes of 4, 8 and 12 channels no single count describes the profile, so the row
        // itself carries no tool tip.
        QVERIFY(triple.data(Qt::ToolTipRole).toString().isEmpty());
        // A mode row adds nothing under itself and names its profile.
        list.expand(triple);
        // Row 1 is the second mode, the one with 8 channels, and modeIndexOf counts from zero in
        // the same way.
        const QModelIndex second = list.model()->index(1, 0, triple);
        clickRow(list, second);
        QCOMPARE(list.model()->rowCount(second), 0);
        QCOMPARE(second.data(FixtureListRole::Kind).toString(), QStringLiteral("mode"));
        QCOMPARE(list.selectedPath(), QStringLiteral("Acme/triple.fpx2"));
        QCOMPARE(QControlFixtureList::modeIndexOf(list.currentItem()), 1);

        // A brand has no profile.
        clickRow(list, find(list.model(), {QStringLiteral("ACME")}));
        QVERIFY(list.selectedPath().isEmpty());
    }

    // A drag carries the profile, in the mode of a mode row, as the address
    // of the show's own profile object.
    void dragCarriesTheProfile()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/triple.fpx2"), {4, 8, 12}));
        // The drag hands out an address that belongs to this show. Declared before the list, the
        // show is destroyed after it, and it still exists when the address is followed at the end
        // of the test.
        CShow show;
        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.expand(find(list.model(), {QStringLiteral("ACME")}));
        const QModelIndex triple = find(list.model(), {QStringLiteral("ACME"), QStringLiteral("triple")});
        clickRow(list, triple);
        list.expand(triple);
        const QModelIndex second = list.model()->index(1, 0, triple);
        clickRow(list, second);

        // Copied out while the drag object exists, since its mime data goes when the drag does.
        QByteArray carried;
        bool offered = false;
        // The drag runs its own loop until the button is let go.
        QTimer watch;
        watch.setInterval(5);
        // Runs inside the drag's own event loop, while the test function is still held in
        // sendEvent. The first tick that finds a drag reads the data, then sends Escape and a
        // release to end it; without that the loop could go on and the test would not return.
        // Later ticks do nothing once offered is set.
        connect(&watch, &QTimer::timeout, &list, [&] {
            auto *drag = list.findChild<QDrag *>();
            if (!drag || offered)
                return;
            offered = true;
            carried = drag->mimeData()->data(QStringLiteral("FPXFixture"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &list, Qt::Key_Escape);
            QTest::mouseRelease(list.viewport(), Qt::LeftButton);
        });
        watch.start();
        const QPoint start = list.visualRect(second).center();
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // The first move arms the drag, the next one past the drag distance
        // starts it.
        for (const QPoint &step : {QPoint(2, 2), QPoint(40, 40)}) {
            // Built by hand so that the events report the left button as held. The steps are 4 and
            // 80 pixels long as Qt measures drag distance, on either side of its default of 10.
            QMouseEvent move(QEvent::MouseMove, start + step, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(list.viewport(), &move);
        }
        // A platform without drag and drop ends the drag at once; the drag
        // object is only deleted later.
        if (!offered) {
            if (auto *drag = list.findChild<QDrag *>()) {
                offered = true;
                carried = drag->mimeData()->data(QStringLiteral("FPXFixture"));
            }
        }
        QVERIFY(offered);
        // The format is a 64-bit address whatever the pointer size of the platform. It is copied
        // with memcpy because the bytes of a QByteArray need not be aligned for a quint64.
        QCOMPARE(carried.size(), 8);
        quint64 address = 0;
        memcpy(&address, carried.constData(), sizeof(address));
        auto *profile = reinterpret_cast<CFPXFixture *>(quintptr(address));
        // Membership in the show is checked by comparing pointers before the address is followed.
        // QVERIFY leaves the function on failure, so the next two lines run just for a profile the
        // show knows.
        QVERIFY(show.profiles().contains(profile));
        // The dragged row was the second of the modes 4, 8 and 12, hence index 1 and 8 channels.
        QCOMPARE(profile->currentModeIndex(), 1);
        QCOMPARE(profile->channelCount(), 8);
    }

    // The formats are the ones met when dragging in the setup pages plus plain text; "Fixture" is
    // what the patch grid uses for moving patched fixtures.
    void dropsOfProfilesOnlyAreAccepted_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("profile") << QStringLiteral("FPXFixture") << true;
        QTest::newRow("fixtures of the grid") << QStringLiteral("Fixture") << false;
        QTest::newRow("text") << QStringLiteral("text/plain") << false;
    }
    void dropsOfProfilesOnlyAreAccepted()
    {
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        QControlFixtureList list;
        QMimeData mime;
        // The same bytes go in under each format, so the format name is the one thing that can
        // change the outcome.
        mime.setData(format, QByteArray(8, '\0'));
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list.viewport(), &enter);
        QCOMPARE(enter.isAccepted(), accepted);
    }

    // Return, Enter and a double click hand on a profile. On a brand the double click opens the
    // row instead, and with no current row Return does nothing.
    void returnAndDoubleClick()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/single.fpx2")));
        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QSignalSpy enter(&list, &QControlFixtureList::enterKeyPressed);
        QSignalSpy doubleClicked(&list, &QAbstractItemView::doubleClicked);

        // Cleared explicitly, because a view that is shown or gets the focus may pick a current
        // row by itself.
        list.setCurrentIndex(QModelIndex());
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(enter.count(), 0);

        const QModelIndex brand = find(list.model(), {QStringLiteral("ACME")});
        clickRow(list, brand);
        // The brand opens, but the view's doubleClicked signal must stay silent: a listener would
        // otherwise take a row without a profile for a choice.
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(brand).center());
        QVERIFY(list.isExpanded(brand));
        QCOMPARE(doubleClicked.count(), 0);

        const QModelIndex single = find(list.model(), {QStringLiteral("ACME"), QStringLiteral("single")});
        clickRow(list, single);
        QTest::keyClick(&list, Qt::Key_Return);
        // Return and the Enter key of the number pad have different key codes, so both are pressed
        // and two signals are expected. Neither may move the current row.
        QTest::keyClick(&list, Qt::Key_Enter);
        QCOMPARE(enter.count(), 2);
        QCOMPARE(list.currentIndex(), single);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.visualRect(single).center());
        QCOMPARE(doubleClicked.count(), 1);
    }

    // The project list holds each used profile once; the user list the flat
    // content of "_user".
    void projectAndUserLists()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("_user/mine.fpx2"), {3}));
        QVERIFY(writeProfile(root(), QStringLiteral("_user/sub/deeper.fpx2")));
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/used.fpx2"), {5, 7}));
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/unused.fpx2")));
        CShow show;
        // The same path asked for in two modes yields two profile objects, which the check below
        // makes sure of. The project list therefore has to join them by file and not by pointer.
        CFPXFixture *first = show.GetProfile(QStringLiteral("Acme/used.fpx2"), 0);
        CFPXFixture *second = show.GetProfile(QStringLiteral("Acme/used.fpx2"), 1);
        // Loaded into the show but used by no fixture, so it must not turn up in the project list.
        QVERIFY(show.GetProfile(QStringLiteral("Acme/unused.fpx2"), 0));
        QVERIFY(first && second && first != second);
        QVERIFY(show.AddFixtures({new CDmxFixture(first), new CDmxFixture(second)}));

        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.setListMode(QControlFixtureList::ProjectMode);
        QCOMPARE(shownRows(list.model()), QStringList{QStringLiteral("used")});
        clickRow(list, list.model()->index(0, 0));
        QCOMPARE(list.selectedPath(), QStringLiteral("Acme/used.fpx2"));
        // The file has modes of 5 and 7 channels, and its one row in the project list is expected
        // to name 7.
        QCOMPARE(list.model()->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("used (7 channels)"));

        // The user list has no model at first, just the log-in panel. Choosing to work offline
        // hides the panel and brings up the rows; deeper.fpx2 is missing there because subfolders
        // are not read.
        list.setListMode(QControlFixtureList::UserCloudMode);
        QVERIFY(!list.model());
        QVERIFY(list.logInPanel()->isVisible());
        list.onOfflineClicked();
        QVERIFY(!list.logInPanel()->isVisible());
        QCOMPARE(shownRows(list.model()), QStringList{QStringLiteral("mine")});

        list.setListMode(QControlFixtureList::LocalMode);
        QVERIFY(!list.logInPanel()->isVisible());
        // Compares the proxy pointers themselves: coming back to the local list must show its
        // existing proxy again.
        QCOMPARE(list.model(), list.proxyModel(QControlFixtureList::LocalMode));
    }

    // Starts from an empty library and adds a file behind the list's back. The rows are compared
    // straight after refresh(), without waiting, so the rescan has to be complete when it returns
    // and the busy indicator stopped.
    void refreshRescans()
    {
        QControlFixtureList list;
        QCOMPARE(list.model()->rowCount(), 0);
        QVERIFY(writeProfile(root(), QStringLiteral("late.fpx2")));
        list.refresh();
        QCOMPARE(shownRows(list.model()), QStringList{QStringLiteral("late")});
        QVERIFY(!list.busyIndicator()->isRunning());
    }

    // Searches typed while a large library is scanned filter an empty tree;
    // the scanned tree arrives whole afterwards.
    void searchDuringTheScan()
    {
        // One document is built and written to all 40 x 5 x 20 = 4000 files, which keeps the setup
        // short while the scan still takes long enough for typing to fall into it.
        const QByteArray document = setuplibrary::profileDocument({4});
        for (int brand = 0; brand < 40; ++brand) {
            for (int folder = 0; folder < 5; ++folder) {
                const QString dir = root() + QStringLiteral("/Brand%1/Folder%2").arg(brand).arg(folder);
                QVERIFY(QDir().mkpath(dir));
                for (int file = 0; file < 20; ++file) {
                    QFile out(dir + QStringLiteral("/par %1.fpx2").arg(file));
                    QVERIFY(out.open(QIODevice::WriteOnly));
                    out.write(document);
                }
            }
        }
        QControlFixtureList list;
        list.setAnimated(false);
        list.resize(300, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QStringList texts{QStringLiteral("par 1"), QString(), QStringLiteral("brand3 folder"),
                                QStringLiteral("x")};
        int typed = 0;
        QTimer typing;
        // An interval of zero fires whenever the event loop has nothing else to do. The searches
        // can thus run just while rescanLocalLibrary processes events, and typed > 0 proves that
        // it did.
        typing.setInterval(0);
        // The remainder cycles through the four texts, one of them empty, so filters are both set
        // and taken away during the scan.
        connect(&typing, &QTimer::timeout, &list, [&] { list.onSearch(texts.at(typed++ % texts.size())); });
        typing.start();
        list.rescanLocalLibrary();
        typing.stop();
        QVERIFY(typed > 0);

        // Counted in the source model, because whichever text was typed last still filters the
        // proxy.
        const QStandardItemModel *model = list.sourceModel(QControlFixtureList::LocalMode);
        QCOMPARE(model->rowCount(), 40);
        int profiles = 0;
        for (int brand = 0; brand < model->rowCount(); ++brand) {
            QCOMPARE(model->item(brand)->rowCount(), 5);
            for (int folder = 0; folder < 5; ++folder)
                profiles += model->item(brand)->child(folder)->rowCount();
        }
        QCOMPARE(profiles, 4000);
        // The words meet on three levels: the brand, the folder and the profile's own "par 19".
        // Together they single out one of the 4000 files.
        list.onSearch(QStringLiteral("brand39 folder4 par 19"));
        QCOMPARE(shownRows(list.model()), (QStringList{QStringLiteral("BRAND39"), QStringLiteral("BRAND39/FOLDER4"),
                                                       QStringLiteral("BRAND39/FOLDER4/par 19")}));
    }

    // Other work on the global pool does not hold the rescan up.
    void rescanDoesNotWaitForOtherPoolTasks()
    {
        QVERIFY(writeProfile(root(), QStringLiteral("Acme/single.fpx2")));
        QThreadPool *pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // Two threads at least, as the task below occupies one of them for the whole test and the
        // scan needs another if it uses this pool.
        pool->setMaxThreadCount(qMax(threads, 2));
        QSemaphore release;
        QFuture<void> blocked = QtConcurrent::run([&release] { release.acquire(); });
        // Lets the task go however the test ends.
        struct Release
        {
            QSemaphore &semaphore;
            QFuture<void> &task;
            ~Release()
            {
                // Released just if the task still waits. The wait that follows is needed because
                // the task refers to the semaphore of this function; this object is declared last
                // of the three and so is destroyed before the semaphore and the future.
                if (!task.isFinished())
                    semaphore.release();
                task.waitForFinished();
            }
        } releaseAtEnd{release, blocked};

        bool watchdog = false;
        // Bounds the test should the rescan wait for the pool after all.
        QTimer bound;
        bound.setSingleShot(true);
        // Frees the blocked task after ten seconds and records that it had to. A timer fires while
        // events are processed, so this covers a rescan that waits in an event loop.
        connect(&bound, &QTimer::timeout, [&] {
            watchdog = true;
            release.release();
        });
        bound.start(10000);
        {
            QControlFixtureList list;
            QCOMPARE(shownRows(list.model()), (QStringList{QStringLiteral("ACME"), QStringLiteral("ACME/single")}));
        }
        QVERIFY(!watchdog);
        // The rows were complete while the task still held its thread; that, together with the
        // silent watchdog, shows the rescan did not wait for it.
        QVERIFY(!blocked.isFinished());
        pool->setMaxThreadCount(threads);
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file and not in a header.
ZEN_TEST_MAIN(tst_QControlFixtureList)
#include "tst_QControlFixtureList.moc"
