/*
 * Checks how CEffectParameter stores, clamps, copies, saves and loads its values, and when a
 * change makes the owning effect compute again. The XML cases go through savedParam and loadParam,
 * with makeParameter building a filled parameter, makeBlank an emptied one of the same type, and
 * sameValue comparing the two. The cases with an owner use a ProbeEffect whose RunProbe counts
 * compute runs; they call waitForCompute before reading that counter, so that pending work is
 * included in it.
 */
#include <QtTest>

#include "TestEffects.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Returns just the element that save writes. No document start goes out before it, so the text can
// be compared directly with a literal PARAM element.
QString savedParam(const CEffectParameter &p)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    p.save(writer);
    return QString::fromUtf8(bytes);
}

// Moves the reader to the first start element, because load is handed a reader that already stands
// on PARAM. Afterwards the reader must stand on the closing PARAM, which shows that load consumed
// its own element with any children. A failing QVERIFY returns from this helper only; the calling
// test goes on with its next line.
void loadParam(CEffectParameter &p, const QString &xml)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    p.load(reader);
    QVERIFY(reader.isEndElement() && reader.name() == QLatin1String("PARAM"));
}

QVexColor colour(int component, float v)
{
    QVexColor c;
    c.setComponent(component, v);
    return c;
}

// One parameter per type, each with a value that differs from a fresh one.
void makeParameter(const QString &kind, CEffectParameter &p)
{
    // A kind that matches no branch leaves p untouched, so the names here have to agree with the
    // rows of roundTrip_data.
    if (kind == QLatin1String("int")) {
        p.initInt(-7, -10, 10, QStringLiteral("N"), nullptr, 1);
    } else if (kind == QLatin1String("float")) {
        p.initFloat(0.3f, 0.0f, 1.0f, QStringLiteral("N"), nullptr, 1);
    } else if (kind == QLatin1String("bool")) {
        p.initBool(true, QStringLiteral("N"), nullptr, 1);
    } else if (kind == QLatin1String("text")) {
        p.initText(QStringLiteral("Hello <&>"), QStringLiteral("N"), nullptr, 1);
    } else if (kind == QLatin1String("text with font")) {
        p.initText(QStringLiteral("Hi"), QStringLiteral("N"), nullptr, 1);
        p.setFont(QStringLiteral("Sans,12"));
    } else if (kind == QLatin1String("colours")) {
        p.initColorList({colour(QVexColor::Red, 1.0f), colour(QVexColor::Amber, 0.5f)}, 0, 10,
                        QStringLiteral("N"), nullptr, 1);
    } else if (kind == QLatin1String("points")) {
        // The second point has y = 31, far outside 0 to 1. Points are not clamped here, and the
        // round trip expects the 31 back.
        p.initPointList({QPointF(0.25, 0.5), QPointF(1.0, 31.0)}, 0, 10, QStringLiteral("N"),
                        nullptr, 1);
    } else if (kind == QLatin1String("choice")) {
        p.initChoice({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                     QStringLiteral("N"), nullptr, 1);
        p.setIndex(2);
    } else if (kind == QLatin1String("picture")) {
        // The label list is empty, yet index 4 is kept and saved as VAL 4, so the number of labels
        // does not limit the index of this type.
        p.initChoice7({}, QStringLiteral("N"), nullptr, 1);
        p.setIndex(4);
    } else if (kind == QLatin1String("file")) {
        // initText makes this a TypeText parameter, so setType has to come after it.
        p.initText(QString(), QStringLiteral("N"), nullptr, 1);
        p.setType(CEffectParameter::TypeFile);
        p.setText(QStringLiteral("/media/a b.mp4"));
    } else if (kind == QLatin1String("font")) {
        p.initText(QString(), QStringLiteral("N"), nullptr, 1);
        p.setType(CEffectParameter::TypeFont);
        p.setFont(QStringLiteral("Serif,9"));
    } else if (kind == QLatin1String("direction")) {
        p.initDirection(3, QStringLiteral("N"), nullptr, 1);
    }
}

// A fresh parameter of the same kind, every value at its empty state.
void makeBlank(const QString &kind, CEffectParameter &p)
{
    makeParameter(kind, p);
    CEffectParameter blank;
    blank.initInt(0, -10, 10, QStringLiteral("N"), nullptr, 1);
    // Read before assignValues and put back at the very end, so the result has the original type
    // although its values come from an int parameter.
    const int type = p.type();
    // Text with a font starts from another font instead of an empty one. Loading leaves the font
    // alone when FONT is missing, so a save that forgot the attribute would show up as Old.
    const QString font = kind == QLatin1String("text with font") ? QStringLiteral("Old") : QString();
    p.assignValues(blank);
    // The upper limit must be at least 0.3 here, or loading the float case would clamp its value.
    // The blank int parameter was given no float range.
    p.setFloatMax(1.0f);
    p.setFont(font);
    p.setType(type);
}

// Compares only what belongs to the type, so leftovers in other fields do not matter. An unknown
// type gives false even for two identical parameters. Floats are compared exactly, so the digits
// saved for 0.3f have to read back as the same float.
bool sameValue(const CEffectParameter &a, const CEffectParameter &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case CEffectParameter::TypeInt: return a.intValue() == b.intValue();
    case CEffectParameter::TypeFloat: return a.floatValue() == b.floatValue();
    case CEffectParameter::TypeBool: return a.boolValue() == b.boolValue();
    case CEffectParameter::TypeText: return a.text() == b.text() && a.font() == b.font();
    case CEffectParameter::TypeColorList: return a.colors() == b.colors();
    case CEffectParameter::TypePointList: return a.points() == b.points();
    case CEffectParameter::TypeCombo:
    case CEffectParameter::TypePictureCombo: return a.selectedIndex() == b.selectedIndex();
    case CEffectParameter::TypeFile: return a.text() == b.text();
    case CEffectParameter::TypeFont: return a.font() == b.font();
    case CEffectParameter::TypeDirection: return a.direction() == b.direction();
    }
    return false;
}

} // namespace

// QtTest runs the private slots as tests in the order of their declaration; a slot with a _data
// twin runs once per row of it. Because the Q_OBJECT class lives in a .cpp file, the moc output
// has to be included at the end of that file.
class TestCEffectParameter : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void colourListReadsEveryColourNotNb();
    void textWithoutFontKeepsFont();
    void unknownTypeReplacesType();
    void malformedValuesReadAsZero();
    void listRule_data();
    void listRule();
    void intRange();
    void floatRange();
    void assignMatchesTypeAndName();
    void copyIsDetached();
    void fileFilterText_data();
    void fileFilterText();
    void ownedChangesRecomputeEveryTime();
    void setPointAtBeyondEndDoesNothing();
    void assignValuesRestoresUnderProtocol();
    void setPointCountResamplesFigure();
};

void TestCEffectParameter::roundTrip_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("xml");
    QTest::newRow("0 int") << "int" << R"(<PARAM TYPE="0" ID="1" VAL="-7"/>)";
    QTest::newRow("1 float") << "float" << R"(<PARAM TYPE="1" ID="1" VAL="0.3"/>)";
    QTest::newRow("2 bool") << "bool" << R"(<PARAM TYPE="2" ID="1" VAL="1"/>)";
    QTest::newRow("3 text, empty font omitted")
        << "text" << R"(<PARAM TYPE="3" ID="1" VAL="Hello &lt;&amp;&gt;"/>)";
    QTest::newRow("3 text with font")
        << "text with font" << R"(<PARAM TYPE="3" ID="1" VAL="Hi" FONT="Sans,12"/>)";
    // An empty text makes roundTrip skip the literal comparison, so the colours are checked only
    // by saving, loading and saving again.
    QTest::newRow("4 colours") << "colours" << QString();
    QTest::newRow("5 points")
        << "points"
        << R"(<PARAM TYPE="5" ID="1"><POINTS NB="2"><POINT X="0.25" Y="0.5"/><POINT X="1" Y="31"/></POINTS></PARAM>)";
    QTest::newRow("6 choice") << "choice" << R"(<PARAM TYPE="6" ID="1" VAL="2"/>)";
    QTest::newRow("7 picture") << "picture" << R"(<PARAM TYPE="7" ID="1" VAL="4"/>)";
    QTest::newRow("8 file") << "file" << R"(<PARAM TYPE="8" ID="1" VAL="/media/a b.mp4"/>)";
    QTest::newRow("9 font") << "font" << R"(<PARAM TYPE="9" ID="1" VAL="Serif,9"/>)";
    QTest::newRow("10 direction") << "direction" << R"(<PARAM TYPE="10" ID="1" VAL="3"/>)";
}

void TestCEffectParameter::roundTrip()
{
    QFETCH(QString, kind);
    QFETCH(QString, xml);
    CEffectParameter source;
    makeParameter(kind, source);
    const QString text = savedParam(source);
    if (!xml.isEmpty())
        QCOMPARE(text, xml);

    CEffectParameter target;
    makeBlank(kind, target);
    // Guards the test itself: if the blank parameter already matched the source, a load that did
    // nothing would pass.
    QVERIFY(!sameValue(source, target));
    loadParam(target, text);
    QVERIFY(sameValue(source, target));
    QCOMPARE(savedParam(target), text);
}

// NB says 3, but five COLOR elements follow and all five are read, while JUNK is skipped without
// taking a place. The unreadable "short" still adds a colour, one with no component set, so the
// entry after it keeps index 4. A 1 and a 255 both read as full: entry 0 has red 1.0, entry 1
// green 1.0.
void TestCEffectParameter::colourListReadsEveryColourNotNb()
{
    CEffectParameter p;
    p.initColorList({}, 0, 100, QStringLiteral("Palette"), nullptr, 1);
    loadParam(p, QStringLiteral(
        "<PARAM TYPE=\"4\" ID=\"1\"><COLORS NB=\"3\">"
        "<COLOR VAL=\"1/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1\"/>"
        "<COLOR VAL=\"0/255/0/0/0/0/0/0/1/0/1/0/0/0/0/0/0/1\"/>"
        "<JUNK/>"
        "<COLOR VAL=\"0/0/1/0/0/0/0/0/1/0/0/1/0/0/0/0/0/1\"/>"
        "<COLOR VAL=\"short\"/>"
        "<COLOR VAL=\"4793/0/0/0/0/0/0/0/1/1/0/0/0/0/0/0/0/1\"/>"
        "</COLORS></PARAM>"));
    QCOMPARE(p.colors().size(), 5);
    QCOMPARE(p.colors().at(0).component(QVexColor::Red), 1.0f);
    QCOMPARE(p.colors().at(1).component(QVexColor::Green), 1.0f);
    QVERIFY(p.colors().at(2).isComponentSet(QVexColor::Blue));
    QVERIFY(!p.colors().at(3).hasAnyComponent());
    // A byte value past 255 is full, not more: written as more than 1 it
    // would read back as a byte value again, a dark red.
    QCOMPARE(p.colors().at(4).component(QVexColor::Red), 1.0f);
    // A second pass must not change anything more: values capped by the first load are saved in a
    // form that reads back the same.
    CEffectParameter again;
    again.initColorList({}, 0, 100, QStringLiteral("Palette"), nullptr, 1);
    loadParam(again, savedParam(p));
    QCOMPARE(savedParam(again), savedParam(p));
}

// The two missing attributes act differently. Without VAL the text becomes empty and the old x is
// lost; without FONT the existing Mono,8 stays. Since save omits an empty font, loading such an
// element cannot clear a font the target already has.
void TestCEffectParameter::textWithoutFontKeepsFont()
{
    CEffectParameter p;
    p.initText(QStringLiteral("x"), QStringLiteral("Text"), nullptr, 1);
    p.setFont(QStringLiteral("Mono,8"));
    loadParam(p, QStringLiteral("<PARAM TYPE=\"3\" ID=\"1\"/>"));
    QCOMPARE(p.text(), QString());
    QCOMPARE(p.font(), QStringLiteral("Mono,8"));
}

// The type follows the element, from int to 42, but the id stays 6 although the element says 9.
// VAL is not stored for a type that is not known, so the integer keeps its 4 and save writes no
// value. The nested X and Y must be skipped, or loadParam would not end on the closing PARAM.
void TestCEffectParameter::unknownTypeReplacesType()
{
    CEffectParameter p;
    p.initInt(4, 0, 10, QStringLiteral("N"), nullptr, 6);
    loadParam(p, QStringLiteral("<PARAM TYPE=\"42\" ID=\"9\" VAL=\"5\"><X><Y/></X></PARAM>"));
    QCOMPARE(p.type(), 42);
    QCOMPARE(p.intValue(), 4);
    QCOMPARE(savedParam(p), QStringLiteral("<PARAM TYPE=\"42\" ID=\"6\"/>"));
}

// Text that is not wholly a number reads as 0, so 4x gives 0 and not 4. The int and float ranges
// begin below 0, which tells this 0 apart from a value clamped to the minimum.
void TestCEffectParameter::malformedValuesReadAsZero()
{
    CEffectParameter i;
    i.initInt(4, -5, 10, QStringLiteral("N"), nullptr, 1);
    loadParam(i, QStringLiteral("<PARAM TYPE=\"0\" VAL=\"4x\"/>"));
    QCOMPARE(i.intValue(), 0);

    CEffectParameter f;
    f.initFloat(0.5f, -1.0f, 1.0f, QStringLiteral("N"), nullptr, 1);
    // A missing VAL counts as 0 as well; the old 0.5 is not kept.
    loadParam(f, QStringLiteral("<PARAM TYPE=\"1\"/>"));
    QCOMPARE(f.floatValue(), 0.0f);

    CEffectParameter pts;
    pts.initPointList({}, 0, 10, QStringLiteral("N"), nullptr, 1);
    // Only the bad coordinate turns into 0. The point itself stays in the list with its y of 0.5.
    loadParam(pts, QStringLiteral("<PARAM TYPE=\"5\"><POINTS><POINT X=\"a\" Y=\"0.5\"/></POINTS></PARAM>"));
    QCOMPARE(pts.points(), QList<QPointF>({QPointF(0.0, 0.5)}));
}

void TestCEffectParameter::listRule_data()
{
    QTest::addColumn<int>("minCount");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("expected");
    // Every list starts with 3 points.
    QTest::newRow("below minimum keeps the old list") << 2 << 255 << 1 << 3;
    // The minimum itself is accepted: two points replace the old three, whereas one point is
    // refused as a whole and not padded.
    QTest::newRow("exactly the minimum") << 2 << 255 << 2 << 2;
    QTest::newRow("above maximum is cut") << 0 << 255 << 300 << 255;
    QTest::newRow("empty allowed") << 0 << 255 << 0 << 0;
}

void TestCEffectParameter::listRule()
{
    QFETCH(int, minCount);
    QFETCH(int, maxCount);
    QFETCH(int, offered);
    QFETCH(int, expected);
    CEffectParameter p;
    const QList<QPointF> old{QPointF(0, 0), QPointF(0.5, 1), QPointF(1, 0)};
    p.initPointList(old, minCount, maxCount, QStringLiteral("Points"), nullptr, 1);
    QList<QPointF> list;
    // The x values differ from point to point, so the comparison with list.mid proves that the
    // first points are kept and the tail is cut.
    for (int i = 0; i < offered; ++i)
        list.append(QPointF(i / 1000.0, 0.5));
    p.setPoints(list);
    QCOMPARE(p.points().size(), expected);
    if (offered < minCount)
        QCOMPARE(p.points(), old);
    else
        QCOMPARE(p.points(), list.mid(0, expected));

    // Choice labels are cut at 255 too, although no limit is passed in: of the labels 0 to 299, 0
    // to 254 remain.
    CEffectParameter labels;
    labels.initChoice({QStringLiteral("a")}, QStringLiteral("Mode"), nullptr, 1);
    QStringList many;
    for (int i = 0; i < 300; ++i)
        many.append(QString::number(i));
    labels.setChoices(many);
    QCOMPARE(labels.choices().size(), 255);
    QCOMPARE(labels.choices().last(), QStringLiteral("254"));
}

void TestCEffectParameter::intRange()
{
    CEffectParameter p;
    // The value is clamped but the default is kept as given: 7 in the range 1 to 5 makes the value
    // 5 and the default 7.
    p.initInt(7, 1, 5, QStringLiteral("N"), nullptr, 1);
    QCOMPARE(p.intValue(), 5);
    QCOMPARE(p.intDefault(), 7);
    // This overload takes name, minimum, maximum and default in that order. The default 0 lies
    // below the minimum, so the value starts at 1.
    p.initInt(QStringLiteral("M"), 1, 5, 0, nullptr, 1);
    QCOMPARE(p.intValue(), 1);
    QCOMPARE(p.intDefault(), 0);

    // The minimum may be moved above the maximum, here 10 against 5. Clamping then ends at the
    // minimum, so setting 3 gives 10.
    p.setIntMin(10);
    p.setIntMax(5);
    QCOMPARE(p.intMax(), 5);
    p.setInt(3);
    QCOMPARE(p.intValue(), 10);

    CEffectParameter q;
    q.initInt(8, 0, 10, QStringLiteral("N"), nullptr, 1);
    // Lowering the maximum pulls the current 8 down to 6 at once. A maximum below the minimum, -1
    // against 0, is ignored.
    q.setIntMax(6);
    QCOMPARE(q.intValue(), 6);
    q.setIntMax(-1);
    QCOMPARE(q.intMax(), 6);
}

void TestCEffectParameter::floatRange()
{
    CEffectParameter p;
    p.initFloat(0.8f, 0.0f, 1.0f, QStringLiteral("N"), nullptr, 1);
    p.setFloat(1.5f);
    QCOMPARE(p.floatValue(), 1.0f);
    p.setFloat(-2.0f);
    QCOMPARE(p.floatValue(), 0.0f);
    p.setFloat(0.9f);
    p.setFloatMax(0.5f);
    QCOMPARE(p.floatValue(), 0.5f);
    // Raising the minimum does not lift the value: 0.5 stays although it is now below 0.7, and a
    // maximum of 0.6 does not move it either. The next setFloat applies the limits, so 0.65
    // becomes 0.7.
    p.setFloatMin(0.7f);
    p.setFloatMax(0.6f);
    QCOMPARE(p.floatValue(), 0.5f);
    p.setFloat(0.65f);
    QCOMPARE(p.floatValue(), 0.7f);
}

// assign takes a value only when type and name both match, and its result tells whether it did.
// The id plays no part: a source with id 7 is accepted by a target with id 1.
void TestCEffectParameter::assignMatchesTypeAndName()
{
    CEffectParameter a;
    a.initFloat(0.25f, 0.0f, 1.0f, QStringLiteral("Size"), nullptr, 1);
    CEffectParameter b;
    b.initFloat(0.75f, 0.0f, 1.0f, QStringLiteral("Phase"), nullptr, 1);
    QVERIFY(!a.assign(b));
    QCOMPARE(a.floatValue(), 0.25f);

    CEffectParameter c;
    c.initInt(1, 0, 9, QStringLiteral("Size"), nullptr, 1);
    QVERIFY(!a.assign(c));

    CEffectParameter d;
    d.initFloat(0.5f, 0.0f, 2.0f, QStringLiteral("Size"), nullptr, 7);
    d.setFloat(1.5f);
    // The target clamps to its own range: 1.5 is valid in the source's 0 to 2 but arrives as 1.0
    // in the target's 0 to 1.
    QVERIFY(a.assign(d));
    QCOMPARE(a.floatValue(), 1.0f);

    CEffectParameter text;
    text.initText(QStringLiteral("a"), QStringLiteral("T"), nullptr, 1);
    CEffectParameter other;
    other.initText(QStringLiteral("b"), QStringLiteral("T"), nullptr, 1);
    other.setFont(QStringLiteral("F"));
    QVERIFY(text.assign(other));
    QCOMPARE(text.text(), QStringLiteral("b"));
    QCOMPARE(text.font(), QStringLiteral("F"));
}

// A copy takes over name, id, value and range, but neither the owner nor the hidden state.
// Changing it clamps to the copied range, 5.0 to 2.0, without touching the original or starting a
// run, and the effect does not count it among its four parameters.
void TestCEffectParameter::copyIsDetached()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(2000);
    effect.size->setVisible(false);
    effect.size->setFloat(1.25f);
    // Lets the runs caused by the set-up finish, so the count read next is a stable baseline.
    effect.waitForCompute();
    const int runs = probe.runs.load();

    CEffectParameter copy(*effect.size);
    QCOMPARE(copy.owner(), nullptr);
    QVERIFY(copy.isVisible());
    QCOMPARE(copy.name(), QStringLiteral("Size"));
    QCOMPARE(copy.id(), 2);
    QCOMPARE(copy.floatValue(), 1.25f);
    QCOMPARE(copy.floatMax(), 2.0f);
    copy.setFloat(5.0f);
    QCOMPARE(copy.floatValue(), 2.0f);
    QCOMPARE(effect.size->floatValue(), 1.25f);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), runs);
    QCOMPARE(effect.parameterCount(), 4);
}

void TestCEffectParameter::fileFilterText_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QStringList() << QString();
    QTest::newRow("one") << QStringList{"Images", "*.png *.jpg"} << "Images(*.png *.jpg)";
    QTest::newRow("sorted by name, trailing space kept")
        << QStringList{"Multimedia", "*.mp4 *.gif ", "Images", "*.png"}
        << "Images(*.png);;Multimedia(*.mp4 *.gif )";
    QTest::newRow("same name replaces")
        << QStringList{"A", "*.a", "A", "*.b"} << "A(*.b)";
}

void TestCEffectParameter::fileFilterText()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);
    CEffectParameter p;
    p.initText(QString(), QStringLiteral("Media Path"), nullptr, 1);
    p.setType(CEffectParameter::TypeFile);
    // The entries alternate between name and patterns. The bound i + 1 keeps the second index
    // valid and makes an empty list add nothing.
    for (int i = 0; i + 1 < entries.size(); i += 2)
        p.addFileFilter(entries.at(i), entries.at(i + 1));
    QCOMPARE(p.fileFilter(), expected);
}

// The first run comes from setDuration. Four changes then add three runs: the second 3 counts
// although the value is the same, while the call that passes false stores 50 without a run.
void TestCEffectParameter::ownedChangesRecomputeEveryTime()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(2000);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 1);
    effect.level->setInt(3);
    effect.level->setInt(3);
    effect.level->setInt(50, false);
    effect.on->setBool(true);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), 4);
    QCOMPARE(effect.level->intValue(), 50);
}

void TestCEffectParameter::setPointAtBeyondEndDoesNothing()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    auto *points = new CEffectParameter;
    points->initPointList({QPointF(0, 0), QPointF(1, 1)}, 2, 10, QStringLiteral("Pts"), &effect, 9);
    effect.setDuration(2000);
    effect.waitForCompute();
    const int runs = probe.runs.load();
    // With two points the valid indexes are 0 and 1, so 2 is the first one past the end. Neither
    // call may change the list or start a run.
    points->setPointAt(2, QPointF(0.5, 0.5));
    points->setPointAt(-1, QPointF(0.5, 0.5));
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), runs);
    QCOMPARE(points->points(), QList<QPointF>({QPointF(0, 0), QPointF(1, 1)}));
    points->setPointAt(1, QPointF(0.5, 0.5));
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), runs + 1);
    QCOMPARE(points->points().at(1), QPointF(0.5, 0.5));
}

void TestCEffectParameter::assignValuesRestoresUnderProtocol()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    effect.setDuration(2000);
    // The copy has to be made before setColors, while the list is still empty. It has no owner, so
    // the owner check at the end shows that assignValues leaves the target's owner alone.
    CEffectParameter before(*effect.palette);
    effect.palette->setColors({colour(QVexColor::Red, 1.0f)});
    effect.waitForCompute();
    const int runs = probe.runs.load();
    effect.palette->assignValues(before);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), runs + 1);
    QVERIFY(effect.palette->colors().isEmpty());
    QCOMPARE(effect.palette->owner(), &effect);
    QCOMPARE(effect.palette->name(), QStringLiteral("Colors"));
}

// Changing the count places new points on the effect's own figure. Point k of n is the position at
// tick k * 125 / n, rounded down, but point 0 keeps its old place (0.9, 0.1).
void TestCEffectParameter::setPointCountResamplesFigure()
{
    RunProbe probe;
    ProbeEffect effect(&probe);
    auto *points = new CEffectParameter;
    points->initPointList({QPointF(0.9, 0.1), QPointF(1, 1)}, 2, 4, QStringLiteral("Pts"), &effect, 9);
    effect.setDuration(5000);
    effect.waitForCompute();
    const int runs = probe.runs.load();

    // 125 ticks in 3 parts: ticks 41 and 83.
    points->setPointCount(3);
    QCOMPARE(points->points(),
             QList<QPointF>({QPointF(0.9, 0.1), QPointF(41 / 125.0, 0.25), QPointF(83 / 125.0, 0.25)}));
    // The parts follow the requested 6 and the list is cut to the maximum of 4 afterwards. Point 3
    // is therefore at tick 3 * 125 / 6 = 62; four parts would have put it at 93.
    points->setPointCount(6);
    QCOMPARE(points->points().size(), 4);
    QCOMPARE(points->points().at(3), QPointF(62 / 125.0, 0.25));
    // One point is below the minimum of 2, so the list stays. The call still counts as a change,
    // which is why three runs are expected below.
    points->setPointCount(1);
    QCOMPARE(points->points().size(), 4);
    effect.waitForCompute();
    QCOMPARE(probe.runs.load(), runs + 3);

    // Without an owner there is no figure to sample, so even the permitted count 2 leaves the four
    // points alone.
    CEffectParameter detached(*points);
    detached.setPointCount(2);
    QCOMPARE(detached.points().size(), 4);
}

ZEN_TEST_MAIN(TestCEffectParameter)
#include "tst_CEffectParameter.moc"
