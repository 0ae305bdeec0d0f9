// A scene's FIXTUREDATAS list: the records of a table keyed by fixture
// pointers go out in the fixtures' UUID order, so the same scene made again
// from fresh fixture objects (as opening a saved project does) writes the
// same bytes.
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

QString sourceProfile(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/") + name).absoluteFilePath();
}

QString uuidOf(int n)
{
    return QStringLiteral("{0000000%1-0000-4000-8000-000000000000}").arg(n);
}

// Fixtures made in the given order of UUID numbers, each with a record of
// its own dimmer in the table.
struct Table
{
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    FixtureDataHash records;

    Table(CFPXFixture *profile, const QList<int> &order)
    {
        for (int n : order) {
            fixtures.push_back(std::make_unique<CDmxFixture>(profile));
            fixtures.back()->setUuid(uuidOf(n));
            CShow::GetFixtureData(records, fixtures.back().get())->beamState(0).dimmer = float(n) / 10.0f;
        }
    }
    ~Table() { freeFixtureDataHash(records); }

    QByteArray written() const
    {
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        saveFixtureDatas(records, writer);
        return xml;
    }
};

} // namespace

class tst_FixtureDatasOrder : public QObject
{
    Q_OBJECT

    std::unique_ptr<CFPXFixture> m_profile;

private slots:
    void initTestCase()
    {
        setBeamImageSize(36);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        m_profile = std::make_unique<CFPXFixture>(sourceProfile(QStringLiteral("RgbPar.xml")), false);
        QVERIFY(m_profile->isLoaded());
        m_profile->setCurrentMode(1);
    }

    void writtenInUuidOrder_data()
    {
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("made in order") << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("made backwards") << QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1};
        QTest::newRow("made shuffled") << QList<int>{4, 9, 1, 7, 3, 8, 2, 6, 5};
    }

    void writtenInUuidOrder()
    {
        QFETCH(QList<int>, order);
        const Table table(m_profile.get(), order);
        const QByteArray xml = table.written();
        QStringList seen;
        QRegularExpressionMatchIterator it
            = QRegularExpression(QStringLiteral("FIXTURE=\"\\{?0000000(\\d)-")).globalMatch(QString::fromUtf8(xml));
        while (it.hasNext())
            seen << it.next().captured(1);
        QCOMPARE(seen.join(QLatin1Char(',')), QStringLiteral("1,2,3,4,5,6,7,8,9"));
    }

    // Fresh fixture objects with the same UUIDs, as after an open: the
    // same bytes.
    void freshFixturesWriteTheSameBytes()
    {
        const Table first(m_profile.get(), {3, 1, 4, 5, 9, 2, 6, 8, 7});
        const QByteArray before = first.written();
        const Table second(m_profile.get(), {7, 8, 6, 2, 9, 5, 4, 1, 3});
        QCOMPARE(second.written(), before);
        QVERIFY(before.startsWith("<FIXTUREDATAS NB=\"9\">"));
    }
};

ZEN_TEST_MAIN(tst_FixtureDatasOrder)
#include "tst_FixtureDatasOrder.moc"
