/*
 * Runs the touch page and touch control commands against a real project, mapping manager and
 * remote manager, and checks what do, undo, redo and dropping a command leave behind. A test
 * builds its pages directly in the project, pushes one command, compares comma-joined names after
 * each step and then often clears the undo stack to see what that command still owned. Lifetimes
 * are read from the UUID registry and from a counter raised when a touch event dies. The project
 * and remote are new for each test, while the mapping manager is shared by the whole run and
 * emptied in between.
 */
#include "../UndoTestRig.h"

#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTouchControl.h"
#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "QVexUuidManager.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"
#include "QtVexMappingManager.h"
#include "TouchCommands.h"

#include <QSignalSpy>

namespace {

// Raised by the destructor of CountedTouchEvent. It is global because the events die inside the
// manager or a command, and init() sets it back to 0, since the mappings that cleanup() deletes
// are counted too.
int g_mappingsFreed = 0;

// What a stored touch event needs of a control: its UUID.
class UuidOf : public CTriggerTouchControl
{
public:
    explicit UuidOf(const QString &uuid) : m_uuid(uuid) {}
    QString controlUuid() const override { return m_uuid; }
    QString controlName() const override { return QString(); }
    QString pageName() const override { return QString(); }
    int controlType() const override { return Button; }
    float value() const override { return 0.0f; }
    QColor color() const override { return QColor(); }
    QPointF position() const override { return QPointF(); }
    void setValue(float) override {}
    void setState(bool) override {}
    void setColor(const QColor &) override {}
    void setPosition(const QPointF &) override {}
    void setFlashMode(bool) override {}
    void notifyApp() override {}
    void refreshWidget() override {}

private:
    QString m_uuid;
};

// A mapping frees its event with it, so the event counts the mapping.
class CountedTouchEvent : public CTriggerEventTouch
{
public:
    // The temporary UuidOf lives only until the base constructor returns, so the event has to take
    // the UUID during that call. A control pointer kept from it would dangle.
    explicit CountedTouchEvent(const QString &uuid) : CTriggerEventTouch(std::make_unique<UuidOf>(uuid).get(), 1.0) {}
    ~CountedTouchEvent() override { ++g_mappingsFreed; }
};

// Takes the UUID as a string, not the object, so a test can still ask after the object is deleted.
// The string must be copied from the object before the step that may free it.
bool alive(const QString &uuid)
{
    return QVexUuidManager::findByUuid(uuid) != nullptr;
}

} // namespace

class TestTouchCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<CZentrova5Project> m_project;
    std::unique_ptr<QZentrovaRemoteManager> m_remote;
    QtVexMappingManager *m_manager = nullptr;

    // Sets up a page without the undo stack, so the stack holds only the command under test and an
    // undo can't take the fixture away.
    CZentrovaTouchPage *addPage(const QString &name)
    {
        CZentrovaTouchPage *page = m_project->createTouchPage(name);
        m_project->appendTouchPage(page);
        return page;
    }

    // The page is passed to the constructor and the control is then added to its list as a
    // separate step. Give x when a test compares grid positions; otherwise the controls of a page
    // all sit at column 0.
    CZentrovaTouchControl *addControl(CTouchPage *page, const QString &name, int x = 0)
    {
        auto *control = new CZentrovaTouchControl(CTriggerTouchControl::Button, page, name);
        control->setGridPos(QPoint(x, 0));
        page->addControl(control);
        return control;
    }

    // The event carries the UUID of the control, which is the only link between the mapping and
    // that control. The mapping is handed to the manager, and cleanup() deletes what is still
    // there.
    CTriggerMapping *touchMapping(const CTouchControl *control)
    {
        auto *mapping = new CTriggerMapping(nullptr, new CountedTouchEvent(control->uuid()));
        m_manager->addMapping(TriggerEventTouch, mapping);
        return mapping;
    }

    // Joins without a blank after the comma, so one comparison covers the count, the names and the
    // order: three pages read "A,B,C", and an empty project gives an empty string.
    QString pageNames() const
    {
        QStringList names;
        for (const CTouchPage *page : m_project->touchPages())
            names << page->name();
        return names.join(QLatin1Char(','));
    }

    static QString controlNames(const CTouchPage *page)
    {
        QStringList names;
        for (const CTouchControl *control : page->controls())
            names << control->name();
        return names.join(QLatin1Char(','));
    }

    // The order of this list matters to the tests: a mapping that was taken out and put back shows
    // up behind those that stayed.
    QList<CTriggerMapping *> touchMappings() const { return m_manager->mappingsOfKind(TriggerEventTouch); }

private slots:
    void initTestCase()
    {
        // The remote-app server listens on loopback only, on any free port.
        QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        // Port 0 lets the system choose a free port, so test programs running side by side don't
        // collide.
        QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
        // A builder that is already set is kept; one is installed only when the core has none.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        m_manager = QtVexMappingManager::createInstance();
    }

    void cleanupTestCase() { QtVexMappingManager::destroyInstance(); }

    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the pages or mappings of the one before.
    void init()
    {
        m_project = std::make_unique<CZentrova5Project>(false);
        m_remote = std::make_unique<QZentrovaRemoteManager>();
        CZentrova5Project *project = m_project.get();
        // The lambda copies the raw project pointer and asks for the pages at each call, so the
        // remote sees pages that commands add or remove later.
        m_remote->setPageSource([project] { return project->touchPages(); });
        // The description is only built for a connected app.
        m_remote->protocol()->onSocketsConnected(true);
        g_mappingsFreed = 0;
    }

    // The order matters. Commands go first, while the project and manager they work on still
    // exist, and the remote goes before the project because its page source points there.
    void cleanup()
    {
        undoStack()->clear();
        m_manager->deleteAllMappings();
        m_remote.reset();
        m_project.reset();
    }

    // --- pages ---------------------------------------------------------------------

    void addPage_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no name beside Page 1 and Page 2") << QStringList{"Page 1", "Page 2"} << "" << "Page 3";
        // The default number is the page count plus one, not the first gap. Two pages give "Page
        // 3", which is taken here, so the copy suffix makes it "Page 3 (2)" although "Page 2" is
        // free.
        QTest::newRow("no name, Page 3 taken") << QStringList{"Page 1", "Page 3"} << "" << "Page 3 (2)";
        QTest::newRow("given name taken") << QStringList{"Stage"} << "Stage" << "Stage (2)";
        QTest::newRow("first page") << QStringList{} << "" << "Page 1";
    }

    void addPage()
    {
        QFETCH(QStringList, pages);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        for (const QString &page : pages)
            addPage(page);
        // Created after the fixture pages, so it counts only what the command causes: one signal
        // for the push and a second for the undo.
        QSignalSpy reloads(m_remote.get(), &QZentrovaRemoteManager::showDescriptionChanged);
        auto *command = new AddTouchPageCommand(name);
        QCOMPARE(command->text(), QStringLiteral("Add New Touch Page"));
        pushUndoCommand(command);
        QCOMPARE(m_project->touchPageCount(), pages.size() + 1);
        QCOMPARE(m_project->touchPages().last()->name(), expected);
        QCOMPARE(reloads.count(), 1);
        QVERIFY(m_remote->showJson().contains(expected.toUtf8()));
        // Read while the command is still on the stack, because clear() deletes the command and
        // the pointer goes with it.
        const QString uuid = command->page()->uuid();

        undoStack()->undo();
        QCOMPARE(pageNames(), pages.join(QLatin1Char(',')));
        QCOMPARE(reloads.count(), 2);
        QVERIFY(!m_remote->showJson().contains(expected.toUtf8()));
        undoStack()->redo();
        // Redo has to bring back the same page with its UUID, not build a new one, or whatever
        // refers to the page by UUID would lose it.
        QCOMPARE(m_project->touchPages().last()->uuid(), uuid);
        undoStack()->undo();
        undoStack()->clear();
        QVERIFY(!alive(uuid));
    }

    void duplicatePage()
    {
        CZentrovaTouchPage *first = addPage(QStringLiteral("Page 1"));
        addPage(QStringLiteral("Page 2"));
        CZentrovaTouchControl *go = addControl(first, QStringLiteral("Go"), 3);
        go->setControlColor(Qt::red);
        addControl(first, QStringLiteral("Stop"), 5);

        auto *command = new DuplicateTouchPageCommand(0);
        // The spy is connected before the push because the push already runs the command and emits
        // the signal. takeFirst() then empties the spy, so the next one reads the signal of the
        // undo.
        QSignalSpy selected(command, &DuplicateTouchPageCommand::selectIndex);
        pushUndoCommand(command);
        QCOMPARE(pageNames(), QStringLiteral("Page 1,Page 1 (2),Page 2"));
        // The copy goes right behind its source: page 0 is duplicated, so the copy is selected at
        // index 1, and undo selects the source at index 0 again.
        QCOMPARE(selected.takeFirst().at(0).toInt(), 1);
        CTouchPage *copy = m_project->touchPageAt(1);
        QVERIFY(copy != first);
        QVERIFY(copy->uuid() != first->uuid());
        QCOMPARE(controlNames(copy), QStringLiteral("Go,Stop"));
        CTouchControl *clone = copy->controls().first();
        QVERIFY(clone->uuid() != go->uuid());
        QCOMPARE(clone->page(), copy);
        // The properties match although the UUIDs differ, so the comparison doesn't cover
        // identity. The red colour and column 3 give the clone values that a freshly built control
        // would not have by chance.
        QVERIFY(clone->properties() == go->properties());

        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("Page 1,Page 2"));
        QCOMPARE(selected.takeFirst().at(0).toInt(), 0);
        // Both strings are copied here because clear() deletes the undone command, and the cloned
        // control with it; the original control must survive that.
        const QString copyUuid = copy->uuid();
        const QString cloneUuid = clone->uuid();
        undoStack()->clear();
        QVERIFY(!alive(copyUuid));
        QVERIFY(!alive(cloneUuid));
        QVERIFY(alive(go->uuid()));
    }

    void movePage()
    {
        addPage(QStringLiteral("A"));
        addPage(QStringLiteral("B"));
        addPage(QStringLiteral("C"));
        // The target is the index the page has after the move: taking A from 0 leaves B,C, and
        // putting it at 2 gives B,C,A. The signal follows the page, with 2 on the push and 0 on
        // undo.
        auto *command = new MoveTouchPageCommand(0, 2);
        QSignalSpy current(command, &MoveTouchPageCommand::setCurrentIndex);
        pushUndoCommand(command);
        QCOMPARE(pageNames(), QStringLiteral("B,C,A"));
        QCOMPARE(current.takeFirst().at(0).toInt(), 2);
        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("A,B,C"));
        QCOMPARE(current.takeFirst().at(0).toInt(), 0);
    }

    void renamePage()
    {
        addPage(QStringLiteral("A"));
        addPage(QStringLiteral("B"));
        pushUndoCommand(new RenameTouchPageCommand(1, QStringLiteral("Stage")));
        QCOMPARE(pageNames(), QStringLiteral("A,Stage"));
        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("A,B"));
    }

    // Only mappings whose event names a control of the removed page leave the manager, so m1 and
    // m2 go and m3 stays. The command holds them meanwhile, and undo hands back the same objects.
    void removePageParksItsTouchMappings()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        CZentrovaTouchPage *other = addPage(QStringLiteral("B"));
        CZentrovaTouchControl *go = addControl(page, QStringLiteral("Go"));
        CZentrovaTouchControl *stop = addControl(page, QStringLiteral("Stop"));
        CZentrovaTouchControl *elsewhere = addControl(other, QStringLiteral("Else"));
        CTriggerMapping *m1 = touchMapping(go);
        CTriggerMapping *m2 = touchMapping(stop);
        CTriggerMapping *m3 = touchMapping(elsewhere);

        auto *command = new RemoveTouchPageCommand(0);
        QSignalSpy selected(command, &RemoveTouchPageCommand::selectIndex);
        pushUndoCommand(command);
        QCOMPARE(pageNames(), QStringLiteral("B"));
        QCOMPARE(touchMappings(), QList<CTriggerMapping *>{m3});

        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("A,B"));
        QVERIFY(m_project->touchPageAt(0) == page);
        // The parked mappings come back at the end of the list, m1 and m2 behind m3, not at their
        // old places. The extra brackets keep the commas in the list from splitting the macro's
        // arguments.
        QCOMPARE(touchMappings(), (QList<CTriggerMapping *>{m3, m1, m2}));
        // Removal and undo together emit one signal, and it carries index 0, the place where the
        // page is back.
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.first().at(0).toInt(), 0);

        // Dropped while the page is out: page, controls and their two
        // mappings go; the other page's mapping stays with the manager.
        const QString goUuid = go->uuid();
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(g_mappingsFreed, 2);
        QVERIFY(!alive(goUuid));
        QCOMPARE(touchMappings(), QList<CTriggerMapping *>{m3});
    }

    // -1 is the last page, for the lookup and the removal alike; any other
    // index outside the list removes nothing.
    void removePageByIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("left");
        QTest::newRow("-1: the last page") << -1 << "A,B";
        QTest::newRow("1") << 1 << "A,C";
        QTest::newRow("past the end: nothing") << 7 << "A,B,C";
        QTest::newRow("-2: nothing") << -2 << "A,B,C";
    }

    void removePageByIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, left);
        const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
        // Pages are not in the registry: their controls tell whether they live.
        QStringList uuids;
        for (const QString &name : names)
            uuids << addControl(addPage(name), name)->uuid();

        // For 7 and -2 the command finds no page, so push, undo, redo and the final clear must all
        // pass without changing or freeing anything.
        auto *command = new RemoveTouchPageCommand(index);
        pushUndoCommand(command);
        QCOMPARE(pageNames(), left);
        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("A,B,C"));
        // Redo comes first so that the page is out when the stack is cleared; only in that state
        // does the command own it.
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(pageNames(), left);
        // Every page the project still holds is alive; only the removed one
        // was freed, with its control.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(alive(uuids.at(i)), left.contains(names.at(i)));
    }

    // --- controls --------------------------------------------------------------------

    void addControls()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        addControl(page, QStringLiteral("x"));
        auto *a = new CZentrovaTouchControl(CTriggerTouchControl::Fader, page, QStringLiteral("a"));
        auto *b = new CZentrovaTouchControl(CTriggerTouchControl::Dial, page, QStringLiteral("b"));
        // The controls know their page but are not in its list until the command runs. The flag
        // set to true gives the command its "Duplicate" text.
        auto *command = new AddTouchControlCommand({a, b}, true);
        QCOMPARE(command->text(), QStringLiteral("Duplicate Touch Control(s)"));
        QSignalSpy reloads(m_remote.get(), &QZentrovaRemoteManager::showDescriptionChanged);
        pushUndoCommand(command);
        QCOMPARE(controlNames(page), QStringLiteral("x,a,b"));
        QVERIFY(m_remote->showJson().contains(a->uuid().toUtf8()));
        undoStack()->undo();
        QCOMPARE(controlNames(page), QStringLiteral("x"));
        // One reload for the push and one for the undo, although two controls are added: the
        // remote is told once per step, not once per control.
        QCOMPARE(reloads.count(), 2);
        const QString uuid = a->uuid();
        undoStack()->clear();
        QVERIFY(!alive(uuid));
    }

    // Controls of a command that never ran are its own.
    void unpushedAddFreesTheControls()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        addControl(page, QStringLiteral("x"));
        auto *a = new CZentrovaTouchControl(CTriggerTouchControl::Fader, page, QStringLiteral("a"));
        const QString uuid = a->uuid();
        // The command is deleted without reaching the stack, so its destructor alone has to free
        // the control, and the page must not have gained it.
        delete new AddTouchControlCommand(a, false);
        QVERIFY(!alive(uuid));
        QCOMPARE(controlNames(page), QStringLiteral("x"));
    }

    void modifyControl()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        CZentrovaTouchControl *go = addControl(page, QStringLiteral("Go"));
        // A copy taken before the push. Undo has to restore the whole record, including the fields
        // the edit left alone.
        const STouchControlProperties before = go->properties();
        STouchControlProperties after = before;
        after.name = QStringLiteral("Blackout");
        after.controlColor = QColor(Qt::blue);
        after.flashMode = true;
        after.iconPath = QStringLiteral(":/icons/star.svg");
        after.presetIcon = true;
        pushUndoCommand(new ModifyTouchControlCommand(go, after));
        QVERIFY(go->properties() == after);
        QCOMPARE(go->name(), QStringLiteral("Blackout"));
        undoStack()->undo();
        QVERIFY(go->properties() == before);
    }

    void cutControlLeavesTheClipboard()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        CZentrovaTouchControl *go = addControl(page, QStringLiteral("Go"));
        CZentrovaTouchControl *keep = addControl(page, QStringLiteral("Keep"));
        // The clipboard holds plain pointers. A cut control is still alive inside the command, so
        // its entry stays valid and remains; once clear() frees the control, the entry has to go
        // with it.
        m_project->touchClipboard() = {keep, go};
        pushUndoCommand(new RemoveTouchControlCommand(go));
        QCOMPARE(m_project->touchClipboard().size(), 2);
        const QString uuid = go->uuid();
        undoStack()->clear();
        QCOMPARE(m_project->touchClipboard(), QList<CZentrovaTouchControl *>{keep});
        QVERIFY(!alive(uuid));
        m_project->touchClipboard().clear();
    }

    void removeControlFromTheMiddle()
    {
        CZentrovaTouchPage *page = addPage(QStringLiteral("A"));
        addControl(page, QStringLiteral("a"));
        CZentrovaTouchControl *b = addControl(page, QStringLiteral("b"));
        addControl(page, QStringLiteral("c"));
        CTriggerMapping *mb = touchMapping(b);
        pushUndoCommand(new RemoveTouchControlCommand(b));
        QCOMPARE(controlNames(page), QStringLiteral("a,c"));
        QVERIFY(touchMappings().isEmpty());
        undoStack()->undo();
        // Undo appends the control instead of putting it back in the middle, so a,b,c returns as
        // a,c,b. Undoing a move, by contrast, restores the old positions.
        QCOMPARE(controlNames(page), QStringLiteral("a,c,b"));
        QCOMPARE(touchMappings(), QList<CTriggerMapping *>{mb});
        QCOMPARE(g_mappingsFreed, 0);
    }

    // The controls go to a new last page in list order; undo puts each back
    // at its old position, whichever order the list named them in, and
    // takes the page away again.
    void moveControlsToNewPage_data()
    {
        QTest::addColumn<QStringList>("page");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<QString>("left");
        QTest::newRow("neighbours, in page order") << QStringList{"x", "a", "b", "y"} << QStringList{"a", "b"} << "x,y";
        // The order in which undo reinserts counts here. The old positions are a at 1 and b at 3;
        // putting b into x,y,z first would give x,y,z,b, and a would then make it x,a,y,z,b. With
        // a first, b lands at 3 and the page is right again.
        QTest::newRow("apart, reversed") << QStringList{"x", "a", "y", "b", "z"} << QStringList{"b", "a"} << "x,y,z";
        QTest::newRow("first and last, reversed") << QStringList{"a", "y", "b"} << QStringList{"b", "a"} << "y";
    }
    void moveControlsToNewPage()
    {
        QFETCH(QStringList, page);
        QFETCH(QStringList, moved);
        CZentrovaTouchPage *source = addPage(QStringLiteral("Page 1"));
        QHash<QString, CZentrovaTouchControl *> byName;
        for (int i = 0; i < page.size(); ++i)
            byName.insert(page.at(i), addControl(source, page.at(i), i));
        QList<CTouchControl *> controls;
        QList<STouchControlProperties> records;
        for (int i = 0; i < moved.size(); ++i) {
            controls << byName.value(moved.at(i));
            records << controls.last()->properties();
            // Each record gets a new column by its place in the list, so for b,a the control b
            // goes to column 0 and a to column 1. That differs from the old columns, which shows
            // whether undo restores them.
            records.last().gridPos = QPoint(i, 0);
        }

        // With a null target the command makes the page itself, already in its constructor, so
        // target() is valid before the push although the project doesn't list the page yet.
        auto *command = new MoveTouchControlCommand(controls, nullptr, records);
        CTouchPage *created = command->target();
        QVERIFY(created);
        pushUndoCommand(command);
        QCOMPARE(pageNames(), QStringLiteral("Page 1,Page 2"));
        QCOMPARE(m_project->touchPageAt(1), created);
        QTEST(controlNames(source), "left");
        QCOMPARE(controlNames(created), moved.join(QLatin1Char(',')));
        QCOMPARE(controls.first()->page(), created);
        QCOMPARE(controls.last()->gridPos(), QPoint(moved.size() - 1, 0));

        undoStack()->undo();
        QCOMPARE(pageNames(), QStringLiteral("Page 1"));
        QCOMPARE(controlNames(source), page.join(QLatin1Char(',')));
        for (int i = 0; i < page.size(); ++i) {
            QVERIFY(byName.value(page.at(i))->page() == source);
            QCOMPARE(byName.value(page.at(i))->gridPos(), QPoint(i, 0));
        }
        // A second round of redo and undo shows that the command can be replayed from the
        // positions it recorded, and it leaves the command undone, so it still owns the created
        // page when the stack is cleared.
        undoStack()->redo();
        QTEST(controlNames(source), "left");
        undoStack()->undo();
        QCOMPARE(controlNames(source), page.join(QLatin1Char(',')));
        const QString createdUuid = created->uuid();
        undoStack()->clear();
        QVERIFY(!alive(createdUuid));
        QVERIFY(alive(controls.first()->uuid()));
    }

    void moveControlToAnotherPage()
    {
        CZentrovaTouchPage *one = addPage(QStringLiteral("One"));
        CZentrovaTouchPage *two = addPage(QStringLiteral("Two"));
        CZentrovaTouchControl *a = addControl(one, QStringLiteral("a"));
        CZentrovaTouchControl *z = addControl(two, QStringLiteral("z"));
        // Here the target page belongs to the project. The command adds no page, and neither undo
        // nor dropping it may take page Two away, which is why the count is checked again after
        // clear().
        pushUndoCommand(new MoveTouchControlCommand(a, two, a->properties()));
        QCOMPARE(controlNames(two), QStringLiteral("z,a"));
        QCOMPARE(m_project->touchPageCount(), 2);
        undoStack()->undo();
        QCOMPARE(controlNames(one), QStringLiteral("a"));
        QCOMPARE(controlNames(two), QStringLiteral("z"));
        undoStack()->clear();
        QCOMPARE(m_project->touchPageCount(), 2);
        QVERIFY(alive(z->uuid()));
        QVERIFY(alive(a->uuid()));
    }
};

UNDO_TEST_MAIN(TestTouchCommands)
#include "tst_TouchCommands.moc"
