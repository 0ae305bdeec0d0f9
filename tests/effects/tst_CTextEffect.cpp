/*
 * Checks the text effect in two steps: the text image, where each character carries a colour
 * index, and the frames, where that image is placed on the background and moved. The tests take
 * the effect's own text image, work out where it should lie in a given frame, build the whole
 * expected frame from it and compare every pixel. Layout is checked apart, with font metrics
 * measured here. Images and frames may be read only after the effect has finished computing.
 */
#include <QtTest>

#include "CTextEffect.h"
#include "NoiseTestSupport.h"
#include "ZenTestMain.h"

#include <QFontMetrics>
#include <QSet>

namespace {

// Colour references of an image; the text image and layers are opaque
// references at full level.
QVector<int> references(const QImage &image)
{
    // The result runs row by row, so pixel (x, y) is at y x width + x; the other helpers index it
    // that way.
    QVector<int> refs;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The cast is valid only for an image with 64 bits per pixel. Going through
            // constScanLine for each row allows for padding at the row ends.
            const QRgba64 p = reinterpret_cast<const QRgba64 *>(image.constScanLine(y))[x];
            // A pixel that is not at full level becomes -1, which matches no palette index, so a
            // blended edge fails the comparison instead of passing as a colour.
            refs << (p.green() == 65535 && p.alpha() == 65535 ? int(p.red()) : -1);
        }
    return refs;
}

// The frame as it should be: background 0 with the text image at (left, top).
QVector<int> placed(const QImage &text, int gridW, int gridH, int left, int top)
{
    // Walking over the grid and not over the text crops whatever hangs outside: with left = -10,
    // grid column 0 shows text column 10, and columns 0 to 9 of the text are dropped.
    const QVector<int> src = references(text);
    QVector<int> out(gridW * gridH, 0);
    for (int y = 0; y < gridH; ++y)
        for (int x = 0; x < gridW; ++x) {
            const int tx = x - left;
            const int ty = y - top;
            if (tx >= 0 && ty >= 0 && tx < text.width() && ty < text.height())
                out[y * gridW + x] = src.at(ty * text.width() + tx);
        }
    return out;
}

// Columns of the text image holding any character pixel.
QPair<int, int> litColumns(const QImage &image, int top, int bottom)
{
    // Both columns in the result are inclusive, and {-1, -1} means no character pixel was found.
    // The row range excludes bottom, which must not exceed the image height.
    const QVector<int> refs = references(image);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = top; y < bottom; ++y)
            if (refs.at(y * image.width() + x) > 0) {
                if (first < 0)
                    first = x;
                last = x;
                // One lit pixel settles the column, so the rows below it need no look.
                break;
            }
    return {first, last};
}

// The expected widths, heights and character positions all come from this font's metrics, so it
// must agree with the font the effect draws with.
QFont plainFont(int pointSize)
{
    QFont f;
    f.setStyleStrategy(QFont::NoAntialias);
    f.setPointSize(pointSize);
    return f;
}

} // namespace

// The movement tests assume a grid of 100 x 100, hence the 50 for its centre and the 100 in each
// travel distance.
class TestCTextEffect : public QObject
{
    Q_OBJECT
private slots:
    void parameters();
    void characterColours_data();
    void characterColours();
    void directionZeroStaysCentred();
    void directionOneMovesLeftAndWraps();
    void directions_data();
    void directions();
    void writeVertically();
};

void TestCTextEffect::parameters()
{
    CTextEffect e(colourEntry(3, 45));
    struct Expected { const char *name; int id; int type; };
    const Expected expected[] = {
        {"Text", 10, 3}, {"Text Size", 11, 0}, {"Activate Anti Alias", 12, 2}, {"Direction", 13, 10},
        {"Write Vertically", 14, 2}, {"Vertical Offset", 15, 0}, {"Horizontal  Offset", 16, 0},
    };
    QCOMPARE(e.parameterCount(), 4 + 7);
    for (int i = 0; i < 7; ++i) {
        const CEffectParameter *p = e.parameter(quint32(4 + i));
        // Names are compared exactly, including the two spaces in "Horizontal  Offset".
        QCOMPARE(p->name(), QString::fromLatin1(expected[i].name));
        QCOMPARE(p->id(), expected[i].id);
        QCOMPARE(p->type(), expected[i].type);
    }
    QCOMPARE(e.textParameter()->text(), QStringLiteral("Text"));
    QCOMPARE(e.textSizeParameter()->intMin(), 5);
    QCOMPARE(e.textSizeParameter()->intMax(), 80);
    QCOMPARE(e.textSizeParameter()->intValue(), 8);
    QCOMPARE(e.directionParameter()->direction(), 1);
    QCOMPARE(e.verticalOffsetParameter()->intMin(), -100);
    QCOMPARE(e.horizontalOffsetParameter()->intMax(), 100);
    const QList<QVexColor> palette = e.paletteParameter()->colors();
    QCOMPARE(palette.size(), 2);
    QCOMPARE(palette.at(0).toQColor(), QColor(0, 0, 0));
    QCOMPARE(palette.at(1).toQColor(), QColor(255, 255, 255));
    QCOMPARE(e.paletteParameter()->colorMinCount(), 2);
}

void TestCTextEffect::characterColours_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("colours");
    QTest::addColumn<QVector<int>>("expected");
    // Colour 0 is the background; character i gets (i mod (n - 1)) + 1.
    QTest::newRow("AB, two colours") << QStringLiteral("AB") << 2 << QVector<int>{1, 1};
    QTest::newRow("ABC, three colours") << QStringLiteral("ABC") << 3 << QVector<int>{1, 2, 1};
    QTest::newRow("ABCD, four colours") << QStringLiteral("ABCD") << 4 << QVector<int>{1, 2, 3, 1};
}

void TestCTextEffect::characterColours()
{
    QFETCH(QString, text);
    QFETCH(int, colours);
    QFETCH(QVector<int>, expected);
    CTextEffect e(colourEntry(3, 45));
    QList<QVexColor> palette;
    for (int i = 0; i < colours; ++i)
        palette << QVexColor::fromQColor(QColor(i * 60, 255 - i * 60, 0));
    e.paletteParameter()->setColors(palette);
    e.textSizeParameter()->setInt(20);
    e.textParameter()->setText(text);
    // The image is built by the computation that the new settings start, so it has to finish
    // before textImage() is read.
    e.waitForCompute();

    const QImage image = e.textImage();
    const QFontMetrics metrics(plainFont(20));
    // The image is the sum of the advances wide and one line high, with 5 spare pixels in each
    // direction.
    QCOMPARE(image.width(), metrics.horizontalAdvance(text) + 5);
    QCOMPARE(image.height(), metrics.height() + 5);
    // Each character's advance holds only its own colour (and background).
    const QVector<int> refs = references(image);
    // Characters are expected side by side, each starting where the advance of the one before it
    // ends.
    int left = 0;
    for (int i = 0; i < text.size(); ++i) {
        const int right = left + metrics.horizontalAdvance(text.at(i));
        QSet<int> seen;
        // Keep a pixel away from the neighbours: glyphs may overhang.
        for (int x = left + 1; x < right - 1; ++x)
            for (int y = 0; y < image.height(); ++y)
                seen.insert(refs.at(y * image.width() + x));
        // The sets must be equal, so a blank character fails as well as one holding a neighbour's
        // colour. For "ABC" with three colours, C expects (2 mod 2) + 1 = 1 next to the background
        // 0.
        QVERIFY2(seen == (QSet<int>{0, expected.at(i)}),
                 qPrintable(QStringLiteral("character %1").arg(i)));
        left = right;
    }
}

void TestCTextEffect::directionZeroStaysCentred()
{
    CTextEffect e(colourEntry(3, 45));
    e.directionParameter()->setDirection(0);
    e.horizontalOffsetParameter()->setInt(7);
    e.verticalOffsetParameter()->setInt(-3);
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    const QImage text = e.textImage();
    // Halves are cut to whole pixels: a text 31 wide gives 50 - 15 + 7 = 42. A negative vertical
    // offset moves the text up.
    const int left = 50 - text.width() / 2 + 7;
    const int top = 50 - text.height() / 2 - 3;
    const QVector<int> expected = placed(text, 100, 100, left, top);
    // Without a character pixel in the expected frame, an empty picture would pass.
    QVERIFY(expected.contains(1));
    for (int k = 0; k < 10; ++k)
        QCOMPARE(frameReferences(e, k), expected);
}

void TestCTextEffect::directionOneMovesLeftAndWraps()
{
    CTextEffect e(colourEntry(3, 45));
    e.textParameter()->setText(QStringLiteral("Hi"));
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    const QImage text = e.textImage();
    const int tw = text.width();
    const int home = 50 - tw / 2;
    // Over the 20 frames the text travels its own width plus the grid's.
    const float step = float(tw + 100) / 20.0f;
    int wraps = 0;
    int previousLeft = home;
    for (int k = 0; k < 20; ++k) {
        // The offset is worked out from k each time and not added up, so rounding errors do not
        // gather over the frames.
        float ox = -step * float(k);
        // The text wraps once its right edge reaches column 0. With tw = 20, home is 40 and step
        // 6: at frame 10 the edge is at 40 - 60 + 20 = 0, the offset becomes 60, and left = 100
        // lies just beyond the right border.
        if (float(home) + ox + float(tw) <= 0.0f) {
            ox += float(tw + 100);
        }
        // The conversion cuts toward zero, so left of the grid -3.5 becomes -3 and not -4.
        const int left = int(float(home) + ox);
        QCOMPARE(frameReferences(e, k), placed(text, 100, 100, left, 50 - text.height() / 2));
        if (k > 0) {
            QVERIFY(left != previousLeft);
            // Moving left makes the position smaller each frame, so a larger one can only be the
            // jump back to the right side.
            wraps += left > previousLeft;
        }
        previousLeft = left;
    }
    // The 20 frames together cover exactly one full travel distance, so the text must jump once
    // and only once.
    QCOMPARE(wraps, 1);
}

void TestCTextEffect::directions_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    // dx and dy are signs, with y growing downwards. Directions 0 and 1 have tests of their own.
    QTest::newRow("right") << 2 << 1 << 0;
    QTest::newRow("up and left") << 3 << -1 << -1;
    QTest::newRow("up") << 4 << 0 << -1;
    QTest::newRow("down") << 5 << 0 << 1;
    QTest::newRow("up and right") << 6 << 1 << -1;
    QTest::newRow("down and left") << 7 << -1 << 1;
    QTest::newRow("any other: down and right") << 42 << 1 << 1;
}

void TestCTextEffect::directions()
{
    QFETCH(int, direction);
    QFETCH(int, dx);
    QFETCH(int, dy);
    CTextEffect e(colourEntry(3, 45));
    e.directionParameter()->setDirection(direction);
    // 50 frames: frame 1 moves by a fiftieth of the text's and the grid's
    // size, too little to wrap.
    e.setDuration(50 * 40);
    QVERIFY(waitReady(e));
    const QImage text = e.textImage();
    // Each axis has its own step, so a diagonal is not 45 degrees when the text is wider than it
    // is high.
    const float r = float(text.width() + 100) / 50.0f;
    const float s = float(text.height() + 100) / 50.0f;
    const int hx = 50 - text.width() / 2;
    const int hy = 50 - text.height() / 2;
    // The sum is cut, not the offset: from 35 with a step of 2.6 to the left, 32.4 gives 32,
    // whereas cutting the offset first would give 33.
    const int left = int(float(hx) + float(dx) * r);
    const int top = int(float(hy) + float(dy) * s);
    QCOMPARE(frameReferences(e, 1), placed(text, 100, 100, left, top));
}

void TestCTextEffect::writeVertically()
{
    CTextEffect e(colourEntry(3, 45));
    e.textSizeParameter()->setInt(12);
    // A narrow and a wide letter, so that centring and line order can both be seen.
    e.textParameter()->setText(QStringLiteral("IW"));
    e.verticalParameter()->setBool(true);
    e.waitForCompute();
    const QImage image = e.textImage();
    const QFontMetrics metrics(plainFont(12));
    const int line = metrics.height();
    // The width is still that of the text written in one row; only the height grows, by one line
    // per character.
    QCOMPARE(image.width(), metrics.horizontalAdvance(QStringLiteral("IW")) + 5);
    QCOMPARE(image.height(), 2 * line + 5);
    // Each character sits in its own line, centred in the image's width.
    for (int i = 0; i < 2; ++i) {
        const QPair<int, int> cols = litColumns(image, i * line, (i + 1) * line);
        // Catches a line without any character pixel, for which the first column is -1.
        QVERIFY(cols.first >= 0);
        const int start = image.width() / 2 - metrics.horizontalAdvance(QStringLiteral("IW").at(i)) / 2;
        const int end = start + metrics.horizontalAdvance(QStringLiteral("IW").at(i));
        // One pixel of overhang is allowed on either side: cols.second is inclusive, while end is
        // the first column after the advance.
        QVERIFY2(cols.first >= start - 1 && cols.second <= end,
                 qPrintable(QStringLiteral("line %1: %2..%3 outside %4..%5").arg(i).arg(cols.first).arg(cols.second).arg(start).arg(end)));
    }
    // The wide W spans more columns than the I.
    const QPair<int, int> i = litColumns(image, 0, line);
    const QPair<int, int> w = litColumns(image, line, 2 * line);
    // Also proves the order: with the letters swapped, the upper line would be the wider one.
    QVERIFY(w.second - w.first > i.second - i.first);
}

ZEN_TEST_MAIN(TestCTextEffect)
#include "tst_CTextEffect.moc"
