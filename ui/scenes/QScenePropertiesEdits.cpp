// What the scene properties' controls do to the selected scenes, their
// menus and touch links, and the refresh from the selection.

#include "QSceneProperties.h"

#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithSteps.h"
#include "CShow.h"
#include "CTriggerMappingControl.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "LiveSceneCommands.h"
#include "ProgramBeamSelectionCommands.h"
#include "QControlPanelWidget.h"
#include "QCustomComboBox.h"
#include "QElideLabel.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSceneEditingToolsView.h"
#include "QTMCIconButton.h"
#include "QTimerLocker.h"
#include "QVexDial.h"
#include "QVexIntEdit.h"
#include "QVexLabelDial.h"
#include "QTMCSlider.h"
#include "QVexSlider.h"
#include "QVexSliderWithText.h"
#include "QVexStyle.h"
#include "QVexTimeEdit.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "SceneCommands.h"
#include "StepsWindowAccess.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace {

// Null when no controller window is installed. The callers pass the result straight to the undo
// commands, so a command built here may be given a null view.
IUndoCommandView *scenePropertiesLiveView()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->liveSceneView() : nullptr;
}

void scenePropertiesMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

// Tests one bit of the lock index: 2 and 3 count as locked, 0 and 1 do not. Without an installed
// window nothing is locked.
bool scenePropertiesLocked()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && (window->lockIndex() & 2);
}

// Without a style instance this gives an invalid QColor, whose name() is "#000000", so callers can
// put the result into a style sheet either way.
QColor scenePropertiesStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor();
}

void scenePropertiesRefreshTools()
{
    IControllerWindow *window = IControllerWindow::installed();
    if (QSceneEditingToolsView *tools = window ? window->sceneTools() : nullptr)
        tools->updateView();
}

// Shows a time without the edit signalling a change, so a refresh from the selection is not taken
// for a user's edit and turned into an undo command. An invalid time is shown as 00:00.
void scenePropertiesSetTime(QVexTimeEdit *edit, const QTime &time)
{
    const QSignalBlocker blocker(edit);
    edit->setTime(time.isValid() ? time : QTime(0, 0));
}

// The dimmer menu's channel kinds, bit by bit.
const char *const ScenePropertiesDimmerKinds[] = {"Intensity", "Shutter/Strobe", "Iris",  "Frost", "Prism",
                                                  "Focus",     "Zoom",           "Gobo", "Color wheel", "Volume"};
// Ten set bits, 1023, one for each name in the array above. The array, this mask and the loop
// bound in onSceneDimmerMenu must change together.
constexpr int ScenePropertiesAllDimmerBits = (1 << 10) - 1;

} // namespace

// --- settings pushed as commands -----------------------------------------------------

void QSceneProperties::pushSettings(const QList<CSceneLive *> &scenes,
                                    const std::function<void(CLiveSettings &)> &change)
{
    if (scenes.isEmpty())
        return;
    // Holds one record per scene, in the order of the scenes, because the command takes the two as
    // parallel lists. The change runs once per scene in that same order, which
    // onSceneDivisionChanged relies on to hand out a different value to each.
    QList<SceneLiveProperties> properties;
    for (CSceneLive *scene : scenes) {
        // The change is applied to a local record, not to the scene. The new settings travel in
        // the command, so undo and redo own the edit.
        SceneLiveProperties copy = scene->getLiveProperties();
        change(copy.settings);
        properties << copy;
    }
    pushUndoCommand(new EditPXRSceneCommand(scenes, properties, nullptr, scenePropertiesLiveView()));
    scenePropertiesMarkModified();
}

void QSceneProperties::onPlayStartModeChanged(int index)
{
    // The index is stored as the play mode unchanged, and updateView looks up the button to check
    // by that same number. The ids in the starting mode group therefore have to equal the play
    // mode values.
    pushSettings(selectedScenes(), [index](CLiveSettings &settings) { settings.setPlayMode(index); });
}

void QSceneProperties::onDrivingModeChanged(int index)
{
    const QList<CSceneLive *> scenes = selectedScenes();
    if (scenes.isEmpty())
        return;
    CSceneLive *scene = scenes.first();
    // Only a single super scene that is being given a trigger takes its division from its own beat
    // count. This has to come before pushSettings, which reads the scene's live properties anew
    // and would otherwise build its record from the former division.
    if (scenes.size() == 1 && index != CLiveSettings::TriggerOff && scene->sceneType() == CSceneWithRack::TypeSuperScene)
        scene->liveSettings().setPlayDivision(float(superSceneBeats(scene)));
    // Each change of driving mode also puts the speed of all the selected scenes to 0.5, including
    // a change to TriggerOff.
    pushSettings(scenes, [index](CLiveSettings &settings) {
        settings.setPlayTrigger(index);
        settings.setSpeed(0.5f);
    });
}

void QSceneProperties::onSceneLineEditDivisionChanging(int value)
{
    // Values from 1 to 10000 are accepted; 0 and 10001 are dropped without a command. The upper
    // limit is the same as in onSceneDivisionChanged.
    if (value <= 0 || value > 10000)
        return;
    pushSettings(selectedScenes(), [value](CLiveSettings &settings) { settings.setPlayDivision(float(value)); });
}

void QSceneProperties::onSceneLineEditDivisionChanged()
{
    // By Qt's undo convention an id of -1 means that a command does not merge. Setting it on the
    // last command closes the run of changes made while typing, so the next edit starts an undo
    // step of its own.
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
}

void QSceneProperties::onSceneDivisionChanged()
{
    const QList<CSceneLive *> scenes = selectedScenes();
    if (scenes.isEmpty())
        return;
    // One slot serves both buttons and tells them apart by sender(). A call that comes from
    // neither of them, such as a direct one, changes nothing.
    const bool doubling = sender() == m_multiplyDivisionButton;
    if (!doubling && sender() != m_divideDivisionButton)
        return;
    // All the results are worked out and checked before anything is pushed, so the edit applies to
    // the whole selection or not at all. Doubling 4 and 6000 gives 8 and 12000; the second is out
    // of range, so the first scene keeps its 4 too.
    QList<float> divisions;
    for (const CSceneLive *scene : scenes) {
        const float d = scene->liveSettings().playDivision();
        const float result = doubling ? d + d : d * 0.5f;
        // Written as a negated comparison so that NaN is refused as well, since it compares false
        // with everything. Exactly 10000 passes, and so do fractions: halving 1 stores 0.5, which
        // the division field shows rounded.
        if (!(result > 0.0f) || result > 10000.0f)
            return;
        divisions << result;
    }
    // The counter is shared by reference between the calls, so the first scene gets the first
    // division and so on. Capturing locals by reference works because pushSettings runs the change
    // before it returns.
    int i = 0;
    pushSettings(scenes, [&divisions, &i](CLiveSettings &settings) { settings.setPlayDivision(divisions.at(i++)); });
}

void QSceneProperties::onFadeSpeedChanged(float value)
{
    // Applies to the current scene alone, whereas changeFade and pushSettings work on the whole
    // selection.
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    SceneLiveProperties properties = scene->getLiveProperties();
    properties.settings.setFadeSpeed(value);
    pushUndoCommand(new EditPXRSceneCommand(scene, properties, nullptr, scenePropertiesLiveView()));
    scenePropertiesMarkModified();
}

void QSceneProperties::changeFade(bool fadeIn, const QTime &time)
{
    const QList<CSceneLive *> scenes = selectedScenes();
    if (scenes.isEmpty())
        return;
    // Target and record at the same index belong together. The fades live in the scene's own
    // properties rather than in its live settings, hence a different command and record type from
    // those in pushSettings.
    QList<CScene *> targets;
    QList<SSceneProperties> records;
    for (CSceneLive *scene : scenes) {
        // The conditional below yields the field itself, not its value, so the assignment writes
        // to whichever of the two fades was chosen and leaves the other as read from the scene.
        SSceneProperties record = scene->getProperties();
        (fadeIn ? record.fadeInTime : record.fadeOutTime) = VEXTime::fromQTime(time);
        targets << scene;
        records << record;
    }
    pushUndoCommand(new ChangeSceneCommand(targets, records, nullptr, scenePropertiesLiveView()));
    scenePropertiesMarkModified();
}

void QSceneProperties::onFadeInTimeChanged(const QTime &time)
{
    changeFade(true, time);
}

void QSceneProperties::onFadeOutTimeChanged(const QTime &time)
{
    changeFade(false, time);
}

void QSceneProperties::onDurationChanged(const QTime &time)
{
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    auto *command = new ChangeSceneDurationCommand(scene, VEXTime::fromQTime(time), nullptr, scenePropertiesLiveView());
    // The control panel is hooked up to the command before the push, so it is already connected
    // when the command is handed over. Without a window or a panel the command is pushed all the
    // same.
    IControllerWindow *window = IControllerWindow::installed();
    if (window && window->controlPanel())
        connectUpdateView(command, window->controlPanel());
    pushUndoCommand(command);
    scenePropertiesMarkModified();
}

void QSceneProperties::changePhase(bool phaseIn, const QTime &time)
{
    const QList<CSceneLive *> scenes = selectedScenes();
    if (scenes.isEmpty())
        return;
    // Gathers the beam selection change and the phase edit under one parent, so that the user
    // undoes both in a single step. Only this group is pushed; its children are never pushed by
    // themselves.
    auto *group = new QVexGroupUndoCommand(IControllerWindow::installed());
    group->setText(phaseIn ? tr("Change Phase In") : tr("Change Phase Out"));
    // The interval runs over the beams the user has selected, in their order.
    const CShow *show = CShow::instance();
    // Created ahead of the phase edit so that it comes first in the group. With no beams selected
    // in the show, the scenes keep their own selection and the group holds the phase edit alone.
    if (show && !show->currentBeamSelection().isEmpty())
        new ChangeBeamSelectionOfSceneCommand(scenes, show->currentBeamSelection(), nullptr, group);
    QList<SceneLiveProperties> properties;
    for (CSceneLive *scene : scenes) {
        SceneLiveProperties copy = scene->getLiveProperties();
        if (phaseIn)
            copy.settings.setPhaseIn(VEXTime::fromQTime(time));
        else
            copy.settings.setPhaseOut(VEXTime::fromQTime(time));
        properties << copy;
    }
    // The pointer is not kept, because passing the group as parent is what attaches the command to
    // it.
    new EditPXRSceneCommand(scenes, properties, group, scenePropertiesLiveView());
    pushUndoCommand(group);
}

void QSceneProperties::onPhaseInTimeChanged(const QTime &time)
{
    changePhase(true, time);
}

void QSceneProperties::onPhaseOutTimeChanged(const QTime &time)
{
    changePhase(false, time);
}

// --- dials -------------------------------------------------------------------------------

void QSceneProperties::onDialPressed()
{
    // Remembers the live state from before the drag. The list holds one entry at most, and its
    // being non-empty is what tells writeDialValue that a drag is under way. With no current scene
    // it stays empty.
    m_dragStartProperties.clear();
    if (CSceneLive *scene = currentScene())
        m_dragStartProperties << scene->getLiveProperties();
}

void QSceneProperties::onDialReleased()
{
    CSceneLive *scene = currentScene();
    if (scene && !m_dragStartProperties.isEmpty()) {
        // The order matters. The dragged state is saved first, then the scene is put back to its
        // state at the press, so the command is created with the scene as it was before the drag.
        // For a dimmer dragged from 0.2 to 0.8, the scene returns to 0.2 and the command carries
        // 0.8.
        const SceneLiveProperties final = scene->getLiveProperties();
        scene->setLiveProperties(m_dragStartProperties.first());
        pushUndoCommand(new EditPXRSceneCommand(QList<CSceneLive *>{scene}, QList<SceneLiveProperties>{final}, nullptr,
                                                scenePropertiesLiveView()));
        scenePropertiesMarkModified();
    }
    // Cleared even when there was nothing to push. A leftover entry would make later changes look
    // like part of a drag, and they would be written without an undo step.
    m_dragStartProperties.clear();
}

void QSceneProperties::writeDialValue(const std::function<void(CSceneLive *)> &write)
{
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    // During a drag the value goes straight to the scene, so the output follows the dial without a
    // command for each movement. onDialReleased later turns the whole drag into one undo step.
    if (!m_dragStartProperties.isEmpty()) {
        write(scene);
        return;
    }
    // A change outside a drag is wrapped in its own press and release, which gives it the same
    // before and after handling and one undo step of its own.
    onDialPressed();
    write(scene);
    onDialReleased();
}

void QSceneProperties::onSceneDimmerChanged(double value)
{
    writeDialValue([value](CSceneLive *scene) { scene->liveSettings().setDimmer(float(value)); });
}

void QSceneProperties::onSceneSpeedChanged(double value)
{
    writeDialValue([value](CSceneLive *scene) { scene->liveSettings().setSpeed(float(value)); });
    // Comes after the write so that the tip shows the text for the new speed.
    showSpeedText();
}

void QSceneProperties::onScenePhaseChanged(double value)
{
    // Phase and size are set through the scene itself, not through liveSettings() as dimmer and
    // speed are.
    writeDialValue([value](CSceneLive *scene) { scene->setPhase(float(value)); });
}

void QSceneProperties::onSceneSizeChanged(double value)
{
    writeDialValue([value](CSceneLive *scene) { scene->setSize(float(value)); });
}

void QSceneProperties::showSpeedText()
{
    if (CSceneLive *scene = currentScene())
        m_speedDial->dial()->showTipText(scene->speedText());
}

bool QSceneProperties::eventFilter(QObject *watched, QEvent *event)
{
    // The filter only watches the speed dial, and only while it is enabled. It swallows nothing:
    // every event goes on to the base class, so the dial still handles its own mouse input.
    if (watched == m_speedDial->dial() && m_speedDial->dial()->isEnabled()) {
        switch (event->type()) {
        case QEvent::Enter:
            showSpeedText();
            break;
        case QEvent::MouseMove:
            // Plain hovering keeps the text shown on entry; the text is rewritten on movement only
            // while the dial is being turned.
            if (m_speedDial->dial()->isSliderDown())
                showSpeedText();
            break;
        case QEvent::Leave:
            m_speedDial->dial()->showTipText(QString());
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- playback ---------------------------------------------------------------------------

void QSceneProperties::onPlayingModeChanged(int index)
{
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    CLiveSettings &settings = scene->liveSettings();
    // Index 0 plays backwards, 1 forwards and 2 back and forth. Index 2 also stores direction 1,
    // so the direction alone cannot tell forwards from back and forth; refreshOne therefore looks
    // at the bounce mode first. The change goes directly to the live settings, without an undo
    // command.
    settings.setBounceMode(index == 2);
    settings.setPlayDirection(index == 0 ? -1 : 1);
    if (QAbstractButton *checked = m_playModeGroup->checkedButton()) {
        // Colour 17 stands for a playing scene and 16 for one that is not, the same pair that
        // refreshOne and onTimerUpdate use.
        const QColor color = scenePropertiesStyleColor(scene->isPlaying() ? 17 : 16);
        checked->setStyleSheet(QStringLiteral("QAdvancedPushButton:checked{background-color: %0;}").arg(color.name()));
    }
}

void QSceneProperties::onPauseButtonToggled(bool checked)
{
    if (CSceneLive *scene = currentScene())
        scene->setPause(checked);
}

void QSceneProperties::onPreviousDivisionButtonClicked()
{
    QTimerLocker lock("QEditorProperties::onPreviousDivisionButtonClicked ");
    if (CSceneLive *scene = currentScene()) {
        scene->previousDivision();
        if (IControllerWindow *window = IControllerWindow::installed())
            window->requestViewUpdate();
    }
}

void QSceneProperties::onNextDivisionButtonClicked()
{
    QTimerLocker lock("QEditorProperties::onNextDivisionButtonClicked ");
    if (CSceneLive *scene = currentScene()) {
        scene->nextDivision();
        if (IControllerWindow *window = IControllerWindow::installed())
            window->requestViewUpdate();
    }
}

void QSceneProperties::onTimeSliderPressed()
{
    // While this is set, onTimerUpdate leaves the slider's handle to the user and keeps the slider
    // enabled.
    m_sliderDragging = true;
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    // Records whether the pause is the slider's own doing. A scene that was already paused gives
    // false here, so onTimeSliderReleased does not start it again.
    m_pausedBySlider = scene->isPlaying() && !scene->isPaused();
    if (m_pausedBySlider)
        scene->setPause(true);
}

void QSceneProperties::onTimeSliderChanged(int value)
{
    QTimerLocker lock("QEditorProperties::onTimeSliderChanged ");
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    // The slider counts in engine ticks, matching the range that onTimerUpdate gives it. Code that
    // moves the handle for display must block the slider's signals, or it could end up seeking the
    // scene.
    scene->seek(VEXTime::fromEngineTicks(value));
    if (scene->sceneType() == CSceneWithRack::TypeSteps) {
        // A missing rack, or one of another class, gives null and thus index -1. The index test
        // below then stops before the null rack is used, and the step list stays empty.
        auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        const int index = rack ? rack->currentStepIndex() : -1;
        QList<CStep *> steps;
        if (index >= 0 && rack->step(index))
            steps << rack->step(index);
        IControllerWindow *window = IControllerWindow::installed();
        // Dragging within one step yields the same list again and again, so the window is told
        // only when the step under the handle differs from its selection. An empty list clears a
        // selection that was there.
        if (window && steps != window->selectedSteps())
            window->onStepSelectionChanged(steps);
    } else if (scene->sceneType() == CSceneWithRack::TypeSuperScene) {
        scenePropertiesRefreshTools();
    }
}

void QSceneProperties::onTimeSliderReleased()
{
    m_sliderDragging = false;
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    // Resumes only a scene that onTimeSliderPressed paused.
    if (m_pausedBySlider)
        scene->setPause(false);
    m_timeSlider->updateHandle();
    if (scene->sceneType() == CSceneWithRack::TypeSuperScene)
        scenePropertiesRefreshTools();
}

// --- menus and touch links ------------------------------------------------------------------

void QSceneProperties::linkDialToTouch(QVexDial *dial)
{
    IControllerWindow *window = IControllerWindow::installed();
    if (!window || !dial)
        return;
    CZentrovaTouchControl *touch = window->createTouchControl(4);
    if (!touch)
        return;
    // The name comes from a dynamic property that has to be set on the dial beforehand; otherwise
    // the control gets an empty name.
    touch->setName(dial->property("TouchName").toString());
    // A dial can be a mapping control itself, or be wrapped by one of the entries in m_mappings.
    // The cast tries the first case, and the search by widget covers the second.
    auto *control = dynamic_cast<CTriggerMappingControl *>(dial);
    if (!control) {
        for (const auto &mapping : m_mappings) {
            if (mapping->widget() == dial)
                control = mapping.get();
        }
    }
    if (control)
        window->linkTouchControl(touch, control);
}

void QSceneProperties::onSceneDimmerMenu(QPoint pos)
{
    auto *dial = qobject_cast<QVexDial *>(sender());
    const QList<CSceneLive *> scenes = selectedScenes();
    // Besides needing a selection, the menu opens only when a dial sent the request and the mouse
    // is over that dial.
    if (!dial || !dial->underMouse() || scenes.isEmpty() || !scenes.last())
        return;
    // The check marks show the last selected scene only, while the actions below change every
    // selected scene.
    const int bits = scenes.last()->liveSettings().dimmerFeatures();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("SceneDimmerMenu"));
    // All and None touch just the ten listed bits and keep any higher ones. A value of 1029, which
    // is 1024 + 5, becomes 2047 with All and 1024 with None.
    connect(menu->addAction(tr("All")), &QAction::triggered, this, [=] {
        for (CSceneLive *scene : scenes)
            scene->liveSettings().setDimmerFeatures(scene->liveSettings().dimmerFeatures() | ScenePropertiesAllDimmerBits);
    });
    connect(menu->addAction(tr("None")), &QAction::triggered, this, [=] {
        for (CSceneLive *scene : scenes)
            scene->liveSettings().setDimmerFeatures(scene->liveSettings().dimmerFeatures() & ~ScenePropertiesAllDimmerBits);
    });
    menu->addSeparator();
    for (int i = 0; i < 10; ++i) {
        const int bit = 1 << i;
        QAction *action = menu->addAction(tr(ScenePropertiesDimmerKinds[i]));
        action->setCheckable(true);
        action->setChecked(bits & bit);
        connect(action, &QAction::triggered, this, [scenes, bit](bool on) {
            for (CSceneLive *scene : scenes) {
                // Each scene's value is read again when the action fires, so only the chosen bit
                // changes and the scenes keep their other differences. Switching on bit 4 turns 3
                // and 8 into 7 and 12.
                const int now = scene->liveSettings().dimmerFeatures();
                scene->liveSettings().setDimmerFeatures(on ? now | bit : now & ~bit);
            }
        });
    }
    menu->addSeparator();
    // Becomes null if the dial is destroyed while the menu is open, and linkDialToTouch returns
    // early on null.
    QPointer<QVexDial> source(dial);
    connect(menu->addAction(tr("Add to Touch view\tAlt+click")), &QAction::triggered, this,
            [this, source] { linkDialToTouch(source); });
    // Blocks in a nested event loop until the menu closes, so the menu can be handed over for
    // deletion right after.
    menu->exec(dial->mapToGlobal(pos));
    menu->deleteLater();
}

void QSceneProperties::onScenePhaseMenu(QPoint pos)
{
    auto *dial = qobject_cast<QVexDial *>(sender());
    if (!dial || !dial->underMouse())
        return;
    // The group outlives its menu because onPhaseContextMenu looks the chosen action up in it, so
    // the old one is removed only when the next menu is built. Its actions are its children and go
    // with it.
    delete m_phaseMenuGroup;
    m_phaseMenuGroup = new QActionGroup(this);
    m_phaseMenuValues.clear();
    // Adds the value and the action together, so both lists share their indexes. An action put
    // into the group by any other route would shift the values that onPhaseContextMenu picks.
    const auto add = [this](int n, float value) {
        m_phaseMenuValues << value;
        m_phaseMenuGroup->addAction(QStringLiteral("1/%1").arg(n));
    };
    for (int n = 2; n <= 10; ++n)
        add(n, 1.0f / float(n));
    CSceneLive *scene = currentScene();
    if (scene && scene->rack(0)) {
        const int c = scene->rack(0)->beamSelection().count();
        if (c > 0) {
            // Beyond the fixed 1/2 to 1/10, offers the divisors of the beam count above 10, and
            // then two, three and four times the count. For 24 beams this adds 1/12 and 1/24, then
            // 1/48, 1/72 and 1/96.
            for (int j = 11; j <= c; ++j) {
                if (c % j == 0)
                    add(j, 1.0f / float(j));
            }
            for (int k = 2; k <= 4; ++k)
                add(k * c, 1.0f / float(k * c));
        }
    }
    connect(m_phaseMenuGroup, &QActionGroup::triggered, this, &QSceneProperties::onPhaseContextMenu);
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("ScenePhaseMenu"));
    // The menu only shows these actions; the group still owns them, so deleting the menu leaves
    // them in place.
    menu->addActions(m_phaseMenuGroup->actions());
    menu->addSeparator();
    QPointer<QVexDial> source(dial);
    QAction *touch = menu->addAction(tr("Add control to Touch view\tAlt+click"));
    IControllerWindow *window = IControllerWindow::installed();
    // Stricter than scenePropertiesLocked: any non-zero lock index disables this entry, including
    // 1, which leaves the edit fields usable.
    touch->setEnabled(!window || window->lockIndex() == 0);
    connect(touch, &QAction::triggered, this, [this, source] { linkDialToTouch(source); });
    menu->exec(dial->mapToGlobal(pos));
    menu->deleteLater();
}

void QSceneProperties::onPhaseContextMenu(QAction *action)
{
    const int index = m_phaseMenuGroup ? m_phaseMenuGroup->actions().indexOf(action) : -1;
    if (index < 0 || index >= m_phaseMenuValues.size())
        return;
    // Sets the dial rather than the scene, and leaves the dial's signals on, unlike the refresh
    // code.
    m_phaseDial->setFloatValue(m_phaseMenuValues.at(index));
}

// --- refresh ----------------------------------------------------------------------------

void QSceneProperties::updateView()
{
    const QList<CSceneLive *> scenes = selectedScenes();
    const bool locked = scenePropertiesLocked();
    const bool fadesOn = !scenes.isEmpty() && !locked;
    for (QWidget *widget : {static_cast<QWidget *>(m_fadeInLabel), static_cast<QWidget *>(m_fadeInEdit),
                            static_cast<QWidget *>(m_fadeOutLabel), static_cast<QWidget *>(m_fadeOutEdit),
                            static_cast<QWidget *>(m_fadeSpeedLabel), static_cast<QWidget *>(m_fadeSpeedSlider)})
        widget->setEnabled(fadesOn);

    if (scenes.isEmpty()) {
        refreshEmpty();
    } else {
        // A single static scene in the selection is enough to turn off the starting mode and
        // division controls for all of it.
        bool racks = true;
        for (const CSceneLive *scene : scenes)
            racks = racks && scene->sceneType() != CSceneWithRack::TypeStatic;
        // With several scenes selected, the fields that stay in use show the values of the last
        // one.
        const CSceneLive *last = scenes.last();
        const CLiveSettings &settings = last->liveSettings();
        const bool startOn = racks && !locked;
        m_startingModeLabel->setEnabled(startOn);
        for (QAbstractButton *button : m_startingModeGroup->buttons())
            button->setEnabled(startOn);
        // Rests on the last scene's trigger, even if others in the selection differ. The step
        // buttons below follow it without regard to the lock.
        const bool beatDriven = racks && settings.playTrigger() != CLiveSettings::TriggerOff;
        for (QWidget *widget : {static_cast<QWidget *>(m_divisionLabel), static_cast<QWidget *>(m_divisionEdit),
                                static_cast<QWidget *>(m_multiplyDivisionButton),
                                static_cast<QWidget *>(m_divideDivisionButton)})
            widget->setEnabled(beatDriven && !locked);
        m_previousDivisionButton->setEnabled(beatDriven);
        m_nextDivisionButton->setEnabled(beatDriven);

        // Has to run after the enabling above, because refreshSeveral takes part of it back: the
        // division field and the step buttons go off for several scenes, while the doubling and
        // halving buttons stay available.
        if (scenes.size() == 1)
            refreshOne(scenes.first(), locked);
        else
            refreshSeveral();

        {
            const QSignalBlocker blocker(m_startingModeGroup);
            // refreshEmpty drops exclusivity to clear the group, so it is restored here before a
            // button is checked.
            m_startingModeGroup->setExclusive(true);
            if (QAbstractButton *button = m_startingModeGroup->button(settings.playMode()))
                button->setChecked(true);
        }
        {
            const QSignalBlocker blocker(m_drivingModeCombo);
            m_drivingModeCombo->setCurrentIndex(settings.playTrigger());
        }
        {
            const QSignalBlocker blocker(m_divisionEdit);
            const QSignalBlocker sliderBlocker(m_timeSlider);
            if (settings.playTrigger() == CLiveSettings::TriggerOff)
                m_divisionEdit->setText(QStringLiteral("--"));
            else
                m_divisionEdit->setText(QString::number(qRound(settings.playDivision())));
        }
        // The slider gets one division per beat, capped at 50: a division of 4 gives 4, and 128
        // gives 50. Zero is used when no trigger drives the scene.
        m_timeSliderDivisions = beatDriven ? qMin(50, qRound(settings.playDivision())) : 0;
        m_timeSlider->setDivisions(m_timeSliderDivisions);
        scenePropertiesSetTime(m_fadeInEdit, last->getProperties().fadeInTime.toQTime());
        scenePropertiesSetTime(m_fadeOutEdit, last->getProperties().fadeOutTime.toQTime());
        m_fadeSpeedSlider->blockSignals(true);
        m_fadeSpeedSlider->setFloatValue(settings.fadeSpeed());
        m_fadeSpeedSlider->blockSignals(false);
        scenePropertiesSetTime(m_phaseInEdit, settings.phaseIn().toQTime());
        scenePropertiesSetTime(m_phaseOutEdit, settings.phaseOut().toQTime());
        const CShow *show = CShow::instance();
        // The phase times need beams to run over: either a selection in the show, which
        // changePhase would assign to the scenes, or the last scene's own.
        const bool beams = (show && !show->currentBeamSelection().isEmpty())
            || !last->beamSelection().isEmpty();
        m_phaseInEdit->setEnabled(beams);
        m_phaseOutEdit->setEnabled(beams);
        // Narrows the enabling done at the top, so it is skipped while locked, where it could
        // switch the slider back on. Both fades have to convert to a non-null QTime.
        if (!locked)
            m_fadeSpeedSlider->setEnabled(!last->getProperties().fadeInTime.toQTime().isNull()
                                          && !last->getProperties().fadeOutTime.toQTime().isNull());
    }

    CSceneLive *scene = currentScene();
    // Runs for every kind of selection, the empty one included, so that no control keeps a former
    // scene as its target.
    const CTriggerTarget target = CTriggerTarget::fromScene(scene);
    for (const auto &mapping : m_mappings)
        mapping->setActionTarget(target);
    m_timeSlider->setActionTarget(target);
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial}) {
        if (auto *control = dynamic_cast<CTriggerMappingControl *>(dial->dial()))
            control->setActionTarget(target);
    }
    for (QTMCIconButton *button : {m_pauseButton, m_previousDivisionButton, m_nextDivisionButton,
                                   m_playBackwardsButton, m_playForwardsButton, m_backAndForthButton})
        button->setActionTarget(target);
}

void QSceneProperties::refreshEmpty()
{
    m_phaseInEdit->setEnabled(false);
    m_phaseOutEdit->setEnabled(false);
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial})
        dial->setEnabled(false);
    // Matches the stopped colour set below, so that a playing scene selected next is noticed as a
    // change.
    m_lastPlaying = false;
    m_timeSlider->setEnabled(false);
    {
        const QSignalBlocker blocker(m_timeSlider);
        m_timeSlider->setValue(0);
    }
    m_positionLabel->setText(QString());
    m_lengthLabel->hide();
    m_previousDivisionButton->setEnabled(false);
    m_pauseButton->setEnabled(false);
    {
        const QSignalBlocker blocker(m_pauseButton);
        m_pauseButton->setChecked(false);
    }
    const QColor stopped = scenePropertiesStyleColor(16);
    // m_playButtonColor remembers the last colour applied, which avoids rebuilding the style
    // sheets when nothing differs.
    if (m_playButtonColor != stopped)
        restylePlayButtons(stopped);
    for (QWidget *widget :
         {static_cast<QWidget *>(m_nextDivisionButton), static_cast<QWidget *>(m_playBackwardsButton),
          static_cast<QWidget *>(m_playForwardsButton), static_cast<QWidget *>(m_backAndForthButton),
          static_cast<QWidget *>(m_pauseAtBeginningButton), static_cast<QWidget *>(m_playFromBeginningButton),
          static_cast<QWidget *>(m_playFromLastPositionButton), static_cast<QWidget *>(m_drivingModeLabel),
          static_cast<QWidget *>(m_drivingModeCombo), static_cast<QWidget *>(m_divisionLabel),
          static_cast<QWidget *>(m_divisionEdit), static_cast<QWidget *>(m_multiplyDivisionButton),
          static_cast<QWidget *>(m_divideDivisionButton), static_cast<QWidget *>(m_startingModeLabel)})
        widget->setEnabled(false);
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial}) {
        dial->dial()->setAccentColor(scenePropertiesStyleColor(34));
        // Blocked so that going back to the default value is not written to a scene as if the user
        // had turned the dial.
        const QSignalBlocker blocker(dial->dial());
        dial->dial()->resetToDefault();
    }
    for (QButtonGroup *group : {m_playModeGroup, m_startingModeGroup}) {
        const QSignalBlocker blocker(group);
        // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity
        // has to go first. updateView and refreshOne turn it on again.
        group->setExclusive(false);
        if (QAbstractButton *checked = group->checkedButton())
            checked->setChecked(false);
    }
    {
        const QSignalBlocker blocker(m_drivingModeCombo);
        m_drivingModeCombo->setCurrentIndex(-1);
    }
    {
        const QSignalBlocker blocker(m_divisionEdit);
        m_divisionEdit->setText(QString());
    }
    m_timeSliderDivisions = 0;
    m_timeSlider->setDivisions(0);
    m_durationLabel->setEnabled(false);
    m_durationEdit->setEnabled(false);
    for (QVexTimeEdit *edit : {m_fadeInEdit, m_fadeOutEdit, m_durationEdit, m_phaseInEdit, m_phaseOutEdit})
        scenePropertiesSetTime(edit, QTime(0, 0));
}

void QSceneProperties::refreshOne(CSceneLive *scene, bool locked)
{
    const int kind = scene->sceneType();
    const bool racks = kind != CSceneWithRack::TypeStatic;
    const bool super = kind == CSceneWithRack::TypeSuperScene;
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial})
        dial->setEnabled(true);
    m_playForwardsButton->setEnabled(racks);
    // Super scenes can only be played forwards, so both other modes stay off for them.
    m_playBackwardsButton->setEnabled(racks && !super);
    m_backAndForthButton->setEnabled(racks && !super);
    m_drivingModeLabel->setEnabled(racks && !locked);
    m_drivingModeCombo->setEnabled(racks && !locked);

    const QColor color = scene->color();
    m_timeSlider->setValueColors(color, scenePropertiesStyleColor(39));
    // The label's style sheet is rewritten only when the colour really changes, since this refresh
    // can run often with the same scene.
    if (color != m_sceneColor) {
        m_sceneColor = color;
        m_positionLabel->setStyleSheet(QStringLiteral("QLabel { color : %0; }").arg(color.name()));
    }
    const CLiveSettings &settings = scene->liveSettings();
    // Values and dials are paired by position, so both arrays must keep the same order.
    // onTimerUpdate repeats the pairing.
    const float values[] = {settings.dimmer(), settings.speed(), scene->phase(), settings.size()};
    const QVexLabelDial *dials[] = {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial};
    for (int i = 0; i < 4; ++i) {
        dials[i]->dial()->setAccentColor(color);
        const QSignalBlocker blocker(dials[i]->dial());
        dials[i]->dial()->setFloatValue(values[i]);
    }
    if (m_speedDial->dial()->underMouse())
        showSpeedText();

    // Depends on a rack actually being present, while the flag above goes by the scene's type
    // alone.
    const bool hasRack = scene->rack(0) != nullptr;
    m_pauseButton->setEnabled(hasRack);
    m_lengthLabel->setVisible(hasRack);
    m_durationLabel->setEnabled(hasRack && !locked);
    m_durationEdit->setEnabled(hasRack && !locked);
    // Super scenes always show hours. A scene with steps does so from one hour on: 3600000 ms
    // shows them, 3599999 does not.
    const bool hours = super || (kind == CSceneWithRack::TypeSteps && scene->duration().msecs() >= 3600000);
    m_durationEdit->setHoursVisible(hours);
    scenePropertiesSetTime(m_durationEdit, racks ? scene->duration().toQTime() : QTime(0, 0));

    // Stays in force until the function ends, through the early return too, so checking a button
    // here does not come back as a change of playing mode.
    const QSignalBlocker blocker(m_playModeGroup);
    if (racks) {
        m_playModeGroup->setExclusive(true);
        bool checkedNow = false;
        // Bounce mode is tested before direction because back and forth also stores direction 1.
        // The button ids match onPlayingModeChanged: 0 backwards, 1 forwards.
        if (settings.bounceMode()) {
            if (!m_backAndForthButton->isChecked()) {
                m_backAndForthButton->setChecked(true);
                checkedNow = true;
            }
        } else if (settings.playDirection() == 1) {
            if (m_playModeGroup->checkedId() != 1) {
                m_playForwardsButton->setChecked(true);
                checkedNow = true;
            }
        } else if (settings.playDirection() == -1 && m_playModeGroup->checkedId() != 0) {
            m_playBackwardsButton->setChecked(true);
            checkedNow = true;
        }
        if (m_pauseButton->isChecked() != scene->isPaused()) {
            const QSignalBlocker pauseBlocker(m_pauseButton);
            m_pauseButton->setChecked(scene->isPaused());
        } else if (!checkedNow && scene->isPlaying() == m_lastPlaying) {
            return;
        }
        m_lastPlaying = scene->isPlaying();
        const QColor playColor = scenePropertiesStyleColor(m_lastPlaying ? 17 : 16);
        // A newly checked button forces the restyle even when the colour is the same as last time.
        if (playColor != m_playButtonColor || checkedNow)
            restylePlayButtons(playColor);
    } else {
        // A static scene has no playing mode, so exclusivity is lifted to let every button be
        // unchecked.
        m_playModeGroup->setExclusive(false);
        for (QAbstractButton *button : m_playModeGroup->buttons())
            button->setChecked(false);
        const QSignalBlocker pauseBlocker(m_pauseButton);
        m_pauseButton->setChecked(false);
    }
}

void QSceneProperties::refreshSeveral()
{
    m_lastPlaying = false;
    for (QVexLabelDial *dial : {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial})
        dial->setEnabled(false);
    m_drivingModeLabel->setEnabled(false);
    m_drivingModeCombo->setEnabled(false);
    m_drivingModeCombo->setToolTip(QString());
    m_timeSlider->setEnabled(false);
    {
        // Without the block, moving the handle to 0 could reach onTimeSliderChanged and seek the
        // current scene to its start.
        const QSignalBlocker blocker(m_timeSlider);
        m_timeSlider->setValue(0);
    }
    m_positionLabel->setText(QString());
    for (QWidget *widget : {static_cast<QWidget *>(m_previousDivisionButton),
                            static_cast<QWidget *>(m_nextDivisionButton),
                            static_cast<QWidget *>(m_playBackwardsButton), static_cast<QWidget *>(m_pauseButton)})
        widget->setEnabled(false);
    {
        const QSignalBlocker blocker(m_pauseButton);
        m_pauseButton->setChecked(false);
    }
    // Takes back the enabling that updateView did just before, since one typed division is not
    // offered for several scenes.
    m_divisionEdit->setEnabled(false);
    const QColor stopped = scenePropertiesStyleColor(16);
    if (m_playButtonColor != stopped)
        restylePlayButtons(stopped);
    m_playForwardsButton->setEnabled(false);
    m_backAndForthButton->setEnabled(false);
    m_lengthLabel->hide();
    m_durationLabel->setEnabled(false);
    m_durationEdit->setEnabled(false);
    scenePropertiesSetTime(m_durationEdit, QTime(0, 0));
}

void QSceneProperties::onTimerUpdate()
{
    // Hidden, it shows nothing to refresh: the selection is not copied out
    // of the main window on every tick.
    if (!isVisible())
        return;
    CSceneLive *scene = currentScene();
    if (!scene)
        return;
    if (scene->isPlaying() != m_lastPlaying) {
        m_lastPlaying = scene->isPlaying();
        const QColor color = scenePropertiesStyleColor(m_lastPlaying ? 17 : 16);
        if (color != m_playButtonColor)
            restylePlayButtons(color);
    }
    // Covers the rest of the function, range changes included. Otherwise each tick's own handle
    // movement could come back as a seek.
    const QSignalBlocker blocker(m_timeSlider);
    m_timeSlider->setFillFromMaximum(false);
    m_timeSlider->setEnabled(m_sliderDragging || scene->rack(0) != nullptr);
    const VEXTime duration = scene->duration();
    const int ticks = duration.ticks();
    // The range runs from 0 to ticks - 1, so a length of 1000 ticks has a maximum of 999. It is
    // reset only when the length changed.
    if (ticks != m_timeSlider->maximum() + 1) {
        m_timeSlider->setRange(0, ticks - 1);
        m_timeSlider->updateHandle();
    }
    int position = 0;
    if (scene->rack(0)) {
        if (ticks > 0) {
            position = scene->currentTime().ticks();
            // Wraps a time that has run past the end: with 1000 ticks, 2300 becomes 300. A time
            // equal to the length stays as it is, so the end reads as the end and not as 0.
            if (position > ticks)
                position %= ticks;
        }
        m_positionLabel->setText(VEXTime::fromEngineTicks(position).toString(false));
        m_lengthLabel->setText(duration.toString(false));
    } else {
        m_positionLabel->setText(QString());
    }
    // The labels above keep following the scene during a drag; only the handle is left alone.
    if (!m_sliderDragging) {
        const CLiveSettings &settings = scene->liveSettings();
        if (scene->rack(0)) {
            // Playing backwards without bouncing starts from the end, so position 0 is drawn at
            // the far right instead of the left.
            const bool atEnd = settings.playDirection() == -1 && !settings.bounceMode() && position == 0;
            m_timeSlider->setValue(atEnd ? ticks : position);
        } else {
            m_timeSlider->setValue(0);
        }
    }
    const CLiveSettings &settings = scene->liveSettings();
    const float values[] = {settings.dimmer(), settings.speed(), scene->phase(), settings.size()};
    const QVexLabelDial *dials[] = {m_dimmerDial, m_speedDial, m_phaseDial, m_sizeDial};
    for (int i = 0; i < 4; ++i) {
        // Lets the dials follow changes made elsewhere without writing them back. A dial being
        // dragged is not disturbed, because writeDialValue has already put its value into the
        // scene.
        const QSignalBlocker dialBlocker(dials[i]->dial());
        dials[i]->dial()->setFloatValue(values[i]);
    }
}
