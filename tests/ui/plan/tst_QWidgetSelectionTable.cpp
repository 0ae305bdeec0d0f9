/*
 * Tests the table of named beam selections through its entries, its signals and the lock it reads
 * from the main window. Each test has a SelectionPool own the selections, hands their raw pointers
 * to a table, then drives the entries by mouse, key, menu or mapping value and checks the entries'
 * state or what a QSignalSpy recorded. The suite shares one plain widget, registered as the
 * application's main window before the first test and taken back after the last. Its lockIndex
 * property is the only state carried between tests, so it is reset before each one.
 */
#include <QtTest>

#include "CFixtureBeamSelections.h"
#include "CTriggerTarget.h"
#include "QVexApplication.h"
#include "QVexLineEdit.h"
#include "QWidgetSelectionTable.h"
#include "ZenTestMain.h"

#include <QMenu>
#include <QSignalSpy>

#include <memory>
#include <vector>

// Lets a QVariant hold the pointer, so the arguments recorded by the spies can be read back with
// value<CFixtureBeamSelectionsShow *>().
Q_DECLARE_METATYPE(CFixtureBeamSelectionsShow *)

namespace {

using SelectionList = QList<CFixtureBeamSelectionsShow *>;

// Named selections the table only points at.
class SelectionPool
{
public:
    // The returned pointers are borrowed: they live as long as the pool, not the list. Tests
    // declare the pool before the table, so the table is destroyed first.
    SelectionList make(const QStringList &names)
    {
        SelectionList list;
        for (const QString &name : names) {
            m_owned.push_back(std::make_unique<CFixtureBeamSelectionsShow>(name));
            list << m_owned.back().get();
        }
        return list;
    }

private:
    // Holding unique_ptrs keeps the objects in place when the vector grows, so a second make()
    // leaves the pointers from the first one valid.
    std::vector<std::unique_ptr<CFixtureBeamSelectionsShow>> m_owned;
};

// Reads fullText() because text() may be cut with an ellipsis.
QStringList shownNames(const QWidgetSelectionTable &table)
{
    QStringList names;
    for (const QWidgetSelectionTableItem *entry : table.entries())
        names << entry->fullText();
    return names;
}

// Gives -1 for an entry whose target is not a selection, which is how a row says "not targeted
// yet".
QList<int> targetIndexes(const QWidgetSelectionTable &table)
{
    QList<int> indexes;
    for (const QWidgetSelectionTableItem *entry : table.entries()) {
        const CTriggerTarget &target = entry->actionTarget();
        indexes << (target.kind == CTriggerTarget::Selection ? target.index : -1);
    }
    return indexes;
}

} // namespace

class TestQWidgetSelectionTable : public QObject
{
    Q_OBJECT

    // The stand-in main window whose lock the table reads.
    QWidget m_window;

    // Opens the entry's menu; the first popup that shows is answered with
    // the named action (or closed for an empty name); shown tells whether
    // one showed.
    void openMenu(QWidgetSelectionTableItem *entry, const QString &choice, bool &shown)
    {
        // The result leaves through a reference because the QTRY macro below returns without a
        // value when it fails, so this function has to be void.
        shown = false;
        QTimer answer;
        answer.setInterval(10);
        int rounds = 0;
        // The lambda may capture locals by reference because the timer is itself a local of this
        // call and its ticks end with it.
        connect(&answer, &QTimer::timeout, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (menu) {
                shown = true;
                QAction *pick = nullptr;
                for (QAction *action : menu->actions())
                    pick = action->text() == choice ? action : pick;
                if (pick) {
                    // Making the action active and pressing Return takes the menu's own keyboard
                    // path, so the menu also closes as it would for a user.
                    menu->setActiveAction(pick);
                    QTest::keyClick(menu, Qt::Key_Return);
                } else {
                    menu->close();
                }
            }
            // With no menu the timer gives up on its 51st tick, about half a second at 10 ms each,
            // well inside the 3000 ms wait below.
            if (menu || ++rounds > 50)
                answer.stop();
        });
        // Must start before the signal is emitted: a menu that runs its own event loop would hold
        // up the emit, and only a timer already running can answer from inside that loop.
        answer.start();
        emit entry->customContextMenuRequested(QPoint(5, 5));
        // The lock leaves no menu: the timer only looks.
        QTRY_VERIFY_WITH_TIMEOUT(!answer.isActive(), 3000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QVexApplication::instance());
        qRegisterMetaType<CFixtureBeamSelectionsShow *>();
        QVexApplication::instance()->setMainWindow(&m_window);
    }

    // The window is a member of this object, which is destroyed before the application, so the
    // application must not keep the pointer.
    void cleanupTestCase() { QVexApplication::instance()->setMainWindow(nullptr); }

    // Runs before every data row, so a lock set by entryMenu() does not reach the next row.
    void init() { m_window.setProperty("lockIndex", 0); }

    // The entries follow the list: kept ones show the new names, surplus
    // ones go, and each kept entry targets its index; a new entry waits for
    // the next refresh.
    void entriesFollowTheList_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QList<int>>("targets");
        QTest::newRow("five to three") << 5 << 3 << QList<int>{0, 1, 2};
        // Entries 0 and 1 got their targets from the refresh after the first list; 2 and 3 are
        // new, so they read -1 until OnUpdateView() makes the list 0, 1, 2, 3.
        QTest::newRow("two to four") << 2 << 4 << QList<int>{0, 1, -1, -1};
        QTest::newRow("three to none") << 3 << 0 << QList<int>{};
    }

    void entriesFollowTheList()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QList<int>, targets);
        SelectionPool pool;
        QWidgetSelectionTable table;
        QStringList oldNames;
        QStringList newNames;
        for (int i = 0; i < before; ++i)
            oldNames << QStringLiteral("Old %1").arg(i + 1);
        for (int i = 0; i < after; ++i)
            newNames << QStringLiteral("New %1").arg(i + 1);
        table.setSelections(pool.make(oldNames));
        // Gives the first entries their targets; without it the kept ones could not be told from
        // new ones below.
        table.refresh();
        // Kept to prove that entries are reused: the same pointers must come back for the first
        // qMin(before, after) places. Surplus ones are not looked at again.
        const QList<QWidgetSelectionTableItem *> first = table.entries();
        table.setSelections(pool.make(newNames));
        QCOMPARE(shownNames(table), newNames);
        QCOMPARE(targetIndexes(table), targets);
        for (int i = 0; i < qMin(before, after); ++i)
            QCOMPARE(table.entries().at(i), first.at(i));
        table.OnUpdateView();
        QList<int> all;
        for (int i = 0; i < after; ++i)
            all << i;
        QCOMPARE(targetIndexes(table), all);
        for (QWidgetSelectionTableItem *entry : table.entries()) {
            QCOMPARE(entry->actionType(), 250);
            QVERIFY(entry->isCheckable());
        }
    }

    // A long name is cut with an ellipsis at the right; the tool tip holds
    // it whole.
    void longNamesAreElided_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("Front") << false;
        QTest::newRow("long") << QStringLiteral("Every second pixel of the upstage truss, left to right") << true;
    }

    void longNamesAreElided()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        SelectionPool pool;
        QWidgetSelectionTable table;
        // The width decides what is cut, so it is fixed before the table is shown: "Front" has to
        // fit in it and the long name must not.
        table.resize(160, 200);
        table.setSelections(pool.make({name}));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QWidgetSelectionTableItem *entry = table.entries().first();
        QCOMPARE(entry->toolTip(), name);
        QCOMPARE(entry->text() != name, elided);
        // 0x2026 is the ellipsis character. For the short name both this check and the one before
        // expect false: the text is the name itself.
        QCOMPARE(entry->text().endsWith(QChar(0x2026)), elided);
        // The text must leave at least 24 pixels of the entry's width free.
        QVERIFY(entry->fontMetrics().horizontalAdvance(entry->text()) <= entry->width() - 24);
    }

    // Enter ends an in-place rename: the entry shows the text and the table
    // reports it for its selection, changed or not (the view decides).
    void renameInPlace_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("changed") << QStringLiteral("Truss");
        // An empty string means that nothing is typed, so the editor keeps "Back" and Return is
        // pressed on it as it stands.
        QTest::newRow("unchanged") << QString();
    }

    void renameInPlace()
    {
        QFETCH(QString, typed);
        SelectionPool pool;
        QWidgetSelectionTable table;
        table.resize(200, 200);
        const SelectionList selections = pool.make({QStringLiteral("Front"), QStringLiteral("Back")});
        table.setSelections(selections);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy renamed(&table, &QWidgetSelectionTable::renameSelectionGroup);
        QWidgetSelectionTableItem *entry = table.entries().at(1);
        entry->startRename();
        QVexLineEdit *editor = entry->renameEditor();
        QVERIFY(editor);
        // The editor opens with the old name fully selected, so typing replaces it, and it covers
        // the whole entry.
        QCOMPARE(editor->text(), QStringLiteral("Back"));
        QCOMPARE(editor->selectedText(), QStringLiteral("Back"));
        QCOMPARE(editor->geometry(), entry->rect());
        if (!typed.isEmpty())
            editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        const QString expected = typed.isEmpty() ? QStringLiteral("Back") : typed;
        // One report is expected in both rows, so an unchanged name is neither dropped nor sent
        // twice.
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.first().at(0).value<CFixtureBeamSelectionsShow *>(), selections.at(1));
        QCOMPARE(renamed.first().at(1).toString(), expected);
        QCOMPARE(entry->fullText(), expected);
        QVERIFY(!entry->renameEditor());
        // The model keeps its name until the view pushes the command.
        QCOMPARE(selections.at(1)->name(), QStringLiteral("Back"));
    }

    // A click applies the entry's selection; entries stay on side by side.
    void clickReportsTheSelection()
    {
        SelectionPool pool;
        QWidgetSelectionTable table;
        table.resize(200, 200);
        const SelectionList selections = pool.make({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        table.setSelections(selections);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy chosen(&table, &QWidgetSelectionTable::selectionChanged);
        // Clicking the third entry before the first makes the recorded order differ from the table
        // order, so a wrong index cannot pass.
        QTest::mouseClick(table.entries().at(2), Qt::LeftButton);
        QTest::mouseClick(table.entries().at(0), Qt::LeftButton);
        QCOMPARE(chosen.count(), 2);
        QCOMPARE(chosen.at(0).at(0).value<CFixtureBeamSelectionsShow *>(), selections.at(2));
        QCOMPARE(chosen.at(1).at(0).value<CFixtureBeamSelectionsShow *>(), selections.at(0));
        // The later click must not uncheck the earlier entry: the entries are not an exclusive
        // group.
        QVERIFY(table.entries().at(0)->isChecked());
        QVERIFY(table.entries().at(2)->isChecked());
    }

    // The entry menu deletes or renames; under the edit lock there is none.
    void entryMenu_data()
    {
        QTest::addColumn<int>("lock");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("menu");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<bool>("renaming");
        QTest::newRow("delete") << 0 << QStringLiteral("Delete") << true << 1 << false;
        QTest::newRow("rename") << 0 << QStringLiteral("Rename") << true << 0 << true;
        // The locked rows still ask for "Delete", so a menu that showed by mistake would be
        // answered and would fail the check on shown.
        QTest::newRow("CONTROL page locked") << 2 << QStringLiteral("Delete") << false << 0 << false;
        QTest::newRow("TOUCH page locked") << 4 << QStringLiteral("Delete") << false << 0 << false;
    }

    void entryMenu()
    {
        QFETCH(int, lock);
        QFETCH(QString, choice);
        QFETCH(bool, menu);
        QFETCH(int, deleted);
        QFETCH(bool, renaming);
        // Set before the menu is asked for, since the table reads the lock from this window.
        m_window.setProperty("lockIndex", lock);
        SelectionPool pool;
        QWidgetSelectionTable table;
        table.resize(200, 200);
        const SelectionList selections = pool.make({QStringLiteral("A"), QStringLiteral("B")});
        table.setSelections(selections);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        QSignalSpy removed(&table, &QWidgetSelectionTable::deleteSelectionGroup);
        QWidgetSelectionTableItem *entry = table.entries().at(1);
        bool shown = false;
        openMenu(entry, choice, shown);
        QCOMPARE(shown, menu);
        QCOMPARE(removed.count(), deleted);
        // Guards first(), which must not be called on the empty spy of the other rows.
        if (deleted)
            QCOMPARE(removed.first().at(0).value<CFixtureBeamSelectionsShow *>(), selections.at(1));
        QCOMPARE(entry->renameEditor() != nullptr, renaming);
    }

    // A trigger mapping shows its entry pressed for a moment, whatever the
    // value: the entry is the trigger editor's mappable push button, mapped
    // to the Beam Selection action.
    void mappingPressesTheEntry_data()
    {
        QTest::addColumn<float>("value");
        QTest::newRow("1") << 1.0f;
        QTest::newRow("0") << 0.0f;
    }
    void mappingPressesTheEntry()
    {
        QFETCH(float, value);
        SelectionPool pool;
        QWidgetSelectionTable table;
        table.setSelections(pool.make({QStringLiteral("A")}));
        QWidgetSelectionTableItem *entry = table.entries().first();
        auto *mappable = qobject_cast<QTMCPushButton *>(entry);
        QVERIFY(mappable);
        QCOMPARE(mappable->actionType(), 250);
        entry->setMappingValue(value);
        // The press must show as soon as the call returns, while the release comes later from the
        // event loop, within two seconds.
        QVERIFY(entry->isDown());
        QTRY_VERIFY_WITH_TIMEOUT(!entry->isDown(), 2000);
        // The entry is checkable, yet a mapping must leave it unchecked: it only looks pressed.
        QVERIFY(!entry->isChecked());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must exist before the test object, whose window member is a QWidget and needs an
    // application.
    QVexApplication app(argc, argv);
    TestQWidgetSelectionTable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QWidgetSelectionTable.moc"
