/*
 * Computes the geometry of a timeline block, paints its layers and turns mouse input into drags,
 * fades and key point edits. syncFromModel copies the model block's values through setters that
 * raise m_dirty on a change, and partRect derives the rectangles that painting, hit tests and
 * drags share. A gesture starts in mousePress, which picks m_dragPart, runs through mouseMove and
 * ends in mouseRelease; until then syncFromModel copies nothing, so the dragged values survive.
 * Moves and resizes go to m_editingCallBack, fades and key points to the commit methods. Two
 * helpers keep rendered line strips, so a redraw can reuse them.
 */
#include "QtTimeLineBlock.h"

#include "CTimeLine.h"
#include "CTimeLineAutomation.h"
#include "CTimeLineBlock.h"
#include "QtAutomation.h"
#include "QtBlockShape.h"
#include "QtTimeLineGenericManager.h"
#include "QtVexBlockEditingCallBack.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QImage>
#include <QLinearGradient>
#include <QLineF>
#include <QPolygonF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool blockLeftOnly(const QMouseEvent *event)
{
    // Compares the whole set of held buttons, so left and right held together do not count as a
    // left drag.
    return event->buttons() == Qt::LeftButton;
}

// Whether a device rectangle edge lies on a whole pixel.
bool blockWhole(double v)
{
    return v == std::floor(v);
}

// What a kept strip below was drawn from: the device's width, its rows, the
// pen, opacity and hints, and where the lines lay.
struct StripKey
{
    // A width of -1 keeps an unused slot from ever matching, because both callers return before
    // building a key when the device width is zero or less.
    int width = -1;
    int rows = 0;
    QPen pen;
    qreal opacity = 0;
    QPainter::RenderHints hints;
    // Grid strips store the x of each line here; separator strips store the left x, the right x
    // and the y inside the strip.
    QVector<double> at;

    bool operator==(const StripKey &o) const
    {
        // Positions are compared exactly: a line moved by a fraction of a pixel covers its pixels
        // differently and needs a strip of its own.
        return width == o.width && rows == o.rows && opacity == o.opacity && hints == o.hints && at == o.at &&
               pen == o.pen;
    }
};

// The last few strips drawn, each with what it was drawn from: a zoom's
// blocks take turns between a few (the grid's phase alternates from block
// to block, scene and media rows differ in colour). Returns the strip for
// the key and whether it still has to be drawn: one to draw holds anything
// and is at least the key's width and rows.
template <int N>
struct KeptStrips
{
    StripKey keys[N];
    QImage images[N];
    // The slot to overwrite next. Hits do not move it, so with N = 4 the fourth miss after a slot
    // was filled replaces it, however recently it was used.
    int next = 0;

    QImage &take(const StripKey &key, bool &fresh)
    {
        for (int i = 0; i < N; ++i) {
            if (keys[i] == key) {
                fresh = false;
                return images[i];
            }
        }
        const int i = next;
        next = (next + 1) % N;
        // The key is stored before anything is drawn, so a caller that gets fresh = true must
        // finish the strip; the next call with this key takes it as ready.
        keys[i] = key;
        QImage &image = images[i];
        // Images only grow: after a strip 800 wide, one of 600 reuses the same image. Callers
        // therefore clear the rows they draw into and copy out only the key's width and rows.
        if (image.width() < key.width || image.height() < key.rows)
            image = QImage(std::max(key.width, image.width()), std::max(key.rows, image.height()),
                           QImage::Format_ARGB32_Premultiplied);
        fresh = true;
        return image;
    }
};

// The grid lines of the lanes: vertical, one pixel wide with square caps,
// from a whole-pixel top to a whole-pixel bottom. Every row between the caps
// gets the same coverage, so the lines are drawn once into a strip of three
// rows (top cap, body, bottom cap) and the body row is copied down the
// lanes: the blend of each pixel is the one the lines would have made, for
// an antialiased line over any picture, without rasterizing every row.
// Returns false where that does not hold (a scaled painter, rows between
// pixels, no antialiasing); the caller then draws the lines itself.
bool blockStripLines(QPainter *painter, const QVector<QLineF> &lines, double top, double bottom)
{
    QPaintDevice *device = painter->device();
    // The strip is laid over in device pixels, hence no transform and a pixel ratio of 1. A height
    // of at least 1 guarantees a body row between the two caps.
    if (!device || !painter->transform().isIdentity() || device->devicePixelRatioF() != 1.0
        || !painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver
        || !blockWhole(top) || !blockWhole(bottom) || bottom - top < 1.0)
        return false;
    // A cap reaching past the strip's rows, or a round one, shapes the
    // ends over more than one row.
    const QPen pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.widthF() <= 0.0 || pen.widthF() > 2.0
        || (pen.capStyle() != Qt::SquareCap && pen.capStyle() != Qt::FlatCap))
        return false;
    // The body row is shared by the whole set, so one slanted, shorter or shifted line sends all
    // of them back to the caller.
    for (const QLineF &line : lines)
        if (line.x1() != line.x2() || line.y1() != top || line.y2() != bottom)
            return false;
    // A device without width has nothing to show, so the lines count as drawn and the caller does
    // not try again.
    const int width = device->width();
    if (width <= 0)
        return true;
    const int t = int(top);
    const int b = int(bottom);
    // One cap row is added above and one below. Lines from 40 to 100 give 62 rows laid at y = 39:
    // caps in rows 39 and 100, body in 40 to 99.
    const int rows = b - t + 2;
    // Kept between blocks: a block's picture is drawn again at every zoom,
    // and blocks of one length in one zoom mostly share their lines.
    static KeptStrips<8> kept;
    // The kept strips are shared by all blocks without a lock, so painting has to stay on one
    // thread.
    StripKey key;
    key.width = width;
    key.rows = rows;
    key.pen = pen;
    key.opacity = painter->opacity();
    key.hints = painter->renderHints();
    key.at.reserve(lines.size());
    for (const QLineF &line : lines)
        key.at << line.x1();
    bool fresh = false;
    QImage &strip = kept.take(key, fresh);
    if (!fresh) {
        // The opacity is already part of the strip's pixels. Drawing it at the painter's own
        // opacity would apply it twice, turning 0.25 into about 0.06.
        painter->setOpacity(1.0);
        painter->drawImage(QPoint(0, t - 1), strip, QRect(0, 0, width, rows));
        painter->setOpacity(key.opacity);
        return true;
    }
    // The image may still hold an older strip. Three rows are enough to clear, since the copies
    // below overwrite the others, and rows is at least 3 here.
    for (int y = 0; y < 3; ++y)
        std::fill_n(reinterpret_cast<QRgb *>(strip.scanLine(y)), width, QRgb(0));
    {
        // The inner scope ends this painter before the rows are copied through the image's memory.
        QPainter s(&strip);
        s.setRenderHints(painter->renderHints());
        s.setPen(pen);
        s.setOpacity(painter->opacity());
        QVector<QLineF> shifted;
        shifted.reserve(lines.size());
        // From y = 1 to 2 the body fills row 1, and square caps spill into rows 0 and 2. Flat caps
        // leave those two rows empty.
        for (const QLineF &line : lines)
            shifted << QLineF(line.x1(), 1.0, line.x2(), 2.0);
        s.drawLines(shifted);
    }
    // The bottom cap goes to the last row, the body row to every row
    // between: one picture the lanes' height laid over them as it is.
    const size_t bytes = size_t(width) * sizeof(QRgb);
    // The bottom cap has to move first, because the loop overwrites row 2. With 62 rows, row 2
    // goes to row 61 and then rows 2 to 60 receive the body. With 3 rows the strip is already
    // complete.
    if (rows > 3) {
        std::memcpy(strip.scanLine(rows - 1), strip.constScanLine(2), bytes);
        for (int y = 2; y < rows - 1; ++y)
            std::memcpy(strip.scanLine(y), strip.constScanLine(1), bytes);
    }
    const qreal opacity = painter->opacity();
    painter->setOpacity(1.0);
    painter->drawImage(QPoint(0, t - 1), strip, QRect(0, 0, width, rows));
    painter->setOpacity(opacity);
    return true;
}

// The separators of the lanes: horizontal lines of one length, a whole
// number of pixels apart. Each covers its rows alike, so one of them is
// drawn into a strip of the rows it touches and the strip is laid over at
// every separator: the pixels the lines drawn one by one would give.
// Returns false where that does not hold; the caller then draws the lines.
bool blockStripRows(QPainter *painter, const QVector<QLineF> &lines)
{
    QPaintDevice *device = painter->device();
    // An empty list is turned away too, since first() below needs an element.
    if (lines.isEmpty() || !device || !painter->transform().isIdentity() || device->devicePixelRatioF() != 1.0
        || !painter->testRenderHint(QPainter::Antialiasing)
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QPen pen = painter->pen();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.widthF() <= 0.0 || pen.widthF() > 4.0
        || (pen.capStyle() != Qt::SquareCap && pen.capStyle() != Qt::FlatCap))
        return false;
    const QLineF &first = lines.first();
    // A whole-pixel distance means the same fraction of y and so the same coverage: lines at 20.5
    // and 60.5 can share a strip, lines at 20.5 and 61 cannot.
    for (const QLineF &line : lines)
        if (line.y1() != line.y2() || line.x1() != first.x1() || line.x2() != first.x2()
            || !blockWhole(line.y1() - first.y1()))
            return false;
    const int width = device->width();
    if (width <= 0)
        return true;
    const double half = pen.widthF() / 2;
    // The strip spans the pixel rows the pen touches. A pen 1 wide at y = 20.5 gives from = 20 and
    // one row; at y = 20 it gives from = 19 and two rows, each half covered.
    const int from = int(std::floor(first.y1() - half));
    const int rows = int(std::ceil(first.y1() + half)) - from;
    static KeptStrips<4> kept;
    StripKey key;
    key.width = width;
    key.rows = rows;
    key.pen = pen;
    key.opacity = painter->opacity();
    key.hints = painter->renderHints();
    // The y is stored relative to the strip, so separators at another height with the same
    // fraction still find it.
    key.at = {first.x1(), first.x2(), first.y1() - from};
    bool fresh = false;
    QImage &strip = kept.take(key, fresh);
    if (fresh) {
        for (int y = 0; y < rows; ++y)
            std::fill_n(reinterpret_cast<QRgb *>(strip.scanLine(y)), width, QRgb(0));
        {
            QPainter s(&strip);
            s.setRenderHints(painter->renderHints());
            s.setPen(pen);
            s.setOpacity(painter->opacity());
            const double y = first.y1() - from;
            s.drawLine(QLineF(first.x1(), y, first.x2(), y));
        }
    }
    const qreal opacity = painter->opacity();
    painter->setOpacity(1.0);
    // The distances are whole numbers, so rounding loses nothing. With the first line at 20 and
    // from = 19, a line at 60 lands at 59.
    for (const QLineF &line : lines)
        painter->drawImage(QPoint(0, from + int(std::lround(line.y1() - first.y1()))), strip,
                           QRect(0, 0, width, rows));
    painter->setOpacity(opacity);
    return true;
}

} // namespace

// Neither pointer is deleted by this class. The manager may be null: metrics and lengths are then
// 0 and partRect returns empty rectangles.
QtTimeLineBlock::QtTimeLineBlock(QtTimeLineGenericManager *manager, QtTimeLine *row)
    : m_manager(manager), m_row(row)
{
    m_loopHandlesEnabled = false;
    m_loopCount = 1.0f;
    applyStyle();
}

QtTimeLineBlock::~QtTimeLineBlock()
{
    // The block owns the editors still in its list; one removed through takeAutomation belongs to
    // whoever took it.
    qDeleteAll(m_automations);
}

double QtTimeLineBlock::metricValue(int index) const
{
    return m_manager ? m_manager->metric(index) : 0.0;
}

// Passing false asks for a span of time. Callers that need a position pass true and add m_area.x()
// themselves.
double QtTimeLineBlock::length(const VEXTime &time) const
{
    return m_manager ? m_manager->timeToX(time, false) : 0.0;
}

void QtTimeLineBlock::setRowGeometry(const QRectF &area, double blockHeight, double laneHeight, double headerWidth,
                                     bool folded)
{
    // The row hands its geometry over at every refresh, and a scrolled list
    // only moves it: the block is drawn again only when its shape changes.
    if (area == m_area && blockHeight == m_blockHeight && laneHeight == m_laneHeight &&
        headerWidth == m_headerWidth && folded == m_folded)
        return;
    const bool reshaped = area.size() != m_area.size() || blockHeight != m_blockHeight ||
                          laneHeight != m_laneHeight || headerWidth != m_headerWidth || folded != m_folded;
    m_area = area;
    m_blockHeight = blockHeight;
    m_laneHeight = laneHeight;
    m_headerWidth = headerWidth;
    m_folded = folded;
    // laneRect reads the fields stored above, so the editors come last. They are moved even when
    // only the position changed, because their rectangles are in the row's coordinates.
    for (int i = 0; i < m_automations.size(); ++i)
        m_automations.at(i)->setRect(laneRect(i));
    if (reshaped)
        m_dirty = true;
}

// Lanes stack below the block band: with the area at y = 100, a band of 40 and lanes of 30, lane 1
// starts at 170. If the block lies outside the row's area, its column has zero size and so the
// lanes have zero width.
QRectF QtTimeLineBlock::laneRect(int lane) const
{
    const QRectF column = partRect(ColumnPart);
    return QRectF(column.x(), m_area.y() + m_blockHeight + lane * m_laneHeight, column.width(), m_laneHeight);
}

// Counts from 1. A column 300 wide with a count of 2.5 has a period of 120, so an offset of 130 is
// in loop 2, and 250, past the last full loop, gives 3. Counts below 1 give 1.
int QtTimeLineBlock::loopIndexAt(const QPoint &pos)
{
    if (m_loopCount < 1.0f)
        return 1;
    const QRectF column = partRect(ColumnPart);
    const double period = column.width() / m_loopCount;
    for (int i = 1; i <= int(m_loopCount); ++i)
        if (period * i >= pos.x() - column.x())
            return i;
    return int(m_loopCount) + 1;
}

// Returns the count held before the call, whether or not it changed.
float QtTimeLineBlock::setLoopCount(float count)
{
    const float old = m_loopCount;
    if (count != old) {
        m_loopCount = count;
        m_dirty = true;
    }
    return old;
}

// keyPointsEdited passes the lane's id and the complete new list of points; this body stores
// neither.
void QtTimeLineBlock::commitKeyPoints(int, const QList<AutomationKeyPoint> &) {}

// Receives the current value, the editor's minimum and maximum and a point beside the key point.
// This body asks nothing and gives the value back unchanged.
double QtTimeLineBlock::promptValue(double value, double, double, const QPoint &)
{
    return value;
}

bool QtTimeLineBlock::draw(QPainter *, const QRectF &)
{
    return true;
}

// A fade drag changes the value through this setter on every move, so the view shows it at once;
// commitFades is called only at the release.
void QtTimeLineBlock::setFadeIn(const VEXTime &time)
{
    if (time == m_fadeIn)
        return;
    m_fadeIn = time;
    m_dirty = true;
}

void QtTimeLineBlock::setFadeOut(const VEXTime &time)
{
    if (time == m_fadeOut)
        return;
    m_fadeOut = time;
    m_dirty = true;
}

void QtTimeLineBlock::setMuted(bool on)
{
    if (on == m_muted)
        return;
    m_muted = on;
    m_dirty = true;
}

void QtTimeLineBlock::setStart(const VEXTime &time)
{
    if (time == m_start)
        return;
    m_start = time;
    m_dirty = true;
}

void QtTimeLineBlock::setDuration(const VEXTime &time)
{
    // Only msecs() is compared, so times that differ in nothing else count as equal and the old
    // one is kept.
    if (time.msecs() == m_duration.msecs())
        return;
    m_duration = time;
    m_dirty = true;
}

// Rectangles are in the same coordinates as m_area and come from the cached times, so they follow
// a running fade drag before the model does. The index matters for LoopMarkerPart alone. Without a
// manager, or for an unknown part, the result is empty.
QRectF QtTimeLineBlock::partRect(int part, int index) const
{
    if (!m_manager)
        return QRectF();
    const double header = metricValue(14);
    const double handle = metricValue(21);
    const double x = m_area.x() + m_manager->timeToX(m_start, true);
    const double w = length(m_duration);
    const double body = m_blockHeight - header;
    QRectF r;
    switch (part) {
    case ColumnPart:
        r = QRectF(x, m_area.y(), w, m_area.height());
        break;
    case BlockAreaPart:
        r = QRectF(x, m_area.y(), w, m_blockHeight);
        break;
    case BodyPart:
        r = QRectF(x, m_area.y() + header, w, body);
        break;
    case FadeInPart:
        r = QRectF(x, m_area.y() + header, length(m_fadeIn), body);
        break;
    case FadeInHandlePart: {
        const double right = x + length(m_fadeIn);
        // The handle sits inside the end of the fade but never left of the block. With x = 100 and
        // a handle of 8, a fade 30 wide puts it at 122 to 130, and no fade at 100 to 108, so it
        // can still be grabbed.
        r = QRectF(std::max(right - handle, x), m_area.y() + header, handle, body);
        break;
    }
    case FadeOutPart:
        r = QRectF(m_area.x() + m_manager->timeToX(VEXTime::fromMSecs(m_start.msecs() + m_duration.msecs() - m_fadeOut.msecs()), true), m_area.y() + header,
                   length(m_fadeOut), body);
        break;
    case FadeOutHandlePart: {
        const double left = m_area.x() + m_manager->timeToX(VEXTime::fromMSecs(m_start.msecs() + m_duration.msecs() - m_fadeOut.msecs()), true);
        const double right = left + length(m_fadeOut);
        // Mirror of the fade-in handle: for a block ending at 400 and a handle of 8, a fade 30
        // wide gives 370 to 378, and no fade gives 392 to 400.
        r = QRectF(std::min(left, right - handle), m_area.y() + header, handle, body);
        break;
    }
    case LoopMarkerPart: {
        const double marker = metricValue(17);
        const double period = length(m_contentLength);
        // Periods narrower than a marker have no marker rectangles. The test for a positive
        // content length also has to stand before the modulo below.
        if (period < marker || m_contentLength.msecs() <= 0)
            return QRectF();
        // An offset beyond the content wraps round: 9000 into content of 4000 counts as 1000.
        // Marker 0 is then centred 1000 before the block's start and marker 1 is 3000 after it.
        const VEXTime offset = VEXTime::fromMSecs(m_contentOffset.msecs() % m_contentLength.msecs());
        r = QRectF(x + index * period - length(offset) - marker / 2, m_area.y(), marker, header);
        break;
    }
    case CornerPart: {
        const double side = metricValue(5);
        const double inset = metricValue(8);
        r = QRectF(x + w - side - inset, m_area.y() + inset, side, side);
        break;
    }
    default:
        return QRectF();
    }
    // A part outside the row, or one without width such as a fade of zero, keeps its position but
    // gets size zero. Hit tests on it fail, while callers that need only the corner can still use
    // it.
    if (!r.intersects(m_area))
        return QRectF(r.topLeft(), QSizeF(0, 0));
    return r;
}

// Allows every zone. updateHover asks this before it offers a resize or a fade, and a refused edge
// becomes ForbiddenZone.
bool QtTimeLineBlock::canEdit(int) const
{
    return true;
}

bool QtTimeLineBlock::keyPressed(QKeyEvent *)
{
    return false;
}

void QtTimeLineBlock::contextMenu(QContextMenuEvent *)
{
    // With the flag cleared, the moves that follow are treated as hovering and not as the drag the
    // press had begun.
    m_dragging = false;
}

// Keeps only the pointer and restyles; the new block's times arrive with the next syncFromModel.
void QtTimeLineBlock::setModelBlock(CTimeLineBlock *block)
{
    if (block == m_modelBlock)
        return;
    m_modelBlock = block;
    applyStyle();
}

bool QtTimeLineBlock::syncFromModel()
{
    // Copying now would overwrite the fades being dragged. The answer is false even if m_dirty is
    // set, and the flag stays set for a later call.
    if (m_leftPressed)
        return false;
    // With no model, or in a gesture of another button, nothing is copied, but a redraw that is
    // already due is still reported.
    if (m_dragging || !m_modelBlock)
        return m_dirty;
    setLoopCount(m_modelBlock->loopCount());
    setDuration(m_modelBlock->duration());
    setStart(m_modelBlock->start());
    // Fades are capped at the block's length: a fade of 5000 on a block of 3000 is held as 3000.
    // That keeps both fade rectangles within the block.
    const VEXTime d = m_modelBlock->duration();
    setFadeIn(std::min(m_modelBlock->fadeIn(), d, [](const VEXTime &a, const VEXTime &b) { return a < b; }));
    setFadeOut(std::min(m_modelBlock->fadeOut(), d, [](const VEXTime &a, const VEXTime &b) { return a < b; }));
    setMuted(m_modelBlock->timeLine() && m_modelBlock->timeLine()->isMuted());
    // Content length and offset are compared here because they have no setter that would raise
    // m_dirty.
    const VEXTime content = VEXTime::fromMSecs(m_modelBlock->contentDuration());
    if (content != m_contentLength) {
        m_contentLength = content;
        m_dirty = true;
    }
    if (m_modelBlock->position() != m_contentOffset) {
        m_contentOffset = m_modelBlock->position();
        m_dirty = true;
    }
    return m_dirty;
}

void QtTimeLineBlock::drawBackground(QPainter *painter, const QRectF &rect)
{
    const double radius = metricValue(10);
    const double header = metricValue(14);
    const QColor body = m_muted ? QColor(Qt::transparent) : m_bodyColor;
    painter->setPen(Qt::NoPen);
    painter->setBrush(body);
    QtBlockShape::fillBackground(painter, rect, radius, header, m_muted ? m_mutedColor : m_headerColor, body);
    drawBackgroundContent(painter, rect);
}

// Picks its colours just as drawBackground does, so a change to one has to be made in the other.
// drawBackgroundContent is not part of this picture.
QImage QtTimeLineBlock::backgroundPicture(const QSize &size, double dpr, const QRectF &rect) const
{
    const QColor body = m_muted ? QColor(Qt::transparent) : m_bodyColor;
    return QtBlockShape::background(size, dpr, rect, metricValue(10), metricValue(14),
                                    m_muted ? m_mutedColor : m_headerColor, body);
}

void QtTimeLineBlock::drawBackgroundContent(QPainter *, const QRectF &) {}

void QtTimeLineBlock::drawName(QPainter *painter, const QRectF &, float)
{
    QFont font = painter->font();
    // The font is replaced only when its size differs. The lower bound of 1 is there because Qt
    // does not accept a pixel size of zero.
    if (font.pixelSize() != int(metricValue(13))) {
        font.setPixelSize(std::max(1, int(metricValue(13))));
        painter->setFont(font);
    }
    painter->setPen(m_muted ? m_borderColor : m_nameColor);
    m_nameLine.draw(painter, m_nameRect, 0, m_nameText);
}

// Sizes its font the way drawName does, but the time keeps its colour when the block is muted.
void QtTimeLineBlock::drawTime(QPainter *painter, const QRectF &, float)
{
    QFont font = painter->font();
    if (font.pixelSize() != int(metricValue(15))) {
        font.setPixelSize(std::max(1, int(metricValue(15))));
        painter->setFont(font);
    }
    painter->setPen(m_timeColor);
    m_timeLine.draw(painter, m_timeRect, 0, m_timeText);
}

void QtTimeLineBlock::drawGrid(QPainter *painter, const QRectF &rect, float clipOffset)
{
    const QRectF lanes(rect.x(), rect.y() + m_blockHeight, rect.width(), rect.height() - m_blockHeight);
    if (lanes.height() <= 0 || !m_manager)
        return;
    double step = 0.0;
    int count = 0;
    // A negative result or a step of zero means there is no grid to draw; fmod below also needs a
    // step other than zero.
    if (m_manager->currentScale(step, count) < 0 || step <= 0.0)
        return;
    // How far the block's start lies past a grid line. With a start of 2300, a grid offset of 0
    // and a step of 1000 it is 300: the first line falls 300 left of the block and the next one
    // 700 into it. A start before the offset gives a negative phase, which moves the first line
    // right.
    const double phase = std::fmod(double(m_start.msecs() - m_manager->gridOffset()), step);
    const double px = length(VEXTime::fromMSecs(int(step)));
    // The loop below advances by px and would not end with zero, which a step below 1 can give
    // once it is cut to an integer.
    if (px <= 0.0)
        return;
    const double margin = metricValue(17);
    // A solid pen 1 wide with Qt's default square cap meets what blockStripLines asks of a pen.
    painter->setPen(QPen(m_bodyColor.darker(200), 1));
    painter->setOpacity(0.25);
    QVector<QLineF> lines;
    for (double x = clipOffset - length(VEXTime::fromMSecs(int(phase))); x < lanes.width() + margin; x += px)
        if (x > -margin)
            lines << QLineF(QPointF(lanes.x() + x, lanes.top()), QPointF(lanes.x() + x, lanes.bottom()));
    // The lines never overlap, so drawn together they blend as one by one.
    if (!lines.isEmpty() && !blockStripLines(painter, lines, lanes.top(), lanes.bottom()))
        painter->drawLines(lines);
    // Opacity is left at 1.0 whatever it was on entry, so a caller that paints with another value
    // has to set it again.
    painter->setOpacity(1.0);
}

void QtTimeLineBlock::drawAutomations(QPainter *painter, const QRectF &rect, float clipOffset)
{
    if (m_folded)
        return;
    const QPointF origin = partRect(ColumnPart).topLeft();
    // Editor rectangles are in the row's coordinates: subtracting the column's corner and adding
    // the target's moves them into the picture. An editor at (500, 140) in a column at (500, 100)
    // is painted 40 below the target's top.
    for (QtAutomation *editor : qAsConst(m_automations)) {
        QRectF target = editor->rect().translated(-origin);
        target.setWidth(std::min(target.width(), rect.width()));
        editor->paint(painter, target.translated(rect.topLeft()), clipOffset);
    }
}

void QtTimeLineBlock::drawFade(QPainter *painter, const QRectF &rect, float clipOffset)
{
    if (m_fadeIn.msecs() == 0 && m_fadeOut.msecs() == 0)
        return;
    const double border = metricValue(9);
    const QRectF body = partRect(BodyPart);
    const QRectF band(rect.topLeft() + QPointF(0, metricValue(14)),
                      QSizeF(body.width(), body.height() - (metricValue(8) + border)));
    // Both widths are shortened by the border, which is why a fade is painted only when it is
    // longer than the border; otherwise the width would be zero or negative.
    const QRectF in(band.left() + clipOffset + border, band.top(), length(m_fadeIn) - border, band.height());
    const QRectF out(band.right() + clipOffset - length(m_fadeOut), band.top(), length(m_fadeOut) - border,
                     band.height());
    painter->setPen(Qt::NoPen);
    // The shaded triangle lies above the line that rises from the lower left to the upper right,
    // and its colour fades out towards the lower right.
    if (length(m_fadeIn) > border) {
        QLinearGradient gradient(in.topLeft(), in.bottomRight());
        gradient.setColorAt(0, m_headerColor);
        gradient.setColorAt(1, Qt::transparent);
        painter->setBrush(gradient);
        painter->drawPolygon(QPolygonF({in.topLeft(), in.topRight(), in.bottomLeft()}));
    }
    if (length(m_fadeOut) > border) {
        QLinearGradient gradient(out.bottomLeft(), out.topRight());
        gradient.setColorAt(0, Qt::transparent);
        gradient.setColorAt(1, m_headerColor);
        painter->setBrush(gradient);
        painter->drawPolygon(QPolygonF({out.topLeft(), out.topRight(), out.bottomRight()}));
    }
    painter->setBrush(Qt::NoBrush);
    const double penWidth = metricValue(20);
    painter->setPen(QPen(m_fadeLineColor, penWidth));
    if (length(m_fadeIn) > border)
        painter->drawLine(in.bottomLeft(), in.topRight());
    if (length(m_fadeOut) > border)
        painter->drawLine(out.topLeft(), out.bottomRight());
    // Marks the edge of the fade whose handle is in use. mouseMove also sets m_dragPart while
    // hovering, so the mark appears before any button is pressed.
    if (m_dragPart == 5)
        painter->drawLine(QPointF(in.right() - penWidth / 2, in.top()), QPointF(in.right() - penWidth / 2, in.bottom()));
    if (m_dragPart == 7)
        painter->drawLine(QPointF(out.left() + penWidth / 2, out.top()),
                          QPointF(out.left() + penWidth / 2, out.bottom()));
}

void QtTimeLineBlock::drawSeparators(QPainter *painter, const QRectF &rect)
{
    if (m_folded || !m_manager)
        return;
    painter->setPen(QPen(m_manager->color(30), metricValue(31)));
    const double border = metricValue(9);
    // One line lies above the first lane and one near the end of each lane. With a band of 40,
    // metricValue(8) of 2 and two lanes of 30, they lie at 38, 68 and 98 below the top.
    double y = rect.y() + m_blockHeight - metricValue(8);
    QVector<QLineF> lines;
    lines.reserve(m_automations.size() + 1);
    for (int i = 0; i <= m_automations.size(); ++i, y += m_laneHeight)
        lines << QLineF(QPointF(rect.x() + border, y), QPointF(rect.right() - border, y));
    if (!blockStripRows(painter, lines))
        painter->drawLines(lines);
}

void QtTimeLineBlock::drawBorder(QPainter *painter, const QRectF &rect, float clipOffset)
{
    const double border = metricValue(9);
    const double radius = metricValue(10);
    const QRectF column = partRect(ColumnPart);
    // Where the block runs on beyond the painted piece, that side is pushed out by the border's
    // width, so no border line suggests that the block ends there.
    const double left = clipOffset < 0 ? rect.x() - border : rect.x();
    const double right = column.right() > m_area.right() ? rect.right() + border : rect.right();
    const QPen pen(m_selected ? m_selectedBorderColor : m_borderColor, m_selected ? 2 * border : border,
                   Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
    QtBlockShape::stroke(painter, QRectF(QPointF(left, rect.top()), QPointF(right, rect.bottom())), radius, pen);
}

void QtTimeLineBlock::drawLoops(QPainter *painter, const QRectF &rect, float clipOffset)
{
    if (m_contentLength.msecs() <= 0)
        return;
    const double period = length(m_contentLength);
    const double marker = metricValue(17);
    const double barHeight = metricValue(9) / 2 + metricValue(18);
    const QColor color = m_selected ? m_selectedBorderColor : m_loopMarkerColor;
    // Markers would run into each other when a loop is narrower than one, so none are drawn.
    if (period < marker && m_loopAllowed)
        return;
    painter->setPen(color);
    painter->setBrush(color);
    // A period narrower than a marker gets here only when looping is not allowed. In that case, or
    // when the block starts at or past the end of its content, the bar covers the full width.
    if (period < marker || (!m_loopAllowed && m_contentOffset >= m_contentLength)) {
        painter->drawRect(QRectF(0, 0, partRect(BlockAreaPart).width(), barHeight));
        return;
    }
    const double originX = m_area.x() + m_manager->timeToX(m_start, true);
    // Runs one past the loop count because a content offset shifts the markers left: a count of 2
    // tries markers 0 to 3.
    for (int i = 0; i <= m_loopCount + 1; ++i) {
        const QRectF r = partRect(LoopMarkerPart, i);
        // partRect answers in the row's coordinates, so the block's origin is taken off. Only the
        // position is used, which stays valid for a marker outside the row, where the size is
        // zero.
        const QPointF at(r.x() - originX + clipOffset, r.y() - m_area.y() + metricValue(9) / 2);
        painter->drawPixmap(at, m_selected ? m_selectedLoopMarker : m_loopMarker);
        // Marker 1 is the first end of the content. Without looping the bar starts at its centre,
        // and no later markers follow.
        if (!m_loopAllowed && i == 1) {
            painter->drawRect(QRectF(at.x() + marker / 2, at.y(), rect.width(), barHeight));
            break;
        }
    }
}

void QtTimeLineBlock::drawSelectRect(QPainter *painter, const QRectF &, float clipOffset)
{
    if (!m_rubberBand || !m_manager)
        return;
    const QRectF column = partRect(ColumnPart);
    // The anchor is worked out again from the press time, so that corner stays on its moment when
    // the view scrolls. mouseRelease uses the same anchor, which keeps the selection equal to the
    // band shown.
    const double anchorX = m_area.x() + m_manager->timeToX(m_pressTime, true);
    const QRectF band = QRectF(QPointF(anchorX - column.x() + clipOffset, m_rubberStart.y() - column.y()),
                               QPointF(m_rubberEnd.x() - column.x() + clipOffset, m_rubberEnd.y() - column.y()))
                            .normalized();
    painter->setPen(QPen(m_manager->color(57), metricValue(42), Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(m_manager->color(56));
    painter->drawRect(band);
}

// mouseRelease hands over both final fades. This body stores nothing, so the next syncFromModel
// sets the fades back to the model's.
void QtTimeLineBlock::commitFades(const VEXTime &, const VEXTime &) {}

void QtTimeLineBlock::commitLoopCount(float) {}

double QtTimeLineBlock::defaultAutomationValue(int lane) const
{
    return m_modelBlock ? m_modelBlock->subLineDefault(lane) : 0.0;
}

void QtTimeLineBlock::styleAutomation(QtAutomation *editor)
{
    SAutomationStyle style;
    style.lineColor = m_automationColor1;
    style.highlightColor = m_automationColor2;
    // Marker borders take the block's own background, which depends on the selection; setSelected
    // therefore calls this again for its editors.
    const QColor background = m_selected ? m_selectedBodyColor : m_bodyColor;
    style.markerBorderColor = background;
    style.highlightMarkerBorderColor = background;
    style.markerShape = 1;
    style.defaultTransition = 0;
    style.markerSize = float(metricValue(22));
    style.markerPenWidth = float(metricValue(23));
    style.lineWidth = float(metricValue(24));
    style.outlineWidth = float(metricValue(25));
    editor->setStyle(style);
    editor->setMargins(style.markerSize / 2, style.markerSize / 2);
}

void QtTimeLineBlock::buildLoopMarkers()
{
    const double w = metricValue(17);
    const double h = metricValue(14);
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    auto make = [&](const QColor &color) {
        // The size is in device pixels while painting stays in logical units: w = 9 and h = 14 at
        // a ratio of 2 give 20 by 28 pixels. The extra unit of width leaves room for the outline,
        // and the lower bound of 1 avoids an empty pixmap when the metrics are 0.
        QPixmap image(std::max(1, int((w + 1) * ratio)), std::max(1, int(h * ratio)));
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(color, 1));
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(w, 0), QPointF(w / 2, metricValue(18))}));
        return image;
    };
    m_loopMarker = make(m_loopMarkerColor);
    m_selectedLoopMarker = make(m_selectedBorderColor);
}

void QtTimeLineBlock::applyStyle()
{
    m_blockColor = QColor();
    m_selectedBodyColor = QColor();
    m_mutedColor = QColor(100, 100, 100, 100);
    if (m_manager) {
        m_headerColor = m_manager->color(32);
        m_borderColor = m_manager->color(35);
        m_selectedBorderColor = m_manager->color(36);
        m_nameColor = m_manager->color(38);
        m_timeColor = m_manager->color(39);
        m_loopMarkerColor = m_manager->color(40);
        m_fadeLineColor = m_manager->color(41);
        m_automationColor1 = m_manager->color(42);
        m_automationColor2 = m_manager->color(43);
    }
    // The smallest width in pixels that dragMove reports when either edge is dragged.
    m_minimumWidth = 10.0f;
    // The marker pixmaps have their colours painted in, so they are built after the colours are
    // read.
    buildLoopMarkers();
    m_dirty = true;
}

// Turns an edit made in a lane's editor into a complete new point list for the model. The indexes
// address both the editor's points and the model's, so the two must be in the same order.
void QtTimeLineBlock::keyPointsEdited(QtAutomation *editor, int kind, const QList<int> &keyPointIndexes)
{
    const int lane = m_automations.indexOf(editor);
    if (lane < 0 || keyPointIndexes.isEmpty() || !m_modelBlock)
        return;
    // Translates the lane's place in the view into the model's id for it: with ids 4 and 7, lane 1
    // becomes 7. Without an entry the place itself serves as the id.
    const QList<int> laneIds = m_modelBlock->timeLine() ? m_modelBlock->timeLine()->subLineKinds() : QList<int>();
    const int laneId = lane < laneIds.size() ? laneIds.at(lane) : lane;
    double typed = 0.0;
    if (kind == 2 || kind == 3) {
        // Watches whether this view still exists. After the prompt, expired() has to be tested
        // before any member is read, which the order of the condition below ensures.
        const std::weak_ptr<char> alive = m_life;
        const CTimeLineBlock *model = m_modelBlock;
        const int first = keyPointIndexes.first();
        // pointRect is relative to the editor, so the editor's corner is added to get the row's
        // coordinates.
        const QPointF corner = editor->pointRect(first).bottomRight() + editor->rect().topLeft();
        typed = promptValue(editor->point(first).value, editor->minimum(), editor->maximum(), corner.toPoint());
        // The prompt's event loop may have refreshed this view, its editor
        // or its model block away: the edit then has nothing to apply to.
        if (alive.expired() || m_modelBlock != model || !m_automations.contains(editor))
            return;
    }
    const double d = m_modelBlock->duration().msecs();
    const double o = m_modelBlock->position().msecs();

    // The points are copied, so changing this list leaves the model untouched. A lane without an
    // automation line starts from an empty list.
    QList<AutomationKeyPoint> points;
    if (CTimeLineAutomation *line = m_modelBlock->automationLine(laneId))
        for (int i = 0; i < line->keyPointCount(); ++i)
            points.append(*line->keyPoint(i));

    // Goes from the last index to the first so that a removal does not shift those still to come:
    // to remove 1 and 3, 3 goes first.
    for (int i = editor->pointCount() - 1; i >= 0; --i) {
        if (!keyPointIndexes.contains(i))
            continue;
        const SAutomationPoint p = editor->point(i);
        // Editor positions are fractions of the block, model positions are content times. With a
        // duration of 4000 and an offset of 1000, position 0.25 becomes 2000.
        const float time = float(o + d * p.position);
        switch (kind) {
        // The editor already holds the new point and the model's list does not. The index is
        // capped at the list's size, which appends the point.
        case 0:
            points.insert(std::min(i, points.size()),
                          AutomationKeyPoint(float(p.value), time, AutomationKeyPoint::EditorLinear));
            break;
        case 1:
            if (i < points.size())
                points.removeAt(i);
            break;
        case 2:
        case 3:
            if (i < points.size()) {
                // The point is taken out, changed and put back at the same index, so whatever else
                // it carries is kept.
                AutomationKeyPoint k = points.takeAt(i);
                k.setValue(float(typed));
                points.insert(i, k);
            }
            break;
        case 4:
            if (i < points.size()) {
                AutomationKeyPoint k = points.takeAt(i);
                k.setPosition(time);
                k.setValue(float(p.value));
                points.insert(i, k);
            }
            break;
        case 5:
            if (i < points.size()) {
                AutomationKeyPoint k = points.takeAt(i);
                k.setTransition(p.transition);
                points.insert(i, k);
            }
            break;
        default:
            break;
        }
    }
    commitKeyPoints(laneId, points);
}

QPointF QtTimeLineBlock::snapPoint(const QPointF &point)
{
    if (!m_manager)
        return point;
    // Points come in relative to the column. With the column at 300 and the area at 100, a point
    // at x = 50 is 250 into the row, and the return value undoes the same shift.
    const QRectF column = partRect(ColumnPart);
    const double rowX = point.x() + column.x() - m_area.x();
    VEXTime t = m_manager->xToTime(rowX, true);
    // Grid snapping wins when both settings are on; frame snapping is tried only without it.
    if (m_manager->snapToGrid())
        t = m_manager->nearestGridTime(t, VEXTime(), VEXTime::fromMSecs(-1));
    else if (m_manager->snapToFrames())
        t = VEXTime::fromMSecs(t.msecs() / VEXTime::msecsPerTick * VEXTime::msecsPerTick);
    return QPointF(m_manager->timeToX(t, true) + m_area.x() - column.x(), point.y());
}

double QtTimeLineBlock::resizeEdge() const
{
    const double w = partRect(ColumnPart).width();
    // Narrow blocks get slimmer edges so that 30 pixels stay free for moving: if metricValue(49)
    // is 12, a width of 40 gives edges of 5. The edge never drops below twice the border, even
    // where that uses up the middle.
    return std::max(2 * metricValue(9), std::min(metricValue(49), (w - 30) * 0.5));
}

void QtTimeLineBlock::updateHover(const QPoint &pos)
{
    // Leaves the zone and the cursor as they were.
    if (!m_manager || !m_manager->isEditable())
        return;
    const QRectF area = partRect(BlockAreaPart);
    const QRectF column = partRect(ColumnPart);
    const double edge = resizeEdge();
    const QRectF left(area.x(), area.y(), edge, area.height());
    const QRectF right(area.right() - edge, area.y(), edge, area.height());
    const bool stretch = m_manager->stretchOnResize();
    // A fade handle can overlap a resize edge. Where canEdit allows fades, the handle wins in both
    // branches below.
    const bool onFade = canEdit(FadeZone)
        && (partRect(FadeInHandlePart).contains(pos) || partRect(FadeOutHandlePart).contains(pos));
    int cursor = m_manager->cursorShape();
    if (left.contains(pos) || right.contains(pos)) {
        const bool isLeft = left.contains(pos);
        if (onFade) {
            m_hoverZone = FadeZone;
            cursor = 8;
        } else if (isLeft) {
            m_hoverZone = canEdit(StartZone) ? StartZone : ForbiddenZone;
            cursor = canEdit(StartZone) ? (stretch ? 5 : 3) : 11;
        } else {
            m_hoverZone = canEdit(EndZone) ? EndZone : ForbiddenZone;
            cursor = canEdit(EndZone) ? (stretch ? 4 : 2) : 11;
        }
    } else if (!QRectF(column.x() + edge, column.y(), column.width() - 2 * edge, column.height()).contains(pos)) {
        m_hoverZone = NoZone;
        cursor = 0;
    } else {
        // The limit works out as the column's top plus the header's height, so the block is moved
        // by its header. Below it, the zone and the cursor change only over a fade handle.
        if (pos.y() <= column.top() + area.height() - partRect(BodyPart).height()) {
            m_hoverZone = MoveZone;
            cursor = m_dragging ? 7 : 6;
        }
        if (onFade) {
            m_hoverZone = FadeZone;
            cursor = 8;
        }
    }
    m_manager->setCursorShape(cursor);
}

int QtTimeLineBlock::loopMarkerAt(const QPointF &pos) const
{
    // Covers the same range as drawLoops. Markers outside the row have size zero and cannot match;
    // -1 means that none was hit.
    for (int i = 0; i <= m_loopCount + 1; ++i)
        if (partRect(LoopMarkerPart, i).contains(pos))
            return i;
    return -1;
}

bool QtTimeLineBlock::tooltipAt(const QPoint &pos, QString &text) const
{
    // The automation lanes get no tool tip from here. On every false return the text is left
    // untouched.
    if (!partRect(ColumnPart).contains(pos) || !partRect(BlockAreaPart).contains(pos))
        return false;
    auto tr = [this](const char *s) {
        return m_manager ? m_manager->translate(QString::fromLatin1(s)) : QString::fromLatin1(s);
    };
    if (partRect(FadeInHandlePart).contains(pos))
        text = tr("Fade In");
    else if (partRect(FadeOutHandlePart).contains(pos))
        text = tr("Fade Out");
    else if (m_modelBlock)
        text = m_modelBlock->infoText();
    else
        return false;
    return true;
}

void QtTimeLineBlock::setSelected(bool on)
{
    if (on == m_selected)
        return;
    m_selected = on;
    m_dirty = true;
    // Deselecting the block also drops the key points selected in its lanes, and the restyle picks
    // up the other background.
    for (QtAutomation *editor : qAsConst(m_automations)) {
        if (!on)
            editor->clearSelection();
        styleAutomation(editor);
    }
}

void QtTimeLineBlock::setVisible(bool on)
{
    if (on == m_visible)
        return;
    m_visible = on;
    m_dirty = true;
}

// Takes ownership of the editor. An index out of range appends it.
void QtTimeLineBlock::insertAutomation(QtAutomation *editor, int index)
{
    if (index < 0 || index > m_automations.size())
        index = m_automations.size();
    m_automations.insert(index, editor);
    styleAutomation(editor);
    editor->setNewPointOnCurve(true);
    editor->setTransitionsEditable(true);
    editor->setIconTransitionChooser(true);
    editor->setActive(true);
    // An editor inserted in the middle pushes the later lanes down, so all rectangles are set
    // again.
    for (int i = 0; i < m_automations.size(); ++i)
        m_automations.at(i)->setRect(laneRect(i));
    m_dirty = true;
}

// Ownership passes to the caller; a bad index gives null.
QtAutomation *QtTimeLineBlock::takeAutomation(int index)
{
    if (index < 0 || index >= m_automations.size())
        return nullptr;
    QtAutomation *editor = m_automations.takeAt(index);
    // Otherwise later mouse events would be sent to an editor that the block no longer holds.
    if (editor == m_activeAutomation)
        m_activeAutomation = nullptr;
    m_dirty = true;
    return editor;
}

QtAutomation *QtTimeLineBlock::automationAt(int index) const
{
    return index >= 0 && index < m_automations.size() ? m_automations.at(index) : nullptr;
}

bool QtTimeLineBlock::mousePress(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    m_dragPart = 0;
    m_dragging = false;
    m_dirty = true;
    // Holds off syncFromModel until the release. Only the left button on its own counts.
    m_leftPressed = event->buttons() == Qt::LeftButton;
    if (!partRect(ColumnPart).contains(pos))
        return false;
    m_dragging = true;
    m_pressPos = pos;
    m_loopCountAtPress = m_loopCount;
    if (!partRect(BlockAreaPart).contains(pos)) {
        m_dragPart = 8;
        return automationPress(event);
    }
    const bool onFadeIn = partRect(FadeInHandlePart).contains(pos);
    // On a short block the two handles can overlap; the fade-in handle then takes the press.
    const bool onFadeOut = !onFadeIn && partRect(FadeOutHandlePart).contains(pos);
    // The values of m_dragPart here: 0 is none, 2 the block band, 5 the fade-in handle, 7 the
    // fade-out handle and 8 the automation lanes.
    m_dragPart = onFadeIn ? 5 : (onFadeOut ? 7 : 2);
    if (event->button() != Qt::LeftButton)
        m_hoverZone = NoZone;
    updateHover(pos.toPoint());
    m_dragStarted = false;
    // Stored as a time because the pixel it stands on changes when the view scrolls. It anchors
    // the rubber band, the scroll correction and the fade drag.
    m_pressTime = m_manager ? m_manager->xToTime(pos.x() - m_headerWidth, true) : VEXTime();
    // In an unfolded block a press on the body starts a rubber band and one on the header a move.
    // A folded block starts no band, so its body can drag it too.
    if (!onFadeIn && !onFadeOut) {
        if (m_folded) {
            m_rubberBand = false;
        } else if (partRect(BodyPart).contains(pos)) {
            m_rubberBand = true;
            m_rubberStart = m_rubberEnd = pos;
        } else {
            m_rubberBand = false;
            m_rubberStart = m_rubberEnd = QPointF();
        }
    }
    // The press is reported through the return value, while the Qt event itself stays unaccepted.
    event->ignore();
    m_activeAutomation = nullptr;
    return true;
}

bool QtTimeLineBlock::automationPress(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    bool handled = false;
    for (QtAutomation *editor : qAsConst(m_automations)) {
        if (editor->rect().contains(pos)) {
            m_activeAutomation = editor;
            handled = editor->mousePress(event);
            // The editor has handled the press by now: if no key point is selected after it, the
            // press begins a rubber band, otherwise the editor's points are being dragged.
            m_rubberBand = editor->selection().isEmpty();
            if (m_rubberBand) {
                m_rubberStart = m_rubberEnd = pos;
                m_pressTime = m_manager ? m_manager->xToTime(pos.x() - m_headerWidth, true) : VEXTime();
            } else {
                m_rubberStart = m_rubberEnd = QPointF();
                m_pressTime = VEXTime();
                if (event->modifiers() == Qt::ShiftModifier && m_manager)
                    m_manager->setCursorShape(1);
            }
        } else {
            // Clears the other lanes, so after a press at most the lane under the pointer has a
            // selection.
            editor->clearSelection();
        }
    }
    if (!handled)
        m_activeAutomation = nullptr;
    return handled;
}

bool QtTimeLineBlock::mouseDoubleClick(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    m_dragging = true;
    m_pressPos = pos;
    // Stays set until mouseRelease, whereas m_dragging is cleared again at the end of this method.
    m_leftPressed = true;
    bool result = true;
    if (partRect(BlockAreaPart).contains(pos)) {
        m_dragPart = 2;
    } else {
        m_dragPart = 8;
        m_activeAutomation = nullptr;
        for (QtAutomation *editor : qAsConst(m_automations)) {
            if (editor->rect().contains(pos)) {
                m_activeAutomation = editor;
                if (m_manager)
                    m_manager->setCursorShape(0);
                result = editor->mouseDoubleClick(event);
                break;
            }
        }
    }
    m_dragging = false;
    return result;
}

bool QtTimeLineBlock::mouseMove(QMouseEvent *event)
{
    m_dirty = true;
    const QPointF pos = event->localPos();
    if (m_dragging) {
        // A rubber band begun on the body has m_dragPart 2 as well, so it is tested first;
        // otherwise it would move the block.
        if (!m_rubberBand && (m_dragPart == 2 || m_dragPart == 5 || m_dragPart == 7))
            return dragMove(event);
        return automationMove(event);
    }
    // Without a press this only tracks what is under the pointer. Setting m_dragPart lets drawFade
    // mark the handle, and dragMove then just updates the cursor.
    if (partRect(BlockAreaPart).contains(pos)) {
        if (partRect(FadeInHandlePart).contains(pos)) {
            m_dragPart = 5;
        } else if (partRect(FadeOutHandlePart).contains(pos)) {
            m_dragPart = 7;
        } else {
            m_hoveredLoopMarker = loopMarkerAt(pos);
            m_dragPart = 2;
        }
        return dragMove(event);
    }
    m_dragPart = 8;
    return automationMove(event);
}

bool QtTimeLineBlock::dragMove(QMouseEvent *event)
{
    const QPoint pos = event->localPos().toPoint();
    if (!m_dragging) {
        if (event->buttons() != Qt::NoButton)
            return false;
        updateHover(pos);
        // Hovering over the header shows the move cursor but does not keep the zone; a press sets
        // it afresh through updateHover.
        if (m_hoverZone == MoveZone)
            m_hoverZone = NoZone;
        return false;
    }
    if (m_hoverZone == NoZone)
        updateHover(pos);
    if (!blockLeftOnly(event) || !m_manager)
        return false;
    // Small jitters of a click are not a drag. Once m_dragStarted is set the test no longer
    // applies, so a block can be dragged back to where it began.
    if (!m_dragStarted && (event->localPos() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return false;
    const QRectF column = partRect(ColumnPart);
    // The view may have scrolled since the press: keep the ghost under the
    // pointer by adding how far the press time moved on screen.
    const VEXTime nowUnderPress = m_manager->xToTime(m_pressPos.x() - m_headerWidth, true);
    // If the pressed time was at 500 pixels and the pressed spot now shows a time at 600, the view
    // has moved by 100 and the ghost follows by the same amount.
    const double scroll = m_manager->timeToX(nowUnderPress, false) - m_manager->timeToX(m_pressTime, false);
    switch (m_hoverZone) {
    case MoveZone: {
        m_dragStarted = true;
        // The rectangle's corner is the distance from the block's present place, not a position in
        // the row; its size is the block's own.
        const QPointF offset = event->localPos() - m_pressPos + QPointF(scroll, 0);
        if (m_editingCallBack)
            m_editingCallBack->blockEditing(this, QRect(offset.toPoint(), column.size().toSize()), pos, m_hoverZone);
        break;
    }
    case EndZone: {
        m_dragStarted = true;
        // The left edge stays put, so the new width is the pointer's distance from it, held to the
        // minimum.
        const double width = std::max(double(m_minimumWidth), event->localPos().x() - column.x());
        if (m_editingCallBack)
            m_editingCallBack->blockEditing(this, QRect(0, 0, int(width), int(column.height())), pos, m_hoverZone);
        break;
    }
    case StartZone: {
        const double dx = event->localPos().x() - m_pressPos.x();
        const double left = dx + scroll;
        // A left edge that would fall below x = 0 is not reported, so the last ghost stands.
        if (column.x() + left >= 0) {
            m_dragStarted = true;
            // Dragging the left edge right by 30 shortens a column of 200 to 170, and left by 30
            // widens it to 230.
            const double width = std::max(column.width() - dx, double(m_minimumWidth));
            if (m_editingCallBack)
                m_editingCallBack->blockEditing(this, QRect(int(left), 0, int(width), int(column.height())), pos,
                                                m_hoverZone);
        }
        break;
    }
    case FadeZone: {
        VEXTime t = m_pressTime + m_manager->xToTime(event->localPos().x() - m_pressPos.x(), false);
        const VEXTime end = m_start + m_duration;
        // Keeps the boundary between the block's start and end, so a fade is neither negative nor
        // longer than the block. For a block from 1000 to 5000, t = 1800 gives a fade-in of 800
        // and t = 4200 a fade-out of 800.
        auto clamp = [&](const VEXTime &v) { return v < m_start ? m_start : (end < v ? end : v); };
        if (m_dragPart == 5) {
            if (m_manager->snapToGrid() && m_start < t)
                t = m_manager->nearestGridTime(t, m_start, end);
            t = clamp(t);
            setFadeIn(VEXTime::fromMSecs(t.msecs() - m_start.msecs()));
        } else {
            if (m_manager->snapToGrid() && t < end)
                t = m_manager->nearestGridTime(t, m_start, end);
            t = clamp(t);
            setFadeOut(VEXTime::fromMSecs(end.msecs() - t.msecs()));
        }
        break;
    }
    default:
        break;
    }
    event->accept();
    return true;
}

bool QtTimeLineBlock::automationMove(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    // Only the far corner is tracked during the drag; the points are selected at the release.
    if (m_rubberBand) {
        m_rubberEnd = pos;
        return true;
    }
    // The pressed editor keeps receiving moves even when the pointer leaves its lane.
    if (m_activeAutomation)
        return m_activeAutomation->mouseMove(event);
    const int loop = loopIndexAt(pos.toPoint());
    if (loop != m_currentLoop)
        setCurrentLoop(loop);
    for (QtAutomation *editor : qAsConst(m_automations)) {
        if (editor->rect().contains(pos))
            editor->mouseMove(event);
        else
            editor->pointerLeft();
    }
    return false;
}

bool QtTimeLineBlock::mouseRelease(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    auto endGesture = [&] {
        m_leftPressed = false;
        m_dirty = true;
        m_dragging = false;
        m_dragPart = 0;
        m_hoveredLoopMarker = loopMarkerAt(pos);
    };
    if (!m_rubberBand && m_dragPart == 2) {
        endGesture();
        // updateHover rewrites m_hoverZone, so the zone the drag ran in is saved first.
        const int zone = m_hoverZone;
        updateHover(pos.toPoint());
        // Also sent after a plain click, as m_dragStarted is not consulted. The copy flag needs
        // Ctrl alone, without other modifiers. The gesture has been ended before this, so a
        // syncFromModel from the receiver is no longer held off.
        if (m_editingCallBack)
            m_editingCallBack->blockEdited(this, zone, event->modifiers() == Qt::ControlModifier);
        return true;
    }
    if (!m_rubberBand && (m_dragPart == 5 || m_dragPart == 7)) {
        // Ending the gesture first lets a refresh caused by commitFades copy the model's values
        // again.
        endGesture();
        commitFades(m_fadeIn, m_fadeOut);
        updateHover(pos.toPoint());
        return true;
    }
    if (m_activeAutomation) {
        m_leftPressed = false;
        m_dirty = true;
        if (m_manager)
            m_manager->setCursorShape(0);
        QtAutomation *editor = m_activeAutomation;
        const bool result = editor->mouseRelease(event);
        // With a rubber band open the release goes on below, since the band still has to select
        // its points.
        if (!m_rubberBand) {
            m_dragging = false;
            m_dragPart = 0;
            return result;
        }
    }
    if (m_rubberBand && m_manager) {
        const QRectF column = partRect(ColumnPart);
        const QPointF anchor(m_area.x() + m_manager->timeToX(m_pressTime, true), m_rubberStart.y());
        const QRectF band = QRectF(anchor, m_rubberEnd).normalized().translated(-column.topLeft());
        for (QtAutomation *editor : qAsConst(m_automations)) {
            // Each lane is cleared first, so the band replaces the old selection. The band is
            // shifted by the lane's origin: for a lane 70 below the column's top, 80 to 100
            // becomes 10 to 30.
            editor->clearSelection();
            const QPointF origin = editor->rect().topLeft() - column.topLeft();
            editor->selectInRect(band.translated(-origin));
        }
    }
    m_rubberBand = false;
    m_rubberStart = m_rubberEnd = QPointF(-1, -1);
    m_pressTime = VEXTime();
    endGesture();
    return false;
}
