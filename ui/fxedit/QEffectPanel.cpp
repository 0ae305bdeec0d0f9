/*
 * Shows the racks of a live scene as a column of reusable row elements and turns clicks, menu
 * entries and drags into undo commands. setScene just stores the pointer; OnUpdateView then
 * matches the elements to the racks, so that element i, button id i and rack i mean the same row.
 * Selection runs through the exclusive button group, whose toggles reach onFxToggled and from
 * there the scene. A drag starts in eventFilter, is followed by the drag events through
 * m_dragSourceIndex and m_dropTargetIndex, and ends in dropEvent, while paintEvent draws the drop
 * line from the same two indexes.
 */
#include "QEffectPanel.h"

#include "CEffect.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "EffectCatalogue.h"
#include "FxRackPresetFile.h"
#include "LiveSceneCommands.h"
#include "QDialogMessage.h"
#include "QEffectElement.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexPoolWait.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "QtVexWord.h"
#include "RackStepCommands.h"

#include <QApplication>
#include <QButtonGroup>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {

// The data under this format is empty: it marks the kind of drag, and the row being moved travels
// in m_dragSourceIndex.
const QString kMoveFxFormat = QStringLiteral("MoveFx");

// One line of the Add menu: what the entry says, the catalogue type whose
// first effect the new rack plays, and the rack kind.
struct EffectPanelAddKind
{
    const char *text;
    int effectType;
    int rackKind;
};

// The order matters: the constructor adds one action per entry, and onAddFxTriggered uses the
// action's row as the index into this table. Row 1, for example, makes a KindChaser rack with the
// first effect of catalogue type 6.
const EffectPanelAddKind kEffectPanelAddKinds[] = {
    {"COLOR FX", 2, CRackForScene::KindColor},
    {"CHASER FX", 6, CRackForScene::KindChaser},
    {"MOVE FX", 4, CRackForScene::KindPosition},
    {"VALUE FX", 7, CRackForScene::KindValue},
    {"CURVE FX", 5, CRackForScene::KindCurve},
    {"MAPPINGS", 8, CRackForScene::KindValueMapping},
    {"COLOR MAPPINGS", 3, CRackForScene::KindColorMapping},
};

// Without a show the result is a default-constructed selection, so callers need no null check of
// their own.
CFixtureBeamSelections effectPanelCurrentBeams()
{
    const CShow *show = CShow::instance();
    return show ? show->currentBeamSelection() : CFixtureBeamSelections();
}

} // namespace

QEffectPanel::QEffectPanel(QWidget *parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_titleWidget = new QWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("FxTitleWidget"));
    m_titleWidget->setFixedHeight(QVexStyle::scaledLength(40));
    // addTitleButton appends to this layout, so it has to exist before the first button is made,
    // and the order of the calls is the order on the bar.
    auto *titleLayout = new QHBoxLayout(m_titleWidget);
    titleLayout->setContentsMargins(QVexStyle::scaledLength(5), 0, QVexStyle::scaledLength(5),
                                    QVexStyle::scaledLength(2));
    titleLayout->setSpacing(QVexStyle::scaledLength(2));
    titleLayout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_addButton = addTitleButton(159, QtVexWord::tr("Add"));
    m_addMenu = new QMenu(m_addButton);
    for (const EffectPanelAddKind &kind : kEffectPanelAddKinds)
        m_addMenu->addAction(QString::fromLatin1(kind.text));
    m_addButton->setMenu(m_addMenu);
    connect(m_addMenu, &QMenu::triggered, this, &QEffectPanel::onAddFxTriggered);
    m_removeButton = addTitleButton(26, QtVexWord::tr("Remove"));
    connect(m_removeButton, &QPushButton::clicked, this, &QEffectPanel::onRemoveClicked);
    m_importButton = addTitleButton(163, QtVexWord::tr("Import"));
    connect(m_importButton, &QPushButton::clicked, this, &QEffectPanel::onImportClicked);
    m_exportButton = addTitleButton(164, QtVexWord::tr("Export"));
    connect(m_exportButton, &QPushButton::clicked, this, &QEffectPanel::onExportClicked);
    auto *line = new QFrame(m_titleWidget);
    line->setObjectName(QStringLiteral("MainWindowVLine"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(QVexStyle::scaledLength(1));
    titleLayout->addWidget(line);
    m_convertButton = addTitleButton(171, QtVexWord::tr("Convert to Steps"));
    connect(m_convertButton, &QPushButton::clicked, this, &QEffectPanel::onConvertToStepsClicked);

    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->horizontalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    m_scrollArea->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    m_contentWidget = new QWidget;
    m_contentLayout = new QVBoxLayout(m_contentWidget);
    m_contentLayout->setAlignment(Qt::AlignTop);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(QVexStyle::scaledLength(1));
    // The stretch stays the last item. rebuildElements inserts each new element at its own index,
    // which lands in front of the stretch.
    m_contentLayout->addStretch(1);
    m_scrollArea->setWidget(m_contentWidget);
    // The panel paints the list's backdrop and the drop line under the list.
    m_scrollArea->viewport()->setAutoFillBackground(false);
    m_contentWidget->setAutoFillBackground(false);
    m_scrollArea->viewport()->setObjectName(QStringLiteral("EffectPanelScrollAreaViewPort"));
    // eventFilter recognises the viewport by the object name set above, so the name here and the
    // one compared there have to stay equal.
    m_scrollArea->viewport()->installEventFilter(this);

    // The list comes first in a layout without margins and has no frame, so its viewport starts at
    // the panel's origin. updateDropTarget and dropIndicatorLine depend on this: they correct
    // positions for the scroll offset alone.
    layout->addWidget(m_scrollArea);
    layout->addWidget(m_titleWidget);

    m_buttonGroup = new QButtonGroup(this);
    m_buttonGroup->setExclusive(true);
    connect(m_buttonGroup, &QButtonGroup::idToggled, this, &QEffectPanel::onFxToggled);
}

// Needs m_titleWidget and its layout to be in place, since the button is appended there.
QPXR5AdvancedPushButton *QEffectPanel::addTitleButton(int icon, const QString &tooltip)
{
    auto *button = new QPXR5AdvancedPushButton(m_titleWidget);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setStyleIcon(icon);
    button->setToolTip(tooltip);
    button->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    m_titleWidget->layout()->addWidget(button);
    return button;
}

IControllerWindow *QEffectPanel::mainWindow() const
{
    return IControllerWindow::installed();
}

void QEffectPanel::markModified()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
    }
}

void QEffectPanel::setScene(CSceneLive *scene)
{
    m_scene = scene;
    // copiedRack() also gives null when nothing was copied, in which case the reset changes
    // nothing. A copy from another scene survives the switch as long as a bank still holds that
    // scene, which is what allows pasting across scenes.
    if (!copiedRack())
        m_copiedRack.reset(nullptr);
}

CRackForScene *QEffectPanel::copiedRack() const
{
    CRackForScene *rack = m_copiedRack.get();
    const CZentrova5Project *project = CZentrova5Project::instance();
    // The scene is only compared, never read: it may be gone with its bank.
    if (!rack || !project || !project->bankOfScene(rack->scene()))
        return nullptr;
    return rack;
}

// Elements are pooled: surplus ones are cleared and hidden, missing ones are created, and then the
// first n are bound to the racks in order. With 5 elements and 3 racks, elements 4 and 3 are
// hidden and 0 to 2 are bound again. The list does not shrink here; clear() is what destroys
// elements.
void QEffectPanel::rebuildElements()
{
    const QList<CRackForScene *> racks = m_scene ? m_scene->racks() : QList<CRackForScene *>();
    const int n = racks.size();
    const int m = m_elements.size();
    for (int i = m - 1; i >= n; --i) {
        m_elements.at(i)->clear();
        m_elements.at(i)->hide();
    }
    for (int i = m; i < n; ++i) {
        auto *element = new QEffectElement(this);
        m_elements.append(element);
        m_contentLayout->insertWidget(i, element);
        // An id of -1 makes Qt hand out a negative id of its own; the loop below replaces it with
        // the row index.
        m_buttonGroup->addButton(element->selectButton(), -1);
        // Presses and moves on the header go to the button, so the panel has to filter them there
        // to open the row menu or start a drag.
        element->selectButton()->installEventFilter(this);
    }
    for (int i = 0; i < n; ++i) {
        QEffectElement *element = m_elements.at(i);
        // A rack that is not a CRackForSceneWithEffect is passed as null. Its element still takes
        // up the row, which keeps the indexes in step with the scene.
        element->setRack(dynamic_cast<CRackForSceneWithEffect *>(racks.at(i)), i);
        element->show();
        m_buttonGroup->setId(element->selectButton(), i);
    }
    const int selected = m_scene ? m_scene->selectedRackIndex() : -1;
    // Toggling the header that is already checked changes nothing, because an exclusive group does
    // not let its checked button be unchecked. A rebuild with the same selection therefore emits
    // no signal.
    if (selected >= 0 && selected < m_buttonGroup->buttons().size() && m_elements.at(selected)->isVisible())
        m_buttonGroup->button(selected)->toggle();
    else
        selectLastFx();
}

// Destroys the elements instead of hiding them, so pointers taken from elements() are invalid
// afterwards. The copied rack and the drag indexes go too, as they refer to the old rows, but the
// scene pointer stays.
void QEffectPanel::clear()
{
    for (QEffectElement *element : qAsConst(m_elements)) {
        m_buttonGroup->removeButton(element->selectButton());
        delete element;
    }
    m_elements.clear();
    m_copiedRack.reset(nullptr);
    m_dragSourceIndex = -1;
    m_dropTargetIndex = -1;
}

// Import and export stay enabled. The flag is also read by eventFilter, which opens no header menu
// and starts no drag while it is false.
void QEffectPanel::setEditable(bool editable)
{
    m_editable = editable;
    for (QEffectElement *element : qAsConst(m_elements))
        element->setEditable(editable);
    m_addButton->setEnabled(editable);
    m_removeButton->setEnabled(editable);
    m_convertButton->setEnabled(editable);
}

int QEffectPanel::selectedFxIndex() const
{
    return m_buttonGroup->checkedId();
}

// Checks the header of the last rack, so 4 racks check id 3. If the element for that rack has not
// been built yet, the selection stays as it is.
void QEffectPanel::selectLastFx()
{
    const int n = m_scene ? m_scene->racks().size() : 0;
    if (n >= 1 && n - 1 < m_buttonGroup->buttons().size()) {
        m_buttonGroup->button(n - 1)->toggle();
    } else if (n == 0 && m_buttonGroup->checkedButton()) {
        QAbstractButton *checked = m_buttonGroup->checkedButton();
        // An exclusive group refuses to uncheck its checked button, so the rule is lifted for this
        // one change. Without that, a header would stay checked with no rack behind it.
        m_buttonGroup->setExclusive(false);
        checked->setChecked(false);
        m_buttonGroup->setExclusive(true);
    }
}

// Switching headers toggles two buttons, the one losing the check and the one gaining it; the
// first is ignored.
void QEffectPanel::onFxToggled(int id, bool checked)
{
    if (!checked)
        return;
    // The signal goes out before the scene's index is written, so a receiver that reads
    // selectedRackIndex() during a user's click still sees the previous row.
    emit selectedFxChanged(id);
    // The comparison spares the scene a write when the toggle came from rebuildElements, which
    // follows the index the scene already has.
    if (m_scene && id != m_scene->selectedRackIndex())
        m_scene->setSelectedRackIndex(id);
}

void QEffectPanel::OnUpdateView()
{
    // The rebuild has to come first, so that the elements are bound to the current racks when they
    // update their views.
    rebuildElements();
    for (QEffectElement *element : qAsConst(m_elements))
        element->updateView();
}

void QEffectPanel::onAddFxTriggered(QAction *action)
{
    // The menu is taken from sender(), so this works as a slot of the menu's signal; a direct call
    // finds no menu and returns.
    auto *menu = qobject_cast<QMenu *>(sender());
    if (!menu || !m_scene)
        return;
    const int row = menu->actions().indexOf(action);
    if (row < 0 || row >= int(std::size(kEffectPanelAddKinds)))
        return;
    const EffectPanelAddKind &kind = kEffectPanelAddKinds[row];
    const QList<EffectCatalogueEntry> entries = effectCatalogue().effectCatalogueOfType(kind.effectType);
    if (entries.isEmpty())
        return;
    // The shared pointer owns the effect from the start, so the early return below frees it when
    // no rack could be made.
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(entries.first().effectId));
    auto *rack = dynamic_cast<CRackForSceneWithEffect *>(CRackForScene::create(kind.rackKind, m_scene));
    if (!effect || !rack) {
        delete rack;
        return;
    }
    rack->setEffect(effect);
    // Mapping racks cover an area and start with a 100 by 100 rectangle; the other kinds act on
    // the beams selected in the show at this moment.
    if (auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(rack)) {
        QPainterPath square;
        square.addRect(0, 0, 100, 100);
        mapping->setMappingItem(new CMappingItem(square, CMappingItem::Rectangle));
    } else {
        rack->setSelections(effectPanelCurrentBeams());
    }
    pushUndoCommand(new AddSceneRackCommand(m_scene, rack, -1, IControllerWindow::installed()));
    markModified();
    selectLastFx();
}

void QEffectPanel::onRemoveClicked()
{
    // This is a position in the button list, not an id. The two agree because rebuildElements adds
    // the buttons in element order. With nothing checked the lookup gives -1 and no rack is
    // removed.
    const int index = m_buttonGroup->buttons().indexOf(m_buttonGroup->checkedButton());
    if (m_scene && index >= 0 && index < m_scene->racks().size())
        removeFxAt(index);
}

void QEffectPanel::removeFxAt(int index)
{
    if (!m_scene || index < 0 || index >= m_scene->racks().size())
        return;
    // The question is asked for a playing scene; for a stopped one the condition ends early and
    // the rack goes without asking.
    if (m_scene->isPlaying()
        && !QDialogMessage::question(this, QtVexWord::tr("Remove Fx"), QtVexWord::tr("Are you sure to remove the Fx?"),
                                     QDialogButtonBox::Yes)) {
        return;
    }
    pushUndoCommand(new RemoveSceneRackCommand(m_scene, m_scene->racks().at(index), IControllerWindow::installed()));
    markModified();
    selectLastFx();
}

void QEffectPanel::onImportClicked()
{
    if (!m_scene)
        return;
    const QString fileName = FxRackPresetFile::askImportFile(this);
    // An empty name means that no file was chosen, and the scene is left alone. Exporting follows
    // the same rule.
    if (!fileName.isEmpty())
        FxRackPresetFile::importRacks(m_scene, fileName, this);
}

void QEffectPanel::onExportClicked()
{
    if (!m_scene)
        return;
    const QString fileName = FxRackPresetFile::askExportFile(this);
    if (!fileName.isEmpty())
        FxRackPresetFile::exportRacks(this, m_scene, fileName);
}

// Samples the effects into a steps rack and swaps it in with one undo command. The busy indicator
// spans both the sampling and the command, and without a window the conversion runs just the same.
void QEffectPanel::onConvertToStepsClicked()
{
    if (!m_scene)
        return;
    QTimerLocker locker("QEffectPanel::onExportToStepsClicked ");
    IControllerWindow *window = mainWindow();
    if (window)
        window->showBusyIndicator(QtVexWord::tr("Exporting to Steps..."));
    // The engine lock is held while the sampling runs on the pool: the wait
    // takes no user input and holds the trigger inputs, so nothing the user
    // or a trigger starts runs inside it.
    CRackForSceneWithSteps *steps = m_scene->convertToStepsRack(&QVexPoolWait::waitFor);
    // A null result means there is nothing to swap in, so no command is pushed and the scene keeps
    // its type.
    if (steps)
        pushUndoCommand(new ChangeSceneTypeCommand(m_scene, steps, IControllerWindow::installed()));
    if (window)
        window->hideBusyIndicator();
}

void QEffectPanel::updateScrollArea()
{
    const int id = m_buttonGroup->checkedId();
    if (id >= 0 && id < m_elements.size())
        m_scrollArea->ensureWidgetVisible(m_elements.at(id), 50, 50);
}

// Runs the row menu for one element. The row index is looked up after the menu closes, and
// commands use that index, not the one the row had when the menu opened.
void QEffectPanel::showHeaderMenu(QEffectElement *element, const QPoint &globalPos)
{
    QMenu menu(this);
    QAction *remove = menu.addAction(QtVexWord::tr("Remove Fx"));
    QAction *duplicate = menu.addAction(QtVexWord::tr("Duplicate Fx"));
    QAction *copy = menu.addAction(QtVexWord::tr("Copy Fx"));
    QAction *paste = menu.addAction(QtVexWord::tr("Paste Fx"));
    paste->setEnabled(copiedRack() != nullptr);
    menu.addSeparator();
    QAction *foldAll = menu.addAction(QtVexWord::tr("Fold All"));
    QAction *unfoldAll = menu.addAction(QtVexWord::tr("Unfold All"));
    QAction *chosen = menu.exec(globalPos);
    // The menu ran its own loop: the element may have gone meanwhile.
    const int index = m_elements.indexOf(element);
    if (!chosen || index < 0 || !m_scene)
        return;
    CRackForSceneWithEffect *rack = element->rack();
    if (chosen == remove) {
        // The copy refers to this very rack, so it is dropped before the rack leaves the scene and
        // a later menu finds nothing to paste.
        if (rack && rack == m_copiedRack.get())
            m_copiedRack.reset(nullptr);
        removeFxAt(index);
    } else if (chosen == duplicate) {
        if (!rack)
            return;
        CRackForScene *clone = rack->clone(m_scene);
        // The clone takes the beams selected now, not those of the rack it came from; pasting does
        // the same.
        clone->setSelections(effectPanelCurrentBeams());
        pushUndoCommand(new AddSceneRackCommand(m_scene, clone, index, IControllerWindow::installed()));
        markModified();
    } else if (chosen == copy) {
        // This remembers the rack itself, not a clone. The clone is made in pasteAt, so edits made
        // to the rack between copying and pasting end up in the pasted one.
        m_copiedRack.reset(rack);
    } else if (chosen == paste) {
        pasteAt(index);
    } else if (chosen == foldAll || chosen == unfoldAll) {
        for (QEffectElement *e : qAsConst(m_elements))
            e->onExpand(chosen == unfoldAll);
    }
}

// Passes the index straight to the command: the clicked row from the header menu, or -1 from the
// panel's own menu, where no row was clicked.
void QEffectPanel::pasteAt(int index)
{
    // Asked again although the menu entry was enabled by the same test, since the source scene can
    // leave its bank while the menu is open.
    CRackForScene *source = copiedRack();
    if (!source || !m_scene)
        return;
    CRackForScene *clone = source->clone(m_scene);
    clone->setSelections(effectPanelCurrentBeams());
    pushUndoCommand(new AddSceneRackCommand(m_scene, clone, index, IControllerWindow::installed()));
    markModified();
}

void QEffectPanel::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *paste = menu.addAction(QtVexWord::tr("Paste Fx"));
    paste->setEnabled(copiedRack() != nullptr);
    // A dismissed menu returns null, which differs from paste, so nothing happens.
    if (menu.exec(event->globalPos()) == paste)
        pasteAt(-1);
}

// Handles header presses, header moves and the list's wheel. A press is passed on, so the button
// still checks itself as usual, while a move that started a drag is consumed.
bool QEffectPanel::eventFilter(QObject *watched, QEvent *event)
{
    const bool onHeader = watched->objectName() == QLatin1String("SelectSection");
    if (m_editable && onHeader && event->type() == QEvent::MouseButtonPress) {
        auto *button = qobject_cast<QPushButton *>(watched);
        if (!button)
            return QWidget::eventFilter(watched, event);
        auto *press = static_cast<QMouseEvent *>(event);
        if (press->button() == Qt::LeftButton) {
            // Both this point and the move's position are in the button's coordinates, so their
            // difference in the move branch is the distance travelled.
            m_pressPosition = press->pos();
        } else if (press->button() == Qt::RightButton) {
            auto *element = qobject_cast<QEffectElement *>(button->parentWidget());
            if (element && m_elements.contains(element)) {
                // The row is checked first, so the selection already matches the row the menu acts
                // on.
                button->setChecked(true);
                showHeaderMenu(element, press->globalPos());
            }
        }
    } else if (m_editable && onHeader && event->type() == QEvent::MouseMove) {
        auto *move = static_cast<QMouseEvent *>(event);
        auto *button = qobject_cast<QPushButton *>(watched);
        auto *element = button ? qobject_cast<QEffectElement *>(button->parentWidget()) : nullptr;
        // The distance is the sum of both axes. With a start distance of 10, a move of 7 across
        // and 4 down starts a drag, while 6 and 4 does not.
        if ((move->buttons() & Qt::LeftButton) && element && m_elements.contains(element)
            && (move->pos() - m_pressPosition).manhattanLength() > QApplication::startDragDistance()) {
            startDrag(element);
            return true;
        }
    } else if (event->type() == QEvent::Wheel
               && watched->objectName() == QLatin1String("EffectPanelScrollAreaViewPort")) {
        // The list takes the wheel while the scroll area itself is the panel's focus widget. In
        // other cases the event is swallowed here and the list stays where it is.
        if (!qobject_cast<QScrollArea *>(focusWidget()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void QEffectPanel::startDrag(QEffectElement *element)
{
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    mime->setData(kMoveFxFormat, QByteArray());
    drag->setMimeData(mime);
    // The drag events arrive while execDrag is still running, so the source, the target and the
    // flag must be set before it.
    m_dragSourceIndex = m_elements.indexOf(element);
    m_dropTargetIndex = -1;
    m_dragging = true;
    execDrag(drag);
    drag->deleteLater();
    m_dragging = false;
    // With the source at -1, dropIndicatorLine returns a null line, and the repaint below removes
    // the line from the screen.
    m_dragSourceIndex = -1;
    m_dropTargetIndex = -1;
    m_pressPosition = QPoint(0, 0);
    update();
}

Qt::DropAction QEffectPanel::execDrag(QDrag *drag)
{
    return drag->exec(Qt::MoveAction);
}

// Picks the row under the pointer as the target. With 4 elements and row 1 being dragged, a point
// in row 2 gives 2, a point in row 1 gives -1 and hides the line, and a point that hits no element
// gives the last index, 3.
void QEffectPanel::updateDropTarget(const QPoint &pos)
{
    if (m_elements.size() == 1)
        return;
    // Element geometry is in the content widget's coordinates, so the scroll offset is added: y 30
    // in a list scrolled by 200 is y 230 in the content.
    const QPoint point(pos.x(), pos.y() + m_scrollArea->verticalScrollBar()->value());
    int candidate = m_elements.size() - 1;
    for (int i = 0; i < m_elements.size(); ++i) {
        if (m_elements.at(i)->geometry().contains(point)) {
            candidate = i == m_dragSourceIndex ? -1 : i;
            break;
        }
    }
    // The second test matters when the last row is dragged and the pointer hits no element: the
    // candidate is then the dragged row itself, and the previous target is kept.
    if (candidate == m_dropTargetIndex || candidate == m_dragSourceIndex)
        return;
    m_dropTargetIndex = candidate;
    // This also scrolls the list during the drag, as each new target is brought into view with a
    // margin of 50 pixels.
    if (candidate != -1)
        m_scrollArea->ensureWidgetVisible(m_elements.at(candidate), 50, 50);
    update();
}

void QEffectPanel::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dragging || !event->mimeData()->hasFormat(kMoveFxFormat)) {
        event->ignore();
        return;
    }
    event->accept();
    updateDropTarget(event->pos());
}

void QEffectPanel::dragMoveEvent(QDragMoveEvent *event)
{
    // Over the button bar the move is refused, so releasing there drops nothing.
    if (!m_dragging || m_titleWidget->geometry().contains(event->pos())) {
        event->ignore();
        return;
    }
    event->accept();
    updateDropTarget(event->pos());
}

void QEffectPanel::dragLeaveEvent(QDragLeaveEvent *)
{
    // The source index is kept, because the same drag may come back into the panel.
    m_dropTargetIndex = -1;
    update();
}

void QEffectPanel::dropEvent(QDropEvent *event)
{
    // Only the drag this panel started knows which rack moves.
    if (!m_dragging || !m_scene || m_dragSourceIndex < 0 || m_dragSourceIndex >= m_scene->racks().size()) {
        event->ignore();
        return;
    }
    // Brings the target up to the point of release. It stays negative when the rack is let go over
    // its own row, and then no command is pushed.
    updateDropTarget(event->pos());
    if (m_dropTargetIndex < 0)
        return;
    event->acceptProposedAction();
    const int target = m_dropTargetIndex;
    pushUndoCommand(new MoveSceneRackCommand(m_scene, {m_scene->racks().at(m_dragSourceIndex)}, target, this));
    // The header check follows the moved rack with the group silenced, so onFxToggled does not
    // run: no selectedFxChanged goes out and the scene's index is not written from here.
    const bool blocked = m_buttonGroup->blockSignals(true);
    if (QAbstractButton *button = m_buttonGroup->button(target))
        button->toggle();
    m_buttonGroup->blockSignals(blocked);
}

QLine QEffectPanel::dropIndicatorLine() const
{
    if (m_dragSourceIndex < 0 || m_dropTargetIndex < 0 || m_dropTargetIndex >= m_elements.size())
        return QLine();
    const QRect target = m_elements.at(m_dropTargetIndex)->geometry();
    const int scroll = m_scrollArea->verticalScrollBar()->value();
    // A rack moved down lands below the target, one moved up lands above it. For a target from 100
    // to 139 and a scroll of 20, the line is at 120 when coming from above and at 79 when coming
    // from below.
    const int y = m_dropTargetIndex > m_dragSourceIndex ? target.bottom() - scroll + 1 : target.top() - scroll - 1;
    const QRect content = m_contentWidget->geometry();
    return QLine(content.left(), y, content.right(), y);
}

void QEffectPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // A plain QWidget subclass shows its style sheet background only if it draws this primitive
    // itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const int racks = m_scene ? m_scene->racks().size() : 0;
    // Between a change to the scene and the next rebuild there can be more racks than elements;
    // the last test keeps racks - 1 a valid index.
    if (racks > 0 && !m_elements.isEmpty() && racks <= m_elements.size()) {
        painter.setPen(Qt::NoPen);
        const QVexStyle *vexStyle = QVexStyle::instance();
        painter.setBrush(vexStyle ? vexStyle->color(0) : palette().color(QPalette::Window));
        painter.drawRect(QRect(0, 0, width(), m_elements.at(racks - 1)->geometry().bottom()));
    }
    const QLine line = dropIndicatorLine();
    if (!line.isNull()) {
        painter.setPen(QPen(Qt::white, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(line);
    }
}
