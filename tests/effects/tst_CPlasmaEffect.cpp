/*
 * Checks the plasma effect from its parts up to full frames: the parameter list, the cosine table,
 * then frames whose values can be worked out by hand, and finally frames compared with a Python
 * model. The picture is a sum of four waves read from the table; the sum is kept to a byte, and
 * the byte times 256 is the position in the gradient. The frame tests set all eight parameters
 * through one helper, wait until the effect is ready and then read references.
 */
#include <QtTest>

#include "CPlasmaEffect.h"
#include "NoiseTestSupport.h"
#include "ZenTestMain.h"

#include <cmath>

namespace {

// Sets the effect's own parameters in id order: Size X, its Param, Size Y, its Param, then the
// same four for speed. The list must hold eight values, since at() does not accept an index past
// the end.
void setAll(CPlasmaEffect &e, const QVector<int> &values)
{
    static const int ids[8] = {10, 11, 12, 13, 14, 15, 16, 17};
    for (int i = 0; i < 8; ++i)
        e.parameterById(ids[i])->setInt(values.at(i));
}

} // namespace

// The first tests fix the table and the simple sums, so if only the model comparison fails, the
// fault lies in how phases advance or combine.
class TestCPlasmaEffect : public QObject
{
    Q_OBJECT
private slots:
    void parameters();
    void cosineTable();
    void allParametersZero_data();
    void allParametersZero();
    void sizeXOneRunsThroughTheTable();
    void framesFollowTheModel_data();
    void framesFollowTheModel();
    void gridChangeResizesTheBuffer();
};

void TestCPlasmaEffect::parameters()
{
    CPlasmaEffect e(colourEntry(3, 34));
    struct Expected { const char *name; int id; int min; int max; int value; };
    const Expected expected[] = {
        {"Size X", 10, 0, 20, 1}, {"Param", 11, 0, 20, 2}, {"Size Y", 12, 0, 20, 1},
        {"Param", 13, 0, 20, 2}, {"Speed X", 14, -5, 5, -1}, {"Param", 15, -5, 5, 2},
        {"Speed Y", 16, -5, 5, 1}, {"Param", 17, -5, 5, -1},
    };
    QCOMPARE(e.parameterCount(), 4 + 8);
    for (int i = 0; i < 8; ++i) {
        // The four common parameters come first, so the effect's own begin at index 4.
        const CEffectParameter *p = e.parameter(quint32(4 + i));
        QCOMPARE(p->name(), QString::fromLatin1(expected[i].name));
        QCOMPARE(p->id(), expected[i].id);
        QCOMPARE(p->intMin(), expected[i].min);
        QCOMPARE(p->intMax(), expected[i].max);
        QCOMPARE(p->intValue(), expected[i].value);
        // Four parameters share the name "Param", so only the id tells them apart. The lookup by
        // id must return the very object found by index, because setAll relies on it.
        QCOMPARE(e.parameterById(expected[i].id), p);
    }
    QCOMPARE(e.gradientBlend(), 1.0f);
}

void TestCPlasmaEffect::cosineTable()
{
    // Two periods of 30 x cos over 256 entries, cut toward zero.
    QCOMPARE(CPlasmaEffect::cosTableAt(0), 30);
    QCOMPARE(CPlasmaEffect::cosTableAt(32), 0);   // cos(1.5708 - 1e-6) x 30 = 0.00003
    QCOMPARE(CPlasmaEffect::cosTableAt(64), -29); // cos(3.14159) x 30 = -29.99999
    QCOMPARE(CPlasmaEffect::cosTableAt(128), 29); // one period ends just short of 2 pi
    QCOMPARE(CPlasmaEffect::cosTableAt(16), 21);  // 30 x cos(pi / 4) = 21.2
    // One step short of two full periods: cos(0.049) x 30 = 29.96, cut to 29.
    QCOMPARE(CPlasmaEffect::cosTableAt(255), 29);
}

void TestCPlasmaEffect::allParametersZero_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("pixel strip") << 2;
    QTest::newRow("mapping") << 3;
    QTest::newRow("value mapping") << 8;
}

void TestCPlasmaEffect::allParametersZero()
{
    QFETCH(int, type);
    CPlasmaEffect e(colourEntry(type, 34));
    setAll(e, {0, 0, 0, 0, 0, 0, 0, 0});
    e.setDuration(12 * 40);
    QVERIFY(waitReady(e));
    // Every phase stays 0: 4 x 30 = 120, the same position in every frame.
    // Eight colours make a 65536-entry gradient, where the reference is the
    // position 120 x 256 itself; the three grey values of a value effect
    // make 3 x 21845 entries, so the reference is 65534 x 30720 / 65535.
    const int expected = type == 8 ? 30719 : 30720;
    // All twelve frames are read because a phase that moved in spite of zero speeds would show
    // only after frame 0.
    for (int k = 0; k < 12; ++k) {
        const QVector<int> refs = frameReferences(e, k);
        QCOMPARE(refs.size(), int(e.gridWidth() * e.gridHeight()));
        for (int v : refs)
            QCOMPARE(v, expected);
    }
}

void TestCPlasmaEffect::sizeXOneRunsThroughTheTable()
{
    CPlasmaEffect e(colourEntry(2, 129));
    setAll(e, {1, 0, 0, 0, 0, 0, 0, 0});
    // With Size X at 1 the fourth wave moves one table entry per pixel, so 256 pixels pass through
    // the whole table once.
    e.setCount(256);
    e.setDuration(5 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.gridWidth(), 256u);
    // With all speeds at 0 the frame number makes no difference; a later frame also shows that
    // nothing drifts.
    const QVector<int> refs = frameReferences(e, 3);
    QCOMPARE(refs.size(), 256);
    for (int x = 0; x < 256; ++x) {
        // Three waves stay at phase 0 (90); the fourth is at phase x.
        const int table = int(std::cos(x * 0.04908734375) * 30);
        // The sum stays between 60 and 120 here, so the mask changes nothing. At x = 64 the table
        // gives -29, so 61 x 256 = 15616 is expected.
        QCOMPARE(refs.at(x), ((90 + table) & 255) * 256);
    }
}

void TestCPlasmaEffect::framesFollowTheModel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<int>>("params");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frame");
    // The params follow the order of setAll, and these are the defaults checked in parameters().
    QTest::newRow("mapping defaults, frame 0") << 3 << QVector<int>{1, 2, 1, 2, -1, 2, 1, -1} << 16 << 0;
    QTest::newRow("mapping defaults, frame 9") << 3 << QVector<int>{1, 2, 1, 2, -1, 2, 1, -1} << 16 << 9;
    QTest::newRow("strip, fast and negative") << 7 << QVector<int>{20, 13, 0, 0, -5, 5, 3, -4} << 30 << 29;
    QTest::newRow("mapping, wide steps") << 8 << QVector<int>{7, 20, 11, 3, 4, -3, -5, 5} << 25 << 17;
}

void TestCPlasmaEffect::framesFollowTheModel()
{
    QFETCH(int, type);
    QFETCH(QVector<int>, params);
    QFETCH(int, frames);
    QFETCH(int, frame);
    CPlasmaEffect e(colourEntry(type, 525));
    setAll(e, params);
    e.setDuration(quint32(frames) * 40);
    QVERIFY(waitReady(e));
    // The order differs from the Perlin script: frame and frame count come before the parameters,
    // which follow in id order.
    QStringList args{QString::number(e.gridWidth()), QString::number(e.gridHeight()),
                     QString::number(frame), QString::number(frames)};
    for (int v : params)
        args << QString::number(v);
    const QVector<int> expected = runNoiseModel(QStringLiteral("plasma_model.py"), args);
    const QVector<int> shown = frameReferences(e, frame);
    QCOMPARE(expected.size(), int(e.gridWidth() * e.gridHeight()));
    QCOMPARE(shown.size(), expected.size());
    // Value types have three palette colours: 65535 entries of gradient
    // (3 x 21845), so a byte b becomes reference 65534 x b x 256 / 65535.
    const int entries = type == 7 || type == 8 ? 65535 : 65536;
    for (int i = 0; i < shown.size(); ++i) {
        // Byte 200 stands for position 51200: it stays 51200 with 65536 entries and becomes 51199
        // (from 51199.2) with 65535. From byte 129 on the product no longer fits an int, hence
        // qint64.
        const int reference = int(qint64(entries - 1) * (expected.at(i) * 256) / 65535);
        QVERIFY2(shown.at(i) == reference,
                 qPrintable(QStringLiteral("pixel %1: %2, expected byte %3").arg(i).arg(shown.at(i)).arg(expected.at(i))));
    }
}

void TestCPlasmaEffect::gridChangeResizesTheBuffer()
{
    CPlasmaEffect e(colourEntry(2, 129));
    e.setDuration(6 * 40);
    QVERIFY(waitReady(e));
    // One effect goes through all the sizes, so its buffer has to grow, shrink, become empty and
    // grow again from nothing. A buffer kept from an earlier size would not match the new grid.
    for (quint32 n : {300u, 7u, 1u, 0u, 120u}) {
        e.setCount(n);
        QVERIFY(waitReady(e));
        QCOMPARE(e.gridWidth(), n);
        // With no pixels there is no frame content to read; the effect must still become ready and
        // report width 0. Frame 5 is the last of the six.
        if (n > 0)
            QCOMPARE(frameReferences(e, 5).size(), int(n));
    }
}

ZEN_TEST_MAIN(TestCPlasmaEffect)
#include "tst_CPlasmaEffect.moc"
