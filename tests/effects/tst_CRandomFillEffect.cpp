#include <QtTest>

#include "CRandomFillEffect.h"
#include "NoiseTestSupport.h"
#include "ZenTestMain.h"

#include <QSet>

namespace {

QList<QVexColor> colours(int n)
{
    const QColor all[] = {Qt::red, Qt::green, Qt::blue, Qt::white};
    QList<QVexColor> list;
    for (int i = 0; i < n; ++i)
        list << QVexColor::fromQColor(all[i]);
    return list;
}

int countOf(const QVector<int> &refs, int value)
{
    return int(std::count(refs.cbegin(), refs.cend(), value));
}

} // namespace

class TestCRandomFillEffect : public QObject
{
    Q_OBJECT
private slots:
    void parameters_data();
    void parameters();
    void stripOfTenOverTwentyFrames();
    void pointsOfTwoByFour();
    void valueStripIgnoresPointHeight();
    void threeColoursLoop();
    void gridSmallerThanAPoint();
    void runsAgainAfterCancel();
};

void TestCRandomFillEffect::parameters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("hasHeight");
    QTest::newRow("pixel colour") << 2 << false;
    QTest::newRow("mapping colour") << 3 << true;
    QTest::newRow("pixel value") << 7 << true;
}

void TestCRandomFillEffect::parameters()
{
    QFETCH(int, type);
    QFETCH(bool, hasHeight);
    CRandomFillEffect e(colourEntry(type, 37));
    QCOMPARE(e.pointWidthParameter()->name(), QStringLiteral("Point Width"));
    QCOMPARE(e.pointWidthParameter()->id(), 10);
    QCOMPARE(e.pointWidthParameter()->intMin(), 1);
    QCOMPARE(e.pointWidthParameter()->intMax(), 10);
    QCOMPARE(e.pointWidthParameter()->intValue(), 1);
    QCOMPARE(e.pointHeightParameter() != nullptr, hasHeight);
    if (hasHeight) {
        QCOMPARE(e.pointHeightParameter()->name(), QStringLiteral("Point Height"));
        QCOMPARE(e.pointHeightParameter()->id(), 11);
        QCOMPARE(e.pointHeightParameter()->intMax(), 10);
    }
    QCOMPARE(e.paletteParameter()->colorMinCount(), 2);
    QCOMPARE(e.gradientBlend(), -1.0f);
}

void TestCRandomFillEffect::stripOfTenOverTwentyFrames()
{
    CRandomFillEffect e(colourEntry(2, 131));
    e.paletteParameter()->setColors(colours(2));
    e.setCount(10);
    e.setDuration(20 * 40);
    QVERIFY(waitReady(e));
    // Ten frames a stage. Frame k of a stage lights its share of the
    // points left: 10/9, 9/8, ..., 3/2 one each, then 2/1 both at once.
    const int lit[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
    QVector<int> previous;
    for (int k = 0; k < 20; ++k) {
        const QVector<int> refs = frameReferences(e, k);
        QCOMPARE(refs.size(), 10);
        const int from = k < 10 ? 0 : 1;
        const int to = 1 - from;
        QCOMPARE(countOf(refs, from) + countOf(refs, to), 10);
        QVERIFY2(countOf(refs, to) == lit[k % 10], qPrintable(QStringLiteral("frame %1").arg(k)));
        // Within a stage a pixel once lit stays lit.
        if (k % 10 != 0)
            for (int x = 0; x < 10; ++x)
                if (previous.at(x) == to)
                    QCOMPARE(refs.at(x), to);
        previous = refs;
    }
    // The stage's first frame is all the colour the last stage laid.
    QCOMPARE(countOf(frameReferences(e, 10), 1), 10);
    QCOMPARE(countOf(frameReferences(e, 0), 0), 10);
    QCOMPARE(countOf(frameReferences(e, 19), 0), 10);
}

void TestCRandomFillEffect::pointsOfTwoByFour()
{
    CRandomFillEffect e(colourEntry(3, 37));
    e.paletteParameter()->setColors(colours(2));
    e.pointWidthParameter()->setInt(2);
    e.pointHeightParameter()->setInt(4);
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.columns(), 50);
    QCOMPARE(e.rows(), 25);
    // Five frames a stage over 1250 points: 1250/4 = 312, 938/3 = 312,
    // 626/2 = 313, then the last 313.
    const int points[5] = {0, 312, 624, 937, 1250};
    for (int k = 0; k < 5; ++k) {
        const QVector<int> refs = frameReferences(e, k);
        QCOMPARE(refs.size(), 100 * 100);
        int lit = 0;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 50; ++col) {
                const int v = refs.at(row * 4 * 100 + col * 2);
                // A point is lit or dark as a whole block of 2 x 4.
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        QCOMPARE(refs.at((row * 4 + dy) * 100 + col * 2 + dx), v);
                lit += v == 1;
            }
        QCOMPARE(lit, points[k]);
    }
}

void TestCRandomFillEffect::valueStripIgnoresPointHeight()
{
    CRandomFillEffect e(colourEntry(7, 627));
    e.pointWidthParameter()->setInt(3);
    e.pointHeightParameter()->setInt(7);
    e.setCount(30);
    e.setDuration(6 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.columns(), 10);
    QCOMPARE(e.rows(), 1);
    // Three colours (white, grey, black) share six frames: two a stage, so
    // frame 1 lights all ten points of three pixels.
    const QVector<int> refs = frameReferences(e, 1);
    QCOMPARE(refs.size(), 30);
    for (int x = 0; x < 30; ++x)
        QCOMPARE(refs.at(x), 1);
}

void TestCRandomFillEffect::threeColoursLoop()
{
    CRandomFillEffect e(colourEntry(2, 131));
    e.paletteParameter()->setColors(colours(3));
    e.setCount(12);
    // 13 frames: four a stage, and frame 12 starts a fourth stage that
    // brings colour 0 back.
    e.setDuration(13 * 40);
    QVERIFY(waitReady(e));
    const int expectedStart[4] = {0, 1, 2, 0};
    for (int stage = 0; stage < 4; ++stage)
        QCOMPARE(countOf(frameReferences(e, stage * 4), expectedStart[stage]), 12);
    QCOMPARE(countOf(frameReferences(e, 11), 0), 12);
}

void TestCRandomFillEffect::gridSmallerThanAPoint()
{
    CRandomFillEffect e(colourEntry(2, 131));
    e.paletteParameter()->setColors(colours(2));
    e.pointWidthParameter()->setInt(5);
    e.setCount(3);
    e.setDuration(8 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.columns(), 0);
    // No point fits: the frames only show the stage colours.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(countOf(frameReferences(e, k), k < 4 ? 0 : 1), 3);
}

void TestCRandomFillEffect::runsAgainAfterCancel()
{
    CRandomFillEffect e(colourEntry(3, 37));
    e.paletteParameter()->setColors(colours(2));
    e.setDuration(200 * 40);
    // Changes that cancel runs part-way must not leave a stage short of
    // points.
    for (int i = 0; i < 5; ++i)
        e.pointWidthParameter()->setInt(1 + i % 2);
    QVERIFY(waitReady(e, 60000));
    e.setFrozen(true);
    e.setFrozen(false);
    QVERIFY(waitReady(e, 60000));
    QCOMPARE(countOf(frameReferences(e, 99), 1), 100 * 100);
}

ZEN_TEST_MAIN(TestCRandomFillEffect)
#include "tst_CRandomFillEffect.moc"
