/*
 * Checks the fire effect's computed frames pixel by pixel against a Python model run as a separate
 * process. modelHeat gives the script the effect's own random table and settings, and frameHeat
 * turns a displayed frame back into heat values, so the two can be compared exactly. The tests set
 * parameters and a duration, then call waitReady before they read any frame. Others compare the
 * effect with itself after a parameter change, or rebuild it from saved XML.
 */
#include <QtTest>

#include "CFireEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QTemporaryDir>

namespace {

QString modelScript()
{
    return QStringLiteral(ZEN_TEST_DATA "/colour/fire_model.py");
}

// Heat shown by a frame: in the full cyclic gradient (65536 entries) the
// colour index of heat h is h x 256.
QVector<int> frameHeat(CFireEffect &e, int frame)
{
    // Held for the whole scan, since the pixels are read through a pointer into the displayed
    // frames.
    QReadLocker locker(&e.lock());
    QVector<int> heat;
    const QImage *image = e.displayFrames().image(frame, 0);
    // With no image the result is empty, which a caller's size check tells apart from a cold frame
    // full of zeros.
    if (!image)
        return heat;
    for (int y = 0; y < image->height(); ++y)
        for (int x = 0; x < image->width(); ++x) {
            const QRgba64 p = reinterpret_cast<const QRgba64 *>(image->constScanLine(y))[x];
            // Red holds the colour index and green the level, so red 64000 at full green decodes
            // to 64000 / 256 = 250. A pixel that is not a whole heat step at full level becomes -1
            // instead of being rounded to a nearby heat.
            heat << (p.red() % 256 == 0 && p.green() == 65535 ? p.red() / 256 : -1);
        }
    return heat;
}

// Returns an empty vector if the table cannot be written or the script does not exit with 0 within
// 60 seconds, so callers check for 100 x 100 values before comparing.
QVector<int> modelHeat(CFireEffect &e, int steps)
{
    QTemporaryDir dir;
    const QString tablePath = dir.filePath(QStringLiteral("table.txt"));
    QFile table(tablePath);
    if (!table.open(QIODevice::WriteOnly))
        return {};
    // Nine significant digits are enough for a float to survive the trip through text unchanged;
    // fewer could make the model drift from the effect.
    for (int i = 0; i < CEffectColor::RandomTableSize; ++i)
        table.write(QByteArray::number(double(e.randomFromTableA(i, 0.0f, 1.0f)), 'g', 9) + '\n');
    // Closing flushes the buffered numbers to disk before the script opens the file by its path.
    table.close();
    QProcess py;
    // The script receives these by position, so their order must stay in step with what it reads.
    py.start(QStringLiteral("python3"),
             {modelScript(), tablePath, QString::number(e.gridWidth()),
              QString::number(e.gridHeight()), QString::number(e.flameCountParameter()->intValue()),
              QString::number(e.flameWidthParameter()->intValue()),
              QString::number(e.hotspotParameter()->intValue()), QString::number(steps),
              QString::number(e.frameCount())});
    if (!py.waitForFinished(60000) || py.exitCode() != 0)
        return {};
    QVector<int> heat;
    // simplified() folds line breaks and runs of spaces into single spaces, so the split gives no
    // empty items between numbers.
    for (const QByteArray &v : py.readAllStandardOutput().simplified().split(' '))
        heat << v.toInt();
    return heat;
}

} // namespace

class TestCFireEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void framesFollowTheSimulation_data();
    void framesFollowTheSimulation();
    void flameHeightChangesNothing();
    void dimHotspot();
    void recomputeStartsAgain();
    void readEffectWarmsUpOnce();
};

void TestCFireEffect::defaults()
{
    CFireEffect e(colourEntry(3, 29));
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    QCOMPARE(colors.size(), 4);
    QCOMPARE(colors.at(0), QVexColor::fromQColor(QColor(0, 0, 0)));
    QCOMPARE(colors.at(3), QVexColor::fromQColor(QColor(255, 255, 255)));
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 4);
    QCOMPARE(e.gradientBlend(), 1.0f);
    QVERIFY(e.gradientCyclic());
    QCOMPARE(e.flameCountParameter()->intValue(), 20);
    QCOMPARE(e.flameWidthParameter()->intMin(), 10);
    QCOMPARE(e.flameHeightParameter()->intValue(), 50);
    QCOMPARE(e.hotspotParameter()->intValue(), 250);
    QCOMPARE(e.hotspotParameter()->id(), 13);
    e.setDuration(40);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    QCOMPARE(e.palette().size(), 65536);
}

void TestCFireEffect::framesFollowTheSimulation_data()
{
    QTest::addColumn<int>("flames");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("steps");
    // 10 frames: a warm-up of 10 steps; frame k (k > 0) shows the state after
    // 10 + k + 1 steps, frame 0 (drawn again last) after 21.
    QTest::newRow("defaults, frame 0") << 20 << 0 << 21;
    QTest::newRow("defaults, frame 1") << 20 << 1 << 12;
    QTest::newRow("defaults, frame 9") << 20 << 9 << 20;
    QTest::newRow("all flames, frame 4") << 100 << 4 << 15;
    QTest::newRow("one in a hundred, frame 9") << 1 << 9 << 20;
}

void TestCFireEffect::framesFollowTheSimulation()
{
    QFETCH(int, flames);
    QFETCH(int, frame);
    QFETCH(int, steps);
    CFireEffect e(colourEntry(3, 29));
    e.flameCountParameter()->setInt(flames);
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    const QVector<int> expected = modelHeat(e, steps);
    // Stops here if the model run failed, before the loop below indexes both vectors.
    QCOMPARE(expected.size(), 100 * 100);
    const QVector<int> shown = frameHeat(e, frame);
    QCOMPARE(shown.size(), expected.size());
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(shown.at(i) == expected.at(i),
                 qPrintable(QStringLiteral("pixel %1: %2 vs %3").arg(i).arg(shown.at(i)).arg(expected.at(i))));
    // A sparse fire can leave one frame cold by chance (the table is drawn
    // afresh each run); the run as a whole must show flames.
    bool anyHeat = false;
    for (int k = 0; k < e.frameCount() && !anyHeat; ++k)
        for (int v : frameHeat(e, k))
            anyHeat = anyHeat || v > 0;
    QVERIFY(anyHeat);
}

void TestCFireEffect::flameHeightChangesNothing()
{
    CFireEffect e(colourEntry(3, 29));
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    QVector<QVector<int>> before;
    for (int k = 0; k < 10; ++k)
        before << frameHeat(e, k);
    // Far from the default of 50, so a dependence on this parameter would have room to show. The
    // same object is used before and after, because the random table has to be the same for both.
    e.flameHeightParameter()->setInt(5);
    QVERIFY(waitReady(e));
    for (int k = 0; k < 10; ++k)
        QCOMPARE(frameHeat(e, k), before.at(k));
}

void TestCFireEffect::dimHotspot()
{
    CFireEffect e(colourEntry(3, 29));
    e.hotspotParameter()->setInt(10);
    e.flameCountParameter()->setInt(100);
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    const QVector<int> heat = frameHeat(e, 5);
    // Starting from 0 leaves out the -1 that frameHeat gives for undecodable pixels; the check for
    // a positive maximum then also rejects an empty or fully cold frame.
    int hottest = 0;
    for (int v : heat)
        hottest = qMax(hottest, v);
    QVERIFY(hottest > 0);
    QVERIFY(hottest <= 10);
    // Heat 10 reads palette entry 2560 of 65536: still black blending into
    // red, at most 2560 / 16384 of the way.
    const QVexColor c = e.paletteColor(e.indexColor(quint32(hottest) * 256).red(), 65535);
    // Four colours in a cyclic gradient are 65536 / 4 = 16384 entries apart, so the limit is
    // 0.15625 of full red; 1e-4 allows for float rounding.
    QVERIFY(c.component(QVexColor::Red) <= 2560.0f / 16384.0f + 1e-4f);
    QCOMPARE(c.component(QVexColor::Green), 0.0f);
}

void TestCFireEffect::recomputeStartsAgain()
{
    CFireEffect e(colourEntry(3, 29));
    e.setDuration(10 * 40);
    QVERIFY(waitReady(e));
    const QVector<int> first = frameHeat(e, 3);
    e.hotspotParameter()->setInt(200);
    QVERIFY(waitReady(e));
    // Proves that the change really recomputed the frames; without it, the last comparison could
    // pass on frames that were never replaced.
    QVERIFY(frameHeat(e, 3) != first);
    e.hotspotParameter()->setInt(250);
    QVERIFY(waitReady(e));
    // Matches only if heat and random sequence restart from the same point, with nothing carried
    // over from the run at 200.
    QCOMPARE(frameHeat(e, 3), first);
}

// The warm-up waits for the computation, and reading sets the parameters
// while the effect is frozen: the frames must still follow a whole cycle of
// warm-up steps with the settings read.
void TestCFireEffect::readEffectWarmsUpOnce()
{
    CFireEffect edited(colourEntry(3, 29));
    edited.setDuration(12 * 40);
    edited.flameCountParameter()->setInt(60);
    edited.flameWidthParameter()->setInt(30);
    edited.hotspotParameter()->setInt(180);
    QVERIFY(waitReady(edited));
    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        edited.save(writer);
    }

    CFireEffect read(colourEntry(3, 29));
    QXmlStreamReader reader(xml);
    // Moves to the first start element, where load() is called; atEnd() ends the loop if the XML
    // is empty or broken.
    while (reader.readNext() != QXmlStreamReader::StartElement && !reader.atEnd()) {
    }
    QVERIFY(read.load(reader));
    QVERIFY(waitReady(read));
    QCOMPARE(read.hotspotParameter()->intValue(), 180);
    // 12 frames: frame k (k > 0) after 12 + k + 1 steps.
    for (int frame : {1, 6}) {
        // Table and settings are taken from the loaded effect, not the edited one. Frames 1 and 6
        // need 14 and 19 steps, so a missing or repeated warm-up would shift both.
        const QVector<int> expected = modelHeat(read, 12 + frame + 1);
        QCOMPARE(expected.size(), 100 * 100);
        QVERIFY2(frameHeat(read, frame) == expected, qPrintable(QString::number(frame)));
    }
}

// The Q_OBJECT class is defined in this .cpp, so its generated moc code has to be included after
// the class.
ZEN_TEST_MAIN(TestCFireEffect)
#include "tst_CFireEffect.moc"
