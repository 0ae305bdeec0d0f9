/*
 * Checks how a wheel channel's presets become a strip of square slot images, how a DMX value or an
 * angle picks a part of that strip, and how the state of a turning wheel is kept. wheelChannel()
 * builds a channel from a short list of slots, a CFPXWheelImage is made from it, and the tests
 * read single pixels and slot angles. Slot images come from a temporary library that
 * initTestCase() fills once for all tests. The later tests need no images and work on
 * CFPXWheelState alone. Pixel positions assume squares of 36 pixels, so a test that changes the
 * beam image size has to restore it.
 */
#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "ProfileLibrary.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <QTemporaryDir>

#include <cmath>
#include <limits>

namespace {

// Describes one preset. The tests fill it by position, so the order of the fields matters, and
// giving an icon means writing out all four colours before it.
struct SlotSpec
{
    int type;
    int start;
    int end;
    QColor c1 = Qt::black;
    QColor c2 = Qt::black;
    QColor c3 = Qt::black;
    QColor c4 = Qt::black;
    // Starts with the library folder's own name and leaves out the suffix: "Tessary/icon/PrismB"
    // finds PrismB.kog.
    QString icon = QString();
    int prismType = 0;
};

// Builds a channel whose presets follow the order of specs, spread evenly over the given number of
// preset sets. The caller owns the channel.
CFPXChannel *wheelChannel(int channelType, const QList<SlotSpec> &specs, int sets = 1)
{
    auto *channel = new CFPXChannel;
    channel->setType(channelType);
    QList<QList<CFPXPreset *>> split;
    // All sets are made up front, because the loop below reaches them by index.
    for (int s = 0; s < sets; ++s)
        split.append(QList<CFPXPreset *>());
    for (int i = 0; i < specs.size(); ++i) {
        const SlotSpec &spec = specs.at(i);
        auto *p = new CFPXPreset;
        p->setType(spec.type);
        // The bounds must lie in 0 to 255; the cast would wrap a larger number without a warning.
        p->setDmxStart(quint8(spec.start));
        p->setDmxEnd(quint8(spec.end));
        p->setColor1(spec.c1);
        p->setColor2(spec.c2);
        p->setColor3(spec.c3);
        p->setColor4(spec.c4);
        p->setIconPath(spec.icon);
        p->setPrismType(spec.prismType);
        // Integer division keeps neighbours together: four specs in two sets go to sets 0, 0, 1
        // and 1. As i stays below the number of specs, the result stays below sets.
        split[i * sets / qMax(1, specs.size())].append(p);
    }
    for (const auto &set : split)
        channel->addPresetSet(set);
    return channel;
}

// Writes an image in the library's scrambled form: the PNG is encoded in memory, every byte is
// shifted by the offset, and the result is saved. False means that encoding, opening or writing
// failed.
bool writeKog(const QString &path, const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return false;
    // Adding as quint8 and cutting back to char wraps at 256, so no value is lost and subtracting
    // the same offset restores the PNG.
    for (char &c : bytes)
        c = char(quint8(c) + CFPXPreset::kogByteOffset);
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Pure colours survive drawing and the change between image formats exactly, so the tests can
// compare pixels for equality.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kYellow(255, 255, 0);

} // namespace

class tst_CFPXWheelImage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void colourWheelSlotsAndAngles();
    void angleForValue_data();
    void angleForValue();
    void imageAtCutsTheDoubledStrip_data();
    void imageAtCutsTheDoubledStrip();
    void slotAnglesLandOnTheirSquares();
    void multiColourSlotsAreDrawnInAreas_data();
    void multiColourSlotsAreDrawnInAreas();
    void goboAndPrismSlotsShowTheirImages();
    void iconSlotsSitOnBlack_data();
    void iconSlotsSitOnBlack();
    void slotsAreChosenByWheelKind_data();
    void slotsAreChosenByWheelKind();
    void wheelWithoutSlots();
    void followsTheBeamImageSize();

    void newWheelState();
    void spinAngleWraps_data();
    void spinAngleWraps();
    void spinAngleMarksOnlyChanges();
    void clearKeepsPlaceAndChangedFlag();

private:
    // Shared by all tests and only read once initTestCase() is done. The folder is deleted
    // together with the test object.
    QTemporaryDir m_library;
};

void tst_CFPXWheelImage::initTestCase()
{
    QVERIFY(m_library.isValid());
    // The override ends in the "Tessary" folder while icon paths begin with that name, so the
    // icons are looked up from the folder above it.
    setProfileLibraryPathOverride(m_library.path() + QStringLiteral("/Tessary/"));
    QVERIFY(QDir(m_library.path()).mkpath(QStringLiteral("Tessary/icon")));
    // Scrambled library images, as the library's tools store them.
    const QColor colours[] = {QColor(255, 255, 255), QColor(200, 100, 0)};
    const char *names[] = {"Tessary/icon/GoboA.kog", "Tessary/icon/PrismB.kog"};
    for (int i = 0; i < 2; ++i) {
        // The same size as a slot square, so the tests can expect the colours pixel for pixel.
        QImage image(36, 36, QImage::Format_RGB32);
        image.fill(colours[i]);
        QVERIFY(writeKog(m_library.filePath(QString::fromLatin1(names[i])), image));
    }
    // A gobo drawn as a white disc on a transparent ground.
    QImage ring(36, 36, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels until it is filled.
    ring.fill(Qt::transparent);
    {
        // The block ends the painter before the image is encoded.
        QPainter painter(&ring);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Centre 18 and radius 10 cover about 8 to 28 in both directions. The centre is therefore
        // white and the corners stay transparent, and iconSlotsSitOnBlack() samples both.
        painter.drawEllipse(QPointF(18, 18), 10, 10);
    }
    QVERIFY(writeKog(m_library.filePath(QStringLiteral("Tessary/icon/Ring.kog")), ring));
    // The pixel positions in the tests below are worked out for this size, so a different default
    // should fail here first.
    QCOMPARE(beamImageSize(), 36);
}

void tst_CFPXWheelImage::cleanupTestCase()
{
    setProfileLibraryPathOverride(QString());
}

// Three slots share the full turn, 120 degrees apart, and the strip is 3 * 36 = 108 pixels wide.
// Pixel 40 lies in the second square, which covers 36 to 71.
void tst_CFPXWheelImage::colourWheelSlotsAndAngles()
{
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        5, {{1, 0, 9, kRed}, {1, 10, 19, kGreen}, {1, 20, 29, kBlue}}));
    CFPXWheelImage wheel(channel.get());
    QCOMPARE(wheel.kind(), int(CFPXWheelImage::ColorWheel));
    QCOMPARE(wheel.slotCount(), 3);
    QCOMPARE(wheel.slotAt(0)->angle, 0.0f);
    QCOMPARE(wheel.slotAt(1)->angle, 120.0f);
    QCOMPARE(wheel.slotAt(2)->angle, 240.0f);
    QCOMPARE(wheel.slotAt(1)->preset, channel->findPreset(1));
    QVERIFY(!wheel.slotAt(0)->isPrism);
    QCOMPARE(wheel.strip().size(), QSize(108, 36));
    QCOMPARE(wheel.strip().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(wheel.strip().pixelColor(40, 5), kGreen);
    QCOMPARE(wheel.doubledStrip().size(), QSize(216, 36));
    QCOMPARE(wheel.doubledStrip().format(), QImage::Format_ARGB32);
    // The second half repeats the strip from x = 108 on; 80 pixels further is the third square, 72
    // to 107.
    QCOMPARE(wheel.doubledStrip().pixelColor(108 + 80, 30), kBlue);
    // Text that isn't a uuid parses to the null uuid, so this checks the form as well as the
    // value.
    QVERIFY(QUuid(wheel.id()) != QUuid());
    QVERIFY(wheel.id().startsWith('{'));
    // The id belongs to the wheel image, not to the channel: a second one made from the same
    // channel gets its own.
    CFPXWheelImage other(channel.get());
    QVERIFY(other.id() != wheel.id());
}

// The wheel under test has four slots 90 degrees apart, covering 0 to 9, 10 to 25, 20 to 39 and 50
// to 69. Value 25 lies in the second and the third, and the earlier one wins with 90. A value
// outside all of them gives 0, the same angle as the first slot.
void tst_CFPXWheelImage::angleForValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<float>("angle");
    QTest::newRow("first slot start") << 0 << 0.0f;
    QTest::newRow("green middle") << 15 << 90.0f;
    QTest::newRow("green end") << 19 << 90.0f;
    QTest::newRow("overlap goes to the earlier slot") << 25 << 90.0f;
    QTest::newRow("blue") << 30 << 180.0f;
    // The angles run on through the sets instead of starting again at 0 in the second one.
    QTest::newRow("second set") << 60 << 270.0f;
    QTest::newRow("no slot") << 200 << 0.0f;
    QTest::newRow("top") << 255 << 0.0f;
}

void tst_CFPXWheelImage::angleForValue()
{
    QFETCH(int, value);
    QFETCH(float, angle);
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        5, {{1, 0, 9, kRed}, {2, 10, 25, kGreen, kRed}, {43, 20, 39, kBlue}, {44, 50, 69}}, 2));
    CFPXWheelImage wheel(channel.get());
    QCOMPARE(wheel.angleForValue(quint8(value)), angle);
}

// The angle gives the left edge of a 36 pixel window on the 108 pixel strip. At 60 degrees it
// starts at 18 and ends at 53, so it shows red on the left and green on the right. At 300 degrees
// it covers 90 to 125, which runs past the strip, and the repeated copy supplies the first slot.
void tst_CFPXWheelImage::imageAtCutsTheDoubledStrip_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QColor>("leftEdge");
    QTest::addColumn<QColor>("rightEdge");
    QTest::newRow("0: first slot") << 0.0 << kRed << kRed;
    QTest::newRow("120: second") << 120.0 << kGreen << kGreen;
    QTest::newRow("2/3 turn: third") << 360.0 * 2 / 3 << kBlue << kBlue;
    QTest::newRow("between first and second") << 60.0 << kRed << kGreen;
    QTest::newRow("past the last slot wraps into the first") << 300.0 << kBlue << kRed;
    QTest::newRow("a full turn wraps") << 360.0 << kRed << kRed;
    QTest::newRow("above a turn wraps") << 480.0 << kGreen << kGreen;
    QTest::newRow("negative wraps") << -120.0 << kBlue << kBlue;
    // The window would start at 107.997. It has to begin at pixel 107, the last blue one; rounding
    // to 108 would show only red.
    QTest::newRow("just below a turn") << 359.99 << kBlue << kRed;
    // Must fall back to the first slot, as a NaN can't be turned into a pixel position.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << kRed << kRed;
}

void tst_CFPXWheelImage::imageAtCutsTheDoubledStrip()
{
    QFETCH(double, angle);
    QFETCH(QColor, leftEdge);
    QFETCH(QColor, rightEdge);
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        5, {{1, 0, 9, kRed}, {1, 10, 19, kGreen}, {1, 20, 29, kBlue}}));
    CFPXWheelImage wheel(channel.get());
    const QImage image = wheel.imageAt(angle);
    QCOMPARE(image.size(), QSize(36, 36));
    // The outermost columns are the ones that reveal a shift: with the window one pixel off, one
    // of them shows the neighbouring slot.
    QCOMPARE(image.pixelColor(0, 18), leftEdge);
    QCOMPARE(image.pixelColor(35, 18), rightEdge);
}

void tst_CFPXWheelImage::slotAnglesLandOnTheirSquares()
{
    // Angles like 360/7 are not exact in floating point; each slot's own
    // angle must still show that slot whole.
    for (int count : {3, 5, 6, 7, 9, 11, 13}) {
        // The hues are spread over the whole circle, so no two slots of a wheel have the same
        // colour.
        QList<SlotSpec> specs;
        for (int k = 0; k < count; ++k)
            specs.append({1, k * 10, k * 10 + 9, QColor(QColor::fromHsv(k * 360 / count, 255, 255).rgb())});
        std::unique_ptr<CFPXChannel> channel(wheelChannel(5, specs));
        CFPXWheelImage wheel(channel.get());
        for (int k = 0; k < count; ++k) {
            // Goes through rgb() because QColor counts an HSV and an RGB colour as different even
            // when they look alike, and pixelColor() returns RGB.
            const QColor expected = QColor(QColor::fromHsv(k * 360 / count, 255, 255).rgb());
            const QImage image = wheel.imageAt(wheel.slotAt(k)->angle);
            // With seven slots the second one has to start at pixel 36 of 252. If its angle came
            // out as 35.9999 pixels and were simply cut to 35, this corner would show the first
            // slot.
            QCOMPARE(image.pixelColor(0, 0), expected);
            QCOMPARE(image.pixelColor(35, 35), expected);
        }
    }
}

// Type 2 uses the first two colours, 43 the first three and 44 all four. The pixels count from the
// slot's own corner and keep away from the borders between areas, where colours could blend.
void tst_CFPXWheelImage::multiColourSlotsAreDrawnInAreas_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("two: left") << 2 << QPoint(5, 30) << kRed;
    QTest::newRow("two: right") << 2 << QPoint(30, 5) << kGreen;
    QTest::newRow("three: left area") << 43 << QPoint(3, 25) << kRed;
    QTest::newRow("three: top area") << 43 << QPoint(18, 3) << kGreen;
    QTest::newRow("three: right area") << 43 << QPoint(33, 25) << kBlue;
    QTest::newRow("four: top left") << 44 << QPoint(5, 5) << kRed;
    QTest::newRow("four: top right") << 44 << QPoint(30, 5) << kGreen;
    QTest::newRow("four: bottom left") << 44 << QPoint(5, 30) << kBlue;
    QTest::newRow("four: bottom right") << 44 << QPoint(30, 30) << kYellow;
}

void tst_CFPXWheelImage::multiColourSlotsAreDrawnInAreas()
{
    QFETCH(int, type);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, colour);
    // The slot under test is the second one, so its square starts at x = 36.
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        5, {{1, 0, 9, Qt::white}, {type, 10, 19, kRed, kGreen, kBlue, kYellow}}));
    CFPXWheelImage wheel(channel.get());
    // Shifts the sample from the slot's own coordinates into the second square of the strip.
    QCOMPARE(wheel.strip().pixelColor(pixel + QPoint(36, 0)), colour);
}

// The icons are plain coloured images, so one pixel is enough to tell which of them was drawn. The
// first gobo slot names no icon at all.
void tst_CFPXWheelImage::goboAndPrismSlotsShowTheirImages()
{
    std::unique_ptr<CFPXChannel> gobo(wheelChannel(
        8, {{19, 0, 9}, {7, 10, 19, Qt::black, Qt::black, Qt::black, Qt::black,
                         QStringLiteral("Tessary/icon/PrismB")}}));
    CFPXWheelImage goboWheel(gobo.get());
    QCOMPARE(goboWheel.kind(), int(CFPXWheelImage::GoboWheel));
    QCOMPARE(goboWheel.slotCount(), 2);
    // A slot whose image is missing shows the white placeholder.
    QCOMPARE(goboWheel.strip().pixelColor(18, 18), QColor(Qt::white));
    QCOMPARE(goboWheel.strip().pixelColor(36 + 18, 18), QColor(200, 100, 0));

    // The last number of each slot is the prism type, which the wheel translates: type 3 must give
    // kind 4, and type 14 must give kind 0.
    std::unique_ptr<CFPXChannel> prism(wheelChannel(
        19, {{31, 0, 99, Qt::black, Qt::black, Qt::black, Qt::black,
              QStringLiteral("Tessary/icon/GoboA"), 3},
             {31, 100, 255, Qt::black, Qt::black, Qt::black, Qt::black,
              QStringLiteral("Tessary/icon/PrismB"), 14}}));
    CFPXWheelImage prismWheel(prism.get());
    QCOMPARE(prismWheel.kind(), int(CFPXWheelImage::PrismWheel));
    QCOMPARE(prismWheel.slotCount(), 2);
    QVERIFY(prismWheel.slotAt(0)->isPrism);
    QCOMPARE(prismWheel.slotAt(0)->prismKind, 4);
    QCOMPARE(prismWheel.slotAt(1)->prismKind, 0);
    QCOMPARE(prismWheel.strip().pixelColor(10, 10), QColor(Qt::white));
    // Pixel 50 lies in the second square, which starts at 36.
    QCOMPARE(prismWheel.strip().pixelColor(50, 10), QColor(200, 100, 0));
    QCOMPARE(prismWheel.slotAt(1)->angle, 180.0f);
}

void tst_CFPXWheelImage::iconSlotsSitOnBlack_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("presetType");
    QTest::newRow("gobo") << 8 << 7;
    // Here the open gobo does have an icon, so the icon is drawn on black and the white
    // placeholder seen in goboAndPrismSlotsShowTheirImages() must not appear.
    QTest::newRow("open gobo") << 8 << 19;
    QTest::newRow("prism") << 19 << 31;
}

// Gobo and prism strips start black, so whatever an icon leaves transparent
// shows as no light, not as white.
void tst_CFPXWheelImage::iconSlotsSitOnBlack()
{
    QFETCH(int, channelType);
    QFETCH(int, presetType);
    const QString ring = QStringLiteral("Tessary/icon/Ring");
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        channelType, {{presetType, 0, 9, Qt::black, Qt::black, Qt::black, Qt::black, ring},
                      {presetType, 10, 19, Qt::black, Qt::black, Qt::black, Qt::black, ring}}));
    CFPXWheelImage wheel(channel.get());
    QCOMPARE(wheel.slotCount(), 2);
    for (int k = 0; k < 2; ++k) {
        const int left = k * 36;
        // This corner and the one at 34 lie outside the disc, so they show the ground below the
        // icon.
        QCOMPARE(wheel.strip().pixelColor(left + 1, 1), QColor(Qt::black));
        QCOMPARE(wheel.strip().pixelColor(left + 34, 34), QColor(Qt::black));
        QCOMPARE(wheel.strip().pixelColor(left + 18, 18), QColor(Qt::white));
    }
    // With two slots 180 degrees is the second one. The cut must keep the black ground and not
    // bring the transparency back.
    const QImage cut = wheel.imageAt(180.0);
    QCOMPARE(cut.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(cut.pixelColor(18, 18), QColor(Qt::white));
}

// A colour wheel takes types 1, 2, 43 and 44, which makes four slots; a gobo wheel takes 7 and 19,
// a prism only 31. Type 4 is a slot on none of them, and a channel of another type gets no slots
// whatever its presets are.
void tst_CFPXWheelImage::slotsAreChosenByWheelKind_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("slotCount");
    QTest::addColumn<QColor>("background");
    // Presets of types 1, 2, 7, 19, 31, 43, 44 and 4 on every wheel.
    QTest::newRow("colour wheel") << 5 << 4 << QColor(Qt::white);
    QTest::newRow("gobo wheel") << 8 << 2 << QColor(Qt::black);
    QTest::newRow("prism") << 19 << 1 << QColor(Qt::black);
    QTest::newRow("not a wheel") << 7 << 0 << QColor();
}

void tst_CFPXWheelImage::slotsAreChosenByWheelKind()
{
    QFETCH(int, channelType);
    QFETCH(int, slotCount);
    std::unique_ptr<CFPXChannel> channel(wheelChannel(
        channelType, {{1, 0, 0}, {2, 1, 1}, {7, 2, 2}, {19, 3, 3}, {31, 4, 4}, {43, 5, 5},
                      {44, 6, 6}, {4, 7, 7}}));
    CFPXWheelImage wheel(channel.get());
    QCOMPARE(wheel.slotCount(), slotCount);
    // Presets that are passed over must leave no empty square behind, and without slots the strip
    // has no width.
    QCOMPARE(wheel.strip().width(), slotCount * 36);
}

// A colour wheel whose only preset isn't a slot still answers every call: the angle is 0 and the
// image is a white square of the usual size, so a caller needs no special case.
void tst_CFPXWheelImage::wheelWithoutSlots()
{
    std::unique_ptr<CFPXChannel> channel(wheelChannel(5, {{3, 0, 255}}));
    CFPXWheelImage wheel(channel.get());
    QCOMPARE(wheel.slotCount(), 0);
    QCOMPARE(wheel.strip().width(), 0);
    QCOMPARE(wheel.angleForValue(100), 0.0f);
    const QImage image = wheel.imageAt(90);
    QCOMPARE(image.size(), QSize(36, 36));
    QCOMPARE(image.pixelColor(10, 10), QColor(Qt::white));
}

void tst_CFPXWheelImage::followsTheBeamImageSize()
{
    setBeamImageSize(20);
    std::unique_ptr<CFPXChannel> channel(wheelChannel(5, {{1, 0, 9, kRed}, {1, 10, 19, kBlue}}));
    CFPXWheelImage wheel(channel.get());
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and the
    // later tests would then run with size 20. It also shows that the size is taken when the wheel
    // image is built: two slots of 20 stay 40 pixels wide.
    setBeamImageSize(36);
    QCOMPARE(wheel.strip().size(), QSize(40, 20));
    QCOMPARE(wheel.doubledStrip().size(), QSize(80, 20));
}

// Fixes the starting values. Most are zero, but the shake speed starts at 1, the upper speed
// limits at 360, and a new state already counts as changed.
void tst_CFPXWheelImage::newWheelState()
{
    std::unique_ptr<CFPXChannel> channel(wheelChannel(5, {{1, 0, 9, kRed}}));
    CFPXWheelImage wheel(channel.get());
    const CFPXWheelState state(&wheel);
    QCOMPARE(state.wheelImage, &wheel);
    QCOMPARE(state.targetAngle, 0.0);
    QCOMPARE(state.shakePhase, 0.0);
    QCOMPARE(state.shakeOffset, 0.0);
    QCOMPARE(state.shakeSpeed, 1.0);
    QVERIFY(!state.shaking);
    QCOMPARE(state.spinStep, 0.0);
    QCOMPARE(state.scrollStep, 0.0);
    QCOMPARE(state.maxSpeed, 360.0);
    QCOMPARE(state.spinMax, 360.0);
    QCOMPARE(state.scrollMin, 0.0);
    QCOMPARE(state.spinMin, 0.0);
    QCOMPARE(state.angle, 0.0);
    QCOMPARE(state.spinAngle(), 0.0);
    QVERIFY(state.changed);
}

// Stored angles lie from 0 up to but not including 360: -90 becomes 270, and 725 loses two turns
// and leaves 5.
void tst_CFPXWheelImage::spinAngleWraps_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("stored");
    QTest::newRow("-90") << -90.0 << 270.0;
    QTest::newRow("360") << 360.0 << 0.0;
    QTest::newRow("725") << 725.0 << 5.0;
    QTest::newRow("-720") << -720.0 << 0.0;
    // Adding 360 to so small a number gives exactly 360 in a double, which is outside the range,
    // so it has to end up as 0.
    QTest::newRow("tiny negative") << -1e-20 << 0.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
}

void tst_CFPXWheelImage::spinAngleWraps()
{
    QFETCH(double, degrees);
    QFETCH(double, stored);
    CFPXWheelState state;
    // A new state starts as changed, so the flag is lowered first to show that the setter raises
    // it.
    state.changed = false;
    state.setSpinAngle(degrees);
    // Expected for 360 and -720 too, although the stored angle is 0 before and after. Setting the
    // very value that is stored, as in spinAngleMarksOnlyChanges(), leaves the flag alone.
    QVERIFY(state.changed);
    QCOMPARE(state.spinAngle(), stored);
    // QCOMPARE allows doubles a small difference, so the bounds are checked exactly as well.
    QVERIFY(state.spinAngle() >= 0.0 && state.spinAngle() < 360.0);
}

void tst_CFPXWheelImage::spinAngleMarksOnlyChanges()
{
    CFPXWheelState state;
    state.setSpinAngle(-90);
    QCOMPARE(state.spinAngle(), 270.0);
    state.changed = false;
    // The state holds 270 since -90 was wrapped, so this is no change.
    state.setSpinAngle(270);
    QVERIFY(!state.changed);
    state.setSpinAngle(271);
    QVERIFY(state.changed);

    state.changed = false;
    // The shake offset moves only the position: 30 + 4 gives 34, while the angle itself stays 30.
    state.shakeOffset = 4;
    state.setAngle(30);
    QVERIFY(state.changed);
    QCOMPARE(state.angle, 30.0);
    QCOMPARE(state.position(), 34.0);
}

// clear() stops the motion by resetting the target, both steps and the shaking. The wheel stays
// where it is, and the shake phase and speed are kept too.
void tst_CFPXWheelImage::clearKeepsPlaceAndChangedFlag()
{
    CFPXWheelState state;
    state.targetAngle = 90;
    state.spinStep = 3;
    state.scrollStep = 4;
    state.shaking = true;
    state.shakePhase = 12;
    state.shakeSpeed = 0.5;
    state.setAngle(45);
    state.setSpinAngle(10);
    // Lowered after the setters above, which raise it, so the last check shows that clear()
    // doesn't touch the flag.
    state.changed = false;
    state.clear();
    QCOMPARE(state.targetAngle, 0.0);
    QCOMPARE(state.spinStep, 0.0);
    QCOMPARE(state.scrollStep, 0.0);
    QVERIFY(!state.shaking);
    QCOMPARE(state.angle, 45.0);
    QCOMPARE(state.spinAngle(), 10.0);
    QCOMPARE(state.shakePhase, 12.0);
    QCOMPARE(state.shakeSpeed, 0.5);
    QVERIFY(!state.changed);
}

ZEN_TEST_MAIN(tst_CFPXWheelImage)
#include "tst_CFPXWheelImage.moc"
