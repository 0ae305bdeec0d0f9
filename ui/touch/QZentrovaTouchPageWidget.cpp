/*
 * Lets the user edit one touch page with mouse, menus and shortcuts, and in run mode leaves
 * presses on the background to the holder. Events on the background reach the mouse handlers,
 * those on controls come through eventFilter, and both change m_selection, a list that can hold
 * controls of several page views. Resizing and dragging show a preview first; the release or drop
 * then has the page check the result and pushes an undo command. After m_selection changes,
 * refreshSelection has to run to bring the highlights in line. It also unmarks the hovered cell,
 * the target of insert and paste, while something is selected.
 */
#include "QZentrovaTouchPageWidget.h"

#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CZentrova5Project.h"
#include "QColorListSelector.h"
#include "QDialogMessage.h"
#include "QTouchControlConfigWidget.h"
#include "QTouchControlKinds.h"
#include "QTouchPageHolder.h"
#include "QVexDialog.h"
#include "QVexApplication.h"
#include "QtVexMappingManager.h"
#include "TouchCommands.h"
#include "TriggerCommands.h"
#include "Zentrova5Engine.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollArea>
#include <QSet>
#include <QWheelEvent>
#include <QWidgetAction>

#include <functional>

namespace {

// Null without an application object, so callers pass a null parent on in that case.
QWidget *touchEditorMainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

void touchEditorWarning(const QString &text)
{
    QDialogMessage::informationToMainWindow(QZentrovaTouchPageWidget::tr("Warning!"), text);
}

// A dialog on the main window around the control's settings widget.
QVexDialog *touchEditorDialog(const QString &title, QDialogButtonBox::StandardButtons buttons)
{
    // An empty button set gets NoButton as its default too, since there is no Ok to preselect.
    auto *dialog = new QVexDialog(touchEditorMainWindow(), buttons,
                                  buttons ? QDialogButtonBox::Ok : QDialogButtonBox::NoButton);
    dialog->setTitle(title);
    // The callers read the settings widget, a child of the dialog, after exec() returns and then
    // delete the dialog themselves. Deleting on close would take both away too early.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    return dialog;
}

} // namespace

QZentrovaTouchPageWidget::QZentrovaTouchPageWidget(CTouchPage *page, QWidget *parent)
    : QTouchPageWidget(page, parent)
    , m_contextMenu(new QMenu(this))
{
    setMouseTracking(true);
    m_pasteAction = makeAction(tr("Paste"), &QZentrovaTouchPageWidget::onPasteControls);
    m_pasteAction->setShortcut(QKeySequence::Paste);
    m_deleteAction = makeAction(tr("Delete"), &QZentrovaTouchPageWidget::onDeleteControls);
    m_deleteAction->setShortcuts({QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)});
    m_cutAction = makeAction(tr("Cut"), &QZentrovaTouchPageWidget::onCutControls);
    m_cutAction->setShortcut(QKeySequence::Cut);
    m_copyAction = makeAction(tr("Copy"), &QZentrovaTouchPageWidget::onCopyControls);
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_renameAction = makeAction(tr("Rename"), &QZentrovaTouchPageWidget::onRenameControls);
    m_renameAction->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_R));
    // These five are added to the page itself so that their shortcuts work without a menu. The
    // actions made below have no shortcut and are reached through the context menu.
    for (QAction *action : {m_deleteAction, m_cutAction, m_copyAction, m_pasteAction, m_renameAction})
        addAction(action);

    m_holdButtonAction = makeAction(tr("Hold button"), &QZentrovaTouchPageWidget::onHoldButtonAction);
    m_toggleButtonAction = makeAction(tr("Toggle button"), &QZentrovaTouchPageWidget::onToggleButtonAction);
    // An action group is exclusive by default: checking one action unchecks the other, so
    // showControlMenu only has to check the one that applies.
    auto *buttonGroup = new QActionGroup(this);
    for (QAction *action : {m_holdButtonAction, m_toggleButtonAction}) {
        action->setCheckable(true);
        buttonGroup->addAction(action);
    }
    m_verticalSliderAction = makeAction(tr("Vertical Slider"), &QZentrovaTouchPageWidget::onVerticalSliderAction);
    m_horizontalSliderAction =
        makeAction(tr("Horizontal Slider"), &QZentrovaTouchPageWidget::onHorizontalSliderAction);
    auto *sliderGroup = new QActionGroup(this);
    for (QAction *action : {m_verticalSliderAction, m_horizontalSliderAction}) {
        action->setCheckable(true);
        sliderGroup->addAction(action);
    }
    // Acted on once the menu has closed, for the control it was opened on.
    m_loadImageAction = new QAction(tr("Load background Image..."), this);
    m_clearImageAction = makeAction(tr("Clear background Image"), &QZentrovaTouchPageWidget::onClearImageAction);
    m_associationListAction = new QAction(tr("Association List..."), this);

    auto *colors = new QColorListSelector(this, QColor());
    colors->setSpacing(int(touchScaled(3)));
    const int margin = int(touchScaled(5));
    colors->setContentsMargins(margin, margin, margin, margin);
    colors->setColors(Zentrova5Engine::presetColors());
    // A widget action puts the colour list straight into the menu. The choice arrives through
    // colorChanged, not through the action's own triggered signal.
    m_colorAction = new QWidgetAction(this);
    m_colorAction->setDefaultWidget(colors);
    connect(colors, &QColorListSelector::colorChanged, this, &QZentrovaTouchPageWidget::onColorChanged);
}

QZentrovaTouchPageWidget::~QZentrovaTouchPageWidget()
{
    // The selection outlives this view and may hold controls of other pages, so only this view's
    // widgets are taken out. Left in, they would be dangling pointers for the other views.
    dropStaleSelection(true);
}

QAction *QZentrovaTouchPageWidget::makeAction(const QString &text, void (QZentrovaTouchPageWidget::*slot)())
{
    auto *action = new QAction(text, this);
    // The shortcut works while the focus is on this page or one of its children. Several page
    // views carry the same key sequences, and with a window-wide context Qt would find them
    // ambiguous and trigger none.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// With all set, drops every selected widget of this view; otherwise just those that
// controlWidgets() no longer lists. Each entry is asked for its page view, so the widgets must
// still exist when this runs.
void QZentrovaTouchPageWidget::dropStaleSelection(bool all)
{
    // Runs from the end so that removing an entry does not shift those still to be visited.
    for (int i = m_selection->size() - 1; i >= 0; --i) {
        QTouchControlWidget *widget = m_selection->at(i);
        if (widget->pageView() == this && (all || !controlWidgets().contains(widget)))
            m_selection->removeAt(i);
    }
}

void QZentrovaTouchPageWidget::OnUpdateView()
{
    // The base class goes first, because the next steps compare the selection with
    // controlWidgets() as it stands after the update.
    QTouchPageWidget::OnUpdateView();
    dropStaleSelection(false);
    if (m_holder) {
        const CZentrova5Project *project = CZentrova5Project::instance();
        // The hint appears just on the project's first page, and there only while it has no
        // controls.
        m_holder->hintLabel()->setVisible(controlWidgets().isEmpty() && project
                                          && project->touchPageIndex(page()) == 0);
    }
    refreshSelection();
}

// Keeps the order of the selection and may include controls of other pages. The drop code relies
// on that order when it pairs controls with their records by index.
QList<CTouchControl *> QZentrovaTouchPageWidget::selectedControls() const
{
    QList<CTouchControl *> controls;
    for (QTouchControlWidget *widget : qAsConst(*m_selection))
        controls << widget->control();
    return controls;
}

void QZentrovaTouchPageWidget::clearSelection()
{
    // Empties the list and nothing more: the widgets stay highlighted until refreshSelection runs.
    m_selection->clear();
}

// Brings the highlights of this view's widgets in line with the shared list, touching just those
// whose state differs. Other page views are not updated from here.
void QZentrovaTouchPageWidget::refreshSelection()
{
    for (QTouchControlWidget *widget : controlWidgets()) {
        const bool selected = m_selection->contains(widget);
        if (selected != widget->isSelected())
            widget->setSelected(selected);
    }
    if (!m_selection->isEmpty()) {
        // A selection and a marked cell exclude each other. Without a marked cell, paste and the
        // background menu do nothing, so the user has to click an empty cell first.
        setHoveredCell(QRect());
        update();
    }
}

void QZentrovaTouchPageWidget::select(QTouchControlWidget *widget, bool selected)
{
    // Does not add a widget twice; duplicates would give one control two records in the same
    // command. The caller has to follow up with refreshSelection.
    if (selected && !m_selection->contains(widget))
        m_selection->append(widget);
    else if (!selected)
        m_selection->removeAll(widget);
}

void QZentrovaTouchPageWidget::selectOnly(QTouchControlWidget *widget)
{
    m_selection->clear();
    m_selection->append(widget);
    refreshSelection();
}

// ---------------------------------------------------------------- pointer

void QZentrovaTouchPageWidget::mousePressEvent(QMouseEvent *event)
{
    if (!isEditMode()) {
        // Run mode: the press goes on to the holder, which pans.
        event->ignore();
        return;
    }
    // A press on the background ends the old selection, whichever button it is, and drops the
    // marked cell. The release or the right press below marks a new one.
    clearSelection();
    refreshSelection();
    setHoveredCell(QRect());
    if (event->button() == Qt::LeftButton) {
        m_rubberBandOrigin = event->pos();
        rubberBand()->setGeometry(QRect(m_rubberBandOrigin, QSize()));
        rubberBand()->show();
    } else if (event->button() == Qt::RightButton) {
        // Here the menu comes with the press, before any release could mark
        // the cell it is meant for.
        updateHoveredCell(event->pos());
    }
}

void QZentrovaTouchPageWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEditMode()) {
        event->ignore();
        return;
    }
    // The visible rubber band is the sign that the drag began with a left press on this
    // background. Mouse tracking also delivers moves without a button, and those stop here.
    if (event->buttons() != Qt::LeftButton || !rubberBand()->isVisible())
        return;
    // Dragging up or to the left gives a rectangle of negative size; normalized() turns it round
    // so that the intersection test below works in all four directions.
    const QRect band = QRect(m_rubberBandOrigin, event->pos()).normalized();
    rubberBand()->setGeometry(band);
    if (scrollArea())
        scrollArea()->ensureVisible(event->pos().x(), event->pos().y(), 0, 0);
    // The whole selection is worked out anew at each move, so a control drops out again when the
    // band shrinks away from it.
    for (QTouchControlWidget *widget : controlWidgets())
        select(widget, widget->geometry().intersects(band));
    refreshSelection();
    update();
}

void QZentrovaTouchPageWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEditMode()) {
        event->ignore();
        return;
    }
    rubberBand()->hide();
    // A plain click, or a band that caught nothing, marks the cell under the pointer as the target
    // for insert and paste.
    if (m_selection->isEmpty())
        updateHoveredCell(event->pos());
}

bool QZentrovaTouchPageWidget::zoomByWheel(QWheelEvent *event)
{
    // Ctrl has to be the sole modifier: Ctrl with Shift still scrolls.
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    // One event is one zoom step, however large its delta. The signal then reads the step back
    // from the view instead of repeating the requested one.
    setZoomStep(zoomStep() + (event->angleDelta().y() > 0 ? 1 : -1));
    emit zoomStepChanged(zoomStep());
    return true;
}

void QZentrovaTouchPageWidget::wheelEvent(QWheelEvent *event)
{
    if (zoomByWheel(event))
        event->accept();
    else
        QTouchPageWidget::wheelEvent(event);
}

// Watches the scroll area and the control widgets. It returns false on every path, so the watched
// object still gets its event and a control can react to the press as well.
bool QZentrovaTouchPageWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (scrollArea() && watched == scrollArea()) {
        // Select All replaces the shared list with this page's controls, which also drops selected
        // controls of other pages.
        if (event->type() == QEvent::KeyPress && isEditMode()
            && static_cast<QKeyEvent *>(event)->matches(QKeySequence::SelectAll)) {
            *m_selection = controlWidgets();
            refreshSelection();
        } else if (event->type() == QEvent::Wheel) {
            zoomByWheel(static_cast<QWheelEvent *>(event));
        }
        return false;
    }
    // Widgets belonging to another page view are left to that view's own filter.
    auto *widget = qobject_cast<QTouchControlWidget *>(watched);
    if (!widget || widget->pageView() != this)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!isEditMode()) {
            // In run mode a right press opens the association list just for a real mouse; a press
            // that was synthesized, for instance from touch, does not.
            if (mouse->button() == Qt::RightButton && mouse->source() == Qt::MouseEventNotSynthesized)
                showControlMenu(widget, false);
            break;
        }
        // In edit mode a press with any button but the left opens the menu.
        if (mouse->button() != Qt::LeftButton) {
            showControlMenu(widget, true);
            break;
        }
        // Remembered from the press, because the release decides about toggling and Ctrl may have
        // been let go by then.
        m_ctrlAtPress = mouse->modifiers() & Qt::ControlModifier;
        // An unselected control becomes the sole selection at once, so that a drag starting here
        // moves it. A control already selected keeps its group, so that the whole group can be
        // dragged. With Ctrl nothing changes until the release.
        if (!widget->isSelected() && !m_ctrlAtPress)
            selectOnly(widget);
        // Screen positions: the window does not move during a drag, and its
        // differences are the window's.
        m_pressWindowPos = mouse->screenPos();
        // Page coordinates of the press, from which startSelectionDrag gets the cell that was
        // gripped.
        m_pressPagePos = widget->mapTo(this, mouse->pos());
        // The edges are fixed at the press and decide for the whole gesture: none means move,
        // otherwise resize.
        m_resizeEdges = widget->resizeEdgesAt(mouse->pos());
        m_movedSincePress = false;
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!isEditMode() || mouse->buttons() != Qt::LeftButton)
            break;
        // Even a move of less than a cell counts, and the release then leaves a selected group as
        // it is.
        m_movedSincePress = true;
        // The drag waits until the shifted selection lies within the grid. Below one cell the
        // shift is rounded to zero, so a selection that lies in the grid can start at once.
        if (m_resizeEdges)
            previewResize(mouse->screenPos());
        else if (moveFitsGrid(mouse->screenPos()))
            startSelectionDrag(widget, mouse->pos());
        break;
    }
    case QEvent::MouseButtonRelease:
        if (!isEditMode())
            break;
        // Has to come before the selection changes below, since it looks for resized widgets in
        // m_selection. Ctrl counts as held at the release here, unlike m_ctrlAtPress.
        commitResize(static_cast<QMouseEvent *>(event)->modifiers() & Qt::ControlModifier);
        // Ctrl toggles the control. A plain click on one of several selected controls, without
        // movement, reduces the selection to that one; after a movement the group stays selected.
        if (widget->isSelected()) {
            if (m_ctrlAtPress)
                select(widget, false);
            else if (!m_movedSincePress)
                m_selection->clear(), m_selection->append(widget);
        } else if (m_ctrlAtPress) {
            select(widget, true);
        }
        refreshSelection();
        m_ctrlAtPress = false;
        m_movedSincePress = false;
        break;
    default:
        break;
    }
    return false;
}

// ---------------------------------------------------------------- resizing

namespace {

// The sizes a control may take by dragging its borders.
bool touchEditorSizeAllowed(int kind, const QSize &size)
{
    switch (kind) {
    case TouchControlButton:
        // A button may be two cells wide and one high, but not one wide and two high.
        return size == QSize(1, 1) || size == QSize(2, 2) || size == QSize(2, 1);
    case TouchControlDial:
    case TouchControlIncrementalWheel:
        // Dials and wheels stay square, up to 4 by 4 cells; 3 by 2 is refused.
        return size.width() == size.height() && size.width() <= 4;
    default:
        return true;
    }
}

} // namespace

// Shows the resize on the widgets without touching the controls. Each call starts again from the
// controls' stored geometry, so repeated mouse moves do not add up.
void QZentrovaTouchPageWidget::previewResize(const QPointF &screenPos)
{
    if (m_selection->isEmpty() || cellSize() <= 0)
        return;
    // The cast cuts towards zero, so the size changes after a full cell's way in either direction.
    // With cells of 80 pixels, 79 and -79 both give 0 and 100 gives 1.
    const int dx = int((screenPos.x() - m_pressWindowPos.x()) / cellSize());
    const int dy = int((screenPos.y() - m_pressWindowPos.y()) / cellSize());
    QPoint offset;
    QSize delta(0, 0);
    if (m_resizeEdges & QTouchControlWidget::EdgeRight) {
        delta.rwidth() += dx;
    } else if (m_resizeEdges & QTouchControlWidget::EdgeLeft) {
        // Dragging the left edge moves the position and changes the width the opposite way, so the
        // right edge stays put. A control at column 2, three cells wide, dragged by dx = 1 comes
        // to column 3 with width 2 and still ends at column 4. The top edge works the same way.
        delta.rwidth() -= dx;
        offset.rx() += dx;
    }
    if (m_resizeEdges & QTouchControlWidget::EdgeBottom) {
        delta.rheight() += dy;
    } else if (m_resizeEdges & QTouchControlWidget::EdgeTop) {
        delta.rheight() -= dy;
        offset.ry() += dy;
    }
    const QRect grid(0, 0, TouchGridColumns, TouchGridRows);
    // All selected controls are tested before the first one is changed, so a group resizes
    // together or not at all. Just the grid's borders and the size rules are tested here; the page
    // decides at the release in commitResize.
    for (const QTouchControlWidget *widget : qAsConst(*m_selection)) {
        const CTouchControl *control = widget->control();
        const QRect candidate(control->gridPos() + offset, control->gridSize() + delta);
        // A candidate that breaks the rules is not shown: the gesture stays
        // where it last was valid.
        if (candidate.width() < 1 || candidate.height() < 1 || !grid.contains(candidate)
            || !touchEditorSizeAllowed(control->controlType(), candidate.size()))
            return;
    }
    for (QTouchControlWidget *widget : qAsConst(*m_selection)) {
        widget->previewGeometry(offset, delta);
        // Raised so that neighbouring controls do not cover the growing preview.
        widget->raise();
        if (scrollArea() && widget->pageView() == this)
            scrollArea()->ensureWidgetVisible(widget, 0, 0);
    }
}

// Turns the previewed geometry into an undo command. It runs at every left release on a control in
// edit mode; after a plain click no widget differs from its control and nothing is pushed.
void QZentrovaTouchPageWidget::commitResize(bool ctrl)
{
    QList<CTouchControl *> controls;
    QList<STouchControlProperties> records;
    for (QTouchControlWidget *widget : qAsConst(*m_selection)) {
        CTouchControl *control = widget->control();
        if (widget->gridPos() == control->gridPos() && widget->gridSize() == control->gridSize())
            continue;
        // The record starts as a full copy, so the command changes the position and size and
        // leaves the other properties as they are.
        STouchControlProperties p = control->properties();
        p.gridPos = widget->gridPos();
        p.gridSize = widget->gridSize();
        controls << control;
        records << p;
    }
    if (controls.isEmpty())
        return;
    // Puts the previewed widgets back to what their controls hold, for the cases where the resize
    // is not applied to them.
    const auto snapBack = [this] {
        for (QTouchControlWidget *widget : qAsConst(*m_selection))
            widget->updateFromControl();
    };
    // The copy is made for a single resized control. With several, Ctrl has no effect and they are
    // resized as usual.
    if (ctrl && controls.size() == 1) {
        // Ctrl held at the end: the resized control keeps its old cells and
        // a copy of the new size goes to the nearest free cells, which at
        // the new geometry itself would always cover its source.
        snapBack();
        CTouchControl *clone = controls.first()->clone(page());
        clone->setGridSize(records.first().gridSize);
        // The clone belongs to no command yet, so it has to be deleted here when no place is
        // found.
        if (!placeNearest(clone, controls.first()->gridPos())) {
            delete clone;
            touchEditorWarning(tr("Widget size or position invalid."));
            return;
        }
        pushDuplicates(controls, {clone});
        return;
    }
    // The page accepts or refuses the group as a whole: one control that does not fit sends the
    // others back as well.
    if (!page()->canApply(controls, records, false)) {
        snapBack();
        touchEditorWarning(tr("Widget size or position invalid."));
        return;
    }
    pushModify(controls, records);
}

// ---------------------------------------------------------------- drag and drop

namespace {

// The entries of a drag's data. For MoveWidget just its presence counts; the press entries hold
// the gripped cell as decimal text, and ControlType the kind number of a palette drag.
const QString TouchEditorMoveFormat = QStringLiteral("MoveWidget");
const QString TouchEditorPressXFormat = QStringLiteral("DragPressX");
const QString TouchEditorPressYFormat = QStringLiteral("DragPressY");
const QString TouchEditorTypeFormat = QStringLiteral("ControlType");

// The kind a palette drag carries, or -1 for none this program knows.
int touchEditorDraggedKind(const QMimeData *data)
{
    bool ok = false;
    // A missing entry reads as an empty array, for which toInt() clears ok, so it ends as -1 just
    // like text that is no number.
    const int kind = data->data(TouchEditorTypeFormat).toInt(&ok);
    return ok && kind >= TouchControlLabel && kind <= TouchControlColorWheel ? kind : -1;
}

// The view whose selection is being dragged: a "MoveWidget" drag from any
// other program names nothing here.
QZentrovaTouchPageWidget *touchEditorDraggingView = nullptr;
// When set, it is called in place of QDrag::exec(), for the drags of all page views.
std::function<Qt::DropAction(QDrag *)> touchEditorDragRunner;

Qt::DropAction touchEditorDropAction(Qt::KeyboardModifiers modifiers)
{
    // Ctrl alone copies; together with another modifier it is a move again.
    return modifiers == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
}

} // namespace

void QZentrovaTouchPageWidget::setDragRunner(std::function<Qt::DropAction(QDrag *)> runner)
{
    touchEditorDragRunner = std::move(runner);
}

// Tests the grid's borders only, not whether other controls are in the way; that is checked during
// the drag in dragMoveEvent.
bool QZentrovaTouchPageWidget::moveFitsGrid(const QPointF &screenPos) const
{
    if (cellSize() <= 0)
        return false;
    const QPoint delta(int((screenPos.x() - m_pressWindowPos.x()) / cellSize()),
                       int((screenPos.y() - m_pressWindowPos.y()) / cellSize()));
    // A move keeps each control's size, whatever the resize rules say of it.
    const QRect grid(0, 0, TouchGridColumns, TouchGridRows);
    for (const QTouchControlWidget *widget : qAsConst(*m_selection)) {
        const CTouchControl *control = widget->control();
        if (!grid.contains(QRect(control->gridPos() + delta, control->gridSize())))
            return false;
    }
    return true;
}

// Starts a drag for the whole selection and returns once it has ended. The data carries just the
// gripped cell: the view dropped on reads the controls from the shared selection and makes the
// edit itself, so the result of the drag is not needed here.
void QZentrovaTouchPageWidget::startSelectionDrag(QTouchControlWidget *pressed, const QPoint &pressPos)
{
    // A Ctrl-pressed control that is not selected stays behind.
    if (m_selection->isEmpty())
        return;
    auto *data = new QMimeData;
    const QPoint cell = cellAt(m_pressPagePos);
    data->setData(TouchEditorMoveFormat, QByteArray());
    data->setData(TouchEditorPressXFormat, QByteArray::number(cell.x()));
    data->setData(TouchEditorPressYFormat, QByteArray::number(cell.y()));
    QPixmap picture;
    QPoint hotSpot;
    // One control is pictured at its own size. If the pressed widget is not the selected one, as
    // after a Ctrl press on an unselected control, the hot spot is converted into the selected
    // widget's coordinates.
    if (m_selection->size() == 1) {
        QTouchControlWidget *only = m_selection->first();
        picture = QPixmap(only->size());
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setOpacity(0.7);
        painter.drawPixmap(0, 0, only->grab());
        hotSpot = only == pressed ? pressPos : only->mapFromGlobal(pressed->mapToGlobal(pressPos));
    } else {
        // Several controls are drawn at their places on a transparent picture the size of the
        // page. Those of other pages are left out of the picture but still travel with the
        // selection.
        picture = QPixmap(size());
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setOpacity(0.7);
        for (QTouchControlWidget *widget : qAsConst(*m_selection)) {
            if (widget->pageView() == this)
                painter.drawPixmap(widget->pos(), widget->grab());
        }
        hotSpot = pressed->mapTo(this, pressPos);
    }
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(picture);
    drag->setHotSpot(hotSpot);
    // Set just for the time of the drag, because dragEnterEvent of each page view uses it to
    // recognize a selection from this program.
    touchEditorDraggingView = this;
    if (touchEditorDragRunner)
        touchEditorDragRunner(drag);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction);
    touchEditorDraggingView = nullptr;
    drag->deleteLater();
    // The drag takes over the mouse, so the pressed widget gets no release event and would go on
    // looking pressed.
    pressed->clearPressed();
}

// Qt sends WindowBlocked when a modal dialog blocks the window.
bool QZentrovaTouchPageWidget::event(QEvent *event)
{
    // A message raised during a drop must not leave the preview behind.
    if (event->type() == QEvent::WindowBlocked)
        clearDropPreview();
    return QTouchPageWidget::event(event);
}

void QZentrovaTouchPageWidget::clearDropPreview()
{
    // An empty, disallowed preview also means that there is nothing to drop: dropEvent refuses it.
    setDropPreview({}, false);
}

void QZentrovaTouchPageWidget::dragEnterEvent(QDragEnterEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(TouchEditorMoveFormat)) {
        // A selection travels only between the page views of this program.
        if (!touchEditorDraggingView) {
            event->ignore();
            return;
        }
        // The action comes from the keyboard instead of the drag's proposal. It is therefore
        // confirmed with accept(), as acceptProposedAction() would set the proposed action again.
        event->setDropAction(touchEditorDropAction(event->keyboardModifiers()));
        event->accept();
    } else if (touchEditorDraggedKind(data) >= 0) {
        event->acceptProposedAction();
    } else {
        event->ignore();
        return;
    }
    update();
}

void QZentrovaTouchPageWidget::dragMoveEvent(QDragMoveEvent *event)
{
    const QMimeData *data = event->mimeData();
    // Kept for the drop, which uses this cell and not its own position, so the controls land where
    // the preview showed them.
    m_dropCell = cellAt(event->pos());
    // The distance from one cell's start to the next. With cells of 80 and a spacing of 4 it is
    // 84: column 2 starts at 2 * 84 + 4 = 172, and a control two cells wide measures 2 * 84 - 4 =
    // 164, the gap between its cells included.
    const float pitch = cellSize() + cellSpacing();
    const auto previewRect = [this, pitch](const QPoint &cell, const QSize &size) {
        return QRect(int(cell.x() * pitch + cellSpacing()), int(cell.y() * pitch + cellSpacing()),
                     int(size.width() * pitch - cellSpacing()), int(size.height() * pitch - cellSpacing()));
    };
    QList<QRect> rects;
    bool allowed = false;
    if (data->hasFormat(TouchEditorMoveFormat)) {
        if (scrollArea())
            scrollArea()->ensureVisible(event->pos().x(), event->pos().y(), 50, 50);
        // Read again at each move, so pressing or releasing Ctrl during the drag switches between
        // copy and move, and the check below follows.
        const Qt::DropAction action = touchEditorDropAction(event->keyboardModifiers());
        event->setDropAction(action);
        const QPoint press(data->data(TouchEditorPressXFormat).toInt(), data->data(TouchEditorPressYFormat).toInt());
        QList<CTouchControl *> controls;
        QList<STouchControlProperties> records;
        for (const QTouchControlWidget *widget : qAsConst(*m_selection)) {
            // Keeps each control's distance from the gripped cell. Gripped at (3, 2) and now over
            // (6, 4), a control at (2, 2) goes to (5, 4).
            const QPoint cell = widget->gridPos() - press + m_dropCell;
            rects << previewRect(cell, widget->gridSize());
            STouchControlProperties p = widget->control()->properties();
            p.gridPos = cell;
            controls << widget->control();
            records << p;
        }
        // One verdict for the whole selection: if a single control does not fit, the drop is
        // refused for all of them.
        allowed = !controls.isEmpty() && page()->canApply(controls, records, action == Qt::CopyAction);
        event->accept();
    } else if (const int kind = touchEditorDraggedKind(data); kind >= 0) {
        // A new control has no gripped cell: its top left corner goes to the cell under the
        // pointer, at the default size of its kind.
        const QSize size = CTouchControl::defaultGridSize(kind);
        rects << previewRect(m_dropCell, size);
        allowed = page()->fitsAt(m_dropCell, size);
        event->acceptProposedAction();
    } else {
        event->ignore();
        return;
    }
    setDropPreview(rects, allowed);
}

void QZentrovaTouchPageWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearDropPreview();
    QTouchPageWidget::dragLeaveEvent(event);
}

void QZentrovaTouchPageWidget::dropEvent(QDropEvent *event)
{
    // The verdict of the last dragMoveEvent counts. It has to be read before the next line wipes
    // the preview.
    const bool allowed = isDropAllowed() && !dropRects().isEmpty();
    clearDropPreview();
    event->accept();
    if (!allowed) {
        touchEditorWarning(tr("This position or size is invalid."));
        return;
    }
    if (event->mimeData()->hasFormat(TouchEditorMoveFormat))
        dropSelection(event);
    else if (const int kind = touchEditorDraggedKind(event->mimeData()); kind >= 0)
        dropNewControl(kind);
}

// Runs on the view that receives the drop, which may differ from the one where the drag began. The
// positions therefore refer to this view's page.
void QZentrovaTouchPageWidget::dropSelection(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QPoint press(data->data(TouchEditorPressXFormat).toInt(), data->data(TouchEditorPressYFormat).toInt());
    const QList<CTouchControl *> controls = selectedControls();
    QList<STouchControlProperties> records;
    for (CTouchControl *control : controls) {
        STouchControlProperties p = control->properties();
        p.gridPos = control->gridPos() + m_dropCell - press;
        records << p;
    }
    const Qt::DropAction action = touchEditorDropAction(event->keyboardModifiers());
    event->setDropAction(action);
    if (action == Qt::CopyAction) {
        QList<CTouchControl *> clones;
        for (int i = 0; i < controls.size(); ++i) {
            // The clones are made for this page and get their new place before the command sees
            // them; the originals stay untouched.
            CTouchControl *clone = controls.at(i)->clone(page());
            clone->setGridPos(records.at(i).gridPos);
            clones << clone;
        }
        pushDuplicates(controls, clones);
    } else {
        // The page tabs refresh the page the controls leave as well.
        pushUndoCommand(new MoveTouchControlCommand(controls, page(), records,
                                                    m_tabWidget ? m_tabWidget : static_cast<IUndoCommandView *>(this)));
    }
}

// Until the command is pushed the new control belongs to nobody, so cancelling the image dialog
// has to delete it.
void QZentrovaTouchPageWidget::dropNewControl(int kind)
{
    CTouchControl *control = CZentrovaTouchControl::create(kind, page());
    control->setGridPos(m_dropCell);
    if (kind == TouchControlImage && !chooseImage(control, int(touchScaled(394)))) {
        delete control;
        return;
    }
    pushUndoCommand(new AddTouchControlCommand(control, false, this));
    // Takes the last widget to be that of the control just added.
    if (!controlWidgets().isEmpty())
        selectOnly(controlWidgets().last());
}

// ---------------------------------------------------------------- menus

void QZentrovaTouchPageWidget::contextMenuEvent(QContextMenuEvent *event)
{
    // The background menu needs a marked cell to act on. The right press has marked it in
    // mousePressEvent just before.
    if (!isEditMode() || hoveredCell().isNull())
        return;
    // QMenu::clear() deletes just the actions the menu owns. The reused ones have this page as
    // parent and survive.
    m_contextMenu->clear();
    QMenu *insert = m_contextMenu->addMenu(tr("Insert"));
    const QList<QPair<QString, int>> kinds = {
        {tr("Label"), TouchControlLabel},           {tr("Image"), TouchControlImage},
        {tr("Button"), TouchControlButton},         {tr("Fader"), TouchControlFader},
        {tr("Dial"), TouchControlDial},             {tr("Incremental Wheel"), TouchControlIncrementalWheel},
        {tr("Color Wheel"), TouchControlColorWheel}, {tr("XY Grid"), TouchControlXYGrid}};
    for (const auto &kind : kinds) {
        const int code = kind.second;
        connect(insert->addAction(kind.first), &QAction::triggered, this, [this, code] { insertControl(code); });
    }
    m_contextMenu->addSeparator();
    const CZentrova5Project *project = CZentrova5Project::instance();
    m_pasteAction->setEnabled(project && !const_cast<CZentrova5Project *>(project)->touchClipboard().isEmpty());
    m_contextMenu->addAction(m_pasteAction);
    m_contextMenu->exec(event->globalPos());
    // Disabled just while the menu is open: a disabled action ignores its shortcut too, and
    // onPasteControls does its own checks.
    m_pasteAction->setEnabled(true);
    // The submenu goes with the next menu.
    insert->deleteLater();
}

// Run mode offers the association list and nothing else. In edit mode the entries depend on the
// kind of the pressed control, while most of the actions then work on the whole selection.
void QZentrovaTouchPageWidget::showControlMenu(QTouchControlWidget *widget, bool editing)
{
    m_contextMenu->clear();
    CTouchControl *control = widget->control();
    const int kind = control->controlType();
    if (!editing) {
        selectOnly(widget);
        m_contextMenu->addAction(m_associationListAction);
        if (m_contextMenu->exec(QCursor::pos()) == m_associationListAction)
            showAssociationList(control);
        return;
    }
    // A press on a selected control keeps the group, so that the menu's actions reach all of it.
    if (!widget->isSelected())
        selectOnly(widget);
    m_contextMenu->addAction(m_deleteAction);
    m_contextMenu->addAction(m_cutAction);
    m_contextMenu->addAction(m_copyAction);
    m_contextMenu->addAction(m_renameAction);
    // A control without a visible label has nothing to type a name into. The action is enabled
    // again after the menu has closed, so that its shortcut stays alive.
    m_renameAction->setEnabled(widget->isLabelVisible());
    if (kind == TouchControlButton) {
        m_contextMenu->addSeparator();
        // Hold stands for flash mode. Checking the matching action does not emit triggered, so
        // opening the menu changes no control.
        m_contextMenu->addAction(m_holdButtonAction);
        m_contextMenu->addAction(m_toggleButtonAction);
        (control->flashMode() ? m_holdButtonAction : m_toggleButtonAction)->setChecked(true);
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_loadImageAction);
        if (!control->iconFilePath().isEmpty())
            m_contextMenu->addAction(m_clearImageAction);
    } else if (kind == TouchControlImage) {
        m_contextMenu->addAction(m_loadImageAction);
    } else if (kind == TouchControlFader) {
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_verticalSliderAction);
        m_contextMenu->addAction(m_horizontalSliderAction);
        // A fader wider than high counts as horizontal; an equal width and height counts as
        // vertical.
        const QSize size = control->gridSize();
        (size.height() < size.width() ? m_horizontalSliderAction : m_verticalSliderAction)->setChecked(true);
    }
    if (kind == TouchControlLabel || kind == TouchControlImage || kind == TouchControlButton
        || kind == TouchControlFader || kind == TouchControlDial) {
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_colorAction);
    }
    // The association list deals with one control, so it is offered for a single selection, and
    // not for labels and images.
    if (m_selection->size() == 1 && kind != TouchControlLabel && kind != TouchControlImage) {
        m_contextMenu->addSeparator();
        m_contextMenu->addAction(m_associationListAction);
    }
    QAction *chosen = m_contextMenu->exec(QCursor::pos());
    m_renameAction->setEnabled(true);
    // Both dialogs are for the control the menu was opened on, even when several are selected.
    if (chosen == m_associationListAction)
        showAssociationList(control);
    else if (chosen == m_loadImageAction)
        onLoadImageAction(control);
}

// The dialog has no buttons and no result is read from it. The settings widget is its child and
// goes with it.
void QZentrovaTouchPageWidget::showAssociationList(CTouchControl *control)
{
    QVexDialog *dialog = touchEditorDialog(tr("Association List"), QDialogButtonBox::NoButton);
    auto *config = new QTouchControlConfigWidget(control, dialog);
    config->setupAssociationList();
    dialog->setContentWidget(config);
    dialog->fixWidth(int(touchScaled(385)));
    dialog->exec();
    delete dialog;
}

// ---------------------------------------------------------------- edits

void QZentrovaTouchPageWidget::insertControl(int kind)
{
    // The marked cell is a rectangle in pixels; cellAt() turns its corner into a column and row.
    const QPoint cell = cellAt(hoveredCell().topLeft());
    if (!page()->fitsAt(cell, CTouchControl::defaultGridSize(kind))) {
        touchEditorWarning(tr("This position or size is invalid."));
        return;
    }
    CTouchControl *control = CZentrovaTouchControl::create(kind, page());
    control->setGridPos(cell);
    if (kind == TouchControlImage && !chooseImage(control, int(touchScaled(385)))) {
        delete control;
        return;
    }
    pushUndoCommand(new AddTouchControlCommand(control, false, this));
}

// For a control that is not yet on a page: the choice is written straight into it, and undoing the
// later add command covers it. For a control already on the page, onLoadImageAction pushes a
// command instead.
bool QZentrovaTouchPageWidget::chooseImage(CTouchControl *control, int width)
{
    QVexDialog *dialog = touchEditorDialog(tr("Load Image"), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *config = new QTouchControlConfigWidget(control, dialog);
    config->setupImagePage();
    dialog->setContentWidget(config);
    dialog->fixWidth(width);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (accepted)
        control->setProperties(config->editedProperties());
    delete dialog;
    return accepted;
}

void QZentrovaTouchPageWidget::onDeleteControls()
{
    if (!isEditMode() || m_selection->isEmpty())
        return;
    if (m_contextMenu->isVisible())
        m_contextMenu->hide();
    // The controls are collected first and the selection emptied before the command, since the
    // list points at the widgets of the controls that are about to go.
    const QList<CTouchControl *> controls = selectedControls();
    clearSelection();
    pushUndoCommand(new RemoveTouchControlCommand(controls, this));
    refreshSelection();
}

void QZentrovaTouchPageWidget::onCutControls()
{
    // As Delete: a page under the edit lock, or being played, loses nothing.
    if (!isEditMode() || m_selection->isEmpty())
        return;
    // The copy has to come first, while the selection still names the controls.
    onCopyControls();
    const QList<CTouchControl *> controls = selectedControls();
    clearSelection();
    pushUndoCommand(new RemoveTouchControlCommand(controls, this));
    refreshSelection();
}

// Works outside edit mode too, as it changes nothing on the page. The clipboard takes pointers to
// the controls themselves; cloning waits until the paste, which takes them as they are then.
void QZentrovaTouchPageWidget::onCopyControls()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || m_selection->isEmpty())
        return;
    QList<CZentrovaTouchControl *> &clipboard = project->touchClipboard();
    clipboard.clear();
    for (CTouchControl *control : selectedControls()) {
        // Controls of another class are passed over, so the clipboard may hold fewer than were
        // selected.
        if (auto *own = dynamic_cast<CZentrovaTouchControl *>(control))
            clipboard << own;
    }
}

// Pastes the clipboard as one block and keeps the controls' arrangement. Nothing is pasted if the
// page refuses the block as a whole.
void QZentrovaTouchPageWidget::onPasteControls()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || hoveredCell().isNull() || project->touchClipboard().isEmpty())
        return;
    QList<CTouchControl *> sources;
    QList<CTouchControl *> clones;
    QRect bounds;
    for (CZentrovaTouchControl *source : project->touchClipboard()) {
        CTouchControl *clone = source->clone(page());
        sources << source;
        clones << clone;
        bounds |= QRect(clone->gridPos(), clone->gridSize());
    }
    // The top left corner of the box around the clones goes to the marked cell. With controls of
    // one cell at (2, 1) and (4, 3) and cell (5, 2) marked, the offset is (3, 1) and they land at
    // (5, 2) and (7, 4).
    const QPoint offset = cellAt(hoveredCell().topLeft()) - bounds.topLeft();
    QList<STouchControlProperties> records;
    for (CTouchControl *clone : qAsConst(clones)) {
        clone->setGridPos(clone->gridPos() + offset);
        records << clone->properties();
    }
    // After the offset has been taken the mark goes, even if the paste is then refused, so another
    // paste needs a cell marked again.
    setHoveredCell(QRect());
    if (!page()->canApply(clones, records, false)) {
        // No command has taken the clones yet, so they are deleted here.
        qDeleteAll(clones);
        touchEditorWarning(tr("This position or size is invalid."));
        return;
    }
    pushDuplicates(sources, clones);
}

// Puts the new controls and the copies of their triggers into one group, so that they form a
// single step for undo. Both lists have to run parallel, clones.at(i) being the copy of
// sources.at(i).
void QZentrovaTouchPageWidget::pushDuplicates(const QList<CTouchControl *> &sources, const QList<CTouchControl *> &clones)
{
    auto *group = new QVexGroupUndoCommand(this);
    auto *add = new AddTouchControlCommand(clones, true, this, group);
    group->setText(add->text());
    duplicateTouchMappings(group, sources, clones);
    pushUndoCommand(group);
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
}

// Moves the control itself from place to place and leaves it at the first one that fits. After a
// failure it stands at the last place tried, so the caller has to discard or place it.
bool QZentrovaTouchPageWidget::placeNearest(CTouchControl *control, const QPoint &origin) const
{
    // Rows by their distance from the origin's row, the nearer below first;
    // in each row the columns the same way.
    const auto outward = [](int from, int count) {
        QList<int> order;
        // For from = 2 and count = 5 the order is 2, 3, 1, 4, 0. A count of zero or less gives an
        // empty list, so a control larger than the grid fits nowhere.
        for (int d = 0; order.size() < count; ++d) {
            if (from + d >= 0 && from + d < count)
                order << from + d;
            if (d > 0 && from - d >= 0 && from - d < count)
                order << from - d;
        }
        return order;
    };
    const QSize size = control->gridSize();
    // The count is the number of rows where the control can start and still end inside the grid. A
    // free place far along the same row is taken before one in the next row.
    for (int row : outward(origin.y(), TouchGridRows - size.height() + 1)) {
        for (int column : outward(origin.x(), TouchGridColumns - size.width() + 1)) {
            control->setGridPos(QPoint(column, row));
            if (page()->canApply({control}, {control->properties()}, true))
                return true;
        }
    }
    return false;
}

// Adds to the group, for each copied control, duplicates of the triggers that listen to its
// source. Without a mapping manager the controls are copied without triggers.
void QZentrovaTouchPageWidget::duplicateTouchMappings(QVexGroupUndoCommand *group,
                                                      const QList<CTouchControl *> &sources,
                                                      const QList<CTouchControl *> &copies)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    QSet<const CTriggerMapping *> done;
    for (int i = 0; i < copies.size() && i < sources.size(); ++i) {
        auto *source = dynamic_cast<CTriggerTouchControl *>(sources.at(i));
        auto *copy = dynamic_cast<CTriggerTouchControl *>(copies.at(i));
        if (!source || !copy)
            continue;
        for (CTriggerMappingControl *target : manager->mappableControls()) {
            const QList<CTriggerMapping *> mappings = manager->mappingsForTarget(target, TriggerEventTouch);
            // A target that already has ten touch triggers gets no more.
            if (mappings.size() >= 10)
                continue;
            for (const CTriggerMapping *mapping : mappings) {
                // The mappings were asked for by touch type, which is what allows the cast without
                // a check.
                const auto *event = static_cast<const CTriggerEventTouch *>(mapping->getEvent());
                if (event->control() != source || done.contains(mapping))
                    continue;
                // Not kept in a variable: the command is handed its group as parent. The break
                // then limits it to one duplicate per target for each copied control, and done
                // keeps a mapping from being duplicated twice.
                new DuplicateTriggerCommand(target, copy, mapping, nullptr, group);
                done.insert(mapping);
                break;
            }
        }
    }
}

void QZentrovaTouchPageWidget::pushModify(const QList<CTouchControl *> &controls,
                                          const QList<STouchControlProperties> &records)
{
    // An empty change pushes nothing, so no step without effect lands in the undo history. Both
    // lists have to run parallel.
    if (!controls.isEmpty())
        pushUndoCommand(new ModifyTouchControlCommand(controls, records, this));
}

void QZentrovaTouchPageWidget::onRenameControls()
{
    if (!isEditMode() || m_selection->isEmpty())
        return;
    // The name is typed into the control selected last, then given to all that are selected when
    // typing ends.
    QTouchControlWidget *widget = m_selection->last();
    // Drops the connection of an earlier rename that did not finish, so that one name does not
    // lead to two commands.
    disconnect(m_renameConnection);
    m_renameConnection = connect(widget, &QTouchControlWidget::renameFinished, this, [this](QString &name) {
        disconnect(m_renameConnection);
        const QList<CTouchControl *> controls = selectedControls();
        QList<STouchControlProperties> records;
        for (CTouchControl *control : controls) {
            STouchControlProperties p = control->properties();
            p.name = name;
            records << p;
        }
        pushModify(controls, records);
    });
    widget->startRename();
}

// True makes hold buttons, false toggle buttons. Other kinds in a mixed selection are left out.
void QZentrovaTouchPageWidget::applyButtonVariant(bool flash)
{
    QList<CTouchControl *> controls;
    QList<STouchControlProperties> records;
    for (CTouchControl *control : selectedControls()) {
        if (control->controlType() != TouchControlButton)
            continue;
        STouchControlProperties p = control->properties();
        p.flashMode = flash;
        controls << control;
        records << p;
    }
    pushModify(controls, records);
}

void QZentrovaTouchPageWidget::onHoldButtonAction()
{
    applyButtonVariant(true);
}

void QZentrovaTouchPageWidget::onToggleButtonAction()
{
    applyButtonVariant(false);
}

// Faders that already have the size are left alone. The others keep their top left cell: one at
// (2, 3) set to 4 by 1 covers columns 2 to 5 of row 3.
void QZentrovaTouchPageWidget::applySliderVariant(const QSize &size)
{
    QList<CTouchControl *> controls;
    QList<STouchControlProperties> records;
    for (CTouchControl *control : selectedControls()) {
        if (control->controlType() != TouchControlFader || control->gridSize() == size)
            continue;
        STouchControlProperties p = control->properties();
        p.gridSize = size;
        controls << control;
        records << p;
    }
    if (controls.isEmpty())
        return;
    // The selection may hold faders of several pages: each page checks its own.
    for (int i = 0; i < controls.size(); ++i) {
        // A control that names no page counts as one of this view's page.
        CTouchPage *owner = controls.at(i)->page() ? controls.at(i)->page() : page();
        QList<CTouchControl *> same;
        QList<STouchControlProperties> sameRecords;
        for (int j = 0; j < controls.size(); ++j) {
            if ((controls.at(j)->page() ? controls.at(j)->page() : page()) == owner) {
                same << controls.at(j);
                sameRecords << records.at(j);
            }
        }
        // A refusal by one page ends the whole change. The command is pushed after the loop, so no
        // fader has been altered by then.
        if (!owner->canApply(same, sameRecords, false)) {
            touchEditorWarning(tr("Widget size or position invalid."));
            return;
        }
    }
    pushModify(controls, records);
}

void QZentrovaTouchPageWidget::onVerticalSliderAction()
{
    applySliderVariant(QSize(1, 4));
}

void QZentrovaTouchPageWidget::onHorizontalSliderAction()
{
    applySliderVariant(QSize(4, 1));
}

// Gives one control a new image through an undo command. The edited properties are read before the
// dialog is deleted, because the settings widget goes with it.
void QZentrovaTouchPageWidget::onLoadImageAction(CTouchControl *pControl)
{
    QVexDialog *dialog = touchEditorDialog(tr("Load Image"), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto *config = new QTouchControlConfigWidget(pControl, dialog);
    config->setupImagePage();
    dialog->setContentWidget(config);
    dialog->fixWidth(int(touchScaled(394)));
    if (dialog->exec() == QDialog::Accepted)
        pushUndoCommand(new ModifyTouchControlCommand(pControl, config->editedProperties(), this));
    delete dialog;
}

void QZentrovaTouchPageWidget::onClearImageAction()
{
    const QList<CTouchControl *> controls = selectedControls();
    QList<STouchControlProperties> records;
    for (CTouchControl *control : controls) {
        STouchControlProperties p = control->properties();
        // Path, id and preset flag describe the image together and are reset together.
        p.iconPath.clear();
        p.imageId.clear();
        p.presetIcon = false;
        records << p;
    }
    pushModify(controls, records);
}

void QZentrovaTouchPageWidget::onColorChanged(const QColor &color)
{
    // A click inside the embedded colour list does not by itself finish the menu, so the action is
    // triggered and the menu closed by hand.
    m_colorAction->trigger();
    m_contextMenu->close();
    const QList<CTouchControl *> controls = selectedControls();
    QList<STouchControlProperties> records;
    for (CTouchControl *control : controls) {
        STouchControlProperties p = control->properties();
        p.controlColor = color;
        // A built-in icon is tinted with the colour: the app must fetch it anew.
        const QString icon = control->iconFilePath();
        // A path without a suffix marks a built-in icon. One ending in "star" gets a new id, while
        // one ending in "star.png" keeps its id.
        if (!icon.isEmpty() && QFileInfo(icon).suffix().isEmpty())
            p.imageId = CTouchControl::newImageId();
        records << p;
    }
    pushModify(controls, records);
}

#include "moc_QZentrovaTouchPageWidget.cpp"
