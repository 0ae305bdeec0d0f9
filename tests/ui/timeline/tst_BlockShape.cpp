#include "ZenTestMain.h"

#include "QtBlockShape.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

enum Shape { Fill, Border };

// A background every pixel of which differs from its neighbours, so that a
// piece copied one pixel off or blended twice shows.
QImage backdrop(QImage::Format format)
{
    QImage image(320, 60, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + 3 * y) & 255));
    return image;
}

using Setup = std::function<void(QPainter &)>;

QImage drawn(bool pieces, Shape shape, QImage::Format format, const QRectF &rect, double radius,
             const QColor &color, const Setup &setup)
{
    QImage image = backdrop(format);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (setup)
        setup(p);
    const QPen pen(color, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (!pieces) {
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

} // namespace

Q_DECLARE_METATYPE(Setup)

class TestBlockShape : public QObject
{
    Q_OBJECT

private slots:
    // Every pixel as drawRoundedRect paints it, corners included, wherever
    // the edges fall inside their pixels and whatever lies beneath.
    void sameAsDrawRoundedRect_data()
    {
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
            auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(kind + QLatin1String(name))); };
            row("whole pixels") << shape << argb << QRectF(10, 5, 200, 30) << 1.0 << opaque << none;
            row("edges inside pixels") << shape << argb << QRectF(10.3, 5.6, 197.45, 30.2) << 1.0 << opaque << none;
            row("on an opaque picture") << shape << rgb << QRectF(10.71, 5, 197.17, 30) << 1.0 << opaque << none;
            row("translucent colour") << shape << argb << QRectF(3.9, 2.25, 220.8, 41.5) << 1.0 << translucent
                                      << none;
            row("wider corners") << shape << argb << QRectF(20.55, 4.4, 190.3, 44.9) << 3.0 << translucent << none;
            row("cut at the left") << shape << argb << QRectF(-40.37, 5, 200.2, 30) << 1.0 << opaque << none;
            row("cut at the right and bottom")
                << shape << argb << QRectF(200.62, 40.3, 200, 40) << 1.0 << opaque << none;
            row("as tall as the picture") << shape << argb << QRectF(50.2, 1.7, 140.6, 55) << 1.0 << opaque << none;
            row("narrower than its corners")
                << shape << argb << QRectF(50.2, 5, 4.3, 30) << 1.0 << opaque << none;
            row("lower than its corners") << shape << argb << QRectF(5.5, 5, 200, 3.2) << 1.0 << opaque << none;
            row("shifted painter") << shape << argb << QRectF(-20.3, -10.8, 200, 30) << 1.0 << opaque
                                   << Setup([](QPainter &p) { p.translate(37, 21); });
            row("shifted by a part of a pixel")
                << shape << argb << QRectF(10.3, 5, 200, 30) << 1.0 << opaque
                << Setup([](QPainter &p) { p.translate(0.4, 0.25); });
            row("scaled painter") << shape << argb << QRectF(5.3, 2, 160, 20) << 1.0 << opaque
                                  << Setup([](QPainter &p) { p.scale(1.5, 1.5); });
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
            const double x = 20 + step / 64.0 + 0.003;
            const double y = 4 + (63 - step) / 64.0;
            const QRectF rect(x, y, 190 + step / 32.0, 30 + step / 48.0);
            for (Shape shape : {Fill, Border}) {
                const QImage expected = drawn(false, shape, QImage::Format_ARGB32_Premultiplied, rect, 1.0, color, {});
                const QImage image = drawn(true, shape, QImage::Format_ARGB32_Premultiplied, rect, 1.0, color, {});
                QVERIFY2(image == expected, qPrintable(QStringLiteral("step %1 %2: ").arg(step).arg(int(shape)) +
                                                       firstDifference(expected, image)));
            }
        }
    }

    // A shape moved by whole pixels reuses its pieces: a zoom that moves
    // blocks keeps drawing from the same few pictures.
    void wholePixelMovesReusePieces()
    {
        QtBlockShape::clearCache();
        const QColor color(200, 120, 40);
        drawn(true, Fill, QImage::Format_ARGB32_Premultiplied, QRectF(10.25, 5, 200, 30), 1.0, color, {});
        const int kept = QtBlockShape::cachedPieceCount();
        QVERIFY(kept > 0);
        for (int dx = 1; dx < 40; dx += 7)
            drawn(true, Fill, QImage::Format_ARGB32_Premultiplied, QRectF(10.25 + dx, 5 + dx % 3, 200 + dx, 30),
                  1.0, color, {});
        QCOMPARE(QtBlockShape::cachedPieceCount(), kept);
    }
};

ZEN_TEST_MAIN(TestBlockShape)
#include "tst_BlockShape.moc"
