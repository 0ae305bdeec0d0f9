/*
 * Pins the behaviour of the REZErivu stream cipher: the exact bytes it produces, how it reads a
 * key, and how its stream restarts or carries on between calls. The data slots fill tables of keys
 * and inputs, and their partner slots run once per row. Checks of plain input and output go
 * through transformed(), which builds a new cipher for each call; checks of what an object
 * remembers hold one cipher and call it several times. The last pair applies the cipher to the
 * profiles compiled in as resources and compares them with their XML sources.
 */
#include "REZErivu.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
// The cipher works in place, so the buffer is taken by value: the caller's bytes stay as they were
// and can be compared with the result.
QByteArray transformed(const QString &key, QByteArray bytes)
{
    REZErivu().transformBytes(key, bytes);
    return bytes;
}

QByteArray fromHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}
} // namespace

class tst_REZErivu : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot ending in _data first and then runs its namesake once for each row, so
    // the column names and types there must match the QFETCH lines.
    void frozenVectors_data();
    void frozenVectors();
    void matchesIndependentImplementation_data();
    void matchesIndependentImplementation();
    void isItsOwnInverse_data();
    void isItsOwnInverse();
    void zeroBytesComeBackAsKeyStream();
    void keyForms_data();
    void keyForms();
    void restartsFromTheKeyOnEveryCall();
    void byteAfterWholeBufferContinuesTheStream_data();
    void byteAfterWholeBufferContinuesTheStream();
    void emptyBufferStaysEmpty();
    void keyAccessors();
    void builtInProfilesDecipherToTheirSources_data();
    void builtInProfilesDecipherToTheirSources();
};

// Bytes written here once and never regenerated: they hold the constants of
// the stream fixed. When this test fails, every stored profile and project
// has become unreadable.
void tst_REZErivu::frozenVectors_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("profile key, document start") << QStringLiteral("VorMilkTuba")
        << QByteArray("<HVXFILE><FPXLIBRARY FPXNAME=\"_user/Par.fpx2\">")
        << fromHex("19a5249bbcd737d3df2e829c9d506f6db5a379be36c690af"
            "ab9e5d7240b36497099598c56f628914937b422eece0");
    // Twelve key characters count, so this key works as "Wendelbrok-T".
    QTest::newRow("older profile key, declaration") << QStringLiteral("Wendelbrok-Tarquin")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
        << fromHex("2e255fb1ae296e661ca04aa9672d241e10e8a1ff506e9b06"
            "e8e46e9fcf1cf2688c2dda33f42cb33f45ccfe");
    QTest::newRow("empty key") << QString()
        << QByteArray("Zentrova5 and Korvo2")
        << fromHex("85586f1e522faf67284b8ca36ed979b88730e644");
    // The key has thirteen characters; the final z has no effect.
    QTest::newRow("latin-1 key above 127") << QStringLiteral("L\u00e9gende\u00ff\u00e0\u00f6xyz")
        << QByteArray("abcdefghijklmnopqrstuvwxyz")
        << fromHex("6ec0b91a6fda6c9a50062c6db569848f5b4dbce434bf587d"
            "9fb4");
    QTest::newRow("key outside latin-1, zero register bytes") << QStringLiteral("\u03a9\u03a9\u03a9\u03a9ABCDEFGH")
        << QByteArray("0123456789")
        << fromHex("2031ca14421733c4a1b8");
    // The length is given because the first byte is zero and would otherwise end the literal at
    // once. The row shows the stream directly: its first byte is 0x25, so 0x00 becomes 0x25 here,
    // while '<' (0x3c) under the same key in the first row becomes 0x3c ^ 0x25 = 0x19.
    QTest::newRow("zero and high bytes") << QStringLiteral("VorMilkTuba")
        << QByteArray("\x00\x01\x7f\x80\xfe\xff\x00", 7)
        << fromHex("25ec0d4304617b");
}

void tst_REZErivu::frozenVectors()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, plain);
    QFETCH(QByteArray, expected);
    QCOMPARE(transformed(key, plain).toHex(), expected.toHex());
}

// A second implementation in another language, written from the same
// description of the stream, must give the same bytes.
void tst_REZErivu::matchesIndependentImplementation_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("input");

    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    QByteArray document;
    QFile source(QStringLiteral(ZEN_TEST_DATA "/../../../resources/FPXFiles/RGBW.xml"));
    if (source.open(QIODevice::ReadOnly))
        document = source.readAll();

    QTest::newRow("profile key, all byte values") << REZErivu::profileKey() << allBytes;
    QTest::newRow("older key, all byte values") << REZErivu::legacyProfileKey() << allBytes;
    QTest::newRow("empty key") << QString() << allBytes;
    QTest::newRow("one-character key") << QStringLiteral("x") << allBytes;
    // Four key characters outside Latin-1 leave a register empty: it takes
    // its seed again.
    QTest::newRow("register A from its seed") << QStringLiteral("\u0100\u0101\u0102\u0103ABCDEFGH") << allBytes;
    QTest::newRow("register C from its seed") << QStringLiteral("ABCDEFGH\u0100\u0101\u0102\u0103") << allBytes;
    // These characters lie above ASCII but still fit in one Latin-1 byte, so none of them counts
    // as zero.
    QTest::newRow("key characters above 127") << QStringLiteral("\u00e9\u00ff\u0080\u00a0\u00b5") << allBytes;
    QTest::newRow("profile document") << REZErivu::profileKey() << document;
}

void tst_REZErivu::matchesIndependentImplementation()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, input);

    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QProcess process;
    // The key travels as an argument, the data through standard input: an argument cannot carry
    // the zero byte that the input of all byte values contains.
    process.start(python, {QStringLiteral(ZEN_TEST_DATA "/rezerivu.py"), key});
    QVERIFY(process.waitForStarted());
    process.write(input);
    // Gives the script its end of input once everything is written. Without it a script that reads
    // to the end would wait, and waitForFinished() would run into its time limit.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(transformed(key, input).toHex(), process.readAllStandardOutput().toHex());
}

void tst_REZErivu::isItsOwnInverse_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("plain");

    // Zero bytes are kept out because they do not survive two passes. The remainder lies in
    // 0..254, so the values lie in 1..255 (i = 0 gives 1, i = 7 gives 259 % 255 + 1 = 5), and as
    // 37 and 255 share no factor, every run of 255 bytes holds each non-zero value once.
    QByteArray noZero;
    for (int i = 0; i < 4096; ++i)
        noZero.append(char(1 + (i * 37) % 255));
    QTest::newRow("profile key") << REZErivu::profileKey() << noZero;
    QTest::newRow("older key") << REZErivu::legacyProfileKey() << noZero;
    QTest::newRow("empty key") << QString() << noZero;
    QTest::newRow("text") << QStringLiteral("k") << QByteArray("<FPXPRESET FPXPRESETNAME=\"\xb5X\"/>");
}

void tst_REZErivu::isItsOwnInverse()
{
    QFETCH(QString, key);
    QFETCH(QByteArray, plain);
    const QByteArray once = transformed(key, plain);
    // A cipher that changed nothing would pass the round trip below, so the first pass has to
    // alter the text.
    QVERIFY(once != plain);
    QCOMPARE(transformed(key, once), plain);
}

// A zero byte turns into the key-stream byte of its position, and a byte
// equal to its key-stream byte is left alone: so zeros do not survive two
// passes, and the key stream itself is a fixed point.
void tst_REZErivu::zeroBytesComeBackAsKeyStream()
{
    const QString key = REZErivu::profileKey();
    const QByteArray zeros(64, '\0');
    const QByteArray stream = transformed(key, zeros);
    // A zero in the stream would leave a zero input byte unchanged, so the stream must hold none.
    QVERIFY(!stream.contains('\0'));
    QCOMPARE(transformed(key, stream), stream);

    // With this key the stream starts 25 ed 72. 'A' goes 41, 64, 41 and 'B' goes 42, 30, 42, but
    // the zero becomes ed and then equals its stream byte, so it stays ed.
    QByteArray mixed("A\0B", 3);
    const QByteArray twice = transformed(key, transformed(key, mixed));
    QCOMPARE(twice.at(0), 'A');
    QCOMPARE(twice.at(1), stream.at(1));
    QCOMPARE(twice.at(2), 'B');
}

void tst_REZErivu::keyForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sameAs");

    QTest::newRow("empty key is the default key") << QString() << QStringLiteral("q7Mz#Lk2Tw9!");
    // The two keys agree up to the X, the twelfth character, and differ only after it.
    QTest::newRow("only twelve characters count") << QStringLiteral("VorMilkTubaXtra") << QStringLiteral("VorMilkTubaXtail");
    QTest::newRow("short key repeats") << QStringLiteral("abc") << QStringLiteral("abcabcabcabc");
    // The low bytes of the two keys differ (ac four times against 00 01 02 03), so a conversion
    // that merely cut characters to eight bits would fail this row.
    QTest::newRow("outside latin-1 is a zero byte") << QStringLiteral("\u20ac\u20ac\u20ac\u20acABCDEFGH")
                                                    << QStringLiteral("\u0100\u0101\u0102\u0103ABCDEFGH");
}

void tst_REZErivu::keyForms()
{
    QFETCH(QString, key);
    QFETCH(QString, sameAs);
    const QByteArray text("Every profile is read with the same stream.");
    QCOMPARE(transformed(key, text), transformed(sameAs, text));
}

void tst_REZErivu::restartsFromTheKeyOnEveryCall()
{
    REZErivu cipher;
    QByteArray a("same input"), b("same input"), c("same input");
    cipher.transformBytes(REZErivu::profileKey(), a);
    // The other key runs between the two equal calls, so a stream position or register left over
    // from it would show up in b.
    cipher.transformBytes(REZErivu::legacyProfileKey(), c);
    cipher.transformBytes(REZErivu::profileKey(), b);
    QCOMPARE(a, b);
    QVERIFY(a != c);
}

void tst_REZErivu::byteAfterWholeBufferContinuesTheStream_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("earlierSize");
    QTest::newRow("first file of a key") << QStringLiteral("ByteAfterFirst") << 300 << 0;
    QTest::newRow("shorter than an earlier file") << REZErivu::profileKey() << 300 << 70000;
    QTest::newRow("longer than an earlier file") << REZErivu::legacyProfileKey() << 70000 << 300;
    // This key and the one in the first row differ within their first twelve characters, so they
    // give separate streams.
    QTest::newRow("past the kept stream") << QStringLiteral("ByteAfterLong") << 3 * 1024 * 1024 << 0;
}

// A whole buffer and then one byte more give the bytes of the longer
// buffer done at once, whichever earlier files the key went through.
void tst_REZErivu::byteAfterWholeBufferContinuesTheStream()
{
    QFETCH(QString, key);
    QFETCH(int, size);
    QFETCH(int, earlierSize);
    QByteArray plain(size + 1, Qt::Uninitialized);
    // Fills all size + 1 bytes, which the uninitialized buffer needs. The values wrap at 256, and
    // zeros do occur (i = 73 gives 512); they do no harm, since both sides are enciphered only
    // once.
    for (int i = 0; i <= size; ++i)
        plain[i] = char(i * 7 + 1);
    // The result is dropped on purpose. The call uses a cipher object of its own, so its length
    // can affect the lines below only through something the objects share for a key.
    if (earlierSize > 0)
        transformed(key, QByteArray(earlierSize, 'e'));
    const QByteArray expected = transformed(key, plain);

    REZErivu cipher;
    QByteArray head = plain.left(size);
    cipher.transformBytes(key, head);
    char last = plain.at(size);
    // transformByte() gets no key: it goes on from where transformBytes() left this same object,
    // so it has to follow that call. With size 300 it must use the 301st stream byte.
    cipher.transformByte(last);
    QCOMPARE(head, expected.left(size));
    // Compared as numbers, so that a failure prints values and not unprintable characters.
    QCOMPARE(int(quint8(last)), int(quint8(expected.at(size))));
}

void tst_REZErivu::emptyBufferStaysEmpty()
{
    QByteArray empty;
    REZErivu().transformBytes(REZErivu::profileKey(), empty);
    QVERIFY(empty.isEmpty());
}

void tst_REZErivu::keyAccessors()
{
    REZErivu cipher;
    QVERIFY(cipher.key().isEmpty());
    QByteArray bytes("x");
    cipher.transformBytes(QStringLiteral("VorMilkTuba"), bytes);
    QCOMPARE(cipher.key(), QStringLiteral("VorMilkTuba"));

    // Spelled out because the other tests take these keys from the accessors and would not notice
    // a changed key by themselves.
    QCOMPARE(REZErivu::profileKey(), QStringLiteral("VorMilkTuba"));
    QCOMPARE(REZErivu::legacyProfileKey(), QStringLiteral("Wendelbrok-Tarquin"));

    QSet<QString> seen;
    for (int i = 1; i <= 10; ++i) {
        const QString k = cipher.keyByIndex(i);
        QVERIFY2(k.size() >= 11 && k.size() <= 15, qPrintable(k));
        seen.insert(k);
    }
    // A set drops duplicates, so ten entries prove that indexes 1 to 10 give ten different keys.
    QCOMPARE(seen.size(), 10);
    // Both neighbours of the valid range, a negative index and a far one fall back to the older
    // profile key.
    for (int i : {0, 11, -1, 1000})
        QCOMPARE(cipher.keyByIndex(i), QStringLiteral("Wendelbrok-Tarquin"));
}

// The bundle is enciphered at build time by a tool that compiles this same
// cipher; deciphering each built-in profile must give its source back.
void tst_REZErivu::builtInProfilesDecipherToTheirSources_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"SINGLE", "RGB", "RBG", "BRG", "BGR", "GBR", "GRB", "RGBA", "RGBW",
                             "RGBCW", "RGBWW", "RGBWA", "WWCW"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void tst_REZErivu::builtInProfilesDecipherToTheirSources()
{
    QFETCH(QString, name);
    QFile resource(QStringLiteral(":/FPXFiles/%1.fpx2").arg(name));
    QVERIFY2(resource.open(QIODevice::ReadOnly), qPrintable(resource.fileName()));
    QFile source(QStringLiteral(ZEN_TEST_DATA "/../../../resources/FPXFiles/%1.xml").arg(name));
    QVERIFY(source.open(QIODevice::ReadOnly));

    QByteArray bytes = resource.readAll();
    const QByteArray plain = source.readAll();
    // The element name must not be readable in the resource, which tells a bundle stored as plain
    // text apart from one that deciphers wrongly.
    QVERIFY(!bytes.contains("FPXLIBRARY"));
    REZErivu().transformBytes(REZErivu::profileKey(), bytes);
    // Both files are read without text translation, so line endings count as well.
    QCOMPARE(bytes, plain);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file, not in a header.
ZEN_TEST_GUILESS_MAIN(tst_REZErivu)
#include "tst_REZErivu.moc"
