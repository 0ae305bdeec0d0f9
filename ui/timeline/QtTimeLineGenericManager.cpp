/*
 * Maps a visible time range onto the widget's width and back, and derives the ruler scales, grid
 * snapping, zoom limits and scrolling from that mapping. The shared state is the view's start and
 * end, the total length, the widget size and the index of the chosen time and beat scale. Changing
 * the view or size through the setters picks the scales again, while code that writes the members
 * directly must call chooseScales itself if the span changes. Without a usable width or span the
 * factor is 0, and the conversions fall back to fixed results.
 */
#include "QtTimeLineGenericManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QWidget>

#include <cmath>

namespace {

constexpr int kTimeLineColorCount = 63;
constexpr int kTimeLineMetricCount = 51;
constexpr int kTimeLineBaseIconCount = 52;
constexpr int kTimeLineFrameMsecs = VEXTime::msecsPerTick;

// Steps forward or back by this much while no scale has been chosen yet.
constexpr int kTimeLineUnscaledScrollMsecs = kTimeLineFrameMsecs;

VEXTime timeLineMsecs(double msecs)
{
    return VEXTime::fromMSecs(int(msecs));
}

} // namespace

QtTimeLineGenericManager::QtTimeLineGenericManager()
{
    m_font = QApplication::font();
    // The derived tables are not reachable yet; a derived constructor fills
    // them again once it is complete.
    QtTimeLineGenericManager::initColors();
    QtTimeLineGenericManager::initMetrics();
    QtTimeLineGenericManager::initTimeScales();
    QtTimeLineGenericManager::initBeatScales();
    QtTimeLineGenericManager::initIcons();
    m_gridOffset = 0;
    // One tick instead of zero, so that the initial view has a span to divide by.
    m_length = VEXTime::fromMSecs(kTimeLineFrameMsecs);
    m_viewStart = VEXTime();
    m_viewEnd = m_length;
    m_editTime = VEXTime::fromMSecs(-kTimeLineFrameMsecs);
}

QtTimeLineGenericManager::~QtTimeLineGenericManager() = default;

QColor &QtTimeLineGenericManager::color(int index)
{
    // The reference points into the table and can be written through. initColors replaces the
    // table, so it must not be kept across a style update.
    return m_colors[index];
}

bool QtTimeLineGenericManager::isEditable() const
{
    return m_editable;
}

double QtTimeLineGenericManager::metric(int index) const
{
    return m_metrics.at(index);
}

bool QtTimeLineGenericManager::usesToolTips() const
{
    return true;
}

QAction *QtTimeLineGenericManager::createAction(const QIcon &icon, const QString &text, QObject *parent)
{
    if (icon.isNull())
        return createAction(text, parent);
    return new QAction(icon, text, parent);
}

QAction *QtTimeLineGenericManager::createAction(const QString &text, QObject *parent)
{
    return new QAction(text, parent);
}

QMenu *QtTimeLineGenericManager::createMenu(const QString &title, QWidget *parent)
{
    return new QMenu(title, parent);
}

void QtTimeLineGenericManager::setViewStart(const VEXTime &time)
{
    // Scales are chosen against the old end here. When both ends move, the call to setViewEnd that
    // follows settles the final choice.
    m_viewStart = time;
    chooseScales();
}

void QtTimeLineGenericManager::setViewEnd(const VEXTime &time)
{
    m_viewEnd = time;
    chooseScales();
}

QString QtTimeLineGenericManager::translate(const QString &text) const
{
    return text;
}

void QtTimeLineGenericManager::initTimeScales()
{
    // Pairs of interval in milliseconds and intervals per group, so {40, 5} groups 200 ms. They
    // must run from fine to coarse because chooseScale stops at the first one that fits.
    m_timeScales = {{40, 5},      {40, 25},     {200, 5},     {400, 5},      {400, 25},
                    {2000, 5},    {2000, 15},   {6000, 5},    {12000, 5},    {24000, 5},
                    {60000, 5},   {60000, 10},  {120000, 5},  {120000, 15},  {360000, 5},
                    {600000, 6},  {1200000, 6}, {3600000, 5}, {7200000, 5},  {14400000, 4}};
}

void QtTimeLineGenericManager::initBeatScales()
{
    // At tempo 120 a beat is 500 ms, giving intervals of 125, 250 and 500, then 500 doubled up to
    // 256000 in groups of four.
    const double beat = beatLength();
    m_beatScales.clear();
    m_beatScales << STimeLineScale{beat / 4.0, 4} << STimeLineScale{beat / 2.0, 2} << STimeLineScale{beat, 1};
    for (int k = 0; k < 10; ++k)
        m_beatScales << STimeLineScale{beat * double(1 << k), 4};
}

void QtTimeLineGenericManager::updateStyle()
{
    m_font = QApplication::font();
    initColors();
    initMetrics();
    initPixmaps();
}

void QtTimeLineGenericManager::initColors()
{
    m_colors = QVector<QColor>(kTimeLineColorCount, QColor(Qt::white));
}

void QtTimeLineGenericManager::initPixmaps() {}

void QtTimeLineGenericManager::initMetrics()
{
    m_metrics = QVector<double>(kTimeLineMetricCount, 1.0);
}

void QtTimeLineGenericManager::initIcons()
{
    m_icons.clear();
    // Each id equals its position in the list, and the icons start out null.
    for (int id = 0; id < kTimeLineBaseIconCount; ++id)
        m_icons.append(qMakePair(id, QIcon()));
}

void QtTimeLineGenericManager::updateLength(bool reset)
{
    // A tenth of free room is kept after the content: 10000 ms of content gives a length of 11000.
    const double stretched = 1.1 * double(duration().msecs());
    if (reset) {
        // Short content still gets 5500 ms: 3000 would give only 3300. The view then covers the
        // whole length.
        setLength(timeLineMsecs(std::max(5500.0, stretched)));
        m_viewStart = VEXTime();
        m_viewEnd = m_length;
    } else {
        // Without a reset the length can grow but not shrink, so room gained by scrolling stays.
        // The scales are not chosen again here.
        setLength(timeLineMsecs(std::max(double(m_length.msecs()), stretched)));
        if (m_length < m_viewEnd)
            m_viewEnd = m_length;
    }
}

double QtTimeLineGenericManager::pixelsPerMsec() const
{
    const double span = double(m_viewEnd.msecs() - m_viewStart.msecs());
    // One metric is kept free of the width. With that metric at 1, 1001 pixels over 5000 ms give
    // 0.2 pixel per millisecond.
    const double width = double(m_size.width()) - metric(1);
    if (span <= 0.0 || width <= 0.0)
        return 0.0;
    return width / span;
}

double QtTimeLineGenericManager::timeToX(const VEXTime &time, bool relative) const
{
    // With relative false the result suits a duration, as it ignores the view. With relative true
    // it is a position: at 0.2 pixel per millisecond and a view from 2000, time 3000 lies at 200.
    const double k = pixelsPerMsec();
    double x = double(time.msecs()) * k;
    if (relative)
        x -= double(m_viewStart.msecs()) * k;
    return x;
}

VEXTime QtTimeLineGenericManager::xToTime(double x, bool relative) const
{
    const double k = pixelsPerMsec();
    // No mapping exists without a width or span, and dividing by the factor would fail. The view's
    // start stands in.
    if (k <= 0.0)
        return m_viewStart;
    if (relative)
        x += double(m_viewStart.msecs()) * k;
    return timeLineMsecs(x / k);
}

VEXTime QtTimeLineGenericManager::xToSnappedTime(double x, bool relative) const
{
    VEXTime t = xToTime(x, relative);
    if (!m_snapToGrid)
        return t;
    // Zero and -1 mean no lower limit beyond 0 and no upper limit.
    t = nearestGridTime(t, VEXTime(), VEXTime::fromMSecs(-1));
    // Frames are applied after the grid, and only when grid snapping is on. A remainder below 21
    // ms goes down to the frame before, any larger one up to the next.
    if (m_snapToFrames) {
        const int ms = t.msecs();
        const int frames = ms % kTimeLineFrameMsecs < 21 ? ms / kTimeLineFrameMsecs : ms / kTimeLineFrameMsecs + 1;
        t = VEXTime::fromMSecs(frames * kTimeLineFrameMsecs);
    }
    return t;
}

VEXTime QtTimeLineGenericManager::nearestGridTime(const VEXTime &time, const VEXTime &minimum,
                                                  const VEXTime &maximum) const
{
    double d = 0.0;
    int c = 0;
    // Without a chosen scale there is no grid, so the time comes back unchanged.
    if (currentScale(d, c) < 0 || d <= 0.0)
        return time;
    const double t = double(time.msecs());
    const double lo = std::max(0, minimum.msecs());
    const bool bounded = maximum.msecs() >= 0;
    const double hi = double(maximum.msecs());
    const double o = double(m_gridOffset);
    const double end = double(m_length.msecs());

    // Lines below the offset exist too (the ruler draws them), so a positive
    // offset starts from the first line at or after 0.
    double k = o <= 0.0 ? 1.0 : -std::floor(o / d);
    // Zero is the candidate to beat, and it remains the answer when no line gets closer.
    double best = 0.0;
    auto offer = [&](double candidate) {
        if (candidate < lo || (bounded && candidate > hi))
            return;
        // The comparison is strict, so a time halfway between two lines takes the earlier: with
        // lines at 700 and 1200, 950 gives 700.
        if (std::abs(candidate - t) < std::abs(best - t))
            best = candidate;
    };
    // An offset of 1200 with interval 500 starts at k = -2, the line at 200. When even the first
    // line is at or past the end, the answer is 0.
    if (k * d + o >= end)
        return VEXTime();
    // A positive offset is itself a line. A negative one offers 0 instead.
    offer(std::max(0.0, o));
    // Lines below the minimum are never offered and lines farther past the
    // time than the best one cannot win, so a long fine grid is not walked.
    k = std::max(k, std::ceil((lo - o) / d));
    for (; k * d + o < end; k += 1.0) {
        const double line = k * d + o;
        if ((bounded && line > hi) || line - t >= std::abs(best - t))
            break;
        offer(line);
    }
    return VEXTime::fromMSecs(int(std::lround(best)));
}

void QtTimeLineGenericManager::chooseScale(const QVector<STimeLineScale> &scales, int &index)
{
    const double k = pixelsPerMsec();
    for (int i = 0; i < scales.size(); ++i) {
        // Written on every round, so the coarsest scale stays chosen when none fits. An empty
        // table leaves the index as it was.
        index = i;
        const STimeLineScale &scale = scales.at(i);
        // Rounded to whole pixels. With metrics 29 and 30 at 1 and 0.01 pixel per millisecond, 40
        // ms round to 0 and fail, while 200 ms give 2 and are taken. Intervals up to 6 need only
        // the group to be wide enough.
        const double spacing = double(std::lround(std::trunc(scale.interval) * k));
        if (metric(29) <= double(scale.count) * spacing && (scale.interval <= 6.0 || metric(30) <= spacing))
            return;
    }
}

void QtTimeLineGenericManager::chooseTimeScale()
{
    chooseScale(m_timeScales, m_timeScaleIndex);
}

void QtTimeLineGenericManager::chooseBeatScale()
{
    chooseScale(m_beatScales, m_beatScaleIndex);
}

void QtTimeLineGenericManager::chooseScales()
{
    chooseTimeScale();
    chooseBeatScale();
}

int QtTimeLineGenericManager::currentScale(double &interval, int &count) const
{
    return m_scaleMode == 0 ? currentTimeScale(interval, count) : currentBeatScale(interval, count);
}

int QtTimeLineGenericManager::currentTimeScale(double &interval, int &count) const
{
    // On -1 the outputs are left untouched, so callers must initialise them or test the result
    // first.
    if (m_timeScaleIndex < 0 || m_timeScaleIndex >= m_timeScales.size())
        return -1;
    interval = m_timeScales.at(m_timeScaleIndex).interval;
    count = m_timeScales.at(m_timeScaleIndex).count;
    return m_timeScaleIndex;
}

int QtTimeLineGenericManager::currentBeatScale(double &interval, int &count) const
{
    if (m_beatScaleIndex < 0 || m_beatScaleIndex >= m_beatScales.size())
        return -1;
    interval = m_beatScales.at(m_beatScaleIndex).interval;
    count = m_beatScales.at(m_beatScaleIndex).count;
    return m_beatScaleIndex;
}

double QtTimeLineGenericManager::visibleFraction() const
{
    if (m_length.msecs() <= 0)
        return 1.0;
    return double(m_viewEnd.msecs() - m_viewStart.msecs()) / double(m_length.msecs());
}

QPair<double, double> QtTimeLineGenericManager::zoomRange() const
{
    // The smallest visible fraction is 15 ticks of the length: 1500 ticks give 0.01. The lower
    // limit of 1 avoids dividing by zero.
    const int frames = std::max(1, m_length.ticks());
    return qMakePair(15.0 / double(frames), 1.0);
}

void QtTimeLineGenericManager::setSize(const QSize &size)
{
    m_size = size;
    chooseScales();
}

void QtTimeLineGenericManager::setLength(const VEXTime &length)
{
    m_length = length;
    // The extent is kept at twice the length, so later changes of length must come through here.
    m_extent = VEXTime::fromEngineTicks(2 * length.ticks());
}

void QtTimeLineGenericManager::resetZoom()
{
    updateLength(true);
    chooseScales();
}

void QtTimeLineGenericManager::refreshLength()
{
    updateLength(false);
}

void QtTimeLineGenericManager::setTempo(double bpm)
{
    m_tempo = bpm;
    // The rebuilt table has the same 13 entries, so the chosen index stays in range.
    initBeatScales();
}

double QtTimeLineGenericManager::beatLength() const
{
    // A tempo of 0 would divide by zero and counts as 120 beats a minute, 500 ms each.
    return m_tempo == 0.0 ? 500.0 : 60000.0 / m_tempo;
}

void QtTimeLineGenericManager::scrollBy(int steps)
{
    double d = 0.0;
    int c = 1;
    int amount = kTimeLineUnscaledScrollMsecs;
    if (currentScale(d, c) >= 0 && c != 0) {
        // A twentieth of one scale part per step, but at least one tick. Interval 2000, count 5
        // and 120 steps give 48000, so 2400 ms.
        const double q = std::trunc(d / double(c) * double(steps));
        amount = std::max(kTimeLineFrameMsecs, int(std::lround(std::abs(q) * 0.05)));
    }
    if (steps < 0)
        amount = -amount;

    const int span = m_viewEnd.msecs() - m_viewStart.msecs();
    if (steps < 0) {
        if (m_viewStart.msecs() <= 0)
            return;
        // The start stops at 0 and the end follows by the old span, so reaching the beginning does
        // not change the zoom.
        const int start = std::max(0, m_viewStart.msecs() + amount);
        setViewStart(VEXTime::fromMSecs(start));
        setViewEnd(VEXTime::fromMSecs(start + span));
        return;
    }
    const int start = m_viewStart.msecs() + amount;
    setViewStart(VEXTime::fromMSecs(start));
    setViewEnd(VEXTime::fromMSecs(start + span));
    // Scrolling forward is not stopped at the end; the length grows to hold the view.
    if (m_viewEnd > m_length)
        setLength(m_viewEnd);
}

bool QtTimeLineGenericManager::followCurrentTime()
{
    const VEXTime t = currentTime();
    // Both edges count as visible. Past them the view turns like a page: 0 to 5000 with the time
    // at 5200 becomes 5200 to 10200.
    if (!(t < m_viewStart) && !(t > m_viewEnd))
        return false;
    // Written directly: the span stays, so do the scales, and a subclass that
    // remembers the range the user chose must not store this one.
    const int span = m_viewEnd.msecs() - m_viewStart.msecs();
    m_viewStart = t;
    m_viewEnd = VEXTime::fromMSecs(t.msecs() + span);
    return true;
}

QPoint QtTimeLineGenericManager::clampToWidget(const QPoint &globalPos) const
{
    const QWidget *w = widget();
    if (!w)
        return globalPos;
    // QRect's right and bottom are its last pixels inside, so the clamped point still lies on the
    // widget.
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QPoint(qBound(r.left(), globalPos.x(), r.right()), qBound(r.top(), globalPos.y(), r.bottom()));
}
