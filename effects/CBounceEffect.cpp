/*
 * Renders an effect of bouncing items, either single shapes or polygons whose corners bounce on
 * their own. The constructor builds the shape list and the parameters, and buildItems() turns the
 * current settings into m_items, one item per image layer above layer 0. renderFrame() moves these
 * same items one step on and then draws them, so a frame depends on the frames rendered before it.
 * recompute() makes the items again on a change of settings, and compute() does so if
 * itemSignature() no longer matches.
 */
#include "CBounceEffect.h"

#include "CEffectParameter.h"

#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QPixmap>

#include <cmath>

// ------------------------------------------------------------------ items

void CBounceEffectItem::draw(QPainter &painter)
{
    // Shapes are drawn at a nominal 100 units, so a scale of 40 makes the circle 40 grid units
    // wide. Save and restore keep the transform from adding up on the caller's painter.
    painter.save();
    painter.translate(x, y);
    painter.scale(scaleX / 100.0, scaleY / 100.0);
    painter.fillPath(path, QBrush(color));
    painter.restore();
}

// x and y are the top left corner, so the far edges are tested against side - size. A speed is
// turned round only while it points outward: an item at x = -1 that already moves right is left
// alone, or it would flip back and forth at the edge.
void CBounceEffectItem::move(int width, int, int speed)
{
    x += vx * speed;
    y += vy * speed;
    // The grid of this effect is square: its width is the side.
    const double side = width;
    if (x <= 0.0 && vx < 0.0)
        vx = -vx;
    if (y <= 0.0 && vy < 0.0)
        vy = -vy;
    if (x > side - size && vx > 0.0)
        vx = -vx;
    if (y > side - size && vy > 0.0)
        vy = -vy;
}

// The path is rebuilt at each call because the corners have moved since. They are in grid
// coordinates already, so no transform is applied, and scaleX serves as the pen width.
void CBounceEffectItemLinkedPoints::draw(QPainter &painter)
{
    path = QPainterPath();
    if (points.isEmpty())
        return;
    path.moveTo(points.first().x, points.first().y);
    for (int i = 1; i < points.size(); ++i)
        path.lineTo(points.at(i).x, points.at(i).y);
    path.closeSubpath();
    QPen pen(color);
    pen.setWidth(scaleX);
    if (fill)
        painter.fillPath(path, QBrush(color));
    else
        painter.strokePath(path, pen);
}

// The corners move independently of each other, so the polygon changes its form as it goes.
void CBounceEffectItemLinkedPoints::move(int width, int height, int speed)
{
    for (CBounceEffectItem &p : points)
        p.move(width, height, speed);
}

// ----------------------------------------------------------------- effect

CBounceEffect::CBounceEffect(const EffectCatalogueEntry &entry)
    : CEffectColor(entry)
{
    // Must come first: the pictures below are painted from m_shapes in the same order, which makes
    // the chosen picture's index an index into m_shapes as well.
    buildShapes();
    QList<QPixmap> pictures;
    for (const QPainterPath &shape : qAsConst(m_shapes)) {
        QPixmap pm(100, 100);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setBrush(QBrush(Qt::black));
        p.drawPath(shape);
        // Painting has to end before the pixmap is copied into the list.
        p.end();
        pictures << pm;
    }

    m_itemParam = new CEffectParameter;
    m_itemParam->initChoice({QStringLiteral("Shape"), QStringLiteral("Points")},
                            QStringLiteral("Item"), this, 10);
    m_shapeParam = new CEffectParameter;
    m_shapeParam->initChoice7(pictures, QStringLiteral("Shape"), this, 11);
    m_itemCountParam = new CEffectParameter;
    m_itemCountParam->initInt(6, 1, 20, QStringLiteral("Number of items"), this, 12);
    m_itemSizeParam = new CEffectParameter;
    m_itemSizeParam->initInt(40, 1, 100, QStringLiteral("Item size"), this, 13);
    m_speedParam = new CEffectParameter;
    m_speedParam->initInt(1, 0, 10, QStringLiteral("Speed"), this, 14);
    m_collideParam = new CEffectParameter;
    m_collideParam->initBool(false, QStringLiteral("Collide"), this, 16);
    m_fillParam = new CEffectParameter;
    m_fillParam->initBool(false, QStringLiteral("Fill"), this, 17);
    m_pointCountParam = new CEffectParameter;
    m_pointCountParam->initInt(3, 2, 10, QStringLiteral("Number of points"), this, 18);

    // With more than one colour in the palette, buildItems() passes over the first entry, so black
    // is not given to an item here.
    setDefaultColors({QVexColor::fromGlobalColor(Qt::black), QVexColor::fromGlobalColor(Qt::red),
                      QVexColor::fromGlobalColor(Qt::yellow), QVexColor::fromGlobalColor(Qt::green),
                      QVexColor::fromGlobalColor(Qt::cyan), QVexColor::fromGlobalColor(Qt::blue),
                      QVexColor::fromGlobalColor(Qt::magenta)},
                     2, paletteParameter()->colorMaxCount());
}

CBounceEffect::~CBounceEffect()
{
    // A compute still running may be using m_items in renderFrame(), so it has to finish before
    // they are deleted.
    waitForCompute();
    qDeleteAll(m_items);
    m_items.clear();
}

// Entry 0 is the circle and the codes 0xE900 to 0xE91C follow, 30 entries in all. A missing glyph
// still takes its place in the list, so the index of a shape does not depend on the font.
void CBounceEffect::buildShapes()
{
    QPainterPath circle;
    circle.addEllipse(0, 0, 100, 100);
    m_shapes << circle;

    // Registered once for the process, not once per effect.
    static const QString family = [] {
        // addApplicationFont() returns -1 on failure. The empty family that results is kept for
        // the process too, so loading is not tried again.
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/icons"));
        const QStringList families =
            id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QString() : families.first();
    }();
    QFont font(family);
    // 100 pixels matches the size of the circle, and the baseline at y = 100 in addText() puts the
    // glyphs above it, roughly in the same square.
    font.setPixelSize(100);
    font.setStyleStrategy(QFont::NoAntialias);
    for (uint code = 0xE900; code <= 0xE91C; ++code) {
        QPainterPath glyph;
        if (!family.isEmpty())
            glyph.addText(0, 100, font, QString(QChar(code)));
        // Without the icon font every pictogram falls back to the circle,
        // so that items never turn invisible.
        m_shapes << (glyph.isEmpty() ? circle : glyph);
    }
}

// One layer for each item, plus layer 0, on which renderFrame() draws no item.
int CBounceEffect::layerCount() const
{
    return m_itemCountParam->intValue() + 1;
}

// Holds what buildItems() depends on; a new setting used there has to be added here, or compute()
// would keep outdated items. Speed and collide are missing because renderFrame() reads them at
// each frame. For the palette the number of colours is enough, as items take a colour by index.
QString CBounceEffect::itemSignature() const
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9")
        .arg(m_itemParam->choiceIndex())
        .arg(m_shapeParam->pictureIndex())
        .arg(m_itemCountParam->intValue())
        .arg(m_itemSizeParam->intValue())
        .arg(m_fillParam->boolValue())
        .arg(m_pointCountParam->intValue())
        .arg(paletteParameter()->colors().size())
        .arg(gridWidth())
        .arg(gridHeight());
}

void CBounceEffect::buildItems()
{
    qDeleteAll(m_items);
    m_items.clear();

    const int mode = m_itemParam->choiceIndex();
    const int colours = paletteParameter()->colors().size();
    const double w = gridWidth();
    const double h = gridHeight();
    const int count = m_itemCountParam->intValue();
    const int itemSize = m_itemSizeParam->intValue();
    auto a = [this](int k) { return double(randomFromTableA(k, 0.0f, 1.0f)); };

    // A shape index read from a file is not checked there; one outside the
    // list draws the circle and is kept as it was.
    int shape = m_shapeParam->pictureIndex();
    if (shape < 0 || shape >= m_shapes.size())
        shape = 0;

    for (int i = 0; i < count; ++i) {
        // Each shape uses four table places from 10 * i on: item 1 has r = 12 and reads places 10
        // to 13.
        const int r = 2 + 10 * i;
        // Item colours go round the palette without entry 0. With 7 colours, items 0 to 5 get
        // entries 1 to 6 and item 6 gets 1 again. A palette of one colour leaves only entry 0.
        const quint32 colour = quint32(colours > 1 ? (i % (colours - 1)) + 1 : 0);
        const QColor color = QColor::fromRgba64(indexColor(colour));
        if (mode == 0) {
            auto *item = new CBounceEffectItem;
            item->color = color;
            const QPainterPath &p = m_shapes.at(shape);
            // Moves the outline to the origin, so that x and y are its visible top left corner, as
            // the edge tests in move() expect.
            item->path = p.translated(-p.boundingRect().topLeft());
            item->x = w * a(r - 2);
            item->y = h * a(r - 1);
            // Maps 0..1 to -2..2 grid units a step, before the speed setting is applied; 0.25
            // gives -1.
            item->vx = 4.0 * a(r) - 2.0;
            item->vy = 4.0 * a(r + 1) - 2.0;
            item->scaleX = item->scaleY = item->size = itemSize;
            item->sizeSquared = itemSize * itemSize;
            m_items.append(item);
        } else if (mode == 1) {
            auto *item = new CBounceEffectItemLinkedPoints;
            item->color = color;
            item->fill = m_fillParam->boolValue();
            item->scaleX = item->scaleY = itemSize;
            for (int k = 0; k < m_pointCountParam->intValue(); ++k) {
                // Corners step through the table by ten as well: corner 2 of item 1 has g = 32 and
                // reads places 30 to 33.
                const int g = r + 10 * k;
                CBounceEffectItem corner;
                corner.x = w * a(g - 2);
                corner.y = h * a(g - 1);
                corner.vx = w * a(g);
                corner.vy = h * a(g + 1);
                corner.scaleX = corner.scaleY = itemSize;
                item->points.append(corner);
            }
            m_items.append(item);
        }
    }
    m_builtFrom = itemSignature();
}

void CBounceEffect::recompute(CEffectParameter *changed)
{
    const int mode = m_itemParam->choiceIndex();
    // Visibility is touched only when the mode changes: everything is hidden first, then the
    // parameters of the new mode are shown.
    if (mode != m_appliedMode) {
        m_appliedMode = mode;
        m_collideParam->setVisible(false);
        m_pointCountParam->setVisible(false);
        m_fillParam->setVisible(false);
        m_shapeParam->setVisible(false);
        if (mode == 0) {
            m_shapeParam->setVisible(true);
            m_collideParam->setVisible(true);
        } else if (mode == 1) {
            m_pointCountParam->setVisible(true);
            m_fillParam->setVisible(true);
        }
    }
    // The items are made before the base class goes on, so anything it starts finds them matching
    // the settings. They also go back to their starting positions, whichever parameter changed.
    buildItems();
    CEffectColor::recompute(changed);
}

void CBounceEffect::compute()
{
    // A run started by loading or unfreezing does not come through
    // recompute: items made from other settings are made again here.
    if (m_builtFrom != itemSignature())
        buildItems();
    CEffectColor::compute();
}

// Treats both items as circles of equal size and mass, with a's size as the distance of contact.
// Since the sizes are equal, the difference of the corners is also that of the centres.
void CBounceEffect::collide(CBounceEffectItem &a, CBounceEffectItem &b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    if (std::fabs(dx) > a.size || std::fabs(dy) > a.size)
        return;
    const double d2 = dx * dx + dy * dy;
    // Two items on the very same spot have no line between them to
    // exchange along.
    if (d2 > a.sizeSquared || d2 <= 0.0)
        return;
    // Negative while the two approach. If they already move apart nothing is done, or a pair that
    // still overlaps would be turned back into each other.
    const double dot = (a.vy - b.vy) * dy + (a.vx - b.vx) * dx;
    if (dot > 0.0)
        return;
    // Swaps the speeds along the line between the items and keeps the part across it. With dx =
    // -30, dy = 0 and vx of 1 and -1, dot is -60, d2 is 900, and the speeds become -1 and 1.
    const double k = dot / d2;
    a.vy -= k * dy;
    a.vx -= k * dx;
    b.vx += k * dx;
    b.vy += k * dy;
}

// Moves the items by one step for each frame begun, so the order of calls matters. A frame refused
// by beginFrame() does not move them.
void CBounceEffect::renderFrame(int k)
{
    if (!beginFrame(k))
        return;
    const int w = int(gridWidth());
    const int h = int(gridHeight());
    const int speed = m_speedParam->intValue();
    for (CBounceEffectItem *item : qAsConst(m_items))
        item->move(w, h, speed);
    // Collisions are tested after all items have moved, once for each pair. Polygons do not take
    // part.
    if (m_itemParam->choiceIndex() == 0 && m_collideParam->boolValue()) {
        for (int i = 0; i < m_items.size(); ++i)
            for (int j = i + 1; j < m_items.size(); ++j)
                collide(*m_items[i], *m_items[j]);
    }
    m_currentLayerImage = renderImage(k, 0);

    const int layers = renderFrames().slotCount(k);
    for (int layer = 1; layer < layers; ++layer) {
        QImage *image = renderImage(k, layer);
        if (!image)
            continue;
        // Clears what an earlier frame left in the image. A layer without an item stays empty but
        // is still transformed.
        image->fill(0);
        if (layer - 1 < m_items.size()) {
            QPainter p(image);
            p.setRenderHint(QPainter::Antialiasing, antialiased());
            m_items[layer - 1]->draw(p);
            // The painter must let go of the image before applyTransform() works on it.
            p.end();
        }
        applyTransform(image);
    }
}

#include "moc_CBounceEffect.cpp"
