/*
 * Checks the Perlin noise effect at three depths: its parameter list, the lattice values under the
 * noise, and whole finished frames. The frame tests set parameters and a duration, wait until the
 * effect is ready, and only then read a frame's gradient references. These are compared with the
 * output of a Python model, with an earlier run of the same effect, or with the colours shown.
 * Each test builds its own effect, so no state passes between them.
 */
#include <QtTest>

#include "CPerlinEffect.h"
#include "NoiseTestSupport.h"
#include "ZenTestMain.h"

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the slot it is
// named after, which then runs once for each row, so the two names must change together.
class TestCPerlinEffect : public QObject
{
    Q_OBJECT
private slots:
    void parameters();
    void latticeValues_data();
    void latticeValues();
    void framesFollowTheModel_data();
    void framesFollowTheModel();
    void directionChangesNothing();
    void readsThroughTheGradient();
};

void TestCPerlinEffect::parameters()
{
    CPerlinEffect e(colourEntry(3, 32));
    struct Expected { const char *name; int id; int min; int max; int value; };
    const Expected expected[] = {
        {"Octaves", 10, 2, 10, 4}, {"Zoom", 11, 1, 100, 75}, {"Direction", 12, 1, 100, 2},
        {"Speed", 13, 1, 10, 1}, {"Amplitude", 14, 5, 100, 70},
    };
    // After the four common parameters of a mapping effect.
    QCOMPARE(e.parameterCount(), 4 + 5);
    // Index 4 + i pairs with row i: Octaves sits at 4 and Amplitude at 8. Reordering the rows
    // breaks the pairing.
    for (int i = 0; i < 5; ++i) {
        const CEffectParameter *p = e.parameter(quint32(4 + i));
        QCOMPARE(p->name(), QString::fromLatin1(expected[i].name));
        QCOMPARE(p->id(), expected[i].id);
        QCOMPARE(p->type(), int(CEffectParameter::TypeInt));
        QCOMPARE(p->intMin(), expected[i].min);
        QCOMPARE(p->intMax(), expected[i].max);
        QCOMPARE(p->intValue(), expected[i].value);
    }
    QCOMPARE(e.gradientBlend(), 1.0f);
    QCOMPARE(e.paletteParameter()->colors().size(), 8);
}

void TestCPerlinEffect::latticeValues_data()
{
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    // QCOMPARE allows doubles only a tiny relative difference, about 1 part in 10^12, so the
    // expected values must keep all their digits.
    QTest::addColumn<double>("expected");
    // Worked out apart with the hash taken in signed 32-bit arithmetic
    // (Python ctypes.c_int32 after every step), at frame 0.
    QTest::newRow("origin") << 70 << 0 << 0 << -0.5362311101832846;
    QTest::newRow("1,0") << 70 << 1 << 0 << -0.6394818203498207;
    QTest::newRow("0,1") << 70 << 0 << 1 << -0.6761480784023477;
    QTest::newRow("7,3") << 70 << 7 << 3 << 0.5870693975617968;
    QTest::newRow("product wraps") << 70 << 100000 << 2 << 0.1095041255281616;
    QTest::newRow("negative x, large y") << 70 << -5 << 40000 << 0.6961653267577913;
    QTest::newRow("x at the int limit") << 70 << 2147483647 << 1 << 0.6998933866094739;
    // Amplitude acts as a percentage on a sine taken in degrees. This point hashes to 123 degrees,
    // whose sine is 0.83867; at 100 it is expected whole, and the "7,3" row at 70 expects 0.7 of
    // it, 0.58707.
    QTest::newRow("amplitude 100") << 100 << 7 << 3 << std::sin(123 * 0.017453292519943295);
}

void TestCPerlinEffect::latticeValues()
{
    QFETCH(int, amplitude);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(double, expected);
    CPerlinEffect e(colourEntry(2, 128));
    e.amplitudeParameter()->setInt(amplitude);
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    // The lattice value depends on the frame drawn last, so it may only be read once the
    // computation is over.
    e.waitForCompute();
    // Frame 0 is the last frame a computation draws.
    QCOMPARE(e.latticeValue(x, y), expected);
}

void TestCPerlinEffect::framesFollowTheModel_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("octaves");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("frame");
    // The first column picks the effect type: 2 and 7 give a strip, 3 and 8 a mapping. The last
    // column must stay below the frame count before it.
    QTest::newRow("strip, defaults, frame 0") << 2 << 4 << 75 << 1 << 70 << 20 << 0;
    QTest::newRow("strip, zoom 7, frame 13") << 7 << 4 << 7 << 1 << 70 << 20 << 13;
    QTest::newRow("mapping, octaves 2 (one octave)") << 3 << 2 << 10 << 1 << 70 << 20 << 5;
    QTest::newRow("mapping, speed 3, frame 7") << 3 << 4 << 20 << 3 << 100 << 20 << 7;
    QTest::newRow("mapping, 10 octaves, frame 19") << 8 << 10 << 30 << 2 << 60 << 20 << 19;
}

void TestCPerlinEffect::framesFollowTheModel()
{
    QFETCH(int, type);
    QFETCH(int, octaves);
    QFETCH(int, zoom);
    QFETCH(int, speed);
    QFETCH(int, amplitude);
    QFETCH(int, frames);
    QFETCH(int, frame);
    CPerlinEffect e(colourEntry(type, 530));
    e.octavesParameter()->setInt(octaves);
    e.zoomParameter()->setInt(zoom);
    e.speedParameter()->setInt(speed);
    e.amplitudeParameter()->setInt(amplitude);
    e.setDuration(quint32(frames) * 40);
    QVERIFY(waitReady(e));

    // The script takes its arguments by position: grid size, the four parameters, then the frame
    // and the frame count. The grid is read from the effect, because the answer must hold one
    // position for each pixel.
    const QVector<int> expected = runNoiseModel(
        QStringLiteral("perlin_model.py"),
        {QString::number(e.gridWidth()), QString::number(e.gridHeight()), QString::number(octaves),
         QString::number(zoom), QString::number(speed), QString::number(amplitude),
         QString::number(frame), QString::number(frames)});
    QCOMPARE(expected.size(), int(e.gridWidth() * e.gridHeight()));
    // With 8 colours the gradient has 65536 entries, so a reference is the
    // position itself; the 3 grey values of the value types make 65535
    // entries, and a position p becomes 65534 x p / 65535.
    const int entries = type == 7 || type == 8 ? 65535 : 65536;
    const QVector<int> shown = frameReferences(e, frame);
    QCOMPARE(shown.size(), expected.size());
    int distinct = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // The product needs 64 bits: for position 40000 on a value type, 65534 x 40000 is already
        // above the int limit. The division cuts 39999.4 down to 39999; with 65536 entries the
        // factors cancel and 40000 stays.
        const int reference = int(qint64(entries - 1) * expected.at(i) / 65535);
        QVERIFY2(shown.at(i) == reference,
                 qPrintable(QStringLiteral("pixel %1: %2, expected position %3").arg(i).arg(shown.at(i)).arg(expected.at(i))));
        // Counts changes between neighbouring pixels, not different values. The test on i comes
        // first so that at(-1) is never reached.
        distinct += i > 0 && shown.at(i) != shown.at(i - 1);
    }
    // A frame of one single colour would mean the row compared no noise at all.
    QVERIFY(distinct > 0);
}

void TestCPerlinEffect::directionChangesNothing()
{
    CPerlinEffect e(colourEntry(3, 32));
    e.zoomParameter()->setInt(15);
    e.setDuration(8 * 40);
    QVERIFY(waitReady(e));
    QVector<QVector<int>> before;
    for (int k = 0; k < 8; ++k)
        before << frameReferences(e, k);
    // The frames must differ among themselves, or the comparison after the direction change would
    // also pass for an animation that stands still.
    QVERIFY(before.at(0) != before.at(4));
    e.directionParameter()->setInt(77);
    // The second wait matters: without it the frames read below could still be those from before
    // the change.
    QVERIFY(waitReady(e));
    for (int k = 0; k < 8; ++k)
        QCOMPARE(frameReferences(e, k), before.at(k));
}

void TestCPerlinEffect::readsThroughTheGradient()
{
    // Two colours, black and white: the gradient goes black to white over
    // the first half and back over the second, so a position p of the
    // first half reads p / 32768 of the way to white.
    CPerlinEffect e(colourEntry(2, 128));
    e.paletteParameter()->setColors({QVexColor::fromQColor(Qt::black), QVexColor::fromQColor(Qt::white)});
    e.setDuration(4 * 40);
    QVERIFY(waitReady(e));
    const QVector<int> refs = frameReferences(e, 0);
    // An empty frame would skip the loop and pass without checking a pixel.
    QVERIFY(!refs.isEmpty());
    for (int x = 0; x < refs.size(); ++x) {
        const int r = refs.at(x);
        const QVexColor c = e.getVexColorAt(0, quint32(x), 0);
        const int entry = r;
        // Entry 16384 expects 0.5 on the way up, 32768 expects 1.0, and 49152 expects 0.5 again on
        // the way down.
        const float expected = entry < 32768 ? float(entry) / 32768.0f : float(65536 - entry) / 32768.0f;
        // Black, white and the greys between have equal components, so red alone is enough. One
        // entry changes it by about 0.00003, so the tolerance covers some three entries.
        QVERIFY2(qAbs(c.component(QVexColor::Red) - expected) < 1e-4f,
                 qPrintable(QStringLiteral("x %1 ref %2: %3").arg(x).arg(r).arg(c.component(0))));
    }
}

// The Q_OBJECT class is defined in a .cpp file, so the generated .moc file has to be included
// after it or the test does not link.
ZEN_TEST_MAIN(TestCPerlinEffect)
#include "tst_CPerlinEffect.moc"
