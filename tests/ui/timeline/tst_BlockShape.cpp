/*
 * Checks that the block shapes drawn through QtBlockShape match, pixel for pixel and with no
 * tolerance, what QPainter paints for the same rounded rectangle. Most tests follow one path:
 * paint a reference with drawRoundedRect, produce the same picture through QtBlockShape on an
 * equal starting image, compare the two, and name the first pixel that differs. Shapes and
 * backgrounds are requested repeatedly, because a result taken from what was kept must equal a
 * freshly drawn one. What QtBlockShape keeps outlives a single call, so the order of draws is part
 * of what is tested; two tests clear it first to start from a known state. The tests with a _data
 * slot run once per row of that table.
 */
#include "ZenTestMain.h"

#include "QtBlockShape.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

namespace {

enum Shape { Fill, Border };

// A background every pixel of which differs from its neighbours, so that a
// piece copied one pixel off or blended twice shows.
QImage backdrop(QImage::Format format)
{
    // 320 by 60 sets the limits for the rectangles in the tests below: a shape reaching past x =
    // 320 or y = 60 is cut, which some rows do on purpose.
    QImage image(320, 60, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + 3 * y) & 255));
    return image;
}

using Setup = std::function<void(QPainter &)>;

// Paints one shape on a fresh backdrop and returns the picture. With pieces false it is the
// reference from drawRoundedRect, with pieces true the result of QtBlockShape. Backdrop, render
// hint and setup are shared by both ways, so a difference between two calls can come only from how
// the shape was drawn.
QImage drawn(bool pieces, Shape shape, QImage::Format format, const QRectF &rect, double radius,
             const QColor &color, const Setup &setup)
{
    QImage image = backdrop(format);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty std::function must not be called, as that throws std::bad_function_call; rows with
    // nothing to set up pass an empty one.
    if (setup)
        setup(p);
    const QPen pen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (!pieces) {
        // A fill needs the pen switched off, or drawRoundedRect would add an outline; a border
        // needs the brush off, or the inside would be painted too.
        p.setPen(shape == Fill ? QPen(Qt::NoPen) : pen);
        p.setBrush(shape == Fill ? QBrush(color) : QBrush(Qt::NoBrush));
        p.drawRoundedRect(rect, radius, radius);
    } else if (shape == Fill) {
        QtBlockShape::fill(&p, rect, radius, color);
    } else {
        QtBlockShape::stroke(&p, rect, radius, pen);
    }
    return image;
}

// Scans row by row, so the pixel reported is the topmost, then the leftmost. The first argument is
// the expected picture and the second the drawn one, although the message prints them the other
// way round. The second must be at least as large as the first, since the loops run over the first
// one's size. Colours appear as eight hex digits, alpha first.
QString firstDifference(const QImage &a, const QImage &b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                return QStringLiteral("(%1, %2): %3 drawn, %4 expected")
                    .arg(x)
                    .arg(y)
                    .arg(b.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(a.pixel(x, y), 8, 16, QLatin1Char('0'));
    return QString();
}

// A block's background drawn straight: a cleared picture, the header's
// rounded rectangle, the body's over it.
QImage backgroundDrawnStraight(const QSize &size, double dpr, const QRectF &rect, double radius, double header,
                               const QColor &headerColor, const QColor &bodyColor)
{
    // The size counts device pixels while rect and header are in logical units: at ratio 2, a
    // picture of 170 by 200 holds 85 by 100 units.
    QPixmap picture(size);
    picture.setDevicePixelRatio(dpr);
    // A new QPixmap has undefined contents, so without this the pixels outside the rectangle and
    // beneath its soft edges would be arbitrary.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(headerColor);
    p.drawRoundedRect(rect, radius, radius);
    p.setBrush(bodyColor);
    // Only the top edge moves down by header; the bottom stays. The header colour therefore lies
    // beneath the whole body and shows through a translucent one.
    p.drawRoundedRect(rect.adjusted(0, header, 0, 0), radius, radius);
    // Painting has to be finished before the pixmap is read back as an image.
    p.end();
    return picture.toImage();
}

} // namespace

// Lets the std::function travel through a test table as a QVariant, for addColumn and QFETCH. The
// macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestBlockShape : public QObject
{
    Q_OBJECT

private slots:
    // Every pixel as drawRoundedRect paints it, corners included, wherever
    // the edges fall inside their pixels and whatever lies beneath.
    void sameAsDrawRoundedRect_data()
    {
        // Shape and format are stored as plain int and cast back to their enums in the test. A
        // streamed value must have exactly its column's type, which is why the rows write 1.0 and
        // not 1 for the radius.
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("format");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<Setup>("setup");

        const QColor opaque(200, 120, 40);
        const QColor translucent(30, 200, 220, 140);
        const int argb = QImage::Format_ARGB32_Premultiplied;
        const int rgb = QImage::Format_RGB32;
        const Setup none;
        for (int shape : {Fill, Border}) {
            const QString kind = shape == Fill ? QStringLiteral("fill ") : QStringLiteral("border ");
            // The prefix keeps the row names apart, as each row is added once for the fill and
            // once for the border.
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(kind + QLatin1String(name))); };
            row("whole pixels") << shape << argb << QRectF(10, 5, 200, 30) << 1.0 << opaque << none;
            // The edges fall at 10.3 and 207.75 across, 5.6 and 35.8 down, so all four sides cover
            // their pixels partly.
            row("edges inside pixels") << shape << argb << QRectF(10.3, 5.6, 197.45, 30.2) << 1.0 << opaque << none;
            row("on an opaque picture") << shape << rgb << QRectF(10.71, 5, 197.17, 30) << 1.0 << opaque << none;
            row("translucent colour") << shape << argb << QRectF(3.9, 2.25, 220.8, 41.5) << 1.0 << translucent
                                      << none;
            row("wider corners") << shape << argb << QRectF(20.55, 4.4, 190.3, 44.9) << 3.0 << translucent << none;
            // Runs from -40.37 to 159.83, so the left side and its corners lie outside the picture
            // while the right side is still drawn.
            row("cut at the left") << shape << argb << QRectF(-40.37, 5, 200.2, 30) << 1.0 << opaque << none;
            row("cut at the right and bottom")
                << shape << argb << QRectF(200.62, 40.3, 200, 40) << 1.0 << opaque << none;
            row("as tall as the picture") << shape << argb << QRectF(50.2, 1.7, 140.6, 55) << 1.0 << opaque << none;
            row("narrower than its corners")
                << shape << argb << QRectF(50.2, 5, 4.3, 30) << 1.0 << opaque << none;
            row("lower than its corners") << shape << argb << QRectF(5.5, 5, 200, 3.2) << 1.0 << opaque << none;
            // The rectangle starts at negative coordinates but lands inside the picture: -20.3 +
            // 37 = 16.7 and -10.8 + 21 = 10.2. Cutting it by its own coordinates instead of the
            // shifted ones would lose a part that shows.
            row("shifted painter") << shape << argb << QRectF(-20.3, -10.8, 200, 30) << 1.0 << opaque
                                   << Setup([](QPainter &p) { p.translate(37, 21); });
            // The part of a pixel that counts is the one after the shift: 10.3 + 0.4 = 10.7 across
            // and 5 + 0.25 = 5.25 down.
            row("shifted by a part of a pixel")
                << shape << argb << QRectF(10.3, 5, 200, 30) << 1.0 << opaque
                << Setup([](QPainter &p) { p.translate(0.4, 0.25); });
            // The scale applies to the rectangle, its corners and the width of the pen alike: 5.3
            // to 165.3 becomes 7.95 to 247.95.
            row("scaled painter") << shape << argb << QRectF(5.3, 2, 160, 20) << 1.0 << opaque
                                  << Setup([](QPainter &p) { p.scale(1.5, 1.5); });
            // The clip leaves x from 30 to 180 and y from 0 to 20, which cuts off the left, right
            // and bottom sides of the shape and keeps part of its top.
            row("clipped painter") << shape << argb << QRectF(10.3, 5.6, 197.45, 30.2) << 1.0 << translucent
                                   << Setup([](QPainter &p) { p.setClipRect(QRect(30, 0, 150, 20)); });
            row("half opacity") << shape << argb << QRectF(10.3, 5.6, 197.45, 30.2) << 1.0 << opaque
                                << Setup([](QPainter &p) { p.setOpacity(0.5); });
        }
    }

    void sameAsDrawRoundedRect()
    {
        QFETCH(int, shape);
        QFETCH(int, format);
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(QColor, color);
        QFETCH(Setup, setup);
        const auto f = QImage::Format(format);
        const QImage expected = drawn(false, Shape(shape), f, rect, radius, color, setup);
        // Twice: the second draw takes the kept pieces.
        for (int pass = 0; pass < 2; ++pass) {
            const QImage image = drawn(true, Shape(shape), f, rect, radius, color, setup);
            QVERIFY2(image == expected, qPrintable(firstDifference(expected, image)));
        }
    }

    // Positions spread over every 1/64 step inside a pixel, both sides and
    // both kinds, for the rounding that picks a piece.
    void everyStepInsideAPixel()
    {
        const QColor color(90, 160, 250, 200);
        for (int step = 0; step < 64; ++step) {
            // The extra 0.003 is less than a fifth of a 1/64 step, so x lies just beside a step
            // and not on it, while y falls exactly on one.
            const double x = 20 + step / 64.0 + 0.003;
            const double y = 4 + (63 - step) / 64.0;
            // The width grows by 2/64 per step and x by 1/64, so the right edge moves by 3/64. As
            // 3 and 64 share no factor, it too meets each of the 64 positions once. The bottom
            // edge moves by only 1/192 per step, from 34.984375 to 35.3125.
            const QRectF rect(x, y, 190 + step / 32.0, 30 + step / 48.0);
            for (Shape shape : {Fill, Border}) {
                const QImage expected = drawn(false, shape, QImage::Format_ARGB32_Premultiplied, rect, 1.0, color, {});
                const QImage image = drawn(true, shape, QImage::Format_ARGB32_Premultiplied, rect, 1.0, color, {});
                // The second number in the message is the kind: 0 for the fill, 1 for the border.
                QVERIFY2(image == expected, qPrintable(QStringLiteral("step %1 %2: ").arg(step).arg(int(shape)) +
                                                       firstDifference(expected, image)));
            }
        }
    }

    // A block's kept background is the one drawn straight, whether drawn
    // for it or kept from before, and never the picture of a block that
    // differs from it by a part of a pixel or a shade.
    void backgroundAsDrawnStraight_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("header");
        QTest::addColumn<QColor>("headerColor");
        QTest::addColumn<QColor>("bodyColor");

        const QColor header(200, 120, 40);
        const QColor body(60, 30, 10);
        const QColor muted(100, 100, 100, 100);
        QTest::newRow("narrow, whole pixels") << QSize(85, 100) << 1.0 << QRectF(0, 2, 85, 96) << 1.0 << 26.0
                                              << header << body;
        QTest::newRow("narrow, width inside a pixel")
            << QSize(85, 100) << 1.0 << QRectF(0, 2, 84.53125, 96) << 1.0 << 26.0 << header << body;
        QTest::newRow("narrow, cut in a pixel at both ends")
            << QSize(84, 100) << 1.0 << QRectF(0.37, 2, 83.41, 96) << 1.0 << 26.0 << header << body;
        QTest::newRow("wide, drawn from pieces")
            << QSize(301, 120) << 1.0 << QRectF(0, 2, 300.7, 116) << 1.0 << 26.0 << header << body;
        // The body starts at 3.5 + 17.25 = 20.75, so its top edge covers a quarter of a pixel row,
        // with the header's colour beneath.
        QTest::newRow("wider corners, header inside a pixel")
            << QSize(140, 80) << 1.0 << QRectF(0, 3.5, 139.2, 73) << 3.0 << 17.25 << header << body;
        // A transparent body changes nothing when painted over the header, so the header's colour
        // fills the whole rectangle.
        QTest::newRow("muted: translucent header, no body")
            << QSize(90, 100) << 1.0 << QRectF(0, 2, 89.6, 96) << 1.0 << 26.0 << muted << QColor(Qt::transparent);
        QTest::newRow("translucent body") << QSize(90, 100) << 1.0 << QRectF(0, 2, 89.6, 96) << 1.0 << 26.0
                                          << header << QColor(30, 200, 220, 140);
        // The header is taller than the block, so the body's height comes out as 16 - 26 = -10.
        // The result must match what drawRoundedRect does with such a rectangle.
        QTest::newRow("lower than the header") << QSize(60, 20) << 1.0 << QRectF(0, 2, 59.3, 16) << 1.0 << 26.0
                                               << header << body;
        QTest::newRow("one pixel") << QSize(1, 100) << 1.0 << QRectF(0, 2, 0.6, 96) << 1.0 << 26.0 << header << body;
        // The rectangle of the 84.53125 wide row at twice the density: its right edge falls at
        // device pixel 169.0625.
        QTest::newRow("device pixel ratio 2")
            << QSize(170, 200) << 2.0 << QRectF(0, 2, 84.53125, 96) << 1.0 << 26.0 << header << body;
    }

    void backgroundAsDrawnStraight()
    {
        QFETCH(QSize, size);
        QFETCH(double, dpr);
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(double, header);
        QFETCH(QColor, headerColor);
        QFETCH(QColor, bodyColor);
        const QImage expected = backgroundDrawnStraight(size, dpr, rect, radius, header, headerColor, bodyColor);
        // Size, ratio, radius and header height stay those of the row; only the rectangle and the
        // colours vary between calls.
        auto kept = [&](const QRectF &r, const QColor &h, const QColor &b) {
            return QtBlockShape::background(size, dpr, r, radius, header, h, b);
        };
        // Its neighbours, kept first, are no stand-ins for it.
        const QColor nearBody(bodyColor.red() ^ 1, bodyColor.green(), bodyColor.blue(), bodyColor.alpha());
        // Half of a 1/64 step in width: were rectangles told apart only by rounded sixty-fourths,
        // this one could be taken for the real one.
        kept(rect.adjusted(0, 0, 1.0 / 128, 0), headerColor, bodyColor);
        kept(rect.translated(1.0 / 64, 0), headerColor, bodyColor);
        kept(rect, headerColor, nearBody);
        for (int pass = 0; pass < 2; ++pass) {
            const QImage image = kept(rect, headerColor, bodyColor);
            // Sizes are compared first because firstDifference reads both pictures at the same
            // coordinates.
            QCOMPARE(image.size(), expected.size());
            QVERIFY2(image == expected, qPrintable(QStringLiteral("pass %1: ").arg(pass) + firstDifference(expected, image)));
        }
        const QImage wider = kept(rect.adjusted(0, 0, 1, 0), headerColor, bodyColor);
        if (rect.right() + 1 < size.width() / dpr)
            QVERIFY(wider != expected);
    }

    // A narrow block's border drawn again and again into pictures of one
    // size, over what differs from picture to picture and over what is
    // the same (the kept corners' case), is every time the border drawn
    // straight over it.
    void narrowBorderAsDrawnStraight_data()
    {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("radius");
        QTest::addColumn<QColor>("color");
        const QColor opaque(200, 120, 40);
        const QColor translucent(30, 200, 220, 140);
        QTest::newRow("whole pixels") << QRectF(2, 2, 85, 50) << 1.0 << opaque;
        // The one pixel wide pen is centred on the edge: at 0.5 it covers exactly the column from
        // 0 to 1, while the right edge at 85 spreads over two half columns.
        QTest::newRow("halves") << QRectF(0.5, 2, 84.5, 50) << 1.0 << opaque;
        QTest::newRow("edges inside pixels") << QRectF(0.53125, 2.25, 83.40625, 49.75) << 1.0 << opaque;
        QTest::newRow("translucent") << QRectF(0.5, 2, 84.7, 50) << 1.0 << translucent;
        QTest::newRow("wider corners") << QRectF(1.3, 1.6, 90.2, 41.1) << 3.0 << translucent;
        // With the left edge at -0.5 the pen covers -1 to 0, so the whole left side falls outside
        // the picture.
        QTest::newRow("cut at the left") << QRectF(-0.5, 2, 85.3, 50) << 1.0 << opaque;
        QTest::newRow("cut at the right") << QRectF(20.2, 2, 85.3, 50) << 1.0 << opaque;
        // Two corners of radius 2 need 4 units but the width is 3.3; the next row has the same
        // shortage in height, with 2.5.
        QTest::newRow("narrower than its corners") << QRectF(30.4, 2, 3.3, 50) << 2.0 << opaque;
        QTest::newRow("lower than its corners") << QRectF(3.5, 5.25, 80, 2.5) << 2.0 << translucent;
    }

    void narrowBorderAsDrawnStraight()
    {
        QFETCH(QRectF, rect);
        QFETCH(double, radius);
        QFETCH(QColor, color);
        const QPen pen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        // Unlike backdrop(), this varies the alpha as well, so the border is blended over
        // transparent and half transparent pixels too. The seed shifts red, green and alpha: equal
        // seeds give equal pictures.
        auto varied = [](int seed) {
            QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixelColor(x, y, QColor((x * 7 + seed) & 255, (y * 13 + seed) & 255, (x + 3 * y) & 255,
                                                     (x * 5 + y * 3 + seed) & 255));
            return image;
        };
        QImage cleared(100, 60, QImage::Format_ARGB32_Premultiplied);
        cleared.fill(Qt::transparent);
        QImage plain(100, 60, QImage::Format_ARGB32_Premultiplied);
        plain.fill(QColor(20, 40, 60));
        // The order matters: the same picture twice in a row, then a different one, then plain
        // ones, and at the end a return to the first. Corners kept from one picture must not
        // appear over another.
        const QList<QImage> beneath = {varied(0), varied(0), varied(77), cleared, plain, cleared, varied(0)};
        // Cleared once per row and not between pictures, so that what one stroke keeps is there
        // for the next.
        QtBlockShape::clearCache();
        int index = 0;
        for (const QImage &backdrop : beneath) {
            // Both copies share the pixels of the picture in the list until a painter writes to
            // them, so the original stays as it was for the second copy.
            QImage expected = backdrop;
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::Antialiasing);
                p.setPen(pen);
                p.drawRoundedRect(rect, radius, radius);
            }
            // The inner block ends the painter before the image is compared.
            QImage image = backdrop;
            {
                QPainter p(&image);
                p.setRenderHint(QPainter::Antialiasing);
                QtBlockShape::stroke(&p, rect, radius, pen);
            }
            QVERIFY2(image == expected,
                     qPrintable(QStringLiteral("picture %1: ").arg(index) + firstDifference(expected, image)));
            ++index;
        }
    }

    // A shape moved by whole pixels reuses its pieces: a zoom that moves
    // blocks keeps drawing from the same few pictures.
    void wholePixelMovesReusePieces()
    {
        QtBlockShape::clearCache();
        const QColor color(200, 120, 40);
        // The returned image is not needed here; the draw serves to fill the cache.
        drawn(true, Fill, QImage::Format_ARGB32_Premultiplied, QRectF(10.25, 5, 200, 30), 1.0, color, {});
        const int kept = QtBlockShape::cachedPieceCount();
        // Without this, a cache that keeps nothing would pass the final comparison with 0 equal to
        // 0.
        QVERIFY(kept > 0);
        // dx takes 1, 8, 15, 22, 29 and 36. Position and width change by whole pixels, so the left
        // edge keeps its .25, and so does the right: 210.25 becomes 212.25 for dx = 1 and 282.25
        // for dx = 36. That is still inside the 320 pixels, so no shape is cut.
        for (int dx = 1; dx < 40; dx += 7)
            drawn(true, Fill, QImage::Format_ARGB32_Premultiplied, QRectF(10.25 + dx, 5 + dx % 3, 200 + dx, 30),
                  1.0, color, {});
        QCOMPARE(QtBlockShape::cachedPieceCount(), kept);
    }
};

ZEN_TEST_MAIN(TestBlockShape)
#include "tst_BlockShape.moc"
