/*
 * Checks from outside a device that keeps its content in chunks of up to 100000 bytes: what is
 * written must read back byte for byte, whatever the block sizes and positions. The tests fill a
 * buffer from a source array, move the position, then compare data, position, size and chunk
 * lengths with values worked out from that array. The buffer is local to each test, so no content
 * passes from one to the next. QtTest runs a slot once for each row that its _data partner adds.
 */
#include <QtTest>
#include <QTextCodec>
#include <QXmlStreamReader>

#include "QVexFileBuffer.h"
#include "ZenTestMain.h"

namespace {

// Bytes that differ from their neighbours and repeat only every 251 bytes,
// so a chunk stitched in the wrong place shows.
QByteArray pattern(int n)
{
    QByteArray bytes(n, Qt::Uninitialized);
    // The i / 251 term shifts each run of 251 by one: byte 0 is 0, but byte 251 is (1757 + 1) %
    // 251 = 1. The whole sequence recurs only after 251 * 251 = 63001 bytes, and 100000 is no
    // multiple of that, so two swapped chunks differ as well.
    for (int i = 0; i < n; ++i)
        bytes[i] = char((i * 7 + i / 251) % 251);
    return bytes;
}

// Reports the bytes held in each chunk, not its capacity; a buffer without chunks gives an empty
// list.
QList<int> chunkLengths(const QVexFileBuffer &buffer)
{
    QList<int> lengths;
    for (int i = 0; i < buffer.chunkCount(); ++i)
        lengths << buffer.chunkLength(i);
    return lengths;
}

} // namespace

class tst_QVexFileBuffer : public QObject
{
    Q_OBJECT
private slots:
    void sequentialWritesFillChunks_data();
    void sequentialWritesFillChunks();
    void readsAcrossChunks_data();
    void readsAcrossChunks();
    void readPastTheEndZeroFills();
    void seekClamps_data();
    void seekClamps();
    void overwriteAcrossChunkBoundary();
    void closeAndOpenKeepContent();
    void xmlReaderReadsAcrossChunks();
    void impossibleSizeFailsAndKeepsState();
    void localeCodecIsUtf8();
};

void tst_QVexFileBuffer::sequentialWritesFillChunks_data()
{
    QTest::addColumn<QList<int>>("blocks");
    QTest::addColumn<QList<int>>("chunks");

    QTest::newRow("50 then 30") << QList<int>{50, 30} << QList<int>{80};
    QList<int> tenThousands;
    for (int i = 0; i < 10; ++i)
        tenThousands << 10000;
    tenThousands << 10;
    // Ten blocks fill the first chunk to its last byte, so the final 10 bytes must open a second
    // one.
    QTest::newRow("100010 in 10000-byte blocks") << tenThousands << QList<int>{100000, 10};
    QTest::newRow("exactly one chunk") << QList<int>{100000} << QList<int>{100000};
    QTest::newRow("one past a chunk in one write") << QList<int>{100001} << QList<int>{100000, 1};
    // The second write splits into 30000 and 40000 bytes, the third into 60000 and 10000, which
    // leaves two full chunks and one of 10000.
    QTest::newRow("three blocks over three chunks") << QList<int>{70000, 70000, 70000}
                                                    << QList<int>{100000, 100000, 10000};
}

void tst_QVexFileBuffer::sequentialWritesFillChunks()
{
    QFETCH(QList<int>, blocks);
    QFETCH(QList<int>, chunks);

    int total = 0;
    for (int b : blocks)
        total += b;
    const QByteArray source = pattern(total);

    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    int offset = 0;
    for (int b : blocks) {
        QCOMPARE(buffer.write(source.constData() + offset, b), qint64(b));
        offset += b;
    }
    QCOMPARE(chunkLengths(buffer), chunks);
    QCOMPARE(buffer.size(), qint64(total));
    QCOMPARE(buffer.pos(), qint64(total));
    QVERIFY(buffer.atEnd());

    // The writes leave the position at the end, where readAll() would return nothing.
    QVERIFY(buffer.seek(0));
    QCOMPARE(buffer.readAll(), source);
    QVERIFY(buffer.atEnd());
}

void tst_QVexFileBuffer::readsAcrossChunks_data()
{
    QTest::addColumn<qint64>("from");
    QTest::addColumn<int>("length");

    QTest::newRow("inside the first chunk") << qint64(10) << 100;
    QTest::newRow("over the first boundary") << qint64(99990) << 20;
    QTest::newRow("a whole chunk from the middle") << qint64(50000) << 100000;
    // Takes the last byte of the first chunk, all 100000 of the second and the first byte of the
    // third: 1 + 100000 + 1.
    QTest::newRow("over two boundaries") << qint64(99999) << 100002;
    QTest::newRow("the last bytes") << qint64(249990) << 10;
}

void tst_QVexFileBuffer::readsAcrossChunks()
{
    QFETCH(qint64, from);
    QFETCH(int, length);

    const QByteArray source = pattern(250000);
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    // 10000 divides both the chunk size and the total, so no block straddles a chunk here and the
    // split is left to the read under test.
    for (int at = 0; at < source.size(); at += 10000)
        QCOMPARE(buffer.write(source.mid(at, 10000)), qint64(10000));

    QVERIFY(buffer.seek(from));
    QCOMPARE(buffer.read(length), source.mid(int(from), length));
    QCOMPARE(buffer.pos(), from + length);
    // The device's own bookkeeping must agree, or the next read lands elsewhere.
    QCOMPARE(buffer.read(1), source.mid(int(from) + length, 1));
}

void tst_QVexFileBuffer::readPastTheEndZeroFills()
{
    const QByteArray source = pattern(300);
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    buffer.write(source);
    QVERIFY(buffer.seek(200));

    // Filled with 0xAA so that a zero after the first 100 bytes can only have been put there by
    // read(): of 4096 bytes asked for, 100 are data and 3996 are cleared.
    QByteArray target(4096, char(0xAA));
    QCOMPARE(buffer.read(target.data(), target.size()), qint64(100));
    QCOMPARE(target.left(100), source.mid(200));
    QCOMPARE(target.mid(100), QByteArray(3996, '\0'));
    QCOMPARE(buffer.pos(), qint64(300));
    QVERIFY(buffer.atEnd());
    // A read at the end reports 0 bytes, not the -1 of an error.
    QCOMPARE(buffer.read(target.data(), 10), qint64(0));
}

void tst_QVexFileBuffer::seekClamps_data()
{
    QTest::addColumn<qint64>("request");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<bool>("result");

    QTest::newRow("before the start") << qint64(-5) << qint64(0) << false;
    QTest::newRow("start") << qint64(0) << qint64(0) << true;
    QTest::newRow("inside") << qint64(123) << qint64(123) << true;
    QTest::newRow("the end") << qint64(200) << qint64(200) << true;
    // A request outside the content returns false but still moves to the nearer end: -5 goes to 0
    // and 1000 goes to 200.
    QTest::newRow("past the end") << qint64(1000) << qint64(200) << false;
}

void tst_QVexFileBuffer::seekClamps()
{
    QFETCH(qint64, request);
    QFETCH(qint64, position);
    QFETCH(bool, result);

    const QByteArray source = pattern(200);
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    buffer.write(source);
    // Starts away from both ends, so a refused seek that left the position alone would read 77 and
    // not pass for a clamped one.
    buffer.seek(77);

    QCOMPARE(buffer.seek(request), result);
    QCOMPARE(buffer.pos(), position);
    QCOMPARE(buffer.readAll(), source.mid(int(position)));
}

void tst_QVexFileBuffer::overwriteAcrossChunkBoundary()
{
    QByteArray expected = pattern(150000);
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    buffer.write(expected);

    const QByteArray patch(30, 'x');
    // 30 bytes from 99985 end before 100015, so 15 fall in each chunk. Overwriting must change
    // neither the chunk lengths nor the size.
    QVERIFY(buffer.seek(99985));
    QCOMPARE(buffer.write(patch), qint64(30));
    expected.replace(99985, 30, patch);

    QCOMPARE(chunkLengths(buffer), (QList<int>{100000, 50000}));
    QCOMPARE(buffer.size(), qint64(150000));
    QVERIFY(buffer.seek(0));
    QCOMPARE(buffer.readAll(), expected);
}

void tst_QVexFileBuffer::closeAndOpenKeepContent()
{
    const QByteArray source = pattern(120000);
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    buffer.write(source);
    buffer.close();
    QCOMPARE(buffer.pos(), qint64(0));
    // A closed buffer refuses to rewind, though its content stays for the next open().
    QVERIFY(!buffer.reset());

    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(buffer.pos(), qint64(0));
    QCOMPARE(buffer.readAll(), source);
    QVERIFY(buffer.reset());
    QCOMPARE(buffer.read(5), source.left(5));
}

void tst_QVexFileBuffer::xmlReaderReadsAcrossChunks()
{
    // A document of some 300 kB whose element names straddle chunk ends.
    QByteArray document("<ROOT>");
    int count = 0;
    while (document.size() < 300000) {
        // The accented letters take two bytes each in UTF-8, so a border between chunks or reads
        // may fall inside a character.
        document += "<ITEM NAME=\"n" + QByteArray::number(count) + "\" TEXT=\"\xc3\xa9t\xc3\xa9\"/>";
        ++count;
    }
    document += "</ROOT>";

    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    for (int at = 0; at < document.size(); at += 10000)
        buffer.write(document.mid(at, 10000));
    QVERIFY(buffer.seek(0));

    QXmlStreamReader reader(&buffer);
    int seen = 0;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("ITEM")) {
            // The running count is also the number expected in NAME, so a lost, doubled or
            // misplaced element fails at that element.
            QCOMPARE(reader.attributes().value(QLatin1String("NAME")).toString(), QStringLiteral("n%1").arg(seen));
            QCOMPARE(reader.attributes().value(QLatin1String("TEXT")).toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
            ++seen;
        }
    }
    // atEnd() also turns true on a parse error, so the loop ending does not prove that the
    // document was read through.
    QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
    QCOMPARE(seen, count);
}

void tst_QVexFileBuffer::impossibleSizeFailsAndKeepsState()
{
    QVexFileBuffer buffer;
    QVERIFY(buffer.open(QIODevice::ReadWrite));
    buffer.write(pattern(80));

    // Must stand before the call. The text has to match exactly, with 1 << 50 written out, and the
    // test fails if the message never comes.
    QTest::ignoreMessage(QtDebugMsg, "ERROR in QVexFileBuffer: calling setBufferSize(1125899906842624)");
    QVERIFY(!buffer.setBufferSize(qint64(1) << 50));
    QCOMPARE(buffer.size(), qint64(80));
    QCOMPARE(chunkLengths(buffer), QList<int>{80});
    QVERIFY(buffer.seek(0));
    QCOMPARE(buffer.readAll(), pattern(80));

    // Size 0 is valid, unlike the refused one: it succeeds and drops the chunks altogether.
    QVERIFY(buffer.setBufferSize(0));
    QCOMPARE(buffer.chunkCount(), 0);
    QCOMPARE(buffer.size(), qint64(0));
}

void tst_QVexFileBuffer::localeCodecIsUtf8()
{
    QVexFileBuffer buffer;
    QCOMPARE(QTextCodec::codecForLocale()->name(), QByteArray("UTF-8"));
    // fromLocal8Bit() decodes through the locale codec: as UTF-8 the two bytes become the single
    // character U+00E9, where a one-byte codec would give two.
    QCOMPARE(QString::fromLocal8Bit("\xc3\xa9"), QString(QChar(0xe9)));
}

ZEN_TEST_GUILESS_MAIN(tst_QVexFileBuffer)
#include "tst_QVexFileBuffer.moc"
