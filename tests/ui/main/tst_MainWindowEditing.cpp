/*
 * Opens a real main window through the rig, fills the current project with fixtures and scenes
 * made in code, and reads the outcome from the data tables instead of the screen. A typical test
 * calls start(), patches fixtures, builds a scene, enters a mode with editScene() or
 * setEditMode(), triggers one window call and compares bytes. Three places can hold a value: the
 * project's live-edit table, the own table of a scene or step, and the project's scene-edit table,
 * which is loaded from the edited scene. The project and the undo stack are reached through global
 * accessors, so start() and cleanup() must leave the stack empty for the entry counts to hold.
 */
#include "MainWindowRig.h"

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CTriggerActionFeature.h"
#include "CTriggerEvent.h"
#include "CTriggerSettings.h"
#include "CTriggerTarget.h"
#include "CZentrova5TriggerHost.h"
#include "QControlPanelWidget.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureFixtureFamily.h"
#include "QFeatureItem.h"
#include "QSceneEditingToolsView.h"
#include "QLiveWidget.h"
#include "QVexUndoCommand.h"
#include "ZenTestMain.h"

#include <QLabel>
#include <QSignalSpy>
#include <QUndoStack>

namespace {

// The byte a channel holds in a table; -1 without a record or a value.
int byteIn(const FixtureDataHash &table, CFixture *fixture, int channel)
{
    // QHash::value() gives a null pointer for an absent fixture and inserts nothing, so looking
    // does not change the table under test. The null check has to stay ahead of isChannelUnset().
    // Returning -1 keeps "no value" apart from a stored 0, as bytes run from 0 to 255.
    const CDmxFixtureData *record = table.value(fixture);
    if (!record || record->isChannelUnset(channel))
        return -1;
    return record->channelDmxValue(channel);
}

// One channel of one fixture set to a byte; the caller frees it.
FixtureDataHash change(CFixture *fixture, int channel, quint8 byte)
{
    FixtureDataHash table;
    // The table starts empty, so this call has to add the fixture's record before the byte can be
    // set on it.
    CShow::GetFixtureData(table, fixture)->setChannelDmx(channel, byte);
    return table;
}

// An edit through the window, as the feature board makes it.
void changeThrough(QZentrova5MainWindow *window, CFixture *fixture, int channel, quint8 byte)
{
    // The change table is freed as soon as the window call returns. Whatever a test checks or
    // undoes afterwards has to work without these records.
    FixtureDataHash changes = change(fixture, channel, byte);
    window->changeFixtureData(changes);
    freeFixtureDataHash(changes);
}

const QUndoCommand *topCommand()
{
    // count() also includes commands already undone, so this is the last entry pushed, not the
    // next one to undo. On an empty stack the index is -1 and command() returns null; the tests
    // therefore compare the count before they use the result.
    return undoStack()->command(undoStack()->count() - 1);
}

} // namespace

// Where on-screen and trigger edits of fixture values go in each edit mode,
// and the release commands, checked on the project's tables and the undo
// stack.
class tst_MainWindowEditing : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    // Loads a profile, makes a fixture of it and hands that to the project; no test deletes it.
    // The address is set before AddFixture(), so the fixture never joins the project without one.
    // Gives null when the profile cannot be loaded, in which case nothing is added.
    CDmxFixture *patch(const QString &profilePath, int address)
    {
        CFPXFixture *profile = project()->GetProfile(profilePath, 0);
        if (!profile)
            return nullptr;
        auto *fixture = new CDmxFixture(profile);
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        project()->AddFixture(fixture);
        return fixture;
    }
    // Callers use the result without a null check, so the RgbPar profile must be available to the
    // project. Tests with several lamps place them at 1, 10 and 20.
    CDmxFixture *par(int address) { return patch(QStringLiteral("_user/RgbPar.fpx2"), address); }

    // A scene of the first bank; a steps scene gets three steps of one
    // second each.
    CSceneLive *addScene(int kind)
    {
        auto *scene = new CSceneLive;
        // Only TypeSteps builds a rack; with any other kind the scene stays without one and values
        // go into its own table. The steps begin at 0, 1000 and 2000 ms, which the position and
        // seek checks below count on.
        if (kind == CSceneWithRack::TypeSteps) {
            auto *rack = new CRackForSceneWithSteps(scene);
            for (int i = 0; i < 3; ++i) {
                auto *step = new CStep(scene);
                step->setWaitTime(VEXTime::fromMSecs(1000));
                rack->addStep(step, -1);
            }
            scene->insertRack(rack, -1);
        }
        // The scene is put in bank 0, which the opened project must already have. It joins the
        // project last, when its rack and bank are set.
        CSceneBank *bank = project()->bankAt(0);
        scene->setBank(bank);
        project()->insertSceneInBank(scene, -1);
        return scene;
    }
    // A super scene (a timeline rack) or an effect scene with one effect
    // rack per beam given; a null beam leaves its rack empty.
    CSceneLive *addRackScene(int kind, const QList<CFixtureBeam *> &rackBeams)
    {
        auto *scene = new CSceneLive;
        for (CFixtureBeam *beam : rackBeams) {
            // The two rack classes are different pointer types, so one branch is cast to the
            // common base to give the conditional a single type. Any kind other than
            // TypeSuperScene ends up with effect racks.
            CRackForScene *rack = kind == CSceneWithRack::TypeSuperScene
                                      ? static_cast<CRackForScene *>(new CRackForSceneWithTimelineLive(scene))
                                      : new CRackForSceneWithEffectColor(scene);
            if (beam)
                rack->addBeam(beam);
            // Racks must keep the order of rackBeams: the selection tests take rack 0 to hold the
            // first beam and rack 1 the second.
            scene->insertRack(rack, -1);
        }
        CSceneBank *bank = project()->bankAt(0);
        scene->setBank(bank);
        project()->insertSceneInBank(scene, -1);
        return scene;
    }
    static QList<CStep *> stepsOf(CSceneLive *scene)
    {
        // A first rack of another type makes the cast null and gives an empty list, so callers
        // that index the result must pass a scene built with TypeSteps.
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        return rack ? rack->steps() : QList<CStep *>();
    }

    // A fresh window on the CONTROL page, in edit mode on the scene or in
    // LIVE EDIT without one.
    void start()
    {
        // The lock is switched off in the settings so that the tests can move freely between LIVE
        // EDIT and EDIT.
        QVERIFY(m_rig.open("[General]\nLockEditMode=false\n"));
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        // Cleared last, so that nothing pushed while the window opened or changed page counts in a
        // test's number of entries.
        undoStackClear();
    }
    void editScene(CSceneLive *scene)
    {
        // The scene is set before the mode, because switching edit mode on is what loads the
        // scene-edit table. When the mode is already on, the second call does nothing; a test that
        // changes scenes in edit mode calls updateEditMode() instead.
        window()->setEditedScene(scene);
        window()->setEditMode(true);
    }
    void selectBeams(const QList<CFixtureBeam *> &beams)
    {
        window()->setSelectedBeams(CFixtureBeamSelections(beams));
    }

private slots:
    // Qt Test calls this after every test function and every data row, failed ones included, so
    // the next row starts with a closed window and an empty undo stack.
    void cleanup()
    {
        m_rig.close();
        undoStackClear();
    }

    void fixtureDataForEdit_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("sceneKind"); // -1: no edited scene
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("table"); // "live", "edit" or empty for none

        const int setup = QZentrova5MainWindow::SetupPage;
        const int control = QZentrova5MainWindow::ControlPage;
        const int touch = QZentrova5MainWindow::TouchPage;
        // On SETUP no table is open for editing: the answer is null even with a scene, edit mode
        // and create all given.
        QTest::newRow("SETUP") << setup << false << 0 << true << QString();
        QTest::newRow("SETUP, edit mode") << setup << true << 0 << true << QString();
        QTest::newRow("LIVE EDIT, create") << control << false << -1 << true << QStringLiteral("live");
        QTest::newRow("LIVE EDIT, absent") << control << false << -1 << false << QString();
        // An edited scene is set here, yet the mode is off, so the live-edit table is still the
        // right one. The mode decides, not the presence of a scene.
        QTest::newRow("LIVE EDIT on TOUCH") << touch << false << 0 << true << QStringLiteral("live");
        QTest::newRow("EDIT without scene") << control << true << -1 << true << QString();
        QTest::newRow("EDIT, static scene") << control << true << 0 << true << QStringLiteral("edit");
        QTest::newRow("EDIT, static scene, absent") << control << true << 0 << false << QString();
        // A steps scene answers from the scene-edit table as well, although a change made through
        // the window goes to its selected steps.
        QTest::newRow("EDIT, steps scene") << control << true << 3 << true << QStringLiteral("edit");
        QTest::newRow("EDIT on TOUCH") << touch << true << 0 << true << QStringLiteral("edit");
    }
    void fixtureDataForEdit()
    {
        QFETCH(int, page);
        QFETCH(bool, editMode);
        QFETCH(int, sceneKind);
        QFETCH(bool, create);
        QFETCH(QString, table);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = sceneKind >= 0 ? addScene(sceneKind) : nullptr;
        // The scene may be null here, which is the "without scene" case. The page is set last
        // because start() has left the window on CONTROL.
        window()->setEditedScene(scene);
        window()->setEditMode(editMode);
        window()->setActivePage(page);

        CDmxFixtureData *record = window()->fixtureDataForEdit(lamp->beamAt(0), create);
        if (table.isEmpty()) {
            QVERIFY(!record);
        } else {
            // Bound as a reference, so the lookup below reads the project's own table and not a
            // copy of it.
            FixtureDataHash &target = table == QLatin1String("live") ? project()->liveEditData() : project()->editData();
            QVERIFY(record);
            // Compares pointers: the record handed out must be the one stored in the table,
            // otherwise edits made on it would be lost.
            QCOMPARE(target.value(lamp), record);
            // Found again without creating.
            QCOMPARE(window()->fixtureDataForEdit(lamp->beamAt(0), false), record);
        }
    }

    // Switching edit mode on reloads the scene-edit table; asking again does
    // nothing, not even a refresh.
    void editModeOnTwiceReloadsOnce()
    {
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        // Written straight into the scene's table before edit mode is entered, so the 100 can
        // reach the scene-edit table only through the reload.
        CShow::GetFixtureData(scene->fixtureDatas(), lamp)->setChannelDmx(0, 100);
        editScene(scene);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), 100);
        // A marker that exists in the scene-edit table alone. A second reload would bring back the
        // scene's 100, so a remaining 50 proves that none took place.
        project()->editData().value(lamp)->setChannelDmx(0, 50);
        // The spy is made after the first switch, so it counts only refreshes caused by the
        // repeated call.
        QSignalSpy refreshes(window(), &QZentrova5MainWindow::updateView);
        window()->setEditMode(true);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), 50);
        QCOMPARE(refreshes.count(), 0);
    }

    // A locked CONTROL page edits no scene, whatever is asked.
    void lockedControlPageKeepsNoEditedScene()
    {
        QVERIFY(m_rig.openLocked(2, "[General]\nLockEditMode=true\n"));
        // A real scene is offered, so the null answers below come from the lock and not from a
        // lack of scenes. The project's edit state must agree with the window.
        CSceneLive *scene = addScene(0);
        window()->setEditedScene(scene);
        QVERIFY(!window()->editedScene());
        QVERIFY(!project()->editState().editedScene);
    }

    // Setting the lock in LIVE EDIT turns edit mode on, not blind, and clears the project's
    // live-edit flag. Both locking and unlocking reach the stored setting at once. The same scene
    // selection call is then made with and without the lock, to show that the lock alone decides
    // whether edit mode survives it.
    void lockEditModeFromLiveEditSwitchesToEdit()
    {
        start();
        CSceneLive *scene = addScene(0);
        window()->setEditedScene(scene);
        QVERIFY(!window()->isEditMode());
        window()->setLockEditMode(true);
        QVERIFY(window()->isEditMode());
        QVERIFY(!window()->isBlindEditMode());
        QVERIFY(!project()->editState().liveEditMode);
        QCOMPARE(m_rig.setting(QStringLiteral("LockEditMode")).toBool(), true);
        // With the lock, a new scene selection keeps edit mode.
        window()->onSceneSelectionChanged({scene});
        QVERIFY(window()->isEditMode());
        // After unlocking, the selection that kept edit mode a moment ago now ends it.
        window()->setLockEditMode(false);
        QCOMPARE(m_rig.setting(QStringLiteral("LockEditMode")).toBool(), false);
        window()->onSceneSelectionChanged({scene});
        QVERIFY(!window()->isEditMode());
    }

    // LIVE EDIT changes the live-edit table, EDIT the edited scene's own,
    // which the scene-edit table follows; one undo takes a change back.
    void changeGoesToTheModesTable_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("LIVE EDIT") << false;
        QTest::newRow("EDIT") << true;
    }
    void changeGoesToTheModesTable()
    {
        QFETCH(bool, editMode);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        window()->setEditedScene(scene);
        window()->setEditMode(editMode);
        // Patching and adding a scene may have marked the window, so the flag is reset here for
        // the later check to speak of the change alone.
        window()->setWindowModified(false);
        // A live edit leaves the scene-edit table alone.
        if (!editMode)
            CShow::GetFixtureData(project()->editData(), lamp)->setChannelDmx(0, 33);

        // Two changes of the same channel in the same table merge into one entry. The undo below
        // therefore goes from 91 straight back to no value, without stopping at 90.
        changeThrough(window(), lamp, 0, 90);
        changeThrough(window(), lamp, 0, 91);
        QCOMPARE(undoStack()->count(), 1);
        // In EDIT the live table stays at -1 while the scene and the scene-edit table both hold
        // 91. In LIVE EDIT the live table holds 91, the scene has nothing and the scene-edit table
        // keeps its 33.
        QCOMPARE(byteIn(project()->liveEditData(), lamp, 0), editMode ? -1 : 91);
        QCOMPARE(byteIn(scene->fixtureDatas(), lamp, 0), editMode ? 91 : -1);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), editMode ? 91 : 33);
        QVERIFY(window()->isWindowModified());
        undoStack()->undo();
        QCOMPARE(byteIn(project()->liveEditData(), lamp, 0), -1);
        QCOMPARE(byteIn(scene->fixtureDatas(), lamp, 0), -1);
        // In EDIT the undo has to clear the scene-edit table along with the scene's own; in LIVE
        // EDIT the 33 was never part of the entry and stays.
        QCOMPARE(byteIn(project()->editData(), lamp, 0), editMode ? -1 : 33);
    }

    // The lamp is patched and the mode is LIVE EDIT, so the page alone stops the change. The table
    // must not even gain an empty record, hence the check on the record itself and not on a byte.
    void changeOnSetupDoesNothing()
    {
        start();
        CDmxFixture *lamp = par(1);
        window()->setActivePage(QZentrova5MainWindow::SetupPage);
        changeThrough(window(), lamp, 0, 90);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(project()->liveEditData().value(lamp) == nullptr);
    }

    // Edits of two scenes, or of a scene and then of the live table, are
    // entries of their own, each undone on its own table.
    void editsOfOtherTablesAreSeparateEntries_data()
    {
        QTest::addColumn<bool>("secondLive");
        QTest::newRow("scene A, then scene B") << false;
        QTest::newRow("scene A, then LIVE EDIT") << true;
    }
    void editsOfOtherTablesAreSeparateEntries()
    {
        QFETCH(bool, secondLive);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *a = addScene(0);
        CSceneLive *b = addScene(0);
        editScene(a);
        // Both edits use the same lamp and channel, so only the table they go to can keep them
        // from merging into one entry.
        changeThrough(window(), lamp, 0, 10);
        if (secondLive) {
            window()->setEditMode(false);
        } else {
            // Edit mode is still on from scene A, so setEditMode(true) would be ignored;
            // updateEditMode() makes the window take up scene B.
            window()->setEditedScene(b);
            window()->updateEditMode();
        }
        changeThrough(window(), lamp, 0, 20);
        // A reference to the table itself, so the checks after each undo see its current state.
        FixtureDataHash &second = secondLive ? project()->liveEditData() : b->fixtureDatas();
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(byteIn(a->fixtureDatas(), lamp, 0), 10);
        QCOMPARE(byteIn(second, lamp, 0), 20);
        // Undoing runs backwards: the first undo removes the 20 from the second table and leaves
        // scene A at 10, the next one clears scene A.
        undoStack()->undo();
        QCOMPARE(byteIn(a->fixtureDatas(), lamp, 0), 10);
        QCOMPARE(byteIn(second, lamp, 0), -1);
        undoStack()->undo();
        QCOMPARE(byteIn(a->fixtureDatas(), lamp, 0), -1);
    }

    // Each selected step gets the change, in one group per edit; the scene
    // stands at the start of the last selected step. A later edit of other
    // steps is an entry of its own.
    void selectedStepsChange_data()
    {
        QTest::addColumn<QList<int>>("first");
        QTest::addColumn<QList<int>>("second");
        QTest::addColumn<int>("entries");
        // Indexes count from 0 while the row names count from 1. Only an identical step selection
        // merges with the entry before it; a selection that merely overlaps or extends the earlier
        // one gives a second entry.
        QTest::newRow("steps 1+3, twice") << QList<int>{0, 2} << QList<int>{0, 2} << 1;
        QTest::newRow("steps 1+2, then 1+3") << QList<int>{0, 1} << QList<int>{0, 2} << 2;
        QTest::newRow("step 1, then 1+2") << QList<int>{0} << QList<int>{0, 1} << 2;
    }
    void selectedStepsChange()
    {
        QFETCH(QList<int>, first);
        QFETCH(QList<int>, second);
        QFETCH(int, entries);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(CSceneWithRack::TypeSteps);
        const QList<CStep *> steps = stepsOf(scene);
        editScene(scene);
        auto select = [&](const QList<int> &indexes) {
            QList<CStep *> list;
            for (int i : indexes)
                list << steps.at(i);
            // Goes in through the slot for a changed step selection, so the window also moves the
            // scene, which the position checks rely on.
            window()->onStepSelectionChanged(list);
        };

        select(first);
        changeThrough(window(), lamp, 0, 10);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(topCommand()->text(), QStringLiteral("Change Fixture Step Data"));
        // One child command for each selected step, so that a single undo takes the edit back in
        // all of them.
        QCOMPARE(topCommand()->childCount(), first.size());
        // Each step lasts 1000 ms, so the start of step index 2 is 2000. The index of the last
        // selected step counts, not the number of steps.
        QCOMPARE(scene->position(), double(first.last() * 1000));
        select(second);
        changeThrough(window(), lamp, 0, 20);
        QCOMPARE(undoStack()->count(), entries);
        QCOMPARE(scene->position(), double(second.last() * 1000));
        for (int i = 0; i < steps.size(); ++i) {
            // The second edit is tested first because it wins where the selections overlap. For
            // steps 1+2, then 1+3, the bytes are 20, 10, 20.
            const int expected = second.contains(i) ? 20 : first.contains(i) ? 10 : -1;
            QCOMPARE(byteIn(steps.at(i)->fixtureDatas(), lamp, 0), expected);
        }
        undoStack()->undo();
        for (int i = 0; i < steps.size(); ++i) {
            // With two entries, only the second edit is gone: steps 1+2, then 1+3 go back to 10,
            // 10 and no value. A merged entry takes both edits away, so every step is empty.
            const int expected = entries == 2 && first.contains(i) ? 10 : -1;
            QCOMPARE(byteIn(steps.at(i)->fixtureDatas(), lamp, 0), expected);
        }
    }

    void stepsSceneWithoutSelectedStepOnlyMarksModified()
    {
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(CSceneWithRack::TypeSteps);
        editScene(scene);
        // The empty selection is given explicitly, so the test does not depend on what entering
        // edit mode selected. The modified flag is reset after it, which leaves the change as the
        // only thing that can set it.
        window()->onStepSelectionChanged({});
        window()->setWindowModified(false);
        changeThrough(window(), lamp, 0, 10);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(window()->isWindowModified());
    }

    void stepsOfAnotherSceneAreIgnored()
    {
        start();
        CSceneLive *edited = addScene(CSceneWithRack::TypeSteps);
        CSceneLive *other = addScene(CSceneWithRack::TypeSteps);
        editScene(edited);
        // One step is selected beforehand, so that a refused selection can be told from a cleared
        // one: the second call must leave exactly this step.
        window()->onStepSelectionChanged({stepsOf(edited).at(1)});
        window()->onStepSelectionChanged({stepsOf(other).at(0), stepsOf(other).at(1)});
        QCOMPARE(window()->selectedSteps(), QList<CStep *>{stepsOf(edited).at(1)});
    }

    // The SETUP page's selection: the same fixtures in the same order leave
    // the beam selection as it is; another order rebuilds it, numbered anew.
    void setupSelection_data()
    {
        QTest::addColumn<bool>("reversed");
        QTest::newRow("same order") << false;
        QTest::newRow("other order") << true;
    }
    void setupSelection()
    {
        QFETCH(bool, reversed);
        start();
        CDmxFixture *a = par(1);
        CDmxFixture *b = par(10);
        CFixtureBeamSelections numbered;
        // The numbers 7 and 8 are ones a rebuild would not give. If they survive, the selection
        // was left alone; a rebuild numbers from 1, so in the other order b gets 1 and a gets 2.
        numbered.addBeam(a->beamAt(0), 7);
        numbered.addBeam(b->beamAt(0), 8);
        window()->setSelectedBeams(numbered);
        QCOMPARE(project()->selectedFixtures(), (QList<CFixture *>{a, b}));

        window()->onSetupSelectionChanged(reversed ? QList<CFixture *>{b, a} : QList<CFixture *>{a, b});
        const CFixtureBeamSelections &now = project()->currentBeamSelection();
        QCOMPARE(now.count(), 2);
        QCOMPARE(now.itemAt(0)->beam, (reversed ? b : a)->beamAt(0));
        QCOMPARE(now.itemAt(0)->number, quint16(reversed ? 1 : 7));
        QCOMPARE(now.itemAt(1)->number, quint16(reversed ? 2 : 8));
    }

    // Entering edit mode on a scene without rack selects its fixtures in
    // patch order, only those of the control panel's current group.
    void editModeSelectsTheScenesFixturesInPatchOrder()
    {
        start();
        CDmxFixture *first = par(1);
        CDmxFixture *second = par(10);
        CDmxFixture *third = par(20);
        // As the patch commands fill it.
        CFixtureGroup *all = project()->fixtureGroupAt(0);
        // Filled in an order that differs from the patch order, so the result below cannot come
        // from the order of the group.
        for (CDmxFixture *fixture : {third, first, second})
            all->append(fixture);
        CSceneLive *scene = addScene(0);
        // A record in the scene's table is enough to count as one of its fixtures, even with no
        // channel set. The second lamp gets none and so must stay unselected.
        CShow::GetFixtureData(scene->fixtureDatas(), third);
        CShow::GetFixtureData(scene->fixtureDatas(), first);
        editScene(scene);
        QCOMPARE(project()->currentBeamSelection().toList(), (QList<CFixtureBeam *>{first->beamAt(0), third->beamAt(0)}));

        // The group holds the third and second lamps and the scene uses the first and third, so
        // only the third is in both.
        auto *group = new CFixtureGroup(QStringLiteral("Back"));
        group->append(third);
        group->append(second);
        project()->insertFixtureGroup(group, -1);
        // The panel is refreshed between adding the group and choosing it. The comparison after
        // the choice makes sure the index was accepted before the selection is tested.
        window()->controlPanel()->updateView();
        window()->setCurrentFixtureGroupIndex(project()->fixtureGroupCount() - 1);
        QCOMPARE(window()->currentFixtureGroupIndex(), project()->fixtureGroupCount() - 1);
        window()->updateEditMode();
        QCOMPARE(project()->currentBeamSelection().toList(), QList<CFixtureBeam *>{third->beamAt(0)});
    }

    // A super scene and an effect scene select the beams of their rack 0,
    // even none.
    void editModeTakesTheRacksSelection_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rackHasBeam");
        QTest::newRow("super scene") << int(CSceneWithRack::TypeSuperScene) << true;
        QTest::newRow("effect scene") << int(CSceneWithRack::TypeEffects) << true;
        QTest::newRow("effect scene, empty rack") << int(CSceneWithRack::TypeEffects) << false;
    }
    void editModeTakesTheRacksSelection()
    {
        QFETCH(int, kind);
        QFETCH(bool, rackHasBeam);
        start();
        CDmxFixture *selected = par(1);
        CDmxFixture *inRack = par(10);
        // A lamp outside the rack is selected first. With the empty rack the expected result is an
        // empty selection, so this shows that the old one is replaced and not kept.
        selectBeams({selected->beamAt(0)});
        CSceneLive *scene = addRackScene(kind, {rackHasBeam ? inRack->beamAt(0) : nullptr});
        // addRackScene() never tells the scene its kind; the type has to follow from the racks put
        // into it.
        QCOMPARE(scene->sceneType(), kind);
        editScene(scene);
        QCOMPARE(project()->currentBeamSelection().toList(),
                 rackHasBeam ? QList<CFixtureBeam *>{inRack->beamAt(0)} : QList<CFixtureBeam *>());
    }

    void effectSelectorTakesTheRacksSelection_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<int>("rack");
        QTest::addColumn<int>("selectedFixture"); // 0, 1: the racks' fixtures
        QTest::newRow("second rack") << true << 1 << 1;
        // Two racks exist, with indexes 0 and 1, so index 2 names none and the selection stays on
        // the first rack's lamp.
        QTest::newRow("no such rack") << true << 2 << 0;
        QTest::newRow("outside edit mode") << false << 1 << 0;
    }
    void effectSelectorTakesTheRacksSelection()
    {
        QFETCH(bool, editMode);
        QFETCH(int, rack);
        QFETCH(int, selectedFixture);
        start();
        const QList<CDmxFixture *> lamps{par(1), par(10)};
        CSceneLive *scene = addRackScene(CSceneWithRack::TypeEffects, {lamps.at(0)->beamAt(0), lamps.at(1)->beamAt(0)});
        editScene(scene);
        QCOMPARE(project()->currentBeamSelection().toList(), QList<CFixtureBeam *>{lamps.at(0)->beamAt(0)});
        // Does nothing in the rows that stay in edit mode. In the last row it leaves edit mode,
        // and the selection made on entering must then survive the signal.
        window()->setEditMode(editMode);
        // The signal is emitted in the live widget's place, so the window's connection to it is
        // tested too.
        emit window()->liveWidget()->selectedFxChanged(rack);
        QCOMPARE(project()->currentBeamSelection().toList(), QList<CFixtureBeam *>{lamps.at(selectedFixture)->beamAt(0)});
    }

    // A fixture-data change drops the scene tools' refreshes still queued
    // and refreshes the tool bar itself at once, with the edit table
    // reloaded: the feature board shows the changed value.
    void fixtureDataChangeDropsQueuedToolRefreshes()
    {
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        editScene(scene);
        selectBeams({lamp->beamAt(0)});
        QWidget *tools = window()->controlPanel()->sceneToolsView();
        // The queued call below is posted to this object, so it must be the very tool bar the
        // window refreshes.
        QCOMPARE(tools, static_cast<QWidget *>(window()->sceneTools()));
        window()->sceneTools()->setCurrentTab(QSceneEditingToolsView::TabFeatures);
        window()->featureBoard()->setCurrentPage(7);
        int queued = 0;
        // A queued call is an event posted to its context object, here the tool bar, and it stands
        // in for a pending refresh. If the window removes the events posted to the tool bar, the
        // lambda never runs.
        QMetaObject::invokeMethod(tools, [&queued] { ++queued; }, Qt::QueuedConnection);
        changeThrough(window(), lamp, 0, 255);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), 255);
        const QList<QFeatureFixtureFamily *> &faders = window()->featureBoard()->families(7);
        QVERIFY(!faders.isEmpty() && !faders.first()->items().isEmpty());
        // Checked before any event is processed, so the new state can only come from a refresh
        // made directly during the change.
        QCOMPARE(faders.first()->items().first()->modeState(), 1);
        // Gives a call that is still queued its chance to run; only after this does a count of 0
        // mean that it was dropped and not just waiting.
        QCoreApplication::processEvents();
        QCOMPARE(queued, 0);
    }

    // A changed patch reloads the scene-edit table in edit mode only.
    void patchChangeReloadsTheEditTable_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::newRow("EDIT") << true;
        QTest::newRow("LIVE EDIT") << false;
    }
    void patchChangeReloadsTheEditTable()
    {
        QFETCH(bool, editMode);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        editScene(scene);
        window()->setEditMode(editMode);
        // Set after the mode switch, which could otherwise reload the table. The two tables now
        // differ, 10 against 200, and the byte found after the patch change tells whether a reload
        // took place.
        CShow::GetFixtureData(project()->editData(), lamp)->setChannelDmx(0, 10);
        CShow::GetFixtureData(scene->fixtureDatas(), lamp)->setChannelDmx(0, 200);
        window()->onPatchChanged();
        QCOMPARE(byteIn(project()->editData(), lamp, 0), editMode ? 200 : 10);
    }

    // After an open, EDIT works on the scene the file marks for editing (the
    // one whose button carries the edit bar), or on a project's only scene.
    void loadedProjectEditsItsMarkedScene_data()
    {
        QTest::addColumn<int>("scenes");
        QTest::addColumn<int>("marked");
        QTest::addColumn<int>("edited");
        QTest::newRow("one scene, none marked") << 1 << -1 << 0;
        QTest::newRow("two scenes, the second marked") << 2 << 1 << 1;
        QTest::newRow("two scenes, none marked") << 2 << -1 << -1;
    }
    void loadedProjectEditsItsMarkedScene()
    {
        QFETCH(int, scenes);
        QFETCH(int, marked);
        QFETCH(int, edited);
        start();
        // The opened project already has one scene in its first bank, so a second is added only
        // for the rows with two. The count after loading confirms this.
        if (scenes == 2)
            addScene(0);
        // Scenes are looked up by index in the current project on each call, because pointers
        // taken before openProject() cannot be used to find the loaded scenes.
        const auto sceneAt = [this](int i) { return static_cast<CSceneLive *>(project()->bankAt(0)->at(i)); };
        // The file keeps what the live page has selected.
        window()->setSelectedLiveScenes(marked >= 0 ? QList<CSceneLive *>{sceneAt(marked)} : QList<CSceneLive *>());
        const QString path = m_rig.dir.filePath(QStringLiteral("scenes.pxr"));
        QVERIFY(window()->saveProject(path));
        QVERIFY(window()->openProject(path));
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        QCOMPARE(project()->bankAt(0)->count(), scenes);
        QVERIFY(!window()->isEditMode());
        window()->setEditMode(true);
        // With no mark, a single scene is taken as the edited one, while two scenes leave the
        // choice open and give null.
        QCOMPARE(window()->editedScene(), edited >= 0 ? sceneAt(edited) : nullptr);
        if (marked >= 0)
            QCOMPARE(window()->selectedLiveScenes(), QList<CSceneLive *>{sceneAt(marked)});
    }

    // The engine stopping the edited steps scene selects the step it stands
    // on, once the window's events run.
    void stoppedStepsSceneSelectsItsStep()
    {
        start();
        CSceneLive *scene = addScene(CSceneWithRack::TypeSteps);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        editScene(scene);
        project()->startScene(scene, false);
        // With steps of 1000 ms, 1500 ms lies in the second step, from 1000 to 2000, which is
        // index 1.
        scene->seek(VEXTime::fromMSecs(1500));
        project()->stopScene(scene, false);
        // The selection arrives through the event loop, so the comparison is retried while events
        // run instead of being made once.
        QTRY_COMPARE(window()->selectedSteps(), QList<CStep *>{stepsOf(scene).at(1)});
    }

    // --- releases -------------------------------------------------------------------------

    void releasesOnSetupPushNothing()
    {
        start();
        CDmxFixture *lamp = par(1);
        selectBeams({lamp->beamAt(0)});
        window()->setActivePage(QZentrova5MainWindow::SetupPage);
        window()->turnOfFeature({}, 7);
        window()->turnOffChannel({}, lamp->profile()->channelAt(0));
        window()->turnOffColor({});
        window()->turnOffDimmer({});
        window()->turnOffPanTilt({});
        window()->turnOffPreset({}, lamp->profile()->channelAt(0)->findPreset(0));
        QCOMPARE(undoStack()->count(), 0);
    }

    // LIVE EDIT pushes a copy of the live-edit table even when nothing is
    // selected; each release is an entry of its own.
    void liveReleaseWithoutSelection()
    {
        start();
        CDmxFixture *lamp = par(1);
        // Written directly into the table, so the undo stack is still empty and the two entries
        // below are the two releases. Unlike repeated value changes, they do not merge.
        CShow::GetFixtureData(project()->liveEditData(), lamp)->setChannelDmx(0, 120);
        selectBeams({});
        window()->turnOffColor({});
        window()->turnOffDimmer({});
        QCOMPARE(undoStack()->count(), 2);
        QCOMPARE(topCommand()->text(), QStringLiteral("Set fixture data"));
        QCOMPARE(byteIn(project()->liveEditData(), lamp, 0), 120);
        QCOMPARE(project()->liveEditData().size(), 1);
    }

    // A feature kind releases the beam's channels of that kind; FADER and
    // above every channel.
    void featureReleasesItsChannels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("left"); // channels still holding a value
        // Here -1 stands for "all but the dimmer channels", a number known only once the profile
        // is loaded; the other rows give the count itself.
        QTest::newRow("DIMMER") << int(CFPXChannel::Dimmer) << -1;
        QTest::newRow("FADER") << 7 << 0;
        QTest::newRow("past FADER") << 9 << 0;
    }
    void featureReleasesItsChannels()
    {
        QFETCH(int, kind);
        QFETCH(int, left);
        start();
        CDmxFixture *lamp = patch(QStringLiteral("_user/MovingHead.fpx2"), 1);
        QVERIFY(lamp);
        const int channels = lamp->profile()->channelCount();
        CDmxFixtureData *record = CShow::GetFixtureData(project()->liveEditData(), lamp);
        int dimmers = 0;
        for (int c = 0; c < channels; ++c) {
            // Every channel gets a value, so that each one missing after the release was released
            // by it. Dimmers are counted through the profile's channel types.
            record->setChannelDmx(c, 200);
            if (CFPXChannel::featureKindOfType(lamp->profile()->channelAt(c)->getType()) == CFPXChannel::Dimmer)
                ++dimmers;
        }
        // The profile must have dimmers and other channels too, otherwise the DIMMER row could not
        // be told from a release of everything or of nothing.
        QVERIFY(dimmers > 0 && dimmers < channels);
        selectBeams({lamp->beamAt(0)});
        window()->turnOfFeature({}, kind);
        int set = 0;
        // The comparison adds 1 for a channel that still has a value and 0 for one that is unset.
        // The record is looked up again through the table, as the release may have put another one
        // in its place.
        for (int c = 0; c < channels; ++c)
            set += byteIn(project()->liveEditData(), lamp, c) >= 0;
        QCOMPARE(set, left < 0 ? channels - dimmers : left);
        undoStack()->undo();
        for (int c = 0; c < channels; ++c)
            QCOMPARE(byteIn(project()->liveEditData(), lamp, c), 200);
    }

    void sixteenBitPresetReleasesBothBytes()
    {
        start();
        CDmxFixture *head = patch(QStringLiteral("_user/PanTilt16.fpx2"), 1);
        QVERIFY(head);
        CFPXChannel *dimmer = head->profile()->channelAt(4);
        // The test stands on channel 4 being part of a 16-bit pair with channel 5, so a changed
        // profile fails here and not in the checks below.
        QVERIFY(dimmer->is16BitPart());
        CDmxFixtureData *record = CShow::GetFixtureData(project()->liveEditData(), head);
        record->setChannelDmx(4, 100);
        record->setChannelDmx(5, 30);
        // A value on a channel outside the dimmer pair shows that the preset does not release the
        // whole fixture.
        record->setChannelDmx(0, 60);
        selectBeams({head->beamAt(0)});
        window()->turnOffPreset({}, dimmer->findPreset(1));
        QVERIFY(project()->liveEditData().value(head)->isChannelUnset(4));
        QVERIFY(project()->liveEditData().value(head)->isChannelUnset(5));
        QVERIFY(!project()->liveEditData().value(head)->isChannelUnset(0) || !project()->liveEditData().value(head)->isChannelUnset(1));
    }

    // A preset of the first beam's dimmer, given for the second beam,
    // releases the second beam's dimmer and never the shared master.
    void presetOnTheOtherBeamUsesItsMatchingChannel()
    {
        start();
        CDmxFixture *bar = patch(QStringLiteral("_user/TwoBeam.fpx2"), 1);
        QVERIFY(bar);
        // Channel indexes in the TwoBeam profile: the master shared by both beams and one dimmer
        // for each beam.
        enum { Master = 0, Dimmer1 = 8, Dimmer2 = 9 };
        CDmxFixtureData *record = CShow::GetFixtureData(project()->liveEditData(), bar);
        for (int c : {int(Master), int(Dimmer1), int(Dimmer2)})
            record->setChannelDmx(c, 180);
        selectBeams({bar->beamAt(1)});
        // The preset belongs to channel 8 but the selected beam is the second, so the window has
        // to find that beam's counterpart, channel 9. Of the three channels at 180, only channel 9
        // may lose its value.
        window()->turnOffPreset({}, bar->profile()->channelAt(Dimmer1)->findPreset(0));
        const FixtureDataHash &live = project()->liveEditData();
        QCOMPARE(byteIn(live, bar, Dimmer2), -1);
        QCOMPARE(byteIn(live, bar, Dimmer1), 180);
        QCOMPARE(byteIn(live, bar, Master), 180);
    }

    // In a steps scene every selected step is released under one text-less
    // entry, pushed even without a step.
    void stepReleasesAreOneEntry_data()
    {
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("three steps") << QList<int>{0, 1, 2};
        QTest::newRow("no step") << QList<int>{};
    }
    void stepReleasesAreOneEntry()
    {
        QFETCH(QList<int>, selected);
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(CSceneWithRack::TypeSteps);
        const QList<CStep *> steps = stepsOf(scene);
        for (CStep *step : steps)
            CShow::GetFixtureData(step->editFixtureDatas(), lamp)->setChannelDmx(0, 77);
        editScene(scene);
        QList<CStep *> list;
        for (int i : selected)
            list << steps.at(i);
        // Passed on even when the list is empty, so that the "no step" row really has no step
        // selected.
        window()->onStepSelectionChanged(list);
        selectBeams({lamp->beamAt(0)});
        window()->turnOfFeature({}, 7);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(topCommand()->text(), QString());
        // One child per selected step; without any, the entry is still pushed and has no children.
        QCOMPARE(topCommand()->childCount(), selected.size());
        // With three steps selected all of them lose the 77; with none selected all keep it, since
        // the release does not fall back to the whole scene.
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(byteIn(steps.at(i)->fixtureDatas(), lamp, 0), selected.contains(i) ? -1 : 77);
        undoStack()->undo();
        for (CStep *step : steps)
            QCOMPARE(byteIn(step->fixtureDatas(), lamp, 0), 77);
    }

    // Outside a steps scene the scene-edit table, released, replaces the
    // scene's own table.
    void sceneReleaseReplacesTheScenesTable()
    {
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        // Set before edit mode is entered, so the switch loads the 66 into the scene-edit table,
        // which is the table the release works on.
        CShow::GetFixtureData(scene->fixtureDatas(), lamp)->setChannelDmx(0, 66);
        editScene(scene);
        selectBeams({lamp->beamAt(0)});
        window()->turnOfFeature({}, 7);
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(byteIn(scene->fixtureDatas(), lamp, 0), -1);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), -1);
        // Undo has to restore both tables: if only the scene's came back, the screen would go on
        // editing from the released values.
        undoStack()->undo();
        QCOMPARE(byteIn(scene->fixtureDatas(), lamp, 0), 66);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), 66);

        window()->setEditedScene(nullptr);
        window()->turnOffColor({});
        QCOMPARE(undoStack()->count(), 1);
    }

    // A feature action mapped to a key, through the controller's host,
    // lands on the window's table with its undo entry.
    void featureActionTakesTheWindowsPath()
    {
        start();
        CDmxFixture *lamp = par(1);
        CSceneLive *scene = addScene(0);
        editScene(scene);
        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        CTriggerActionFeature fader(210);
        // The target names its beam and channel itself, so no beam needs to be selected in the
        // window.
        fader.setTarget(CTriggerTarget::fromChannel({lamp->beamAt(0)}, lamp->profile()->channelAt(0)));
        CTriggerSettingsKeyboard settings;
        settings.cMode = ControlModeButton;
        settings.sMode = ButtonModeToggle;
        const bool done =
            fader.perform(CTriggerEventKeyboard(QStringLiteral("F"), QPointF(), CTriggerEventKeyboard::KeyPress), settings);
        // The host is a local object, so it is uninstalled before the first check. A failing
        // QVERIFY returns at once and would otherwise leave the global pointer on a destroyed
        // host; for the same reason the result is kept in a variable.
        CTriggerHost::install(nullptr);
        QVERIFY(done);
        QCOMPARE(undoStack()->count(), 1);
        // Only a value above 0 is required, which rules out both an unset channel (-1) and a plain
        // 0. The next check ties the scene-edit table to the same byte.
        QVERIFY(byteIn(scene->fixtureDatas(), lamp, 0) > 0);
        QCOMPARE(byteIn(project()->editData(), lamp, 0), byteIn(scene->fixtureDatas(), lamp, 0));
        QVERIFY(project()->liveEditData().isEmpty());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform while the application object is constructed, so this must come first.
    // The offscreen platform lets the windows open without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MainWindowEditing test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MainWindowEditing.moc"
