/*
 * Builds families of feature items straight from profiles, with no scene window, and checks
 * whether a channel earns an item, which title and index it gets, and whether items survive a
 * second setup. A test writes a profile into a temporary directory, loads it and hands a beam to
 * setupFeature() or the whole profile to setupFaders(). The profile is declared ahead of the
 * family and so outlives it, as the family hands out plain pointers to it. Connections are counted
 * from Qt's object dump, caught by a message handler swapped in for that moment.
 */
#include "SceneRig.h"

#include "CFPXBeam.h"
#include "QElideLabel.h"
#include "CFPXChannel.h"
#include "QFeatureBoardWidget.h"
#include "QFeatureFixtureFamily.h"
#include "QFeatureItemChannel.h"
#include "QFeatureItemPreset.h"

#include <QRegularExpression>
#include <QtTest>

using namespace scenes;

// The list is a column of test data, and addColumn() and QFETCH pass values by their meta type.
// Like any such declaration it has to stand outside the namespaces.
Q_DECLARE_METATYPE(QList<scenes::ChannelSpec>)

namespace {

// A message handler is a plain function without state of its own, so it reaches the earlier
// handler and the target list through these two globals. The list pointer is set only while a dump
// is being collected.
QtMessageHandler g_previousHandler = nullptr;
QStringList *g_dumpLines = nullptr;

void familyDumpCollector(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A message may hold several lines, so it is split before it is stored. With no list set, the
    // text goes on to the handler that was there before.
    if (g_dumpLines)
        g_dumpLines->append(text.split(QLatin1Char('\n')));
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// How many connections leave the object's own signals: Qt lists each one
// in its object dump.
int outgoingConnections(QObject *object)
{
    QStringList lines;
    // The list is hooked up before the collector is installed and let go after the old handler is
    // back, so no line of the dump is lost. The pointer must not outlive this call, as the list is
    // local.
    g_dumpLines = &lines;
    g_previousHandler = qInstallMessageHandler(familyDumpCollector);
    object->dumpObjectInfo();
    qInstallMessageHandler(g_previousHandler);
    g_dumpLines = nullptr;
    // The outgoing connections stand between these two headings. indexOf() wants the expression to
    // match the whole line, so the indentation is part of the pattern.
    const int out = lines.indexOf(QRegularExpression(QStringLiteral("\\s*SIGNALS OUT")));
    const int in = lines.indexOf(QRegularExpression(QStringLiteral("\\s*SIGNALS IN")));
    int count = 0;
    // A connection to a lambda is printed with the word functor, one to a receiver's slot with an
    // arrow. Lines that only name a signal have neither and are not counted. Without the first
    // heading, out is -1 and the count stays 0.
    for (int i = out + 1; out >= 0 && i < in; ++i)
        count += lines.at(i).contains(QLatin1String("functor")) || lines.at(i).contains(QLatin1String("-->")) ? 1 : 0;
    return count;
}

// Covers the full byte by default. Called with 0 to 127 and 128 to 255, it splits one channel into
// two presets of the same type.
PresetSpec dimmerPreset(int start = 0, int end = 255)
{
    return {4, QStringLiteral("Dimmer"), start, end, end, true, QString()};
}

} // namespace

// Which channels earn a preset item, the titles, and items reused without
// new connections when a family is set up again.
class tst_QFeatureFixtureFamily : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    std::unique_ptr<CFPXFixture> profile(const QString &name, const QList<ChannelSpec> &channels)
    {
        // The name matters beyond the file, since captions are made from it. The directory is
        // removed with its files when the test object goes away.
        return loadProfile(writeProfile(m_dir, name, channels));
    }

    static QStringList shownTitles(const QFeatureFixtureFamily &family)
    {
        QStringList titles;
        // Items left over from an earlier, larger setup stay in items() but are hidden, so the
        // list alone does not tell what is on show.
        for (QFeatureItem *item : family.items()) {
            if (!item->isHidden())
                titles << item->title();
        }
        return titles;
    }

private slots:
    void initTestCase()
    {
        // QtTest runs this once ahead of the tests and runs none of them if it fails, so a bad
        // directory shows up here and not as profiles that fail to load.
        QVERIFY(m_dir.isValid());
        setUpProfiles();
    }

    void presetFilter_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QList<ChannelSpec>>("channels");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QStringList>("titles");

        // A single dimmer preset is already served by the fixed dimmer item, so the channel earns
        // none of its own. With two of them, as in the next row, there is something to choose from
        // and the item appears.
        QTest::newRow("dimmer with one dimmer preset")
            << 0 << QList<ChannelSpec>{{7, QStringLiteral("Dimmer"), {dimmerPreset()}}} << false << QStringList();
        QTest::newRow("dimmer with two dimmer presets")
            << 0 << QList<ChannelSpec>{{7, QStringLiteral("Dimmer"), {dimmerPreset(0, 127), dimmerPreset(128, 255)}}}
            << true << QStringList{QStringLiteral("DIMMER")};
        // No presets are listed for the mix channels, which leaves them with nothing beyond what
        // the fixed colour items cover.
        QTest::newRow("red mix channel")
            << 1 << QList<ChannelSpec>{{25, QStringLiteral("Red"), {}}} << false << QStringList();
        QTest::newRow("cyan mix channel")
            << 1 << QList<ChannelSpec>{{28, QStringLiteral("Cyan"), {}}} << false << QStringList();
        QTest::newRow("no channel in the group")
            << 3 << QList<ChannelSpec>{{7, QStringLiteral("Dimmer"), {dimmerPreset()}}} << false << QStringList();
        // Only the micro sign is dropped. The blank before it stays, so the title ends in a blank.
        QTest::newRow("micro sign removed, blank kept")
            << 3 << QList<ChannelSpec>{{8, QStringLiteral("Gobo µ"), {{7, QStringLiteral("Open"), 0, 9, 0}}}} << true
            << QStringList{QStringLiteral("GOBO ")};
        QTest::newRow("plain name upper-cased")
            << 3 << QList<ChannelSpec>{{8, QStringLiteral("Gobo wheel"), {{7, QStringLiteral("Open"), 0, 9, 0}}}}
            << true << QStringList{QStringLiteral("GOBO WHEEL")};
    }
    void presetFilter()
    {
        QFETCH(int, group);
        QFETCH(QList<ChannelSpec>, channels);
        QFETCH(bool, shown);
        QFETCH(QStringList, titles);

        // Each row gets a profile file of its own, named after the row's tag without its blanks.
        auto fixture = profile(QString::fromLatin1(QTest::currentDataTag()).remove(QLatin1Char(' ')), channels);
        QVERIFY(fixture);
        QFeatureBoardWidget board;
        QFeatureFixtureFamily family(&board);
        QCOMPARE(family.setupFeature(fixture->beamAt(0), group), shown);
        QCOMPARE(shownTitles(family), titles);
        // setupFeature() reports whether there is something to show but leaves showing the family
        // to its caller. The family is still hidden even in the rows where it returned true.
        QVERIFY(family.isHidden());
        // This is the row where a dimmer channel is asked for in group 3. The other rows have a
        // channel of the group, and there the profile is taken over even if no item comes of it.
        if (group == 3 && channels.first().type == 7) {
            // Nothing to show leaves the family as it was.
            QCOMPARE(family.profile(), nullptr);
            QCOMPARE(family.caption()->text(), QStringLiteral("GENERIC"));
        } else {
            QCOMPARE(family.profile(), fixture.get());
        }
    }

    // A family takes its profile's file name as caption, and the index
    // counts after the tab's fixed items.
    void captionAndIndex_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("channelType");
        QTest::addColumn<int>("firstIndex");
        QTest::newRow("dimmer") << 0 << 7 << 1;
        QTest::newRow("color") << 1 << 5 << 3;
        QTest::newRow("gobo") << 3 << 8 << 0;
    }
    void captionAndIndex()
    {
        QFETCH(int, group);
        QFETCH(int, channelType);
        QFETCH(int, firstIndex);
        // Neither preset is of a type the fixed items serve, so both count in each of the three
        // groups.
        const PresetSpec a{7, QStringLiteral("A"), 0, 9, 0};
        const PresetSpec b{5, QStringLiteral("B"), 10, 19, 10};
        auto fixture = profile(QStringLiteral("Caption%1").arg(group),
                               {{channelType, QStringLiteral("One"), {a, b}}, {channelType, QStringLiteral("Two"), {a, b}}});
        QVERIFY(fixture);
        QFeatureBoardWidget board;
        QFeatureFixtureFamily family(&board);
        QVERIFY(family.setupFeature(fixture->beamAt(0), group));
        QCOMPARE(family.caption()->text(), QStringLiteral("CAPTION%1").arg(group));
        // One item per channel of the group, even though both channels list the same presets, and
        // one button per preset within an item.
        QCOMPARE(family.items().size(), 2);
        // The first index depends on the group and the second item takes the next number: in group
        // 1 the items get 3 and 4, in group 3 they get 0 and 1.
        QCOMPARE(family.items().at(0)->index, firstIndex);
        QCOMPARE(family.items().at(1)->index, firstIndex + 1);
        QCOMPARE(family.items().at(0)->profile(), fixture.get());
        auto *item = static_cast<QFeatureItemPreset *>(family.items().at(0));
        QCOMPARE(item->presetButtons().size(), 2);
    }

    // Presets of the shared types and of cyan, magenta and yellow are the
    // fixed items' business; any other preset of the channel gets an item.
    void sharedTypesLeftOut_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("channelType");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<int>("buttons");
        QTest::newRow("only shared and cmy") << 1 << 25 << QList<int>{66, 67, 69, 70, 71, 72, 73, 63, 64} << 0;
        // Of the three types, 66 and 71 are left out as in the row above. Only type 1 remains,
        // which gives one button.
        QTest::newRow("one of its own") << 1 << 25 << QList<int>{66, 1, 71} << 1;
        QTest::newRow("pan with a slot") << 2 << 1 << QList<int>{5} << 1;
    }
    void sharedTypesLeftOut()
    {
        QFETCH(int, group);
        QFETCH(int, channelType);
        QFETCH(QList<int>, types);
        QFETCH(int, buttons);
        auto fixture = profile(QStringLiteral("Shared%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' ')),
                               {{channelType, QStringLiteral("Wheel"), {}}});
        QVERIFY(fixture);
        // Beside the preset the library gives the channel (red mix, pan).
        CFPXChannel *channel = fixture->channelAt(0);
        // The channel starts with exactly one preset, so whatever comes on top is from
        // addPresets(). That first preset is of a shared type and must not be counted among the
        // buttons either.
        QCOMPARE(channel->presetCount(), 1);
        addPresets(channel, types);
        QFeatureBoardWidget board;
        QFeatureFixtureFamily family(&board);
        QCOMPARE(family.setupFeature(fixture->beamAt(0), group), buttons > 0);
        // The checks below read the first item, and a row without buttons has none to offer.
        if (buttons == 0)
            return;
        auto *item = static_cast<QFeatureItemPreset *>(family.items().first());
        QCOMPARE(item->presetButtons().size(), buttons);
        QCOMPARE(item->index, group == 2 ? 2 : 3);
    }

    void reuseWithoutNewConnections()
    {
        const PresetSpec a{7, QStringLiteral("A"), 0, 9, 0};
        const PresetSpec b{7, QStringLiteral("B"), 10, 19, 10};
        QList<ChannelSpec> three;
        for (int i = 0; i < 3; ++i)
            three.append({8, QStringLiteral("Gobo %1").arg(i + 1), {a, b}});
        // The small profile has just the first channel of the large one, so the first item keeps
        // the title GOBO 1 through every change of profile.
        auto large = profile(QStringLiteral("LargeGobo"), three);
        auto small = profile(QStringLiteral("SmallGobo"), three.mid(0, 1));
        QVERIFY(large && small);

        QFeatureBoardWidget board;
        QFeatureFixtureFamily family(&board);
        QVERIFY(family.setupFeature(small->beamAt(0), 3));
        const QList<QFeatureItem *> first = family.items();
        QCOMPARE(first.size(), 1);
        QVERIFY(family.setupFeature(large->beamAt(0), 3));
        QCOMPARE(family.items().size(), 3);
        // Growing from one channel to three keeps the item that was there and adds two. The
        // pointer is compared, so an equal new item would not pass.
        QCOMPARE(family.items().first(), first.first());
        const QList<QFeatureItem *> items = family.items();
        QVERIFY(family.setupFeature(small->beamAt(0), 3));
        QCOMPARE(shownTitles(family), QStringList{QStringLiteral("GOBO 1")});
        // Shrinking hides the surplus items and does not delete them. The pointers taken before
        // the setup are still used here and below.
        QVERIFY(items.at(1)->isHidden() && items.at(2)->isHidden());
        // This is the fourth setup of the same family. If each one connected again, the first item
        // would end up with 4 * 4 = 16 connections in the count below instead of 4.
        QVERIFY(family.setupFeature(large->beamAt(0), 3));
        QCOMPARE(family.items(), items);
        QCOMPARE(shownTitles(family).size(), 3);
        // Changing, changed, mode button and add-to-effect: one each.
        for (QFeatureItem *item : items)
            QCOMPARE(outgoingConnections(item), 4);
    }

    void fadersPerChannelOfTheMode()
    {
        auto wide = profile(QStringLiteral("WideFader"), {{7, QStringLiteral("Dimmer"), {dimmerPreset()}},
                                                          {25, QStringLiteral("Red"), {}},
                                                          {26, QStringLiteral("Green"), {}}});
        auto narrow = profile(QStringLiteral("NarrowFader"), {{7, QStringLiteral("Dimmer"), {dimmerPreset()}}});
        QVERIFY(wide && narrow);
        QFeatureBoardWidget board;
        QFeatureFixtureFamily family(&board);
        // Faders are made from the profile, not from a beam, one per channel and in channel order.
        // No preset filter applies: the dimmer and the colour mix channels get a fader although
        // they would earn no preset item.
        family.setupFaders(wide.get());
        const QList<QFeatureItem *> items = family.items();
        QCOMPARE(items.size(), 3);
        QCOMPARE(static_cast<QFeatureItemChannel *>(items.at(2))->channel(), wide->channelAt(2));
        family.setupFaders(narrow.get());
        // As with presets, a smaller profile hides the faders it has no channel for and keeps them
        // for later.
        QVERIFY(!items.at(0)->isHidden() && items.at(1)->isHidden() && items.at(2)->isHidden());
        QCOMPARE(family.caption()->text(), QStringLiteral("NARROWFADER"));
        family.setupFaders(wide.get());
        // Going back to the wide profile brings out the same three objects. Their connections,
        // three for a fader item, must not have grown over the three setups.
        QCOMPARE(family.items(), items);
        for (QFeatureItem *item : items)
            QCOMPARE(outgoingConnections(item), 3);
    }
};

SCENES_TEST_MAIN(tst_QFeatureFixtureFamily)
#include "tst_QFeatureFixtureFamily.moc"
