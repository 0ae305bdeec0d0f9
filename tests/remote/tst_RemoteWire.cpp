/*
 * Tests the byte layouts and request parsing of a small remote-control protocol from the outside:
 * discovery datagrams and replies, the 48-byte header, chunked replies and a cutter that turns TCP
 * reads into requests. Small builders assemble input bytes, and a text rendering of the parsed
 * requests lets whole sequences be compared as strings. Most expected layouts are written out as
 * literal bytes and offsets, so a change that alters encoder and decoder alike still fails. One
 * test hands the bytes to a Python script for the same reason. The cutter keeps state between
 * reads, so its tests depend on the order in which the pieces are fed.
 */
#include <QtTest>

#include "RemoteWireProtocol.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

using namespace RemoteWire;

namespace {

QByteArray tag()
{
    return QByteArrayLiteral("Zentrova");
}

// Builds 8 tag bytes, 2 filler bytes and a little-endian protocol at offset 10, 14 bytes in all,
// then pads or cuts to the requested size. A size of 13 therefore removes the last protocol byte,
// while 80 adds trailing 0x55 bytes. The fillers are non-zero so that a check relying on zeros
// there would show up.
QByteArray discoveryDatagram(const QByteArray &tagBytes, quint32 protocol, int size = DiscoveryRequestSize)
{
    QByteArray datagram = tagBytes.leftJustified(8, '\0', true) + QByteArray(2, '\x07');
    char number[4];
    qToLittleEndian<quint32>(protocol, number);
    datagram.append(number, 4);
    return datagram.leftJustified(size, '\x55', true);
}

// Encodes a bare header; a caller that wants an update appends the JSON body itself. The length
// field is not set to match that body, so the cutter has to find the end of an update from the
// JSON.
QByteArray request(const QByteArray &resource, quint16 code = RequestCode, const QByteArray &tagBytes = tag())
{
    SRemoteHeader header;
    header.tag = tagBytes;
    header.code = code;
    header.resource = resource;
    QByteArray bytes = header.encode();
    // Requests leave the reply fields to chance; the cutter never reads them.
    bytes[42] = '\x5a';
    bytes[47] = '\x5a';
    return bytes;
}

// The prefix and 26 id characters make 32 bytes, which fills the resource field exactly and leaves
// no terminating zero.
QByteArray imageRequest(char fill)
{
    return request("image/" + QByteArray(26, fill));
}

// Renders requests in the order they were cut, joined by a comma and a space, and gives an empty
// string for none. Images show just the first character of the id, which is enough because the
// tests build ids from one repeated letter.
QString describe(const QList<SRemoteRequest> &requests)
{
    QStringList out;
    for (const SRemoteRequest &r : requests) {
        switch (r.kind) {
        case SRemoteRequest::Show:
            out << QStringLiteral("show");
            break;
        case SRemoteRequest::Image:
            out << QStringLiteral("image ") + r.imageId.left(1);
            break;
        case SRemoteRequest::Update:
            out << QStringLiteral("update ") + QString::fromUtf8(QJsonDocument(r.update).toJson(QJsonDocument::Compact));
            break;
        }
    }
    return out.join(QLatin1String(", "));
}

// Covers the JSON forms in which a cut or a brace search could go wrong: a fraction, a negative
// number with an exponent, the three literals, escaped quotes and two array elements.
const QByteArray twoControls = "{\"controls\":[{\"controlUID\":\"a-1\",\"value\":0.25,\"on\":true,\"off\":false,\"none\":null},"
                               "{\"controlUID\":\"b-2\",\"value\":-1.5e2,\"name\":\"Hi \\\"x\\\"\"}]}";

} // namespace

class TestRemoteWire : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each function ending in _data before the test of the same name and then calls
    // that test once per row. The enum results travel as int, so the enum needs no metatype
    // declaration.
    void discovery_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<int>("result");
        QTest::newRow("protocol 17") << discoveryDatagram(tag(), 17) << int(EDiscoveryResult::OldProtocol);
        QTest::newRow("protocol 18") << discoveryDatagram(tag(), 18) << int(EDiscoveryResult::Answer);
        // The low 16 bits of 0x10000 are zero, so a check that read just two bytes would see
        // protocol 0 and reject it as old.
        QTest::newRow("protocol 0x10000") << discoveryDatagram(tag(), 0x10000) << int(EDiscoveryResult::Answer);
        QTest::newRow("longer") << discoveryDatagram(tag(), 19, 80) << int(EDiscoveryResult::Answer);
        QTest::newRow("13 bytes") << discoveryDatagram(tag(), 18, 13) << int(EDiscoveryResult::TooShort);
        QTest::newRow("empty") << QByteArray() << int(EDiscoveryResult::TooShort);
        // Differs from the real tag in the eighth byte alone, so the comparison has to cover the
        // full tag.
        QTest::newRow("wrong tag") << discoveryDatagram("Zentrovb", 18) << int(EDiscoveryResult::WrongTag);
    }

    void discovery()
    {
        QFETCH(QByteArray, datagram);
        QTEST(int(checkDiscovery(datagram, tag())), "result");
        // A reason text must exist for each rejected row and be empty for an accepted one.
        QCOMPARE(discoveryReason(checkDiscovery(datagram, tag())).isEmpty(),
                 checkDiscovery(datagram, tag()) == EDiscoveryResult::Answer);
    }

    void reply_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("two letters") << "ab" << QByteArray("ab").leftJustified(10, '\0');
        QTest::newRow("twelve bytes") << "abcdefghijkl" << QByteArray("abcdefghij");
        QTest::newRow("ten bytes") << "abcdefghij" << QByteArray("abcdefghij");
        // A two-byte letter that would straddle the end stays out whole.
        QTest::newRow("cut inside a character")
            << QString::fromUtf8("abcdefghi\xc3\xa9") << QByteArray("abcdefghi").leftJustified(10, '\0');
        // Four characters take 12 bytes; three of them fill 9, and the tenth byte becomes zero.
        QTest::newRow("three-byte characters")
            << QString::fromUtf8("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac")
            << QByteArray("\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac").leftJustified(10, '\0');
        QTest::newRow("empty") << "" << QByteArray(10, '\0');
    }

    void reply()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, field);
        // The configured value goes out as it is, whatever the name.
        const QByteArray bytes = discoveryReply(tag(), name, 0x1234);
        // The 58 bytes are tag 8, code 2, name 10, zeros 10, protocol 2, zeros 24 and port 2.
        // Numbers are little-endian: c9 00 is 201, and 7f 09 is 0x097f, or 2431. Literals with
        // zero bytes need an explicit length, or QByteArray would stop at the first zero.
        QCOMPARE(bytes.size(), 58);
        QCOMPARE(bytes.left(8), tag());
        QCOMPARE(bytes.mid(8, 2), QByteArray("\xc9\x00", 2));
        QCOMPARE(bytes.mid(10, 10), field);
        QCOMPARE(bytes.mid(20, 10), QByteArray(10, '\0'));
        QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 30), quint16(0x1234));
        QCOMPARE(bytes.mid(32, 24), QByteArray(24, '\0'));
        QCOMPARE(bytes.mid(56, 2), QByteArray("\x7f\x09", 2));
    }

    void header()
    {
        SRemoteHeader header;
        header.tag = tag();
        header.resource = "image/" + QByteArray(26, 'f');
        header.moreFollows = true;
        header.length = 0x1234;
        const QByteArray bytes = header.encode();
        QCOMPARE(bytes.size(), 48);
        // The code was not set above, so this also pins the header's default code, 32.
        QCOMPARE(bytes.mid(8, 2), QByteArray("\x20\x00", 2));
        QCOMPARE(bytes.mid(10, 32), header.resource);
        // Byte 42 is the more-follows flag, byte 43 is zero, bytes 44 and 45 hold 0x1234 low byte
        // first, and the last two are zero.
        QCOMPARE(bytes.mid(42, 6), QByteArray("\x01\x00\x34\x12\x00\x00", 6));
        SRemoteHeader back;
        QVERIFY(SRemoteHeader::decode(bytes, &back));
        QCOMPARE(back.resource, header.resource);
        QCOMPARE(back.length, quint16(0x1234));
        QVERIFY(back.moreFollows);
        // One byte short of a full header must be refused, not decoded from what is there.
        QVERIFY(!SRemoteHeader::decode(bytes.left(47), &back));
        // A name longer than the field is cut to it.
        header.resource = QByteArray(40, 'n');
        QCOMPARE(header.encode().mid(10, 32), QByteArray(32, 'n'));
    }

    // The length field is 16 bits wide, so a chunk carries at most 65535 bytes. The run ends with
    // a chunk shorter than that, which gives size / 65535 + 1 chunks: 131070 bytes is exactly two
    // full chunks, so an empty third one follows, and empty data still yields one header.
    void chunks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("lengths");
        QTest::newRow("empty") << 0 << QList<int>{0};
        QTest::newRow("65535") << 65535 << QList<int>{65535, 0};
        QTest::newRow("65536") << 65536 << QList<int>{65535, 1};
        QTest::newRow("131070") << 131070 << QList<int>{65535, 65535, 0};
        QTest::newRow("100000") << 100000 << QList<int>{65535, 34465};
    }

    void chunks()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, lengths);
        QByteArray data(size, '\0');
        // The i / 251 term shifts the 256-byte cycle of i * 7, so lost or swapped stretches are
        // unlikely to compare equal.
        for (int i = 0; i < size; ++i)
            data[i] = char(i * 7 + i / 251);
        const QList<QByteArray> out = replyChunks(tag(), "show.json", data);
        QCOMPARE(out.size(), lengths.size());
        QByteArray joined;
        for (int i = 0; i < out.size(); ++i) {
            SRemoteHeader header;
            QVERIFY(SRemoteHeader::decode(out.at(i), &header));
            QCOMPARE(header.tag, tag());
            QCOMPARE(header.code, ReplyCode);
            // The decoded name must come back without the zeros that pad the 32-byte field.
            QCOMPARE(header.resource, QByteArray("show.json"));
            QCOMPARE(int(header.length), lengths.at(i));
            // The flag is set on each chunk but the last, which is how a receiver knows when to
            // stop.
            QCOMPARE(header.moreFollows, i + 1 < out.size());
            QCOMPARE(out.at(i).at(43), '\0');
            QCOMPARE(out.at(i).mid(46, 2), QByteArray(2, '\0'));
            QCOMPARE(out.at(i).size(), HeaderSize + lengths.at(i));
            joined += out.at(i).mid(HeaderSize);
        }
        QCOMPARE(joined, data);
    }

    // What another program reads from our bytes with nothing but the layout.
    void readByAnotherReader()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile reply(dir.filePath(QStringLiteral("reply")));
        QVERIFY(reply.open(QIODevice::WriteOnly));
        reply.write(discoveryReply(tag(), QString::fromUtf8("B\xc3\xbchne 1"), quint16(LowestProtocol)));
        // Closing flushes the buffered bytes to disk; the script opens the file by name and would
        // otherwise see it incomplete.
        reply.close();
        QByteArray data(100000, '\0');
        int sum = 0;
        for (int i = 0; i < data.size(); ++i) {
            data[i] = char(i % 253);
            // Adds the unsigned value, not the stored char, which may be negative from 128 up.
            // Reducing modulo 65521 at each step keeps the sum within int.
            sum = (sum + i % 253) % 65521;
        }
        QFile chunks(dir.filePath(QStringLiteral("chunks")));
        QVERIFY(chunks.open(QIODevice::WriteOnly));
        for (const QByteArray &chunk : replyChunks(tag(), "show.json", data))
            chunks.write(chunk);
        chunks.close();

        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral(ZEN_TEST_DATA "/read_wire.py"), reply.fileName(), chunks.fileName()});
        // Also fails when python3 cannot be started, so the interpreter is required to run this
        // test.
        QVERIFY(python.waitForFinished(60000));
        QVERIFY2(python.exitCode() == 0, python.readAllStandardError().constData());
        const QJsonObject out = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
        QCOMPARE(out.value(QLatin1String("replySize")).toInt(), 58);
        QCOMPARE(out.value(QLatin1String("tag")).toString(), QStringLiteral("Zentrova"));
        QCOMPARE(out.value(QLatin1String("code")).toInt(), 201);
        QCOMPARE(out.value(QLatin1String("name")).toString(), QString::fromUtf8("B\xc3\xbchne 1"));
        // The name takes 8 bytes in UTF-8 because its second letter needs two, leaving two zero
        // bytes of the field, shown here as hex.
        QCOMPARE(out.value(QLatin1String("padding")).toString(), QStringLiteral("0000"));
        // The two zero areas of the reply together, 10 + 24.
        QCOMPARE(out.value(QLatin1String("zeros")).toInt(), 34);
        QCOMPARE(out.value(QLatin1String("protocol")).toInt(), 18);
        QCOMPARE(out.value(QLatin1String("port")).toInt(), 2431);
        const QJsonArray run = out.value(QLatin1String("chunks")).toArray();
        QCOMPARE(run.size(), 2);
        QCOMPARE(run.at(0)[QLatin1String("length")].toInt(), 65535);
        QCOMPARE(run.at(0)[QLatin1String("more")].toInt(), 1);
        QCOMPARE(run.at(1)[QLatin1String("length")].toInt(), 34465);
        QCOMPARE(run.at(1)[QLatin1String("more")].toInt(), 0);
        for (const QJsonValue &chunk : run) {
            QCOMPARE(chunk[QLatin1String("tag")].toString(), QStringLiteral("Zentrova"));
            QCOMPARE(chunk[QLatin1String("code")].toInt(), 32);
            QCOMPARE(chunk[QLatin1String("resource")].toString(), QStringLiteral("show.json"));
            QCOMPARE(chunk[QLatin1String("pad")].toInt(), 0);
        }
        QCOMPARE(out.value(QLatin1String("left")).toInt(), 0);
        QCOMPARE(out.value(QLatin1String("dataSize")).toInt(), 100000);
        QCOMPARE(out.value(QLatin1String("dataSum")).toInt(), sum);
    }

    // Each entry of served describes what one read produced, with an empty string for a read that
    // completed nothing. The refusal and the count of pending bytes are taken after the last read.
    void cutter_data()
    {
        QTest::addColumn<QList<QByteArray>>("reads");
        QTest::addColumn<QStringList>("served");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("pending");
        const QByteArray show = request("show.json");
        const QByteArray update = request("update.json") + "{\"a\":1}";
        QTest::newRow("header 20 + 28") << QList<QByteArray>{show.left(20), show.mid(20)} << QStringList{"", "show"}
                                        << int(CRemoteRequestCutter::NoRefusal) << 0;
        QTest::newRow("two images in one read")
            << QList<QByteArray>{imageRequest('a') + imageRequest('b')} << QStringList{"image a, image b"}
            << int(CRemoteRequestCutter::NoRefusal) << 0;
        // A show request ends the run: the image behind it in the same read is neither served nor
        // left pending. Images and updates, by contrast, let the next request through.
        QTest::newRow("show, then an image") << QList<QByteArray>{show + imageRequest('a')} << QStringList{"show"}
                                             << int(CRemoteRequestCutter::NoRefusal) << 0;
        // The 30 bytes of the unfinished header stay buffered for the next read.
        QTest::newRow("image, half a header")
            << QList<QByteArray>{imageRequest('a') + show.left(30)} << QStringList{"image a"}
            << int(CRemoteRequestCutter::NoRefusal) << 30;
        QTest::newRow("updates back to back")
            << QList<QByteArray>{update + request("update.json") + "{\"b\":[2]}"}
            << QStringList{"update {\"a\":1}, update {\"b\":[2]}"} << int(CRemoteRequestCutter::NoRefusal) << 0;
        QTest::newRow("update, then an image")
            << QList<QByteArray>{update + imageRequest('c')} << QStringList{"update {\"a\":1}, image c"}
            << int(CRemoteRequestCutter::NoRefusal) << 0;
        QTest::newRow("update waits for its body")
            << QList<QByteArray>{request("update.json"), "{\"a\"", ":1}"}
            << QStringList{"", "", "update {\"a\":1}"} << int(CRemoteRequestCutter::NoRefusal) << 0;
        // A refusal discards the rest of the read as well, so the valid image behind it is not
        // served and nothing stays pending.
        QTest::newRow("unknown resource")
            << QList<QByteArray>{request("log.txt") + imageRequest('a')} << QStringList{""}
            << int(CRemoteRequestCutter::UnknownResource) << 0;
        QTest::newRow("wrong tag") << QList<QByteArray>{request("show.json", RequestCode, "Zentrovx")}
                                   << QStringList{""} << int(CRemoteRequestCutter::WrongTag) << 0;
        QTest::newRow("reply code") << QList<QByteArray>{request("show.json", ReplyCode) + show}
                                    << QStringList{""} << int(CRemoteRequestCutter::WrongCode) << 0;
        // The refusal belongs to the feed that caused it; the next feed clears it and parses from
        // a fresh header.
        QTest::newRow("starts clean after a refusal")
            << QList<QByteArray>{request("x", 99), show} << QStringList{"", "show"}
            << int(CRemoteRequestCutter::NoRefusal) << 0;
        // The braces balance, so the body counts as complete, but it does not parse. That makes it
        // a refusal and not a wait for more bytes.
        QTest::newRow("not JSON") << QList<QByteArray>{request("update.json") + "{\"a\":}" + show}
                                  << QStringList{""} << int(CRemoteRequestCutter::InvalidUpdate) << 0;
    }

    void cutter()
    {
        QFETCH(QList<QByteArray>, reads);
        QFETCH(QStringList, served);
        CRemoteRequestCutter cutter(tag());
        QStringList got;
        for (const QByteArray &read : reads)
            got << describe(cutter.feed(read));
        QCOMPARE(got, served);
        QTEST(int(cutter.refusal()), "refusal");
        QCOMPARE(cutter.reason().isEmpty(), cutter.refusal() == CRemoteRequestCutter::NoRefusal);
        QTEST(cutter.pending(), "pending");
    }

    // Wherever TCP cuts an update, between array elements, inside a number,
    // a string or a literal, it is applied once, when it is whole.
    void updateCutAnywhere()
    {
        const QByteArray stream = request("update.json") + twoControls + imageRequest('z');
        // The expected text goes through the same parser and compact writer as the result, so
        // number spelling and key order cannot cause a mismatch.
        const QString expected =
            QStringLiteral("update ") + QString::fromUtf8(QJsonDocument::fromJson(twoControls).toJson(QJsonDocument::Compact))
            + QStringLiteral(", image z");
        // Tries each split into two non-empty reads, including cuts inside either header. A fresh
        // cutter per cut keeps one case from affecting the next.
        for (int cut = 1; cut < stream.size(); ++cut) {
            CRemoteRequestCutter cutter(tag());
            QString got = describe(cutter.feed(stream.left(cut)));
            const QString rest = describe(cutter.feed(stream.mid(cut)));
            // Adds the separator only when both reads served something. A cut within the update
            // gives everything in the second read, while a cut within the image header gives the
            // update first and the image second.
            got = got.isEmpty() ? rest : rest.isEmpty() ? got : got + QStringLiteral(", ") + rest;
            QVERIFY2(got == expected, qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(got)));
            QCOMPARE(cutter.refusal(), CRemoteRequestCutter::NoRefusal);
            QCOMPARE(cutter.pending(), 0);
        }
    }

    void endlessBodyIsCapped()
    {
        CRemoteRequestCutter cutter(tag());
        // Opens a string that is never closed, so the body can never become complete, however many
        // x bytes follow.
        QVERIFY(cutter.feed(request("update.json") + "{\"a\":\"").isEmpty());
        const QByteArray block(64 * 1024, 'x');
        int reads = 0;
        // The bound of 40 reads, 2.5 MiB, ends the loop even if no refusal comes.
        while (cutter.refusal() == CRemoteRequestCutter::NoRefusal && reads < 40) {
            cutter.feed(block);
            ++reads;
        }
        QCOMPARE(cutter.refusal(), CRemoteRequestCutter::TooLong);
        // The opening bytes already count towards the limit, so the last block that would still
        // fit into an empty buffer is the one that goes over.
        QCOMPARE(reads, RemoteWire::ReceiveLimit / block.size());
        QCOMPARE(cutter.reason(), QStringLiteral("Invalid Update Message"));
        QCOMPARE(cutter.pending(), 0);
        // After the overflow the cutter has dropped its buffer and accepts a new request at once.
        QCOMPARE(describe(cutter.feed(request("show.json"))), QStringLiteral("show"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included here,
// after the definition it refers to.
ZEN_TEST_MAIN(TestRemoteWire)
#include "tst_RemoteWire.moc"
