/*
 * Pins the fixed lookup tables of StaticData, the event kind colours, feature types and MIDI note
 * names, against values written out by hand. Table rows cover the edges of each range, and a loop
 * then checks all 128 note names against the naming rule.
 */
#include "StaticData.h"
#include "ZenTestMain.h"

#include <QtTest>

class tst_StaticData : public QObject
{
    Q_OBJECT

private slots:
    void eventKindColours_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("colour");
        // RGB (255, 73, 92) written out by hand.
        QTest::newRow("keyboard") << 0 << "#ff495c";
        QTest::newRow("MIDI") << 1 << "#8560a8";
        QTest::newRow("touch") << 2 << "#106030";
        QTest::newRow("OSC") << 3 << "#0b7cc1";
        QTest::newRow("DMX") << 4 << "#10bdcd";
        QTest::newRow("port") << 5 << "#f79130";
        // Kinds run from 0 to 5; the first index past the end, a negative one and a distant one
        // must all fall back to the colour of kind 0.
        QTest::newRow("kind 6 takes the keyboard's") << 6 << "#ff495c";
        QTest::newRow("negative") << -1 << "#ff495c";
        QTest::newRow("far beyond") << 1000 << "#ff495c";
    }
    void eventKindColours()
    {
        QFETCH(int, kind);
        // name() gives #rrggbb without alpha, hence the separate opacity check below, which skips
        // kinds that would index outside the list.
        QTEST(StaticData::eventKindColor(kind).name(), "colour");
        QCOMPARE(StaticData::eventKindColors().size(), 6);
        if (kind >= 0 && kind < 6)
            QCOMPARE(StaticData::eventKindColors().at(kind).alpha(), 255);
    }

    void featureTypes()
    {
        // Order counts as well as content: FADER has the value 0 yet comes last.
        const QVector<QPair<QString, int>> expected = {
            {"DIMMER", 1}, {"COLOR", 2}, {"POSITION", 3}, {"GOBO", 4},
            {"BEAM", 5},   {"FOCUS", 6}, {"OTHER", 7},    {"FADER", 0},
        };
        QCOMPARE(StaticData::featureTypes(), expected);
    }

    // The octave is note / 12 - 1, so 60 gives 5 - 1 = 4 and C4, while 127 gives 10 - 1 = 9 with
    // remainder 7, G9.
    void noteNames_data()
    {
        QTest::addColumn<int>("note");
        QTest::addColumn<QString>("name");
        QTest::newRow("middle C") << 60 << "C4";
        QTest::newRow("A 440") << 69 << "A4";
        QTest::newRow("lowest") << 0 << "C-1";
        QTest::newRow("last of the lowest octave") << 11 << "B-1";
        QTest::newRow("sharp") << 61 << "C#4";
        QTest::newRow("highest") << 127 << "G9";
    }
    void noteNames()
    {
        QFETCH(int, note);
        QTEST(StaticData::midiNoteName(note), "name");
    }

    void noteNameTable()
    {
        // The loop builds its names from this literal list, so a wrong table in StaticData cannot
        // confirm itself.
        const QStringList expected = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
        QCOMPARE(StaticData::midiNoteNames(), expected);
        // Every note of the MIDI range is named from the table and its octave.
        for (int note = 0; note < 128; ++note)
            QCOMPARE(StaticData::midiNoteName(note),
                     expected.at(note % 12) + QString::number(note / 12 - 1));
    }
};

ZEN_TEST_MAIN(tst_StaticData)
#include "tst_StaticData.moc"
