/*
 * Checks the value and channel lists that four device configurations offer for a MIDI message.
 * Each data function fills a table, and QtTest then runs the slot of the same name once per row,
 * with a configuration made afresh by makeConfig(). One test pins list sizes and single entries
 * word for word; the other walks whole lists and checks that position and value stay one apart. No
 * state passes from row to row.
 */
#include <QtTest>

#include "CAPC40mkIIConfig.h"
#include "CAPCMiniConfig.h"
#include "CAPCMinimkIIConfig.h"
#include "CMidiMessage.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// The rows choose a configuration by text. "generic" has no branch of its own: a name that matches
// none of the three exactly, a misspelt one included, gets the base class.
std::unique_ptr<CGenericDeviceConfig> makeConfig(const QString &name)
{
    if (name == QLatin1String("APC40 mkII"))
        return std::make_unique<CAPC40mkIIConfig>();
    if (name == QLatin1String("APC Mini"))
        return std::make_unique<CAPCMiniConfig>();
    if (name == QLatin1String("APC Mini mk2"))
        return std::make_unique<CAPCMinimkIIConfig>();
    return std::make_unique<CGenericDeviceConfig>();
}

} // namespace

class TestCGenericDeviceConfig : public QObject
{
    Q_OBJECT
private slots:
    // One row per entry worth checking: the configuration, the message (hex
    // bytes), which list, its size, and an entry at a position.
    void entries_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("channels");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("entry");
        // Keeps the cell order in one place. It must follow the addColumn() calls above, types
        // included. The bytes stay hex text here and are decoded in entries().
        auto row = [](const char *tag, const char *config, const char *bytes, bool channels, int size,
                      int position, const char *entry) {
            QTest::newRow(tag) << QString::fromLatin1(config) << QByteArray(bytes) << channels << size
                               << position << QString::fromLatin1(entry);
        };
        // A full value list has 129 entries: "None" and then 0 to 127, so value 127 sits at
        // position 128.
        row("generic first", "generic", "903c7f", false, 129, 0, "None");
        row("generic last", "generic", "903c7f", false, 129, 128, "127");
        // Channel lists have no leading "None", so position 15 is channel 16.
        row("generic channel 16", "generic", "903c7f", true, 16, 15, "16");
        row("APC40 note 10 value 0", "APC40 mkII", "900a7f", false, 129, 1, "#000000|0");
        row("APC40 note 10 value 1", "APC40 mkII", "900a7f", false, 129, 2, "#1E1E1E|1");
        // The comparison is exact, so the blank after the number is part of the expected text.
        row("APC40 value 20 has a blank", "APC40 mkII", "900a7f", false, 129, 21, "#4CFF4C|20 ");
        row("APC40 value 73 has a blank", "APC40 mkII", "900a7f", false, 129, 74, "#BDFF2D|73 ");
        row("APC40 value 100 lower case", "APC40 mkII", "900a7f", false, 129, 101, "#392b00|100");
        row("APC40 value 127", "APC40 mkII", "900a7f", false, 129, 128, "#4B1502|127");
        row("APC40 note 84 colours", "APC40 mkII", "90547f", false, 129, 65, "#033900|64");
        // The note is the second byte in hex: 0x30 is 48. The 128-entry lists end with value 126,
        // at position 127.
        row("APC40 note 48 numbers", "APC40 mkII", "90307f", false, 128, 1, "0");
        row("APC40 note 48 last", "APC40 mkII", "90307f", false, 128, 127, "126");
        row("APC40 note 84 modes", "APC40 mkII", "90547f", true, 16, 0, "1 - Primary Color");
        row("APC40 note 84 mode 10", "APC40 mkII", "90547f", true, 16, 9, "10 - Pulsing 1/4");
        row("APC40 note 87 channels", "APC40 mkII", "90577f", true, 16, 0, "1");
        // A status byte alone names no note, and the expected entry is the one a pad such as note
        // 10 gets.
        row("APC40 message without number", "APC40 mkII", "90", false, 129, 1, "#000000|0");
        row("APC Mini note 5 blink", "APC Mini", "90057f", false, 128, 3, "#00FF00|2 - Blink");
        // Behind its labelled colours this list goes on with bare numbers: position 8 is value 7.
        row("APC Mini note 5 after colours", "APC Mini", "90057f", false, 128, 8, "7");
        row("APC Mini note 5 last", "APC Mini", "90057f", false, 128, 127, "126");
        row("APC Mini note 98", "APC Mini", "90627f", false, 128, 1, "0");
        row("APC Mini note 64", "APC Mini", "90407f", false, 128, 1, "0 - Off");
        row("APC Mini note 64 after blink", "APC Mini", "90407f", false, 128, 4, "3");
        row("APC Mini channels", "APC Mini", "90057f", true, 16, 0, "1");
        row("APC Mini mk2 pad colours", "APC Mini mk2", "90007f", false, 129, 21, "#4CFF4C|20 ");
        row("APC Mini mk2 first mode", "APC Mini mk2", "90007f", true, 16, 0, "1 - On 10% brightness ");
        row("APC Mini mk2 mode 10", "APC Mini mk2", "90007f", true, 16, 9, "10- Pulsing 1/4");
        row("APC Mini mk2 note 122", "APC Mini mk2", "907a7f", false, 128, 1, "0");
        row("APC Mini mk2 note 100", "APC Mini mk2", "90647f", false, 128, 3, "2 - Blink");
        // The same button has named values but plain channel numbers, while at this position the
        // pads list a mode.
        row("APC Mini mk2 note 100 channels", "APC Mini mk2", "90647f", true, 16, 9, "10");
    }
    void entries()
    {
        QFETCH(QString, config);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, channels);
        QFETCH(int, position);
        const CMidiMessage message(CMidiMessageData(QByteArray::fromHex(bytes)), QStringLiteral("Any"));
        const std::unique_ptr<CGenericDeviceConfig> c = makeConfig(config);
        const QStringList list = channels ? c->channelNames(message) : c->valueChoices(message);
        // QTEST compares with the column of that name in the current row, which is why "size" and
        // "entry" are not fetched above.
        QTEST(list.size(), "size");
        // Ends the row here if the list is too short, since at() must not be called beyond the
        // end.
        QVERIFY(position < list.size());
        QTEST(list.at(position), "entry");
    }

    // Every entry after "None" stands for the value one below its
    // position; numeric entries read as that value.
    void numericEntriesReadAsTheirValue_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("generic") << QStringLiteral("generic") << QByteArray("b007");
        QTest::newRow("APC40 fader") << QStringLiteral("APC40 mkII") << QByteArray("b030");
        QTest::newRow("APC Mini pad") << QStringLiteral("APC Mini") << QByteArray("9000");
        QTest::newRow("APC Mini button") << QStringLiteral("APC Mini") << QByteArray("9052");
        QTest::newRow("APC Mini mk2 fader") << QStringLiteral("APC Mini mk2") << QByteArray("b07a");
        QTest::newRow("APC40 pad colours") << QStringLiteral("APC40 mkII") << QByteArray("9000");
    }
    void numericEntriesReadAsTheirValue()
    {
        QFETCH(QString, config);
        QFETCH(QByteArray, bytes);
        const CMidiMessage message(CMidiMessageData(QByteArray::fromHex(bytes)), QStringLiteral("Any"));
        // The configuration is a temporary that is gone after this statement; the list is held by
        // value and outlives it.
        const QStringList list = makeConfig(config)->valueChoices(message);
        QCOMPARE(list.first(), QStringLiteral("None"));
        for (int position = 1; position < list.size(); ++position) {
            const QString &entry = list.at(position);
            // Cuts an entry down to its number. "#BDFF2D|73 " at position 74 becomes "73 " and
            // then "73", which equals 74 - 1; "0 - Off" at position 1 has no colour and gives "0"
            // directly.
            const QString label = entry.startsWith(QLatin1Char('#')) ? entry.section(QLatin1Char('|'), 1) : entry;
            QCOMPARE(label.section(QLatin1Char(' '), 0, 0).toInt(), position - 1);
        }
    }
};

ZEN_TEST_GUILESS_MAIN(TestCGenericDeviceConfig)
#include "tst_CGenericDeviceConfig.moc"
