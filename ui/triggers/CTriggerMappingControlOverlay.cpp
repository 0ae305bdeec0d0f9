/*
 * Draws a coloured overlay on each control that can take a trigger mapping while the mapping
 * manager is recording, and lets the user pick, inspect, create, duplicate and delete mappings
 * there. installFactory hands a screen object to the controls, which makes the overlay widgets and
 * answers questions of geometry. A paint first gathers a control's state into a look and then
 * draws from that look; an overlay with sub-controls keeps its picture and redraws just the parts
 * whose look changed. Clicks become record targets in the manager, pairs of control index and
 * cell, and the blink is read back from those targets. Changes to mappings go out as undo
 * commands.
 */
#include "CTriggerMappingControlOverlay.h"

#include "CMidiMessage.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "QtVexMappingManager.h"
#include "QVexStyle.h"
#include "TriggerCommands.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPathStroker>
#include <QTimerEvent>
#include <QToolTip>

#include <functional>

namespace {

// At most this many mappings of one kind are made for one control here.
constexpr int kOverlayMappingLimit = 10;

// The position in this list is the cell number used for drawing, hit tests, tool tips and record
// targets alike, so its order must not be changed on the way. Without a manager or a control the
// list is empty.
QList<CTriggerMapping *> overlayMappingsOf(const CTriggerMappingControl *control)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager && control ? manager->mappingsForTarget(control, manager->recordKind())
                              : QList<CTriggerMapping *>();
}

// The last cell holding the point, -1 when none does or there is one cell.
int overlayCellAt(const CTriggerMappingControl *control, const QPoint &point)
{
    // The result -1 stands for the control as a whole. With three mappings, a point on the edge
    // shared by cells 0 and 1 lies in both rectangles, and the later one, 1, wins.
    const int count = overlayMappingsOf(control).size();
    int cell = -1;
    if (count < 2)
        return cell;
    for (int i = 0; i < count; ++i) {
        if (control->cellRect(i).contains(QPointF(point)))
            cell = i;
    }
    return cell;
}

// Builds a three-byte message whose last byte is zero: status 0x90 with number 60 gives 90 3C 00.
// The cast to char keeps the bit pattern of a status above 127.
CMidiMessage overlayMidiShortcut(int status, int number)
{
    QByteArray bytes;
    bytes.append(char(status));
    bytes.append(char(number));
    bytes.append(char(0));
    return CMidiMessage(CMidiMessageData(bytes), QStringLiteral("Any"));
}

// Builds an add command for the target from the source's event, without pushing it, so the caller
// has to take the result over. Null when the source has no event, a touch event has no control, or
// the kind is not handled here. The casts below rely on kind() telling the event's real class.
QVexUndoCommand *overlayDuplicateOf(CTriggerMappingControl *control, const CTriggerMapping *source,
                                    IUndoCommandView *view)
{
    const CTriggerEvent *event = source->getEvent();
    if (!event)
        return nullptr;
    AddTriggerCommand *command = nullptr;
    switch (event->kind()) {
    case TriggerEventKeyboard:
        command = new AddTriggerCommand(control, static_cast<const CTriggerEventKeyboard *>(event)->key().text,
                                        view);
        break;
    case TriggerEventMidi:
        command = new AddTriggerCommand(control, static_cast<const CTriggerEventMidi *>(event)->key(), view);
        break;
    case TriggerEventTouch:
        if (CTriggerTouchControl *touch = static_cast<const CTriggerEventTouch *>(event)->control())
            command = new AddTriggerCommand(control, touch, view);
        break;
    case TriggerEventOsc:
        command = new AddTriggerCommand(control, static_cast<const CTriggerEventOSC *>(event)->key(), view);
        break;
    case TriggerEventDmx:
        command = new AddTriggerCommand(control, static_cast<const CTriggerEventDMX *>(event)->key(), view);
        break;
    default:
        break;
    }
    // The common settings only: what a kind adds (the MIDI feedback output,
    // for one) stays at its default.
    if (command && source->getSettings() && command->mapping()->getSettings())
        command->mapping()->getSettings()->assign(*source->getSettings());
    return command;
}

// Compares coordinates exactly, with no tolerance, so even the smallest move counts as a new
// outline. An outline wrongly taken for the same would leave a stale stroke or picture on screen.
bool overlaySamePath(const QPainterPath &a, const QPainterPath &b)
{
    if (a.elementCount() != b.elementCount() || a.fillRule() != b.fillRule())
        return false;
    for (int i = 0; i < a.elementCount(); ++i) {
        const QPainterPath::Element &e = a.elementAt(i);
        const QPainterPath::Element &f = b.elementAt(i);
        if (e.type != f.type || !(e.x == f.x && e.y == f.y))
            return false;
    }
    return true;
}

QPainterPath overlayRoundedPath(const CTriggerMappingControl *control, const QRectF &rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, control->cornerRadius(), control->cornerRadius(), Qt::AbsoluteSize);
    return path;
}

// The outline stroked with the pen, kept with the control while the outline
// stays as it is: a large overlay redraws the same outlines at every blink,
// and filling the kept stroke gives the pixels the painter's own stroke
// gives. Null for an outline with curves or none.
const QPainterPath *overlayOutlineStroke(const CTriggerMappingControl *control, const QPainterPath &outline,
                                         const QPen &pen)
{
    // The painter strokes curves finer the more it scales; lines are
    // stroked alike at any scale, so only they are kept.
    for (int i = 0; i < outline.elementCount(); ++i) {
        if (outline.elementAt(i).isCurveTo())
            return nullptr;
    }
    if (outline.isEmpty())
        return nullptr;
    CTriggerMappingControl::OverlayStroke &kept = control->overlayStroke();
    // The pen is not part of the comparison. This holds while paintControl passes the same width,
    // cap and join each time; its colour does not matter, as the stroke is only a shape that is
    // filled later. A pen of varying width would have to be compared here too.
    if (!overlaySamePath(outline, kept.outline)) {
        kept.outline = outline;
        kept.stroke = QPainterPathStroker(pen).createStroke(outline);
    }
    return &kept.stroke;
}

// Labels are elided anew only when their text, width or font changes: the
// same few hundred are drawn at every blink of a large overlay.
QString overlayElidedLabel(const QFont &font, const QString &text, int width)
{
    static QString cachedFont;
    static QHash<QPair<QString, int>, QString> cache;
    const QString fontKey = font.key();
    // The font is not in the hash key, so a new font has to empty the cache. The size limit keeps
    // labels of ever changing widths, as during a zoom, from piling up.
    if (fontKey != cachedFont || cache.size() > 4096) {
        cache.clear();
        cachedFont = fontKey;
    }
    const QPair<QString, int> key(text, width);
    auto found = cache.constFind(key);
    if (found == cache.constEnd())
        found = cache.insert(key, QFontMetrics(font).elidedText(text, Qt::ElideRight, width, Qt::TextShowMnemonic));
    return found.value();
}

// The controls' side in the style of the screens.
class OverlayScreen : public CTriggerMappingControl::Screen
{
public:
    // The new overlay becomes a child of the control's widget, which then deletes it along with
    // its other children.
    QObject *createOverlay(CTriggerMappingControl *control) override
    {
        return new CTriggerMappingControlOverlay(control);
    }

    void setOverlayVisible(QObject *overlay, bool visible) override
    {
        auto *widget = qobject_cast<QWidget *>(overlay);
        if (!widget)
            return;
        // Showing and hiding also drive the blink timer and the kept picture, through the Show and
        // Hide events the overlay receives.
        widget->setVisible(visible);
        // The control's own children were made after the overlay.
        if (visible)
            widget->raise();
    }

    QRect overlayRect(const QWidget *widget) const override
    {
        // A hidden widget gets an empty rectangle, so no point falls inside it.
        if (!widget || !widget->isVisible())
            return QRect();
        const int inset = QVexStyle::scaledLength(1);
        return widget->rect().adjusted(inset, inset, -inset, -inset);
    }

    float cornerRadius() const override
    {
        return QVexStyle::instance() ? QVexStyle::instance()->scaled(3.0f, true) : 3.0f;
    }

    void paintOverlay(const CTriggerMappingControl *control, QPainter *painter) const override
    {
        // Serves one control by itself, so its mappings are looked up here; syncPicture fetches
        // those of all sub-controls in one go and calls paintControl directly.
        CTriggerMappingControlOverlay::paintControl(
            control, painter, CTriggerMappingControlOverlay::lookOf(control, overlayMappingsOf(control)));
    }
};

} // namespace

// Decides whether syncPicture draws a control again. A new field that changes the drawing must be
// compared here, or the old pixels stay. Mappings compare by pointer, so a changed event shows up
// through the labels. The outline comes last because it is the longest to compare.
bool CTriggerMappingControlOverlay::ControlLook::operator==(const ControlLook &other) const
{
    return drawn == other.drawn && reach == other.reach && cellBase == other.cellBase && hovered == other.hovered
           && hoveredMapping == other.hoveredMapping && blinking == other.blinking && mappings == other.mappings
           && labels == other.labels && overlaySamePath(outline, other.outline);
}

// Collects what paintControl needs to know about one control, so that two moments can be compared
// without drawing. A control that takes no mapping of the recorded kind returns before drawn is
// set.
CTriggerMappingControlOverlay::ControlLook
CTriggerMappingControlOverlay::lookOf(const CTriggerMappingControl *control, const QList<CTriggerMapping *> &mappings)
{
    ControlLook look;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !control || !control->isTouchable() || !control->acceptsEventKind(manager->recordKind()))
        return look;
    look.drawn = true;
    // Cells divide a rectangle even when the control has a free shape: then it is the bounding
    // rectangle of that shape.
    if (control->usesOverlayShape()) {
        look.outline = control->overlayShape();
        look.cellBase = look.outline.boundingRect();
    } else {
        look.cellBase = QRectF(control->overlayRect());
        look.outline = overlayRoundedPath(control, look.cellBase);
    }
    // The pen and the labels' glyphs reach a little past the outline.
    const qreal margin = 2 + QVexStyle::scaledLength(10);
    // Rounded outward to whole pixels, as this is the area erased and redrawn on a change. If the
    // scaled length is 10 the margin is 12, and a rectangle at 20,20 of 100 by 40 reaches from 8,8
    // over 124 by 64.
    look.reach = look.cellBase.adjusted(-margin, -margin, margin, margin).toAlignedRect();
    look.mappings = mappings;
    look.labels.reserve(mappings.size());
    // A mapping without an event still adds an empty label, so that label i belongs to cell i.
    for (const CTriggerMapping *mapping : mappings) {
        const CTriggerEvent *event = mapping->getEvent();
        look.labels.append(event ? event->displayText() : QString());
    }
    look.hovered = control->hovered();
    look.hoveredMapping = control->hoveredMapping();
    // A target's x is the control's index in the manager, its y the cell or -1 for the whole
    // control. One control can appear several times, once for each selected cell.
    for (const QPoint &entry : manager->recordTargets()) {
        if (manager->controlAt(entry.x()) == control)
            look.blinking.append(entry.y());
    }
    // A sub-control blinks with its owner's overlay.
    const CTriggerMappingControlOverlay *overlay = of(control);
    // In the dark half of the blink the list is emptied, so a tick alters only the looks of
    // selected controls and the rest of the picture is left alone.
    if (!look.blinking.isEmpty() && !(overlay && overlay->blinkOn()))
        look.blinking.clear();
    return look;
}

// Draws in layers: fill and outline, hover light, blinking frames, then labels. The painter is
// shared by all controls of a picture and its state is not restored, so each layer sets the pen
// and brush it depends on.
void CTriggerMappingControlOverlay::paintControl(const CTriggerMappingControl *control, QPainter *painter,
                                                 const ControlLook &look)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !control || !painter || !look.drawn)
        return;
    const int kind = manager->recordKind();
    const QPainterPath &outline = look.outline;
    const QRectF &cellBase = look.cellBase;
    const int count = look.mappings.size();
    const QList<QColor> &colors = triggerKindColors();
    // A kind outside the colour table falls back to the first colour.
    const QColor color = colors.at(kind >= 0 && kind < colors.size() ? kind : 0);
    QColor fill = color;
    fill.setAlphaF(0.6);
    const QPen pen(QBrush(color), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setPen(pen);
    painter->setBrush(fill);
    // Fill first and stroke on top, the order drawPath uses as well. Rounded rectangles with a
    // radius contain curves, so they take the drawPath branch.
    if (const QPainterPath *stroke = overlayOutlineStroke(control, outline, pen)) {
        painter->fillPath(outline, fill);
        painter->fillPath(*stroke, color);
    } else {
        painter->drawPath(outline);
    }

    const QColor light(255, 255, 255, 50);
    if (look.hovered) {
        const QPainterPath path =
            look.hoveredMapping >= 0
                ? overlayRoundedPath(control, CTriggerMappingControl::cellRect(look.hoveredMapping, count, cellBase))
                : outline;
        painter->fillPath(path, light);
    }

    // A target with cell -1 frames the whole outline, any other just its cell.
    for (int cell : look.blinking) {
        const QPainterPath path =
            cell >= 0 ? overlayRoundedPath(control, CTriggerMappingControl::cellRect(cell, count, cellBase)) : outline;
        painter->setBrush(light);
        painter->setPen(QPen(QBrush(Qt::white), 2, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawPath(path);
    }

    // Most controls of a large overlay have no mapping: no font to set up.
    if (look.mappings.isEmpty())
        return;
    const QVexStyle *style = QVexStyle::instance();
    painter->setPen(style ? style->color(12) : QColor(Qt::white));
    painter->setBrush(style ? style->color(3) : QColor(QStringLiteral("#211E1C")));
    QFont font = painter->font();
    font.setPixelSize(QVexStyle::scaledLength(10));
    font.setBold(true);
    // After the first labelled control of a picture the painter already has this font, and setting
    // it again is spared.
    if (font != painter->font())
        painter->setFont(font);
    for (int i = 0; i < count; ++i) {
        const QRectF cell = CTriggerMappingControl::cellRect(i, count, cellBase);
        painter->drawText(cell, Qt::AlignCenter, overlayElidedLabel(font, look.labels.at(i), int(cell.width())));
    }
}

CTriggerMappingControlOverlay::CTriggerMappingControlOverlay(CTriggerMappingControl *control)
    : QWidget(control ? control->widget() : nullptr), m_control(control)
{
    // Without tracking, moves would arrive only while a button is held, and hoverMove would not
    // follow the free pointer. The hover attribute brings the HoverLeave event that clears the
    // marks.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    if (QWidget *widget = parentWidget()) {
        // Takes the control's size once here; the event filter follows later resizes, since a
        // child widget is not resized with its parent by itself.
        resize(widget->size());
        widget->installEventFilter(this);
    }
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // An overlay made while recording is already on shows at once; otherwise it waits for
    // setOverlayVisible.
    setVisible(manager && manager->isRecording());
}

void CTriggerMappingControlOverlay::installFactory()
{
    // Static because the controls are handed its address and use it after this function has
    // returned.
    static OverlayScreen screen;
    CTriggerMappingControl::setScreen(&screen);
}

// Null when the control is null, has no overlay, or has one of another class.
CTriggerMappingControlOverlay *CTriggerMappingControlOverlay::of(const CTriggerMappingControl *control)
{
    return control ? qobject_cast<CTriggerMappingControlOverlay *>(control->overlay()) : nullptr;
}

bool CTriggerMappingControlOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        resize(static_cast<QWidget *>(watched)->size());
    // The widget is only watched: false lets it handle its own resize as usual.
    return false;
}

// The owner's choice between shape and rectangle holds for its sub-controls too. With
// sub-controls, the gaps between them are outside, although the overlay widget covers them.
bool CTriggerMappingControlOverlay::containsPoint(const QPoint &point) const
{
    const bool byShape = m_control->usesOverlayShape();
    auto contains = [&](const CTriggerMappingControl *control) {
        return byShape ? control->overlayShape().contains(QPointF(point)) : control->overlayRect().contains(point);
    };
    const QList<CTriggerMappingControl *> &subs = m_control->subControls();
    if (subs.isEmpty())
        return contains(m_control);
    for (const CTriggerMappingControl *sub : subs) {
        if (contains(sub))
            return true;
    }
    return false;
}

// Can be null when there are sub-controls and none is found at the point, so callers have to allow
// for that.
CTriggerMappingControl *CTriggerMappingControlOverlay::servedControl(const QPoint &point) const
{
    return m_control->subControls().isEmpty() ? m_control : m_control->subControlAt(point);
}

// While recording, the overlay handles its input and painting here instead of in the usual QWidget
// handlers. Returning false leaves an event unhandled, and Qt then passes a mouse event on to the
// parent, which is the control's own widget.
bool CTriggerMappingControlOverlay::event(QEvent *event)
{
    // Out of record mode the picture is not shown: its memory goes, and the
    // blink stops until it is shown again, so that the many overlays of an
    // ordinary session wake no one.
    if (event->type() == QEvent::Hide) {
        m_picture = QImage();
        m_pictureLooks.clear();
        if (m_timerId) {
            killTimer(m_timerId);
            m_timerId = 0;
        }
    } else if (event->type() == QEvent::Show && !m_timerId) {
        // One tick flips the blink, so a full cycle of light and dark takes a second. The test for
        // a running timer keeps a second Show from starting another one.
        m_timerId = startTimer(500, Qt::CoarseTimer);
    }
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || !manager->isRecording())
        return QWidget::event(event);

    switch (event->type()) {
    case QEvent::Timer:
        if (static_cast<QTimerEvent *>(event)->timerId() != m_timerId)
            return false;
        m_blinkOn = !m_blinkOn;
        update();
        return true;
    case QEvent::MouseButtonPress:
        return selectionClick(static_cast<QMouseEvent *>(event));
    // The second press of a double click arrives as this event; it is swallowed so that it neither
    // selects again nor reaches the control.
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseMove:
        return hoverMove(static_cast<QMouseEvent *>(event)->pos());
    case QEvent::Paint:
        paintControls(static_cast<QPaintEvent *>(event)->region());
        return true;
    case QEvent::ContextMenu: {
        auto *menuEvent = static_cast<QContextMenuEvent *>(event);
        if (!containsPoint(menuEvent->pos()))
            return false;
        // A point inside the overlay's area but on no served control opens no menu, yet the event
        // counts as handled and goes no further.
        if (servedControl(menuEvent->pos()))
            showContextMenu(menuEvent->globalPos());
        return true;
    }
    case QEvent::ToolTip: {
        auto *help = static_cast<QHelpEvent *>(event);
        if (!containsPoint(help->pos()))
            return false;
        showMappingToolTip(help->globalPos());
        return true;
    }
    case QEvent::HoverLeave:
        m_control->setHovered(false);
        for (CTriggerMappingControl *sub : m_control->subControls())
            sub->setHovered(false);
        update();
        return true;
    default:
        return false;
    }
}

// Turns a click into a record target. A click on cell 1 of the control with index 4 gives the pair
// 4,1; if that control has fewer than two mappings it gives 4,-1. Relies on event() having checked
// the manager.
bool CTriggerMappingControlOverlay::selectionClick(QMouseEvent *event)
{
    const QPoint point = event->pos();
    // Shift works the control underneath while recording.
    if (event->modifiers() == Qt::ShiftModifier || !containsPoint(point))
        return false;
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    const QList<CTriggerMappingControl *> &controls = manager->mappableControls();
    int controlIndex = -1;
    int cell = -1;
    if (!m_control->subControls().isEmpty()) {
        if (CTriggerMappingControl *sub = m_control->subControlAt(point)) {
            controlIndex = controls.indexOf(sub);
            cell = overlayCellAt(sub, point);
        }
    } else {
        controlIndex = controls.indexOf(m_control);
        cell = overlayCellAt(m_control, point);
    }

    // No index means that no sub-control was found or that the manager does not list the control;
    // the click then clears the selection.
    if (controlIndex < 0) {
        manager->selectRecordTarget(-1, -1);
    } else if (event->modifiers() == Qt::ControlModifier) {
        // Ctrl adds to the targets already chosen. The modifier has to be Ctrl alone: Ctrl with
        // Shift passes both tests by and selects like a plain click.
        QList<QPoint> targets = manager->recordTargets();
        targets.append(QPoint(controlIndex, cell));
        manager->setRecordTargets(targets);
    } else {
        manager->selectRecordTarget(controlIndex, cell);
    }
    manager->refreshEditor();
    // Starts in the light half, so the next paint shows the new selection without waiting up to
    // half a second for a tick.
    m_blinkOn = true;
    return true;
}

bool CTriggerMappingControlOverlay::hoverMove(const QPoint &point)
{
    if (!containsPoint(point))
        return false;
    m_control->setHovered(true);
    const QList<CTriggerMappingControl *> &subs = m_control->subControls();
    if (!subs.isEmpty()) {
        for (CTriggerMappingControl *sub : subs) {
            // Each sub-control is cleared before it is tested, so the one the pointer has just
            // left loses its mark in the same pass.
            sub->setHovered(false);
            if (sub->overlayShape().contains(QPointF(point))) {
                sub->setHovered(true);
                sub->setHoveredMapping(overlayCellAt(sub, point));
            }
        }
    } else {
        m_control->setHoveredMapping(overlayCellAt(m_control, point));
    }
    update();
    return true;
}

void CTriggerMappingControlOverlay::paintControls(const QRegion &exposed)
{
    // A lone control is cheap enough to draw straight to the widget. Only overlays with
    // sub-controls go through the kept picture.
    if (m_control->subControls().isEmpty()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        m_control->paintOverlay(&painter);
        return;
    }
    syncPicture();
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    const qreal ratio = m_picture.devicePixelRatioF();
    for (const QRect &part : exposed) {
        // The source rectangle counts in the image's own pixels, the target in widget units. At a
        // ratio of 2, a part at 10,5 of 20 by 10 is read from 20,10 over 40 by 20.
        const QRectF source(QPointF(part.topLeft()) * ratio, QSizeF(part.size()) * ratio);
        painter.drawImage(QRectF(part), m_picture, source);
    }
}

// Holds what all sub-controls have in common. Any difference redraws the whole picture, as no
// single look would show it.
bool CTriggerMappingControlOverlay::PictureBasis::operator==(const PictureBasis &other) const
{
    return pixels == other.pixels && pixelRatio == other.pixelRatio && kind == other.kind && font == other.font &&
           labelSize == other.labelSize && labelText == other.labelText && labelFill == other.labelFill;
}

// Brings the kept picture up to date in three steps: gather the looks now, compare them with those
// last drawn, then redraw everything, the changed region or nothing.
void CTriggerMappingControlOverlay::syncPicture()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager || size().isEmpty()) {
        m_picture = QImage();
        m_pictureLooks.clear();
        return;
    }
    const QList<CTriggerMappingControl *> &subs = m_control->subControls();
    PictureBasis basis;
    basis.pixelRatio = devicePixelRatioF();
    // Rounded to whole pixels: a width of 301 at a ratio of 1.5 is 451.5 and becomes 452.
    basis.pixels = (QSizeF(size()) * basis.pixelRatio).toSize();
    basis.kind = manager->recordKind();
    basis.font = font();
    basis.labelSize = QVexStyle::scaledLength(10);
    if (const QVexStyle *style = QVexStyle::instance()) {
        basis.labelText = style->color(12);
        basis.labelFill = style->color(3);
    }

    // One pass over the mappings for all of them: each looking up its own
    // would walk the whole list.
    const auto mappings = manager->mappingsForTargets(subs, basis.kind);
    QVector<ControlLook> looks;
    looks.reserve(subs.size());
    for (const CTriggerMappingControl *sub : subs)
        looks.append(lookOf(sub, mappings.value(sub)));

    // Past a few dozen changed looks (a pan or zoom moves them all) the
    // region costs more to build and test than drawing everything.
    constexpr int kMostChanged = 64;
    // Looks are matched by position, so another number of sub-controls makes the comparison
    // meaningless and forces a full redraw. So does the picture dropped on Hide.
    bool whole = m_picture.isNull() || !(basis == m_pictureBasis) || looks.size() != m_pictureLooks.size();
    QRegion changed;
    int changedCount = 0;
    for (int i = 0; !whole && i < looks.size(); ++i) {
        if (looks.at(i) == m_pictureLooks.at(i))
            continue;
        // The 65th changed look gives up on the region, and the loop condition then ends the
        // search.
        if (++changedCount > kMostChanged)
            whole = true;
        // Where it was drawn and where it is drawn now.
        changed += m_pictureLooks.at(i).reach;
        changed += looks.at(i).reach;
    }
    // Basis and looks are stored before the early return and before drawing, because the drawing
    // loop below reads the new looks from the member.
    m_pictureBasis = basis;
    m_pictureLooks.swap(looks);
    // The usual outcome of a blink tick with nothing selected: the old picture is used as it is.
    if (!whole && changed.isEmpty())
        return;

    if (whole) {
        // The image is allocated anew only when its pixel size changes; otherwise its memory is
        // reused and just cleared.
        if (m_picture.size() != basis.pixels)
            m_picture = QImage(basis.pixels, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(basis.pixelRatio);
        m_picture.fill(Qt::transparent);
    }
    QPainter painter(&m_picture);
    // A painter on an image does not start with the widget's font, so it is set here; paintControl
    // derives the label font from it.
    painter.setFont(basis.font);
    if (!whole) {
        // The changed parts are drawn from nothing with every item that
        // touches them, in the same order: overlaps stay as they were.
        painter.setClipRegion(changed);
        // Painting transparent in the normal mode would change nothing. Source mode replaces the
        // pixels and so erases them, and the normal mode must be back before the controls are
        // drawn.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        for (const QRect &part : changed)
            painter.fillRect(part, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_pictureLooks.size(); ++i) {
        const ControlLook &look = m_pictureLooks.at(i);
        // Unchanged neighbours that reach into the changed region are drawn again as well, since
        // their pixels there were just erased. The clip keeps the rest of them untouched.
        if (look.drawn && (whole || changed.intersects(look.reach)))
            paintControl(subs.at(i), &painter, look);
    }
}

void CTriggerMappingControlOverlay::showMappingToolTip(const QPoint &globalPos)
{
    const CTriggerMappingControl *control = servedControl(mapFromGlobal(globalPos));
    const QList<CTriggerMapping *> mappings = overlayMappingsOf(control);
    if (mappings.isEmpty())
        return;
    auto textOf = [](const CTriggerMapping *mapping) {
        return mapping->getEvent() ? mapping->getEvent()->displayText() : QString();
    };
    QString text;
    const int hovered = control->hoveredMapping();
    // Over one cell the tip shows that mapping alone; with -1, or an index beyond the current
    // list, it shows the texts of all mappings.
    if (hovered >= 0 && hovered < mappings.size()) {
        text = textOf(mappings.at(hovered));
    } else {
        for (const CTriggerMapping *mapping : mappings)
            text += textOf(mapping);
    }
    if (!text.isEmpty())
        QToolTip::showText(globalPos, text, this);
}

// Offers what the recorded kind allows for the control under the pointer. Nothing is changed until
// an item is triggered, and each change goes out as one undo command.
void CTriggerMappingControlOverlay::showContextMenu(const QPoint &globalPos)
{
    CTriggerMappingControl *control = servedControl(mapFromGlobal(globalPos));
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!control || !manager)
        return;
    const int kind = manager->recordKind();
    if (!control->acceptsEventKind(kind))
        return;
    const QList<CTriggerMapping *> mappings = overlayMappingsOf(control);
    const int n = mappings.size();

    auto *menu = new QMenu(this);
    auto push = [](QVexUndoCommand *command) {
        if (command)
            pushUndoCommand(command);
    };
    auto addCreate = [&](const QString &text, std::function<QVexUndoCommand *()> make) {
        // The command is built when the item is triggered, not when the menu is filled, so items
        // left unchosen create nothing. A null command, as from a source that cannot be
        // duplicated, is dropped by push.
        connect(menu->addAction(text), &QAction::triggered, this, [make, push] { push(make()); });
    };
    auto addDuplicate = [&] {
        CTriggerMapping *first = mappings.first();
        addCreate(tr("Duplicate"), [control, first, manager] { return overlayDuplicateOf(control, first, manager); });
    };
    // With ten mappings the items that add one disappear and only Delete is left.
    const bool room = n < kOverlayMappingLimit;
    switch (kind) {
    case TriggerEventMidi:
        if (room) {
            addCreate(tr("Create Note Shortcut"), [control, manager] {
                return new AddTriggerCommand(control, overlayMidiShortcut(0x90, 60), manager);
            });
            addCreate(tr("Create Control Shortcut"), [control, manager] {
                return new AddTriggerCommand(control, overlayMidiShortcut(0xB0, 1), manager);
            });
            if (n >= 1)
                addDuplicate();
        }
        break;
    case TriggerEventDmx:
        if (room) {
            addCreate(tr("Create Shortcut"),
                      [control, manager] { return new AddTriggerCommand(control, CDmxTriggerKey(), manager); });
            if (n >= 1)
                addDuplicate();
        }
        break;
    // These kinds have no ready-made shortcut to start from, so they can only duplicate the
    // control's first mapping.
    case TriggerEventKeyboard:
    case TriggerEventTouch:
    case TriggerEventOsc:
        if (room && n >= 1)
            addDuplicate();
        break;
    default:
        break;
    }
    if (n >= 1) {
        menu->addSeparator();
        // Works on the record targets, not on the control under the pointer, which only decides
        // whether the item appears. With three mappings found, the target 4,2 deletes the third,
        // while 4,-1 deletes the first.
        connect(menu->addAction(tr("Delete")), &QAction::triggered, this, [manager, kind, push] {
            // One mapping per selected entry: the entry's cell, else the
            // control's first.
            QList<CTriggerMapping *> doomed;
            for (const QPoint &entry : manager->recordTargets()) {
                const QList<CTriggerMapping *> found = manager->mappingsForTarget(manager->controlAt(entry.x()), kind);
                if (found.isEmpty())
                    continue;
                doomed.append(entry.y() >= 0 && entry.y() < found.size() ? found.at(entry.y()) : found.first());
            }
            // All chosen mappings go into a single command, so one undo brings them back together.
            if (!doomed.isEmpty())
                push(new DeleteTriggerCommand(doomed, manager));
        });
    }

    // A keyboard control without mappings, for example, has nothing to offer, and no empty menu
    // pops up. The call returns only after the menu has closed.
    if (!menu->actions().isEmpty())
        menu->exec(globalPos);
    // The pointer may have moved elsewhere while the menu was open, so the mark is cleared; the
    // next move over the control sets it again.
    control->setHovered(false);
    // The overlay is the menu's parent and would otherwise keep every menu opened until its own
    // end.
    menu->deleteLater();
}
