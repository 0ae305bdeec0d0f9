/*
 * Tests a time line of key points along three paths: interpolating between them, editing and
 * cutting the list, and writing to XML and reading back. Interpolation tests mostly use a
 * two-point ramp whose later key point carries the easing under test. XML tests write a line to a
 * byte array or hand a fragment to a helper that wraps it in a larger document, so they also see
 * where the reader stops. Preset references resolve against a live show that is never passed to
 * the line, so the show and its profiles must exist before a line with references is read.
 */
#include "TimeLineTestTypes.h"

#include "CDmxFixture.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CShow.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

namespace {

// Must equal the UUID stored in RgbPar.xml; presetReferences() compares the loaded profile against
// it before relying on it.
const QString kRgbParUuid = QStringLiteral("3f0c1a52-7d44-4a1e-9b7e-2d61c0a9e002");

// The path is joined to ZEN_TEST_DATA by literal concatenation, so that macro has to expand to a
// plain string literal.
QString profileSource(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/") + name).absoluteFilePath();
}

// (1000 ms, 0.0) and (3000 ms, 1.0), easing into the second by the transition.
void fillRamp(CTimeLineAutomation &line, int transition, float a = 0.0f, float b = 1.0f)
{
    // This transition plays no part in the ramp: the stretch between two key points is eased by
    // the later one, so only the second insert carries the code under test.
    line.insertKeyPoint(AutomationKeyPoint(a, 1000.0f, 52));
    line.insertKeyPoint(AutomationKeyPoint(b, 3000.0f, transition));
}

// Components left out of the set stay unset, which is different from being 0: values() reports
// them as -1 and interpolation treats them separately.
AutomationKeyPoint colorPoint(float position, int transition, std::initializer_list<std::pair<int, float>> set)
{
    QVexColor color;
    for (const auto &c : set)
        color.setComponent(c.first, c.second);
    AutomationKeyPoint k;
    k.setColor(color);
    k.setPosition(position);
    k.setTransition(transition);
    return k;
}

// No document start is written, so the result is the bare element without an XML declaration, and
// tests can compare it byte for byte or feed it straight to ReadLine.
QByteArray written(const CTimeLineAutomation &line)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    line.writeXml(writer);
    return xml;
}

// Reads one VEXTLSUBLINE out of a document that goes on after it; the
// reader must stop at the line's own end tag.
struct ReadLine
{
    // Starts with kind 0, so a test that expects another kind afterwards proves that it came from
    // VEXTLTYPE.
    std::unique_ptr<CTimeLineAutomation> line = std::make_unique<CTimeLineAutomation>(nullptr, 0);
    bool answer = false;
    QString next;

    explicit ReadLine(const QByteArray &sublineXml)
    {
        // The first readNextStartElement() enters DOC and the second lands on the subline, which
        // is where readXml() expects the reader to stand.
        QXmlStreamReader reader(QByteArray("<DOC>") + sublineXml + QByteArray("<AFTER/></DOC>"));
        reader.readNextStartElement();
        reader.readNextStartElement();
        answer = line->readXml(reader);
        // From the subline's end tag the next start element is AFTER. Had readXml() stopped one
        // level too early, this call would meet the end of VEXTLSUBLINE instead and the name would
        // not be AFTER.
        reader.readNextStartElement();
        next = reader.name().toString();
    }
};

// Announces exactly one key point, so a key point the reader rejects also shows up as a failed
// count. The type is 1 rather than ReadLine's initial 0, to show that it was read.
QByteArray oneKeyPoint(const QByteArray &attributes)
{
    return QByteArray("<VEXTLSUBLINE VEXTLTYPE=\"1\"><VEXTLKEYPOINTS VEXTLNB=\"1\"><VEXTLKEYPOINT ") + attributes
        + QByteArray("/></VEXTLKEYPOINTS></VEXTLSUBLINE>");
}

} // namespace

// Qt Test runs initTestCase() first, then the other private slots in declaration order, calling
// each test once per row of its _data slot where there is one. Every test builds its own lines and
// shows, so any of them can be run alone.
class tst_CTimeLineAutomation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void keyPointForms();
    void valueAt_data();
    void valueAt();
    void valueAtClampsOnlyBetweenKeyPoints();
    void insertKeyPointAtSharedPosition();
    void keyPointAt();
    void keyPointAtColourHalfway();
    void keyPointsInRange_data();
    void keyPointsInRange();
    void copyOfALine();

    void writeForms();
    void everyKindAndSignReadsBack_data();
    void everyKindAndSignReadsBack();
    void readKeyPoint_data();
    void readKeyPoint();
    void readCountCheck();
    void presetReferences_data();
    void presetReferences();
    void presetReferenceWritten();
    void presetReferenceNamesThePatchedTwin();
};

void tst_CTimeLineAutomation::initTestCase()
{
    setBeamImageSize(36);
    // The QtVexCore instance is shared by the whole process, so a builder that is already set is
    // kept rather than replaced.
    if (!QtVexCore::instance()->coreBuilder())
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
}

// Follows how the setters switch a key point's kind, and what values() and the preset hold after
// each switch.
void tst_CTimeLineAutomation::keyPointForms()
{
    AutomationKeyPoint k;
    QCOMPARE(k.kind(), int(AutomationKeyPoint::Default));
    QCOMPARE(k.values(), QVector<float>({0.0f}));
    QVERIFY(!k.preset());

    AutomationKeyPoint single(0.3f, 120.0f, 7);
    QCOMPARE(single.kind(), int(AutomationKeyPoint::Single));
    QCOMPARE(single.value(), 0.3f);
    QCOMPARE(single.position(), 120.0f);
    QCOMPARE(single.transition(), 7);
    // A single value doubles as a point: it becomes x, and y is 0.
    QCOMPARE(single.point(), QPointF(0.3f, 0.0));

    k.setPoint(QPointF(0.25, -3.0));
    QCOMPARE(k.kind(), int(AutomationKeyPoint::Point));
    QCOMPARE(k.point(), QPointF(0.25, -3.0));

    const AutomationKeyPoint red = colorPoint(0.0f, 0, {{QVexColor::Red, 1.0f}});
    QCOMPARE(red.kind(), int(AutomationKeyPoint::Color));
    // Nine components in index order, with Red at 0 and Intensity at 8. The -1 marks an unset
    // component, so code that reads this list must not take it for a level.
    QCOMPARE(red.values(), QVector<float>({1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f}));
    QVERIFY(red.color().isComponentSet(QVexColor::Red));
    QVERIFY(!red.color().isComponentSet(QVexColor::Intensity));

    CFPXPreset preset;
    k.setPresetValue(&preset, 0.4f);
    QCOMPARE(k.kind(), int(AutomationKeyPoint::PresetValue));
    k.setValue(0.6f); // keeps the preset
    QCOMPARE(k.preset(), &preset);
    QCOMPARE(k.values(), QVector<float>({0.6f}));
    // Turning the key point into a point drops the preset, whereas setValue() above changed only
    // the number.
    k.setPoint(QPointF(1, 2));
    QVERIFY(!k.preset());
}

// Rows run on the ramp from (1000, 0) to (3000, 1), so progress is p = (t - 1000) / 2000; for
// example t = 1500 gives p = 0.25.
void tst_CTimeLineAutomation::valueAt_data()
{
    QTest::addColumn<int>("transition");
    QTest::addColumn<double>("t");
    QTest::addColumn<float>("value");

    // At and beyond the key points the stored values apply whatever the transition. Linear, hold
    // and jump must therefore agree in these four places and differ only strictly between the
    // points.
    for (int transition : {0, 50, 51}) {
        const QByteArray tag = QByteArray::number(transition);
        QTest::newRow((tag + " before the first").constData()) << transition << 500.0 << 0.0f;
        QTest::newRow((tag + " after the last").constData()) << transition << 4000.0 << 1.0f;
        QTest::newRow((tag + " on the first").constData()) << transition << 1000.0 << 0.0f;
        QTest::newRow((tag + " on the second").constData()) << transition << 3000.0 << 1.0f;
    }
    QTest::newRow("linear halfway") << 0 << 2000.0 << 0.5f;
    QTest::newRow("hold keeps the earlier value") << 50 << 2000.0 << 0.0f;
    // Hold lasts right up to the later key point: at 2999 the value is still 0, and only at 3000
    // does it become 1.
    QTest::newRow("hold just before the key point") << 50 << 2999.0 << 0.0f;
    QTest::newRow("jump takes the later value") << 51 << 2000.0 << 1.0f;
    // Jump is the mirror of hold: the later value applies from just after the earlier key point,
    // while at exactly 1000 the earlier value still stands.
    QTest::newRow("jump just after the earlier") << 51 << 1001.0 << 1.0f;
    QTest::newRow("editor's linear") << 52 << 2000.0 << 0.5f;
    // InQuad: p^2 at p = 0.5.
    QTest::newRow("InQuad") << 1 << 2000.0 << 0.25f;
    // InOutQuad: 2 p^2 at p = 0.25.
    QTest::newRow("InOutQuad") << 3 << 1500.0 << 0.125f;
    // InBack dips below the start (p^2 ((s + 1) p - s), s = 1.70158: -0.064 at
    // p = 0.25), and is held at 0.
    QTest::newRow("InBack held at 0") << 33 << 1500.0 << 0.0f;
    // Codes 45 to 47 are QEasingCurve's BezierSpline, TCBSpline and Custom. They need control
    // points or a function that a bare code cannot supply, so they are expected to fall back to
    // linear.
    QTest::newRow("spline without points runs linear") << 45 << 2000.0 << 0.5f;
    QTest::newRow("TCB spline without points runs linear") << 46 << 2000.0 << 0.5f;
    QTest::newRow("Custom runs linear") << 47 << 2000.0 << 0.5f;
    // Codes outside the known range, above or below, must also give a usable value, since a
    // transition can come from a file.
    QTest::newRow("unknown code runs linear") << 999 << 2000.0 << 0.5f;
    QTest::newRow("negative code runs linear") << -4 << 2000.0 << 0.5f;
}

void tst_CTimeLineAutomation::valueAt()
{
    QFETCH(int, transition);
    QFETCH(double, t);
    QFETCH(float, value);
    CTimeLineAutomation line(nullptr, 0);
    // A line without key points answers -1, which cannot be confused with the 0 to 1 values of the
    // ramp inserted next.
    QCOMPARE(line.valueAt(t), -1.0f);
    fillRamp(line, transition);
    QCOMPARE(line.valueAt(t), value);
}

// Values worked out between key points are held within 0 to 100, while values taken from a key
// point, on it or outside the line, are returned as stored.
void tst_CTimeLineAutomation::valueAtClampsOnlyBetweenKeyPoints()
{
    CTimeLineAutomation line(nullptr, 0);
    fillRamp(line, 0, 50.0f, 150.0f);
    // p = 0.25, so 50 + 100 x 0.25 = 75, inside the limits and left alone.
    QCOMPARE(line.valueAt(1500.0), 75.0f);
    QCOMPARE(line.valueAt(2500.0), 100.0f); // 125 eased, held at 100
    // On the second key point the stored 150 comes back unclamped, so the value steps from 100 to
    // 150 on reaching it.
    QCOMPARE(line.valueAt(3000.0), 150.0f);
    QCOMPARE(line.valueAt(9000.0), 150.0f);

    CTimeLineAutomation below(nullptr, 0);
    fillRamp(below, 0, -1.0f, 1.0f);
    // Before the first key point its own value is returned, so -1 here is the stored value and not
    // the answer of an empty line.
    QCOMPARE(below.valueAt(0.0), -1.0f);
    QCOMPARE(below.valueAt(1500.0), 0.0f); // -0.5 eased, held at 0
}

// insertKeyPoint() returns the index the key point landed at. The list stays sorted by position,
// and among equal positions a new one goes after those already there.
void tst_CTimeLineAutomation::insertKeyPointAtSharedPosition()
{
    CTimeLineAutomation line(nullptr, 0);
    QCOMPARE(line.insertKeyPoint(AutomationKeyPoint(0.2f, 1000.0f, 52)), 0);
    QCOMPARE(line.insertKeyPoint(AutomationKeyPoint(0.4f, 1000.0f, 52)), 1);
    QCOMPARE(line.insertKeyPoint(AutomationKeyPoint(0.6f, 1000.0f, 52)), 2);
    // An earlier position goes to the front and shifts the other three up, which is why 0.6 is
    // found at index 3 below although it was inserted at 2.
    QCOMPARE(line.insertKeyPoint(AutomationKeyPoint(0.1f, 500.0f, 52)), 0);
    QCOMPARE(line.insertKeyPoint(AutomationKeyPoint(0.9f, 2000.0f, 52)), 4);
    QCOMPARE(line.keyPoint(3)->value(), 0.6f);
    // Of several key points at one position, the first in the list decides the value.
    QCOMPARE(line.valueAt(1000.0), 0.2f);

    // An index past the end or below zero is ignored, leaving the count at five.
    line.removeKeyPoint(7);
    line.removeKeyPoint(-1);
    QCOMPARE(line.keyPointCount(), 5);
    line.removeKeyPoint(0);
    QCOMPARE(line.keyPointCount(), 4);
    QCOMPARE(line.keyPoint(0)->value(), 0.2f);
    // Four key points remain at indexes 0 to 3, so index 4 yields a null pointer; callers have to
    // check for it.
    QVERIFY(!line.keyPoint(4));
}

// keyPointAt() makes a new key point for a time on the line. These cases fix which value,
// position, kind and transition it gets.
void tst_CTimeLineAutomation::keyPointAt()
{
    CTimeLineAutomation empty(nullptr, 0);
    // With nothing to interpolate, value and position are both -1 and the transition is the
    // default 52.
    AutomationKeyPoint none = empty.keyPointAt(100.0);
    QCOMPARE(none.value(), -1.0f);
    QCOMPARE(none.position(), -1.0f);
    QCOMPARE(none.transition(), 52);

    CTimeLineAutomation jump(nullptr, 0);
    fillRamp(jump, 51);
    // Inside a jump the new key point takes the later value and keeps code 51.
    AutomationKeyPoint k = jump.keyPointAt(2000.0);
    QCOMPARE(k.value(), 1.0f);
    QCOMPARE(k.position(), 2000.0f);
    QCOMPARE(k.transition(), 51);

    CTimeLineAutomation hold(nullptr, 0);
    fillRamp(hold, 50);
    // Inside a hold the new key point takes the earlier value but not code 50; it gets the default
    // 52.
    k = hold.keyPointAt(2000.0);
    QCOMPARE(k.value(), 0.0f);
    QCOMPARE(k.position(), 2000.0f);
    QCOMPARE(k.transition(), 52);

    CTimeLineAutomation linear(nullptr, 0);
    fillRamp(linear, 0);
    // p = 0.75 gives 0.75. The result has kind PresetValue although both neighbours are Single, so
    // the kind of a scalar neighbour is not carried over.
    k = linear.keyPointAt(2500.0);
    QCOMPARE(k.value(), 0.75f);
    QCOMPARE(k.kind(), int(AutomationKeyPoint::PresetValue));
    k = linear.keyPointAt(3000.0);
    QCOMPARE(k.value(), 1.0f);
    QCOMPARE(k.position(), 3000.0f);
    // Outside the line the value comes from the nearest end, but the position is the one asked
    // for: 200 here rather than 1000.
    k = linear.keyPointAt(200.0);
    QCOMPARE(k.value(), 0.0f);
    QCOMPARE(k.position(), 200.0f);
    k = linear.keyPointAt(5000.0);
    QCOMPARE(k.value(), 1.0f);
    QCOMPARE(k.position(), 5000.0f);

    CTimeLineAutomation points(nullptr, 0);
    AutomationKeyPoint p;
    p.setPoint(QPointF(0.0, 0.0));
    p.setPosition(0.0f);
    points.insertKeyPoint(p);
    p.setPoint(QPointF(10.0, -20.0));
    p.setPosition(100.0f);
    p.setTransition(0);
    points.insertKeyPoint(p);
    k = points.keyPointAt(50.0);
    QCOMPARE(k.kind(), int(AutomationKeyPoint::Point));
    // Halfway from (0, 0) to (10, -20). Points are not limited as valueAt() limits scalars, so the
    // negative y survives.
    QCOMPARE(k.point(), QPointF(5.0, -10.0)); // not held at 0
}

// Covers how components set on only one side are mixed: an unset colour component counts as 0, an
// unset intensity as full, and one unset on both sides stays unset.
void tst_CTimeLineAutomation::keyPointAtColourHalfway()
{
    CTimeLineAutomation line(nullptr, 0);
    line.insertKeyPoint(colorPoint(0.0f, 52, {{QVexColor::Red, 1.0f}, {QVexColor::Intensity, 0.5f}}));
    line.insertKeyPoint(colorPoint(1000.0f, 0, {{QVexColor::Green, 1.0f}}));

    const AutomationKeyPoint k = line.keyPointAt(500.0);
    QCOMPARE(k.kind(), int(AutomationKeyPoint::Color));
    const QVexColor c = k.color();
    QVERIFY(c.isComponentSet(QVexColor::Red));
    QVERIFY(c.isComponentSet(QVexColor::Green));
    // Red goes from 1 to unset, read as 0, and green the other way, so both are 0.5 halfway.
    QCOMPARE(c.component(QVexColor::Red), 0.5f);
    QCOMPARE(c.component(QVexColor::Green), 0.5f);
    // An unset intensity reads full: 0.5 + (1.0 - 0.5) x 0.5.
    QVERIFY(c.isComponentSet(QVexColor::Intensity));
    QCOMPARE(c.component(QVexColor::Intensity), 0.75f);
    // Blue is set on neither side, so it must stay unset instead of turning into a 0 that would
    // count as a real level.
    QVERIFY(!c.isComponentSet(QVexColor::Blue));
    QCOMPARE(k.values().at(QVexColor::Blue), -1.0f);

    // A quarter of the way: red 0.75, green 0.25.
    const QVexColor quarter = line.keyPointAt(250.0).color();
    QCOMPARE(quarter.component(QVexColor::Red), 0.75f);
    QCOMPARE(quarter.component(QVexColor::Green), 0.25f);
}

// Each row gives a range and the key points expected from it. The changed flag is true when the
// result holds a key point that had to be made at a cut.
void tst_CTimeLineAutomation::keyPointsInRange_data()
{
    QTest::addColumn<float>("from");
    QTest::addColumn<float>("to");
    QTest::addColumn<QVector<float>>("positions");
    QTest::addColumn<QVector<float>>("values");
    QTest::addColumn<bool>("changed");

    // Key points (1000, 0), (2000, 0.5), (3000, 1), linear.
    QTest::newRow("boundaries on key points")
        << 1000.0f << 3000.0f << QVector<float>{1000, 2000, 3000} << QVector<float>{0.0f, 0.5f, 1.0f} << false;
    // A range that reaches beyond the line adds nothing at 0 or 5000; only the stored key points
    // are returned.
    QTest::newRow("wider than the line")
        << 0.0f << 5000.0f << QVector<float>{1000, 2000, 3000} << QVector<float>{0.0f, 0.5f, 1.0f} << false;
    // Each cut gets an interpolated key point: 1500 lies halfway between 0 and 0.5, giving 0.25,
    // and 2500 halfway between 0.5 and 1, giving 0.75.
    QTest::newRow("cut at both ends")
        << 1500.0f << 2500.0f << QVector<float>{1500, 2000, 2500} << QVector<float>{0.25f, 0.5f, 0.75f} << true;
    QTest::newRow("cut at the start")
        << 1500.0f << 3000.0f << QVector<float>{1500, 2000, 3000} << QVector<float>{0.25f, 0.5f, 1.0f} << true;
    // 1250 is a quarter of the way from 0 to 0.5, hence 0.125. The key point at 1000 lies on the
    // boundary and is kept as it is.
    QTest::newRow("cut at the end")
        << 1000.0f << 1250.0f << QVector<float>{1000, 1250} << QVector<float>{0.0f, 0.125f} << true;
    // No key point lies in the range, so a single one is made at its start with the last value,
    // and none at its end.
    QTest::newRow("past the last") << 3500.0f << 4000.0f << QVector<float>{3500} << QVector<float>{1.0f} << true;
}

// Runs the member function and the static one over the same key points and holds both to the same
// expectation.
void tst_CTimeLineAutomation::keyPointsInRange()
{
    QFETCH(float, from);
    QFETCH(float, to);
    QFETCH(QVector<float>, positions);
    QFETCH(QVector<float>, values);
    QFETCH(bool, changed);

    CTimeLineAutomation line(nullptr, 0);
    QList<AutomationKeyPoint> given;
    for (int i = 0; i < 3; ++i) {
        const AutomationKeyPoint k(0.5f * i, 1000.0f * (i + 1), 0);
        line.insertKeyPoint(k);
        given.append(k);
    }
    // Starts as the opposite of what is expected, so a call that never writes the flag fails the
    // comparison.
    bool lineChanged = !changed;
    const QList<AutomationKeyPoint> fromLine = line.keyPointsInRange(from, to, lineChanged);
    bool listChanged = !changed;
    const QList<AutomationKeyPoint> fromList = CTimeLineAutomation::keyPointsInRange(given, from, to, listChanged);
    QCOMPARE(lineChanged, changed);
    QCOMPARE(listChanged, changed);
    for (const QList<AutomationKeyPoint> *result : {&fromLine, &fromList}) {
        QCOMPARE(result->size(), positions.size());
        for (int i = 0; i < positions.size(); ++i) {
            QCOMPARE(result->at(i).position(), positions.at(i));
            QCOMPARE(result->at(i).value(), values.at(i));
        }
    }
}

// The second constructor argument chooses the block of the copy: null keeps the block of the
// source, anything else replaces it.
void tst_CTimeLineAutomation::copyOfALine()
{
    // The blocks are declared before the lines, so they outlive the lines that point to them.
    TestBlock block;
    TestBlock other;
    CTimeLineAutomation line(&block, 2);
    fillRamp(line, 0);
    CTimeLineAutomation same(line, nullptr);
    QCOMPARE(same.block(), &block);
    QCOMPARE(same.kind(), 2);
    QCOMPARE(same.keyPointCount(), 2);
    // The copy owns separate key point objects; shared pointers would let an edit of one line
    // alter the other.
    QVERIFY(same.keyPoint(0) != line.keyPoint(0));
    QCOMPARE(same.valueAt(2000.0), 0.5f);
    CTimeLineAutomation moved(line, &other);
    QCOMPARE(moved.block(), &other);
}

// Pins the exact text for a colour, a point and a single value, then reads that text back.
// Attribute order and number formatting count, since the comparison is byte for byte.
void tst_CTimeLineAutomation::writeForms()
{
    CTimeLineAutomation line(nullptr, 2);
    // In the file a colour is nine values followed by nine flags. An unset component is written as
    // value 0 with flag 0, so only the flag tells it from a component set to 0.
    line.insertKeyPoint(colorPoint(0.5f, 0, {{QVexColor::Red, 1.0f}, {QVexColor::Intensity, 0.5f}}));
    AutomationKeyPoint point;
    point.setPoint(QPointF(0.25, -3.0));
    point.setPosition(12.0f);
    point.setTransition(51);
    line.insertKeyPoint(point);
    // Positions are written with six significant digits, so 1234567 becomes 1.23457e+06 and reads
    // back as 1234570; the loss is expected below.
    line.insertKeyPoint(AutomationKeyPoint(0.1f, 1234567.0f, 50));

    // 0.1 as a float is 0.100000001490116..., which ten decimals show.
    const QByteArray expected =
        "<VEXTLSUBLINE VEXTLTYPE=\"2\"><VEXTLKEYPOINTS VEXTLNB=\"3\">"
        "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"0.5\" VEXTLTRANSITION=\"0\""
        " VEXTLCOLOR=\"1/0/0/0/0/0/0/0/0.5/1/0/0/0/0/0/0/0/1\" VEXTLTYPE=\"1\"/>"
        "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"12\" VEXTLTRANSITION=\"51\""
        " VEXTLX=\"0.25\" VEXTLY=\"-3\" VEXTLTYPE=\"3\"/>"
        "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"1.23457e+06\" VEXTLTRANSITION=\"50\""
        " VEXTLDATA=\"0.1000000015\" VEXTLTYPE=\"2\"/>"
        "</VEXTLKEYPOINTS></VEXTLSUBLINE>";
    QCOMPARE(written(line), expected);

    ReadLine back(expected);
    QVERIFY(back.answer);
    QCOMPARE(back.next, QStringLiteral("AFTER"));
    QCOMPARE(back.line->kind(), 2);
    QCOMPARE(back.line->keyPointCount(), 3);
    const AutomationKeyPoint *color = back.line->keyPoint(0);
    QCOMPARE(color->kind(), int(AutomationKeyPoint::Color));
    // The zeros with flag 0 come back as -1, so unset components survive the round trip.
    QCOMPARE(color->values(), QVector<float>({1.0f, -1, -1, -1, -1, -1, -1, -1, 0.5f}));
    QCOMPARE(color->position(), 0.5f);
    QCOMPARE(back.line->keyPoint(1)->point(), QPointF(0.25, -3.0));
    QCOMPARE(back.line->keyPoint(1)->transition(), 51);
    QCOMPARE(back.line->keyPoint(2)->kind(), int(AutomationKeyPoint::Single));
    QCOMPARE(back.line->keyPoint(2)->value(), 0.1f);
    QCOMPARE(back.line->keyPoint(2)->position(), 1234570.0f);
    // Writing the line that was read gives the same text, so the rounded position does not drift
    // further with each save.
    QCOMPARE(written(*back.line), QByteArray(expected));
}

void tst_CTimeLineAutomation::everyKindAndSignReadsBack_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QVector<float>>("values"); // colour: -1 for an unset component

    QTest::newRow("default") << int(AutomationKeyPoint::Default) << QVector<float>{0.0f};
    QTest::newRow("colour") << int(AutomationKeyPoint::Color)
                            << QVector<float>{1.0f, 0.25f, -1, -1, -1, 0.5f, -1, -1, 0.75f};
    QTest::newRow("colour without components")
        << int(AutomationKeyPoint::Color) << QVector<float>{-1, -1, -1, -1, -1, -1, -1, -1, -1};
    QTest::newRow("single") << int(AutomationKeyPoint::Single) << QVector<float>{0.75f};
    QTest::newRow("single, negative") << int(AutomationKeyPoint::Single) << QVector<float>{-0.5f};
    QTest::newRow("single, above 1") << int(AutomationKeyPoint::Single) << QVector<float>{2.5f};
    QTest::newRow("X/Y") << int(AutomationKeyPoint::Point) << QVector<float>{0.25f, 3.0f};
    QTest::newRow("X/Y, negative") << int(AutomationKeyPoint::Point) << QVector<float>{-0.5f, -2.0f};
    // Preset value rows carry no preset, which shows that the kind is kept by its own type code
    // and does not depend on a reference.
    QTest::newRow("preset value") << int(AutomationKeyPoint::PresetValue) << QVector<float>{0.5f};
    QTest::newRow("preset value, negative") << int(AutomationKeyPoint::PresetValue) << QVector<float>{-0.25f};
}

// A line written and read back holds each key point as it was: its kind,
// its values, place and transition.
void tst_CTimeLineAutomation::everyKindAndSignReadsBack()
{
    QFETCH(int, kind);
    QFETCH(QVector<float>, values);
    AutomationKeyPoint k;
    switch (kind) {
    case AutomationKeyPoint::Color: {
        QVexColor color;
        for (int c = 0; c < values.size(); ++c) {
            // Only components that are not the -1 marker are set; passing the marker to
            // setComponent() would store it as a level.
            if (values.at(c) >= 0.0f)
                color.setComponent(c, values.at(c));
        }
        k.setColor(color);
        break;
    }
    case AutomationKeyPoint::Single:
        // Replaces the whole key point, which is why position and transition are set after the
        // switch and not before it.
        k = AutomationKeyPoint(values.first(), 0.0f, 52);
        break;
    case AutomationKeyPoint::Point:
        k.setPoint(QPointF(double(values.at(0)), double(values.at(1))));
        break;
    case AutomationKeyPoint::PresetValue:
        k.setPresetValue(nullptr, values.first());
        break;
    // The default row uses the key point just as it was constructed.
    default:
        break;
    }
    k.setPosition(250.0f);
    k.setTransition(3);
    // Confirms that the key point matches its row before any XML is involved, so a later mismatch
    // points to writing or reading.
    QCOMPARE(k.kind(), kind);
    QCOMPARE(k.values(), values);

    CTimeLineAutomation line(nullptr, 0);
    line.insertKeyPoint(k);
    const QByteArray xml = written(line);
    ReadLine back(xml);
    QVERIFY(back.answer);
    QCOMPARE(back.line->keyPointCount(), 1);
    const AutomationKeyPoint *read = back.line->keyPoint(0);
    QCOMPARE(read->kind(), kind);
    QCOMPARE(read->values(), values);
    QCOMPARE(read->position(), 250.0f);
    QCOMPARE(read->transition(), 3);
    QCOMPARE(written(*back.line), xml);
}

// Each row is one key point's attributes and what the reader makes of them. Where kept is false,
// the remaining columns are filler and are not compared.
void tst_CTimeLineAutomation::readKeyPoint_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<int>("kind");
    QTest::addColumn<float>("position");
    QTest::addColumn<float>("value");
    QTest::addColumn<int>("transition");

    // Without MSEC="TRUE" a position counts ticks of 40 ms: 25 ticks are 1000 ms, and the 2.5
    // ticks of the next row are 100 ms.
    QTest::newRow("ticks without MSEC")
        << QByteArray("VEXTLPOSITION=\"25\" VEXTLTRANSITION=\"3\" VEXTLDATA=\"0.5\" VEXTLTYPE=\"4\"") << true << 4
        << 1000.0f << 0.5f << 3;
    QTest::newRow("MSEC other than TRUE counts ticks")
        << QByteArray("MSEC=\"FALSE\" VEXTLPOSITION=\"2.5\" VEXTLDATA=\"0.5\" VEXTLTYPE=\"4\"") << true << 4 << 100.0f
        << 0.5f << 52;
    QTest::newRow("milliseconds")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"25\" VEXTLDATA=\"0\" VEXTLTYPE=\"4\"") << true << 4 << 25.0f
        << 0.0f << 52;
    // A missing position does not drop the key point; it keeps the default of -1. A missing
    // transition likewise leaves 52.
    QTest::newRow("no position keeps -1")
        << QByteArray("MSEC=\"TRUE\" VEXTLDATA=\"0.5\" VEXTLTYPE=\"4\"") << true << 4 << -1.0f << 0.5f << 52;
    // The value column holds x here, because value() returns the first of the values; for the
    // colour row below it is red.
    QTest::newRow("X/Y") << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLX=\"0.5\" VEXTLY=\"2\" VEXTLTYPE=\"3\"")
                         << true << 3 << 5.0f << 0.5f << 52;
    QTest::newRow("colour")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLCOLOR=\"0.25/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0\" "
                      "VEXTLTYPE=\"1\"")
        << true << 1 << 5.0f << 0.25f << 52;
    QTest::newRow("type 2 is a single value")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"0.5\" VEXTLTYPE=\"2\"") << true << 2 << 5.0f
        << 0.5f << 52;
    QTest::newRow("type 2 with negative data")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"-0.25\" VEXTLTYPE=\"2\"") << true << 2 << 5.0f
        << -0.25f << 52;
    QTest::newRow("type 2 without data dropped")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLTYPE=\"2\"") << false << 0 << 0.0f << 0.0f << 0;
    QTest::newRow("type 0 holds 0")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLTRANSITION=\"7\" VEXTLDATA=\"0\" VEXTLTYPE=\"0\"") << true
        << 0 << 5.0f << 0.0f << 7;
    QTest::newRow("type 4 without data dropped")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLTYPE=\"4\"") << false << 0 << 0.0f << 0.0f << 0;
    QTest::newRow("type 4 with negative data")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"-0.5\" VEXTLTYPE=\"4\"") << true << 4 << 5.0f
        << -0.5f << 52;
    QTest::newRow("type 4 with text for data dropped")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"half\" VEXTLTYPE=\"4\"") << false << 0 << 0.0f
        << 0.0f << 0;
    // Qt's string to number conversion accepts "nan", so a successful conversion alone would not
    // keep this out of the line.
    QTest::newRow("type 4 with data not a number dropped")
        << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"nan\" VEXTLTYPE=\"4\"") << false << 0 << 0.0f
        << 0.0f << 0;
    QTest::newRow("no type dropped") << QByteArray("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"0.5\"") << false << 0
                                     << 0.0f << 0.0f << 0;
}

void tst_CTimeLineAutomation::readKeyPoint()
{
    QFETCH(QByteArray, attributes);
    QFETCH(bool, kept);
    QFETCH(int, kind);
    QFETCH(float, position);
    QFETCH(float, value);
    QFETCH(int, transition);

    // Even when the key point is dropped, the reader must still end on the subline's end tag, so
    // the AFTER check applies to every row.
    ReadLine read(oneKeyPoint(attributes));
    QCOMPARE(read.next, QStringLiteral("AFTER"));
    QCOMPARE(read.line->kind(), 1);
    // One announced: a dropped key point fails the count check.
    QCOMPARE(read.answer, kept);
    QCOMPARE(read.line->keyPointCount(), kept ? 1 : 0);
    if (!kept)
        return;
    const AutomationKeyPoint *k = read.line->keyPoint(0);
    QCOMPARE(k->kind(), kind);
    QCOMPARE(k->position(), position);
    QCOMPARE(k->value(), value);
    QCOMPARE(k->transition(), transition);
}

void tst_CTimeLineAutomation::readCountCheck()
{
    // Two key points are announced and one is present. The answer is false, yet the key point that
    // was read stays in the line, so a caller has to look at the answer and not just the count.
    ReadLine more(QByteArray("<VEXTLSUBLINE VEXTLTYPE=\"0\"><VEXTLKEYPOINTS VEXTLNB=\"2\">"
                             "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"0.5\" VEXTLTYPE=\"4\"/>"
                             "</VEXTLKEYPOINTS></VEXTLSUBLINE>"));
    QVERIFY(!more.answer);
    QCOMPARE(more.line->keyPointCount(), 1);
    QCOMPARE(more.next, QStringLiteral("AFTER"));

    // File order stands: the reader does not sort.
    ReadLine unsorted(QByteArray("<VEXTLSUBLINE VEXTLTYPE=\"0\"><VEXTLKEYPOINTS VEXTLNB=\"2\">"
                                 "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"900\" VEXTLDATA=\"0.9\" VEXTLTYPE=\"4\"/>"
                                 "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"100\" VEXTLDATA=\"0.1\" VEXTLTYPE=\"4\"/>"
                                 "</VEXTLKEYPOINTS></VEXTLSUBLINE>"));
    QVERIFY(unsorted.answer);
    // Position 900 stays ahead of 100, unlike with insertKeyPoint(), so the sorted order is not
    // restored by reading.
    QCOMPARE(unsorted.line->keyPoint(0)->position(), 900.0f);

    // A line without its key point list ends at its own end tag.
    ReadLine bare(QByteArray("<VEXTLSUBLINE VEXTLTYPE=\"2\"><UNKNOWN><VEXTLKEYPOINTS VEXTLNB=\"0\"/></UNKNOWN>"
                             "</VEXTLSUBLINE>"));
    // The list inside UNKNOWN is passed over with its parent. With no list of its own the line has
    // no announced count to miss, so the answer is true.
    QVERIFY(bare.answer);
    QCOMPARE(bare.line->kind(), 2);
    QCOMPARE(bare.line->keyPointCount(), 0);
    QCOMPARE(bare.next, QStringLiteral("AFTER"));
}

// A reference has four parts: profile, mode, channel and preset, the last three counted from 0.
// With V="2" the profile is a UUID and the parts are split by bars; otherwise it is an index into
// the show's profiles and they are split by dashes.
void tst_CTimeLineAutomation::presetReferences_data()
{
    QTest::addColumn<QByteArray>("reference");
    QTest::addColumn<QString>("presetName"); // empty: no preset

    // The show's profiles: 0 Dimmer, 1 RGB par in its 5-channel mode, whose
    // channel 4 is the shutter with presets Closed, Open and Strobe.
    QTest::newRow("uuid form") << QByteArray("V=\"2\" VEXTLPRESET=\"" + kRgbParUuid.toLatin1() + "|1|4|2\"")
                               << QStringLiteral("Strobe");
    // 1-1-4-1 is profile 1 (RGB par), mode 1, channel 4, preset 1, which is Open.
    QTest::newRow("legacy form by profile index") << QByteArray("VEXTLPRESET=\"1-1-4-1\"") << QStringLiteral("Open");
    QTest::newRow("legacy form, V given") << QByteArray("V=\"1\" VEXTLPRESET=\"1-1-4-0\"") << QStringLiteral("Closed");
    // The show holds two profiles, so index 2 is the first one that does not exist.
    QTest::newRow("legacy form, no such profile") << QByteArray("VEXTLPRESET=\"2-1-4-1\"") << QString();
    QTest::newRow("three parts") << QByteArray("VEXTLPRESET=\"1-1-4\"") << QString();
    QTest::newRow("no such channel") << QByteArray("VEXTLPRESET=\"1-1-9-0\"") << QString();
    // The shutter's presets are 0 to 2, so 3 is just past the end.
    QTest::newRow("no such preset") << QByteArray("VEXTLPRESET=\"1-1-4-3\"") << QString();
    QTest::newRow("unknown uuid")
        << QByteArray("V=\"2\" VEXTLPRESET=\"5ce0e5ce-0000-4000-8000-0000000000ff|1|4|2\"") << QString();
    // Without V the text is read as the dashed form. The four dashes of the UUID split it into
    // five parts instead of four, so no preset is found.
    QTest::newRow("uuid split at dashes") << QByteArray("VEXTLPRESET=\"" + kRgbParUuid.toLatin1() + "|1|4|2\"")
                                          << QString();
    QTest::newRow("empty") << QByteArray("VEXTLPRESET=\"\"") << QString();
}

void tst_CTimeLineAutomation::presetReferences()
{
    QFETCH(QByteArray, reference);
    QFETCH(QString, presetName);
    CShow show;
    // Loading order matters: the dashed form counts profiles, so Dimmer has to be 0 and the RGB
    // par 1. The size check below confirms that both are in the list.
    QVERIFY(show.GetProfile(profileSource(QStringLiteral("Dimmer.xml")), 0));
    CFPXFixture *rgb = show.GetProfile(profileSource(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(rgb);
    QCOMPARE(show.profiles().size(), 2);
    QCOMPARE(rgb->uuid(), kRgbParUuid);

    ReadLine read(oneKeyPoint("MSEC=\"TRUE\" VEXTLPOSITION=\"5\" VEXTLDATA=\"0.75\" VEXTLTYPE=\"4\" " + reference));
    // A reference that names nothing leaves the value without a preset.
    QVERIFY(read.answer);
    QCOMPARE(read.line->keyPointCount(), 1);
    const AutomationKeyPoint *k = read.line->keyPoint(0);
    QCOMPARE(k->value(), 0.75f);
    QCOMPARE(k->kind(), int(AutomationKeyPoint::PresetValue));
    // An empty expected name means that no preset may be attached; value and kind have already
    // been checked, so only the reference is lost.
    if (presetName.isEmpty()) {
        QVERIFY(!k->preset());
        return;
    }
    QVERIFY(k->preset());
    QCOMPARE(k->preset()->name(), presetName);
    // Compares pointers: the preset must belong to the channel object of the show's own profile,
    // not to an equal one elsewhere.
    QCOMPARE(k->preset()->channel(), rgb->modeAt(1)->channelAt(4));
}

void tst_CTimeLineAutomation::presetReferenceWritten()
{
    CShow show;
    CFPXFixture *rgb = show.GetProfile(profileSource(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(rgb);
    CFPXPreset *strobe = rgb->modeAt(1)->channelAt(4)->findPreset(2);
    QVERIFY(strobe);

    CTimeLineAutomation line(nullptr, 0);
    AutomationKeyPoint k;
    k.setPresetValue(strobe, 0.25f);
    k.setPosition(40.0f);
    // The line keeps its own copy, so k can be changed and inserted again; the first key point
    // still appears at 40 in the expected text.
    line.insertKeyPoint(k);
    // A preset that belongs to no channel cannot be named: its value stays.
    k.setPresetValue(CFPXPreset::dimmerPreset(), 0.5f);
    k.setPosition(80.0f);
    line.insertKeyPoint(k);

    const QByteArray expected = "<VEXTLSUBLINE VEXTLTYPE=\"0\"><VEXTLKEYPOINTS VEXTLNB=\"2\">"
                                "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"40\" VEXTLTRANSITION=\"52\""
                                " VEXTLDATA=\"0.2500000000\" V=\"2\" VEXTLPRESET=\""
        + kRgbParUuid.toLatin1()
        + "|1|4|2\" VEXTLTYPE=\"4\"/>"
          "<VEXTLKEYPOINT MSEC=\"TRUE\" VEXTLPOSITION=\"80\" VEXTLTRANSITION=\"52\""
          " VEXTLDATA=\"0.5000000000\" VEXTLTYPE=\"4\"/>"
          "</VEXTLKEYPOINTS></VEXTLSUBLINE>";
    QCOMPARE(written(line), expected);

    ReadLine back(expected);
    QVERIFY(back.answer);
    // The reference resolves to the very same preset object, because the show that holds it is
    // still alive while the line is read.
    QCOMPARE(back.line->keyPoint(0)->preset(), strobe);
    QVERIFY(!back.line->keyPoint(1)->preset());
}

// The written reference depends on what is patched at the time of writing. The same unchanged line
// is written three times and names a different profile as fixtures are added to the show.
void tst_CTimeLineAutomation::presetReferenceNamesThePatchedTwin()
{
    // A second object of the same profile file and mode; it outlives the
    // show, whose fixtures point into it.
    auto twin = std::make_unique<CFPXFixture>(profileSource(QStringLiteral("RgbPar.xml")), false);
    QVERIFY(twin->setCurrentMode(1));
    CShow show;
    CFPXFixture *rgb = show.GetProfile(profileSource(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(rgb && rgb != twin.get());
    // Separate objects that still count as the same profile. This likeness is what allows the twin
    // to stand in for the show's profile below.
    QVERIFY(twin->isSameAs(rgb));
    // Both read the file's UUID; the twin takes one of its own.
    twin->setUuid(QStringLiteral("5ce0e5ce-0000-4000-8000-0000000000aa"));
    // Different UUIDs make the written text tell which of the two objects was named.
    rgb->setUuid(kRgbParUuid);
    CFPXPreset *open = rgb->modeAt(1)->channelAt(4)->findPreset(1);

    CTimeLineAutomation line(nullptr, 0);
    AutomationKeyPoint k;
    k.setPresetValue(open, 1.0f);
    line.insertKeyPoint(k);
    // With nothing patched there is no twin to prefer, so the preset's own profile is named.
    QVERIFY(written(line).contains("VEXTLPRESET=\"" + kRgbParUuid.toLatin1() + "|1|4|1\""));

    // Only the twin is patched: the reference names it.
    auto *patched = new CDmxFixture(twin.get());
    patched->setAddress(CDmxAddr(quint16(1), 1));
    show.AddFixture(patched);
    // The key point still points to the preset of rgb; only the UUID changes, while mode, channel
    // and preset stay 1, 4 and 1.
    QVERIFY(written(line).contains("VEXTLPRESET=\"5ce0e5ce-0000-4000-8000-0000000000aa|1|4|1\""));

    // Once the preset's own profile is patched too, it names itself.
    auto *own = new CDmxFixture(rgb);
    own->setAddress(CDmxAddr(quint16(20), 1));
    show.AddFixture(own);
    // The twin is still patched and was patched first, so this shows that the preset's own profile
    // takes precedence over order.
    QVERIFY(written(line).contains("VEXTLPRESET=\"" + kRgbParUuid.toLatin1() + "|1|4|1\""));
}

// The Q_OBJECT class is defined in this source file, so the moc file must be included after it for
// the test slots to be found.
ZEN_TEST_GUILESS_MAIN(tst_CTimeLineAutomation)
#include "tst_CTimeLineAutomation.moc"
