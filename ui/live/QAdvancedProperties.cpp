/*
 * Builds the panel for loop, jump, release, protection, flash and priority settings, and ties it
 * to the scenes selected in the main window. updateFromSelection fills the controls from the last
 * selected scene, with signals blocked so that displaying a value is not taken for an edit. User
 * actions go the other way: a handler turns them into a change of a property record, and pushEdit
 * applies it to the whole selection as one undo command. Priority has a command of its own. The
 * bank and jump choices first run a modal dialog, and cancelling it pushes nothing.
 */
#include "QAdvancedProperties.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "LiveWindowAccess.h"
#include "QBankSelectionWidget.h"
#include "QCustomComboBox.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexDialog.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QVexSwitchButton.h"
#include "QVexUndoCommand.h"
#include "QVexUuidManager.h"
#include "QWidgetJumpSceneSelection.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyleOption>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Without a main window the list is empty, which the handlers treat as nothing to edit and
// updateFromSelection as nothing to show.
QList<CSceneLive *> advancedSelection()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->selectedLiveScenes() : QList<CSceneLive *>();
}

QLabel *advancedLabel(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("PropertiesSubMenuLabel"));
    return label;
}

// The layout arrives without a parent, and setLayout makes the section its owner. Widgets added to
// the layout afterwards should be created with the section as parent, as the constructor does.
QWidget *advancedSection(QWidget *parent, QBoxLayout *layout)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("PropertyWidget"));
    section->setLayout(layout);
    layout->setAlignment(Qt::AlignTop);
    layout->setSpacing(QVexStyle::scaledLength(8));
    const int margin = QVexStyle::scaledLength(11);
    layout->setContentsMargins(margin, margin, margin, margin);
    return section;
}

// The row joins the parent layout at once, so rows appear in the order of the calls and belong to
// the parent layout.
QHBoxLayout *advancedRow(QBoxLayout *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    parent->addLayout(row);
    return row;
}

QCustomComboBox *advancedCombo(QWidget *parent, const QString &name)
{
    auto *combo = new QCustomComboBox(parent);
    combo->setObjectName(name);
    combo->setFixedSize(QVexStyle::scaledLength(115), QVexStyle::scaledLength(25));
    return combo;
}

// The five items of a mode combo box; each item's value is its index.
void advancedFillModes(QCustomComboBox *combo, const QStringList &toolTips)
{
    // The order matters: the item index is stored as the release or protect mode and compared with
    // SceneReleaseSettings::SpecificBanks. Moving an entry would change the meaning of stored
    // settings.
    const QStringList texts = {QAdvancedProperties::tr("Off"), QAdvancedProperties::tr("All"),
                               QAdvancedProperties::tr("Bank"), QAdvancedProperties::tr("Outside bank"),
                               QAdvancedProperties::tr("Specific banks")};
    for (int i = 0; i < texts.size(); ++i) {
        combo->addItem(texts.at(i), i);
        // toolTips needs one entry for each text, in the same order, because at() does not accept
        // an index past the end.
        combo->setItemData(i, toolTips.at(i), Qt::ToolTipRole);
    }
}

QPXR5AdvancedPushButton *advancedLoopButton(QWidget *parent, const QString &toolTip, int icon)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("Button_Group"));
    button->setToolTip(toolTip);
    button->setStyleIcon(icon, QSize(20, 20));
    const int side = QVexStyle::scaledLength(28);
    button->setFixedSize(side, side);
    // Checkable, so that the button group can show the current loop mode as the checked button.
    button->setCheckable(true);
    return button;
}

} // namespace

// Controls get their items and first values before any signal is connected, so building the panel
// pushes no undo command. The constructor does not read the selection; the controls show scene
// values only after updateFromSelection has run.
QAdvancedProperties::QAdvancedProperties(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QEditorProperties"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("PropertiesTitleWidget"));
    titleBar->setFixedHeight(QVexStyle::scaledLength(40));
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(QVexStyle::scaledLength(11), 0, 0, 0);
    titleLayout->setAlignment(Qt::AlignVCenter);
    m_title = new QLabel(tr("Advanced properties").toUpper(), titleBar);
    m_title->setObjectName(QStringLiteral("ContentTitleLabel"));
    titleLayout->addWidget(m_title);
    layout->addWidget(titleBar);
    layout->addSpacing(QVexStyle::scaledLength(1));

    auto *container = new QWidget(this);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    containerLayout->setSpacing(0);
    layout->addWidget(container);

    auto *priorityLayout = new QHBoxLayout;
    QWidget *prioritySection = advancedSection(container, priorityLayout);
    m_priorityLabel = advancedLabel(prioritySection, tr("Scene priority"));
    m_priority = new QCustomComboBox(prioritySection);
    m_priority->setFixedSize(QVexStyle::scaledLength(115), QVexStyle::scaledLength(25));
    // Listed from highest to lowest, while the stored priority counts the other way: index 0
    // stands for priority 4 and index 4 for priority 0. updateFromSelection and onPriorityChanged
    // both convert with 4 minus the value.
    m_priority->addItems({tr("Highest"), tr("High"), tr("Normal"), tr("Low"), tr("Lowest")});
    priorityLayout->addWidget(m_priorityLabel);
    priorityLayout->addWidget(m_priority);

    auto *playLayout = new QVBoxLayout;
    QWidget *playSection = advancedSection(container, playLayout);
    QHBoxLayout *loopRow = advancedRow(playLayout);
    m_loopLabel = advancedLabel(playSection, tr("Loop"));
    m_loopGroup = new QButtonGroup(this);
    m_alwaysLoop = advancedLoopButton(playSection, tr("Always Loop"), 19);
    m_playNTimes = advancedLoopButton(playSection, tr("Play N Times"), 18);
    // The button ids are the loop modes themselves, so idClicked hands onLoopButtonClicked a value
    // that it can store without a lookup.
    m_loopGroup->addButton(m_alwaysLoop, CLiveSettings::AlwaysLoop);
    m_loopGroup->addButton(m_playNTimes, CLiveSettings::PlayNTimes);
    m_numLoops = new QVexIntEdit(playSection);
    m_numLoops->setObjectName(QStringLiteral("NumLoopsLineEdit"));
    // Counts total plays, from 1 up. The setting holds one less, so this range is stored as 0 to
    // 999.
    m_numLoops->setRange(1, 1000);
    m_numLoops->setValue(1);
    m_numLoops->setAlignment(Qt::AlignCenter);
    m_numLoops->setFixedSize(QVexStyle::scaledLength(35), QVexStyle::scaledLength(20));
    loopRow->addWidget(m_loopLabel);
    loopRow->addStretch();
    loopRow->addWidget(m_alwaysLoop);
    loopRow->addWidget(m_playNTimes);
    loopRow->addWidget(m_numLoops);

    QHBoxLayout *jumpRow = advancedRow(playLayout);
    m_jumpLabel = advancedLabel(playSection, tr("Jump to"));
    m_jumpButton = new QPushButton(tr("Jump to") + QStringLiteral("..."), playSection);
    m_jumpButton->setObjectName(QStringLiteral("JumpToButton"));
    jumpRow->addWidget(m_jumpLabel);
    jumpRow->addStretch();
    jumpRow->addWidget(m_jumpButton);

    QHBoxLayout *releaseEndRow = advancedRow(playLayout);
    m_releaseEndLabel = advancedLabel(playSection, tr("Release at the end"));
    m_releaseEnd = new QVexSwitchButton(playSection);
    m_releaseEnd->setObjectName(QStringLiteral("ReleaseSwitchButton"));
    releaseEndRow->addWidget(m_releaseEndLabel);
    releaseEndRow->addWidget(m_releaseEnd);

    QHBoxLayout *releaseRow = advancedRow(playLayout);
    m_releaseModeLabel = advancedLabel(playSection, tr("Release mode"));
    m_releaseMode = advancedCombo(playSection, QStringLiteral("Release Mode ComboBox"));
    advancedFillModes(m_releaseMode,
                      {tr("Release any scene"), tr("Release all playing scenes"),
                       tr("Release all playing scenes of this bank"), tr("Release all playing scenes outside this bank"),
                       tr("Release all playing scenes in specific banks")});
    releaseRow->addWidget(m_releaseModeLabel);
    releaseRow->addWidget(m_releaseMode);

    QHBoxLayout *protectRow = advancedRow(playLayout);
    m_protectLabel = advancedLabel(playSection, tr("Protect from release"));
    m_protectMode = advancedCombo(playSection, QStringLiteral("Protect from release ComboBox"));
    advancedFillModes(m_protectMode,
                      {tr("Do not protect the release if another scene is switched on"), tr("The scene is never released"),
                       tr("The scene is not released if a scene of this bank is switched on"),
                       tr("The scene is not released if a scene of another bank is switched on"),
                       tr("The scene is not released if a scene of specific banks is switched on")});
    protectRow->addWidget(m_protectLabel);
    protectRow->addWidget(m_protectMode);

    auto *flashLayout = new QVBoxLayout;
    QWidget *flashSection = advancedSection(container, flashLayout);
    QHBoxLayout *flashRow = advancedRow(flashLayout);
    m_flashLabel = advancedLabel(flashSection, tr("Flash mode"));
    m_flash = new QVexSwitchButton(flashSection);
    m_flash->setObjectName(QStringLiteral("FlashSwitchButton"));
    flashRow->addWidget(m_flashLabel);
    flashRow->addWidget(m_flash);
    flashLayout->addStretch();

    containerLayout->addWidget(prioritySection);
    containerLayout->addSpacing(QVexStyle::scaledLength(1));
    containerLayout->addWidget(playSection);
    containerLayout->addSpacing(QVexStyle::scaledLength(1));
    containerLayout->addWidget(flashSection);

    // idClicked and activated report a user's choice and are not emitted by setChecked or
    // setCurrentIndex. activated also fires when the current item is picked again, which lets the
    // user reopen the bank dialog from the Specific banks item.
    connect(m_loopGroup, &QButtonGroup::idClicked, this, &QAdvancedProperties::onLoopButtonClicked);
    connect(m_numLoops, &QVexIntEdit::valueChanging, this, &QAdvancedProperties::onNumLoopsChanging);
    connect(m_numLoops, &QVexIntEdit::valueChanged, this, &QAdvancedProperties::onNumLoopsChanged);
    connect(m_jumpButton, &QPushButton::clicked, this, &QAdvancedProperties::onJumpToButton);
    connect(m_releaseEnd, &QVexSwitchButton::toggled, this, &QAdvancedProperties::onReleaseEnd);
    connect(m_releaseMode, QOverload<int>::of(&QComboBox::activated), this,
            &QAdvancedProperties::onReleaseModeActivated);
    connect(m_protectMode, QOverload<int>::of(&QComboBox::activated), this,
            &QAdvancedProperties::onProtectModeChanged);
    connect(m_flash, &QVexSwitchButton::toggled, this, &QAdvancedProperties::onSceneFlash);
    connect(m_priority, QOverload<int>::of(&QComboBox::activated), this, &QAdvancedProperties::onPriorityChanged);
}

// Works in two stages: first what depends only on whether anything is selected, then the values.
// An empty selection blanks the loop, release, protect and flash controls and returns; otherwise
// the last selected scene supplies the values shown for the whole selection.
void QAdvancedProperties::updateFromSelection()
{
    const QList<CSceneLive *> scenes = advancedSelection();
    const bool any = !scenes.isEmpty();
    // These controls need only a selection, whatever the type of its scenes; the loop and jump
    // controls are decided further down.
    for (QWidget *widget : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_flashLabel),
                            static_cast<QWidget *>(m_releaseModeLabel), static_cast<QWidget *>(m_releaseMode),
                            static_cast<QWidget *>(m_protectLabel), static_cast<QWidget *>(m_protectMode),
                            static_cast<QWidget *>(m_priorityLabel), static_cast<QWidget *>(m_priority)})
        widget->setEnabled(any);
    m_flash->setEnabledState(any);

    if (!any) {
        for (QWidget *widget : {static_cast<QWidget *>(m_jumpLabel), static_cast<QWidget *>(m_jumpButton),
                                static_cast<QWidget *>(m_loopLabel), static_cast<QWidget *>(m_alwaysLoop),
                                static_cast<QWidget *>(m_playNTimes), static_cast<QWidget *>(m_numLoops),
                                static_cast<QWidget *>(m_releaseEndLabel)})
            widget->setEnabled(false);
        {
            // Non-exclusive, or the checked button could not be unchecked.
            const QSignalBlocker blocker(m_loopGroup);
            // Stays non-exclusive until a scene is selected again, when the code below switches it
            // back before checking a button.
            m_loopGroup->setExclusive(false);
            if (QAbstractButton *checked = m_loopGroup->checkedButton())
                checked->setChecked(false);
        }
        {
            // Clearing the text must not reach onNumLoopsChanging, which would push an edit.
            const QSignalBlocker blocker(m_numLoops);
            m_numLoops->setText(QString());
        }
        m_releaseEnd->setEnabledState(false);
        // These blockers last until the return, so they cover all four resets below.
        const QSignalBlocker releaseEnd(m_releaseEnd);
        const QSignalBlocker flash(m_flash);
        const QSignalBlocker release(m_releaseMode);
        const QSignalBlocker protect(m_protectMode);
        // The undetermined state shows neither on nor off, as there is no scene to take a value
        // from.
        m_releaseEnd->setState(QVexSwitchButton::undeterminedValue);
        m_flash->setState(QVexSwitchButton::undeterminedValue);
        // Index -1 leaves the combo box with no current item.
        m_releaseMode->setCurrentIndex(-1);
        m_protectMode->setCurrentIndex(-1);
        return;
    }

    // A single scene of type 0 in the selection is enough to disable the loop and jump controls
    // for all of it, since an edit would go to every selected scene.
    bool playable = true;
    for (const CSceneLive *scene : scenes)
        playable = playable && scene->sceneType() != 0;
    for (QWidget *widget : {static_cast<QWidget *>(m_jumpLabel), static_cast<QWidget *>(m_loopLabel),
                            static_cast<QWidget *>(m_releaseEndLabel), static_cast<QWidget *>(m_alwaysLoop),
                            static_cast<QWidget *>(m_playNTimes)})
        widget->setEnabled(playable);

    const CSceneLive *last = scenes.last();
    const CLiveSettings &settings = last->liveSettings();
    const int mode = settings.loopMode();
    if (mode == CLiveSettings::AlwaysLoop || mode == CLiveSettings::PlayNTimes) {
        // The jump, the release at the end and the loop count are offered only for a scene that
        // plays a set number of times; with Always Loop they are disabled.
        const bool counted = mode == CLiveSettings::PlayNTimes && playable;
        m_jumpButton->setEnabled(counted);
        m_releaseEnd->setEnabledState(counted);
        m_numLoops->setEnabled(counted);
    }
    {
        const QSignalBlocker group(m_loopGroup);
        const QSignalBlocker number(m_numLoops);
        // Has to come before setChecked: only in an exclusive group does checking one button
        // uncheck the other.
        m_loopGroup->setExclusive(true);
        if (mode == CLiveSettings::AlwaysLoop) {
            m_alwaysLoop->setChecked(true);
            // An endless loop has no count, so a dash stands in the field.
            m_numLoops->setText(QStringLiteral("-"));
        } else if (mode == CLiveSettings::PlayNTimes) {
            m_playNTimes->setChecked(true);
            // The setting counts repeats after the first play, the field counts plays: a stored 3
            // is shown as 4. The stored value is a float, so it is rounded first.
            // onNumLoopsChanging does the reverse.
            m_numLoops->setText(QString::number(int(std::lround(settings.loopCount())) + 1));
        }
    }
    const SceneReleaseSettings &release = last->releaseSettings();
    {
        // toggled is connected to onReleaseEnd, so without the blocker merely selecting a scene
        // could push an undo command. The flash switch below needs the same care.
        const QSignalBlocker blocker(m_releaseEnd);
        m_releaseEnd->setState(release.autoReleaseAtEnd ? 1 : 0);
    }
    {
        const QSignalBlocker blocker(m_flash);
        m_flash->setState(settings.flash() ? 1 : 0);
    }
    {
        const QSignalBlocker blocker(m_releaseMode);
        // The stored mode serves directly as the item index, as advancedFillModes lays the items
        // out in mode order.
        m_releaseMode->setCurrentIndex(release.releaseMode);
    }
    {
        const QSignalBlocker blocker(m_protectMode);
        m_protectMode->setCurrentIndex(release.protectMode);
    }
    const QSignalBlocker blocker(m_priority);
    // Turns the priority into a list position: 4 gives index 0, Highest; 2 gives index 2, Normal;
    // 0 gives index 4, Lowest.
    m_priority->setCurrentIndex(4 - last->ltpPriority());
}

void QAdvancedProperties::OnUpdateView()
{
    updateFromSelection();
}

// Shared path of the property edits. It takes a copy of each scene's properties, lets edit change
// the copy, and leaves applying it to the command, so the scenes themselves are not touched here.
// Fields that edit does not set keep each scene's own value, even in a mixed selection. An empty
// list pushes nothing.
void QAdvancedProperties::pushEdit(const QList<CSceneLive *> &scenes,
                                   const std::function<void(SceneLiveProperties &)> &edit)
{
    if (scenes.isEmpty())
        return;
    QList<SceneLiveProperties> records;
    for (const CSceneLive *scene : scenes) {
        SceneLiveProperties record = scene->getLiveProperties();
        edit(record);
        // Records are matched to scenes by position, so exactly one is added for each scene.
        records << record;
    }
    IControllerWindow *window = IControllerWindow::installed();
    // Without a main window the command gets a null view, and there is no modified flag to set.
    pushUndoCommand(new EditPXRSceneCommand(scenes, records, nullptr, window ? window->liveWidget() : nullptr));
    if (window)
        window->windowWidget()->setWindowModified(true);
}

void QAdvancedProperties::onLoopButtonClicked(int index)
{
    pushEdit(advancedSelection(), [index](SceneLiveProperties &record) { record.settings.setLoopMode(index); });
}

void QAdvancedProperties::onNumLoopsChanging(int numLoops)
{
    pushEdit(advancedSelection(),
             [numLoops](SceneLiveProperties &record) { record.settings.setLoop(float(numLoops - 1)); });
}

// The value itself was already pushed by onNumLoopsChanging, so this pushes nothing and only
// closes the step, provided there is a last command.
void QAdvancedProperties::onNumLoopsChanged()
{
    // The next property change starts an undo step of its own.
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
}

void QAdvancedProperties::onReleaseEnd(bool bValue)
{
    pushEdit(advancedSelection(), [bValue](SceneLiveProperties &record) { record.release.autoReleaseAtEnd = bValue; });
}

void QAdvancedProperties::onSceneFlash(bool bFlash)
{
    pushEdit(advancedSelection(), [bFlash](SceneLiveProperties &record) { record.settings.setFlash(bFlash); });
}

void QAdvancedProperties::onReleaseModeActivated(int index)
{
    onModeActivated(true, index);
}

void QAdvancedProperties::onProtectModeChanged(int index)
{
    onModeActivated(false, index);
}

// Serves both combo boxes: release picks the release mode and its banks, otherwise the protect
// mode and its banks. The simple modes are stored at once, while Specific banks needs a list from
// the dialog first.
void QAdvancedProperties::onModeActivated(bool release, int index)
{
    const QList<CSceneLive *> scenes = advancedSelection();
    if (scenes.isEmpty())
        return;
    auto modeOf = [release](const SceneReleaseSettings &settings) {
        return release ? settings.releaseMode : settings.protectMode;
    };
    // Only the mode changes here. The bank list stays in the record, so a later choice of Specific
    // banks opens the dialog with the earlier banks preselected.
    if (index != SceneReleaseSettings::SpecificBanks) {
        bool changed = false;
        // Picking the item that is already current also arrives here, and it must not add an empty
        // undo step. One scene with another mode is enough to push the edit for all.
        for (const CSceneLive *scene : scenes)
            changed = changed || modeOf(scene->releaseSettings()) != index;
        if (!changed)
            return;
        pushEdit(scenes, [release, index](SceneLiveProperties &record) {
            (release ? record.release.releaseMode : record.release.protectMode) = index;
        });
        return;
    }
    const SceneReleaseSettings &last = scenes.last()->releaseSettings();
    QStringList banks;
    // The dialog starts from the banks of the last selected scene, and the result then replaces
    // the list of every selected scene.
    if (!runBankDialog(release ? last.releaseBanks : last.protectBanks, &banks)) {
        QCustomComboBox *combo = release ? m_releaseMode : m_protectMode;
        const QSignalBlocker blocker(combo);
        // The combo box already shows Specific banks because the user picked it, so cancelling has
        // to put back the mode the last scene still has.
        combo->setCurrentIndex(modeOf(scenes.last()->releaseSettings()));
        return;
    }
    // Mode and bank list change in the same command, so a single undo brings back both.
    pushEdit(scenes, [release, banks](SceneLiveProperties &record) {
        (release ? record.release.releaseMode : record.release.protectMode) = SceneReleaseSettings::SpecificBanks;
        (release ? record.release.releaseBanks : record.release.protectBanks) = banks;
    });
}

// Returns true only when the dialog was accepted, and chosen is left untouched otherwise. current
// and chosen both hold bank uuids.
bool QAdvancedProperties::runBankDialog(const QStringList &current, QStringList *chosen)
{
    QList<CSceneBank *> preselected;
    for (const QString &uuid : current) {
        // A uuid that leads to no object, or to one that is not a bank, is left out of the
        // preselection. Accepting the dialog then also drops it from the stored list.
        if (auto *bank = dynamic_cast<CSceneBank *>(QVexUuidManager::findByUuid(uuid)))
            preselected << bank;
    }
    const CZentrova5Project *project = CZentrova5Project::instance();
    // Falls back to the first bank, so that the page does not open with nothing chosen when the
    // project has a bank.
    if (preselected.isEmpty() && project && project->bankCount() > 0)
        preselected << project->bankAt(0);

    QVexDialog dialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.setTitle(tr("Select Bank(s)"));
    // The page is a child of the dialog on the stack and is destroyed with it, so its selection
    // must be read before this method returns.
    auto *page = new QBankSelectionWidget(&dialog, preselected);
    page->setObjectName(QStringLiteral("DialogMainWidget"));
    dialog.setContentWidget(page);
    QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    // Keeps OK disabled while no bank is selected, so that a user who clears the list cannot
    // accept an empty choice. The dialog as context object ends the connection with the dialog.
    connect(page->listWidget(), &QListWidget::itemSelectionChanged, &dialog,
            [page, ok] { ok->setEnabled(!page->listWidget()->selectedItems().isEmpty()); });
    if (dialog.exec() != QDialog::Accepted)
        return false;
    chosen->clear();
    for (const CSceneBank *bank : page->selectedBanks())
        *chosen << bank->uuid();
    return true;
}

// Follows the same steps as pushEdit but with the priority command, which takes one value for all
// scenes instead of a record for each. Index 1, High, becomes priority 3.
void QAdvancedProperties::onPriorityChanged(int index)
{
    const QList<CSceneLive *> scenes = advancedSelection();
    if (scenes.isEmpty())
        return;
    IControllerWindow *window = IControllerWindow::installed();
    pushUndoCommand(
        new EditPXRSceneLTPPriorityCommand(scenes, 4 - index, nullptr, window ? window->liveWidget() : nullptr));
    if (window)
        window->windowWidget()->setWindowModified(true);
}

// Lets the user choose what follows the selected scenes and stores the same choice in all of them.
void QAdvancedProperties::onJumpToButton()
{
    const QList<CSceneLive *> scenes = advancedSelection();
    if (scenes.isEmpty())
        return;
    QVexDialog dialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    dialog.setTitle(tr("Jump"));
    auto *page = new QWidgetJumpSceneSelection(&dialog, scenes);
    page->setObjectName(QStringLiteral("DialogMainWidget_NoBorder"));
    dialog.setContentWidget(page);
    dialog.setResizable(true);
    dialog.setSaveGeometry(true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Both answers are copied out of the page, and the edit below works on those copies for each
    // record.
    const int choice = page->checkedChoice();
    const QStringList targets = page->customTargets();
    pushEdit(scenes, [choice, targets](SceneLiveProperties &record) {
        // Old targets are removed first, because the branch for the previous or next scene returns
        // without setting any and would otherwise keep them.
        record.release.clearJumpTargets();
        if (choice == SceneReleaseSettings::JumpPrevious || choice == SceneReleaseSettings::JumpNext) {
            record.release.jumpMode = choice;
            return;
        }
        record.release.jumpTargets = targets;
        // Previous and next have returned by now, so any choice other than JumpTargets is stored
        // as JumpNone.
        record.release.jumpMode =
            choice == SceneReleaseSettings::JumpTargets ? choice : int(SceneReleaseSettings::JumpNone);
    });
}

// A QWidget subclass does not draw its style sheet background by itself; drawing PE_Widget through
// the style does that for this panel.
void QAdvancedProperties::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QAdvancedProperties.cpp"
