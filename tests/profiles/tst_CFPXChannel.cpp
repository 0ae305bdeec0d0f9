/*
 * Checks with Qt Test how a profile channel is read from XML, which presets it ends up with and
 * what it writes back. Helpers build small XML fragments as strings, a preset inside a set inside
 * a channel; readChannel or readMode turns them into objects, and written gives a channel's XML
 * for comparison. Many expectations are tables, filled by a slot ending in _data and run row by
 * row by the slot of the same name. Rules that need neighbours, such as 16-bit pairing and channel
 * indexes, go through a mode or a fixture. The test class has no data members, so no slot depends
 * on another having run.
 */
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

namespace {

// Presets point back to their channel by address, so the channel lives on the heap: returning or
// moving a ReadResult moves the pointer and leaves that address unchanged.
struct ReadResult
{
    std::unique_ptr<CFPXChannel> channel;
    // Kept apart from channel because a failed read still leaves a channel to look at;
    // presetSetCounts, for one, counts the presets kept after a count mismatch.
    bool ok = false;
};

// Reads one element that stands alone as the document. The reader is moved onto the channel's
// start element before readXml is called, the same position it has when a mode's channels are read
// one after another.
ReadResult readChannel(const QString &element)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    ReadResult result;
    result.channel = std::make_unique<CFPXChannel>();
    result.ok = result.channel->readXml(reader);
    return result;
}

// Gives exactly the channel's element: writeStartDocument is not called, so no XML declaration
// precedes it, and the text can be compared byte for byte or fed back into readChannel.
QString written(const CFPXChannel &channel)
{
    QString text;
    QXmlStreamWriter writer(&text);
    channel.writeXml(writer);
    return text;
}

// Needed for pairing, where a fine channel finds its partner by index within the mode. The mode is
// returned whether or not the read succeeded; a caller that wants to know passes ok.
std::unique_ptr<CFPXMode> readMode(const QString &element, bool *ok = nullptr)
{
    QXmlStreamReader reader(element);
    reader.readNextStartElement();
    auto mode = std::make_unique<CFPXMode>();
    const bool result = mode->readXml(reader, false);
    if (ok)
        *ok = result;
    return mode;
}

// The type is filled in first; the arg call with two texts then replaces %2 and %3 in a single
// pass, so a percent sequence inside the attributes is not taken for the place of the children.
// The attributes are raw markup, so callers write the quotes themselves.
QString channelElement(int type, const QString &attributes, const QString &children = QString())
{
    return QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" %2>%3</FPXCHANNEL>")
        .arg(type)
        .arg(attributes, children);
}

// Each arg call fills the lowest-numbered place left, not the next one in the text: %4 stands
// second in the string but is filled last. So presetXml(4, 0, 99) gives type 4, start 0, end 99
// and the name p. No default flag is written, which lets the tests see when reading sets one.
QString presetXml(int type, int start, int end, const QString &name = QStringLiteral("p"))
{
    return QStringLiteral("<FPXPRESET FPXPRESETTYPE=\"%1\" FPXPRESETNAME=\"%4\" "
                          "FPXPRESETDMXSTART=\"%2\" FPXPRESETDMXEND=\"%3\"/>")
        .arg(type)
        .arg(start)
        .arg(end)
        .arg(name);
}

// A null count leaves the attribute out altogether; an empty but non-null text would still write
// it. The name fills both the opening and the closing tag, so passing FPXPRESETS2 changes the two
// together and the markup stays well formed.
QString setXml(const QString &count, const QString &presets, const QString &name = "FPXPRESETS")
{
    const QString countAttribute = count.isNull() ? QString()
                                                  : QStringLiteral(" FPXNBPRESET=\"%1\"").arg(count);
    return QStringLiteral("<%1%2>%3</%1>").arg(name, countAttribute, presets);
}

} // namespace

// Qt Test finds the tests through the meta-object and runs the private slots in declaration order,
// passing over the _data ones, which it calls only to fill the table of their partner. A renamed
// test therefore needs its _data slot renamed too, or it loses its rows.
class tst_CFPXChannel : public QObject
{
    Q_OBJECT

private slots:
    void featureKinds_data();
    void featureKinds();

    void generatedPresets_data();
    void generatedPresets();
    void colourChannelIgnoresTheFilePresets();
    void plainPresetForOtherTypes();
    void everyChannelTypeReadsOrGeneratesItsPresets_data();
    void everyChannelTypeReadsOrGeneratesItsPresets();

    void presetSetCounts_data();
    void presetSetCounts();
    void singlePresetBecomesDefault();
    void fixedColourSpansAndEmitterDefaults_data();
    void fixedColourSpansAndEmitterDefaults();
    void emitterTypeFollowsTheName_data();
    void emitterTypeFollowsTheName();

    void sixteenBitPairNames();
    void unresolvedFineChannelIsAnOrdinaryChannel_data();
    void unresolvedFineChannelIsAnOrdinaryChannel();
    void resolvedPairCopiesPresetsSetForSet();

    void childrenOutOfOrderAreSkipped();
    void damagedChannelNeverSwallowsTheNextOne_data();
    void damagedChannelNeverSwallowsTheNextOne();
    void truncatedDocumentFailsCleanly();

    void writesExpectedBytes_data();
    void writesExpectedBytes();
    void colourAttributesAreWrittenForEmitterTypes_data();
    void colourAttributesAreWrittenForEmitterTypes();
    void channelsRoundTrip_data();
    void channelsRoundTrip();
    void profileColourAndChannelColoursUseOppositeByteOrders();

    void presetLookups();
    void copyOwnsItsPresets();
    void presetsFollowTheirChannelsPlace();
};

// Lists types by kind and lets the loop turn the lists into 62 rows, -1 to 60, so the gaps between
// the groups are tested as well as the members.
void tst_CFPXChannel::featureKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    const QList<QPair<QList<int>, int>> groups = {
        {{7}, 0},
        {{5, 6, 25, 26, 27, 28, 29, 30, 31, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52}, 1},
        {{1, 2}, 2},
        {{8, 9, 10, 11, 12, 32}, 3},
        {{13, 15, 17, 19, 20, 21}, 4},
        {{14, 16}, 5},
    };
    for (int type = -1; type <= 60; ++type) {
        // The kind for a type that is in none of the groups. Types 0, 3 and 53 keep 6, while 49 is
        // found in the second group and becomes 1.
        int kind = 6;
        for (const auto &group : groups) {
            if (group.first.contains(type))
                kind = group.second;
        }
        QTest::addRow("type %d", type) << type << kind;
    }
}

// featureKindOfType is called on the class, so no channel has to be read. The cast to int lets the
// table hold plain numbers.
void tst_CFPXChannel::featureKinds()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QCOMPARE(int(CFPXChannel::featureKindOfType(type)), kind);
}

// One row for each channel type that gets a preset with a meaning of its own when the file has
// none. The channel is named Chan throughout: pan and tilt presets keep the fixed names Pan and
// Tilt, whereas the colour presets take over the channel's name.
void tst_CFPXChannel::generatedPresets_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<int>("presetType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QColor>("color1");
    QTest::addColumn<QColor>("color2");

    const QColor black(Qt::black);
    const QColor white(Qt::white);
    QTest::newRow("pan") << 1 << QString() << 63 << "Pan" << "Tessary/icon/Presets/PanTilt/pan"
                         << white << white;
    QTest::newRow("tilt") << 2 << QString() << 64 << "Tilt" << "Tessary/icon/Presets/PanTilt/tilt"
                          << white << white;
    QTest::newRow("red") << 25 << QString() << 65 << "Chan" << "Tessary/icon/Presets/Color/Red"
                         << QColor(255, 0, 0) << black;
    QTest::newRow("green") << 26 << QString() << 66 << "Chan"
                           << "Tessary/icon/Presets/Color/Green" << QColor(0, 255, 0) << black;
    QTest::newRow("blue") << 27 << QString() << 67 << "Chan" << "Tessary/icon/Presets/Color/Blue"
                          << QColor(0, 0, 255) << black;
    QTest::newRow("cyan") << 28 << QString() << 69 << "Chan" << "Tessary/icon/Presets/Color/Cyan"
                          << QColor(0, 255, 255) << black;
    QTest::newRow("magenta") << 29 << QString() << 70 << "Chan"
                             << "Tessary/icon/Presets/Color/Magenta" << QColor(255, 0, 255)
                             << black;
    QTest::newRow("yellow") << 30 << QString() << 71 << "Chan"
                            << "Tessary/icon/Presets/Color/Yellow" << QColor(255, 255, 0) << black;
    QTest::newRow("white") << 31 << QString() << 78 << "Chan"
                           << "Tessary/icon/Presets/Color/White" << QColor(255, 255, 255) << black;
    QTest::newRow("warm white") << 43 << QString() << 79 << "Chan"
                                << "Tessary/icon/Presets/Color/warmwhite" << QColor(254, 255, 178)
                                << black;
    QTest::newRow("cold white") << 44 << QString() << 80 << "Chan"
                                << "Tessary/icon/Presets/Color/coldwhite" << QColor(223, 251, 253)
                                << black;
    QTest::newRow("amber") << 45 << QString() << 81 << "Chan"
                           << "Tessary/icon/Presets/Color/amber" << QColor(255, 190, 0) << black;
    QTest::newRow("uv") << 46 << QString() << 82 << "Chan" << "Tessary/icon/Presets/Color/uv"
                        << QColor(85, 12, 170) << black;
    // color1 is the channel's maximum and color2 its minimum. Channel colours are packed as red +
    // green * 256 + blue * 65536, so 65793 = 1 + 256 + 65536 is (1, 1, 1), and 16711680 = 255 *
    // 65536 is pure blue.
    QTest::newRow("extra colour") << 47
                                  << "FPXCHANNELCOLORMIN=\"65793\" FPXCHANNELCOLORMAX=\"16711680\""
                                  << 83 << "Chan" << "Tessary/icon/Presets/Color/extraClr"
                                  << QColor(0, 0, 255) << QColor(1, 1, 1);
    // Only the minimum is given: 2 is red 2 with no green or blue, and color1 falls back to the
    // lime default.
    QTest::newRow("lime") << 48 << "FPXCHANNELCOLORMIN=\"2\"" << 84 << "Chan"
                          << "Tessary/icon/Presets/Color/lime" << QColor(213, 255, 0)
                          << QColor(2, 0, 0);
}

// Reads a channel without any preset set and checks the one preset it is given, field by field.
void tst_CFPXChannel::generatedPresets()
{
    QFETCH(int, channelType);
    QFETCH(QString, extra);
    QFETCH(int, presetType);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QFETCH(QColor, color1);
    QFETCH(QColor, color2);

    const ReadResult r = readChannel(
        channelElement(channelType, "FPXCHANNELNAME=\"Chan\" " + extra));
    QVERIFY(r.ok);
    const CFPXChannel &c = *r.channel;
    QCOMPARE(c.presetSetCount(), 1);
    // A failed QCOMPARE returns from the slot, so the pointer from findPreset(0) below is followed
    // only when a preset exists.
    QCOMPARE(c.presetCount(), 1);
    const CFPXPreset *p = c.findPreset(0);
    QCOMPARE(p->type(), presetType);
    QCOMPARE(p->name(), name);
    // iconPath holds the platform's separators, so the expected path is converted as well; on
    // Windows its slashes become backslashes.
    QCOMPARE(p->iconPath(), QDir::toNativeSeparators(icon));
    QCOMPARE(p->color1(), color1);
    QCOMPARE(p->color2(), color2);
    // A generated preset with a meaning covers the full 8-bit range, rests at the top of it and
    // runs proportionally from 0 to 100. The plain preset checked in plainPresetForOtherTypes
    // rests at 0 instead and is neither default nor proportional.
    QCOMPARE(int(p->dmxStart()), 0);
    QCOMPARE(int(p->dmxEnd()), 255);
    QCOMPARE(int(p->dmxDefault()), 255);
    QVERIFY(p->isDefault());
    QVERIFY(p->showDimmer());
    QVERIFY(p->isProportional());
    QCOMPARE(p->paramMin(), 0);
    QCOMPARE(p->paramMax(), 100);
    QCOMPARE(int(p->levelMax()), 255);
    QCOMPARE(p->targetIndex(), -1);
    QCOMPARE(p->channel(), r.channel.get());
    QCOMPARE(c.defaultPreset(), p);
    // The icon resolves to a resource of the bundle.
    QVERIFY(QFile::exists(":/FPXIcons/FPXIcons/" + icon.section('/', -1).toLower() + ".svg"));
}

// Type 25 defines its own preset, so ten presets from the file have to vanish without making the
// read fail.
void tst_CFPXChannel::colourChannelIgnoresTheFilePresets()
{
    // The ranges run 0 to 9, 10 to 19 and so on up to 90 to 99, with a stated count of 10.
    QString presets;
    for (int i = 0; i < 10; ++i)
        presets += presetXml(1, i * 10, i * 10 + 9);
    const ReadResult r = readChannel(
        channelElement(25, "FPXCHANNELNAME=\"Red\"", setXml("10", presets)));
    // Every skipped preset lowers the expected count, so the set still checks.
    QVERIFY(r.ok);
    // The emptied set is not kept, so the one set counted here holds the generated preset, type
    // 65, and none of type 1 from the file.
    QCOMPARE(r.channel->presetSetCount(), 1);
    QCOMPARE(r.channel->presetCount(), 1);
    QCOMPARE(r.channel->findPreset(0)->type(), 65);
}

// Types without a preset of their own still get one, of type 0 over the whole range, so that the
// channel is not left empty. Being the only preset of its set does not make this one the default,
// unlike a lone preset read from a file.
void tst_CFPXChannel::plainPresetForOtherTypes()
{
    for (int type : {0, 3, 7, 8, 19, 53, 99}) {
        const ReadResult r = readChannel(channelElement(type, QString()));
        QVERIFY(r.ok);
        QCOMPARE(r.channel->presetCount(), 1);
        const CFPXPreset *p = r.channel->findPreset(0);
        QCOMPARE(p->type(), 0);
        QCOMPARE(int(p->dmxStart()), 0);
        QCOMPARE(int(p->dmxEnd()), 255);
        QCOMPARE(int(p->dmxDefault()), 0);
        QVERIFY(!p->isDefault());
        QVERIFY(!p->isProportional());
        QCOMPARE(r.channel->defaultPreset(), nullptr);
    }
    // Types 49 to 52 are the exception: a preset in the file is passed over and nothing is
    // generated in its place, so the channel has no presets at all and the read still succeeds.
    for (int type = 49; type <= 52; ++type) {
        const ReadResult r = readChannel(channelElement(type, QString(),
                                                        setXml("1", presetXml(5, 0, 255))));
        QVERIFY(r.ok);
        QCOMPARE(r.channel->presetCount(), 0);
    }
}

// The channel types whose presets the system defines itself, and what each
// type gets, written down from the profile format's table.
void tst_CFPXChannel::everyChannelTypeReadsOrGeneratesItsPresets_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("readsFilePresets");
    QTest::addColumn<int>("generated"); // -1: nothing
    // Maps a channel type to the preset type it generates. Being in the map at all means that the
    // file's presets are passed over, so 53 has to be listed although its value, 0, is also what
    // an unlisted type gets.
    const QMap<int, int> generated = {
        {1, 63},  {2, 64},  {25, 65}, {26, 66}, {27, 67}, {28, 69}, {29, 70}, {30, 71},
        {31, 78}, {43, 79}, {44, 80}, {45, 81}, {46, 82}, {47, 83}, {48, 84},
        {49, -1}, {50, -1}, {51, -1}, {52, -1}, {53, 0},
    };
    // Type 47 is in the map and gives the row (false, 83); type 7 is not and gives (true, 0),
    // meaning that it reads the file's presets and gets the plain one when there are none.
    for (int type = -1; type <= 55; ++type)
        QTest::addRow("type %d", type) << type << !generated.contains(type) << generated.value(type, 0);
    QTest::newRow("type 1000") << 1000 << true << 0;
}

// Reads the type twice, with one file preset and without any. The preset covers 10 to 20 and is
// named file, so it cannot be mistaken for a generated one, which spans 0 to 255.
void tst_CFPXChannel::everyChannelTypeReadsOrGeneratesItsPresets()
{
    QFETCH(int, type);
    QFETCH(bool, readsFilePresets);
    QFETCH(int, generated);

    const ReadResult withFile = readChannel(
        channelElement(type, QString(), setXml("1", presetXml(5, 10, 20, QStringLiteral("file")))));
    QVERIFY(withFile.ok);
    const ReadResult bare = readChannel(channelElement(type, QString()));
    QVERIFY(bare.ok);
    if (readsFilePresets) {
        QCOMPARE(withFile.channel->presetCount(), 1);
        QCOMPARE(withFile.channel->findPreset(0)->name(), QStringLiteral("file"));
    } else {
        // The file's presets are passed over; the channel looks as without them.
        QCOMPARE(written(*withFile.channel), written(*bare.channel));
    }
    // Types 49 to 52 end here, because the checks below follow a preset that these channels do not
    // have.
    if (generated < 0) {
        QCOMPARE(bare.channel->presetCount(), 0);
        QCOMPARE(bare.channel->defaultPreset(), nullptr);
        return;
    }
    QCOMPARE(bare.channel->presetSetCount(), 1);
    QCOMPARE(bare.channel->presetCount(), 1);
    const CFPXPreset *p = bare.channel->findPreset(0);
    QCOMPARE(p->type(), generated);
    QCOMPARE(p->channel(), bare.channel.get());
    QCOMPARE(int(p->dmxStart()), 0);
    QCOMPARE(int(p->dmxEnd()), 255);
    // A generated type of 0 is the plain preset, which is neither default nor proportional; a
    // generated preset of another type is both.
    QCOMPARE(p->isDefault(), generated != 0);
    QCOMPARE(p->isProportional(), generated != 0);
    QCOMPARE(bare.channel->defaultPreset(), generated != 0 ? p : nullptr);
}

// FPXNBPRESET states how many presets a set holds, and a disagreement makes the read report
// failure while the presets found are kept. The last two columns therefore hold real counts in the
// failing rows too.
void tst_CFPXChannel::presetSetCounts_data()
{
    QTest::addColumn<QString>("sets");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("setCount");
    QTest::addColumn<int>("presetCount");

    // Two presets that split the range at 127 and 128, so that a set holding them truly counts
    // two.
    const QString two = presetXml(5, 0, 127) + presetXml(6, 128, 255);
    QTest::newRow("count matches") << setXml("2", two) << true << 1 << 2;
    QTest::newRow("count too high") << setXml("3", two) << false << 1 << 2;
    QTest::newRow("count too low") << setXml("1", two) << false << 1 << 2;
    // A missing count acts as zero: it disagrees with the two presets here but agrees with the
    // empty set of the next row.
    QTest::newRow("no count with presets") << setXml(QString(), two) << false << 1 << 2;
    // An empty set is not kept; the channel then gets its generated preset.
    QTest::newRow("no count, empty set") << setXml(QString(), QString()) << true << 1 << 0;
    // Type 65 is not accepted from a file. The stated 3 is lowered to 2 when it is refused, which
    // matches the two presets that remain.
    QTest::newRow("rejected preset lowers the count")
        << setXml("3", two + presetXml(65, 0, 255)) << true << 1 << 2;
    QTest::newRow("second set name") << setXml("2", two, "FPXPRESETS2") << true << 1 << 2;
    // The first set states 5 and holds 2, yet the read succeeds because the last set states 1 and
    // holds 1. Both sets are kept, which gives three presets. The row after this one turns the
    // case round and fails.
    QTest::newRow("only the last set decides")
        << setXml("5", two) + setXml("1", presetXml(7, 0, 255)) << true << 2 << 3;
    QTest::newRow("last set wrong") << setXml("2", two) + setXml("5", presetXml(7, 0, 255))
                                    << false << 2 << 3;
    QTest::newRow("unknown children are not presets")
        << setXml("1", "<JUNK FPXPRESETTYPE=\"5\"/>" + presetXml(5, 0, 255)) << true << 1 << 1;
    // Inside a set the nested element is taken as a preset itself and its own child is skipped:
    // the preset for 0 to 9 plus the nested element make 2, as stated.
    QTest::newRow("nested second set counts as one preset")
        << setXml("2", presetXml(5, 0, 9) + "<FPXPRESETS2 FPXPRESETTYPE=\"7\">" + presetXml(7, 1, 2)
                           + "</FPXPRESETS2>")
        << true << 1 << 2;
}

// Uses type 7, which reads the file's presets and gets the plain one when none are kept.
void tst_CFPXChannel::presetSetCounts()
{
    QFETCH(QString, sets);
    QFETCH(bool, ok);
    QFETCH(int, setCount);
    QFETCH(int, presetCount);
    const ReadResult r = readChannel(channelElement(7, QString(), sets));
    QCOMPARE(r.ok, ok);
    QCOMPARE(r.channel->presetSetCount(), setCount);
    // A 0 in the table means that the file supplied no preset; the channel then holds the
    // generated one, so 1 is expected.
    QCOMPARE(r.channel->presetCount(), presetCount == 0 ? 1 : presetCount);
    for (int i = 0; i < r.channel->presetCount(); ++i)
        QCOMPARE(r.channel->findPreset(i)->channel(), r.channel.get());
}

// A preset that is alone in its set becomes the default without a flag in the file. The cases
// below settle what alone means: the presets actually kept are counted, not the number stated in
// FPXNBPRESET.
void tst_CFPXChannel::singlePresetBecomesDefault()
{
    const ReadResult one = readChannel(channelElement(7, QString(), setXml("1", presetXml(4, 0, 255))));
    QVERIFY(one.ok);
    QVERIFY(one.channel->findPreset(0)->isDefault());
    QCOMPARE(one.channel->defaultPreset(), one.channel->findPreset(0));

    // A rejected preset leaves the other one alone in the set, before it or
    // after it: saving writes the set counted one, which must mean the same.
    for (const QString &presets : {presetXml(4, 0, 255) + presetXml(65, 0, 255),
                                   presetXml(65, 0, 255) + presetXml(4, 0, 255)}) {
        const ReadResult lone = readChannel(channelElement(7, QString(), setXml("2", presets)));
        QVERIFY(lone.ok);
        QVERIFY(lone.channel->findPreset(0)->isDefault());
        QCOMPARE(lone.channel->defaultPreset(), lone.channel->findPreset(0));
    }

    // With two presets and no flag there is nothing to prefer, so the channel has no default.
    const ReadResult two = readChannel(channelElement(
        7, QString(), setXml("2", presetXml(4, 0, 127) + presetXml(5, 128, 255))));
    QVERIFY(two.ok);
    QCOMPARE(two.channel->defaultPreset(), nullptr);

    // A count that disagrees with the set (the last set decides whether the
    // channel reads) is written back as the number of presets: what the set
    // holds decides, so the saved set means the same.
    const ReadResult miscounted = readChannel(channelElement(
        7, QString(), setXml("2", presetXml(4, 0, 255)) + setXml("2", presetXml(4, 0, 127) + presetXml(5, 128, 255))));
    QVERIFY(miscounted.ok);
    QVERIFY(miscounted.channel->findPreset(0)->isDefault());
    // The reverse case: the first set states 1 but holds two presets, at positions 0 and 1, and
    // neither becomes the default.
    const ReadResult countedOne = readChannel(channelElement(
        7, QString(), setXml("1", presetXml(4, 0, 127) + presetXml(5, 128, 255)) + setXml("1", presetXml(4, 0, 255))));
    QVERIFY(countedOne.ok);
    QVERIFY(!countedOne.channel->findPreset(0)->isDefault());
    QVERIFY(!countedOne.channel->findPreset(1)->isDefault());

    // An explicit flag picks the default where there are several presets. The flagged one comes
    // second in its set, so its id, the position within the set, is 1.
    const ReadResult flagged = readChannel(channelElement(
        7, QString(),
        setXml("2", presetXml(4, 0, 10) + "<FPXPRESET FPXPRESETTYPE=\"5\" "
                                          "FPXPRESETDEFAULTPRESET=\"1\"/>")));
    QCOMPARE(flagged.channel->defaultPreset(), flagged.channel->findPreset(1));
    QCOMPARE(flagged.channel->findPreset(1)->id(), 1);
}

// Types 25 to 30 have a fixed span that the file cannot change: from black for red, green and
// blue, and from white for cyan, magenta and yellow. The emitter types take the file's colours and
// fall back to a default for what is missing.
void tst_CFPXChannel::fixedColourSpansAndEmitterDefaults_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QColor>("colorMin");
    QTest::addColumn<QColor>("colorMax");
    // Minimum 255 is red and maximum 65280 = 255 * 256 is green. Neither matches a default, so a
    // row shows at once whether the file's colours were used.
    const QString given = "FPXCHANNELCOLORMIN=\"255\" FPXCHANNELCOLORMAX=\"65280\"";
    QTest::newRow("red ignores file") << 25 << given << QColor(Qt::black) << QColor(255, 0, 0);
    QTest::newRow("green") << 26 << QString() << QColor(Qt::black) << QColor(0, 255, 0);
    QTest::newRow("blue") << 27 << QString() << QColor(Qt::black) << QColor(0, 0, 255);
    QTest::newRow("cyan") << 28 << given << QColor(Qt::white) << QColor(0, 255, 255);
    QTest::newRow("magenta") << 29 << QString() << QColor(Qt::white) << QColor(255, 0, 255);
    QTest::newRow("yellow") << 30 << QString() << QColor(Qt::white) << QColor(255, 255, 0);
    QTest::newRow("white default") << 31 << QString() << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("warm white default") << 43 << QString() << QColor(Qt::black)
                                        << QColor(254, 255, 178);
    QTest::newRow("cold white default") << 44 << QString() << QColor(Qt::black)
                                        << QColor(223, 251, 253);
    QTest::newRow("amber default") << 45 << QString() << QColor(Qt::black) << QColor(255, 190, 0);
    QTest::newRow("uv default") << 46 << QString() << QColor(Qt::black) << QColor(85, 12, 170);
    QTest::newRow("extra default") << 47 << QString() << QColor(Qt::black) << QColor(Qt::white);
    QTest::newRow("lime default") << 48 << QString() << QColor(Qt::black) << QColor(213, 255, 0);
    QTest::newRow("kind 50 default") << 50 << QString() << QColor(Qt::black) << QColor(Qt::white);
    // The same attributes as in the red and cyan rows, but type 46 accepts them: the minimum
    // becomes red and the maximum green in place of black and the uv default.
    QTest::newRow("uv given") << 46 << given << QColor(255, 0, 0) << QColor(0, 255, 0);
    QTest::newRow("dimmer has no colours") << 7 << given << QColor(Qt::black) << QColor(Qt::white);
}

void tst_CFPXChannel::fixedColourSpansAndEmitterDefaults()
{
    QFETCH(int, type);
    QFETCH(QString, attributes);
    QFETCH(QColor, colorMin);
    QFETCH(QColor, colorMax);
    const ReadResult r = readChannel(channelElement(type, attributes));
    QCOMPARE(r.channel->colorMin(), colorMin);
    QCOMPARE(r.channel->colorMax(), colorMax);
}

// Types 31 and 47 are changed to a more exact emitter type when the name matches a known one,
// whatever its case, and a minimum colour is present. Amber with type 31 becomes 45; without the
// colour it stays 31, as does the name Amber 2.
void tst_CFPXChannel::emitterTypeFollowsTheName_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("withColorMin");
    QTest::addColumn<int>("readType");
    QTest::newRow("Amber") << 31 << "Amber" << true << 45;
    QTest::newRow("Amber without colour") << 31 << "Amber" << false << 31;
    QTest::newRow("ww") << 31 << "WW" << true << 43;
    QTest::newRow("warm white") << 47 << "Warm White" << true << 43;
    QTest::newRow("cw") << 47 << "cw" << true << 44;
    QTest::newRow("cold white") << 31 << "cold white" << true << 44;
    QTest::newRow("uv") << 31 << "UV" << true << 46;
    QTest::newRow("lime") << 47 << "Lime" << true << 48;
    QTest::newRow("no exact match") << 31 << "Amber 2" << true << 31;
    // A type that is already exact is left alone, even where the name points to another one.
    QTest::newRow("only 31 and 47") << 43 << "Amber" << true << 43;
}

void tst_CFPXChannel::emitterTypeFollowsTheName()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(bool, withColorMin);
    QFETCH(int, readType);
    // What counts is that the attribute is there. Its value 0 is black, which is also the default
    // minimum, so the colours themselves give no hint.
    const QString attributes = QStringLiteral("FPXCHANNELNAME=\"%1\"%2")
                                   .arg(name, withColorMin ? " FPXCHANNELCOLORMIN=\"0\"" : "");
    const ReadResult r = readChannel(channelElement(type, attributes));
    QCOMPARE(r.channel->getType(), readType);
}

// Two complete pairs, at indexes 0 and 1 and at 2 and 3, with the halves naming each other. Once a
// pair is resolved the names from the file give way to X and Y for the coarse halves and the same
// letters after a micro sign for the fine ones.
void tst_CFPXChannel::sixteenBitPairNames()
{
    bool ok = false;
    const auto mode = readMode(QStringLiteral(
        "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"4\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELNAME=\"Pan\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\"/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELNAME=\"Pan fine\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\"/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"2\" FPXCHANNELNAME=\"Tilt\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"3\"/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"2\" FPXCHANNELNAME=\"Tilt fine\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"2\"/>"
        "</FPXMODE>"),
        &ok);
    QVERIFY(ok);
    // Given by code point, so the expected names do not depend on the encoding in which the source
    // file is compiled.
    const QChar micro(0xB5);
    QCOMPARE(mode->channelAt(0)->getName(), QStringLiteral("X"));
    QCOMPARE(mode->channelAt(1)->getName(), QString(micro) + 'X');
    QCOMPARE(mode->channelAt(2)->getName(), QStringLiteral("Y"));
    QCOMPARE(mode->channelAt(3)->getName(), QString(micro) + 'Y');
    QVERIFY(mode->channelAt(0)->isMsb());
    QVERIFY(mode->channelAt(1)->isLsb());
    QCOMPARE(mode->channelAt(1)->pairedChannel(), mode->channelAt(0));
    QCOMPARE(mode->channelAt(0)->pairedChannel(), mode->channelAt(1));
    // The generated preset keeps the name Pan although its channel is now called X.
    QCOMPARE(mode->channelAt(0)->findPreset(0)->name(), QStringLiteral("Pan"));
    QCOMPARE(mode->channelAt(0)->findPreset(0)->type(), 63);
    // The fine half shows the coarse half's presets as its own copies.
    const CFPXPreset *fine = mode->channelAt(1)->findPreset(0);
    QVERIFY(fine);
    QVERIFY(fine != mode->channelAt(0)->findPreset(0));
    QCOMPARE(fine->type(), 63);
    QCOMPARE(fine->channel(), mode->channelAt(1));
    // ...which are not written with it.
    QVERIFY(!written(*mode->channelAt(1)).contains(QLatin1String("FPXPRESETS")));
}

// The fine channel sits at index 1 of a mode with three channels. So 7 and -3 lie outside the
// mode, 1 is the channel itself, and 2 is the green channel, which does not state that it is a
// coarse half.
void tst_CFPXChannel::unresolvedFineChannelIsAnOrdinaryChannel_data()
{
    QTest::addColumn<QString>("fineAttributes");
    QTest::newRow("partner past the mode") << "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"7\"";
    QTest::newRow("negative partner") << "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"-3\"";
    QTest::newRow("partner is itself") << "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\"";
    QTest::newRow("partner is not coarse") << "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"2\"";
    QTest::newRow("partner index missing") << "FPXCHANNELLSB=\"1\"";
}

// A partner that cannot be resolved must not make the mode fail to read; the channel then works as
// if it stood alone.
void tst_CFPXChannel::unresolvedFineChannelIsAnOrdinaryChannel()
{
    QFETCH(QString, fineAttributes);
    // Channel 0 claims channel 1 as its fine half; channel 1 names someone else.
    const QString element = QStringLiteral(
        "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"3\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"5\">"
        "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"4\" FPXPRESETDMXEND=\"255\"/></FPXPRESETS>"
        "</FPXCHANNEL>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"25\" FPXCHANNELNAME=\"Red\" %1/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"26\" FPXCHANNELNAME=\"Green\"/>"
        "</FPXMODE>").arg(fineAttributes);
    bool ok = false;
    const auto mode = readMode(element, &ok);
    QVERIFY(ok);
    CFPXChannel *fine = mode->channelAt(1);
    // statesLsb gives what the file said, isLsb what the pairing made of it. The two differ here,
    // and only isLsb decides how the channel behaves in its mode.
    QVERIFY(fine->statesLsb());
    QVERIFY(!fine->isLsb());
    QVERIFY(!fine->is16BitPart());
    QCOMPARE(fine->pairedChannel(), nullptr);
    // Working on its own: the red channel's own preset.
    QCOMPARE(fine->presetCount(), 1);
    QCOMPARE(fine->findPreset(0)->type(), 65);
    // The coarse half names a channel that does not exist either.
    QVERIFY(!mode->channelAt(0)->isMsb());

    // A beam sees both as ordinary 8-bit channels.
    CFPXFixture profile;
    CFPXBeam beam(&profile);
    for (CFPXChannel *c : mode->channels())
        beam.addChannel(c);
    // The channels have to be added first: analyse works on those the beam has by then, and the
    // lookups below read its result.
    beam.analyse();
    // One for red and one for green. Had the red channel been treated as a fine half, its own
    // preset would be missing here.
    QCOMPARE(beam.colorMixPresets().size(), 2);
    QVERIFY(beam.channelsOfKind(0).contains(mode->channelAt(0)));
    QVERIFY(beam.channelsOfKind(1).contains(fine));

    // What the profile said is written back as it was.
    const QString text = written(*fine);
    QVERIFY(text.contains(QLatin1String("FPXCHANNELLSB=\"1\"")));
    // The empty set shows that the channel is not written as a fine half, which would have no set
    // element. The count is 0 because the generated red preset is not saved.
    QVERIFY(text.contains(QLatin1String("<FPXPRESETS FPXNBPRESET=\"0\"/>")));
}

// The fine half has no presets of its own in the file. It takes over the two sets of its partner
// with their boundaries kept, two presets in the first and one in the second, rather than one flat
// list of three.
void tst_CFPXChannel::resolvedPairCopiesPresetsSetForSet()
{
    bool ok = false;
    const auto mode = readMode(QStringLiteral(
        "<FPXMODE FPXNBCHANNEL=\"2\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"8\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\">"
        "<FPXPRESETS FPXNBPRESET=\"2\"><FPXPRESET FPXPRESETTYPE=\"7\" FPXPRESETNAME=\"a\"/>"
        "<FPXPRESET FPXPRESETTYPE=\"7\" FPXPRESETNAME=\"b\"/></FPXPRESETS>"
        "<FPXPRESETS2 FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"19\" FPXPRESETNAME=\"c\"/></FPXPRESETS2>"
        "</FPXCHANNEL>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"8\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\"/>"
        "</FPXMODE>"),
        &ok);
    QVERIFY(ok);
    const CFPXChannel *fine = mode->channelAt(1);
    QVERIFY(fine->isLsb());
    QCOMPARE(fine->presetSetCount(), 2);
    QCOMPARE(fine->presetSet(0).size(), 2);
    QCOMPARE(fine->presetSet(1).size(), 1);
    // findPreset counts on across the sets: 0 and 1 are a and b of the first set, so 2 is the
    // first preset of the second.
    QCOMPARE(fine->findPreset(2)->name(), QStringLiteral("c"));
    // The single preset of the second set became its default while read.
    QCOMPARE(fine->defaultPreset(), fine->findPreset(2));
    // Asking for a set that does not exist gives an empty list.
    QCOMPARE(fine->presetSet(5).size(), 0);
}

// The reader accepts ranges, then beams, then preset sets, the order in which they are also
// written. Here the ranges come after the beams and a second beam list comes after the presets, so
// both are passed over: no range is read, and of beams 2 and 3 only 2 is kept. The read succeeds
// all the same.
void tst_CFPXChannel::childrenOutOfOrderAreSkipped()
{
    const ReadResult r = readChannel(channelElement(
        7, "FPXCHANNEL2PRESETS=\"1\"",
        "<FPXBEAMS FPXNBBEAM=\"1\"><FPXBEAM FPXBEAMINDEX=\"2\"/></FPXBEAMS>"
        "<FPXCHANNELDMXRANGES><FPXCHANNELDMXRANGE FPXCHANNELRANGEMAX=\"9\"/></FPXCHANNELDMXRANGES>"
        + setXml("1", presetXml(4, 0, 255))
        + "<FPXBEAMS FPXNBBEAM=\"1\"><FPXBEAM FPXBEAMINDEX=\"3\"/></FPXBEAMS>"));
    QVERIFY(r.ok);
    QCOMPARE(r.channel->rangeCount(), 0);
    QCOMPARE(r.channel->beamIndexes(), QVector<int>({2}));
    QCOMPARE(r.channel->presetCount(), 1);
}

// The rows put extra elements, text or comments at different depths. Some hold names that the
// reader knows, such as a channel within a beam, whose end tag could be mistaken for that of the
// outer channel.
void tst_CFPXChannel::damagedChannelNeverSwallowsTheNextOne_data()
{
    QTest::addColumn<QString>("children");
    QTest::newRow("unknown nested element")
        << "<JUNK><FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"5\"/></FPXPRESETS></JUNK>";
    QTest::newRow("preset with children")
        << setXml("1", "<FPXPRESET FPXPRESETTYPE=\"5\"><FPXPRESET/><X><Y/></X></FPXPRESET>");
    QTest::newRow("ranges with nested junk")
        << "<FPXCHANNELDMXRANGES><FPXCHANNELDMXRANGE><FPXCHANNEL/></FPXCHANNELDMXRANGE>"
           "<Z/></FPXCHANNELDMXRANGES>";
    QTest::newRow("beams with nested channel")
        << "<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"1\"><FPXCHANNEL FPXCHANNELTYPE=\"9\"/></FPXBEAM></FPXBEAMS>";
    QTest::newRow("text and comments") << "text<!-- c -->" + setXml("0", "more text");
    QTest::newRow("a whole channel inside") << channelElement(9, "FPXCHANNELNAME=\"inner\"");
}

// After readXml the reader has to stand on the end tag of the same channel, whatever was inside,
// because the caller goes on to the next sibling from there.
void tst_CFPXChannel::damagedChannelNeverSwallowsTheNextOne()
{
    QFETCH(QString, children);
    QXmlStreamReader reader("<FPXMODE>" + channelElement(7, "FPXCHANNELNAME=\"first\"", children)
                            + channelElement(8, "FPXCHANNELNAME=\"second\"") + "</FPXMODE>");
    QVERIFY(reader.readNextStartElement());
    // The first call enters the mode, this one the first channel.
    QVERIFY(reader.readNextStartElement());
    CFPXChannel first;
    // The result is not checked, since a damaged channel may well report failure; only the
    // reader's position matters here.
    first.readXml(reader);
    QVERIFY(reader.isEndElement());
    QCOMPARE(reader.name(), QLatin1String("FPXCHANNEL"));
    // This tells the outer end tag from an inner one of the same name. Had reading stopped at the
    // end of a nested channel, the next thing met would be the end of an enclosing element and the
    // call would return false.
    QVERIFY(reader.readNextStartElement());
    CFPXChannel second;
    QVERIFY(second.readXml(reader));
    QCOMPARE(second.getName(), QStringLiteral("second"));
    // False at the end tag of the mode: both channels were used up and nothing of them is left
    // over.
    QVERIFY(!reader.readNextStartElement());
    QCOMPARE(reader.name(), QLatin1String("FPXMODE"));
    QVERIFY(!reader.hasError());
}

void tst_CFPXChannel::truncatedDocumentFailsCleanly()
{
    // Holds ranges, beams and a set of two presets, so that the cuts fall in each kind of child,
    // between children and inside attribute values.
    const QString whole = channelElement(
        7, "FPXCHANNEL2PRESETS=\"1\"",
        "<FPXCHANNELDMXRANGES><FPXCHANNELDMXRANGE FPXCHANNELRANGEMAX=\"9\"/></FPXCHANNELDMXRANGES>"
        "<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"1\"/></FPXBEAMS>"
        + setXml("2", presetXml(4, 0, 99) + presetXml(5, 100, 255)));
    // Every cut through the element: never a crash, never success.
    for (int cut = whole.indexOf('>') + 1; cut < whole.size() - 1; ++cut) {
        const ReadResult r = readChannel(whole.left(cut));
        QVERIFY2(!r.ok, qPrintable(whole.left(cut)));
    }
    // The uncut text reads, so the failures above come from the cuts and not from the markup.
    QVERIFY(readChannel(whole).ok);
}

// Pins the saved form exactly, including attribute order and which attributes are left out. The
// input is deliberately not what is written, so the rows also show what reading normalises.
void tst_CFPXChannel::writesExpectedBytes_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("red: no colours, generated preset left out")
        << channelElement(25, "FPXCHANNELNAME=\"R\" FPXCHANNELCOLORMIN=\"5\"")
        << "<FPXCHANNEL FPXCHANNELTYPE=\"25\" FPXCHANNELNAME=\"R\" FPXCHANNELTYPEINDEX=\"0\" "
           "FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\">"
           "<FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>";
    // The channel is read without a mode, so no partner was looked for. Its statement of being a
    // fine half is enough to leave the sets out, although its plain preset exists in memory.
    QTest::newRow("fine channel: no preset sets")
        << channelElement(7, "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"4\"")
        << "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"\" FPXCHANNELTYPEINDEX=\"0\" "
           "FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"1\" "
           "FPXCHANNEL16BITSINDEX=\"4\" FPXCHANNEL2PRESETS=\"0\"/>";
    // Three values change on the way. The stated range count of 7 is written as 1, the number of
    // ranges held; the range maximum of 259 is kept in 8 bits and becomes 259 - 256 = 3; and the
    // missing maximum colour is written as the lime default, 213 + 255 * 256 = 65493.
    QTest::newRow("lime emitter with link, ranges and beams")
        << channelElement(48,
                          "FPXCHANNELNAME=\"L\" FPXCHANNELTYPEINDEX=\"3\" FPXCHANNELICON=\"i\" "
                          "FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\" "
                          "FPXCHANNELCOLORMIN=\"65536\" FPXCHANNEL2PRESETS=\"1\" "
                          "FPXCHANNEL2PRESETSINDEX=\"2\"",
                          "<FPXCHANNELDMXRANGES FPXCHANNELNBRANGE=\"7\">"
                          "<FPXCHANNELDMXRANGE FPXCHANNELRANGEINDEX=\"1\" FPXCHANNELRANGEMIN=\"2\" "
                          "FPXCHANNELRANGEMAX=\"259\"/></FPXCHANNELDMXRANGES>"
                          "<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"0\"/><FPXBEAM FPXBEAMINDEX=\"3\"/></FPXBEAMS>")
        << "<FPXCHANNEL FPXCHANNELTYPE=\"48\" FPXCHANNELNAME=\"L\" FPXCHANNELTYPEINDEX=\"3\" "
           "FPXCHANNELICON=\"i\" FPXCHANNELCOLORMIN=\"65536\" FPXCHANNELCOLORMAX=\"65493\" "
           "FPXCHANNELMSB=\"1\" FPXCHANNELLSB=\"0\" FPXCHANNEL16BITSINDEX=\"1\" "
           "FPXCHANNEL2PRESETS=\"1\" FPXCHANNEL2PRESETSINDEX=\"2\">"
           "<FPXCHANNELDMXRANGES FPXCHANNELNBRANGE=\"1\"><FPXCHANNELDMXRANGE "
           "FPXCHANNELRANGEINDEX=\"1\" FPXCHANNELRANGEMIN=\"2\" FPXCHANNELRANGEMAX=\"3\"/>"
           "</FPXCHANNELDMXRANGES><FPXBEAMS FPXNBBEAM=\"2\"><FPXBEAM FPXBEAMINDEX=\"0\"/>"
           "<FPXBEAM FPXBEAMINDEX=\"3\"/></FPXBEAMS>"
           // Lime (84) is a type files may carry, so its generated preset is written.
           "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"84\" FPXPRESETNAME=\"L\" "
           "FPXPRESETICON=\"Tessary/icon/Presets/Color/lime\" FPXPRESETDMXSTART=\"0\" "
           "FPXPRESETDMXEND=\"255\" FPXPRESETDMXDEFAULT=\"255\" FPXPRESETSHOWDIMMER=\"1\" "
           "FPXPRESETID=\"\" FPXPRESETDEFAULTPRESET=\"1\"/></FPXPRESETS></FPXCHANNEL>";
    // The sets keep their order, which is what tells them apart once both carry the same element
    // name. Each holds a single preset, so each preset is written as the default although the
    // input had no flag.
    QTest::newRow("second set written under the first name")
        << channelElement(7, QString(),
                          setXml("1", presetXml(19, 0, 9)) + setXml("1", presetXml(20, 10, 19), "FPXPRESETS2"))
        << "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"\" FPXCHANNELTYPEINDEX=\"0\" "
           "FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\">"
           "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"19\" FPXPRESETNAME=\"p\" "
           "FPXPRESETICON=\"\" FPXPRESETDMXSTART=\"0\" FPXPRESETDMXEND=\"9\" FPXPRESETDMXDEFAULT=\"0\" "
           "FPXPRESETSHOWDIMMER=\"0\" FPXPRESETID=\"\" FPXPRESETDEFAULTPRESET=\"1\"/></FPXPRESETS>"
           "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"20\" FPXPRESETNAME=\"p\" "
           "FPXPRESETICON=\"\" FPXPRESETDMXSTART=\"10\" FPXPRESETDMXEND=\"19\" FPXPRESETDMXDEFAULT=\"0\" "
           "FPXPRESETSHOWDIMMER=\"0\" FPXPRESETID=\"\" FPXPRESETDEFAULTPRESET=\"1\"/></FPXPRESETS>"
           "</FPXCHANNEL>";
}

void tst_CFPXChannel::writesExpectedBytes()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    const ReadResult r = readChannel(input);
    const QString actual = written(*r.channel);
    // noquote prints the text without escaped quotes, so on a mismatch it can be laid directly
    // beside the expected string.
    if (actual != expected)
        qWarning().noquote() << actual;
    QCOMPARE(actual, expected);
}

void tst_CFPXChannel::colourAttributesAreWrittenForEmitterTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("withColours");
    // Type 31 and types 43 to 52 write their colours. Red to yellow, 25 to 30, do not, because
    // their span is fixed by the type.
    for (int type = -1; type <= 55; ++type)
        QTest::addRow("type %d", type) << type << (type == 31 || (type >= 43 && type <= 52));
}

// The colours are set for all rows, so where the attributes are missing it is the type that left
// them out. Names are compared as an ordered list, which also fixes where the two colours stand.
void tst_CFPXChannel::colourAttributesAreWrittenForEmitterTypes()
{
    QFETCH(int, type);
    QFETCH(bool, withColours);
    CFPXChannel channel;
    channel.setType(type);
    channel.setColorMin(QColor(1, 2, 3));
    channel.setColorMax(QColor(4, 5, 6));
    QXmlStreamReader reader(written(channel));
    reader.readNextStartElement();
    QStringList names;
    for (const QXmlStreamAttribute &a : reader.attributes())
        names << a.name().toString();
    QStringList expected = {"FPXCHANNELTYPE", "FPXCHANNELNAME", "FPXCHANNELTYPEINDEX", "FPXCHANNELICON"};
    if (withColours)
        expected << "FPXCHANNELCOLORMIN" << "FPXCHANNELCOLORMAX";
    expected << "FPXCHANNELMSB" << "FPXCHANNELLSB" << "FPXCHANNEL2PRESETS";
    QCOMPARE(names, expected);
    if (withColours) {
        // 1 + 2 * 256 + 3 * 65536 = 197121, and below it 4 + 5 * 256 + 6 * 65536 = 394500. Three
        // different components would show up a swapped byte order.
        QCOMPARE(reader.attributes().value("FPXCHANNELCOLORMIN"), QLatin1String("197121"));
        QCOMPARE(reader.attributes().value("FPXCHANNELCOLORMAX"), QLatin1String("394500"));
    }
}

// Inputs with many optional attributes missing, presets of several types, two sets under one name,
// and colours that are not the defaults.
void tst_CFPXChannel::channelsRoundTrip_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("gobo wheel") << channelElement(
        8, "FPXCHANNELNAME=\"Gobo\"",
        setXml("3", "<FPXPRESET FPXPRESETTYPE=\"7\" FPXPRESETROTARY=\"1\" FPXPRESETSELFROTARY=\"1\" "
                    "FPXPRESETPARAMMAX=\"30\" FPXPRESETLEVELMAX=\"255\"/>"
                    + presetXml(19, 10, 20) + presetXml(8, 21, 255)));
    QTest::newRow("colour wheel two sets") << channelElement(
        5, "FPXCHANNEL2PRESETS=\"1\" FPXCHANNEL2PRESETSINDEX=\"3\"",
        "<FPXCHANNELDMXRANGES><FPXCHANNELDMXRANGE FPXCHANNELRANGEINDEX=\"0\"/>"
        "<FPXCHANNELDMXRANGE FPXCHANNELRANGEINDEX=\"1\" FPXCHANNELRANGEMIN=\"128\"/></FPXCHANNELDMXRANGES>"
        + setXml("2", presetXml(1, 0, 9, "Red") + presetXml(44, 10, 19, "Four"))
        + setXml("1", presetXml(3, 128, 255)));
    QTest::newRow("extra colour") << channelElement(
        47, "FPXCHANNELCOLORMIN=\"123\" FPXCHANNELCOLORMAX=\"4567\" FPXCHANNELNAME=\"Mint\"");
}

// Compares the first written text with the second and not with the input, because reading fills in
// defaults and corrects counts. After one pass the text has to stay the same. The preset and range
// counts guard against a loss that both texts would share.
void tst_CFPXChannel::channelsRoundTrip()
{
    QFETCH(QString, input);
    const ReadResult first = readChannel(input);
    QVERIFY(first.ok);
    const QString text = written(*first.channel);
    const ReadResult second = readChannel(text);
    QVERIFY(second.ok);
    QCOMPARE(written(*second.channel), text);
    QCOMPARE(second.channel->presetCount(), first.channel->presetCount());
    QCOMPARE(second.channel->rangeCount(), first.channel->rangeCount());
}

// Uses 255 in both packings, so that one number has to come out as two colours: blue for the
// profile, red for a channel or preset. Mixing up the two conversions would swap red and blue
// without any read error.
void tst_CFPXChannel::profileColourAndChannelColoursUseOppositeByteOrders()
{
    const QString document = QStringLiteral(
        "<FPXLIBRARY FPXNAME=\"x.fpx2\"><FPXPROPERTIES FPXCOLOR=\"255\"/>"
        "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"2\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"47\" FPXCHANNELCOLORMIN=\"255\" FPXCHANNELCOLORMAX=\"16711680\"/>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"5\">"
        "<FPXPRESETS FPXNBPRESET=\"1\"><FPXPRESET FPXPRESETTYPE=\"1\" FPXPRESETCOLOR=\"255\"/></FPXPRESETS>"
        "</FPXCHANNEL></FPXMODE></FPXMODES></FPXLIBRARY>");
    QXmlStreamReader reader(document);
    reader.readNextStartElement();
    CFPXFixture profile;
    QVERIFY(profile.readXml(reader, false));
    // The profile colour is packed red * 65536 + green * 256 + blue ...
    QCOMPARE(profile.color(), QColor(0, 0, 255));
    // ... channel and preset colours red + green * 256 + blue * 65536.
    const CFPXChannel *channel = profile.channelAt(0);
    QCOMPARE(channel->colorMin(), QColor(255, 0, 0));
    // 16711680 = 255 * 65536, which is blue in this order and would be red in the profile's.
    QCOMPARE(channel->colorMax(), QColor(0, 0, 255));
    QCOMPARE(profile.channelAt(1)->findPreset(0)->color1(), QColor(255, 0, 0));

    // Writing has to use the matching order in each place, so the numbers come out as they went
    // in.
    QString text;
    QXmlStreamWriter writer(&text);
    profile.writeLibrary(writer, true);
    QVERIFY(text.contains(QLatin1String("FPXCOLOR=\"255\"")));
    QVERIFY(text.contains(QLatin1String("FPXCHANNELCOLORMIN=\"255\" FPXCHANNELCOLORMAX=\"16711680\"")));
    QVERIFY(text.contains(QLatin1String("FPXPRESETCOLOR=\"255\"")));
}

// The first set has presets that overlap from 50 to 100 and the second starts at 200, which leaves
// 151 to 199 uncovered.
void tst_CFPXChannel::presetLookups()
{
    const ReadResult r = readChannel(channelElement(
        7, QString(),
        setXml("2", presetXml(5, 0, 100, "a") + presetXml(6, 50, 150, "b"))
            + setXml("1", presetXml(21, 200, 255, "c"))));
    const CFPXChannel &c = *r.channel;
    // Both a and b contain 75, and the earlier preset wins. 101 is just past the end of a, so b is
    // found; 170 falls into the gap and gives null.
    QCOMPARE(c.presetForValue(75)->name(), QStringLiteral("a"));
    QCOMPARE(c.presetForValue(101)->name(), QStringLiteral("b"));
    QCOMPARE(c.presetForValue(255)->name(), QStringLiteral("c"));
    QCOMPARE(c.presetForValue(170), nullptr);
    QCOMPARE(c.findPreset(2)->name(), QStringLiteral("c"));
    QCOMPARE(c.findPreset(3), nullptr);
    QCOMPARE(c.findPreset(-1), nullptr);
    // Without an argument the list runs over both sets, 2 + 1 presets; with one it is limited to
    // that set, and an index past the last set gives an empty list.
    QCOMPARE(c.presetList().size(), 3);
    QCOMPARE(c.presetList(1).size(), 1);
    QCOMPARE(c.presetList(9).size(), 0);
    // Set positions count inside each set.
    QCOMPARE(c.findPreset(2)->id(), 0);
    QCOMPARE(c.findPreset(1)->id(), 1);
}

// A copy has its own preset objects that point to it, and it starts outside any mode. It keeps the
// name, beams and presets but not the icon path, although the source was read with an icon.
void tst_CFPXChannel::copyOwnsItsPresets()
{
    CFPXMode mode;
    ReadResult r = readChannel(channelElement(
        8, "FPXCHANNELNAME=\"Gobo\" FPXCHANNELICON=\"ic\"",
        "<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"1\"/></FPXBEAMS>"
            + setXml("2", presetXml(7, 0, 9) + "<FPXPRESET FPXPRESETTYPE=\"8\" "
                                              "FPXPRESETDEFAULTPRESET=\"1\" FPXPRESETTARGET=\"0\"/>")));
    // Released because the channel is now handed to the mode; otherwise the unique_ptr would
    // delete it as well.
    CFPXChannel *source = r.channel.release();
    mode.addChannel(source);
    // Gives the source a real target pointer, so that the check below for a null target in the
    // copy proves something. The target's index, 0, is carried over, which leaves enough to find a
    // target again.
    source->findPreset(1)->setTarget(source);

    const CFPXChannel copy(*source);
    QCOMPARE(copy.presetCount(), 2);
    QCOMPARE(copy.getName(), QStringLiteral("Gobo"));
    QCOMPARE(copy.beamIndexes(), QVector<int>({1}));
    QVERIFY(copy.iconPath().isEmpty());
    QCOMPARE(copy.mode(), nullptr);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(copy.findPreset(i) != source->findPreset(i));
        QCOMPARE(copy.findPreset(i)->channel(), &copy);
    }
    // Targets and the default preset never point back into the source.
    QCOMPARE(copy.findPreset(1)->target(), nullptr);
    QCOMPARE(copy.findPreset(1)->targetIndex(), 0);
    QCOMPARE(copy.defaultPreset(), copy.findPreset(1));
}

void tst_CFPXChannel::presetsFollowTheirChannelsPlace()
{
    // The merges place an entry by its preset's idea of its channel's index:
    // read before the channel has a place, moved by an insertion in front of
    // it, added to a placed channel, and carried into a copy.
    const auto gobo = [] {
        // The channel leaves its unique_ptr here, so whoever calls gobo has to give it an owner;
        // the three below go into the mode.
        return readChannel(channelElement(8, "FPXCHANNELNAME=\"Gobo\"",
                                          setXml("2", presetXml(7, 0, 9) + presetXml(7, 10, 19))))
            .channel.release();
    };
    const auto placesMatch = [](const CFPXChannel *channel) {
        for (const CFPXPreset *preset : channel->presetList()) {
            if (preset->channel() != channel || preset->channelIndex() != channel->index())
                return false;
        }
        // An empty channel would pass the loop without a single comparison, so at least one preset
        // is required.
        return channel->presetCount() > 0;
    };
    CFPXMode mode;
    CFPXChannel *first = gobo();
    CFPXChannel *second = gobo();
    mode.addChannel(first);
    mode.addChannel(second);
    // Both channels read their presets before they were in the mode, so the presets must have
    // learned the place afterwards.
    QCOMPARE(second->index(), 1);
    QVERIFY(placesMatch(first));
    QVERIFY(placesMatch(second));

    CFPXChannel *front = gobo();
    // Moves the others up: front is now 0, first 1 and second 2.
    mode.insertChannel(0, front);
    QCOMPARE(second->index(), 2);
    QVERIFY(placesMatch(front));
    QVERIFY(placesMatch(first));
    QVERIFY(placesMatch(second));

    auto *later = new CFPXPreset;
    // The channel already has its place, so the new preset has to take index 2 at once rather than
    // at the next move.
    second->addPresetSet({later});
    QCOMPARE(later->channelIndex(), 2);

    // The copy is in no mode, so its own index differs from that of second; its presets have to
    // agree with the copy.
    const CFPXChannel copy(*second);
    QVERIFY(placesMatch(&copy));

    // A preset of no channel has no place of its own.
    QCOMPARE(CFPXPreset().channelIndex(), CFPXPreset::kNoChannel);
    later->setChannel(nullptr);
    QCOMPARE(later->channelIndex(), CFPXPreset::kNoChannel);
    // The preset still sits in the set given to second, so the link is restored before the mode
    // and its channels go away.
    later->setChannel(second);
}

// The moc output is included after this because the class with Q_OBJECT is declared in a source
// file, not in a header; without it the meta-object code would be missing at link time.
ZEN_TEST_GUILESS_MAIN(tst_CFPXChannel)
#include "tst_CFPXChannel.moc"
