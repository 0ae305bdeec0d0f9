/*
 * Tests how DMX levels pass through the shared segment from a controller, a CZov3E2 made with 7,
 * to a visualizer, one made with 0. The tests attach a Segment of their own as the other side; its
 * read() reports whether something was written since it last looked, and its stamp shows the same.
 * The levels hold 40 universes of 512 bytes, and highWaterMark is the end of the part in use.
 * Controller, visualizer and Segment must all be gone when a test function returns, since the
 * segment may not outlive it.
 */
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
        // The suffix goes into the segment names, so it has to be set before the first segment is
        // opened.
        useOwnSegments();
        CZov3E2::setPollingThreadEnabled(false);
    }
    // Runs after each row. A handle still attached would keep the segment alive, and its levels
    // and mark would leak into the next row.
    void cleanup() { QVERIFY(!segmentExists("Zov3E2_DMX")); }

    void sendUniverse_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("written");
        QTest::newRow("first universe") << 0 << 512 << true << true;
        // 39 * 512 + 512 = 20480, exactly the end of the levels. One byte more, as in the row with
        // 513 bytes, must be refused.
        QTest::newRow("universe 39 ends at 20480") << 39 << 512 << true << true;
        QTest::newRow("short universe") << 5 << 100 << true << true;
        QTest::newRow("universe 40") << 40 << 512 << false << false;
        QTest::newRow("universe 40 one byte") << 40 << 1 << false << false;
        QTest::newRow("513 bytes") << 0 << 513 << false << false;
        QTest::newRow("513 bytes at 39") << 39 << 513 << false << false;
        QTest::newRow("negative universe") << -1 << 10 << false << false;
        // An empty buffer counts as success but writes nothing, even for universe 40, whose start
        // already lies past the levels.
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
        // Takes in the segment as the controller set it up, so that a change seen later can only
        // come from sendUniverse().
        QVERIFY(other.read());

        QByteArray buffer(length, '\0');
        // The top bit is set in every byte, so none is zero. Counting the zeros below then shows
        // that nothing outside the universe was touched.
        for (int i = 0; i < length; ++i)
            buffer[i] = char(0x80 | (i % 97));
        QCOMPARE(controller->dmxData()->sendUniverse(buffer, universe), accepted);

        // Starts as true, so a row without a write passes only if read() clears it.
        bool changed = true;
        const SDmxData *seen = other.read(&changed);
        QVERIFY(seen);
        QCOMPARE(changed, written);
        // Universe 5 with 100 bytes ends at 5 * 512 + 100 = 2660. Without a write the mark stays
        // at 0.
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

    // Universe 2 ends at 3 * 512 = 1536. The later, shorter send to universe 0 ends at 10 and must
    // not pull the mark back, or a reader would miss universe 2.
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
        // The count copied is the smallest of mark, capacity and 20480, and 0 for a capacity below
        // zero. A mark of 1536 with room for 100 gives 100; a negative capacity must not turn into
        // a huge unsigned one.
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
        // Opened before the visualizer and kept until the end, so the segment and the mark written
        // here are there when the visualizer attaches.
        CDmxDataLink::Segment writer(nullptr);
        QVERIFY(writer.update([mark](SDmxData &d) {
            // Neighbouring bytes differ by 31 and the pattern repeats only after 256, so a copy
            // shifted by a few bytes would show.
            for (int i = 0; i < int(sizeof(d.levels)); ++i)
                d.levels[i] = quint8(i * 31 + 1);
            d.highWaterMark = mark;
            return true;
        }));

        CZov3E2 visualizer(0, QString(), QString());
        // 16 bytes longer than the largest capacity, and filled with a marker to show writes past
        // the end.
        std::vector<quint8> destination(30000 + 16, 0xee);
        // A value that no row expects, so copyTo() has to set it even when it copies nothing.
        quint32 reported = 12345;
        QVERIFY(visualizer.dmxData()->copyTo(destination.data(), capacity, &reported));
        QCOMPARE(reported, copied);
        for (quint32 i = 0; i < copied; ++i)
            QCOMPARE(destination[i], quint8(i * 31 + 1));
        // The first byte after the copy must still be the marker. The pattern would have 1 at
        // index 0 or 1536 and 29 at index 100, so one byte too many is noticed.
        QCOMPARE(destination[copied], quint8(0xee));
        QCOMPARE(destination.back(), quint8(0xee));
    }

    // A universe sent again as it stands is not written; whatever differs
    // from what the segment holds is, so the reader sees every change.
    void resendWritesOnlyChanges_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("otherWriter");
        QTest::addColumn<bool>("written");
        QByteArray frame(512, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 7 + 3);
        QByteArray lastByte = frame;
        lastByte[511] = char(lastByte[511] + 1);
        QByteArray firstByte = frame;
        firstByte[0] = char(firstByte[0] + 1);
        QTest::newRow("same frame") << 4 << frame << false << false;
        QTest::newRow("same frame, last universe") << 39 << frame << false << false;
        // Together with the next row this covers both ends of the universe: a comparison that left
        // out byte 0 or byte 511 would fail one of them.
        QTest::newRow("first byte changed") << 4 << firstByte << false << true;
        QTest::newRow("last byte changed") << 4 << lastByte << false << true;
        // The first 100 bytes match and the mark already stands at 4 * 512 + 512 = 2560, beyond
        // the new end, so nothing is left to write.
        QTest::newRow("shorter frame of the same bytes") << 4 << frame.left(100) << false << false;
        // Zeros match a segment never written, but the mark must still move.
        QTest::newRow("dark universe never sent") << 5 << QByteArray(512, '\0') << false << true;
        // The link has to compare with what the segment holds now. Compared with its own last
        // frame, this send would look unchanged and the universe would stay dark.
        QTest::newRow("same frame after another writer") << 4 << frame << true << true;
    }
    void resendWritesOnlyChanges()
    {
        QFETCH(int, universe);
        QFETCH(QByteArray, second);
        QFETCH(bool, otherWriter);
        QFETCH(bool, written);
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        QByteArray frame(512, '\0');
        for (int i = 0; i < frame.size(); ++i)
            frame[i] = char(i * 7 + 3);
        CDmxDataLink *link = controller->dmxData();
        // The row for universe 5 sends universe 4 first, so 5 is still all zeros and the mark is
        // 2560. Sending zeros to 5 must then raise the mark to 3072.
        QVERIFY(link->sendUniverse(frame, universe == 5 ? 4 : universe));
        CDmxDataLink::Segment other(nullptr);
        QVERIFY(other.read());
        if (otherWriter) {
            // Another writer darkens the universe behind the link's back.
            QVERIFY(other.update([universe](SDmxData &d) {
                std::memset(d.levels + universe * 512, 0, 512);
                return true;
            }));
        }
        // Taken after the other writer's update, so that its write is not counted as one made by
        // the second send.
        const qint64 before = other.local()->stamp;

        QVERIFY(link->sendUniverse(second, universe));
        // Starts as the opposite of what is expected, so read() has to set it either way.
        bool changed = !written;
        const SDmxData *seen = other.read(&changed);
        QVERIFY(seen);
        QCOMPARE(changed, written);
        QCOMPARE(seen->stamp != before, written);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(seen->levels) + universe * 512, second.size()), second);
        // Not an equality: the shorter frame ends at 4 * 512 + 100 = 2148 while the mark stays at
        // 2560.
        QVERIFY(seen->highWaterMark >= quint32(universe * 512 + second.size()));
        controller.reset();
    }

    // A whole frame in one write: the reader finds the bytes and the mark
    // that one call per universe would leave, and no write at all when the
    // frame stands still.
    void sendUniversesWritesTheFrameOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("changedUniverse");
        QTest::addColumn<int>("shortUniverse");
        QTest::addColumn<bool>("otherWriter");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("written");
        QTest::newRow("frame standing still") << 40 << -1 << -1 << false << true << false;
        QTest::newRow("one universe of 40 changed") << 40 << 17 << -1 << false << true << true;
        QTest::newRow("last universe changed") << 40 << 39 << -1 << false << true << true;
        // 20 universes go out first and 40 after them. The first 20 are unchanged, but the rest
        // and the mark, from 10240 to 20480, are new.
        QTest::newRow("more universes than before") << 40 << -1 << -1 << false << true << true;
        QTest::newRow("short last buffer, still") << 12 << -1 << 11 << false << true << false;
        // Universe 6 is empty and is passed over, while the change in universe 3 is still written
        // and the mark reaches the end of universe 11, 6144.
        QTest::newRow("empty buffer in the middle") << 12 << 3 << 6 << false << true << true;
        QTest::newRow("still, after another writer") << 40 << -1 << -1 << true << true << true;
        // One universe too many refuses the whole call. The change in universe 2 is there to
        // reveal a partial write.
        QTest::newRow("41 universes") << 41 << 2 << -1 << false << false << false;
    }
    void sendUniversesWritesTheFrameOnce()
    {
        QFETCH(int, count);
        QFETCH(int, changedUniverse);
        QFETCH(int, shortUniverse);
        QFETCH(bool, otherWriter);
        QFETCH(bool, accepted);
        QFETCH(bool, written);
        // Recognised by the start of the row's name, so renaming that row changes what the test
        // does.
        const bool grows = QByteArray(QTest::currentDataTag()).startsWith("more");
        // 41 buffers, one more than the segment holds, for the row that is refused.
        QVector<QByteArray> frame(41);
        for (int u = 0; u < frame.size(); ++u) {
            frame[u] = QByteArray(512, char(u + 1));
            // One odd byte at a different place in each universe, so that a shift within a
            // universe shows as well as a mix-up between two.
            frame[u][u] = char(0xf0);
        }
        if (shortUniverse == 6)
            frame[6].clear();
        else if (shortUniverse >= 0)
            frame[shortUniverse].truncate(100);

        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        CDmxDataLink *link = controller->dmxData();
        // At most 40 here, so that the refused row has a valid earlier frame to keep.
        QVERIFY(link->sendUniverses(frame, grows ? 20 : qMin(count, 40)));
        CDmxDataLink::Segment other(nullptr);
        QVERIFY(other.read());
        if (otherWriter) {
            QVERIFY(other.update([](SDmxData &d) {
                std::memset(d.levels + 5 * 512, 0, 512);
                return true;
            }));
        }
        const qint64 before = other.local()->stamp;

        // Byte 100 must exist, so the changed universe may not be the one cut to 100 bytes.
        if (changedUniverse >= 0)
            frame[changedUniverse][100] = char(frame[changedUniverse][100] + 1);
        QCOMPARE(link->sendUniverses(frame, count), accepted);
        bool changed = !written;
        const SDmxData *seen = other.read(&changed);
        QVERIFY(seen);
        QCOMPARE(changed, written);
        QCOMPARE(seen->stamp != before, written);
        if (!accepted) {
            // Refused whole: the segment keeps the frame sent before.
            count = 40;
            // The change was never written, so it is taken back before the comparison with the
            // segment.
            frame[changedUniverse][100] = char(frame[changedUniverse][100] - 1);
        }
        quint32 mark = 0;
        for (int u = 0; u < count; ++u) {
            const QByteArray levels(reinterpret_cast<const char *>(seen->levels) + u * 512, frame[u].size());
            QCOMPARE(levels, frame[u].left(512));
            // An empty buffer leaves the mark alone, so the last buffer with data decides: a short
            // universe 11 gives 11 * 512 + 100 = 5732.
            if (!frame[u].isEmpty())
                mark = quint32(u * 512 + frame[u].size());
        }
        QCOMPARE(seen->highWaterMark, mark);
        controller.reset();
    }

    void releaseLeavesDarkFrame()
    {
        auto controller = std::make_unique<CZov3E2>(7, QString(), QString());
        for (int u = 0; u < 40; ++u)
            QVERIFY(controller->dmxData()->sendUniverse(QByteArray(512, char(0xff)), u));
        // Stays attached while the controller goes away; otherwise the segment would vanish with
        // it and the last frame could not be read.
        CDmxDataLink::Segment other(nullptr);
        QCOMPARE(other.read()->highWaterMark, 20480u);
        const qint64 before = other.local()->stamp;

        // Destroying the controller must itself write zeros and a mark of 0, so that a visualizer
        // still running does not keep the last look lit.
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
        // Made and destroyed at once. Unlike a controller, a visualizer must not darken the frame
        // on its way out, as it belongs to the other side.
        delete new CZov3E2(0, QString(), QString());
        bool changed = true;
        QCOMPARE(int(writer.read(&changed)->levels[0]), 200);
        // The writer's own update does not count as a change either, so true here would mean that
        // the visualizer wrote.
        QVERIFY(!changed);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCDmxDataLink)
#include "tst_CDmxDataLink.moc"
