/*
 * Draws one DMX universe as a grid of 512 numbered cells with the fixtures as bands over them, and
 * lets the user select, move, add, copy, group and delete fixtures there. The mouse and key
 * handlers change m_selection and announce it; the menu actions and drops then work on that list.
 * A move runs from the mouse move handler through a drag: each drag move computes an offset and
 * preview, and the drop applies the last one computed. Changes to the patch leave as undo
 * commands, helper calls or signals.
 */
#include "QControlPatchGrid.h"

#include "QDialogMessage.h"

#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "FixtureParamCommands.h"
#include "FixturePatchCommands.h"
#include "IControllerWindow.h"
#include "ProfileLibrary.h"
#include "ProgramFixtureCommands.h"
#include "QControlPanelWidget.h"
#include "QTimerLocker.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "SetupFixtureActions.h"

#include <QAction>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QStyleOption>
#include <QtMath>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cstring>

namespace {

// Columns times rows must stay equal to the channel count, 32 * 16 = 512: cellRect and channelAt
// convert between channel and cell by these numbers alone.
constexpr int PatchGridColumns = 32;
constexpr int PatchGridRows = 16;
constexpr int PatchGridChannels = 512;
// The two formats tell the grid's drags apart. This one carries a profile pointer as its payload;
// the move format below carries nothing and its mere presence means that the current selection is
// moving.
const QString PatchGridProfileMime = QStringLiteral("FPXFixture");
const QString PatchGridMoveMime = QStringLiteral("Fixture");

// Puts the addresses of all universes on one number line, so that fixtures can be sorted and
// ranges compared across universes: universe 1 address 512 gives 512, universe 2 address 1 gives
// 513. The fixture must have an address object, as it is read without a check.
int patchGridLinear(const CFixture *fixture)
{
    const CFixtureAddr *addr = fixture->addr();
    return (int(addr->universe) - 1) * PatchGridChannels + int(addr->address);
}

// A fixture without an address object, with another kind of address or with address 0 counts as
// not patched here, so callers may use the address as a 1-based channel afterwards.
bool patchGridIsPatchedIn(const CFixture *fixture, int universe)
{
    const CFixtureAddr *addr = fixture->addr();
    return addr && addr->kind == CFixtureAddr::Dmx && addr->address > 0 && int(addr->universe) == universe;
}

// Drawing and bounds treat a fixture without channels as one cell wide.
int patchGridWidth(const CFixture *fixture)
{
    return qMax(fixture->channelCount(), 1);
}

// Commands refresh the main window; a grid on its own has no view.
IUndoCommandView *patchGridView()
{
    return IControllerWindow::installed();
}

// QPainter::drawText's alignment, for a laid-out text.
void patchGridDrawAligned(QPainter &painter, const QRect &rect, Qt::Alignment alignment, const QStaticText &text)
{
    // Only the horizontal flags are read; the text is always centred vertically. QRect::right() is
    // the last pixel inside, hence the + 1: a rect from 10 with width 20 has right() 29, so a text
    // 8 wide starts at 30 - 8 = 22.
    const QSizeF size = text.size();
    qreal x = rect.left();
    if (alignment & Qt::AlignRight)
        x = rect.right() + 1 - size.width();
    else if (alignment & Qt::AlignHCenter)
        x = rect.left() + (rect.width() - size.width()) / 2;
    const qreal y = rect.top() + (rect.height() - size.height()) / 2;
    painter.drawStaticText(QPointF(x, y), text);
}

} // namespace

// Both submenus take m_menu as their parent, so it has to be initialised before them. The colours
// start from the palette and can be replaced through setGridColors.
QControlPatchGrid::QControlPatchGrid(QWidget *parent)
    : QWidget(parent)
    , m_rubberBand(new QRubberBand(QRubberBand::Rectangle, this))
    , m_menu(new QMenu(this))
    , m_addToGroupMenu(new QMenu(tr("Add to group"), m_menu))
    , m_removeFromGroupMenu(new QMenu(tr("Remove from group"), m_menu))
{
    setObjectName(QStringLiteral("QControlPatchGrid"));
    setAcceptDrops(true);
    // The arrow keys and shortcuts need the focus, which a click into the grid gives.
    setFocusPolicy(Qt::ClickFocus);
    const QColor text = palette().color(QPalette::WindowText);
    m_numberColor = text;
    m_lineColor = text;
    m_lineColor.setAlpha(50);
    m_rubberBand->hide();
    // With this policy a right click emits customContextMenuRequested instead of calling
    // contextMenuEvent, so the connection below is the way the menu opens.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &QControlPatchGrid::onControlPatchMenuRequested);
    createActions();
    // Passes the members' own start values back in, to run the fallbacks and fix the widget's size
    // before the first paint.
    setCellGeometry(m_cellWidth, m_cellHeight, m_lineWidth);
}

QControlPatchGrid::~QControlPatchGrid() = default;

// Creates the action through the shared setup helper and ties it to a slot without arguments; the
// checked flag that triggered carries is dropped.
QAction *QControlPatchGrid::addMenuAction(const QString &text, const QList<QKeySequence> &keys,
                                          void (QControlPatchGrid::*slot)())
{
    QAction *action = setupAddMenuAction(this, m_menu, text, keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void QControlPatchGrid::createActions()
{
    m_selectAllAction = addMenuAction(tr("Select All"), QKeySequence::keyBindings(QKeySequence::SelectAll),
                                      &QControlPatchGrid::onSelectAllFixture);
    m_deleteAction = addMenuAction(tr("Delete"),
                                   QKeySequence::keyBindings(QKeySequence::Delete) << QKeySequence(Qt::Key_Backspace),
                                   &QControlPatchGrid::onDeleteFixture);
    m_renameAction = addMenuAction(tr("Rename"), {QKeySequence(Qt::CTRL + Qt::Key_R)},
                                   &QControlPatchGrid::onRenameFixture);
    m_copyAction = addMenuAction(tr("Copy"), QKeySequence::keyBindings(QKeySequence::Copy),
                                 &QControlPatchGrid::onCopyFixture);
    m_pasteAction = addMenuAction(tr("Paste"), QKeySequence::keyBindings(QKeySequence::Paste),
                                  &QControlPatchGrid::onPasteFixure);
    m_duplicateAction = addMenuAction(tr("Duplicate"), {QKeySequence(Qt::CTRL + Qt::Key_D)},
                                      &QControlPatchGrid::onDuplicateFixture);
    m_reloadAction = addMenuAction(tr("Update profile file"), {}, &QControlPatchGrid::onLibraryReload);
    m_menu->addSeparator();
    m_menu->addMenu(m_addToGroupMenu);
    m_menu->addMenu(m_removeFromGroupMenu);
    // One handler serves a whole submenu, since its actions are rebuilt each time the context menu
    // opens; the handler finds the group from the action's position.
    connect(m_addToGroupMenu, &QMenu::triggered, this, &QControlPatchGrid::onAddToGroupMenu);
    connect(m_removeFromGroupMenu, &QMenu::triggered, this, &QControlPatchGrid::onRemoveFromGroupMenu);
    m_createGroupAction = new QAction(tr("Create new group"), this);
    connect(m_createGroupAction, &QAction::triggered, this, &QControlPatchGrid::onCreateGroupAction);
    m_menu->addAction(m_createGroupAction);
    // There is nothing to paste yet. onCopyFixture and pruneClipboard switch the action by what
    // the clipboard holds.
    m_pasteAction->setEnabled(false);
}

// --- settings ------------------------------------------------------------------------------

void QControlPatchGrid::setCellGeometry(int width, int height, int lineWidth)
{
    // A width or height of 0 or less falls back to 16 by 24, while a line width of 0 is allowed.
    // There is one more grid line than cells in each direction: 16 by 24 cells with 1-pixel lines
    // give 32 * 17 + 1 = 545 by 16 * 25 + 1 = 401 pixels.
    m_cellWidth = width > 0 ? width : 16;
    m_cellHeight = height > 0 ? height : 24;
    m_lineWidth = qMax(lineWidth, 0);
    setFixedSize(PatchGridColumns * (m_cellWidth + m_lineWidth) + m_lineWidth,
                 PatchGridRows * (m_cellHeight + m_lineWidth) + m_lineWidth);
    // A null pixmap marks the cached background as stale; paintEvent rebuilds it when it next
    // runs.
    m_gridPixmap = QPixmap();
    update();
}

// The line and number colours are part of the cached background, so it has to be dropped. The
// other colours are read at each paint and need only the update.
void QControlPatchGrid::setGridColors(const QColor &lines, const QColor &fixture, const QColor &selectedFixture,
                                      const QColor &nameText, const QColor &addressText, const QColor &numbers)
{
    m_lineColor = lines;
    m_fixtureColor = fixture;
    m_selectedColor = selectedFixture;
    m_nameColor = nameText;
    m_addressColor = addressText;
    m_numberColor = numbers;
    m_gridPixmap = QPixmap();
    update();
}

// The previews are painted live over the cached background, so it can stay.
void QControlPatchGrid::setPreviewColors(const QColor &drop, const QColor &collision)
{
    m_dropColor = drop;
    m_collisionColor = collision;
    update();
}

void QControlPatchGrid::setFonts(const QFont &numberFont, const QFont &nameFont)
{
    m_numberFont = numberFont;
    m_nameFont = nameFont;
    // The cached labels were measured, elided and laid out with the old fonts, and labelOf
    // compares only texts and widths, so it would not notice a new font.
    m_labels.clear();
    m_gridPixmap = QPixmap();
    update();
}

// Takes a 0-based index and keeps a 1-based universe, the form the fixture addresses use. The
// selection stays, so it may hold fixtures of a universe that is not shown.
void QControlPatchGrid::setUniverse(int index)
{
    m_universe = index + 1;
    update();
}

// Keeps the order as given and does not emit selectionChanged, so a listener of that signal can
// call it without causing another one.
void QControlPatchGrid::setSelection(const QList<CFixture *> &fixtures)
{
    m_selection = fixtures;
    update();
}

// Gives the inside of a channel's cell without its lines. Channel 34 with 16 by 24 cells and
// 1-pixel lines has c = 33, column 1 and row 1, so its corner is at x = 1 + 17 = 18 and y = 1 + 25
// = 26.
QRect QControlPatchGrid::cellRect(int channel) const
{
    const int c = channel - 1;
    return QRect(m_lineWidth + (c % PatchGridColumns) * (m_lineWidth + m_cellWidth),
                 m_lineWidth + (c / PatchGridColumns) * (m_lineWidth + m_cellHeight), m_cellWidth, m_cellHeight);
}

// The reverse of cellRect. A grid line counts to the cell right of or below it, and the result is
// held within 1 to 512, so points outside the widget still give a channel. Callers that care about
// leaving the grid must test that themselves.
int QControlPatchGrid::channelAt(const QPoint &point) const
{
    const int column = point.x() / (m_cellWidth + m_lineWidth);
    const int row = point.y() / (m_cellHeight + m_lineWidth);
    return qBound(1, row * PatchGridColumns + column + 1, PatchGridChannels);
}

CFixture *QControlPatchGrid::fixtureAt(const QPoint &point) const
{
    const CShow *show = CShow::instance();
    return show ? show->GetFixtureByAddress(CDmxAddr(quint16(channelAt(point)), quint16(m_universe))) : nullptr;
}

// The start channel for a block dropped at a point, moved back if the block would run past the
// universe: 10 channels dropped at 510 would end at 519, so they start at 513 - 10 = 503 and end
// at 512.
int QControlPatchGrid::fittedStart(const QPoint &point, int channels) const
{
    const int start = channelAt(point);
    return start + channels - 1 > PatchGridChannels ? PatchGridChannels + 1 - channels : start;
}

// Does not repaint; each caller asks for the update itself.
void QControlPatchGrid::clearPreviews()
{
    m_dropPreview.clear();
    m_collisionPreview.clear();
}

// Orders the selection across universes, so that first() is the lowest fixture and last() the
// highest; the Shift range starts from last(). Fixtures with the same address keep their order.
void QControlPatchGrid::sortSelection()
{
    std::stable_sort(m_selection.begin(), m_selection.end(),
                     [](const CFixture *a, const CFixture *b) { return patchGridLinear(a) < patchGridLinear(b); });
}

// --- painting --------------------------------------------------------------------------------

void QControlPatchGrid::rebuildGridPixmap()
{
    // The pixmap is sized in device pixels, rounded up so that no edge is missing: 545 at a ratio
    // of 1.5 gives 818. With the ratio set on it before the painter opens, the drawing below can
    // use the widget's own coordinates.
    const qreal ratio = devicePixelRatioF();
    m_gridPixmap = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
    m_gridPixmap.setDevicePixelRatio(ratio);
    // A new QPixmap has undefined content, so it must be filled before anything is drawn with
    // transparency.
    m_gridPixmap.fill(Qt::transparent);
    QPainter painter(&m_gridPixmap);
    // A plain QWidget subclass has to draw PE_Widget itself for a style sheet's background and
    // border to appear.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.setFont(m_numberFont);
    painter.setPen(m_numberColor);
    for (int channel = 1; channel <= PatchGridChannels; ++channel)
        painter.drawText(cellRect(channel), Qt::AlignCenter, QStringLiteral("%1").arg(channel));
    // QPen treats a width of 0 as a cosmetic pen of one pixel, so the lines remain visible with a
    // line width of 0.
    painter.setPen(QPen(m_lineColor, m_lineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    // Runs to the column count inclusive, because the grid is closed by a line on both sides. With
    // 1-pixel lines the last one is at 32 * 17 = 544, the last pixel column of 545.
    for (int j = 0; j <= PatchGridColumns; ++j) {
        const int x = j * (m_lineWidth + m_cellWidth) + m_lineWidth / 2;
        painter.drawLine(x, 0, x, height());
    }
    for (int j = 0; j <= PatchGridRows; ++j) {
        const int y = j * (m_lineWidth + m_cellHeight) + m_lineWidth / 2;
        painter.drawLine(0, y, width(), y);
    }
}

void QControlPatchGrid::paintEvent(QPaintEvent *)
{
    // The numbers and lines are costly to draw, so they are kept in a pixmap. It is renewed when a
    // setter dropped it or when the widget came to a screen with another pixel ratio.
    if (m_gridPixmap.isNull() || !qFuzzyCompare(m_gridPixmap.devicePixelRatioF(), devicePixelRatioF()))
        rebuildGridPixmap();
    QPainter painter(this);
    painter.drawPixmap(rect(), m_gridPixmap);
    // Free target cells go below the fixtures, while collisions go on top of them further down, so
    // that the cells in conflict are not hidden by the fixture already there.
    for (const QRect &cell : qAsConst(m_dropPreview))
        painter.fillRect(cell, m_dropColor);
    drawFixtures(painter);
    for (const QRect &cell : qAsConst(m_collisionPreview))
        painter.fillRect(cell, m_collisionColor);
}

void QControlPatchGrid::drawFixtures(QPainter &painter)
{
    const CShow *show = CShow::instance();
    if (!show)
        return;
    const QRect widgetRect = rect();
    const QRect textClip = widgetRect.adjusted(3, 3, -3, -3);
    // Fixtures that left the show do not pile up.
    if (m_labels.size() > 2 * show->GetFixtureCount() + 64)
        m_labels.clear();
    for (CFixture *fixture : show->GetFixtures()) {
        if (!fixture || !patchGridIsPatchedIn(fixture, m_universe))
            continue;
        // While the selection is being dragged its fixtures are left out at their old place; only
        // the preview shows where they would go.
        const bool selected = m_selection.contains(fixture);
        if (selected && m_moving)
            continue;
        const int start = fixture->addr()->address;
        const int n = patchGridWidth(fixture);
        // A fixture that reaches past the universe is drawn up to channel 512, as there is no cell
        // beyond it.
        const int last = qMin(start + n - 1, PatchGridChannels);
        const QColor &fill = selected ? m_selectedColor : m_fixtureColor;
        if (n == 1) {
            painter.fillRect(cellRect(start).adjusted(0, 0, -1, -1), fill);
        } else {
            for (int channel = start; channel <= last; ++channel) {
                // The last cell of a row is not widened: with 16-pixel cells and 1-pixel lines its
                // right() is 543, which is not below 544 - 1, while the cell before it ends at 526
                // and is joined.
                QRect cell = cellRect(channel);
                // Joined across the grid line, so the run reads as one band
                // per row.
                if (channel < last && cell.right() < widgetRect.right() - m_lineWidth)
                    cell.setWidth(cell.width() + m_lineWidth);
                painter.fillRect(cell, fill);
            }
        }

        // The texts of unselected fixtures sit one pixel up and to the left of those of selected
        // ones, so a label moves slightly when its fixture is selected.
        const int shift = selected ? 0 : -1;
        // The label is laid out as if the band ran on in a single row, even when it wraps: 10
        // channels give 9 * 1 + 10 * 16 = 169 pixels. The part beyond the widget's right edge is
        // cut off, and the code for wrapped bands below draws the name again.
        const QRect startCell = cellRect(start);
        const QRect label =
            QRect(startCell.left(), startCell.top(), (n - 1) * m_lineWidth + n * m_cellWidth, m_cellHeight)
                .translated(shift, shift);
        // The name's room depends on the address text, measured first.
        const LabelCache &before = labelOf(fixture, n, -1);
        // A fixture of one channel shows no address, so its name gets the whole label; otherwise
        // the name begins 2 pixels after the address text.
        QRect nameRect = label;
        if (n > 1)
            nameRect.setLeft(label.left() + before.addressWidth + 2);
        const LabelCache &texts = labelOf(fixture, n, nameRect.adjusted(2, 2, -2, -2).width());
        if (n > 1) {
            painter.setFont(m_numberFont);
            painter.setPen(m_addressColor);
            patchGridDrawAligned(painter, label.adjusted(2, 2, -2, -2), Qt::AlignLeft | Qt::AlignVCenter,
                                 texts.addressText);
        }
        painter.setClipRect(textClip);
        painter.setFont(m_nameFont);
        painter.setPen(m_nameColor);
        patchGridDrawAligned(painter, nameRect.adjusted(0, 0, -6, 0), Qt::AlignRight | Qt::AlignVCenter,
                             texts.elidedName);
        const QRect lastCell = cellRect(last);
        // A band that wraps needs its name once more. Over three rows or more it goes centred into
        // the row below the start: start 30 with 40 channels ends at 69, in the third row.
        if (lastCell.top() != startCell.top()) {
            if (startCell.top() + m_lineWidth + m_cellHeight < lastCell.top()) {
                patchGridDrawAligned(painter,
                                     QRect(0, startCell.top() + m_cellHeight, width(), m_cellHeight)
                                         .translated(shift, shift),
                                     Qt::AlignHCenter | Qt::AlignVCenter, texts.elidedName);
            } else {
                // With exactly two rows the same label width is measured back from the last cell,
                // so the end of the name shows in the second row. Start 30 with 10 channels ends
                // at 39, whose cell ends at x = 118; 118 - 9 - 160 + 1 = -50 is raised to the line
                // width, 1.
                const int left = qMax(lastCell.right() + (1 - n) * m_lineWidth - n * m_cellWidth + 1, m_lineWidth);
                const QRect tail(QPoint(left, lastCell.top()), QPoint(lastCell.right() - 2, lastCell.bottom()));
                patchGridDrawAligned(painter, tail.translated(shift, shift), Qt::AlignRight | Qt::AlignVCenter,
                                     texts.elidedName);
            }
        }
        // The text clip is 3 pixels smaller than the widget, so it must be widened again or it
        // would cut the fill of the next fixture.
        painter.setClipRect(widgetRect);
    }
}

// Returns the fixture's prepared texts and renews only what changed, so that a repaint does not
// lay out each label again. A negative nameWidth renews the address part alone, which lets
// drawFixtures measure the address before it knows the room for the name. Both calls return the
// same entry.
const QControlPatchGrid::LabelCache &QControlPatchGrid::labelOf(const CFixture *fixture, int channels,
                                                                 int nameWidth)
{
    // Entries are keyed by pointer. If a new fixture gets the address of a deleted one it finds
    // the old entry, but the comparisons below renew any text that differs.
    LabelCache &cache = m_labels[fixture];
    const QString address = channels > 1 ? QStringLiteral(" %1").arg(fixture->addr()->address) : QString();
    // An empty address must go with a width of 0, so an entry that has no text but still a width
    // is renewed as well.
    if (cache.address != address || (address.isEmpty() && cache.addressWidth)) {
        cache.address = address;
        cache.addressText = QStaticText(address);
        cache.addressText.setTextFormat(Qt::PlainText);
        cache.addressText.prepare(QTransform(), m_numberFont);
        cache.addressWidth = address.isEmpty() ? 0 : QFontMetrics(m_numberFont).boundingRect(address).width();
    }
    if (nameWidth < 0)
        return cache;
    const QString name = QStringLiteral("%1.%2").arg(fixture->index()).arg(fixture->name());
    // The elided text depends on both the name and the room for it, so a change of either one
    // means eliding again.
    if (cache.name != name || cache.nameWidth != nameWidth) {
        cache.name = name;
        cache.nameWidth = nameWidth;
        cache.elidedName = QStaticText(QFontMetrics(m_nameFont).elidedText(name, Qt::ElideRight, nameWidth));
        // Without this, QStaticText would guess the format and could read a name with markup
        // characters as rich text.
        cache.elidedName.setTextFormat(Qt::PlainText);
        cache.elidedName.prepare(QTransform(), m_nameFont);
    }
    return cache;
}

// --- events ----------------------------------------------------------------------------------

bool QControlPatchGrid::event(QEvent *event)
{
    // The cases that break still go on to QWidget::event, so the default handling is kept; only
    // the tool tip is finished here.
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        if (CFixture *fixture = fixtureAt(help->pos())) {
            QToolTip::showText(help->globalPos(), fixture->currentToolTip(), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    // The style draws into the cached background, so a style change makes it outdated although
    // neither size nor colours changed.
    case QEvent::StyleChange:
        rebuildGridPixmap();
        update();
        break;
    // A modal window has taken over, and a preview left from a drag would otherwise stay painted
    // behind it.
    case QEvent::WindowBlocked:
        clearPreviews();
        update();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void QControlPatchGrid::mousePressEvent(QMouseEvent *event)
{
    const CShow *show = CShow::instance();
    if (!show)
        return;
    // A plain click selects one fixture, Ctrl toggles it and Shift adds a range; a press on an
    // empty cell clears the selection and starts the rubber band. Button and point are kept for
    // the move and release handlers.
    m_pressButton = event->button();
    m_pressPoint = event->pos();
    m_pendingClick = false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    CFixture *fixture = fixtureAt(m_pressPoint);
    if (fixture) {
        if (modifiers & Qt::ControlModifier) {
            if (m_selection.contains(fixture))
                m_selection.removeAll(fixture);
            else
                m_selection.append(fixture);
        } else if (!(modifiers & Qt::ShiftModifier)) {
            // A left press on a selected fixture may begin a drag of the whole selection, so
            // reducing it to this fixture must wait. mouseReleaseEvent does that if no drag came
            // in between.
            if (m_selection.contains(fixture)) {
                if (event->button() == Qt::LeftButton) {
                    // The release or a drag decides.
                    m_pendingClick = true;
                    return;
                }
            } else {
                m_selection = {fixture};
            }
        } else if (m_selection.isEmpty()) {
            m_selection.append(fixture);
        } else {
            // The range goes from the last selected fixture to the clicked one, in either
            // direction and across universes. Only start addresses count: between 100 and 200, a
            // fixture at 95 with 10 channels is not added.
            const int from = patchGridLinear(m_selection.last());
            const int to = patchGridLinear(fixture);
            const int low = qMin(from, to);
            const int high = qMax(from, to);
            for (CFixture *other : show->GetFixtures()) {
                if (!other || !other->isPatched() || m_selection.contains(other))
                    continue;
                const int linear = patchGridLinear(other);
                if (linear >= low && linear <= high)
                    m_selection.append(other);
            }
        }
        sortSelection();
    } else {
        // The band's visibility is the state that the move and release handlers test, so it is
        // shown at once, still without a size.
        m_selection.clear();
        m_rubberBand->setGeometry(QRect(m_pressPoint, QSize()));
        m_rubberBand->show();
    }
    update();
    emit selectionChanged(m_selection);
    setFocus(Qt::MouseFocusReason);
}

void QControlPatchGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Both tests are needed: the press must have begun here with the left button, and that button
    // must still be down.
    if (m_pressButton != Qt::LeftButton || !(event->buttons() & Qt::LeftButton))
        return;
    // Normalised, because dragging up or to the left of the press point would give a rectangle of
    // negative size.
    if (!m_rubberBand->isHidden() || m_selection.isEmpty()) {
        m_rubberBand->setGeometry(QRect(m_pressPoint, event->pos()).normalized());
        return;
    }
    // The drag starts when the pointer reaches another cell. The rect test is needed because
    // channelAt clamps: beyond an edge it can still return the channel of the press.
    if (channelAt(event->pos()) == channelAt(m_pressPoint) && rect().contains(event->pos()))
        return;
    // From here on it is a drag, so the release must no longer reduce the selection to one
    // fixture.
    m_pendingClick = false;
    m_moving = true;
    m_moveRefused = false;
    m_moveOffset = 0;
    update();
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(PatchGridMoveMime, QByteArray());
    drag->setMimeData(data);
    // exec runs its own event loop until the drag ends, and dragMoveEvent and dropEvent are called
    // from within it. The lines after it also cover a cancelled drag, where applyMove never runs,
    // and clear the press, because the button's release went to the drag.
    drag->exec(Qt::MoveAction);
    m_moving = false;
    m_pressButton = Qt::NoButton;
    update();
}

void QControlPatchGrid::mouseReleaseEvent(QMouseEvent *event)
{
    // The click that the press left open: no drag followed, so the fixture under the pointer
    // becomes the whole selection.
    if (m_pendingClick) {
        m_pendingClick = false;
        if (CFixture *fixture = fixtureAt(event->pos())) {
            m_selection = {fixture};
            emit selectionChanged(m_selection);
        }
    }
    if (!m_rubberBand->isHidden()) {
        // A fixture is taken when the centre of at least one of its cells lies in the band;
        // grazing the edge of a cell is not enough. They are added in the order of the show, not
        // sorted by address.
        const QRect band = m_rubberBand->geometry();
        m_rubberBand->hide();
        m_selection.clear();
        if (const CShow *show = CShow::instance()) {
            for (CFixture *fixture : show->GetFixtures()) {
                if (!fixture || !patchGridIsPatchedIn(fixture, m_universe))
                    continue;
                const int start = fixture->addr()->address;
                const int last = qMin(start + patchGridWidth(fixture) - 1, PatchGridChannels);
                for (int channel = start; channel <= last; ++channel) {
                    if (band.contains(cellRect(channel).center())) {
                        m_selection.append(fixture);
                        break;
                    }
                }
            }
        }
        // An empty result needs no signal, since the press that opened the band already announced
        // the cleared selection.
        if (!m_selection.isEmpty())
            emit selectionChanged(m_selection);
    }
    m_pressButton = Qt::NoButton;
    m_collisionPreview.clear();
    update();
}

// Left empty on purpose of effect: QWidget's default would call mousePressEvent, and a Ctrl double
// click would then toggle the fixture twice.
void QControlPatchGrid::mouseDoubleClickEvent(QMouseEvent *)
{
}

void QControlPatchGrid::keyPressEvent(QKeyEvent *event)
{
    const CShow *show = CShow::instance();
    const int key = event->key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right) || !show) {
        QWidget::keyPressEvent(event);
        return;
    }
    const CFixtures &fixtures = show->GetFixtures();
    const int count = fixtures.size();
    // The step starts from the first selected fixture. Without a selection, or when that fixture
    // is no longer in the show, the arrow keys do nothing.
    const int position = m_selection.isEmpty() ? -1 : fixtures.indexOf(m_selection.first());
    if (position < 0)
        return;
    const int step = key == Qt::Key_Left ? -1 : 1;
    // Walks the show's list in a circle, past null entries, and stops before it returns to the
    // start. The added count * i keeps the dividend from going negative, as % would then give a
    // negative index: position 0 of 5 with Left gives (0 - 1 + 5) % 5 = 4, the last one.
    for (int i = 1; i < count; ++i) {
        CFixture *next = fixtures.at((position + step * i + count * i) % count);
        if (!next)
            continue;
        m_selection = {next};
        emit selectionChanged(m_selection);
        update();
        return;
    }
}

// --- drag and drop -----------------------------------------------------------------------------

CFPXFixture *QControlPatchGrid::profileOfDrag(const QMimeData *data, const QObject *source)
{
    // Turns the payload of a profile drag back into a profile of the show. The payload is a
    // pointer value, which means something only inside this process, so a drag without a source,
    // as one from another application is, is refused.
    const CShow *show = CShow::instance();
    if (!data || !source || !show || !data->hasFormat(PatchGridProfileMime))
        return nullptr;
    const QByteArray payload = data->data(PatchGridProfileMime);
    quint64 address = 0;
    if (payload.size() != int(sizeof(address)))
        return nullptr;
    // Copied rather than cast, since the bytes of a QByteArray carry no promise of alignment for a
    // 64-bit number.
    std::memcpy(&address, payload.constData(), sizeof(address));
    // Compared as numbers first: a pointer that is not one of ours is never
    // followed.
    for (CFPXFixture *profile : show->profiles()) {
        if (quint64(quintptr(profile)) == address)
            return profile;
    }
    return nullptr;
}

// Sets the profile and clears the outside file flag together, as dropEvent would otherwise run the
// file import for a profile of the library.
bool QControlPatchGrid::acceptProfileDrag(const QMimeData *data, const QObject *source)
{
    m_outsideFile = false;
    m_draggedProfile = profileOfDrag(data, source);
    return m_draggedProfile != nullptr;
}

void QControlPatchGrid::dragEnterEvent(QDragEnterEvent *event)
{
    m_outsideFile = false;
    // A profile of an earlier drag may have left the show since.
    m_draggedProfile = nullptr;
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(PatchGridProfileMime)) {
        if (acceptProfileDrag(data, event->source()))
            event->accept();
        else
            event->ignore();
        return;
    }
    // Handled as a first move, so the preview appears on entering and not only after the next
    // mouse movement.
    if (data->hasFormat(PatchGridMoveMime)) {
        dragMoveEvent(event);
        event->accept();
        return;
    }
    // Plain text is accepted if it is a file URL; a bare path has no scheme and fails isLocalFile.
    // Of several URLs only the first is used.
    if (data->hasUrls() || data->hasText()) {
        const QUrl url = data->hasUrls() ? data->urls().value(0) : QUrl(data->text().trimmed());
        if (!url.isLocalFile()) {
            event->ignore();
            return;
        }
        const QFileInfo file(url.toLocalFile());
        // The profile is loaded on entering, because dragMoveEvent needs its channel count for the
        // preview. A file that gives no profile is refused here, before a drop is possible.
        CShow *show = CShow::instance();
        CFPXFixture *profile = nullptr;
        if (show && file.isFile() && file.suffix().toUpper() == QLatin1String("FPX2"))
            profile = show->GetProfile(file.absoluteFilePath(), 0);
        if (!profile) {
            event->ignore();
            return;
        }
        m_draggedProfile = profile;
        m_outsideFile = true;
        m_outsidePath = file.absoluteFilePath();
        event->accept();
        return;
    }
    event->ignore();
}

void QControlPatchGrid::dragMoveEvent(QDragMoveEvent *event)
{
    // The previews are built anew for each position; cells of the former one would otherwise
    // remain.
    clearPreviews();
    const QMimeData *data = event->mimeData();
    const CShow *show = CShow::instance();
    if (data->hasFormat(PatchGridMoveMime)) {
        updateMovePreview(channelAt(event->pos()));
        // A move is accepted even where it collides, so that the drag keeps sending positions and
        // the collision stays visible; applyMove then does nothing for a refused one.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (m_draggedProfile && show) {
        // A new profile is accepted only where all its channels are free. dropEvent computes the
        // same start but does not repeat this test, so the two must stay in step.
        const int n = m_draggedProfile->channelCount(CFPXFixture::CurrentMode);
        const int start = fittedStart(event->pos(), n);
        if (n > 0 && show->IsAddressFree(CDmxAddr(quint16(start), quint16(m_universe)), n)) {
            for (int channel = start; channel < start + n; ++channel)
                m_dropPreview.append(cellRect(channel));
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->ignore();
        }
    } else {
        event->ignore();
    }
    update();
}

void QControlPatchGrid::dragLeaveEvent(QDragLeaveEvent *event)
{
    clearPreviews();
    event->accept();
    update();
}

void QControlPatchGrid::updateMovePreview(int channel)
{
    clearPreviews();
    m_moveRefused = false;
    const CShow *show = CShow::instance();
    if (m_selection.isEmpty() || !show)
        return;
    // Measured from the cell that was pressed, not from a fixture's start, so the selection keeps
    // its position under the pointer.
    int offset = channel - channelAt(m_pressPoint);
    const CFixture *first = m_selection.first();
    const CFixture *last = m_selection.last();
    if (first->addr()->address + offset <= 0)
        offset = 1 - first->addr()->address;
    if (patchGridWidth(last) + last->addr()->address + offset - 1 > PatchGridChannels)
        offset = PatchGridChannels + 1 - patchGridWidth(last) - last->addr()->address;
    // Repeated for each fixture, since the selection may be unsorted or span universes, and then
    // first() and last() are not the extremes. Examples: fixtures at 5 and 20 with offset -10 get
    // -4 and land at 1 and 16; 10 channels at 500 with offset 8 get 513 - 10 - 500 = 3 and end at
    // 512.
    for (const CFixture *fixture : qAsConst(m_selection)) {
        const int address = fixture->addr()->address;
        if (offset < 0 && address + offset <= 0)
            offset = 1 - address;
        else if (offset >= 0 && address + patchGridWidth(fixture) + offset - 1 > PatchGridChannels)
            offset = PatchGridChannels + 1 - patchGridWidth(fixture) - address;
    }
    m_moveOffset = offset;

    // Every fixture is tested where it will really land: those of other
    // universes move by the same universe offset as the one shown.
    const int universeOffset = m_universe - int(last->addr()->universe);
    const int universeMaximum = CFixtureAddr::universeMaximum();
    QList<QRect> cells;
    for (const CFixture *fixture : qAsConst(m_selection)) {
        const int target = fixture->addr()->address + offset;
        const int universe = int(fixture->addr()->universe) + universeOffset;
        // One fixture outside the valid universes refuses the whole move; it has no cells to show,
        // so the loop goes on with the others.
        if (universe < 1 || universe > universeMaximum) {
            m_moveRefused = true;
            continue;
        }
        // Uses the real channel count, so a fixture without channels collides with nothing,
        // although the preview below still shows it as one cell. Occupants that are selected do
        // not count, because they move away too.
        for (int i = 0; i < fixture->channelCount(); ++i) {
            const CFixture *occupant = show->GetFixtureByAddress(CDmxAddr(quint16(target + i), quint16(universe)));
            if (occupant && !m_selection.contains(const_cast<CFixture *>(occupant)))
                m_moveRefused = true;
        }
        if (universe == m_universe) {
            for (int i = 0; i < patchGridWidth(fixture); ++i)
                cells.append(cellRect(target + i));
        }
    }
    // The move succeeds or fails as a whole, so all cells go into one preview or the other.
    if (m_moveRefused)
        m_collisionPreview = cells;
    else
        m_dropPreview = cells;
}

void QControlPatchGrid::applyMove()
{
    // Cleared before the repaint, so that the fixtures are drawn again, at their new place or the
    // old one.
    m_moving = false;
    // The drop position itself is not read: m_moveOffset and m_moveRefused come from the last
    // updateMovePreview. The universe offset is computed as it was there, so what lands is what
    // the preview showed.
    if (!m_moveRefused && m_collisionPreview.isEmpty() && !m_selection.isEmpty()) {
        const int universeOffset = m_universe - int(m_selection.last()->addr()->universe);
        // A drop on the starting place changes nothing and leaves no step in the undo history.
        if (m_moveOffset != 0 || universeOffset != 0) {
            auto *command = new ChangeDmxFixtureAddressCommand(m_selection, m_moveOffset, universeOffset, true,
                                                               nullptr, patchGridView());
            setupConnectRemote(command);
            pushUndoCommand(command);
            // The next drag is a new undo step.
            if (QVexUndoCommand *top = lastUndoCommand())
                top->setId(-1);
            setupMarkModified();
        }
    }
    clearPreviews();
    m_moveRefused = false;
    update();
}

void QControlPatchGrid::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (data->hasFormat(PatchGridMoveMime)) {
        applyMove();
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else if (m_draggedProfile) {
        CFPXFixture *profile = m_draggedProfile;
        if (m_outsideFile) {
            // Emitted before the file is looked for, so that a directly connected slot can have
            // imported it by then.
            emit importFPXFile(m_outsidePath);
            const QString fileName = QFileInfo(m_outsidePath).fileName();
            const QString imported = profileUserLibraryPath() + QStringLiteral("_imported/") + fileName;
            if (QFileInfo::exists(imported)) {
                // If the imported file exists the profile points to it, with the path cut after
                // the folder named below: /data/X/_imported/a.fpx2, with X as that folder, becomes
                // _imported/a.fpx2. Without that folder in it the path stays absolute.
                QString path = QFileInfo(imported).absoluteFilePath();
                const QString folder = QStringLiteral("Tessary/");
                const int at = path.indexOf(folder);
                if (at >= 0)
                    path = path.mid(at + folder.size());
                profile->setPath(path);
            }
            m_outsideFile = false;
        }
        const int n = profile->channelCount(CFPXFixture::CurrentMode);
        const int start = fittedStart(event->pos(), n);
        m_dropPreview.clear();
        event->accept();
        // The grid does not patch the fixture itself; whoever listens to this signal gets the
        // profile and its address.
        emit fixtureAdded(profile, CDmxAddr(quint16(start), quint16(m_universe)), 1, -1);
    } else {
        m_dropPreview.clear();
        event->ignore();
    }
    update();
}

// --- context menu and actions --------------------------------------------------------------

void QControlPatchGrid::pruneClipboard()
{
    // Called before the menu opens and before a paste, since copied fixtures may have gone in the
    // meantime; the action must then follow what is left.
    setupPruneClipboard(m_clipboard);
    m_pasteAction->setEnabled(!m_clipboard.isEmpty());
}

void QControlPatchGrid::onControlPatchMenuRequested(const QPoint &point)
{
    // Kept while the menu is open, so that Paste goes to the cell that was clicked.
    m_menuChannel = channelAt(point);
    const bool any = !m_selection.isEmpty();
    const CZentrova5Project *project = CZentrova5Project::instance();
    const int groups = project ? project->fixtureGroupCount() : 0;
    m_selectAllAction->setEnabled(true);
    m_deleteAction->setEnabled(any);
    m_renameAction->setEnabled(any);
    m_copyAction->setEnabled(any);
    m_duplicateAction->setEnabled(any);
    m_reloadAction->setEnabled(m_selection.size() == 1);
    // Group 0 is not offered, as the loop below starts at 1, so at least two groups are needed for
    // the submenus to have an entry.
    m_addToGroupMenu->setEnabled(any && groups >= 2);
    m_removeFromGroupMenu->setEnabled(any && groups >= 2);
    m_addToGroupMenu->clear();
    m_removeFromGroupMenu->clear();
    if (any && project) {
        CFixture *single = m_selection.size() == 1 ? m_selection.first() : nullptr;
        // The entry at position k stands for group k + 1, and the handlers rely on that. A missing
        // group therefore still gets an entry, with an empty name, or the later ones would shift.
        for (int index = 1; index < groups; ++index) {
            const CFixtureGroup *group = project->fixtureGroupAt(index);
            const QString name = group ? group->name() : QString();
            QAction *add = m_addToGroupMenu->addAction(name);
            QAction *remove = m_removeFromGroupMenu->addAction(name);
            add->setCheckable(true);
            remove->setCheckable(true);
            // Membership is clear only for a single fixture, so just the entry that would change
            // something is enabled; with several selected both stay available.
            if (single && group) {
                const bool member = group->contains(single);
                add->setEnabled(!member);
                remove->setEnabled(member);
            }
        }
    }
    pruneClipboard();
    const QPoint global = mapToGlobal(point);
    // A runner that was set takes the place of the blocking exec and gets the same menu and
    // position.
    if (m_menuRunner)
        m_menuRunner(m_menu, global);
    else
        m_menu->exec(global);
    // The chosen action's slot has run by the time exec returns. A later paste by shortcut then
    // finds 0 and uses channel 1.
    m_menuChannel = 0;
}

// Selects the fixtures of the shown universe only and drops any selected in others.
void QControlPatchGrid::onSelectAllFixture()
{
    m_selection.clear();
    if (const CShow *show = CShow::instance()) {
        for (CFixture *fixture : show->GetFixtures()) {
            if (fixture && patchGridIsPatchedIn(fixture, m_universe))
                m_selection.append(fixture);
        }
    }
    update();
    emit selectionChanged(m_selection);
}

void QControlPatchGrid::onCopyFixture()
{
    m_clipboard.copy(m_selection);
    m_pasteAction->setEnabled(!m_clipboard.isEmpty());
}

void QControlPatchGrid::onPasteFixure()
{
    pruneClipboard();
    const CShow *show = CShow::instance();
    if (m_clipboard.isEmpty() || !show)
        return;
    const int channel = m_menuChannel > 0 ? m_menuChannel : 1;
    auto *command = new DuplicateFixtureCommand(m_clipboard.fixtures, CDmxAddr(quint16(channel), quint16(m_universe)),
                                                show->GetFixtureCount() + 1, 1, nullptr, patchGridView());
    pushUndoCommand(command);
    setupMarkModified();
}

// The upper limit offered in the duplicate dialog, from the last selected fixture: blocks that fit
// behind it plus whole blocks in the universes after the shown one. With 10 channels at 491 and
// two universes, universe 1 shown, (513 - 10 - 491) / 10 = 1 and 512 / 10 = 51, together 52.
// Occupied channels are not considered.
int QControlPatchGrid::largestDuplicateCount() const
{
    const CShow *show = CShow::instance();
    if (m_selection.isEmpty() || !show)
        return 0;
    const CFixture *last = m_selection.last();
    const int n = last->channelCount();
    // A fixture without channels has no block to copy into.
    if (n < 1)
        return 0;
    const int address = last->addr()->address;
    return (PatchGridChannels + 1 - n - address) / n
           + (show->GetUniverseCount() - m_universe) * (PatchGridChannels / n);
}

void QControlPatchGrid::onDuplicateFixture()
{
    const CShow *show = CShow::instance();
    const int largest = largestDuplicateCount();
    if (!show || largest < 1)
        return;
    // The dialog lets events through, so the selection is tested again and its last fixture is
    // read only after the answer.
    const int count = setupAskDuplicateCount(this, largest);
    if (count < 1 || m_selection.isEmpty())
        return;
    const CFixture *last = m_selection.last();
    // The copies start directly behind the last selected fixture: 10 channels at 491 give 501.
    const CDmxAddr start(quint16(last->addr()->address + last->channelCount()), quint16(m_universe));
    auto *command =
        new DuplicateFixtureCommand(m_selection, start, show->GetFixtureCount() + 1, count, nullptr, patchGridView());
    pushUndoCommand(command);
    setupMarkModified();
}

void QControlPatchGrid::onRenameFixture()
{
    if (m_selection.isEmpty())
        return;
    // The first fixture's name is the suggestion, while the answer goes to the whole selection,
    // which is checked again because the dialog was open in between.
    QString text;
    if (!setupAskFixtureName(this, m_selection.first()->name(), &text) || m_selection.isEmpty())
        return;
    setupRenameFixtures(m_selection, text, patchGridView());
    update();
}

void QControlPatchGrid::onDeleteFixture()
{
    if (m_selection.isEmpty())
        return;
    setupDeleteFixtures(m_selection, patchGridView());
    // The list holds plain pointers, so deleted fixtures must leave it before the signal and the
    // repaint use it.
    m_selection.clear();
    emit selectionChanged(m_selection);
    update();
}

void QControlPatchGrid::onLibraryReload()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (m_selection.isEmpty() || !project)
        return;
    // Declared outside the block, because the result is needed after the lock has ended. It stays
    // false without a profile too, so that case also shows the message.
    bool reloaded = false;
    {
        // No engine tick may see a half-replaced profile.
        QTimerLocker lock("QControlPatchGrid::onLibraryReload");
        CFPXFixture *profile = m_selection.last()->profile();
        reloaded = profile && project->reloadProfile(profile, profile->path());
        if (reloaded) {
            // The grid's own selection, the project's selection and the window's pages are all
            // reset while the lock is held, so that none of them goes on with the state from
            // before the reload.
            m_selection.clear();
            project->ClearSelection();
            IControllerWindow *window = IControllerWindow::installed();
            if (window)
                window->resetPages();
            emit selectionChanged(m_selection);
            if (window)
                window->requestViewUpdate();
        }
    }
    // Asked with the lock released: the output keeps running while the
    // message waits for the user.
    if (!reloaded)
        QDialogMessage::information(nullptr, tr("Error"), tr("Problem during the update !"));
    update();
}

void QControlPatchGrid::onAddToGroupMenu(QAction *action)
{
    // Position plus one gives the group's index, as the menu is filled from group 1 on.
    setupAddToGroup(m_selection, m_addToGroupMenu->actions().indexOf(action) + 1, patchGridView());
}

void QControlPatchGrid::onRemoveFromGroupMenu(QAction *action)
{
    setupRemoveFromGroup(m_selection, m_removeFromGroupMenu->actions().indexOf(action) + 1, patchGridView());
}

void QControlPatchGrid::onCreateGroupAction()
{
    setupCreateGroupWithFixtures(m_selection, patchGridView());
}

#include "moc_QControlPatchGrid.cpp"
