/*
 * Checks how a CMappingItem is written to and read from a MAPPING element, and which outline and
 * plan path it then reports. Most tests feed a short XML text through loadFrom() or print an item
 * through saved(), so each expectation is plain attribute text or geometry. The uuid tests also go
 * through the registry that QVexUuidManager searches. The last test skips the XML and builds its
 * item from a path and setters.
 */
#include "CMappingItem.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// Without a call to writeStartDocument() the text holds no XML declaration, so a test can compare
// it with the bare element.
QString saved(const CMappingItem &item)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    item.save(&writer);
    return QString::fromUtf8(out);
}

// The QVERIFY here returns from this helper alone. The failure is recorded, but the calling test
// goes on with the item as load() left it.
void loadFrom(CMappingItem &item, const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // load() is handed a reader already standing on the MAPPING start element.
    reader.readNextStartElement();
    QVERIFY(item.load(&reader));
}

} // namespace

class tst_CMappingItem : public QObject
{
    Q_OBJECT

private slots:
    void newAreaIsWrittenUnplaced()
    {
        CMappingItem item;
        // The uuid differs from item to item, so it is filled in from the item. SX and SY of -1
        // are what a default QSize holds, and such an item has no plan path.
        QCOMPARE(saved(item), QStringLiteral("<MAPPING NAME=\"Rectangle\" VEXUID=\"%1\" TYPE=\"0\" X=\"0\" Y=\"0\" "
                                             "SX=\"-1\" SY=\"-1\" ANGLE=\"0\" LOCKED=\"0\"/>")
                                  .arg(item.uuid()));
        QVERIFY(item.planPath().isEmpty());
    }

    void angleHasSixDigits()
    {
        CMappingItem item;
        // Six significant digits, not six decimals: 33.3333333 keeps two digits before the point
        // and four after it.
        item.setAngle(33.3333333f);
        QVERIFY(saved(item).contains(QStringLiteral("ANGLE=\"33.3333\"")));
    }

    void outlines_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QRectF>("bounds");
        // -1 leaves the point count unchecked, as for the circle, whose outline is made of curves.
        QTest::addColumn<int>("pointCount");
        QTest::newRow("circle") << QByteArray("<MAPPING TYPE=\"1\" X=\"10\" Y=\"20\" SX=\"200\" SY=\"100\"/>")
                                << QRectF(10, 20, 200, 100) << -1;
        // Points are separated by "-" and coordinates by "x". The part "7" has no "x" and is
        // dropped, which leaves (10,10), (50,10) and (30,40): a box of 40 by 30 at (10,10).
        QTest::newRow("custom, bad parts skipped")
            << QByteArray("<MAPPING TYPE=\"2\" POINTS=\"10x10-50x10-7-30x40\"/>") << QRectF(10, 10, 40, 30) << 3;
        QTest::newRow("custom, letters") << QByteArray("<MAPPING TYPE=\"2\" POINTS=\"10x10-abc-20\"/>")
                                         << QRectF(10, 10, 0, 0) << -1;
        QTest::newRow("custom without points") << QByteArray("<MAPPING TYPE=\"2\"/>") << QRectF() << 0;
        // A type the item does not know still loads, but gives an empty outline whatever its size.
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
            // The largest subpath is the one counted, so a short extra subpath does not change the
            // result.
            int points = 0;
            for (const QPolygonF &p : polygons)
                points = qMax(points, p.size());
            // A closed polygon repeats its first point.
            QVERIFY(points == pointCount || points == pointCount + 1);
        }
        // QPainterPath counts a path with a lone starting point as empty, so the row with letters
        // comes here as well as the one without points.
        if (item.type() == CMappingItem::Custom && item.outline().isEmpty())
            QVERIFY(!saved(item).contains(QStringLiteral("POINTS")));
    }

    void customPointsRoundTrip()
    {
        CMappingItem item;
        // The half in 80.5 shows that fractions survive, and the repeated 0x0 that the closing
        // point is written back as it was read.
        loadFrom(item, "<MAPPING NAME=\"Tri\" TYPE=\"2\" X=\"0\" Y=\"0\" SX=\"120\" SY=\"81\" ANGLE=\"0\" "
                       "LOCKED=\"1\" POINTS=\"0x0-120x0-60x80.5-0x0\"/>");
        QVERIFY(item.isLocked());
        QVERIFY(saved(item).contains(QStringLiteral("POINTS=\"0x0-120x0-60x80.5-0x0\"")));
    }

    void uuidOnLoad()
    {
        CMappingItem keeps;
        const QString fresh = keeps.uuid();
        // Without a VEXUID attribute the uuid given at construction stays.
        loadFrom(keeps, "<MAPPING TYPE=\"0\"/>");
        QCOMPARE(keeps.uuid(), fresh);

        CMappingItem takes;
        loadFrom(takes, "<MAPPING VEXUID=\"5ce0e5ce-4000-4000-8000-0000000000aa\" TYPE=\"0\"/>");
        // The loaded uuid must also be the one the registry finds. The cast gives both sides of
        // QCOMPARE the same pointer type.
        QCOMPARE(QVexUuidManager::findByUuid(QStringLiteral("5ce0e5ce-4000-4000-8000-0000000000aa")),
                 static_cast<QVexUuidManager *>(&takes));
        // A copy gets a uuid of its own, otherwise a search by uuid could not tell the two items
        // apart.
        const CMappingItem copy(takes);
        QVERIFY(copy.uuid() != takes.uuid());
    }

    // The outline is stretched to the size and turned about its centre; the
    // bounding box of the result sits at the position.
    void planPathOfATurnedSquare()
    {
        QPainterPath outline;
        outline.addRect(0, 0, 1, 1);
        CMappingItem item(outline, CMappingItem::Rectangle);
        item.setPos(QPoint(10, 20));
        item.setSize(QSize(100, 100));
        item.setAngle(45.0f);
        // A square of side 100 turned by 45 degrees is as wide as its diagonal, 100 * 1.41421 =
        // 141.421.
        const QRectF bounds = item.planPath().boundingRect();
        QCOMPARE(bounds.topLeft().toPoint(), QPoint(10, 20));
        QVERIFY(qAbs(bounds.width() - 141.421) < 0.01);
        // The turned square has its top corner in the middle of the box's upper edge, 70.7 from
        // the left. Five below that corner is inside, while five in from the box's own corner is
        // outside.
        QVERIFY(item.planPath().contains(QPointF(10 + 70.7, 20 + 5)));
        QVERIFY(!item.planPath().contains(QPointF(10 + 5, 20 + 5)));
    }
};

ZEN_TEST_MAIN(tst_CMappingItem)
#include "tst_CMappingItem.moc"
