// OSC messages and bundles on the wire: bytes checked against liblo's encoder
// and by hand, reading back, and datagrams that lie about their lengths.
#include "QOscBundle.h"
#include "QOscMessage.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Gives a value as a type letter and its content, so that a row can state a whole message as one
// string. Four types are covered; the rest all read "?", so rows with other types can't be told
// apart by this text.
QString describe(const QOscValue &v)
{
    switch (v.type()) {
    case QOscValue::Blob: return QStringLiteral("b:") + QString::fromLatin1(v.toBlob().toHex());
    case QOscValue::Float32: return QStringLiteral("f:") + QString::number(double(v.toFloat()));
    case QOscValue::Int32: return QStringLiteral("i:") + QString::number(v.toInt32());
    case QOscValue::String: return QStringLiteral("s:") + v.toString();
    default: return QStringLiteral("?");
    }
}

// An empty address leaves a leading space, as in " i:1", and a message without arguments is just
// its address.
QString describe(const QOscMessage &m)
{
    QStringList parts{m.address()};
    for (const QOscValue &v : m)
        parts << describe(v);
    return parts.join(QLatin1Char(' '));
}

// Writes the high byte first, as OSC lengths are stored: 0x100 becomes 00 00 01 00.
QByteArray be32(quint32 v)
{
    QByteArray b(4, 0);
    qToBigEndian(v, reinterpret_cast<uchar *>(b.data()));
    return b;
}

// Builds a bundle without the writer under test, so the elements may be anything, also invalid or
// nested ones. The size 8 takes in the zero that ends "#bundle"; the time tag 1 means immediate.
// Around a message of 12 bytes the result has 16 + 4 + 12 = 32 bytes.
QByteArray bundleOf(const QList<QByteArray> &elements)
{
    QByteArray out = QByteArray("#bundle", 8) + QByteArray::fromHex("0000000000000001");
    for (const QByteArray &e : elements)
        out += be32(quint32(e.size())) + e;
    return out;
}

const QByteArray kA1 = QByteArray::fromHex("2f6100002c69000000000001"); // /a ,i 1
const QByteArray kB2 = QByteArray::fromHex("2f6200002c69000000000002"); // /b ,i 2
const QByteArray kC3 = QByteArray::fromHex("2f6300002c69000000000003"); // /c ,i 3

} // namespace

// Writing is checked against liblo's output and against bytes set out by hand. Reading starts from
// raw bytes, not from this library's own writer, so an error shared by both directions can't hide.
// Most reading tests turn the result into text with describe and compare that.
class TestQOscMessage : public QObject
{
    Q_OBJECT

private slots:
    void againstLiblo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QOscMessage>("message");

        QTest::newRow("/a i 1") << QStringList{"/a", "i", "1"} << (QOscMessage("/a") + QOscValue(1));
        QOscMessage foo("/foo");
        // The C++ type of each literal picks the type tag: 1.234f is written as f, while the plain
        // 1.0 in the row further down is a double and gives d.
        foo << QOscValue(1000) << QOscValue(-1) << QOscValue(QStringLiteral("hello")) << QOscValue(1.234f) << QOscValue(5.678f);
        QTest::newRow("osc 1.0 example") << QStringList{"/foo", "iisff", "1000", "-1", "hello", "1.234", "5.678"} << foo;
        QTest::newRow("int64") << QStringList{"/x", "h", "-1"} << (QOscMessage("/x") + QOscValue(qint64(-1)));
        QOscMessage many("/x");
        many << QOscValue(1.0) << QOscValue('A') << QOscValue::makeMidi(0x01, 0x90, 0x40, 0x64)
             << QOscValue::makeSymbol("sym") << QOscValue::makeTrue() << QOscValue::makeFalse()
             << QOscValue::makeNil() << QOscValue::makeInfinitum();
        QTest::newRow("dcmSTFNI") << QStringList{"/x", "dcmSTFNI", "1.0", "A", "01904064", "sym"} << many;
    }

    void againstLiblo()
    {
        QFETCH(QStringList, args);
        QFETCH(QOscMessage, message);
        if (QStandardPaths::findExecutable("oscsend").isEmpty())
            QSKIP("oscsend (liblo-tools) is not installed");

        QProcess oscsend;
        // With "-" in place of a host, oscsend writes the encoded message to its standard output
        // instead of sending it.
        oscsend.start("oscsend", QStringList{"-"} + args);
        QVERIFY(oscsend.waitForFinished(10000));
        QCOMPARE(oscsend.exitCode(), 0);
        const QByteArray liblo = oscsend.readAllStandardOutput();
        QVERIFY(!liblo.isEmpty());

        QCOMPARE(message.toByteArray().toHex(), liblo.toHex());

        // The other direction: liblo's bytes are parsed and compared with the message built here.
        // The sizes are compared before the loop, so at(i) stays in range for both.
        const QOscMessage back(liblo);
        QVERIFY(back.isValid());
        QCOMPARE(back.address(), message.address());
        QCOMPARE(back.size(), message.size());
        for (int i = 0; i < back.size(); ++i)
            QVERIFY2(back.at(i) == message.at(i), qPrintable(QString::number(i)));
    }

    void writtenBytes_data()
    {
        QTest::addColumn<QOscMessage>("message");
        QTest::addColumn<QByteArray>("hex");
        QTest::newRow("/a i 1") << (QOscMessage("/a") + QOscValue(1)) << QByteArray("2f6100002c69000000000001");
        // A string needs at least one zero at its end, so four characters don't fit into four
        // bytes and the address takes eight.
        QTest::newRow("/abc takes four zeros") << (QOscMessage("/abc") + QOscValue(1))
                                               << QByteArray("2f61626300000000" "2c690000" "00000001");
        // A message that is not valid is written as no bytes at all, not as a partial packet.
        QTest::newRow("no arguments: nothing") << QOscMessage("/a") << QByteArray();
        QTest::newRow("no address: nothing") << (QOscMessage() + QOscValue(1)) << QByteArray();
        QTest::newRow("bad pattern: nothing") << (QOscMessage("/a[") + QOscValue(1)) << QByteArray();
    }

    void writtenBytes()
    {
        QFETCH(QOscMessage, message);
        QFETCH(QByteArray, hex);
        QCOMPARE(message.toByteArray().toHex(), hex);
    }

    void reading_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("parsed");
        QTest::addColumn<bool>("valid");

        QTest::newRow("/x ,f") << QByteArray::fromHex("2f7800002c6600003f000000") << "/x f:0.5" << true;
        // The data splits into "/a", the tag string ",x" and six more bytes. As the size of an
        // unknown type can't be known, everything after the tag string is kept as one blob.
        QTest::newRow("unknown tag x: rest is one blob")
            << QByteArray::fromHex("2f6100002c78000001020304aabb") << "/a b:01020304aabb" << true;
        // The string "i" without a comma is skipped like a tag string, and the two bytes after it
        // become the blob.
        QTest::newRow("no comma: rest is one blob")
            << QByteArray::fromHex("2f610000690000000102") << "/a b:0102" << true;
        QTest::newRow("comma alone: no arguments") << QByteArray::fromHex("2f6100002c000000") << "/a" << false;
        // The address is dropped but the arguments are still read, which is why the expected text
        // starts with a space.
        QTest::newRow("unclosed class empties address")
            << QByteArray::fromHex("2f615b002c69000000000001") << " i:1" << false;
        // no type tag string at all: the (empty) rest is the one blob
        QTest::newRow("terminator missing at end") << QByteArray::fromHex("2f6162") << "/ab b:" << true;
        // cut short: the missing bytes read as zeros
        QTest::newRow("truncated float") << QByteArray::fromHex("2f6100002c6600003f80") << "/a f:1" << true;
        QTest::newRow("truncated int") << QByteArray::fromHex("2f6100002c690000") << "/a i:0" << true;
        QTest::newRow("two ints, second missing")
            << QByteArray::fromHex("2f6100002c69690000000007") << "/a i:7 i:0" << true;
        // a blob claiming about 2 GB takes only what the datagram holds
        QTest::newRow("blob claims 0x7FFFFFF0")
            << QByteArray::fromHex("2f6100002c6200007ffffff0deadbeef") << "/a b:deadbeef" << true;
        // ffffff00 is -256 as a signed number. The blob comes out empty, and the four bytes after
        // the length are not taken into it.
        QTest::newRow("blob claims negative")
            << QByteArray::fromHex("2f6100002c620000ffffff00deadbeef") << "/a b:" << true;
        // The string has no closing zero; it ends where the datagram does.
        QTest::newRow("string runs to the end") << QByteArray::fromHex("2f6100002c7300006869") << "/a s:hi" << true;
    }

    void reading()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, parsed);
        QFETCH(bool, valid);
        const QOscMessage m(data);
        QCOMPARE(describe(m), parsed);
        QCOMPARE(m.isValid(), valid);
    }

    void operators()
    {
        const QOscMessage a = QOscMessage("/a") + QOscValue(1);
        const QOscMessage b = QOscMessage("/b") + QOscValue(2);
        const QOscBundle ab = a + b;
        QVERIFY(ab.timeTag().isImmediate());
        QCOMPARE(ab.size(), 2);
        QCOMPARE(ab.at(1).address(), QStringLiteral("/b"));

        QOscBundle later;
        later.setTimeTag(QOscValue::makeTimeTag(100));
        later.append(b);
        // The left bundle comes first and its time tag is kept. later holds /b and ab holds /a and
        // /b, so the result is /b, /a, /b, with /b at 0 and 2.
        const QOscBundle joined = later + ab;
        QCOMPARE(joined.timeTag(), QOscValue::makeTimeTag(100));
        QCOMPARE(describe(joined.at(0)) + "|" + describe(joined.at(2)), QStringLiteral("/b i:2|/b i:2"));

        later.setTimeTag(QOscValue(5)); // not a time tag: ignored
        QCOMPARE(later.timeTag(), QOscValue::makeTimeTag(100));

        // A changed copy must leave the message it was taken from as it was.
        QOscMessage copy = a;
        copy.setAddress("/changed");
        QCOMPARE(a.address(), QStringLiteral("/a"));
        QVERIFY(copy.match("/changed"));
        QVERIFY(!a.match("/changed"));
    }

    // The kinds are 1 for a message, 2 for a bundle and 0 for anything else, including no data.
    void packetKind_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("kind");
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("message") << QByteArray("/x") << 1;
        QTest::newRow("bundle") << QByteArray("#bundle") << 2;
        QTest::newRow("other") << QByteArray("x/") << 0;
        QTest::newRow("zero") << QByteArray(1, 0) << 0;
    }

    void packetKind()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, kind);
        QCOMPARE(oscPacketKind(data), kind);
        QBuffer b(&data);
        b.open(QIODevice::ReadOnly);
        QCOMPARE(oscPacketKind(&b), kind);
        // Looking at the kind must not use up any bytes, or whoever reads the packet next from the
        // device would miss its start.
        QCOMPARE(b.pos(), qint64(0));
    }

    void bundleBytes()
    {
        QOscBundle b;
        b.append(QOscMessage("/a") + QOscValue(1));
        const QByteArray bytes = b.toByteArray();
        // 8 bytes of header, 8 of time tag, 4 of length and 12 of message.
        QCOMPARE(bytes.size(), 32);
        QCOMPARE(bytes.toHex(), QByteArray("2362756e646c6500" "0000000000000001" "0000000c" "2f6100002c69000000000001"));

        const QOscBundle back(bytes);
        QVERIFY(back.isValid());
        QVERIFY(back.timeTag().isImmediate());
        QCOMPARE(describe(back.value(0)), QStringLiteral("/a i:1"));

        QOscBundle timed(b);
        timed.setTimeTag(QOscValue::makeTimeTag(0));
        // Bytes 8 to 15 are the time tag. OSC counts seconds from 1900, so the Unix epoch is
        // 2208988800 seconds, 0x83aa7e80, with a fraction of zero.
        QCOMPARE(timed.toByteArray().mid(8, 8).toHex(), QByteArray("83aa7e8000000000"));
        QCOMPARE(QOscBundle(timed.toByteArray()).timeTag(), QOscValue::makeTimeTag(0));
    }

    void bundleReading_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("messages");
        QTest::addColumn<bool>("valid");

        const QByteArray inner = bundleOf({kA1, kB2});
        // Messages of an inner bundle are placed in the outer list at the spot where that bundle
        // stood.
        QTest::newRow("nested bundle keeps order") << bundleOf({inner, kC3}) << "/a i:1|/b i:2|/c i:3" << true;
        // Put together by hand because bundleOf writes true lengths. The seven zeros and the 1 are
        // the immediate time tag. The element claims 256 bytes while 12 are left, and those 12 are
        // read.
        QTest::newRow("element longer than the rest")
            << (QByteArray("#bundle", 8) + QByteArray(7, 0) + '\1' + be32(0x100) + kA1) << "/a i:1" << true;
        QTest::newRow("element claims 0x7FFFFFF0")
            << (QByteArray("#bundle", 8) + QByteArray(7, 0) + '\1' + be32(0x7FFFFFF0) + kA1) << "/a i:1" << true;
        // A length of 3 takes up four bytes: the reader has to go on at the next multiple of four,
        // or the length of the second element would be read from the wrong place. The first
        // element is neither message nor bundle and adds nothing.
        QTest::newRow("unpadded element length")
            << (QByteArray("#bundle", 8) + QByteArray(7, 0) + '\1' + be32(3) + QByteArray("xyz\0", 4) + be32(12) + kB2)
            << "/b i:2" << true;
        QTest::newRow("empty bundle") << bundleOf({}) << "" << false;
        // Both messages are kept, but the second has no arguments, and one invalid message makes
        // the whole bundle invalid.
        QTest::newRow("invalid message inside") << bundleOf({kA1, QByteArray::fromHex("2f6100002c000000")})
                                                << "/a i:1|/a" << false;
        QTest::newRow("bad header") << (QByteArray("#bundlX", 8) + QByteArray(7, 0) + '\1' + be32(12) + kA1) << "" << false;
        QTest::newRow("header only") << QByteArray("#bundle", 8) << "" << false;
    }

    void bundleReading()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, messages);
        QFETCH(bool, valid);
        const QOscBundle b(data);
        QStringList got;
        for (const QOscMessage &m : b)
            got << describe(m);
        QCOMPARE(got.join('|'), messages);
        QCOMPARE(b.isValid(), valid);
    }

    // Each nesting level copies the rest of the datagram: a message deeper
    // than eight bundles is dropped instead.
    void nestingDepth_data()
    {
        QTest::addColumn<int>("levels");
        QTest::addColumn<int>("messages");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("8") << 8 << 1;
        QTest::newRow("9") << 9 << 0;
        QTest::newRow("1000") << 1000 << 0;
    }

    void nestingDepth()
    {
        QFETCH(int, levels);
        QFETCH(int, messages);
        // This is level 1 already, so the loop starts at 1: for 8 levels it wraps seven times.
        // Each wrap adds 20 bytes, so 1000 levels make a packet of 20012 bytes.
        QByteArray packet = bundleOf({kA1});
        for (int i = 1; i < levels; ++i)
            packet = bundleOf({packet});
        QElapsedTimer t;
        t.start();
        const QOscBundle b(packet);
        QCOMPARE(b.size(), messages);
        // Milliseconds; only a parse that grows with the depth's powers runs
        // into the guard.
        qInfo("%d levels read in %lld ms", levels, t.elapsed());
        QVERIFY(t.elapsed() < 30000);
    }
};

ZEN_TEST_GUILESS_MAIN(TestQOscMessage)
#include "tst_QOscMessage.moc"
