#include <QtTest>

#include "CDmxDataLink.h"
#include "CZov3E2.h"
#include "Zov3E2TestSupport.h"
#include "Zov3E2_SharedSettings.h"
#include "ZenTestMain.h"

#include <memory>

using zov3e2::SDmxData;

class TestCDmxDataLink : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        useOwnSegments();
        CZov3E2::setPollingThreadEnabled(false);
    }
    void cleanup() { QVERIFY(!segmentExists("Zov3E2_DMX")); }

    void sendUniverse_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("written");
        QTest::newRow("first universe") << 0 << 512 << true << true;
        QTest::newRow("universe 39 ends at 20480") << 39 << 512 << true << true;
        QTest::newRow("short universe") << 5 << 100 << true << true;
        QTest::newRow("universe 40") << 40 << 512 << false << false;
        QTest::newRow("universe 40 one byte") << 40 << 1 << false << false;
        QTest::newRow("513 bytes") << 0 << 513 << false << false;
        QTest::newRow("513 bytes at 39") << 39 << 513 << false << false;
        QTest::newRow("negative universe") << -1 << 10 << false << false;
        QTest::newRow("empty buffer") << 3 << 0 << true << false;
        QTest::newRow("empty buffer past the end") << 40 << 0 << true << false;
    }
    void sendUniverse()
    {
        QFETCH(int, universe);
        QFETCH(int, length);
        QFETCH(bool, accepted);
        QFETCH(bool, written);
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        CDmxDataLink::Segment other(nullptr);
        QVERIFY(other.read());

        QByteArray buffer(length, '\0');
        for (int i = 0; i < length; ++i)
            buffer[i] = char(0x80 | (i % 97));
        QCOMPARE(controller->dmxData()->sendUniverse(buffer, universe), accepted);

        bool changed = true;
        const SDmxData *seen = other.read(&changed);
        QVERIFY(seen);
        QCOMPARE(changed, written);
        const quint32 end = written ? quint32(universe * 512 + length) : 0u;
        QCOMPARE(seen->highWaterMark, end);
        const QByteArray levels(reinterpret_cast<const char *>(seen->levels), int(sizeof(seen->levels)));
        if (written) {
            QCOMPARE(levels.mid(universe * 512, length), buffer);
            QCOMPARE(levels.count('\0'), 20480 - length);
        } else {
            QCOMPARE(levels.count('\0'), 20480);
        }
        controller.reset();
    }

    void markKeepsLargestEnd()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        QVERIFY(controller->dmxData()->sendUniverse(QByteArray(512, char(1)), 2));
        QVERIFY(controller->dmxData()->sendUniverse(QByteArray(10, char(2)), 0));
        CDmxDataLink::Segment other(nullptr);
        QCOMPARE(other.read()->highWaterMark, 1536u);
        controller.reset();
    }

    // What the visualizer copies is bounded by the record and by its own
    // buffer, whatever mark the other side wrote.
    void copyToClamps_data()
    {
        QTest::addColumn<quint32>("mark");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<quint32>("copied");
        QTest::newRow("mark within both") << 1536u << 20480 << 1536u;
        QTest::newRow("small destination") << 1536u << 100 << 100u;
        QTest::newRow("mark past the levels") << 0xffffffffu << 30000 << 20480u;
        QTest::newRow("mark just past the levels") << 20481u << 20481 << 20480u;
        QTest::newRow("no room") << 512u << 0 << 0u;
        QTest::newRow("negative room") << 512u << -5 << 0u;
    }
    void copyToClamps()
    {
        QFETCH(quint32, mark);
        QFETCH(int, capacity);
        QFETCH(quint32, copied);
        CDmxDataLink::Segment writer(nullptr);
        QVERIFY(writer.update([mark](SDmxData &d) {
            for (int i = 0; i < int(sizeof(d.levels)); ++i)
                d.levels[i] = quint8(i * 31 + 1);
            d.highWaterMark = mark;
            return true;
        }));

        CZov3E2 visualizer(0, QString(), QString());
        std::vector<quint8> destination(30000 + 16, 0xee);
        quint32 reported = 12345;
        QVERIFY(visualizer.dmxData()->copyTo(destination.data(), capacity, &reported));
        QCOMPARE(reported, copied);
        for (quint32 i = 0; i < copied; ++i)
            QCOMPARE(destination[i], quint8(i * 31 + 1));
        QCOMPARE(destination[copied], quint8(0xee));
        QCOMPARE(destination.back(), quint8(0xee));
    }

    void releaseLeavesDarkFrame()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        for (int u = 0; u < 40; ++u)
            QVERIFY(controller->dmxData()->sendUniverse(QByteArray(512, char(0xff)), u));
        CDmxDataLink::Segment other(nullptr);
        QCOMPARE(other.read()->highWaterMark, 20480u);
        const qint64 before = other.local()->stamp;

        controller.reset();
        bool changed = false;
        const SDmxData *seen = other.read(&changed);
        QVERIFY(changed);
        QVERIFY(seen->stamp > before);
        QCOMPARE(seen->highWaterMark, 0u);
        const QByteArray levels(reinterpret_cast<const char *>(seen->levels), int(sizeof(seen->levels)));
        QCOMPARE(levels.count('\0'), 20480);
    }

    void visualizerLeavesFrameAlone()
    {
        CDmxDataLink::Segment writer(nullptr);
        QVERIFY(writer.update([](SDmxData &d) {
            d.levels[0] = 200;
            d.highWaterMark = 512;
            return true;
        }));
        delete new CZov3E2(0, QString(), QString());
        bool changed = true;
        QCOMPARE(int(writer.read(&changed)->levels[0]), 200);
        QVERIFY(!changed);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCDmxDataLink)
#include "tst_CDmxDataLink.moc"
