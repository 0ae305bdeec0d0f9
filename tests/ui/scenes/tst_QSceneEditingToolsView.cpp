/*
 * Drives the scene editing tool bar inside a full main window and checks what reaches the window,
 * the project, the undo stack and the timeline manager. A typical case opens the window, patches
 * fixtures or adds scenes, selects them, calls refresh() to hand that selection to the tool bar,
 * then presses a button or calls a slot and compares the state. Live adjustments go in through
 * writeLive() and are read back through live(). The timeline cases also share the single
 * QtTimeLineManager instance, whose scene must match the one the editor shows. Two cases run a
 * second thread that takes the engine lock, to show when a command holds it.
 */
#include "SceneWindowRig.h"

#include "CTriggerActionGlobal.h"
#include "CTriggerEvent.h"
#include "CTriggerSettings.h"
#include "CZentrova5TriggerHost.h"
#include "QDialogMessage.h"
#include "QFeatureBoardWidget.h"
#include "QMixerWidget.h"
#include "QSceneEditingToolsView.h"
#include "QContentsWidget.h"
#include "QControlPanelWidget.h"
#include "QElideLabel.h"
#include "QLiveWidget.h"
#include "QSuperSceneProperties.h"
#include "QVexTimeEdit.h"
#include "QTimerLocker.h"
#include "QtTimeLineManager.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSuperSceneTimeline.h"
#include "QtTimeLine.h"
#include "QtTimeLineList.h"
#include "QLabelHelpInfo.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineBlockLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "QtTimeLineView.h"

#include <QAbstractButton>
#include <QAction>
#include <QKeyEvent>
#include <QMimeData>
#include <QToolButton>
#include <QSemaphore>
#include <QThread>
#include <QToolBar>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <atomic>
#include <functional>

using namespace scenes;

namespace {

// Smallest event that can fire a trigger action: it is already in the on state when built and
// gives 1.0 whatever settings it is asked with. Saving and loading report success without touching
// the stream, because the event is never stored here.
class ToolsTriggerEvent : public CTriggerEvent
{
public:
    ToolsTriggerEvent() : CTriggerEvent(TriggerEventOsc) { m_state = TriggerStateOn; }
    bool save(QXmlStreamWriter &) override { return true; }
    bool load(QXmlStreamReader &) override { return true; }
    double valueFor(const CTriggerSettings *) const override { return 1.0; }
    QString toString() const override { return QString(); }
};

// Runs the answer on the first question box that opens within two seconds.
void answerQuestion(const std::function<void(QDialogMessage *)> &answer, bool *seen)
{
    // The command that opens the box blocks in the box's own event loop, where timers still fire,
    // so the answer has to be set up before that command is called. Whatever answer and seen refer
    // to must stay alive until the box is answered or the tries run out.
    auto *timer = new QTimer(qApp);
    auto *tries = new int(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, answer, seen] {
        auto *box = qobject_cast<QDialogMessage *>(QApplication::activeModalWidget());
        // A modal widget of another class gives null in the cast and counts as a failed try. 200
        // tries at 10 ms each make the two seconds; after that the timer goes away and seen keeps
        // its old value, which is how the caller learns that no box came.
        if (!box && ++*tries < 200)
            return;
        // The timer stops and the counter is freed before the answer runs. The answer may block or
        // process events, and another timeout during it would use the freed counter and answer a
        // second time.
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!box)
            return;
        *seen = true;
        answer(box);
    });
    timer->start();
}

} // namespace

// The tool bar in a window built by the test: what the mode buttons set,
// what the refresh enables, and what each command writes, with its undo
// steps and the engine lock.
class tst_QSceneEditingToolsView : public SceneWindowTestCase
{
    Q_OBJECT

    QList<ProfileSpec> profiles() const override
    {
        // The same dimmer preset is given to the dimmer channel of all three profiles. beamOn()
        // counts on TwoCell's profile having a beamOnPreset() and on its second beam, beamAt(1),
        // which shares the Master channel with the first.
        const PresetSpec dimmer{4, QStringLiteral("Dimmer"), 0, 255, 255, true};
        return {
            {QStringLiteral("RgbDim"),
             {{7, QStringLiteral("Dimmer"), {dimmer}},
              {25, QStringLiteral("Red"), {}},
              {26, QStringLiteral("Green"), {}},
              {27, QStringLiteral("Blue"), {}}}},
            {QStringLiteral("TwoCell"),
             {{7, QStringLiteral("Master"), {dimmer}},
              {25, QStringLiteral("Red 1"), {}, 0, 0, 0},
              {25, QStringLiteral("Red 2"), {}, 0, 0, 1}},
             2},
            {QStringLiteral("Head"),
             {{7, QStringLiteral("Dimmer"), {dimmer}},
              {1, QStringLiteral("Pan"), {}},
              {2, QStringLiteral("Tilt"), {}}}},
        };
    }

    QSceneEditingToolsView *tools() const { return window()->sceneTools(); }
    // Gives null for a fixture without an entry in the live-edit table, because that is what
    // value() returns for a missing pointer. resetSelectedIsOneUndoStep() uses this to see that an
    // entry is gone; the other callers dereference the result and need the entry to exist.
    CDmxFixtureData *live(CFixture *fixture) const { return project()->liveEditData().value(fixture); }
    void writeLive(CFixture *fixture, const std::function<void(CDmxFixtureData &)> &set)
    {
        // The hash starts empty, so the fixture's data holds just what the callback sets, and
        // cases can rely on the other properties staying unset. The data is handed over through
        // the window rather than put into the project, so it ends up where the current mode sends
        // it: the live-edit table, or the edited scene as in resetInEditModeHoldsTheEngineLock().
        // The hash still belongs to this method and is freed at the end.
        FixtureDataHash changes;
        set(*CShow::GetFixtureData(changes, fixture));
        window()->changeFixtureData(changes);
        freeFixtureDataHash(changes);
    }
    void refresh()
    {
        // The selection is passed on before the update, since updateView() works from the scenes
        // the tool bar was last given. Cases call this after changing the selection or the mode
        // and before looking at buttons, tabs or actions.
        tools()->setScenes(window()->selectedLiveScenes());
        tools()->updateView();
    }
    void click(int modeId)
    {
        // Button ids are 0 for EDIT, 1 for BLIND and 2 for LIVE. A real mouse click is sent, so a
        // disabled button would do nothing and the comparison after it would fail.
        QTest::mouseClick(tools()->modeButton(modeId), Qt::LeftButton);
        refresh();
    }

private slots:
    // --- modes -------------------------------------------------------------------------------

    void modes_data()
    {
        // Start: 0 editing, 1 blind editing, 2 live with the blind flag, 3 live.
        QTest::addColumn<int>("startState");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<bool>("blind");
        QTest::addColumn<int>("checkedButton");
        QTest::addColumn<bool>("editOrange");
        // Pressing the button of the mode that is already on switches it off. Here EDIT ends
        // editing and LIVE (2) becomes the checked button; in the next row BLIND drops just the
        // blind flag and editing goes on, with EDIT (0) checked.
        QTest::newRow("EDIT while editing leaves editing") << 0 << 0 << false << false << 2 << false;
        QTest::newRow("BLIND while blind is plain editing") << 1 << 1 << true << false << 0 << false;
        QTest::newRow("BLIND from LIVE in one click") << 3 << 1 << true << true << 1 << true;
        QTest::newRow("LIVE keeps the blind flag") << 1 << 2 << false << false << 2 << false;
        // Together with the row below this shows that the blind flag outlives LIVE. From state 2
        // the window is not editing but the flag is set: BLIND brings both back, while EDIT starts
        // editing and clears the flag.
        QTest::newRow("BLIND after LIVE goes back to blind") << 2 << 1 << true << true << 1 << true;
        QTest::newRow("EDIT after LIVE clears the blind flag") << 2 << 0 << true << false << 0 << false;
    }
    void modes()
    {
        QFETCH(int, startState);
        QFETCH(int, button);
        QFETCH(bool, editMode);
        QFETCH(bool, blind);
        QFETCH(int, checkedButton);
        QFETCH(bool, editOrange);
        QVERIFY(start());
        CSceneLive *scene = addScene({});
        scene->setName(QStringLiteral("Intro"));
        window()->setSelectedLiveScenes({scene});
        window()->setEditedScene(scene);
        window()->setEditMode(startState <= 1);
        // States 1 and 2 both carry the blind flag and differ in edit mode, which is on for states
        // 0 and 1. State 2 is therefore edit mode off with the flag on, the state LIVE leaves
        // behind after blind editing.
        window()->setBlindEditMode(startState == 1 || startState == 2);
        refresh();
        click(button);
        QCOMPARE(window()->isEditMode(), editMode);
        QCOMPARE(window()->isBlindEditMode(), blind);
        QVERIFY(tools()->modeButton(checkedButton)->isChecked());
        QCOMPARE(tools()->modeButton(0)->isChecked(), editMode && !blind);
        // The EDIT button is unchecked during blind editing but carries this colour, so it still
        // shows that editing is on. The rows expect the colour exactly where edit mode and the
        // blind flag are both on.
        QCOMPARE(tools()->modeButton(0)->styleSheet().contains(QLatin1String("#EF532E")), editOrange);
        QCOMPARE(tools()->tabButton(0)->text(), editMode ? QStringLiteral("EDIT: Intro") : QStringLiteral("LIVE EDIT"));
        if (startState == 2 && button == 0) {
            // The flag is gone: LIVE and then EDIT again stay plain.
            click(2);
            click(0);
            QVERIFY(!window()->isBlindEditMode());
        }
    }

    void editModeWithoutAScene()
    {
        QVERIFY(start());
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        selectBeams({par->beamAt(0)});
        refresh();
        // Checked first in live mode with a beam selected, so that the disabled state further down
        // can be put down to the missing edited scene and not to a missing selection.
        QVERIFY(tools()->commandAction(20)->isEnabled());
        window()->setEditedScene(nullptr);
        window()->setEditMode(true);
        refresh();
        QCOMPARE(tools()->tabButton(0)->text(), QStringLiteral("EDIT: No scene"));
        QVERIFY(!tools()->featureBoard()->isEnabled());
        for (int code : {19, 20, 21})
            QVERIFY2(!tools()->commandAction(code)->isEnabled(), qPrintable(QString::number(code)));
    }

    void lockAndFullBank_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("bankScenes");
        QTest::addColumn<bool>("editEnabled");
        QTest::addColumn<bool>("saveEnabled");
        QTest::addColumn<bool>("snapshotsEnabled");
        QTest::newRow("free") << false << 1 << true << true << true;
        QTest::newRow("locked") << true << 1 << false << false << false;
        QTest::newRow("full bank") << false << 1000 << true << true << false;
    }
    void lockAndFullBank()
    {
        QFETCH(bool, locked);
        QFETCH(int, bankScenes);
        QFETCH(bool, editEnabled);
        QFETCH(bool, saveEnabled);
        QFETCH(bool, snapshotsEnabled);
        // A lock stored by an earlier session holds from start-up.
        const QString lockIni = QStringLiteral("[General]\nLockEditMode=false\nLockIndex=2\nLockHash=")
                                + QString(28, QLatin1Char('a')) + QStringLiteral("\n");
        // The lock is read from the settings when the window opens, so the settings text has to be
        // passed here instead of using start(). The page and the mode are then set by hand.
        QVERIFY(m_rig.open(locked ? lockIni.toUtf8() : QByteArray("[General]\nLockEditMode=false\n")));
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        QCOMPARE(window()->lockIndex() != 0, locked);
        CDmxFixture *par = patch(QStringLiteral("RgbDim"), 1);
        CSceneLive *scene = addScene({});
        CSceneBank *bank = project()->bankAt(window()->currentBankIndex());
        QVERIFY(bank);
        // Only the count matters to the refresh; the extra entries are
        // taken out again before the project goes.
        QList<CSceneLive *> extra;
        // Counting from the bank's present size tops it up to exactly bankScenes entries. With
        // bankScenes at 1 and the scene above already in the bank, nothing is added; with 1000 the
        // rest are bare scenes owned by this test.
        for (int i = bank->count(); i < bankScenes; ++i) {
            extra.append(new CSceneLive);
            bank->append(extra.last());
        }
        window()->setSelectedLiveScenes({scene});
        {
            // The live-edit table as an earlier adjustment left it.
            FixtureDataHash adjusted;
            CShow::GetFixtureData(adjusted, par)->setBeamDimmer(0.5f, 0);
            assignFixtureDataHash(project()->liveEditData(), adjusted);
            freeFixtureDataHash(adjusted);
        }
        // Clearing after the setup makes the later count of 0 mean that the refused snapshots
        // pushed nothing.
        undoStackClear();
        refresh();
        QCOMPARE(tools()->modeButton(0)->isEnabled(), editEnabled);
        QCOMPARE(tools()->modeButton(1)->isEnabled(), editEnabled);
        // Saving writes into the selected scene and needs no free place, so a full bank leaves it
        // enabled. The two snapshots add a scene to the bank and are disabled by a full bank as
        // well as by the lock.
        QCOMPARE(tools()->commandAction(26)->isEnabled(), saveEnabled);
        QCOMPARE(tools()->commandAction(24)->isEnabled(), snapshotsEnabled);
        QCOMPARE(tools()->commandAction(25)->isEnabled(), snapshotsEnabled);
        if (bankScenes >= 1000) {
            // A stale enabled state does not let the slots add a scene.
            const int before = bank->count();
            tools()->onSnapshotAdjustedValuesClicked();
            tools()->onSnapshotAllValuesClicked();
            QCOMPARE(bank->count(), before);
            QCOMPARE(undoStack()->count(), 0);
        }
        if (locked)
            window()->removeLock();
        // Each extra scene leaves the bank before it is deleted, so the bank never holds a pointer
        // to a deleted scene. qAsConst keeps the loop from detaching the list.
        for (CSceneLive *s : qAsConst(extra)) {
            bank->removeAll(s);
            delete s;
        }
    }

    void shownTabPressedAgainDoesNotRefresh()
    {
        QVERIFY(start());
        refresh();
        tools()->onTabButtonPressed(0);
        // A refresh writes the tab's text anew, so a marker that survives the second press proves
        // that none took place. Moving to tab 2 does refresh, and the marker gives way to LIVE
        // EDIT.
        tools()->tabButton(0)->setText(QStringLiteral("marker"));
        tools()->onTabButtonPressed(0);
        QCOMPARE(tools()->tabButton(0)->text(), QStringLiteral("marker"));
        tools()->onTabButtonPressed(2);
        QCOMPARE(tools()->currentTab(), 2);
        QVERIFY(tools()->mixer()->isVisibleTo(tools()));
        QVERIFY(!tools()->featureBoard()->isVisibleTo(tools()));
        QCOMPARE(tools()->tabButton(0)->text(), QStringLiteral("LIVE EDIT"));
    }

    void timeLineTabFollowsTheSelection()
    {
        QVERIFY(start());
        CSceneLive *super = addScene({CRackForScene::KindTimeline});
        CSceneLive *other = addScene({});
        window()->setSelectedLiveScenes({super});
        window()->setEditedScene(super);
        window()->setEditMode(true);
        refresh();
        QCOMPARE(tools()->currentTab(), 1);
        QVERIFY(tools()->tabButton(1)->isVisibleTo(tools()));
        QVERIFY(tools()->timeLineToolBar()->isVisibleTo(tools()));
        QVERIFY(!tools()->beamToolBar()->isVisibleTo(tools()));
        // The TIMELINE tab needs a single selected timeline scene. With a second scene selected
        // the tab is hidden, and since it was the current one the tool bar has to fall back to
        // FEATURES (0).
        window()->setSelectedLiveScenes({super, other});
        refresh();
        QCOMPARE(tools()->currentTab(), 0);
        QVERIFY(!tools()->tabButton(1)->isVisibleTo(tools()));
        QVERIFY(tools()->beamToolBar()->isVisibleTo(tools()));
    }

    // A super scene of one empty lane, 10 s long.
    CSceneLive *addSuperScene()
    {
        // Returns null when the first rack is not a timeline rack. QVERIFY cannot be used here,
        // because it returns without a value, so the callers verify the pointer themselves.
        CSceneLive *super = addScene({CRackForScene::KindTimeline});
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->rack(0));
        if (!rack)
            return nullptr;
        rack->setDuration(VEXTime::fromMSecs(10000));
        rack->insertTimeline(new CSuperSceneTimeline(nullptr), -1, false);
        return super;
    }

    // The scene shown on TIMELINE is the selection's; only the edited scene
    // takes drops, and another tab leaves the editor without a scene.
    void timeLineTabShowsTheSelectedScene_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited scene") << true;
        QTest::newRow("live edit") << false;
    }
    void timeLineTabShowsTheSelectedScene()
    {
        QFETCH(bool, edited);
        QVERIFY(start());
        CSceneLive *super = addSuperScene();
        QVERIFY(super);
        CSceneLive *steps = addScene({CRackForScene::KindSteps});
        window()->setSelectedLiveScenes({super});
        if (edited)
            editScene(super);
        // For the edited super scene the refresh alone moves to the TIMELINE tab. In live edit the
        // tab is offered but not chosen, which is why the click below is needed in that row.
        refresh();
        if (!edited)
            QTest::mouseClick(tools()->tabButton(1), Qt::LeftButton);
        QCOMPARE(tools()->currentTab(), 1);
        QtTimeLineLiveWidget *timeLine = tools()->timeLineWidget();
        QCOMPARE(timeLine->scene(), static_cast<CScene *>(super));
        QCOMPARE(QtTimeLineManager::instance()->scene(), super);
        QCOMPARE(timeLine->isEditable(), edited);
        QVERIFY(!timeLine->helpLabel()->isHidden());

        undoStackClear();
        auto *view = static_cast<QtTimeLineView *>(timeLine->timeLineView());
        QVERIFY(view->list()->timeLineAt(0));
        // The middle of the first lane is used as the drop point, so the drop lands on a lane and
        // not beside it.
        const QPoint pos = view->list()->timeLineAt(0)->rect().center().toPoint();
        QMimeData data;
        // A scene button's drag carries the scene's uuid as UTF-8 under this format, and the drop
        // finds the scene by it. The events only point at the mime data, so it has to live until
        // the last of them is sent.
        data.setData("SceneButton", steps->uuid().toUtf8());
        // Enter, move and drop are sent in the order of a real drag, all at the same point. In
        // live edit the same three events must leave the lane empty and push no undo step.
        QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &enter);
        QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QDropEvent drop(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &drop);
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->rack(0));
        QCOMPARE(rack->timelineAt(0)->blockCount(), edited ? 1 : 0);
        QCOMPARE(undoStack()->count(), edited ? 1 : 0);
        refresh();
        // The help text stands over an empty timeline. It goes once the accepted drop has made a
        // block, and stays in live edit, where the lane is still empty.
        QCOMPARE(timeLine->helpLabel()->isHidden(), edited);

        // Leaving the tab must take the scene from the editor and from the shared manager alike.
        // Coming back restores it from the selection, and reset() takes it away even though
        // TIMELINE is the current tab.
        QTest::mouseClick(tools()->tabButton(0), Qt::LeftButton);
        QVERIFY(!timeLine->scene());
        QVERIFY(!QtTimeLineManager::instance()->scene());
        tools()->onTabButtonPressed(1);
        QCOMPARE(timeLine->scene(), static_cast<CScene *>(super));
        tools()->reset();
        QVERIFY(!timeLine->scene());
    }

    // The editor's play request and the grid buttons reach the scene the
    // editor shows.
    void timeLineEditorDrivesTheToolBar()
    {
        QVERIFY(start());
        CSceneLive *super = addSuperScene();
        QVERIFY(super);
        window()->setSelectedLiveScenes({super});
        editScene(super);
        refresh();
        // The signal is emitted directly in place of the editor's own play control. It works as a
        // switch: the first one starts the scene and the second one stops it.
        emit tools()->timeLineWidget()->playSceneTriggered();
        QVERIFY(project()->playingScenes().contains(super));
        emit tools()->timeLineWidget()->playSceneTriggered();
        QVERIFY(!project()->playingScenes().contains(super));

        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->rack(0));
        // The tempo is set on the rack alone, so finding 100 in the manager after the click shows
        // that the beats button passed the rack's tempo on together with the scale mode.
        rack->setGridBpm(100.0);
        auto *beats = tools()->gridMenu()->findChild<QToolButton *>(QStringLiteral("DualToolButtonRight"));
        QVERIFY(beats);
        beats->click();
        QCOMPARE(rack->displayMode(), 1);
        QCOMPARE(QtTimeLineManager::instance()->scaleMode(), 1);
        QCOMPARE(QtTimeLineManager::instance()->tempo(), 100.0);
        tools()->gridMenu()->findChild<QToolButton *>(QStringLiteral("DualToolButtonLeft"))->click();
        QCOMPARE(rack->displayMode(), 0);
        QCOMPARE(QtTimeLineManager::instance()->scaleMode(), 0);
    }

    // "Edit scene" of a block's menu selects the blocks' scenes on the live
    // page and edits the last one, unless editing is locked.
    void editSceneFromABlock_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::newRow("free") << false;
        QTest::newRow("locked") << true;
    }
    void editSceneFromABlock()
    {
        QFETCH(bool, locked);
        const QString lockIni = QStringLiteral("[General]\nLockEditMode=false\nLockIndex=2\nLockHash=")
                                + QString(28, QLatin1Char('a')) + QStringLiteral("\n");
        QVERIFY(m_rig.open(locked ? lockIni.toUtf8() : QByteArray("[General]\nLockEditMode=false\n")));
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        window()->setEditMode(false);
        CSceneLive *super = addSuperScene();
        QVERIFY(super);
        CSceneLive *first = addScene({CRackForScene::KindSteps});
        CSceneLive *second = addScene({CRackForScene::KindSteps});
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->rack(0));
        QList<CSuperSceneTLBlockScene *> blocks;
        for (CSceneLive *scene : {first, second}) {
            auto *block = new CSuperSceneTLBlockScene(scene, nullptr);
            // The size is read before the block is appended, so the blocks start at 0 and 4000 ms.
            // At 3000 ms each they leave a gap of one second and do not overlap.
            block->setStart(VEXTime::fromMSecs(blocks.size() * 4000));
            block->setDuration(VEXTime::fromMSecs(3000));
            rack->timelineAt(0)->addBlock(block);
            blocks << block;
        }
        window()->setSelectedLiveScenes({super});
        refresh();
        QTest::mouseClick(tools()->tabButton(1), Qt::LeftButton);
        QCOMPARE(QtTimeLineManager::instance()->scene(), super);
        // Both blocks are selected in lane order. The menu action is triggered on the first one's
        // view, yet it covers the whole selection: both scenes are selected in the window and the
        // last, second, becomes the edited one.
        for (CSuperSceneTLBlockScene *block : blocks)
            QtTimeLineManager::instance()->addSelectedBlock(block);
        auto *view = static_cast<QtTimeLineView *>(tools()->timeLineWidget()->timeLineView());
        auto *blockView = dynamic_cast<QtTimeLineBlockLive *>(view->list()->timeLineAt(0)->blockForModel(blocks.first()));
        QVERIFY(blockView);
        blockView->action(QtTimeLineBlockLive::EditSceneAction)->trigger();
        // The block may go with the selection: nothing is done under it.
        QCOMPARE(window()->selectedLiveScenes(), QList<CSceneLive *>{super});
        // The action puts its work off until events are processed, so the window's selection
        // changes here and not inside trigger(). With the lock on, the same step must leave the
        // selection and the mode alone.
        QCoreApplication::processEvents();
        QCOMPARE(window()->isEditMode(), !locked);
        QCOMPARE(window()->selectedLiveScenes(), locked ? QList<CSceneLive *>{super} : (QList<CSceneLive *>{first, second}));
        if (!locked) {
            QCOMPARE(window()->editedScene(), second);
            QCOMPARE(tools()->currentTab(), 0);
            QVERIFY(!tools()->timeLineWidget()->scene());
        } else {
            window()->removeLock();
        }
    }

    // The live page's contents panel holds the block properties, which
    // follow the selection of the tool bar's timeline and edit through it.
    void blockPropertiesFollowTheTimeLine()
    {
        QVERIFY(start());
        CSceneLive *super = addSuperScene();
        QVERIFY(super);
        CSceneLive *steps = addScene({CRackForScene::KindSteps});
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(super->rack(0));
        auto *block = new CSuperSceneTLBlockScene(steps, nullptr);
        block->setDuration(VEXTime::fromMSecs(3000));
        rack->timelineAt(0)->addBlock(block);
        window()->setSelectedLiveScenes({super});
        editScene(super);
        refresh();
        QSuperSceneProperties *properties = window()->blockProperties();
        QVERIFY(properties);
        QVERIFY(window()->liveWidget()->contentsWidget()->superSceneHost()->isAncestorOf(properties));
        QCOMPARE(properties->nameLabel()->text(), QStringLiteral("No Selection"));

        QtTimeLineManager::instance()->addSelectedBlock(block);
        // The properties panel reacts to the view's signal, so the test emits it after putting the
        // block into the manager's selection.
        emit static_cast<QtTimeLineView *>(tools()->timeLineWidget()->timeLineView())->blockSelected();
        QCOMPARE(properties->nameLabel()->text(), block->name());
        QVERIFY(properties->fadeInEdit()->isEnabled());
        undoStackClear();
        // Emitted as if the user had typed one second: the edit must reach the block as 1000 ms in
        // a single undo step, and undoing it brings back the 0 the block began with.
        emit properties->fadeInEdit()->userTimeChanged(QTime(0, 0, 1));
        QCOMPARE(block->fadeIn().msecs(), 1000);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(block->fadeIn().msecs(), 0);
    }

    // The timeline may take all the height; the board and the mixer leave
    // the attached panel at 441, and a detached panel keeps its own.
    // The FEATURES tab is as wide as its text: after editing a scene with a
    // short name, "LIVE EDIT" is not cut when the mode goes back to live.
    void featuresTabFitsItsText()
    {
        QVERIFY(start());
        CSceneLive *scene = addScene({});
        scene->setName(QStringLiteral("X"));
        window()->setSelectedLiveScenes({scene});
        window()->setEditedScene(scene);
        QAbstractButton *tab = tools()->tabButton(0);
        // The order matters. Editing first sizes the tab for EDIT: X, and going back to live then
        // needs room for the longer LIVE EDIT, which would be cut if the tab kept its earlier
        // width.
        for (bool edit : {true, false}) {
            window()->setEditMode(edit);
            refresh();
            QCOMPARE(tab->text(), edit ? QStringLiteral("EDIT: X") : QStringLiteral("LIVE EDIT"));
            QVERIFY2(tab->width() >= tab->fontMetrics().horizontalAdvance(tab->text()),
                     qPrintable(QStringLiteral("%1 wide for %2").arg(tab->width()).arg(tab->text())));
        }
    }

    void controlPanelHeightFollowsTheTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("detached");
        QTest::addColumn<int>("height");
        // 441 is the limit set for the board and the mixer, and QWIDGETSIZE_MAX is Qt's value for
        // no limit at all. 1234 in the detached row is the marker height the test sets itself, so
        // it means the tab change left the height alone.
        QTest::newRow("features") << 0 << false << 441;
        QTest::newRow("timeline") << 1 << false << QWIDGETSIZE_MAX;
        QTest::newRow("mixer") << 2 << false << 441;
        QTest::newRow("features, detached") << 0 << true << 1234;
    }
    void controlPanelHeightFollowsTheTab()
    {
        QFETCH(int, tab);
        QFETCH(bool, detached);
        QFETCH(int, height);
        QVERIFY(start());
        CSceneLive *super = addSuperScene();
        QVERIFY(super);
        window()->setSelectedLiveScenes({super});
        refresh();
        if (detached) {
            QVERIFY(QMetaObject::invokeMethod(window(), "onDetachControlPanelWindow"));
            QVERIFY(window()->isControlPanelDetached());
        }
        QWidget *panel = window()->controlPanel();
        panel->setMaximumHeight(1234);
        // Pressing the tab that is already shown does nothing, so the case first goes to another
        // one: to 2 when FEATURES is wanted, else to 0. That detour may set a height itself, so
        // the marker is written again before the press that counts.
        tools()->onTabButtonPressed(tab == 0 ? 2 : 0);
        panel->setMaximumHeight(1234);
        tools()->onTabButtonPressed(tab);
        QCOMPARE(tools()->currentTab(), tab);
        QCOMPARE(panel->maximumHeight(), height);
        // Attached again so that the window is in its usual layout when the case ends. The call
        // goes by slot name and returns false if no such slot exists.
        if (detached)
            QVERIFY(QMetaObject::invokeMethod(window(), "onAttachControlPanelWindow"));
    }

    void spacePlaysOnlyOnTheTimeLineTab()
    {
        QVERIFY(start());
        CSceneLive *super = addScene({CRackForScene::KindTimeline});
        // Hands the scene to the tool bar itself, sends one Space and tells whether the scene is
        // playing afterwards. sendEvent() delivers at once, so the answer already reflects the key
        // press.
        const auto press = [&](Qt::KeyboardModifiers modifiers) {
            tools()->setScenes({super});
            // Without the separate Ctrl press a key click sends first.
            QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, modifiers, QStringLiteral(" "));
            QApplication::sendEvent(tools(), &space);
            return project()->playingScenes().contains(super);
        };
        // The window plays its own selection on a Space the tool bar leaves
        // alone: here it has none.
        tools()->setCurrentTab(0);
        QVERIFY(!press(Qt::NoModifier));
        // Selected in the window, so that its refresh keeps the TIMELINE tab.
        window()->setSelectedLiveScenes({super});
        refresh();
        tools()->onTabButtonPressed(1);
        // Plain Space is a switch, so the first press starts the scene and the second stops it.
        // The Ctrl presses below therefore begin with a stopped scene, and the second of them
        // meets a playing one.
        QVERIFY(press(Qt::NoModifier));
        QVERIFY(!press(Qt::NoModifier));
        // Play from 0 starts a stopped scene and does not stop a playing one.
        for (int i = 0; i < 2; ++i) {
            QVERIFY(press(Qt::ControlModifier));
            QCOMPARE(tools()->currentTab(), 1);
        }
        project()->stopScene(super, false);
    }

    // --- beam commands -----------------------------------------------------------------------

    void beamOn()
    {
        QVERIFY(start());
        CDmxFixture *red = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *black = patch(QStringLiteral("RgbDim"), 10);
        // Every property the command might write already has a usable value here, and all of them
        // must survive. The other fixture has a black colour and no dimmer value, so it needs
        // white, full dimmer and an open shutter to give light.
        writeLive(red, [](CDmxFixtureData &r) {
            r.setBeamColor(QVexColor::fromGlobalColor(Qt::red), 0);
            r.setBeamDimmer(0.6f, 0);
            r.setBeamIris(0.5f, 0);
            r.setBeamShutter(SBeamState::ShutterOpen, 0);
        });
        writeLive(black, [](CDmxFixtureData &r) { r.setBeamColor(QVexColor::fromGlobalColor(Qt::black), 0); });
        selectBeams({red->beamAt(0), black->beamAt(0)});
        undoStackClear();
        tools()->onBeamOnButtonClicked();
        QCOMPARE(live(red)->beamColor(0).toQColor(), QColor(Qt::red));
        QCOMPARE(live(red)->beamDimmer(0), 0.6f);
        QCOMPARE(live(red)->beamIris(0), 0.5f);
        QCOMPARE(live(black)->beamColor(0).toQColor(), QColor(Qt::white));
        QCOMPARE(live(black)->beamDimmer(0), 1.0f);
        QCOMPARE(live(black)->beamShutter(0), int(SBeamState::ShutterOpen));
        QCOMPARE(undoStack()->count(), 1);
        // Behind a fixture-wide dimmer the beam lights only with it open.
        CDmxFixture *cells = patch(QStringLiteral("TwoCell"), 20);
        CFPXPreset *master = cells->profile()->beamOnPreset();
        QVERIFY(master);
        selectBeams({cells->beamAt(1)});
        tools()->onBeamOnButtonClicked();
        // The selected beam's own dimmer is not enough, as the Master channel sits in front of
        // both cells. The command must also write the master's preset at level 1.0 on channel 0.
        QCOMPARE(live(cells)->channelValueAt(0).preset, master);
        QCOMPARE(live(cells)->channelValueAt(0).level, 1.0f);
        QCOMPARE(live(cells)->beamDimmer(1), 1.0f);
    }

    void centerChangesOnlyPanAndTilt()
    {
        QVERIFY(start());
        CDmxFixture *head = patch(QStringLiteral("Head"), 1);
        writeLive(head, [](CDmxFixtureData &r) {
            r.setBeamDimmer(0.3f, 0);
            // Pan starts off centre and tilt has no value, so both ways to 0.5 are covered. Colour
            // and shutter were never set and must still be unset, which shows that the command
            // writes no defaults for them.
            r.setBeamPan(0.1, 0);
        });
        selectBeams({head->beamAt(0)});
        tools()->onBeamCenterButtonClicked();
        QCOMPARE(live(head)->beamPan(0), 0.5f);
        QCOMPARE(live(head)->beamTilt(0), 0.5f);
        QCOMPARE(live(head)->beamDimmer(0), 0.3f);
        QVERIFY(live(head)->isColorUnset(0));
        QVERIFY(live(head)->isShutterUnset(0));
    }

    // --- resets, save and snapshots ------------------------------------------------------------

    void resetSelectedIsOneUndoStep()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CDmxFixture *b = patch(QStringLiteral("RgbDim"), 10);
        writeLive(a, [](CDmxFixtureData &r) { r.setBeamDimmer(0.4f, 0); });
        writeLive(b, [](CDmxFixtureData &r) { r.setBeamDimmer(0.7f, 0); });
        selectBeams({a->beamAt(0)});
        undoStackClear();
        // Only the selected fixture loses its live data. The undo must bring back the old value of
        // 0.4 and not just an empty entry.
        tools()->onResetSelectedFixturesClicked();
        QVERIFY(!live(a));
        QCOMPARE(live(b)->beamDimmer(0), 0.7f);
        QCOMPARE(undoStack()->count(), 1);
        undoStack()->undo();
        QCOMPARE(live(a)->beamDimmer(0), 0.4f);
    }

    void resetInEditModeHoldsTheEngineLock()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CSceneLive *scene = addScene({});
        window()->setSelectedLiveScenes({scene});
        editScene(scene);
        selectBeams({a->beamAt(0)});
        // In edit mode the same helper writes into the edited scene, which the next line checks.
        // This is why the scene has to be opened for editing first.
        writeLive(a, [](CDmxFixtureData &r) { r.setBeamDimmer(0.4f, 0); });
        QVERIFY(scene->fixtureDatas().contains(a));
        undoStackClear();
        refresh();
        // A tick holds the lock while the reset is asked for: the buffer
        // keeps the fixture for the whole tick, and the reset happens after.
        QSemaphore held;
        // Nothing releases this semaphore, so trying to acquire it is a 200 ms wait with the lock
        // held. A reset that did not wait for the lock would remove the fixture within that time.
        QSemaphore never;
        // Starts at -1, so a thread that never got to the end can be told from one that saw the
        // fixture disappear (0). It is written before the lock goes out of scope, so the second
        // look still belongs to the same tick.
        std::atomic<int> keptThroughTheTick{-1};
        QThread *tick = QThread::create([&] {
            QTimerLocker lock("tst_QSceneEditingToolsView::tick", QTimerLocker::EngineTick);
            const bool before = project()->editData().contains(a);
            held.release();
            never.tryAcquire(1, 200);
            keptThroughTheTick = before && project()->editData().contains(a) ? 1 : 0;
        });
        tick->start();
        // Waits until the thread has the lock. Without this the reset could run before the tick
        // began and the case would prove nothing.
        QVERIFY(held.tryAcquire(1, 2000));
        tools()->onResetSelectedFixturesClicked();
        QVERIFY(tick->wait(2000));
        delete tick;
        QCOMPARE(keptThroughTheTick.load(), 1);
        QVERIFY(!project()->editData().contains(a));
        QVERIFY(!scene->fixtureDatas().contains(a));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Reset data"));
        undoStack()->undo();
        QVERIFY(scene->fixtureDatas().contains(a));
    }

    void saveAdjustedWritesEveryStep()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CSceneLive *scene = addScene({CRackForScene::KindSteps});
        window()->setSelectedLiveScenes({scene});
        selectBeams({a->beamAt(0)});
        writeLive(a, [](CDmxFixtureData &r) { r.setBeamDimmer(0.8f, 0); });
        undoStackClear();
        refresh();
        tools()->onSaveAdjustedValuesClicked();
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(scene->fixtureDatas().value(a)->beamDimmer(0), 0.8f);
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        QVERIFY(rack);
        // The save must reach the steps of the rack as well as the scene's own data, and still
        // count as one undo step.
        for (CStep *step : rack->steps())
            QCOMPARE(step->fixtureDatas().value(a)->beamDimmer(0), 0.8f);
        // The next save starts its own undo step.
        tools()->onSaveAdjustedValuesClicked();
        QCOMPARE(undoStack()->count(), 2);
    }

    void snapshotAllWithNothingPlaying()
    {
        QVERIFY(start());
        CDmxFixture *a = patch(QStringLiteral("RgbDim"), 1);
        CSceneBank *bank = project()->bankAt(window()->currentBankIndex());
        const int before = bank->count();
        writeLive(a, [](CDmxFixtureData &r) { r.setBeamDimmer(0.25f, 0); });
        // No scene is playing, so the live-edit table is the one source of values. The new scene
        // must hold just the adjusted fixture and be the last in the bank, where the test picks it
        // up.
        tools()->onSnapshotAllValuesClicked();
        QCOMPARE(bank->count(), before + 1);
        auto *made = static_cast<CSceneLive *>(bank->last());
        QCOMPARE(made->fixtureDatas().size(), 1);
        QCOMPARE(made->fixtureDatas().value(a)->beamDimmer(0), 0.25f);
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("SnapShot All Values"));
        undoStack()->undo();
        QCOMPARE(bank->count(), before);
    }

    void beatDivisions_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<int>("divisions");
        // The expected number is the duration in beats: at 120 bpm a beat lasts 500 ms, so 8000 ms
        // give 16, and at 90 bpm 8000 * 90 / 60000 gives 12. 200 ms is less than half a beat and
        // still gives 1, so a short scene has at least one division.
        QTest::newRow("8 s at 120") << qint64(8000) << 120.0 << 16;
        QTest::newRow("8 s at 90") << qint64(8000) << 90.0 << 12;
        QTest::newRow("200 ms at 120") << qint64(200) << 120.0 << 1;
    }
    void beatDivisions()
    {
        QFETCH(qint64, durationMs);
        QFETCH(double, bpm);
        QFETCH(int, divisions);
        QCOMPARE(QSceneEditingToolsView::beatDivisionsFor(durationMs, bpm), divisions);
    }

    void snapInvertsTheManagersFlag()
    {
        QVERIFY(start());
        // The manager may already exist from the window. The test creates one only when there is
        // none, and destroys only what it created.
        const bool own = !QtTimeLineManager::instance();
        if (own)
            QtTimeLineManager::createInstance();
        QtTimeLineManager *manager = QtTimeLineManager::instance();
        const bool before = manager->snapToGrid();
        // The action already shows the other state: it is not read.
        tools()->snapAction()->setChecked(!before);
        // Triggering a checkable action flips its check mark, here back to the old value. A slot
        // that copied the mark would leave the manager's flag as it was; one that inverts the flag
        // gives !before, as expected.
        tools()->snapAction()->trigger();
        QCOMPARE(manager->snapToGrid(), !before);
        tools()->onTimeLineSnapClicked();
        QCOMPARE(manager->snapToGrid(), before);
        if (own)
            QtTimeLineManager::destroyInstance();
    }

    // --- transport ---------------------------------------------------------------------------

    void stopQuestionLeavesTheEngineRunning_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("yes") << int(QDialogButtonBox::YesRole) << true;
        QTest::newRow("no") << int(QDialogButtonBox::NoRole) << false;
    }
    void stopQuestionLeavesTheEngineRunning()
    {
        QFETCH(int, answer);
        QFETCH(bool, stopped);
        QVERIFY(start());
        CSceneLive *scene = addScene({});
        project()->startScene(scene, false);
        QVERIFY(project()->playingScenes().contains(scene));
        bool seen = false;
        std::atomic<bool> tickRan{false};
        bool ranWhileAsked = false;
        QThread *tick = nullptr;
        // Must come before the stop command, which does not return until its question is answered.
        // The callback then runs on the main thread inside the question, at the moment when the
        // engine must be free to tick.
        answerQuestion(
            [&](QDialogMessage *box) {
                tick = QThread::create([&] {
                    QTimerLocker lock("tst_QSceneEditingToolsView::tick", QTimerLocker::EngineTick);
                    tickRan = true;
                });
                // The thread asks for the engine lock while the question is open. If the command
                // held the lock, the wait would time out after two seconds and ranWhileAsked would
                // be false; the box is answered either way, so the case fails instead of hanging.
                tick->start();
                // A tick blocked by the question ends once it is answered.
                ranWhileAsked = tick->wait(2000) && tickRan;
                box->done(answer);
            },
            &seen);
        tools()->onGlobalStopButtonClicked();
        QVERIFY(tick);
        // The thread must have ended before it is deleted, because Qt aborts the program when a
        // running QThread is destroyed. A tick that was held up by the question gets its chance to
        // finish here.
        QVERIFY(tick->wait(2000));
        delete tick;
        QVERIFY(seen);
        QVERIFY(ranWhileAsked);
        QCOMPARE(!project()->playingScenes().contains(scene), stopped);
    }

    // --- triggers ----------------------------------------------------------------------------

    void globalActionsSwitchTheTab_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("tab");
        QTest::newRow("mixer") << 6 << 2;
        QTest::newRow("features") << 5 << 0;
    }
    void globalActionsSwitchTheTab()
    {
        QFETCH(int, action);
        QFETCH(int, tab);
        QVERIFY(start());
        refresh();
        // Starts on a tab other than the expected one, so the action has to switch: from the mixer
        // (2) for action 5 and from FEATURES (0) for action 6.
        tools()->setCurrentTab(action == 5 ? 2 : 0);
        CZentrova5TriggerHost host;
        CTriggerHost::install(&host);
        CTriggerActionGlobal global(action);
        CTriggerSettingsOSC settings;
        settings.cMode = ControlModeButton;
        ToolsTriggerEvent on;
        global.perform(on, settings);
        // The host is a local object, so it is taken out again before it goes out of scope. This
        // comes ahead of the comparisons because a failing one returns at once and would leave a
        // dangling host installed.
        CTriggerHost::install(nullptr);
        QCOMPARE(tools()->currentTab(), tab);
        QVERIFY(tools()->tabButton(tab)->isChecked());
    }
};

// The .moc file included after this is needed because the Q_OBJECT class is defined in a source
// file and not in a header.
SCENES_WINDOW_TEST_MAIN(tst_QSceneEditingToolsView)
#include "tst_QSceneEditingToolsView.moc"
