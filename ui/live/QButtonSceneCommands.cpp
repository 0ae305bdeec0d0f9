/*
 * Carries out the commands of a scene button's strip menu and keys. Apart from the FX rack files,
 * they read their scenes from the shared selector through buttonSceneSelection, so one button acts
 * for the whole selection. Colour, rename, delete, duplicate and super scene creation gather their
 * data first, then push an undo command and mark the main window modified. Rename is spread over
 * two calls: onStartRenameScenes opens an editor and onRenameFinished applies its text, with
 * pRenameEditor as the state between them.
 */
#include "QButtonScene.h"

#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CZentrova5Project.h"
#include "FxRackPresetFile.h"
#include "LiveSceneCommands.h"
#include "LiveSceneReferences.h"
#include "LiveSuperSceneBeats.h"
#include "LiveWindowAccess.h"
#include "QColorListAction.h"
#include "QControlPanelWidget.h"
#include "QDialogMessage.h"
#include "QTimerLocker.h"
#include "QVexLineEdit.h"
#include "QVexPoolWait.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QtVexWord.h"
#include "SceneCommands.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

namespace {

// The number of scenes at which a bank counts as full. The menu, duplication and super scene
// creation each compare it with the bank's count.
constexpr int kButtonSceneMaxScenes = 1000;
// The sceneType() value that rules out Create Super Scene in the menu and makes the export to
// steps ask first.
constexpr int kButtonSceneSuperScene = 1;

// Empty both without a selector and with nothing selected, so callers need a single test. The list
// is returned by value: a caller can go on using it after the selector's own selection has
// changed.
QList<CSceneLive *> buttonSceneSelection()
{
    CSceneSelector *selector = LiveWindowAccess::sceneSelector();
    return selector ? selector->selectedScenes() : QList<CSceneLive *>();
}

void buttonSceneMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

// One line for each scene: A and B give "- A", "- B", each ended by a newline, so the text that
// follows starts on a line of its own.
QString buttonSceneNameLines(const QList<CSceneLive *> &scenes)
{
    QString lines;
    for (const CSceneLive *scene : scenes)
        lines += QStringLiteral("- ") + scene->name() + QLatin1Char('\n');
    return lines;
}

// The window must not be null. Both the mode and the blind flag have to match, so at most one of
// Edit and Edit Blind is checked in the menu.
bool buttonSceneEditing(const IControllerWindow *window, bool blind)
{
    return window->isEditMode() && window->isBlindEditMode() == blind;
}

// A second press of the same edit command leaves edit mode; otherwise the
// first selected scene is opened for editing in the asked mode.
void buttonSceneToggleEdit(bool blind)
{
    IControllerWindow *window = IControllerWindow::installed();
    if (!window)
        return;
    // Only the same kind of editing is left here. With normal editing on, a request for blind
    // editing does not match and goes on below, where it switches the mode instead of ending it.
    if (buttonSceneEditing(window, blind)) {
        window->setEditMode(false);
        return;
    }
    const QList<CSceneLive *> selection = buttonSceneSelection();
    if (selection.isEmpty())
        return;
    // The scene is handed over first, so it is already the edited one when edit mode goes on.
    window->setEditedScene(selection.first());
    window->setEditMode(true);
    window->setBlindEditMode(blind);
}

// Asks before deleting scenes that others still refer to; nothing to ask
// when no scene does.
bool buttonSceneConfirmReferenced(QWidget *parent, const QString &intro, const QList<CSceneLive *> &referrers)
{
    // An empty list counts as consent, and the short circuit then keeps the dialog from opening.
    return referrers.isEmpty()
           || QDialogMessage::question(parent, QButtonScene::tr("Warning!"),
                                       intro + QLatin1Char('\n') + buttonSceneNameLines(referrers)
                                           + QButtonScene::tr("Are you sure you want to delete them?"),
                                       QDialogButtonBox::Yes);
}

} // namespace

// Adds the entries first and settles what is enabled afterwards: the lock for all entries, then
// the separate rules for super scene and duplicate, which must not undo the lock.
QMenu *QButtonScene::createContextMenu()
{
    auto *menu = new QMenu(this);
    QAction *remove = menu->addAction(tr("Delete"), this, &QButtonScene::onDeleteScenes);
    remove->setShortcut(QKeySequence::Delete);
    QAction *rename = menu->addAction(tr("Rename"), this, &QButtonScene::onStartRenameScenes);
    // The shortcuts of the entries are matched by keyPressEvent, which handles the keys while no
    // menu is open. A key changed in one place has to be changed in the other.
    rename->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_R));
    QAction *duplicate = menu->addAction(tr("Duplicate"), this, &QButtonScene::onDuplicateScenes);
    duplicate->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_D));
    QAction *superScene = menu->addAction(tr("Create Super Scene"), this, &QButtonScene::onCreateSuperScenes);
    menu->addSeparator();
    IControllerWindow *window = IControllerWindow::installed();
    QAction *edit = menu->addAction(tr("Edit"), this, &QButtonScene::onEditScene);
    edit->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_E));
    edit->setCheckable(true);
    edit->setChecked(window && buttonSceneEditing(window, false));
    QAction *blind = menu->addAction(tr("Edit Blind"), this, &QButtonScene::onEditBlindScene);
    blind->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_B));
    blind->setCheckable(true);
    blind->setChecked(window && buttonSceneEditing(window, true));
    // Whether a context menu shows shortcuts depends on the platform and style, so it is asked for
    // on each action. The colour entry is added later and has no shortcut to show.
    for (QAction *action : menu->actions())
        action->setShortcutVisibleInContextMenu(true);
    menu->addSeparator();
    auto *colors = new QColorListAction(this);
    connect(colors, &QColorListAction::colorChanged, this, &QButtonScene::applyColorToSelection);
    menu->addAction(colors);
    // The colour entry is a child of the button, not of the menu. Without this connection each
    // opened menu would leave its entry behind for as long as the button lives.
    connect(menu, &QObject::destroyed, colors, &QObject::deleteLater);

    const bool locked = LiveWindowAccess::isControlLocked();
    if (locked) {
        for (QAction *action : menu->actions())
            action->setEnabled(false);
    }
    // setEnabled could switch the entry on again after the loop above, hence the second look at
    // the lock. A scene that is a super scene already cannot be put into a new one from here.
    if (pScene)
        superScene->setEnabled(pScene->sceneType() != kButtonSceneSuperScene && !locked);
    CZentrova5Project *project = CZentrova5Project::instance();
    const CSceneBank *bank = project && pScene ? project->bankOfScene(pScene) : nullptr;
    // Starting from isEnabled() keeps the result of the lock. A missing project, scene or bank
    // disables the entry. With 999 scenes in the bank it stays enabled, with 1000 it does not.
    // Only this button's bank is looked at; onDuplicateScenes checks the bank of each selected
    // scene.
    duplicate->setEnabled(duplicate->isEnabled() && bank && bank->count() < kButtonSceneMaxScenes);
    return menu;
}

void QButtonScene::contextMenuEvent(QContextMenuEvent *event)
{
    if (!inStrip(event->pos()))
        return;
    QMenu *menu = createContextMenu();
    menu->exec(mapToGlobal(event->pos()));
    // The caller owns the menu, so it is disposed of here once exec has returned. Its destruction
    // takes the colour entry along.
    menu->deleteLater();
}

// Keys that are not handled, and all keys under the lock, go to the base class, which lets them
// travel on to the parent widget. The modifiers are compared exactly, so Ctrl+Shift+D does not
// duplicate.
void QButtonScene::keyPressEvent(QKeyEvent *event)
{
    if (LiveWindowAccess::isControlLocked()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        onDeleteScenes();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_R) {
        onStartRenameScenes();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_D) {
        onDuplicateScenes();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_E) {
        onEditScene();
    } else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_B) {
        onEditBlindScene();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

// Recolours the whole selection in one undo step. Each record is a copy of the scene's present
// properties with only the colour replaced, and records[i] belongs to scenes[i], so both lists
// must grow together.
void QButtonScene::applyColorToSelection(const QColor &color)
{
    const QList<CSceneLive *> selection = buttonSceneSelection();
    if (selection.isEmpty())
        return;
    QList<CScene *> scenes;
    QList<SSceneProperties> records;
    for (CSceneLive *scene : selection) {
        SSceneProperties record = scene->getProperties();
        record.color = color;
        scenes << scene;
        records << record;
    }
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new ChangeSceneCommand(scenes, records, nullptr, IControllerWindow::installed());
    // Connected before the push, so the scene tools already listen when the command is carried
    // out.
    if (window && window->controlPanel())
        connectUpdateView(command, window->controlPanel()->sceneToolsListener());
    pushUndoCommand(command);
    buttonSceneMarkModified();
}

// Asks up to three questions: about super scenes that use the doomed scenes, about scenes that
// jump to them, and about scenes that are playing. A refusal returns before the selection or the
// project has been touched.
void QButtonScene::onDeleteScenes()
{
    const QList<CSceneLive *> doomed = buttonSceneSelection();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (doomed.isEmpty() || !project)
        return;
    const CScenes shown = project->getScenes(true);

    QList<CSceneLive *> supers;
    // Collects the super scenes that stay but hold a block of a doomed scene. Super scenes that
    // are deleted themselves need no warning, and one with several such blocks is listed once.
    for (CScene *s : shown) {
        auto *other = dynamic_cast<CSceneLive *>(s);
        if (!other || doomed.contains(other) || supers.contains(other))
            continue;
        LiveSceneReferences::forEachSceneBlock(other, [&](CTimeLine *, CSuperSceneTLBlockScene *block) {
            if (!supers.contains(other) && doomed.contains(block->scene()))
                supers << other;
        });
    }
    if (!buttonSceneConfirmReferenced(
            this, tr("Some of the scenes you want to delete are present in following super scenes:"), supers))
        return;

    QList<CSceneLive *> jumpers;
    // Target lists count only in JumpTargets mode; in another mode they raise no question. A uuid
    // that does not lead to a live scene gives null in the cast and is passed over.
    for (CScene *s : shown) {
        auto *other = dynamic_cast<CSceneLive *>(s);
        if (!other || doomed.contains(other) || other->releaseSettings().jumpMode != SceneReleaseSettings::JumpTargets)
            continue;
        for (const QString &uuid : other->releaseSettings().jumpTargets) {
            auto *target = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
            if (target && doomed.contains(target) && !jumpers.contains(other))
                jumpers << other;
        }
    }
    if (!buttonSceneConfirmReferenced(
            this, tr("Some of the scenes you want to delete are set as jump destinations of the following scenes:"),
            jumpers))
        return;

    // One playing scene is enough to ask. Scenes at rest with nothing referring to them are
    // deleted without a question.
    bool playing = false;
    for (const CSceneLive *scene : doomed)
        playing = playing || scene->isPlaying();
    if (playing
        && !QDialogMessage::question(this, tr("Delete Scene(s)"), tr("Are you sure you want to delete this scene(s)?"),
                                     QDialogButtonBox::Yes))
        return;

    // The selector lets go of the scenes before the command removes them. The list doomed is a
    // copy, so it still names them for the command.
    if (CSceneSelector *selector = LiveWindowAccess::sceneSelector())
        selector->removeScenes(doomed);
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new RemovePXRSceneCommand(doomed, nullptr, IControllerWindow::installed());
    // This button may be among those the deletion removes.
    QWidget *askParent = window ? window->windowWidget() : parentWidget();
    IUndoCommandView *liveView = window ? window->liveWidget() : nullptr;
    // Opened before the push, so the deletion and whatever the question about divisions adds to
    // the undo stack are undone as one step.
    beginUndoMacro(command->text());
    // Read before the push, because the durations from before the deletion are what the later
    // question compares with.
    const QHash<CSceneLive *, int> before = LiveSuperSceneBeats::durations(project);
    pushUndoCommand(command);
    LiveSuperSceneBeats::askToUpdateDivisions(askParent, before, liveView);
    endUndoMacro();
    buttonSceneMarkModified();
}

void QButtonScene::onDuplicateScenes()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // Copies go into the source's bank: each bank takes only as many as it
    // has room for, in selection order.
    QHash<const CSceneBank *, int> room;
    QList<CSceneLive *> kept;
    for (CSceneLive *scene : buttonSceneSelection()) {
        const CSceneBank *bank = project->bankOfScene(scene);
        if (!bank)
            continue;
        // The first scene of a bank sets its room and each copy uses up one place. With 998 scenes
        // in the bank and three of them selected, the room goes 2, 1, 0 and the third scene is
        // skipped.
        auto it = room.find(bank);
        if (it == room.end())
            it = room.insert(bank, kButtonSceneMaxScenes - bank->count());
        if (it.value() <= 0)
            continue;
        --it.value();
        kept << scene;
    }
    if (kept.isEmpty())
        return;
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new DuplicatePXRSceneCommand(kept, nullptr, IControllerWindow::installed());
    command->setText(tr("Duplicate Scene(s)"));
    pushUndoCommand(command);
    if (CSceneSelector *selector = LiveWindowAccess::sceneSelector()) {
        // The copies become the selection, so the next command works on them and not on the
        // sources. The last one's button takes the focus, which keeps the keys working there.
        selector->setSelectedScenes(command->copies());
        const QList<CSceneLive *> &selection = selector->selectedScenes();
        QButtonScene *last = window && window->liveWidget() && !selection.isEmpty()
                                 ? window->liveWidget()->sceneButton(selection.last())
                                 : nullptr;
        if (last)
            last->setFocus();
    }
    buttonSceneMarkModified();
}

// Makes a super scene in the bank of the first selected scene, with one timeline for each selected
// scene and an empty one added last: three scenes give four timelines. A full bank ends the
// command before anything is created.
void QButtonScene::onCreateSuperScenes()
{
    const QList<CSceneLive *> selection = buttonSceneSelection();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (selection.isEmpty() || !project)
        return;
    CSceneBank *bank = project->bankOfScene(selection.first());
    if (!bank || bank->count() >= kButtonSceneMaxScenes)
        return;
    // Scene and rack are put together outside the project; only the command below adds them, so a
    // single undo takes back the whole super scene.
    auto *superScene = new CSceneLive;
    auto *rack = new CRackForSceneWithTimelineLive(superScene);
    for (CSceneLive *scene : selection) {
        auto *timeline = new CSuperSceneTimeline(rack);
        rack->insertTimeline(timeline, -1, false);
        timeline->addBlock(new CSuperSceneTLBlockScene(scene, timeline));
    }
    rack->insertTimeline(new CSuperSceneTimeline(rack), -1, false);
    superScene->setRack(rack);
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new AddPXRSceneCommand(superScene, bank, nullptr, IControllerWindow::installed());
    command->setText(tr("Add Scene"));
    pushUndoCommand(command);
    // Read after the push: this relies on the command having put the new scene at the end of the
    // bank.
    if (CSceneSelector *selector = LiveWindowAccess::sceneSelector())
        selector->selectScene(static_cast<CSceneLive *>(bank->last()));
    if (window) {
        window->setEditMode(true);
        window->windowWidget()->setWindowModified(true);
    }
}

// Opens a single editor on this button, although its text goes to every selected scene. A set
// pRenameEditor means that a rename is running, and a second call then changes nothing.
void QButtonScene::onStartRenameScenes()
{
    if (buttonSceneSelection().isEmpty() || !pScene || pRenameEditor)
        return;
    pRenameEditor = new QVexLineEdit(pScene->name(), this);
    pRenameEditor->setObjectName(QStringLiteral("ButtonSceneLineEdit"));
    pRenameEditor->selectAll();
    pRenameEditor->setFocus();
    pRenameEditor->show();
    pRenameEditor->setGeometry(QVexStyle::scaledLength(6), QVexStyle::scaledLength(5),
                               QVexStyle::scaledLength(bSuperScene ? 88 : 108), QVexStyle::scaledLength(17));
    // Set before the cache is dropped, so the next picture is built with the rename known.
    bRenaming = true;
    dropCache();
    // One arg() call fills both places, so marked and unmarked text have the scene colour.
    pRenameEditor->setStyleSheet(QStringLiteral("QLineEdit { selection-color: %0; color : %0; }").arg(color.name()));
    connect(pRenameEditor, &QLineEdit::editingFinished, this, &QButtonScene::onRenameFinished);
    update();
}

// Gives all selected scenes the same name in one undo step. The selection is read now, not when
// the editor opened. With an empty text, or when the scenes have that name already, nothing is
// pushed, but the editor still closes.
void QButtonScene::onRenameFinished()
{
    QVexLineEdit *editor = pRenameEditor;
    if (!editor)
        return;
    // Cleared first, so a nested call returns at the test above and a new rename can start while
    // the old editor still waits for its deletion.
    pRenameEditor = nullptr;
    // Focus leaving the field finishes it again: only the first counts.
    disconnect(editor, nullptr, this, nullptr);
    const QString text = editor->text();
    QList<CScene *> scenes;
    QList<SSceneProperties> records;
    if (!text.isEmpty()) {
        for (CSceneLive *scene : buttonSceneSelection()) {
            if (scene->name() == text)
                continue;
            SSceneProperties record = scene->getProperties();
            record.name = text;
            scenes << scene;
            records << record;
        }
    }
    if (!scenes.isEmpty()) {
        pushUndoCommand(new ChangeSceneCommand(scenes, records, nullptr, IControllerWindow::installed()));
        buttonSceneMarkModified();
    }
    // This slot can run inside a signal of the editor, so the editor must not be deleted before
    // control is back in the event loop.
    editor->deleteLater();
    bRenaming = false;
    dropCache();
    update();
}

void QButtonScene::onEditScene()
{
    buttonSceneToggleEdit(false);
}

void QButtonScene::onEditBlindScene()
{
    buttonSceneToggleEdit(true);
}

void QButtonScene::onExportFX()
{
    if (!pScene)
        return;
    const QString fileName = FxRackPresetFile::askExportFile(this);
    if (!fileName.isEmpty())
        FxRackPresetFile::exportRacks(this, pScene, fileName);
}

void QButtonScene::onImportFX()
{
    if (!pScene)
        return;
    const QString fileName = FxRackPresetFile::askImportFile(this);
    if (!fileName.isEmpty())
        FxRackPresetFile::importRacks(pScene, fileName, this);
}

// Works only with exactly one scene selected. The scene is converted to a steps rack, which an
// undo command then puts in place of its content.
void QButtonScene::onExportToSteps()
{
    const QList<CSceneLive *> selection = buttonSceneSelection();
    if (selection.size() != 1)
        return;
    CSceneLive *scene = selection.first();
    IControllerWindow *window = IControllerWindow::installed();
    // Asked before the engine lock is taken, so the output keeps running
    // while the question is open.
    if (scene->sceneType() == kButtonSceneSuperScene
        && QDialogMessage::questionYesNoCancel(IControllerWindow::installedWidget(), tr("WARNING"),
                                               tr("Export to STEPS will cause you to lose your media files")
                                                   + QLatin1Char('\n') + tr("Would you like to continue?"),
                                               QDialogButtonBox::Yes)
               != QDialogButtonBox::Yes)
        return;
    // Held to the end of the method, so the conversion and the change of rack happen under one
    // lock.
    QTimerLocker locker("QButtonScene::onExportToSteps ");
    if (window)
        window->showBusyIndicator(QtVexWord::tr("Exporting to Steps..."));
    // The sampling waits on the pool without taking user input.
    CRackForSceneWithSteps *steps = scene->convertToStepsRack(&QVexPoolWait::waitFor);
    // Without a converted rack the scene keeps its content and nothing reaches the undo stack; the
    // busy indicator is hidden in both cases.
    if (steps)
        pushUndoCommand(new ChangeSceneTypeCommand(scene, steps, IControllerWindow::installed()));
    if (window)
        window->hideBusyIndicator();
}
