/*
 * Tests the lists of fixtures and of their positions that a controller publishes in two shared
 * segments. addFixture() gathers entries, and commit() publishes them as the whole list and begins
 * a new, empty one. Readers attach Segments of their own and look at the bytes by offset, which
 * pins the record layout that both programs must share. The last tests take the visualizer's side:
 * it may not publish, and it must bring counts from the segment into range. A fresh controller is
 * made for each test and row.
 */
#include <QtTest>

#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CZov3E2.h"
#include "Zov3E2TestSupport.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <memory>

using zov3e2::SBeamPos;
using zov3e2::SFixtures;
using zov3e2::SFixturesPos;

namespace {

// Reads a little-endian field of a published record by its offset alone.
template<class V>
V at(const void *record, size_t offset)
{
    V value;
    // Copied rather than cast, so the offset need not be aligned for V. The bytes are taken in the
    // machine's own order.
    std::memcpy(&value, static_cast<const char *>(record) + offset, sizeof(value));
    return value;
}

QString uuidText(int i)
{
    // The number becomes the first eight hex digits, padded with zeros: 1024 gives
    // {00000400-0000-4000-8000-000000000000}, so each fixture has its own uuid.
    return QStringLiteral("{%1-0000-4000-8000-000000000000}").arg(i, 8, 16, QLatin1Char('0'));
}

} // namespace

class TestCFixturesLink : public QObject
{
    Q_OBJECT

    std::unique_ptr<CZov3E2> controller;

    static quint32 publishedCount()
    {
        // Reads the segment and not the controller's pending list, so entries not yet committed do
        // not count.
        CFixturesLink::Segment reader(nullptr);
        return reader.read()->count;
    }
    static quint32 publishedPositions()
    {
        CFixturesPosLink::Segment reader(nullptr);
        return reader.read()->count;
    }

private slots:
    void initTestCase()
    {
        useOwnSegments();
        CZov3E2::setPollingThreadEnabled(false);
    }
    void init() { controller = std::make_unique<CZov3E2>(7, QString(), QString()); }
    void cleanup()
    {
        // Released before the check, because the controller itself keeps both segments alive.
        controller.reset();
        QVERIFY(!segmentExists("Zov3E2_Fixtures"));
        QVERIFY(!segmentExists("Zov3E2_FixturesPos"));
    }

    void eachCommitPublishesOneList()
    {
        CFixturesLink *fixtures = controller->fixtures();
        CFixturesPosLink *positions = controller->fixturesPos();
        for (int i = 0; i < 10; ++i) {
            QVERIFY(fixtures->addFixture(QStringLiteral("p.fpx2"), i * 16, 0, uuidText(i), i, i));
            QVERIFY(positions->addFixture(uuidText(i), i, i, {}));
        }
        QVERIFY(fixtures->commit());
        QVERIFY(positions->commit());
        QCOMPARE(publishedCount(), 10u);
        QCOMPARE(publishedPositions(), 10u);

        // A shorter second list shows that commit() replaces: appending would give 13, and a
        // pending list not emptied would do the same.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(fixtures->addFixture(QStringLiteral("p.fpx2"), i * 16, 0, uuidText(i), i, i));
            QVERIFY(positions->addFixture(uuidText(i), i, i, {}));
        }
        QVERIFY(fixtures->commit());
        QVERIFY(positions->commit());
        QCOMPARE(publishedCount(), 3u);
        QCOMPARE(publishedPositions(), 3u);

        // A commit without new entries publishes an empty list; it does not repeat the last one.
        QVERIFY(fixtures->commit());
        QVERIFY(positions->commit());
        QCOMPARE(publishedCount(), 0u);
        QCOMPARE(publishedPositions(), 0u);
    }

    void listHolds1024()
    {
        CFixturesLink *fixtures = controller->fixtures();
        CFixturesPosLink *positions = controller->fixturesPos();
        for (int i = 0; i < 1024; ++i) {
            QVERIFY(fixtures->addFixture(QStringLiteral("p.fpx2"), i, 0, uuidText(i), 0, 0));
            QVERIFY(positions->addFixture(uuidText(i), 0, 0, {}));
        }
        // Entry 1025 is refused, and the 1024 already gathered stay and can still be committed.
        QVERIFY(!fixtures->addFixture(QStringLiteral("p.fpx2"), 1024, 0, uuidText(1024), 0, 0));
        QVERIFY(!positions->addFixture(uuidText(1024), 0, 0, {}));
        QCOMPARE(fixtures->count(), 1024);
        QCOMPARE(positions->count(), 1024);
        QVERIFY(fixtures->commit());
        QVERIFY(positions->commit());
        QCOMPARE(publishedCount(), 1024u);

        // A full list must not block the next one.
        QVERIFY(fixtures->addFixture(QStringLiteral("p.fpx2"), 7, 0, uuidText(7), 0, 0));
        QVERIFY(positions->addFixture(uuidText(7), 0, 0, {}));
        QVERIFY(fixtures->commit());
        QVERIFY(positions->commit());
        QCOMPARE(publishedCount(), 1u);
        QCOMPARE(publishedPositions(), 1u);
    }

    void entryFields_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("storedPath");
        QTest::addColumn<int>("storedMode");
        QTest::addColumn<QByteArray>("storedUuid");
        // 5 + 595 = 600 units, all outside ASCII after the prefix, so a store that kept one byte
        // per character would fail.
        const QString longPath = QStringLiteral("/lib/") + QString(595, QChar(0x4e2d));
        QTest::newRow("600-unit path is cut to 511")
            << longPath << 5 << QStringLiteral("6f1c2d3e-4a5b-4c6d-8e7f-0123456789ab") << longPath.left(511) << 5
            << QByteArray::fromHex("6f1c2d3e4a5b4c6d8e7f0123456789ab");
        // 511 units are the most that fit, as the last of the 512 is kept for the closing zero.
        // 127 is likewise the highest mode kept here, and a missing uuid is stored as 16 zero
        // bytes.
        QTest::newRow("511-unit path is kept") << longPath.left(511) << 127 << QString() << longPath.left(511) << 127
                                               << QByteArray(16, '\0');
        QTest::newRow("mode 128 is written as 0")
            << QStringLiteral("a") << 128 << QStringLiteral("not a uuid") << QStringLiteral("a") << 0 << QByteArray(16, '\0');
    }
    void entryFields()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, uuid);
        QFETCH(QString, storedPath);
        QFETCH(int, storedMode);
        QFETCH(QByteArray, storedUuid);
        CFixturesLink *fixtures = controller->fixtures();
        QVERIFY(fixtures->addFixture(path, 1023, mode, uuid, -123456, 654321));
        QVERIFY(fixtures->commit());

        CFixturesLink::Segment reader(nullptr);
        // The first entry begins 8 bytes into the record; the offsets below count from there.
        const char *entry = reinterpret_cast<const char *>(reader.read()) + 8;
        QCOMPARE(at<quint64>(entry, 0), quint64(0));
        QCOMPARE(at<qint32>(entry, 8), 1023);
        QCOMPARE(at<qint32>(entry, 12), storedMode);
        QString text;
        // Ends at the closing zero, or after 512 units if there is none, so a broken path cannot
        // lead the loop into the next fields.
        for (int i = 0; i < 512 && at<quint16>(entry, 16 + 2 * size_t(i)) != 0; ++i)
            text += QChar(at<quint16>(entry, 16 + 2 * size_t(i)));
        QCOMPARE(text, storedPath);
        // The last unit sits at 16 + 2 * 511 = 1038, right before the field at 1040. It must be
        // zero even for a path that was cut.
        QCOMPARE(at<quint16>(entry, 16 + 2 * 511), quint16(0));
        QCOMPARE(at<qint32>(entry, 1040), -123456);
        QCOMPARE(at<qint32>(entry, 1044), 654321);
        QCOMPARE(int(at<quint8>(entry, 1048)), 1);
        // Follows the single byte at 1048 without a gap, and is therefore not aligned. The bytes
        // stand in the order of the uuid's text, not swapped by field.
        QCOMPARE(QByteArray(entry + 1049, 16), storedUuid);
    }

    void beams_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<quint32>("published");
        QTest::newRow("no beams") << 0 << true << 0u;
        QTest::newRow("255 beams") << 255 << true << 255u;
        // The call reports failure, yet the fixture is still published, with no beams: the entry
        // count checked below is 1 in this row too.
        QTest::newRow("256 beams") << 256 << false << 0u;
    }
    void beams()
    {
        QFETCH(int, beams);
        QFETCH(bool, accepted);
        QFETCH(quint32, published);
        QVector<SBeamPos> list;
        for (int b = 0; b < beams; ++b)
            list.append({b, b * 0.5f, -b * 0.25f});
        CFixturesPosLink *positions = controller->fixturesPos();
        QCOMPARE(positions->addFixture(uuidText(1), 11, 22, list), accepted);
        QVERIFY(positions->commit());

        CFixturesPosLink::Segment reader(nullptr);
        const char *record = reinterpret_cast<const char *>(reader.read());
        QCOMPARE(at<quint32>(record, 0), 1u);
        const char *entry = record + 8;
        QCOMPARE(at<qint32>(entry, 8), 11);
        QCOMPARE(at<qint32>(entry, 12), 22);
        QCOMPARE(at<quint32>(entry, 16), published);
        if (published > 0) {
            const int b = int(published) - 1;
            // Beams begin at 20 and take 12 bytes each. The last of 255 starts at 20 + 12 * 254 =
            // 3068 and ends at 3080, where the uuid begins, so the uuid's place does not depend on
            // how many beams are used.
            const size_t last = 20 + 12 * size_t(b);
            QCOMPARE(at<qint32>(entry, last), b);
            QCOMPARE(at<float>(entry, last + 4), b * 0.5f);
            QCOMPARE(at<float>(entry, last + 8), -b * 0.25f);
        }
        QCOMPARE(QByteArray(entry + 3080, 16), QByteArray::fromHex("00000001000040008000000000000000"));
    }

    void refusedOnVisualizer()
    {
        // Lives beside the controller from init() in the same process, so the refusal comes from
        // its own role and not from a missing segment.
        CZov3E2 visualizer(0, QString(), QString());
        QVERIFY(!visualizer.fixtures()->addFixture(QStringLiteral("p.fpx2"), 0, 0, uuidText(0), 0, 0));
        QVERIFY(!visualizer.fixturesPos()->addFixture(uuidText(0), 0, 0, {}));
        QVERIFY(!visualizer.fixtures()->commit());
        QVERIFY(!visualizer.fixturesPos()->commit());
    }

    // Counts beyond their arrays, written by a faulty or hostile peer, are
    // brought back before anyone walks the entries.
    void peerCountsClamped()
    {
        CFixturesLink::Segment fixturesWriter(nullptr);
        CFixturesPosLink::Segment positionsWriter(nullptr);
        QVERIFY(fixturesWriter.update([](SFixtures &f) {
            f.count = 5000;
            // Fills the whole path and leaves no closing zero, so text() has to stop by itself, at
            // 511 units.
            std::memset(f.entries[0].profilePath.bytes, 0x41, sizeof(f.entries[0].profilePath.bytes));
            return true;
        }));
        QVERIFY(positionsWriter.update([](SFixturesPos &p) {
            // As a signed number this would be -1, so a check for too large a count made after
            // conversion to int would let it through.
            p.count = 0xffffffffu;
            p.entries[0].beamCount = 1000;
            return true;
        }));
        CZov3E2 visualizer(0, QString(), QString());
        // One poll by hand, as the polling thread is switched off, before the lists are looked at.
        visualizer.settings()->poll();
        QCOMPARE(visualizer.fixtures()->count(), 1024);
        QCOMPARE(visualizer.fixturesPos()->count(), 1024);
        // The beam count inside an entry needs its own limit: 1000 beams would run from offset 20
        // far beyond the 255 places and into the entries that follow.
        QCOMPARE(visualizer.fixturesPos()->entries()[0].beamCount, 255u);
        QCOMPARE(visualizer.fixtures()->entries()[0].profilePath.text().size(), 511);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCFixturesLink)
#include "tst_CFixturesLink.moc"
