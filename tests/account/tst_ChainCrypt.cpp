/*
 * Checks that the cipher gives back what it enciphered, refuses damaged input with the right
 * error, and keeps its byte layout. Round trips use separate writer and reader objects, so nothing
 * but the cipher text passes between them. The layout tests take their input from handMadeCipher,
 * which does not call ChainCrypt, so a mistake made alike in encrypt and decrypt would still show.
 * A failed decrypt returns empty bytes, and lastError tells the reason.
 */
#include "ChainCrypt.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// Five bytes long, so the three highest of its eight key parts are zero. keyPartsFromTheLowestByte
// therefore uses a key with eight different bytes.
const quint64 kKey = 0x5d1e7a0c92ULL;

// Forty copies of a 30-byte line, 1200 bytes: long and regular enough that the automatic mode is
// expected to compress it.
QByteArray repetitiveText()
{
    return QByteArray("the same line again and again\n").repeated(40);
}

// A cipher text built by hand (no integrity, compressed flag), whose
// enciphered block holds the given payload behind a random byte of zero.
QByteArray handMadeCipher(quint64 key, quint8 flags, const QByteArray &payload)
{
    QByteArray block = QByteArray(1, '\0') + payload;
    quint8 last = 0;
    for (int i = 0; i < block.size(); ++i) {
        // Each byte is mixed with the key byte for its position, lowest first and starting over
        // after eight, and with the enciphered byte before it. With kKey the leading zero becomes
        // 0x92, and an 'x' (0x78) behind it becomes 0x78 ^ 0x0c ^ 0x92 = 0xe6.
        const quint8 c = quint8(block.at(i)) ^ quint8((key >> (8 * (i % 8))) & 0xFF) ^ last;
        block[i] = char(c);
        last = c;
    }
    // The version byte 3 and the flags stay in front of the block unenciphered, so they can be
    // read without the key.
    return QByteArray(1, char(3)) + QByteArray(1, char(flags)) + block;
}

} // namespace

class tst_ChainCrypt : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void wrongKey_data();
    void wrongKey();
    void keyPartsFromTheLowestByte();
    void checksumIsTheHdlcCrc();
    void malformedInput();
    void claimedLengthIsCapped();
    void textAndBase64Forms();
};

void tst_ChainCrypt::roundTrip_data()
{
    QTest::addColumn<int>("integrity");
    QTest::addColumn<int>("compression");
    QTest::addColumn<QByteArray>("plain");
    // The expected second byte of the cipher text: bit 0 is set if the text was compressed, bit 1
    // for a checksum, bit 2 for a hash. In automatic mode the short text stays as it is and the
    // long one is compressed, hence 0x02 against 0x03 with a checksum.
    QTest::addColumn<int>("flags");

    const QByteArray shortText("client parameters");
    const QByteArray longText = repetitiveText();
    QTest::newRow("checksum auto short") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressAuto) << shortText << 0x02;
    QTest::newRow("checksum auto long") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressAuto) << longText << 0x03;
    // Forced compression sets bit 0 for these 17 bytes too, where the automatic mode leaves it
    // clear.
    QTest::newRow("checksum always short") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressAlways) << shortText << 0x03;
    QTest::newRow("checksum never long") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressNever) << longText << 0x02;
    QTest::newRow("hash auto short") << int(ChainCrypt::IntegrityHash) << int(ChainCrypt::CompressAuto) << shortText << 0x04;
    QTest::newRow("hash auto long") << int(ChainCrypt::IntegrityHash) << int(ChainCrypt::CompressAuto) << longText << 0x05;
    QTest::newRow("none auto short") << int(ChainCrypt::IntegrityNone) << int(ChainCrypt::CompressAuto) << shortText << 0x00;
    QTest::newRow("none auto long") << int(ChainCrypt::IntegrityNone) << int(ChainCrypt::CompressAuto) << longText << 0x01;
    // An empty text still carries its checksum. Its result looks like that of a failure, so the
    // check of lastError is what tells the two apart.
    QTest::newRow("checksum empty") << int(ChainCrypt::IntegrityChecksum) << int(ChainCrypt::CompressAuto) << QByteArray() << 0x02;
    QTest::newRow("hash binary") << int(ChainCrypt::IntegrityHash) << int(ChainCrypt::CompressNever)
                                 << QByteArray::fromHex("00ff10fe7f8001") << 0x04;
}

void tst_ChainCrypt::roundTrip()
{
    QFETCH(int, integrity);
    QFETCH(int, compression);
    QFETCH(QByteArray, plain);
    QFETCH(int, flags);

    ChainCrypt crypt(kKey);
    crypt.setIntegrityMode(ChainCrypt::IntegrityMode(integrity));
    crypt.setCompressionMode(ChainCrypt::CompressionMode(compression));

    // The random first byte changes every following byte; eight tries make
    // a chance repeat of that byte no reason to fail.
    QSet<QByteArray> ciphers;
    for (int i = 0; i < 8; ++i) {
        const QByteArray cipher = crypt.encrypt(plain);
        QCOMPARE(crypt.lastError(), ChainCrypt::NoError);
        QCOMPARE(quint8(cipher.at(0)), quint8(3));
        QCOMPARE(int(quint8(cipher.at(1))), flags);
        ciphers.insert(cipher);

        // The reader is new and gets no modes, so the flags byte alone has to tell it what to
        // undo.
        ChainCrypt reader(kKey);
        QCOMPARE(reader.decrypt(cipher), plain);
        QCOMPARE(reader.lastError(), ChainCrypt::NoError);
    }
    QVERIFY(ciphers.size() > 1);
}

void tst_ChainCrypt::wrongKey_data()
{
    QTest::addColumn<int>("integrity");
    QTest::addColumn<bool>("detected");
    QTest::newRow("checksum") << int(ChainCrypt::IntegrityChecksum) << true;
    QTest::newRow("hash") << int(ChainCrypt::IntegrityHash) << true;
    // With no integrity data a wrong key cannot be noticed: the reader returns wrong bytes and
    // reports no error.
    QTest::newRow("none") << int(ChainCrypt::IntegrityNone) << false;
}

void tst_ChainCrypt::wrongKey()
{
    QFETCH(int, integrity);
    QFETCH(bool, detected);

    ChainCrypt writer(kKey);
    writer.setIntegrityMode(ChainCrypt::IntegrityMode(integrity));
    // The size comparison for the unprotected row needs this text to go out uncompressed; a wrong
    // key would damage a compressed stream, and its length would not come back.
    const QByteArray plain("a secret that must not come back");
    const QByteArray cipher = writer.encrypt(plain);

    // One flipped bit in the second key byte is a near miss. The chain runs over cipher bytes, so
    // the error does not spread: just one character in eight is wrong, beginning with the first,
    // where 'a' (0x61) turns into 0x60.
    ChainCrypt reader(kKey ^ 0x0100);
    const QByteArray result = reader.decrypt(cipher);
    if (detected) {
        QVERIFY(result.isEmpty());
        QCOMPARE(reader.lastError(), ChainCrypt::IntegrityFailed);
    } else {
        QCOMPARE(reader.lastError(), ChainCrypt::NoError);
        QCOMPARE(result.size(), plain.size());
        QVERIFY(result != plain);
    }
}

void tst_ChainCrypt::keyPartsFromTheLowestByte()
{
    // A block enciphered by hand with the key's lowest byte first deciphers.
    const quint64 key = 0x0102030405060708ULL;
    ChainCrypt crypt(key);
    QCOMPARE(crypt.decrypt(handMadeCipher(key, 0x00, "byte order")), QByteArray("byte order"));

    // The same eight bytes in reverse order. A reader that took its key parts from the highest
    // byte down would decipher the text with this key and not with the one above.
    crypt.setKey(0x0807060504030201ULL);
    QVERIFY(crypt.decrypt(handMadeCipher(key, 0x00, "byte order")) != QByteArray("byte order"));
}

void tst_ChainCrypt::checksumIsTheHdlcCrc()
{
    // Checksum 0x906E of "123456789", stored most significant byte first.
    QByteArray payload("\x90\x6e" "123456789", 11);
    // The literal is split after 6e because a hex escape takes in the hex digits that follow it;
    // 11 counts the two checksum bytes and the nine digits.
    ChainCrypt crypt(kKey);
    QCOMPARE(crypt.decrypt(handMadeCipher(kKey, 0x02, payload)), QByteArray("123456789"));
    QCOMPARE(crypt.lastError(), ChainCrypt::NoError);

    // The text is unchanged and the two checksum bytes are swapped, so a reader that took the low
    // byte first would accept this payload.
    payload[0] = char(0x6e);
    payload[1] = char(0x90);
    QVERIFY(crypt.decrypt(handMadeCipher(kKey, 0x02, payload)).isEmpty());
    QCOMPARE(crypt.lastError(), ChainCrypt::IntegrityFailed);
}

// One object serves the first five cases, and their order matters: the input that is too short
// must find the error left by the wrong version before it.
void tst_ChainCrypt::malformedInput()
{
    ChainCrypt crypt(kKey);
    QVERIFY(crypt.decrypt(QByteArray::fromHex("047700")).isEmpty());
    QCOMPARE(crypt.lastError(), ChainCrypt::BadVersion);

    // Too short to be anything: the earlier reason stays.
    QVERIFY(crypt.decrypt(QByteArray::fromHex("0302")).isEmpty());
    QCOMPARE(crypt.lastError(), ChainCrypt::BadVersion);

    // Too short for its checksum or its hash.
    QVERIFY(crypt.decrypt(handMadeCipher(kKey, 0x02, "x")).isEmpty());
    QCOMPARE(crypt.lastError(), ChainCrypt::IntegrityFailed);
    // Nineteen bytes must count as too few for the hash, as the single byte above does for the
    // two-byte checksum.
    QVERIFY(crypt.decrypt(handMadeCipher(kKey, 0x04, QByteArray(19, 'x'))).isEmpty());
    QCOMPARE(crypt.lastError(), ChainCrypt::IntegrityFailed);

    // Made without a key. The input for decrypt is a good cipher text, so the missing key is the
    // one reason left to refuse it.
    ChainCrypt keyless;
    QVERIFY(keyless.encrypt("text").isEmpty());
    QCOMPARE(keyless.lastError(), ChainCrypt::NoKey);
    QVERIFY(keyless.decrypt(crypt.encrypt("text")).isEmpty());
    QCOMPARE(keyless.lastError(), ChainCrypt::NoKey);
}

void tst_ChainCrypt::claimedLengthIsCapped()
{
    ChainCrypt crypt(kKey);
    const QByteArray plain = repetitiveText();
    // qCompress puts the plain length in front of the zlib stream as four bytes, highest first.
    // These are the bytes changed below.
    QByteArray payload = qCompress(plain, 9);

    QCOMPARE(crypt.decrypt(handMadeCipher(kKey, 0x01, payload)), plain);

    // The same stream claiming 16 MiB + 1 bytes is refused before any
    // allocation; a claim of exactly the cap is merely a damaged stream.
    const quint32 over = ChainCrypt::kMaxPlainLength + 1;
    // The claim is 0x01000001, stored as 01 00 00 01; the casts keep the low eight bits of each
    // shifted value.
    payload[0] = char(over >> 24);
    payload[1] = char(over >> 16);
    payload[2] = char(over >> 8);
    payload[3] = char(over);
    QVERIFY(crypt.decrypt(handMadeCipher(kKey, 0x01, payload)).isEmpty());
    // The claim is now 0xff000001, close to 4 GiB. Read as a signed 32-bit number it would be
    // negative and slip under a plain comparison with the cap.
    payload[0] = char(0xff);
    QVERIFY(crypt.decrypt(handMadeCipher(kKey, 0x01, payload)).isEmpty());
}

void tst_ChainCrypt::textAndBase64Forms()
{
    ChainCrypt crypt(kKey);
    // The Chinese characters would be lost in Latin-1, so the text forms have to go through an
    // encoding that covers them.
    const QString text = QStringLiteral("Grüße, 您好");
    QCOMPARE(crypt.decryptToText(crypt.encryptText(text)), text);
    QCOMPARE(crypt.decryptBase64ToText(crypt.encryptToBase64(text)), text);
    QCOMPARE(crypt.decryptBase64(crypt.encryptToBase64(QByteArray("\x01\x02", 2))), QByteArray("\x01\x02", 2));
}

ZEN_TEST_GUILESS_MAIN(tst_ChainCrypt)
#include "tst_ChainCrypt.moc"
