/*
 * Extends the stock tab bar with painted chips, in-place renaming, a context menu and drags that
 * are reported once. The base still moves the tabs during a drag; press, move, onTabMoved and
 * release share m_pressedIndex, m_movedToIndex and m_dragging to turn its single steps into one
 * from/to pair. Renaming lays one shared line editor over the tab named by m_renamingIndex, where
 * -1 means no edit is running. Deleting and duplicating only emit signals, and the owner changes
 * the tabs.
 */
#include "QGroupTabBar.h"

#include "QVexLineEdit.h"
#include "QVexStyle.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>

namespace {

int groupTabScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Without a style (tools, tests) a colour is what the style gives outside
// its table.
QColor groupTabStyleColor(const QWidget *bar, int index)
{
    if (const QVexStyle *style = QVexStyle::instance())
        return style->color(index);
    return bar->palette().color(QPalette::Disabled, QPalette::Text);
}

} // namespace

QGroupTabBar::QGroupTabBar(QWidget *parent)
    : QTabBar(parent), m_editor(new QVexLineEdit(QString(), this))
{
    m_editor->setObjectName(QStringLiteral("TabLineEdit"));
    m_editor->hide();
    connect(this, &QTabBar::tabBarDoubleClicked, this, &QGroupTabBar::onRenameTab);
    setFocusPolicy(Qt::StrongFocus);
    setDrawBase(false);
    setSelectionBehaviorOnRemove(QTabBar::SelectLeftTab);
    setUsesScrollButtons(true);
    // Without tracking, moves arrive only while a button is down and the hover colour would not
    // follow the mouse.
    setMouseTracking(true);
    setExpanding(false);
    setAcceptDrops(true);
    setChangeCurrentOnDrag(true);
    connect(m_editor, &QLineEdit::editingFinished, this, &QGroupTabBar::onTextEditFinished);
    connect(this, &QTabBar::tabMoved, this, &QGroupTabBar::onTabMoved);
}

// Add each kind once: the member keeps only the latest action, and contextMenuEvent shows or hides
// just that one.
void QGroupTabBar::addMenuAction(int kind, const QString &text)
{
    QAction **slot = nullptr;
    QList<QKeySequence> shortcuts;
    void (QGroupTabBar::*handler)() = nullptr;
    switch (kind) {
    case DeleteAction:
        slot = &m_deleteAction;
        shortcuts = {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)};
        handler = &QGroupTabBar::onRightClickDeleteTab;
        break;
    case RenameAction:
        slot = &m_renameAction;
        shortcuts = {QKeySequence(Qt::CTRL + Qt::Key_R)};
        handler = &QGroupTabBar::onRightClickRenameTab;
        break;
    case DuplicateAction:
        slot = &m_duplicateAction;
        shortcuts = {QKeySequence(Qt::CTRL + Qt::Key_D)};
        handler = &QGroupTabBar::onRightClickDuplicateTab;
        break;
    default:
        return;
    }
    if (!m_menu)
        m_menu = new QMenu(this);
    auto *action = new QAction(text, this);
    action->setShortcuts(shortcuts);
    // The shortcut works only while the bar itself has focus. During a rename the editor has it,
    // so Delete and Backspace edit the text instead of asking to delete the tab.
    action->setShortcutContext(Qt::WidgetShortcut);
    action->setShortcutVisibleInContextMenu(true);
    connect(action, &QAction::triggered, this, handler);
    // Adding the action to the bar as well as to the menu is what lets its shortcut work with the
    // menu closed.
    addAction(action);
    m_menu->addAction(action);
    m_menu->adjustSize();
    *slot = action;
}

QString QGroupTabBar::tabPrefix(int index) const
{
    return m_numbered ? QString::number(index) + QStringLiteral(" - ") : QString();
}

// The colour lives in the tab's data, so it travels with the tab when tabs move. That data is
// therefore taken and must not hold anything else.
void QGroupTabBar::setTabColor(int index, const QColor &color)
{
    setTabData(index, color);
}

QColor QGroupTabBar::tabColor(int index) const
{
    return tabData(index).value<QColor>();
}

// At scale 1 a tab at x 0 and 100 wide gives a chip from 6 to 98, 93 wide; in a bar 40 high it
// starts at y (40 - 28) / 2 = 6.
QRect QGroupTabBar::tabPaintRect(int index) const
{
    QRect r = tabRect(index);
    r.setLeft(r.left() + groupTabScaled(6));
    r.setRight(r.right() - groupTabScaled(1));
    const int chipHeight = groupTabScaled(28);
    r.setTop((height() - chipHeight) / 2);
    r.setHeight(chipHeight);
    return r;
}

QRect QGroupTabBar::editorRect(int index) const
{
    return tabRect(index).adjusted(groupTabScaled(15), 0, -groupTabScaled(2), -groupTabScaled(1));
}

QSize QGroupTabBar::minimumSizeHint() const
{
    return QSize(0, 0);
}

// The width is the bold text plus fixed room, at scale 1 24 + 4 + 1, so a text 50 wide asks for
// 79. The height is the bar's present one, so the tabs never ask it to grow.
QSize QGroupTabBar::tabSizeHint(int index) const
{
    QFont measured = font();
    measured.setPixelSize(groupTabScaled(12));
    measured.setBold(true);
    const int advance = QFontMetrics(measured).horizontalAdvance(tabText(index));
    return QSize(advance + 2 * groupTabScaled(12) + 2 * groupTabScaled(2) + groupTabScaled(1), height());
}

void QGroupTabBar::mousePressEvent(QMouseEvent *event)
{
    QTabBar::mousePressEvent(event);
    m_pressedIndex = tabAt(event->pos());
    if (m_pressedIndex < 0)
        return;
    // The dragged tab's edges stay within the first (or first movable) and
    // the last tab.
    const QRect r = tabRect(m_pressedIndex);
    // The grip is the distance from the tab's left edge to the cursor; limits on the cursor plus
    // this offset become limits on the tab's edges. With three tabs 80 wide and a press at x 100,
    // the grip is 20 and the cursor may go from 20 to 160 + 80 + 20 - 80 = 180, which puts the
    // tab's left edge between 0 and 160. With the first tab fixed, the lower limit at scale 1 is
    // 20 + 86 - 1 = 105.
    const int grip = event->pos().x() - r.x();
    m_dragMinimumX = grip;
    if (m_firstTabFixed && count() >= 2)
        m_dragMinimumX += tabPaintRect(1).x() - 1;
    const QRect last = tabRect(count() - 1);
    m_dragMaximumX = last.x() + last.width() + grip - r.width();
}

void QGroupTabBar::mouseMoveEvent(QMouseEvent *event)
{
    // A press beside the tabs drags nothing.
    if (isMovable() && event->buttons() == Qt::LeftButton && m_pressedIndex >= 0 && !isFixedTab(currentIndex())) {
        m_dragging = true;
        const qreal x = qBound(qreal(m_dragMinimumX), event->localPos().x(), qreal(m_dragMaximumX));
        const QPointF shift(x - event->localPos().x(), 0);
        // Local, window and screen positions shift by the same amount so that the event stays
        // consistent for the base.
        QMouseEvent bounded(event->type(), event->localPos() + shift, event->windowPos() + shift,
                            event->screenPos() + shift, event->button(), event->buttons(), event->modifiers(),
                            event->source());
        QTabBar::mouseMoveEvent(&bounded);
        return;
    }
    // The base does not see this move, which is what keeps a fixed first tab from being dragged.
    m_hoveredIndex = tabAt(event->pos());
    update();
}

// Dragging tab 0 to place 2 arrives as (1, 0) and then (2, 1), so the last first index, 2, is
// where it ends.
void QGroupTabBar::onTabMoved(int fromIndex, int)
{
    // The base reports each step of a drag as the neighbour moving into the
    // dragged tab's old place: the first index is where the dragged tab is.
    // Moves the owner makes itself are not a drag.
    if (m_dragging)
        m_movedToIndex = fromIndex;
}

void QGroupTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    QTabBar::mouseReleaseEvent(event);
    m_dragging = false;
    // The drag state is copied and cleared before the signal, so an owner that changes tabs in its
    // handler meets no half-finished drag. A tab brought back to its start gives to == from and is
    // not reported.
    const int from = m_pressedIndex;
    const int to = m_movedToIndex;
    m_pressedIndex = -1;
    m_movedToIndex = -1;
    if (to != -1 && to != from) {
        emit tabMovedAndReleased(from, to);
        // Selected after the signal, because the owner's handler may have changed the current tab.
        setCurrentIndex(to);
    }
    m_hoveredIndex = tabAt(event->pos());
    update();
}

void QGroupTabBar::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const int current = currentIndex();
    // A negative delta on either axis goes to the next tab, a positive one to the previous; the
    // ends do not wrap.
    if (delta.x() < 0 || delta.y() < 0) {
        if (current + 1 < count())
            setCurrentIndex(current + 1);
    } else if (delta.x() > 0 || delta.y() > 0) {
        if (current > 0)
            setCurrentIndex(current - 1);
    }
    // Accepted even at the ends, so a scrolling parent does not move instead.
    event->accept();
}

void QGroupTabBar::leaveEvent(QEvent *event)
{
    m_hoveredIndex = -1;
    update();
    QTabBar::leaveEvent(event);
}

void QGroupTabBar::paintEvent(QPaintEvent *event)
{
    QTabBar::paintEvent(event);
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    for (int i = 0; i < count(); ++i) {
        // The base draws the tab being dragged.
        if (isTabVisible(i) && !(m_dragging && i == currentIndex()))
            paintChip(painter, i);
    }
    // Chips running under the scroll buttons are cut off before the buttons
    // when only a narrow strip is left for them.
    const QRect buttons = style()->subElementRect(QStyle::SE_TabBarScrollLeftButton, &option, this);
    // The parent's right edge in this bar's coordinates. With that edge at 400 and the buttons
    // starting at 340, the strip is 60 wide, under the limit of 80 at scale 1, and is erased.
    const int right = parentWidget() ? mapFromParent(QPoint(parentWidget()->width(), 0)).x() : width();
    const QRect strip(buttons.x(), 0, right - buttons.x(), height());
    if (strip.isValid() && strip.width() < groupTabScaled(80))
        painter.eraseRect(strip);
}

void QGroupTabBar::paintChip(QPainter &painter, int index)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect r = tabPaintRect(index);
    const qreal radius = groupTabScaled(3);
    const QColor color = tabColor(index);
    const bool current = index == currentIndex();

    painter.setPen(Qt::NoPen);
    // The hovered index is not updated during a drag, so its colour is left out then.
    painter.setBrush(groupTabStyleColor(this, index == m_hoveredIndex && !m_dragging ? 74 : 26));
    painter.drawRoundedRect(r, radius, radius);
    if (current && color.isValid()) {
        QColor tint = color;
        tint.setAlphaF(0.25);
        painter.setBrush(tint);
        painter.drawRoundedRect(r, radius, radius);
    }

    // The editor lies over the text of the tab being renamed.
    if (index != m_renamingIndex) {
        QFont text = font();
        text.setWeight(QFont::DemiBold);
        painter.setFont(text);
        QColor textColor;
        if (current) {
            textColor = groupTabStyleColor(this, 9);
            textColor.setAlpha(color.isValid() ? color.alpha() : 255);
        } else {
            textColor = color.isValid() ? color : groupTabStyleColor(this, 34);
        }
        painter.setPen(textColor);
        painter.drawText(r.adjusted(groupTabScaled(11), 0, 0, -groupTabScaled(1)), Qt::AlignLeft | Qt::AlignVCenter,
                         tabText(index));
    }

    if (current) {
        // The pen is centred on the chip's edge, so half its width falls outside; at scale 1 that
        // is the one unit tabPaintRect leaves free on the right.
        painter.setPen(QPen(color.isValid() ? color : groupTabStyleColor(this, 9), groupTabScaled(2)));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(r, radius, radius);
    }
    painter.restore();
}

void QGroupTabBar::resizeEvent(QResizeEvent *event)
{
    QTabBar::resizeEvent(event);
    if (m_renamingIndex >= 0)
        m_editor->setGeometry(editorRect(m_renamingIndex));
}

void QGroupTabBar::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = tabAt(event->pos());
    if (!m_menu || index < 0)
        return;
    // The menu's handlers act on the current tab, so the clicked one has to become current first.
    setCurrentIndex(index);
    const bool standard = m_editable && !isFixedTab(index);
    for (QAction *action : {m_deleteAction, m_renameAction, m_duplicateAction}) {
        if (action)
            action->setVisible(standard);
    }
    const QList<QAction *> actions = m_menu->actions();
    // An owner's own visible action is enough to open the menu on a fixed tab or a bar that is not
    // editable; separators do not count.
    const bool anyVisible = std::any_of(actions.begin(), actions.end(),
                                        [](const QAction *a) { return a->isVisible() && !a->isSeparator(); });
    if (!anyVisible)
        return;
    emit updateRightClickMenu();
    m_menu->exec(mapToGlobal(event->pos()));
}

// Also reached by a double click beside the tabs, which passes -1.
void QGroupTabBar::onRenameTab(int iIndex)
{
    if (!m_editable || isFixedTab(iIndex) || iIndex < 0 || iIndex >= count())
        return;
    const QRect r = editorRect(iIndex);
    if (r.isEmpty())
        return;
    m_renamingIndex = iIndex;
    QString text = tabText(iIndex);
    if (m_numbered) {
        // Only the first separator is cut, so "3 - A - B" is edited as "A - B". A text without one
        // starts the editor empty.
        const int separator = text.indexOf(QStringLiteral(" - "));
        text = separator < 0 ? QString() : text.mid(separator + 3);
    }
    m_editor->setGeometry(r);
    m_editor->setText(text);
    m_editor->selectAll();
    m_editor->show();
    m_editor->setFocus();
    update();
}

void QGroupTabBar::onTextEditFinished()
{
    // Hiding the editor takes its focus, which finishes the edit once more.
    if (m_renamingIndex < 0)
        return;
    const int index = m_renamingIndex;
    m_renamingIndex = -1;
    const QString text = m_editor->text();
    // An empty text cancels the rename, and the count check covers a tab removed meanwhile. In a
    // numbered bar the editor holds the bare name, so even an unchanged name differs from the tab
    // text: tabRenamed follows, and the owner has to put the prefix back.
    const bool renamed = !text.isEmpty() && index < count() && text != tabText(index);
    if (renamed)
        setTabText(index, text);
    m_editor->hide();
    update();
    if (renamed)
        emit tabRenamed(index);
}

void QGroupTabBar::onRightClickDeleteTab()
{
    // Checked again here because the shortcut comes without the menu.
    const int current = currentIndex();
    if (!m_editable || current < 0 || isFixedTab(current))
        return;
    emit tabCloseRequested(current);
}

void QGroupTabBar::onRightClickRenameTab()
{
    onRenameTab(currentIndex());
}

void QGroupTabBar::onRightClickDuplicateTab()
{
    emit tabDuplicated(currentIndex());
}
