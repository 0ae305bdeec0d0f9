/*
 * Exercises how a mode is read from XML, written back, filled with channels by hand and copied.
 * The reading tests wrap an XML fragment in a ModeDocument, hand its reader to CFPXMode::readXml
 * and then look at the channels, their presets and the place where the reader stopped. Output is
 * checked through written(), which turns a mode into bytes that can be searched or compared. The
 * tests share no state, since each builds its own modes and documents, but some take their objects
 * from the builder of the QtFPX instance.
 */
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {
// A reader standing on the first FPXMODE of the text.
struct ModeDocument
{
    // The fragment has to begin with the mode under test. The AFTER element behind it is a marker
    // that shows whether the mode consumed too little or too much.
    explicit ModeDocument(const QByteArray &xml) : reader("<MODES>" + xml + "<AFTER/></MODES>")
    {
        // The first call enters MODES and the second enters its first child, so readXml starts on
        // the FPXMODE tag itself.
        reader.readNextStartElement();
        reader.readNextStartElement();
    }
    QXmlStreamReader reader;
};

// Builds n sibling channels without presets, named by position: channels(2) gives C0 and C1.
QByteArray channels(int n, const char *type = "18")
{
    QByteArray xml;
    for (int i = 0; i < n; ++i)
        xml += QByteArray("<FPXCHANNEL FPXCHANNELTYPE=\"") + type + "\" FPXCHANNELNAME=\"C" + QByteArray::number(i) + "\"/>";
    return xml;
}

// No document start is written, so the result begins with the mode element itself.
QByteArray written(const CFPXMode &mode)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    mode.writeXml(writer);
    return bytes;
}
} // namespace

class tst_CFPXMode : public QObject
{
    Q_OBJECT

private slots:
    void channelCountMustMatch_data();
    void channelCountMustMatch();
    void missingIndexIsNoIndex();
    void readerStopsAtItsOwnEnd();
    void fineHalfGetsItsCoarsePresets_data();
    void fineHalfGetsItsCoarsePresets();
    void addAndInsertNumberChannels();
    void copyThroughTheBuilder();
};

void tst_CFPXMode::channelCountMustMatch_data()
{
    // The kept column is the number of channels left in the mode, which is checked for rejected
    // modes too.
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("headerOnly");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("kept");

    QTest::newRow("12 of 12, header only") << "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"12\">" + channels(12) + "</FPXMODE>" << true << true << 12;
    QTest::newRow("12 of 12") << "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"12\">" + channels(12) + "</FPXMODE>" << false << true << 12;
    // A wrong count makes readXml return false, but the two channels already read stay in the
    // mode.
    QTest::newRow("3 said, 2 there") << "<FPXMODE FPXNBCHANNEL=\"3\">" + channels(2) + "</FPXMODE>" << false << false << 2;
    QTest::newRow("2 said, 3 there, header only") << "<FPXMODE FPXNBCHANNEL=\"2\">" + channels(3) + "</FPXMODE>" << true << false << 3;
    // Without a count, one channel is already a mismatch.
    QTest::newRow("count missing") << "<FPXMODE>" + channels(1) + "</FPXMODE>" << false << false << 1;
    // A count that is no number still fits a mode without channels, so this one is accepted.
    QTest::newRow("count malformed, none there") << QByteArray("<FPXMODE FPXNBCHANNEL=\"many\"/>") << false << true << 0;
    // The first channel promises two presets and holds one, so it goes, and one channel is left
    // against a count of two.
    QTest::newRow("a channel whose preset count is wrong is dropped")
        << QByteArray("<FPXMODE FPXNBCHANNEL=\"2\"><FPXCHANNEL FPXCHANNELTYPE=\"7\"><FPXPRESETS FPXNBPRESET=\"2\">"
                      "<FPXPRESET FPXPRESETTYPE=\"4\"/></FPXPRESETS></FPXCHANNEL>") + channels(1) + "</FPXMODE>"
        << false << false << 1;
    // Here the count of 1 equals the one channel kept, so the failure can come only from the
    // dropped channel.
    QTest::newRow("a dropped channel fails the mode even when the count leaves it out")
        << QByteArray("<FPXMODE FPXNBCHANNEL=\"1\"><FPXCHANNEL FPXCHANNELTYPE=\"7\"><FPXPRESETS FPXNBPRESET=\"2\">"
                      "<FPXPRESET FPXPRESETTYPE=\"4\"/></FPXPRESETS></FPXCHANNEL>") + channels(1) + "</FPXMODE>"
        << false << false << 1;
    // The FPXCHANNEL inside FPXNOTE must be skipped with its parent. Counting it would give 2
    // against a stated 1.
    QTest::newRow("unknown children are not channels")
        << "<FPXMODE FPXNBCHANNEL=\"1\"><FPXNOTE><FPXCHANNEL/></FPXNOTE>" + channels(1) + "</FPXMODE>" << false << true << 1;
}

void tst_CFPXMode::channelCountMustMatch()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, headerOnly);
    QFETCH(bool, accepted);
    QFETCH(int, kept);

    ModeDocument doc(xml);
    std::unique_ptr<CFPXMode> mode(QtFPX::instance()->builder()->createMode());
    QCOMPARE(mode->readXml(doc.reader, headerOnly), accepted);
    QCOMPARE(mode->channelCount(), kept);
    // The link back to the mode must be set for channels of a rejected mode as well.
    for (int i = 0; i < kept; ++i) {
        QCOMPARE(mode->channelAt(i)->mode(), mode.get());
        // The XML of these rows says type 18, so a type of 0 shows that a header-only read leaves
        // the channel's content alone.
        if (headerOnly)
            QCOMPARE(mode->channelAt(i)->getType(), 0);
    }
}

void tst_CFPXMode::missingIndexIsNoIndex()
{
    ModeDocument doc("<FPXMODE FPXNBCHANNEL=\"1\">" + channels(1) + "</FPXMODE>");
    CFPXMode mode;
    QVERIFY(mode.readXml(doc.reader, false));
    QCOMPARE(mode.index(), -1);
    QVERIFY(!mode.hasIndex());
    QVERIFY(!written(mode).contains("FPXMODEINDEX"));

    mode.setIndex(300); // kept to a byte, as stored
    // 300 - 256 = 44, which still counts as an index and is written out as such.
    QCOMPARE(mode.index(), 44);
    QVERIFY(written(mode).contains("FPXMODEINDEX=\"44\" FPXNBCHANNEL=\"1\""));
    // As a signed byte 200 is -56, below zero like the -1 of a mode without an index.
    mode.setIndex(200);
    QVERIFY(!mode.hasIndex());

    // 255 is -1 as a signed byte, so a file that stores it reads like one without the attribute.
    ModeDocument high("<FPXMODE FPXMODEINDEX=\"255\" FPXNBCHANNEL=\"0\"/>");
    CFPXMode unnamed;
    QVERIFY(unnamed.readXml(high.reader, false));
    QVERIFY(!unnamed.hasIndex());
}

void tst_CFPXMode::readerStopsAtItsOwnEnd()
{
    // The nested FPXMODE has the same tag name as the outer one. Stopping at the first FPXMODE end
    // tag would leave C0 and the junk unread.
    ModeDocument doc("<FPXMODE FPXNBCHANNEL=\"1\"><FPXMODE FPXNBCHANNEL=\"0\"/>" + channels(1)
                     + "<FPXJUNK><FPXCHANNEL/></FPXJUNK></FPXMODE>");
    CFPXMode mode;
    QVERIFY(mode.readXml(doc.reader, false));
    QVERIFY(doc.reader.isEndElement());
    QCOMPARE(doc.reader.name().toString(), QStringLiteral("FPXMODE"));
    // readNextStartElement returns false if an end tag comes first, so this holds only if the
    // reader stands on the outer end tag, with AFTER as the next sibling.
    QVERIFY(doc.reader.readNextStartElement());
    QCOMPARE(doc.reader.name().toString(), QStringLiteral("AFTER"));
}

// The fine half of a pair shows its coarse half's presets, whether the
// coarse half's presets were read or generated and wherever the two stand.
void tst_CFPXMode::fineHalfGetsItsCoarsePresets_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<int>("fine");
    QTest::addColumn<QList<int>>("types");

    // The digit in each name is the channel's position in the mode, while FPXCHANNEL16BITSINDEX
    // holds the position of the other half. The channel at 0 therefore points to 1, and the
    // reverse.
    const QByteArray coarsePan0 = "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\"/>";
    const QByteArray finePan1 = "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\"/>";
    const QByteArray finePan0 = "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\"/>";
    const QByteArray coarsePan1 = "<FPXCHANNEL FPXCHANNELTYPE=\"1\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\"/>";
    QTest::newRow("generated, coarse first") << "<FPXMODE FPXNBCHANNEL=\"2\">" + coarsePan0 + finePan1 + "</FPXMODE>"
                                             << 1 << QList<int>{63};
    // The fine half comes before its coarse half here, so its presets cannot be settled until the
    // later channel is known.
    QTest::newRow("generated, fine first") << "<FPXMODE FPXNBCHANNEL=\"2\">" + finePan0 + coarsePan1 + "</FPXMODE>"
                                           << 0 << QList<int>{63};
    // Only the coarse half lists presets. The fine half must end up with both of them, types 5 and
    // 4, in the same order.
    QTest::newRow("read, fine first")
        << QByteArray("<FPXMODE FPXNBCHANNEL=\"2\">"
                      "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\"/>"
                      "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\">"
                      "<FPXPRESETS FPXNBPRESET=\"2\"><FPXPRESET FPXPRESETTYPE=\"5\" FPXPRESETDMXEND=\"9\"/>"
                      "<FPXPRESET FPXPRESETTYPE=\"4\" FPXPRESETDMXSTART=\"10\" FPXPRESETDMXEND=\"255\"/>"
                      "</FPXPRESETS></FPXCHANNEL></FPXMODE>")
        << 0 << QList<int>{5, 4};
}

void tst_CFPXMode::fineHalfGetsItsCoarsePresets()
{
    QFETCH(QByteArray, xml);
    QFETCH(int, fine);
    QFETCH(QList<int>, types);

    ModeDocument doc(xml);
    CFPXMode mode;
    QVERIFY(mode.readXml(doc.reader, false));
    const CFPXChannel *fineHalf = mode.channelAt(fine);
    // With two channels, 1 - fine is the position of the other half.
    const CFPXChannel *coarseHalf = mode.channelAt(1 - fine);
    QVERIFY(fineHalf->isLsb());
    QVERIFY(coarseHalf->isMsb());
    QCOMPARE(fineHalf->presetSetCount(), coarseHalf->presetSetCount());
    QList<int> read;
    for (const CFPXPreset *preset : fineHalf->presetList()) {
        // Each preset must name the fine half as its channel, which a pointer borrowed from the
        // coarse half could not do for both.
        QCOMPARE(preset->channel(), fineHalf);
        read << preset->type();
    }
    QCOMPARE(read, types);
    // Compares pointers, not contents: the two lists must have no preset object in common.
    for (const CFPXPreset *preset : coarseHalf->presetList())
        QVERIFY(!fineHalf->presetList().contains(const_cast<CFPXPreset *>(preset)));
}

void tst_CFPXMode::addAndInsertNumberChannels()
{
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    CFPXMode mode;
    QCOMPARE(mode.index(), -1);
    QCOMPARE(mode.profile(), nullptr);
    CFPXChannel *a = builder->createChannel();
    CFPXChannel *b = builder->createChannel();
    mode.addChannel(a);
    mode.addChannel(b);
    QCOMPARE(b->index(), 1);
    QCOMPARE(b->mode(), &mode);

    // Inserting at 0 returns the new count and moves the others up, so a goes from index 0 to 1
    // and b from 1 to 2.
    CFPXChannel *front = builder->createChannel();
    QCOMPARE(mode.insertChannel(0, front), 3);
    QCOMPARE(mode.channels(), (QList<CFPXChannel *>{front, a, b}));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(mode.channelAt(i)->index(), i);
    QCOMPARE(front->mode(), &mode);
    QCOMPARE(mode.channelAt(3), nullptr);
    QCOMPARE(mode.channelAt(-1), nullptr);

    // A position past the end appends: 99 in a mode of three channels becomes index 3.
    CFPXChannel *last = builder->createChannel();
    QCOMPARE(mode.insertChannel(99, last), 4);
    QCOMPARE(last->index(), 3);
}

void tst_CFPXMode::copyThroughTheBuilder()
{
    // The second channel's preset has target 0, the position of the Gobo channel, which gives the
    // copy a link between channels to carry over.
    ModeDocument doc(
        "<FPXMODE FPXMODEINDEX=\"2\" FPXNBCHANNEL=\"2\">"
        "<FPXCHANNEL FPXCHANNELTYPE=\"8\" FPXCHANNELNAME=\"Gobo\"><FPXPRESETS FPXNBPRESET=\"1\">"
        "<FPXPRESET FPXPRESETTYPE=\"19\" FPXPRESETNAME=\"Open\" FPXPRESETDMXEND=\"7\"/></FPXPRESETS></FPXCHANNEL>"
        "<FPXCHANNEL FPXCHANNELTYPE=\"9\" FPXCHANNELNAME=\"Rotation\"><FPXPRESETS FPXNBPRESET=\"1\">"
        "<FPXPRESET FPXPRESETTYPE=\"8\" FPXPRESETNAME=\"Turn\" FPXPRESETTARGET=\"0\"/></FPXPRESETS></FPXCHANNEL>"
        "</FPXMODE>");
    CFPXFixture profile;
    CFPXMode *source = QtFPX::instance()->builder()->createMode();
    QVERIFY(source->readXml(doc.reader, false));
    profile.addMode(source);
    // The target of a preset resolves within its own mode, current or not.
    QCOMPARE(source->channelAt(1)->presetSet(0).first()->target(), source->channelAt(0));

    std::unique_ptr<CFPXMode> copy(QtFPX::instance()->builder()->copyMode(source));
    QCOMPARE(copy->index(), 2);
    // The copy names the same profile as its source, although the test adds only the source to it.
    QCOMPARE(copy->profile(), &profile);
    QCOMPARE(copy->channelCount(), 2);
    for (int i = 0; i < 2; ++i) {
        QVERIFY(copy->channelAt(i) != source->channelAt(i));
        QCOMPARE(copy->channelAt(i)->mode(), copy.get());
        QCOMPARE(copy->channelAt(i)->getName(), source->channelAt(i)->getName());
        QVERIFY(copy->channelAt(i)->presetSet(0).first() != source->channelAt(i)->presetSet(0).first());
    }
    // The target must move over to the copy's own first channel. Still pointing into the source,
    // it would dangle once the source is gone.
    QCOMPARE(copy->channelAt(1)->presetSet(0).first()->target(), copy->channelAt(0));
    QCOMPARE(written(*copy), written(*source));
}

// The class with Q_OBJECT is declared in a .cpp file, so its moc output has to be included at the
// end of that file.
ZEN_TEST_MAIN(tst_CFPXMode)
#include "tst_CFPXMode.moc"
