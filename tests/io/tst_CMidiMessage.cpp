/*
 * Pins down how a MIDI message holds its raw bytes: how two messages are matched, which bytes go
 * out on the wire, and how status, channel, number and value are read and written. Most tests are
 * table-driven: a _data() slot fills rows of hex text, and the slot of the same name without the
 * suffix runs once per row. The message() helper turns that hex into a message, and results are
 * compared as hex text again where bytes matter. The last two slots work on one message step by
 * step, so their checks build on the state left by the lines before.
 */
#include <QtTest>

#include "CMidiMessage.h"
#include "ZenTestMain.h"

namespace {

// Decodes hex text into a message without padding, so "b107" really yields two bytes and the
// short-message rows test what they say. The default name is the wildcard that matchesName()
// checks, which leaves the bytes alone to decide the other tests.
CMidiMessage message(const QByteArray &hex, const QString &name = QStringLiteral("Any"))
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), name);
}

} // namespace

class TestCMidiMessage : public QObject
{
    Q_OBJECT
private slots:
    void matches_data()
    {
        QTest::addColumn<QByteArray>("incoming");
        QTest::addColumn<QByteArray>("mapped");
        QTest::addColumn<bool>("compareValue");
        QTest::addColumn<bool>("expected");
        // Note 36 is 0x24; channel 2 is nibble 1.
        QTest::newRow("note-on 36 ch2 / note-off 36 ch2") << QByteArray("912440") << QByteArray("812400") << false << true;
        QTest::newRow("note-on 36 ch2 / note-on 36 ch3") << QByteArray("912440") << QByteArray("922440") << false << false;
        // The values differ (00 and 40) and comparison is asked for, yet the pair matches:
        // compareValue has no effect between notes, so a release still finds the mapping made from
        // its press.
        QTest::newRow("note-off / note-on, value ignored") << QByteArray("812400") << QByteArray("912440") << true << true;
        // Key pressure matches a note-on of the same number and channel here, although isNote() is
        // false for it in the accessors rows. The two notions of a note are separate.
        QTest::newRow("key pressure / note-on") << QByteArray("a12410") << QByteArray("912440") << false << true;
        QTest::newRow("note-on 36 / note-off 37") << QByteArray("912440") << QByteArray("812500") << false << false;
        QTest::newRow("CC 7 different values") << QByteArray("b10710") << QByteArray("b10720") << false << true;
        QTest::newRow("CC 7 different values, compared") << QByteArray("b10710") << QByteArray("b10720") << true << false;
        QTest::newRow("CC 7 same values, compared") << QByteArray("b10720") << QByteArray("b10720") << true << true;
        // Number 0x24 and channel agree on both sides; the differing command nibble, b against 9,
        // is enough to refuse the match.
        QTest::newRow("CC / note of same number") << QByteArray("b12440") << QByteArray("912440") << false << false;
        // A mapping stored without its third byte is compared as if its value were 0, so an
        // incoming 00 matches and the 05 of the next row does not.
        QTest::newRow("short mapped, value 0") << QByteArray("b10700") << QByteArray("b107") << true << true;
        QTest::newRow("short mapped, value 5") << QByteArray("b10705") << QByteArray("b107") << true << false;
        QTest::newRow("program change short") << QByteArray("c005") << QByteArray("c005") << true << true;
        // With no status byte on either side, matches() has to answer true without reading past
        // the end of the data.
        QTest::newRow("empty against empty") << QByteArray() << QByteArray() << false << true;
    }
    void matches()
    {
        QFETCH(QByteArray, incoming);
        QFETCH(QByteArray, mapped);
        QFETCH(bool, compareValue);
        // The incoming message is the receiver and the mapping the argument. QTEST takes the
        // expected result from the named column of the current row.
        QTEST(message(incoming).matches(message(mapped), compareValue), "expected");
    }

    void matchesName_data()
    {
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("expected");
        QTest::newRow("Any accepts every device") << QStringLiteral("Any") << QStringLiteral("APC MINI") << true;
        QTest::newRow("empty accepts every device") << QStringLiteral("") << QStringLiteral("APC MINI") << true;
        QTest::newRow("same device") << QStringLiteral("APC MINI #2") << QStringLiteral("APC MINI #2") << true;
        // Names are compared in full, not by prefix: a second device of the same model, told apart
        // by its "#2", must not trigger the first one's mapping.
        QTest::newRow("other device") << QStringLiteral("APC MINI") << QStringLiteral("APC MINI #2") << false;
    }
    void matchesName()
    {
        QFETCH(QString, mine);
        QFETCH(QString, other);
        // Both sides carry identical bytes, so the device name alone decides. The wildcard is
        // tested on the receiver's side only.
        QTEST(message("903c40", mine).matches(message("903c40", other), false), "expected");
    }

    void noteName_data()
    {
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("name");
        // The octave is note / 12 - 1 and the remainder picks the letter: 60 is 5 * 12 + 0, hence
        // C4, and 127 is 10 * 12 + 7, hence G9.
        QTest::newRow("0") << 0 << QStringLiteral("C-1");
        QTest::newRow("11") << 11 << QStringLiteral("B-1");
        QTest::newRow("12") << 12 << QStringLiteral("C0");
        QTest::newRow("60") << 60 << QStringLiteral("C4");
        QTest::newRow("61") << 61 << QStringLiteral("C#4");
        QTest::newRow("127") << 127 << QStringLiteral("G9");
        // Plain C++ division would give -1 / 12 = 0 with remainder -1, an index before the start
        // of a table of names. The expected B-2 is what rounding down gives: remainder 11, one
        // octave below C-1.
        QTest::newRow("-1 stays in the table") << -1 << QStringLiteral("B-2");
    }
    void noteName()
    {
        QFETCH(int, note);
        QTEST(CMidiMessage::noteName(note), "name");
    }

    // What leaves the port for each status byte: a padding byte after a
    // two-byte message would reach the wire as a second event.
    void toBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // -1 keeps the stored value byte; 5 and 300 in the rows below stand for an override, which
        // is limited to 127 (7f) on the way out.
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("note on") << QByteArray("923c64") << -1 << QByteArray("923c64");
        QTest::newRow("note on, value replaced") << QByteArray("923c64") << 5 << QByteArray("923c05");
        QTest::newRow("note on, value limited") << QByteArray("923c64") << 300 << QByteArray("923c7f");
        QTest::newRow("note off short, padded") << QByteArray("8024") << -1 << QByteArray("802400");
        QTest::newRow("key pressure") << QByteArray("a02410") << -1 << QByteArray("a02410");
        QTest::newRow("control change") << QByteArray("b00740") << -1 << QByteArray("b00740");
        QTest::newRow("program change") << QByteArray("c005") << -1 << QByteArray("c005");
        // The status byte decides the length, not the stored size: c3 takes one data byte, so the
        // third is cut, just as 80 above is padded to three.
        QTest::newRow("program change with a stray third") << QByteArray("c30500") << -1 << QByteArray("c305");
        QTest::newRow("channel pressure") << QByteArray("d140") << -1 << QByteArray("d140");
        QTest::newRow("pitch bend") << QByteArray("e00040") << -1 << QByteArray("e00040");
        QTest::newRow("time code quarter frame") << QByteArray("f112") << -1 << QByteArray("f112");
        QTest::newRow("song position") << QByteArray("f20102") << -1 << QByteArray("f20102");
        QTest::newRow("song select") << QByteArray("f303") << -1 << QByteArray("f303");
        QTest::newRow("tune request") << QByteArray("f6") << -1 << QByteArray("f6");
        QTest::newRow("clock tick") << QByteArray("f8") << -1 << QByteArray("f8");
        QTest::newRow("start") << QByteArray("fa") << -1 << QByteArray("fa");
        QTest::newRow("stop with stray bytes") << QByteArray("fc0000") << -1 << QByteArray("fc");
        QTest::newRow("reset") << QByteArray("ff") << -1 << QByteArray("ff");
        // An override of 5 is passed on purpose: system exclusive data has no value byte, so
        // nothing in it may be replaced, cut or padded.
        QTest::newRow("system exclusive as is") << QByteArray("f07e7f0601f7") << 5 << QByteArray("f07e7f0601f7");
        QTest::newRow("empty") << QByteArray() << -1 << QByteArray();
    }
    void toBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, value);
        const std::vector<unsigned char> out = CMidiMessageData(QByteArray::fromHex(bytes)).toBytes(value);
        // The output is turned back into hex so that a failure prints readable bytes. An empty
        // vector becomes an empty string, which the last row expects.
        QTEST(QByteArray(reinterpret_cast<const char *>(out.data()), int(out.size())).toHex(), "wire");
    }

    void accessors_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("data1");
        QTest::addColumn<int>("data2");
        QTest::addColumn<bool>("isNote");
        QTest::addColumn<bool>("isControlChange");
        QTest::addColumn<bool>("isValid");
        // Channels count from 0 in the code: the low nibble f reads as 15, which users know as
        // channel 16.
        QTest::newRow("note on ch 16") << QByteArray("9f3c64") << 0x90 << 15 << 60 << 100 << true << false << true;
        QTest::newRow("note off") << QByteArray("802400") << 0x80 << 0 << 36 << 0 << true << false << true;
        QTest::newRow("key pressure is no note") << QByteArray("a02410") << 0xA0 << 0 << 36 << 16 << false << false << true;
        QTest::newRow("control change") << QByteArray("b30740") << 0xB0 << 3 << 7 << 64 << false << true << true;
        QTest::newRow("program change reads 0 past its end") << QByteArray("c005") << 0xC0 << 0 << 5 << 0 << false << false << true;
        // System messages have no channel, but the accessors split the byte all the same: f8 gives
        // status 0xF0 and "channel" 8.
        QTest::newRow("clock tick") << QByteArray("f8") << 0xF0 << 8 << 0 << 0 << false << false << true;
        // The byte 80 must come back as 128, not as a negative char, and it makes the message
        // invalid because data bytes end at 127.
        QTest::newRow("value above 127") << QByteArray("903c80") << 0x90 << 0 << 60 << 128 << true << false << false;
        QTest::newRow("no command nibble") << QByteArray("0c40") << 0x00 << 12 << 64 << 0 << false << false << false;
        QTest::newRow("empty") << QByteArray() << 0 << 0 << 0 << 0 << false << false << false;
    }
    void accessors()
    {
        QFETCH(QByteArray, bytes);
        const CMidiMessage m = message(bytes);
        QTEST(m.status(), "status");
        QTEST(m.channel(), "channel");
        QTEST(m.data1(), "data1");
        QTEST(m.data2(), "data2");
        QTEST(m.isNote(), "isNote");
        QTEST(m.isControlChange(), "isControlChange");
        QTEST(m.isValid(), "isValid");
    }

    void setters()
    {
        // Starts with two bytes, so setValue() has to lengthen the message to three before it can
        // store the value.
        CMidiMessage m = message("9f3c");
        QCOMPARE(m.name, QStringLiteral("Any"));
        m.setValue(127);
        QCOMPARE(m.bytes().toHex(), QByteArray("9f3c7f"));
        m.setChannel(2);
        QCOMPARE(m.bytes().toHex(), QByteArray("923c7f"));
        m.setNumber(36);
        QCOMPARE(m.bytes().toHex(), QByteArray("92247f"));
        // "None" in the trigger editor is stored as 255.
        m.setValue(255);
        // The setter stores 255 unchanged, unlike toBytes(), which limits its override to 127;
        // isValid() is what tells such a message apart.
        QCOMPARE(m.bytes().toHex(), QByteArray("9224ff"));
        QVERIFY(!m.isValid());

        // Status and channel are joined into the first byte, 0xB0 with 4 giving b4; number 7 and
        // value 64 follow as 07 and 40.
        const CMidiMessageData built(0xB0, 4, 7, 64);
        QCOMPARE(built.bytes.toHex(), QByteArray("b40740"));
    }

    // No thread is started: the test registers the type and copies it through a QVariant, the
    // metatype support that queued signal arguments rely on. Name, bytes and time must all
    // survive.
    void crossesThreads()
    {
        CMidiMessage m = message("903c40", QStringLiteral("APC MINI"));
        // The time sits beside the bytes in data and could be lost separately. 1.5 is exact in
        // binary, so comparing it for equality is sound.
        m.data.time = 1.5;
        qRegisterMetaType<CMidiMessage>("CMidiMessage");
        const QVariant v = QVariant::fromValue(m);
        const CMidiMessage back = v.value<CMidiMessage>();
        QCOMPARE(back.name, m.name);
        QCOMPARE(back.bytes(), m.bytes());
        QCOMPARE(back.data.time, 1.5);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiMessage)
#include "tst_CMidiMessage.moc"
