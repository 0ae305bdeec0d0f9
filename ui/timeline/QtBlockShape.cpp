#include "QtBlockShape.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QVarLengthArray>
#include <QRectF>

#include <algorithm>
#include <cmath>
#include <cstring>

// How QPainter draws an antialiased rounded rectangle on a raster device,
// which the pieces below rely on:
// - a brush fills the outline with coverage from the outline's points
//   rounded to 1/64 pixel; a pixel crossed by a straight edge only is
//   covered by an amount that depends on where the edge falls inside it;
// - a solid pen of width 1 (not cosmetic) is drawn by the cosmetic stroker,
//   which truncates the points to 1/64 pixel and shades the two pixels
//   beside a straight edge by where the edge falls inside them;
// - both flatten the corner curves from the exact floating-point points.
// So every pixel away from the corners depends only on an edge's position
// in 1/64 steps inside its pixel: such pixels are copied from pictures
// rendered once per position, and the corners are drawn by QPainter itself
// from the very points drawRoundedRect would use, each corner ending on
// pixel boundaries, in the order drawRoundedRect draws them.

namespace {

// drawRoundedRect's control-point distance for a quarter circle.
constexpr double kKappa = 0.5522847498;
// Rows of a side piece and columns of a top or bottom piece; longer edges
// are copied in steps.
constexpr int kSideRows = 32;
constexpr int kEdgeColumns = 64;
// Past this many pictures the cache starts over rather than growing.
constexpr int kMaxPieces = 2048;
// Below this width the copies (a dozen per shape) cost more than the
// rasterizing they spare: a block of the whole minute in view, ~85 px,
// drew 6 % slower from pieces than whole.
constexpr double kMinPieceWidth = 128;

enum class Kind { Fill, Line };
enum class Side { Left, Right, Top, Bottom };

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct PieceKey
{
    quint64 color = 0;
    quint64 radius = 0;
    int kind = 0;
    int side = 0;
    int step = 0; // the edge's position inside its pixel, in 1/64
    int size = 0; // columns of a side piece, rows of a top or bottom piece

    bool operator==(const PieceKey &o) const
    {
        return color == o.color && radius == o.radius && kind == o.kind && side == o.side && step == o.step &&
               size == o.size;
    }
};

uint qHash(const PieceKey &k, uint seed = 0)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, k.color);
    seed = hash(seed, k.radius);
    seed = hash(seed, k.kind);
    seed = hash(seed, k.side);
    seed = hash(seed, k.step);
    seed = hash(seed, k.size);
    return seed;
}

QHash<PieceKey, QImage> &pieces()
{
    static QHash<PieceKey, QImage> cache;
    return cache;
}

int floorDiv64(qint64 v)
{
    return int(v >= 0 ? v / 64 : -((-v + 63) / 64));
}

// A shape on the device: its corners as drawRoundedRect computes them, its
// edges in the rasterizer's 1/64 steps, and the device columns and rows
// that split it into corners, sides, top and bottom edges and inside.
struct Layout
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0, rx = 0, ry = 0;
    qint64 left = 0, right = 0, top = 0, bottom = 0; // device, in 1/64
    int firstColumn = 0, innerLeft = 0, innerRight = 0, endColumn = 0;
    int firstRow = 0, innerTop = 0, innerBottom = 0, endRow = 0;
};

bool layOut(const QRectF &rect, double radius, Kind kind, const QPoint &shift, Layout &at)
{
    at.x1 = rect.left();
    at.x2 = rect.right();
    at.y1 = rect.top();
    at.y2 = rect.bottom();
    if (!(at.x2 > at.x1) || !(at.y2 > at.y1))
        return false;
    const double limit = 1e7;
    const double dx = shift.x();
    const double dy = shift.y();
    if (std::abs(at.x1 + dx) > limit || std::abs(at.x2 + dx) > limit || std::abs(at.y1 + dy) > limit ||
        std::abs(at.y2 + dy) > limit)
        return false;
    at.rx = std::min(radius, rect.width() / 2);
    at.ry = std::min(radius, rect.height() / 2);
    // The fill rounds to 1/64, the cosmetic stroker truncates.
    auto fixed = [kind](double v) -> qint64 {
        return kind == Kind::Fill ? qint64(std::floor(v * 64 + 0.5)) : qint64(int(v * 64.));
    };
    at.left = fixed(at.x1 + dx);
    at.right = fixed(at.x2 + dx);
    at.top = fixed(at.y1 + dy);
    at.bottom = fixed(at.y2 + dy);
    // A line shades the pixels half a pixel either side of its edge.
    const int reach = kind == Kind::Line ? 32 : 0;
    const int rx64 = int(std::ceil(at.rx * 64));
    const int ry64 = int(std::ceil(at.ry * 64));
    at.firstColumn = floorDiv64(at.left - reach);
    at.innerLeft = floorDiv64(at.left + rx64 + reach) + 2;
    at.innerRight = floorDiv64(at.right - rx64 - reach) - 1;
    at.endColumn = floorDiv64(at.right + reach) + 1;
    at.firstRow = floorDiv64(at.top - reach);
    at.innerTop = floorDiv64(at.top + ry64 + reach) + 2;
    at.innerBottom = floorDiv64(at.bottom - ry64 - reach) - 1;
    at.endRow = floorDiv64(at.bottom + reach) + 1;
    return at.innerLeft <= at.innerRight && at.innerTop <= at.innerBottom;
}

// Whether the painter draws straight into a raster image at whole-pixel
// offsets, the only case the copied pieces reproduce; the shift is returned.
bool plainTarget(QPainter *painter, QPoint &shift, QRect &device)
{
    if (!painter || !painter->isActive() || !painter->paintEngine() ||
        painter->paintEngine()->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice *target = painter->device();
    if (!target || (target->devType() != QInternal::Image && target->devType() != QInternal::Pixmap) ||
        target->devicePixelRatioF() != 1.0)
        return false;
    if (!painter->testRenderHint(QPainter::Antialiasing) || painter->opacity() != 1.0 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
        std::abs(t.dx()) > 1e6 || std::abs(t.dy()) > 1e6)
        return false;
    shift = QPoint(int(t.dx()), int(t.dy()));
    device = QRect(0, 0, target->width(), target->height());
    return true;
}

void drawWhole(QPainter *painter, const QRectF &shape, double radius, Kind kind, const QColor &color)
{
    if (kind == Kind::Fill) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
    } else {
        painter->setPen(QPen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
    }
    painter->drawRoundedRect(shape, radius, radius);
}

// A side, top or bottom piece: the shape drawn with that edge where `step`
// puts it inside the piece's first pixel column or row, and every other
// edge and corner far outside the picture.
const QImage &piece(Kind kind, Side side, int step, int size, double radius, const QColor &color)
{
    PieceKey key;
    key.color = color.rgba64();
    key.radius = bitsOf(radius);
    key.kind = int(kind);
    key.side = int(side);
    key.step = step;
    key.size = size;
    QHash<PieceKey, QImage> &cache = pieces();
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    if (cache.size() >= kMaxPieces)
        cache.clear();
    const bool upright = side == Side::Left || side == Side::Right;
    const int columns = upright ? size : kEdgeColumns;
    const int rows = upright ? kSideRows : size;
    const double far = radius + 8;
    const double reach = kind == Kind::Line ? 0.5 : 0.0;
    // The edge lies `step` 1/64 into the pixel that starts at the piece's
    // origin plus the reach of a line.
    const double at = (step + (kind == Kind::Line ? 32 : 0)) / 64.0;
    QRectF shape(QPointF(-far, -far), QPointF(columns + far, rows + far));
    switch (side) {
    case Side::Left:
        shape.setLeft(at);
        break;
    case Side::Right:
        shape.setRight(columns - 1 - reach + step / 64.0);
        break;
    case Side::Top:
        shape.setTop(at);
        break;
    case Side::Bottom:
        shape.setBottom(rows - 1 - reach + step / 64.0);
        break;
    }
    QImage image(columns, rows, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawWhole(&p, shape, radius, kind, color);
    p.end();
    return *cache.insert(key, image);
}

int stepIn(qint64 fixed)
{
    return int(fixed - qint64(floorDiv64(fixed)) * 64);
}

// The four corners as open (lines) or closed (fills) paths that stop on
// the pixel boundaries of the corner areas, in drawRoundedRect's order.
QPainterPath cornerPath(const Layout &at, const QPoint &shift, Kind kind)
{
    const double k = 1 - kKappa;
    const double il = at.innerLeft - shift.x();
    const double ir = at.innerRight - shift.x();
    const double it = at.innerTop - shift.y();
    const double ib = at.innerBottom - shift.y();
    const double x1 = at.x1, x2 = at.x2, y1 = at.y1, y2 = at.y2, rx = at.rx, ry = at.ry;
    QPainterPath path;
    if (kind == Kind::Line) {
        // drawRoundedRect starts on the top edge: its first pixel near the
        // top left corner is drawn before that corner's curve.
        path.moveTo(x1 + rx, y1);
        path.lineTo(il, y1);
        path.moveTo(ir, y1);
        path.lineTo(x2 - rx, y1);
        path.cubicTo(x2 - k * rx, y1, x2, y1 + k * ry, x2, y1 + ry);
        path.lineTo(x2, it);
        path.moveTo(x2, ib);
        path.lineTo(x2, y2 - ry);
        path.cubicTo(x2, y2 - k * ry, x2 - k * rx, y2, x2 - rx, y2);
        path.lineTo(ir, y2);
        path.moveTo(il, y2);
        path.lineTo(x1 + rx, y2);
        path.cubicTo(x1 + k * rx, y2, x1, y2 - k * ry, x1, y2 - ry);
        path.lineTo(x1, ib);
        path.moveTo(x1, it);
        path.lineTo(x1, y1 + ry);
        path.cubicTo(x1, y1 + k * ry, x1 + k * rx, y1, x1 + rx, y1);
        return path;
    }
    path.moveTo(ir, y1);
    path.lineTo(x2 - rx, y1);
    path.cubicTo(x2 - k * rx, y1, x2, y1 + k * ry, x2, y1 + ry);
    path.lineTo(x2, it);
    path.lineTo(ir, it);
    path.closeSubpath();
    path.moveTo(x2, ib);
    path.lineTo(x2, y2 - ry);
    path.cubicTo(x2, y2 - k * ry, x2 - k * rx, y2, x2 - rx, y2);
    path.lineTo(ir, y2);
    path.lineTo(ir, ib);
    path.closeSubpath();
    path.moveTo(il, y2);
    path.lineTo(x1 + rx, y2);
    path.cubicTo(x1 + k * rx, y2, x1, y2 - k * ry, x1, y2 - ry);
    path.lineTo(x1, ib);
    path.lineTo(il, ib);
    path.closeSubpath();
    path.moveTo(x1, it);
    path.lineTo(x1, y1 + ry);
    path.cubicTo(x1, y1 + k * ry, x1 + k * rx, y1, x1 + rx, y1);
    path.lineTo(il, y1);
    path.lineTo(il, it);
    path.closeSubpath();
    return path;
}


// A cubic curve as the rasterizer's flattening takes it.
struct Curve
{
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

// Splits at the middle with the same additions and halvings, in the same
// order, as QPainter's own flattening, so that the halves agree to the bit.
void splitCurve(const Curve &c, Curve &first, Curve &second)
{
    const double x12 = (c.x1 + c.x2) * .5, y12 = (c.y1 + c.y2) * .5;
    const double x23 = (c.x2 + c.x3) * .5, y23 = (c.y2 + c.y3) * .5;
    const double x34 = (c.x3 + c.x4) * .5, y34 = (c.y3 + c.y4) * .5;
    const double x123 = (x12 + x23) * .5, y123 = (y12 + y23) * .5;
    const double x234 = (x23 + x34) * .5, y234 = (y23 + y34) * .5;
    const double xm = (x123 + x234) * .5, ym = (y123 + y234) * .5;
    first = {c.x1, c.y1, x12, y12, x123, y123, xm, ym};
    second = {xm, ym, x234, y234, x34, y34, c.x4, c.y4};
}

// The points a fill's outline gets for a curve on an untransformed painter:
// subdivided until flat within a quarter pixel, each sub-curve's end kept.
template <typename Out>
void flattenCurve(const Curve &curve, Out &&add)
{
    Curve stack[10];
    int levels[10];
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        Curve *b = &stack[top];
        const double y4y1 = b->y4 - b->y1;
        const double x4x1 = b->x4 - b->x1;
        double l = std::abs(x4x1) + std::abs(y4y1);
        double d;
        if (l > 1.) {
            d = std::abs((x4x1) * (b->y1 - b->y2) - (y4y1) * (b->x1 - b->x2)) +
                std::abs((x4x1) * (b->y1 - b->y3) - (y4y1) * (b->x1 - b->x3));
        } else {
            d = std::abs(b->x1 - b->x2) + std::abs(b->y1 - b->y2) + std::abs(b->x1 - b->x3) +
                std::abs(b->y1 - b->y3);
            l = 1.;
        }
        if (d < 0.25 * l || levels[top] == 0) {
            add(b->x4, b->y4);
            --top;
        } else {
            Curve first, second;
            splitCurve(*b, first, second);
            b[1] = first;
            b[0] = second;
            levels[top + 1] = --levels[top];
            ++top;
        }
    }
}

QHash<QByteArray, QImage> &cornerPieces()
{
    static QHash<QByteArray, QImage> cache;
    return cache;
}

// One corner of a fill from its rasterizer outline: the corner area's
// origin and size, and its outline in 1/64 pixel from that origin. The
// picture is kept per outline and colour, so that the same corner at any
// whole-pixel offset is filled once.
bool fillCornerFromPiece(QPainter *painter, const QPoint &shift, int corner, const Layout &at, const QColor &color)
{
    const double k = 1 - kKappa;
    const double dx = shift.x();
    const double dy = shift.y();
    const double x1 = at.x1, x2 = at.x2, y1 = at.y1, y2 = at.y2, rx = at.rx, ry = at.ry;
    int originX = 0, originY = 0, w = 0, h = 0;
    Curve curve;
    double sx = 0, sy = 0; // where the outline enters the corner area, on its boundary
    double ex = 0, ey = 0; // and where it leaves it
    switch (corner) {
    case 0: // top right
        originX = at.innerRight, originY = at.firstRow;
        w = at.endColumn - at.innerRight, h = at.innerTop - at.firstRow;
        curve = {x2 - rx, y1, x2 - k * rx, y1, x2, y1 + k * ry, x2, y1 + ry};
        break;
    case 1: // bottom right
        originX = at.innerRight, originY = at.innerBottom;
        w = at.endColumn - at.innerRight, h = at.endRow - at.innerBottom;
        curve = {x2, y2 - ry, x2, y2 - k * ry, x2 - k * rx, y2, x2 - rx, y2};
        break;
    case 2: // bottom left
        originX = at.firstColumn, originY = at.innerBottom;
        w = at.innerLeft - at.firstColumn, h = at.endRow - at.innerBottom;
        curve = {x1 + rx, y2, x1 + k * rx, y2, x1, y2 - k * ry, x1, y2 - ry};
        break;
    default: // top left
        originX = at.firstColumn, originY = at.firstRow;
        w = at.innerLeft - at.firstColumn, h = at.innerTop - at.firstRow;
        curve = {x1, y1 + ry, x1, y1 + k * ry, x1 + k * rx, y1, x1 + rx, y1};
        break;
    }
    auto fixed = [](double v) { return qint64(std::floor(v * 64 + 0.5)); };
    QVarLengthArray<int, 64> outline;
    outline.append(corner);
    outline.append(w);
    outline.append(h);
    auto add = [&](double x, double y) {
        outline.append(int(fixed(x + dx) - qint64(originX) * 64));
        outline.append(int(fixed(y + dy) - qint64(originY) * 64));
    };
    // The straight edges run to the corner area's sides.
    const double il = at.innerLeft - dx, ir = at.innerRight - dx, it = at.innerTop - dy, ib = at.innerBottom - dy;
    switch (corner) {
    case 0: sx = ir, sy = y1, ex = x2, ey = it; break;
    case 1: sx = x2, sy = ib, ex = ir, ey = y2; break;
    case 2: sx = il, sy = y2, ex = x1, ey = ib; break;
    default: sx = x1, sy = it, ex = il, ey = y1; break;
    }
    add(sx, sy);
    add(curve.x1, curve.y1);
    flattenCurve(curve, add);
    add(ex, ey);
    const QRgba64 rgba = color.rgba64();
    outline.append(int(quint64(rgba) & 0xffffffff));
    outline.append(int(quint64(rgba) >> 32));
    const QByteArray key(reinterpret_cast<const char *>(outline.constData()), int(outline.size() * sizeof(int)));
    QHash<QByteArray, QImage> &cache = cornerPieces();
    auto found = cache.constFind(key);
    if (found == cache.constEnd()) {
        if (cache.size() >= kMaxPieces)
            cache.clear();
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        QPainterPath path;
        const int points = (outline.size() - 5) / 2;
        for (int i = 0; i < points; ++i) {
            const QPointF pt(outline.at(3 + 2 * i) / 64.0, outline.at(4 + 2 * i) / 64.0);
            if (i == 0)
                path.moveTo(pt);
            else
                path.lineTo(pt);
        }
        // Closed along the corner area's inner sides.
        const QPointF inner(corner == 2 || corner == 3 ? w : 0, corner == 0 || corner == 3 ? h : 0);
        path.lineTo(inner);
        path.closeSubpath();
        p.drawPath(path);
        p.end();
        found = cache.insert(key, image);
    }
    painter->drawImage(QPoint(originX - shift.x(), originY - shift.y()), *found);
    return true;
}

void drawPieces(QPainter *painter, const QPoint &shift, const QRect &device, const Layout &at, double radius,
                Kind kind, const QColor &color)
{
    if (at.endColumn <= device.left() || at.firstColumn > device.right() || at.endRow <= device.top() ||
        at.firstRow > device.bottom())
        return;
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    // The corners, drawn by QPainter itself.
    if (kind == Kind::Fill) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(color);
    } else {
        // Flat ends: the pieces' edges continue where the corners stop.
        painter->setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
    }
    // A fill well inside the device takes its corners from pictures too:
    // there no curve is cut short at the device's edge.
    const bool inside = at.firstColumn >= device.left() + 2 && at.endColumn <= device.right() - 1 &&
                        at.firstRow >= device.top() + 2 && at.endRow <= device.bottom() - 1;
    if (kind == Kind::Fill && inside) {
        for (int corner = 0; corner < 4; ++corner)
            fillCornerFromPiece(painter, shift, corner, at, color);
    } else {
        painter->drawPath(cornerPath(at, shift, kind));
    }
    painter->setPen(pen);
    painter->setBrush(brush);

    const int columnFrom = std::max(at.innerLeft, device.left());
    const int columnTo = std::min(at.innerRight, device.right() + 1);
    const int rowFrom = std::max(at.innerTop, device.top());
    const int rowTo = std::min(at.innerBottom, device.bottom() + 1);
    const int sx = shift.x();
    const int sy = shift.y();
    const int reach = kind == Kind::Line ? 32 : 0;
    if (columnFrom < columnTo) {
        const int topRows = at.innerTop - at.firstRow;
        const QImage top = piece(kind, Side::Top, stepIn(at.top - reach), topRows, radius, color);
        const int bottomRows = at.endRow - at.innerBottom;
        const QImage bottom = piece(kind, Side::Bottom, stepIn(at.bottom + reach), bottomRows, radius, color);
        for (int x = columnFrom; x < columnTo; x += kEdgeColumns) {
            const int w = std::min(kEdgeColumns, columnTo - x);
            painter->drawImage(QPoint(x - sx, at.firstRow - sy), top, QRect(0, 0, w, topRows));
            painter->drawImage(QPoint(x - sx, at.innerBottom - sy), bottom, QRect(0, 0, w, bottomRows));
        }
        if (kind == Kind::Fill && rowFrom < rowTo)
            painter->fillRect(QRect(columnFrom - sx, rowFrom - sy, columnTo - columnFrom, rowTo - rowFrom), color);
    }
    if (rowFrom < rowTo) {
        const int leftColumns = at.innerLeft - at.firstColumn;
        const QImage left = piece(kind, Side::Left, stepIn(at.left - reach), leftColumns, radius, color);
        const int rightColumns = at.endColumn - at.innerRight;
        const QImage right = piece(kind, Side::Right, stepIn(at.right + reach), rightColumns, radius, color);
        for (int y = rowFrom; y < rowTo; y += kSideRows) {
            const int h = std::min(kSideRows, rowTo - y);
            painter->drawImage(QPoint(at.firstColumn - sx, y - sy), left, QRect(0, 0, leftColumns, h));
            painter->drawImage(QPoint(at.innerRight - sx, y - sy), right, QRect(0, 0, rightColumns, h));
        }
    }
}

struct BackgroundKey
{
    int width = 0;
    int height = 0;
    quint64 dpr = 0;
    quint64 geometry[6] = {};
    quint64 headerColor = 0;
    quint64 bodyColor = 0;

    bool operator==(const BackgroundKey &o) const
    {
        return width == o.width && height == o.height && dpr == o.dpr &&
               std::equal(std::begin(geometry), std::end(geometry), std::begin(o.geometry)) &&
               headerColor == o.headerColor && bodyColor == o.bodyColor;
    }
};

uint qHash(const BackgroundKey &k, uint seed = 0)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, k.width);
    seed = hash(seed, k.height);
    seed = hash(seed, k.dpr);
    for (quint64 v : k.geometry)
        seed = hash(seed, v);
    seed = hash(seed, k.headerColor);
    seed = hash(seed, k.bodyColor);
    return seed;
}

// Past this many pixels the kept backgrounds start over: a zoom needs a
// handful, one per length and kind of block in view.
constexpr qint64 kMaxBackgroundPixels = 4 * 1024 * 1024;

struct Backgrounds
{
    QHash<BackgroundKey, QImage> pictures;
    qint64 pixels = 0;
};

Backgrounds &backgrounds()
{
    static Backgrounds kept;
    return kept;
}

// A narrow block's border, kept per picture size, geometry, colour and
// hints. Away from its corners the stroke blends every pixel once, so there
// it is the stroke drawn over a cleared picture laid over the target with
// the blend the rasterizer uses. In the corners the cosmetic stroker blends
// some pixels twice (segments meet there), which no picture laid over
// once reproduces: what those pixels become is kept per pixel and per value
// found beneath, from strokes drawn straight; a value not met before makes
// the stroke be drawn straight again.
struct StrokeKey
{
    int width = 0;
    int height = 0;
    int hints = 0;
    quint64 geometry[5] = {};
    quint64 color = 0;

    bool operator==(const StrokeKey &o) const
    {
        return width == o.width && height == o.height && hints == o.hints &&
               std::equal(std::begin(geometry), std::end(geometry), std::begin(o.geometry)) && color == o.color;
    }
};

uint qHash(const StrokeKey &k, uint seed = 0)
{
    QtPrivate::QHashCombine hash;
    seed = hash(seed, k.width);
    seed = hash(seed, k.height);
    seed = hash(seed, k.hints);
    for (quint64 v : k.geometry)
        seed = hash(seed, v);
    seed = hash(seed, k.color);
    return seed;
}

struct StrokeRun
{
    int y = 0;
    int x = 0;
    int length = 0;
};

struct KeptStroke
{
    QImage layer;
    QVector<StrokeRun> runs; // the layer's pixels with anything, corners left out
    QVector<int> corners; // offsets (y * width + x) of the corners' pixels the stroke reaches
    QHash<quint64, QRgb> outcomes; // corner index and value beneath -> value after
};

constexpr int kMaxKeptStrokes = 64;
constexpr int kMaxOutcomes = 4096;

QHash<StrokeKey, KeptStroke> &keptStrokes()
{
    static QHash<StrokeKey, KeptStroke> kept;
    return kept;
}

// Source-over of one premultiplied pixel, as the raster engine blends a
// solid colour's span and lays an image over.
inline QRgb blendOver(QRgb source, QRgb dest)
{
    const uint alpha = 255 - qAlpha(source);
    uint t = (dest & 0xff00ff) * alpha;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    uint x = ((dest >> 8) & 0xff00ff) * alpha;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return source + (x | t);
}

void strokeWhole(QPainter *painter, const QRectF &rect, double radius, const QPen &pen)
{
    const QPen was = painter->pen();
    const QBrush brush = painter->brush();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRoundedRect(rect, radius, radius);
    painter->setPen(was);
    painter->setBrush(brush);
}

KeptStroke makeKeptStroke(QPainter *painter, const QSize &size, const QRectF &rect, double radius, const QPen &pen)
{
    KeptStroke kept;
    kept.layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
    kept.layer.fill(0);
    {
        QPainter p(&kept.layer);
        p.setRenderHints(painter->renderHints());
        strokeWhole(&p, rect, radius, pen);
    }
    // Every pixel within two of a corner's box, where the segments meet;
    // a pixel the layer leaves clear the stroke left as it was.
    const double rx = std::min(radius, rect.width() / 2);
    const double ry = std::min(radius, rect.height() / 2);
    const int columns[2][2] = {{int(std::floor(rect.left())) - 2, int(std::ceil(rect.left() + rx)) + 2},
                               {int(std::floor(rect.right() - rx)) - 2, int(std::ceil(rect.right())) + 2}};
    const int rows[2][2] = {{int(std::floor(rect.top())) - 2, int(std::ceil(rect.top() + ry)) + 2},
                            {int(std::floor(rect.bottom() - ry)) - 2, int(std::ceil(rect.bottom())) + 2}};
    QVector<char> corner(size.width() * size.height(), 0);
    for (const auto &c : columns)
        for (const auto &r : rows)
            for (int y = std::max(0, r[0]); y <= std::min(size.height() - 1, r[1]); ++y)
                for (int x = std::max(0, c[0]); x <= std::min(size.width() - 1, c[1]); ++x)
                    corner[y * size.width() + x] = 1;
    for (int y = 0; y < size.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(kept.layer.constScanLine(y));
        StrokeRun run;
        for (int x = 0; x <= size.width(); ++x) {
            const int offset = y * size.width() + x;
            const bool inRun = x < size.width() && line[x] && !corner[offset];
            if (x < size.width() && line[x] && corner[offset])
                kept.corners << offset;
            if (inRun && run.length == 0) {
                run.y = y;
                run.x = x;
            }
            if (inRun) {
                ++run.length;
            } else if (run.length > 0) {
                kept.runs << run;
                run = StrokeRun();
            }
        }
    }
    return kept;
}

// The kept border, where the painter draws straight into a premultiplied
// image at no offset and without a clip. Returns false where it does not.
bool strokeKept(QPainter *painter, const QRectF &rect, double radius, const QPen &pen)
{
    QPoint shift;
    QRect device;
    if (!plainTarget(painter, shift, device) || !shift.isNull() || painter->hasClipping())
        return false;
    QPaintDevice *target = painter->device();
    if (target->devType() != QInternal::Image)
        return false;
    QImage &image = *static_cast<QImage *>(target);
    if (image.format() != QImage::Format_ARGB32_Premultiplied || image.isNull())
        return false;
    if (std::abs(rect.left()) > 1e6 || std::abs(rect.right()) > 1e6 || std::abs(rect.top()) > 1e6 ||
        std::abs(rect.bottom()) > 1e6)
        return false;
    StrokeKey key;
    key.width = image.width();
    key.height = image.height();
    key.hints = int(painter->renderHints());
    const double geometry[5] = {rect.x(), rect.y(), rect.width(), rect.height(), radius};
    for (int i = 0; i < 5; ++i)
        key.geometry[i] = bitsOf(geometry[i]);
    key.color = pen.color().rgba64();
    QHash<StrokeKey, KeptStroke> &all = keptStrokes();
    auto found = all.find(key);
    if (found == all.end()) {
        if (all.size() >= kMaxKeptStrokes)
            all.clear();
        found = all.insert(key, makeKeptStroke(painter, image.size(), rect, radius, pen));
    }
    KeptStroke &kept = *found;
    const int width = image.width();
    const int bytesPerLine = int(image.bytesPerLine());
    // The pixels the painter paints into: bits() could detach the image
    // from them while the painter is active.
    auto *bits = const_cast<uchar *>(image.constBits());
    auto at = [&](int offset) -> QRgb & {
        return reinterpret_cast<QRgb *>(bits + (offset / width) * bytesPerLine)[offset % width];
    };
    const int n = kept.corners.size();
    QVarLengthArray<QRgb, 512> beneath(n);
    QVarLengthArray<QRgb, 512> after(n);
    bool known = true;
    for (int i = 0; i < n; ++i) {
        beneath[i] = at(kept.corners[i]);
        if (known) {
            auto outcome = kept.outcomes.constFind((quint64(i) << 32) | beneath[i]);
            if (outcome == kept.outcomes.constEnd())
                known = false;
            else
                after[i] = *outcome;
        }
    }
    if (!known) {
        strokeWhole(painter, rect, radius, pen);
        if (kept.outcomes.size() + n > kMaxOutcomes)
            kept.outcomes.clear();
        for (int i = 0; i < n; ++i)
            kept.outcomes.insert((quint64(i) << 32) | beneath[i], at(kept.corners[i]));
        return true;
    }
    for (const StrokeRun &run : qAsConst(kept.runs)) {
        const auto *source = reinterpret_cast<const QRgb *>(kept.layer.constScanLine(run.y)) + run.x;
        auto *dest = reinterpret_cast<QRgb *>(bits + run.y * bytesPerLine) + run.x;
        for (int x = 0; x < run.length; ++x)
            dest[x] = qAlpha(source[x]) == 255 ? source[x] : blendOver(source[x], dest[x]);
    }
    for (int i = 0; i < n; ++i)
        at(kept.corners[i]) = after[i];
    return true;
}

} // namespace

namespace QtBlockShape {

void fill(QPainter *painter, const QRectF &rect, double radius, const QColor &color)
{
    QPoint shift;
    QRect device;
    Layout at;
    if (!(rect.width() >= kMinPieceWidth) || radius <= 0 || !plainTarget(painter, shift, device) ||
        !layOut(rect, radius, Kind::Fill, shift, at)) {
        const QPen pen = painter->pen();
        const QBrush brush = painter->brush();
        drawWhole(painter, rect, radius, Kind::Fill, color);
        painter->setPen(pen);
        painter->setBrush(brush);
        return;
    }
    // Over the source a transparent colour changes nothing.
    if (color.alpha() == 0)
        return;
    drawPieces(painter, shift, device, at, radius, Kind::Fill, color);
}

void stroke(QPainter *painter, const QRectF &rect, double radius, const QPen &pen)
{
    QPoint shift;
    QRect device;
    Layout at;
    // Only the one-pixel pen: a wider one goes through the general stroker,
    // whose outline the pieces do not follow.
    const bool plainPen = pen.style() == Qt::SolidLine && pen.brush().style() == Qt::SolidPattern &&
                          !pen.isCosmetic() && pen.widthF() == 1.0;
    if (rect.width() < kMinPieceWidth && rect.width() > 0 && rect.height() > 0 && radius > 0 && plainPen &&
        strokeKept(painter, rect, radius, pen))
        return;
    if (!(rect.width() >= kMinPieceWidth) || radius <= 0 || !plainPen || !plainTarget(painter, shift, device) ||
        !layOut(rect, radius, Kind::Line, shift, at)) {
        const QPen was = painter->pen();
        const QBrush brush = painter->brush();
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(rect, radius, radius);
        painter->setPen(was);
        painter->setBrush(brush);
        return;
    }
    if (pen.color().alpha() == 0)
        return;
    drawPieces(painter, shift, device, at, radius, Kind::Line, pen.color());
}

void fillBackground(QPainter *painter, const QRectF &rect, double radius, double header, const QColor &headerColor,
                    const QColor &bodyColor)
{
    fill(painter, rect, radius, headerColor);
    fill(painter, rect.adjusted(0, header, 0, 0), radius, bodyColor);
}

QImage background(const QSize &size, double dpr, const QRectF &rect, double radius, double header,
                  const QColor &headerColor, const QColor &bodyColor)
{
    BackgroundKey key;
    key.width = size.width();
    key.height = size.height();
    key.dpr = bitsOf(dpr);
    const double geometry[6] = {rect.x(), rect.y(), rect.width(), rect.height(), radius, header};
    for (int i = 0; i < 6; ++i)
        key.geometry[i] = bitsOf(geometry[i]);
    key.headerColor = headerColor.rgba64();
    key.bodyColor = bodyColor.rgba64();
    Backgrounds &kept = backgrounds();
    auto found = kept.pictures.constFind(key);
    if (found != kept.pictures.constEnd())
        return *found;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(dpr);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        fillBackground(&p, rect, radius, header, headerColor, bodyColor);
    }
    const qint64 pixels = qint64(size.width()) * size.height();
    if (kept.pixels + pixels > kMaxBackgroundPixels) {
        kept.pictures.clear();
        kept.pixels = 0;
    }
    if (pixels <= kMaxBackgroundPixels) {
        kept.pictures.insert(key, picture);
        kept.pixels += pixels;
    }
    return picture;
}

int cachedPieceCount()
{
    return pieces().size() + cornerPieces().size() + backgrounds().pictures.size() + keptStrokes().size();
}

void clearCache()
{
    pieces().clear();
    cornerPieces().clear();
    backgrounds().pictures.clear();
    backgrounds().pixels = 0;
    keptStrokes().clear();
}

} // namespace QtBlockShape
