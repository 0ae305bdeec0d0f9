#include <QtTest>

#include "CGraphEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

namespace {

// Levels of the ten brush rows of height 10: up to the middle row and down.
const double BrushLevels[10] = {0, 0.2, 0.4, 0.6, 0.8, 1.0, 0.8, 0.6, 0.4, 0.2};

// Checks that columns [x0, x1) of a shown frame hold one brush with its
// top row at y and the given colour, and nothing else on the layer.
bool brushAt(CEffectColor &e, int frame, int x0, int x1, int top, int colour, QString &why)
{
    QReadLocker locker(&e.lock());
    for (int x = x0; x < x1; ++x) {
        for (int y = 0; y < 100; ++y) {
            const QRgba64 v = rawPixel(e, frame, 1, x, y);
            const int r = y - top;
            if (r < 0 || r >= 10) {
                if (v != QRgba64::fromRgba64(0)) {
                    why = QStringLiteral("(%1, %2) should be clear").arg(x).arg(y);
                    return false;
                }
                continue;
            }
            const int level = qRound(BrushLevels[r] * 65535.0);
            if (int(v.red()) != colour || qAbs(int(v.green()) - level) > 1) {
                why = QStringLiteral("(%1, %2): %3/%4, expected %5/%6")
                          .arg(x).arg(y).arg(v.red()).arg(v.green()).arg(colour).arg(level);
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TestCGraphEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void brushes();
    void flatRow();
    void sineRow_data();
    void sineRow();
    void heightOneIsDark();
    void overlappingBrushes();
};

void TestCGraphEffect::defaults()
{
    CGraphEffect e(colourEntry(3, 46));
    const QStringList names{"Height", "Width", "Pitch", "Frequency", "Amplitude", "Offset"};
    QCOMPARE(e.parameterCount(), 4 + names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(e.parameter(quint32(4 + i))->name(), names.at(i));
        QCOMPARE(e.parameter(quint32(4 + i))->id(), 10 + i);
    }
    QCOMPARE(e.heightParameter()->intValue(), 10);
    QCOMPARE(e.pitchParameter()->intMin(), 0);
    QCOMPARE(e.frequencyParameter()->intValue(), 2);
    QCOMPARE(e.frequencyParameter()->intMax(), 10);
    QCOMPARE(e.amplitudeParameter()->floatValue(), 1.0f);
    QCOMPARE(e.offsetParameter()->floatMin(), -1.0f);
    QCOMPARE(e.layerCount(), 2);
    QCOMPARE(e.paletteParameter()->colors().size(), 9);
}

void TestCGraphEffect::brushes()
{
    CGraphEffect e(colourEntry(3, 46));
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    const QVector<QImage> &brushes = e.brushes();
    QCOMPARE(brushes.size(), 8);
    for (int k = 0; k < 8; ++k) {
        QCOMPARE(brushes.at(k).size(), QSize(10, 10));
        for (int r = 0; r < 10; ++r) {
            const QRgba64 v = reinterpret_cast<const QRgba64 *>(brushes.at(k).constScanLine(r))[9];
            QCOMPARE(int(v.red()), k + 1);
            QVERIFY(qAbs(int(v.green()) - qRound(BrushLevels[r] * 65535.0)) <= 1);
        }
    }
}

void TestCGraphEffect::flatRow()
{
    // Frequency 0: every brush at (0.5 x 100) - 10 / 2 = 45, so the middle
    // row of each is row 50; ten brushes across in colours 1..8, 1, 2.
    CGraphEffect e(colourEntry(3, 46));
    e.frequencyParameter()->setInt(0);
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    for (int frame : {0, 13}) {
        for (int k = 0; k < 10; ++k) {
            QString why;
            QVERIFY2(brushAt(e, frame, 10 * k, 10 * k + 10, 45, k % 8 + 1, why), qPrintable(why));
        }
    }
    // Offset 0.25 lifts the row by 25 pixels.
    e.offsetParameter()->setFloat(0.25f);
    QVERIFY(waitReady(e));
    QString why;
    QVERIFY2(brushAt(e, 0, 0, 10, 20, 1, why), qPrintable(why));
}

void TestCGraphEffect::sineRow_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("top");
    // 100 frames, Frequency 2: the column of brush k at frame a is at
    // angle (a + x) x 2 x 2 pi / 100, and its top row at
    // ((sin + 1) / 2 - 0.5 + 0.5) x 100 - 5, worked out by hand.
    QTest::newRow("frame 0, x 0") << 0 << 0 << 45;
    QTest::newRow("frame 0, x 10 (sin 72)") << 0 << 10 << 92;
    QTest::newRow("frame 0, x 30 (sin 216)") << 0 << 30 << 15;
    QTest::newRow("frame 5, x 0 (sin 36)") << 5 << 0 << 74;
    QTest::newRow("frame 40, x 20 (sin 432)") << 40 << 20 << 92;
}

void TestCGraphEffect::sineRow()
{
    QFETCH(int, frame);
    QFETCH(int, x);
    QFETCH(int, top);
    CGraphEffect e(colourEntry(3, 46));
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const int colour = (x / 10) % 8 + 1;
    QReadLocker locker(&e.lock());
    for (int c = x; c < x + 10; ++c) {
        for (int r = 0; r < 10; ++r) {
            if (top + r >= 100)
                continue;
            const QRgba64 v = rawPixel(e, frame, 1, c, top + r);
            QCOMPARE(int(v.red()), colour);
            QVERIFY(qAbs(int(v.green()) - qRound(BrushLevels[r] * 65535.0)) <= 1);
        }
        if (top > 0)
            QCOMPARE(rawPixel(e, frame, 1, c, top - 1), QRgba64::fromRgba64(0));
    }
}

void TestCGraphEffect::heightOneIsDark()
{
    CGraphEffect e(colourEntry(3, 46));
    e.heightParameter()->setInt(1);
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.brushes().first().size(), QSize(10, 1));
    QReadLocker locker(&e.lock());
    for (int frame = 0; frame < 20; ++frame)
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                QCOMPARE(int(rawPixel(e, frame, 1, x, y).green()), 0);
    // Nothing lights: every pixel shows the first colour (black).
    locker.unlock();
    QCOMPARE(e.getVexColorAt(0, 50, 50).component(QVexColor::Red), 0.0f);
}

void TestCGraphEffect::overlappingBrushes()
{
    // Pitch 5 under Width 10: each brush is half covered by the next, so
    // column c shows brush c div 5.
    CGraphEffect e(colourEntry(3, 46));
    e.frequencyParameter()->setInt(0);
    e.pitchParameter()->setInt(5);
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    for (int c = 0; c < 100; ++c) {
        const QRgba64 v = rawPixel(e, 0, 1, c, 50);
        QCOMPARE(int(v.red()), (c / 5) % 8 + 1);
        QCOMPARE(int(v.green()), 65535);
    }
    locker.unlock();
    // Pitch 0 advances one column at a time.
    e.pitchParameter()->setInt(0);
    QVERIFY(waitReady(e));
    locker.relock();
    for (int c = 0; c < 100; ++c)
        QCOMPARE(int(rawPixel(e, 0, 1, c, 50).red()), c % 8 + 1);
}

ZEN_TEST_MAIN(TestCGraphEffect)
#include "tst_CGraphEffect.moc"
