// OSC argument values: wire bytes of every kind, conversions between kinds,
// assignment rules, time tags, equality and hashing.
#include "QOscValue.h"
#include "ZenTestMain.h"

#include <QBuffer>
#include <QtTest>

#include <cmath>
#include <limits>

// Pins down OSC argument values from the wire up: the exact payload bytes and type tag of each
// kind, then what each kind yields when read as another. The wire tests write a value into a
// memory buffer, compare the hex, and read it back through a value created from the tag alone.
// Conversion tests pass a recognisable default, so that a converted result can be told from a
// refused one. The rest covers assignment, time tags, equality and hashing, where the kind counts
// as much as the content.
Q_DECLARE_METATYPE(QOscValue)

namespace {

QByteArray payloadOf(const QOscValue &v)
{
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    v.writeData(&b);
    return out;
}

char tagOf(const QOscValue &v)
{
    // Anything other than exactly one written byte comes back as '?', which no row expects, so a
    // missing or doubled tag fails the comparison.
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    v.writeTypeTag(&b);
    return out.size() == 1 ? out.at(0) : '?';
}

} // namespace

class TestQOscValue : public QObject
{
    Q_OBJECT

private slots:
    void wireBytes_data()
    {
        // QtTest keeps column data by meta type, so a QOscValue column depends on the metatype
        // declaration above.
        QTest::addColumn<QOscValue>("value");
        QTest::addColumn<int>("type");
        QTest::addColumn<char>("tag");
        QTest::addColumn<QByteArray>("hex");

        QTest::newRow("int32 5") << QOscValue(5) << int(QOscValue::Int32) << 'i' << QByteArray("00000005");
        QTest::newRow("int32 -2") << QOscValue(-2) << int(QOscValue::Int32) << 'i' << QByteArray("fffffffe");
        QTest::newRow("float 1.0") << QOscValue(1.0f) << int(QOscValue::Float32) << 'f' << QByteArray("3f800000");
        QTest::newRow("double 1.0") << QOscValue(1.0) << int(QOscValue::Float64) << 'd' << QByteArray("3ff0000000000000");
        QTest::newRow("int64 -1") << QOscValue(qint64(-1)) << int(QOscValue::Int64) << 'h' << QByteArray("ffffffffffffffff");
        QTest::newRow("char A") << QOscValue('A') << int(QOscValue::Char) << 'c' << QByteArray("00000041");
        // The char is sign-extended to 32 bits where char is signed: 0xE9 is -23, hence ffffffe9
        // and not 000000e9.
        QTest::newRow("char E9") << QOscValue(char(0xE9)) << int(QOscValue::Char) << 'c' << QByteArray("ffffffe9");
        QTest::newRow("colour") << QOscValue(QColor(255, 128, 0, 64)) << int(QOscValue::Color) << 'r' << QByteArray("ff800040");
        // The length word counts the data alone: 5, followed by five bytes and three zeros, so
        // that 4 + 5 + 3 = 12 ends on a four-byte boundary. The next row needs no padding at all.
        QTest::newRow("blob of 5") << QOscValue(QByteArray::fromHex("0102030405")) << int(QOscValue::Blob) << 'b'
                                   << QByteArray("00000005" "0102030405" "000000");
        QTest::newRow("blob of 4") << QOscValue(QByteArray::fromHex("01020304")) << int(QOscValue::Blob) << 'b'
                                   << QByteArray("00000004" "01020304");
        QTest::newRow("string ab") << QOscValue(QStringLiteral("ab")) << int(QOscValue::String) << 's' << QByteArray("61620000");
        QTest::newRow("string empty") << QOscValue(QString()) << int(QOscValue::String) << 's' << QByteArray("00000000");
        // A string needs at least one terminating zero, so four characters take eight bytes,
        // whereas a blob of four gets nothing after its data.
        QTest::newRow("string of 4") << QOscValue(QStringLiteral("abcd")) << int(QOscValue::String) << 's' << QByteArray("6162636400000000");
        // Text goes out as Latin-1. The euro sign has no place there and becomes '?' (3f), so this
        // row cannot survive the round trip unchanged.
        QTest::newRow("string non-latin1") << QOscValue(QString::fromUtf8("a\u20ac")) << int(QOscValue::String) << 's' << QByteArray("613f0000");
        QTest::newRow("symbol") << QOscValue::makeSymbol(QStringLiteral("sym")) << int(QOscValue::Symbol) << 'S' << QByteArray("73796d00");
        QTest::newRow("true") << QOscValue::makeTrue() << int(QOscValue::True) << 'T' << QByteArray();
        QTest::newRow("false") << QOscValue(false) << int(QOscValue::False) << 'F' << QByteArray();
        QTest::newRow("nil") << QOscValue() << int(QOscValue::Nil) << 'N' << QByteArray();
        QTest::newRow("infinitum") << QOscValue::makeInfinitum() << int(QOscValue::Infinitum) << 'I' << QByteArray();
        QTest::newRow("midi") << QOscValue::makeMidi(0x01, 0x90, 0x40, 0x64) << int(QOscValue::Midi) << 'm' << QByteArray("01904064");
        // 2208988800 seconds = 0x83AA7E80, in the high word
        QTest::newRow("time 1970") << QOscValue::makeTimeTag(0) << int(QOscValue::TimeTag) << 't' << QByteArray("83aa7e8000000000");
        QTest::newRow("immediate") << QOscValue::makeImmediate() << int(QOscValue::TimeTag) << 't' << QByteArray("0000000000000001");
    }

    // Writes the payload, then reads it back into a value made from the tag,
    // as the message reader does, and checks the reader ends on the boundary.
    void wireBytes()
    {
        QFETCH(QOscValue, value);
        QFETCH(int, type);
        QFETCH(char, tag);
        QFETCH(QByteArray, hex);

        QCOMPARE(value.type(), type);
        QCOMPARE(tagOf(value), tag);
        const QByteArray bytes = payloadOf(value);
        QCOMPARE(bytes.toHex(), hex);

        // The extra bytes stand for the next argument. A reader that takes too much moves past the
        // payload's size, one that skips the padding stops short, and a kind without payload must
        // leave the position at 0.
        QByteArray padded = bytes + QByteArray("tail");
        QBuffer in(&padded);
        in.open(QIODevice::ReadOnly);
        // The payload does not say what kind it is, so the kind has to be set from the tag before
        // reading.
        QOscValue back = QOscValue::fromTypeTag(tag);
        QCOMPARE(back.type(), type);
        back.readData(&in);
        QCOMPARE(in.pos(), qint64(bytes.size()));
        // Detects text that Latin-1 cannot hold by converting it there and back; such a value is
        // compared with its lossy form.
        if (type == QOscValue::String && value.toString() != QString::fromLatin1(value.toString().toLatin1()))
            QCOMPARE(back.toString(), QStringLiteral("a?"));
        else
            QVERIFY(back == value);
    }

    void conversions_data()
    {
        QTest::addColumn<QOscValue>("value");
        QTest::addColumn<int>("asInt32");   // default 7
        QTest::addColumn<qint64>("asInt64"); // default 7
        QTest::addColumn<double>("asDouble"); // default -1
        QTest::addColumn<int>("asBool");    // default: 2 means "default returned"

        // The expected double is the widened float, about 2.90000010, because the literal 2.9
        // would differ by more than the comparison tolerates. Integers truncate toward zero, as
        // the negative rows show.
        QTest::newRow("float 2.9") << QOscValue(2.9f) << 2 << qint64(2) << double(2.9f) << 2;
        QTest::newRow("float -2.9") << QOscValue(-2.9f) << -2 << qint64(-2) << double(-2.9f) << 2;
        QTest::newRow("double -2.9") << QOscValue(-2.9) << -2 << qint64(-2) << -2.9 << 2;
        // Narrowing to 32 bits keeps the low word: 4294967297 is 2^32 + 1 and gives 1. A double
        // out of range is clamped to the largest integer instead, and NaN gives 0.
        QTest::newRow("int64 2^32+1") << QOscValue(qint64(4294967297LL)) << 1 << qint64(4294967297LL) << 4294967297.0 << 2;
        QTest::newRow("int32 -5") << QOscValue(-5) << -5 << qint64(-5) << -5.0 << 2;
        QTest::newRow("char E9") << QOscValue(char(0xE9)) << -23 << qint64(-23) << -23.0 << 2;
        QTest::newRow("true") << QOscValue::makeTrue() << 7 << qint64(7) << -1.0 << 1;
        QTest::newRow("false") << QOscValue::makeFalse() << 7 << qint64(7) << -1.0 << 0;
        QTest::newRow("nil") << QOscValue::makeNil() << 7 << qint64(7) << -1.0 << 0;
        QTest::newRow("infinitum") << QOscValue::makeInfinitum() << 7 << qint64(7) << -1.0 << 1;
        QTest::newRow("string") << QOscValue(QStringLiteral("12")) << 7 << qint64(7) << -1.0 << 2;
        QTest::newRow("float NaN") << QOscValue(std::nanf("")) << 0 << qint64(0) << -2.0 << 2;
        QTest::newRow("double huge") << QOscValue(1e300) << int(2147483647) << qint64(9223372036854775807LL) << 1e300 << 2;
    }

    void conversions()
    {
        QFETCH(QOscValue, value);
        QFETCH(int, asInt32);
        QFETCH(qint64, asInt64);
        QFETCH(double, asDouble);
        QFETCH(int, asBool);

        QCOMPARE(value.toInt32(7), asInt32);
        QCOMPARE(value.toInt64(7), asInt64);
        // NaN is unequal even to itself, so the table uses -2.0, which no other row expects, to
        // ask for an isnan check.
        if (asDouble == -2.0)
            QVERIFY(std::isnan(value.toDouble(-1.0)));
        else
            QCOMPARE(value.toDouble(-1.0), asDouble);
        // Asking with both defaults and getting each one back shows that the kind has no truth
        // value of its own.
        if (asBool == 2) {
            QCOMPARE(value.toBool(true), true);
            QCOMPARE(value.toBool(false), false);
        } else {
            // The default passed is the opposite of the expected answer, so returning the default
            // would fail.
            QCOMPARE(value.toBool(!asBool), bool(asBool));
        }
    }

    // A double as float: beyond float's range it is the largest float of
    // its sign, never what an undefined conversion makes of it.
    void doubleAsFloat_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("asFloat");
        const float most = std::numeric_limits<float>::max();
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("1e308") << 1e308 << most;
        QTest::newRow("-1e308") << -1e308 << -most;
        // The largest float is about 3.403e38, so this value is finite as a double but already too
        // big. Infinities are not clamped and stay infinite.
        QTest::newRow("just past float") << 3.5e38 << most;
        QTest::newRow("+inf") << inf << std::numeric_limits<float>::infinity();
        QTest::newRow("-inf") << -inf << -std::numeric_limits<float>::infinity();
        QTest::newRow("0.25") << 0.25 << 0.25f;
    }
    void doubleAsFloat()
    {
        QFETCH(double, value);
        QTEST(QOscValue(value).toFloat(), "asFloat");
        QVERIFY(std::isnan(QOscValue(std::nan("")).toFloat()));
    }

    void textAndBytes()
    {
        QCOMPARE(QOscValue(char(0xE9)).toChar(), char(0xE9));
        // Bytes and text convert one to one through Latin-1: the single byte E9 becomes one
        // character, where UTF-8 would reject it or need two bytes.
        QCOMPARE(QOscValue(QByteArray("\xE9x", 2)).toString(), QString::fromLatin1("\xE9x"));
        QCOMPARE(QOscValue(QString::fromLatin1("\xE9x")).toBlob(), QByteArray("\xE9x", 2));
        QCOMPARE(QOscValue::makeSymbol("s").toBlob(), QByteArray("s"));
        QCOMPARE(QOscValue(QColor(1, 2, 3, 4)).toColor(), QColor(1, 2, 3, 4));
        QCOMPARE(QOscValue(5).toColor(Qt::red), QColor(Qt::red));
        const QOscValue midi = QOscValue::makeMidi(1, 0x90, 60, 127);
        QCOMPARE(int(midi.midiPort()), 1);
        QCOMPARE(int(midi.midiStatus()), 0x90);
        QCOMPARE(int(midi.midiData1()), 60);
        QCOMPARE(int(midi.midiData2()), 127);
        // The MIDI accessors take no default, and a value of another kind answers 0.
        QCOMPARE(int(QOscValue(5).midiStatus()), 0);
    }

    void assignmentKeepsOrChangesKind()
    {
        QOscValue sym = QOscValue::makeSymbol("a");
        // Text assigned to a symbol keeps it a symbol, so its tag stays 'S'; the float below does
        // change kind when given an int.
        sym = QStringLiteral("b");
        QVERIFY(sym.isSymbol());
        QCOMPARE(sym.toString(), QStringLiteral("b"));

        QOscValue f(1.5f);
        f = 3;
        QVERIFY(f.isInt32());
        QCOMPARE(f.toInt32(), 3);

        QOscValue c('x');
        c = 65; // an int into a char value keeps it a char
        QVERIFY(c.isChar());
        QCOMPARE(c.toChar(), 'A');

        QOscValue b(true);
        // True and false are separate kinds without payload, so assigning a bool has to switch the
        // kind itself.
        b = false;
        QVERIFY(b.isFalse());
        QVERIFY(b.isBool());

        // copy between two values of one kind, and across kinds
        QOscValue target(1);
        target = QOscValue(9);
        QCOMPARE(target.toInt32(), 9);
        target = QOscValue(QStringLiteral("t"));
        QVERIFY(target.isString());
        QCOMPARE(target.toString(), QStringLiteral("t"));

        // Moving leaves the source null, not merely unspecified: it returns the defaults and can
        // be assigned again, as the next lines do.
        QOscValue moved(std::move(target));
        QVERIFY(target.isNull());
        QCOMPARE(target.toInt32(4), 4);
        target = moved;
        QCOMPARE(target.toString(), QStringLiteral("t"));
    }

    void timeTags()
    {
        const QOscValue epoch = QOscValue::makeTimeTag(0);
        // The high word counts seconds since 1900. From there to 1970 are 70 years with 17 leap
        // days, 25567 days of 86400 seconds, which makes 2208988800.
        QCOMPARE(epoch.timeTagRaw(), quint64(2208988800ULL) << 32);
        QCOMPARE(epoch.toDateTime(), QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC));

        const QDateTime moment(QDate(2024, 5, 17), QTime(12, 30, 15, 250), Qt::UTC);
        const QOscValue tagged(moment);
        // seconds since 1900 by hand: 1715949015.25 + 2208988800
        QCOMPARE(tagged.timeTagRaw() >> 32, quint64(1715949015ULL + 2208988800ULL));
        // The high word checked above leaves out the quarter second; only this round trip shows
        // that the fraction is kept to the millisecond.
        QCOMPARE(tagged.toDateTime(), moment);

        QOscValue before1900(QDateTime(QDate(1899, 12, 31), QTime(0, 0), Qt::UTC));
        // A moment before 1900 has no representation in an unsigned count from 1900, so it becomes
        // the immediate tag.
        QVERIFY(before1900.isImmediate());
        QVERIFY(QOscValue::makeImmediate().isImmediate());
        // The immediate tag is the raw value 1: zero seconds and the smallest fraction, which read
        // as a date falls in 1900. An int32 of 1 is not immediate, since the kind is checked too.
        QCOMPARE(QOscValue::makeImmediate().toDateTime().date().year(), 1900);
        QVERIFY(!QOscValue(1).isImmediate());
    }

    void equalityAndHash()
    {
        QVERIFY(QOscValue::makeNil() == QOscValue());
        QVERIFY(QOscValue::makeTrue() != QOscValue::makeFalse());
        QVERIFY(QOscValue(QStringLiteral("a")) != QOscValue::makeSymbol("a"));
        QVERIFY(QOscValue(std::nanf("")) != QOscValue(std::nanf("")));
        QVERIFY(QOscValue(1) != QOscValue(1.0f));
        // Equality does not convert: 'A' and 65 differ here although assigning 65 to a char value
        // stores 'A'.
        QVERIFY(QOscValue('A') != QOscValue(65));
        QVERIFY(QOscValue::makeMidi(1, 2, 3, 4) == QOscValue::makeMidi(1, 2, 3, 4));
        QVERIFY(QOscValue::makeMidi(1, 2, 3, 4) != QOscValue::makeMidi(1, 2, 3, 5));
        QCOMPARE(QOscValue(42).hash(7), QOscValue(42).hash(7));
        // Fixes the exact mix: the seed, the kind and the seeded hash of the number, 42 ^ 7 = 45,
        // are combined by xor.
        QCOMPARE(QOscValue(42).hash(7), uint(7 ^ QOscValue::Int32 ^ (42 ^ 7)));
        // In ASCII '*' is also 42, so only the kind can separate these two hashes.
        QVERIFY(QOscValue(42).hash(7) != QOscValue('*').hash(7));
        QSet<QOscValue> set{QOscValue(1), QOscValue(1), QOscValue(QStringLiteral("x"))};
        QCOMPARE(set.size(), 2);
    }
};

ZEN_TEST_GUILESS_MAIN(TestQOscValue)
#include "tst_QOscValue.moc"
