/*
 * Tests the commands that add, duplicate, remove, move, rename and recolour scene banks, run
 * through the undo stack on a project laid out from one line of text. After push, undo and redo
 * the cases compare bank order, the show's scene list and whatever refers to a bank from outside:
 * jump targets, super scene blocks, mappings and plan areas. Ownership is checked by uuid, because
 * a pointer is dead once its command is dropped. init() brings up just the mapping manager, so
 * each case calls build() before it touches the project, and cleanup() empties the stack while
 * both still exist.
 */
#include <QtTest>

#include "BankLayoutRig.h"

#include "BankCommands.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QTimerLocker.h"
#include "ZenTestMain.h"

namespace {

using ProbeRack = LockProbeRack<CRackForSceneWithEffectMapping>;

// Counts refreshes and keeps the tab indexes in the order they arrive, so a case can check the
// push and the undo apart.
class View : public QObject, public IUndoCommandView
{
    Q_OBJECT
public:
    int updates = 0;
    QList<int> tabs;
    void OnUpdateView() override { ++updates; }
public slots:
    void onCurrentBankChanged(int index) { tabs.append(index); }
};

} // namespace

// The bank commands on a project whose banks the cases lay out by hand.
class TestBankCommands : public QObject, public BankLayoutRig
{
    Q_OBJECT

    QString bankNames() const
    {
        // Joined with a bar because bank names may hold blanks, as in "Live (3)".
        QStringList list;
        for (int i = 0; i < m_project->bankCount(); ++i)
            list << bank(i)->name();
        return list.join(QLatin1Char('|'));
    }

    // The show's scene list by name.
    QString showNames() const
    {
        QStringList list;
        for (const CScene *scene : m_project->getScenes(false))
            list << scene->name();
        return list.join(QLatin1Char(' '));
    }

    // Listed under the same kind as the mappings of mapScene(), so that a case can count bank and
    // scene mappings together. The action is registered before the mapping that uses it is added.
    CTriggerMapping *mapBank(CSceneBank *bank)
    {
        CTriggerAction *action = m_manager->makeAction(150, CTriggerTarget::fromBank(bank));
        m_manager->registerAction(action);
        auto *mapping = new CTriggerMapping(action, new CTriggerEventOSC(QOscMessage("/bank")));
        m_manager->addMapping(3, mapping);
        return mapping;
    }

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // Named with the smallest free number, coloured by the bank count among
    // the ten default colours.
    void addBank_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("color");
        // Number 2 is the first one free, while the colour comes from the count of two banks.
        QTest::newRow("gap") << "Bank_1:a0 Bank_3:b0" << "Bank 2" << QColor(237, 21, 82);
        QTest::newRow("no banks") << "" << "Bank 1" << QColor(255, 207, 8);
        // Two banks again, so the colour equals that of the "gap" row although the number differs.
        QTest::newRow("after two") << "Bank_1: Bank_2:" << "Bank 3" << QColor(237, 21, 82);
        // With ten banks the colour index wraps to 0 and gives the colour of the "no banks" row.
        // None of the names is a numbered "Bank", so 1 is free.
        QTest::newRow("eleventh wraps") << "a: b: c: d: e: f: g: h: i: j:" << "Bank 1" << QColor(255, 207, 8);
    }
    void addBank()
    {
        QFETCH(QString, layout);
        build(layout);
        const int before = m_project->bankCount();
        View view;
        auto *command = new AddBankCommand(nullptr, &view);
        // The bank exists as soon as the command is built, before any push, so its pointer can be
        // compared afterwards.
        CSceneBank *added = command->bank();
        QCOMPARE(command->text(), QStringLiteral("Add Bank"));
        pushUndoCommand(command);
        QCOMPARE(m_project->bankCount(), before + 1);
        // The new bank goes to the end, so its index is the count from before the push.
        QCOMPARE(bank(before), added);
        QTEST(added->name(), "name");
        QTEST(added->color(), "color");
        QCOMPARE(added->count(), 1);
        CSceneLive *scene = dynamic_cast<CSceneLive *>(added->sceneAt(0));
        QVERIFY(scene);
        QCOMPARE(scene->color(), added->color());
        QCOMPARE(scene->bank(), added);
        QVERIFY(m_project->getScenes(false).contains(scene));

        undoStack()->undo();
        QCOMPARE(m_project->bankCount(), before);
        QVERIFY(!m_project->getScenes(false).contains(scene));
        undoStack()->redo();
        // Redo must put back the same bank and scene objects, since later commands on the stack
        // may point at them.
        QCOMPARE(bank(before), added);
        QCOMPARE(added->sceneAt(0), scene);
        QCOMPARE(view.updates, 3);
    }

    // Dropping an undone Add frees the bank, its scene and their parked
    // mappings (the leak check of the sanitizer build runs this case).
    void droppedAddLeavesNothing()
    {
        build(QStringLiteral("A:a0"));
        auto *command = new AddBankCommand;
        CSceneBank *added = command->bank();
        pushUndoCommand(command);
        auto *scene = dynamic_cast<CSceneLive *>(added->sceneAt(0));
        // Copied out now, because bank and scene are freed further down and can then be looked up
        // by uuid alone.
        const QString bankUuid = added->uuid();
        const QString sceneUuid = scene->uuid();
        // Both mappings are made after the push, so the undo has to find them when it runs;
        // nothing noted at the push could know them.
        mapBank(added);
        mapScene(scene);
        undoStack()->undo();
        QCOMPARE(m_manager->parkedMappingsOfKind(3).size(), 2);
        // A new push drops the undone command.
        pushUndoCommand(new RenameBankCommand(bank(0), QStringLiteral("B")));
        // The undone Add is deleted by this push, which leaves the rename as the single entry.
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(QVexUuidManager::findByUuid(bankUuid), nullptr);
        QCOMPARE(QVexUuidManager::findByUuid(sceneUuid), nullptr);
        QVERIFY(m_manager->parkedMappingsOfKind(3).isEmpty());
        QVERIFY(m_manager->parkedActions().isEmpty());
    }

    // A never pushed Add frees what it made.
    void unpushedAddLeavesNothing()
    {
        build(QString());
        auto *command = new AddBankCommand;
        const QString uuid = command->bank()->uuid();
        // The bank was not handed to the project, so the command still owns it and must free it.
        delete command;
        QCOMPARE(QVexUuidManager::findByUuid(uuid), nullptr);
    }

    void duplicate_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("banks");
        // "Live (2)" is taken, so the copy becomes "Live (3)", yet it stands directly after its
        // source and before "Live (2)".
        QTest::newRow("next free number") << "Live:x,y Live_(2):z" << 0 << "Live|Live (3)|Live (2)";
        // A number in the source name is not counted up: the copy adds its own suffix and does not
        // become "Bank 2".
        QTest::newRow("copy of a numbered bank") << "Bank_1:x,y" << 0 << "Bank 1|Bank 1 (2)";
        QTest::newRow("last bank") << "A:q B:x,y" << 1 << "A|B|B (2)";
    }

    // The copy goes right after its source, with copies of its scenes that
    // keep their names; undo takes it out with its scenes.
    void duplicate()
    {
        QFETCH(QString, layout);
        QFETCH(int, index);
        build(layout);
        // Set by hand so that a copied colour can be told from a default one.
        bank(index)->setColor(QColor(7, 124, 193));
        const QString scenes = names(bank(index));
        auto *command = new DuplicateBankCommand(index);
        CSceneBank *copy = command->bank();
        pushUndoCommand(command);
        QTEST(bankNames(), "banks");
        QCOMPARE(bank(index + 1), copy);
        QCOMPARE(names(copy), scenes);
        QCOMPARE(copy->color(), QColor(7, 124, 193));
        for (int i = 0; i < copy->count(); ++i) {
            // Equal names are not enough: the scenes must be new objects that point back to the
            // copy as their bank.
            QVERIFY(copy->sceneAt(i) != bank(index)->sceneAt(i));
            QCOMPARE(static_cast<CSceneLive *>(copy->sceneAt(i))->bank(), copy);
            QVERIFY(m_project->getScenes(false).contains(copy->sceneAt(i)));
        }
        undoStack()->undo();
        // Every bank in a layout has one colon, so counting colons gives the number of banks
        // before the push.
        QCOMPARE(m_project->bankCount(), layout.count(QLatin1Char(':')));
        // The copy can still be read after the undo, because the command on the stack keeps it.
        QVERIFY(!m_project->getScenes(false).contains(copy->sceneAt(0)));
        undoStack()->redo();
        QCOMPARE(bank(index + 1), copy);
    }

    // The source scenes are copied under the engine lock.
    void duplicateCopiesUnderTheEngineLock()
    {
        build(QStringLiteral("A:a0,a1"));
        for (CSceneLive *scene : {s("a0"), s("a1")})
            scene->setRack(new ProbeRack(scene));
        // The counters are static and shared by all racks of this type, so they are reset just
        // before the copy.
        ProbeRack::locked = 0;
        ProbeRack::unlocked = 0;
        QVERIFY(!QTimerLocker::holder());
        // The copying happens in the constructor, so no push is needed: two scenes give two
        // clones, and the lock must be free again afterwards.
        auto *command = new DuplicateBankCommand(0);
        QCOMPARE(ProbeRack::unlocked, 0);
        QCOMPARE(ProbeRack::locked, 2);
        QVERIFY(!QTimerLocker::holder());
        delete command;
    }

    void duplicateOfNoBank()
    {
        build(QStringLiteral("A:a0"));
        // Index 5 is out of range with one bank. The command can still be pushed and undone, and
        // changes nothing.
        pushUndoCommand(new DuplicateBankCommand(5));
        QCOMPARE(bankNames(), QStringLiteral("A"));
        undoStack()->undo();
        QCOMPARE(bankNames(), QStringLiteral("A"));
    }

    void removeJumpTargets_data()
    {
        QTest::addColumn<QStringList>("targets"); // of c0, by scene name
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QStringList>("targetsAfter");
        QTest::addColumn<QStringList>("targetsUndone");
        QTest::addColumn<bool>("referrerEnabled");
        // Losing its last target sets the jump mode to -1, and undo has to restore the mode as
        // well as the list.
        QTest::newRow("only target") << QStringList{"b1"} << -1 << QStringList{} << QStringList{"b1"} << true;
        // Removing bank B leaves a0. Undo appends b0 and then b1, following the bank, so the list
        // reads a0, b0, b1 and not the original b1, a0, b0.
        QTest::newRow("both scenes, one kept")
            << QStringList{"b1", "a0", "b0"} << 2 << QStringList{"a0"} << QStringList{"a0", "b0", "b1"} << true;
        QTest::newRow("disabled referrer")
            << QStringList{"b1", "a0"} << 2 << QStringList{"a0"} << QStringList{"a0", "b1"} << false;
    }

    // Jump targets into the removed bank go with it and come back at the end
    // of the list, in the bank's order.
    void removeJumpTargets()
    {
        QFETCH(QStringList, targets);
        QFETCH(bool, referrerEnabled);
        build(QStringLiteral("A:a0 B:b0,b1 C:c0"));
        s("c0")->setEnabled(referrerEnabled);
        // A reference into c0, whose bank stays, so it shows every change without being fetched
        // again.
        SceneReleaseSettings &release = s("c0")->releaseSettings();
        release.jumpMode = SceneReleaseSettings::JumpTargets;
        release.jumpTargets = uuids(targets);
        // Inside the removed bank nothing changes.
        s("b0")->releaseSettings().jumpTargets = uuids({"b1"});

        CSceneBank *removed = bank(1);
        pushUndoCommand(new RemoveBankCommand(removed, 1));
        QCOMPARE(bankNames(), QStringLiteral("A|C"));
        QCOMPARE(showNames(), QStringLiteral("a0 c0"));
        QTEST(release.jumpMode, "modeAfter");
        QFETCH(QStringList, targetsAfter);
        QCOMPARE(release.jumpTargets, uuids(targetsAfter));
        // The removed scenes are still alive here, held by the command on the stack.
        QCOMPARE(s("b0")->releaseSettings().jumpTargets, uuids({"b1"}));
        undoStack()->undo();
        QCOMPARE(bankNames(), QStringLiteral("A|B|C"));
        QCOMPARE(bank(1), removed);
        QCOMPARE(release.jumpMode, int(SceneReleaseSettings::JumpTargets));
        QFETCH(QStringList, targetsUndone);
        QCOMPARE(release.jumpTargets, uuids(targetsUndone));
    }

    // Blocks of a super scene elsewhere that play the bank's scenes leave
    // with it, also while that scene is disabled; undo puts them back in
    // start order. The bank's mappings and those of its scenes wait parked.
    // Once the removal is dropped no block names a freed scene.
    void removeBlocksAndMappings_data()
    {
        QTest::addColumn<bool>("superEnabled");
        QTest::newRow("enabled super scene") << true;
        QTest::newRow("disabled super scene") << false;
    }
    void removeBlocksAndMappings()
    {
        QFETCH(bool, superEnabled);
        build(QStringLiteral("A:a0 B:b0,b1"));
        auto *super = new CSceneLive;
        super->setName(QStringLiteral("super"));
        super->setEnabled(superEnabled);
        auto *rack = new CRackForSceneWithTimelineLive(super);
        super->setRack(rack);
        auto *track = new CSuperSceneTimeline(rack);
        rack->insertTimeline(track, -1, true);
        // The blocks are added out of start order on purpose. The one for a0, at 2000 between 0
        // and 3000, is in the middle by time and by insertion alike, so before.at(1) is the block
        // that must survive.
        const QList<QPair<CSceneLive *, int>> plan{{s("b1"), 3000}, {s("a0"), 2000}, {s("b0"), 0}};
        for (const auto &p : plan) {
            auto *block = new CSuperSceneTLBlockScene(p.first, track);
            block->setStart(VEXTime::fromMSecs(p.second));
            track->addBlock(block);
        }
        // The super scene sits in bank A, so it stays in the show while two of its blocks leave.
        m_project->addScene(bank(0), super);
        const QList<CTimeLineBlock *> before = track->blocks();
        CTriggerMapping *bankMapping = mapBank(bank(1));
        CTriggerMapping *sceneMapping = mapScene(s("b1"));

        pushUndoCommand(new RemoveBankCommand(bank(1), 1));
        QCOMPARE(track->blocks(), QList<CTimeLineBlock *>{before.at(1)});
        // One mapping belongs to the bank and one to its scene b1; both wait parked and none stays
        // listed.
        QCOMPARE(m_manager->parkedMappingsOfKind(3).size(), 2);
        QVERIFY(m_manager->mappingsOfKind(3).isEmpty());
        undoStack()->undo();
        // Compares pointers, so undo must return the same block objects in the same order.
        QCOMPARE(track->blocks(), before);
        QCOMPARE(m_manager->mappingsOfKind(3).size(), 2);
        QVERIFY(m_manager->mappingsOfKind(3).contains(bankMapping));
        QVERIFY(m_manager->mappingsOfKind(3).contains(sceneMapping));

        // Gathered while the removal is undone and everything is alive; the clear below frees
        // these four objects.
        const QStringList freed{s("b0")->uuid(), s("b1")->uuid(), before.at(0)->uuid(), before.at(2)->uuid()};
        undoStack()->redo();
        // Cleared while the removal is done, which is the state in which the command owns the bank
        // and the blocks it took out.
        undoStack()->clear();
        for (const QString &uuid : freed)
            QCOMPARE(QVexUuidManager::findByUuid(uuid), nullptr);
        QCOMPARE(track->blocks(), QList<CTimeLineBlock *>{before.at(1)});
        QCOMPARE(static_cast<CSuperSceneTLBlockScene *>(before.at(1))->scene(), s("a0"));
    }

    // A playing scene of the removed bank stops and stays stopped after
    // undo.
    void removePlayingBank()
    {
        build(QStringLiteral("A:a0 B:b0"));
        m_project->startScene(s("b0"), true);
        pushUndoCommand(new RemoveBankCommand(bank(1), 1));
        QVERIFY(!m_project->isPlayingScene(s("b0")));
        undoStack()->undo();
        QVERIFY(!m_project->isPlayingScene(s("b0")));
        // The project's list and the scene's own flag are both asked, since either could be left
        // set.
        QVERIFY(!s("b0")->isPlaying());
    }

    // Dropping a done removal frees the bank, its scenes and the blocks; the
    // areas of its mapping scenes have left the plan first.
    void droppedRemovalFreesAll()
    {
        build(QStringLiteral("A:a0 B:b0,b1"));
        CMappingItem *area = giveMappingArea(s("b1"));
        // giveMappingArea() does not place the area on the plan, so that is done here to give the
        // removal something to take off.
        m_project->appendMappingItem(area);
        const QStringList uuids{bank(1)->uuid(), s("b0")->uuid(), s("b1")->uuid()};
        pushUndoCommand(new RemoveBankCommand(bank(1), 1));
        QVERIFY(m_project->mappingItems().isEmpty());
        undoStack()->undo();
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{area});
        undoStack()->redo();
        undoStack()->clear();
        for (const QString &uuid : uuids)
            QCOMPARE(QVexUuidManager::findByUuid(uuid), nullptr);
        // An area still listed here would be a pointer to a freed object.
        QVERIFY(m_project->mappingItems().isEmpty());
        QCOMPARE(showNames(), QStringLiteral("a0"));
    }

    // The live screen keeps the moved bank's tab current both ways.
    void moveBank()
    {
        build(QStringLiteral("A:a0 B:b0 C:c0"));
        View view;
        auto *command = new MoveBankCommand(0, 2, nullptr, &view);
        // Connected before the push, because pushing runs redo at once and the first index would
        // be missed.
        connect(command, &MoveBankCommand::setCurrentIndex, &view, &View::onCurrentBankChanged);
        pushUndoCommand(command);
        // The target index counts in the final order: moving 0 to 2 puts A last of three.
        QCOMPARE(bankNames(), QStringLiteral("B|C|A"));
        QCOMPARE(showNames(), QStringLiteral("b0 c0 a0"));
        undoStack()->undo();
        QCOMPARE(bankNames(), QStringLiteral("A|B|C"));
        // The push reports the new place 2 and the undo the old place 0.
        QCOMPARE(view.tabs, (QList<int>{2, 0}));
        QCOMPARE(view.updates, 2);
    }

    void moveBankRetargetsEveryBankBetween_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        // A goes from index 0 to 3, and B, C and D each move down by one, so the mappings of all
        // four banks need a new index.
        QTest::newRow("first to last") << 0 << 3 << "B|C|D|A";
        QTest::newRow("last to first") << 3 << 0 << "D|A|B|C";
        QTest::newRow("one place on") << 1 << 2 << "A|C|B|D";
    }

    // Scene targets carry their bank's index, and a move changes it for
    // every bank from the old place to the new one, both ways.
    void moveBankRetargetsEveryBankBetween()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        build(QStringLiteral("A:a0,a1 B:b0 C:c0,c1 D:d0"));
        QHash<CTriggerMapping *, CSceneLive *> mapped;
        for (const char *name : {"a0", "a1", "b0", "c0", "c1", "d0"})
            mapped.insert(mapScene(s(QLatin1String(name))), s(QLatin1String(name)));
        // Compares the index stored in each mapping with one worked out afresh from where its
        // scene is now. Returns the first mismatch as text, so a failure names the scene; an empty
        // string means all agree.
        auto check = [&mapped] {
            for (auto it = mapped.cbegin(); it != mapped.cend(); ++it) {
                const int index = it.key()->getAction()->getTarget().index;
                if (index != CTriggerTarget::fromScene(it.value()).index)
                    return it.value()->name() + QStringLiteral(" at ") + QString::number(index);
            }
            return QString();
        };
        pushUndoCommand(new MoveBankCommand(from, to));
        QCOMPARE(bankNames(), order);
        QCOMPARE(check(), QString());
        undoStack()->undo();
        QCOMPARE(bankNames(), QStringLiteral("A|B|C|D"));
        QCOMPARE(check(), QString());
    }

    void rename_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("result");
        QTest::newRow("free name") << "Intro" << "Intro";
        // A name in use gets "(1)" with no blank before it, unlike the " (2)" of a duplicated
        // bank.
        QTest::newRow("another bank's name") << "Bank 2" << "Bank 2(1)";
        // The bank's own name must not count as taken, or this would end as "Bank 1(1)".
        QTest::newRow("its own name") << "Bank 1" << "Bank 1";
    }

    void rename()
    {
        QFETCH(QString, name);
        build(QStringLiteral("Bank_1:a0 Bank_2:b0"));
        pushUndoCommand(new RenameBankCommand(bank(0), name));
        QTEST(bank(0)->name(), "result");
        undoStack()->undo();
        QCOMPARE(bank(0)->name(), QStringLiteral("Bank 1"));
        QCOMPARE(bank(1)->name(), QStringLiteral("Bank 2"));
    }

    void color()
    {
        build(QStringLiteral("A:a0"));
        bank(0)->setColor(QColor(1, 2, 3));
        // Given a colour unlike the bank's, so that a change spreading to the scenes would show.
        s("a0")->setColor(QColor(9, 9, 9));
        pushUndoCommand(new ChangeColorBankCommand(bank(0), QColor(4, 5, 6)));
        QCOMPARE(bank(0)->color(), QColor(4, 5, 6));
        QCOMPARE(s("a0")->color(), QColor(9, 9, 9));
        undoStack()->undo();
        QCOMPARE(bank(0)->color(), QColor(1, 2, 3));
    }
};

ZEN_TEST_MAIN(TestBankCommands)
#include "tst_BankCommands.moc"
