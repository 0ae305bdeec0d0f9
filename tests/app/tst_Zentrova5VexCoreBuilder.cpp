#include "CFPXFixture.h"
#include "CZentrova5Fixture.h"
#include "QtVexCore.h"
#include "VexGlobals.h"
#include "Zentrova5VexCoreBuilder.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

class tst_Zentrova5VexCoreBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        setBeamImageSize(36);
        QtVexCore::instance()->setCoreBuilder(new Zentrova5VexCoreBuilder);
    }

    // The controller's fixtures come out unpatched, initialised from the
    // profile, with beams made by the same builder.
    void fixturesAreTheControllersOwn()
    {
        const QString file = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/TwoBeam.xml")).absoluteFilePath();
        CFPXFixture profile(file, false);
        QVERIFY(profile.isLoaded());
        std::unique_ptr<CDmxFixture> fixture(QtVexCore::instance()->coreBuilder()->createFixture(&profile));
        QVERIFY(dynamic_cast<CZentrova5Fixture *>(fixture.get()));
        QVERIFY(!fixture->isPatched());
        QCOMPARE(fixture->dmxAddr(), CDmxAddr::null());
        QCOMPARE(fixture->beamCount(), 2);
        QCOMPARE(fixture->channelCount(), profile.channelCount());
        QVERIFY(fixture->currentToolTip().contains(QStringLiteral("Address:1.0")));
        QVERIFY(!QtVexCore::instance()->coreBuilder()->createScene());
    }

    // FAMILYUID of older files is read and never written back.
    void familyIsReadNotWritten()
    {
        CZentrova5Fixture fixture;
        QXmlStreamReader reader(QByteArray("<FIXTURE FAMILYUID=\"fam-7\"/>"));
        reader.readNextStartElement();
        fixture.readXml(reader);
        QCOMPARE(fixture.familyUid(), QStringLiteral("fam-7"));
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        fixture.writeXml(writer);
        QVERIFY(!xml.contains("FAMILYUID"));

        QXmlStreamReader again(QByteArray("<FIXTURE/>"));
        again.readNextStartElement();
        fixture.readXml(again);
        QCOMPARE(fixture.familyUid(), QString());
    }
};

QTEST_MAIN(tst_Zentrova5VexCoreBuilder)
#include "tst_Zentrova5VexCoreBuilder.moc"
