/*
 * Keeps the view of one block in step with its model block, paints it through a kept picture, and
 * turns keys and menu entries into edits. The sync, text and lane methods copy model state into
 * cached fields and raise m_dirty when something visible differs; drawCached clears that flag and
 * renders anew only when it has to. Edits run the other way: commits and most menu actions push
 * undo commands on the model and leave the cached fields for a later sync. Menu actions mainly
 * work on the manager's whole selection, not just on this block. The grid actions write straight
 * to the rack, outside the undo stack.
 */
#include "QtTimeLineBlockLive.h"

#include "AudioFileObject.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLine.h"
#include "CTimeLineAutomation.h"
#include "QVexApplication.h"
#include "QVexDialog.h"
#include "QVexFloatEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtAutomation.h"
#include "QtTimeLine.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"
#include "TimelineCommands.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The points inside the block's window of content [POSITION, POSITION +
// duration], with points on its edges where the curve leaves it.
QList<AutomationKeyPoint> blockLiveClipped(const QList<AutomationKeyPoint> &points, const CTimeLineBlock *block,
                                           int durationMs, bool &changed)
{
    // Key points are kept in content time, not timeline time, so the block's start plays no part
    // here. A block with position 2000 and a duration of 3000 ms keeps the points from 2000 to
    // 5000.
    const float from = float(block->position().msecs());
    return CTimeLineAutomation::keyPointsInRange(points, from, from + float(durationMs), changed);
}

QList<AutomationKeyPoint> blockLivePoints(const CTimeLineAutomation *line)
{
    // The points are copied by value, so clipping the list leaves the line itself as it was until
    // a command or an explicit insert writes the result back.
    QList<AutomationKeyPoint> points;
    for (int i = 0; i < line->keyPointCount(); ++i)
        points << *line->keyPoint(i);
    return points;
}

// The grid's settings change outside the undo stack: the project is
// modified all the same.
void blockLiveMarkModified()
{
    if (QVexApplication *app = QVexApplication::instance())
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
}

} // namespace

QtTimeLineBlockLive::QtTimeLineBlockLive(QtTimeLineGenericManager *manager, QtTimeLine *row)
    : QtTimeLineBlock(manager, row), m_menu(new QMenu)
{
    // Sized before the first call of make, which stores each action at its enum index.
    m_actions.resize(ActionCount);
    auto make = [this](QMenu *menu, MenuAction which, const char *text, void (QtTimeLineBlockLive::*slot)()) {
        QAction *action = menu->addAction(QObject::tr(text));
        action->setShortcutVisibleInContextMenu(true);
        // The action is its own connection context, so the connection ends with it. The lambda
        // holds a raw this, which stays valid because the destructor deletes the menu and its
        // actions with the view.
        QObject::connect(action, &QAction::triggered, action, [this, slot]() { (this->*slot)(); });
        m_actions[which] = action;
        return action;
    };
    QMenu *edit = m_menu->addMenu(QObject::tr("Edit"));
    make(edit, SplitAction, "Split", &QtTimeLineBlockLive::split);
    edit->addSeparator();
    make(edit, CutAction, "Cut", &QtTimeLineBlockLive::cut)->setShortcut(QKeySequence::Cut);
    make(edit, CopyAction, "Copy", &QtTimeLineBlockLive::copy)->setShortcut(QKeySequence::Copy);
    make(edit, DuplicateAction, "Duplicate", &QtTimeLineBlockLive::duplicate)
        ->setShortcut(QKeySequence(Qt::CTRL + Qt::Key_D));
    edit->addSeparator();
    // keyPressed tests for Delete, Backspace and the other edit keys itself, so a change to a
    // shortcut here has to be repeated there.
    make(edit, DeleteAction, "Delete", &QtTimeLineBlockLive::deleteBlocks)
        ->setShortcuts({QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)});
    edit->addSeparator();
    make(edit, EditSceneAction, "Edit scene", &QtTimeLineBlockLive::editScene);
    m_gridMenu = m_menu->addMenu(QObject::tr("Grid"));
    make(m_gridMenu, SetOffsetAction, "Set offset", &QtTimeLineBlockLive::setOffset);
    m_menu->addSeparator();
    make(m_menu, AdjustBeatGridAction, "Adjust beat grid to audio tempo", &QtTimeLineBlockLive::adjustBeatGrid);
    make(m_menu, ResetSpeedAction, "Reset speed", &QtTimeLineBlockLive::resetSpeed);
}

QtTimeLineBlockLive::~QtTimeLineBlockLive()
{
    // The menu is created without a parent, so nothing else would free it; its submenus and
    // actions go with it.
    delete m_menu;
}

QtTimeLineManager *QtTimeLineBlockLive::liveManager() const
{
    // Null when the manager is of another kind, so callers test the result before using it.
    return dynamic_cast<QtTimeLineManager *>(m_manager);
}

CSuperSceneTLBlock *QtTimeLineBlockLive::superBlock() const
{
    return dynamic_cast<CSuperSceneTLBlock *>(m_modelBlock);
}

QList<CSuperSceneTLBlock *> QtTimeLineBlockLive::selectedBlocks() const
{
    // Built anew on each call, so a caller can loop over the list while its edits change the
    // selection. Blocks of other types are dropped, and without a live manager the list is empty.
    QList<CSuperSceneTLBlock *> blocks;
    if (const QtTimeLineManager *manager = liveManager())
        for (CTimeLineBlock *block : manager->selectedBlocks())
            if (auto *super = dynamic_cast<CSuperSceneTLBlock *>(block))
                blocks << super;
    return blocks;
}

// ---- reading the model

bool QtTimeLineBlockLive::syncFromModel()
{
    // A held left button freezes the cached state, so a gesture is not overwritten by the model
    // halfway. A running drag likewise reads nothing, but still reports a redraw that is due.
    if (m_leftPressed)
        return false;
    if (m_dragging)
        return m_dirty;
    if (!m_modelBlock)
        return m_dirty;
    const VEXTime d = m_modelBlock->duration();
    auto shorter = [](const VEXTime &a, const VEXTime &b) { return a < b ? a : b; };
    setLoopCount(m_modelBlock->loopCount());
    setStart(m_modelBlock->start());
    // Fades are cut to the block's length: a fade of 5000 ms on a block of 3000 ms shows as 3000
    // ms. The model keeps its own value.
    setFadeIn(shorter(m_modelBlock->fadeIn(), d));
    setFadeOut(shorter(m_modelBlock->fadeOut(), d));
    setMuted(m_modelBlock->timeLine() && m_modelBlock->timeLine()->isMuted());

    // A block that keeps real time while the scene runs at the tempo's pace
    // is drawn that much longer or shorter.
    float f = 1.0f;
    const CSuperSceneTLBlock *super = superBlock();
    if (super && !super->conformToTempo() && m_modelBlock->timeLine() && m_modelBlock->timeLine()->rack())
        f = m_modelBlock->timeLine()->rack()->tempoRatio();
    // Only the drawn length is scaled; the model's duration is untouched. A block of 4000 ms at a
    // ratio of 1.5 is drawn 6000 ms long, and its content length below is stretched by the same
    // factor.
    setDuration(VEXTime::fromMSecs(int(std::lround(d.msecs() * double(f)))));
    int content = int(std::lround(m_modelBlock->contentDuration() * double(f)));
    // A scene block without a scene, or whose scene has no racks, has nothing to show, so its
    // content length counts as zero whatever the model reports.
    if (const auto *scene = dynamic_cast<const CSuperSceneTLBlockScene *>(m_modelBlock))
        if (!scene->scene() || scene->scene()->racks().isEmpty())
            content = 0;

    if (m_manager && m_manager->needsRepaint())
        m_dirty = true;
    if (m_contentLength.msecs() != content) {
        m_contentLength = VEXTime::fromMSecs(content);
        m_dirty = true;
    }
    if (m_contentOffset != m_modelBlock->position()) {
        m_contentOffset = m_modelBlock->position();
        m_dirty = true;
    }
    return m_dirty;
}

QString QtTimeLineBlockLive::layoutText(const QString &text) const
{
    QFont font = m_manager->font();
    // QFont refuses a pixel size of zero or less, hence the lower bound of 1 for small scales.
    font.setPixelSize(std::max(1, int(metricValue(13))));
    const double width = partRect(ColumnPart).width();
    // When the block starts left of the visible area, the text gets leading dots to show that it
    // continues there. They are added before eliding, so they count towards the width and the
    // result still fits the column.
    const bool cutLeft = m_manager->timeToX(m_start, true) < 0;
    const QString shown = cutLeft ? QStringLiteral("... ") + text : text;
    return QFontMetricsF(font).elidedText(shown, Qt::ElideRight, width);
}

void QtTimeLineBlockLive::layoutName()
{
    QFont font = m_manager->font();
    font.setPixelSize(std::max(1, int(metricValue(13))));
    const QFontMetricsF metrics(font);
    const double width = partRect(ColumnPart).width();
    const double header = metricValue(14);
    m_nameText = layoutText(m_name);
    // boundingRect returns the tight box around the text, not the area passed in, so m_nameRect
    // follows the length of the elided name. Without a fresh m_nameText it would describe the
    // former name.
    m_nameRect = metrics.boundingRect(QRectF(metricValue(16), 0, width, header + metricValue(8) + metricValue(9)),
                                      Qt::AlignLeft | Qt::AlignVCenter, m_nameText);
}

void QtTimeLineBlockLive::refreshTextsAndLanes()
{
    // The texts below use m_start and m_duration, so syncFromModel has to run first for them to be
    // current. Lanes are filled only where an editor exists already; updateLanes creates those.
    if (!m_modelBlock || !m_modelBlock->timeLine())
        return;
    // Raises m_dirty only on a real difference, so a refresh that finds nothing new leaves the
    // kept picture in use.
    auto update = [this](auto &field, const auto &value) {
        if (field != value) {
            field = value;
            m_dirty = true;
        }
    };
    // The name has to be stored before layoutName runs, since that lays out m_name and not the
    // model's name.
    update(m_name, m_modelBlock->name());
    update(m_loopAllowed, m_modelBlock->allowLoop());
    update(m_gridOffset, m_manager->gridOffset());
    layoutName();

    QFont font = m_manager->font();
    font.setPixelSize(std::max(1, int(metricValue(13))));
    const QFontMetricsF metrics(font);
    const double width = partRect(ColumnPart).width();
    const double header = metricValue(14);
    m_timeText = layoutText(m_duration.toString(false));
    m_timeRect = metrics.boundingRect(QRectF(metricValue(16), header, width, m_blockHeight - header),
                                      Qt::AlignLeft | Qt::AlignVCenter, m_timeText);
    m_loopHandlesEnabled = false;

    const QList<int> &laneKinds = m_modelBlock->timeLine()->subLineKinds();
    // The lower bound of 1 keeps the division below defined for a block of zero length.
    const double d = std::max(1, m_modelBlock->duration().msecs());
    const double o = m_modelBlock->position().msecs();
    for (int i = 0; i < std::min(laneKinds.size(), m_automations.size()); ++i) {
        QtAutomation *editor = m_automations.at(i);
        const int before = editor->pointCount();
        const CTimeLineAutomation *line = m_modelBlock->automationLine(laneKinds.at(i));
        const int count = line ? line->keyPointCount() : 0;
        // A lane without points has no curve of its own, so its editor shows the lane's default
        // value instead.
        if (count == 0)
            editor->setDefaultValue(defaultAutomationValue(i));
        // Surplus points go from the end backwards, so the indexes still to be visited do not
        // shift. An editor that loses points also stops being the active one.
        for (int k = editor->pointCount() - 1; k >= count; --k) {
            editor->removePoint(k);
            if (m_activeAutomation == editor)
                m_activeAutomation = nullptr;
            m_dirty = true;
        }
        for (int k = 0; k < count; ++k) {
            const AutomationKeyPoint *point = line->keyPoint(k);
            // Editors hold positions as a fraction of the block. With position 2000 and duration
            // 3000, a key point at 3500 lands at (3500 - 2000) / 3000 = 0.5. The model's duration
            // is used, not the tempo-scaled one, so points keep their relative place when the
            // block is drawn longer.
            const double x = (point->position() - o) / d;
            if (k < editor->pointCount()) {
                // Each property is compared before it is set, so a point that already matches the
                // model gets no setter call.
                const SAutomationPoint shown = editor->point(k);
                if (shown.position != x)
                    editor->setPointPosition(k, x);
                if (shown.value != double(point->value()))
                    editor->setPointValue(k, point->value());
                if (shown.transition != point->transition())
                    editor->setPointTransition(k, point->transition());
            } else {
                // The transition goes to the index that insertPoint returns, since the editor
                // decides where the new point lands.
                const int at = editor->insertPoint(x, point->value());
                editor->setPointTransition(at, point->transition());
            }
        }
        // The selection holds point indexes, which may name other points once the count changes,
        // so it is cleared. With an unchanged count, the editor's own dirty flag tells whether a
        // value or position moved.
        if (editor->pointCount() != before) {
            editor->clearSelection();
            m_dirty = true;
        } else if (editor->isDirty()) {
            m_dirty = true;
        }
    }
}

QRectF QtTimeLineBlockLive::laneRect(int lane) const
{
    const QRectF a = partRect(ColumnPart);
    const QRectF b = partRect(BlockAreaPart);
    const double lh = m_laneHeight;
    // Lanes stack downwards from the block area: with its bottom at 50 and a lane height of 20,
    // lane 1 runs from 70 to 90. The lower edge stops short of the column's end, so the last lane
    // may be less high than the others.
    return QRectF(QPointF(a.left(), b.bottom() + lane * lh),
                  QPointF(a.right(), std::min(b.bottom() + (lane + 1) * lh, a.bottom() - metricValue(8))));
}

void QtTimeLineBlockLive::updateLanes()
{
    // Without a model block or row the count is zero, and the loop at the end then removes all
    // editors.
    const CTimeLine *timeLine = m_modelBlock ? m_modelBlock->timeLine() : nullptr;
    const int n = timeLine ? timeLine->subLineCount() : 0;
    for (int i = 0; i < n; ++i) {
        // Index -1 has to append, because the next statement reads the new editor back at i.
        if (i >= m_automations.size())
            insertAutomation(new QtAutomation(m_manager, this), -1);
        QtAutomation *editor = m_automations.at(i);
        const QRectF r = laneRect(i);
        const QRectF was = editor->rect();
        if (r != was) {
            editor->setRect(r);
            // The picture is drawn from the block's own corner: rows that
            // only scrolled keep it.
            if (r.size() != was.size() || r.x() != was.x())
                m_dirty = true;
        }
    }
    while (m_automations.size() > n) {
        // Forgotten before the delete, as the pointer would otherwise outlive the editor and be
        // used by the next key press.
        if (m_activeAutomation == m_automations.last())
            m_activeAutomation = nullptr;
        delete takeAutomation(m_automations.size() - 1);
        m_dirty = true;
    }
}

bool QtTimeLineBlockLive::drawCached(QPainter *painter, const QRectF &rowArea, bool withSelectRect)
{
    // The result tells whether the picture was rendered anew, not whether anything was painted: a
    // block shown from its kept picture returns false as well.
    if (!m_row || !m_visible)
        return false;
    const QRectF band = m_row->partRect(QtTimeLine::BlockBandPart);
    const QRectF col = partRect(ColumnPart);
    // The row paints from its own top-left corner.
    const double rowLeft = m_area.x() - m_headerWidth;
    // The column is moved from the row's coordinates to the painter's. With m_area.x() at 120 and
    // a header of 100, the row starts at 20, so a column at 150 is painted at 130 when rowArea
    // starts at 0.
    const QRectF r(col.x() - rowLeft - rowArea.x(), 0, col.width(), col.height());
    if (r.width() <= 0)
        return false;
    // Only the part inside the band is rendered, so a long block at high zoom needs no huge
    // picture. For a band from 100 to 500 and a column from 40 to 300, clip is -60 and the visible
    // width 200. The drawing steps get clip to shift what lies relative to the block's true left
    // end.
    const double clip = -std::max(0.0, band.left() - col.left());
    const double visible = std::min(band.right(), col.right()) - std::max(band.left(), col.left());
    if (std::lround(r.width()) < 1 || visible <= 0)
        return false;
    const QRectF g(0, 0, visible, r.height());
    const QRectF l = g.adjusted(0, metricValue(8), 0, -metricValue(8));
    bool drawn = false;
    if (m_dirty || m_manager->needsRepaint() || m_image.isNull()) {
        // Cleared before the drawing steps run, so a step that raises it again gets another
        // rendering next time.
        m_dirty = false;
        const qreal dpr = qApp->devicePixelRatio();
        // The size is in device pixels, rounded and kept at 1 or more, since an image with an
        // empty side could not be painted on.
        const QSize size(std::max(1, int(std::lround(g.width() * dpr))), std::max(1, int(std::lround(g.height() * dpr))));
        // The picture starts as the kept background; painting into it
        // copies it first. Drawn as an image, whose pixels the border's
        // kept corners read.
        QImage picture = backgroundPicture(size, dpr, l);
        QPainter p(&picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        p.setFont(painter->font());
        p.setPen(Qt::NoPen);
        p.setBrush(m_muted ? QColor(Qt::transparent) : m_bodyColor);
        const float c = float(clip);
        // The order of these steps is the stacking order: the fade covers the automation curves,
        // the border covers both, and loops and the selection come last.
        drawBackgroundContent(&p, l);
        drawName(&p, l, c);
        drawGrid(&p, l, c);
        drawAutomations(&p, l, c);
        drawFade(&p, l, c);
        drawTime(&p, l, c);
        const QRectF l2 = g.adjusted(metricValue(9) / 2, metricValue(8), -metricValue(9) / 2, -metricValue(8));
        drawSeparators(&p, l2);
        drawBorder(&p, l2, c);
        // The reduced opacity of a muted block applies to the loops alone; it is set back before
        // the selection is drawn.
        if (m_muted)
            p.setOpacity(0.75);
        // Loops and selection get the full column width instead of the visible part, because they
        // are laid out over the whole block and shifted by the clip.
        drawLoops(&p, QRectF(0, 0, r.width(), r.height()), c);
        p.setOpacity(1.0);
        if (withSelectRect)
            drawSelectRect(&p, QRectF(0, 0, r.width(), r.height()), c);
        // The painter has to let go of the image before its data is moved into the pixmap.
        // NoOpaqueDetection saves a scan of the pixels for transparency.
        p.end();
        m_image = QPixmap::fromImage(std::move(picture), Qt::NoOpaqueDetection);
        drawn = true;
    }
    // Taking clip away again puts the picture at the band's left edge: with a clip of -60 it is
    // drawn 60 to the right of the column's start.
    painter->drawPixmap(r.topLeft() + QPointF(-clip, 0), m_image);
    return drawn;
}

// The rectangle and the offset go unused, because refreshTextsAndLanes has already placed the text
// in m_timeRect.
void QtTimeLineBlockLive::drawTime(QPainter *painter, const QRectF &, float)
{
    QFont font = painter->font();
    if (font.pixelSize() != int(metricValue(15))) {
        font.setPixelSize(std::max(1, int(metricValue(15))));
        painter->setFont(font);
    }
    painter->setPen(m_timeColor);
    m_timeLine.draw(painter, m_timeRect, Qt::AlignLeft | Qt::AlignVCenter, m_timeText);
}

void QtTimeLineBlockLive::styleAutomation(QtAutomation *editor)
{
    // The base styling runs first, so the three settings below have the last word.
    QtTimeLineBlock::styleAutomation(editor);
    editor->setNewPointOnCurve(true);
    editor->setTransitionsEditable(true);
    editor->setIconTransitionChooser(true);
}

// ---- commits

void QtTimeLineBlockLive::commitKeyPoints(int laneId, const QList<AutomationKeyPoint> &keyPoints)
{
    if (!m_modelBlock)
        return;
    // An existing line is replaced as a whole through one undoable edit, after cutting the points
    // to the block's window. A lane without a line gets a new one, filled with the points as given
    // before the command that adds it is pushed.
    if (CTimeLineAutomation *line = m_modelBlock->automationLine(laneId)) {
        bool changed = false;
        const QList<AutomationKeyPoint> clipped =
            blockLiveClipped(keyPoints, m_modelBlock, m_modelBlock->duration().msecs(), changed);
        pushUndoCommand(new EditAutomationKeyPointsCommand(line, clipped, nullptr, QtTimeLineManager::commandView()));
        return;
    }
    auto *line = new CTimeLineAutomation(m_modelBlock, laneId);
    for (const AutomationKeyPoint &point : keyPoints)
        line->insertKeyPoint(point);
    pushUndoCommand(new AddAutomationCommand(line, m_modelBlock, nullptr, QtTimeLineManager::commandView()));
}

void QtTimeLineBlockLive::commitFades(const VEXTime &fadeIn, const VEXTime &fadeOut)
{
    CSuperSceneTLBlock *block = superBlock();
    if (!block)
        return;
    STimeLineBlockSettings record;
    // The record is read in full first, so the edit changes the two fades and carries the other
    // settings over as they are.
    block->getProperties(record);
    record.fadeIn = fadeIn;
    record.fadeOut = fadeOut;
    pushUndoCommand(new EditBlockCommand(block, record, nullptr, QtTimeLineManager::commandView()));
}

double QtTimeLineBlockLive::promptValue(double value, double minimum, double maximum, const QPoint &pos)
{
    QWidget *view = m_manager ? m_manager->widget() : nullptr;
    // The field may be deleted while the event loop below runs, for example along with its parent
    // widget; the QPointer then turns null instead of dangling.
    QPointer<QVexFloatEdit> field = new QVexFloatEdit(view, 1);
    // The field works in percent: a value of 0.5 is shown as 50, and a typed 75 comes back as
    // 0.75.
    field->setRange(float(minimum * 100.0), float(maximum * 100.0));
    field->setValue(float(value * 100.0));
    field->setAlignment(Qt::AlignCenter);
    field->setObjectName(QStringLiteral("TouchControlLabel"));
    field->setFont(m_manager->font());
    const int margin = int(metricValue(8));
    field->setContentsMargins(margin, margin, margin, margin);
    field->setGeometry(QRect(pos, QSize(QVexStyle::scaledLength(50), QVexStyle::scaledLength(30))));
    field->selectAll();
    field->setWindowModality(Qt::WindowModal);
    field->show();
    field->setFocus();
    QEventLoop loop;
    QObject::connect(field.data(), &QVexFloatEdit::editingFinished, &loop, &QEventLoop::quit);
    // Without this second connection, a field destroyed before editing ends would leave the loop
    // running for good.
    QObject::connect(field.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
    // Code after the loop must not touch members, since the view itself may have been deleted
    // meanwhile; it uses only locals and the arguments. A vanished field gives back the original
    // value.
    if (!field)
        return value;
    const double typed = double(field->value()) / 100.0;
    // Deleted later, because the field may still be in the middle of emitting editingFinished.
    field->deleteLater();
    return typed;
}

// ---- keys and menu

bool QtTimeLineBlockLive::keyPressed(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        QtAutomation *editor = m_activeAutomation;
        // Selected points of the active lane take precedence over the blocks. Only when there are
        // none does the key delete the selected blocks.
        if (!editor || editor->selection().isEmpty()) {
            deleteBlocks();
            return true;
        }
        // The remaining points keep their transitions: the model's line
        // loses only the selected ones.
        QList<int> selected = editor->selection();
        std::sort(selected.begin(), selected.end());
        keyPointsEdited(editor, QtAutomation::Deleted, selected);
        return true;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return true;
    }
    if (event->matches(QKeySequence::Cut)) {
        cut();
        return true;
    }
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+D is left to others.
    if (event->key() == Qt::Key_D && event->modifiers() == Qt::ControlModifier) {
        duplicate();
        return true;
    }
    return false;
}

void QtTimeLineBlockLive::prepareMenu(const QPoint &pos)
{
    // Kept for split, which runs from the menu later and needs the place of the click, not of the
    // pointer at that time.
    m_menuPos = pos;
    const int type = blockType();
    const auto *scene = dynamic_cast<const CSuperSceneTLBlockScene *>(m_modelBlock);
    const auto *media = dynamic_cast<const CSuperSceneTLBlockMedia *>(m_modelBlock);
    m_actions[EditSceneAction]->setEnabled(type == 1);
    m_actions[AdjustBeatGridAction]->setVisible(type == 2);
    m_actions[AdjustBeatGridAction]->setEnabled(type == 2 && media && media->player());
    m_actions[ResetSpeedAction]->setEnabled(type == 1 && scene && scene->conformToTempo() && scene->scene() &&
                                            !scene->scene()->racks().isEmpty());
    const bool offset = type == 2 && m_manager->scaleMode() == 1;
    m_actions[SetOffsetAction]->setVisible(offset);
    // Set offset is the only entry of this submenu, so both are hidden together; otherwise an
    // empty submenu would remain.
    m_gridMenu->menuAction()->setVisible(offset);
}

void QtTimeLineBlockLive::contextMenu(QContextMenuEvent *event)
{
    m_dragging = false;
    // Outside the block area a lane's editor shows its own menu. It becomes the active one first,
    // so a following Delete key acts on its points.
    if (!partRect(BlockAreaPart).contains(event->pos())) {
        for (QtAutomation *editor : qAsConst(m_automations)) {
            if (editor->rect().contains(event->pos())) {
                m_activeAutomation = editor;
                editor->contextMenu(event);
                return;
            }
        }
        return;
    }
    prepareMenu(event->pos());
    m_menu->exec(event->globalPos());
}

// ---- menu actions

void QtTimeLineBlockLive::removeBlocks(const QList<CSuperSceneTLBlock *> &blocks, const QString &text)
{
    QtTimeLineManager *manager = liveManager();
    const CRackForSceneWithTimeline *rack = manager ? manager->rack() : nullptr;
    // Compared with the length after the push, which works only because pushing the command
    // removes the blocks at once. The question comes before the macro ends, so commands pushed in
    // answer to it undo together with the removal.
    const int before = rack ? rack->duration().msecs() : 0;
    beginUndoMacro(text);
    pushUndoCommand(new RemoveBlockCommand(blocks, nullptr, QtTimeLineManager::commandView()));
    if (rack && rack->duration().msecs() != before)
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(m_manager->widget());
    endUndoMacro();
}

void QtTimeLineBlockLive::split()
{
    QtTimeLineManager *manager = liveManager();
    if (!manager)
        return;
    const int s = m_manager->xToSnappedTime(m_menuPos.x() - m_headerWidth, true).ticks();
    const CRackForSceneWithTimeline *rack = manager->rack();
    const int before = rack ? rack->duration().msecs() : 0;
    beginUndoMacro(QObject::tr("Split block(s)"));
    for (CSuperSceneTLBlock *block : selectedBlocks()) {
        const int start = block->start().ticks();
        const int end = block->end().ticks();
        // The cut must lie strictly inside the block. A cut on either edge would leave a part of
        // zero length, so such blocks are skipped.
        if (!(start < s && s < end))
            continue;
        auto *timeLine = dynamic_cast<CSuperSceneTimeline *>(block->timeLine());
        // Cloned before the original is shortened, so the copy still has all key points and the
        // fade-out that belongs to the right part.
        CTimeLineBlock *copy = manager->cloneBlock(block);
        auto *clone = dynamic_cast<CSuperSceneTLBlock *>(copy);
        if (!timeLine || !clone) {
            delete copy;
            continue;
        }
        const VEXTime offset = VEXTime::fromEngineTicks(s - start);
        // Read now, because the edit pushed below changes the block's duration.
        const VEXTime oldDuration = block->duration();

        STimeLineBlockSettings record;
        block->getProperties(record);
        record.duration = offset;
        record.fadeOut = VEXTime();
        const int content = block->contentDuration();
        // The left part keeps its looping pace: content of 1000 ms cut after 2500 ms gives a loop
        // count of 2.5. Empty content leaves the count alone and avoids a division by zero.
        if (content > 0)
            record.loopCount = float(offset.msecs()) / float(content);
        auto *edit = new EditBlockCommand(block, record, nullptr, QtTimeLineManager::commandView());
        // Blocked before the push, so nothing connected to the command hears of this intermediate
        // step.
        edit->blockSignals(true);
        pushUndoCommand(edit);
        for (CTimeLineAutomation *line : block->automationLines()) {
            bool changed = false;
            const QList<AutomationKeyPoint> clipped =
                blockLiveClipped(blockLivePoints(line), block, offset.msecs(), changed);
            if (changed)
                pushUndoCommand(new EditAutomationKeyPointsCommand(line, clipped, nullptr, QtTimeLineManager::commandView()));
        }

        // The copy belongs to no row while it is being shaped, so it is edited directly and
        // without undo commands; AddBlockCommand then places it.
        clone->setTimeLine(nullptr);
        clone->setDuration(VEXTime::fromMSecs(oldDuration.msecs() - offset.msecs()));
        clone->setStart(block->start() + offset);
        // Must come before the clipping below, which reads the clone's position. In milliseconds,
        // a block at 1000 with duration 4000 and position 500, cut at 3000, gives a right part
        // starting at 3000 with duration 2000 and position 2500.
        clone->setPosition(clone->position() + offset);
        clone->setFadeIn(VEXTime());
        for (CTimeLineAutomation *line : clone->automationLines()) {
            bool changed = false;
            const QList<AutomationKeyPoint> clipped =
                blockLiveClipped(blockLivePoints(line), clone, clone->duration().msecs(), changed);
            if (!changed)
                continue;
            while (line->keyPointCount() > 0)
                line->removeKeyPoint(line->keyPointCount() - 1);
            for (const AutomationKeyPoint &point : clipped)
                line->insertKeyPoint(point);
        }
        auto *add = new AddBlockCommand(clone, timeLine, nullptr, QtTimeLineManager::commandView());
        add->blockSignals(true);
        pushUndoCommand(add);
    }
    if (rack && rack->duration().msecs() != before)
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(m_manager->widget());
    endUndoMacro();
}

void QtTimeLineBlockLive::cut()
{
    QtTimeLineManager *manager = liveManager();
    const QList<CSuperSceneTLBlock *> blocks = selectedBlocks();
    if (!manager || blocks.isEmpty())
        return;
    // Filled before the removal, while the blocks are still selected and in their rows.
    manager->setClipboard(manager->selectedBlocks());
    removeBlocks(blocks, m_actions.at(CutAction)->text());
}

void QtTimeLineBlockLive::copy()
{
    if (QtTimeLineManager *manager = liveManager())
        manager->setClipboard(manager->selectedBlocks());
}

void QtTimeLineBlockLive::duplicate()
{
    QtTimeLineManager *manager = liveManager();
    const QList<CSuperSceneTLBlock *> blocks = selectedBlocks();
    if (!manager || blocks.isEmpty())
        return;
    int first = blocks.first()->start().msecs();
    int last = blocks.first()->end().msecs();
    for (const CSuperSceneTLBlock *block : blocks) {
        first = std::min(first, block->start().msecs());
        last = std::max(last, block->end().msecs());
    }
    QList<CSuperSceneTLBlock *> clones;
    QList<STimeLineBlockSettings> records;
    for (CSuperSceneTLBlock *block : blocks) {
        auto *clone = dynamic_cast<CSuperSceneTLBlock *>(manager->cloneBlock(block));
        if (!clone)
            continue;
        STimeLineBlockSettings record;
        block->getProperties(record);
        // The copies follow the end of the whole selection and keep their spacing. Blocks at 1000
        // to 2000 and 3000 to 4000 give first 1000 and last 4000, so the copies start at 4000 and
        // 6000.
        record.start = VEXTime::fromMSecs(last + block->start().msecs() - first);
        clone->setTimeLine(nullptr);
        clones << clone;
        records << record;
    }
    manager->clearBlockSelection();
    for (CSuperSceneTLBlock *clone : qAsConst(clones))
        manager->setBlockSelected(clone, true);
    // The row adds the copies as it adds any block: the blocks they land on
    // are trimmed, the play division is offered to follow a longer scene,
    // and the views refresh once.
    QList<CTimeLineBlock *> added;
    QList<STimeLineBlockSettings *> settings;
    for (int i = 0; i < clones.size(); ++i) {
        added << clones.at(i);
        // The settings are pointers into records, so that list must not grow or go away before
        // applyBlockEdits returns.
        settings << &records[i];
    }
    if (m_row)
        m_row->applyBlockEdits(added, settings);
    else
        qDeleteAll(clones);
}

void QtTimeLineBlockLive::deleteBlocks()
{
    QtTimeLineManager *manager = liveManager();
    if (!manager)
        return;
    QList<CSuperSceneTLBlock *> blocks;
    // Blocks on locked rows stay. A block without a row counts as free to delete.
    for (CSuperSceneTLBlock *block : selectedBlocks())
        if (!block->timeLine() || !block->timeLine()->isLocked())
            blocks << block;
    // Cleared after the blocks are collected, as the list comes from this selection, and before
    // the removal, so the manager does not keep removed blocks selected.
    manager->clearBlockSelection();
    if (blocks.isEmpty())
        return;
    removeBlocks(blocks, m_actions.at(DeleteAction)->text());
}

void QtTimeLineBlockLive::editScene()
{
    QtTimeLineManager *manager = liveManager();
    auto *widget = manager ? qobject_cast<QtTimeLineLiveWidget *>(manager->widget()) : nullptr;
    if (!widget)
        return;
    QList<CSceneLive *> scenes;
    for (CSuperSceneTLBlock *block : selectedBlocks()) {
        auto *sceneBlock = dynamic_cast<CSuperSceneTLBlockScene *>(block);
        if (CSceneLive *scene = sceneBlock ? sceneBlock->scene() : nullptr) {
            // Several blocks can show the same scene; it is asked for once, in the order of the
            // selection.
            if (!scenes.contains(scene))
                scenes << scene;
        }
    }
    if (!scenes.isEmpty())
        emit widget->editScenesRequested(scenes);
}

void QtTimeLineBlockLive::setOffset()
{
    QtTimeLineManager *manager = liveManager();
    if (!manager || !m_modelBlock)
        return;
    // The offset comes from this block, not from the selection. It is set on the rack and on the
    // manager, so the stored value and the one the views draw with agree.
    if (CRackForSceneWithTimeline *rack = manager->rack())
        rack->setGridOffset(m_modelBlock->start().msecs());
    blockLiveMarkModified();
    manager->setGridOffset(m_modelBlock->start().msecs());
    manager->updateWidget(true);
}

void QtTimeLineBlockLive::adjustBeatGrid()
{
    QtTimeLineManager *manager = liveManager();
    const QList<CSuperSceneTLBlock *> blocks = selectedBlocks();
    // The tempo of one file sets the grid, so exactly one block has to be selected.
    if (!manager || blocks.size() != 1)
        return;
    auto *media = dynamic_cast<CSuperSceneTLBlockMedia *>(blocks.first());
    AudioFileObject *player = media ? media->player() : nullptr;
    if (!player)
        return;
    if (!player->isBpmCalculated()) {
        auto *dialog = new QVexDialog(m_manager->widget());
        // The dialog deletes itself when closed, so it must not be used after exec returns.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setTitle(QObject::tr("Warning"));
        auto *content = new QWidget(dialog);
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(QVexStyle::scaledLength(20), QVexStyle::scaledLength(22),
                                   QVexStyle::scaledLength(20), QVexStyle::scaledLength(22));
        auto *label = new QLabel(content);
        label->setObjectName(QStringLiteral("DialogMessageLabel"));
        layout->addWidget(label);
        dialog->setContentWidget(content);
        dialog->setWaitLabel(label, QObject::tr("Calculating tempo...") + QStringLiteral(" ("),
                             QStringLiteral(")"));
        dialog->updateWaitRatio(0.0f);
        // Connected before the tempo is looked at: one that arrives in
        // between still closes the dialog.
        QObject::connect(player, &AudioFileObject::bpmCalculated, dialog, &QDialog::accept);
        QObject::connect(player, &AudioFileObject::bpmCalculationChanged, dialog, &QVexDialog::updateWaitRatio);
        if (player->isBpmCalculated()) {
            dialog->close();
        } else {
            // A tempo not asked for at load is worked out once the dialog
            // shows; one under way at load is waited for.
            QTimer::singleShot(0, dialog, [player]() { player->bpm(); });
            // A dialog dismissed before the tempo arrives leaves the grid unchanged.
            if (dialog->exec() != QDialog::Accepted)
                return;
        }
    }
    // Asking for the tempo may take a while when it has to be worked out, hence the wait cursor
    // around the call.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const double bpm = player->bpm();
    QApplication::restoreOverrideCursor();
    // A file that tells no tempo answers 0.
    CRackForSceneWithTimeline *rack = manager->rack();
    if (bpm <= 0.0 || !rack)
        return;
    // Outside the undo stack, as the grid's other settings are.
    rack->setGridBpm(bpm);
    rack->setDisplayMode(1);
    blockLiveMarkModified();
    manager->updateWidget(true);
}

void QtTimeLineBlockLive::resetSpeed()
{
    const QList<CSuperSceneTLBlock *> blocks = selectedBlocks();
    if (blocks.size() != 1)
        return;
    auto *block = dynamic_cast<CSuperSceneTLBlockScene *>(blocks.first());
    // A scene of zero length would make the division below undefined.
    if (!block || !block->scene() || block->scene()->duration().msecs() <= 0)
        return;
    STimeLineBlockSettings record;
    block->getProperties(record);
    // The block keeps its length and the loop count is fitted to it: 6000 ms over a scene of 4000
    // ms gives 1.5 loops, so each loop lasts as long as the scene itself.
    record.loopCount = float(block->duration().msecs()) / float(block->scene()->duration().msecs());
    pushUndoCommand(new EditBlockCommand(block, record, nullptr, QtTimeLineManager::commandView()));
}
