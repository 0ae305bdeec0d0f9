/*
 * Tests the mapping item in three respects: the MAPPING element it writes and reads, the outline
 * it has for each type, and the area path it places on the plan. Most tests go through loadFrom()
 * and saved() and then compare text or geometry. The test of the AREA reference also hands the
 * saved file to the external tool xmllint, so that the order and content of the attributes are
 * judged by an XML reader other than Qt's.
 */
#include "CMappingItem.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// Nothing is written around save(), so the string is exactly the MAPPING element, without an XML
// declaration.
QString saved(const CMappingItem &item)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    item.save(&writer);
    return QString::fromUtf8(out);
}

void loadFrom(CMappingItem &item, const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // load() reads the attributes of the current element, so the reader is moved onto the start
    // tag first. A failed QVERIFY here returns from this helper alone, and the test goes on with
    // the item.
    reader.readNextStartElement();
    QVERIFY(item.load(&reader));
}

// What xmllint makes of an XPath expression over the file.
QString xmllintValue(const QString &path, const QString &expression)
{
    // Failures come back as text in angle brackets that no expected value equals, so a missing
    // tool fails the comparison and prints the reason.
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return QStringLiteral("<xmllint missing: package libxml2-utils>");
    QProcess process;
    // The expression is passed as an argument of its own and no shell is involved, so its brackets
    // and @ signs need no quoting.
    process.start(xmllint, {QStringLiteral("--xpath"), expression, path});
    if (!process.waitForFinished(10000))
        return QStringLiteral("<xmllint hung>");
    // xmllint ends its output with a newline, which trimmed() takes off.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class tst_CMappingItem : public QObject
{
    Q_OBJECT

private slots:
    void newAreaIsWrittenUnplaced()
    {
        CMappingItem item;
        // A size of -1 by -1 marks an area that has no place yet, so its path is empty. The UUID
        // differs for each item and is therefore filled in from the item.
        QCOMPARE(saved(item), QStringLiteral("<MAPPING NAME=\"Rectangle\" VEXUID=\"%1\" TYPE=\"0\" X=\"0\" Y=\"0\" "
                                             "SX=\"-1\" SY=\"-1\" ANGLE=\"0\" LOCKED=\"0\"/>")
                                  .arg(item.uuid()));
        QVERIFY(item.areaPath().isEmpty());
    }

    void angleHasSixDigits()
    {
        CMappingItem item;
        // Six significant digits of 33.3333333 are two before the point and four after it.
        item.setAngle(33.3333333f);
        QVERIFY(saved(item).contains(QStringLiteral("ANGLE=\"33.3333\"")));
    }

    void outlines_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QRectF>("bounds");
        // The size of the largest part of the outline. -1 skips this check, for instance for the
        // circle, whose number of points depends on how the curve is split into lines.
        QTest::addColumn<int>("pointCount");
        QTest::newRow("circle") << QByteArray("<MAPPING TYPE=\"1\" X=\"10\" Y=\"20\" SX=\"200\" SY=\"100\"/>")
                                << QRectF(10, 20, 200, 100) << -1;
        // "7" has no x between two numbers and is dropped. The points left, 10x10, 50x10 and
        // 30x40, span 10 to 50 across and 10 to 40 down, a box of 40 by 30.
        QTest::newRow("custom, bad parts skipped")
            << QByteArray("<MAPPING TYPE=\"2\" POINTS=\"10x10-50x10-7-30x40\"/>") << QRectF(10, 10, 40, 30) << 3;
        // "abc" and "20" are both dropped, which leaves the single point 10x10 and a box without
        // width or height.
        QTest::newRow("custom, letters") << QByteArray("<MAPPING TYPE=\"2\" POINTS=\"10x10-abc-20\"/>")
                                         << QRectF(10, 10, 0, 0) << -1;
        QTest::newRow("custom without points") << QByteArray("<MAPPING TYPE=\"2\"/>") << QRectF() << 0;
        // A type that is not known gives an empty outline even though a size is set.
        QTest::newRow("unknown type") << QByteArray("<MAPPING TYPE=\"7\" SX=\"5\" SY=\"5\"/>") << QRectF() << 0;
    }

    void outlines()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QRectF, bounds);
        QFETCH(int, pointCount);
        CMappingItem item;
        loadFrom(item, xml);
        QCOMPARE(item.outline().boundingRect(), bounds);
        if (pointCount >= 0) {
            const QList<QPolygonF> polygons = item.outline().toSubpathPolygons();
            int points = 0;
            for (const QPolygonF &p : polygons)
                points = qMax(points, p.size());
            // A closed polygon repeats its first point.
            QVERIFY(points == pointCount || points == pointCount + 1);
        }
        // A custom area without an outline leaves the POINTS attribute out instead of writing an
        // empty one.
        if (item.type() == CMappingItem::Custom && item.outline().isEmpty())
            QVERIFY(!saved(item).contains(QStringLiteral("POINTS")));
    }

    void customPointsRoundTrip()
    {
        CMappingItem item;
        // The value 80.5 shows that fractions survive, and the repeated 0x0 that the closing point
        // is neither lost nor doubled.
        loadFrom(item, "<MAPPING NAME=\"Tri\" TYPE=\"2\" X=\"0\" Y=\"0\" SX=\"120\" SY=\"81\" ANGLE=\"0\" "
                       "LOCKED=\"1\" POINTS=\"0x0-120x0-60x80.5-0x0\"/>");
        QVERIFY(item.isLocked());
        QVERIFY(saved(item).contains(QStringLiteral("POINTS=\"0x0-120x0-60x80.5-0x0\"")));
    }

    void uuidOnLoad()
    {
        CMappingItem keeps;
        const QString fresh = keeps.uuid();
        loadFrom(keeps, "<MAPPING TYPE=\"0\"/>");
        QCOMPARE(keeps.uuid(), fresh);

        CMappingItem takes;
        loadFrom(takes, "<MAPPING VEXUID=\"5ce0e5ce-4000-4000-8000-0000000000aa\" TYPE=\"0\"/>");
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("5ce0e5ce-4000-4000-8000-0000000000aa")),
                 static_cast<QVexUuidManager *>(&takes));
        // A copy gets a UUID of its own, so that a lookup by UUID still leads to one item.
        const CMappingItem copy(takes);
        QVERIFY(copy.uuid() != takes.uuid());
    }

    // Other parts of a project name a second object in AREA; a round trip
    // keeps it where it was, and an area without one gains none.
    void areaReferenceSurvivesRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // The name expected as third attribute: AREA follows VEXUID directly when there is one,
        // otherwise TYPE moves up.
        QTest::addColumn<QString>("third");
        QTest::addColumn<QString>("area");
        QTest::newRow("present") << QByteArray("<MAPPING NAME=\"A\" VEXUID=\"5ce0e5ce-4000-4000-8000-0000000000b1\" "
                                               "AREA=\"5ce0e5ce-4000-4000-8000-0000000000b2\" TYPE=\"0\" X=\"1\" "
                                               "Y=\"2\" SX=\"30\" SY=\"40\" ANGLE=\"0\" LOCKED=\"0\"/>")
                                 << QStringLiteral("AREA") << QStringLiteral("5ce0e5ce-4000-4000-8000-0000000000b2");
        // AREA stands last in this input and its UUID is in braces. It is still written in third
        // place, and its text comes back as it was, braces included.
        QTest::newRow("present, read last")
            << QByteArray("<MAPPING TYPE=\"1\" SX=\"30\" SY=\"40\" AREA=\"{5ce0e5ce-4000-4000-8000-0000000000b3}\"/>")
            << QStringLiteral("AREA") << QStringLiteral("{5ce0e5ce-4000-4000-8000-0000000000b3}");
        QTest::newRow("absent") << QByteArray("<MAPPING NAME=\"B\" TYPE=\"0\" SX=\"30\" SY=\"40\"/>")
                                << QStringLiteral("TYPE") << QString();
    }

    void areaReferenceSurvivesRoundTrip()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, third);
        QFETCH(QString, area);
        CMappingItem item;
        loadFrom(item, xml);
        // xmllint reads from a file, so the text goes into a directory that is removed when this
        // object is destroyed.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("mapping.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(saved(item).toUtf8());
        // Closing writes out what is still buffered, so that xmllint sees the whole file.
        file.close();
        // XPath counts from 1, so @*[2] is the second attribute in the order of the file.
        QCOMPARE(xmllintValue(path, QStringLiteral("name(/MAPPING/@*[2])")), QStringLiteral("VEXUID"));
        QCOMPARE(xmllintValue(path, QStringLiteral("name(/MAPPING/@*[3])")), third);
        QCOMPARE(xmllintValue(path, QStringLiteral("count(/MAPPING/@AREA)")), area.isEmpty() ? QStringLiteral("0")
                                                                                            : QStringLiteral("1"));
        if (!area.isEmpty())
            QCOMPARE(xmllintValue(path, QStringLiteral("string(/MAPPING/@AREA)")), area);
        // A copy of the rack keeps the reference too.
        const CMappingItem copy(item);
        QCOMPARE(copy.areaUuid(), area);
    }

    // An outline without width or height has no place on the plan: the
    // beams test against nothing rather than against infinite coordinates.
    void flatOutlineHasNoAreaPath_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("SX 0") << QByteArray("<MAPPING TYPE=\"0\" X=\"5\" Y=\"5\" SX=\"0\" SY=\"40\"/>");
        QTest::newRow("SY 0 circle") << QByteArray("<MAPPING TYPE=\"1\" X=\"5\" Y=\"5\" SX=\"40\" SY=\"0\"/>");
        // The size is 100 by 100, but the points all lie at y 0. The outline itself has no height,
        // and no factor can stretch that to 100.
        QTest::newRow("collinear points")
            << QByteArray("<MAPPING TYPE=\"2\" SX=\"100\" SY=\"100\" POINTS=\"0x0-50x0-100x0\"/>");
        QTest::newRow("vertical points")
            << QByteArray("<MAPPING TYPE=\"2\" SX=\"100\" SY=\"100\" POINTS=\"10x0-10x50-10x90\"/>");
    }

    void flatOutlineHasNoAreaPath()
    {
        QFETCH(QByteArray, xml);
        CMappingItem item;
        loadFrom(item, xml);
        QVERIFY(item.areaPath().isEmpty());
    }

    // The outline is stretched to the size and turned about its centre; the
    // bounding box of the result sits at the position.
    void areaPathOfATurnedSquare()
    {
        QPainterPath outline;
        // The outline is a unit square, so the 100 by 100 in the result comes from setSize()
        // alone. Turned by 45 degrees, its box is as wide as the diagonal, 100 times the root of
        // 2, or 141.421.
        outline.addRect(0, 0, 1, 1);
        CMappingItem item(outline, CMappingItem::Rectangle);
        item.setPos(QPoint(10, 20));
        item.setSize(QSize(100, 100));
        item.setAngle(45.0f);
        const QRectF bounds = item.areaPath().boundingRect();
        QCOMPARE(bounds.topLeft().toPoint(), QPoint(10, 20));
        QVERIFY(qAbs(bounds.width() - 141.421) < 0.01);
        // The turned square stands on a corner, with its top corner at half the width, 70.7. A
        // point 5 below that corner is inside, while a point 5 in from the corner of the box is
        // outside.
        QVERIFY(item.areaPath().contains(QPointF(10 + 70.7, 20 + 5)));
        QVERIFY(!item.areaPath().contains(QPointF(10 + 5, 20 + 5)));
    }
};

ZEN_TEST_MAIN(tst_CMappingItem)
#include "tst_CMappingItem.moc"
