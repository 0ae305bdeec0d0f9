#include <QtTest>

#include "ColourTestSupport.h"
#include "TestEffects.h"
#include "ZenTestMain.h"

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

// Counts heap allocations made by the test thread while armed, to show that
// reading a pixel allocates nothing.
namespace {
thread_local bool t_countAllocations = false;
std::atomic<int> g_allocations{0};
} // namespace

void *operator new(std::size_t n)
{
    if (t_countAllocations)
        ++g_allocations;
    if (void *p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

struct Hold
{
    std::atomic<bool> hold{false};
    std::atomic<int> cancelled{0};
    QSemaphore started;
    QSemaphore gate;
};

// Paints what a test asks for: pixel x of frame k gets colour index
// index(k, x) at level "Shade" x 1000 + k (capped), on layer 0.
class PaintEffect : public CEffectColor
{
public:
    enum Pattern { Constant, IndexIsX, IndexIsFrameParity };

    explicit PaintEffect(int type, Hold *hold = nullptr)
        : CEffectColor(colourEntry(type)), m_hold(hold)
    {
        shade = new CEffectParameter;
        shade->initInt(10, 0, 65, QStringLiteral("Shade"), this, 5);
    }
    ~PaintEffect() override { waitForCompute(); }

    void useGradient(float blend, bool cyclic) { setGradient(blend, cyclic); }
    using CEffectColor::randomTableA;
    using CEffectColor::randomFromTableB;

    void renderFrame(int k) override
    {
        if (m_hold && m_hold->hold.load() && k == 0) {
            m_hold->started.release();
            while (!m_hold->gate.tryAcquire(1, 2)) {
                if (isCancelRequested()) {
                    ++m_hold->cancelled;
                    return;
                }
            }
        }
        if (!beginFrame(k))
            return;
        QImage *image = renderImage(k, 0);
        const quint16 level = quint16(qMin(65535, shade->intValue() * 1000 + (frameLevels ? k * 80 : 0)));
        for (int y = 0; y < image->height(); ++y) {
            auto *line = reinterpret_cast<QRgba64 *>(image->scanLine(y));
            for (int x = 0; x < image->width(); ++x) {
                quint16 index = 0;
                if (pattern == IndexIsX)
                    index = quint16(x);
                else if (pattern == IndexIsFrameParity)
                    index = quint16(k % 2);
                else
                    index = constantIndex;
                if (x == 1 && pixelOneLevel >= 0)
                    line[x] = QRgba64::fromRgba64(constantIndex2, quint16(pixelOneLevel), 0, 65535);
                else
                    line[x] = QRgba64::fromRgba64(index, level, 0, 65535);
            }
        }
        applyTransform(image);
    }

    CEffectParameter *shade = nullptr;
    Pattern pattern = Constant;
    quint16 constantIndex = 0;
    quint16 constantIndex2 = 0;
    int pixelOneLevel = -1;
    bool frameLevels = false;

private:
    Hold *m_hold;
};

QVexColor rgb(int r, int g, int b)
{
    return QVexColor::fromQColor(QColor(r, g, b));
}

} // namespace

class TestCEffectColor : public QObject
{
    Q_OBJECT
private slots:
    void gridByType_data();
    void gridByType();
    void commonParameters_data();
    void commonParameters();
    void framesPerDuration_data();
    void framesPerDuration();
    void lastTickBlendsTowardLastFrame();
    void cycleRepeats();
    void paletteReferences();
    void grayscale();
    void gradientPalette();
    void gradientOneColourNoCycle();
    void sameColoursShareOnePalette();
    void gradientTableReusesFreedMemory();
    void verticalSymmetryOnStrip();
    void quarterRotationOnMapping();
    void horizontalSymmetryOnMapping();
    void outsideGridLogsAndReadsUnset();
    void noDurationReadsUnset();
    void readPathAllocatesNothing();
    void heldRunKeepsOldFramesAndChangeCancels();
    void readerHoldsNoLockWhileItReads();
    void runCancelledBeforeStartFillsNoFrames();
    void gridImageTwoCallers();
    void earlierCopiesKeepTheirContent();
    void indexColorByMode();
    void randomTablesSpanZeroToOne();
    void seededDrawsRepeatAndEndWithTheSeed();
};

void TestCEffectColor::gridByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("widthAfter30");
    QTest::addColumn<int>("heightAfter30");
    QTest::newRow("pixel") << 2 << 100 << 1 << 30 << 1;
    QTest::newRow("mapping") << 3 << 100 << 100 << 100 << 100;
    QTest::newRow("pixel value") << 7 << 100 << 1 << 30 << 1;
    QTest::newRow("mapping value") << 8 << 100 << 100 << 100 << 100;
}

void TestCEffectColor::gridByType()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, widthAfter30);
    QFETCH(int, heightAfter30);
    PaintEffect effect(type);
    QCOMPARE(int(effect.gridWidth()), width);
    QCOMPARE(int(effect.gridHeight()), height);
    effect.setDuration(400);
    effect.setCount(30);
    QVERIFY(waitReady(effect));
    QCOMPARE(int(effect.gridWidth()), widthAfter30);
    QCOMPARE(int(effect.gridHeight()), heightAfter30);
    QReadLocker locker(&effect.lock());
    const QImage *frame = effect.displayFrames().image(0, 0);
    QVERIFY(frame);
    QCOMPARE(frame->size(), QSize(widthAfter30, heightAfter30));
}

void TestCEffectColor::commonParameters_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("paletteName");
    QTest::addColumn<bool>("hasGrayscale");
    QTest::addColumn<bool>("hasRotation");
    QTest::addColumn<int>("transforms");
    QTest::addColumn<QList<QVexColor>>("colors");
    const QList<QVexColor> eight{rgb(255, 0, 0), rgb(255, 127, 0), rgb(255, 255, 0),
                                 rgb(0, 255, 0), rgb(0, 255, 255), rgb(0, 0, 255),
                                 rgb(139, 0, 255), rgb(255, 0, 255)};
    const QList<QVexColor> grey{rgb(255, 255, 255), rgb(127, 127, 127), rgb(0, 0, 0)};
    QTest::newRow("pixel") << 2 << "Color Palette" << true << false << 2 << eight;
    QTest::newRow("mapping") << 3 << "Color Palette" << true << true << 3 << eight;
    QTest::newRow("pixel value") << 7 << "Values" << false << false << 2 << grey;
    QTest::newRow("mapping value") << 8 << "Values" << false << true << 3 << grey;
}

void TestCEffectColor::commonParameters()
{
    QFETCH(int, type);
    QFETCH(QString, paletteName);
    QFETCH(bool, hasGrayscale);
    QFETCH(bool, hasRotation);
    QFETCH(int, transforms);
    QFETCH(QList<QVexColor>, colors);
    PaintEffect effect(type);
    CEffectParameter *palette = effect.paletteParameter();
    QCOMPARE(palette->name(), paletteName);
    QCOMPARE(palette->id(), 1);
    QCOMPARE(palette->colors(), colors);
    QCOMPARE(palette->colorMinCount(), 2);
    QCOMPARE(palette->colorMaxCount(), 10);
    QCOMPARE(effect.grayscaleParameter() != nullptr, hasGrayscale);
    QCOMPARE(effect.rotationParameter() != nullptr, hasRotation);
    QCOMPARE(effect.transformParameter()->choices().size(), transforms);
    QCOMPARE(effect.transformParameter()->choices().at(1), QStringLiteral("Vertical symmetry"));
    if (hasRotation) {
        QCOMPARE(effect.rotationParameter()->intMax(), 360);
        QCOMPARE(effect.rotationParameter()->id(), 4);
    }
    // Ids in order: palette, grayscale, transform, rotation, then the effect's own.
    QList<int> ids;
    for (const CEffectParameter *p : effect.parameters())
        ids << p->id();
    QList<int> expected{1};
    if (hasGrayscale)
        expected << 2;
    expected << 3;
    if (hasRotation)
        expected << 4;
    expected << 5;
    QCOMPARE(ids, expected);
}

void TestCEffectColor::framesPerDuration_data()
{
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("frames");
    QTest::newRow("10 s") << 10000 << 250;
    QTest::newRow("60 s") << 60000 << 750;
    QTest::newRow("one tick") << 40 << 1;
}

void TestCEffectColor::framesPerDuration()
{
    QFETCH(int, ms);
    QFETCH(int, frames);
    PaintEffect effect(2);
    effect.setCount(4);
    effect.setDuration(quint32(ms));
    QVERIFY(waitReady(effect));
    QCOMPARE(effect.frameCount(), frames);
    QReadLocker locker(&effect.lock());
    QCOMPARE(effect.displayFrames().frameCount(), frames);
}

void TestCEffectColor::lastTickBlendsTowardLastFrame()
{
    // 1500 ticks over 750 frames; frame k has level 10000 + 80 k.
    PaintEffect effect(2);
    effect.frameLevels = true;
    effect.shade->setInt(0);
    effect.setCount(2);
    effect.setDuration(60000);
    QVERIFY(waitReady(effect));
    const QVexColor c = effect.getVexColorAt(1499, 0, 0);
    // g = 749 x 1499 / 1500 = 748.500667: halfway from frame 748 to 749.
    const double g = 749.0 * 1499.0 / 1500.0;
    const double expected = 80.0 * g / 65535.0;
    QVERIFY2(qAbs(double(c.component(QVexColor::Intensity)) - expected) < 2e-5,
             qPrintable(QString::number(c.component(QVexColor::Intensity), 'g', 9)));
    // Colour 0 of the default palette, red, at that level.
    QCOMPARE(c.component(QVexColor::Red), 1.0f);
    QCOMPARE(c.component(QVexColor::Green), 0.0f);
}

void TestCEffectColor::cycleRepeats()
{
    PaintEffect effect(2);
    effect.pattern = PaintEffect::IndexIsFrameParity;
    effect.frameLevels = true;
    effect.setCount(3);
    effect.setDuration(4000); // 100 ticks, 100 frames
    QVERIFY(waitReady(effect));
    for (quint32 a : {0u, 1u, 37u, 99u}) {
        const QVexColor c1 = effect.getVexColorAt(a, 2, 0);
        const QVexColor c2 = effect.getVexColorAt(a + 100, 2, 0);
        const QVexColor c3 = effect.getVexColorAt(a + 300, 2, 0);
        QCOMPARE(c1, c2);
        QCOMPARE(c1, c3);
    }
    // The next cycle starts at frame 0 again: level 10000.
    QVERIFY(qAbs(effect.getVexColorAt(100, 0, 0).component(QVexColor::Intensity)
                 - 10000.0f / 65535.0f) < 1e-6f);
}

void TestCEffectColor::paletteReferences()
{
    PaintEffect effect(2);
    effect.paletteParameter()->setColors({rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)});
    effect.shade->setInt(65);
    effect.constantIndex = 3;
    effect.constantIndex2 = 1;
    effect.pixelOneLevel = 32768;
    effect.setCount(2);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));

    const QVexColor beyond = effect.getVexColorAt(0, 0, 0);
    QCOMPARE(beyond, QVexColor::fromGlobalColor(Qt::black));

    const QVexColor half = effect.getVexColorAt(0, 1, 0);
    QCOMPARE(half.component(QVexColor::Red), 0.0f);
    QCOMPARE(half.component(QVexColor::Green), 1.0f);
    QVERIFY(qAbs(half.component(QVexColor::Intensity) - 32768.0f / 65535.0f) < 1e-6f);
}

void TestCEffectColor::grayscale()
{
    PaintEffect effect(3);
    effect.shade->setInt(65);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    // Red, 8-bit (255, 0, 0): (255 x 11) >> 5 = 87.
    QCOMPARE(effect.getVexColorAt(0, 5, 5).component(QVexColor::Red), 1.0f);
    effect.grayscaleParameter()->setBool(true);
    QVERIFY(waitReady(effect));
    const QVexColor g = effect.getVexColorAt(0, 5, 5);
    const float grey = 87.0f / 255.0f;
    QCOMPARE(g.component(QVexColor::Red), grey);
    QCOMPARE(g.component(QVexColor::Green), grey);
    QCOMPARE(g.component(QVexColor::Blue), grey);
    QCOMPARE(g.component(QVexColor::White), grey);
    QCOMPARE(g.component(QVexColor::Intensity), 1.0f);
}

void TestCEffectColor::gradientPalette()
{
    PaintEffect effect(3);
    effect.useGradient(1.0f, true);
    effect.paletteParameter()->setColors({rgb(255, 0, 0), rgb(0, 0, 255)});
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    QReadLocker locker(&effect.lock());
    const QVector<QVexColor> &p = effect.palette();
    QCOMPARE(p.size(), 65536);
    struct Probe { int entry; float red; float blue; };
    // Two segments of 32768 entries: red to blue, then blue back to red.
    const Probe probes[] = {{0, 1.0f, 0.0f},       {16384, 0.5f, 0.5f},
                            {32768, 0.0f, 1.0f},   {49152, 0.5f, 0.5f},
                            {8192, 0.75f, 0.25f},  {65535, 1.0f - 1.0f / 32768.0f, 1.0f / 32768.0f}};
    for (const Probe &pr : probes) {
        QVERIFY2(qAbs(p.at(pr.entry).component(QVexColor::Red) - pr.red) < 1e-6f,
                 qPrintable(QString::number(pr.entry)));
        QVERIFY(qAbs(p.at(pr.entry).component(QVexColor::Blue) - pr.blue) < 1e-6f);
        for (int i = 0; i < QVexColor::ComponentCount; ++i)
            QVERIFY(p.at(pr.entry).isComponentSet(i));
    }
}

// One table for effects of the same colours; a change of colours gives the
// effect a table of its own and leaves the other's as it was.
void TestCEffectColor::sameColoursShareOnePalette()
{
    PaintEffect a(3);
    PaintEffect b(3);
    for (PaintEffect *e : {&a, &b}) {
        e->useGradient(1.0f, true);
        e->paletteParameter()->setColors({rgb(255, 0, 0), rgb(0, 0, 255)});
        e->setDuration(40);
        QVERIFY(waitReady(*e));
    }
    {
        QReadLocker la(&a.lock());
        QReadLocker lb(&b.lock());
        QCOMPARE(a.palette().size(), 65536);
        QCOMPARE(a.palette().constData(), b.palette().constData());
    }
    b.paletteParameter()->setColors({rgb(0, 255, 0), rgb(0, 0, 255)});
    QVERIFY(waitReady(b));
    QReadLocker la(&a.lock());
    QReadLocker lb(&b.lock());
    QVERIFY(a.palette().constData() != b.palette().constData());
    QCOMPARE(a.palette().at(0).component(QVexColor::Red), 1.0f);
    QCOMPARE(a.palette().at(0).component(QVexColor::Green), 0.0f);
    QCOMPARE(b.palette().at(0).component(QVexColor::Red), 0.0f);
    QCOMPARE(b.palette().at(0).component(QVexColor::Green), 1.0f);
}

// A table that leaves the kept ones while no effect holds it lends its
// memory to the next table built: that table must hold its own colours in
// every entry, nothing of the one before, though its size differs.
void TestCEffectColor::gradientTableReusesFreedMemory()
{
    const QVexColor *firstTable = nullptr;
    // Five tables of other colours, each effect gone once it has built its
    // own: the fifth pushes the first out of the four kept.
    for (int k = 0; k < 5; ++k) {
        PaintEffect effect(3);
        effect.useGradient(1.0f, false);
        effect.paletteParameter()->setColors({rgb(10 * k, 0, 0), rgb(0, 0, 255), rgb(0, 255, 0)});
        effect.setDuration(40);
        QVERIFY(waitReady(effect));
        QReadLocker locker(&effect.lock());
        QCOMPARE(effect.palette().size(), 65536);
        if (k == 0)
            firstTable = effect.palette().constData();
    }
    PaintEffect next(3);
    next.useGradient(0.5f, true);
    next.paletteParameter()->setColors({rgb(255, 255, 255), rgb(0, 0, 0), rgb(255, 0, 0)});
    next.setDuration(40);
    QVERIFY(waitReady(next));
    QReadLocker locker(&next.lock());
    const QVector<QVexColor> &p = next.palette();
    QCOMPARE(p.constData(), firstTable);
    // Three segments of 21845 entries; each holds its first colour for
    // 10922 entries, then blends over the 10923 left.
    QCOMPARE(p.size(), 65535);
    const float last = 10922.0f / 10923.0f;
    struct Probe { int entry; float red, green, blue; };
    const Probe probes[] = {{0, 1, 1, 1},          {10922, 1, 1, 1},
                            {21844, 1 - last, 1 - last, 1 - last},
                            {21845, 0, 0, 0},      {43689, last, 0, 0},
                            {43690, 1, 0, 0},      {65534, 1, last, last}};
    for (const Probe &pr : probes) {
        const QVexColor &c = p.at(pr.entry);
        const QString where = QString::number(pr.entry);
        QVERIFY2(qAbs(c.component(QVexColor::Red) - pr.red) < 1e-5f, qPrintable(where));
        QVERIFY2(qAbs(c.component(QVexColor::Green) - pr.green) < 1e-5f, qPrintable(where));
        QVERIFY2(qAbs(c.component(QVexColor::Blue) - pr.blue) < 1e-5f, qPrintable(where));
        for (int i = 0; i < QVexColor::ComponentCount; ++i)
            QVERIFY2(c.isComponentSet(i), qPrintable(where));
    }
}

void TestCEffectColor::gradientOneColourNoCycle()
{
    PaintEffect effect(3);
    effect.useGradient(0.5f, false);
    effect.paletteParameter()->setColorMinCount(1);
    effect.paletteParameter()->setColors({rgb(0, 255, 0)});
    effect.shade->setInt(65);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    {
        QReadLocker locker(&effect.lock());
        QCOMPARE(effect.palette().size(), 1);
    }
    // Every gradient position then reads the one colour.
    const QVexColor c = effect.getVexColorAt(0, 0, 0);
    QCOMPARE(c.component(QVexColor::Green), 1.0f);
    QCOMPARE(effect.indexColor(40000).red(), quint16(0));
}

void TestCEffectColor::verticalSymmetryOnStrip()
{
    PaintEffect effect(2);
    effect.pattern = PaintEffect::IndexIsX;
    effect.transformParameter()->setIndex(1);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    QReadLocker locker(&effect.lock());
    for (int i = 0; i < 50; ++i) {
        const int left = rawPixel(effect, 0, 0, i, 0).red();
        const int right = rawPixel(effect, 0, 0, 99 - i, 0).red();
        // The whole strip squeezed into each half, the right half mirrored:
        // pixels i and 99 - i both show pixel 2i or 2i + 1 of the frame.
        QVERIFY2(left == 2 * i || left == 2 * i + 1, qPrintable(QString("%1 -> %2").arg(i).arg(left)));
        QVERIFY2(right == 2 * i || right == 2 * i + 1, qPrintable(QString("%1 -> %2").arg(99 - i).arg(right)));
    }
}

void TestCEffectColor::quarterRotationOnMapping()
{
    // Columns painted with their own index turn into rows.
    PaintEffect effect(3);
    effect.pattern = PaintEffect::IndexIsX;
    effect.rotationParameter()->setInt(90);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    QReadLocker locker(&effect.lock());
    for (int y : {0, 1, 37, 99})
        for (int x : {0, 50, 99})
            QCOMPARE(int(rawPixel(effect, 0, 0, x, y).red()), y);
}

void TestCEffectColor::horizontalSymmetryOnMapping()
{
    PaintEffect effect(3);
    effect.pattern = PaintEffect::IndexIsX;
    effect.transformParameter()->setIndex(2);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    QReadLocker locker(&effect.lock());
    // Columns are unchanged by a top-bottom squeeze and mirror.
    for (int y : {0, 49, 50, 99})
        for (int x : {0, 10, 99})
            QCOMPARE(int(rawPixel(effect, 0, 0, x, y).red()), x);
}

void TestCEffectColor::outsideGridLogsAndReadsUnset()
{
    PaintEffect effect(2);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    QTest::ignoreMessage(QtDebugMsg, "CEffectColor::getVexColorAt() Incorrect Index beam");
    QVERIFY(!effect.getVexColorAt(0, 100, 0).hasAnyComponent());
    QTest::ignoreMessage(QtDebugMsg, "CEffectColor::getVexColorAt() Incorrect Index beam");
    QVERIFY(!effect.getVexColorAt(0, 0, 1).hasAnyComponent());
    QVERIFY(effect.getVexColorAt(0, 99, 0).hasAnyComponent());
}

void TestCEffectColor::noDurationReadsUnset()
{
    PaintEffect effect(3);
    QVERIFY(!effect.getVexColorAt(0, 0, 0).hasAnyComponent());
    QVERIFY(effect.frameImage(0) == nullptr);
    QVERIFY(effect.currentImage().isNull());
    QVERIFY(effect.valueAtTick(3).image.isNull());
}

void TestCEffectColor::readPathAllocatesNothing()
{
    PaintEffect effect(2);
    effect.frameLevels = true;
    effect.grayscaleParameter()->setBool(true);
    effect.setCount(50);
    effect.setDuration(8000);
    QVERIFY(waitReady(effect));
    float sink = 0.0f;
    effect.getVexColorAt(1, 1, 0); // first-use statics
    g_allocations = 0;
    t_countAllocations = true;
    for (int t = 0; t < 400; ++t)
        for (quint32 x = 0; x < 50; ++x)
            sink += effect.colorAtTime(float(t) + 0.25f, x, 0).component(0)
                    + effect.levelAtTime(float(t) + 0.5f, x, 0);
    t_countAllocations = false;
    QCOMPARE(g_allocations.load(), 0);
    QVERIFY(sink > 0.0f);
}

void TestCEffectColor::heldRunKeepsOldFramesAndChangeCancels()
{
    Hold hold;
    PaintEffect effect(3, &hold);
    Relay relay(&effect);
    QSignalSpy spy(&relay, &Relay::done);
    effect.setDuration(2000);
    QVERIFY(waitReady(effect));
    QVERIFY(spy.wait(5000) || spy.count() > 0);
    const float oldLevel = 10000.0f / 65535.0f;
    QCOMPARE(effect.getVexColorAt(7, 50, 50).component(QVexColor::Intensity), oldLevel);

    // A run held on the pool: the old frames stay on show.
    hold.hold = true;
    effect.shade->setInt(20);
    QVERIFY(hold.started.tryAcquire(1, 5000));
    QVERIFY(!effect.isReady());
    QCOMPARE(effect.getVexColorAt(7, 50, 50).component(QVexColor::Intensity), oldLevel);

    // A change cancels it; the next run is held as well and nothing swaps.
    spy.clear();
    effect.shade->setInt(30);
    QCOMPARE(hold.cancelled.load(), 1);
    QVERIFY(hold.started.tryAcquire(1, 5000));
    QVERIFY(!effect.isReady());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(effect.getVexColorAt(7, 50, 50).component(QVexColor::Intensity), oldLevel);

    // Let it go: the new frames arrive with the signal.
    hold.hold = false;
    hold.gate.release();
    QVERIFY(spy.wait(10000));
    QVERIFY(effect.isReady());
    QCOMPARE(effect.getVexColorAt(7, 50, 50).component(QVexColor::Intensity), 30000.0f / 65535.0f);
}

// A colour rack walks thousands of beams with one reader: a computation
// that swaps in new frames meanwhile does not wait for the walk, and the
// reader goes on reading the frames and palette it started with.
void TestCEffectColor::readerHoldsNoLockWhileItReads()
{
    PaintEffect effect(3);
    effect.paletteParameter()->setColors({rgb(255, 0, 0), rgb(0, 255, 0)});
    effect.setDuration(2000);
    QVERIFY(waitReady(effect));

    const CEffectColor::PixelReader reader(effect, 7.0f);
    QVexColor before;
    reader.blendOver(before, 50, 50);
    QVERIFY(before.component(QVexColor::Red) > 0.0f);
    QCOMPARE(before.component(QVexColor::Green), 0.0f);
    QVERIFY(effect.lock().tryLockForWrite());
    effect.lock().unlock();

    // New frames (another level) and a new palette (index 0 green).
    effect.shade->setInt(30);
    effect.paletteParameter()->setColors({rgb(0, 255, 0), rgb(255, 0, 0)});
    QVERIFY(waitReady(effect, 10000));
    QVexColor after;
    reader.blendOver(after, 50, 50);
    QCOMPARE(after, before);

    const CEffectColor::PixelReader next(effect, 7.0f);
    QVexColor now;
    next.blendOver(now, 50, 50);
    QVERIFY(now.component(QVexColor::Green) > 0.0f);
    QCOMPARE(now.component(QVexColor::Red), 0.0f);
    QVexColor read;
    read.blend(effect.colorAtTime(7.0f, 50, 50));
    QCOMPARE(now, read);
}

void TestCEffectColor::runCancelledBeforeStartFillsNoFrames()
{
    PaintEffect effect(3);
    effect.frameLevels = true;
    effect.setDuration(4000);
    QVERIFY(waitReady(effect));

    // Every pool thread busy: the next run stays queued until a change
    // cancels it and runs it here, on this thread, to its first check.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore busy;
    QSemaphore release;
    const int threads = pool->maxThreadCount();
    // Released on every way out: a failed check would leave the pool held
    // and the effect's destructor waiting for its queued run for ever.
    struct Releaser
    {
        QSemaphore &s;
        int n;
        bool done = false;
        void now()
        {
            if (!done)
                s.release(n);
            done = true;
        }
        ~Releaser() { now(); }
    } releaser{release, threads};
    for (int i = 0; i < threads; ++i) {
        pool->start([&busy, &release] {
            busy.release();
            release.acquire();
        });
    }
    QVERIFY(busy.tryAcquire(threads, 5000));
    effect.setDuration(6000);
    g_allocations = 0;
    t_countAllocations = true;
    effect.shade->setInt(20);
    t_countAllocations = false;
    // The old run filled all 150 frames of 100 x 100 before looking at the
    // flag; the last run is queued again, so it allocates nothing here.
    QVERIFY2(g_allocations.load() < 20, qPrintable(QString::number(g_allocations.load())));
    releaser.now();

    // The frames the cancelled run never made are there once a run ends.
    effect.finishCompute();
    QVERIFY(effect.isReady());
    for (quint32 tick : {0u, 75u, 149u}) {
        const float level = qMin(65535.0f, 20000.0f + 80.0f * float(tick)) / 65535.0f;
        QVERIFY2(qAbs(effect.getVexColorAt(tick, 50, 50).component(QVexColor::Intensity) - level) < 3e-3f,
                 qPrintable(QString::number(tick)));
    }
}

void TestCEffectColor::gridImageTwoCallers()
{
    PaintEffect effect(3);
    effect.frameLevels = true;
    effect.setDuration(4000);
    QVERIFY(waitReady(effect));
    // Frame k has level 10000 + 80 k in red: alpha of the preview is the level.
    auto expectedAlpha = [](int tick) { return qRound((10000.0 + 80.0 * (99.0 * tick / 100.0)) / 65535.0 * 255.0); };
    auto run = [&effect](quint32 tick) {
        QVector<int> alphas;
        for (int i = 0; i < 30; ++i) {
            const QImage image = effect.frameImageCopy(tick);
            alphas << qAlpha(image.pixel(3, 3)) << qAlpha(image.pixel(99, 99));
        }
        return alphas;
    };
    QFuture<QVector<int>> a = QtConcurrent::run(run, 0u);
    QFuture<QVector<int>> b = QtConcurrent::run(run, 50u);
    const QVector<int> ra = a.result();
    const QVector<int> rb = b.result();
    for (int v : ra)
        QVERIFY(qAbs(v - expectedAlpha(0)) <= 1);
    for (int v : rb)
        QVERIFY2(qAbs(v - expectedAlpha(50)) <= 1, qPrintable(QString::number(v)));
}

void TestCEffectColor::earlierCopiesKeepTheirContent()
{
    PaintEffect effect(2);
    effect.frameLevels = true;
    effect.setDuration(4000);
    QVERIFY(waitReady(effect));
    effect.setPosition(0);
    const QImage first = effect.currentImage();
    const int alpha0 = qAlpha(first.pixel(0, 0));
    QImage *live = effect.frameImage(99);
    QVERIFY(live);
    QVERIFY(qAlpha(live->pixel(0, 0)) > alpha0);
    QCOMPARE(qAlpha(first.pixel(0, 0)), alpha0);
    QCOMPARE(first.size(), QSize(100, 1));
}

void TestCEffectColor::indexColorByMode()
{
    PaintEffect effect(3);
    effect.setDuration(40);
    QVERIFY(waitReady(effect));
    const QRgba64 list = effect.indexColor(5);
    QCOMPARE(list.red(), quint16(5));
    QCOMPARE(list.green(), quint16(65535));
    QCOMPARE(list.blue(), quint16(0));
    QCOMPARE(list.alpha(), quint16(65535));

    effect.useGradient(1.0f, false);
    effect.paletteParameter()->setColors({rgb(0, 0, 0), rgb(255, 255, 255), rgb(255, 0, 0)});
    QVERIFY(waitReady(effect));
    // Two segments of 32768: 65536 entries; (65535 x 40000) / 65535.
    QCOMPARE(effect.indexColor(40000).red(), quint16(40000));
    QCOMPARE(effect.indexColor(65535).red(), quint16(65535));
}

// Each effect draws its own two tables, 0..1 inclusive in steps of 1/32767:
// a wrong cut of the generator's words shows as a narrower span or values
// past 1, a table left undrawn as zeros.
void TestCEffectColor::randomTablesSpanZeroToOne()
{
    PaintEffect first(3);
    PaintEffect second(3);
    const QVector<float> &a = first.randomTableA();
    QVector<float> b;
    for (int i = 0; i < CEffectColor::RandomTableSize; ++i)
        b.append(first.randomFromTableB(i, 0.0f, 1.0f));
    QCOMPARE(a.size(), int(CEffectColor::RandomTableSize));
    QCOMPARE(b.size(), int(CEffectColor::RandomTableSize));
    const QVector<float> *tables[] = {&a, &b};
    for (const QVector<float> *table : tables) {
        const auto [low, high] = std::minmax_element(table->begin(), table->end());
        QVERIFY(*low >= 0.0f);
        QVERIFY(*low < 0.01f);
        QVERIFY(*high <= 1.0f);
        QVERIFY(*high > 0.99f);
        for (float v : *table) {
            const double steps = double(v) * 32767.0;
            QVERIFY(qAbs(steps - std::round(steps)) < 1e-2);
        }
    }
    QVERIFY(a != b);
    QVERIFY(a != second.randomTableA());
}

// Effects made while the draws are seeded draw the same tables on every
// run, each its own; once the seed is taken back, effects draw from the
// process-wide generator again, not on from where the count stood.
void TestCEffectColor::seededDrawsRepeatAndEndWithTheSeed()
{
    CEffect::seedRandomDraws(7);
    PaintEffect first(3);
    PaintEffect second(3);
    CEffect::seedRandomDraws(7);
    PaintEffect firstAgain(3);
    CEffect::seedRandomDraws(0);
    PaintEffect unseeded(3);
    PaintEffect unseededToo(3);
    CEffect::seedRandomDraws(8);
    PaintEffect secondAgain(3);
    CEffect::seedRandomDraws(0);
    QCOMPARE(firstAgain.randomTableA(), first.randomTableA());
    QCOMPARE(firstAgain.randomFromTableB(17, 0.0f, 1.0f), first.randomFromTableB(17, 0.0f, 1.0f));
    QCOMPARE(secondAgain.randomTableA(), second.randomTableA());
    QVERIFY(second.randomTableA() != first.randomTableA());
    for (const PaintEffect *seeded : {&first, &second}) {
        QVERIFY(unseeded.randomTableA() != seeded->randomTableA());
        QVERIFY(unseededToo.randomTableA() != seeded->randomTableA());
    }
    QVERIFY(unseededToo.randomTableA() != unseeded.randomTableA());
}

ZEN_TEST_MAIN(TestCEffectColor)
#include "tst_CEffectColor.moc"
