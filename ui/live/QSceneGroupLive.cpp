/*
 * Shows one bank as a header followed by columns of scene buttons, and turns clicks into selection
 * changes and drops into undo commands. updateButtons() matches the buttons to the bank by
 * position and calls updateLayout() when something changed. During a drag, dragMoveEvent() chooses
 * between an insert line and a highlighted button; the flags it sets are what paintEvent() draws,
 * and dropEvent() acts only while the insert line is shown. Clicks and drags both work through the
 * selector of the scene widget, which can be null.
 */
#include "QSceneGroupLive.h"

#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "LiveWindowAccess.h"
#include "QButtonGroupLive.h"
#include "QLiveSceneWidget.h"
#include "QTMCButtonScene.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QTimer>

// The data under this format is a comma separated list of scene uuids in UTF-8, as scenesOfDrag()
// reads it.
const char *const QSceneGroupLive::DragFormat = "SceneButton";

namespace {

constexpr int kSuperSceneType = 1;

QColor sceneGroupLiveColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::white);
}

} // namespace

QSceneGroupLive::QSceneGroupLive(CSceneBank *bank, QLiveSceneWidget *parent)
    : QSceneGroup(bank, parent)
    , pSceneWidget(parent)
    , pHeader(new QButtonGroupLive(bank, this))
    , pHoverTimer(new QTimer(this))
{
    // The size is fixed before any layout, because updateLayout() places the first button below
    // the header by its height.
    pHeader->setFixedSize(QVexStyle::scaledLength(140), QVexStyle::scaledLength(60));
    setAcceptDrops(true);
    pHoverTimer->setSingleShot(true);
    pHoverTimer->setInterval(HoverSelectMs);
    connect(pHoverTimer, &QTimer::timeout, this, &QSceneGroupLive::onHoverTimeout);
    connect(pHeader, &QButtonGroupLive::collapsedStateChanged, this, &QSceneGroupLive::onCollapsedStateChanged);
    connect(pHeader, &QButtonGroupLive::updateRequired, this, &QSceneGroupLive::onUpdateView);
}

int QSceneGroupLive::gap() const
{
    return QVexStyle::scaledLength(6);
}

CSceneSelector *QSceneGroupLive::selector() const
{
    return pSceneWidget ? pSceneWidget->sceneSelector() : nullptr;
}

// An index below 0 or past the end appends the button.
void QSceneGroupLive::addButton(CSceneLive *scene, const int &index)
{
    auto *button = new QTMCButtonScene(scene, this, pSceneWidget, SceneButtonAction);
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    if (index < 0 || index > buttons.size())
        buttons.append(button);
    else
        buttons.insert(index, button);
    connect(button, &QButtonScene::selectedStateChanged, this, &QSceneGroupLive::onButtonSelectedStateChanged);
}

void QSceneGroupLive::removeButton(int index)
{
    if (index < 0 || index >= buttons.size())
        return;
    QButtonScene *button = buttons.takeAt(index);
    if (button) {
        button->hide();
        // The button leaves the list and the screen at once but is destroyed later from the event
        // loop, so one whose signal is still being handled is not deleted under it.
        button->deleteLater();
    }
}

QButtonScene *QSceneGroupLive::buttonAt(const QPoint &pos) const
{
    for (QButtonScene *button : buttons) {
        if (button && button->geometry().contains(pos))
            return button;
    }
    return nullptr;
}

// Buttons belong to positions, not to scenes. When a bank of three is reordered, the three buttons
// stay and are given other scenes. Returns true when the number of buttons or the scene of one
// changed.
bool QSceneGroupLive::updateButtons()
{
    const int count = pBank ? pBank->count() : 0;
    const int size = buttons.size();
    bool changed = false;
    if (size < count) {
        for (int i = size; i < count; ++i)
            addButton(static_cast<CSceneLive *>(pBank->at(i)), -1);
        changed = true;
    } else if (count < size) {
        // Removing from the end keeps the remaining indices valid.
        for (int i = size - 1; i >= count; --i)
            removeButton(i);
        changed = true;
    }
    if (changed)
        pHeader->setSceneButtons(buttons);

    CSceneSelector *sel = selector();
    for (int i = 0; i < count; ++i) {
        QButtonScene *button = buttons.at(i);
        auto *scene = static_cast<CSceneLive *>(pBank->at(i));
        // setSelected() would otherwise emit selectedStateChanged, which
        // onButtonSelectedStateChanged() takes for a user's click and would turn into a change of
        // the selection.
        const QSignalBlocker blocker(button);
        if (button->scene() != scene) {
            button->setScene(scene);
            changed = true;
        }
        button->setActive(scene->isPlaying());
        button->setSelected(sel && sel->isSelected(scene));
        button->updateFromScene();
    }
    // setBank() of the base class stores only the pointer, so the header is given a new bank here.
    if (pHeader->bank() != pBank)
        pHeader->setBank(pBank);
    pHeader->updateView();
    if (changed)
        updateLayout();
    return changed;
}

// Fills columns from top to bottom. At a scale of 1, with a strip 500 high and buttons 60 high,
// available is 500 - 40 - 6 = 454. The first button goes to y = 60 + 12 = 72, and five fit below
// the header. The sixth would need 402 + 60 + 6 = 468, so it opens a new column at y = 6.
void QSceneGroupLive::updateLayout()
{
    const int g = gap();
    const int margin = QVexStyle::scaledLength(1);
    // The strip's height is used because this widget's own height is fixed below from the result.
    const int available = (pSceneWidget ? pSceneWidget->height() : height()) - QVexStyle::scaledLength(40) - g;
    if (available <= 0)
        return;
    int x = margin;
    int y = g;
    int right = 0;
    if (pHeader) {
        pHeader->move(margin, g);
        right = pHeader->x() + pHeader->width();
        y = pHeader->height() + 2 * g;
    }
    for (QButtonScene *button : qAsConst(buttons)) {
        // A button whose scene is not visible takes no place, so the next one closes up.
        if (!button || (button->scene() && !button->scene()->isVisible()))
            continue;
        if (y + button->height() + g < available) {
            button->move(x, y);
            y += button->height() + g;
        } else {
            // A new column starts at the top: the header only heads the first.
            x += button->width() + g;
            button->move(x, g);
            y = g + button->height() + g;
        }
        right = qMax(right, button->x() + button->width());
    }
    // Half a gap below the last button, or below the header when no button is placed;
    // dragMoveEvent() puts the insert line here for a drop at the end.
    endPos = QPoint(x, y - g / 2);
    const QSize size(right + 2 * margin + 1, available);
    // A new size comes back through resizeEvent() into this method; the second pass finds the same
    // size and stops.
    if (this->size() != size || minimumSize() != size || maximumSize() != size)
        setFixedSize(size);
}

void QSceneGroupLive::onCollapsedStateChanged(bool bCollapsed)
{
    if (pBank)
        pBank->setCollapsed(bCollapsed);
    updateButtons();
    // updateButtons() lays out only when a button or its scene changed, so the layout is run here
    // in any case.
    updateLayout();
}

void QSceneGroupLive::onButtonSelectedStateChanged()
{
    if (auto *button = qobject_cast<QButtonScene *>(sender()))
        applySelectionClick(button, QGuiApplication::keyboardModifiers());
}

// The button has already switched its own state when this runs, so isSelected() on it tells the
// state after the click, while the selector still holds the one before.
void QSceneGroupLive::applySelectionClick(QButtonScene *button, Qt::KeyboardModifiers modifiers)
{
    CSceneSelector *sel = selector();
    CSceneLive *scene = button ? button->scene() : nullptr;
    if (!sel || !scene)
        return;
    // Drops flags such as the keypad's, which would make the exact comparisons below fail.
    modifiers &= Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (modifiers == Qt::ControlModifier) {
        if (button->isSelected())
            sel->addScene(scene);
        else
            sel->removeScene(scene);
    } else if (modifiers == Qt::ShiftModifier) {
        sel->selectRange(scene);
    } else if (modifiers == (Qt::ShiftModifier | Qt::ControlModifier)) {
        sel->addRange(scene);
    } else if ((sel->isSelected(scene) && sel->count() > 1) || button->isSelected()) {
        sel->selectScene(scene);
    } else {
        sel->removeScene(scene);
    }
}

void QSceneGroupLive::onUpdateView()
{
    updateButtons();
}

// Keeps the order of the list and leaves out unknown uuids, duplicates and scenes in no bank.
// Without a project the result is empty.
QList<CSceneLive *> QSceneGroupLive::scenesOfDrag(const QMimeData *data)
{
    QList<CSceneLive *> scenes;
    if (!data || !data->hasFormat(QLatin1String(DragFormat)))
        return scenes;
    const CZentrova5Project *project = CZentrova5Project::instance();
    const QStringList uuids =
        QString::fromUtf8(data->data(QLatin1String(DragFormat))).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QSet<CSceneLive *> seen;
    for (const QString &uuid : uuids) {
        auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
        // A scene an undo command holds is registered but in no bank.
        if (!scene || seen.contains(scene) || !project || !project->bankOfScene(scene))
            continue;
        seen.insert(scene);
        scenes << scene;
    }
    return scenes;
}

void QSceneGroupLive::dragEnterEvent(QDragEnterEvent *event)
{
    event->setDropAction(event->keyboardModifiers() == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    const QList<CSceneLive *> scenes = scenesOfDrag(event->mimeData());
    const QStringList uuids = QString::fromUtf8(event->mimeData()->data(QLatin1String(DragFormat)))
                                  .split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The uuids are counted, not the scenes found: a drag of two scenes of which one no longer
    // exists must not pass for a drag of one.
    pDraggedScene = uuids.size() == 1 ? scenes.value(0) : nullptr;
    // The enter is accepted whatever the format, and dragMoveEvent() then refuses data without
    // scene uuids.
    event->accept();
}

void QSceneGroupLive::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(DragFormat))) {
        event->ignore();
        update();
        return;
    }
    event->setDropAction(event->keyboardModifiers() == Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
    const QPoint pos = event->pos();
    const int g = gap();
    QButtonScene *b = buttonAt(pos);
    const QRect r = b ? b->geometry() : QRect();
    CSceneSelector *sel = selector();
    // Only the middle half of the button counts, and only for a single scene of another type. For
    // a button at y = 72, 60 high, the pointer must be between 87 and 117. Near the edges, or when
    // the button's scene is already selected, the insert line is offered instead.
    if (b && b->scene() && b->scene()->sceneType() == kSuperSceneType && pDraggedScene
        && pDraggedScene->sceneType() != kSuperSceneType && pos.y() > r.top() + r.height() / 4
        && pos.y() < r.top() + 3 * r.height() / 4 && !(sel && sel->isSelected(b->scene()))) {
        pHoverButton = b;
        bHoverHighlight = true;
        bShowInsertLine = false;
        // Each move starts the timer afresh, so it fires only after the pointer has rested for
        // HoverSelectMs.
        pHoverTimer->start();
    } else {
        pHoverButton = nullptr;
        bHoverHighlight = false;
        // In the gap above a button, looking one gap lower finds that button, so the line does not
        // flicker between neighbours.
        if (!b)
            b = buttonAt(pos + QPoint(0, g));
        if (b) {
            const QRect geometry = b->geometry();
            bShowInsertLine = true;
            // For buttons at 72 and 138, each 60 high with a gap of 6, the lower half of the first
            // gives 72 + 60 + 3 = 135 and the upper half of the second 138 - 3 = 135: one line for
            // one place.
            const int lineY = pos.y() > geometry.top() + geometry.height() / 2
                                  ? int(geometry.top() + geometry.height() + g * 0.5)
                                  : int(geometry.top() - g * 0.5);
            insertLinePos = QPoint(geometry.x(), lineY);
        } else if (pos.y() >= pHeader->height() + 2 * g) {
            bShowInsertLine = true;
            insertLinePos = endPos;
        } else {
            bShowInsertLine = false;
        }
    }
    if (bShowInsertLine || bHoverHighlight) {
        if (pScrollArea)
            pScrollArea->ensureWidgetVisible(this, 50, 50);
        event->accept();
    } else {
        event->ignore();
    }
    update();
}

// The timer keeps running when the drag moves on or leaves, so the flags and the real cursor
// position are checked again before the scene is selected in the middle of the drag.
void QSceneGroupLive::onHoverTimeout()
{
    if (!pHoverButton || !bHoverHighlight || bShowInsertLine)
        return;
    if (buttonAt(mapFromGlobal(QCursor::pos())) != pHoverButton)
        return;
    bHoverHighlight = false;
    if (CSceneSelector *sel = selector())
        sel->selectScene(pHoverButton->scene());
    update();
}

void QSceneGroupLive::dragLeaveEvent(QDragLeaveEvent *event)
{
    bShowInsertLine = false;
    bHoverHighlight = false;
    update();
    event->accept();
}

void QSceneGroupLive::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(DragFormat))) {
        event->ignore();
        return;
    }
    if (!bShowInsertLine)
        return;
    bShowInsertLine = false;
    update();
    const QList<CSceneLive *> scenes = scenesOfDrag(event->mimeData());
    if (scenes.isEmpty() || !pBank) {
        event->ignore();
        return;
    }
    const QPoint pos = event->pos();
    QButtonScene *b = buttonAt(pos);
    // The same two lookups as in dragMoveEvent(), so the scenes land where the line was drawn.
    if (!b)
        b = buttonAt(pos + QPoint(0, gap()));
    int index = -1;
    if (b) {
        const QRect r = b->geometry();
        // With three buttons, the lower half of the second gives 2, before the third. The lower
        // half of the third gives 3, which is past the end and becomes -1, as for a drop in free
        // space.
        index = buttons.indexOf(b) + (pos.y() > r.top() + r.height() / 2 ? 1 : 0);
        if (index >= buttons.size())
            index = -1;
    }
    const bool copy = event->keyboardModifiers() == Qt::ControlModifier;
    // A scene past the limit would take the next bank's first scene's place
    // in trigger targets.
    int arriving = scenes.size();
    if (!copy) {
        // Moving scenes within their bank does not make it grow: of three moved scenes with one
        // already here, two arrive. A copy counts all three.
        for (CSceneLive *scene : scenes)
            arriving -= pBank->contains(scene) ? 1 : 0;
    }
    // A drop that would exceed the limit is refused as a whole, not cut short.
    if (pBank->count() + arriving > MaxScenes) {
        event->ignore();
        return;
    }
    IControllerWindow *window = IControllerWindow::installed();
    if (copy)
        pushUndoCommand(new CopyPXRSceneCommand(scenes, pBank, index, nullptr, IControllerWindow::installed()));
    else
        pushUndoCommand(new MovePXRSceneCommand(scenes, pBank, index, nullptr, IControllerWindow::installed()));
    if (window)
        window->windowWidget()->setWindowModified(true);
    event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

void QSceneGroupLive::paintEvent(QPaintEvent *event)
{
    // The base class paints first, as its background would cover the marks drawn below.
    QSceneGroup::paintEvent(event);
    if (!bShowInsertLine && !(bHoverHighlight && pHoverButton))
        return;
    QPainter painter(this);
    painter.setPen(QPen(sceneGroupLiveColor(34), QVexStyle::scaledLength(2), Qt::DotLine, Qt::SquareCap,
                        Qt::BevelJoin));
    if (bShowInsertLine)
        painter.drawLine(insertLinePos, insertLinePos + QPoint(QVexStyle::scaledLength(140), 0));
    else
        painter.drawRect(pHoverButton->geometry());
}

#include "moc_QSceneGroupLive.cpp"
