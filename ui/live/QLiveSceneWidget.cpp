/*
 * Shows the project's banks as a tab bar over a strip of pages, one QSceneGroupLive for each bank,
 * and turns clicks, menu entries and tab gestures into undo commands on the project. The project
 * is the source of truth: updateBanks compares it with the tabs and pages by position, so bank,
 * tab and page share one index. Handlers that need a tab for a new bank therefore push their
 * command first, call updateBanks next and only then select the tab. The live widget lends the
 * scene selector and takes the hidden state of the properties column. Dragging scenes and the
 * feedback sent to mapped controllers are handled here too.
 */
#include "QLiveSceneWidget.h"

#include "BankCommands.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "LiveSuperSceneBeats.h"
#include "LiveWindowAccess.h"
#include "QButtonGroupLive.h"
#include "QButtonScene.h"
#include "QColorListAction.h"
#include "QDialogMessage.h"
#include "QHorizontalScrollArea.h"
#include "QLiveWidget.h"
#include "QSceneGroupLive.h"
#include "QTMCIconButton.h"
#include "QTMCTabBar.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "SceneCommands.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QHash>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSignalBlocker>

namespace {

// Does nothing while no controller window is installed.
void liveSceneMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

// Sets the common object name, so a button that needs a style of its own must be renamed after
// this call. The button itself comes back unchanged in identity and ownership.
QPXR5AdvancedPushButton *liveSceneSquareButton(QPXR5AdvancedPushButton *button, const QString &toolTip)
{
    const int side = QVexStyle::scaledLength(28);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setToolTip(toolTip);
    button->setFixedSize(side, side);
    return button;
}

} // namespace

// The parent's scene selector is looked up during construction. If the parent has none by then,
// the selection signal is not connected and later selections do not scroll the strip.
QLiveSceneWidget::QLiveSceneWidget(QLiveWidget *parent)
    : QSceneWidget(parent)
    , pTabBar(new QTMCTabBar(nullptr, BankSelectionAction))
    , pLiveWidget(parent)
    , pNewBankButton(new QPXR5AdvancedPushButton(this))
    , pPreviousButton(new QTMCIconButton(this, PreviousBankAction))
    , pNextButton(new QTMCIconButton(this, NextBankAction))
    , pHidePropertiesButton(new QPXR5AdvancedPushButton(this))
{
    setContentsMargins(2, 2, 2, 2);
    pTabBar->setObjectName(QStringLiteral("BankTabBar"));
    pTabBar->setFixedHeight(QVexStyle::scaledLength(40));
    pTabBar->setTabsClosable(false);
    setTabBar(pTabBar);

    liveSceneSquareButton(pNewBankButton, tr("Create new bank"));
    pNewBankButton->setStyleIcon(24);

    const QSize small(10, 10);
    liveSceneSquareButton(pPreviousButton, tr("Activate previous group"));
    pPreviousButton->setStyleIcon(131, small);
    pPreviousButton->setIconSize(QSize(QVexStyle::scaledLength(10), QVexStyle::scaledLength(10)));
    liveSceneSquareButton(pNextButton, tr("Activate next group"));
    pNextButton->setStyleIcon(132, small);
    pNextButton->setIconSize(QSize(QVexStyle::scaledLength(10), QVexStyle::scaledLength(10)));
    // Shown again by updateBanks, and only while a mapping is being recorded.
    pPreviousButton->hide();
    pNextButton->hide();

    liveSceneSquareButton(pHidePropertiesButton, tr("Hide properties"));
    pHidePropertiesButton->setObjectName(QStringLiteral("QDualIconButton"));
    pHidePropertiesButton->setObjectName(QStringLiteral("HideProperties"));
    pHidePropertiesButton->setStyleIcons(109, 110, QSize(20, 20));
    pHidePropertiesButton->setIconSize(QSize(QVexStyle::scaledLength(20), QVexStyle::scaledLength(20)));
    pHidePropertiesButton->setCheckable(true);

    QHBoxLayout *header = headerLayout();
    header->setSpacing(QVexStyle::scaledLength(6));
    header->setContentsMargins(0, 0, QVexStyle::scaledLength(5), 0);
    header->addWidget(pPreviousButton);
    header->addWidget(pNextButton);
    header->addWidget(pNewBankButton);
    header->addStretch();
    header->addWidget(pHidePropertiesButton);
    pagesLayout()->parentWidget()->setContentsMargins(QVexStyle::scaledLength(6), 0, QVexStyle::scaledLength(2), 0);
    scrollArea()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The strip keeps its own width instead of being squeezed to the viewport, which is what makes
    // it scroll.
    scrollArea()->setWidgetResizable(false);

    connect(pNewBankButton, &QAbstractButton::clicked, this, &QLiveSceneWidget::onNewBank);
    connect(pTabBar, &QGroupTabBar::tabMovedAndReleased, this, &QLiveSceneWidget::onUpdateBanksOrder);
    connect(pTabBar, &QGroupTabBar::tabRenamed, this, &QLiveSceneWidget::onRenameBank);
    connect(pTabBar, &QTabBar::tabCloseRequested, this, &QLiveSceneWidget::onDeleteBank);
    connect(pTabBar, &QGroupTabBar::tabDuplicated, this, &QLiveSceneWidget::onDuplicateBank);
    connect(pTabBar, &QGroupTabBar::updateRightClickMenu, this, &QLiveSceneWidget::onUpdateRightClickMenu);
    connect(pTabBar, &QTabBar::currentChanged, this, &QLiveSceneWidget::onCurrentBankChanged);
    // Connected to toggled, not clicked, so a setChecked from code hides the properties as well.
    connect(pHidePropertiesButton, &QAbstractButton::toggled, this, &QLiveSceneWidget::onHideButtonToggled);
    if (CSceneSelector *selector = sceneSelector())
        connect(selector, &CSceneSelector::sceneSelectionChanged, this, &QLiveSceneWidget::onSceneSelectionChanged);
    setAcceptDrops(true);

    // updateBanks recognises the duplicate entry by its position in this menu, compared with
    // QGroupTabBar::DuplicateAction. An entry inserted ahead of these would shift that match.
    pTabBar->addMenuAction(QGroupTabBar::DeleteAction, tr("Delete"));
    pTabBar->addMenuAction(QGroupTabBar::RenameAction, tr("Rename"));
    pTabBar->addMenuAction(QGroupTabBar::DuplicateAction, tr("Duplicate"));
    QMenu *menu = pTabBar->menu();
    pHideAction = menu->addAction(tr("Hide"));
    pHideAction->setCheckable(true);
    connect(pHideAction, &QAction::triggered, this, &QLiveSceneWidget::onHideAction);
    menu->addSeparator();
    pSelectAllAction = menu->addAction(tr("Select All Scenes"));
    connect(pSelectAllAction, &QAction::triggered, this, &QLiveSceneWidget::onSelectAll);
    menu->addSeparator();
    pAssignColorAction = menu->addAction(tr("Assign Bank Color to Scenes"));
    connect(pAssignColorAction, &QAction::triggered, this, &QLiveSceneWidget::assignBankColorToScenes);
    menu->addSeparator();
    pColorAction = new QColorListAction(menu);
    menu->addAction(pColorAction);
    connect(pColorAction, &QColorListAction::colorChanged, this, &QLiveSceneWidget::changeBankColor);
}

// Null when there is no live widget or it has no selector; callers here test for it.
CSceneSelector *QLiveSceneWidget::sceneSelector() const
{
    return pLiveWidget ? pLiveWidget->sceneSelector() : nullptr;
}

QSceneGroupLive *QLiveSceneWidget::page(int index) const
{
    // The cast gives null both for an index without a page and for a page of another class.
    return qobject_cast<QSceneGroupLive *>(pageAt(index));
}

CSceneBank *QLiveSceneWidget::currentBank() const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    return project ? project->bankAt(pTabBar->currentIndex()) : nullptr;
}

// The page is appended at the end whatever the index says, so the index must equal the present tab
// count. updateBanks keeps to this by counting up from the number of tabs.
void QLiveSceneWidget::addBankPage(int index)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    CSceneBank *bank = project ? project->bankAt(index) : nullptr;
    auto *page = new QSceneGroupLive(bank, this);
    page->setScrollArea(scrollArea());
    connect(page->header(), &QButtonGroupLive::deleteBankRequested, this, &QLiveSceneWidget::onDeleteBank);
    connect(page->header(), &QButtonGroupLive::duplicateBankRequested, this, &QLiveSceneWidget::onDuplicateBank);
    // Hiding a bank from its page header has to dim and disable its tab too, which updateBanks
    // does.
    connect(page->header(), &QButtonGroupLive::bankHidden, this, [this] { updateBanks(); });
    addTab(bank ? bank->name() : QString(), page);
    const int tab = pTabBar->count() - 1;
    if (bank) {
        pTabBar->setTabColor(tab, bank->color());
        page->setVisible(!bank->isHidden());
    }
}

void QLiveSceneWidget::removeBankPage(int index)
{
    // Fetched before removeTab, because afterwards the same index names the next page.
    QWidget *page = pageAt(index);
    if (!page)
        return;
    removeTab(index);
    // The page may still be on the call stack, since signals of its header run slots of this
    // class. Its deletion waits for the event loop.
    page->deleteLater();
}

void QLiveSceneWidget::onRemoveBank(int iIndex)
{
    removeBankPage(iIndex);
}

// Brings tabs and pages in line with the project and can be called at any time; without a project
// the bank count is 0 and the tabs are all removed. Existing pages are reused by position: if bank
// B of A, B, C has gone and three tabs remain, the last page is dropped and page 1 is given bank
// C.
void QLiveSceneWidget::updateBanks()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    const int n = project ? project->bankCount() : 0;
    bool changed = false;
    {
        // Adding, removing and recolouring tabs must not look like a user's tab change, which
        // would run onCurrentBankChanged and send controller feedback for each intermediate state.
        const QSignalBlocker blocker(pTabBar);
        int count = pTabBar->count();
        changed = count != n;
        // A visible tab bar measures every tab again for each one added: a
        // project of many banks lays its tabs out once, when shown again.
        const bool bulk = n - count > 1 && pTabBar->isVisible();
        if (bulk)
            pTabBar->hide();
        // With 3 tabs and 5 banks this adds pages for banks 3 and 4 and leaves count at 5, so the
        // removal loop below finds nothing to do.
        while (count < n)
            addBankPage(count++);
        if (bulk)
            pTabBar->show();
        // From the end backwards, so the indexes still to be removed stay valid: 5 tabs and 3
        // banks remove 4, then 3.
        for (int i = count - 1; i >= n; --i)
            removeBankPage(i);

        for (int i = 0; i < n; ++i) {
            CSceneBank *bank = project->bankAt(i);
            if (pTabBar->tabText(i) != bank->name())
                pTabBar->setTabText(i, bank->name());
            QColor color = bank->color();
            pTabBar->setTabEnabled(i, !bank->isHidden());
            // The tab is compared with the dimmed colour, not the bank's own, so hiding and
            // showing a bank both register as a colour change.
            if (bank->isHidden())
                color.setAlphaF(0.2);
            bool repaint = false;
            if (pTabBar->tabColor(i) != color) {
                pTabBar->setTabColor(i, color);
                pTabBar->update();
                repaint = true;
            }
            QSceneGroupLive *bankPage = page(i);
            if (!bankPage)
                continue;
            // After a reorder or a removal the page at this position can still hold another bank.
            if (bankPage->bank() != bank) {
                bankPage->setBank(bank);
                repaint = true;
            }
            if (bankPage->updateButtons()) {
                changed = true;
                repaint = true;
            }
            // isHidden tells whether the page itself was hidden. isVisible would also be false
            // while a parent is not shown, and would give a false difference.
            if (bankPage->isHidden() != bank->isHidden())
                bankPage->setVisible(!bank->isHidden());
            // Only the bank's colour line is the page's own painting.
            if (repaint)
                bankPage->update();
        }
        // Once for the whole pass, after the pages have settled their buttons.
        if (changed)
            rebuildButtonMap();
    }

    const bool editable = !LiveWindowAccess::isControlLocked();
    pTabBar->setMovable(editable);
    pTabBar->setEditable(editable);
    pNewBankButton->setEnabled(editable && n < MaxBanks);
    // Separators count as entries as well, so i is the place in the menu. While editing is
    // allowed, a full project greys out the duplicate entry alone; a control lock greys out the
    // lot.
    const QList<QAction *> entries = pTabBar->menu()->actions();
    for (int i = 0; i < entries.size(); ++i)
        entries.at(i)->setEnabled(editable && (i != QGroupTabBar::DuplicateAction || n < MaxBanks));

    // Listed in bank order, so target i belongs to tab i.
    QList<CTriggerTarget> targets;
    for (int i = 0; i < n; ++i)
        targets << CTriggerTarget::fromBank(project->bankAt(i));
    pTabBar->setTabTargets(targets);

    const QtVexMappingManager *manager = QtVexMappingManager::instance();
    const bool recording = manager && manager->isRecording();
    pPreviousButton->setVisible(recording);
    pNextButton->setVisible(recording);
}

// Skips the work while another page is active, so the tabs can lag behind the project until an
// update arrives with the control page in front.
void QLiveSceneWidget::OnUpdateView()
{
    IControllerWindow *window = IControllerWindow::installed();
    if (window && window->activePage() == IControllerWindow::ControlPage)
        updateBanks();
}

// Exchanges two pages and leaves those between them alone: from 0 to 2 turns A, B, C, D into C, B,
// A, D. Indexes out of range, or equal, change nothing.
void QLiveSceneWidget::moveWidget(int from, int to)
{
    QHBoxLayout *layout = pagesLayout();
    QList<QWidget *> pages;
    // The last layout item is not a page. It is left out here and survives the emptying loop
    // below, so the pages go back in front of it.
    for (int i = 0; i < layout->count() - 1; ++i)
        pages << pageAt(i);
    if (from < 0 || to < 0 || from >= pages.size() || to >= pages.size() || from == to)
        return;
    pages.swapItemsAt(from, to);
    while (layout->count() > 1)
        delete layout->takeAt(0);
    for (int i = 0; i < pages.size(); ++i)
        layout->insertWidget(i, pages.at(i), 0, Qt::AlignLeft | Qt::AlignTop);
    // Positions must be computed now, or the scrolling below would use the places from before the
    // exchange.
    layout->activate();
    onEnsureVisible(pageAt(currentIndex()), true);
}

void QLiveSceneWidget::onMoveWidget(int iFrom, int iTo)
{
    moveWidget(iFrom, iTo);
}

void QLiveSceneWidget::onNewBank()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->bankCount() >= MaxBanks)
        return;
    IControllerWindow *window = IControllerWindow::installed();
    auto *command = new AddBankCommand(nullptr, IControllerWindow::installed());
    pushUndoCommand(command);
    // The tab for the new bank must exist before it is made current and renamed below.
    updateBanks();
    // The new bank is taken to be the project's last one.
    if (CSceneSelector *selector = sceneSelector())
        selector->selectBank(project->bankAt(project->bankCount() - 1));
    if (window) {
        window->setEditMode(true);
        window->windowWidget()->setWindowModified(true);
    }
    const int last = pTabBar->count() - 1;
    pTabBar->setCurrentIndex(last);
    pTabBar->onRenameTab(last);
    // The button may get no leave event once the rename takes over, and would go on being drawn as
    // hovered.
    pNewBankButton->setAttribute(Qt::WA_UnderMouse, false);
}

// The copy is expected right behind its source: duplicating bank 2 selects tab and bank 3.
void QLiveSceneWidget::onDuplicateBank(int iIndex)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->bankCount() >= MaxBanks || !project->bankAt(iIndex))
        return;
    pushUndoCommand(new DuplicateBankCommand(iIndex, nullptr, IControllerWindow::installed()));
    updateBanks();
    pTabBar->setCurrentIndex(iIndex + 1);
    if (CSceneSelector *selector = sceneSelector())
        selector->selectBank(project->bankAt(iIndex + 1));
    liveSceneMarkModified();
}

void QLiveSceneWidget::onRenameBank(int iIndex)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CSceneBank *bank = project && iIndex >= 0 ? project->bankAt(iIndex) : nullptr;
    if (!bank)
        return;
    // The tab already carries the typed text while the bank still has its old name. Only the test
    // below trims; the command receives the text with its outer spaces.
    const QString text = pTabBar->tabText(iIndex);
    // A bank without a name would show an empty tab.
    if (text.trimmed().isEmpty()) {
        pTabBar->setTabText(iIndex, bank->name());
        return;
    }
    pushUndoCommand(new RenameBankCommand(bank, text, nullptr, IControllerWindow::installed()));
    liveSceneMarkModified();
}

void QLiveSceneWidget::onUpdateBanksOrder(int iFrom, int iTo)
{
    auto *command = new MoveBankCommand(iFrom, iTo, nullptr, IControllerWindow::installed());
    // Connected before the push, because QUndoStack runs a command's redo as soon as it is pushed
    // and the signal would otherwise be missed the first time.
    connect(command, &MoveBankCommand::setCurrentIndex, this, &QLiveSceneWidget::onCurrentBankChanged);
    pushUndoCommand(command);
    liveSceneMarkModified();
}

// Asks for confirmation only when a scene of the bank is playing. The question comes before the
// macro is opened, so a refusal leaves no empty undo step.
void QLiveSceneWidget::onDeleteBank(int iIndex)
{
    QSceneGroupLive *bankPage = page(iIndex);
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!bankPage || !project || !bankPage->bank())
        return;
    CSceneBank *bank = bankPage->bank();
    bool playing = false;
    for (const CScene *scene : *bank)
        playing = playing || scene->isPlaying();
    if (playing
        && !QDialogMessage::question(this, tr("Delete Bank"), tr("Are you sure you want to delete this bank?"),
                                     QDialogButtonBox::Yes))
        return;

    auto *command = new RemoveBankCommand(bank, iIndex, nullptr, IControllerWindow::installed());
    QUndoStack *stack = undoStack();
    // The removal and any division changes that follow from it form one undo step.
    stack->beginMacro(command->text());
    // Must be measured before the push; afterwards the bank's scenes no longer count and there
    // would be nothing to compare with.
    const QHash<CSceneLive *, int> before = LiveSuperSceneBeats::durations(project);
    pushUndoCommand(command);
    LiveSuperSceneBeats::askToUpdateDivisions(this, before, pLiveWidget);
    stack->endMacro();
    // The bank is still used after its removal, so the command must not delete it when it runs.
    if (CSceneSelector *selector = sceneSelector())
        selector->removeScenesOfBank(bank);
    liveSceneMarkModified();
}

// Hiding is not an undo step: the flag is set on the bank directly, and updateBanks then dims and
// disables the tab.
void QLiveSceneWidget::onHideAction(bool checked)
{
    CSceneBank *bank = currentBank();
    if (!bank)
        return;
    if (QWidget *bankPage = pageAt(pTabBar->currentIndex()))
        bankPage->setVisible(!checked);
    bank->setHidden(checked);
    updateBanks();
}

void QLiveSceneWidget::onUpdateRightClickMenu()
{
    const CSceneBank *bank = currentBank();
    // setChecked does not emit triggered, so matching the tick to the current bank does not run
    // onHideAction.
    pHideAction->setChecked(bank && bank->isHidden());
}

void QLiveSceneWidget::onSelectAll()
{
    if (CSceneSelector *selector = sceneSelector())
        selector->selectBank(currentBank());
}

// Recolours the bank's scenes in one undo step. Scene i belongs to record i, and each record
// starts from the scene's present properties so that only the colour differs. An empty bank pushes
// nothing.
void QLiveSceneWidget::assignBankColorToScenes()
{
    CSceneBank *bank = currentBank();
    if (!bank || bank->isEmpty())
        return;
    QList<CScene *> scenes;
    QList<SSceneProperties> records;
    for (CScene *scene : *bank) {
        SSceneProperties record = scene->getProperties();
        record.color = bank->color();
        scenes << scene;
        records << record;
    }
    pushUndoCommand(new ChangeSceneCommand(scenes, records, nullptr, pLiveWidget));
    liveSceneMarkModified();
}

void QLiveSceneWidget::changeBankColor(const QColor &color)
{
    CSceneBank *bank = currentBank();
    if (!bank)
        return;
    pushUndoCommand(new ChangeColorBankCommand(bank, color, nullptr, pLiveWidget));
    liveSceneMarkModified();
}

void QLiveSceneWidget::onHideButtonToggled(bool value)
{
    pHidePropertiesButton->setToolTip(value ? tr("Show properties") : tr("Hide properties"));
    // The layout can move the button away from the pointer without a leave event, so the hover
    // state is cleared by hand.
    pHidePropertiesButton->setAttribute(Qt::WA_UnderMouse, false);
    if (pLiveWidget)
        pLiveWidget->setPropertiesHidden(value);
}

// With several scenes selected, the strip scrolls to the last one in the list, keeping a margin of
// 50 pixels around its button.
void QLiveSceneWidget::onSceneSelectionChanged(const QList<CSceneLive *> &scenes)
{
    if (scenes.isEmpty())
        return;
    if (QButtonScene *button = buttonOfScene(scenes.last())) {
        // Pages that grew since the last event loop must have widened the strip.
        pagesLayout()->activate();
        scrollArea()->ensureWidgetVisible(button, 50, 50);
    }
}

// Makes a bank current and shows it on mapped controllers. It is reached from the tab bar's own
// change, where the index already matches, and from MoveBankCommand, where it may not.
void QLiveSceneWidget::onCurrentBankChanged(int index)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    auto feedbackMappings = [manager](const CTriggerMappingControl *control) {
        QList<CTriggerMapping *> mappings;
        if (!manager || !control)
            return mappings;
        for (CTriggerMapping *mapping : manager->mappingsForControl(control)) {
            // A mapping without an event gets -1 and is filtered out.
            const int kind = mapping->getEvent() ? mapping->getEvent()->kind() : -1;
            // MIDI, touch and OSC inputs show feedback.
            if (kind == 1 || kind == 2 || kind == 3)
                mappings << mapping;
        }
        return mappings;
    };
    // The mappings of all tabs go to 0 first, so the bank left behind does not stay lit next to
    // the new one.
    for (int i = 0; i < pTabBar->tabControlCount(); ++i) {
        for (CTriggerMapping *mapping : feedbackMappings(pTabBar->tabControl(i)))
            mapping->sendFeedback(0.0f);
    }
    // Emits currentChanged and so re-enters this method once. Going from tab 0 to 2, the inner
    // call finds the index equal, sends its feedback and returns, and the outer call then repeats
    // the 1.
    if (pTabBar->currentIndex() != index)
        pTabBar->setCurrentIndex(index);
    const QList<CTriggerMapping *> current = feedbackMappings(pTabBar->tabControl(index));
    // Only the first feedback mapping of the tab gets the 1; further ones stay at 0.
    if (!current.isEmpty())
        current.first()->sendFeedback(1.0f);
    if (manager)
        manager->refreshFeedback(2);
}

QPixmap QLiveSceneWidget::dragPixmap(QButtonScene *button, int sceneCount) const
{
    const qreal ratio = button->devicePixelRatioF();
    // Sized in device pixels: a button of 100 by 60 at a ratio of 1.5 needs 150 by 90. With the
    // ratio set on the pixmap, the painting below can use the button's own coordinates.
    QPixmap pixmap(button->size() * ratio);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setOpacity(0.7);
    // A single scene is rendered afresh; several use the cached picture if there is one.
    if (sceneCount == 1 || !button->cachedPixmap()) {
        painter.drawPixmap(0, 0, button->grab());
    } else {
        painter.drawPixmap(0, 0, *button->cachedPixmap());
    }
    if (sceneCount > 1) {
        painter.setOpacity(1.0);
        // Centred on the button: at a width of 100 the badge runs from 42.5 to 57.5.
        const QRectF badge(QPointF(button->width() / 2.0 - 7.5, button->height() / 2.0 - 7.5), QSizeF(15, 15));
        painter.fillRect(badge, Qt::white);
        painter.setPen(QPen());
        painter.drawRect(badge);
        painter.drawText(badge, Qt::AlignCenter, QString::number(sceneCount));
    }
    return pixmap;
}

// Dragging a selected scene takes the whole selection along; dragging an unselected one takes it
// alone and leaves the selection as it is.
QList<CSceneLive *> QLiveSceneWidget::dragScenes(QButtonScene *button) const
{
    CSceneSelector *selector = sceneSelector();
    if (selector && selector->isSelected(button->scene()))
        return selector->selectedScenes();
    return {button->scene()};
}

// The payload is the scenes' uuids joined by commas in UTF-8, so two scenes give "first,second".
// The caller owns the result until it hands it to a QDrag.
QMimeData *QLiveSceneWidget::createDragData(const QList<CSceneLive *> &scenes)
{
    QStringList uuids;
    for (const CSceneLive *scene : scenes)
        uuids << scene->uuid();
    auto *data = new QMimeData;
    data->setData(QLatin1String(QSceneGroupLive::DragFormat), uuids.join(QLatin1Char(',')).toUtf8());
    return data;
}

void QLiveSceneWidget::onDragStart(const QPoint &pos, QButtonScene *widget)
{
    if (!widget || !widget->scene() || LiveWindowAccess::isControlLocked())
        return;
    const QList<CSceneLive *> scenes = dragScenes(widget);
    auto *drag = new QDrag(widget);
    drag->setMimeData(createDragData(scenes));
    drag->setPixmap(dragPixmap(widget, scenes.size()));
    drag->setHotSpot(pos);
    // exec runs its own event loop until the drop, which may rebuild the pages and delete the
    // button, hence the guarded pointer and the test afterwards.
    const QPointer<QButtonScene> button(widget);
    drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (button)
        button->clearDragArmed();
}

// The caller disposes of the menu; the parent is only a fallback.
QMenu *QLiveSceneWidget::createReduceMenu()
{
    auto *menu = new QMenu(this);
    connect(menu->addAction(tr("Reduce all scenes")), &QAction::triggered, this, &QLiveSceneWidget::collapseAllBanks);
    connect(menu->addAction(tr("Extend all scenes")), &QAction::triggered, this, &QLiveSceneWidget::expandAllBanks);
    return menu;
}

void QLiveSceneWidget::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createReduceMenu();
    menu->exec(event->globalPos());
    // exec returns once the menu is closed. Without this, each right click would leave another
    // menu behind as a child.
    menu->deleteLater();
}

// Walks the tabs rather than the visible pages, so hidden banks are collapsed too and appear that
// way when shown again.
void QLiveSceneWidget::collapseAllBanks()
{
    for (int i = 0; i < pTabBar->count(); ++i) {
        if (QSceneGroupLive *bankPage = page(i))
            bankPage->onCollapsedStateChanged(true);
    }
}

// The counterpart of collapseAllBanks, over the same pages, hidden ones included.
void QLiveSceneWidget::expandAllBanks()
{
    for (int i = 0; i < pTabBar->count(); ++i) {
        if (QSceneGroupLive *bankPage = page(i))
            bankPage->onCollapsedStateChanged(false);
    }
}

#include "moc_QLiveSceneWidget.cpp"
