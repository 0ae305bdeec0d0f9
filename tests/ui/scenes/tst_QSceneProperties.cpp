/*
 * Drives the scene properties panel of a main window with drags, clicks, typed text and
 * hand-emitted signals, then compares the scenes' settings, the undo count and what the panel
 * displays. A typical test builds scenes with addScene, superScene or stepsScene, hands them to
 * show() to select them and refresh the panel, acts on a control and reads the scene back. Undo
 * checks compare against a count taken just before the action, so the setup has to come first.
 * Slider and position tests fire the window's refresh timer by hand instead of waiting for it.
 * Tests of menus and dialogs register their answer before they open the popup. A test with a _data
 * partner runs once per row.
 */
#include "SceneWindowRig.h"

#include "CFixtureBeam.h"
#include "CRackForSceneWithTimeline.h"
#include "CShow.h"
#include "CZentrovaTouchPage.h"
#include "QTouchWidget.h"
#include "QTimerLocker.h"
#include "Zentrova5.h"
#include "CTriggerMappingControl.h"
#include "QCustomComboBox.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSceneProperties.h"
#include "QTMCIconButton.h"
#include "QTMCSlider.h"
#include "QVexDial.h"
#include "QVexIntEdit.h"
#include "QVexLabelDial.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QTooltipLabel.h"
#include "QVexStyle.h"
#include "QVexTimeEdit.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QMouseEvent>
#include <QUndoStack>
#include <QtTest>

using namespace scenes;

namespace {

// A vertical drag on a dial: press, move by dy pixels down, release.
void dragDial(QVexDial *dial, int dy)
{
    const QPoint start = dial->rect().center();
    // The press, move and release all reach the dial itself, so the result doesn't depend on where
    // the real cursor is.
    QTest::mousePress(dial, Qt::LeftButton, Qt::NoModifier, start);
    // A move has no button that caused it, hence NoButton, but the left button must be listed as
    // held or the dial would see a hover instead of a drag.
    QMouseEvent move(QEvent::MouseMove, start + QPoint(0, dy), dial->mapToGlobal(start + QPoint(0, dy)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dial, &move);
    QTest::mouseRelease(dial, Qt::LeftButton, Qt::NoModifier, start + QPoint(0, dy));
}

bool hoursShown(QVexTimeEdit *edit)
{
    const QList<QLabel *> labels = edit->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // isVisibleTo asks whether the label would show if the edit did, so the answer holds even
        // while the edit's own page is hidden. An edit without an "h" label counts as not showing
        // hours.
        if (label->text() == QStringLiteral("h"))
            return label->isVisibleTo(edit);
    }
    return false;
}

} // namespace

// The scene properties page of the CONTROL page under a real window: what
// the dials, buttons, fields and slider write, with the undo steps they
// leave, and what the refresh shows for each kind of selection.
class tst_QSceneProperties : public SceneWindowTestCase
{
    Q_OBJECT

    QList<ProfileSpec> profiles() const override
    {
        // Both profiles share this one dimmer preset. The trailing 24 in Bar24 gives it the beams
        // 0 to 23 that phaseMenuFor24Beams selects; Dim is used for its beam 0 only.
        const PresetSpec dimmer{4, QStringLiteral("Dimmer"), 0, 255, 255, true};
        return {{QStringLiteral("Dim"), {{7, QStringLiteral("Dimmer"), {dimmer}}}},
                {QStringLiteral("Bar24"), {{7, QStringLiteral("Dimmer"), {dimmer}}}, 24}};
    }

    QSceneProperties *panel() const { return window()->liveWidget()->sceneProperties(); }
    void show(const QList<CSceneLive *> &scenes)
    {
        // The selection and the edited scene are set before the page is refreshed, so that the
        // refresh already sees them. The last scene of the list becomes the edited one, and an
        // empty list clears it. Events are processed at the end so that the window has settled
        // before a test clicks or types.
        window()->setSelectedLiveScenes(scenes);
        window()->setEditedScene(scenes.isEmpty() ? nullptr : scenes.last());
        window()->liveWidget()->showPage(QLiveWidget::PropertiesPage);
        window()->liveWidget()->updateSceneSelection();
        QApplication::setActiveWindow(m_rig.frame);
        QCoreApplication::processEvents();
    }
    // Builds a scene whose first rack is a timeline of the given length and grid tempo. The two
    // together fix its length in beats, for example 10000 ms at 120 BPM is 20 beats.
    CSceneLive *superScene(int durationMs, double bpm)
    {
        CSceneLive *scene = addScene({CRackForScene::KindTimeline});
        auto *rack = dynamic_cast<CRackForSceneWithTimeline *>(scene->rack(0));
        rack->setDuration(VEXTime::fromMSecs(durationMs));
        rack->setGridBpm(bpm);
        return scene;
    }
    // Builds a scene with one step per wait time. The waits add up to the scene's length, so
    // {1000, 2000} gives 3000 ms with the second step starting at 1000 ms. The rack gets its steps
    // before it is inserted into the scene.
    CSceneLive *stepsScene(const QList<int> &waitsMs)
    {
        CSceneLive *scene = addScene({});
        auto *rack = new CRackForSceneWithSteps(scene);
        for (int wait : waitsMs) {
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs(wait));
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        return scene;
    }
    int undoCount() const { return undoStack()->count(); }

private slots:
    // QtTest calls init before each test function and each data row, and a failure here keeps that
    // row from running.
    void init() { QVERIFY(start()); }

    void reachableOnPropertiesPage()
    {
        CSceneLive *scene = addScene({CRackForScene::KindColor});
        // The value is set before show(), so the dial can only match it by reading it from the
        // scene.
        scene->liveSettings().setDimmer(0.25f);
        show({scene});
        QVERIFY(panel()->isVisible());
        QCOMPARE(panel()->currentScene(), scene);
        QCOMPARE(panel()->dimmerDial()->floatValue(), 0.25f);
    }

    void constructionDefaults()
    {
        // This panel is created without a scene or window, so the checks cover what its
        // constructor alone sets up.
        QSceneProperties fresh;
        QCOMPARE(fresh.drivingModeCombo()->count(), 4);
        QCOMPARE(fresh.drivingModeCombo()->itemText(0), QStringLiteral("Off"));
        QCOMPARE(fresh.drivingModeCombo()->currentIndex(), 0);
        QCOMPARE(fresh.divisionEdit()->defaultValue(), 8);
        // Shown as pause, from the beginning, from the last position.
        QList<int> ids;
        for (QAbstractButton *button : fresh.startingModeGroup()->buttons())
            ids << fresh.startingModeGroup()->id(button);
        // The ids differ from the display order: the first button has id 2. Other tests look
        // buttons up by id, and typedDivisionEndsMerging expects id 1 to be written as play mode
        // 1.
        QCOMPARE(ids, (QList<int>{2, 0, 1}));
        QCOMPARE(fresh.playModeGroup()->buttons().size(), 3);
        // Pause stays out of the play mode group, so checking it doesn't uncheck the chosen play
        // mode.
        QVERIFY(!fresh.playModeGroup()->buttons().contains(fresh.pauseButton()));
        // Each code in the range except 107 must resolve to a control. The code is passed as the
        // failure message because the loop would otherwise not tell which one was missing.
        for (int code = 100; code <= 112; ++code) {
            if (code == 107)
                continue;
            QVERIFY2(fresh.mappingControl(code), qPrintable(QString::number(code)));
        }
    }

    // --- edits ------------------------------------------------------------------------------

    void dimmerDragIsOneStepAndSizeMerges()
    {
        CSceneLive *scene = addScene({CRackForScene::KindColor});
        show({scene});
        // A group command on top of the stack separates the drag from whatever the setup left
        // there. The count is taken after this push, so it includes the group.
        pushUndoCommand(new QVexGroupUndoCommand);
        const int before = undoCount();
        dragDial(panel()->dimmerDial()->dial(), 70);
        const float dimmed = scene->liveSettings().dimmer();
        // Only the direction and rough size of the change are checked, as the exact value depends
        // on the dial's pixel scale. The value reached is kept for the redo check below.
        QVERIFY(dimmed < 0.5f);
        QCOMPARE(panel()->dimmerDial()->floatValue(), dimmed);
        QCOMPARE(undoCount(), before + 1);
        undoStackUndo();
        QCOMPARE(scene->liveSettings().dimmer(), 1.0f);
        undoStackRedo();
        QCOMPARE(scene->liveSettings().dimmer(), dimmed);
        // The redo has put the dimmer step back on top of the stack, so the size change can merge
        // into it. The count therefore stays at before + 1, and the single undo below must restore
        // both dimmer and size to 1.
        dragDial(panel()->sizeDial()->dial(), 30);
        const float size = scene->liveSettings().size();
        QVERIFY(size < 1.0f);
        QCOMPARE(undoCount(), before + 1);
        undoStackUndo();
        QCOMPARE(scene->liveSettings().dimmer(), 1.0f);
        QCOMPARE(scene->liveSettings().size(), 1.0f);
    }

    // The division is the length in beats, durationMs * bpm / 60000. 10000 ms at 120 gives 20, and
    // 1250 ms gives 2.5, which becomes 3. The last two rows, 0.4 and 0.01 beats, are shorter than
    // one beat and still come out as 1.
    void beatGoSetsSuperSceneDivision_data()
    {
        QTest::addColumn<int>("durationMs");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<float>("division");
        QTest::newRow("10 s at 120") << 10000 << 120.0 << 20.0f;
        QTest::newRow("1250 ms at 120 rounds up") << 1250 << 120.0 << 3.0f;
        QTest::newRow("200 ms at 120 keeps 1") << 200 << 120.0 << 1.0f;
        QTest::newRow("10 ms at 60 keeps 1") << 10 << 60.0 << 1.0f;
    }
    void beatGoSetsSuperSceneDivision()
    {
        QFETCH(int, durationMs);
        QFETCH(double, bpm);
        QFETCH(float, division);
        CSceneLive *scene = superScene(durationMs, bpm);
        // A speed other than 0.5 is needed to see that switching to Beat GO resets it and that
        // undo brings it back.
        scene->liveSettings().setSpeed(0.8f);
        show({scene});
        const int before = undoCount();
        panel()->drivingModeCombo()->setCurrentIndex(1);
        // Trigger, speed and division change together but leave one undo step.
        QCOMPARE(undoCount(), before + 1);
        QCOMPARE(scene->liveSettings().playTrigger(), 1);
        QCOMPARE(scene->liveSettings().speed(), 0.5f);
        QCOMPARE(scene->liveSettings().playDivision(), division);
        undoStackUndo();
        QCOMPARE(scene->liveSettings().playTrigger(), 0);
        QCOMPARE(scene->liveSettings().speed(), 0.8f);
        // Undo restores the trigger and the speed, while the division keeps the value worked out
        // from the length. The doubling below starts from that value.
        QCOMPARE(scene->liveSettings().playDivision(), division);
        // Doubling a division of at least 1 never stays at 0.
        show({scene});
        panel()->drivingModeCombo()->setCurrentIndex(2);
        QTest::mouseClick(panel()->multiplyDivisionButton(), Qt::LeftButton);
        QCOMPARE(scene->liveSettings().playDivision(), division * 2);
    }

    // The buttons act on the whole selection or not at all. Doubling 6000 would give 12000 and is
    // refused, so the 8 beside it stays 8 too, while 5000 may become 10000. Halving isn't held at
    // 1 or rounded: 1 becomes 0.5 and 3 becomes 1.5.
    void divisionButtons_data()
    {
        QTest::addColumn<QList<float>>("divisions");
        QTest::addColumn<bool>("multiply");
        QTest::addColumn<QList<float>>("expected");
        QTest::newRow("x2 over 8 and 6000") << QList<float>{8, 6000} << true << QList<float>{8, 6000};
        QTest::newRow("x2 over 8 and 5000") << QList<float>{8, 5000} << true << QList<float>{16, 10000};
        QTest::newRow("half of 1") << QList<float>{1} << false << QList<float>{0.5f};
        QTest::newRow("half of 4 and 3") << QList<float>{4, 3} << false << QList<float>{2, 1.5f};
    }
    void divisionButtons()
    {
        QFETCH(QList<float>, divisions);
        QFETCH(bool, multiply);
        QFETCH(QList<float>, expected);
        QList<CSceneLive *> scenes;
        for (float d : divisions) {
            CSceneLive *scene = addScene({CRackForScene::KindColor});
            scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
            scene->liveSettings().setPlayDivision(d);
            scenes << scene;
        }
        show(scenes);
        const int before = undoCount();
        QTest::mouseClick(multiply ? panel()->multiplyDivisionButton() : panel()->divideDivisionButton(),
                          Qt::LeftButton);
        QList<float> now;
        for (CSceneLive *scene : scenes)
            now << scene->liveSettings().playDivision();
        QCOMPARE(now, expected);
        // A refused change must not leave an empty undo step, so the expected count depends on
        // whether the row changes its divisions.
        QCOMPARE(undoCount(), before + (expected == divisions ? 0 : 1));
    }

    // Types a division into the field and checks that this step stays separate from the edit that
    // follows it.
    void typedDivisionEndsMerging()
    {
        CSceneLive *scene = addScene({CRackForScene::KindColor});
        scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        show({scene});
        QVexIntEdit *edit = panel()->divisionEdit();
        edit->setFocus();
        // Selecting the old text makes the typed 16 replace it instead of being added to it.
        edit->selectAll();
        const int before = undoCount();
        QTest::keyClicks(edit, QStringLiteral("16"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(scene->liveSettings().playDivision(), 16.0f);
        QCOMPARE(undoCount(), before + 1);
        // QUndoStack merges a new command only into one with the same id other than -1, so an id
        // of -1 on top closes that step.
        QCOMPARE(lastUndoCommand()->id(), -1);
        // The next edit of a merging kind is a step of its own.
        QTest::mouseClick(panel()->startingModeGroup()->button(1), Qt::LeftButton);
        QCOMPARE(scene->liveSettings().playMode(), 1);
        QCOMPARE(undoCount(), before + 2);
    }

    void phaseIn_data()
    {
        QTest::addColumn<bool>("withBeams");
        QTest::newRow("beams selected") << true;
        QTest::newRow("no beams") << false;
    }
    // Setting a phase-in also stores the selected beams in scenes that have no beam selection yet.
    // Both are one undo step across the two scenes. Without selected beams only the time is
    // written.
    void phaseIn()
    {
        QFETCH(bool, withBeams);
        CDmxFixture *a = patch(QStringLiteral("Dim"), 1);
        CDmxFixture *b = patch(QStringLiteral("Dim"), 2);
        QVERIFY(a && b);
        CSceneLive *one = addScene({CRackForScene::KindColor});
        CSceneLive *two = addScene({CRackForScene::KindColor});
        if (withBeams)
            selectBeams({b->beamAt(0), a->beamAt(0)});
        show({one, two});
        const int before = undoCount();
        panel()->phaseInEdit()->setTime(QTime(0, 0, 2));
        // The signal is emitted by hand in place of a user's entry, as setting the time from code
        // isn't a user edit.
        emit panel()->phaseInEdit()->userTimeChanged(QTime(0, 0, 2));
        QCOMPARE(undoCount(), before + 1);
        // The stack's index is the position of the next command to redo, so the command just
        // executed is at index - 1.
        QCOMPARE(undoStack()->text(undoStack()->index() - 1), QStringLiteral("Change Phase In"));
        for (CSceneLive *scene : {one, two}) {
            QCOMPARE(scene->liveSettings().phaseIn().msecs(), 2000);
            QCOMPARE(scene->beamSelection().count(), withBeams ? 2 : 0);
        }
        if (withBeams)
            QCOMPARE(one->beamSelection().itemAt(0)->beam, b->beamAt(0));
        // The single undo must take back the time and the beam selections together.
        undoStackUndo();
        QCOMPARE(one->liveSettings().phaseIn().msecs(), 0);
        QCOMPARE(two->beamSelection().count(), 0);
    }

    void fadesAndDuration()
    {
        CSceneLive *one = addScene({CRackForScene::KindColor});
        CSceneLive *two = addScene({CRackForScene::KindColor});
        show({one, two});
        const int before = undoCount();
        // The field itself is never set here, so the 3 seconds can only come from the signal's
        // argument. The fade goes to both selected scenes in one step.
        emit panel()->fadeInEdit()->userTimeChanged(QTime(0, 0, 3));
        QCOMPARE(one->getProperties().fadeInTime.msecs(), 3000);
        QCOMPARE(two->getProperties().fadeInTime.msecs(), 3000);
        QCOMPARE(undoCount(), before + 1);
        CSceneLive *steps = stepsScene({1000, 1000});
        show({steps});
        // Setting a steps scene's duration changes its total length, here from 1000 + 1000 to 4000
        // ms, and undo returns it to 2000. Only one scene is shown, since the field is disabled
        // for two.
        emit panel()->durationEdit()->userTimeChanged(QTime(0, 0, 4));
        QCOMPARE(steps->duration().msecs(), 4000);
        undoStackUndo();
        QCOMPARE(steps->duration().msecs(), 2000);
    }

    // --- scrubbing --------------------------------------------------------------------------

    void scrubbingKeepsPlayState_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("paused");
        QTest::newRow("playing") << true << false;
        QTest::newRow("paused") << true << true;
        QTest::newRow("stopped") << false << false;
    }
    // Pressing the slider pauses a playing scene for the time of the drag, and releasing it
    // restores the earlier state. A scene that was already paused must stay paused, and a stopped
    // one must be neither paused nor started.
    void scrubbingKeepsPlayState()
    {
        QFETCH(bool, playing);
        QFETCH(bool, paused);
        CSceneLive *scene = stepsScene({1000, 1000, 1000});
        if (playing)
            scene->play();
        scene->setPause(paused);
        show({scene});
        // Fires the refresh at once, which gives the slider its range for this scene before the
        // test uses it.
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QVexSlider *slider = panel()->timeSlider();
        QCOMPARE(slider->maximum(), 74);
        emit slider->sliderPressed();
        QCOMPARE(scene->isPaused(), playing || paused);
        slider->setValue(40);
        // The slider's 75 positions, 0 to 74, divide the length evenly: 40 / 75 * 3000 ms = 1600
        // ms. Dividing by the maximum of 74 would give about 1622.
        QCOMPARE(scene->currentTime().msecs(), 1600);
        emit slider->sliderReleased();
        QCOMPARE(scene->isPaused(), paused);
        QCOMPARE(scene->isPlaying(), playing);
        scene->stop();
    }

    // The progress slider is the trigger editor's mappable slider on the
    // shown scene: a mapping value puts the handle at that share of the
    // scene and leaves the seek to the mapping's action.
    void progressSliderIsMappedToTheScene_data()
    {
        // A mapping value is a share of the slider's maximum, not of its 75 positions: 0.5 * 74 =
        // 37, and 1.0 lands on 74.
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("position");
        QTest::newRow("start") << 0.0f << 0;
        QTest::newRow("half") << 0.5f << 37;
        QTest::newRow("end") << 1.0f << 74;
    }
    void progressSliderIsMappedToTheScene()
    {
        QFETCH(float, value);
        QFETCH(int, position);
        CSceneLive *scene = stepsScene({1000, 1000, 1000});
        show({scene});
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QTMCSlider *slider = panel()->timeSlider();
        // The cast makes both sides the same pointer type for QCOMPARE and adjusts the address to
        // the mapping base, so the comparison is for the same object.
        QCOMPARE(panel()->mappingControl(104), static_cast<CTriggerMappingControl *>(slider));
        QCOMPARE(slider->actionTarget().getSceneLive(), scene);
        QVERIFY(slider->actionTarget().valid);
        // The time is recorded before the mapping value is set, because the handle must move
        // without seeking. In scrubbingKeepsPlayState, by contrast, setValue after a press does
        // seek.
        const auto before = scene->currentTime().msecs();
        slider->setMappingValue(value);
        QCOMPARE(slider->value(), position);
        QCOMPARE(scene->currentTime().msecs(), before);
    }

    // Dragging over a steps scene selects the step under the handle, and refreshes the view only
    // when that step changes. With 3000 ms over 75 positions, one position is 40 ms.
    void scrubbingStepsSelectsStep()
    {
        CSceneLive *scene = stepsScene({1000, 1000, 1000});
        editScene(scene);
        show({scene});
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        int refreshes = 0;
        // The signal is counted, since a refresh for the same step would leave the selection
        // looking the same.
        connect(window(), &QZentrova5MainWindow::updateView, this, [&refreshes] { ++refreshes; });
        QVexSlider *slider = panel()->timeSlider();
        emit slider->sliderPressed();
        slider->setValue(30);
        // Position 30 is 1200 ms, inside the second step, which is index 1.
        QCOMPARE(window()->selectedSteps(), QList<CStep *>{rack->step(1)});
        const int afterFirst = refreshes;
        QVERIFY(afterFirst > 0);
        slider->setValue(35);
        // Position 35 is 1400 ms, still the second step, so the count must not grow. Position 60
        // below is 2400 ms and reaches index 2.
        QCOMPARE(refreshes, afterFirst);
        slider->setValue(60);
        QCOMPARE(window()->selectedSteps(), QList<CStep *>{rack->step(2)});
        emit slider->sliderReleased();
    }

    // Releasing the slider on step 2 of a playing steps scene: the next
    // engine tick outputs step 2's data, not the step played before.
    void scrubbedStepReachesTheNextFrame()
    {
        CDmxFixture *dim = patch(QStringLiteral("Dim"), 1);
        QVERIFY(dim);
        CSceneLive *scene = stepsScene({1000, 1000, 1000});
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        // Three distinct levels let the output byte show which step was played.
        const float levels[] = {0.2f, 0.6f, 1.0f};
        for (int i = 0; i < 3; ++i)
            CShow::GetFixtureData(rack->step(i)->editFixtureDatas(), dim)->setBeamDimmer(levels[i], 0);
        // Runs one engine tick and returns the first byte of the first universe, where the fixture
        // patched at 1 has its dimmer. The lock lasts until the byte is read. The cast to quint8
        // matters for levels above 127: 153 would read as -103 from a signed char.
        const auto frame = [this] {
            QTimerLocker lock("tst_QSceneProperties::frame", QTimerLocker::EngineTick);
            Zentrova5::runTick(*project(), Zentrova5::TickServices());
            return int(quint8(project()->universeBuffers().buffers.at(0).at(0)));
        };
        project()->startScene(scene, true);
        show({scene});
        // Three ticks go by before the fourth is compared, so the check sees the scene running and
        // not its first frames.
        for (int i = 0; i < 3; ++i)
            frame();
        QCOMPARE(frame(), qRound(0.2 * 255));
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QVexSlider *slider = panel()->timeSlider();
        emit slider->sliderPressed();
        // Position 30 seeks to 1200 ms, where the second step with level 0.6 applies.
        slider->setValue(30);
        emit slider->sliderReleased();
        QVERIFY(!scene->isPaused());
        // The very first tick after the release must already give 0.6 * 255 = 153. A leftover of
        // the first step would show as 51.
        QCOMPARE(frame(), qRound(0.6 * 255));
        project()->stopScenes(nullptr);
    }

    // --- refresh ----------------------------------------------------------------------------

    void enableStates_data()
    {
        // A second scene disables the dials, the play mode buttons, the driving mode and the
        // duration, but starting mode and fades still work on both. The lock does the reverse for
        // one scene: the dials and play buttons stay live while the settings that edit the scene
        // are disabled.
        QTest::addColumn<int>("scenes");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<bool>("dials");
        QTest::addColumn<bool>("playForwards");
        QTest::addColumn<bool>("combo");
        QTest::addColumn<bool>("startingMode");
        QTest::addColumn<bool>("fades");
        QTest::addColumn<bool>("duration");
        QTest::newRow("none") << 0 << false << false << false << false << false << false << false;
        QTest::newRow("one") << 1 << false << true << true << true << true << true << true;
        QTest::newRow("two") << 2 << false << false << false << false << true << true << false;
        QTest::newRow("one, locked") << 1 << true << true << true << false << false << false << false;
    }
    void enableStates()
    {
        QFETCH(int, scenes);
        QFETCH(bool, locked);
        QFETCH(bool, dials);
        QFETCH(bool, playForwards);
        QFETCH(bool, combo);
        QFETCH(bool, startingMode);
        QFETCH(bool, fades);
        QFETCH(bool, duration);
        // The locked setup is opened before the scenes are made. panel() looks the panel up
        // through the window on each call, so no pointer from before the reopening is used
        // afterwards.
        if (locked)
            QVERIFY(m_rig.openLocked(2, "[General]\nLockEditMode=false\n"));
        QList<CSceneLive *> selection;
        for (int i = 0; i < scenes; ++i) {
            CSceneLive *scene = stepsScene({1000, 2000});
            scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
            scene->liveSettings().setPlayDivision(4);
            selection << scene;
        }
        // Selects and refreshes directly instead of through show(), so neither an edited scene nor
        // a page switch takes part in the result.
        window()->setSelectedLiveScenes(selection);
        panel()->updateView();
        QCOMPARE(panel()->dimmerDial()->dial()->isEnabled(), dials);
        QCOMPARE(panel()->playForwardsButton()->isEnabled(), playForwards);
        QCOMPARE(panel()->drivingModeCombo()->isEnabled(), combo);
        QCOMPARE(panel()->startingModeGroup()->button(0)->isEnabled(), startingMode);
        // Typing a division needs exactly one unlocked scene, while the doubling button on the
        // next line also works on several.
        QCOMPARE(panel()->divisionEdit()->isEnabled(), startingMode && scenes == 1);
        QCOMPARE(panel()->multiplyDivisionButton()->isEnabled(), startingMode);
        QCOMPARE(panel()->fadeInEdit()->isEnabled(), fades);
        QCOMPARE(panel()->fadeSpeedSlider()->isEnabled(), fades);
        QCOMPARE(panel()->durationEdit()->isEnabled(), duration);
        // The division jumps and pause follow a beat-driven single scene,
        // lock or not.
        QCOMPARE(panel()->nextDivisionButton()->isEnabled(), scenes == 1);
        QCOMPARE(panel()->pauseButton()->isEnabled(), scenes == 1);
        // With nothing selected the driving mode and division are blank, and the dimmer dial rests
        // at full. Otherwise index 2 is the BPM trigger set above, and 4 is its division.
        if (scenes == 0) {
            QCOMPARE(panel()->drivingModeCombo()->currentIndex(), -1);
            QCOMPARE(panel()->divisionEdit()->text(), QString());
            QCOMPARE(panel()->dimmerDial()->floatValue(), 1.0f);
        } else {
            QCOMPARE(panel()->drivingModeCombo()->currentIndex(), 2);
            QCOMPARE(panel()->divisionEdit()->text(), QStringLiteral("4"));
        }
    }

    // The periodic update: position and length, a looping scene past its
    // length shown within the pass, the play colour on the checked button.
    void timerShowsThePosition_data()
    {
        // The scene is 3000 ms long and the slider has 75 positions, so 1520 ms is position 38 and
        // reads 01s52 in hundredths. 4200 ms is past the end and wraps to 1200 ms, which is
        // position 30.
        QTest::addColumn<int>("timeMs");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("sliderValue");
        QTest::newRow("start") << 0 << QStringLiteral("00m00s00") << 0;
        QTest::newRow("inside") << 1520 << QStringLiteral("00m01s52") << 38;
        QTest::newRow("past the length") << 4200 << QStringLiteral("00m01s20") << 30;
    }
    void timerShowsThePosition()
    {
        QFETCH(int, timeMs);
        QFETCH(QString, position);
        QFETCH(int, sliderValue);
        CSceneLive *scene = stepsScene({1000, 2000});
        show({scene});
        scene->play();
        // The seek follows play() so that the scene is running when the refresh reads its time,
        // which the wrapped row depends on.
        scene->seek(VEXTime::fromMSecs(timeMs));
        QMetaObject::invokeMethod(window()->refreshTimer(), "timeout");
        QCOMPARE(panel()->positionLabel()->text(), position);
        QCOMPARE(panel()->lengthLabel()->text(), QStringLiteral("00m03s00"));
        QCOMPARE(panel()->timeSlider()->value(), sliderValue);
        QCOMPARE(panel()->timeSlider()->maximum(), 74);
        const QString playing = QStringLiteral("background-color: %0;").arg(QVexStyle::instance()->color(17).name());
        // Looks for the colour rule within the style sheet, so other rules on the button don't
        // affect the check.
        QVERIFY(panel()->pauseButton()->styleSheet().contains(playing));
        scene->stop();
    }

    // Shows one kind of scene after another in the same panel, so that each refresh must also undo
    // the states left by the one before.
    void sceneKinds()
    {
        // A scene without racks has nothing to play, so the starting mode and division buttons are
        // disabled and no play mode is checked.
        CSceneLive *bare = addScene({});
        show({bare});
        QVERIFY(!panel()->startingModeGroup()->button(0)->isEnabled());
        QVERIFY(!panel()->divideDivisionButton()->isEnabled());
        QVERIFY(!panel()->pauseButton()->isChecked());
        QCOMPARE(panel()->playModeGroup()->checkedButton(), nullptr);
        // 5400000 ms is an hour and a half, so the duration field needs its hours. A timeline
        // scene offers forwards as its only usable play mode.
        CSceneLive *super = superScene(5400000, 120);
        show({super});
        QVERIFY(panel()->playForwardsButton()->isEnabled());
        QVERIFY(!panel()->playBackwardsButton()->isEnabled());
        QVERIFY(!panel()->backAndForthButton()->isEnabled());
        QVERIFY(hoursShown(panel()->durationEdit()));
        // The waits add up to 5399960 ms, 40 ms short of an hour and a half, though neither wait
        // alone reaches an hour. The hours must follow the sum. The 3540000 ms below are 59
        // minutes and must hide them again.
        show({stepsScene({3599960, 1800000})});
        QVERIFY(hoursShown(panel()->durationEdit()));
        show({stepsScene({3540000})});
        QVERIFY(!hoursShown(panel()->durationEdit()));
    }

    // Without a beat trigger the division reads "--" and the slider has no marks, even though 8 is
    // stored. Small divisions get one mark per unit, as 6 does, but 400 is drawn with 50.
    void divisionMarks_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("division");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("marks");
        QTest::newRow("off") << 0 << 8.0f << QStringLiteral("--") << 0;
        QTest::newRow("BPM 400") << 2 << 400.0f << QStringLiteral("400") << 50;
        QTest::newRow("Beat GO 6") << 1 << 6.0f << QStringLiteral("6") << 6;
    }
    void divisionMarks()
    {
        QFETCH(int, trigger);
        QFETCH(float, division);
        QFETCH(QString, text);
        QFETCH(int, marks);
        CSceneLive *scene = stepsScene({1000});
        scene->liveSettings().setPlayTrigger(trigger);
        scene->liveSettings().setPlayDivision(division);
        show({scene});
        QCOMPARE(panel()->divisionEdit()->text(), text);
        QCOMPARE(panel()->timeSliderDivisions(), marks);
    }

    // --- menus ------------------------------------------------------------------------------

    void speedReadOut_data()
    {
        // The same dial position reads differently by trigger. With BPM it is a factor from /8
        // over x1 to x8. With the trigger off it is a plain speed from 0.00 to 7.00, and the
        // middle is still normal speed, so the scale isn't linear.
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("speed");
        QTest::addColumn<QString>("text");
        QTest::newRow("BPM left") << 2 << 0.0f << QStringLiteral("/8");
        QTest::newRow("BPM middle") << 2 << 0.5f << QStringLiteral("x1");
        QTest::newRow("BPM right") << 2 << 1.0f << QStringLiteral("x8");
        QTest::newRow("off left") << 0 << 0.0f << QStringLiteral("0.00");
        QTest::newRow("off middle") << 0 << 0.5f << QStringLiteral("1.00");
        QTest::newRow("off right") << 0 << 1.0f << QStringLiteral("7.00");
    }
    // Moves the speed dial from code and checks the scene's value, the text derived from it and
    // the tooltip that shows it.
    void speedReadOut()
    {
        QFETCH(int, trigger);
        QFETCH(float, speed);
        QFETCH(QString, text);
        CSceneLive *scene = stepsScene({1000});
        scene->liveSettings().setPlayTrigger(trigger);
        show({scene});
        panel()->speedDial()->setFloatValue(speed);
        QCOMPARE(scene->liveSettings().speed(), speed);
        QCOMPARE(scene->speedText(), text);
        // The read-out shows at the dial after the change, again on entering
        // it, and leaving hides it.
        QTooltipLabel *tip = QTooltipLabel::instance();
        QVERIFY(tip);
        // The middle row is left out because the read-out follows a change, and the dial may
        // already be at 0.5. The check after the Enter event below covers that row too.
        if (speed != 0.5f)
            QCOMPARE(tip->text(), text);
        QEvent leave(QEvent::Leave);
        // Leave and Enter are sent straight to the inner dial, so the test needs no real cursor
        // movement.
        QApplication::sendEvent(panel()->speedDial()->dial(), &leave);
        QVERIFY(!tip->isVisible());
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(panel()->speedDial()->dial(), &enter);
        QCOMPARE(tip->text(), text);
    }

    void phaseMenuFor24Beams()
    {
        CDmxFixture *bar = patch(QStringLiteral("Bar24"), 1);
        QVERIFY(bar);
        CSceneLive *scene = addScene({CRackForScene::KindColor});
        QList<CFixtureBeam *> beams;
        for (int i = 0; i < 24; ++i)
            beams << bar->beamAt(i);
        // The beams go into the rack's own selection, which is where this menu's fractions for 24
        // beams come from.
        scene->rack(0)->selections() = CFixtureBeamSelections(beams);
        show({scene});
        QVexDial *dial = panel()->phaseDial()->dial();
        // Makes underMouse() return true without moving the cursor over the dial.
        dial->setAttribute(Qt::WA_UnderMouse, true);
        QStringList texts;
        // The answer is registered before the menu is requested, so that it is in place when the
        // popup opens. It copies the texts first, as the menu's actions may be gone once it has
        // closed.
        answerNextPopup(this, [&texts](QMenu *menu) {
            for (QAction *action : menu->actions())
                texts << action->text();
            // 1/24 is the tenth entry.
            menu->actions().at(10)->trigger();
            menu->close();
        });
        const int before = undoCount();
        QMetaObject::invokeMethod(dial, "customContextMenuRequested", Q_ARG(QPoint, QPoint(2, 2)));
        QCOMPARE(texts.mid(0, 9), (QStringList{"1/2", "1/3", "1/4", "1/5", "1/6", "1/7", "1/8", "1/9", "1/10"}));
        // Counting from 0, 1/12 is entry 9 and 1/24 is entry 10, the one triggered above. After
        // 1/10 the list goes on with fractions related to the 24 beams.
        QCOMPARE(texts.mid(9, 5), (QStringList{"1/12", "1/24", "1/48", "1/72", "1/96"}));
        QCOMPARE(texts.last(), QStringLiteral("Add control to Touch view\tAlt+click"));
        // 1/24 is about 0.0417. Its neighbours 1/12 and 1/48 are more than 0.02 away, so a
        // tolerance of 0.001 can't accept the wrong entry.
        QVERIFY(qAbs(scene->phase() - 1.0f / 24) < 1e-3f);
        QCOMPARE(undoCount(), before + 1);
    }

    void dimmerMenuAllAndNone_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("bits");
        // 1023 is all ten feature bits, one for each checkable entry. Iris on adds bit 4 to the
        // bit 1 that the scenes start with, while None clears everything.
        QTest::newRow("All") << 0 << 1023;
        QTest::newRow("None") << 1 << 0;
        QTest::newRow("Iris on") << 5 << (4 | 1);
    }
    void dimmerMenuAllAndNone()
    {
        QFETCH(int, entry);
        QFETCH(int, bits);
        QList<CSceneLive *> scenes;
        for (int i = 0; i < 3; ++i) {
            scenes << addScene({CRackForScene::KindColor});
            scenes.last()->liveSettings().setDimmerFeatures(1);
        }
        // The last scene alone also has bit 8, so the selection is mixed and the check marks can
        // show how the menu treats it.
        scenes.last()->liveSettings().setDimmerFeatures(1 | 8);
        show(scenes);
        QVexDial *dial = panel()->dimmerDial()->dial();
        dial->setAttribute(Qt::WA_UnderMouse, true);
        QList<bool> checks;
        answerNextPopup(this, [&checks, entry](QMenu *menu) {
            for (QAction *action : menu->actions()) {
                if (action->isCheckable())
                    checks << action->isChecked();
            }
            menu->actions().at(entry)->trigger();
            menu->close();
        });
        QMetaObject::invokeMethod(dial, "customContextMenuRequested", Q_ARG(QPoint, QPoint(2, 2)));
        // The first and fourth of the ten marks are set, matching bits 1 and 8. Bit 8 is ticked
        // although the first two scenes lack it.
        QCOMPARE(checks, (QList<bool>{true, false, false, true, false, false, false, false, false, false}));
        QCOMPARE(scenes.first()->liveSettings().dimmerFeatures(), bits);
        QCOMPARE(scenes.at(1)->liveSettings().dimmerFeatures(), bits);
        // The choice applies to all three scenes. Bit 8 is masked out here because the last scene
        // started with it and the others didn't.
        QCOMPARE(scenes.last()->liveSettings().dimmerFeatures() & ~8, bits & ~8);
    }

    void touchLink_data()
    {
        QTest::addColumn<bool>("fullPage");
        QTest::newRow("room on the page") << false;
        QTest::newRow("full page") << true;
    }
    // Adds a touch control from the dial's menu, once with room on the page and once without. A
    // full page must give a warning and change nothing.
    void touchLink()
    {
        QFETCH(bool, fullPage);
        CSceneLive *scene = addScene({CRackForScene::KindColor});
        show({scene});
        // The touch page shows the project's first page once it knows it.
        if (project()->touchPageCount() == 0) {
            QTimerLocker lock("tst_QSceneProperties::touchLink");
            project()->appendTouchPage(project()->createTouchPage());
        }
        // The touch widget has to learn of the page before the menu entry is used, because new
        // controls go to the page it shows.
        window()->getTouchWidget()->OnUpdateView();
        CTouchPage *page = project()->touchPageAt(0);
        if (fullPage) {
            // One label of 40 by 20 cells from the top left corner fills the grid, leaving no room
            // for another control.
            CZentrovaTouchControl *wall = CZentrovaTouchControl::create(TouchControlLabel, page);
            wall->setGridPos(QPoint(0, 0));
            wall->setGridSize(QSize(40, 20));
            page->addControl(wall);
        }
        // Counted after the label is added, so the label isn't mistaken for a new control.
        const int controls = page ? page->controls().size() : 0;
        QString warning;
        if (fullPage) {
            // Registered only when a warning is expected. The text is read before OK is clicked,
            // since the click closes the dialog.
            answerNextModal(this, [&warning](QWidget *dialog) {
                if (auto *label = dialog->findChild<QLabel *>(QStringLiteral("DialogMessageLabel")))
                    warning = label->text();
                dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
            });
        }
        const int before = undoCount();
        QVexDial *dial = panel()->dimmerDial()->dial();
        dial->setAttribute(Qt::WA_UnderMouse, true);
        answerNextPopup(this, [](QMenu *menu) {
            // The last entry is the one that adds the control to the touch view, as the text check
            // in phaseMenuFor24Beams shows for the phase dial.
            menu->actions().last()->trigger();
            menu->close();
        });
        QMetaObject::invokeMethod(dial, "customContextMenuRequested", Q_ARG(QPoint, QPoint(2, 2)));
        // The page is looked up again after the action instead of relying on the pointer taken
        // before it.
        page = project()->touchPageAt(0);
        QVERIFY(page);
        if (fullPage) {
            QCOMPARE(warning, QStringLiteral("No space available on current touch page."));
            QCOMPARE(undoCount(), before);
            QCOMPARE(page->controls().size(), controls);
        } else {
            QVERIFY(warning.isEmpty());
            QCOMPARE(undoCount(), before + 1);
            QCOMPARE(page->controls().size(), controls + 1);
            // The new control is appended at the end of the page's list and takes its name from
            // the dial it was made from.
            QCOMPARE(page->controls().last()->name(), QStringLiteral("DIMMER"));
        }
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file. It brings in the meta-object code through which QtTest finds the private slots.
SCENES_WINDOW_TEST_MAIN(tst_QSceneProperties)
#include "tst_QSceneProperties.moc"
