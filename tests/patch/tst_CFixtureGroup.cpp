/*
 * Checks a fixture group from end to end: its mixer state, its toggles, its list of beam
 * selections and its XML form. Small helpers turn a group's state into short strings, so that one
 * comparison covers several getters and a failure prints the whole state. One rig is shared by the
 * tests of the class, and cleanup() clears the back-pointers on its beams after each of them,
 * because the beams outlive the groups and selections a test makes. Tests that load selections
 * create a CShow first, since a loaded selection also joins the current show.
 */
#include "SelectionTestRig.h"

#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CShow.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

// The five modes in a fixed order, as a string of the set ones.
QString modes(const CFixtureGroup &g)
{
    // Two modes set at once would give two words here, so a breach of the rule that one mode
    // replaces another fails the comparison. With no mode set the result is empty, which
    // isNeutral() relies on.
    QStringList on;
    if (g.blackout())
        on << QStringLiteral("blackout");
    if (g.full())
        on << QStringLiteral("full");
    if (g.exclusiveFull())
        on << QStringLiteral("exclusiveFull");
    if (g.flash())
        on << QStringLiteral("flash");
    if (g.exclusiveFlash())
        on << QStringLiteral("exclusiveFlash");
    return on.join(QLatin1Char(' '));
}

// Writes one digit per toggle with index 0 on the left, so "101001" means that toggles 0, 2 and 5
// are on.
QString toggles(const CFixtureGroup &g)
{
    QString text;
    for (int i = 0; i < CFixtureGroup::ToggleCount; ++i)
        text += g.toggle(i) ? QLatin1Char('1') : QLatin1Char('0');
    return text;
}

// A hue or saturation of -1 means unset, and 1 is the resting value of the dimmer and the strobe
// frequency. These numbers have exact binary forms, so comparing with == is sound. Toggles are
// left out on purpose of the result: a loaded group with toggles on still counts as neutral.
bool isNeutral(const CFixtureGroup &g)
{
    return g.hue() == -1.0f && g.saturation() == -1.0f && g.dimmer() == 1.0f && modes(g).isEmpty() && !g.strobe()
        && g.strobeFrequency() == 1.0f && !g.active();
}

// Mixer steps written "name=value", applied through the public setters.
void apply(CFixtureGroup &g, const QString &step)
{
    // This step has no '=' and no value, so it is handled before the text is split.
    if (step == QLatin1String("reset")) {
        g.reset();
        return;
    }
    // For "hue=0.5" section 0 is "hue" and the text from section 1 on gives 0.5. Text that is not
    // a number becomes 0, as toFloat() returns 0 on failure.
    const QString name = step.section(QLatin1Char('='), 0, 0);
    const float v = step.section(QLatin1Char('='), 1).toFloat();
    // The modes and strobe take a switch rather than a level: "flash=1" turns it on and "flash=0"
    // turns it off.
    const bool on = v != 0.0f;
    // Names must match exactly. An unknown one ends in QFAIL, which marks the test as failed but
    // returns from this helper alone, so the caller still applies the steps that follow.
    if (name == QLatin1String("blackout"))
        g.setBlackout(on);
    else if (name == QLatin1String("full"))
        g.setFull(on);
    else if (name == QLatin1String("exclusiveFull"))
        g.setExclusiveFull(on);
    else if (name == QLatin1String("flash"))
        g.setFlash(on);
    else if (name == QLatin1String("exclusiveFlash"))
        g.setExclusiveFlash(on);
    else if (name == QLatin1String("strobe"))
        g.setStrobe(on);
    else if (name == QLatin1String("dimmer"))
        g.setDimmer(v);
    else if (name == QLatin1String("hue"))
        g.setHue(v);
    else if (name == QLatin1String("saturation"))
        g.setSaturation(v);
    else if (name == QLatin1String("frequency"))
        g.setStrobeFrequency(v);
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

} // namespace

class TestCFixtureGroup : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once, before the first test, so the fixtures and beams of the rig keep
    // their identity across all tests.
    void initTestCase() { m_rig = std::make_unique<SelectionTestRig>(); }
    void cleanupTestCase() { m_rig.reset(); }
    // Runs after each test and each data row, also after a failed one. Without it the beams would
    // carry pointers to selections of a finished test into the next.
    void cleanup() { m_rig->clearBackPointers(); }

    void newGroupIsNeutral()
    {
        CFixtureGroup g(QStringLiteral("All"));
        QCOMPARE(g.name(), QStringLiteral("All"));
        QVERIFY(isNeutral(g));
        QCOMPARE(toggles(g), QStringLiteral("000000"));
        QVERIFY(g.isEmpty());
        QVERIFY(g.beamSelections().isEmpty());
        // The lookup returns the base class, and QCOMPARE needs both sides to have one type, hence
        // the cast. It shows that a group can be found by its UUID from construction on.
        QCOMPARE(QVexUuidManager::findByUuid(g.uuid()), static_cast<QVexUuidManager *>(&g));
        g.setName(QStringLiteral("Stage"));
        QCOMPARE(g.name(), QStringLiteral("Stage"));
    }

    // Each row holds the steps for apply() and the whole state expected after the last one, so a
    // step that changes a value it should leave alone fails as well.
    void mixer_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("modes");
        QTest::addColumn<bool>("strobe");
        QTest::addColumn<float>("hue");
        QTest::addColumn<float>("saturation");
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<float>("frequency");
        QTest::addColumn<bool>("active");

        QTest::newRow("flash replaces blackout") << "blackout=1 flash=1" << "flash" << false << -1.f << -1.f << 1.f << 1.f << true;
        QTest::newRow("flash off leaves no mode") << "blackout=1 flash=1 flash=0" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
        QTest::newRow("exclusive full replaces full") << "full=1 exclusiveFull=1" << "exclusiveFull" << false << -1.f << -1.f << 1.f << 1.f << true;
        // setBlackout(false) clears exclusiveFlash although blackout was not on, so the expected
        // mode string is empty and the group is inactive.
        QTest::newRow("a mode set off still clears the others") << "exclusiveFlash=1 blackout=0" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
        // Setting blackout on and off again clears the modes but not the strobe, which alone keeps
        // the group active.
        QTest::newRow("strobe is independent of the modes") << "strobe=1 blackout=1 blackout=0" << "" << true << -1.f << -1.f << 1.f << 1.f << true;
        QTest::newRow("strobe off") << "strobe=1 strobe=0" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
        // The first hue moves the saturation from -1 to 1. In the next row the saturation is
        // already 0.25, and the hue leaves it there.
        QTest::newRow("hue brings full saturation") << "hue=0.5" << "" << false << 0.5f << 1.f << 1.f << 1.f << true;
        QTest::newRow("hue keeps a set saturation") << "saturation=0.25 hue=0.5" << "" << false << 0.5f << 0.25f << 1.f << 1.f << true;
        // After hue=0.5 the saturation stands at 1, so both values are put back to -1 before the
        // group is expected to be inactive.
        QTest::newRow("hue and saturation unset again") << "hue=0.5 hue=-1 saturation=-1" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
        QTest::newRow("dimmer below full") << "dimmer=0.5" << "" << false << -1.f << -1.f << 0.5f << 1.f << true;
        QTest::newRow("dimmer back to full") << "dimmer=0.5 dimmer=1" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
        // The frequency has no part in active(): alone it leaves the group inactive, and in the
        // next row it is the dimmer that makes it active.
        QTest::newRow("frequency alone stays inactive") << "frequency=0.2" << "" << false << -1.f << -1.f << 1.f << 0.2f << false;
        QTest::newRow("frequency leaves active alone") << "dimmer=0.5 frequency=0.3" << "" << false << -1.f << -1.f << 0.5f << 0.3f << true;
        // One change of each kind comes before the reset, so a value the reset forgot would show.
        // For this row mixer() also expects the toggles to be cleared.
        QTest::newRow("reset") << "hue=0.2 full=1 strobe=1 frequency=0.4 dimmer=0 reset" << "" << false << -1.f << -1.f << 1.f << 1.f << false;
    }

    void mixer()
    {
        QFETCH(QString, steps);
        QFETCH(QString, modes);
        QFETCH(bool, strobe);
        QFETCH(float, hue);
        QFETCH(float, saturation);
        QFETCH(float, dimmer);
        QFETCH(float, frequency);
        QFETCH(bool, active);

        CFixtureGroup g(QStringLiteral("G"));
        // One toggle is on before the steps run, which lets the last check of this test tell
        // whether a mixer step touched the toggles.
        g.setToggle(CFixtureGroup::ToggleFlash, true);
        const QStringList list = steps.split(QLatin1Char(' '));
        for (const QString &step : list)
            apply(g, step);
        // The fetched variable modes hides the helper of the same name, so the call needs the ::
        // prefix.
        QCOMPARE(::modes(g), modes);
        QCOMPARE(g.strobe(), strobe);
        QCOMPARE(g.hue(), hue);
        QCOMPARE(g.saturation(), saturation);
        QCOMPARE(g.dimmer(), dimmer);
        QCOMPARE(g.strobeFrequency(), frequency);
        QCOMPARE(g.active(), active);
        // The flash toggle is the fifth digit. The mixer setters must leave it on, giving
        // "000010", and reset() alone takes it away.
        QCOMPARE(toggles(g), steps.endsWith(QLatin1String("reset")) ? QStringLiteral("000000") : QStringLiteral("000010"));
    }

    void togglesOutsideTheSixButtons()
    {
        CFixtureGroup g;
        // Steps of two set toggles 0, 2 and 4. In this alternating pattern a write that lands on a
        // neighbour would be seen.
        for (int i = 0; i < CFixtureGroup::ToggleCount; i += 2)
            g.setToggle(i, true);
        // -1 and 6 are the nearest indices outside the range 0 to 5. Writing to them changes
        // nothing, and reading them gives false.
        g.setToggle(-1, true);
        g.setToggle(6, true);
        QCOMPARE(toggles(g), QStringLiteral("101010"));
        QVERIFY(!g.toggle(-1));
        QVERIFY(!g.toggle(6));
        g.setToggle(CFixtureGroup::ToggleBlackout, false);
        QCOMPARE(toggles(g), QStringLiteral("001010"));
    }

    void selectionsAndBackPointers()
    {
        // Locals are destroyed in reverse order, so the group goes before the show that lists the
        // same selections.
        CShow show;
        CFixtureGroup g(QStringLiteral("G"));
        // The selections are made with new because the show takes them over when they are
        // inserted.
        auto *s1 = new CFixtureBeamSelectionsShow(QStringLiteral("One"));
        auto *s2 = new CFixtureBeamSelectionsShow(QStringLiteral("Two"));
        auto *s3 = new CFixtureBeamSelectionsShow(QStringLiteral("Three"));
        *s1 = m_rig->build(QStringLiteral("A0:1 B1:2"));
        *s2 = m_rig->build(QStringLiteral("A0:1"));

        // The show and the group each list every selection once and give its
        // beams one back-pointer per insertion.
        for (CFixtureBeamSelectionsShow *s : {s1, s2, s3})
            show.insertBeamSelection(s, -1);
        // Neither -1 nor 99 is a position in the list, so both append, while 0 puts s2 in front of
        // s1. The group ends up as s2, s1, s3.
        g.insertBeamSelection(s1, -1);
        g.insertBeamSelection(s2, 0);
        g.insertBeamSelection(s3, 99);
        QCOMPARE(g.beamSelections(), (QList<CFixtureBeamSelectionsShow *>{s2, s1, s3}));
        QCOMPARE(show.beamSelections(), (QList<CFixtureBeamSelectionsShow *>{s1, s2, s3}));
        // A0 is in both selections, so it has four pointers: s1 and s2 from the show's inserts,
        // then s1 and s2 from the group's. The order follows the inserts, not the group's list.
        QCOMPARE(m_rig->beam("A0")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s1, s2, s1, s2}));
        QCOMPARE(m_rig->beam("B1")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s1, s1}));
        QVERIFY(m_rig->beam("A1")->selectionsShow().isEmpty());

        // The group takes back one pointer per beam, the first match: s1, s2, s1, s2 becomes s2,
        // s1, s2. The one that is left belongs to the show.
        g.removeBeamSelection(s1);
        QCOMPARE(g.beamSelections(), (QList<CFixtureBeamSelectionsShow *>{s2, s3}));
        QCOMPARE(m_rig->beam("A0")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s2, s1, s2}));
        QCOMPARE(m_rig->beam("B1")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s1}));

        // A selection the group does not list leaves the show's pointers.
        g.removeBeamSelection(s1);
        // A null selection is accepted and changes nothing.
        g.removeBeamSelection(nullptr);
        QCOMPARE(m_rig->beam("B1")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s1}));

        show.removeBeamSelection(s1);
        QCOMPARE(show.beamSelections(), (QList<CFixtureBeamSelectionsShow *>{s2, s3}));
        QVERIFY(m_rig->beam("B1")->selectionsShow().isEmpty());
        QCOMPARE(m_rig->beam("A0")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s2, s2}));
        // Removing a selection from the show gives it back without deleting it, so the caller
        // frees it. By now no list and no beam refers to it any more.
        delete s1;
    }

    void roundTrip()
    {
        CShow show;
        QByteArray bytes;
        QString groupUuid;
        QString selectionUuid;
        {
            // The first group lives in an inner block, so it is gone before another group takes
            // over its UUID. The strings needed later are copied out. The & in the name tests the
            // escaping.
            CFixtureGroup g(QStringLiteral("Front & back"));
            groupUuid = g.uuid();
            // C goes in before A, so the file and the loaded group show that members keep the
            // order they were added in.
            g.append(m_rig->fixture('C'));
            g.append(m_rig->fixture('A'));
            g.setToggle(CFixtureGroup::ToggleBlackout, true);
            g.setToggle(CFixtureGroup::ToggleFull, true);
            g.setToggle(CFixtureGroup::ToggleExclusiveFlash, true);
            // The mixer is never stored.
            g.setHue(0.3f);
            g.setBlackout(true);
            g.setDimmer(0.2f);
            g.setStrobeFrequency(0.7f);

            auto *s = new CFixtureBeamSelectionsShow(QStringLiteral("Odd"));
            selectionUuid = s->uuid();
            *s = m_rig->build(QStringLiteral("A1:1 C0:2"));
            g.insertBeamSelection(s, -1);
            show.insertBeamSelection(s, -1);

            QXmlStreamWriter writer(&bytes);
            QVERIFY(g.writeXml(writer));
            // The selection leaves both lists and is deleted before the file is read. The show is
            // then empty, and the check at the end can expect the loaded selection alone.
            g.removeBeamSelection(s);
            show.removeBeamSelection(s);
            delete s;
        }

        const QString a = SelectionTestRig::uuidOf('A');
        const QString c = SelectionTestRig::uuidOf('C');
        // The call to arg() with several values fills all markers in one pass: %1 is the group, %2
        // fixture C, %3 fixture A and %4 the selection.
        const QString expected =
            QStringLiteral("<FIXTUREGROUP VEXUID=\"%1\" NAME=\"Front &amp; back\" TOGGLE_BLACKOUT=\"1\" "
                           "TOGGLE_STROBE=\"0\" TOGGLE_FULL=\"1\" TOGGLE_EXCLUSIVE_FULL=\"0\" TOGGLE_FLASH=\"0\" "
                           "TOGGLE_EXCLUSIVE_FLASH=\"1\">"
                           "<FIXTURES><FIXTURE VEXUID=\"%2\"/><FIXTURE VEXUID=\"%3\"/></FIXTURES>"
                           "<BEAMSELECTION><BEAMS VEXUID=\"%4\" NAME=\"Odd\" NB=\"2\">"
                           "<BEAM FIXTURE=\"%3\" BEAMID=\"1\" IDSELECTION=\"1\"/>"
                           "<BEAM FIXTURE=\"%2\" BEAMID=\"0\" IDSELECTION=\"2\"/>"
                           "</BEAMS></BEAMSELECTION></FIXTUREGROUP>")
                .arg(groupUuid, c, a, selectionUuid);
        QCOMPARE(QString::fromUtf8(bytes), expected);

        QXmlStreamReader reader(bytes);
        // readXml() is called with the reader on the start tag of the group and leaves it on the
        // matching end tag.
        QVERIFY(reader.readNextStartElement());
        CFixtureGroup loaded;
        QVERIFY(loaded.readXml(reader));
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), QLatin1String("FIXTUREGROUP"));
        QCOMPARE(loaded.uuid(), groupUuid);
        QCOMPARE(loaded.name(), QStringLiteral("Front & back"));
        QCOMPARE(toggles(loaded), QStringLiteral("101001"));
        QCOMPARE(m_rig->letters(loaded), QStringLiteral("CA"));
        QVERIFY(isNeutral(loaded));
        QCOMPARE(loaded.beamSelections().size(), 1);
        CFixtureBeamSelectionsShow *s = loaded.beamSelections().first();
        QCOMPARE(s->uuid(), selectionUuid);
        QCOMPARE(s->name(), QStringLiteral("Odd"));
        QCOMPARE(m_rig->describe(*s), QStringLiteral("A1:1 C0:2"));
        // The current show owns it, and each beam lists it for the group and
        // for the show.
        QCOMPARE(show.beamSelections(), (QList<CFixtureBeamSelectionsShow *>{s}));
        QCOMPARE(m_rig->beam("C0")->selectionsShow(), (QList<CFixtureBeamSelectionsShow *>{s, s}));
    }

    void readXml_data()
    {
        // An empty uuid column means that the file gives none, so the group keeps its own.
        // Selections are written "name=beams", and notFound is the number of log lines about
        // fixtures that were not found.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("toggles");
        QTest::addColumn<QString>("fixtures");
        QTest::addColumn<QStringList>("selections");
        QTest::addColumn<int>("notFound");
        QTest::addColumn<bool>("complete");

        QTest::newRow("no selection element")
            << "group_no_selection.xml" << "9c0a0000-0000-4000-8000-000000000001" << "Front" << "101001" << "AB"
            << QStringList() << 0 << true;
        // Unknown UUID, an object that is no fixture and a FIXTURE without a
        // UUID are skipped; a fixture without beams is still a member.
        QTest::newRow("missing fixtures are skipped")
            << "group_missing_fixture.xml" << "9c0a0000-0000-4000-8000-000000000002" << "Back" << "000000" << "AEC"
            << QStringList{QStringLiteral("Pair=A0:1 C1:2")} << 3 << true;
        QTest::newRow("nested and unknown elements")
            << "group_nested.xml" << "" << "Deep" << "010010" << "BF"
            << QStringList{QStringLiteral("Wrapped=D1:1"), QStringLiteral("Empty=")} << 0 << true;
        // A fixture listed twice is a member once: deleting it takes it out
        // of the group only once.
        QTest::newRow("a fixture listed twice joins once")
            << "group_duplicate_fixture.xml" << "9c0a0000-0000-4000-8000-000000000003" << "Twice" << "010000" << "AB"
            << QStringList() << 0 << true;
        QTest::newRow("broken document keeps what was read")
            << "group_broken.xml" << "" << "Cut" << "000100" << "C" << QStringList{QStringLiteral("Half=C0:4")} << 0
            << false;
    }

    void readXml()
    {
        QFETCH(QString, file);
        QFETCH(QString, uuid);
        QFETCH(QString, name);
        QFETCH(QString, toggles);
        QFETCH(QString, fixtures);
        QFETCH(QStringList, selections);
        QFETCH(int, notFound);
        QFETCH(bool, complete);

        QFile f(SelectionTestRig::dataPath(QStringLiteral("selections/") + file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&f);
        // The first call enters the root element and the second its first child, which is the
        // group.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("FIXTUREGROUP"));

        CShow show;
        CFixtureGroup g;
        // Taken before the file is read, to show later that a file without a UUID leaves this one
        // in place.
        const QString fresh = g.uuid();
        // Must exist before readXml() runs, because the messages of that call are counted from it.
        DebugLines lines;
        QCOMPARE(g.readXml(reader), complete);
        QCOMPARE(lines.count(QStringLiteral("CFixtureGroup::load fixture not found")), notFound);

        QCOMPARE(g.uuid(), uuid.isEmpty() ? fresh : uuid);
        QCOMPARE(g.name(), name);
        QCOMPARE(::toggles(g), toggles);
        QCOMPARE(m_rig->letters(g), fixtures);
        QStringList read;
        for (CFixtureBeamSelectionsShow *s : g.beamSelections())
            read << s->name() + QLatin1Char('=') + m_rig->describe(*s);
        QCOMPARE(read, selections);
        // The show is new and holds nothing else, so after the load its list must equal the
        // group's in content and order.
        QCOMPARE(show.beamSelections(), g.beamSelections());
        QVERIFY(isNeutral(g));

        QCOMPARE(reader.hasError(), !complete);
        if (complete) {
            // The group ends on its own end tag; nothing after it is taken.
            QVERIFY(reader.isEndElement());
            QCOMPARE(reader.name(), QLatin1String("FIXTUREGROUP"));
            // SENTINEL is the element right after the group. Reaching it in one step shows that
            // the group took its own element and nothing beyond it.
            QVERIFY(reader.readNextStartElement());
            QCOMPARE(reader.name(), QLatin1String("SENTINEL"));
        }
    }

    // Pending events run while a group loads (at most every 20 ms: the
    // pause stands for the load that came before).
    void readKeepsScreensAlive()
    {
        bool ran = false;
        // A timer of 0 ms fires when events are next processed. Nothing else in this test
        // processes them, so ran can turn true through readXml() alone.
        QTimer::singleShot(0, this, [&ran] { ran = true; });
        // qSleep() blocks without handling events, whereas qWait() would fire the timer by itself.
        // 25 ms is just above the 20 ms limit.
        QTest::qSleep(25);
        QFile f(SelectionTestRig::dataPath(QStringLiteral("selections/group_no_selection.xml")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&f);
        reader.readNextStartElement();
        reader.readNextStartElement();
        CFixtureGroup g;
        QVERIFY(g.readXml(reader));
        QVERIFY(ran);
    }

private:
    std::unique_ptr<SelectionTestRig> m_rig;
};

// A class with Q_OBJECT that is defined in a .cpp file needs the .moc include after it, or its
// meta-object code is missing at link time.
ZEN_TEST_MAIN(TestCFixtureGroup)
#include "tst_CFixtureGroup.moc"
