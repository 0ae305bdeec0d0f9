/*
 * Paints the time ruler with its grid and cue flags, and turns input on the flags into calls to
 * the view. Two cached pictures carry the drawing: drawRuler fills one with ticks, labels and the
 * end shade, and draw copies it into the second and adds flags and cursor line. The setters raise
 * dirty flags on a real change and leave the work to the next draw. A change of geometry or time
 * range dirties both pictures, a cue, selection or cursor change just the composition. Flag
 * rectangles are relative to the ruler's top left corner, which cueAt adds before comparing with
 * event positions.
 */
#include "QtTimeLineTimeControl.h"

#include "CRackForSceneWithTimeline.h"
#include "QtTimeLineGenericManager.h"
#include "QtTimeLineGenericView.h"
#include "VEXBeat.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
const int kTimeControlHour = 3600000;

QString timeControlTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Flags sit on whole engine ticks, as the blocks do.
VEXTime timeControlWholeTicks(const VEXTime &time)
{
    return VEXTime::fromEngineTicks(time.ticks());
}

// With clear false and a picture that already fits, the old pixels stay, so the caller has to
// overwrite every one of them.
void timeControlPrepare(QPixmap &image, const QSizeF &size, bool clear = true)
{
    const qreal ratio = qApp->devicePixelRatio();
    // Rounded up so that a part pixel at the edge is still covered: 100.2 wide at ratio 1.5 is
    // 150.3, hence 151 pixels. The minimum of 1 keeps an empty size from giving a null pixmap,
    // which no painter can open.
    const QSize pixels(std::max(1, int(std::ceil(size.width() * ratio))), std::max(1, int(std::ceil(size.height() * ratio))));
    // The images reach down over the whole rows area: a zoom reuses them
    // rather than allocating and faulting in a new one.
    // A new pixmap gets its alpha channel from the transparent fill.
    if (image.size() != pixels || image.devicePixelRatio() != ratio || !image.hasAlphaChannel()) {
        image = QPixmap(pixels);
        image.setDevicePixelRatio(ratio);
        // A new pixmap starts with undefined pixels, so it is cleared whatever the caller asked
        // for.
        clear = true;
    }
    if (clear)
        image.fill(Qt::transparent);
}

// A tick runs down the whole rows area. Filled antialiased, every one of its
// rows goes through the rasteriser for its coverage; the rows it covers whole
// are painted the same by a plain fill, so only the ends keep antialiasing.
void timeControlFillTick(QPainter &painter, const QRectF &tick, const QColor &color)
{
    // A tick from 10.5 to 20.25 gives top 11 and bottom 20: half coverage for 10.5 to 11, a plain
    // fill for 11 to 20, quarter coverage for 20 to 20.25.
    const double top = std::ceil(tick.top());
    const double bottom = std::floor(tick.bottom());
    // The split holds only for a tick one unit wide, on a whole x, under an untransformed painter
    // and with at least one whole row. Otherwise the antialiased fill does it all.
    if (painter.transform().type() != QTransform::TxNone || tick.width() != 1.0 ||
        tick.left() != std::floor(tick.left()) || bottom <= top) {
        painter.fillRect(tick, color);
        return;
    }
    if (top > tick.top())
        painter.fillRect(QRectF(tick.left(), tick.top(), 1.0, top - tick.top()), color);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(tick.left(), top, 1.0, bottom - top), color);
    // Switched on without looking at the earlier state, so the painter passed in must be one that
    // draws antialiased.
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (tick.bottom() > bottom)
        painter.fillRect(QRectF(tick.left(), bottom, 1.0, tick.bottom() - bottom), color);
}
} // namespace

// The flag width limit is read from the manager once, here, so the manager must be valid at
// construction.
QtTimeLineTimeControl::QtTimeLineTimeControl(QtTimeLineGenericManager *manager, QtTimeLineGenericView *view)
    : m_manager(manager), m_view(view), m_cueWidth(float(manager->metric(50)))
{
}

QtTimeLineTimeControl::~QtTimeLineTimeControl() = default;

QString QtTimeLineTimeControl::timeLabel(int msecs)
{
    // Hundredths are cut, not rounded, and minutes wrap at 60 so that hours can stand apart: 61239
    // gives 01m01s23, 3661239 gives 1h01m01s23.
    const int hundredths = (msecs % 1000) / 10;
    const int seconds = (msecs / 1000) % 60;
    const int minutes = (msecs / 60000) % 60;
    if (msecs < kTimeControlHour) {
        return QStringLiteral("%1m%2s%3")
            .arg(timeControlTwoDigits(minutes), timeControlTwoDigits(seconds), timeControlTwoDigits(hundredths));
    }
    return QStringLiteral("%1h%2m%3s%4")
        .arg(QString::number(msecs / kTimeControlHour), timeControlTwoDigits(minutes), timeControlTwoDigits(seconds),
             timeControlTwoDigits(hundredths));
}

void QtTimeLineTimeControl::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    invalidate();
}

void QtTimeLineTimeControl::setViewRange(const VEXTime &start, const VEXTime &end)
{
    if (start == m_viewStartTime && end == m_viewEndTime)
        return;
    m_viewStartTime = start;
    m_viewEndTime = end;
    invalidate();
}

void QtTimeLineTimeControl::setDuration(const VEXTime &duration)
{
    if (duration == m_durationTime)
        return;
    m_durationTime = duration;
    invalidate();
}

void QtTimeLineTimeControl::setExtension(float reach)
{
    if (reach == m_reach)
        return;
    m_reach = reach;
    invalidate();
}

// The cursor line lives only in the composition, so moving it leaves the costlier ruler picture
// valid. A time below VEXTime() hides the line.
void QtTimeLineTimeControl::setCursorTime(const VEXTime &time)
{
    if (time == m_cursorTime)
        return;
    m_cursorTime = time;
    m_composedDirty = true;
}

// The composition contains a copy of the ruler, so it can't stay valid when the ruler changes.
void QtTimeLineTimeControl::invalidate()
{
    m_rulerDirty = true;
    m_composedDirty = true;
}

void QtTimeLineTimeControl::draw(QPainter *painter)
{
    // m_composed remembers which picture the last full pass ended with. While the manager asks for
    // a repaint this shortcut is skipped and the composition is rebuilt, but the ruler is still
    // redrawn only if its own flag is set.
    if (!m_rulerDirty && !m_composedDirty && !m_manager->needsRepaint()) {
        painter->drawPixmap(m_rect.topLeft(), m_composed ? m_composedImage : m_rulerImage);
        return;
    }
    m_composedDirty = false;
    if (m_rulerDirty) {
        m_rulerDirty = false;
        drawRuler();
    }
    // With no cue and no cursor line the composition would be a copy of the
    // ruler, one more pass over the whole rows area.
    m_composed = !m_cues.isEmpty() || !(m_cursorTime < VEXTime());
    if (!m_composed) {
        painter->drawPixmap(m_rect.topLeft(), m_rulerImage);
        return;
    }

    const QSizeF size(m_rect.width(), m_rect.height() + m_reach);
    // The ruler over a cleared picture would be a copy of it: copied, the
    // composition skips a fill and a blend of the whole rows area. A scaled
    // copy may cover edge pixels in part, so it goes over a cleared picture.
    timeControlPrepare(m_composedImage, size, qApp->devicePixelRatio() != 1.0);
    QPainter p(&m_composedImage);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // Source mode replaces the old pixels, alpha included. Blending instead would let the previous
    // flags and cursor line show through the ruler's transparent parts, since the picture isn't
    // cleared at ratio 1.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(QPointF(0, 0), m_rulerImage);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawCues(&p);
    if (!(m_cursorTime < VEXTime())) {
        const double h = m_rect.height();
        const int x = int(m_manager->timeToX(m_cursorTime, true));
        p.setPen(QPen(m_manager->color(62), 1));
        p.drawLine(QPointF(x, h + m_manager->metric(34)), QPointF(x, h + m_reach));
    }
    // Painting on the picture has to end before the picture is itself drawn.
    p.end();
    painter->drawPixmap(m_rect.topLeft(), m_composedImage);
}

// Draws in picture coordinates: y from 0 to h is the ruler, and the m_reach below it lies over the
// rows.
void QtTimeLineTimeControl::drawRuler()
{
    const QSizeF size(m_rect.width(), m_rect.height() + m_reach);
    timeControlPrepare(m_rulerImage, size);
    QPainter p(&m_rulerImage);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    const double h = m_rect.height();
    const double e = m_manager->metric(34);
    double step = 0.0;
    int count = 1;
    m_manager->currentScale(step, count);
    const double offset = m_manager->gridOffset();
    // The picture is already cleared here, so returning leaves an empty ruler.
    if (!(std::max(offset + step, step) > 0.0))
        return;

    QFont font = p.font();
    font.setPixelSize(std::max(1, int(m_manager->metric(33))));
    font.setWeight(QFont::Normal);
    p.setFont(font);
    const int baseline = font.pixelSize();

    // Nothing is shaded while the scene's end lies at or beyond the right edge. An end left of the
    // view gives a negative x, and the picture clips the fill.
    const double shadeX = m_manager->timeToX(m_durationTime, true);
    if (shadeX < size.width()) {
        p.setPen(Qt::NoPen);
        p.fillRect(QRectF(shadeX, h, size.width() - shadeX, m_reach), m_manager->color(1));
    }

    const QColor major = m_manager->color(3);
    const QColor minor = m_manager->color(4);
    const QColor label = m_manager->color(5);
    const bool beats = m_manager->scaleMode() != 0;
    const double beat = m_manager->beatLength();

    // Index of the first tick to draw. A positive offset has ticks before it too, so the index
    // moves back by the whole steps that fit: with offset 2500, step 1000 and view start 0 it goes
    // from 0 to -2, and the first tick stands at 500 ms.
    long i = std::max(0L, std::lround((m_viewStartTime.msecs() - offset) / step));
    if (offset > 0.0)
        i -= long(std::trunc(offset / step));
    // Pixels per step, taken from a long span and scaled down: if 1000000 ms map to 50000 pixels,
    // a step of 500 ms is 25 pixels wide.
    const double stepWidth = m_manager->timeToX(VEXTime::fromMSecs(1000000), false) / 1000000.0 * step;

    while (offset + double(i) * step < double(m_viewEndTime.msecs())) {
        const double tickMs = offset + double(i) * step;
        // Rounded to a whole pixel, which timeControlFillTick needs for its plain fill.
        const double x = double(std::lround(m_manager->timeToX(VEXTime::fromMSecs(int(std::lround(tickMs))), true)));
        const double labelX = x + e;
        const QString beatText = beats ? VEXBeat::fromBeats(float(double(i) * step / beat)).toString() : QString();
        // A count of 0 makes each tick minor and keeps the remainder from dividing by zero. With a
        // count of 4, indices -4, 0 and 4 are major; negative ones work because only a remainder
        // of zero matters.
        if (count == 0 || i % count != 0) {
            if (m_minorTicks) {
                // Ticks stand on whole pixels: filled, they stay one pixel
                // wide and cost a fraction of an antialiased line down the
                // whole rows area.
                timeControlFillTick(p, QRectF(x, h / 2 + e, 1.0, h / 2 - e + m_reach), minor);
                // Beat labels between the major ticks only where they fit.
                if (beats && stepWidth > 100.0) {
                    p.setPen(label);
                    p.drawText(QPointF(labelX, baseline), beatText);
                }
            }
        } else {
            timeControlFillTick(p, QRectF(x, 0, 1.0, h + m_reach), major);
            p.setPen(label);
            p.drawText(QPointF(labelX, baseline), beats ? beatText : timeLabel(int(std::lround(tickMs))));
        }
        ++i;
    }
}

// An index out of range gives an empty rectangle. The weight must match the one in elided and
// drawCues, or text and flag widths drift apart.
QRectF QtTimeLineTimeControl::cueRect(int index) const
{
    if (index < 0 || index >= m_cues.size())
        return QRectF();
    const TimeLineCue &cue = m_cues.at(index);
    QFont font = m_manager->font();
    font.setWeight(57);
    const QFontMetricsF metrics(font);
    const double x = m_manager->timeToX(timeControlWholeTicks(cue.time), true);
    const double width =
        std::trunc(std::min(metrics.horizontalAdvance(cue.text) + 2.0 * m_manager->metric(34), double(m_cueWidth)));
    return QRectF(x, 0.0, width, QFontMetricsF(m_manager->font()).height());
}

// Takes a position in the coordinates of m_rect. Where flags overlap, the lowest index wins.
int QtTimeLineTimeControl::cueAt(const QPointF &point) const
{
    for (int i = 0; i < m_cues.size(); ++i) {
        if (cueRect(i).translated(m_rect.topLeft()).contains(point))
            return i;
    }
    return -1;
}

void QtTimeLineTimeControl::drawCues(QPainter *painter)
{
    QFont font = m_manager->font();
    font.setWeight(57);
    painter->setFont(font);
    const double bottom = m_rect.height() + m_reach;
    for (int i = 0; i < m_cues.size(); ++i) {
        const TimeLineCue &cue = m_cues.at(i);
        const QRectF r = cueRect(i);
        const double x = r.x();
        // An unselected flag goes through the same outline calls with a transparent pen, which
        // leaves no mark.
        const QColor border = i == m_selectedCue ? cue.colour.darker(200) : QColor(Qt::transparent);

        painter->setPen(Qt::NoPen);
        painter->setBrush(cue.colour);
        painter->drawRoundedRect(r.adjusted(2, 0, 0, 0), 2, 2);
        // The rounded body starts 2 pixels in; this strip squares off the left side where the flag
        // meets its pole.
        painter->drawRect(QRectF(x, r.y(), 4, r.height()));

        painter->setPen(border);
        painter->drawLine(QPointF(x, r.top()), QPointF(x + 4, r.top()));
        painter->drawLine(QPointF(x, r.bottom()), QPointF(x + 4, r.bottom()));
        // The outline runs on both sides of the pole, and the right side starts below the flag so
        // that it doesn't cross the text. The pole is drawn afterwards, between them.
        painter->drawLine(QPointF(x - 1, 0), QPointF(x - 1, bottom));
        painter->drawLine(QPointF(x + 1, r.bottom()), QPointF(x + 1, bottom));

        painter->setPen(QPen(cue.colour, 1));
        painter->drawLine(QPointF(x, 1), QPointF(x, bottom));

        painter->setPen(Qt::white);
        painter->drawText(r, Qt::AlignCenter, cue.text);
    }
    painter->setBrush(Qt::NoBrush);
}

QString QtTimeLineTimeControl::elided(const QString &name) const
{
    QFont font = m_manager->font();
    font.setWeight(57);
    return QFontMetricsF(font).elidedText(name, Qt::ElideRight, m_cueWidth);
}

// The text is always worked out from the name, so a caller's own text is ignored. An index outside
// the list appends.
void QtTimeLineTimeControl::insertCue(const TimeLineCue &cue, int index)
{
    TimeLineCue shown = cue;
    shown.text = elided(cue.name);
    m_composedDirty = true;
    if (index < 0 || index > m_cues.size())
        m_cues.append(shown);
    else
        m_cues.insert(index, shown);
}

void QtTimeLineTimeControl::setCue(const TimeLineCue &cue, int index)
{
    if (index < 0 || index >= m_cues.size()) {
        insertCue(cue, -1);
        return;
    }
    // The comparison leaves out the elided text, so a cue from mirrorCues, which carries none,
    // still counts as equal and causes no repaint.
    if (m_cues.at(index) == cue)
        return;
    TimeLineCue shown = cue;
    shown.text = elided(cue.name);
    m_cues[index] = shown;
    m_composedDirty = true;
}

void QtTimeLineTimeControl::removeCue(int index)
{
    if (index < 0 || index >= m_cues.size())
        return;
    m_cues.removeAt(index);
    // The selection is a plain index and is dropped only once it points past the end.
    if (m_selectedCue >= m_cues.size())
        m_selectedCue = -1;
    m_composedDirty = true;
}

void QtTimeLineTimeControl::clearCues()
{
    if (m_cues.isEmpty())
        return;
    m_cues.clear();
    m_selectedCue = -1;
    m_composedDirty = true;
}

void QtTimeLineTimeControl::mirrorCues(const CRackForSceneWithTimeline *rack)
{
    // Tested before the drag, so losing the rack clears the flags even in the middle of one.
    if (!rack) {
        clearCues();
        return;
    }
    // A dragged flag keeps its place until the drag ends.
    if (m_cueDragging)
        return;
    const int markers = rack->markerCount();
    for (int i = 0; i < std::max(m_cues.size(), markers); ++i) {
        if (i >= markers) {
            // Removal shifts the rest down, so the same index is looked at again. With 3 flags and
            // 1 marker, index 1 is removed twice, and then the bound, read anew each round, ends
            // the loop.
            removeCue(i);
            --i;
        } else {
            const STimeLineMarker marker = rack->markerAt(i);
            // When i equals the number of flags, setCue appends, which is how new markers get
            // theirs.
            setCue(TimeLineCue{marker.time, marker.name, QString(), marker.color}, i);
        }
    }
}

// A press beside the flags clears the selection and returns false. The flag's time is kept because
// mouseMove measures from the press.
bool QtTimeLineTimeControl::mousePress(QMouseEvent *event)
{
    m_pressPos = event->localPos();
    const int i = cueAt(m_pressPos);
    if (i < 0) {
        m_cueTimeAtPress = VEXTime();
    } else {
        m_cueDragging = true;
        m_cueTimeAtPress = m_cues.at(i).time;
    }
    if (i != m_selectedCue) {
        m_selectedCue = i;
        m_composedDirty = true;
    }
    return i >= 0;
}

bool QtTimeLineTimeControl::mouseMove(QMouseEvent *event)
{
    const QPointF p = event->localPos();
    if (m_selectedCue < 0 || m_selectedCue >= m_cues.size() || event->buttons() != Qt::LeftButton)
        return cueAt(p) >= 0;
    // The distance is converted as a length and the sign applied afterwards. Starting from the
    // time at the press keeps rounding from adding up over many moves: a flag at 5000 ms dragged
    // left by what amounts to 400 ms lands at 4600.
    const int d = timeControlWholeTicks(m_manager->xToTime(std::abs(p.x() - m_pressPos.x()), false)).msecs();
    const int at = m_cueTimeAtPress.msecs();
    TimeLineCue moved = m_cues.at(m_selectedCue);
    moved.time = timeControlWholeTicks(VEXTime::fromMSecs(p.x() < m_pressPos.x() ? at - d : at + d));
    setCue(moved, m_selectedCue);
    return true;
}

bool QtTimeLineTimeControl::mouseRelease(QMouseEvent *)
{
    if (m_cueDragging && m_selectedCue >= 0) {
        // Cleared before the view is told, so that a mirrorCues call made in response isn't turned
        // away. A click without movement is reported too, as the press alone starts the drag.
        m_cueDragging = false;
        m_view->cueMoved(m_selectedCue);
        return true;
    }
    m_cueDragging = false;
    return false;
}

// Only asks the view to delete; the flag stays until removeCue, clearCues or mirrorCues takes it
// away. The separate key test also accepts Backspace with modifiers that match neither standard
// shortcut.
bool QtTimeLineTimeControl::keyPress(QKeyEvent *event)
{
    if (m_selectedCue < 0)
        return false;
    if (event->matches(QKeySequence::Delete) || event->matches(QKeySequence::Backspace) ||
        event->key() == Qt::Key_Backspace) {
        m_view->cueDeleteRequested(m_selectedCue);
        return true;
    }
    return false;
}
