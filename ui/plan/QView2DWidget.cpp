#include "QView2DWidget.h"

#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CKeyStateTracker.h"
#include "CShow.h"
#include "PlanPixels.h"
#include "QView2DItem.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "RecordPrefetch.h"

#include <QHelpEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QVarLengthArray>
#include <QtMath>

#include <algorithm>
#include <cmath>

int QView2DWidget::nextSelectionOrder = 1;

namespace {

// The order sortedItems applied last, for every canvas of the process; 0
// when none stands.
int g_view2DSortedOrder = 0;

bool g_plainBeams = true;
bool g_keptGrid = true;

// The zoom bounds are compared as single-precision values.
const double kView2DMinimumScale = double(0.05f);
const double kView2DMaximumScale = 2.0;
const double kView2DZoomStep = double(0.195f);

} // namespace

QView2DWidget::QView2DWidget(QWidget *parent) : QWidget(parent), m_selectionFrame(this)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // A beam pressed with F held asks to be lit, and only the application's
    // own key events tell whether F is held.
    CKeyStateTracker::install();
    m_translationTransform.reset();
    setScale(1.0, QPoint(), false);
    m_gridDirty = true;
    clear();
}

QView2DWidget::~QView2DWidget()
{
    qDeleteAll(m_items);
}

void QView2DWidget::setMode(int m)
{
    if (m == m_mode)
        return;
    m_savedMode = m_mode;
    // A latched hand stays; the tool chosen meanwhile follows when it is
    // released.
    if (m_panLatched) {
        m_savedMode = m;
        return;
    }
    m_mode = m;
    setCursorForMode(m);
}

void QView2DWidget::setPanMode(bool on)
{
    if (on) {
        if (m_mode != ModePan) {
            m_savedMode = m_mode;
            if (m_panLatched) {
                m_savedMode = ModePan;
            } else {
                m_mode = ModePan;
                setCursorForMode(ModePan);
            }
        }
        m_panLatched = true;
        return;
    }
    m_panLatched = false;
    if (m_savedMode != m_mode) {
        std::swap(m_savedMode, m_mode);
        setCursorForMode(m_mode);
    }
}

void QView2DWidget::setCursorForMode(int m)
{
    if (m == ModePan)
        setCursor(Qt::OpenHandCursor);
    else if (m == ModeSelect || m == ModeMapping)
        setCursor(Qt::ArrowCursor);
}

void QView2DWidget::setGridColor(const QColor &color)
{
    m_gridColor = color;
    rebuildGrid();
    m_gridDirty = false;
    update();
}

void QView2DWidget::setGridStyle(int style)
{
    // The grid itself is rebuilt once its owner invalidates it.
    m_gridStyle = style;
    update();
}

void QView2DWidget::invalidateGrid()
{
    m_gridDirty = true;
    update();
}

void QView2DWidget::setBlind(bool on)
{
    if (on == m_blind)
        return;
    m_blind = on;
    update();
}

void QView2DWidget::setBackgroundImage(const QImage &image)
{
    m_backgroundImage = image;
    update();
}

void QView2DWidget::setFixtureColor(const QColor &c)
{
    m_fixtureColor = c;
    update();
}

void QView2DWidget::setSelectedColor(const QColor &c)
{
    m_selectedColor = c;
    update();
}

void QView2DWidget::setMappingColor(const QColor &c)
{
    m_mappingColor = c;
    update();
}

void QView2DWidget::setMappingFillColor(const QColor &c)
{
    m_mappingFillColor = c;
    update();
}

void QView2DWidget::setBandColor(const QColor &c)
{
    m_bandColor = c;
    update();
}

void QView2DWidget::setBandFillColor(const QColor &c)
{
    m_bandFillColor = c;
    update();
}

int QView2DWidget::gridStep() const
{
    const int k = qRound(10.0 / (m_scale * 10.0));
    return k > 1 ? 10 * k : 10;
}

qreal QView2DWidget::gridLineWidth() const
{
    const int k = qRound(10.0 / (m_scale * 10.0));
    return k > 1 ? k * m_gridPenWidth : m_gridPenWidth;
}

void QView2DWidget::setScale(double s, const QPoint &anchor, bool relative)
{
    const QPoint a = anchor.isNull() ? itemsBoundingRect().center() : anchor;
    double v = qMin(s, kView2DMaximumScale);
    v = qMax(v, kView2DMinimumScale);
    QTransform zoom;
    zoom.translate(a.x(), a.y());
    if (relative) {
        const float ratio = float(v / m_scale);
        zoom.scale(ratio, ratio);
        zoom.translate(-a.x(), -a.y());
        m_scaleTransform = zoom * m_scaleTransform;
    } else {
        zoom.scale(v, v);
        zoom.translate(-a.x(), -a.y());
        m_scaleTransform = zoom;
    }
    m_scale = v;
    m_gridDirty = true;
    m_plainValid = false;
    update();
    emit scaledChanged(m_scale);
}

void QView2DWidget::zoomIn()
{
    m_fitPending = false;
    setScale(m_scale + kView2DZoomStep, QPoint(), true);
}

void QView2DWidget::zoomOut()
{
    m_fitPending = false;
    setScale(m_scale - kView2DZoomStep, QPoint(), true);
}

void QView2DWidget::setTranslation(const QPointF &t, bool relative)
{
    m_translation = relative ? m_translation + t : t;
    m_translationTransform = QTransform::fromTranslate(m_translation.x(), m_translation.y());
    m_gridDirty = true;
    update();
    emit translatedChanged(m_translation);
}

QPoint QView2DWidget::mapToPlan(const QPoint &pixel) const
{
    return viewTransform().inverted().map(pixel);
}

QPoint QView2DWidget::snapPoint(const QPointF &p) const
{
    if (!m_snapToGrid)
        return p.toPoint();
    return QPoint(m_gridSpacing * qRound(p.x() / m_gridSpacing), m_gridSpacing * qRound(p.y() / m_gridSpacing));
}

QView2DItem *QView2DWidget::itemAt(const QPoint &p) const
{
    QList<QView2DItem *> candidates;
    for (QView2DItem *item : m_items) {
        if (item->hasChildren()) {
            if (item->contains(p)) {
                if (QView2DItem *child = item->childAt(p))
                    candidates.append(child);
            }
        } else if (item->contains(p)) {
            candidates.append(item);
        }
    }
    QView2DItem *first = nullptr;
    for (QView2DItem *candidate : qAsConst(candidates)) {
        if (!candidate->isEnabled() || (candidate->parentItem() && !candidate->parentItem()->isEnabled()))
            continue;
        if (candidate->isSelected())
            return candidate;
        if (!first)
            first = candidate;
    }
    return first;
}

QList<QView2DItem *> QView2DWidget::itemsInPath(const QPainterPath &path, int order) const
{
    QList<QView2DItem *> found;
    for (QView2DItem *item : m_items) {
        if (!item->isEnabled() || !item->intersects(path))
            continue;
        if (item->hasChildren())
            found += item->childrenIn(path);
        else
            found.append(item);
    }
    if (order >= OrderLeftToRight && order <= OrderRowsUpLeft)
        sortItems(found, order);
    return found;
}

CFixture *QView2DWidget::fixtureOf(const QView2DItem *item)
{
    if (!item)
        return nullptr;
    if (item->type() != QView2DItem::ItemFixture && item->type() != QView2DItem::ItemStrip)
        item = item->parentItem();
    if (!item || (item->type() != QView2DItem::ItemFixture && item->type() != QView2DItem::ItemStrip))
        return nullptr;
    return static_cast<const QView2DItemFixture *>(item)->fixture();
}

void QView2DWidget::sortItems(QList<QView2DItem *> &list, int order) const
{
    struct Key
    {
        QView2DItem *item;
        QPoint pos;
        int number;
        int kind;
        int channel;
    };
    // The keys are read once: positions of beams walk up to their fixture.
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (QView2DItem *item : qAsConst(list)) {
        const CFixture *fixture = fixtureOf(item);
        const CFixtureAddr *addr = fixture ? fixture->addr() : nullptr;
        keys.push_back({item, item->pos(), fixture ? fixture->index() : 0, addr ? int(addr->kind) : 0,
                        addr ? (int(addr->universe) - 1) * addr->channelsPerUniverse + int(addr->address) : 0});
    }
    std::function<bool(const Key &, const Key &)> less;
    switch (order) {
    case OrderSelection:
        less = [](const Key &a, const Key &b) { return a.item->selectionOrder() < b.item->selectionOrder(); };
        break;
    case OrderPatch:
        less = [](const Key &a, const Key &b) {
            if (a.kind != b.kind)
                return a.kind < b.kind;
            if (a.channel != b.channel)
                return a.channel < b.channel;
            return a.number < b.number;
        };
        break;
    case OrderNumber:
        less = [](const Key &a, const Key &b) { return a.number < b.number; };
        break;
    case OrderLeftToRight:
        less = [](const Key &a, const Key &b) {
            return a.pos.x() != b.pos.x() ? a.pos.x() < b.pos.x() : a.number < b.number;
        };
        break;
    case OrderTopToBottom:
        less = [](const Key &a, const Key &b) {
            return a.pos.y() != b.pos.y() ? a.pos.y() < b.pos.y() : a.number < b.number;
        };
        break;
    case OrderRowsDownRight:
    case OrderRowsUpRight:
    case OrderRowsDownLeft:
    case OrderRowsUpLeft: {
        const bool up = order == OrderRowsUpRight || order == OrderRowsUpLeft;
        const bool left = order == OrderRowsDownLeft || order == OrderRowsUpLeft;
        less = [up, left](const Key &a, const Key &b) {
            if (a.pos.y() != b.pos.y())
                return up ? a.pos.y() > b.pos.y() : a.pos.y() < b.pos.y();
            return left ? a.pos.x() > b.pos.x() : a.pos.x() < b.pos.x();
        };
        break;
    }
    default:
        return;
    }
    std::sort(keys.begin(), keys.end(), less);
    for (int i = 0; i < list.size(); ++i)
        list[i] = keys[size_t(i)].item;
}

QList<QView2DItem *> &QView2DWidget::sortedItems(int order)
{
    if (order != g_view2DSortedOrder) {
        // The items are painted in this order.
        sortItems(m_fixtureItems, order);
        g_view2DSortedOrder = order;
        m_plainValid = false;
    }
    return m_fixtureItems;
}

QList<QView2DItem *> &QView2DWidget::sortedBeams(int order)
{
    m_beamItems.clear();
    for (const QView2DItem *item : sortedItems(order))
        m_beamItems += item->children();
    return m_beamItems;
}

QList<QView2DItem *> QView2DWidget::sortedEnabledBeams(int order)
{
    QList<QView2DItem *> beams = sortedBeams(order);
    beams.erase(std::remove_if(beams.begin(), beams.end(),
                               [](const QView2DItem *beam) {
                                   return beam->parentItem() && !beam->parentItem()->isEnabled();
                               }),
                beams.end());
    return beams;
}

void QView2DWidget::forgetSortedOrder()
{
    g_view2DSortedOrder = 0;
}

QRect QView2DWidget::itemsBoundingRect() const
{
    QRectF bounds;
    for (const QView2DItem *item : m_items)
        bounds |= item->shape().boundingRect();
    return bounds.toAlignedRect();
}

QRect QView2DWidget::selectionBoundingRect() const
{
    QRectF bounds;
    for (const QView2DItem *item : m_selectionFrame.items())
        bounds |= item->shape().boundingRect();
    return bounds.toAlignedRect();
}

QRect QView2DWidget::visiblePlanRect() const
{
    return viewTransform().inverted().mapRect(rect());
}

bool QView2DWidget::isItemVisible(const QView2DItem *item) const
{
    return item->shape().boundingRect().toRect().intersects(visiblePlanRect());
}

void QView2DWidget::clearSelection()
{
    for (QView2DItem *item : qAsConst(m_items))
        item->setSelected(false);
    m_selectionFrame.clear();
    nextSelectionOrder = 1;
    update();
}

void QView2DWidget::clear()
{
    qDeleteAll(m_items);
    m_items.clear();
    m_fixtureItems.clear();
    m_beamItems.clear();
    m_mappingItems.clear();
    m_selectedBeams.clear();
    m_selectedMappingItems.clear();
    m_selectionFrame.clear();
    nextSelectionOrder = 1;
    forgetSortedOrder();
    m_plainBeams.clear();
    m_plainValid = false;
}

void QView2DWidget::addFixtureItem(QView2DItem *item)
{
    item->setColors(m_fixtureColor, m_selectedColor);
    m_fixtureItems.append(item);
    m_items.append(item);
    const QList<QView2DItem *> beams = item->children();
    for (QView2DItem *beam : beams) {
        beam->setColors(m_fixtureColor, m_selectedColor);
        m_beamItems.append(beam);
    }
    forgetSortedOrder();
    m_plainValid = false;
}

void QView2DWidget::addMappingItem(QView2DItem *item)
{
    item->setColors(m_mappingColor, m_mappingColor);
    item->setFillColor(m_mappingFillColor);
    m_mappingItems.append(item);
    m_items.append(item);
}

void QView2DWidget::removeMappingItems()
{
    for (QView2DItem *item : qAsConst(m_mappingItems)) {
        m_items.removeOne(item);
        delete item;
    }
    m_mappingItems.clear();
    m_selectedMappingItems.clear();
}

void QView2DWidget::refreshItems()
{
    // Fixture items and their beams read the model when they are painted
    // and have nothing to refresh: walking thousands of them at every
    // frame would cost more than the frame's paint.
    for (QView2DItem *item : qAsConst(m_mappingItems))
        item->refresh();
}

void QView2DWidget::updateChangedBeams()
{
    // A few hundred rectangles still make a cheap region; beyond that the
    // region costs more than it spares.
    const int mostRects = 256;
    const QTransform view = viewTransform();
    const QRect canvas = rect();
    // The outline's pen and the smoothed edges reach past a beam's bounds.
    const int reach = qCeil(QView2DItemFixtureBeam::penWidth(m_scale) * m_scale) + 2;
    QVector<QRect> &rects = m_changedRects;
    rects.resize(0);
    const auto changed = [&](const QRect &onCanvas) {
        const QRect r = onCanvas.adjusted(-reach, -reach, reach, reach) & canvas;
        if (r.isEmpty())
            return true;
        if (rects.size() == mostRects)
            return false;
        rects.append(r);
        return true;
    };
    const auto changedItem = [&](const QView2DItem *item) {
        return !static_cast<const QView2DItemFixtureBeam *>(item)->lookChanged()
            || changed(view.mapRect(item->placedBounds()).toAlignedRect());
    };
    bool few = true;
    if (m_plainValid) {
        // The plain beams' colours are what their last paint drew from;
        // their patches lie in device pixels.
        const QTransform fromDevice = m_plainDevice.inverted();
        const QRgb *colours = plainColourSource();
        for (const PlainEntry &entry : m_plainBeams) {
            if (entry.beam) {
                if (!entry.paintedValid || plainColour(entry, colours) != entry.painted)
                    few = changed(fromDevice.mapRect(QRectF(entry.rect)).toAlignedRect());
            } else {
                for (const QView2DItem *beam : entry.item->children()) {
                    if (!(few = changedItem(beam)))
                        break;
                }
            }
            if (!few)
                break;
        }
    } else {
        for (const QView2DItem *item : qAsConst(m_beamItems)) {
            if (!(few = changedItem(item)))
                break;
        }
    }
    if (!few) {
        m_frameUpdateOnly = true;
        update();
        return;
    }
    if (rects.isEmpty())
        return;
    QRegion region;
    region.setRects(rects.constData(), rects.size());
    // A clip that cuts through an outline can change its stroke's corner
    // pixels (the painter rasterises clipped strokes another way): an
    // outlined beam the region reaches is painted again whole.
    const QRect reached = region.boundingRect();
    for (const QView2DItem *item : qAsConst(m_beamItems)) {
        const QRect r = view.mapRect(item->placedBounds()).toAlignedRect().adjusted(-reach, -reach, reach, reach)
            & canvas;
        if (r.intersects(reached) && region.intersects(r)
            && static_cast<const QView2DItemFixtureBeam *>(item)->outlined())
            region += r;
    }
    m_frameUpdateOnly = true;
    update(region);
}

bool QView2DWidget::event(QEvent *event)
{
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::Polish)
        m_backgroundKnown = false;
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    if (QView2DItem *item = itemAt(mapToPlan(help->pos()))) {
        QToolTip::showText(help->globalPos(), item->text());
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void QView2DWidget::rebuildGrid()
{
    if (m_gridImage.size() != size())
        m_gridImage = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (m_gridImage.isNull())
        return;
    const int step = gridStep();
    const QPoint topLeft = mapToPlan(rect().topLeft());
    const QPoint bottomRight = mapToPlan(rect().bottomRight());
    const int x0 = (topLeft.x() / m_gridSpacing - 1) * m_gridSpacing;
    const int x1 = (bottomRight.x() / m_gridSpacing + 1) * m_gridSpacing;
    const int y0 = (topLeft.y() / m_gridSpacing - 1) * m_gridSpacing;
    const int y1 = (bottomRight.y() / m_gridSpacing + 1) * m_gridSpacing;
    if (m_gridStyle == 1 && rebuildGridRows(x0, x1, y0, y1, step))
        return;
    m_gridImage.fill(Qt::transparent);
    QPainter p(&m_gridImage);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_gridColor, gridLineWidth(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    p.setTransform(viewTransform());
    if (m_gridStyle == 2) {
        QVarLengthArray<QPointF, 100> points;
        for (int y = y0; y <= y1; y += step) {
            for (int x = x0; x <= x1; x += step)
                points.append(QPointF(x, y));
        }
        p.drawPoints(points.constData(), points.size());
    } else if (m_gridStyle == 1) {
        // Each line as the band its square-capped stroke covers: the view
        // neither turns nor shears, and bands fill many times faster.
        const qreal half = gridLineWidth() / 2;
        for (int y = y0; y <= y1; y += step)
            p.fillRect(QRectF(x0 - half, y - half, x1 - x0 + 2 * half, 2 * half), m_gridColor);
        for (int x = x0; x <= x1; x += step)
            p.fillRect(QRectF(x - half, y0 - half, 2 * half, y1 - y0 + 2 * half), m_gridColor);
    }
}

bool QView2DWidget::rebuildGridRows(int x0, int x1, int y0, int y1, int step)
{
    const QTransform view = viewTransform();
    if (view.type() > QTransform::TxScale)
        return false;
    // Every line is a band of the grid colour: a pixel takes the share of
    // its area that a horizontal band covers, then, blended over, the share
    // a vertical one covers, as the painter's smoothed fills would. Worked
    // out per row and per column, the rows are put together without
    // rasterizing the thousands of long thin bands.
    const qreal half = gridLineWidth() / 2;
    const QRectF across = view.mapRect(QRectF(x0 - half, y0 - half, x1 - x0 + 2 * half, y1 - y0 + 2 * half));
    const int width = m_gridImage.width();
    const int height = m_gridImage.height();
    std::vector<std::pair<qreal, qreal>> rows;
    std::vector<std::pair<qreal, qreal>> columns;
    for (int y = y0; y <= y1; y += step) {
        const QRectF band = view.mapRect(QRectF(x0, y - half, 1, 2 * half));
        rows.emplace_back(band.top(), band.bottom());
    }
    for (int x = x0; x <= x1; x += step) {
        const QRectF band = view.mapRect(QRectF(x - half, y0, 2 * half, 1));
        columns.emplace_back(band.left(), band.right());
    }
    // Where the lines reach, across and down.
    const std::vector<qreal> rowReach = PlanPixels::coverage(width, {{across.left(), across.right()}});
    const std::vector<qreal> columnReach = PlanPixels::coverage(height, {{across.top(), across.bottom()}});
    const std::vector<qreal> rowCover = PlanPixels::coverage(height, rows);
    const std::vector<qreal> columnCover = PlanPixels::coverage(width, columns);
    const QRgb colour = qPremultiply(m_gridColor.rgba());
        // A row the vertical lines cross whole and no horizontal line touches.
    std::vector<QRgb> plain(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        plain[size_t(x)] = PlanPixels::byteMul(colour, PlanPixels::level(columnCover[size_t(x)]));
    for (int y = 0; y < height; ++y) {
        auto *out = reinterpret_cast<QRgb *>(m_gridImage.scanLine(y));
        const qreal horizontal = rowCover[size_t(y)];
        const qreal down = columnReach[size_t(y)];
        if (horizontal == 0.0 && down == 1.0) {
            std::copy(plain.begin(), plain.end(), out);
            continue;
        }
        if (down == 1.0) {
            const QRgb line = PlanPixels::byteMul(colour, PlanPixels::level(horizontal));
            for (int x = 0; x < width; ++x) {
                const QRgb under = rowReach[size_t(x)] == 1.0
                    ? line
                    : PlanPixels::byteMul(colour, PlanPixels::level(horizontal * rowReach[size_t(x)]));
                const QRgb over = plain[size_t(x)];
                out[x] = over == 0 ? under : PlanPixels::over(over, under);
            }
            continue;
        }
        // Where the vertical lines end.
        for (int x = 0; x < width; ++x) {
            const QRgb under = PlanPixels::byteMul(colour, PlanPixels::level(horizontal * rowReach[size_t(x)]));
            const QRgb over = PlanPixels::byteMul(colour, PlanPixels::level(columnCover[size_t(x)] * down));
            out[x] = PlanPixels::over(over, under);
        }
    }
    return true;
}

namespace {

// The painter's own pixels, when its fills of an opaque colour on whole
// device pixels can be written straight: an image the raster engine paints
// in a format that holds the colour as it is, no clip of the painter's, and
// a system clip of one rectangle at most.
class PixelTarget
{
public:
    // part: what the paint may touch, in device pixels, when the engine
    // has no system clip.
    PixelTarget(QPainter &p, const QRect &part)
    {
        QPaintEngine *engine = p.paintEngine();
        if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() != 1.0
            || p.compositionMode() != QPainter::CompositionMode_SourceOver)
            return;
        QPaintDevice *pd = engine->paintDevice();
        if (!pd || pd->devType() != QInternal::Image)
            return;
        auto *image = static_cast<QImage *>(pd);
        if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied
            && image->format() != QImage::Format_ARGB32)
            return;
        const QRegion clip = engine->systemClip();
        if (clip.rectCount() > 1)
            return;
        m_bounds = image->rect() & (clip.isEmpty() ? part : clip.boundingRect());
        m_image = image;
    }

    // Whether every pixel of r may be written.
    bool holds(const QRect &r) const { return m_image && m_bounds.contains(r); }

    // False when the painter has to fill it.
    bool fill(const QRect &r, QRgb colour)
    {
        if (!m_image || qAlpha(colour) != 255)
            return false;
        const QRect area = r & m_bounds;
        if (!area.isEmpty())
            fillHeld(area, colour);
        return true;
    }

    // For a rectangle holds() answered for: thousands of patches a frame
    // need no cut each.
    bool fillInside(const QRect &r, QRgb colour)
    {
        if (qAlpha(colour) != 255)
            return false;
        fillHeld(r, colour);
        return true;
    }

private:
    void fillHeld(const QRect &area, QRgb colour)
    {
        if (!m_bits) {
            // Detaches once, as the painter's first fill would have.
            m_bits = m_image->bits();
            m_stride = m_image->bytesPerLine();
        }
        const int width = area.width();
        auto *line = reinterpret_cast<QRgb *>(m_bits + qsizetype(area.top()) * m_stride) + area.left();
        for (int y = area.top(); y <= area.bottom(); ++y) {
            std::fill_n(line, width, colour);
            line = reinterpret_cast<QRgb *>(reinterpret_cast<uchar *>(line) + m_stride);
        }
    }

    QImage *m_image = nullptr;
    uchar *m_bits = nullptr;
    qsizetype m_stride = 0;
    QRect m_bounds;
};

// The pixels the raster engine fills for r under m with smoothing off: the
// mapped corners rounded, as it rounds them.
QRect rasterFillRect(const QTransform &m, const QRectF &r)
{
    QRectF mapped;
    switch (m.type()) {
    case QTransform::TxNone:
        mapped = r;
        break;
    case QTransform::TxTranslate:
        mapped = r.translated(m.dx(), m.dy());
        break;
    default:
        mapped = m.mapRect(r);
        break;
    }
    int x1 = qRound(mapped.x());
    int y1 = qRound(mapped.y());
    int x2 = qRound(mapped.right());
    int y2 = qRound(mapped.bottom());
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
    return QRect(x1, y1, x2 - x1, y2 - y1);
}

} // namespace

QColor QView2DWidget::opaqueBackground() const
{
    // Laid on a few pixels over nothing: a rounded corner, a border of
    // another colour, a gradient or a translucent fill shows there.
    QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        QStyleOption option;
        option.initFrom(this);
        option.rect = probe.rect();
        style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    }
    const QRgb first = probe.pixel(0, 0);
    if (qAlpha(first) != 255)
        return QColor();
    for (int y = 0; y < probe.height(); ++y) {
        for (int x = 0; x < probe.width(); ++x) {
            if (probe.pixel(x, y) != first)
                return QColor();
        }
    }
    return QColor(first);
}

void QView2DWidget::paintEvent(QPaintEvent *event)
{
    // Nearly every beam changes on every frame with effects running, and
    // each paint of the canvas painted every widget behind it first. An
    // opaque background spares them: the colour is laid over the whole
    // device area the paint may touch. At a fractional device ratio the
    // style's fill of the rectangle can stop a pixel short of that area,
    // where the view behind showed through; it has the same background.
    if (!m_backgroundKnown) {
        m_background = opaqueBackground();
        m_backgroundKnown = true;
        const bool covers = m_background.isValid();
        if (covers != testAttribute(Qt::WA_OpaquePaintEvent)) {
            setAttribute(Qt::WA_OpaquePaintEvent, covers);
            // This paint left the view behind unpainted; the next one
            // paints it beneath.
            if (!covers)
                update();
        }
    }
    QPainter p(this);
    if (m_background.isValid())
        p.fillRect(event->rect().adjusted(-1, -1, 1, 1), m_background);
    // The device's own offset (the widget's place in its window), as the
    // painter adds it to every transform: the plain beams are filled on
    // whole widget pixels through it.
    const QTransform device = p.deviceTransform();
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);

    if (m_gridDirty) {
        rebuildGrid();
        m_gridDirty = false;
    }
    const QTransform view = viewTransform();
    p.setTransform(view);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!m_backgroundImage.isNull())
        p.drawImage(QPointF(0, 0), m_backgroundImage);
    p.resetTransform();
    if (!layKeptGrid(p, event->rect()))
        p.drawImage(rect(), m_gridImage);

    p.setTransform(view);
    for (QView2DItem *item : qAsConst(m_mappingItems)) {
        if (!item->isSelected())
            item->paint(&p);
    }
    QRect visible = visiblePlanRect();
    if (event->rect() != rect()) {
        // A part repainted: the items whose pixels may fall in it, with
        // the reach of outlines and smoothed edges.
        bool invertible = false;
        const QTransform toPlan = view.inverted(&invertible);
        if (invertible) {
            const int reach = QView2DItemFixtureBeam::penWidth(m_scale) + qCeil(2 / qMax(m_scale, 1e-6)) + 1;
            visible &= toPlan.mapRect(QRectF(event->rect())).toAlignedRect().adjusted(-reach, -reach, reach, reach);
        }
    }
    // Asked for by a computed frame alone, the places stand.
    const bool frameOnly = m_frameUpdateOnly;
    m_frameUpdateOnly = false;
    if (!frameOnly || !m_plainValid || view != m_plainView || device != m_plainDevice)
        m_plainValid = rebuildPlainBeams(p, view, device);
    if (!m_plainValid) {
        for (QView2DItem *item : qAsConst(m_fixtureItems)) {
            if (item->isSelected() && item->isEnabled())
                continue;
            if (item->placedBounds().toRect().intersects(visible))
                item->paint(&p);
        }
    } else {
        // Each patch as the beam's own paint would fill it (smoothing off,
        // on whole pixels), without its painter state or its items.
        const QRect part = device.mapRect(QRectF(event->rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QPainter::RenderHints hints = p.renderHints();
        PixelTarget target(p, part);
        // The beams' colours were just written by the pool's threads. Read
        // from the beams, each read waited for a line from another core; the
        // show's flat colours are a few lines in all, and only beams the
        // show does not refresh are read one by one, in a loop of nothing
        // else, so that many misses are under way at once.
        const QRgb *colours = plainColourSource();
        const size_t ahead = 32;
        const size_t count = m_plainBeams.size();
        m_plainColours.resize(count);
        // A frame's paint takes in every patch, and the image holds them
        // all: then no patch is cut to the part or to the image, each one
        // for itself.
        const bool whole = part.contains(m_plainPatchBounds);
        const bool held = whole && target.holds(m_plainPatchBounds);
        const auto inPart = [&](const PlainEntry &entry) {
            return whole ? !entry.rect.isEmpty() : entry.rect.intersects(part);
        };
        for (size_t i = 0; i < count; ++i) {
            if (i + ahead < count) {
                const PlainEntry &later = m_plainBeams[i + ahead];
                if (later.beam && later.slot < 0)
                    recordprefetch::lines(later.beam->colorAddress(), sizeof(QColor));
            }
            const PlainEntry &entry = m_plainBeams[i];
            if (entry.beam && inPart(entry))
                m_plainColours[i] = plainColour(entry, colours);
        }
        for (size_t i = 0; i < count; ++i) {
            PlainEntry &entry = m_plainBeams[i];
            if (entry.beam) {
                if (!inPart(entry))
                    continue;
                const QRgb rgba = m_plainColours[i];
                if (!(held ? target.fillInside(entry.rect, rgba) : target.fill(entry.rect, rgba))) {
                    // Painted by its item, in its fixture's place.
                    p.setTransform(entry.item->parentItem()->transform() * view);
                    entry.item->paint(&p);
                    p.setTransform(view);
                    p.setRenderHints(hints);
                    p.setRenderHints(~hints, false);
                }
                entry.painted = rgba;
                entry.paintedValid = true;
            } else if (!entry.framed && entry.rect.intersects(visible)) {
                entry.item->paint(&p);
            }
        }
    }
    for (QView2DItem *item : qAsConst(m_selectedMappingItems))
        item->paint(&p);
    m_selectionFrame.paint(&p);

    p.resetTransform();
    if (m_selectMode == 2) {
        p.setPen(QPen(m_bandColor, 2, Qt::SolidLine));
        p.setBrush(Qt::NoBrush);
    } else {
        p.setPen(QPen(m_bandColor, 2, Qt::DashLine));
        p.setBrush(m_bandFillColor);
    }
    if (!m_bandPath.isEmpty())
        p.drawPath(view.map(m_bandPath));

    if (m_blind) {
        QFont font = p.font();
        font.setBold(true);
        font.setPixelSize(20);
        p.setFont(font);
        p.setPen(QColor(0xEF, 0x53, 0x2E));
        const QRect r = rect();
        p.drawText(QPoint(r.right() - 80, r.bottom() - 20), QStringLiteral("BLIND"));
    }
}

bool QView2DWidget::layKeptGrid(QPainter &p, const QRect &part)
{
    if (!g_keptGrid || m_gridImage.isNull())
        return false;
    // Unscaled, the painter copies the grid's pixels straight anyway.
    const QTransform device = p.deviceTransform();
    if (device.type() != QTransform::TxScale)
        return false;
    // Laid by hand only where the painter would lay it as a plain blend:
    // a raster image in a premultiplied format, no clip but one rectangle.
    QPaintEngine *engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || p.hasClipping() || p.opacity() != 1.0
        || p.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    QPaintDevice *pd = engine->paintDevice();
    if (!pd || pd->devType() != QInternal::Image)
        return false;
    auto *image = static_cast<QImage *>(pd);
    if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const QRegion systemClip = engine->systemClip();
    if (systemClip.rectCount() > 1)
        return false;
    const QRect clip = (systemClip.isEmpty() ? device.mapRect(QRectF(rect())).toAlignedRect()
                                             : systemClip.boundingRect())
        & image->rect();
    if (clip.isEmpty())
        return true;

    const qint64 key = m_gridImage.cacheKey();
    if (m_keptGrid.isNull() || key != m_keptGridKey || device != m_keptGridDevice
        || !m_keptGridRect.contains(clip)) {
        // Kept only from a whole paint, whose pixels a part paint then
        // shows too (the painter's own scaled part paints step through the
        // grid from where their clip starts, a level apart in places).
        const bool whole = part == rect();
        const bool standing = whole && key == m_lastGridKey && device == m_lastGridDevice;
        if (whole) {
            m_lastGridKey = key;
            m_lastGridDevice = device;
        }
        if (!standing)
            return false;
        // The painter lays it over nothing on an image of the device's
        // coordinates, with the same transform and clip as on the device:
        // every pixel is the one it lays there, before the blend.
        QImage scratch(clip.right() + 1, clip.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        if (scratch.isNull())
            return false;
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            std::fill_n(reinterpret_cast<QRgb *>(scratch.scanLine(y)) + clip.left(), clip.width(), QRgb(0));
        {
            QPainter q(&scratch);
            q.setClipRect(clip);
            q.setRenderHints(p.renderHints());
            q.setTransform(device);
            q.drawImage(rect(), m_gridImage);
        }
        m_keptGrid = scratch.copy(clip);
        m_keptGridRect = clip;
        m_keptGridDevice = device;
        m_keptGridKey = key;
    }

    // Laid by the painter unscaled, where it blends whole rows at a time:
    // the world undoes the device's scale, leaving whole device pixels.
    p.setTransform(QTransform(1 / device.m11(), 0, 0, 1 / device.m22(),
                              (m_keptGridRect.left() - device.dx()) / device.m11(),
                              (m_keptGridRect.top() - device.dy()) / device.m22()));
    p.drawImage(QPointF(0, 0), m_keptGrid);
    p.resetTransform();
    return true;
}

void QView2DWidget::setPlainBeamsEnabled(bool on)
{
    g_plainBeams = on;
}

void QView2DWidget::setKeptGridEnabled(bool on)
{
    g_keptGrid = on;
}

const QRgb *QView2DWidget::plainColourSource()
{
    const CShow *show = CShow::instance();
    const quint64 listing = show ? show->planListing() : 0;
    if (!m_plainSlotsKnown || listing != m_plainListing) {
        for (PlainEntry &entry : m_plainBeams)
            entry.slot = entry.beam && listing ? show->planSlot(entry.beam) : -1;
        m_plainListing = listing;
        m_plainSlotsKnown = true;
    }
    return listing ? show->planColours() : nullptr;
}

QRgb QView2DWidget::plainColour(const PlainEntry &entry, const QRgb *colours)
{
    return entry.slot >= 0 ? colours[entry.slot] : entry.beam->color().rgba();
}

bool QView2DWidget::rebuildPlainBeams(QPainter &p, const QTransform &view, const QTransform &device)
{
    m_plainBeams.clear();
    m_plainPatchBounds = QRect();
    m_plainSlotsKnown = false;
    m_plainView = view;
    m_plainDevice = device;
    if (!g_plainBeams)
        return false;
    m_plainBeams.reserve(size_t(m_beamItems.size() + m_fixtureItems.size()));
    QVarLengthArray<QRectF, 16> patches;
    for (QView2DItem *item : qAsConst(m_fixtureItems)) {
        if (item->isSelected() && item->isEnabled()) {
            m_plainBeams.push_back({nullptr, item, QRect(), -1, 0, false, true});
            continue;
        }
        const QRect bounds = item->placedBounds().toRect();
        bool plain = item->type() == QView2DItem::ItemFixture && item->isEnabled() && !item->isSelected();
        patches.clear();
        const QList<QView2DItem *> beams = item->children();
        for (int i = 0; plain && i < beams.size(); ++i) {
            QRectF patch;
            plain = static_cast<const QView2DItemFixtureBeam *>(beams.at(i))->plainPatch(&patch);
            patches.append(patch);
        }
        QTransform placed;
        if (plain) {
            // Where the fixture item's paint puts its beams on the device:
            // asked of the painter, set as that paint sets it, so that the
            // patches land on the very pixels its fills would.
            p.setTransform(view);
            p.setTransform(item->transform(), true);
            placed = p.deviceTransform();
            plain = placed.type() <= QTransform::TxScale;
        }
        if (!plain) {
            m_plainBeams.push_back({nullptr, item, bounds, -1, 0, false, false});
            continue;
        }
        for (int i = 0; i < beams.size(); ++i) {
            auto *beam = static_cast<QView2DItemFixtureBeam *>(beams.at(i));
            beam->forgetPaint();
            const QRect patch = rasterFillRect(placed, patches.at(i));
            // QRect's union takes in rectangles of no pixel unless null.
            if (!patch.isEmpty())
                m_plainPatchBounds |= patch;
            m_plainBeams.push_back({beam->beam(), beam, patch, -1, 0, false, false});
        }
    }
    p.setTransform(view);
    return true;
}

void QView2DWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_gridDirty = true;
    if (m_fitPending) {
        zoomToFit();
        return;
    }
    const QSize old = event->oldSize();
    if (isVisible() || !old.isValid())
        return;
    // Laid out while hidden, the view keeps its centre.
    const QSize now = event->size();
    m_translation += QPointF(float(now.width() - old.width()) * 0.5f, float(now.height() - old.height()) * 0.5f);
    m_translationTransform = QTransform::fromTranslate(m_translation.x(), m_translation.y());
    update();
    emit translatedChanged(m_translation);
}

#include "moc_QView2DWidget.cpp"
