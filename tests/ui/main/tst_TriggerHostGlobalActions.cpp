/*
 * Performs trigger actions one at a time against a hosted project and compares the project's
 * tables and the undo stack before, after and on undo. Before each case the rig supplies a project
 * and a bare main window is registered with the application; afterwards both are taken down. A
 * case prepares lamps, banks or edit state, gives the action a target where it needs one, and
 * sends it through the press helper. Fixture values are then read straight from the tables,
 * without a page or a drawn view.
 */
#include <QtTest>

#include "../../triggers/TriggerTestSupport.h"
#include "HostedProjectRig.h"

#include "CDmxFixtureData.h"
#include "CRackForSceneWithSteps.h"
#include "CStep.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerActionFeature.h"
#include "CTriggerActionGlobal.h"
#include "CTriggerSettings.h"
#include "CZentrova5Project.h"
#include "QVexApplication.h"
#include "QVexUndoCommand.h"

#include <QUndoStack>
#include "QZentrova5MainWindow.h"

// The global and feature actions with the controller's trigger host: the
// project's edit tables through the main window's operations, and the
// program's own commands.
class TestTriggerHostGlobalActions : public QObject
{
    Q_OBJECT

    HostedProjectRig m_rig;
    // Fetched from the rig for each case and not deleted here; it is usable only between startCase
    // and endCase.
    CZentrova5Project *m_project = nullptr;
    // Not built: its edit operations need no page.
    QZentrova5MainWindow *m_window = nullptr;

    // Only the control mode varies between cases. The button mode stays on toggle, for faders as
    // well.
    static CTriggerSettingsOSC settings(int cMode)
    {
        CTriggerSettingsOSC s;
        s.cMode = cMode;
        s.sMode = ButtonModeToggle;
        return s;
    }

    // The settings are built anew for each press, so whatever joins two presses, such as the
    // folding of fader moves, cannot come from them. The result is what perform returns.
    static bool press(CTriggerAction &action, int cMode = ControlModeButton, double value = 1.0)
    {
        CTriggerSettingsOSC s = settings(cMode);
        return action.perform(FixedEvent(value, TriggerStateOn), s);
    }

private slots:
    void init()
    {
        m_rig.startCase();
        m_project = m_rig.project();
        m_window = new QZentrova5MainWindow;
        // The project already exists when the window is registered, and the actions can reach the
        // window only from here on.
        QVexApplication::instance()->setMainWindow(m_window);
    }

    void cleanup()
    {
        // Unregistered before the delete, so that the application is not left with a pointer to a
        // dead window.
        QVexApplication::instance()->setMainWindow(nullptr);
        delete m_window;
        m_rig.endCase();
    }

    // Snapshot Adjusted adds the scene with the program's scene command and
    // empties the live-edit data, as one undo step.
    void snapshotIsOneProgramStep()
    {
        CDmxFixture *lamp = m_rig.patch(PatchedProjectRig::Dimmer, 1);
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        // The snapshot is expected in the bank just added, so a live bank has to be selected
        // before the press.
        m_project->setSelectedLiveBank(0);
        // 0.4 is the value to follow: the press must carry it into the scene's record, and the
        // undo must put it back in the live-edit data.
        CShow::GetFixtureData(m_project->liveEditData(), lamp)->setBeamDimmer(0.4f, 0);

        CTriggerActionGlobal snapshot(25);
        QVERIFY(press(snapshot));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(bank->count(), 1);
        auto *scene = dynamic_cast<CSceneLive *>(bank->sceneAt(0));
        QVERIFY(scene);
        // Being in the bank is not enough: the project's own scene list has to hold the new scene
        // too.
        QVERIFY(m_project->getScenes(false).contains(scene));
        QCOMPARE(scene->fixtureDatas().value(lamp)->beamState(0).dimmer, 0.4f);
        QVERIFY(m_project->liveEditData().isEmpty());

        // A single undo has to revert both halves, the scene in the bank and the emptied live-edit
        // data.
        undoStack()->undo();
        QCOMPARE(bank->count(), 0);
        QCOMPARE(m_project->liveEditData().value(lamp)->beamState(0).dimmer, 0.4f);
        undoStack()->redo();
        QCOMPARE(bank->count(), 1);
        QVERIFY(m_project->liveEditData().isEmpty());
    }

    // New Bank and New Group are undoable program commands.
    void newBankAndGroup()
    {
        // Counted relative to the start, so the case doesn't depend on how many banks a new
        // project has.
        const int banks = m_project->bankCount();
        CTriggerActionGlobal newBank(7);
        QVERIFY(press(newBank));
        QCOMPARE(m_project->bankCount(), banks + 1);
        undoStack()->undo();
        QCOMPARE(m_project->bankCount(), banks);

        CTriggerActionGlobal newGroup(9);
        QVERIFY(press(newGroup));
        // The rig begins with the group All alone and the new group comes after it. The host must
        // report the same two groups.
        QCOMPARE(m_rig.groupNames(), (QStringList{QStringLiteral("All"), QStringLiteral("New Group")}));
        QCOMPARE(m_rig.host()->fixtureGroupCount(), 2);
        undoStack()->undo();
        QCOMPARE(m_rig.groupNames(), QStringList{QStringLiteral("All")});
    }

    // In scene edit mode a fader changes the edited scene, which the
    // scene-edit buffer follows; one undo takes both back.
    void faderInEditMode()
    {
        CDmxFixture *lamp = m_rig.patch(PatchedProjectRig::Dimmer, 1);
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        auto *scene = new CSceneLive;
        m_project->addScene(bank, scene);
        // Edit mode, edited scene and page are written straight into the edit state, since no page
        // is built that could set them.
        m_project->editState().editMode = true;
        m_project->editState().editedScene = scene;
        m_project->editState().activePage = CEngineEditState::ControlPage;

        CTriggerActionFeature fader(210);
        CFPXFixture *profile = m_rig.profile(PatchedProjectRig::Dimmer);
        // The target joins the patched lamp's beam with the first channel of the profile for the
        // same kind of fixture.
        fader.setTarget(CTriggerTarget::fromChannel({lamp->beamAt(0)}, profile->channelAt(0)));
        QVERIFY(press(fader, ControlModeAbsolute, 0.5));
        // 0.5 of 255 is 127.5, and the stored channel value drops the fraction.
        QCOMPARE(int(scene->fixtureDatas().value(lamp)->channelDmxValue(0)), 127);
        QCOMPARE(int(m_project->editData().value(lamp)->channelDmxValue(0)), 127);
        // In edit mode nothing may leak into the live-edit data.
        QVERIFY(m_project->liveEditData().isEmpty());
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        // Neither table had a record for the lamp before the press, so undo must remove the record
        // itself and not just reset its channel.
        QVERIFY(!scene->fixtureDatas().value(lamp));
        QVERIFY(!m_project->editData().value(lamp));
        m_project->editState().editedScene = nullptr;
        m_project->editState().editMode = false;
    }
    // Favorite Color reads the application's favourite list.
    void favoriteColorFromApplication()
    {
        CDmxFixture *lamp = m_rig.patch(PatchedProjectRig::Dimmer, 1);
        QVexApplication *app = QVexApplication::instance();
        QVERIFY(app);
        // The list belongs to the application and outlives the case, so it is kept here and put
        // back after the press.
        const QList<QVexColor> kept = app->favoriteColors();
        app->setFavoriteColors({QVexColor::fromGlobalColor(Qt::red), QVexColor::fromGlobalColor(Qt::green),
                                QVexColor::fromGlobalColor(Qt::blue)});
        QCOMPARE(m_rig.host()->favoriteColors().size(), 3);

        CTriggerActionFeature favorite(259);
        // The index counts from zero: of red, green and blue, 1 is green. The beams are added to
        // the target separately.
        CTriggerTarget target = CTriggerTarget::fromIndex(1, CTriggerTarget::Feature);
        target.beams = {lamp->beamAt(0)};
        favorite.setTarget(target);
        // The result is held back because a failing QVERIFY returns at once, which would skip
        // putting the favourites back.
        const bool done = press(favorite);
        app->setFavoriteColors(kept);
        QVERIFY(done);
        CDmxFixtureData *record = m_project->liveEditData().value(lamp);
        QVERIFY(record);
        QCOMPARE(record->beamState(0).color.toQColor(), QColor(Qt::green));
    }

    void faderChainInEditMode_data()
    {
        QTest::addColumn<bool>("withSteps");
        QTest::newRow("scene and buffer") << false;
        QTest::newRow("two selected steps and buffer") << true;
    }

    // Two moves of a fader in edit mode fold into one undo step; a redo
    // brings back the last value in every table the moves went to, not only
    // in the first.
    void faderChainInEditMode()
    {
        QFETCH(bool, withSteps);
        CDmxFixture *lamp = m_rig.patch(PatchedProjectRig::Dimmer, 1);
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        auto *scene = new CSceneLive;
        QList<CStep *> steps;
        // Every table the fader must write to, collected so that one loop can check them all: two
        // for the plain scene, three with steps.
        QList<FixtureDataHash *> tables;
        if (withSteps) {
            auto *rack = new CRackForSceneWithSteps(scene);
            for (int i = 0; i < 3; ++i)
                rack->addStep(new CStep(scene), -1);
            scene->insertRack(rack, -1);
            QCOMPARE(scene->sceneType(), int(CSceneWithRack::TypeSteps));
            // The first and third of three steps are selected, so the selection has a gap.
            steps = {rack->steps().at(0), rack->steps().at(2)};
            tables << &steps.at(0)->editFixtureDatas() << &steps.at(1)->editFixtureDatas();
        } else {
            tables << &scene->fixtureDatas();
        }
        // The scene-edit buffer comes last in both rows; a redo that reached only the first table
        // would fail here.
        tables << &m_project->editData();
        m_project->addScene(bank, scene);
        m_project->editState().editMode = true;
        m_project->editState().editedScene = scene;
        m_project->editState().activePage = CEngineEditState::ControlPage;
        // Called in both rows; for the plain scene the list is empty, which leaves the scene
        // itself as the fader's table.
        m_window->onStepSelectionChanged(steps);

        CTriggerActionFeature fader(210);
        CFPXFixture *profile = m_rig.profile(PatchedProjectRig::Dimmer);
        fader.setTarget(CTriggerTarget::fromChannel({lamp->beamAt(0)}, profile->channelAt(0)));
        QVERIFY(press(fader, ControlModeAbsolute, 0.5));
        // The merge ids of the steps' groups follow the plain group's class name.
        QVERIFY(lastUndoCommand());
        QCOMPARE(QString::fromLatin1(lastUndoCommand()->metaObject()->className()),
                 withSteps ? QStringLiteral("QVexUndoCommand") : QStringLiteral("ChangeFixtureDataCommand"));
        // The same action object moves again. The count staying at 1 shows that the second command
        // was merged into the first.
        QVERIFY(press(fader, ControlModeAbsolute, 0.75));
        QCOMPARE(undoStack()->count(), 1);
        // 0.75 of 255 is 191.25.
        for (FixtureDataHash *table : tables)
            QCOMPARE(int(table->value(lamp)->channelDmxValue(0)), 191);
        // Goes back past both moves, so a leftover 127 from the first one would fail as well.
        undoStack()->undo();
        for (FixtureDataHash *table : tables) {
            CDmxFixtureData *record = table->value(lamp);
            // A table may have lost its record or kept one with the channel unset; either counts
            // as undone.
            QVERIFY(!record || record->isChannelUnset(0));
        }
        undoStack()->redo();
        for (FixtureDataHash *table : tables)
            QCOMPARE(int(table->value(lamp)->channelDmxValue(0)), 191);

        undoStack()->clear();
        m_project->editState().editedScene = nullptr;
        m_project->editState().editMode = false;
    }
};

PROGRAM_TEST_MAIN(TestTriggerHostGlobalActions)
#include "tst_TriggerHostGlobalActions.moc"
