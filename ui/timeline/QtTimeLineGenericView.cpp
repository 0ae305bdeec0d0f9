/*
 * Draws a timeline editor with a navigation bar, a time bar and rows, and turns mouse, wheel, key
 * and gesture input into seeks, duration changes and view range changes. The manager holds the
 * times and the visible range: input handlers write to it, then updateControl copies its state
 * into the two bars and schedules a paint. Painting goes through a cached pixmap that draw
 * rebuilds when it is stale, so a handler that changes the picture has to set m_dirty. A press
 * picks one gesture, moves feed it and the release ends it. initControls must run before events
 * arrive, because the handlers use both bars unchecked.
 */
#include "QtTimeLineGenericView.h"

#include "QTimerLocker.h"
#include "QtCustomScrollBar.h"
#include "QtTimeLineGenericManager.h"
#include "QtTimeLineTimeControl.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPolygonF>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// The play position and the scene's end move in whole engine ticks.
const int kGenericViewTick = VEXTime::msecsPerTick;
// Negative on purpose: drawEditTime skips times below zero, so storing this value in the manager
// hides the edit line.
const int kGenericViewNoEditTime = -40;

// Heap copy owned by the caller. Qt's event is gone once its handler returns, while the scroll
// timer needs the last move again later.
QMouseEvent *genericViewCopy(const QMouseEvent *event)
{
    return new QMouseEvent(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                           event->buttons(), event->modifiers());
}
} // namespace

// The manager is read in the initialiser list, so it must be non-null with its metrics already
// filled. The two bars are not created here but in initControls.
QtTimeLineGenericView::QtTimeLineGenericView(QtTimeLineGenericManager *manager, QWidget *parent)
    : QWidget(parent),
      m_manager(manager),
      m_autoScrollMargin(float(manager->metric(48))),
      m_navBarHeight(float(manager->metric(38))),
      m_timeBarHeight(float(manager->metric(28)))
{
    // Without tracking, Qt sends moves only while a button is held, and the hover colours and
    // pointer shapes would not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

QtTimeLineGenericView::~QtTimeLineGenericView() = default;

// Call once after construction and before the view is shown or resized. A second call would
// connect the timer again and make each timeout scroll twice.
void QtTimeLineGenericView::initControls()
{
    createNavBar();
    createTimeControl();
    createTimeLineList();
    layoutHandles();
    connect(&m_scrollTimer, &QTimer::timeout, this, &QtTimeLineGenericView::onScrollTimeOut);
}

void QtTimeLineGenericView::createNavBar()
{
    m_navBar = std::make_unique<QtTimeLineNavBar>(m_manager);
}

void QtTimeLineGenericView::createTimeControl()
{
    m_timeControl = std::make_unique<QtTimeLineTimeControl>(m_manager, this);
}

void QtTimeLineGenericView::cueMoved(int) {}

void QtTimeLineGenericView::cueDeleteRequested(int) {}

// ---- geometry

QRectF QtTimeLineGenericView::topBandRect() const
{
    return QRectF(0, 0, width(), m_navBarHeight + m_timeBarHeight);
}

// The gap g centres the bar in its band and is reused as the inset at the left and right. With a
// band of 20 and a bar of 12, g is 4: the bar spans y 4 to 16 and is 8 narrower than the widget.
QRectF QtTimeLineGenericView::navBarRect() const
{
    const double bar = m_manager->metric(36);
    const double g = (double(m_navBarHeight) - bar) / 2.0;
    return QRectF(g, g, width() - 2.0 * g, bar);
}

QRectF QtTimeLineGenericView::timeBarRect() const
{
    const double header = m_manager->metric(1);
    return QRectF(header, m_navBarHeight, width() - header, m_timeBarHeight);
}

QRectF QtTimeLineGenericView::rowsRect() const
{
    const double top = timeBarRect().bottom();
    return QRectF(0, top, width(), height() - top);
}

// Area where a press or hover counts as the time bar, from the top of the navigation bar down to
// the first row. It includes the header column and the gap between the bars, so it is larger than
// timeBarRect.
QRectF QtTimeLineGenericView::barBandRect() const
{
    const QRectF bar = navBarRect();
    return QRectF(bar.left(), bar.top(), width(), timeBarRect().bottom() - bar.top());
}

// Both handles are laid out around x = 0, so moving them only takes a translation. The cursor
// handle is centred on 0 and its tip marks the time; the duration handle ends at 0 and its right
// edge marks the end.
void QtTimeLineGenericView::layoutHandles()
{
    const double top = m_manager->metric(47);
    const double cursorWidth = m_manager->metric(43);
    m_cursorHandle = QRectF(-cursorWidth / 2.0, top, cursorWidth, m_manager->metric(44));
    const double durationWidth = m_manager->metric(45);
    m_durationHandle = QRectF(-durationWidth, top, durationWidth, m_manager->metric(46));
}

QRectF QtTimeLineGenericView::cursorRect() const
{
    double x = m_manager->metric(1);
    if (m_manager->hasScene())
        x += m_manager->timeToX(m_manager->currentTime(), true);
    return m_cursorHandle.translated(x, 0);
}

// Without a scene the rectangle is null, and a null rectangle contains no point, so the handle
// can't be hovered or grabbed.
QRectF QtTimeLineGenericView::durationRect() const
{
    if (!m_manager->hasScene())
        return QRectF();
    return m_durationHandle.translated(m_manager->metric(1) + m_manager->timeToX(m_manager->duration(), true), 0);
}

// True when pixels and times can be converted into each other. dragTimeBar divides by the visible
// span and relies on this check to keep it above zero.
bool QtTimeLineGenericView::hasTimeArea() const
{
    return width() > m_manager->metric(1) && m_manager->viewStart() < m_manager->viewEnd();
}

// Takes a widget x and clamps it to the header's right edge first. With a header of 100, x = 150
// is converted as 50, while x = 60 is converted as 0, the start of the view.
VEXTime QtTimeLineGenericView::pointerTime(double x) const
{
    const double header = m_manager->metric(1);
    return m_manager->xToSnappedTime(std::max(x, header) - header, true);
}

// Manhattan length adds both axes: with a drag distance of 10, a move of 6 across and 3 down
// counts 9 and is still a click, while 6 and 4 count 10 and are a drag.
bool QtTimeLineGenericView::withinDragDistance(const QPoint &pos) const
{
    // Read each time: the platform's setting may change while running.
    return (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance();
}

// ---- painting

void QtTimeLineGenericView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::Antialiasing);
    draw(&painter);
}

// Paints from the cache and rebuilds it only when marked dirty, forced by the manager, missing, or
// made for another pixel ratio. While m_frozen is set the old picture is shown whatever changed,
// and m_dirty stays set for later.
void QtTimeLineGenericView::draw(QPainter *painter)
{
    const qreal ratio = qApp->devicePixelRatio();
    const bool stale = m_dirty || m_manager->needsRepaint() || m_cache.isNull() || m_cache.devicePixelRatio() != ratio;
    if (!m_frozen && stale) {
        // Cleared before drawing, so a request made by one of the draw calls survives until the
        // next paint.
        m_dirty = false;
        // Rounded up so that a fractional ratio leaves no uncovered edge: 101 pixels at 1.5 need
        // 152, not 151. The minimum of 1 avoids a null pixmap, which can't be painted on.
        const QSize size(std::max(1, int(std::ceil(width() * ratio))), std::max(1, int(std::ceil(height() * ratio))));
        if (m_cache.size() != size || m_cache.devicePixelRatio() != ratio) {
            m_cache = QPixmap(size);
            m_cache.setDevicePixelRatio(ratio);
        }
        // An opaque background keeps the picture without alpha, so showing it
        // is a copy rather than a blend of the whole view.
        const QColor background = m_manager->color(12);
        m_cache.fill(background.alpha() == 255 ? background : QColor(Qt::transparent));
        // Opened only after the fill, since a pixmap must not be filled while a painter is active
        // on it.
        QPainter p(&m_cache);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (background.alpha() != 255)
            p.fillRect(rect(), background);
        p.fillRect(topBandRect(), m_manager->color(2));
        drawNavBar(&p);
        drawTimeBar(&p);
        drawTimeLines(&p);
        drawOverTimeLines(&p);
        if (m_manager->isEditable() || (m_manager->hasScene() && m_manager->isPlaying())) {
            drawDurationHandle(&p);
            drawCursor(&p);
        }
        drawEditTime(&p);
        drawForeground(&p);
    }
    painter->drawPixmap(QPointF(0, 0), m_cache);
}

// Runs after the rows and before the handles, so what is painted here lies below the duration
// handle and the cursor. drawForeground runs last and covers them.
void QtTimeLineGenericView::drawOverTimeLines(QPainter *) {}

void QtTimeLineGenericView::drawForeground(QPainter *) {}

void QtTimeLineGenericView::drawNavBar(QPainter *painter)
{
    m_navBar->draw(painter);
}

void QtTimeLineGenericView::drawTimeBar(QPainter *painter)
{
    m_timeControl->draw(painter);
}

// Only times left of the view need the check, as they would be drawn over the header column; times
// right of it fall outside the pixmap and are clipped.
void QtTimeLineGenericView::drawCursor(QPainter *painter)
{
    if (m_manager->currentTime() < m_manager->viewStart())
        return;
    const QColor colour = m_manager->color(m_hoverCursor || m_draggingCursor ? 59 : 58);
    const QRectF r = cursorRect();
    const QPointF centre = r.center();
    painter->setPen(QPen(colour, 1));
    painter->drawLine(centre, centre + QPointF(0, height()));
    const double half = r.width() / 2.0;
    // A box with a pointed bottom: the shoulders sit half a width above the tip. A handle 12 wide
    // and 20 high has its shoulders at 14 and its tip at 20.
    const QPolygonF pentagon({r.topLeft(), r.topRight(), QPointF(r.right(), r.bottom() - half),
                              QPointF(centre.x(), r.bottom()), QPointF(r.left(), r.bottom() - half)});
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(pentagon);
    painter->setBrush(Qt::NoBrush);
}

void QtTimeLineGenericView::drawDurationHandle(QPainter *painter)
{
    const VEXTime t = m_manager->duration();
    if (t < m_manager->viewStart())
        return;
    const double x = double(std::lround(m_manager->timeToX(t, true)));
    const QColor colour = m_manager->color(m_hoverDuration || m_draggingDuration ? 61 : 60);
    const QRectF grown = durationRect().adjusted(-1, -1, 1, 1);
    const double lineX = timeBarRect().left() + x;
    painter->setPen(QPen(colour, 2));
    painter->drawLine(QPointF(lineX, grown.top() + 2), QPointF(lineX, height()));
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRect(grown);
    painter->setBrush(Qt::NoBrush);
}

void QtTimeLineGenericView::drawEditTime(QPainter *painter)
{
    const VEXTime t = m_manager->editTime();
    if (t < VEXTime() || t < m_manager->viewStart())
        return;
    const QRectF bar = timeBarRect();
    const double x = bar.left() + double(std::lround(m_manager->timeToX(t, true)));
    painter->setPen(QPen(m_manager->color(62), 2));
    painter->drawLine(QPointF(x - 1, bar.top()), QPointF(x, height()));
}

// ---- refresh

void QtTimeLineGenericView::updateControl(bool full)
{
    if (m_frozen)
        return;
    m_dirty = true;
    m_navBar->setTotal(m_manager->length().msecs());
    m_navBar->setRange(m_manager->viewStart().msecs(), m_manager->viewEnd().msecs());
    m_timeControl->setViewRange(m_manager->viewStart(), m_manager->viewEnd());
    m_timeControl->setDuration(m_manager->duration());
    m_timeControl->setCursorTime(m_manager->cursorTime());
    updateTimeLines(full);
    if (full)
        m_timeControl->invalidate();
    update();
}

void QtTimeLineGenericView::resizeEvent(QResizeEvent *event)
{
    m_dirty = true;
    // The manager converts times and pixels with this size, so it has to be set before
    // updateControl refreshes the bars and rows.
    m_manager->setSize(size());
    m_navBar->setRect(navBarRect());
    m_timeControl->setRect(timeBarRect());
    m_timeControl->setExtension(float(rowsRect().height()));
    updateControl(false);
    QWidget::resizeEvent(event);
}

// Playback refresh, kept as cheap as the change allows. If the time stood still, only a new
// duration causes work. If it moved but the view did not have to follow, a repaint is enough. The
// bars and rows are refreshed only when followCurrentTime returns true, and it isn't even asked
// while auto scroll is off.
void QtTimeLineGenericView::onTimerUpdate()
{
    if (!isVisible() || !m_manager->isPlaying())
        return;
    const VEXTime current = m_manager->currentTime();
    const VEXTime duration = m_manager->duration();
    // A view that can't be edited counts as moved on every call, so it repaints throughout
    // playback.
    const bool moved = current != m_lastCurrentTime || !m_manager->isEditable();
    if (!moved) {
        if (duration != m_lastDuration) {
            m_manager->updateLength(false);
            m_dirty = true;
            update();
        }
    } else if (!m_manager->autoScroll() || !m_manager->followCurrentTime()) {
        m_dirty = true;
        update();
    } else {
        updateControl(false);
    }
    m_lastCurrentTime = current;
    m_lastDuration = duration;
}

// repaint paints before it returns, so the flag is still set when draw tests it. With update the
// paint would come after the flag had been cleared.
void QtTimeLineGenericView::onForceRepaint()
{
    m_manager->setNeedsRepaint(true);
    repaint();
    m_manager->setNeedsRepaint(false);
}

void QtTimeLineGenericView::onUpdateControl()
{
    updateControl(false);
}

// The manager stores the wanted shape as a code and this puts it on the widget, so handlers only
// set the code and call this at the end. An unchanged code returns early, which avoids setting the
// same pointer on every mouse move. An unknown code keeps the pointer as it is.
void QtTimeLineGenericView::applyCursorShape()
{
    const int code = m_manager->cursorShape();
    if (code == m_shownCursorShape)
        return;
    m_shownCursorShape = code;
    switch (code) {
    case 0:
        unsetCursor();
        break;
    case 1:
        setCursor(Qt::BlankCursor);
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // Codes 2 to 5 use the consecutive pixmaps 17 to 20; code 4, for instance, takes 17 + 4 -
        // 2 = 19.
        setCursor(QCursor(m_manager->pixmap(17 + code - 2)));
        break;
    case 6:
        setCursor(Qt::OpenHandCursor);
        break;
    case 7:
        setCursor(Qt::ClosedHandCursor);
        break;
    case 8:
    case 9:
        setCursor(Qt::SizeHorCursor);
        break;
    case 10:
        setCursor(QCursor(m_manager->pixmap(16)));
        break;
    case 11:
        setCursor(Qt::ForbiddenCursor);
        break;
    default:
        break;
    }
}

// ---- pointer

void QtTimeLineGenericView::mousePressEvent(QMouseEvent *event)
{
    m_dirty = true;
    if (!m_manager->hasScene()) {
        updateControl(false);
        emit viewPressed();
        return;
    }
    m_pressPos = event->pos();
    m_rowsPressed = false;
    // The order of these tests is the priority where areas overlap: cursor handle, duration
    // handle, range part of the navigation bar, time bar, and finally the rows. The branch taken
    // sets the flag that later moves and the release go by.
    if (cursorRect().contains(event->localPos())) {
        m_draggingCursor = true;
        m_manager->setCursorShape(1);
        event->accept();
    } else if (m_manager->isEditable() && durationRect().contains(event->localPos())) {
        m_durationAtPress = m_manager->duration();
        m_draggingDuration = true;
        m_manager->setCursorShape(1);
        event->accept();
    } else if (m_navBar->partRect(QtCustomScrollBar::PartRange).contains(event->localPos())) {
        pressNavBar(event);
    } else if (!pressTimeBar(event)) {
        m_rowsPressed = true;
        if (hasTimeArea())
            mousePressTimeLines(event);
    }
    applyCursorShape();
    updateControl(false);
}

bool QtTimeLineGenericView::pressNavBar(QMouseEvent *event)
{
    return m_navBar->mousePress(event);
}

// The time control gets the press first, for example to select a cue. If it declines, a press
// inside the bar band starts a pan and zoom drag with the pointer hidden. False means the press
// belongs to the rows.
bool QtTimeLineGenericView::pressTimeBar(QMouseEvent *event)
{
    if (m_timeControl->mousePress(event)) {
        m_draggingTimeBar = true;
        event->accept();
        return true;
    }
    if (!barBandRect().contains(event->localPos())) {
        m_draggingTimeBar = false;
        return false;
    }
    m_draggingTimeBar = true;
    m_manager->setCursorShape(1);
    const VEXTime t = pointerTime(event->x());
    // The grabbed point moves to the pixel of the snapped time, because the pointer is put back
    // there after each drag step. With a header of 100, a press at 153 whose snapped time lies at
    // 50 is held at 150.
    m_pressPos.setX(int(m_manager->metric(1) + int(m_manager->timeToX(t, true))));
    m_dragLastPos = m_pressPos;
    m_pressTime = t;
    m_manager->setEditTime(t);
    return true;
}

void QtTimeLineGenericView::mouseMoveEvent(QMouseEvent *event)
{
    m_dirty = true;
    // Reset before the hover tests, so a shape set by an earlier move doesn't stick once the
    // pointer has left that area.
    if (event->buttons() == Qt::NoButton)
        m_manager->setCursorShape(0);
    if (m_draggingCursor)
        mouseMoveCursor(event, true);
    if (m_draggingDuration) {
        mouseMoveDurationHandle(event, true);
    } else if (m_rowsPressed) {
        if (hasTimeArea())
            mouseMoveTimeLines(event);
    } else if (m_draggingTimeBar) {
        // Without a drag the tests run as a chain that stops at the first one returning true, so
        // the rows see the move only if no handle or bar wanted it.
        moveTimeBar(event);
    } else if (!mouseMoveCursor(event, false) && !mouseMoveDurationHandle(event, false) && !moveNavBar(event) &&
               !moveTimeBar(event) && hasTimeArea()) {
        mouseMoveTimeLines(event);
    }
    applyCursorShape();
    updateControl(false);
}

// Outside a drag this only updates the hover flag and returns it. In a drag it seeks to the
// pointer's time. Calls from the scroll timer pass false for mayAutoScroll, since autoScroll
// itself runs the timer's handler and would otherwise recurse.
bool QtTimeLineGenericView::mouseMoveCursor(QMouseEvent *event, bool mayAutoScroll)
{
    QTimerLocker locker("QtTimeLineGenericView::mouseMoveCursor ");
    if (!m_draggingCursor) {
        m_hoverCursor = cursorRect().contains(event->localPos());
        return m_hoverCursor;
    }
    const VEXTime t = pointerTime(event->x());
    const VEXTime duration = m_manager->duration();
    if (t < duration) {
        m_manager->seek(t);
        if (mayAutoScroll)
            autoScroll(event);
    } else {
        // Parked one tick before the end: at the end the scene would stop.
        m_manager->seek(VEXTime::fromMSecs(std::max(0, duration.msecs() - kGenericViewTick)));
    }
    emit currentTimeChanged(m_manager->currentTime().msecs());
    event->accept();
    return true;
}

// Hover test or drag step, like mouseMoveCursor. The drag sets the duration live so the picture
// follows, but only once the pointer has left the drag distance, and never below one tick.
// mouseReleaseDurationHandle takes this live value back before committing.
bool QtTimeLineGenericView::mouseMoveDurationHandle(QMouseEvent *event, bool mayAutoScroll)
{
    QTimerLocker locker("QtTimeLineGenericView::mouseMoveDurationHandle ");
    if (!m_draggingDuration) {
        m_hoverDuration = durationRect().contains(event->localPos());
        return m_hoverDuration;
    }
    if (!withinDragDistance(event->pos())) {
        VEXTime t = pointerTime(event->x());
        if (t.msecs() <= kGenericViewTick)
            t = VEXTime::fromMSecs(kGenericViewTick);
        m_manager->setDuration(t);
        if (mayAutoScroll)
            autoScroll(event);
    }
    event->accept();
    return true;
}

bool QtTimeLineGenericView::moveNavBar(QMouseEvent *event)
{
    // The bar works on a copy, so accepting or ignoring it does not alter the original event.
    QMouseEvent copy(event->type(), event->localPos(), event->windowPos(), event->screenPos(), event->button(),
                     event->buttons(), event->modifiers());
    const bool handled = m_navBar->mouseMove(&copy);
    if (handled && event->buttons() != Qt::NoButton) {
        const double total = m_navBar->total();
        const long start = std::lround(m_navBar->startFraction() * total);
        const long end = std::lround(m_navBar->endFraction() * total);
        // Fractions become milliseconds of the total: 0.25 and 0.5 of 8000 give 2000 and 4000. A
        // range shorter than m_minViewSpan is dropped and the previous one stays.
        if (end >= start + m_minViewSpan) {
            m_manager->setViewStart(VEXTime::fromMSecs(int(start)));
            m_manager->setViewEnd(VEXTime::fromMSecs(int(end)));
        }
    }
    return handled;
}

// Three cases: a drag without a selected cue pans or zooms, a drag with one goes to the time
// control, and a plain hover sets the pointer shape if the control does not take the move. It
// gives way while the pointer is on the cursor handle.
bool QtTimeLineGenericView::moveTimeBar(QMouseEvent *event)
{
    if (m_hoverCursor)
        return false;
    m_timeBarHover = false;
    bool result = true;
    if (m_draggingTimeBar) {
        if (m_timeControl->selectedCue() < 0) {
            m_timeBarHover = true;
            dragTimeBar(event);
        } else {
            result = m_timeControl->mouseMove(event);
        }
    } else {
        if (!barBandRect().contains(event->localPos()))
            return false;
        m_timeBarHover = true;
        if (!m_timeControl->mouseMove(event))
            m_manager->setCursorShape(10);
    }
    // The hidden pointer stays at the grabbed point, so every move carries
    // only the motion since the previous one.
    if (event->buttons() != Qt::NoButton && m_draggingTimeBar && m_timeControl->selectedCue() < 0) {
        m_dragLastPos = event->pos();
        warpCursor(mapToGlobal(m_pressPos));
    }
    return result;
}

// One step of the drag on the time bar. The summed motion per axis decides the mode, so a slightly
// slanted drag doesn't flicker between them: more vertical than horizontal motion zooms, otherwise
// the view pans.
void QtTimeLineGenericView::dragTimeBar(QMouseEvent *event)
{
    if (!hasTimeArea())
        return;
    const QPoint p = event->pos();
    const QPair<double, double> sums = QtCustomScrollBar::addDragSample(
        m_dragSamples, std::abs(m_dragLastPos.x() - p.x()), std::abs(m_dragLastPos.y() - p.y()));

    double f = m_manager->visibleFraction();
    double shift = 0.0;
    if (sums.second > sums.first) {
        const double dy = m_manager->invertZoom() ? p.y() - m_dragLastPos.y() : m_dragLastPos.y() - p.y();
        // Each pixel changes the visible fraction by 0.5 percent of itself, so zooming feels equal
        // at every level. Moving up 10 pixels at 0.4 gives 0.4 - 0.4 * 10 * 0.005 = 0.38;
        // invertZoom swaps the direction.
        f -= f * dy * 0.005;
    } else {
        shift = m_manager->xToTime(double(m_dragLastPos.x() - p.x()), false).msecs();
    }
    const QPair<double, double> range = m_manager->zoomRange();
    f = std::clamp(f, range.first, range.second);
    const double length = m_manager->length().msecs();
    const double newSpan = length * f;
    const double viewStart = m_manager->viewStart().msecs();
    const double oldSpan = m_manager->viewEnd().msecs() - viewStart;

    // Keeps the grabbed time at the same relative place. With a view from 1000, a span of 4000
    // shrinking to 2000 and 3000 grabbed, the start becomes 1000 + 0.5 * 2000 = 2000, and 3000 is
    // still in the middle. A pan leaves the span alone and only adds shift.
    double start =
        std::trunc(viewStart + (m_pressTime.msecs() - viewStart) / oldSpan * (oldSpan - newSpan) + shift);
    start = std::min(start, length - newSpan);
    if (start < 1.0)
        start = 0.0;
    m_manager->setViewStart(VEXTime::fromMSecs(int(start)));
    m_manager->setViewEnd(VEXTime::fromMSecs(int(start + std::max(newSpan, double(m_minViewSpan)))));

    // A pan can push the grabbed time out of view; it is then held at the nearer edge, so the
    // anchor and the edit line stay visible.
    const int held = std::clamp(m_pressTime.msecs(), m_manager->viewStart().msecs(), m_manager->viewEnd().msecs());
    m_pressTime = VEXTime::fromMSecs(held);
    m_manager->setEditTime(m_pressTime);
}

// Moves the pointer and takes the new spot as the start of the next drag step only if reading it
// back confirms the move. A point outside all screens falls back to the widget's own screen.
void QtTimeLineGenericView::warpCursor(const QPoint &globalPos)
{
    QScreen *screen = QGuiApplication::screenAt(globalPos);
    if (!screen)
        screen = this->screen();
    QCursor::setPos(screen, globalPos);
    // Where the platform will not move the pointer (Wayland, offscreen) the
    // next step starts where the pointer really is.
    if (QCursor::pos(screen) == globalPos)
        m_dragLastPos = mapFromGlobal(globalPos);
}

void QtTimeLineGenericView::mouseReleaseEvent(QMouseEvent *event)
{
    m_dirty = true;
    if (m_draggingCursor) {
        m_draggingCursor = false;
        emit currentTimeChanged(m_manager->currentTime().msecs());
    }
    if (m_draggingDuration)
        mouseReleaseDurationHandle(event);
    else if (m_navBar->isDragging())
        releaseNavBar(event);
    else if (m_draggingTimeBar)
        releaseTimeBar(event);
    else if (m_manager->hasScene() && hasTimeArea())
        mouseReleaseTimeLines(event);

    // A drag released near the edge leaves the timer running, and the view would keep scrolling
    // without a button held.
    if (m_scrollTimer.isActive())
        m_scrollTimer.stop();
    // Has to come after the release branches, because releaseTimeBar still reads the edit time to
    // place the pointer.
    m_manager->setEditTime(VEXTime::fromMSecs(kGenericViewNoEditTime));
    if (m_manager->cursorShape() == 1)
        m_manager->setCursorShape(0);
    applyCursorShape();
    updateControl(false);
}

// The drag changed the duration live, so the old value is put back first and the dragged one
// passed to applyDuration. A commit thus starts from the duration before the drag.
void QtTimeLineGenericView::mouseReleaseDurationHandle(QMouseEvent *event)
{
    m_scrollTimer.stop();
    VEXTime dragged;
    {
        // Only the restore holds the engine: the commit may wait for an
        // answer, and the output must not stop meanwhile.
        QTimerLocker locker("QtTimeLineGenericView::mouseReleaseDurationHandle ");
        if (withinDragDistance(event->pos())) {
            // Released where it was grabbed: a drag that went out and came
            // back changes nothing, so it must not leave an unrecorded
            // duration behind.
            if (m_manager->duration() != m_durationAtPress)
                m_manager->setDuration(m_durationAtPress);
            m_durationAtPress = VEXTime();
            m_draggingDuration = false;
            return;
        }
        dragged = m_manager->duration();
        m_manager->setDuration(m_durationAtPress);
    }
    applyDuration(dragged);
}

// Ends the drag without using the value, so the restored duration stays in force. A replacement
// that commits it must also clear these two fields, or the next move would go on dragging.
bool QtTimeLineGenericView::applyDuration(const VEXTime &)
{
    m_durationAtPress = VEXTime();
    m_draggingDuration = false;
    return true;
}

bool QtTimeLineGenericView::releaseNavBar(QMouseEvent *event)
{
    return m_navBar->mouseRelease(event);
}

void QtTimeLineGenericView::releaseTimeBar(QMouseEvent *event)
{
    m_draggingTimeBar = false;
    m_timeBarHover = m_timeControl->rect().contains(event->localPos());
    // Dropped so that the next drag picks its axis from its own motion alone.
    m_dragSamples.clear();
    m_timeControl->mouseRelease(event);
    if (m_timeControl->selectedCue() < 0) {
        const double x = m_manager->metric(1) + m_manager->timeToX(m_manager->editTime(), true);
        // The hidden pointer reappears on the edit line, at the time that was held, and not where
        // the last step left it.
        warpCursor(mapToGlobal(QPoint(int(x), m_pressPos.y())));
    } else {
        emit cueSelected();
    }
    if (m_timeBarHover && m_timeControl->cueAt(event->localPos()) < 0)
        m_manager->setCursorShape(10);
}

// Starts or stops scrolling when a drag nears the left or right edge. The deeper the pointer is in
// the margin, the shorter the interval: with a margin of 20 and a width of 400, x = 390 gives
// depth 10 and 100 ms, x = 5 gives depth 15 and 66 ms. The first step runs at once.
bool QtTimeLineGenericView::autoScroll(QMouseEvent *event)
{
    m_dirty = true;
    const double m = m_autoScrollMargin;
    const int x = event->x();
    const int w = width();
    double depth = 0.0;
    if (x < m) {
        depth = m - std::max(x, 1);
        m_scrollDirection = -1;
    } else if (x > w - m) {
        depth = std::min(x, w) - (w - m);
        m_scrollDirection = 1;
    } else {
        m_scrollTimer.stop();
        return false;
    }
    m_lastMouseEvent.reset(genericViewCopy(event));
    m_scrollTimer.start(std::max(1, int(1000.0 / std::max(depth, 1.0))));
    onScrollTimeOut();
    return true;
}

void QtTimeLineGenericView::onScrollTimeOut()
{
    m_manager->setNeedsRepaint(true);
    m_manager->scrollBy(m_scrollDirection);
    // A resting mouse sends no moves, yet after the scroll the same x stands for another time.
    // Replaying the last move lets the dragged handle keep up with the view.
    if (m_lastMouseEvent) {
        if (m_draggingDuration)
            mouseMoveDurationHandle(m_lastMouseEvent.get(), false);
        if (m_draggingCursor)
            mouseMoveCursor(m_lastMouseEvent.get(), false);
    }
    updateControl(false);
    m_manager->setNeedsRepaint(false);
}

void QtTimeLineGenericView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_dirty = true;
    if (!m_manager->hasScene())
        return;
    if (m_navBar->rect().contains(event->localPos()))
        m_navBar->showAll(event);
    else if (hasTimeArea())
        mouseDoubleClickTimeLines(event);
    updateControl(false);
}

// ---- wheel, gestures, keys

void QtTimeLineGenericView::wheelEvent(QWheelEvent *event)
{
    m_dirty = true;
    const Qt::ScrollPhase phase = event->phase();
    // Begin and end only frame a scroll, and momentum would keep the view moving after the fingers
    // have lifted. All three are ignored, which offers them to the parent.
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd || phase == Qt::ScrollMomentum) {
        event->ignore();
        return;
    }
    if (!wheelTimeLines(event)) {
        // An exact comparison: Ctrl together with Shift does not zoom but goes to wheelScroll.
        if (event->modifiers() == Qt::ControlModifier)
            wheelZoom(event);
        else
            wheelScroll(event);
    }
    updateControl(false);
}

void QtTimeLineGenericView::wheelScroll(QWheelEvent *) {}

bool QtTimeLineGenericView::wheelTimeLines(QWheelEvent *)
{
    return false;
}

// Zooms around the time under the pointer. Unlike dragTimeBar the step is a fixed share of the
// whole length: a usual notch of 120 gives 120 / 360 / 5, about 0.067, so 0.5 becomes 0.433. The
// fraction stays between 0.01 and 1.
void QtTimeLineGenericView::wheelZoom(QWheelEvent *event)
{
    const double length = m_manager->length().msecs();
    const double viewStart = m_manager->viewStart().msecs();
    const double oldSpan = m_manager->viewEnd().msecs() - viewStart;
    double f = m_manager->visibleFraction() - double(event->angleDelta().y()) / 360.0 / 5.0;
    f = std::clamp(f, 0.01, 1.0);
    const double newSpan = length * f;
    double start = viewStart;
    if (oldSpan > 0.0 && hasTimeArea()) {
        const double anchor = m_manager->xToTime(event->position().x() - m_manager->metric(1), true).msecs();
        // With a view from 2000, a span of 4000 shrinking to 2000 and the pointer at 3000, the
        // start becomes 2000 + 0.25 * 2000 = 2500, so 3000 keeps its place a quarter into the
        // view.
        start = viewStart + (anchor - viewStart) / oldSpan * (oldSpan - newSpan);
    }
    start = std::min(length - newSpan, start);
    if (start < 0.0)
        start = 0.0;
    m_manager->setViewStart(VEXTime::fromMSecs(int(start)));
    m_manager->setViewEnd(VEXTime::fromMSecs(int(start + newSpan)));
}

bool QtTimeLineGenericView::handleTouch(QTouchEvent *)
{
    return false;
}

bool QtTimeLineGenericView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        if (showToolTip())
            return true;
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        // The result is not used: touch events count as handled either way and don't reach
        // QWidget::event.
        handleTouch(static_cast<QTouchEvent *>(event));
        return true;
    case QEvent::NativeGesture: {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        if (gesture->gestureType() != Qt::ZoomNativeGesture)
            break;
        // A pinch is passed on as a wheel event to share the zoom code. The factor 360 cancels the
        // division in wheelZoom, so a pinch of 0.1 changes the visible fraction by 0.02.
        QWheelEvent wheel(gesture->localPos(), gesture->screenPos(), QPoint(),
                          QPoint(0, int(gesture->value() * 360.0)), Qt::NoButton, gesture->modifiers(),
                          Qt::NoScrollPhase, false);
        wheelZoom(&wheel);
        updateControl(false);
        return true;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

// Asks the area under the pointer for a text. The three handlers below return false, so by default
// an open tip is hidden and the event goes on to QWidget.
bool QtTimeLineGenericView::showToolTip()
{
    const QPoint global = QCursor::pos();
    const QPoint p = mapFromGlobal(global);
    QString text;
    bool shown = false;
    if (m_timeControl->rect().contains(p))
        shown = toolTipTimeBar(p, text);
    else if (m_navBar->rect().contains(p))
        shown = toolTipNavBar(p, text);
    else
        shown = toolTipTimeLines(p, text);
    if (shown)
        QToolTip::showText(global, text, this);
    else
        QToolTip::hideText();
    return shown;
}

bool QtTimeLineGenericView::toolTipNavBar(const QPoint &, QString &)
{
    return false;
}

bool QtTimeLineGenericView::toolTipTimeBar(const QPoint &, QString &)
{
    return false;
}

bool QtTimeLineGenericView::toolTipTimeLines(const QPoint &, QString &)
{
    return false;
}

bool QtTimeLineGenericView::keyPressTimeBar(QKeyEvent *event)
{
    return m_timeControl->keyPress(event);
}

void QtTimeLineGenericView::keyPressEvent(QKeyEvent *event)
{
    m_dirty = true;
    // The first taker wins: time bar, then rows, then navigation bar. A key none of them wants
    // goes to QWidget, which passes it on to the parent.
    if (keyPressTimeBar(event) || keyPressTimeLines(event) || m_navBar->keyPress(event))
        return;
    QWidget::keyPressEvent(event);
}

void QtTimeLineGenericView::leaveEvent(QEvent *event)
{
    if (m_manager->usesToolTips())
        QToolTip::hideText();
    m_dirty = true;
    m_manager->setCursorShape(0);
    applyCursorShape();
    // No further move arrives once the pointer is outside, so the bar's highlight has to be
    // removed here.
    m_navBar->clearHover();
    updateControl(false);
    QWidget::leaveEvent(event);
}

void QtTimeLineGenericView::contextMenuEvent(QContextMenuEvent *event)
{
    m_manager->setEditTime(pointerTime(event->x()));
    if (!m_manager->hasScene() || !m_manager->isEditable())
        return;
    if (cursorRect().contains(event->pos()) || m_navBar->rect().contains(event->pos()))
        return;
    // The cue menu needs a selected cue. A click on the time bar without one opens the menu of the
    // rows instead.
    if (m_timeControl->rect().contains(event->pos()) && m_timeControl->selectedCue() >= 0)
        contextMenuCue(event);
    else if (hasTimeArea())
        contextMenuTimeLines(event);
    // The clicked time is available as the edit time only while the menu handler runs; an action
    // carried out later has to keep its own copy.
    m_manager->setEditTime(VEXTime::fromMSecs(kGenericViewNoEditTime));
    updateControl(false);
}
