/*
 * Checks two ways of reading zlib data under a size limit. deflateSyncFlush and inflateSyncFlush
 * form a pair whose stream is flushed but not finished, and Python's zlib confirms that another
 * reader can take it. uncompressBounded and its appending form read what qCompress writes, a
 * four-byte length followed by a finished stream. Damaged, cut and oversized input is fed to both.
 */
#include "VexZlib.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

class tst_VexZlib : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void pythonReadsTheUnfinishedStream();
    void damageAndLimits();
    void qCompressFormatWithinALimit_data();
    void qCompressFormatWithinALimit();
};

void tst_VexZlib::roundTrip_data()
{
    QTest::addColumn<QByteArray>("data");

    // Pseudo-random bytes hardly compress, so the packed form stays about as long as the input.
    // The zeros below are the opposite case, a long input with a tiny packed form.
    QByteArray noise;
    quint32 seed = 7;
    for (int i = 0; i < 100000; ++i) {
        seed = seed * 1103515245u + 12345u;
        noise.append(char(seed >> 24));
    }
    QTest::newRow("one byte") << QByteArray(1, '\x80');
    QTest::newRow("zeros") << QByteArray(70000, '\0');
    QTest::newRow("noise past one output piece") << noise;
}

void tst_VexZlib::roundTrip()
{
    QFETCH(QByteArray, data);
    const QByteArray packed = deflateSyncFlush(data);
    // Never finished: the stream stops after the sync-flush marker.
    QVERIFY(packed.endsWith(QByteArray("\x00\x00\xff\xff", 4)));
    QByteArray back;
    // The limit is inclusive: output of exactly this size is accepted, and with one byte less the
    // call below must fail.
    QVERIFY(inflateSyncFlush(packed, &back, data.size()));
    QCOMPARE(back, data);
    QVERIFY(!inflateSyncFlush(packed, &back, data.size() - 1));
}

void tst_VexZlib::pythonReadsTheUnfinishedStream()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 not available");
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data.append(char(i * 7));
    QProcess proc;
    // Data travels as hex in both directions, so text handling on stdin and stdout cannot alter
    // it. The script's assert makes the exit code non-zero if the stream turns out to have an end
    // marker.
    proc.start(python, {QStringLiteral("-c"),
                        QStringLiteral("import sys, zlib\n"
                                       "d = zlib.decompressobj()\n"
                                       "sys.stdout.write(d.decompress(bytes.fromhex(sys.stdin.read())).hex())\n"
                                       "assert not d.eof\n")});
    QVERIFY(proc.waitForStarted());
    proc.write(deflateSyncFlush(data).toHex());
    proc.closeWriteChannel();
    QVERIFY(proc.waitForFinished(30000));
    QCOMPARE(proc.exitCode(), 0);
    QCOMPARE(QByteArray::fromHex(proc.readAllStandardOutput()), data);
}

void tst_VexZlib::damageAndLimits()
{
    QByteArray out;
    // Empty input counts as success with empty output, unlike bytes that are no zlib stream.
    QVERIFY(inflateSyncFlush(QByteArray(), &out, 10));
    QVERIFY(out.isEmpty());
    QVERIFY(!inflateSyncFlush(QByteArray("not zlib at all"), &out, 1000));
    const QByteArray packed = deflateSyncFlush(QByteArray(3000, 'x'));
    // A stream cut anywhere gives what it can and never loops.
    for (int cut = 1; cut < packed.size(); ++cut)
        inflateSyncFlush(packed.left(cut), &out, 100000);
    QByteArray flipped = packed;
    // Index 2 is the first byte after the two-byte zlib header, so the damage hits the compressed
    // data. What comes out is left open, and the call only has to return.
    flipped[2] = char(flipped.at(2) ^ 0x55);
    inflateSyncFlush(flipped, &out, 100000);
}

// A claimed length is not trusted: only what the stream holds counts, and
// the limit and a stream that does not end both give nothing.
void tst_VexZlib::qCompressFormatWithinALimit_data()
{
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray text = QByteArray("<PATCH NBFIXTURE=\"2\"/>").repeated(300);
    const QByteArray packed = qCompress(text);
    // Only the four length bytes are replaced and the stream behind them stays whole, so the text
    // must still come back.
    QByteArray claimsTwoGigabytes = packed;
    claimsTwoGigabytes.replace(0, 4, QByteArray("\x7f\xff\xff\x00", 4));
    QByteArray claimsTooLittle = packed;
    claimsTooLittle.replace(0, 4, QByteArray("\x00\x00\x00\x01", 4));

    QTest::newRow("as written") << packed << text.size() << text;
    QTest::newRow("a length of 2 GB") << claimsTwoGigabytes << text.size() << text;
    QTest::newRow("a length too small") << claimsTooLittle << text.size() << text;
    QTest::newRow("one byte past the limit") << packed << text.size() - 1 << QByteArray();
    // A finished zlib stream ends in a four-byte checksum. Six bytes less takes that and the end
    // of the compressed data.
    QTest::newRow("cut short") << packed.left(packed.size() - 6) << text.size() << QByteArray();
    QTest::newRow("no stream") << QByteArray("\0\0\0\x05hello") << 100 << QByteArray();
    QTest::newRow("length only") << QByteArray(4, '\0') << 100 << QByteArray();
    QTest::newRow("empty") << QByteArray() << 100 << QByteArray();
    QTest::newRow("empty text") << qCompress(QByteArray()) << 100 << QByteArray();
}

void tst_VexZlib::qCompressFormatWithinALimit()
{
    QFETCH(QByteArray, packed);
    QFETCH(int, limit);
    QFETCH(QByteArray, expected);
    QCOMPARE(uncompressBounded(packed, limit), expected);
    // qUncompress knows no limit and would return the text in the row that is one byte over, so it
    // is a reference only where a result is expected.
    if (!expected.isEmpty())
        QCOMPARE(uncompressBounded(packed, limit), qUncompress(packed));

    // Behind bytes already there: the limit counts only what is inflated,
    // and a refusal leaves those bytes as they were.
    QByteArray appended("<head>");
    // The appending form is expected to return false when nothing is inflated, which includes the
    // row with an empty text.
    QCOMPARE(uncompressBoundedAppend(packed, limit, &appended, 7), !expected.isEmpty());
    QCOMPARE(appended, QByteArray("<head>") + expected);
}

ZEN_TEST_MAIN(tst_VexZlib)
#include "tst_VexZlib.moc"
