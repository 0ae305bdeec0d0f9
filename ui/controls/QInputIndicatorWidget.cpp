/*
 * Lights six squares on demand and darkens each one a moment later, with a single one-shot timer
 * for all of them. flash() queues a run-out time for its indicator and scheduleExpiry() sets the
 * timer to the earliest time queued. When it fires, expireFlashes() drops the times that have
 * passed, darkens their indicators and sets the timer again. Queued times and comparisons both use
 * m_clock.
 */
#include "QInputIndicatorWidget.h"

#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>

#include <limits>

namespace {

qint64 inputIndicatorNow()
{
    // One clock serves all widgets and starts at the first call, so its readings are only good for
    // differences.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

QInputIndicatorWidget::QInputIndicatorWidget(QWidget* parent)
    : QWidget(parent)
    , m_lit(indicatorCount, false)
    , m_colors(indicatorCount, QColor(Qt::red))
    , m_expiries(indicatorCount)
    , m_clock(inputIndicatorNow)
{
    setFixedSize(QVexStyle::scaledLength(16), QVexStyle::scaledLength(24));
    setMouseTracking(true);

    // Unscaled, side is 6, pitch 8 and offset 1, so index 4 is column 1, row 1 and its square
    // starts at (9, 9).
    const int side = QVexStyle::scaledLength(6);
    const int pitch = side + QVexStyle::scaledLength(2);
    const int offset = QVexStyle::scaledLength(1);
    // Keyboard, MIDI and touch down the left column, OSC, DMX and port down
    // the right.
    for (int i = 0; i < indicatorCount; ++i)
        m_rects.append(QRect((i / 3) * pitch + offset, (i % 3) * pitch + offset, side, side));

    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QInputIndicatorWidget::expireFlashes);
}

void QInputIndicatorWidget::setColors(const QVector<QColor>& colors)
{
    if (colors.size() != indicatorCount)
        return;
    m_colors = colors;
    update();
}

void QInputIndicatorWidget::setClock(Clock clock)
{
    // An empty function brings the default clock back, since calling an empty one would throw.
    // Times already queued are not converted to the new clock.
    m_clock = clock ? std::move(clock) : Clock(inputIndicatorNow);
}

void QInputIndicatorWidget::flash(int index)
{
    if (index < 0 || index >= indicatorCount)
        return;
    m_lit[index] = true;
    // The duration is constant and the clock never runs backwards, so appending keeps the queue in
    // ascending order. scheduleExpiry() and expireFlashes() rely on that when they look only at
    // the front.
    m_expiries[index].append(m_clock() + flashDurationMs);
    update();
    scheduleExpiry();
}

void QInputIndicatorWidget::expireFlashes()
{
    const qint64 now = m_clock();
    bool changed = false;
    for (int i = 0; i < indicatorCount; ++i) {
        QVector<qint64>& expiries = m_expiries[i];
        int runOut = 0;
        while (runOut < expiries.size() && expiries.at(runOut) <= now)
            ++runOut;
        if (runOut == 0)
            continue;
        expiries.remove(0, runOut);
        // Flashes at 0 and 100 run out at 150 and 250: the light goes dark at 150 although 250 is
        // still queued.
        m_lit[i] = false;
        changed = true;
    }
    if (changed)
        update();
    // Needed even when nothing ran out: if the timer fires before the clock reaches the time, this
    // waits for the rest.
    scheduleExpiry();
}

void QInputIndicatorWidget::scheduleExpiry()
{
    qint64 next = std::numeric_limits<qint64>::max();
    for (const QVector<qint64>& expiries : qAsConst(m_expiries)) {
        if (!expiries.isEmpty())
            next = qMin(next, expiries.first());
    }
    if (next == std::numeric_limits<qint64>::max()) {
        m_timer.stop();
        return;
    }
    // A time already past would give a negative interval; zero makes the timer fire on the next
    // pass of the event loop.
    m_timer.start(int(qMax<qint64>(0, next - m_clock())));
}

void QInputIndicatorWidget::mouseMoveEvent(QMouseEvent* event)
{
    static const char* const tips[indicatorCount] = {
        "Keyboard input indicator", "MIDI input indicator", "Touch input  indicator",
        "OSC input indicator",      "DMX input indicator",  "Port input indicator"};
    for (int i = 0; i < indicatorCount; ++i) {
        if (m_rects.at(i).contains(event->pos())) {
            setToolTip(QtVexWord::tr(tips[i]));
            break;
        }
    }
    QWidget::mouseMoveEvent(event);
}

void QInputIndicatorWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QVexStyle* style = QVexStyle::instance();
    const QColor dark = style ? style->color(26) : QColor(Qt::black);
    const qreal radius = QVexStyle::scaledLength(2);
    for (int i = 0; i < indicatorCount; ++i) {
        painter.setBrush(m_lit.at(i) ? m_colors.at(i) : dark);
        painter.drawRoundedRect(m_rects.at(i), radius, radius);
    }
}
