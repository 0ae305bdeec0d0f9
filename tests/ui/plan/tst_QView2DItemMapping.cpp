/*
 * Tests how a mapping area is turned, resized, hovered and drawn on the plan canvas. A
 * CMappingItem holds the stored area, and a QView2DItemMapping built on it and on a canvas is what
 * gets tested. The geometry tests call the item directly; the pointer and drawing tests register
 * it with addMappingItem first, then send mouse events to the canvas or render it. Item geometry
 * is relative to the item's position, so several checks add pos() to compare places on the plan. A
 * drag changes the item while the CMappingItem keeps its old size.
 */
#include <QtTest>

#include "CMappingItem.h"
#include "QView2DItemMapping.h"
#include "QView2DWidget.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>

#include <memory>

namespace {

// sendEvent delivers before it returns, so the event can live on the stack and the caller can
// check the outcome on its next line. The point is in widget pixels.
void mappingPointer(QWidget &w, QEvent::Type type, const QPoint &at, Qt::MouseButton button,
                    Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// An area as a file describes it.
std::unique_ptr<CMappingItem> areaFrom(const QByteArray &xml)
{
    auto area = std::make_unique<CMappingItem>();
    QXmlStreamReader reader(xml);
    // This moves the reader onto the MAPPING element, where load expects to find it, so it has to
    // come first.
    reader.readNextStartElement();
    area->load(&reader);
    return area;
}

// The outline is a 100 by 100 square whatever the size: setSize only stretches it on the plan, to
// double its width for a 200 by 100 area.
std::unique_ptr<CMappingItem> rectangleArea(const QPoint &pos, const QSize &size, float angle = 0.0f)
{
    QPainterPath outline;
    outline.addRect(0, 0, 100, 100);
    auto area = std::make_unique<CMappingItem>(outline, CMappingItem::Rectangle);
    area->setPos(pos);
    area->setSize(size);
    area->setAngle(angle);
    return area;
}

// The plan place of a corner of the turned area.
QPointF cornerOnPlan(const QView2DItemMapping &item, int k)
{
    // Polygon points are relative to the position. k counts from 0 but handles count from 1, so
    // handle 3 is corner 2.
    return item.rotatedPolygon().at(k) + QPointF(item.pos());
}

} // namespace

// QTest runs the private slots as tests, and a slot ending in _data fills the table for its
// namesake. Q_OBJECT in a source file needs the .moc include at the end.
class TestQView2DItemMapping : public QObject
{
    Q_OBJECT

private slots:
    // The turned area's bounding box starts at the position whatever the
    // angle; the unturned size stays what the area stores.
    void turningKeepsPositionAndSize_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<QSize>("box");
        QTest::newRow("0") << 0.0 << QSize(200, 100);
        QTest::newRow("90") << 90.0 << QSize(100, 200);
        QTest::newRow("180") << 180.0 << QSize(200, 100);
        QTest::newRow("-90") << -90.0 << QSize(100, 200);
        // 450 is 360 + 90, so the box is the one for 90 degrees, yet angle() must still return
        // 450.
        QTest::newRow("450, not wrapped") << 450.0 << QSize(100, 200);
    }

    void turningKeepsPositionAndSize()
    {
        QFETCH(double, angle);
        QFETCH(QSize, box);
        QView2DWidget canvas;
        auto area = rectangleArea(QPoint(40, 30), QSize(200, 100));
        QView2DItemMapping item(area.get(), &canvas);
        QCOMPARE(item.type(), int(QView2DItem::ItemMapping));
        QCOMPARE(item.boundingRect(), QRectF(40, 30, 200, 100));
        item.setAngle(angle);
        QCOMPARE(item.angle(), angle);
        QCOMPARE(item.pos(), QPoint(40, 30));
        QCOMPARE(item.rect().toRect(), QRect(QPoint(0, 0), box));
        QCOMPARE(item.areaSize(), QSize(200, 100));
        // The turned area on the plan fills that box.
        QCOMPARE(item.shape().boundingRect().toRect(), QRect(QPoint(40, 30), box));
        // The area's outline now has its box at (0, 0).
        QCOMPARE(area->outline().boundingRect(), QRectF(0, 0, 100, 100));
    }

    // Along the area's own axes, one unit at a time, the width grows by
    // one, the height stays and the opposite corner stays on the plan.
    void dragHandleThreeWidensStepByStep_data()
    {
        QTest::addColumn<double>("angle");
        QTest::newRow("unturned") << 0.0;
        QTest::newRow("upright") << 90.0;
        QTest::newRow("upside down") << 180.0;
    }

    void dragHandleThreeWidensStepByStep()
    {
        QFETCH(double, angle);
        QView2DWidget canvas;
        auto area = rectangleArea(QPoint(40, 30), QSize(200, 100), float(angle));
        QView2DItemMapping item(area.get(), &canvas);
        const QPointF fixed = cornerOnPlan(item, 0);
        // One unit along the width as seen on the plan: (1, 0) at 0 degrees, (0, 1) at 90, (-1, 0)
        // at 180.
        const QPointF along = QTransform().rotate(angle).map(QPointF(1, 0));
        for (int step = 1; step <= 12; ++step) {
            // Each target starts from the corner as the last step left it, so errors would add up.
            // Upright, corner 2 begins at (40, 230); the first target (40, 231) makes the width
            // 201.
            const QPointF target = cornerOnPlan(item, 2) + along;
            QVERIFY(item.dragHandle(target.toPoint(), 3));
            QCOMPARE(item.areaSize(), QSize(200 + step, 100));
            const QPointF stayed = cornerOnPlan(item, 0);
            QVERIFY2(qAbs(stayed.x() - fixed.x()) < 1e-6 && qAbs(stayed.y() - fixed.y()) < 1e-6,
                     qPrintable(QStringLiteral("step %1: corner at %2, %3").arg(step).arg(stayed.x()).arg(stayed.y())));
            // Growth to the left goes into the position, not into the box. Upside down, the first
            // step takes corner 2 from x 40 to 39 and the position follows.
            QCOMPARE(item.rect().topLeft(), QPointF(0, 0));
        }
    }

    // A dragged side never passes the fixed one, and no side gets shorter
    // than 50: the fixed side stays where it was.
    void sizeLimits_data()
    {
        QTest::addColumn<int>("handle");
        QTest::addColumn<QPoint>("target");
        QTest::addColumn<QString>("measure");
        QTest::addColumn<int>("fixedSide");
        // The area covers x 40 to 240 and y 30 to 130, with handle 1 at the top left, 2 top right,
        // 3 bottom right and 4 bottom left. Here the left side is pulled to 340, past the right
        // one; the width stops at 50, so the left side ends at 190.
        QTest::newRow("handle 1 past the right side") << 1 << QPoint(340, 50) << QStringLiteral("width") << 240;
        QTest::newRow("handle 4 past the right side") << 4 << QPoint(300, 130) << QStringLiteral("width") << 240;
        QTest::newRow("handle 2 past the left side") << 2 << QPoint(-60, 30) << QStringLiteral("width") << 40;
        QTest::newRow("handle 3 narrowed to 10") << 3 << QPoint(50, 130) << QStringLiteral("width") << 40;
        QTest::newRow("handle 3 height to 10") << 3 << QPoint(240, 40) << QStringLiteral("height") << 30;
        QTest::newRow("handle 2 height to 10") << 2 << QPoint(240, 120) << QStringLiteral("height") << 130;
        QTest::newRow("handle 1 below the bottom") << 1 << QPoint(40, 200) << QStringLiteral("height") << 130;
        QTest::newRow("handle 4 above the top") << 4 << QPoint(40, -20) << QStringLiteral("height") << 30;
    }

    void sizeLimits()
    {
        QFETCH(int, handle);
        QFETCH(QPoint, target);
        QFETCH(QString, measure);
        QFETCH(int, fixedSide);
        QView2DWidget canvas;
        auto area = rectangleArea(QPoint(40, 30), QSize(200, 100));
        QView2DItemMapping item(area.get(), &canvas);
        item.dragHandle(target, handle);
        // Dragging the left or top side moves the position as well, so the sides can only be
        // compared once they are back on the plan.
        const QRectF onPlan = item.areaRect().translated(QPointF(item.pos()));
        if (measure == QLatin1String("width")) {
            QCOMPARE(item.areaSize().width(), 50);
            // Handles 1 and 4 are on the left, so the right side is the one that stays. In the
            // same way handles 1 and 2 below leave the bottom in place.
            QCOMPARE(int(handle == 1 || handle == 4 ? onPlan.right() : onPlan.left()), fixedSide);
        } else {
            QCOMPARE(item.areaSize().height(), 50);
            QCOMPARE(int(handle == 1 || handle == 2 ? onPlan.bottom() : onPlan.top()), fixedSide);
        }
    }

    // The handles answer within 10 pixels of a corner at every zoom;
    // further in, a selected area offers to move. A locked area has no
    // handles.
    void hoverCursor_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QPoint>("pixelsFromCorner");
        QTest::addColumn<int>("handle");
        QTest::addColumn<int>("cursor");
        QTest::newRow("8 px") << 1.0 << false << QPoint(5, 6) << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("12 px") << 1.0 << false << QPoint(10, 7) << 0 << int(Qt::SizeAllCursor);
        QTest::newRow("8 px zoomed in") << 2.0 << false << QPoint(5, 6) << 1 << int(Qt::SizeFDiagCursor);
        // (10, 7) is about 12.2 pixels away but only 6.1 plan units at scale 2, so a limit counted
        // in plan units would find the handle here. At scale 0.5 the reverse holds: 7.8 pixels are
        // 15.6 units and must still count.
        QTest::newRow("12 px zoomed in") << 2.0 << false << QPoint(10, 7) << 0 << int(Qt::SizeAllCursor);
        QTest::newRow("8 px zoomed out") << 0.5 << false << QPoint(5, 6) << 1 << int(Qt::SizeFDiagCursor);
        QTest::newRow("locked, 8 px") << 1.0 << true << QPoint(5, 6) << 0 << int(Qt::SizeAllCursor);
    }

    void hoverCursor()
    {
        QFETCH(double, scale);
        QFETCH(bool, locked);
        QFETCH(QPoint, pixelsFromCorner);
        QFETCH(int, handle);
        QFETCH(int, cursor);
        QView2DWidget canvas;
        canvas.resize(600, 400);
        canvas.setMode(QView2DWidget::ModeSelect);
        auto area = rectangleArea(QPoint(40, 30), QSize(200, 100));
        area->setLocked(locked);
        auto *item = new QView2DItemMapping(area.get(), &canvas);
        canvas.addMappingItem(item);
        canvas.setScale(scale, QPoint(0, 0), false);
        canvas.setTranslation(QPointF(7, 5));
        item->setSelected(true);
        QCOMPARE(canvas.selectedMappingItems(), QList<QView2DItem *>{item});
        const QPoint corner = canvas.viewTransform().map(QPointF(40, 30)).toPoint();
        const QPoint at = corner + pixelsFromCorner;
        QCOMPARE(item->handleAt(canvas.mapToPlan(at)), handle);
        // Starting from the arrow means the shape read below was set by the move.
        canvas.setCursor(Qt::ArrowCursor);
        mappingPointer(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        QCOMPARE(int(canvas.cursor().shape()), cursor);
        // Unselected, the area offers nothing.
        item->setSelected(false);
        QVERIFY(canvas.selectedMappingItems().isEmpty());
        // handleAt does not depend on the selection: it answers as before, so a handle found does
        // not mean the area is selected.
        QCOMPARE(item->handleAt(canvas.mapToPlan(at)), locked ? 0 : handle);
    }

    // A corner dragged on the canvas in mapping mode resizes an unlocked
    // area and reports it; a locked one neither resizes nor moves.
    void cornerDragOnTheCanvas_data()
    {
        QTest::addColumn<bool>("locked");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("pos");
        QTest::newRow("unlocked") << false << QSize(230, 120) << QPoint(40, 30);
        QTest::newRow("locked") << true << QSize(200, 100) << QPoint(40, 30);
    }

    void cornerDragOnTheCanvas()
    {
        QFETCH(bool, locked);
        QFETCH(QSize, size);
        QFETCH(QPoint, pos);
        QView2DWidget canvas;
        canvas.resize(600, 400);
        canvas.setMode(QView2DWidget::ModeMapping);
        canvas.setScale(1.0, QPoint(0, 0), false);
        canvas.setTranslation(QPointF(0, 0));
        auto area = rectangleArea(QPoint(40, 30), QSize(200, 100));
        area->setLocked(locked);
        auto *item = new QView2DItemMapping(area.get(), &canvas);
        canvas.addMappingItem(item);
        item->setSelected(true);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // The press is 2 pixels inside the corner at (240, 130), close enough to take handle 3.
        // The corner then goes to the pointer itself: (270, 150) less (40, 30) is 230 by 120,
        // while adding the distance travelled, (32, 22), would give 232 by 122.
        mappingPointer(canvas, QEvent::MouseButtonPress, QPoint(238, 128), Qt::LeftButton, Qt::LeftButton);
        // Integer division makes the points (250, 136), (260, 143) and (270, 150).
        for (int i = 1; i <= 3; ++i)
            mappingPointer(canvas, QEvent::MouseMove, QPoint(240 + 10 * i, 130 + 20 * i / 3), Qt::NoButton,
                           Qt::LeftButton);
        mappingPointer(canvas, QEvent::MouseButtonRelease, QPoint(270, 150), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(item->areaSize(), size);
        QCOMPARE(item->pos(), pos);
        // The canvas reports a drag over a locked area too; nothing moved.
        if (!locked)
            QVERIFY(moved.count() > 0);
        // Nothing reaches the area until the view pushes its command.
        QCOMPARE(area->size(), QSize(200, 100));
    }

    // The thumbnail: the fill colour inside the area's shape for a null
    // picture, the picture clipped to it otherwise, nothing at all for an
    // outline without width or height.
    void preview_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<QColor>("corner");
        const QColor clear = Qt::transparent;
        QTest::newRow("circle, no picture")
            << QByteArray("<MAPPING TYPE=\"1\" X=\"10\" Y=\"10\" SX=\"200\" SY=\"100\"/>") << QColor() << QColor(Qt::red)
            << clear;
        QTest::newRow("rectangle, no picture")
            << QByteArray("<MAPPING TYPE=\"0\" X=\"10\" Y=\"10\" SX=\"200\" SY=\"100\"/>") << QColor()
            << QColor(Qt::red) << QColor(Qt::red);
        QTest::newRow("circle, picture")
            << QByteArray("<MAPPING TYPE=\"1\" X=\"10\" Y=\"10\" SX=\"200\" SY=\"100\"/>") << QColor(Qt::blue)
            << QColor(Qt::blue) << clear;
        QTest::newRow("SX 0") << QByteArray("<MAPPING TYPE=\"0\" X=\"10\" Y=\"10\" SX=\"0\" SY=\"100\"/>") << QColor()
                              << clear << clear;
        // The three points lie on one line, so the outline has no height although SY is 100.
        QTest::newRow("collinear points")
            << QByteArray("<MAPPING TYPE=\"2\" X=\"10\" Y=\"10\" SX=\"100\" SY=\"100\" POINTS=\"0x0-50x0-100x0\"/>")
            << QColor(Qt::blue) << clear << clear;
    }

    void preview()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QColor, picture);
        QFETCH(QColor, centre);
        QFETCH(QColor, corner);
        QView2DWidget canvas;
        canvas.resize(300, 200);
        canvas.setScale(1.0, QPoint(0, 0), false);
        canvas.setTranslation(QPointF(0, 0));
        auto area = areaFrom(xml);
        auto *item = new QView2DItemMapping(area.get(), &canvas);
        canvas.addMappingItem(item);
        item->setFillColor(Qt::red);
        QImage image;
        if (picture.isValid()) {
            image = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
            image.fill(picture);
        }
        item->setPreview(image);
        const QImage shown = item->preview().toImage();
        QCOMPARE(shown.size(), QSize(100, 100));
        // fromRgba keeps the alpha; QColor's constructor from a QRgb drops it, and transparent
        // would then read as opaque black.
        QCOMPARE(QColor::fromRgba(shown.pixel(50, 50)), centre);
        QCOMPARE(QColor::fromRgba(shown.pixel(1, 1)), corner);
        // A zero width or height used as a divisor would show up here as infinite or NaN
        // coordinates.
        for (const QPointF &p : item->thumbnailOutline().toFillPolygon())
            QVERIFY(qIsFinite(p.x()) && qIsFinite(p.y()));

        // The frame is drawn whatever the preview holds.
        canvas.setMappingColor(Qt::green);
        item->setColors(Qt::green, Qt::green);
        QImage drawn(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::black);
        canvas.render(&drawn);
        const auto green = [&drawn](int x, int y) {
            const QColor c = drawn.pixel(x, y);
            return c.green() > 100 && c.red() < 100;
        };
        int frame = 0;
        // The area starts at (10, 10), so this takes 100 samples along its top edge and 100 down
        // its left one. An ellipse meets those edges only near their middles, so more than 20 hits
        // are enough.
        for (int i = 10; i < 110; ++i)
            frame += green(i, 10) + green(10, i);
        QVERIFY2(frame > 20, qPrintable(QString::number(frame)));
    }
};

ZEN_TEST_MAIN(TestQView2DItemMapping)
#include "tst_QView2DItemMapping.moc"
