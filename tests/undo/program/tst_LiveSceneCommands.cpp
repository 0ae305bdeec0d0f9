#include <QtTest>

#include "BankLayoutRig.h"

#include "CMappingItem.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneSelectionView.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeTrigger.h"
#include "LiveSceneCommands.h"
#include "QTimerLocker.h"
#include "ZenTestMain.h"

namespace {

using ProbeRack = LockProbeRack<CRackForSceneWithEffectColor>;

class View : public QObject, public IUndoCommandView, public CSceneSelectionView
{
    Q_OBJECT
public:
    int updates = 0;
    QList<QList<CSceneLive *>> selections;

    QList<CSceneLive *> selectedLiveScenes() const override { return {}; }
    void setSelectedLiveScenes(const QList<CSceneLive *> &) override {}
    void followSceneSelection(const QList<CSceneLive *> &selection) override { selections.append(selection); }
    void OnUpdateView() override { ++updates; }
};

// A screen's live selection, kept as the main window keeps it.
class SelectionScreen : public CSceneSelectionView
{
public:
    QList<CSceneLive *> shown;

    QList<CSceneLive *> selectedLiveScenes() const override { return shown; }
    void setSelectedLiveScenes(const QList<CSceneLive *> &scenes) override { shown = scenes; }
    void followSceneSelection(const QList<CSceneLive *> &scenes) override { shown = scenes; }
};

} // namespace

// The scene commands of the live screen on a project whose banks the cases
// lay out by hand; the mapping manager is up so that parking is real.
class TestLiveSceneCommands : public QObject, public BankLayoutRig
{
    Q_OBJECT

    bool inShow(CScene *scene) const { return m_project->getScenes(false).contains(scene); }

    // A super scene in its own bank whose one track plays the given scenes
    // at the given starts (ms).
    CSceneLive *superScene(const QList<QPair<CSceneLive *, int>> &blocks, CSuperSceneTimeline **trackOut)
    {
        auto *super = new CSceneLive;
        super->setName(QStringLiteral("super"));
        auto *rack = new CRackForSceneWithTimelineLive(super);
        super->setRack(rack);
        auto *track = new CSuperSceneTimeline(rack);
        rack->insertTimeline(track, -1, true);
        for (const auto &b : blocks) {
            auto *block = new CSuperSceneTLBlockScene(b.first, track);
            block->setStart(VEXTime::fromMSecs(b.second));
            track->addBlock(block);
        }
        auto *home = new CSceneBank;
        m_project->appendBank(home);
        m_project->addScene(home, super);
        *trackOut = track;
        return super;
    }

    static QList<int> starts(const CTimeLine *track)
    {
        QList<int> list;
        for (const CTimeLineBlock *block : track->blocks())
            list << int(block->start().msecs());
        return list;
    }

private slots:
    void init() { startCase(); }
    void cleanup() { endCase(); }

    // The scene joins the end of the bank in the bank's colour; undo takes
    // it out and parks its mappings, redo brings back the same scene.
    void addScene()
    {
        build(QStringLiteral("A:a0"));
        bank(0)->setColor(QColor(12, 188, 205));
        View view;
        auto *command = new AddPXRSceneCommand(bank(0), nullptr, &view);
        CSceneLive *scene = command->scene();
        QCOMPARE(command->text(), QStringLiteral("Add Scene"));
        QCOMPARE(scene->color(), QColor(12, 188, 205));
        pushUndoCommand(command);
        QCOMPARE(bank(0)->indexOf(scene), 1);
        QVERIFY(inShow(scene));
        CTriggerMapping *mapping = mapScene(scene);

        undoStack()->undo();
        QVERIFY(!bank(0)->contains(scene));
        QVERIFY(!inShow(scene));
        QCOMPARE(m_manager->parkedMappingsOfKind(3), QList<CTriggerMapping *>{mapping});
        undoStack()->redo();
        QCOMPARE(bank(0)->indexOf(scene), 1);
        QCOMPARE(m_manager->mappingsOfKind(3), QList<CTriggerMapping *>{mapping});
        QCOMPARE(view.updates, 3);
    }

    // Dropping an undone Add frees the scene and what was parked for it.
    void droppedAddFreesSceneAndParkedMappings()
    {
        build(QStringLiteral("A:a0 B:b0"));
        auto *command = new AddPXRSceneCommand(bank(0));
        pushUndoCommand(command);
        const QString uuid = command->scene()->uuid();
        mapScene(command->scene());
        undoStack()->undo();
        QCOMPARE(m_manager->parkedMappingsOfKind(3).size(), 1);
        pushUndoCommand(new AddPXRSceneCommand(bank(1)));
        QCOMPARE(QVexUuidManager::findByUuid(uuid), nullptr);
        QVERIFY(m_manager->parkedMappingsOfKind(3).isEmpty());
    }

    // A command that never ran frees its scene, made by it or handed to it.
    void unpushedAddFreesTheScene_data()
    {
        QTest::addColumn<bool>("given");
        QTest::newRow("made by the command") << false;
        QTest::newRow("handed to the command") << true;
    }
    void unpushedAddFreesTheScene()
    {
        QFETCH(bool, given);
        build(QStringLiteral("A:a0"));
        auto *command = given ? new AddPXRSceneCommand(new CSceneLive, bank(0)) : new AddPXRSceneCommand(bank(0));
        const QString uuid = command->scene()->uuid();
        QVERIFY(QVexUuidManager::findByUuid(uuid));
        delete command;
        QCOMPARE(QVexUuidManager::findByUuid(uuid), nullptr);
        QCOMPARE(names(bank(0)), QStringLiteral("a0"));
    }

    // Copies read their sources under the engine lock.
    void copiesUnderTheEngineLock_data()
    {
        QTest::addColumn<bool>("duplicate");
        QTest::newRow("copy") << false;
        QTest::newRow("duplicate") << true;
    }
    void copiesUnderTheEngineLock()
    {
        QFETCH(bool, duplicate);
        build(QStringLiteral("A:a0,a1"));
        for (CSceneLive *scene : {s("a0"), s("a1")})
            scene->setRack(new ProbeRack(scene));
        ProbeRack::locked = 0;
        ProbeRack::unlocked = 0;
        QVERIFY(!QTimerLocker::holder());
        QUndoCommand *command = duplicate ? static_cast<QUndoCommand *>(new DuplicatePXRSceneCommand({s("a0"), s("a1")}))
                                          : new CopyPXRSceneCommand({s("a0"), s("a1")}, bank(0), -1);
        QCOMPARE(ProbeRack::unlocked, 0);
        QCOMPARE(ProbeRack::locked, 2);
        QVERIFY(!QTimerLocker::holder());
        delete command;
    }

    void duplicateNames_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("after");
        QTest::newRow("next free number") << "Scene" << "Scene (3)" << "Scene Scene (3) Scene (2) Other";
        QTest::newRow("copy of a copy") << "Scene (2)" << "Scene (2) (2)" << "Scene Scene (2) Scene (2) (2) Other";
        QTest::newRow("unlisted stem") << "Other" << "Other (2)" << "Scene Scene (2) Other Other (2)";
    }

    // Each copy lands right after its source with a name its bank lacks;
    // undo and redo move the same copy.
    void duplicateNames()
    {
        QFETCH(QString, source);
        QFETCH(QString, copy);
        QFETCH(QString, after);
        build(QStringLiteral("A:Scene,Scene_(2),Other"));
        auto *command = new DuplicatePXRSceneCommand({s(source)});
        CSceneLive *made = command->copies().value(0);
        QVERIFY(made);
        QCOMPARE(made->name(), copy);
        pushUndoCommand(command);
        QCOMPARE(names(bank(0)), after);
        QVERIFY(made->uuid() != s(source)->uuid());
        undoStack()->undo();
        QCOMPARE(names(bank(0)), QStringLiteral("Scene Scene (2) Other"));
        QVERIFY(!inShow(made));
        undoStack()->redo();
        QCOMPARE(names(bank(0)), after);
        QCOMPARE(made->bank(), bank(0));
    }

    // Copies to index -1 go to the end in list order, again after undo and
    // redo; a null source gives no copy.
    void copyToTheEnd()
    {
        build(QStringLiteral("A:a0,a1,a2 B:b0,b1"));
        auto *command = new CopyPXRSceneCommand({s("b1"), nullptr, s("b0")}, bank(0), -1);
        QCOMPARE(command->copies().size(), 2);
        const QList<CSceneLive *> copies = command->copies();
        pushUndoCommand(command);
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a1 a2 b1 b0"));
        QCOMPARE(copies.at(0)->indexInBank(), 3);
        QCOMPARE(copies.at(1)->indexInBank(), 4);
        QCOMPARE(names(bank(1)), QStringLiteral("b0 b1"));
        undoStack()->undo();
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a1 a2"));
        QVERIFY(!inShow(copies.at(0)) && !inShow(copies.at(1)));
        undoStack()->redo();
        QCOMPARE(copies.at(0)->indexInBank(), 3);
        QCOMPARE(copies.at(1)->indexInBank(), 4);
        QCOMPARE(copies.at(0)->bank(), bank(0));
    }

    void copyToAnIndex()
    {
        build(QStringLiteral("A:a0,a1,a2"));
        pushUndoCommand(new CopyPXRSceneCommand({s("a2"), s("a0")}, bank(0), 1));
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a2 a0 a1 a2"));
    }

    void move_data()
    {
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<int>("targetBank");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("bankA");
        QTest::addColumn<QString>("bankB");
        QTest::newRow("within, forwards") << QStringList{"a1", "a2"} << 0 << 4 << "a0 a3 a1 a2 a4" << "b0 b1 b2";
        QTest::newRow("within, backwards") << QStringList{"a3", "a4"} << 0 << 1 << "a0 a3 a4 a1 a2" << "b0 b1 b2";
        QTest::newRow("to another bank") << QStringList{"a1", "a3"} << 1 << 1 << "a0 a2 a4" << "b0 a1 a3 b1 b2";
        QTest::newRow("to the end of another bank") << QStringList{"a0"} << 1 << -1 << "a1 a2 a3 a4"
                                                    << "b0 b1 b2 a0";
    }

    // Within a bank the scenes from before the target close up in front of
    // it; into another bank they land from the target on. Undo restores both
    // banks.
    void move()
    {
        QFETCH(QStringList, moved);
        QFETCH(int, targetBank);
        QFETCH(int, index);
        build(QStringLiteral("A:a0,a1,a2,a3,a4 B:b0,b1,b2"));
        QList<CSceneLive *> scenes;
        for (const QString &name : moved)
            scenes << s(name);
        pushUndoCommand(new MovePXRSceneCommand(scenes, bank(targetBank), index));
        QTEST(names(bank(0)), "bankA");
        QTEST(names(bank(1)), "bankB");
        for (CSceneLive *scene : scenes)
            QCOMPARE(scene->bank(), bank(targetBank));
        undoStack()->undo();
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a1 a2 a3 a4"));
        QCOMPARE(names(bank(1)), QStringLiteral("b0 b1 b2"));
        QCOMPARE(s(moved.first())->bank(), bank(0));
        undoStack()->redo();
        QTEST(names(bank(0)), "bankA");
    }

    void removeJumpTargets_data()
    {
        QTest::addColumn<QStringList>("targets"); // of b0, by scene name
        QTest::addColumn<int>("jumpMode");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QStringList>("targetsAfter");
        QTest::addColumn<QStringList>("targetsUndone");
        QTest::addColumn<bool>("referrerEnabled");
        QTest::newRow("only target") << QStringList{"a1"} << 2 << -1 << QStringList{} << QStringList{"a1"} << true;
        QTest::newRow("one of two, back at the end") << QStringList{"a1", "a2"} << 2 << 2 << QStringList{"a2"}
                                                     << QStringList{"a2", "a1"} << true;
        QTest::newRow("next mode keeps its mode") << QStringList{"a1"} << 1 << 1 << QStringList{} << QStringList{"a1"}
                                                  << true;
        QTest::newRow("disabled referrer") << QStringList{"a1", "a2"} << 2 << 2 << QStringList{"a2"}
                                           << QStringList{"a2", "a1"} << false;
    }

    // Jump targets of the other scenes follow the removal and its undo.
    void removeJumpTargets()
    {
        QFETCH(QStringList, targets);
        QFETCH(int, jumpMode);
        QFETCH(QStringList, targetsUndone);
        QFETCH(bool, referrerEnabled);
        build(QStringLiteral("A:a0,a1,a2 B:b0"));
        s("b0")->setEnabled(referrerEnabled);
        SceneReleaseSettings &release = s("b0")->releaseSettings();
        release.jumpMode = jumpMode;
        release.jumpTargets = uuids(targets);

        pushUndoCommand(new RemovePXRSceneCommand({s("a1")}));
        QTEST(release.jumpMode, "modeAfter");
        QFETCH(QStringList, targetsAfter);
        QCOMPARE(release.jumpTargets, uuids(targetsAfter));
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a2"));
        undoStack()->undo();
        QCOMPARE(release.jumpMode, jumpMode);
        QCOMPARE(release.jumpTargets, uuids(targetsUndone));
        QCOMPARE(names(bank(0)), QStringLiteral("a0 a1 a2"));
        QCOMPARE(s("a1")->bank(), bank(0));
    }

    // Two removed scenes come back to their places, whichever order the list
    // names them in.
    void removeSeveralKeepsPlaces_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QString>("left");
        QTest::newRow("in bank order") << "A:a0,a1,a2,a3" << QStringList{"a1", "a3"} << "a0 a2";
        QTest::newRow("reversed, the last one") << "A:a0,a1,a2,a3" << QStringList{"a3", "a1"} << "a0 a2";
        QTest::newRow("reversed, one after") << "A:a0,a1,a2,a3,a4" << QStringList{"a3", "a1"} << "a0 a2 a4";
        QTest::newRow("reversed, two banks") << "A:a0,a1,a2,a3,a4 B:b0,b1" << QStringList{"a3", "b1", "a1"}
                                             << "a0 a2 a4";
    }
    void removeSeveralKeepsPlaces()
    {
        QFETCH(QString, layout);
        QFETCH(QStringList, removed);
        build(layout);
        const QString before = names(bank(0));
        QList<CSceneLive *> scenes;
        for (const QString &name : removed)
            scenes << s(name);
        pushUndoCommand(new RemovePXRSceneCommand(scenes));
        QTEST(names(bank(0)), "left");
        undoStack()->undo();
        QCOMPARE(names(bank(0)), before);
        if (m_project->bankCount() > 1)
            QCOMPARE(names(bank(1)), QStringLiteral("b0 b1"));
        undoStack()->redo();
        QTEST(names(bank(0)), "left");
    }

    // The blocks that play the removed scene leave the super scene; undo puts
    // the same blocks back in start order.
    void removeSceneOfSuperSceneBlocks()
    {
        build(QStringLiteral("A:a0,a1"));
        CSuperSceneTimeline *track = nullptr;
        superScene({{s("a1"), 2000}, {s("a0"), 1000}, {s("a1"), 0}}, &track);
        const QList<CTimeLineBlock *> before = track->blocks();
        QCOMPARE(starts(track), (QList<int>{0, 1000, 2000}));

        pushUndoCommand(new RemovePXRSceneCommand({s("a1")}));
        QCOMPARE(starts(track), QList<int>{1000});
        undoStack()->undo();
        QCOMPARE(track->blocks(), before);
        QCOMPARE(starts(track), (QList<int>{0, 1000, 2000}));
        for (CTimeLineBlock *block : track->blocks())
            QCOMPARE(block->timeLine(), track);
    }

    // Dropping a done removal frees the scene and its blocks; the super
    // scene keeps the rest, also while it is disabled.
    void droppedRemovalFreesScenesAndBlocks_data()
    {
        QTest::addColumn<bool>("superEnabled");
        QTest::newRow("enabled super scene") << true;
        QTest::newRow("disabled super scene") << false;
    }
    void droppedRemovalFreesScenesAndBlocks()
    {
        QFETCH(bool, superEnabled);
        build(QStringLiteral("A:a0,a1"));
        CSuperSceneTimeline *track = nullptr;
        superScene({{s("a1"), 0}, {s("a0"), 1000}}, &track)->setEnabled(superEnabled);
        const QString sceneUuid = s("a1")->uuid();
        const QString blockUuid = track->blockAt(0)->uuid();
        pushUndoCommand(new RemovePXRSceneCommand({s("a1")}));
        QCOMPARE(starts(track), QList<int>{1000});
        undoStack()->undo();
        QCOMPARE(starts(track), (QList<int>{0, 1000}));
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(QVexUuidManager::findByUuid(sceneUuid), nullptr);
        QCOMPARE(QVexUuidManager::findByUuid(blockUuid), nullptr);
        QCOMPARE(starts(track), QList<int>{1000});
    }

    // A scene that a dropped command frees leaves the project's selection
    // and the installed screen's, and is no longer the edited scene.
    void freedSceneLeavesTheSelections_data()
    {
        QTest::addColumn<bool>("removal");
        QTest::newRow("dropped removal") << true;
        QTest::newRow("dropped undone add") << false;
    }
    void freedSceneLeavesTheSelections()
    {
        QFETCH(bool, removal);
        build(QStringLiteral("A:a0,a1"));
        CSceneLive *kept = s("a0");
        CSceneLive *gone = s("a1");
        if (removal) {
            pushUndoCommand(new RemovePXRSceneCommand({gone}));
        } else {
            auto *add = new AddPXRSceneCommand(bank(0));
            gone = add->scene();
            pushUndoCommand(add);
            undoStack()->undo();
        }
        SelectionScreen screen;
        screen.shown = {kept, gone};
        m_project->selectedLiveScenes() = {kept, gone};
        m_project->editState().editedScene = gone;
        CSceneSelectionView::install(&screen);
        undoStack()->clear();
        CSceneSelectionView::uninstall(&screen);
        QCOMPARE(screen.shown, QList<CSceneLive *>{kept});
        QCOMPARE(m_project->selectedLiveScenes(), QList<CSceneLive *>{kept});
        QCOMPARE(m_project->editState().editedScene, nullptr);
    }

    // The scene stops with its removal and stays stopped after undo; its
    // mappings wait parked meanwhile.
    void playingSceneRemoved()
    {
        build(QStringLiteral("A:a0,a1"));
        CTriggerMapping *mapping = mapScene(s("a1"));
        m_project->startScene(s("a1"), true);
        QVERIFY(m_project->isPlayingScene(s("a1")));
        pushUndoCommand(new RemovePXRSceneCommand({s("a1")}));
        QVERIFY(!m_project->isPlayingScene(s("a1")));
        QVERIFY(!s("a1")->isPlaying());
        QCOMPARE(m_manager->parkedMappingsOfKind(3), QList<CTriggerMapping *>{mapping});
        undoStack()->undo();
        QVERIFY(!m_project->isPlayingScene(s("a1")));
        QVERIFY(!s("a1")->isPlaying());
        QCOMPARE(m_manager->mappingsOfKind(3), QList<CTriggerMapping *>{mapping});
    }

    // A removed mapping scene takes its area off the plan, and undo appends
    // it again.
    void removeMappingSceneArea()
    {
        build(QStringLiteral("A:a0,a1"));
        CMappingItem *area = giveMappingArea(s("a1"));
        auto *other = new CMappingItem;
        m_project->appendMappingItem(area);
        m_project->appendMappingItem(other);
        pushUndoCommand(new RemovePXRSceneCommand({s("a1")}));
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{other});
        undoStack()->undo();
        QCOMPARE(m_project->mappingItems(), (QList<CMappingItem *>{other, area}));
        m_project->removeMappingItem(other);
        delete other;
    }

    // A duplicated mapping scene's area joins the plan; deleting the copy
    // takes it off and undo puts it back, and once the dropped duplicate
    // frees the copy with its rack the plan no longer lists its area.
    void removeCopiedMappingScene()
    {
        build(QStringLiteral("A:a0,a1"));
        CMappingItem *area = giveMappingArea(s("a0"));
        m_project->appendMappingItem(area);
        auto *duplicate = new DuplicatePXRSceneCommand({s("a0")});
        CSceneLive *copy = duplicate->copies().value(0);
        QVERIFY(copy);
        pushUndoCommand(duplicate);
        const QList<CMappingItem *> both = m_project->mappingItems();
        QCOMPARE(both.size(), 2);
        QCOMPARE(both.first(), area);
        pushUndoCommand(new RemovePXRSceneCommand({copy}));
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{area});
        undoStack()->undo();
        QCOMPARE(m_project->mappingItems(), both);
        undoStack()->undo();
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{area});
        const QString copyUuid = copy->uuid();
        pushUndoCommand(new AddPXRSceneCommand(bank(0)));
        QCOMPARE(QVexUuidManager::findByUuid(copyUuid), nullptr);
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{area});
    }

    void changeType_data()
    {
        QTest::addColumn<int>("newKind"); // 0: no rack
        QTest::addColumn<QList<int>>("after"); // loop mode, loop, bounce, direction, trigger, attribute mode
        QTest::newRow("no rack") << 0 << QList<int>{0, 0, 0, 1, 0, 0};
        QTest::newRow("timeline") << int(CRackForScene::KindTimeline) << QList<int>{1, 3, 0, 1, 0, 0};
        QTest::newRow("colour effect") << int(CRackForScene::KindColor) << QList<int>{1, 3, 1, -1, 2, 0};
    }

    // The values that no longer apply reset; undo gives back the racks and
    // all six values.
    void changeType()
    {
        QFETCH(int, newKind);
        QFETCH(QList<int>, after);
        build(QStringLiteral("A:a0"));
        CSceneLive *scene = s("a0");
        auto *oldRack = new CRackForSceneWithEffectColor(scene);
        scene->setRack(oldRack);
        CLiveSettings &settings = scene->liveSettings();
        settings.setLoopMode(1);
        settings.setLoop(3);
        settings.setBounceMode(true);
        settings.setPlayDirection(-1);
        settings.setPlayTrigger(2);
        scene->setAttributeValueMode(CScene::Relative);
        auto values = [&] {
            return QList<int>{settings.loopMode(), int(settings.loopCount()), int(settings.bounceMode()),
                              settings.playDirection(), settings.playTrigger(), scene->attributeValueMode()};
        };

        CRackForScene *rack = newKind ? CRackForScene::create(newKind, scene) : nullptr;
        pushUndoCommand(new ChangeSceneTypeCommand(scene, rack));
        QCOMPARE(values(), after);
        QCOMPARE(scene->racks(), rack ? QList<CRackForScene *>{rack} : QList<CRackForScene *>());
        undoStack()->undo();
        QCOMPARE(values(), (QList<int>{1, 3, 1, -1, 2, 1}));
        QCOMPARE(scene->racks(), QList<CRackForScene *>{oldRack});
        undoStack()->redo();
        QCOMPARE(values(), after);
    }

    // A playing super scene stops as the command is made.
    void changeTypeStopsSuperScene()
    {
        build(QStringLiteral("A:a0"));
        CSuperSceneTimeline *track = nullptr;
        CSceneLive *super = superScene({{s("a0"), 0}}, &track);
        m_project->startScene(super, true);
        QVERIFY(super->isPlaying());
        auto *command = new ChangeSceneTypeCommand(super, nullptr);
        QVERIFY(!super->isPlaying());
        delete command;
        QCOMPARE(super->sceneType(), int(CSceneWithRack::TypeSuperScene));
    }

    // The old mapping rack's area leaves the plan with its rack: once the
    // command is dropped the rack and area are freed, and the plan must not
    // list it. A new mapping rack's area joins the plan and leaves on undo.
    void changeTypeMovesMappingAreas()
    {
        build(QStringLiteral("A:a0"));
        CSceneLive *scene = s("a0");
        CMappingItem *oldArea = giveMappingArea(scene);
        m_project->appendMappingItem(oldArea);

        auto *newRack = new CRackForSceneWithEffectMapping(scene);
        auto *newArea = new CMappingItem;
        newRack->setMappingItem(newArea);
        pushUndoCommand(new ChangeSceneTypeCommand(scene, newRack));
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{newArea});
        undoStack()->undo();
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{oldArea});
        undoStack()->redo();
        undoStack()->clear();
        QCOMPARE(m_project->mappingItems(), QList<CMappingItem *>{newArea});
        QCOMPARE(scene->racks(), QList<CRackForScene *>{newRack});
    }

    // Two pushes of one edit gesture make one step: redo gives the second
    // values, undo those from before the first. Edits of other scenes stay
    // steps of their own.
    void editMerges_data()
    {
        QTest::addColumn<bool>("sameScenes");
        QTest::addColumn<int>("steps");
        QTest::newRow("same scenes") << true << 1;
        QTest::newRow("other scenes") << false << 2;
    }
    void editMerges()
    {
        QFETCH(bool, sameScenes);
        build(QStringLiteral("A:a0,a1"));
        undoStack()->clear();
        SceneLiveProperties first = s("a0")->getLiveProperties();
        first.settings.setSpeed(0.7f);
        first.imagePath = QStringLiteral("one.png");
        SceneLiveProperties second = first;
        second.settings.setSpeed(0.9f);
        second.visible = false;
        pushUndoCommand(new EditPXRSceneCommand(s("a0"), first));
        pushUndoCommand(new EditPXRSceneCommand(sameScenes ? s("a0") : s("a1"), second));
        QTEST(undoStack()->count(), "steps");
        CSceneLive *edited = sameScenes ? s("a0") : s("a1");
        QCOMPARE(edited->liveSettings().speed(), 0.9f);
        QVERIFY(!edited->isVisible());
        undoStack()->undo();
        QCOMPARE(edited->liveSettings().speed(), 0.5f);
        QVERIFY(edited->isVisible());
        if (sameScenes)
            QCOMPARE(edited->standAloneImagePath(), QString());
    }

    void durationMerges_data() { editMerges_data(); }
    void durationMerges()
    {
        QFETCH(bool, sameScenes);
        build(QStringLiteral("A:a0,a1"));
        for (CSceneLive *scene : {s("a0"), s("a1")})
            scene->setRack(new CRackForSceneWithTimelineLive(scene));
        const VEXTime before0 = s("a0")->duration();
        QCOMPARE(before0.msecs(), 5000);
        undoStack()->clear();
        pushUndoCommand(new ChangeSceneDurationCommand(s("a0"), VEXTime::fromMSecs(3000)));
        pushUndoCommand(new ChangeSceneDurationCommand(sameScenes ? s("a0") : s("a1"), VEXTime::fromMSecs(7000)));
        QTEST(undoStack()->count(), "steps");
        if (sameScenes) {
            QCOMPARE(s("a0")->duration().msecs(), 7000);
            undoStack()->undo();
            QCOMPARE(s("a0")->duration().msecs(), before0.msecs());
        } else {
            QCOMPARE(s("a0")->duration().msecs(), 3000);
            QCOMPARE(s("a1")->duration().msecs(), 7000);
        }
    }

    // The scene deletes its trigger when it takes a new one; undo and redo
    // still give the trigger each side had.
    void editKeepsTimeTriggers()
    {
        build(QStringLiteral("A:a0"));
        CTimeTrigger before;
        before.setTime1(6, 30);
        s("a0")->setStandAloneTimeTrigger(new CTimeTrigger(before));
        CTimeTrigger after;
        after.setTime1(21, 15);
        SceneLiveProperties edit = s("a0")->getLiveProperties();
        edit.timeTrigger = &after;
        auto *command = new EditPXRSceneCommand(s("a0"), edit);
        after.setTime1(1, 1); // the caller's record is its own
        pushUndoCommand(command);
        QCOMPARE(s("a0")->standAloneTimeTrigger()->time1(), qMakePair(21, 15));
        for (int round = 0; round < 2; ++round) {
            undoStack()->undo();
            QVERIFY(s("a0")->standAloneTimeTrigger());
            QCOMPARE(*s("a0")->standAloneTimeTrigger(), before);
            undoStack()->redo();
            QCOMPARE(s("a0")->standAloneTimeTrigger()->time1(), qMakePair(21, 15));
        }
    }

    void ltpPriority()
    {
        build(QStringLiteral("A:a0,a1"));
        s("a1")->setLtpPriority(4);
        pushUndoCommand(new EditPXRSceneLTPPriorityCommand({s("a0"), s("a1")}, 1));
        QCOMPARE(s("a0")->ltpPriority(), 1);
        QCOMPARE(s("a1")->ltpPriority(), 1);
        undoStack()->undo();
        QCOMPARE(s("a0")->ltpPriority(), 2);
        QCOMPARE(s("a1")->ltpPriority(), 4);
    }

    // The selection goes to the bank tabs only: no view refresh.
    void selection()
    {
        build(QStringLiteral("A:a0,a1"));
        View view;
        pushUndoCommand(new ChangeSceneSelectionCommand({s("a1")}, {s("a0")}, &view));
        undoStack()->undo();
        QCOMPARE(view.selections, (QList<QList<CSceneLive *>>{{s("a1")}, {s("a0")}}));
        QCOMPARE(view.updates, 0);
    }
};

ZEN_TEST_MAIN(TestLiveSceneCommands)
#include "tst_LiveSceneCommands.moc"
